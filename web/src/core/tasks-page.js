/* ===================================================================================== */
/* 12a. Tasks and groups: colours, picker, groups, the tasks page                        */
/* ===================================================================================== */

// "1 задача", "3 задачи", "5 задач": the Russian forms; the English comes from the localisation module.
var taskCountRules = null;
function taskCountText(count) {
  if (!taskCountRules) taskCountRules = new Intl.PluralRules('ru-RU');
  var forms = { one: 'задача', few: 'задачи', many: 'задач', other: 'задачи' };
  return count + ' ' + forms[taskCountRules.select(count)];
}

/* Colour picker: one markup for every dialog and row. The palette is a list of buttons, so the
   picker works from the keyboard as it does by mouse; the chosen key lives in a hidden input that
   the dialogs and rows read and listen to. */
function colorChoiceButtonsHtml(selected) {
  return TASK_COLORS.map(function (entry) {
    return '<button type="button" class="color-choice' + (entry.key === selected ? ' active' : '') + '" data-color-choice="' + entry.key + '"' +
      ' title="' + escapeAttr(entry.label) + '" aria-label="' + escapeAttr(entry.label) + '" role="option" aria-selected="' + (entry.key === selected) + '"' +
      ' tabindex="' + (entry.key === selected ? '0' : '-1') + '" style="--choice-color:' + entry.color + '"></button>';
  }).join('');
}
function colorToggleName(prefix, key) { return (prefix || 'Цвет') + ': ' + taskColorLabel(key); }
function colorPickerMarkup(outerClasses, dataField, labelText, inputId, inputClass, selected) {
  var key = normalizeTaskColor(selected);
  var hex = taskColorHex(key);
  var pickerId = uniqueId('colorfield');
  var inputAttrs = (inputId ? ' id="' + escapeAttr(inputId) + '"' : '') + ' class="' + escapeAttr(inputClass) + '"';
  var namePrefix = labelText || 'Цвет';
  // The label points at the toggle: a label of the hidden input could not be clicked or read.
  return '<div class="' + outerClasses + '" data-color-field="' + escapeAttr(dataField) + '" data-picker-id="' + escapeAttr(pickerId) + '"' +
    ' style="--selected-color:' + hex + ';--task-color:' + hex + '">' +
    (labelText ? '<label for="' + escapeAttr(pickerId) + '-toggle">' + escapeHtml(labelText) + '</label>' : '') +
    '<button type="button" id="' + escapeAttr(pickerId) + '-toggle" class="color-picker-toggle" aria-expanded="false" aria-haspopup="listbox"' +
    ' data-color-name="' + escapeAttr(namePrefix) + '" aria-label="' + escapeAttr(colorToggleName(namePrefix, key)) + '" style="--selected-color:' + hex + '">' +
    '<span class="color-select-swatch" aria-hidden="true" style="--selected-color:' + hex + '"></span>' +
    '<b class="color-picker-label">' + escapeHtml(taskColorLabel(key)) + '</b><span class="color-picker-caret" aria-hidden="true">⌄</span></button>' +
    '<input type="hidden"' + inputAttrs + ' value="' + key + '" data-color="' + key + '">' +
    '<div class="color-palette collapsed" role="listbox" aria-label="Выбор цвета">' + colorChoiceButtonsHtml(key) + '</div></div>';
}
function colorPickerFieldHtml(options) {
  var o = options || {};
  var inputClass = o.inputClass || 'color-value-input';
  var classes = 'field color-field color-picker-field' + (o.compact ? ' compact-color-picker' : '');
  return colorPickerMarkup(classes, o.id || inputClass, o.label, o.id, inputClass, o.selected);
}
function colorSelectField(id, label, selected) {
  return colorPickerFieldHtml({ id: id, label: label, selected: selected, inputClass: 'color-value-input' });
}
function inlineColorPickerHtml(inputClass, selected) {
  return colorPickerMarkup('inline-color-select color-field color-picker-field compact-color-picker', inputClass, '', '', inputClass, selected);
}

