/* ===================================================================================== */
/* 11a. How feature modules join the core                                                */
/* ===================================================================================== */
// Feature modules load after the core and join it only here: they register what they add and
// the core calls it at fixed points, so no module wraps or replaces a core function. Broadcasts
// go out as window events: "quorvel-ready", "quorvel-document-replaced",
// "quorvel-language-change".

var coreExtensionsV1 = { views: {}, afterRender: [], ready: [], isReady: false, sections: [], rows: {}, confirmPolicy: null };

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

// The sections of the settings: the core brings "tasks" (the task list) and "saves" (the action
// history); a feature brings its own or takes the place of one by registering the same id (at
// the same position). `html()` gives the section's markup and runs while the previous drawing is
// still in place, so a section may note there what a redraw should keep (a typed draft, the
// focus); `bind(root)` binds it once it is in the page, `root` being the element that holds it.
function registerSettingsSection(section) {
  var s = section || {};
  var id = typeof s.id === 'string' ? s.id : '';
  if (!id || typeof s.html !== 'function') throw new TypeError('registerSettingsSection: ' + (id || 'a section') + ' needs an id and an html function');
  if (s.bind !== undefined && s.bind !== null && typeof s.bind !== 'function') throw new TypeError('registerSettingsSection: ' + id + ': bind must be a function');
  var entry = { id: id, html: s.html, bind: s.bind || null };
  var list = coreExtensionsV1.sections;
  for (var i = 0; i < list.length; i++) {
    if (list[i].id === id) { list[i] = entry; return; }
  }
  list.push(entry);
}
function settingsSection(id) {
  return coreExtensionsV1.sections.filter(function (entry) { return entry.id === id; })[0] || null;
}
function settingsSectionIds() { return coreExtensionsV1.sections.map(function (entry) { return entry.id; }); }
// A failing binder is reported; the section's markup stays and the rest of the page still works.
function bindSettingsSection(id, root) {
  var entry = settingsSection(id);
  if (entry && entry.bind) {
    try { entry.bind(root); } catch (error) { reportQuietly(error); }
  }
  runHooks((coreExtensionsV1.rows[id] || []).map(function (row) { return row.bind; }).filter(Boolean), root);
}
// A row another feature adds to a section it does not own (the guide's "Повторить первый запуск"
// in "О программе"): the section's owner places `settingsRowsHtml(id)` where rows belong, and
// binding the section binds them.
function registerSettingsRow(sectionId, row) {
  var r = row || {};
  if (typeof sectionId !== 'string' || !sectionId || typeof r.html !== 'function') throw new TypeError('registerSettingsRow needs a section id and an html function');
  if (r.bind !== undefined && r.bind !== null && typeof r.bind !== 'function') throw new TypeError('registerSettingsRow: bind must be a function');
  (coreExtensionsV1.rows[sectionId] = coreExtensionsV1.rows[sectionId] || []).push({ html: r.html, bind: r.bind || null });
}
function settingsRowsHtml(sectionId) {
  return (coreExtensionsV1.rows[sectionId] || []).map(function (row) {
    try { return asText(row.html()); } catch (error) { reportQuietly(error); return ''; }
  }).join('');
}

// Whether a confirmation is asked at all: `policy(options)` returns true to run its onOk at once
// instead (the settings centre's "ask before deleting" switch). One policy; a later one replaces
// it, null removes it. A failing policy asks, as without one.
function setConfirmPolicy(policy) {
  if (policy !== null && typeof policy !== 'function') throw new TypeError('setConfirmPolicy needs a function or null');
  coreExtensionsV1.confirmPolicy = policy;
}
function confirmSkipped(options) {
  var policy = coreExtensionsV1.confirmPolicy;
  if (!policy) return false;
  try { return policy(options) === true; } catch (error) { reportQuietly(error); return false; }
}
