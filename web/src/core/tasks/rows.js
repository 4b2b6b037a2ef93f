/* ---- The tasks page ---- */

var EXTRA_GROUP_TAKEN = 'Название «доп» занято доп. задачами';

function isTaskPausedToday(task) {
  return !!task && validDate(task.disabledFrom) && todayKey() >= task.disabledFrom;
}
// Hidden: an old switched-off task, or one switched off by its own switch-off (not by a
// single task-day of the Month view).
function isTaskHidden(task) {
  return !!task && !isExtraGroupName(task.category) && (task.active === false || isTaskPausedToday(task));
}
// The weight as stored (the hero's sum and the focus list read it), 1 when it is not a number.
function storedWeightOf(task) {
  var w = Number(task && task.weight);
  return isFinite(w) && task.weight !== null && task.weight !== '' ? w : 1;
}
function storedWeightSum(tasks) {
  return tasks.reduce(function (sum, task) { return sum + storedWeightOf(task); }, 0);
}
function taskPageStats() {
  var counted = activeHabits();
  return { active: counted.length, groups: allGroupNames().length, weight: storedWeightSum(counted) };
}
function groupOptionsHtml(names, selected) {
  return names.map(function (name) {
    return '<option value="' + escapeAttr(name) + '"' + (name === selected ? ' selected' : '') + ' translate="no">' + escapeHtml(name) + '</option>';
  }).join('');
}
function withFallbackGroup(names, extra) {
  var out = names.slice();
  (extra || []).forEach(function (name) { if (name && out.indexOf(name) < 0) out.push(name); });
  return out;
}

function taskSettingsHeroHtml(heading) {
  var stats = taskPageStats();
  function stat(key, value, label) {
    return '<div class="tasks-v40-stat"><b data-stat="' + key + '">' + value + '</b><span>' + label + '</span></div>';
  }
  return '<section class="card tasks-v40-hero settings-v497-hero">' +
    '<div class="tasks-v40-hero-copy"><small>Настройки</small><h2>' + escapeHtml(heading) + '</h2></div>' +
    '<div class="tasks-v40-stats">' + stat('active', stats.active, 'активных') + stat('groups', stats.groups, 'групп') +
    stat('weight', stats.weight, 'общий вес') + '</div></section>';
}
function settingsTabsHtml() {
  function tab(id, label) {
    var on = qvSettingsTabV497 === id;
    return '<button type="button" class="' + (on ? 'primary' : 'ghost') + '" data-settings-tab="' + id + '" aria-pressed="' + on + '">' + label + '</button>';
  }
  return '<div class="settings-tabs-v497" role="group" aria-label="Раздел настроек">' + tab('tasks', 'Задачи') + tab('saves', 'Сохранения') + '</div>';
}

function newTaskBoxHtml() {
  var groups = withFallbackGroup(allGroupNames(), ['Другое']);
  return '<div class="new-task-box wide v40-new-task">' +
    '<div class="field new-task-title"><label for="pageNewTaskTitle">Новая задача</label>' +
    '<input id="pageNewTaskTitle" type="text" placeholder="Например: учёба" autocomplete="off"></div>' +
    '<div class="field"><label for="pageNewTaskGroup">Группа</label><select id="pageNewTaskGroup">' + groupOptionsHtml(groups, groups[0]) + '</select></div>' +
    '<div class="field"><label for="pageNewTaskWeight">Вес</label><select id="pageNewTaskWeight">' + weightOptions(2) + '</select></div>' +
    colorSelectField('pageNewTaskColor', 'Цвет', 'default') +
    '<button type="button" id="pageAddTaskRow" class="primary">Добавить</button>' +
    '<details class="new-task-schedule"' + (taskSettingsUi.scheduleOpen ? ' open' : '') + '><summary>Расписание и цель</summary>' +
    scheduleFieldsHtml('pageNewTask', null) + '</details></div>';
}
function pauseBadgeHtml() {
  return '<span class="pause-state-v126" title="Задача не участвует в расчётах">⏸ На паузе</span>';
}
// One task row. `hidden` rows (under "Скрытые задачи") offer "Вернуть" instead of the toggle.
function taskRowHtml(task, hidden, groupNames) {
  var paused = isTaskPausedToday(task);
  var category = taskGroupName(task);
  var groups = withFallbackGroup(groupNames || allGroupNames(), [category, 'Другое']);
  var actions = hidden
    ? '<button type="button" class="ghost task-restore">Вернуть</button><button type="button" class="danger task-delete">Удалить</button>'
    : '<button type="button" class="ghost task-disable" title="' + (paused ? 'Включить' : 'Выключить') + '">' + (paused ? 'Вкл.' : 'Выкл.') + '</button>' +
      '<button type="button" class="danger task-delete">Удалить</button>';
  return '<div class="task-row ' + (hidden ? 'hidden-task-row' : 'task-row-v486') + (paused && !hidden ? ' is-disabled' : '') + '"' +
    ' style="--task-color:' + taskColorHex(task.color) + '" data-id="' + escapeAttr(task.id) + '">' +
    (paused && !hidden ? pauseBadgeHtml() : '') +
    '<input type="text" class="task-title-input" aria-label="Название задачи" value="' + escapeAttr(task.title) + '" autocomplete="off">' +
    '<select class="task-cat-input" aria-label="Группа задачи">' + groupOptionsHtml(groups, category) + '</select>' +
    '<select class="task-weight-input" aria-label="Вес задачи">' + weightOptions(normalizeWeight(task)) + '</select>' +
    inlineColorPickerHtml('task-color-input', task.color) +
    '<div class="task-settings-actions" role="group" aria-label="Настройка задачи">' + actions + '</div>' +
    (hidden ? '' : '<div class="task-rules-line" role="group" aria-label="Расписание задачи">' +
      '<button type="button" class="ghost task-schedule" title="Расписание и цель">' + taskRulesSummaryHtml(task) + '</button>' +
      '<button type="button" class="ghost task-notes" title="Заметки задачи">Заметки</button></div>') + '</div>';
}
// The schedule button's face: how often, and the target when there is one.
function taskRulesSummaryHtml(task) {
  var rules = taskRulesOn(task, todayKey());
  return '<span aria-hidden="true">📅</span> <span class="schedule-summary">' + scheduleSummaryHtml(rules.schedule) + '</span>' +
    (rules.target ? ' <small class="target-summary">' + targetSummaryHtml(rules.target) + '</small>' : '');
}
function taskListHtml() {
  var counted = activeHabits();
  if (!counted.length) return '<div id="tasksV40List" class="tasks-v40-list"><div class="empty">Задач пока нет</div></div>';
  var groups = groupHabits(counted);
  var names = allGroupNames();
  var html = orderedGroups(Object.keys(groups)).map(function (name) {
    var tasks = groups[name];
    return '<div class="task-settings-group" data-group="' + escapeAttr(name) + '">' +
      '<div class="group-title"><span class="group-icon" aria-hidden="true">' + escapeHtml(catIcon(name)) + '</span>' +
      '<b translate="no">' + escapeHtml(name) + '</b><span class="pill">' + tasks.length + '</span></div>' +
      tasks.map(function (task) { return taskRowHtml(task, false, names); }).join('') + '</div>';
  }).join('');
  return '<div id="tasksV40List" class="tasks-v40-list">' + html + '</div>';
}

