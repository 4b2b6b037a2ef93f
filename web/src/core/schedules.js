/* ===================================================================================== */
/* 7b. Schedules: due days, credit and the task-day status                               */
/* ===================================================================================== */

/* Which days a task is due (every day, chosen weekdays, N times a week, every N days), how
   much of its weight a tick or a measured amount earns, and the rules that applied on earlier
   days. The progress model (section 7) counts every task-day through `countedTaskStatus`; the
   analytics read years of days through `taskDayCredits`. A task without `schedule`, `target`
   and `scheduleHistory` is due on every day it counts and earns its weight by its tick alone,
   exactly as before these members existed. The members are cleaned and written in section 7c. */

var DAILY_RULES = Object.freeze({ schedule: null, target: null });
var NOT_COUNTED = Object.freeze({ counts: false, due: false, bonus: false, ticked: false, value: undefined, credit: 0, target: null });

/* ---------------------------------------------------------------- day numbers */

// Days since 1 January 1970 (UTC calendar, so no clock change moves it). A pure function of the
// key, asked for every task on every day: answers are kept (a few thousand keys at most).
var dayOrdinals = new Map();
function dayOrdinal(day) {
  var known = dayOrdinals.get(day);
  if (known !== undefined) return known;
  var d = new Date(0);
  d.setUTCFullYear(+day.slice(0, 4), +day.slice(5, 7) - 1, +day.slice(8, 10));
  var ordinal = Math.round(d.getTime() / 86400000);
  if (dayOrdinals.size > 50000) dayOrdinals.clear();
  dayOrdinals.set(day, ordinal);
  return ordinal;
}
function dayKeyOfOrdinal(ordinal) {
  var d = new Date(ordinal * 86400000);
  return String(d.getUTCFullYear()).padStart(4, '0') + '-' + pad(d.getUTCMonth() + 1) + '-' + pad(d.getUTCDate());
}
// 1 = Monday … 7 = Sunday; 1 January 1970 was a Thursday.
function isoWeekdayOfOrdinal(ordinal) { return ((ordinal % 7) + 10) % 7 + 1; }
function isoWeekday(day) { return isoWeekdayOfOrdinal(dayOrdinal(day)); }

/* ---------------------------------------------------------------- rules on a day */

function rulesOf(holder) {
  var schedule = holder.schedule, target = holder.target;
  if (!schedule && !target) return DAILY_RULES;
  var amount = isPlainObject(target) ? Number(target.amount) : NaN;
  return {
    schedule: isPlainObject(schedule) && schedule.kind !== 'daily' ? schedule : null,
    target: amount > 0 ? target : null
  };
}
// The schedule and target that applied on the day: the first history entry whose `until` is on
// or after it, else the task's own.
function taskRulesOn(task, day) {
  var history = task.scheduleHistory;
  if (Array.isArray(history)) {
    for (var i = 0; i < history.length; i++) {
      var entry = history[i];
      if (entry && day <= entry.until) return rulesOf(entry);
    }
  }
  return rulesOf(task);
}
// Whether the day (with its ordinal) falls on the schedule, the explicit task-day lists aside;
// no schedule or an unknown kind is every day.
function scheduleDueAt(task, schedule, day, ordinal) {
  if (!schedule) return true;
  var kind = schedule.kind;
  if (kind === 'weekdays') return !Array.isArray(schedule.days) || schedule.days.indexOf(isoWeekdayOfOrdinal(ordinal)) >= 0;
  if (kind === 'perWeek') return perWeekDue(task, ordinal);
  if (kind === 'everyDays') {
    var every = Number(schedule.every);
    var from = validOrdinal(schedule.from);
    if (!(every >= 1) || from !== from) return true;
    var since = ordinal - from;
    return since >= 0 && since % every === 0;
  }
  return true;
}
// The ordinal of a valid day key, NaN otherwise; the answers are kept like dayOrdinal's.
var validOrdinals = new Map();
function validOrdinal(text) {
  var known = validOrdinals.get(text);
  if (known !== undefined) return known;
  var ordinal = validDate(text) ? dayOrdinal(text) : NaN;
  if (validOrdinals.size > 1000) validOrdinals.clear();
  validOrdinals.set(text, ordinal);
  return ordinal;
}

/* ---------------------------------------------------------------- N times a week */

/* A week's answer depends on its seven days' ticks and switches only, and Month and the
   analytics ask it for every day of it: it is worked out once per task and ISO week and kept
   for the synchronous run that asked (one render). Every writer of the model marks a change,
   and the kept weeks are forgotten when the run ends, so an edit made anywhere else is never
   met by an old answer on the next render. */
