/* ===================================================================================== */
/* 5. Goals and money rules used by normalisation                                        */
/* ===================================================================================== */

var GOAL_KIND_ALIASES = {
  milestones: 'milestones', steps: 'milestones', step: 'milestones', stage: 'milestones', stages: 'milestones', checklist: 'milestones',
  progress: 'progress', manual: 'progress', percent: 'progress', percentage: 'progress', pct: 'progress',
  linked: 'linked', habit: 'linked', task: 'linked', linkedhabit: 'linked',
  streak: 'streak',
  counter: 'counter', amount: 'counter', count: 'counter'
};
var GOAL_KIND_LABELS = { milestones: 'Чек\u2011лист', progress: 'Прогресс %', linked: 'От задачи', streak: 'Серия дней', counter: 'Количество' };
function normalizeGoalKind(kind) {
  var key = asText(kind).trim().toLowerCase();
  return hasOwn(GOAL_KIND_ALIASES, key) ? GOAL_KIND_ALIASES[key] : 'milestones';
}
function goalKindLabel(kind) { return GOAL_KIND_LABELS[normalizeGoalKind(kind)]; }
// The unit the dialog proposes, in the interface language: once accepted it is stored as shown.
function goalDefaultUnit(kind) {
  var noun = { streak: 'day', counter: 'unit', milestones: 'step' }[kind];
  return noun ? countWord(5, noun) : '%';
}
// Units the app itself proposes (in either language) are counted nouns, not the user's words:
// "19/2 дней" becomes "19/2 дня", and "days" reads "дня" in Russian.
var GOAL_APP_UNITS = { 'дней': 'day', 'days': 'day', 'ед.': 'unit', 'units': 'unit', 'этапов': 'step', 'steps': 'step' };
function goalUnitNoun(unit) {
  var key = asText(unit).trim();
  return hasOwn(GOAL_APP_UNITS, key) ? GOAL_APP_UNITS[key] : '';
}
// The unit after a count: the app's unit in the form for `count`, the user's own as typed.
function goalUnitText(count, unit) {
  var noun = goalUnitNoun(unit);
  return noun ? countWord(count, noun) : asText(unit).trim();
}
// "done/total unit", the unit's form agreeing with the total.
function goalCountLabel(done, total, count, unit) { return done + '/' + total + ' ' + goalUnitText(count, unit); }

/* Automatic goal colour: the linked task's colour, else the least used palette key, preferring
   a key other than the last goal's. Among equals the position (0-based index among the 13 keys
   plus the goal's position, modulo 13) walks backwards through the table, so a row of new goals
   gets stone, indigo, cocoa, olive, cranberry … rather than neighbouring shades. */
function goalAutoColor(goal, position) {
  var linked = goal && goal.linkedHabit ? habitById(goal.linkedHabit) : null;
  if (linked && linked.color) return normalizeTaskColor(linked.color);
  var goals = state && Array.isArray(state.goals) ? state.goals : [];
  var keys = TASK_COLORS.filter(function (c) { return c.key !== 'default'; }).map(function (c) { return c.key; });
  var counts = {};
  keys.forEach(function (k) { counts[k] = 0; });
  goals.forEach(function (g) {
    if (!g || !g.color) return;
    var k = normalizeTaskColor(g.color);
    if (hasOwn(counts, k)) counts[k]++;
  });
  var lastGoal = goals.length ? goals[goals.length - 1] : null;
  var lastKey = lastGoal && lastGoal.color ? normalizeTaskColor(lastGoal.color) : '';
  var pos = Math.max(0, Math.floor(Number(position) || 0));
  var ranked = keys.map(function (k, i) {
    return { key: k, count: counts[k], isLast: k === lastKey ? 1 : 0, shift: (i + pos) % keys.length };
  });
  ranked.sort(function (a, b) { return a.count - b.count || a.isLast - b.isLast || a.shift - b.shift; });
  return ranked[0].key;
}
function goalColorKey(goal) {
  if (goal && goal.color) return normalizeTaskColor(goal.color);
  var linked = goal && goal.linkedHabit ? habitById(goal.linkedHabit) : null;
  if (linked && linked.color) return normalizeTaskColor(linked.color);
  return 'default';
}
function goalColorHex(goal) { return taskColorHex(goalColorKey(goal)); }

