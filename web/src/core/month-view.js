/* ===================================================================================== */
/* 12c. Month view                                                                       */
/* ===================================================================================== */

/* The month as a matrix of counted tasks by days. Every click edits the document through the
   progress model's switches, then redraws the whole view with `renderMonthKeepingPositionV131`,
   which puts the horizontally scrolled matrix (and keyboard focus) back where they were. The
   heat map, its legends and `categoryBars` are shared with the analytics. */

var MONTH_HINT = 'ЛКМ по клетке — отметить задачу. ПКМ по клетке — отключить только эту задачу. ПКМ по дате — отключить весь день.';
var HEAT_BANDS = [
  { cls: 'lv0', label: '0–19' }, { cls: 'lv1', label: '20–39' }, { cls: 'lv2', label: '40–59' },
  { cls: 'lv3', label: '60–79' }, { cls: 'lv4', label: '80–99' }, { cls: 'lv5', label: '100' }
];
// Intl formatters are costly to build; one per locale and style is enough.
function monthDayKey(year, month, day) { return String(year).padStart(4, '0') + '-' + pad(month) + '-' + pad(day); }
function monthOfState() {
  var key = normalizeMonthKey(state && state.currentMonth);
  return { key: key, year: +key.slice(0, 4), month: +key.slice(5, 7) };
}
function monthTitle(year, month) {
  try { return cap(dateFormatter(currentLocale(), { month: 'long', year: 'numeric' }).format(localDate(year, month - 1, 1))); } catch (error) { return monthDayKey(year, month, 1).slice(0, 7); }
}
function shortWeekday(day) {
  try { return cap(dateFormatter(currentLocale(), { weekday: 'short' }).format(parseDate(day)).replace(/\./g, '')); } catch (error) { return ''; }
}

function heatLevelClass(percentage, future) {
  if (future) return 'future';
  var p = safePercent(percentage);
  if (p >= 100) return 'lv5';
  if (p >= 80) return 'lv4';
  if (p >= 60) return 'lv3';
  if (p >= 40) return 'lv2';
  if (p >= 20) return 'lv1';
  return 'lv0';
}

function shiftMonth(delta) {
  if (!state) return;
  var current = monthOfState();
  var index = current.year * 12 + (current.month - 1) + Math.trunc(Number(delta) || 0);
  var first = trackerStart().slice(0, 7);
  var next = String(Math.floor(index / 12)).padStart(4, '0') + '-' + pad(index % 12 + 1);
  if (next < first) next = first;
  state.currentMonth = next;
  render();
  saveNow('month-shift');
}

// The group filter: "Все" plus the groups of the counted tasks; a filter whose group is gone
// falls back to "Все".
function monthFilterEntries() {
  var names = activeHabits().map(taskGroupName);
  return ['Все'].concat(orderedGroups(names));
}
function monthRows() {
  if (categoryFilter !== 'Все' && allGroupNames().indexOf(categoryFilter) < 0) categoryFilter = 'Все';
  return activeHabits().filter(function (h) { return categoryFilter === 'Все' || taskGroupName(h) === categoryFilter; });
}

