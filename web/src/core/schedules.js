/* ===================================================================================== */
/* 7b. Schedules, targets and day notes                                                  */
/* ===================================================================================== */

/* Which days a task is due (every day, chosen weekdays, N times a week, every N days), how
   much of its weight a measured amount earns, a task's note for a day, and the rules that
   applied on earlier days. The progress model (section 7) counts every task-day through
   `taskDayStatus`; normalisation (section 6) cleans the members with the `clean…` helpers.
   A task without `schedule`, `target` and `scheduleHistory` is due on every day it counts and
   earns its weight by its tick alone, exactly as before these members existed. */

var TASK_NOTE_LIMIT = 2000;
// Amounts and recorded values stay below a billion: enough for any count, and exact to the cent.
var AMOUNT_LIMIT = 1e9;
var DAILY_RULES = Object.freeze({ schedule: null, target: null });
var NOT_COUNTED = Object.freeze({ counts: false, due: false, bonus: false, ticked: false, value: undefined, credit: 0, target: null });

/* ---------------------------------------------------------------- cleaning stored members */

// A number ≥ 0 (> 0 with `positive`) below the limit with at most two decimals, or undefined.
// Float noise from adding steps (0.1 + 0.2) is not a third decimal: it is rounded away.
function cleanAmount(value, positive) {
  if (typeof value !== 'number' || !isFinite(value)) return undefined;
  if (value < 0 || (positive && value <= 0) || value >= AMOUNT_LIMIT) return undefined;
  var hundredths = Math.round(value * 100);
  if (Math.abs(value * 100 - hundredths) > Math.max(1e-7, hundredths * 1e-14)) return undefined;
  return hundredths / 100;
}
function isWholeIn(value, low, high) { return typeof value === 'number' && Math.floor(value) === value && value >= low && value <= high; }

// A copy of a valid schedule (weekdays sorted, without repeats), or null. Other members of the
// object are kept: a newer client may have written them.
function cleanSchedule(value) {
  if (!isPlainObject(value)) return null;
  var kind = value.kind;
  if (kind === 'daily') return { ...value };
  if (kind === 'perWeek') return isWholeIn(value.times, 1, 6) ? { ...value } : null;
  if (kind === 'everyDays') return isWholeIn(value.every, 2, 365) && validDate(value.from) ? { ...value } : null;
  if (kind !== 'weekdays' || !Array.isArray(value.days) || !value.days.length) return null;
  var days = [];
  for (var i = 0; i < value.days.length; i++) {
    var d = value.days[i];
    if (!isWholeIn(d, 1, 7)) return null;
    if (days.indexOf(d) < 0) days.push(d);
  }
  return { ...value, days: days.sort() };
}
// A copy of a valid target, or null; a unit that is not text is dropped, the target stays.
function cleanTarget(value) {
  if (!isPlainObject(value) || (value.mode !== 'atLeast' && value.mode !== 'atMost')) return null;
  var amount = cleanAmount(value.amount, true);
  if (amount === undefined) return null;
  var out = { ...value, amount: amount };
  if (hasOwn(out, 'unit') && typeof out.unit !== 'string') delete out.unit;
  return out;
}
// Earlier rules, oldest first; an entry without a valid `until` goes, an invalid schedule or
// target inside an entry goes (that stretch then counts as every day, without a target).
function cleanScheduleHistory(list) {
  if (!Array.isArray(list)) return null;
  var out = [];
  list.forEach(function (entry) {
    if (!isPlainObject(entry) || !validDate(entry.until)) return;
    var copy = { ...entry };
    ['schedule', 'target'].forEach(function (name) {
      if (!hasOwn(copy, name)) return;
      var clean = name === 'schedule' ? cleanSchedule(copy[name]) : cleanTarget(copy[name]);
      if (clean) copy[name] = clean; else delete copy[name];
    });
    out.push(copy);
  });
  out.sort(function (a, b) { return a.until < b.until ? -1 : a.until > b.until ? 1 : 0; });
  return out.filter(function (entry, i) { return i === 0 || entry.until !== out[i - 1].until; });
}
// The user's note: kept as typed, cut to its first 2,000 characters (not code units, so an
// emoji is never split); a blank note is no note.
function cleanNote(text) {
  if (typeof text !== 'string' || !text.trim()) return null;
  if (text.length <= TASK_NOTE_LIMIT) return text;
  var points = Array.from(text);
  return points.length <= TASK_NOTE_LIMIT ? text : points.slice(0, TASK_NOTE_LIMIT).join('');
}

