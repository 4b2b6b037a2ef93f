function isEnterKey(event) { return event.key === 'Enter' && !event.isComposing && !event.shiftKey && !event.altKey && !event.ctrlKey && !event.metaKey; }

function bindTaskSettingsPage(page) {
  if (!page) return;
  bindSettingsTabs(page);
  var hidden = $('details.hidden-tasks', page);
  if (hidden) hidden.addEventListener('toggle', function () { taskSettingsUi.hiddenOpen = hidden.open; });
  var schedule = $('details.new-task-schedule', page);
  if (schedule) schedule.addEventListener('toggle', function () { taskSettingsUi.scheduleOpen = schedule.open; });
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
    else if (target.classList.contains('task-schedule')) openTaskScheduleDialog(id);
    else if (target.classList.contains('task-notes')) openTaskNotesTimeline(id);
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
  if (el.classList.contains('schedule-kind')) { syncScheduleFields(rowOf(el, '.schedule-fields').parentNode); return; }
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

