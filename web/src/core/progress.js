/* ===================================================================================== */
/* 7. Progress model and switches                                                        */
/* ===================================================================================== */

var LEVELS = [
  { min: 100, key: 'complete', cls: 'emerald', title: 'День завершён', short: 'Готово', description: '100%: весь запланированный вес закрыт.' },
  { min: 80, key: 'almost', cls: 'green', title: 'Почти готово', short: 'Почти готово', description: '80–99%: остался последний небольшой шаг.' },
  { min: 60, key: 'steady', cls: 'sage', title: 'Хороший темп', short: 'Хороший темп', description: '60–79%: основная часть дня уже сделана.' },
  { min: 40, key: 'moving', cls: 'amber', title: 'Набирает ход', short: 'Набирает ход', description: '40–59%: прогресс устойчиво движется вперёд.' },
  { min: 20, key: 'impulse', cls: 'terracotta', title: 'Начальный импульс', short: 'Импульс', description: '20–39%: день начат, выберите следующий посильный шаг.' },
  { min: -Infinity, key: 'start', cls: 'neutral', title: 'Ещё не начато', short: 'Начало', description: '0–19%: достаточно выполнить одну важную задачу, чтобы начать.' }
];
function dayLevel(percentage) {
  var p = Number(percentage);
  if (isNaN(p)) p = 0;
  for (var i = 0; i < LEVELS.length; i++) {
    if (p >= LEVELS[i].min) {
      var l = LEVELS[i];
      return { key: l.key, cls: l.cls, pill: l.cls, title: l.title, short: l.short, description: l.description };
    }
  }
  return null;
}
function percentTone(percentage) { return dayLevel(percentage).cls; }
var pillTone = percentTone;
var progressTone = percentTone;
function safePercent(value) {
  var n = Number(value);
  if (!isFinite(n)) return 0;
  return clamp(roundHalfUp(n), 0, 100);
}
// Markup colours by the tone or heat level class; the style sheets' level tokens (--level-*,
// --on-level-*) hold these same values. These functions stay for callers that need the hex.
function percentColorHex(value) {
  var p = safePercent(value);
  if (p >= 100) return '#3f7658';
  if (p >= 80) return '#47745a';
  if (p >= 60) return '#6f9278';
  if (p >= 40) return '#c08a3e';
  if (p >= 20) return '#b66a54';
  return '#737970';
}
function percentTextColor(value) {
  var p = safePercent(value);
  return p >= 40 && p <= 79 ? '#1f2923' : '#fffdf8';
}

function isDone(day, taskId) {
  var checks = state && state.checks;
  var ticks = hasOwn(checks, day) ? checks[day] : null;
  return !!(ticks && hasOwn(ticks, asText(taskId)) && ticks[asText(taskId)]);
}
function taskIdOf(taskOrId) { return asText(taskOrId && typeof taskOrId === 'object' ? taskOrId.id : taskOrId); }
function isQuorvelDayDisabled(day) {
  var list = state && state.disabledDays;
  return Array.isArray(list) && list.indexOf(day) >= 0;
}
function isQuorvelTaskDisabledOnDate(taskOrId, day) {
  return listHasId(explicitTaskDayList(state && state.disabledTaskDays, day), taskIdOf(taskOrId));
}
function isQuorvelTaskEnabledOnDate(taskOrId, day) {
  return listHasId(explicitTaskDayList(state && state.enabledTaskDays, day), taskIdOf(taskOrId));
}
window.isQuorvelDayDisabled = isQuorvelDayDisabled;
window.isQuorvelTaskDisabledOnDate = isQuorvelTaskDisabledOnDate;
window.isQuorvelTaskEnabledOnDate = isQuorvelTaskEnabledOnDate;

function inDisabledPeriod(task, day) {
  var periods = task.disabledPeriods;
  if (!Array.isArray(periods)) return false;
  for (var i = 0; i < periods.length; i++) {
    var p = periods[i];
    if (p && day >= p.from && day <= p.to) return true;
  }
  return false;
}
// Exclusion by the task's start and switch-off, without the explicit task-day lists (the
// weekly schedule aside: a day it skips still takes a bonus tick).
function scheduleExcludes(task, day) {
  if (day < habitStartDate(task)) return true;
  if (validDate(task.disabledFrom) && day >= task.disabledFrom) return true;
  return inDisabledPeriod(task, day);
}
function isHabitBeforeStart(task, day) {
  if (!task || !validDate(day)) return false;
  if (isQuorvelTaskEnabledOnDate(task, day)) return false;
  return day < habitStartDate(task);
}
function isHabitDisabledOn(task, day) {
  if (!task || !validDate(day)) return false;
  if (isQuorvelTaskEnabledOnDate(task, day)) return false;
  if (isQuorvelTaskDisabledOnDate(task, day)) return true;
  if (validDate(task.disabledFrom) && day >= task.disabledFrom) return true;
  return inDisabledPeriod(task, day);
}
// The tasks that count on the day: due by their schedule (or enabled there), or not due but with
// something earned there (a bonus tick or amount).
function activeHabitsOn(day) {
  if (!validDate(day) || isQuorvelDayDisabled(day)) return [];
  return activeHabits().filter(function (task) { return countedTaskStatus(task, day).counts; });
}

