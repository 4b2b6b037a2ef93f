/* ---- settings and periods ---- */

function defaultFinanceGoal() { return { title: FINANCE_GOAL_DEFAULT_TITLE, target: 0, current: 0 }; }
// Repairs a stored finance object field by field; unknown members stay.
function repairFinanceConfig(stored) {
  var f = isPlainObject(stored) ? stored : {};
  if (!hasOwn(f, 'period') || typeof f.period !== 'string') f.period = 'month';
  if (!hasOwn(f, 'tab') || typeof f.tab !== 'string') f.tab = 'overview';
  if (!isPlainObject(f.budgets)) f.budgets = {};
  if (!isPlainObject(f.goal)) f.goal = defaultFinanceGoal();
  var goalDefaults = defaultFinanceGoal();
  Object.keys(goalDefaults).forEach(function (key) { if (!hasOwn(f.goal, key)) f.goal[key] = goalDefaults[key]; });
  return f;
}
function financeConfigV127() {
  if (!state) return repairFinanceConfig({});
  if (!isPlainObject(state.settings)) state.settings = {};
  state.settings.finance = repairFinanceConfig(state.settings.finance);
  return state.settings.finance;
}
// The data part of the finance settings, for the history: the open tab and period are only
// what is shown, and settings made on first use with their defaults are no data at all.
function financeDataPart(stored) {
  if (stored === undefined) return undefined;
  var f = repairFinanceConfig(deepCopy(stored));
  delete f.tab;
  delete f.period;
  var empty = canonicalJson(f) === canonicalJson({ budgets: {}, goal: defaultFinanceGoal() });
  return empty ? undefined : f;
}
function carryFinanceView(current, restored) {
  if (!isPlainObject(current) || !isPlainObject(restored)) return undefined;
  restored.tab = current.tab;
  restored.period = current.period;
  return restored;
}
registerViewOnlyPart(['settings', 'finance'], financeDataPart, carryFinanceView);

// Day-key bounds [from, to) of a period, for today and the financial-month start.
// The bounds hold until the next local midnight.
var financeRangeCache = { key: '', range: null, until: 0 };
function financePeriodRange(period, startDay) {
  var cacheKey = period + '|' + startDay;
  var stamp = Date.now();
  if (financeRangeCache.key === cacheKey && stamp < financeRangeCache.until && stamp >= financeRangeCache.since) return financeRangeCache.range;
  var now = new Date(stamp);
  var y = now.getFullYear(), m = now.getMonth(), range;
  if (period === 'year') {
    range = { from: iso(localDate(y, 0, 1)), to: iso(localDate(y + 1, 0, 1)) };
  } else if (period === 'month') {
    var start = localDate(y, m, startDay);
    if (now < start) start = localDate(y, m - 1, startDay);
    range = { from: iso(start), to: iso(localDate(start.getFullYear(), start.getMonth() + 1, startDay)) };
  } else {
    var monday = localDate(y, m, now.getDate() - ((now.getDay() + 6) % 7));
    range = { from: iso(monday), to: iso(localDate(monday.getFullYear(), monday.getMonth(), monday.getDate() + 7)) };
  }
  financeRangeCache = { key: cacheKey, range: range, since: localDate(y, m, now.getDate()).getTime(), until: localDate(y, m, now.getDate() + 1).getTime() };
  return range;
}
function financeInPeriodV127(item, period) {
  if (period === 'all') return true;
  var due = item && item.due;
  if (!validDate(due)) return false;
  var kind = period === 'year' || period === 'month' ? period : 'week';
  var range = financePeriodRange(kind, kind === 'month' ? financePreferencesV127().financeStart : 1);
  return due >= range.from && due < range.to;
}
function financePeriodCaption(period) {
  var found = FINANCE_PERIODS.find(function (p) { return p.id === period; });
  return found ? found.caption : 'Этот месяц';
}

