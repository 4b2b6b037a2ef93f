/* ---- the Goals view ---- */

function goalsSummary(progressList) {
  var percents = progressList.map(function (p) { return p.percent; });
  var sum = percents.reduce(function (a, b) { return a + b; }, 0);
  var completed = percents.filter(function (p) { return p >= 100; }).length;
  return {
    count: percents.length,
    average: percents.length ? roundHalfUp(sum / percents.length) : 0,
    completed: completed,
    active: percents.length - completed
  };
}
function goalsHeroHtml(summary) {
  var figure = function (value, caption) { return '<div class="goals-v420-stat"><b>' + escapeHtml(value) + '</b><span>' + escapeHtml(caption) + '</span></div>'; };
  return '<div class="goals-v420-hero card goals-v422-hero goals-v459-hero">' +
    '<div class="goals-v420-hero-copy"><small class="goals-v420-kicker">Карта направлений</small><h2>Цели и движение</h2>' +
    '<p class="muted">Большие намерения превращаются в понятные следующие шаги.</p></div>' +
    '<div class="goals-v420-stats">' + figure(summary.count, countWord(summary.count, 'goal')) + figure(summary.average + '%', 'среднее') +
    figure(summary.active, countWord(summary.active, 'active')) + figure(summary.completed, countWord(summary.completed, 'done')) + '</div>' +
    '<button type="button" id="addGoal" class="primary" data-goal-create>+ Новая цель</button></div>';
}
function goalsEmptyHtml() {
  var hints = ['Опишите результат', 'Добавьте шаги', 'Отмечайте движение'];
  return '<div class="card goals-v420-empty guided-empty-v154 goals-empty-v154 goals-empty-v103">' +
    '<div class="guided-empty-icon-v154" aria-hidden="true">🎯</div>' +
    '<div class="guided-empty-copy-v154"><small class="goals-empty-kicker-v154">ПЕРВОЕ НАПРАВЛЕНИЕ</small>' +
    '<h3>Превратите намерение в понятный маршрут</h3>' +
    '<p>Задайте результат, срок и несколько следующих шагов. Quorvel соберёт прогресс в одной спокойной карточке.</p></div>' +
    '<ol class="goals-empty-hints-v154">' + hints.map(function (hint, i) {
      return '<li><span aria-hidden="true">' + (i + 1) + '</span>' + escapeHtml(hint) + '</li>';
    }).join('') + '</ol>' +
    '<div class="guided-empty-actions-v154"><button type="button" class="primary" data-goal-create>Создать первую цель</button></div></div>';
}
function stripMarkupTags(text) { return asText(text).replace(/<\/?[a-z][^>]*>/gi, ''); }

// `known` is the goal's progress when the caller has computed it already.
function goalCard(goal, known) {
  var g = goal || {};
  var id = asText(g.id);
  var progress = known && typeof known.percent === 'number' ? known : goalProgress(g);
  var percent = progress.percent;
  var closed = percent >= 100;
  var steps = (Array.isArray(g.milestones) ? g.milestones : []).filter(Boolean);
  var doneSteps = steps.filter(function (s) { return s.done; }).length;
  var deadline = validDate(g.deadline) ? formatDateShort(g.deadline) : 'Без дедлайна';
  var plan;
  if (steps.length) {
    plan = '<div class="goal-plan-head-v159"><b>Этапы</b><span>' + doneSteps + ' из ' + steps.length + '</span></div>' +
      '<div class="goal-steps-v159">' + steps.map(function (step, i) {
        var title = asText(step.title);
        return '<button type="button" class="milestone goal-step-v159' + (step.done ? ' done' : '') + '" data-goal="' + escapeAttr(id) +
          '" data-ms="' + escapeAttr(step.id) + '" title="' + escapeAttr(title) + '" translate="no" aria-pressed="' + (step.done ? 'true' : 'false') + '">' +
          '<span class="goal-step-mark-v159" aria-hidden="true">' + (step.done ? '✓' : i + 1) + '</span>' +
          '<span class="goal-step-title-v159">' + escapeHtml(title) + '</span></button>';
      }).join('') + '</div>';
  } else {
    plan = '<div class="goal-plan-head-v159"><b>План движения</b><span>Без лишних полей</span></div>' +
      '<div class="goal-plan-note-v159"><span aria-hidden="true">↗</span><p><b>Ручной прогресс</b> ' +
      'Этапов пока нет — процент можно менять через кнопку «Изменить».</p></div>';
  }
  var open = steps.filter(function (s) { return !s.done; })[0];
  var next = open ? asText(open.title) : stripMarkupTags(goalAdvice(g, progress)).trim() || 'Продолжайте движение к цели';
  return '<article class="goal-card-v159' + (closed ? ' is-complete' : '') + '" data-goal-id="' + escapeAttr(id) + '"' +
    ' style="--goal-color:' + goalColorHex(g) + ';--goal-progress:' + percent + '%">' +
    '<header class="goal-head-v159"><div class="goal-title-v159"><small>' + escapeHtml(goalKindLabel(g.kind)) + '</small>' +
    '<h3 translate="no">' + escapeHtml(g.title) + '</h3></div>' +
    '<div class="goal-deadline-v159"><small>Дедлайн</small><b>' + escapeHtml(deadline) + '</b></div></header>' +
    '<div class="goal-meter-v159"><div class="ring goal-ring-v159" style="--p:' + percent + '"><span><b>' + percent + '%</b>' +
    '<small>' + (closed ? 'готово' : 'выполнено') + '</small></span></div>' +
    '<p class="goal-progress-label-v159">' + escapeHtml(progress.label) + '</p></div>' +
    '<div class="goal-plan-v159">' + plan + '</div>' +
    '<div class="goal-bar-v159"><div class="progress-line" role="presentation"><i style="width:' + percent + '%"></i></div><b>' + percent + '%</b></div>' +
    '<div class="goal-next-v159"><small>Следующий шаг</small><p' + (open ? ' translate="no"' : '') + '>' + escapeHtml(next) + '</p></div>' +
    '<footer class="goal-foot-v159"><span class="goal-status-v159">' + (closed ? 'Цель завершена' : 'Активная цель') + '</span>' +
    '<div class="goal-actions-v159"><button type="button" class="ghost" data-goal-edit="' + escapeAttr(id) + '">Изменить</button>' +
    '<button type="button" class="danger" data-goal-delete="' + escapeAttr(id) + '">Удалить</button></div></footer></article>';
}