function extraSettingsHtml() {
  var day = todayKey();
  var rows = sortedExtraTodos(day).map(function (item) {
    return '<div class="extra-setting-row" style="--task-color:' + taskColorHex(item.color) + '" data-id="' + escapeAttr(item.id) + '" data-date="' + day + '">' +
      '<input type="text" class="extra-setting-title" aria-label="Название доп. задачи" value="' + escapeAttr(item.title) + '" autocomplete="off">' +
      '<span class="extra-setting-group">доп</span>' +
      '<select class="extra-setting-weight" aria-label="Вес доп. задачи">' + weightOptions(extraTodoWeight(item.weight)) + '</select>' +
      inlineColorPickerHtml('extra-setting-color', item.color) +
      '<button type="button" class="danger extra-setting-delete">Удалить</button></div>';
  }).join('');
  return '<section class="tasks-extra-settings">' +
    '<div class="tasks-extra-head"><h3>Доп. задачи</h3><span class="pill">группа: доп</span></div>' +
    '<div class="extra-settings-add" role="group" aria-label="Добавление дополнительной задачи">' +
    '<div class="field"><label for="settingsExtraTitle">Новая доп. задача</label>' +
    '<input id="settingsExtraTitle" type="text" placeholder="Например: позвонить" autocomplete="off"></div>' +
    '<div class="field"><label for="settingsExtraWeight">Вес</label><select id="settingsExtraWeight">' + weightOptions(1) + '</select></div>' +
    colorSelectField('settingsExtraColor', 'Цвет', 'default') +
    '<button type="button" id="settingsAddExtra" class="primary">Добавить</button></div>' +
    '<div id="extraSettingsList" class="extra-settings-list">' + (rows || '<div class="empty mini-empty">Доп. задач на сегодня нет</div>') + '</div>' +
    '</section>';
}
function hiddenTasksHtml() {
  var hidden = habitList().filter(isTaskHidden);
  if (!hidden.length) return '';
  var names = allGroupNames();
  return '<details class="hidden-tasks"' + (taskSettingsUi.hiddenOpen ? ' open' : '') + '><summary>Скрытые задачи: ' + hidden.length + '</summary>' +
    '<div class="hidden-tasks-list">' + hidden.map(function (task) { return taskRowHtml(task, true, names); }).join('') + '</div></details>';
}
function groupsCardHtml() {
  var names = allGroupNames();
  var counts = Object.create(null);
  habitList().forEach(function (task) {
    if (!task || task.active === false) return;
    var name = taskGroupName(task);
    counts[name] = (counts[name] || 0) + 1;
  });
  var rows = names.map(function (name, index) {
    return '<div class="group-settings-row" data-group="' + escapeAttr(name) + '">' +
      '<span class="group-icon" aria-hidden="true">' + escapeHtml(catIcon(name)) + '</span>' +
      '<input type="text" class="group-name-input" aria-label="Название группы" value="' + escapeAttr(name) + '" autocomplete="off">' +
      '<span class="group-count">' + taskCountText(counts[name] || 0) + '</span>' +
      '<button type="button" class="ghost group-up" aria-label="Переместить выше"' + (index === 0 ? ' disabled' : '') + '>↑</button>' +
      '<button type="button" class="ghost group-down" aria-label="Переместить ниже"' + (index === names.length - 1 ? ' disabled' : '') + '>↓</button>' +
      '<button type="button" class="danger group-delete">Удалить</button></div>';
  }).join('');
  return '<section class="card groups-v40-card"><h2>Группы</h2>' +
    '<div class="group-add-row"><input id="newGroupName" type="text" placeholder="Новая группа" aria-label="Новая группа" autocomplete="off">' +
    '<button type="button" id="addGroupBtn" class="primary">Добавить</button></div>' +
    '<div id="groupsV40List" class="groups-v40-list">' + (rows || '<div class="empty">Групп пока нет</div>') + '</div></section>';
}