function colorPickerInput(field) { return field ? field.querySelector('input[type="hidden"]') : null; }
function syncColorPickerField(field) {
  var input = colorPickerInput(field);
  if (!input) return;
  var key = normalizeTaskColor(input.value || input.getAttribute('data-color'));
  var hex = taskColorHex(key);
  input.value = key;
  input.setAttribute('data-color', key);
  field.style.setProperty('--selected-color', hex);
  field.style.setProperty('--task-color', hex);
  $$('.color-picker-toggle, .color-select-swatch', field).forEach(function (el) { el.style.setProperty('--selected-color', hex); });
  var label = field.querySelector('.color-picker-label');
  if (label) label.textContent = taskColorLabel(key);
  var toggle = field.querySelector('.color-picker-toggle');
  if (toggle) toggle.setAttribute('aria-label', colorToggleName(toggle.getAttribute('data-color-name'), key));
  $$('.color-choice', field).forEach(function (choice) {
    var on = choice.getAttribute('data-color-choice') === key;
    choice.classList.toggle('active', on);
    choice.setAttribute('aria-selected', String(on));
    choice.tabIndex = on ? 0 : -1;
  });
}
function setColorPickerOpen(field, open) {
  field.classList.toggle('open', open);
  var toggle = field.querySelector('.color-picker-toggle');
  if (toggle) toggle.setAttribute('aria-expanded', String(open));
  var palette = field.querySelector('.color-palette');
  if (!palette) return;
  palette.classList.toggle('collapsed', !open);
  palette.classList.remove('flip-start', 'flip-end');
  if (!open) return;
  // A palette that would leave the window opens towards the other side.
  var box = palette.getBoundingClientRect();
  var width = document.documentElement.clientWidth || window.innerWidth || 0;
  if (box.width && box.left < 4) palette.classList.add('flip-start');
  else if (box.width && width && box.right > width - 4) palette.classList.add('flip-end');
}
function closeAllColorPickers(except) {
  $$('.color-picker-field.open').forEach(function (field) { if (field !== except) setColorPickerOpen(field, false); });
}
// Re-syncs pickers: a picker, an element inside one, a container of pickers or a selector.
function bindColorSelectPreview(target) {
  var found = typeof target === 'string' ? $$(target) : (target ? [target] : []);
  var fields = [];
  found.forEach(function (el) {
    if (!el || !el.classList) return;
    var field = el.classList.contains('color-picker-field') ? el : (el.closest && el.closest('.color-picker-field'));
    if (field) fields.push(field);
    else fields = fields.concat($$('.color-picker-field', el));
  });
  fields.forEach(function (field) {
    syncColorPickerField(field);
    field.setAttribute('data-color-bound', '1');
  });
}
function chooseColor(field, key) {
  var input = colorPickerInput(field);
  if (!input) return;
  input.value = normalizeTaskColor(key);
  input.setAttribute('data-color', input.value);
  syncColorPickerField(field);
  setColorPickerOpen(field, false);
  input.dispatchEvent(new Event('input', { bubbles: true }));
  input.dispatchEvent(new Event('change', { bubbles: true }));
}
function focusActiveChoice(field) {
  var active = field.querySelector('.color-choice.active') || field.querySelector('.color-choice');
  if (active) active.focus();
}
// Capture phase, so the rows and dialogs around a picker never see its clicks.
function onColorPickerClick(event) {
  var target = event.target && event.target.closest ? event.target : null;
  var field = target && target.closest('.color-picker-field');
  var toggle = target && target.closest('.color-picker-toggle');
  var choice = target && target.closest('.color-choice[data-color-choice]');
  if (field && (toggle || choice)) {
    event.preventDefault();
    event.stopPropagation();
    if (toggle) {
      var open = !field.classList.contains('open');
      closeAllColorPickers(field);
      setColorPickerOpen(field, open);
      // From the keyboard (no pointer, detail 0) the focus goes into the palette.
      if (open && event.detail === 0) focusActiveChoice(field);
    } else {
      chooseColor(field, choice.getAttribute('data-color-choice'));
      var back = field.querySelector('.color-picker-toggle');
      if (back && field.isConnected) back.focus();
    }
    return;
  }
  closeAllColorPickers(field || null);
}
// Arrow keys walk the open palette (Home and End jump to its ends); Escape closes it and hands
// focus back to its toggle; an arrow on a closed toggle opens it.
function onColorPickerKey(event) {
  var field = event.target && event.target.closest ? event.target.closest('.color-picker-field') : null;
  if (!field) return;
  var toggle = field.querySelector('.color-picker-toggle');
  if (!field.classList.contains('open')) {
    if (event.target === toggle && (event.key === 'ArrowDown' || event.key === 'ArrowUp')) {
      event.preventDefault();
      closeAllColorPickers(field);
      setColorPickerOpen(field, true);
      focusActiveChoice(field);
    }
    return;
  }
  if (event.key === 'Escape') {
    event.preventDefault();
    event.stopPropagation();
    setColorPickerOpen(field, false);
    if (toggle) toggle.focus();
    return;
  }
  var choices = $$('.color-choice', field);
  var at = choices.indexOf(document.activeElement);
  var next = null;
  if (event.key === 'Home') next = choices[0];
  else if (event.key === 'End') next = choices[choices.length - 1];
  else {
    var step = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }[event.key];
    if (!step) return;
    next = choices[(at < 0 ? 0 : at + step + choices.length) % choices.length];
  }
  if (next) { event.preventDefault(); next.focus(); }
}
// Tabbing out of an open picker closes it, so no palette stays open behind the focus.
function onColorPickerFocusOut(event) {
  var field = event.target && event.target.closest ? event.target.closest('.color-picker-field.open') : null;
  if (!field) return;
  var next = event.relatedTarget;
  if (next && field.contains(next)) return;
  if (!next) return; // focus left the page or went to nothing: a later click decides
  setColorPickerOpen(field, false);
}
function installColorPickers() {
  if (installColorPickers.done) return;
  installColorPickers.done = true;
  document.addEventListener('click', onColorPickerClick, true);
  document.addEventListener('keydown', onColorPickerKey, true);
  document.addEventListener('focusout', onColorPickerFocusOut, true);
}
installColorPickers.done = false;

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
    '<button type="button" id="pageAddTaskRow" class="primary">Добавить</button></div>';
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
    '<div class="task-settings-actions" role="group" aria-label="Настройка задачи">' + actions + '</div></div>';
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

