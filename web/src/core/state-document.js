/* ===================================================================================== */
/* 6. State document: defaults, ids, normalisation                                       */
/* ===================================================================================== */

function uniqueId(prefix) {
  return asText(prefix) + '_' + Date.now().toString(36) + '_' + randomBase36(6);
}

function defaultClientState() {
  var now = new Date();
  var today = iso(now);
  return {
    version: APP_VERSION,
    createdAt: now.toISOString(),
    updatedAt: now.toISOString(),
    currentMonth: ym(now),
    settings: { startDate: today, firstLaunchDate: today, groupOrder: [] },
    checks: {},
    habits: [],
    goals: [],
    money: [],
    extraTodos: {},
    notes: []
  };
}

var SAMPLE_TASK_IDS = ['nightstand', 'wake_700', 'shower'];
function isOldSampleTask(task) {
  if (!task) return false;
  if (SAMPLE_TASK_IDS.indexOf(asText(task.id)) >= 0) return true;
  var title = asText(task.title).trim().toLowerCase();
  return title === 'тумба' || title === 'душ' || title.indexOf('проснуться') === 0;
}

function legacyStart(task) {
  var created = datePart(task && task.createdAt);
  if (created && created < todayKey()) return created;
  return trackerStart();
}
function habitStartDate(task) {
  return task && validDate(task.startDate) ? task.startDate : legacyStart(task);
}

function normalizeTaskRecord(task, index, missingId) {
  if (!asText(task.id)) task.id = missingId(index);
  else if (typeof task.id !== 'string') task.id = String(task.id);
  task.title = asText(task.title).trim() || 'Без названия';
  task.category = asText(task.category).trim() || 'Другое';
  task.weight = normalizeWeight(task);
  task.color = normalizeTaskColor(task.color);
  if (!validDate(task.startDate)) task.startDate = legacyStart(task);
  if (!task.createdAt) task.createdAt = new Date().toISOString();
  task.active = task.active !== false;
  normalizeTaskSchedule(task);
}

function normalizeExtraTodos(source) {
  var out = {};
  if (!isPlainObject(source)) return out;
  Object.keys(source).forEach(function (day) {
    var list = source[day];
    if (!DAY_KEY_RE.test(day) || !Array.isArray(list)) return;
    var items = [];
    list.forEach(function (item, index) {
      if (!isPlainObject(item)) return;
      var title = asText(item.title).trim();
      if (!title) return;
      items.push({
        id: asText(item.id) || uniqueId('extra_' + index),
        title: title,
        done: !!item.done,
        weight: extraTodoWeight(item.weight),
        color: normalizeTaskColor(item.color),
        createdAt: item.createdAt || new Date().toISOString()
      });
    });
    if (items.length) out[day] = items;
  });
  return out;
}

function explicitTaskDayList(map, day) {
  var list = map && hasOwn(map, day) ? map[day] : null;
  return Array.isArray(list) ? list : null;
}
function listHasId(list, id) {
  if (!list) return false;
  for (var i = 0; i < list.length; i++) if (asText(list[i]) === id) return true;
  return false;
}

/* Checks cleanup: ticks outside the tracked range or of tasks that can never count go away;
   ticks on switched-off days stay so they count again once the day is switched back on. The
   day's recorded amounts and notes follow their task-day's tick rule. */
function cleanupChecks(doc) {
  var checks = doc.checks;
  if (!isPlainObject(checks)) return;
  var start = validDate(doc.settings && doc.settings.startDate) ? doc.settings.startDate : iso(PAGE_LOAD_DATE);
  var today = todayKey();
  var tasks = Object.create(null);
  (Array.isArray(doc.habits) ? doc.habits : []).forEach(function (h) {
    if (!h) return;
    var id = asText(h.id);
    if (!id) return;
    var counted = h.active !== false && !isExtraGroupName(h.category);
    var taskStart = validDate(h.startDate) ? h.startDate : legacyStartFor(h, start, today);
    tasks[id] = { counted: counted, start: taskStart };
  });
  var enabled = doc.enabledTaskDays;
  Object.keys(checks).forEach(function (day) {
    var before = day < start;
    var future = validDate(day) ? day > today : parseDate(day).getTime() > stripTime(new Date()).getTime();
    var ticks = checks[day];
    if (before || future || !isPlainObject(ticks)) { delete checks[day]; return; }
    var enabledList = null, enabledRead = false;
    var keys = Object.keys(ticks);
    for (var i = 0; i < keys.length; i++) {
      var id = keys[i];
      var info = tasks[id];
      var keep = !!info && info.counted;
      if (keep && day < info.start) {
        if (!enabledRead) { enabledList = explicitTaskDayList(enabled, day); enabledRead = true; }
        keep = listHasId(enabledList, id);
      }
      if (!keep) delete ticks[id];
    }
    if (!Object.keys(ticks).length) delete checks[day];
  });
  cleanValuesAndNotes(doc, function (day, id) {
    var info = tasks[id];
    if (!info || !info.counted || day < start || day > today) return false;
    return day >= info.start || listHasId(explicitTaskDayList(enabled, day), id);
  });
}
function legacyStartFor(task, start, today) {
  var created = datePart(task.createdAt);
  return created && created < today ? created : start;
}

