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
  // The click turns what the cell shows: a cell done by its amount alone is unticked (and loses it).
  if (!setCheck(day, id, !(isDone(day, id) || taskDayStatus(id, day).credit >= 1))) return;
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

