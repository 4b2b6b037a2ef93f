/* ---- Layers: one owner of what stands over the page ---- */
// Dialogs, overlays and the palette add themselves here when they open and leave when they
// close. Escape, a backdrop click, a close button and a layer opening in another's place all ask
// the top layer through its own `close(reason)`, which may say no (a recovery code not yet kept,
// a menu inside the layer that closes first); no module closes another module's layer behind its
// back. A layer holding typed work it would lose says so through `unsaved()`: before it is
// replaced the user is asked. Reasons: "escape", "backdrop", "button", "replace", "discard".
// Layer: { id, element, close(reason) → true when it went away, unsaved() → bool (optional) }.
var layerStack = [];
var LAYER_TEXT = {
  askTitle: 'Закрыть без сохранения?',
  askText: 'Введённое в открытом окне пропадёт.',
  discard: 'Закрыть без сохранения',
  keep: 'Вернуться'
};
if (window.quorvelI18n && typeof window.quorvelI18n.extend === 'function') {
  try {
    window.quorvelI18n.extend({ entries: {
      'Закрыть без сохранения?': 'Close without saving?',
      'Введённое в открытом окне пропадёт.': 'What you typed in the open window will be lost.',
      'Закрыть без сохранения': 'Close without saving',
      'Вернуться': 'Go back'
    } });
  } catch (error) { /* the question stays in Russian */ }
}
// A layer whose element left the page, or whose dialog was closed by the browser, is gone.
function layerAlive(layer) {
  var element = layer.element;
  if (!element || !element.isConnected) return false;
  return element.tagName !== 'DIALOG' || isModalOpen(element);
}
function pruneLayers() { layerStack = layerStack.filter(layerAlive); }
function pushLayer(layer) {
  dropLayer(layer);
  layerStack.push(layer);
  var element = layer.element;
  if (element && element.tagName === 'DIALOG' && !element.__qvLayerBound) {
    element.__qvLayerBound = true;
    // The browser's own close request (a key the page did not see first) takes the same path.
    element.addEventListener('cancel', function (event) {
      event.preventDefault();
      var owner = layerOf(element);
      if (owner) requestLayerClose(owner, 'escape');
    });
    // The close event comes a task later: a dialog opened again meanwhile stays a layer.
    element.addEventListener('close', function () { var owner = layerOf(element); if (owner && !isModalOpen(element)) dropLayer(owner); });
  }
  return layer;
}
function findLayerEntry(layer) { return layerStack.indexOf(layer) >= 0; }
function dropLayer(layer) { layerStack = layerStack.filter(function (entry) { return entry !== layer; }); }
function layerOf(element) {
  for (var i = layerStack.length - 1; i >= 0; i--) if (layerStack[i].element === element) return layerStack[i];
  return null;
}
function topLayer() { pruneLayers(); return layerStack.length ? layerStack[layerStack.length - 1] : null; }
function findLayer(id) {
  pruneLayers();
  for (var i = layerStack.length - 1; i >= 0; i--) if (layerStack[i].id === id) return layerStack[i];
  return null;
}
// True when the layer went away.
function requestLayerClose(layer, reason) {
  if (!layer) return true;
  var closed = false;
  try { closed = layer.close(reason) !== false; } catch (error) { reportQuietly(error); closed = false; }
  if (closed || !layerAlive(layer)) { dropLayer(layer); return true; }
  return false;
}
function layerUnsaved(layer) {
  try { return typeof layer.unsaved === 'function' && !!layer.unsaved(); } catch (error) { return false; }
}
// Closes `layer` to make room for another. With typed work in it the user chooses first;
// done(true) once it is gone, done(false) when it stays. Without a question done runs at once.
function replaceLayer(layer, done) {
  var finish = typeof done === 'function' ? done : function () {};
  if (!layer || !layerAlive(layer)) { if (layer) dropLayer(layer); finish(true); return; }
  if (!layerUnsaved(layer)) { finish(requestLayerClose(layer, 'replace')); return; }
  askDiscard(function (discard) { finish(discard ? requestLayerClose(layer, 'discard') : false); });
}
// Closes every layer from the top down, stopping at the first that stays.
function clearLayers(done) {
  var finish = typeof done === 'function' ? done : function () {};
  var top = topLayer();
  if (!top) { finish(true); return; }
  replaceLayer(top, function (gone) { if (gone) clearLayers(finish); else finish(false); });
}
function askDiscard(answer) {
  var ask = document.createElement('dialog');
  ask.className = 'modal qv-layer-ask';
  ask.setAttribute('aria-labelledby', 'qvLayerAskTitle');
  ask.setAttribute('aria-describedby', 'qvLayerAskText');
  ask.innerHTML = '<div class="modal-head"><h2 id="qvLayerAskTitle">' + escapeHtml(LAYER_TEXT.askTitle) + '</h2></div>' +
    '<div class="modal-body"><p id="qvLayerAskText">' + escapeHtml(LAYER_TEXT.askText) + '</p></div>' +
    '<div class="modal-actions"><button type="button" class="ghost" data-layer-keep>' + escapeHtml(LAYER_TEXT.keep) + '</button>' +
    '<button type="button" class="danger" data-layer-discard>' + escapeHtml(LAYER_TEXT.discard) + '</button></div>';
  var settled = false;
  var layer = { id: 'discard-question', element: ask };
  var settle = function (discard) {
    if (settled) return true;
    settled = true;
    dropLayer(layer);
    if (isModalOpen(ask) && typeof ask.close === 'function') ask.close();
    ask.remove();
    answer(discard);
    return true;
  };
  layer.close = function () { return settle(false); };
  ask.addEventListener('click', function (event) {
    if (event.target === ask) settle(false);
    else if (event.target.closest && event.target.closest('[data-layer-discard]')) settle(true);
    else if (event.target.closest && event.target.closest('[data-layer-keep]')) settle(false);
  });
  document.body.appendChild(ask);
  try { if (typeof ask.showModal === 'function') ask.showModal(); else ask.setAttribute('open', ''); } catch (error) { ask.setAttribute('open', ''); }
  pushLayer(layer);
  var keep = ask.querySelector('[data-layer-keep]');
  if (keep) keep.focus();
}
// Escape closes the top layer only, before any other handler sees the key; an open colour
// palette inside a dialog closes by itself first.
function onLayerKeyDown(event) {
  if (event.key !== 'Escape' || event.defaultPrevented || event.isComposing) return;
  if (event.target && event.target.closest && event.target.closest('.color-picker-field.open')) return;
  var top = topLayer();
  if (!top) return;
  event.preventDefault();
  event.stopPropagation();
  if (typeof event.stopImmediatePropagation === 'function') event.stopImmediatePropagation();
  requestLayerClose(top, 'escape');
}
window.quorvelLayers = {
  push: pushLayer, remove: dropLayer, top: topLayer, find: findLayer,
  request: requestLayerClose, replace: replaceLayer, clear: clearLayers,
  closeTop: function (reason) { var top = topLayer(); return top ? requestLayerClose(top, reason || 'escape') : false; }
};

