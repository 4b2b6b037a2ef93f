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

/* When a task ticked today is next asked for. A weekly quota already met waits for the new week
   (any day of it may count); otherwise the first day after today that the schedule or an explicit
   enable makes due, looked for a year ahead (a schedule of every 365 days at most). */
function nextTickAdvice(task, today) {
  var tomorrow = addDays(today, 1);
  var schedule = taskRulesOn(task, tomorrow).schedule;
  if (schedule && schedule.kind === 'perWeek') {
    var monday = addDays(today, 1 - isoWeekday(today));
    var ticks = 0;
    for (var d = monday; d <= today; d = addDays(d, 1)) if (isDone(d, task.id)) ticks += 1;
    return { weekMet: isoWeekday(today) < 7 && ticks >= Number(schedule.times), day: tomorrow };
  }
  for (var i = 1; i <= 366; i++) {
    var day = addDays(today, i);
    if (isQuorvelTaskEnabledOnDate(task, day) || dueBySchedule(task, day)) return { weekMet: false, day: day };
  }
  return { weekMet: false, day: '' };
}
function dayWithWeekday(day) {
  var d = parseDate(day);
  return dateFormatter(currentLocale(), { weekday: 'long', day: 'numeric', month: 'long' }).format(d);
}

// Plain text: callers escape it once where it enters markup.
function goalAdvice(goal, progress) {
  var g = goal || {};
  var task = goalLinkedTask(g);
  var today = todayKey();
  // The task's schedule may skip today: then "close it today" would ask for a bonus as a duty.
  var dueToday = !task || isQuorvelTaskEnabledOnDate(task, today) || dueBySchedule(task, today);
  if (normalizeGoalKind(g.kind) === 'streak' && task) {
    var completed = goalStreakCount(g);
    var target = goalStreakTarget(g);
    var unit = goalUnit(g, 'дней');
    var left = Math.max(0, target - completed);
    if (left === 0) return 'Цель закрыта: ' + goalCountLabel(completed, target, target, unit) + '. Поддерживай привычку, чтобы не потерять форму.';
    if (!isDone(today, task.id) && !dueToday) return 'Сегодня «' + task.title + '» не по расписанию. Осталось ' + left + ' ' + goalUnitText(left, unit) + '; отметка сверх плана тоже засчитается.';
    if (!isDone(today, task.id)) return 'Сегодня закрой «' + task.title + '». Осталось ' + left + ' ' + goalUnitText(left, unit) + '; цель считается только по фактическим отметкам.';
    var ticked = 'Сегодняшняя отметка есть. Осталось ' + left + ' ' + goalUnitText(left, unit) + '; ';
    var after = nextTickAdvice(task, today);
    if (after.weekMet) return ticked + 'норма недели по «' + task.title + '» выполнена, следующая отметка — на новой неделе.';
    if (after.day && after.day !== addDays(today, 1)) return ticked + 'следующий раз по расписанию — ' + dayWithWeekday(after.day) + ', «' + task.title + '».';
    return ticked + 'завтра повтори «' + task.title + '».';
  }
  var steps = Array.isArray(g.milestones) ? g.milestones : [];
  if (steps.length && steps.every(function (s) { return s && s.done; })) {
    return 'Все этапы закрыты. Проверь результат, зафиксируй выводы и поставь следующую цель только после проверки.';
  }
  if (task) {
    if (isDone(today, task.id)) return 'Связанная задача сегодня выполнена. Держи темп ещё 2–3 дня.';
    return dueToday ? 'Сегодня начни со связанной задачи «' + task.title + '».' : 'Сегодня «' + task.title + '» не по расписанию: держи темп в дни по расписанию.';
  }
  var percent = (progress || goalProgress(g)).percent;
  return percent >= 100 ? 'Цель закрыта.' : 'Сделай следующий маленький шаг и обнови прогресс цели.';
}

