/* ===================================================================================== */
/* 12d. Goals                                                                            */
/* ===================================================================================== */

/* Goals: progress per kind, risk and advice (read by the analytics too), the Goals view with
   its cards, ticking steps, deleting, and the goal dialog. The dialog's create buttons are
   routed by release-v103.js; everything else is bound here. */

function goalList() { return state && Array.isArray(state.goals) ? state.goals : []; }
function goalById(id) {
  var key = asText(id);
  var list = goalList();
  for (var i = 0; i < list.length; i++) if (list[i] && asText(list[i].id) === key) return list[i];
  return undefined;
}
function goalNumber(value) {
  if (value === null || value === '' || typeof value === 'boolean') return NaN;
  var n = Number(value);
  return isFinite(n) ? n : NaN;
}
// A goal's linked task, only when that task still exists.
function goalLinkedTask(goal) {
  var id = goal && goal.linkedHabit ? asText(goal.linkedHabit) : '';
  return id ? habitById(id) : undefined;
}
function goalLinkedPercent(goal) {
  var task = goalLinkedTask(goal);
  return task ? habitPercent(task.id, 7) : 0;
}
function goalStreakTarget(goal) { return Math.max(1, goalNumber(goal && goal.target) || 30); }
function goalUnit(goal, fallback) { return asText(goal && goal.unit).trim() || fallback; }
// Amounts are shown to two decimals at most, so 0.1 + 0.2 reads as 0.3.
function goalAmountText(n) { return String(Math.round(n * 100) / 100); }

/* Days on which the linked task was ticked since the goal's start: any days, not a run, never
   before the tracker start and never in the future. */
function goalStreakCount(goal) {
  var id = goal && goal.linkedHabit ? asText(goal.linkedHabit) : '';
  if (!id || !state || !isPlainObject(state.checks)) return 0;
  var tracker = trackerStart();
  var from = validDate(goal.start) ? goal.start : tracker;
  if (from < tracker) from = tracker;
  var today = todayKey();
  var count = 0;
  var checks = state.checks;
  var keys = Object.keys(checks);
  for (var i = 0; i < keys.length; i++) {
    var day = keys[i];
    if (day < from || day > today) continue;
    var ticks = checks[day];
    if (ticks && hasOwn(ticks, id) && ticks[id] && validDate(day)) count++;
  }
  return count;
}

function goalComponents(goal) {
  var g = goal || {};
  var kind = normalizeGoalKind(g.kind);
  var percent = 0, label = '';
  if (kind === 'milestones') {
    var steps = Array.isArray(g.milestones) ? g.milestones : [];
    var done = steps.filter(function (s) { return s && s.done; }).length;
    var total = steps.length || Math.max(1, goalNumber(g.target) || 1);
    percent = percentOf(done, total);
    label = goalCountLabel(done, total, total, 'этапов');
  } else if (kind === 'progress') {
    percent = safePercent(goalNumber(g.progress));
    label = percent + '%';
  } else if (kind === 'linked') {
    percent = goalLinkedPercent(g);
    label = goalLinkedTask(g) ? safePercent(percent) + '% за 7 дней' : 'задача не выбрана';
  } else if (kind === 'streak') {
    var count = goalStreakCount(g);
    var target = goalStreakTarget(g);
    percent = percentOf(count, target);
    label = goalCountLabel(count, target, target, goalUnit(g, 'дней'));
  } else {
    var amount = Math.max(0, goalNumber(g.progress) || 0);
    var goalTarget = Math.max(1, goalNumber(g.target) || 100);
    // In hundredths, so 1.15 of 2 is exactly 57.5 and rounds up like every other percentage.
    percent = percentOf(Math.round(amount * 100), Math.round(goalTarget * 100));
    label = goalCountLabel(goalAmountText(amount), goalAmountText(goalTarget), goalTarget, goalUnit(g, 'ед.'));
  }
  return [{ kind: kind, percent: safePercent(percent), label: label }];
}
function goalProgress(goal) {
  var components = goalComponents(goal);
  return { percent: components[0].percent, label: components[0].label, components: components };
}

function goalDaysBetween(fromDay, toDay) {
  return Math.round((parseDate(toDay).getTime() - parseDate(fromDay).getTime()) / 86400000);
}
function goalRisk(goal, progress) {
  var g = goal || {};
  var percent = (progress || goalProgress(g)).percent;
  if (percent >= 100) return { cls: 'low', text: 'Готово', note: 'Цель закрыта.' };
  if (!validDate(g.deadline)) {
    return { cls: percent >= 35 ? 'low' : 'medium', text: 'Без дедлайна', note: 'Добавь дедлайн, чтобы видеть темп.' };
  }
  if (daysLeft(g.deadline) < 0) return { cls: 'high', text: 'Просрочено', note: 'Дедлайн уже прошёл. Нужен новый план.' };
  var today = todayKey();
  var start = validDate(g.start) ? g.start : today;
  var total = Math.max(1, goalDaysBetween(start, g.deadline));
  var passed = Math.max(0, goalDaysBetween(start, today));
  var expected = Math.min(100, percentOf(passed, total));
  if (percent + 10 < expected) return { cls: 'high', text: 'Риск высокий', note: 'По плану должно быть около ' + expected + '%.' };
  if (percent < expected) return { cls: 'medium', text: 'Нужен темп', note: 'Ты чуть ниже плана: ориентир ' + expected + '%.' };
  return { cls: 'low', text: 'В плане', note: 'Темп нормальный. Держи регулярность.' };
}
function goalRisks() {
  return goalList().filter(Boolean).map(function (goal) {
    var progress = goalProgress(goal);
    return { goal: goal, progress: progress, risk: goalRisk(goal, progress) };
  });
}

