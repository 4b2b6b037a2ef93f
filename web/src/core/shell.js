/* ===================================================================================== */
/* 11. Shell: render, navigation, dialog, toasts, side summary                           */
/* ===================================================================================== */

function reportQuietly(error) {
  if (window.console && console.warn) console.warn('[quorvel]', error);
}

function setVersionLabel() {
  $$('.brand-subtitle').forEach(function (el) { if (el.textContent !== APP_DISPLAY_VERSION) el.textContent = APP_DISPLAY_VERSION; });
  var english = false;
  try { english = !!(window.quorvelI18n && window.quorvelI18n.getLanguage && window.quorvelI18n.getLanguage() === 'en'); } catch (error) { english = false; }
  // The localisation module owns the English title; the form stays "Quorvel — <version>".
  if (!english && document.title !== APP_WINDOW_TITLE) document.title = APP_WINDOW_TITLE;
}

function renderNav() {
  var nav = document.getElementById('nav');
  if (!nav) return;
  nav.hidden = false;
  nav.style.display = 'grid';
  nav.innerHTML = navItems.map(function (item) {
    return '<button type="button" data-view="' + escapeAttr(item.id) + '" aria-label="' + escapeAttr(item.label) + '">' +
      '<span>' + escapeHtml(item.icon) + '</span><b>' + escapeHtml(item.label) + '</b></button>';
  }).join('');
  markNav();
}
function markNav() {
  $$('#nav [data-view]').forEach(function (button) {
    button.type = 'button';
    button.classList.toggle('active', button.dataset.view === view);
    if (button.dataset.view === view) button.setAttribute('aria-current', 'page'); else button.removeAttribute('aria-current');
  });
  var settings = document.getElementById('btnTasksSettings');
  if (settings) settings.classList.toggle('active', view === 'tasks');
}
function ensureTabsReadyV499Stable() {
  var nav = document.getElementById('nav');
  if (!nav) return;
  if (!nav.querySelector('[data-view]')) renderNav();
  nav.hidden = false;
  if (nav.style.display === 'none') nav.style.display = 'grid';
  markNav();
}

function showToast(message) {
  var toast = document.getElementById('toast');
  if (!toast) return;
  var text = asText(message);
  toast.textContent = text;
  toast.classList.add('show');
  if (showToast.timer) clearTimeout(showToast.timer);
  var lasting = /ошиб|не удалось|выбери|введите|укажи|дедлайн|безопасном режиме|не подходит/i.test(text);
  showToast.timer = setTimeout(function () {
    showToast.timer = null;
    toast.classList.remove('show');
  }, lasting ? 2800 : 1050);
}
showToast.timer = null;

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