function renderGoals() {
  var box = $('#view');
  if (!box) return;
  var goals = goalList().filter(Boolean);
  var progressList = goals.map(goalProgress);
  var cards = goals.map(function (goal, i) { return goalCard(goal, progressList[i]); }).join('');
  box.innerHTML = '<section class="goals-v420 goals-v422 goals-v431">' + goalsHeroHtml(goalsSummary(progressList)) +
    '<div class="goals-v420-list goals-v422-list">' + (goals.length ? cards : goalsEmptyHtml()) + '</div></section>';
  // The create buttons are routed by release-v103.js in the capture phase, which stops the
  // click; these listeners only act when that router is missing.
  $$('[data-goal-create]', box).forEach(function (button) {
    button.addEventListener('click', function () { openGoalModal(); });
  });
  $$('[data-goal-edit]', box).forEach(function (button) {
    button.addEventListener('click', function () { openGoalModal(button.getAttribute('data-goal-edit')); });
  });
  $$('[data-goal-delete]', box).forEach(function (button) {
    button.addEventListener('click', function () { deleteGoal(button.getAttribute('data-goal-delete')); });
  });
}

// Redraws replace the card; give keyboard users their place back.
function focusInView(selector) {
  var el = $(selector);
  if (el && typeof el.focus === 'function') el.focus();
}

/* Steps are ticked by one capture-phase handler on the document, so a click (or Enter and Space
   on the focused step button, which the browser turns into a click) toggles exactly once. */
function onGoalStepClick(event) {
  var target = event.target && event.target.closest ? event.target.closest('.milestone[data-goal][data-ms]') : null;
  if (!target) return;
  event.preventDefault();
  event.stopImmediatePropagation();
  var goalId = target.getAttribute('data-goal');
  var stepId = target.getAttribute('data-ms');
  var goal = goalById(goalId);
  var step = goal && Array.isArray(goal.milestones)
    ? goal.milestones.filter(function (s) { return s && asText(s.id) === asText(stepId); })[0] : undefined;
  if (!goal || !step) return;
  var hadFocus = document.activeElement === target;
  step.done = !step.done;
  normalizeState();
  render();
  saveCheckpointV496('goal-milestone');
  if (hadFocus) focusInView('.milestone[data-goal=' + cssString(goalId) + '][data-ms=' + cssString(stepId) + ']');
}
function installGoalStepTicking() {
  if (installGoalStepTicking.done) return;
  installGoalStepTicking.done = true;
  document.addEventListener('click', onGoalStepClick, true);
}
installGoalStepTicking.done = false;
installGoalStepTicking();

function deleteGoal(id) {
  var goal = goalById(id);
  if (!goal) return;
  askConfirm({
    title: 'Удалить цель?',
    message: 'Точно удалить цель «' + asText(goal.title) + '»? Это действие нельзя отменить.',
    okText: 'Удалить',
    danger: true,
    onOk: function () {
      if (!goalById(id)) return;
      state.goals = goalList().filter(function (g) { return !g || asText(g.id) !== asText(id); });
      render();
      saveImmediately('goal-delete');
      showToast('Цель удалена');
      focusInView('#addGoal');
    }
  });
}