// What a day means for every cell of its column. A month draws ~1800 cells, so the matrix works
// these out once per column instead of once per cell.
function monthDayFacts(day) {
  return { dayOff: isQuorvelDayDisabled(day), future: isFuture(day), beforeTracker: isBeforeStart(day) };
}
function monthColumnsFacts(keys) {
  var facts = {};
  keys.forEach(function (key) { facts[key] = monthDayFacts(key); });
  return facts;
}
// Why a task-day cannot be ticked, as the cell shows it. `dayFacts`: the day's monthDayFacts, when
// the caller already has them.
function monthCellFacts(task, day, dayFacts) {
  var d = dayFacts || monthDayFacts(day);
  var enabled = isQuorvelTaskEnabledOnDate(task, day);
  var disabled = isQuorvelTaskDisabledOnDate(task, day);
  var beforeTask = !enabled && day < habitStartDate(task);
  var switchedOff = !enabled && ((validDate(task.disabledFrom) && day >= task.disabledFrom) || inDisabledPeriod(task, day));
  return {
    dayOff: d.dayOff, disabled: disabled, beforeTask: beforeTask, switchedOff: switchedOff, beforeTracker: d.beforeTracker,
    future: d.future, blocked: d.dayOff || d.beforeTracker || beforeTask || switchedOff || disabled
  };
}
function monthCellTooltip(task, day, f) {
  if (f.dayOff) return 'Весь день отключён. ПКМ по заголовку даты — включить день';
  if (f.disabled) return 'Задача отключена только на ' + formatDateShort(day) + '. ПКМ — включить';
  if (f.switchedOff) return 'Задача отключена через раздел «Задачи» на эту дату';
  if (f.beforeTask) return 'Задача считается с ' + formatDateShort(habitStartDate(task));
  if (f.beforeTracker) return 'Дата раньше начала ведения трекера';
  if (f.future) return 'Будущий день. ПКМ — заранее отключить задачу только на эту дату';
  return 'ЛКМ — отметить выполнение. ПКМ — отключить задачу только на этот день';
}
// What one cell shows, before the decoration of disabled whole days.
function monthCellState(task, key, dayFacts) {
  var f = monthCellFacts(task, key, dayFacts);
  var done = !f.blocked && isDone(key, task.id);
  var classes = ['cell'];
  if (done) classes.push('done');
  if (f.future) classes.push('future');
  if (f.blocked) classes.push('blocked', 'not-started');
  if (f.disabled && !f.dayOff) classes.push('task-date-disabled');
  return {
    dayOff: f.dayOff, column: f.disabled && !f.dayOff ? 'task-date-disabled-column' : '', className: classes.join(' '),
    pressed: f.disabled ? 'true' : 'false', title: monthCellTooltip(task, key, f), text: done ? '✓' : ''
  };
}
function monthCellHtml(task, key, c) {
  return '<td' + (c.column ? ' class="' + c.column + '"' : '') + '>' +
    '<button type="button" class="' + c.className + '" data-date="' + key + '" data-habit="' + escapeAttr(task.id) + '"' +
    ' style="--task-color:' + taskColorHex(task.color) + '" aria-pressed="' + c.pressed + '"' +
    ' title="' + escapeAttr(c.title) + '"' + (c.ariaDisabled ? ' aria-disabled="true"' : '') + '>' + c.text + '</button></td>';
}
// One cell by itself, before the matrix silences the cells of a disabled whole day.
function matrixCell(task, year, month, day, dayFacts) {
  var key = monthDayKey(year, month, day);
  return monthCellHtml(task, key, monthCellState(task, key, dayFacts && dayFacts[key]));
}
function monthDayHeadState(key) {
  var off = isQuorvelDayDisabled(key);
  var classes = ['day-head'];
  if (isFuture(key)) classes.push('future');
  if (key === todayKey()) classes.push('today');
  if (off) classes.push('day-disabled');
  return { className: classes.join(' '), pressed: String(off), title: off ? 'День отключён. ПКМ — включить' : 'ПКМ — отключить день и исключить его из аналитики' };
}
function monthDayHead(key) {
  var h = monthDayHeadState(key);
  return '<th class="' + h.className + '" data-date="' + key + '" tabindex="0" role="button" aria-pressed="' + h.pressed + '"' +
    ' title="' + h.title + '">' +
    '<b>' + Number(key.slice(8)) + '</b><small>' + escapeHtml(shortWeekday(key)) + '</small></th>';
}
var MONTH_SCROLL_HELP = '<p class="month-scroll-help muted" aria-hidden="true">↔ Прокрутите таблицу, чтобы увидеть остальные дни</p>';
function monthRowHtml(task, year, month, days, facts) {
  var color = taskColorHex(task.color);
  return '<tr style="--task-color:' + color + '"><th class="task-cell" scope="row"><b translate="no">' + escapeHtml(task.title) + '</b>' +
    '<small class="muted">' + escapeHtml(taskGroupName(task)) + ' • вес ' + normalizeWeight(task) + '</small></th>' +
    days.map(function (d) {
      var key = monthDayKey(year, month, d);
      return monthCellHtml(task, key, decoratedCellState(monthCellState(task, key, facts[key])));
    }).join('') + '</tr>';
}
function monthRowsHtml(rows, year, month) {
  var days = visibleMonthDays(year, month);
  var facts = monthColumnsFacts(days.map(function (d) { return monthDayKey(year, month, d); }));
  return rows.map(function (task) { return monthRowHtml(task, year, month, days, facts); }).join('');
}
// `shown`: how many rows to draw now (all when undefined); the wrap notes where the rest begins.
function monthMatrixHtml(rows, year, month, shown) {
  var days = visibleMonthDays(year, month);
  var count = shown === undefined ? rows.length : Math.min(rows.length, shown);
  var head = '<tr><th class="task-head" scope="col">Задача</th>' + days.map(function (d) { return monthDayHead(monthDayKey(year, month, d)); }).join('') + '</tr>';
  return MONTH_SCROLL_HELP +
    '<div class="matrix-wrap"' + (count < rows.length ? ' data-qv-pending-rows="' + count + '"' : '') + '>' +
    '<table class="matrix matrix-v480" style="--month-days:' + days.length + '"><thead>' + head + '</thead>' +
    '<tbody>' + monthRowsHtml(rows.slice(0, count), year, month) + '</tbody></table></div>';
}