var MODAL_VARIANT_CLASSES = ['task-modal', 'goal-modal', 'goal-modal-v491', 'goal-modal-v492', 'goal-modal-v493', 'goal-modal-v494'];
// The shell dialog as a layer. Its owner of the moment may hold it open (`guardModal`); its
// typed work is what differs from the fields as they were when it opened.
var modalLayer = {
  id: 'modal',
  element: null,
  guard: null,
  baseline: '',
  close: function (reason) {
    if (modalLayer.guard && reason !== 'program') {
      var allowed = false;
      try { allowed = modalLayer.guard(reason) !== false; } catch (error) { allowed = false; }
      if (!allowed) return false;
    }
    closeModal();
    return true;
  },
  unsaved: function () { return !!modalLayer.element && modalFieldsText(modalLayer.element) !== modalLayer.baseline; }
};
function modalFieldsText(modal) {
  return $$('#modalBody input, #modalBody textarea, #modalBody select', modal).map(function (field) {
    var type = asText(field.type).toLowerCase();
    if (['button', 'submit', 'reset', 'hidden', 'file', 'image'].indexOf(type) >= 0) return '';
    return type === 'checkbox' || type === 'radio' ? String(field.checked) : field.value;
  }).join('\u0000');
}
// `guard(reason)` returns false to keep the dialog open when the user would close it (Escape, the
// backdrop, a close button, another layer); the owner's own closeModal() always closes. Cleared
// by closeModal.
function guardModal(guard) { modalLayer.guard = typeof guard === 'function' ? guard : null; }
function requestModalClose(reason) { return requestLayerClose(modalLayer, reason); }
// Everything a dialog may have changed on the shared controls goes back, so the next dialog
// opens with a working OK, Cancel and ×.
function resetModalControls() {
  var form = document.getElementById('modalForm');
  if (form) form.onsubmit = null;
  var submit = document.getElementById('modalSubmit');
  if (submit) { submit.textContent = 'Сохранить'; submit.className = 'primary'; submit.disabled = false; submit.hidden = false; }
  var cancel = document.getElementById('modalCancel');
  if (cancel) { cancel.textContent = 'Отмена'; cancel.hidden = false; cancel.disabled = false; }
  var close = document.getElementById('modalClose');
  if (close) { close.hidden = false; close.disabled = false; }
  modalLayer.guard = null;
}
function closeModal() {
  resetModalControls();
  dropLayer(modalLayer);
  var modal = document.getElementById('modal');
  if (!modal) return;
  MODAL_VARIANT_CLASSES.forEach(function (c) { modal.classList.remove(c); });
  if (isModalOpen(modal)) {
    if (typeof modal.close === 'function') modal.close();
    modal.removeAttribute('open');
  }
}
function isModalOpen(modal) { return !!modal && (modal.open === true || modal.hasAttribute('open')); }
function openModalDialog() {
  var modal = document.getElementById('modal');
  if (!modal) return;
  modalLayer.element = modal;
  if (!isModalOpen(modal)) {
    try {
      if (typeof modal.showModal === 'function') modal.showModal();
      else modal.setAttribute('open', '');
    } catch (error) { modal.setAttribute('open', ''); } // not attached or already open
  }
  modalLayer.baseline = modalFieldsText(modal);
  pushLayer(modalLayer);
}
// `danger: true` given explicitly is the one mark of a dangerous confirmation (a deletion the
// user may switch off asking for, in the settings); the default only styles the button.
function askConfirm(options) {
  var o = options || {};
  var modal = document.getElementById('modal');
  if (!modal) return;
  MODAL_VARIANT_CLASSES.forEach(function (c) { modal.classList.remove(c); });
  $('#modalTitle').textContent = o.title === undefined ? 'Подтверждение' : asText(o.title);
  $('#modalBody').innerHTML = '<div class="confirm-box"><p>' + escapeHtml(o.message === undefined ? '' : o.message) + '</p></div>';
  var submit = $('#modalSubmit');
  submit.textContent = o.okText === undefined ? 'Удалить' : asText(o.okText);
  submit.className = o.danger === false ? 'primary' : 'danger';
  $('#modalCancel').textContent = o.cancelText === undefined ? 'Отмена' : asText(o.cancelText);
  $('#modalForm').onsubmit = function (event) {
    if (event) event.preventDefault();
    closeModal();
    if (typeof o.onOk === 'function') o.onOk();
  };
  openModalDialog();
}

