function renderMonth() {
  var box = $('#view');
  if (!box || !state) return;
  // The shown month is the normalised one; the document keeps what it holds until the user pages.
  var m = monthOfState();
  // Redraws that do not come from this view (layout repairs, undo, modules) keep the scrolled
  // matrix of the same month where it was, too.
  var keep = !monthPositionKeptByCaller && $('.matrix-wrap', box) && box.dataset.qvMonthShown === m.key ? monthScrollSnapshot() : null;
  box.dataset.qvMonthShown = m.key;
  var rows = monthRows();
  var signature = rows.length ? monthMatrixSignature(rows, m.year, m.month) : '';
  var oldWrap = $('.matrix-wrap', box);
  var kept = oldWrap && oldWrap.dataset.qvMatrix === signature ? oldWrap : null;
  var canGoBack = m.key > trackerStart().slice(0, 7);
  var filters = monthFilterEntries().map(function (name) {
    return '<button type="button" class="' + (name === categoryFilter ? 'active' : '') + '" data-cat="' + escapeAttr(name) + '" aria-pressed="' + (name === categoryFilter) + '"' + (name === 'Все' ? '' : ' translate="no"') + '>' + escapeHtml(name) + '</button>';
  }).join('');
  var html = '<div class="view-fade month-view-v499">' +
    '<section class="card month-main-card">' +
    '<div class="month-head"><div class="month-head-copy"><h2>' + escapeHtml(monthTitle(m.year, m.month)) + '</h2>' +
    '<small class="muted">' + MONTH_HINT + '</small></div>' +
    '<div class="month-controls"><button type="button" id="prevMonth" class="icon-btn" aria-label="Предыдущий месяц" title="Предыдущий месяц"' + (canGoBack ? '' : ' disabled') + '>‹</button>' +
    '<button type="button" id="nextMonth" class="icon-btn" aria-label="Следующий месяц" title="Следующий месяц">›</button></div></div>' +
    '<div class="filterbar" role="group" aria-label="Группа">' + filters + '</div>' +
    (!rows.length ? monthEmptyHtml() : kept ? MONTH_SCROLL_HELP + '<div class="matrix-slot-v499"></div>' : monthMatrixHtml(rows, m.year, m.month, monthFirstRowCount(rows.length))) +
    '</section>';
  if (rows.length) {
    var shownPast = monthDates(m.year, m.month).filter(function (key) { return !isFuture(key); });
    html += '<div class="grid two month-summary-v154">' +
      '<section class="card month-heat-card"><h2>Тепловая карта месяца</h2>' + heatmap(m.year, m.month) + heatmapLegend() + '</section>' +
      '<section class="card month-groups-card"><h2>Итог по категориям</h2>' + categoryBars(shownPast) + '</section></div>';
  }
  var card;
  if (kept) {
    // The kept wrap keeps its frozen column too: its rows show what the signature covers.
    card = swapMonthAroundMatrix(box, html + '</div>', kept);
    refreshMonthMatrix(kept, rows, m.year, m.month);
  } else {
    box.innerHTML = html + '</div>';
    card = $('.month-main-card', box);
    var wrap = rows.length ? $('.matrix-wrap', card) : null;
    if (wrap) wrap.dataset.qvMatrix = signature;
    scheduleMonthRows(wrap && wrap.dataset.qvPendingRows !== undefined);
    if (wrap) {
      installMonthTaskOverlay();
      fillMonthWindow(wrap);
    }
  }
  bindMonthHandlers(card);
  if (window.__quorvelFocusCurrentDayV170) focusMonthToday();
  else if (keep) restoreMonthScroll(keep);
}

// A disabled whole day silences every cell of its column.
var DAY_OFF_CELL_TITLE = 'День отключён и не участвует в аналитике';
function decoratedCellState(c) {
  if (!c.dayOff) return c;
  return {
    dayOff: true, column: (c.column ? c.column + ' ' : '') + 'day-disabled-column',
    className: c.className.split(' ').filter(function (name) { return name !== 'done'; }).concat('day-disabled').join(' '),
    style: c.style, pressed: c.pressed, title: DAY_OFF_CELL_TITLE, text: '', ariaDisabled: true
  };
}

// A redraw of the same month with the same rows keeps the table and changes only what differs:
// rebuilding ~1800 cells made every tick in the matrix wait for a full layout of the table.
function monthMatrixSignature(rows, year, month) {
  return JSON.stringify([year, month, visibleMonthDays(year, month), rows.map(function (t) {
    return [t.id, t.title, taskGroupName(t), normalizeWeight(t), taskColorHex(t.color)];
  })]);
}
function setIfChanged(element, name, value) {
  if (value === null) { if (element.hasAttribute(name)) element.removeAttribute(name); return; }
  if (element.getAttribute(name) !== value) element.setAttribute(name, value);
}
// The same for a tooltip, in the language shown.
function setTooltipIfChanged(element, value) {
  if (window.quorvelI18n && typeof quorvelI18n.setAttribute === 'function') quorvelI18n.setAttribute(element, 'title', value);
  else setIfChanged(element, 'title', value);
}
// Replaces everything of the view but the kept matrix, which stays attached: a detached table
// would have to be laid out again as a whole.
function swapMonthAroundMatrix(box, html, kept) {
  var fresh = document.createElement('div');
  fresh.innerHTML = html;
  var card = kept.closest('.month-main-card');
  var view = card.parentElement;
  var newView = fresh.firstElementChild;
  var newCard = $('.month-main-card', newView);
  Array.from(card.childNodes).forEach(function (node) { if (node !== kept) node.remove(); });
  var beforeSlot = true;
  Array.from(newCard.childNodes).forEach(function (node) {
    if (node.classList && node.classList.contains('matrix-slot-v499')) { beforeSlot = false; return; }
    if (beforeSlot) card.insertBefore(node, kept); else card.appendChild(node);
  });
  Array.from(view.childNodes).forEach(function (node) { if (node !== card) node.remove(); });
  Array.from(newView.childNodes).forEach(function (node) { if (node !== newCard) view.appendChild(node); });
  return card;
}
function refreshMonthMatrix(wrap, rows, year, month) {
  var days = visibleMonthDays(year, month).map(function (d) { return monthDayKey(year, month, d); });
  var facts = monthColumnsFacts(days);
  $$('.matrix thead .day-head', wrap).forEach(function (head, index) {
    var h = monthDayHeadState(days[index]);
    setIfChanged(head, 'class', h.className);
    setIfChanged(head, 'aria-pressed', h.pressed);
    setTooltipIfChanged(head, h.title);
  });
  $$('.matrix tbody tr', wrap).forEach(function (row, r) {
    var task = rows[r];
    var cells = row.querySelectorAll('td');
    for (var d = 0; d < cells.length; d++) {
      var c = decoratedCellState(monthCellState(task, days[d], facts[days[d]]));
      var td = cells[d];
      var button = td.firstElementChild;
      setIfChanged(td, 'class', c.column || null);
      setIfChanged(button, 'class', c.className);
      setIfChanged(button, 'style', c.style);
      setIfChanged(button, 'aria-pressed', c.pressed);
      setIfChanged(button, 'aria-disabled', c.ariaDisabled ? 'true' : null);
      setTooltipIfChanged(button, c.title);
      if (button.textContent !== c.text) button.textContent = c.text;
    }
  });
}