// Plain text: callers escape it once where it enters markup.
function goalAdvice(goal, progress) {
  var g = goal || {};
  var task = goalLinkedTask(g);
  var today = todayKey();
  if (normalizeGoalKind(g.kind) === 'streak' && task) {
    var completed = goalStreakCount(g);
    var target = goalStreakTarget(g);
    var unit = goalUnit(g, 'дней');
    var left = Math.max(0, target - completed);
    if (left === 0) return 'Цель закрыта: ' + goalCountLabel(completed, target, target, unit) + '. Поддерживай привычку, чтобы не потерять форму.';
    if (!isDone(today, task.id)) return 'Сегодня закрой «' + task.title + '». Осталось ' + left + ' ' + goalUnitText(left, unit) + '; цель считается только по фактическим отметкам.';
    return 'Сегодняшняя отметка есть. Осталось ' + left + ' ' + goalUnitText(left, unit) + '; завтра повтори «' + task.title + '».';
  }
  var steps = Array.isArray(g.milestones) ? g.milestones : [];
  if (steps.length && steps.every(function (s) { return s && s.done; })) {
    return 'Все этапы закрыты. Проверь результат, зафиксируй выводы и поставь следующую цель только после проверки.';
  }
  if (task) {
    return isDone(today, task.id) ? 'Связанная задача сегодня выполнена. Держи темп ещё 2–3 дня.' : 'Сегодня начни со связанной задачи «' + task.title + '».';
  }
  var percent = (progress || goalProgress(g)).percent;
  return percent >= 100 ? 'Цель закрыта.' : 'Сделай следующий маленький шаг и обнови прогресс цели.';
}

/* Step text: one step per line; "[x] ", "[х] ", "[✓] " (any case) mark a done step and "[ ] " an
   open one. Steps keep their ids while their titles stay the same, so ticks survive an edit. */
var GOAL_STEP_MARKER = /^\[([xXхХ✓ ])\]\s*/;
function parseMilestones(text, oldSteps) {
  var spare = (Array.isArray(oldSteps) ? oldSteps : []).filter(function (s) { return s && asText(s.id); });
  var steps = [];
  var position = 0;
  asText(text).split(/\r\n|\r|\n/).forEach(function (line, index) {
    var trimmed = line.trim();
    if (!trimmed) return;
    position++;
    var marker = GOAL_STEP_MARKER.exec(trimmed);
    var done = !!marker && marker[1] !== ' ';
    var title = (marker ? trimmed.slice(marker[0].length) : trimmed).trim() || 'Этап ' + position;
    var id = '';
    for (var i = 0; i < spare.length; i++) {
      if (asText(spare[i].title).trim() === title) { id = asText(spare[i].id); spare.splice(i, 1); break; }
    }
    steps.push({ id: id || uniqueId('ms_' + index), title: title, done: done });
  });
  return steps;
}
function milestonesToText(steps) {
  return (Array.isArray(steps) ? steps : []).filter(Boolean).map(function (s) {
    return (s.done ? '[x] ' : '[ ] ') + asText(s.title);
  }).join('\n');
}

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

/* ---- the goal dialog ---- */

var GOAL_KIND_CARDS = [
  { kind: 'milestones', title: 'Этапы', text: 'Чек\u2011лист шагов. Прогресс идёт по закрытым пунктам.' },
  { kind: 'progress', title: 'Прогресс %', text: 'Ручной процент проекта. Отображается в карточке цели.' },
  { kind: 'linked', title: 'От задачи', text: 'Берёт стабильность ежедневной задачи за 7 дней.' },
  { kind: 'streak', title: 'Серия', text: 'Считает реальные дни выполнения связанной задачи.' },
  { kind: 'counter', title: 'Количество', text: 'Для денег, слов, часов: сейчас / цель.' }
];
var GOAL_QUICK_MODAL_CLASSES = ['quick-capture-modal-v156', 'quick-task-modal-v155', 'quick-task-modal-v157'];
// Which fields each kind shows; the style sheets hide the others by the dialog's data-goal-kind.
var GOAL_FIELD_KINDS = {
  milestones: 'milestones', linked: 'linked streak', target: 'milestones streak counter',
  unit: 'milestones streak counter', progress: 'progress counter'
};
// Units that another kind filled in by itself; a streak or counter replaces them with its own.
var GOAL_STREAK_FOREIGN_UNITS = ['', '%', 'этапов', 'ед.', 'steps', 'units'];
var GOAL_COUNTER_FOREIGN_UNITS = ['', '%', 'этапов', 'дней', 'steps', 'days'];