function guidedEmptyV154(options) {
  var o = options || {};
  var action = o.action === undefined ? 'tasks' : asText(o.action);
  return '<div class="guided-empty-v154" data-empty-kind="' + escapeAttr(action) + '">' +
    '<div class="guided-empty-icon-v154" aria-hidden="true">' + escapeHtml(o.icon === undefined ? '✨' : o.icon) + '</div>' +
    '<div class="guided-empty-copy-v154"><h3>' + escapeHtml(o.title) + '</h3><p>' + escapeHtml(o.text) + '</p></div>' +
    '<div class="guided-empty-actions-v154"><button type="button" class="primary" data-empty-action="' + escapeAttr(action) + '">' +
    escapeHtml(o.primary === undefined ? 'Добавить' : o.primary) + '</button>' +
    (o.secondary ? '<span>' + escapeHtml(o.secondary) + '</span>' : '') + '</div></div>';
}
function onEmptyStateAction(event) {
  var target = event.target && event.target.closest ? event.target.closest('[data-empty-action]') : null;
  if (!target) return;
  var action = target.dataset.emptyAction;
  if (action === 'tasks') {
    if (typeof window.openQuickTaskV155 === 'function') window.openQuickTaskV155();
    else openTasksSettings();
  } else if (action === 'goal') {
    if (typeof window.openGoalModal === 'function') window.openGoalModal();
    else { view = 'goals'; render(); }
  } else if (action === 'income') {
    if (typeof window.openMoneyModalV127 === 'function') window.openMoneyModalV127(null, 'Доход');
    else { view = 'work'; render(); }
  }
}

// The Today eyebrow is written in the interface locale of the moment, so it follows a language change.
function eyebrowText() {
  if (view !== 'today') return VIEW_META[view].eyebrow;
  var d = new Date();
  try { return cap(d.toLocaleDateString(currentLocale(), { weekday: 'long', day: 'numeric', month: 'long' })); } catch (error) { return 'Сегодня'; }
}

function renderSideSummary() {
  var box = document.getElementById('sideSummary');
  if (!box || !state) return;
  var today = todayKey();
  var day = dayProgress(today);
  var week = avgLastDays(7);
  var first = day.excluded
    ? '<div class="mini-kpi day-disabled-kpi"><b>⏸</b><span>День выкл.</span></div>'
    : '<div class="mini-kpi ' + day.level.cls + '"><b>' + day.percent + '%</b><span>' + escapeHtml(day.level.short) + '</span></div>';
  box.innerHTML = '<div class="side-kpi">' + first +
    '<div class="mini-kpi ' + percentTone(week) + '"><b>' + week + '%</b><span>7 дней</span></div>' +
    '<div class="mini-kpi"><b>' + streakStrong() + '</b><span>Серия</span></div>' +
    '<div class="mini-kpi"><b>' + Math.max(0, day.total - day.done) + '</b><span>Осталось</span></div>' +
    '</div>';
}

// A typed PIN or password never becomes a tooltip: password fields, fields marked
// data-sensitive and fields whose autocomplete names a password or one-time code.
function isSensitiveField(field) {
  var type = asText(field.getAttribute('type')).toLowerCase();
  var autocomplete = asText(field.getAttribute('autocomplete')).toLowerCase();
  return type === 'password' || field.hasAttribute('data-sensitive') || /password|one-time-code/.test(autocomplete);
}
// How many separate pieces of visible text an element holds (icons hidden from readers aside).
function textPieces(element) {
  var count = 0;
  Array.prototype.forEach.call(element.childNodes, function (node) {
    if (node.nodeType === 3) { if (node.data.trim()) count += 1; }
    else if (node.nodeType === 1 && node.getAttribute('aria-hidden') !== 'true') count += textPieces(node);
  });
  return count;
}
var SAFE_ROW_SELECTOR = '.task-row, .extra-setting-row, .group-settings-row, .backup-row, .habit-item, .extra-todo, .focus-v419-item';
// A button without a tooltip of its own shows its text as one, and keeps following its text: a
// dialog's submit button relabelled "Delete" must not keep the tooltip "Save".
function syncAutoTooltip(button) {
  var text = button.textContent.trim();
  // A tooltip that mixes the user's text with interface text could be translated as neither,
  // and one glued from several labels (a tile's title, note and arrow) reads as no text at all.
  var fits = text && !button.querySelector('[translate="no"]') && textPieces(button) === 1;
  if (fits) {
    if (button.getAttribute('title') !== text) button.title = text;
    button.setAttribute('data-qv-auto-title', '');
  } else if (button.hasAttribute('data-qv-auto-title')) {
    button.removeAttribute('title');
    button.removeAttribute('data-qv-auto-title');
  }
}
function watchDialogButtonTooltips() {
  var actions = document.querySelector('#modal .modal-actions');
  if (!actions || typeof MutationObserver !== 'function') return;
  new MutationObserver(function () {
    $$('button[data-qv-auto-title]', actions).forEach(syncAutoTooltip);
  }).observe(actions, { childList: true, characterData: true, subtree: true });
}