// Page-level memory that survives redraws: whether "Скрытые задачи" is unfolded, and which add
// box was just used (its fields start afresh).
var taskSettingsUi = { hiddenOpen: false, resetDraft: '' };

/* The shell redraws on its own too (start-up repairs, watchdogs, other modules): what the user
   is typing into the add boxes, and where the keyboard is, survive any redraw. */
var TASK_PAGE_DRAFT_FIELDS = {
  task: ['pageNewTaskTitle', 'pageNewTaskGroup', 'pageNewTaskWeight', 'pageNewTaskColor'],
  extra: ['settingsExtraTitle', 'settingsExtraWeight', 'settingsExtraColor'],
  group: ['newGroupName']
};
function captureTaskPageDraft(root) {
  var draft = { values: {}, focus: null, caret: null };
  var reset = taskSettingsUi.resetDraft;
  taskSettingsUi.resetDraft = '';
  if (!$('.tasks-v40-page', root)) return draft;
  Object.keys(TASK_PAGE_DRAFT_FIELDS).forEach(function (kind) {
    if (kind === reset) return;
    TASK_PAGE_DRAFT_FIELDS[kind].forEach(function (id) {
      var el = document.getElementById(id);
      // Only what the user changed: a preselection follows the new drawing.
      if (el && el.value !== el.qvDrawnValue) draft.values[id] = el.value;
    });
  });
  var active = document.activeElement;
  if (active && active !== document.body && root.contains(active)) {
    draft.focus = focusedControlKey();
    if (active.tagName === 'INPUT' && active.type === 'text') draft.caret = [active.selectionStart, active.selectionEnd];
  }
  return draft;
}
function applyTaskPageDraft(draft) {
  Object.keys(TASK_PAGE_DRAFT_FIELDS).forEach(function (kind) {
    TASK_PAGE_DRAFT_FIELDS[kind].forEach(function (id) {
      var el = document.getElementById(id);
      if (el) el.qvDrawnValue = el.value;
    });
  });
  Object.keys(draft.values).forEach(function (id) {
    var el = document.getElementById(id);
    var value = draft.values[id];
    if (!el || el.value === value) return;
    if (el.tagName === 'SELECT' && !$$('option', el).some(function (o) { return o.value === value; })) return;
    el.value = value;
    if (el.type === 'hidden') syncColorPickerField(el.closest('.color-picker-field'));
  });
  if (!draft.focus) return;
  restoreFocus(draft.focus, []);
  var active = document.activeElement;
  if (draft.caret && active && active.tagName === 'INPUT' && active.type === 'text') {
    try { active.setSelectionRange(draft.caret[0], draft.caret[1]); } catch (error) { /* not a text field after all */ }
  }
}