// A fresh matrix of many tasks is drawn in two steps: first about as many rows as fit under the
// month's head in a window of this height, then the rest right after that frame is painted.
// Laying out ~1800 cells before the first paint made opening the view take several frames.
// When the first rows still end above the window's bottom edge, the rest follows at once.
var monthRowsTicket = 0;
function monthFirstRowCount(total) {
  var first = Math.max(8, Math.ceil((window.innerHeight || 900) / 66) + 1);
  // A short remainder is not worth a second step.
  return total > first + 8 ? first : total;
}
function fillMonthWindow(wrap) {
  if (!wrap || wrap.dataset.qvPendingRows === undefined) return;
  var last = $('table.matrix tbody', wrap).lastElementChild;
  if (!last || last.getBoundingClientRect().bottom < (window.innerHeight || 0)) completeMonthRows();
}
function scheduleMonthRows(pending) {
  var ticket = ++monthRowsTicket;
  if (!pending) return;
  var go = function () { if (ticket === monthRowsTicket) completeMonthRows(); };
  // A frame callback runs before the paint; a timer set from it runs after.
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(function () { setTimeout(go, 0); });
  else setTimeout(go, 0);
}
// Draws the rows a split matrix still lacks, with the document as it is now.
function completeMonthRows() {
  var wrap = $('.matrix-wrap');
  if (!wrap || wrap.dataset.qvPendingRows === undefined) return false;
  var from = Number(wrap.dataset.qvPendingRows);
  delete wrap.dataset.qvPendingRows;
  var m = monthOfState();
  var rows = monthRows();
  var body = $('table.matrix tbody', wrap);
  if (view !== 'month' || !body || monthMatrixSignature(rows, m.year, m.month) !== wrap.dataset.qvMatrix) {
    if (view === 'month') window.renderMonthKeepingPositionV131();
    return false;
  }
  body.insertAdjacentHTML('beforeend', monthRowsHtml(rows.slice(from), m.year, m.month));
  installMonthTaskOverlay();
  return true;
}
function monthEmptyHtml() {
  var counted = activeHabits().length > 0;
  var any = habitList().length > 0;
  var copy = counted
    ? { title: 'В этой группе нет задач', text: 'Выберите «Все» или добавьте задачу в эту группу.' }
    : any
      ? { title: 'Все задачи выключены', text: 'Включите нужные задачи — таблица восстановится без потери прежних отметок.' }
      : { title: 'Месяц готов к вашим задачам', text: 'Добавьте первую задачу, и здесь появится календарная сетка с ежедневными отметками.' };
  return guidedEmptyV154({ icon: '🗓️', title: copy.title, text: copy.text, primary: any ? 'Настроить задачи' : 'Добавить задачу', action: 'tasks' });
}