function goalFieldHtml(key, id, label, control, hint) {
  var kinds = GOAL_FIELD_KINDS[key];
  return '<div class="field goal-field-v493 goal-field-' + key + '-v493"' + (kinds ? ' data-goal-for="' + kinds + '"' : '') + '>' +
    '<label for="' + id + '">' + escapeHtml(label) + '</label>' + control +
    (hint ? '<small class="field-hint goal-hint-v493" id="' + id + 'Hint">' + escapeHtml(hint) + '</small>' : '') + '</div>';
}
function goalKindCardsHtml(kind) {
  return '<fieldset class="goal-kinds-v493"><legend>Механика цели</legend><div class="goal-kind-grid-v493">' +
    GOAL_KIND_CARDS.map(function (card) {
      var checked = card.kind === kind;
      return '<label class="goal-kind-card-v493' + (checked ? ' active' : '') + '" data-kind="' + card.kind + '">' +
        '<input type="radio" name="goalKindChoice" value="' + card.kind + '"' + (checked ? ' checked' : '') + '>' +
        '<b>' + escapeHtml(card.title) + '</b><small>' + escapeHtml(card.text) + '</small></label>';
    }).join('') + '</div></fieldset>' +
    '<select id="goalKind" hidden aria-hidden="true" tabindex="-1">' + GOAL_KIND_CARDS.map(function (card) {
      return '<option value="' + card.kind + '"' + (card.kind === kind ? ' selected' : '') + '>' + escapeHtml(card.title) + '</option>';
    }).join('') + '</select>';
}
function goalLinkedOptions(selected) {
  return '<option value="">Без связи</option>' + activeHabits().map(function (task) {
    var id = asText(task.id);
    return '<option value="' + escapeAttr(id) + '"' + (id === selected ? ' selected' : '') + ' translate="no">' + escapeHtml(task.title) + '</option>';
  }).join('');
}
function goalInputValue(value) {
  var n = goalNumber(value);
  return isNaN(n) ? '' : String(n);
}

function goalEditorHtml(goal, kind, color) {
  var g = goal || {};
  var target = goal ? g.target : (kind === 'streak' ? 30 : 100);
  var unit = goal ? asText(g.unit) : '';
  if (!unit) unit = goalDefaultUnit(kind === 'streak' || kind === 'counter' ? kind : 'progress');
  return '<div class="goal-editor-v493" style="--goal-color:' + taskColorHex(color) + '">' +
    goalFieldHtml('title', 'goalTitle', 'Название цели',
      '<input id="goalTitle" type="text" required aria-required="true" autocomplete="off" placeholder="Например: выпустить приложение" value="' + escapeAttr(g.title || '') + '">') +
    colorPickerFieldHtml({ id: 'goalColor', label: 'Цвет цели', selected: color }) +
    goalKindCardsHtml(kind) +
    goalFieldHtml('milestones', 'goalMilestones', 'Этапы цели',
      '<textarea id="goalMilestones" rows="4" aria-describedby="goalMilestonesHint" placeholder="[ ] Первый шаг&#10;[ ] Второй шаг&#10;[x] Уже готовый шаг">' +
      escapeHtml(milestonesToText(g.milestones)) + '</textarea>',
      'Каждая строка — отдельный этап. Можно отмечать: [x] готово.') +
    goalFieldHtml('linked', 'goalLinked', 'Связанная ежедневная задача',
      '<select id="goalLinked" aria-describedby="goalLinkedHint">' + goalLinkedOptions(asText(g.linkedHabit)) + '</select>',
      'Нужно для режимов «От задачи» и «Серия».') +
    '<div class="goal-grid-v493">' +
    goalFieldHtml('target', 'goalTarget', 'Цель', '<input id="goalTarget" type="number" min="0" step="any" inputmode="decimal" value="' + escapeAttr(goalInputValue(target)) + '">') +
    goalFieldHtml('unit', 'goalUnit', 'Единица', '<input id="goalUnit" type="text" autocomplete="off" placeholder="дней, ₽, %, этапов" value="' + escapeAttr(unit) + '">') +
    goalFieldHtml('progress', 'goalProgress', 'Текущее значение', '<input id="goalProgress" type="number" min="0" step="1" inputmode="decimal" value="' + escapeAttr(goalInputValue(goal ? g.progress : 0) || '0') + '">') +
    '</div><div class="goal-grid-v493 goal-dates-v493">' +
    goalFieldHtml('start', 'goalStart', 'Старт', '<input id="goalStart" type="date" value="' + escapeAttr(validDate(g.start) ? g.start : todayKey()) + '">') +
    goalFieldHtml('deadline', 'goalDeadline', 'Дедлайн', '<input id="goalDeadline" type="date" value="' + escapeAttr(validDate(g.deadline) ? g.deadline : '') + '">') +
    '</div></div>';
}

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