function hardenDynamicLayout() {
  $$(SAFE_ROW_SELECTOR).forEach(function (row) { row.classList.add('safe-layout-row'); });
  $$('button:not([title]), button[data-qv-auto-title]').forEach(syncAutoTooltip);
  $$('input, textarea').forEach(function (field) {
    var tip = (isSensitiveField(field) ? '' : field.value) || field.getAttribute('placeholder') || '';
    if (field.title !== tip) field.title = tip;
  });
  setVersionLabel();
}

function render() {
  try {
    if (state) deleteRemovedMembers(state);
    if (VIEW_IDS.indexOf(view) < 0) view = 'today';
    markNav();
    var app = document.getElementById('app');
    if (app) {
      app.classList.remove('loading');
      app.dataset.qvView = view;
    }
    var meta = VIEW_META[view];
    var title = document.getElementById('pageTitle');
    if (title) title.textContent = meta.title;
    var eyebrow = document.getElementById('eyebrow');
    if (eyebrow) eyebrow.textContent = eyebrowText();
    setVersionLabel();
    renderSideSummary();
    // Only a newly opened view fades in; redraws of the same view (after every change and the
    // layout repairs) would otherwise flash.
    var box = document.getElementById('view');
    if (box) box.classList.toggle('view-enter', shellV499.lastRenderedView !== view);
    shellV499.lastRenderedView = view;
    var renderer = window[meta.renderer];
    if (typeof renderer !== 'function') throw new Error('Раздел недоступен');
    renderer();
    markNav();
    hardenDynamicLayout();
    $$('[data-view="daylist"]').forEach(function (el) { el.remove(); });
  } catch (error) {
    renderErrorCard('Раздел не открылся', error, true);
  }
}
function renderErrorCard(heading, error, withButtons) {
  try {
    var app = document.getElementById('app');
    if (app) app.classList.remove('loading');
    var box = document.getElementById('view');
    if (box) {
      box.innerHTML = '<section class="card error-card-v499"><h2>' + escapeHtml(heading) + '</h2>' +
        '<p class="muted">' + escapeHtml(error && error.message ? error.message : asText(error)) + '</p>' +
        (withButtons ? '<div class="error-card-actions-v499"><button type="button" class="primary" data-view="today">Открыть Сегодня</button>' +
          '<button type="button" class="ghost" data-view="tasks">Открыть настройки</button></div>' : '') +
        '</section>';
    }
    markNav();
  } catch (inner) { reportQuietly(inner); }
}

function onNavigationClick(event) {
  var target = event.target && event.target.closest ? event.target.closest('[data-view]') : null;
  if (!target) return;
  event.preventDefault();
  event.stopPropagation();
  var next = target.dataset.view;
  if (VIEW_IDS.indexOf(next) < 0) return;
  if (next === 'month' && view !== 'month' && state) {
    state.currentMonth = ym(new Date());
    window.__quorvelFocusCurrentDayV170 = true;
  }
  view = next;
  markNav();
  render();
}