// A heat cell's tooltip: the date in the interface locale, then the day's state.
function heatCellTip(key) {
  if (isQuorvelDayDisabled(key)) return formatDateShort(key) + ': день отключён, не считается';
  if (isFuture(key)) return formatDateShort(key) + ': будущий день, не считается';
  var p = dayProgress(key);
  return formatDateShort(key) + ': ' + p.percent + '% • ' + p.level.title;
}
function heatmap(year, month) {
  var today = todayKey();
  var cells = monthDates(year, month).map(function (key) {
    var classes = ['heat-cell'];
    var color, text;
    var tip = heatCellTip(key);
    if (isQuorvelDayDisabled(key)) {
      classes.push('day-disabled'); color = '#d9d1c6'; text = '#7c7166';
    } else if (isFuture(key)) {
      classes.push('future'); color = '#eee7dc'; text = '#857767';
    } else {
      var p = dayProgress(key);
      classes.push(heatLevelClass(p.percent, false));
      color = percentColorHex(p.percent); text = percentTextColor(p.percent);
    }
    if (key === today) classes.push('today');
    return '<div class="' + classes.join(' ') + '" data-date="' + key + '" style="--heat-color:' + color + ';--heat-text:' + text + '" title="' + escapeAttr(tip) + '">' +
      '<span>' + Number(key.slice(8)) + '</span></div>';
  });
  return '<div class="heatmap heatmap-v483">' + cells.join('') + '</div>';
}
function currentHeatmap() {
  var now = new Date();
  return heatmap(now.getFullYear(), now.getMonth() + 1);
}
function legendSamples(withPercent) {
  return HEAT_BANDS.map(function (band) {
    return '<span><i class="heat-sample ' + band.cls + '"></i>' + band.label + (withPercent ? '%' : '') + '</span>';
  }).join('');
}
function heatmapLegend() { return '<div class="heat-help"><div class="heat-legend">' + legendSamples(true) + '</div></div>'; }
function compactLegend() { return '<div class="compact-legend">' + legendSamples(false) + '</div>'; }

// Weighted percentage per group over the given days; disabled whole days and task-days on
// which a task does not count are left out, and so are groups with nothing planned.
function categoryBars(days) {
  var counted = (Array.isArray(days) ? days : []).filter(function (day) { return validDate(day) && !isQuorvelDayDisabled(day); });
  var tasks = activeHabits();
  var groups = groupHabits(tasks);
  var order = [];
  tasks.forEach(function (task) { var name = taskGroupName(task); if (order.indexOf(name) < 0) order.push(name); });
  var rows = [];
  order.forEach(function (name) {
    var planned = 0, done = 0;
    groups[name].forEach(function (task) {
      var weight = normalizeWeight(task);
      counted.forEach(function (day) {
        if (isHabitBeforeStart(task, day) || isHabitDisabledOn(task, day)) return;
        planned += weight;
        if (isDone(day, task.id)) done += weight;
      });
    });
    if (planned > 0) rows.push({ name: name, percent: percentOf(done, planned) });
  });
  if (!rows.length) return '<div class="empty">Нет данных за выбранный период</div>';
  return '<div class="bars">' + rows.map(function (row) {
    return '<div class="bar-row ' + percentTone(row.percent) + '" style="--percent-color:' + percentColorHex(row.percent) + '">' +
      '<span class="bar-name" translate="no">' + escapeHtml(row.name) + '</span>' +
      '<div class="progress-line"><i style="width:' + row.percent + '%"></i></div>' +
      '<b>' + row.percent + '%</b></div>';
  }).join('') + '</div>';
}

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
    pressed: c.pressed, title: DAY_OFF_CELL_TITLE, text: '', ariaDisabled: true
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
      setIfChanged(button, 'aria-pressed', c.pressed);
      setIfChanged(button, 'aria-disabled', c.ariaDisabled ? 'true' : null);
      setTooltipIfChanged(button, c.title);
      if (button.textContent !== c.text) button.textContent = c.text;
    }
  });
}