function mergeDisabledPeriods(list) {
  var periods = [];
  (Array.isArray(list) ? list : []).forEach(function (p) {
    if (!p || typeof p !== 'object') return;
    var from = asText(p.from), to = asText(p.to);
    if (!validDate(from) || !validDate(to) || to < from) return;
    periods.push({ from: from, to: to });
  });
  periods.sort(function (a, b) { return a.from < b.from ? -1 : a.from > b.from ? 1 : a.to < b.to ? -1 : a.to > b.to ? 1 : 0; });
  var merged = [];
  periods.forEach(function (p) {
    var last = merged[merged.length - 1];
    if (last && (p.from <= last.to || p.from === addDays(last.to, 1))) {
      if (p.to > last.to) last.to = p.to;
    } else merged.push({ from: p.from, to: p.to });
  });
  return merged;
}
function normalizeSwitchOffHistory(task) {
  var source = [task.disabledPeriods, task.disabledHistory, task.offPeriods].filter(function (v) {
    return Array.isArray(v) && v.length > 0;
  })[0];
  task.disabledPeriods = mergeDisabledPeriods(source || []);
  delete task.disabledHistory;
  delete task.offPeriods;
  task.disabledFrom = validDate(task.disabledFrom) ? task.disabledFrom : '';
}

function normalizeDayList(value) {
  var raw = [];
  if (isPlainObject(value)) raw = Object.keys(value).filter(function (k) { return !!value[k]; });
  else if (Array.isArray(value)) raw = value;
  var seen = Object.create(null);
  var out = [];
  raw.forEach(function (v) {
    var key = asText(v).slice(0, 10);
    if (validDate(key) && !seen[key]) { seen[key] = true; out.push(key); }
  });
  return out.sort();
}
function normalizeTaskDayMap(value, objectsAllowed, taskIds) {
  var out = {};
  if (!isPlainObject(value)) return out;
  Object.keys(value).forEach(function (rawDay) {
    var day = rawDay.slice(0, 10);
    if (!validDate(day)) return;
    var entry = value[rawDay];
    var ids = [];
    if (Array.isArray(entry)) ids = entry;
    else if (objectsAllowed && isPlainObject(entry)) ids = Object.keys(entry).filter(function (k) { return !!entry[k]; });
    var merged = out[day] || [];
    ids.forEach(function (id) {
      var clean = asText(id).trim();
      if (!clean || merged.indexOf(clean) >= 0) return;
      if (taskIds && !taskIds[clean]) return;
      merged.push(clean);
    });
    if (merged.length) out[day] = merged.sort();
  });
  return out;
}

var HOME_BLOCKS = ['progress', 'tasks', 'focus', 'extras'];
function normalizeHomeLayout(layout) {
  var source = isPlainObject(layout) ? layout : {};
  var order = cleanKnownIds(source.order);
  HOME_BLOCKS.forEach(function (id) { if (order.indexOf(id) < 0) order.push(id); });
  var hidden = cleanKnownIds(source.hidden);
  if (hidden.length === HOME_BLOCKS.length) hidden = hidden.filter(function (id) { return id !== 'tasks'; });
  return {
    order: order,
    hidden: hidden,
    compact: source.compact === true,
    // Spread, not Object.assign: a "__proto__" key from parsed JSON must stay plain data.
    sizes: isPlainObject(source.sizes) ? { ...source.sizes } : {}
  };
}
function cleanKnownIds(list) {
  var out = [];
  (Array.isArray(list) ? list : []).forEach(function (id) {
    if (HOME_BLOCKS.indexOf(id) >= 0 && out.indexOf(id) < 0) out.push(id);
  });
  return out;
}

function deleteRemovedMembers(doc) {
  if (!doc) return;
  REMOVED_TOP_MEMBERS.forEach(function (k) { delete doc[k]; });
  if (isPlainObject(doc.settings)) REMOVED_SETTINGS_MEMBERS.forEach(function (k) { delete doc.settings[k]; });
}

