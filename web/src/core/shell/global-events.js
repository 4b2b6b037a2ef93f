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