var progressStamp = 0;
var weekMemo = { doc: null, stamp: -1, weeks: null };
function markProgressInputsChanged() { progressStamp += 1; }
function keptWeeks() {
  if (!weekMemo.weeks || weekMemo.doc !== state || weekMemo.stamp !== progressStamp) {
    weekMemo.doc = state;
    weekMemo.stamp = progressStamp;
    weekMemo.weeks = new Map();
    queueMicrotask(function () { weekMemo.weeks = null; });
  }
  return weekMemo.weeks;
}

// Whether the task can count on the day at all, its schedule aside.
/* Due flags of the week beginning on `monday` (an ordinal), Monday first. A day is due when the
   ticks still missing from its `times` are at least the days left on which the task can count,
   the day itself included whatever its own switch says (so the Month switch can ask). */
function perWeekFlags(task, monday) {
  var id = asText(task.id);
  var tracker = trackerStart();
  var start = habitStartDate(task);
  var off = validDate(task.disabledFrom) ? task.disabledFrom : '';
  var countable = [], ticked = [], times = [];
  for (var i = 0; i < 7; i++) {
    var day = dayKeyOfOrdinal(monday + i);
    // Whether the task can count on the day at all, its schedule aside.
    countable[i] = day >= tracker && !isQuorvelDayDisabled(day) && (isQuorvelTaskEnabledOnDate(id, day) ||
      (!isQuorvelTaskDisabledOnDate(id, day) && day >= start && !(off && day >= off) && !inDisabledPeriod(task, day)));
    ticked[i] = countable[i] && isDone(day, id);
    var schedule = taskRulesOn(task, day).schedule;
    times[i] = schedule && schedule.kind === 'perWeek' ? Number(schedule.times) || 0 : 0;
  }
  var leftAfter = [0, 0, 0, 0, 0, 0, 0];
  for (var j = 5; j >= 0; j--) leftAfter[j] = leftAfter[j + 1] + (countable[j + 1] ? 1 : 0);
  var flags = [];
  var before = 0;
  for (var k = 0; k < 7; k++) {
    var missing = times[k] - before;
    flags[k] = missing > 0 && missing >= 1 + leftAfter[k];
    if (ticked[k]) before++;
  }
  return flags;
}
function perWeekDue(task, ordinal) {
  var weekday = isoWeekdayOfOrdinal(ordinal);
  var monday = ordinal - weekday + 1;
  var weeks = keptWeeks();
  var ofTask = weeks.get(task);
  if (!ofTask) { ofTask = new Map(); weeks.set(task, ofTask); }
  var flags = ofTask.get(monday);
  if (!flags) { flags = perWeekFlags(task, monday); ofTask.set(monday, flags); }
  return flags[weekday - 1];
}
// Whether the day falls on the task's schedule, the explicit task-day lists aside.
function dueBySchedule(task, day) {
  var schedule = taskRulesOn(task, day).schedule;
  return !schedule || scheduleDueAt(task, schedule, day, dayOrdinal(day));
}

/* ---------------------------------------------------------------- values, credit, status */

function taskValue(day, taskId) {
  var values = state && state.values;
  var entries = isPlainObject(values) && hasOwn(values, day) ? values[day] : null;
  var id = asText(taskId);
  var value = entries && hasOwn(entries, id) ? entries[id] : undefined;
  return typeof value === 'number' && isFinite(value) && value >= 0 ? value : undefined;
}
// Share of the weight earned: a tick earns all of it; without one, an "at least" amount earns
// its part of the target and an "at most" amount all of it when within the limit.
function dayCredit(ticked, value, target) {
  if (ticked) return 1;
  if (!target || value === undefined) return 0;
  var amount = Number(target.amount);
  if (target.mode === 'atMost') return value <= amount ? 1 : 0;
  return Math.min(value / amount, 1);
}
function valueMeetsTarget(value, target) {
  return target.mode === 'atMost' ? value <= Number(target.amount) : value >= Number(target.amount);
}
/* How a counted task stands on a day that is valid and not disabled as a whole:
   { counts, due, bonus, ticked, value, credit, target }. A task counts when it is due (by its
   schedule or an explicit enable) or, not due, earned something there (a bonus). */
function countedTaskStatus(task, day) {
  var id = asText(task.id);
  var enabled = isQuorvelTaskEnabledOnDate(id, day);
  if (!enabled && (isQuorvelTaskDisabledOnDate(id, day) || scheduleExcludes(task, day))) return NOT_COUNTED;
  var rules = taskRulesOn(task, day);
  var due = enabled || !rules.schedule || scheduleDueAt(task, rules.schedule, day, dayOrdinal(day));
  var ticked = isDone(day, id);
  var value = rules.target ? taskValue(day, id) : undefined;
  var credit = dayCredit(ticked, value, rules.target);
  if (!due && !(credit > 0)) return { counts: false, due: false, bonus: false, ticked: ticked, value: value, credit: 0, target: rules.target };
  return { counts: true, due: due, bonus: !due, ticked: ticked, value: value, credit: credit, target: rules.target };
}
function taskDayStatus(taskOrId, day) {
  var task = taskOrId && typeof taskOrId === 'object' ? taskOrId : habitById(taskOrId);
  if (!task || !validDate(day) || isQuorvelDayDisabled(day)) return NOT_COUNTED;
  if (task.active === false || isExtraGroupName(task.category)) return NOT_COUNTED;
  return countedTaskStatus(task, day);
}
function isTaskDueOn(taskOrId, day) { return taskDayStatus(taskOrId, day).due; }

