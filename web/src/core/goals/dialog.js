function setGoalFieldLabel(id, text) {
  var label = document.querySelector('#modalBody label[for="' + id + '"]');
  if (label) label.textContent = text;
}

/* Brings the dialog in line with the chosen kind (run on every kind change and step edit).
   `session` remembers whether the user typed a target, so a target another kind filled in by
   itself (the step count, the 100 of a percentage) never silently becomes a 1-day streak. */
function syncGoalDialogKind(kind, session) {
  var modal = $('#modal');
  var target = $('#goalTarget'), unit = $('#goalUnit'), value = $('#goalProgress');
  if (!modal || !target || !unit || !value) return;
  var previous = session.kind;
  session.kind = kind;
  $('#goalKind').value = kind;
  modal.setAttribute('data-goal-kind', kind);
  $$('#modalBody .goal-kind-card-v493').forEach(function (card) { card.classList.toggle('active', card.getAttribute('data-kind') === kind); });
  target.readOnly = false;
  value.readOnly = false;
  value.removeAttribute('max');
  setGoalFieldLabel('goalTarget', 'Цель');
  setGoalFieldLabel('goalProgress', 'Текущее значение');
  var unitText = unit.value.trim();
  var forcedBefore = previous === 'milestones' || previous === 'progress';
  // The first run, on opening, shows the goal as stored: only a change of kind or of the step
  // text afterwards may replace its unit.
  var mayReplaceUnit = previous !== '';
  if (kind === 'milestones') {
    target.value = String(Math.max(1, parseMilestones($('#goalMilestones').value, []).length));
    target.readOnly = true;
    unit.value = goalDefaultUnit('milestones');
    setGoalFieldLabel('goalTarget', 'Этапов в плане');
  } else if (kind === 'progress') {
    target.value = '100';
    target.readOnly = true;
    unit.value = '%';
    value.max = '100';
    setGoalFieldLabel('goalTarget', 'Максимум');
    setGoalFieldLabel('goalProgress', 'Прогресс, %');
  } else if (kind === 'linked') {
    if (forcedBefore && !session.targetTyped) target.value = String(session.ownKind === 'linked' ? session.ownTarget : 100);
    if (mayReplaceUnit) unit.value = '%';
    setGoalFieldLabel('goalTarget', 'Стабильность');
  } else if (kind === 'streak') {
    if (forcedBefore && !session.targetTyped) target.value = String(session.ownKind === 'streak' ? session.ownTarget : 30);
    if (mayReplaceUnit && GOAL_STREAK_FOREIGN_UNITS.indexOf(unitText) >= 0) unit.value = goalDefaultUnit('streak');
    setGoalFieldLabel('goalTarget', 'Сколько дней нужно');
  } else if (kind === 'counter') {
    if (forcedBefore && !session.targetTyped) target.value = String(session.ownKind === 'counter' ? session.ownTarget : 100);
    if (mayReplaceUnit && GOAL_COUNTER_FOREIGN_UNITS.indexOf(unitText) >= 0) unit.value = goalDefaultUnit('counter');
    setGoalFieldLabel('goalTarget', 'Итоговая цель');
    setGoalFieldLabel('goalProgress', 'Сейчас выполнено');
  }
}

function goalDialogKind() {
  var checked = $('#modalBody input[name="goalKindChoice"]:checked');
  return normalizeGoalKind(checked ? checked.value : ($('#goalKind') ? $('#goalKind').value : 'milestones'));
}
function goalFieldNumber(selector) {
  var el = $(selector);
  return el ? goalNumber(asText(el.value).trim().replace(',', '.')) : NaN;
}

// Returns the problem of the dialog's values as the toast text and the field to focus, or null.
function goalDialogProblem(kind) {
  var title = asText($('#goalTitle').value).trim();
  if (!title) return { text: 'Введите название цели', field: '#goalTitle' };
  var start = validDate($('#goalStart').value) ? $('#goalStart').value : todayKey();
  var deadline = validDate($('#goalDeadline').value) ? $('#goalDeadline').value : '';
  if (deadline && deadline < start) return { text: 'Дедлайн не может быть раньше старта', field: '#goalDeadline' };
  if ((kind === 'linked' || kind === 'streak') && !habitById($('#goalLinked').value)) return { text: 'Выбери связанную задачу', field: '#goalLinked' };
  if (kind === 'counter' && !(goalFieldNumber('#goalTarget') > 0)) return { text: 'Укажи итоговую цель', field: '#goalTarget' };
  return null;
}

