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
// Why a task-day cannot be ticked, as the cell shows it, and how the model counts it there.
// `dayFacts`: the day's monthDayFacts, when the caller already has them. `status` is the model's
// taskDayStatus for a task with a schedule or a target (null for an everyday task without one,
// which is due on every day it is not blocked, and for blocked cells).
function monthCellFacts(task, day, dayFacts) {
  var d = dayFacts || monthDayFacts(day);
  var enabled = isQuorvelTaskEnabledOnDate(task, day);
  var disabled = isQuorvelTaskDisabledOnDate(task, day);
  var beforeTask = !enabled && day < habitStartDate(task);
  var switchedOff = !enabled && ((validDate(task.disabledFrom) && day >= task.disabledFrom) || inDisabledPeriod(task, day));
  var blocked = d.dayOff || d.beforeTracker || beforeTask || switchedOff || disabled;
  var status = blocked || taskRulesOn(task, day) === DAILY_RULES ? null : countedTaskStatus(task, day);
  return {
    dayOff: d.dayOff, disabled: disabled, beforeTask: beforeTask, switchedOff: switchedOff, beforeTracker: d.beforeTracker,
    future: d.future, blocked: blocked, status: status,
    // A day the task's schedule skips (and not enabled there): still tickable, never a miss.
    notDue: !!status && !status.due
  };
}
function monthCellTooltip(task, day, f, done) {
  if (f.dayOff) return 'Весь день отключён. ПКМ по заголовку даты — включить день';
  if (f.disabled) return 'Задача отключена только на ' + formatDateShort(day) + '. ПКМ — включить';
  if (f.switchedOff) return 'Задача отключена через раздел «Задачи» на эту дату';
  if (f.beforeTask) return 'Задача считается с ' + formatDateShort(habitStartDate(task));
  if (f.beforeTracker) return 'Дата раньше начала ведения трекера';
  if (f.notDue && f.future) return 'Не по расписанию. ПКМ — заранее включить задачу на эту дату';
  if (f.notDue) return done ? 'Не по расписанию, выполнено сверх плана. ЛКМ — снять отметку. ПКМ — включить задачу на этот день'
    : 'Не по расписанию. ЛКМ — отметить сверх плана. ПКМ — включить задачу на этот день';
  if (f.future) return 'Будущий день. ПКМ — заранее отключить задачу только на эту дату';
  return 'ЛКМ — отметить выполнение. ПКМ — отключить задачу только на этот день';
}
// An amount as the Russian interface writes it (decimal comma); English turns the comma back.
function monthAmountText(n) { return String(Math.round(n * 100) / 100).replace('.', ','); }
// The amount line of a measurable task's tooltip: "5 из 8 стаканов". The unit is the user's text.
function monthAmountLine(status) {
  var target = status.target;
  var unit = typeof target.unit === 'string' && target.unit.trim() ? ' ' + target.unit.trim() : '';
  var limit = (target.mode === 'atMost' ? 'не более ' : '') + monthAmountText(Number(target.amount)) + unit;
  if (status.value === undefined) return 'Количество не записано, норма: ' + limit;
  return monthAmountText(status.value) + ' из ' + limit;
}
// What one cell shows, before the decoration of disabled whole days: a bonus tick on a day the
// schedule skips shows as done; an amount short of its target fills the cell in part.
function monthCellState(task, key, dayFacts) {
  var f = monthCellFacts(task, key, dayFacts);
  var s = f.status;
  var measured = !!(s && s.target);
  // An "at most" amount within its limit earns the whole weight even where no tick was written.
  var done = !f.blocked && (isDone(key, task.id) || (measured && s.credit >= 1));
  var credit = measured && !done ? s.credit : 0;
  var partial = credit > 0 && credit < 1;
  var note = f.blocked ? '' : taskNote(key, task.id);
  var classes = ['cell'];
  if (done) classes.push('done');
  if (f.future) classes.push('future');
  if (f.notDue) classes.push('not-due');
  if (partial) classes.push('partial');
  if (note) classes.push('has-note');
  if (f.blocked) classes.push('blocked', 'not-started');
  if (f.disabled && !f.dayOff) classes.push('task-date-disabled');
  var title = monthCellTooltip(task, key, f, done);
  if (measured && !(f.future && s.value === undefined)) title += '\n' + monthAmountLine(s);
  if (note) title += '\nЗаметка: ' + note;
  return {
    dayOff: f.dayOff, column: f.disabled && !f.dayOff ? 'task-date-disabled-column' : '', className: classes.join(' '),
    // The share filled is a number, not a colour: the sheet paints it with the task's colour.
    style: '--task-color:' + taskColorHex(task.color) + (partial ? ';--fill:' + Math.round(credit * 1000) / 1000 : ''),
    pressed: f.disabled ? 'true' : 'false', title: title, text: done ? '✓' : ''
  };
}
function monthCellHtml(task, key, c) {
  return '<td' + (c.column ? ' class="' + c.column + '"' : '') + '>' +
    '<button type="button" class="' + c.className + '" data-date="' + key + '" data-habit="' + escapeAttr(task.id) + '"' +
    ' style="' + c.style + '" aria-pressed="' + c.pressed + '"' +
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