function renderTaskSettingsPage() {
  var root = $('#view');
  if (!root) return;
  if (qvSettingsTabV497 === 'saves') { renderSavesSettingsTab(root); return; }
  var draft = captureTaskPageDraft(root);
  root.innerHTML = '<div class="view-fade tasks-v40-page settings-v497-page">' + taskSettingsHeroHtml('Задачи') + settingsTabsHtml() +
    '<div class="tasks-v40-layout"><section class="card tasks-v40-main">' +
    '<div class="tasks-v40-main-head"><h2>Список задач</h2><small class="muted">Обычные задачи, группы, вес и цвет.</small></div>' +
    newTaskBoxHtml() + taskListHtml() + extraSettingsHtml() + hiddenTasksHtml() + '</section>' +
    groupsCardHtml() + '</div></div>';
  bindTaskSettingsPage($('.tasks-v40-page', root));
  applyTaskPageDraft(draft);
}
// The saves tab: its own panel arrives with the saves feature; until then the history card.
function renderSavesSettingsTab(root) {
  var hasSaves = typeof window.savesSettingsContentV497 === 'function';
  root.innerHTML = '<div class="view-fade settings-v497-page saves-v497-page">' + taskSettingsHeroHtml('Сохранения') + settingsTabsHtml() +
    (hasSaves ? window.savesSettingsContentV497() : actionHistoryPanelHtml()) + '</div>';
  var page = $('.settings-v497-page', root);
  bindSettingsTabs(page);
  if (hasSaves && typeof window.bindBackupManager === 'function') window.bindBackupManager(root);
  else bindActionHistoryPanel(root);
}
function bindSettingsTabs(page) {
  $$('[data-settings-tab]', page).forEach(function (button) {
    button.addEventListener('click', function () {
      qvSettingsTabV497 = button.getAttribute('data-settings-tab') === 'saves' ? 'saves' : 'tasks';
      render();
      var again = $('[data-settings-tab="' + qvSettingsTabV497 + '"]');
      if (again) again.focus();
    });
  });
}

/* Redraws keep the keyboard where it was: the same control of the same row, found again by
   the row's task id or group name. */