function bindMonthHandlers(card) {
  if (!card) return;
  var prev = $('#prevMonth', card);
  var next = $('#nextMonth', card);
  if (prev) prev.addEventListener('click', function () { shiftMonthKeepingFocus(-1); });
  if (next) next.addEventListener('click', function () { shiftMonthKeepingFocus(1); });
  // A redraw that keeps the matrix keeps its card, whose listeners are already there.
  if (card.dataset.qvMonthBound) return;
  card.dataset.qvMonthBound = '1';
  card.addEventListener('click', function (event) {
    var filter = event.target.closest('.filterbar [data-cat]');
    if (filter) { categoryFilter = filter.dataset.cat; window.renderMonthKeepingPositionV131(); return; }
    var cell = event.target.closest('.matrix .cell');
    if (cell) monthCellLeftClick(cell);
  });
  card.addEventListener('contextmenu', function (event) {
    var cell = event.target.closest('.matrix .cell');
    var head = cell ? null : event.target.closest('.matrix .day-head');
    if (!cell && !head) return;
    event.preventDefault();
    event.stopPropagation();
    if (cell) monthCellRightClick(cell); else monthDayHeadRightClick(head);
  });
  card.addEventListener('keydown', function (event) { monthKey(event, true); });
  card.addEventListener('keyup', function (event) { monthKey(event, false); });
}
// Paging redraws the view; a keyboard user stays on the arrows (on "›" once "‹" is disabled).
function shiftMonthKeepingFocus(delta) {
  var hadFocus = !!(document.activeElement && /^(prev|next)Month$/.test(document.activeElement.id));
  shiftMonth(delta);
  if (!hadFocus) return;
  var again = document.getElementById(delta < 0 ? 'prevMonth' : 'nextMonth');
  if (!again || again.disabled) again = document.getElementById('nextMonth');
  if (again) again.focus();
}
// Shift+Enter / Shift+Space act as the right click, Enter / Space on a cell as the left click.
// The key's own action is suppressed on both key-down and key-up, so a button never adds a
// second, native click.
function monthKey(event, down) {
  if (event.key !== 'Enter' && event.key !== ' ' && event.key !== 'Spacebar') return;
  if (event.ctrlKey || event.altKey || event.metaKey) return;
  var target = event.target;
  var cell = target && target.closest ? target.closest('.matrix .cell') : null;
  var head = !cell && target && target.closest ? target.closest('.matrix .day-head') : null;
  if (!cell && !head) return;
  event.preventDefault();
  if (!down || event.repeat) return;
  if (event.shiftKey) {
    if (cell) monthCellRightClick(cell); else monthDayHeadRightClick(head);
  } else if (cell) {
    monthCellLeftClick(cell);
  }
}

function monthCellLeftClick(cell) {
  if (cell.classList.contains('future') || cell.classList.contains('blocked')) return;
  var day = cell.dataset.date, id = cell.dataset.habit;
  if (!setCheck(day, id, !isDone(day, id))) return;
  window.renderMonthKeepingPositionV131();
  saveNow('task-check');
}
function monthDayHeadRightClick(head) {
  var day = head.dataset.date;
  var result = toggleDayDisabled(day);
  if (result === undefined) return;
  saveCriticalV499(result ? 'day-disable' : 'day-enable');
  window.renderMonthKeepingPositionV131();
  showToast('День ' + formatDateShort(day) + (result ? ' отключён' : ' включён'));
}
function monthCellRightClick(cell) {
  var day = cell.dataset.date, id = cell.dataset.habit;
  if (isQuorvelDayDisabled(day)) { showToast('Сначала включи весь день ПКМ по заголовку даты'); return; }
  var task = habitById(id);
  var result = toggleTaskDay(id, day);
  if (result === undefined || !task) return;
  saveCriticalV499(result ? 'task-day-disable' : 'task-day-enable');
  window.renderMonthKeepingPositionV131();
  showToast('«' + task.title + '» ' + (result ? 'отключена' : 'включена') + ' на ' + formatDateShort(day));
}

