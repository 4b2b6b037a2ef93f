// Page-level memory that survives redraws: whether "Скрытые задачи" is unfolded, and which add
// box was just used (its fields start afresh).
var taskSettingsUi = { hiddenOpen: false, scheduleOpen: false, resetDraft: '', pendingDraft: null };

/* The shell redraws on its own too (start-up repairs, watchdogs, other modules): what the user
   is typing into the add boxes, and where the keyboard is, survive any redraw. */
var TASK_PAGE_DRAFT_FIELDS = {
  task: ['pageNewTaskTitle', 'pageNewTaskGroup', 'pageNewTaskWeight', 'pageNewTaskColor'].concat(scheduleFieldIds('pageNewTask')),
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
      if (el && fieldState(el) !== el.qvDrawnValue) draft.values[id] = fieldState(el);
    });
  });
  var active = document.activeElement;
  if (active && active !== document.body && root.contains(active)) {
    draft.focus = focusedControlKey();
    if (active.tagName === 'INPUT' && active.type === 'text') draft.caret = [active.selectionStart, active.selectionEnd];
  }
  return draft;
}
// A day toggle's state is whether it is ticked; every other field's is its text.
function fieldState(el) { return el.type === 'checkbox' ? String(el.checked) : el.value; }
function applyTaskPageDraft(draft) {
  Object.keys(TASK_PAGE_DRAFT_FIELDS).forEach(function (kind) {
    TASK_PAGE_DRAFT_FIELDS[kind].forEach(function (id) {
      var el = document.getElementById(id);
      if (el) el.qvDrawnValue = fieldState(el);
    });
  });
  Object.keys(draft.values).forEach(function (id) {
    var el = document.getElementById(id);
    var value = draft.values[id];
    if (!el || fieldState(el) === value) return;
    if (el.type === 'checkbox') { el.checked = value === 'true'; return; }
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

/* The settings' two core sections, registered like any feature's: a feature may take the place
   of one (the saves module brings its panel for "saves"), the settings centre draws them in its
   right pane, and without the centre the page below draws them under its own tab strip. */
function taskSectionHtml() {
  // Noted while the previous drawing is still there; put back once the new one is bound.
  taskSettingsUi.pendingDraft = captureTaskPageDraft($('#view') || document.body);
  return '<div class="view-fade tasks-v40-page settings-v497-page">' + taskSettingsHeroHtml('Задачи') +
    '<div class="tasks-v40-layout"><section class="card tasks-v40-main">' +
    '<div class="tasks-v40-main-head"><h2>Список задач</h2><small class="muted">Обычные задачи, группы, вес и цвет.</small></div>' +
    newTaskBoxHtml() + taskListHtml() + extraSettingsHtml() + hiddenTasksHtml() + '</section>' +
    groupsCardHtml() + '</div></div>';
}
function bindTaskSection(root) {
  var draft = taskSettingsUi.pendingDraft;
  taskSettingsUi.pendingDraft = null;
  var page = $('.tasks-v40-page', root);
  if (!page) return;
  bindTaskSettingsPage(page);
  if (draft) applyTaskPageDraft(draft);
  syncScheduleFields(page);
}
// The core's own saves section is the action history; the saves module brings the full panel.
function coreSavesSectionHtml() {
  return '<div class="view-fade settings-v497-page saves-v497-page">' + taskSettingsHeroHtml('Сохранения') + actionHistoryPanelHtml() + '</div>';
}
registerSettingsSection({ id: 'tasks', html: taskSectionHtml, bind: bindTaskSection });
registerSettingsSection({ id: 'saves', html: coreSavesSectionHtml, bind: function (root) { bindActionHistoryPanel(root); } });

// The settings view of the core alone: a tab strip for its two sections, then the chosen one.
// The settings centre draws the view in its place when it is loaded.
function renderTaskSettingsPage() {
  var root = $('#view');
  if (!root) return;
  var id = qvSettingsTabV497 === 'saves' ? 'saves' : 'tasks';
  var section = settingsSection(id);
  root.innerHTML = settingsTabsHtml() + (section ? section.html() : '');
  bindSettingsTabs(root);
  bindSettingsSection(id, root);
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