/* Steps 12–15 of the full normalisation; the save normalisation runs them too. */
function normalizeSwitchesAndLayout(doc) {
  (Array.isArray(doc.habits) ? doc.habits : []).forEach(function (h) { if (h) normalizeSwitchOffHistory(h); });
  doc.disabledDays = normalizeDayList(doc.disabledDays);
  var ids = null;
  if (Array.isArray(doc.habits) && doc.habits.length) {
    ids = Object.create(null);
    doc.habits.forEach(function (h) { if (h) ids[asText(h.id).trim()] = true; });
  }
  doc.disabledTaskDays = normalizeTaskDayMap(doc.disabledTaskDays, true, ids);
  doc.enabledTaskDays = normalizeTaskDayMap(doc.enabledTaskDays, false, ids);
  if (!isPlainObject(doc.settings)) doc.settings = {};
  doc.settings.homeLayout = normalizeHomeLayout(doc.settings.homeLayout);
}

function normalizeState() {
  var s = state;
  if (!s) return;
  // 1. containers
  if (!s.checks) s.checks = {};
  if (!s.habits) s.habits = [];
  if (!s.goals) s.goals = [];
  if (!s.money) s.money = [];
  if (!s.extraTodos) s.extraTodos = {};
  if (!s.notes) s.notes = [];
  if (!s.settings) s.settings = {};
  // 2. tracker start, first launch, group order
  if (!validDate(s.settings.startDate)) s.settings.startDate = datePart(s.createdAt) || iso(PAGE_LOAD_DATE);
  if (!s.settings.firstLaunchDate) s.settings.firstLaunchDate = s.settings.startDate;
  if (!s.settings.groupOrder) s.settings.groupOrder = [];
  s.settings.groupOrder = mergeGroupOrder(s.settings.groupOrder);
  // 3. month shown by the Month view
  s.currentMonth = normalizeMonthKey(s.currentMonth);
  // 4. old sample tasks and their ticks
  var removed = [];
  s.habits = s.habits.filter(function (h) {
    if (isOldSampleTask(h)) { removed.push(asText(h.id)); return false; }
    return true;
  });
  if (removed.length && isPlainObject(s.checks)) {
    Object.keys(s.checks).forEach(function (day) {
      var ticks = s.checks[day];
      if (!isPlainObject(ticks)) return;
      removed.forEach(function (id) { delete ticks[id]; });
      if (!Object.keys(ticks).length) delete s.checks[day];
    });
  }
  s.settings.groupOrder = mergeGroupOrder(s.settings.groupOrder);
  // 5. every task
  s.habits = s.habits.filter(function (h) { return isPlainObject(h); });
  s.habits.forEach(function (h, i) { normalizeTaskRecord(h, i, function (index) { return 'habit_' + index; }); });
  s.settings.groupOrder = mergeGroupOrder(s.settings.groupOrder);
  // 6–8. money, extra todos, goals
  s.money = normalizeMoney(s.money);
  s.extraTodos = normalizeExtraTodos(s.extraTodos);
  s.goals = normalizeGoals(s.goals);
  // 9. ticks before the start, then the cleanup
  if (isPlainObject(s.checks)) {
    var start = s.settings.startDate;
    Object.keys(s.checks).forEach(function (day) { if (day < start) delete s.checks[day]; });
  }
  cleanupChecks(s);
  // 10–11. version, removed members
  s.version = APP_VERSION;
  deleteRemovedMembers(s);
  // 12–15. switch-off history, disabled days and task-days, old home layout
  normalizeSwitchesAndLayout(s);
  markProgressInputsChanged();
}

/* Core save normalisation: what every checkpoint runs before it is fingerprinted. */
function coreSaveNormalize(doc) {
  var s = doc || state;
  if (!s) return;
  if (!s.checks) s.checks = {};
  if (!s.habits) s.habits = [];
  if (!s.goals) s.goals = [];
  if (!s.money) s.money = [];
  if (!s.extraTodos) s.extraTodos = {};
  if (!s.settings) s.settings = {};
  var previous = state;
  state = s;
  try {
    s.settings.groupOrder = mergeGroupOrder(s.settings.groupOrder);
    s.habits = s.habits.filter(function (h) { return isPlainObject(h); });
    s.habits.forEach(function (h, i) { normalizeTaskRecord(h, i, function (index) { return uniqueId('habit_' + index); }); });
    s.money = normalizeMoney(s.money);
    s.extraTodos = normalizeExtraTodos(s.extraTodos);
    s.goals = normalizeGoals(s.goals);
    cleanupChecks(s);
    s.version = APP_VERSION;
    markProgressInputsChanged();
  } finally {
    state = previous;
  }
}

function prepareStateForSave() {
  if (!state) return;
  deleteRemovedMembers(state);
  normalizeSwitchesAndLayout(state);
  coreSaveNormalize(state);
}