// The element that had keyboard focus, as a selector that finds its twin after a redraw.
function monthFocusSelector() {
  var active = document.activeElement;
  var box = $('#view');
  if (!active || !box || !box.contains(active)) return '';
  if (active.id) return '[id=' + cssString(active.id) + ']';
  if (active.matches('.matrix .cell')) return '.matrix .cell[data-date=' + cssString(active.dataset.date) + '][data-habit=' + cssString(active.dataset.habit) + ']';
  if (active.matches('.matrix .day-head')) return '.matrix .day-head[data-date=' + cssString(active.dataset.date) + ']';
  if (active.matches('.filterbar [data-cat]')) return '.filterbar [data-cat=' + cssString(active.dataset.cat) + ']';
  return '';
}
function monthScrollSnapshot() {
  var wrap = $('.matrix-wrap');
  var snap = { pageX: window.scrollX, pageY: window.scrollY, wrapLeft: 0, wrapTop: 0, anchor: '', offset: 0, hasWrap: !!wrap };
  if (!wrap) return snap;
  snap.focusedDate = wrap.dataset.focusedDate || '';
  snap.wrapLeft = wrap.scrollLeft;
  snap.wrapTop = wrap.scrollTop;
  var edge = wrap.getBoundingClientRect().left;
  var heads = $$('.matrix thead .day-head', wrap);
  for (var i = 0; i < heads.length; i++) {
    var rect = heads[i].getBoundingClientRect();
    if (rect.right > edge) { snap.anchor = heads[i].dataset.date; snap.offset = rect.left - edge; break; }
  }
  return snap;
}
function restoreMonthScroll(snap) {
  var wrap = $('.matrix-wrap');
  if (wrap && snap.hasWrap) {
    if (snap.focusedDate && !wrap.dataset.focusedDate) wrap.dataset.focusedDate = snap.focusedDate;
    wrap.scrollLeft = snap.wrapLeft;
    wrap.scrollTop = snap.wrapTop;
    if (snap.anchor) {
      var head = $('.matrix thead .day-head[data-date="' + snap.anchor + '"]', wrap);
      if (head) {
        var drift = (head.getBoundingClientRect().left - wrap.getBoundingClientRect().left) - snap.offset;
        if (Math.abs(drift) > 0.5) wrap.scrollLeft += drift;
      }
    }
  }
  if (window.scrollX !== snap.pageX || window.scrollY !== snap.pageY) window.scrollTo(snap.pageX, snap.pageY);
}
// While set, renderMonth leaves the scroll position to its caller.
var monthPositionKeptByCaller = false;
// The position is put back once, before the next frame is drawn: measuring the redrawn page at
// once (and again after the rest of the render) laid the whole matrix out twice more per tick.
window.renderMonthKeepingPositionV131 = function () {
  var snap = monthScrollSnapshot();
  var focus = monthFocusSelector();
  monthPositionKeptByCaller = true;
  try { render(); } finally { monthPositionKeptByCaller = false; }
  if (focus) {
    var again = $(focus, $('#view'));
    if (again) { try { again.focus({ preventScroll: true }); } catch (error) { again.focus(); } }
  }
  requestAnimationFrame(function () { restoreMonthScroll(snap); });
};

