  /* A large document takes seconds to copy, merge and check; done in one task it froze the
     window. The work runs in slices that give the page back between them, and says how far it
     got once it has taken longer than a second. */
  var SLICE_MS = 40;
  var PROGRESS_AFTER_MS = 1000;
  var ARRAY_CHUNK = 1000;
  var KEYS_CHUNK = 200;
  // The next turn of the page's event loop: a message, which browsers do not delay the way they
  // delay nested zero timeouts; a timeout where there is no MessageChannel.
  var nextTurn = (function () {
    if (typeof MessageChannel !== 'function') return function () { return new Promise(function (resolve) { setTimeout(resolve, 0); }); };
    var channel = new MessageChannel();
    var waiting = [];
    channel.port1.onmessage = function () { var go = waiting.shift(); if (go) go(); };
    return function () { return new Promise(function (resolve) { waiting.push(resolve); channel.port2.postMessage(0); }); };
  })();
  function monotonicNow() {
    return window.performance && typeof window.performance.now === 'function' ? window.performance.now() : Date.now();
  }
  // How many records a document holds at its second level: the unit the work is counted in.
  function itemsOf(doc) {
    var n = 0;
    if (!isPlainObject(doc)) return 1;
    Object.keys(doc).forEach(function (key) {
      var member = doc[key];
      n += Array.isArray(member) ? member.length : isPlainObject(member) ? Object.keys(member).length : 1;
    });
    return Math.max(1, n);
  }
  function sliceWork(total, onProgress) {
    var work = { total: Math.max(1, total), done: 0, started: monotonicNow(), since: monotonicNow(), shown: -1 };
    // Counts `units` done and, when the slice has used its time, gives the page a turn.
    work.pace = async function (units) {
      work.done += units || 0;
      var now = monotonicNow();
      if (now - work.since < SLICE_MS) return;
      var percent = Math.min(99, Math.floor(work.done * 100 / work.total));
      if (onProgress && now - work.started >= PROGRESS_AFTER_MS && percent !== work.shown) { work.shown = percent; onProgress(percent); }
      await nextTurn();
      work.since = monotonicNow();
    };
    return work;
  }
  function putMember(out, key, value) {
    if (key === '__proto__') Object.defineProperty(out, key, { value: value, enumerable: true, writable: true, configurable: true });
    else out[key] = value;
  }
  // The same as deepCopy(doc), made a few hundred records at a time.
  async function copySliced(doc, work) {
    if (!isPlainObject(doc) || typeof doc.toJSON === 'function') return deepCopy(doc);
    var out = {};
    var keys = Object.keys(doc);
    for (var k = 0; k < keys.length; k++) {
      var member = doc[keys[k]];
      var kind = typeof member;
      if (member === undefined || kind === 'function' || kind === 'symbol') continue;
      if (Array.isArray(member) && member.length > ARRAY_CHUNK) {
        var list = [];
        for (var i = 0; i < member.length; i += ARRAY_CHUNK) {
          var part = member.slice(i, i + ARRAY_CHUNK);
          Array.prototype.push.apply(list, deepCopy(part));
          await work.pace(part.length);
        }
        putMember(out, keys[k], list);
      } else if (isPlainObject(member) && typeof member.toJSON !== 'function' && Object.keys(member).length > KEYS_CHUNK) {
        var inner = Object.keys(member), copy = {};
        for (var j = 0; j < inner.length; j += KEYS_CHUNK) {
          var some = {};
          inner.slice(j, j + KEYS_CHUNK).forEach(function (key) { putMember(some, key, member[key]); });
          var copied = deepCopy(some);
          Object.keys(copied).forEach(function (key) { putMember(copy, key, copied[key]); });
          await work.pace(Math.min(KEYS_CHUNK, inner.length - j));
        }
        putMember(out, keys[k], copy);
      } else {
        putMember(out, keys[k], deepCopy(member));
        await work.pace(Array.isArray(member) ? member.length : isPlainObject(member) ? Object.keys(member).length : 1);
      }
    }
    return out;
  }
  // restoredDocument(), with the copies made in slices; the core's normalisation is one step.
  async function restoredDocumentSliced(snapshot, parts, options, work) {
    var o = options || {};
    var current = state;
    var snap = await copySliced(snapshot, work);
    var mine = null;
    if (o.whole) await work.pace(itemsOf(current)); else mine = await copySliced(current, work);
    var next = mergeCopies(current, snapshot, snap, mine, parts, o);
    await work.pace(0);
    next = normalizedDocument(next);
    await work.pace(itemsOf(snapshot));
    return next;
  }

  function sectionHasData(id, doc, raw) {
    var s = summary(doc);
    if (id === 'tasks') return s.tasks + s.checks + s.extras > 0;
    if (id === 'goals') return s.goals > 0;
    if (id === 'money') return s.money > 0;
    var settings = raw ? raw.settings : doc.settings;
    return isPlainObject(settings) && Object.keys(settings).length > 0;
  }
  // The chosen sections that hold data now and would hold none after the restore.
  function sectionsEmptied(snapshot, parts, options, restored) {
    var after = restored || restoredDocument(snapshot, parts, options);
    return parts.filter(function (id) {
      if (!sectionHasData(id, state, null)) return false;
      return id === 'settings' ? !sectionHasData(id, after, snapshot) : !sectionHasData(id, after, null);
    });
  }

  function pluralCopies(n) { return countText(n, 'copies'); }

