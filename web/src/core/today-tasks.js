/* ===================================================================================== */
/* 12c. Today view: the day's tasks                                                      */
/* ===================================================================================== */

/* Today's task card: the tasks due today by group, then those the schedule skips today under a
   disclosure (a tick there is a bonus); a weekly quota's count, a measured amount with − / + and
   typed entry (`setTaskValue`), and a note per task and day (`openTaskNoteDialog`). The core's
   own view (no registry); the counting is the progress model's. */

// What is only shown: whether the skipped tasks are unfolded. Not data, so no history entry.
var todayTasksUi = { notDueOpen: false };

// Ids that tie each control to its row's title, so a screen reader says which task it acts on.
var todayTitleSeq = 0;
function nextTodayTitleId() { todayTitleSeq += 1; return 'qvTodayTitle' + todayTitleSeq; }

// The tasks due on the day, and those that could take a tick there but are not due (a tick or
// an amount there is a bonus; they stay in their place once ticked).
function todayTaskLists(day) {
  var out = { due: [], notDue: [] };
  if (!validDate(day) || isQuorvelDayDisabled(day)) return out;
  activeHabits().forEach(function (task) {
    if (taskDayStatus(task, day).due) out.due.push(task);
    else if (mayTick(task, asText(task.id), day)) out.notDue.push(task);
  });
  return out;
}
// Ticks of the task in the ISO week of the day (Monday to Sunday).
function weekTickCount(task, day) {
  var monday = dayOrdinal(day) - isoWeekday(day) + 1;
  var count = 0;
  for (var i = 0; i < 7; i++) if (isDone(dayKeyOfOrdinal(monday + i), task.id)) count++;
  return count;
}

function measureHtml(id, day, target, titleId) {
  var value = taskValue(day, id);
  var described = ' aria-describedby="' + titleId + '"';
  return '<div class="habit-measure" role="group" aria-label="Количество за день"' + described + '>' +
    '<button type="button" class="ghost measure-step measure-minus" data-step="-1" aria-label="Меньше на 1"' + described + (value > 0 ? '' : ' disabled') + '>−</button>' +
    '<input type="text" class="measure-input" inputmode="decimal" autocomplete="off" placeholder="0" aria-label="Сколько за день"' + described +
    ' value="' + (value === undefined ? '' : escapeAttr(amountText(value))) + '">' +
    '<button type="button" class="ghost measure-step measure-plus" data-step="1" aria-label="Больше на 1"' + described + '>+</button>' +
    '<span class="measure-target"><span>цель:</span> ' + targetSummaryHtml(target) + '</span></div>';
}

function habitItem(task, day, rate) {
  var id = asText(task.id);
  var titleId = nextTodayTitleId();
  var done = isDone(day, id);
  var percent = rate === undefined ? habitPercent(id, 7) : rate;
  var weight = normalizeWeight(task);
  var label = done ? 'Снять' : 'Отметить';
  var rules = taskRulesOn(task, day);
  var schedule = rules.schedule;
  var hasNote = !!taskNote(day, id);
  var week = schedule && schedule.kind === 'perWeek'
    ? '<div class="habit-week">' + weekTickCount(task, day) + '/' + Number(schedule.times) + ' на этой неделе</div>' : '';
  var noteLabel = hasNote ? 'Заметка за день (есть)' : 'Заметка за день';
  return '<div class="habit-item' + (done ? ' done' : '') + (rules.target ? ' measured' : '') + '" style="--task-color:' + taskColorHex(task.color) + '"' +
    ' data-habit="' + escapeAttr(id) + '" data-date="' + escapeAttr(day) + '">' +
    '<div class="habit-left">' +
    '<button type="button" class="check' + (done ? ' done' : '') + '" aria-pressed="' + done + '" aria-label="' + label + '" aria-describedby="' + titleId + '" title="' + label + '">' +
    (done ? '✓' : '') + '</button>' +
    '<div class="habit-copy"><div class="habit-title" id="' + titleId + '" translate="no">' + escapeHtml(task.title) + '</div>' +
    '<div class="habit-meta"><span translate="no">' + escapeHtml(taskGroupName(task)) + '</span> • вес ' + weight + ' • ' + escapeHtml(weightLabel(weight)) + '</div>' +
    week + '</div>' +
    '</div>' +
    (rules.target ? measureHtml(id, day, rules.target, titleId) : '') +
    '<button type="button" class="ghost habit-note' + (hasNote ? ' has-note' : '') + '" aria-label="' + noteLabel + '" aria-describedby="' + titleId + '" title="' + noteLabel + '">' +
    '<span aria-hidden="true">✎</span></button>' +
    '<span class="pill habit-rate ' + percentTone(percent) + '">' + percent + '% / 7д</span></div>';
}
function habitGroupsHtml(tasks, day, rates) {
  var groups = groupHabits(tasks);
  var names = orderedGroups(Object.keys(groups));
  // A group name that the ordering would not list (stray spaces) still shows its tasks.
  Object.keys(groups).forEach(function (name) { if (names.indexOf(name) < 0) names.push(name); });
  return names.map(function (name) {
    var list = groups[name];
    if (!list || !list.length) return '';
    return '<div class="habit-group"><div class="group-title">' + escapeHtml(catIcon(name)) + ' <span translate="no">' + escapeHtml(name) + '</span></div>' +
      list.map(function (task) { return habitItem(task, day, rates[asText(task.id)]); }).join('') + '</div>';
  }).join('');
}
function notDueHtml(tasks, day, rates) {
  if (!tasks.length) return '';
  return '<details class="not-due-tasks"' + (todayTasksUi.notDueOpen ? ' open' : '') + '>' +
    '<summary><span>Не по расписанию сегодня</span> <span class="pill">' + tasks.length + '</span></summary>' +
    '<p class="not-due-hint">Отметка здесь — бонус: задача войдёт в сегодняшний день.</p>' +
    '<div class="today-list">' + habitGroupsHtml(tasks, day, rates) + '</div></details>';
}