function normalizeMilestones(list) {
  var steps = Array.isArray(list) ? list : [];
  var used = Object.create(null);
  var out = [];
  steps.forEach(function (step, index) {
    if (step === null || step === undefined) return;
    var source = isPlainObject(step) ? step : { title: step };
    var id = asText(source.id).trim();
    if (!id || used[id]) id = uniqueId('ms_' + index);
    used[id] = true;
    out.push({ id: id, title: asText(source.title).trim() || 'Этап ' + (out.length + 1), done: !!source.done });
  });
  return out;
}
function normalizeGoals(list) {
  var goals = Array.isArray(list) ? list : [];
  var used = Object.create(null);
  var out = [];
  goals.forEach(function (goal, i) {
    if (!isPlainObject(goal)) return;
    // Spread defines members one by one, so a "__proto__" key from parsed JSON stays plain data.
    var g = { ...goal };
    var id = asText(goal.id).trim();
    if (!id || used[id]) id = uniqueId('goal_' + i);
    used[id] = true;
    g.id = id;
    var hasSteps = Array.isArray(goal.milestones) && goal.milestones.length > 0;
    var kind = asText(goal.kind).trim() ? normalizeGoalKind(goal.kind) : (hasSteps ? 'milestones' : 'progress');
    g.kind = kind;
    var linked = goal.linkedHabit ? habitById(goal.linkedHabit) : null;
    var colour = goal.color || (linked && linked.color) || goalAutoColor(goal, i);
    g.color = normalizeTaskColor(colour);
    g.title = asText(goal.title).trim() || 'Без названия';
    g.start = validDate(goal.start) ? goal.start : todayKey();
    g.deadline = validDate(goal.deadline) ? goal.deadline : '';
    g.milestones = normalizeMilestones(goal.milestones);
    var target = Number(goal.target);
    if (!(typeof goal.target !== 'boolean' && goal.target !== null && goal.target !== '' && isFinite(target) && target !== 0)) {
      target = kind === 'streak' ? 30 : kind === 'milestones' ? Math.max(1, g.milestones.length) : 100;
    }
    g.target = kind === 'milestones' ? Math.max(1, target) : Math.max(0, target);
    g.unit = asText(goal.unit).trim() || goalDefaultUnit(kind);
    g.linkedHabit = goal.linkedHabit ? asText(goal.linkedHabit) : '';
    var progress = Number(goal.progress);
    if (kind === 'counter') g.progress = isFinite(progress) && progress > 0 ? progress : 0;
    else g.progress = isFinite(progress) && goal.progress !== null && goal.progress !== '' ? clamp(roundHalfUp(progress), 0, 100) : 0;
    out.push(g);
  });
  return out;
}

function moneyAmount(item) {
  var n = Number(item && item.amount);
  return isFinite(n) ? Math.abs(n) : 0;
}
function normalizeMoney(list) {
  if (!Array.isArray(list)) return [];
  var out = [];
  list.forEach(function (item, i) {
    var m = isPlainObject(item) ? item : {};
    var rebuilt = {
      id: asText(m.id).trim() || uniqueId('money_' + i),
      title: asText(m.title).trim() || 'Без названия',
      // Stored types are compared trimmed: "Расход " is still an expense.
      type: asText(m.type).trim() === 'Расход' ? 'Расход' : 'Доход',
      amount: moneyAmount(m),
      category: asText(m.category).trim() || 'Проекты',
      due: m.due ? asText(m.due) : '',
      note: m.note ? asText(m.note) : '',
      status: m.status === 'planned' ? 'planned' : 'completed'
    };
    // An item a recurring series made keeps the series' id, so the series never makes it again.
    if (typeof m.recurringId === 'string' && m.recurringId.trim()) rebuilt.recurringId = m.recurringId;
    out.push(rebuilt);
  });
  return out;
}

