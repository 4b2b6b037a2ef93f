/* ===================================================================================== */
/* 7c. Schedules: the stored members and their writers                                   */
/* ===================================================================================== */

/* Cleaning `schedule`, `target`, `scheduleHistory`, `values` and `taskNotes` (normalisation in
   section 6 calls these), and the writers: recording an amount, a task's note for a day, and a
   schedule edit that keeps earlier days under their own rules. None of them saves: the caller
   requests the save, as with `setCheck`. */

var TASK_NOTE_LIMIT = 2000;
// Amounts and recorded values stay below a billion: enough for any count, and exact to the cent.
var AMOUNT_LIMIT = 1e9;

/* ---------------------------------------------------------------- cleaning stored members */

// A number ≥ 0 (> 0 with `positive`) below the limit with at most two decimals, or undefined.
// Float noise from adding steps (0.1 + 0.2) is not a third decimal: it is rounded away.
function cleanAmount(value, positive) {
  if (typeof value !== 'number' || !isFinite(value)) return undefined;
  if (value < 0 || (positive && value <= 0) || value >= AMOUNT_LIMIT) return undefined;
  // Whole numbers and most stored amounts are exact already: checkpoints clean every amount.
  if (Math.floor(value) === value) return value;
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
  return { ...value, days: days.sort(function (x, y) { return x - y; }) };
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
    var left = 0;
    for (var id in entries) {
      if (!hasOwn(entries, id)) continue;
      var value = keep(day, id) ? clean(entries[id]) : undefined;
      if (value === undefined || value === null) delete entries[id];
      else {
        left++;
        if (value !== entries[id]) entries[id] = value;
      }
    }
    if (!left) delete map[day];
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