function taskCardHtml(day, rates) {
  var head = '<div class="card-head"><h2>Задачи по блокам</h2><span class="pill blue">Настройка: слева снизу</span></div>';
  var lists = todayTaskLists(day);
  lists.notDue.forEach(function (task) { var id = asText(task.id); if (!hasOwn(rates, id)) rates[id] = habitPercent(id, 7); });
  var skipped = notDueHtml(lists.notDue, day, rates);
  if (!lists.due.length) {
    var any = habitList().length > 0;
    var empty = skipped
      ? { icon: '🗓️', title: 'Сегодня по расписанию задач нет', text: 'Задачи ниже можно отметить как бонус — они добавятся к сегодняшнему дню.', primary: 'Настроить задачи', action: 'tasks' }
      : any
        ? { icon: '✅', title: 'Все задачи выключены', text: 'Включите нужную задачу в настройках — она сразу появится здесь и в месяце.', primary: 'Настроить задачи', action: 'tasks' }
        : { icon: '✅', title: 'Начните с одной задачи', text: 'Добавьте небольшое действие, которое хотите отмечать каждый день.', primary: 'Добавить задачу', action: 'tasks' };
    return '<section class="card today-tasks-card">' + head + guidedEmptyV154(empty) + skipped + '</section>';
  }
  return '<section class="card today-tasks-card">' + head + '<div class="today-list">' + habitGroupsHtml(lists.due, day, rates) + '</div>' + skipped + '</section>';
}

/* ---- Handlers: one listener per kind on the card, looking the task up at event time ---- */

function bindHabitItems() {
  var card = $('#view .today-tasks-card');
  if (!card) return;
  card.addEventListener('click', onTodayTaskClick);
  card.addEventListener('change', function (event) {
    if (event.target.classList.contains('measure-input')) commitMeasureInput(event.target);
  });
  card.addEventListener('keydown', function (event) {
    if (event.target.classList.contains('measure-input') && isEnterKey(event)) { event.preventDefault(); commitMeasureInput(event.target); }
  });
  var details = $('details.not-due-tasks', card);
  if (details) details.addEventListener('toggle', function () { todayTasksUi.notDueOpen = details.open; });
}
function todayRowOf(el) {
  var row = el.closest('.habit-item');
  if (!row || !state) return null;
  var id = row.getAttribute('data-habit');
  var task = habitById(id);
  return task ? { id: id, day: row.getAttribute('data-date'), task: task } : null;
}
// After a redraw the keyboard goes back to the same control of the same row.
function refocusTodayControl(found, selector) {
  refocusAfterRender('#view .habit-item ' + selector, function (el) {
    var r = el.closest('.habit-item');
    return r.getAttribute('data-habit') === found.id && r.getAttribute('data-date') === found.day;
  });
}
function onTodayTaskClick(event) {
  var button = event.target.closest ? event.target.closest('button') : null;
  if (!button || button.disabled) return;
  var found = todayRowOf(button);
  if (!found) return;
  if (button.classList.contains('check')) onHabitCheck(event, found);
  else if (button.classList.contains('measure-step')) stepMeasure(button, found);
  else if (button.classList.contains('habit-note')) openTaskNoteDialog(found.day, found.id);
}
function onHabitCheck(event, found) {
  event.preventDefault();
  event.stopPropagation();
  var hadFocus = document.activeElement === event.target.closest('button');
  var next = !isDone(found.day, found.id);
  setCheck(found.day, found.id, next);
  showToast((found.task.title || 'Задача') + ': ' + (next ? 'готово' : 'снято'));
  render();
  saveImmediately('task-check');
  if (hadFocus) refocusTodayControl(found, '.check');
}
function stepMeasure(button, found) {
  var stored = taskValue(found.day, found.id);
  var current = stored || 0;
  var next = Math.max(0, Math.round((current + Number(button.getAttribute('data-step'))) * 100) / 100);
  if (next === current && stored !== undefined) return;
  // At zero "−" is disabled: the keyboard moves on to "+".
  var selector = button.classList.contains('measure-minus') && next > 0 ? '.measure-minus' : '.measure-plus';
  writeTodayValue(found, next, document.activeElement === button ? selector : null);
}
// A typed amount: "1,5" and "1.5" alike; a bad one stays in the field, with the reason.
function commitMeasureInput(input) {
  var found = todayRowOf(input);
  if (!found) return;
  var typed = input.value.trim();
  var current = taskValue(found.day, found.id);
  var focus = document.activeElement === input ? '.measure-input' : null;
  if (!typed) { if (current !== undefined) writeTodayValue(found, null, focus); return; }
  var value = parseAmountText(typed);
  if (value !== value || value >= AMOUNT_LIMIT) {
    showToast('Введите число не больше двух знаков после запятой, например 1,5');
    input.focus();
    return;
  }
  if (value !== current) writeTodayValue(found, value, focus);
}
function writeTodayValue(found, value, focusSelector) {
  if (!setTaskValue(found.day, found.id, value)) { showToast('Количество за этот день записать нельзя'); return; }
  render();
  saveImmediately('task-value');
  if (focusSelector) refocusTodayControl(found, focusSelector);
}

/* ---- end of today's tasks ---- */
