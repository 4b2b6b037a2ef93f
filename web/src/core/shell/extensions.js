/* ===================================================================================== */
/* 11a. How feature modules join the core                                                */
/* ===================================================================================== */
// Feature modules load after the core and join it only here: they register what they add and
// the core calls it at fixed points, so no module wraps or replaces a core function. Broadcasts
// go out as window events: "quorvel-ready", "quorvel-document-replaced",
// "quorvel-language-change".

var coreExtensionsV1 = { views: {}, afterRender: [], ready: [], isReady: false };

// The drawing function of a view the core names (VIEW_IDS) but leaves to a feature, or one that
// takes the core's own place (the settings centre draws "tasks").
function registerView(id, draw) {
  if (typeof draw !== 'function') throw new TypeError('registerView: ' + id + ' needs a function');
  coreExtensionsV1.views[id] = draw;
}
function viewRenderer(id) {
  var meta = VIEW_META[id];
  return coreExtensionsV1.views[id] || (meta ? window[meta.renderer] : null);
}

// Called after every draw of the shell with the view just drawn, in the order the hooks were
// registered (the page's script order). A failing hook is reported and the rest still run.
function afterRender(hook) {
  if (typeof hook !== 'function') throw new TypeError('afterRender needs a function');
  coreExtensionsV1.afterRender.push(hook);
}
// A failing hook is reported and never stops the caller or the hooks after it.
function runHooks(hooks, argument) {
  hooks.forEach(function (hook) {
    try { hook(argument); } catch (error) { reportQuietly(error); }
  });
}
function runAfterRender(shown) { runHooks(coreExtensionsV1.afterRender, shown); }

// Called once the document is open and first drawn; at once when that has happened already. A
// locked start is never ready: unlocking loads the page again.
function onReady(hook) {
  if (typeof hook !== 'function') throw new TypeError('onReady needs a function');
  if (coreExtensionsV1.isReady) runHooks([hook]);
  else coreExtensionsV1.ready.push(hook);
}
function markCoreReady() {
  if (coreExtensionsV1.isReady) return;
  coreExtensionsV1.isReady = true;
  runHooks(coreExtensionsV1.ready.splice(0));
  try { window.dispatchEvent(new Event('quorvel-ready')); } catch (error) { reportQuietly(error); }
}