function focusedControlKey() {
  var el = document.activeElement;
  if (!el || !el.closest) return null;
  var row = el.closest('[data-id], .group-settings-row[data-group]');
  var control = ['task-title-input', 'task-cat-input', 'task-weight-input', 'task-disable', 'task-restore', 'color-picker-toggle',
    'group-name-input', 'group-up', 'group-down', 'group-delete'].filter(function (c) { return el.classList.contains(c); })[0];
  if (!row || !control) return el.id ? { id: el.id } : null;
  return row.hasAttribute('data-id') && !row.classList.contains('group-settings-row')
    ? { attr: 'data-id', value: row.getAttribute('data-id'), control: control, hidden: row.classList.contains('hidden-task-row') }
    : { attr: 'data-group', value: row.getAttribute('data-group'), control: control };
}
function restoreFocus(key, fallbackControls) {
  if (!key) return;
  if (key.id) { var byId = document.getElementById(key.id); if (byId) byId.focus(); return; }
  var rows = $$('[' + key.attr + ']', $('#view')).filter(function (row) {
    return row.getAttribute(key.attr) === key.value && (key.attr !== 'data-group' || row.classList.contains('group-settings-row'));
  });
  var row = rows.filter(function (r) { return r.classList.contains('hidden-task-row') === !!key.hidden; })[0] || rows[0];
  if (!row) return;
  var controls = [key.control].concat(fallbackControls || []);
  for (var i = 0; i < controls.length; i++) {
    var el = row.querySelector('.' + controls[i]);
    if (el && !el.disabled) { el.focus(); return; }
  }
}
function keepingFocus(action, fallbackControls) {
  var key = focusedControlKey();
  action();
  restoreFocus(key, fallbackControls);
}
// After a row is removed, the keyboard moves on to the row that took its place (or the one before
// it), else to the page's add field, unless the focus already went somewhere on purpose.
function neighbourOf(rowSelector, attr, value) {
  var rows = $$(rowSelector, $('#view'));
  var at = -1;
  rows.forEach(function (row, index) { if (at < 0 && row.getAttribute(attr) === value) at = index; });
  var next = at < 0 ? null : rows[at + 1] || rows[at - 1];
  return next ? next.getAttribute(attr) : null;
}
function focusAfterRemoval(attr, neighbour, control, fallbackId) {
  var active = document.activeElement;
  if (active && active !== document.body && active.isConnected) return;
  if (neighbour !== null) restoreFocus({ attr: attr, value: neighbour, control: control, hidden: false }, []);
  active = document.activeElement;
  if (!active || active === document.body || !active.isConnected) {
    var field = document.getElementById(fallbackId);
    if (field) field.focus();
  }
}
function refreshTaskPageStats() {
  var stats = taskPageStats();
  $$('.tasks-v40-hero [data-stat]').forEach(function (el) { el.textContent = String(stats[el.getAttribute('data-stat')]); });
}
function isEnterKey(event) { return event.key === 'Enter' && !event.isComposing && !event.shiftKey && !event.altKey && !event.ctrlKey && !event.metaKey; }

