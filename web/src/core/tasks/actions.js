/* ---- Page actions ---- */

// The add boxes: a refusal keeps the text and hands the keyboard back to the box; an addition
// saves, redraws with that box emptied and focuses it for the next entry.
function refuseAdd(field, message) {
  showToast(message);
  if (field) field.focus();
}
function finishAdd(fieldSelector, draft, reason, message) {
  taskSettingsUi.resetDraft = draft;
  saveCriticalV499(reason);
  showToast(message);
  render();
  var again = $(fieldSelector);
  if (again) again.focus();
}
function addTaskFromPage() {
  if (!state) return;
  var field = $('#pageNewTaskTitle');
  var title = field ? field.value.trim() : '';
  if (!title) { refuseAdd(field, 'Введите название задачи'); return; }
  var groupField = $('#pageNewTaskGroup');
  var group = (groupField ? groupField.value : '').trim() || 'Другое';
  if (isExtraGroupName(group)) { showToast(EXTRA_GROUP_TAKEN); return; }
  var weightField = $('#pageNewTaskWeight');
  var weight = Number(weightField ? weightField.value : NaN);
  var colorField = $('#pageNewTaskColor');
  var rules = readScheduleFields('pageNewTask', todayKey(), null);
  if (rules.error) {
    var more = $('details.new-task-schedule');
    if (more) more.open = true;
    refuseAdd(rules.field, rules.error);
    return;
  }
  if (!Array.isArray(state.habits)) state.habits = [];
  state.habits.push(withRules({
    id: uniqueId('habit'),
    title: title,
    category: ensureGroup(group),
    weight: isFinite(weight) ? clamp(roundHalfUp(weight), 1, 5) : 1,
    color: normalizeTaskColor(colorField ? colorField.value : 'default'),
    startDate: todayKey(),
    createdAt: new Date().toISOString(),
    active: true
  }, rules));
  field.value = '';
  finishAdd('#pageNewTaskTitle', 'task', 'task-add', 'Задача добавлена');
}
// A new task starts today, so its schedule and target are its own (no earlier rules to keep).
function withRules(task, rules) {
  if (rules && rules.schedule) task.schedule = rules.schedule;
  if (rules && rules.target) task.target = rules.target;
  return task;
}
function addGroupFromPage() {
  if (!state) return;
  var field = $('#newGroupName');
  var name = field ? field.value.trim() : '';
  if (!name) { refuseAdd(field, 'Введите название группы'); return; }
  if (isExtraGroupName(name)) { refuseAdd(field, EXTRA_GROUP_TAKEN); return; }
  if (allGroupNames().indexOf(name) >= 0) { refuseAdd(field, 'Группа «' + name + '» уже есть'); return; }
  ensureGroup(name);
  finishAdd('#newGroupName', 'group', 'group-add', 'Группа добавлена');
}
function addExtraFromPage() {
  if (!state) return;
  var field = $('#settingsExtraTitle');
  var title = field ? field.value.trim() : '';
  if (!title) { refuseAdd(field, 'Введите доп. задачу'); return; }
  var weightField = $('#settingsExtraWeight');
  var colorField = $('#settingsExtraColor');
  if (!isPlainObject(state.extraTodos)) state.extraTodos = {};
  var day = todayKey();
  if (!Array.isArray(state.extraTodos[day])) state.extraTodos[day] = [];
  state.extraTodos[day].push({
    id: uniqueId('extra'),
    title: title,
    done: false,
    weight: extraTodoWeight(weightField ? weightField.value : 1),
    color: normalizeTaskColor(colorField ? colorField.value : 'default'),
    createdAt: new Date().toISOString()
  });
  field.value = '';
  finishAdd('#settingsExtraTitle', 'extra', 'extra-add', 'Доп. задача добавлена');
}
function extraTodoOf(row) {
  var found = row ? findExtraTodo(row.getAttribute('data-date'), row.getAttribute('data-id')) : null;
  return found ? found.item : null;
}
function deleteExtraTodo(day, id) {
  var found = findExtraTodo(day, id);
  if (!found) return;
  askConfirm({
    title: 'Удалить доп. задачу?',
    message: 'Точно удалить «' + (found.item.title || 'доп. задачу') + '»?',
    okText: 'Удалить',
    danger: true,
    onOk: function () {
      if (!removeExtraTodo(day, id)) return;
      render();
      focusAfterRemoval('data-id', null, '', 'settingsExtraTitle');
      saveCriticalV499('extra-delete');
      showToast('Доп. задача удалена');
    }
  });
}