// The task's own members: an invalid schedule, target or history is dropped, nothing else moves.
function normalizeTaskSchedule(task) {
  [['schedule', cleanSchedule], ['target', cleanTarget], ['scheduleHistory', cleanScheduleHistory]].forEach(function (pair) {
    if (!hasOwn(task, pair[0])) return;
    var clean = pair[1](task[pair[0]]);
    if (clean) task[pair[0]] = clean; else delete task[pair[0]];
  });
}
// `values` or `taskNotes`: day key → task id → entry. `keep(day, id)` is the ticks' rule, so a
// task-day whose tick would go loses its value and note too; `clean` checks one entry.
function cleanTaskDayMap(map, keep, clean) {
  Object.keys(map).forEach(function (day) {
    var entries = map[day];
    if (!validDate(day) || !isPlainObject(entries)) { delete map[day]; return; }
    Object.keys(entries).forEach(function (id) {
      var value = keep(day, id) ? clean(entries[id]) : undefined;
      if (value === undefined || value === null) delete entries[id];
      else entries[id] = value;
    });
    if (!Object.keys(entries).length) delete map[day];
  });
}
function cleanValuesAndNotes(doc, keep) {
  if (hasOwn(doc, 'values')) {
    if (isPlainObject(doc.values)) cleanTaskDayMap(doc.values, keep, function (v) { return cleanAmount(v, false); });
    else delete doc.values;
  }
  if (hasOwn(doc, 'taskNotes')) {
    if (isPlainObject(doc.taskNotes)) cleanTaskDayMap(doc.taskNotes, keep, cleanNote);
    else delete doc.taskNotes;
  }
}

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
    if (!(every >= 1) || !validDate(schedule.from)) return true;
    var since = ordinal - dayOrdinal(schedule.from);
    return since >= 0 && since % every === 0;
  }
  return true;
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
function countableDay(task, id, day, tracker) {
  if (day < tracker || isQuorvelDayDisabled(day)) return false;
  if (isQuorvelTaskEnabledOnDate(id, day)) return true;
  return !isQuorvelTaskDisabledOnDate(id, day) && !scheduleExcludes(task, day);
}
/* Due flags of the week beginning on `monday` (an ordinal), Monday first. A day is due when the
   ticks still missing from its `times` are at least the days left on which the task can count,
   the day itself included whatever its own switch says (so the Month switch can ask). */
