/* Looking around is not a change: parts of the document that only keep what is shown (an open
   tab, a chosen period) are saved with it but make no entry and keep the undo stack. A part is
   a path in the document, a function that reduces its value to the data in it (undefined when
   there is none) and one that carries what is shown from the current value into the value an
   undo restores, so an undo does not move the user elsewhere. */
var VIEW_ONLY_PARTS = [];
function registerViewOnlyPart(path, reduce, carry) { VIEW_ONLY_PARTS.push({ path: path, reduce: reduce, carry: carry }); }
function carryViewOnlyParts(current, restored) {
  VIEW_ONLY_PARTS.forEach(function (part) {
    var holder = restored;
    for (var i = 0; i < part.path.length - 1; i++) {
      if (!isPlainObject(holder[part.path[i]]) || !hasOwn(holder, part.path[i])) return;
      holder = holder[part.path[i]];
    }
    var leaf = part.path[part.path.length - 1];
    var value = part.carry(valueAtPath(current, part.path), hasOwn(holder, leaf) ? holder[leaf] : undefined);
    if (value !== undefined) holder[leaf] = value;
  });
}
function valueAtPath(doc, path) {
  var value = doc;
  for (var i = 0; i < path.length; i++) {
    if (!isPlainObject(value) || !hasOwn(value, path[i])) return undefined;
    value = value[path[i]];
  }
  return value;
}
// A shallow copy of the document with every view-only part reduced; the document is not touched.
function withDataPartsOnly(doc) {
  var copy = Object.assign({}, doc);
  VIEW_ONLY_PARTS.forEach(function (part) {
    var holder = copy;
    for (var i = 0; i < part.path.length - 1; i++) {
      if (!isPlainObject(holder[part.path[i]]) || !hasOwn(holder, part.path[i])) return;
      holder = holder[part.path[i]] = Object.assign({}, holder[part.path[i]]);
    }
    var leaf = part.path[part.path.length - 1];
    var reduced = part.reduce(hasOwn(holder, leaf) ? holder[leaf] : undefined);
    if (reduced === undefined) delete holder[leaf]; else holder[leaf] = reduced;
  });
  return copy;
}
function isViewOnlyChange(before, after) {
  var touched = VIEW_ONLY_PARTS.some(function (part) { return !same(valueAtPath(before, part.path), valueAtPath(after, part.path)); });
  return touched && domainFingerprint(withDataPartsOnly(before)) === domainFingerprint(withDataPartsOnly(after));
}

