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