function submitGoalDialog(editingId) {
  var kind = goalDialogKind();
  var problem = goalDialogProblem(kind);
  if (problem) {
    showToast(problem.text);
    focusInView(problem.field);
    return;
  }
  var goal = editingId ? goalById(editingId) : undefined;
  var isNew = !goal;
  if (isNew) goal = { id: uniqueId('goal'), milestones: [] };
  var steps = parseMilestones($('#goalMilestones').value, goal.milestones);
  var targetValue = goalFieldNumber('#goalTarget');
  var currentValue = goalFieldNumber('#goalProgress');
  goal.title = asText($('#goalTitle').value).trim();
  goal.color = normalizeTaskColor($('#goalColor').value);
  goal.kind = kind;
  goal.start = validDate($('#goalStart').value) ? $('#goalStart').value : todayKey();
  goal.deadline = validDate($('#goalDeadline').value) ? $('#goalDeadline').value : '';
  goal.target = kind === 'milestones' ? Math.max(1, steps.length) : kind === 'progress' ? 100 : Math.max(0, targetValue || 0);
  goal.unit = kind === 'milestones' ? 'этапов' : kind === 'progress' ? '%' : asText($('#goalUnit').value).trim() || goalDefaultUnit(kind);
  goal.linkedHabit = kind === 'linked' || kind === 'streak' ? asText($('#goalLinked').value) : '';
  goal.progress = kind === 'counter' ? Math.max(0, currentValue || 0) : clamp(roundHalfUp(currentValue || 0), 0, 100);
  goal.milestones = steps;
  if (isNew) {
    if (!Array.isArray(state.goals)) state.goals = [];
    state.goals.push(goal);
  }
  closeModal();
  normalizeState();
  render();
  saveImmediately(isNew ? 'goal-add' : 'goal-edit');
  showToast(isNew ? 'Цель добавлена' : 'Цель обновлена');
  if (view === 'goals') focusInView('[data-goal-edit=' + cssString(goal.id) + ']');
}
var goalDialogValidation = { active: false, original: false };
// The close event comes a task later; a goal dialog opened again meanwhile keeps its settings.
function onGoalDialogClose() {
  var modal = $('#modal');
  var form = $('#modalForm');
  if (!modal || (modal.classList.contains('goal-modal-v494') && isModalOpen(modal))) return;
  if (form && goalDialogValidation.active) form.noValidate = goalDialogValidation.original;
  goalDialogValidation.active = false;
  modal.removeAttribute('data-goal-kind');
}
function installGoalDialogClose(modal) {
  if (installGoalDialogClose.done) return;
  installGoalDialogClose.done = true;
  modal.addEventListener('close', onGoalDialogClose);
}
installGoalDialogClose.done = false;

function openGoalModal(id) {
  var modal = $('#modal');
  var form = $('#modalForm');
  if (!modal || !form || !state) return;
  // Called as a listener it receives an event; only a text or number is a goal id.
  var goalId = typeof id === 'string' || typeof id === 'number' ? asText(id) : '';
  var goal = goalId ? goalById(goalId) : undefined;
  GOAL_QUICK_MODAL_CLASSES.concat(['task-modal', 'goal-modal-v491', 'goal-modal-v492']).forEach(function (c) { modal.classList.remove(c); });
  modal.classList.add('goal-modal', 'goal-modal-v493', 'goal-modal-v494');
  var color = goal && goal.color ? normalizeTaskColor(goal.color) : goalAutoColor(goal || {}, goalList().length);
  var kind = goal ? normalizeGoalKind(goal.kind) : 'milestones';
  modal.setAttribute('data-goal-kind', kind);
  $('#modalTitle').textContent = goal ? 'Изменить цель' : 'Новая цель';
  $('#modalBody').innerHTML = goalEditorHtml(goal, kind, color);
  var submit = $('#modalSubmit');
  submit.textContent = goal ? 'Сохранить' : 'Добавить';
  submit.className = 'primary';
  $('#modalCancel').textContent = 'Отмена';

  var session = { kind: '', targetTyped: false, ownKind: kind, ownTarget: goal ? goalNumber(goal.target) || 0 : 0 };
  syncGoalDialogKind(kind, session);
  var body = $('#modalBody');
  $$('input[name="goalKindChoice"]', body).forEach(function (radio) {
    radio.addEventListener('change', function () { if (radio.checked) syncGoalDialogKind(normalizeGoalKind(radio.value), session); });
  });
  $('#goalMilestones').addEventListener('input', function () { syncGoalDialogKind(goalDialogKind(), session); });
  $('#goalTarget').addEventListener('input', function () { session.targetTyped = true; });
  var recolour = function () { $('.goal-editor-v493', body).style.setProperty('--goal-color', taskColorHex($('#goalColor').value)); };
  $('#goalColor').addEventListener('input', recolour);
  $('#goalColor').addEventListener('change', recolour);

  // The toasts of the submit handler are the dialog's validation; the browser's own bubbles
  // would stop the submit first (and silently, for a field the chosen kind hides). The shared
  // form gets its own setting back when the dialog closes.
  if (!goalDialogValidation.active) {
    goalDialogValidation.active = true;
    goalDialogValidation.original = form.noValidate;
  }
  form.noValidate = true;
  installGoalDialogClose(modal);
  form.onsubmit = function (event) {
    if (event) event.preventDefault();
    submitGoalDialog(goal ? goalId : '');
  };
  openModalDialog();
  focusInView('#goalTitle');
}

/* ---- end of goals ---- */