function bindTaskSettingsPage(page) {
  if (!page) return;
  bindSettingsTabs(page);
  var hidden = $('details.hidden-tasks', page);
  if (hidden) hidden.addEventListener('toggle', function () { taskSettingsUi.hiddenOpen = hidden.open; });
  page.addEventListener('click', onTaskPageClick);
  page.addEventListener('input', onTaskPageInput);
  page.addEventListener('change', onTaskPageChange);
  page.addEventListener('keydown', function (event) {
    if (!isEnterKey(event) || !event.target) return;
    var id = event.target.id;
    if (id === 'pageNewTaskTitle') { event.preventDefault(); addTaskFromPage(); }
    else if (id === 'newGroupName') { event.preventDefault(); addGroupFromPage(); }
    else if (id === 'settingsExtraTitle') { event.preventDefault(); addExtraFromPage(); }
    else if (event.target.classList.contains('group-name-input')) { event.preventDefault(); commitGroupRename(event.target, true); }
  });
  bindColorSelectPreview(page);
}
function rowOf(el, selector) { return el && el.closest ? el.closest(selector) : null; }
function onTaskPageClick(event) {
  var target = event.target && event.target.closest ? event.target.closest('button') : null;
  if (!target || target.disabled) return;
  if (target.id === 'pageAddTaskRow') { addTaskFromPage(); return; }
  if (target.id === 'addGroupBtn') { addGroupFromPage(); return; }
  if (target.id === 'settingsAddExtra') { addExtraFromPage(); return; }
  var taskRow = rowOf(target, '.task-row[data-id]');
  if (taskRow) {
    var id = taskRow.getAttribute('data-id');
    if (target.classList.contains('task-disable')) { if (habitById(id)) keepingFocus(function () { disableHabit(id); }, ['task-disable']); }
    else if (target.classList.contains('task-delete')) deleteHabit(id);
    return;
  }
  var extraRow = rowOf(target, '.extra-setting-row');
  if (extraRow && target.classList.contains('extra-setting-delete')) { deleteExtraTodo(extraRow.getAttribute('data-date'), extraRow.getAttribute('data-id')); return; }
  var groupRow = rowOf(target, '.group-settings-row');
  if (groupRow) {
    var name = groupRow.getAttribute('data-group');
    if (target.classList.contains('group-up')) keepingFocus(function () { moveGroup(name, -1); }, ['group-down']);
    else if (target.classList.contains('group-down')) keepingFocus(function () { moveGroup(name, 1); }, ['group-up']);
    else if (target.classList.contains('group-delete')) deleteGroup(name);
  }
}
function onTaskPageInput(event) {
  var el = event.target;
  if (!el || !el.classList || !state) return;
  if (el.classList.contains('task-title-input')) {
    var row = rowOf(el, '.task-row[data-id]');
    var task = row && habitById(row.getAttribute('data-id'));
    if (!task) return;
    task.title = el.value.trim() || 'Без названия';
    // The same task may stand in both lists (switched off today): keep the other field in step.
    $$('.task-row[data-id] .task-title-input').forEach(function (other) {
      if (other !== el && other.closest('.task-row').getAttribute('data-id') === asText(task.id)) other.value = el.value;
    });
    saveNow('task-title');
  } else if (el.classList.contains('extra-setting-title')) {
    var item = extraTodoOf(rowOf(el, '.extra-setting-row'));
    if (!item) return;
    item.title = el.value.trim() || 'Без названия';
    saveNow('extra-title');
  }
}
function onTaskPageChange(event) {
  var el = event.target;
  if (!el || !el.classList || !state) return;
  var taskRow = rowOf(el, '.task-row[data-id]');
  var task = taskRow && habitById(taskRow.getAttribute('data-id'));
  if (taskRow) {
    if (!task) return;
    if (el.classList.contains('task-cat-input')) {
      var group = el.value.trim() || 'Другое';
      if (isExtraGroupName(group)) { showToast(EXTRA_GROUP_TAKEN); el.value = task.category; return; }
      task.category = ensureGroup(group);
      saveNow('task-group');
      keepingFocus(render);
    } else if (el.classList.contains('task-weight-input')) {
      var w = Number(el.value);
      task.weight = isFinite(w) && el.value !== '' ? clamp(roundHalfUp(w), 1, 5) : 1;
      saveNow('task-weight');
      renderSideSummary();
      refreshTaskPageStats();
    } else if (el.classList.contains('task-color-input')) {
      task.color = normalizeTaskColor(el.value);
      taskRow.style.setProperty('--task-color', taskColorHex(task.color));
      syncColorPickerField(el.closest('.color-picker-field'));
      saveNow('task-color');
    }
    return;
  }
  var extraRow = rowOf(el, '.extra-setting-row');
  if (extraRow) {
    var item = extraTodoOf(extraRow);
    if (!item) return;
    if (el.classList.contains('extra-setting-weight')) {
      item.weight = extraTodoWeight(el.value);
      saveNow('extra-weight');
    } else if (el.classList.contains('extra-setting-color')) {
      item.color = normalizeTaskColor(el.value);
      extraRow.style.setProperty('--task-color', taskColorHex(item.color));
      syncColorPickerField(el.closest('.color-picker-field'));
      saveNow('extra-color');
    }
    return;
  }
  if (el.classList.contains('group-name-input')) commitGroupRename(el, false);
}
/* A group name is committed by Enter (the focus stays in the renamed field) or by leaving the
   field; then the redraw waits until the focus has landed, and keeps it on the same control of
   whichever row it went to. */
function commitGroupRename(input, fromEnter) {
  var row = rowOf(input, '.group-settings-row');
  if (!row || row.getAttribute('data-committed') === '1') return;
  row.setAttribute('data-committed', '1');
  var from = row.getAttribute('data-group');
  var to = input.value.trim();
  var run = function () {
    var key = fromEnter ? { attr: 'data-group', value: from, control: 'group-name-input' } : focusedControlKey();
    renameGroup(from, to);
    if (key && key.attr === 'data-group' && key.value === from && to && allGroupNames().indexOf(to) >= 0) key.value = to;
    restoreFocus(key, ['group-name-input']);
  };
  if (fromEnter) run(); else setTimeout(run, 0);
}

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
  if (!Array.isArray(state.habits)) state.habits = [];
  state.habits.push({
    id: uniqueId('habit'),
    title: title,
    category: ensureGroup(group),
    weight: isFinite(weight) ? clamp(roundHalfUp(weight), 1, 5) : 1,
    color: normalizeTaskColor(colorField ? colorField.value : 'default'),
    startDate: todayKey(),
    createdAt: new Date().toISOString(),
    active: true
  });
  field.value = '';
  finishAdd('#pageNewTaskTitle', 'task', 'task-add', 'Задача добавлена');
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