/* The credit of every counted task on every given day (valid, not disabled as a whole), for
   views that walk years of days: `credits[d * tasks.length + t]` is the share of task t's
   weight earned on dates[d], or -1 when it does not count there. Each task's start and
   switch-off and each day's ticks and lists are read once; a task with a schedule, a target or
   a history is asked of `countedTaskStatus` day by day, so both ways give the same answers. */
function taskDayCredits(tasks, dates) {
  var count = tasks.length;
  var credits = new Float64Array(dates.length * count);
  var own = Object.prototype.hasOwnProperty;
  var plans = tasks.map(function (task) {
    var history = Array.isArray(task.scheduleHistory) && task.scheduleHistory.length > 0;
    return {
      task: task, id: asText(task.id), rules: history ? null : rulesOf(task), stretches: history ? ruleStretches(task) : null, start: habitStartDate(task),
      from: validDate(task.disabledFrom) ? task.disabledFrom : '',
      periods: Array.isArray(task.disabledPeriods) && task.disabledPeriods.length ? task.disabledPeriods : null
    };
  });
  var checks = state && isPlainObject(state.checks) ? state.checks : {};
  var values = state && isPlainObject(state.values) ? state.values : null;
  for (var d = 0; d < dates.length; d++) {
    var day = dates[d];
    var ordinal = -1;
    var ticks = hasOwn(checks, day) && isPlainObject(checks[day]) ? checks[day] : null;
    var amounts = values !== null && hasOwn(values, day) && isPlainObject(values[day]) ? values[day] : null;
    var enabled = explicitTaskDayList(state.enabledTaskDays, day);
    var disabled = explicitTaskDayList(state.disabledTaskDays, day);
    for (var t = 0; t < count; t++) {
      var plan = plans[t];
      var id = plan.id;
      var at = d * count + t;
      var on = enabled !== null && listHasId(enabled, id);
      if (!on && ((disabled !== null && listHasId(disabled, id)) || day < plan.start || (plan.from && day >= plan.from) ||
        (plan.periods && inDisabledPeriod(plan.task, day)))) { credits[at] = -1; continue; }
      var ticked = ticks !== null && own.call(ticks, id) && !!ticks[id];
      var rules = plan.rules || rulesInStretches(plan.stretches, day);
      if (rules === DAILY_RULES) { credits[at] = ticked ? 1 : 0; continue; }
      if (ordinal < 0) ordinal = dayOrdinal(day);
      var due = on || !rules.schedule || scheduleDueAt(plan.task, rules.schedule, day, ordinal);
      var value = rules.target && amounts !== null && own.call(amounts, id) ? amounts[id] : undefined;
      if (typeof value !== 'number' || !(value >= 0)) value = undefined;
      var credit = dayCredit(ticked, value, rules.target);
      credits[at] = due || credit > 0 ? credit : -1;
    }
  }
  return credits;
}

// The rules of each stretch of a task's history, read once: [{ until, rules }], the task's own
// last (no end).
function ruleStretches(task) {
  var out = [];
  task.scheduleHistory.forEach(function (entry) { if (entry && typeof entry.until === 'string') out.push({ until: entry.until, rules: rulesOf(entry) }); });
  out.push({ until: null, rules: rulesOf(task) });
  return out;
}
function rulesInStretches(stretches, day) {
  for (var i = 0; i < stretches.length; i++) if (stretches[i].until === null || day <= stretches[i].until) return stretches[i].rules;
  return DAILY_RULES;
}

/* ---------------------------------------------------------------- a task's own run */

// Days in a row, back from today, on which the task earned its whole weight. Days it did not
// count on (not due and nothing earned, switched off, disabled) neither break nor extend the
// run; today still open does not break it either.
function habitStreak(taskId) {
  var task = habitById(taskId);
  if (!task) return 0;
  var days = lastNDays(3661);
  var today = todayKey();
  var streak = 0;
  for (var i = days.length - 1; i >= 0; i--) {
    var status = taskDayStatus(task, days[i]);
    if (!status.counts) continue;
    if (status.credit >= 1) streak++;
    else if (days[i] !== today) break;
  }
  return streak;
}