// Centres today's column in the part of the matrix right of the frozen task column.
function scrollMonthToToday() {
  var wrap = $('.matrix-wrap');
  if (!wrap) return;
  var today = todayKey();
  var head = $('.matrix thead .day-head[data-date="' + today + '"]', wrap);
  var first = $('.matrix thead tr > :first-child', wrap);
  if (!head || !first) return;
  var frozen = first.getBoundingClientRect().width;
  var usable = Math.max(1, wrap.clientWidth - frozen);
  var rect = head.getBoundingClientRect();
  var left = rect.left - wrap.getBoundingClientRect().left - wrap.clientLeft + wrap.scrollLeft;
  var target = left - frozen - (usable - rect.width) / 2;
  wrap.scrollLeft = clamp(target, 0, Math.max(0, wrap.scrollWidth - wrap.clientWidth));
  wrap.dataset.focusedDate = today;
}
// The flag is cleared with the second pass, so a redraw within the same frame still opens at today.
function focusMonthToday() {
  scrollMonthToToday();
  requestAnimationFrame(function () {
    window.__quorvelFocusCurrentDayV170 = false;
    scrollMonthToToday();
  });
}

// Frozen task column: a copy of the first column that the style sheets keep at the wrap's
// left edge while the days scroll under it.
var monthOverlayObserver = null;
function installMonthTaskOverlay() {
  // The sizes of the previous overlay are applied up front: a redraw of the same rows then
  // needs no second layout of the table once the real sizes are read.
  var previous = $('.month-task-overlay-v145');
  var lastWidth = previous ? previous.style.width : '';
  var lastHeights = previous ? Array.from(previous.children).map(function (child) { return child.style.height; }) : [];
  $$('.month-task-overlay-v145').forEach(function (old) { old.remove(); });
  if (monthOverlayObserver) { monthOverlayObserver.disconnect(); monthOverlayObserver = null; }
  var wrap = $('.matrix-wrap');
  var table = wrap && $('table.matrix', wrap);
  if (!table) return;
  var headCell = $('thead tr > :first-child', table);
  var sources = (headCell ? [headCell] : []).concat($$('tbody tr', table).map(function (row) { return row.firstElementChild; }).filter(Boolean));
  var overlay = document.createElement('div');
  overlay.className = 'month-task-overlay-v145';
  overlay.setAttribute('aria-hidden', 'true');
  var copies = sources.map(function (source, index) {
    var copy = document.createElement('div');
    copy.className = index === 0 && source === headCell ? 'month-task-overlay-head-v145' : 'month-task-overlay-row-v145';
    copy.innerHTML = source.innerHTML;
    if (lastHeights.length === sources.length) copy.style.height = lastHeights[index];
    var color = source.parentElement && source.parentElement.style.getPropertyValue('--task-color');
    if (color) copy.style.setProperty('--task-color', color);
    overlay.appendChild(copy);
    return copy;
  });
  if (lastWidth) overlay.style.width = lastWidth;
  wrap.insertBefore(overlay, wrap.firstChild);
  var setSize = function (element, property, value) {
    var text = Math.max(1, value) + 'px';
    if (element.style[property] !== text) element.style[property] = text;
  };
  // All sizes are read before any is written: a write between two reads would lay the whole
  // table out again for every row.
  var sync = function () {
    if (!overlay.isConnected) return;
    var width = headCell ? headCell.getBoundingClientRect().width : 0;
    var heights = sources.map(function (source) { return source.getBoundingClientRect().height; });
    if (headCell) setSize(overlay, 'width', width);
    heights.forEach(function (height, index) { setSize(copies[index], 'height', height); });
  };
  sync();
  requestAnimationFrame(sync);
  if (typeof ResizeObserver === 'function') {
    // Resizing inside the observer's own callback would re-trigger it; the next frame is soon enough.
    monthOverlayObserver = new ResizeObserver(function () { requestAnimationFrame(sync); });
    monthOverlayObserver.observe(table);
  }
}

/* ---- end of month view ---- */