// Month in a new locale without its redraw. The redraw keeps the matrix of the same rows and reads
// the layout around it, and with html[lang] just changed that read restyles the whole page in the
// middle of the switch, to be restyled again once the translation is written. Only these of its
// texts depend on the locale, and the matrix does not know it: the month's name, the weekday
// names, the cells' dates (their titles); back in Russian the frozen task column is copied again
// as well, since a copy taken from translated cells has no Russian source to return to. False
// when the matrix is not the one a redraw would keep: then the view is redrawn.
function relocalizeMonth() {
  var box = $('#view');
  var wrap = box && $('.matrix-wrap', box);
  if (!wrap || !state) return false;
  var m = monthOfState();
  var rows = monthRows();
  if (box.dataset.qvMonthShown !== m.key || !rows.length || wrap.dataset.qvMatrix !== monthMatrixSignature(rows, m.year, m.month)) return false;
  var title = $('.month-head h2', box);
  if (title) title.textContent = monthTitle(m.year, m.month);
  $$('.matrix thead .day-head[data-date] small', wrap).forEach(function (small) {
    var name = shortWeekday(small.parentElement.dataset.date);
    if (small.textContent !== name) small.textContent = name;
  });
  refreshMonthMatrix(wrap, rows, m.year, m.month);
  $$('.heat-cell[data-date]', box).forEach(function (cell) { cell.title = heatCellTip(cell.dataset.date); });
  var overlay = $('.month-task-overlay-v145', wrap);
  if (overlay) {
    var sources = $$('table.matrix thead tr > :first-child, table.matrix tbody tr > :first-child', wrap);
    if (sources.length !== overlay.children.length) installMonthTaskOverlay();
    else sources.forEach(function (source, index) {
      var copy = overlay.children[index];
      if (copy.innerHTML !== source.innerHTML) copy.innerHTML = source.innerHTML;
    });
  }
  return true;
}

function bindGlobal() {
  if (bindGlobal.done) return;
  bindGlobal.done = true;
  var settings = document.getElementById('btnTasksSettings');
  if (settings) settings.addEventListener('click', function () { view = 'tasks'; markNav(); render(); });
  var pin = document.getElementById('btnPinSupport');
  if (pin) pin.addEventListener('click', function () { preparePinSupport(); });
  document.addEventListener('click', onNavigationClick, true);
  document.addEventListener('click', onEmptyStateAction, false);
  installColorPickers();
  watchDialogButtonTooltips();
  // Dates, numbers and money are formatted in the interface locale: draw them again in the new one.
  window.addEventListener('quorvel-language-change', function () {
    if (!state || shellV499.locked) return;
    if (view !== 'month' || !relocalizeMonth()) render();
    relabelSaveIndicator();
  });
  var close = document.getElementById('modalClose');
  if (close) close.addEventListener('click', function () { requestModalClose('button'); });
  var cancel = document.getElementById('modalCancel');
  if (cancel) cancel.addEventListener('click', function () { requestModalClose('button'); });
  var modal = document.getElementById('modal');
  if (modal) {
    modal.addEventListener('click', function (event) { if (event.target === modal) requestModalClose('backdrop'); });
    // Closed by the browser itself (a dialog form's own submit): the shell's reset follows.
    modal.addEventListener('close', function () { if (findLayerEntry(modalLayer) && !isModalOpen(modal)) closeModal(); });
  }
  window.addEventListener('keydown', onLayerKeyDown, true);
}
bindGlobal.done = false;

function installErrorReporting() {
  window.addEventListener('error', function (event) {
    var message = event && (event.message || (event.error && event.error.message));
    // Chromium reports a resize observer that leaves work for the next frame as an error; nothing
    // failed, so the user is not told of it.
    if (/^ResizeObserver loop/.test(asText(message))) return;
    showToast('Ошибка интерфейса: ' + (message || 'неизвестно'));
  });
  window.addEventListener('unhandledrejection', function (event) {
    var reason = event ? event.reason : undefined;
    var text = (reason && reason.message) || (reason !== undefined && reason !== null ? asText(reason) : '') || 'неизвестно';
    if (/failed to fetch|networkerror|load failed|локальный api/i.test(text)) return;
    showToast('Ошибка данных: ' + text);
  });
}

