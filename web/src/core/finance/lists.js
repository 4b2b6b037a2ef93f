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
// Rows of the budgets panel for the current calendar month.
function financeBudgetRowsV127() {
  var budgets = financeConfigV127().budgets;
  var month = ym(new Date());
  var spent = new Map();
  var order = [];
  moneyList().forEach(function (item) {
    var due = moneyDue(item);
    if (!isCompleted(item) || moneyType(item) !== MONEY_EXPENSE || !validDate(due) || due.slice(0, 7) !== month) return;
    var name = moneyCategoryName(item);
    if (!spent.has(name)) { spent.set(name, 0n); order.push(name); }
    spent.set(name, spent.get(name) + itemMinor(item));
  });
  var names = budgetNames(budgets);
  order.forEach(function (name) { if (!hasOwn(budgets, name)) names.push(name); });
  return names.map(function (name) {
    var spentMinor = spent.get(name) || 0n;
    var limitMinor = amountMinor(budgetLimit(budgets, name));
    var over = limitMinor > 0n && spentMinor > limitMinor;
    return {
      name: name,
      spentMinor: spentMinor,
      limitMinor: limitMinor,
      leftMinor: over ? 0n : limitMinor - spentMinor,
      overMinor: over ? spentMinor - limitMinor : 0n,
      over: over,
      width: limitMinor > 0n ? Math.min(100, percentOf(spentMinor, limitMinor)) : 0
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