function deleteHabit(id) {
  var task = habitById(id);
  if (!task) return;
  askConfirm({
    title: 'Удалить задачу?',
    message: 'Точно удалить задачу «' + task.title + '» и её отметки?',
    okText: 'Удалить',
    danger: true,
    onOk: function () {
      // Looked up again: an undo meanwhile may have replaced the document.
      var current = habitById(id);
      if (!current || !Array.isArray(state.habits)) return;
      state.habits.splice(state.habits.indexOf(current), 1);
      var key = asText(current.id);
      if (isPlainObject(state.checks)) {
        Object.keys(state.checks).forEach(function (day) {
          var ticks = state.checks[day];
          if (!isPlainObject(ticks)) return;
          delete ticks[key];
          if (!Object.keys(ticks).length) delete state.checks[day];
        });
      }
      // Its amounts and notes go with its ticks.
      ['values', 'taskNotes'].forEach(function (member) {
        if (isPlainObject(state[member])) Object.keys(state[member]).forEach(function (day) { dropTaskDayEntry(member, day, key); });
      });
      var neighbour = neighbourOf('#tasksV40List .task-row[data-id]', 'data-id', key);
      saveCriticalV499('task-delete');
      render();
      focusAfterRemoval('data-id', neighbour, 'task-delete', 'pageNewTaskTitle');
      showToast('Задача удалена');
    }
  });
}
// "Вернуть" runs before any other click handler, so no row or page handler sees the click.
function onTaskRestoreClick(event) {
  var button = event.target && event.target.closest ? event.target.closest('.task-restore') : null;
  if (!button) return;
  event.preventDefault();
  event.stopPropagation();
  var row = button.closest('[data-id]');
  var task = row && habitById(row.getAttribute('data-id'));
  if (!task) return;
  switchHabitOn(task);
  saveCriticalV499('habit-restore-enable');
  render();
  restoreFocus({ attr: 'data-id', value: asText(task.id), control: 'task-disable', hidden: false }, ['task-title-input']);
  showToast('Задача снова включена');
}
function installTaskRestore() {
  if (installTaskRestore.done) return;
  installTaskRestore.done = true;
  document.addEventListener('click', onTaskRestoreClick, true);
}
installTaskRestore.done = false;
installTaskRestore();

function renameGroup(oldName, newName) {
  var from = asText(oldName).trim();
  var to = asText(newName).trim();
  if (!state || !from || !to || to === from || allGroupNames().indexOf(from) < 0) { render(); return; }
  if (isExtraGroupName(to)) { showToast(EXTRA_GROUP_TAKEN); render(); return; }
  if (!isPlainObject(state.settings)) state.settings = {};
  var order = Array.isArray(state.settings.groupOrder) ? state.settings.groupOrder : [];
  state.settings.groupOrder = cleanGroupNames(order.map(function (name) { return asText(name).trim() === from ? to : name; }));
  habitList().forEach(function (task) {
    if (task && taskGroupName(task) === from) task.category = to;
  });
  saveNow('group-rename');
  showToast('Группа переименована');
  render();
}
function moveGroup(name, direction) {
  if (!state) return;
  var list = allGroupNames();
  var at = list.indexOf(asText(name).trim());
  var to = at + (direction < 0 ? -1 : 1);
  if (at < 0 || to < 0 || to >= list.length) return;
  var swap = list[to];
  list[to] = list[at];
  list[at] = swap;
  if (!isPlainObject(state.settings)) state.settings = {};
  state.settings.groupOrder = list;
  saveNow('group-move');
  render();
}
function deleteGroup(name) {
  var group = asText(name).trim();
  if (!state || !group || allGroupNames().indexOf(group) < 0) return;
  var tasksOf = function () { return habitList().filter(function (task) { return task && taskGroupName(task) === group; }); };
  var count = tasksOf().length;
  var fallback = group === 'Другое' ? 'Без группы' : 'Другое';
  askConfirm({
    title: 'Удалить группу?',
    message: count > 0
      ? 'В группе «' + group + '» есть ' + taskCountText(count) + '. Перенести ' + (count === 1 ? 'её' : 'их') + ' в «' + fallback + '»?'
      : 'Удалить группу «' + group + '»?',
    okText: count > 0 ? 'Перенести' : 'Удалить',
    danger: count === 0,
    onOk: function () {
      if (!state) return;
      // Tasks added to the group since the question was asked move too.
      var moving = tasksOf();
      moving.forEach(function (task) { task.category = fallback; });
      if (!isPlainObject(state.settings)) state.settings = {};
      var order = Array.isArray(state.settings.groupOrder) ? state.settings.groupOrder : [];
      state.settings.groupOrder = order.filter(function (item) { return asText(item).trim() !== group; });
      if (moving.length) ensureGroup(fallback);
      var neighbour = neighbourOf('#groupsV40List .group-settings-row', 'data-group', group);
      saveCriticalV499('group-delete');
      showToast('Группа удалена');
      render();
      focusAfterRemoval('data-group', neighbour, 'group-delete', 'newGroupName');
    }
  });
}

/* ---- end of tasks and groups ---- */

