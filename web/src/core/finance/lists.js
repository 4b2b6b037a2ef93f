/* ---- lists ---- */

function moneyList() { return state && Array.isArray(state.money) ? state.money : []; }
function moneyById(id) { return moneyList().find(function (m) { return m && asText(m.id) === asText(id); }); }
function moneyDue(item) { return asText(item && item.due); }
// Newest first (or oldest first for the plan); an empty date is the smallest; ties keep order.
function sortMoneyByDate(items, ascending) {
  return items.slice().sort(function (a, b) {
    var x = moneyDue(a), y = moneyDue(b);
    if (x === y) return 0;
    return (x < y) === !!ascending ? -1 : 1;
  });
}
function financePeriodItems(period) {
  return moneyList().filter(function (item) { return financeInPeriodV127(item, period); });
}
function moneyCategoryName(item) { return asText(item && item.category).trim() || FINANCE_NO_CATEGORY; }

// Completed expenses of the items by category, largest first (ties keep first appearance).
function financeCategoriesV127(items) {
  var sums = new Map();
  items.forEach(function (item) {
    if (!isCompleted(item) || moneyType(item) !== MONEY_EXPENSE) return;
    var name = moneyCategoryName(item);
    sums.set(name, (sums.get(name) || 0n) + itemMinor(item));
  });
  var groups = Array.from(sums, function (entry) { return { name: entry[0], minor: entry[1] }; });
  var totalMinor = groups.reduce(function (sum, g) { return sum + g.minor; }, 0n);
  groups.sort(function (a, b) { return a.minor === b.minor ? 0 : a.minor < b.minor ? 1 : -1; });
  var total = totalMinor || 1n;
  return groups.slice(0, 6).map(function (g) {
    return { name: g.name, minor: g.minor, sum: minorNumber(g.minor), share: percentOf(g.minor, total) };
  });
}

function budgetLimit(budgets, name) {
  if (!hasOwn(budgets, name)) return 0;
  var n = Number(budgets[name]);
  return isFinite(n) ? Math.abs(n) : 0;
}
// Budget names are free text: an own property, never the prototype, even for "__proto__".
function setBudget(budgets, name, limit) {
  Object.defineProperty(budgets, name, { value: limit, writable: true, enumerable: true, configurable: true });
}
/* An object lists number-like keys ("2025") before all others, so the order in which budgets were
   made is kept beside them in `budgetOrder`. Budgets it does not name (older documents) follow in
   the object's own order. */
function budgetNames(budgets) {
  var order = financeConfigV127().budgetOrder;
  var names = [];
  (Array.isArray(order) ? order : []).forEach(function (name) {
    var key = asText(name);
    if (hasOwn(budgets, key) && names.indexOf(key) < 0) names.push(key);
  });
  Object.keys(budgets).forEach(function (name) { if (names.indexOf(name) < 0) names.push(name); });
  return names;
}
// The order after saving `name`, which replaces `original` in place when it was renamed.
function nextBudgetOrder(budgets, original, name) {
  var names = budgetNames(budgets);
  if (original && original !== name && names.indexOf(original) >= 0) {
    names = names.filter(function (key) { return key !== name; });
    names.splice(names.indexOf(original), 1, name);
  } else if (names.indexOf(name) < 0) names.push(name);
  return names;
}
// Budgets whose remainder (or overspending) of last month moves into this month's limit.
function budgetCarries(name) {
  var carry = financeConfigV127().budgetCarry;
  return isPlainObject(carry) && hasOwn(carry, name) && carry[name] === true;
}
function setBudgetCarry(name, on) {
  var cfg = financeConfigV127();
  if (!isPlainObject(cfg.budgetCarry)) cfg.budgetCarry = {};
  if (on) Object.defineProperty(cfg.budgetCarry, name, { value: true, writable: true, enumerable: true, configurable: true });
  else delete cfg.budgetCarry[name];
  if (!Object.keys(cfg.budgetCarry).length) delete cfg.budgetCarry;
}
// Completed expenses per category in a calendar month ("YYYY-MM"), in order of first appearance.
function monthSpending(month) {
  var spent = new Map();
  moneyList().forEach(function (item) {
    var due = moneyDue(item);
    if (!isCompleted(item) || moneyType(item) !== MONEY_EXPENSE || !validDate(due) || due.slice(0, 7) !== month) return;
    var name = moneyCategoryName(item);
    spent.set(name, (spent.get(name) || 0n) + itemMinor(item));
  });
  return spent;
}
// Rows of the budgets panel for the current calendar month.
function financeBudgetRowsV127() {
  var budgets = financeConfigV127().budgets;
  var now = new Date();
  var spent = monthSpending(ym(now));
  var lastSpent = null;
  var names = budgetNames(budgets);
  spent.forEach(function (sum, name) { if (!hasOwn(budgets, name)) names.push(name); });
  return names.map(function (name) {
    var spentMinor = spent.get(name) || 0n;
    var baseMinor = amountMinor(budgetLimit(budgets, name));
    // What last month left over (or overspent) against the same limit, in exact hundredths.
    var carryMinor = 0n;
    var carries = baseMinor > 0n && budgetCarries(name);
    if (carries) {
      if (!lastSpent) lastSpent = monthSpending(ym(localDate(now.getFullYear(), now.getMonth() - 1, 1)));
      carryMinor = baseMinor - (lastSpent.get(name) || 0n);
    }
    var limitMinor = baseMinor + carryMinor;
    if (carries && limitMinor <= 0n) limitMinor = 0n;
    var over = (baseMinor > 0n && spentMinor > limitMinor) && (limitMinor > 0n || carries);
    return {
      name: name,
      spentMinor: spentMinor,
      baseMinor: baseMinor,
      carries: carries,
      carryMinor: carryMinor,
      limitMinor: limitMinor,
      leftMinor: over ? 0n : limitMinor - spentMinor,
      overMinor: over ? spentMinor - limitMinor : 0n,
      over: over,
      width: limitMinor > 0n ? Math.min(100, percentOf(spentMinor, limitMinor)) : over ? 100 : 0
    };
  });
}
function financeGoalProgressV127() {
  var goal = financeConfigV127().goal;
  var target = Math.max(0, Number(goal.target) || 0);
  var current = Math.max(0, Number(goal.current) || 0);
  var targetMinor = amountMinor(target), currentMinor = amountMinor(current);
  var p = targetMinor > 0n ? Math.min(100, percentOf(currentMinor, targetMinor)) : 0;
  return { title: asText(goal.title).trim(), targetMinor: targetMinor, currentMinor: currentMinor, percent: p };
}