// Where a tick (or an amount) may be written; a day the task is not due on takes one as a bonus.
function mayTick(task, id, day) {
  if (!state) return false;
  if (isQuorvelTaskDisabledOnDate(id, day) || isQuorvelDayDisabled(day)) return false;
  if (!validDate(day) || isBeforeStart(day) || isFuture(day)) return false;
  return !(task && (isHabitBeforeStart(task, day) || isHabitDisabledOn(task, day)));
}
function writeTick(day, id, value) {
  if (!isPlainObject(state.checks)) state.checks = {};
  if (value) {
    if (!isPlainObject(state.checks[day])) state.checks[day] = {};
    state.checks[day][id] = true;
  } else if (hasOwn(state.checks, day) && isPlainObject(state.checks[day])) {
    delete state.checks[day][id];
    if (!Object.keys(state.checks[day]).length) delete state.checks[day];
  }
}
function setCheck(day, taskId, value) {
  if (!state) return false;
  var id = asText(taskId);
  var task = habitById(id);
  if (!mayTick(task, id, day)) return false;
  writeTick(day, id, value);
  // Unticked, an amount that meets the target would still earn the weight: it goes with the tick.
  var target = !value && task ? taskRulesOn(task, day).target : null;
  var amount = target ? taskValue(day, id) : undefined;
  if (amount !== undefined && valueMeetsTarget(amount, target)) dropTaskDayEntry('values', day, id);
  markProgressInputsChanged();
  return true;
}

function emptyDayResult(excluded) {
  return { total: 0, done: 0, remaining: 0, totalWeight: 0, doneWeight: 0, percent: 0, toStrong: 0, level: dayLevel(0), excluded: excluded };
}
function dayProgress(day) {
  if (isQuorvelDayDisabled(day)) return emptyDayResult(true);
  var tasks = validDate(day) ? activeHabits() : [];
  var total = 0, done = 0, totalWeight = 0, doneWeight = 0;
  var open = [];
  tasks.forEach(function (task) {
    var status = countedTaskStatus(task, day);
    if (!status.counts) return;
    var w = normalizeWeight(task);
    total++;
    totalWeight += w;
    doneWeight += w * status.credit;
    if (status.credit >= 1) done++;
    else open.push(w * (1 - status.credit));
  });
  // Partial amounts make fractions; a hair of float noise must not move a rounding.
  doneWeight = Math.round(doneWeight * 10000) / 10000;
  var percent = 0;
  if (totalWeight > 0 && validDate(day) && !isFuture(day) && !isBeforeStart(day)) percent = percentOf(doneWeight, totalWeight);
  var target = Math.ceil(totalWeight * 0.75);
  var missing = Math.max(0, target - doneWeight);
  var toStrong = 0;
  if (missing > 0) {
    open.sort(function (a, b) { return b - a; });
    var sum = 0;
    for (var i = 0; i < open.length && sum < missing - 1e-9; i++) { sum += open[i]; toStrong++; }
    toStrong = Math.max(1, toStrong);
  }
  return {
    total: total, done: done, remaining: total - done, totalWeight: totalWeight, doneWeight: doneWeight,
    percent: percent, toStrong: toStrong, level: dayLevel(percent), excluded: false
  };
}

// A task's rate: the share of its weight earned over the days it counted on (due, or not due
// with something earned), partial amounts in part.
function habitRateOver(taskId, days, skipBeforeTracker) {
  var id = asText(taskId);
  var task = habitById(id);
  var counted = 0, earned = 0;
  var start = trackerStart();
  days.forEach(function (day) {
    if (!validDate(day) || isFuture(day) || isQuorvelDayDisabled(day)) return;
    if (skipBeforeTracker && day < start) return;
    if (!task) {
      counted++;
      if (isDone(day, id)) earned++;
      return;
    }
    var status = countedTaskStatus(task, day);
    if (!status.counts) return;
    counted++;
    earned += status.credit;
  });
  return counted ? percentOf(Math.round(earned * 10000) / 10000, counted) : 0;
}
function habitPercent(taskId, n) { return habitRateOver(taskId, lastNDays(n), false); }
function habitPercentForDates(taskId, days) { return habitRateOver(taskId, Array.isArray(days) ? days : [], true); }