function perWeekFlags(task, id, monday) {
  var tracker = trackerStart();
  var countable = [], ticked = [], times = [];
  for (var i = 0; i < 7; i++) {
    var day = dayKeyOfOrdinal(monday + i);
    countable[i] = countableDay(task, id, day, tracker);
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
  var id = asText(task.id);
  var weekday = isoWeekdayOfOrdinal(ordinal);
  var monday = ordinal - weekday + 1;
  var weeks = keptWeeks();
  var key = id + '|' + monday;
  var flags = weeks.get(key);
  if (!flags) { flags = perWeekFlags(task, id, monday); weeks.set(key, flags); }
  return flags[weekday - 1];
}
function dueBySchedule(task, day) { return scheduleDueAt(task, taskRulesOn(task, day).schedule, day, dayOrdinal(day)); }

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
  var plans = tasks.map(function (task) {
    var history = Array.isArray(task.scheduleHistory) && task.scheduleHistory.length > 0;
    return {
      task: task, id: asText(task.id), rules: history ? null : rulesOf(task), start: habitStartDate(task),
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
      var ticked = ticks !== null && hasOwn(ticks, id) && !!ticks[id];
      var rules = plan.rules || taskRulesOn(plan.task, day);
      if (rules === DAILY_RULES) { credits[at] = ticked ? 1 : 0; continue; }
      if (ordinal < 0) ordinal = dayOrdinal(day);
      var due = on || !rules.schedule || scheduleDueAt(plan.task, rules.schedule, day, ordinal);
      var value = rules.target && amounts !== null && hasOwn(amounts, id) ? amounts[id] : undefined;
      if (typeof value !== 'number' || !(value >= 0)) value = undefined;
      var credit = dayCredit(ticked, value, rules.target);
      credits[at] = due || credit > 0 ? credit : -1;
    }
  }
  return credits;
}

/* ---------------------------------------------------------------- writers */

// Records the day's amount of a measurable task and sets or clears its tick by the target; an
// empty value clears both. False (nothing changed) where a tick would be refused, for a task
// without a target on that day, or for an amount that is not a number ≥ 0 with two decimals.
function setTaskValue(day, taskId, value) {
  var id = asText(taskId);
  var task = habitById(id);
  if (!task || !mayTick(task, id, day)) return false;
  var target = taskRulesOn(task, day).target;
  if (!target) return false;
  if (value === null || value === undefined || value === '') {
    dropTaskDayEntry('values', day, id);
    writeTick(day, id, false);
    markProgressInputsChanged();
    return true;
  }
  var amount = cleanAmount(value, false);
  if (amount === undefined) return false;
  if (!isPlainObject(state.values)) state.values = {};
  if (!isPlainObject(state.values[day])) state.values[day] = {};
  state.values[day][id] = amount;
  writeTick(day, id, valueMeetsTarget(amount, target));
  markProgressInputsChanged();
  return true;
}
function dropTaskDayEntry(member, day, id) {
  var map = state[member];
  if (!isPlainObject(map) || !hasOwn(map, day) || !isPlainObject(map[day])) return;
  delete map[day][id];
  if (!Object.keys(map[day]).length) delete map[day];
}
function taskNote(day, taskId) {
  var notes = state && state.taskNotes;
  var entries = isPlainObject(notes) && hasOwn(notes, day) ? notes[day] : null;
  var id = asText(taskId);
  return entries && hasOwn(entries, id) && typeof entries[id] === 'string' ? entries[id] : '';
}
// Writes the task's note for the day (cut to 2,000 characters; blank text removes it). False for
// an unknown or uncounted task and for a day whose ticks normalisation would drop.
function setTaskNote(day, taskId, text) {
  var id = asText(taskId);
  var task = habitById(id);
  if (!state || !task || typeof text !== 'string' || !validDate(day) || isBeforeStart(day) || isFuture(day)) return false;
  if (task.active === false || isExtraGroupName(task.category)) return false;
  if (day < habitStartDate(task) && !isQuorvelTaskEnabledOnDate(id, day)) return false;
  var note = cleanNote(text);
  if (note === null) { dropTaskDayEntry('taskNotes', day, id); return true; }
  if (!isPlainObject(state.taskNotes)) state.taskNotes = {};
  if (!isPlainObject(state.taskNotes[day])) state.taskNotes[day] = {};
  state.taskNotes[day][id] = note;
  return true;
}

/* A new schedule and target from `day` (default today) on. The rules before that day go into
   `scheduleHistory` with the day before as their `until`, so earlier days keep their counts; an
   entry reaching into the day is cut short, later ones go. `schedule` null = every day, `target`
   null = no target. False when the task is unknown or either value is invalid. */
function editTaskSchedule(taskOrId, schedule, target, day) {
  var task = habitById(taskIdOf(taskOrId));
  var from = day === undefined ? todayKey() : day;
  if (!state || !task || !validDate(from)) return false;
  var nextSchedule = schedule === null || schedule === undefined ? null : cleanSchedule(schedule);
  var nextTarget = target === null || target === undefined ? null : cleanTarget(target);
  if ((schedule && !nextSchedule) || (target && !nextTarget)) return false;
  if (nextSchedule && nextSchedule.kind === 'daily') nextSchedule = null;
  var lastDay = addDays(from, -1);
  var kept = [];
  var cut = false;
  (cleanScheduleHistory(task.scheduleHistory) || []).forEach(function (entry) {
    if (entry.until < from) { kept.push(entry); return; }
    if (cut) return;
    cut = true;
    if (lastDay > lastUntil(kept)) kept.push({ ...entry, until: lastDay });
  });
  if (!cut && lastDay > lastUntil(kept) && lastDay >= habitStartDate(task)) {
    var previous = { until: lastDay, schedule: cleanSchedule(task.schedule) || { kind: 'daily' } };
    var previousTarget = cleanTarget(task.target);
    if (previousTarget) previous.target = previousTarget;
    kept.push(previous);
  }
  if (nextSchedule) task.schedule = nextSchedule; else delete task.schedule;
  if (nextTarget) task.target = nextTarget; else delete task.target;
  if (kept.length || hasOwn(task, 'scheduleHistory')) task.scheduleHistory = kept;
  markProgressInputsChanged();
  return true;
}
function lastUntil(entries) { return entries.length ? entries[entries.length - 1].until : ''; }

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