function countedDays(days) {
  return days.filter(function (day) { return !isFuture(day) && !isQuorvelDayDisabled(day); });
}
function avgLastDays(n) {
  var days = countedDays(lastNDays(n));
  if (!days.length) return 0;
  var sum = 0;
  days.forEach(function (day) { sum += dayProgress(day).percent; });
  return roundHalfUp(sum / days.length);
}
function strongDaysLast(n) {
  return countedDays(lastNDays(n)).filter(function (day) { return dayProgress(day).percent >= 80; }).length;
}
function streakStrong() {
  var days = lastNDays(365);
  var streak = 0;
  for (var i = days.length - 1; i >= 0; i--) {
    var day = days[i];
    if (isFuture(day) || isQuorvelDayDisabled(day)) continue;
    if (dayProgress(day).percent >= 75) streak++;
    else break;
  }
  return streak;
}
function forecastMonth() {
  var now = new Date();
  var days = countedDays(monthDates(now.getFullYear(), now.getMonth() + 1));
  if (!days.length) return { percent: 0 };
  var sum = 0;
  days.forEach(function (day) { sum += dayProgress(day).percent; });
  return { percent: roundHalfUp(sum / days.length) };
}
function allTrackedDays() {
  var start = parseDate(trackerStart());
  var today = stripTime(new Date());
  var span = Math.round((today.getTime() - start.getTime()) / 86400000) + 1;
  if (!(span > 0)) return [];
  return countedDays(lastNDays(Math.min(span, 3661)));
}
function rankedHabits(n, direction) {
  return activeHabits().map(function (h) {
    return { id: h.id, title: h.title, percent: habitPercent(h.id, n) };
  }).sort(function (a, b) { return direction * (a.percent - b.percent); });
}
function weakHabits(n) { return rankedHabits(n, 1); }
function strongHabits(n) { return rankedHabits(n, -1); }

/* Whole-day switch (used by the Month view). */
function setDayDisabled(day, disabled) {
  if (!state || !validDate(day) || isBeforeStart(day)) return undefined;
  var list = Array.isArray(state.disabledDays) ? state.disabledDays.filter(function (d) { return d !== day; }) : [];
  if (disabled) list.push(day);
  state.disabledDays = Array.from(new Set(list)).sort();
  markProgressInputsChanged();
  return !!disabled;
}
function toggleDayDisabled(day) {
  if (!state || !validDate(day) || isBeforeStart(day)) return undefined;
  return setDayDisabled(day, !isQuorvelDayDisabled(day));
}

function taskDayListEdit(mapName, day, id, present) {
  if (!isPlainObject(state[mapName])) state[mapName] = {};
  var map = state[mapName];
  var list = Array.isArray(map[day]) ? map[day].map(asText).filter(function (x) { return x !== id; }) : [];
  if (present) list.push(id);
  list = Array.from(new Set(list)).sort();
  if (list.length) map[day] = list; else delete map[day];
}
/* Task-day switch: true = the task no longer counts on the day, false = it counts again. */
function toggleTaskDay(taskOrId, day) {
  var task = habitById(taskIdOf(taskOrId));
  if (!state || !task || !validDate(day)) return undefined;
  var id = asText(task.id);
  var disabledExplicitly = isQuorvelTaskDisabledOnDate(id, day);
  var enabledExplicitly = isQuorvelTaskEnabledOnDate(id, day);
  // A day the task's schedule skips is excluded like a day before its start: the switch enables it.
  var bySchedule = scheduleExcludes(task, day) || !dueBySchedule(task, day);
  var excluded = disabledExplicitly || (bySchedule && !enabledExplicitly);
  markProgressInputsChanged();
  if (excluded) {
    taskDayListEdit('disabledTaskDays', day, id, false);
    taskDayListEdit('enabledTaskDays', day, id, bySchedule);
    return false;
  }
  taskDayListEdit('enabledTaskDays', day, id, false);
  taskDayListEdit('disabledTaskDays', day, id, true);
  return true;
}

/* Task switch-off: from today on, or back on; closed stretches become disabled periods. */
function disableHabit(id) {
  var task = habitById(id);
  if (!task) return;
  normalizeSwitchOffHistory(task);
  markProgressInputsChanged();
  var today = todayKey();
  if (validDate(task.disabledFrom) && today >= task.disabledFrom) {
    switchHabitOn(task);
    saveCriticalV499('habit-enable');
    renderSideSummary();
    render();
    showToast('Задача снова включена');
    return;
  }
  task.disabledFrom = today;
  task.active = true;
  saveCriticalV499('habit-disable');
  renderSideSummary();
  render();
  showToast('Задача выключена с сегодняшнего дня');
}
function switchHabitOn(task) {
  normalizeSwitchOffHistory(task);
  markProgressInputsChanged();
  var yesterday = addDays(todayKey(), -1);
  if (validDate(task.disabledFrom) && yesterday >= task.disabledFrom) {
    task.disabledPeriods = mergeDisabledPeriods(task.disabledPeriods.concat([{ from: task.disabledFrom, to: yesterday }]));
  }
  task.disabledFrom = '';
  task.active = true;
}

