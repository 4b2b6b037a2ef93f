/* ===================================================================================== */
/* 12e. Finance: operations, plan, budgets, savings goal and periods                     */
/* ===================================================================================== */

/* The view `work`. Money lives in `state.money` and `state.settings.finance`; the money
   format, the financial month and the privacy blur follow the interface preferences, read
   from browser storage until the settings centre owns them. Sums are added in hundredths so
   long lists add up exactly. */

var MONEY_INCOME = 'Доход';
var MONEY_EXPENSE = 'Расход';
var FINANCE_TABS = [
  { id: 'overview', label: 'Обзор' }, { id: 'operations', label: 'Операции' }, { id: 'plan', label: 'План' },
  { id: 'budgets', label: 'Бюджеты' }, { id: 'goal', label: 'Цель' }
];
var FINANCE_PERIODS = [
  { id: 'week', label: 'Неделя', caption: 'Эта неделя' }, { id: 'month', label: 'Месяц', caption: 'Этот месяц' },
  { id: 'year', label: 'Год', caption: 'Этот год' }, { id: 'all', label: 'Всё время', caption: 'Всё время' }
];
var FINANCE_CURRENCY_SIGNS = { RUB: '₽', USD: '$', EUR: '€', KZT: '₸', BYN: 'Br' };
var FINANCE_CATEGORY_SUGGESTIONS = ['Работа', 'Фриланс', 'Еда', 'Транспорт', 'Подписки', 'Развлечения'];
var FINANCE_GOAL_DEFAULT_TITLE = 'Финансовая подушка';
var FINANCE_NO_CATEGORY = 'Без категории';
var MINUS_SIGN = '\u2212';

/* ---- preferences ---- */

var FINANCE_PREFERENCE_KEYS = ['quorvelPreferencesV129', 'quorvelPreferencesV128'];
var financePrefsCache = { raw: null, value: null };
// While one view is drawn the preferences cannot change: read them once, not once per item.
var financePrefsPinned = null;
function withPinnedPreferences(draw) {
  var outer = financePrefsPinned;
  financePrefsPinned = financePreferencesV127();
  try { return draw(); } finally { financePrefsPinned = outer; }
}
function storedPreferencesText() {
  try {
    var storage = window.localStorage;
    for (var i = 0; i < FINANCE_PREFERENCE_KEYS.length; i++) {
      var text = storage.getItem(FINANCE_PREFERENCE_KEYS[i]);
      if (text !== null) return text;
    }
  } catch (error) { /* storage blocked: defaults */ }
  return '';
}
function readFinancePreferences(source) {
  var p = isPlainObject(source) ? source : {};
  var start = Math.round(Number(p.financeStart));
  var currency = typeof p.currency === 'string' && p.currency.trim() ? p.currency.trim() : 'RUB';
  return {
    currency: currency,
    decimals: p.decimals === true,
    financeStart: isFinite(start) ? clamp(start, 1, 28) : 1,
    hideMoney: p.hideMoney === true,
    confirmDelete: p.confirmDelete !== false
  };
}
// The four display preferences (and the delete confirmation), with their defaults. Read on
// every formatted amount, so the parsed text is cached until it changes.
function financePreferencesV127() {
  if (financePrefsPinned) return financePrefsPinned;
  if (typeof window.quorvelPreferencesV129 === 'function') {
    try { return readFinancePreferences(window.quorvelPreferencesV129()); } catch (error) { /* fall back to storage */ }
  }
  var raw = storedPreferencesText();
  if (financePrefsCache.value && financePrefsCache.raw === raw) return financePrefsCache.value;
  var parsed = null;
  try { parsed = raw ? JSON.parse(raw) : null; } catch (error) { parsed = null; }
  financePrefsCache = { raw: raw, value: readFinancePreferences(parsed) };
  return financePrefsCache.value;
}

/* ---- money format and typed amounts ---- */

function financeLanguage() {
  try {
    var i18n = window.quorvelI18n;
    if (i18n && typeof i18n.getLanguage === 'function') return i18n.getLanguage() === 'en' ? 'en' : 'ru';
  } catch (error) { /* the localisation module is optional */ }
  return /^en\b/i.test(asText(document.documentElement && document.documentElement.lang)) ? 'en' : 'ru';
}
function financeCurrencySign(code) {
  var key = asText(code);
  return hasOwn(FINANCE_CURRENCY_SIGNS, key) ? FINANCE_CURRENCY_SIGNS[key] : key;
}
var financeNumberFormats = {};
function financeNumberFormat(locale, digits) {
  var key = locale + ':' + digits;
  if (!financeNumberFormats[key]) financeNumberFormats[key] = new Intl.NumberFormat(locale, { minimumFractionDigits: digits, maximumFractionDigits: digits });
  return financeNumberFormats[key];
}
function financeLocale() { return financeLanguage() === 'en' ? 'en-US' : 'ru-RU'; }
function financeRubV127(value) {
  var n = Number(value);
  if (!isFinite(n)) n = 0;
  var minor = amountMinor(n);
  return moneyText(n < 0 ? -minor : minor);
}
// Hundredths (BigInt) in the money format. The locale formats the exact decimal text, so no
// amount is ever rounded twice or through a binary fraction.
function moneyText(minor) {
  var prefs = financePreferencesV127();
  var digits = prefs.decimals ? 2 : 0;
  var negative = minor < 0n;
  var size = negative ? -minor : minor;
  // A value that rounds to zero would otherwise print as "-0".
  if (size < (digits ? 1n : 50n)) negative = false;
  var text = (negative ? '-' : '') + minorDecimalText(size);
  return financeNumberFormat(financeLocale(), digits).format(text) + ' ' + financeCurrencySign(prefs.currency);
}
function minorDecimalText(minor) { return (minor / 100n) + '.' + String(minor % 100n).padStart(2, '0'); }

/* Typed amounts. Russian: spaces group thousands and one comma or point is the decimal mark.
   English: commas group thousands in threes and the point is the decimal mark; a lone comma
   with one or two digits after it can only be a decimal mark too. In both, a lone separator
   followed by exactly three digits ("1,005", "1.500") could be either and is refused, as are
   more than two decimals and anything above MONEY_MAX_MINOR. */
var MONEY_MAX_MINOR = 99999999999999n; // 999 999 999 999,99: fifteen digits, exact as a stored number
var MONEY_LONE_SEPARATOR = /^(\d*)[.,](\d*)$/;
var MONEY_GROUPED_EN = /^(\d{1,3}(?:,\d{3})+)(?:\.(\d*))?$/;
function parseMoneyInput(text) {
  var compact = asText(text).replace(/\s+/g, '');
  if (!compact) return 0;
  var body = compact.replace(/^[+\-\u2212]/, '');
  var whole, fraction = '';
  var lone = MONEY_LONE_SEPARATOR.exec(body);
  var grouped = financeLanguage() === 'en' ? MONEY_GROUPED_EN.exec(body) : null;
  if (/^\d+$/.test(body)) whole = body;
  else if (lone) {
    if ((!lone[1] && !lone[2]) || lone[2].length === 3) return NaN;
    whole = lone[1] || '0';
    fraction = lone[2];
  } else if (grouped) {
    whole = grouped[1].replace(/,/g, '');
    fraction = grouped[2] || '';
  } else return NaN;
  if (fraction.length > 2) return NaN;
  var minor = BigInt(whole + (fraction + '00').slice(0, 2));
  return minor > MONEY_MAX_MINOR ? NaN : Number(minor) / 100;
}

/* ---- amounts in hundredths ---- */

// A stored amount in hundredths (BigInt): its decimal text rounded half away from zero once, so
// an older document's 1.005 reads as 1.01 on the row, in every sum and in the export alike, and
// amounts of any size add up exactly. The stored value itself is left as it is.
function amountMinor(value) {
  var n = Math.abs(Number(value));
  if (!isFinite(n) || n === 0) return 0n;
  // Whole hundredths (every amount typed since the input rules) need no decimal text.
  var scaled = Math.round(n * 100);
  if (scaled <= Number.MAX_SAFE_INTEGER && Math.abs(n * 100 - scaled) < 1e-6) return BigInt(scaled);
  var m = /^(\d+)(?:\.(\d+))?(?:e([+-]\d+))?$/.exec(String(n));
  if (!m) return 0n;
  var digits = m[1] + (m[2] || '');
  var point = m[1].length + Number(m[3] || 0);
  if (point < 0) { digits = '0'.repeat(-point) + digits; point = 0; }
  if (point > digits.length) digits += '0'.repeat(point - digits.length);
  var fraction = digits.slice(point);
  var minor = BigInt((digits.slice(0, point) || '0') + (fraction + '00').slice(0, 2));
  return fraction.charAt(2) >= '5' ? minor + 1n : minor;
}
function itemMinor(item) { return amountMinor(moneyAmount(item)); }
function minorNumber(minor) { return Number(minor) / 100; }
function moneyType(item) { return item && item.type === MONEY_EXPENSE ? MONEY_EXPENSE : MONEY_INCOME; }
function isCompleted(item) { return !!item && item.status !== 'planned'; }

// Only completed items count; sums in hundredths.
function financeTotals(items) {
  var income = 0n, expense = 0n, count = 0;
  (items || []).forEach(function (item) {
    if (!isCompleted(item)) return;
    count++;
    if (moneyType(item) === MONEY_EXPENSE) expense += itemMinor(item);
    else income += itemMinor(item);
  });
  return { income: income, expense: expense, balance: income - expense, count: count };
}
// The summary in currency units.
function financeSummaryV127(items) {
  var t = financeTotals(items);
  return { income: minorNumber(t.income), expense: minorNumber(t.expense), balance: minorNumber(t.balance), count: t.count };
}
// Expense as a share of income: "—" when there is spending but no income to compare with.
function expenseShareText(totals) {
  if (totals.income === 0n) return totals.expense === 0n ? '0%' : '—';
  return percentOf(totals.expense, totals.income) + '%';
}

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

/* ---- markup ---- */

var financePlural = { rules: null };
// Always the Russian forms by Russian rules; the English comes from the localisation module.
function completedOperationsText(count) {
  if (!financePlural.rules) financePlural.rules = new Intl.PluralRules('ru-RU');
  var forms = { one: 'завершённая операция', few: 'завершённые операции', many: 'завершённых операций', other: 'завершённой операции' };
  return count + ' ' + (forms[financePlural.rules.select(count)] || forms.many);
}
function userText(text) { return '<span translate="no">' + escapeHtml(text) + '</span>'; }
function categoryHtml(name) { return name === FINANCE_NO_CATEGORY ? escapeHtml(name) : userText(name); }
function financeHeadHtml(kicker, title, extra) {
  return '<div class="card-head finance-head-v127"><div><span class="finance-kicker-v127">' + escapeHtml(kicker) + '</span>' +
    '<h2>' + escapeHtml(title) + '</h2></div>' + (extra || '') + '</div>';
}

function financeRowHtml(item) {
  var expense = moneyType(item) === MONEY_EXPENSE;
  var planned = !isCompleted(item);
  var id = escapeAttr(item.id);
  var due = moneyDue(item);
  var meta = categoryHtml(moneyCategoryName(item)) + (due ? ' • ' + escapeHtml(formatDateShort(due)) : '');
  return '<div class="finance-row-v127 ' + (expense ? 'expense' : 'income') + (planned ? ' planned' : '') + '" data-money-id="' + id + '">' +
    '<span class="finance-row-icon-v127" aria-hidden="true">' + (expense ? '↘' : '↗') + '</span>' +
    '<div class="finance-row-main-v127"><b translate="no">' + escapeHtml(item.title) + '</b><small>' + meta + '</small>' +
    (item.note ? '<small class="finance-row-note-v127" translate="no">' + escapeHtml(item.note) + '</small>' : '') + '</div>' +
    (planned ? '<span class="finance-tag-v127">Запланировано</span>' : '') +
    '<b class="finance-amount-v127">' + (expense ? '-' : '+') + escapeHtml(financeRubV127(moneyAmount(item))) + '</b>' +
    '<div class="finance-row-actions-v127">' +
    (planned ? '<button type="button" class="icon-btn" data-fin-complete="' + id + '" title="Отметить выполненной" aria-label="Отметить выполненной">✓</button>' : '') +
    '<button type="button" class="icon-btn" data-money-edit="' + id + '" title="Изменить" aria-label="Изменить">✎</button>' +
    '<button type="button" class="icon-btn" data-money-delete="' + id + '" title="Удалить" aria-label="Удалить">×</button>' +
    '</div></div>';
}
/* Long lists: the first rows are drawn with the view and the rest follow in batches right after,
   each in a task of its own, so a tab with hundreds of operations appears at once and the page
   keeps answering. A batch goes where its placeholder stands; a redraw drops the placeholders,
   and with them whatever of the old list was still to come. */
var FINANCE_FIRST_ROWS = 60;
var FINANCE_ROW_BATCH = 60;
var financeRowsLater = { next: 0, lists: {}, timer: null };
function financeRowsHtml(items, emptyText) {
  if (!items.length) return '<div class="empty mini-empty">' + escapeHtml(emptyText) + '</div>';
  if (items.length <= FINANCE_FIRST_ROWS) return items.map(financeRowHtml).join('');
  var key = String(++financeRowsLater.next);
  financeRowsLater.lists[key] = items.slice(FINANCE_FIRST_ROWS);
  return items.slice(0, FINANCE_FIRST_ROWS).map(financeRowHtml).join('') + '<div class="finance-rows-later-v127" data-fin-later="' + key + '" hidden></div>';
}
function scheduleFinanceRows() {
  if (financeRowsLater.timer === null) financeRowsLater.timer = setTimeout(drawFinanceRowsLater, 0);
}
function drawFinanceRowsLater() {
  financeRowsLater.timer = null;
  var mark = document.querySelector('[data-fin-later]');
  var lists = financeRowsLater.lists;
  if (!mark) { financeRowsLater.lists = {}; return; }
  var key = mark.getAttribute('data-fin-later');
  var rest = lists[key] || [];
  withPinnedPreferences(function () { mark.insertAdjacentHTML('beforebegin', rest.slice(0, FINANCE_ROW_BATCH).map(financeRowHtml).join('')); });
  if (rest.length > FINANCE_ROW_BATCH) lists[key] = rest.slice(FINANCE_ROW_BATCH);
  else { delete lists[key]; mark.parentNode.removeChild(mark); }
  // Lists whose placeholder a redraw removed are forgotten.
  Object.keys(lists).forEach(function (k) { if (!document.querySelector('[data-fin-later="' + k + '"]')) delete lists[k]; });
  if (document.querySelector('[data-fin-later]')) scheduleFinanceRows();
}
// The operations panel's list under the search text and type filter.
function filterOperations(items, query, type) {
  var q = asText(query).trim().toLowerCase();
  return items.filter(function (item) {
    if (type && type !== 'all' && moneyType(item) !== type) return false;
    if (!q) return true;
    return (asText(item.title) + ' ' + asText(item.category) + ' ' + asText(item.note)).toLowerCase().indexOf(q) >= 0;
  });
}

// While amounts are hidden, a figure takes keyboard focus so that focus can reveal it as hover does.
function revealFocusAttr() { return financePreferencesV127().hideMoney ? ' tabindex="0"' : ''; }
function financeKpisHtml(totals, period) {
  var positive = totals.balance >= 0n;
  var card = function (kind, caption, value, note) {
    return '<article class="card finance-kpi-v127 ' + kind + '"><span>' + escapeHtml(caption) + '</span>' +
      '<b class="finance-kpi-value-v127" style="--finance-chars:' + Math.max(10, value.length) + '"' + revealFocusAttr() + '>' + escapeHtml(value) + '</b>' +
      '<small>' + escapeHtml(note) + '</small></article>';
  };
  return '<section class="finance-kpis-v127">' +
    card('income', 'Доходы · ' + financePeriodCaption(period), '+' + moneyText(totals.income), completedOperationsText(totals.count)) +
    card('expense', 'Расходы', MINUS_SIGN + moneyText(totals.expense), expenseShareText(totals) + ' от доходов') +
    card(positive ? 'balance' : 'expense', 'Баланс', (positive ? '+' : MINUS_SIGN) + moneyText(positive ? totals.balance : -totals.balance),
      positive ? 'Положительный результат' : 'Расходы выше доходов') +
    card('free', 'Свободные деньги', moneyText(positive ? totals.balance : 0n), 'После учтённых расходов') +
    '</section>';
}
function operationsPanelHtml() {
  var typeOptions = [['all', 'Все типы'], [MONEY_INCOME, 'Доход'], [MONEY_EXPENSE, 'Расход']].map(function (o) {
    return '<option value="' + escapeAttr(o[0]) + '">' + escapeHtml(o[1]) + '</option>';
  }).join('');
  return '<section class="card finance-panel-v127 finance-operations-v127">' +
    financeHeadHtml('История', 'Операции', '<button type="button" class="ghost" id="financeExportV127">Экспорт CSV</button>') +
    '<div class="finance-filters-v127">' +
    '<input type="search" id="financeSearchV127" placeholder="Поиск" aria-label="Поиск" autocomplete="off">' +
    '<select id="financeTypeV127" aria-label="Тип операции">' + typeOptions + '</select></div>' +
    '<div class="finance-rows-v127" id="financeRowsV127"></div></section>';
}
function categoriesPanelHtml(items) {
  var groups = financeCategoriesV127(items);
  var rows = groups.map(function (g) {
    return '<div class="finance-cat-v127"><div class="finance-cat-line-v127"><b>' + categoryHtml(g.name) + '</b>' +
      '<span class="finance-cat-figures-v127"' + revealFocusAttr() + '><small>' + g.share + '% расходов</small> <b>' + escapeHtml(moneyText(g.minor)) + '</b></span></div>' +
      '<div class="progress-line"><i style="width:' + g.share + '%"></i></div></div>';
  }).join('');
  return '<section class="card finance-panel-v127">' + financeHeadHtml('Структура расходов', 'Категории') +
    '<div class="finance-categories-v127">' + (rows || '<div class="empty mini-empty">Пока нет данных за выбранный период.</div>') + '</div></section>';
}
function forecastCardHtml(items) {
  var incomeMinor = 0n, expenseMinor = 0n, count = 0;
  items.forEach(function (item) {
    if (isCompleted(item)) return;
    count++;
    if (moneyType(item) === MONEY_EXPENSE) expenseMinor += itemMinor(item);
    else incomeMinor += itemMinor(item);
  });
  return '<section class="card finance-panel-v127 finance-forecast-v127"><span class="finance-kicker-v127">Ближайшие операции</span>' +
    '<b class="finance-forecast-count-v127">' + count + '</b>' +
    '<p>Ожидается: +' + escapeHtml(moneyText(incomeMinor)) + '<br>Запланировано: ' + MINUS_SIGN +
    escapeHtml(moneyText(expenseMinor)) + '</p>' +
    '<button type="button" class="ghost" data-fin-tab="plan">Открыть план</button></section>';
}
function planHtml() {
  var today = todayKey();
  var planned = sortMoneyByDate(moneyList().filter(function (item) { return !isCompleted(item); }), true);
  var overdue = planned.filter(function (item) { return moneyDue(item) !== '' && moneyDue(item) < today; });
  var upcoming = planned.filter(function (item) { return moneyDue(item) === '' || moneyDue(item) >= today; });
  var panel = function (kicker, title, list, badge, empty) {
    return '<section class="card finance-panel-v127">' +
      financeHeadHtml(kicker, title, '<span class="pill ' + badge + '">' + list.length + '</span>') +
      '<div class="finance-rows-v127">' + financeRowsHtml(list, empty) + '</div></section>';
  };
  return '<div class="finance-plan-v127">' +
    panel('Требуют внимания', 'Просрочено', overdue, 'red', 'Просроченных операций нет — отлично.') +
    panel('Прогноз', 'Предстоящие платежи', upcoming, 'neutral', 'Добавьте будущий доход или платёж.') + '</div>';
}
function budgetsHtml() {
  var rows = financeBudgetRowsV127().map(function (row) {
    var limited = row.limitMinor > 0n;
    return '<button type="button" class="finance-budget-v127' + (row.over ? ' over' : '') + '" data-budget-edit="' + escapeAttr(row.name) + '">' +
      '<span class="finance-budget-line-v127"><b>' + categoryHtml(row.name) + '</b>' +
      '<span>' + (!limited ? 'Задать лимит' : row.over ? 'перерасход ' + escapeHtml(moneyText(row.overMinor))
        : escapeHtml(moneyText(row.leftMinor)) + ' осталось') + '</span></span>' +
      '<small>' + (limited ? escapeHtml(moneyText(row.spentMinor) + ' из ' + moneyText(row.limitMinor))
        : 'Потрачено ' + escapeHtml(moneyText(row.spentMinor)) + ' • лимит не задан') + '</small>' +
      '<span class="progress-line"><i style="width:' + row.width + '%"></i></span></button>';
  }).join('');
  return '<section class="card finance-panel-v127 finance-budgets-v127">' +
    financeHeadHtml('Контроль без давления', 'Бюджеты месяца', '<button type="button" class="ghost" id="addBudgetV127">+ Лимит</button>') +
    '<div class="finance-budget-grid-v127">' + (rows || '<div class="empty mini-empty">Создайте первый лимит — например, на еду или развлечения.</div>') + '</div></section>';
}
function goalCardHtml() {
  var g = financeGoalProgressV127();
  var amounts = g.targetMinor > 0n ? escapeHtml(moneyText(g.currentMinor) + ' из ' + moneyText(g.targetMinor))
    : 'Укажите сумму и начните формировать накопления.';
  return '<section class="card finance-goal-v127"><div class="finance-goal-copy-v127"><span class="finance-kicker-v127">Накопления</span>' +
    '<h2>' + (g.title ? userText(g.title) : 'Финансовая цель') + '</h2><p>' + amounts + '</p>' +
    '<div class="progress-line"><i style="width:' + g.percent + '%"></i></div><small>' + g.percent + '% выполнено</small></div>' +
    '<div class="finance-goal-ring-v127" style="--goal:' + (g.percent * 3.6) + 'deg" role="img" aria-label="' + g.percent + '%"><b>' + g.percent + '%</b></div>' +
    '<button type="button" class="primary" id="editFinanceGoalV127">Настроить цель</button></section>';
}
function financeBarHtml(attribute, items, active, label) {
  return '<div class="finance-bar-v127" role="group" aria-label="' + escapeAttr(label) + '">' + items.map(function (item) {
    var on = item.id === active;
    return '<button type="button" ' + attribute + '="' + item.id + '" class="' + (on ? 'active' : '') + '" aria-pressed="' + on + '">' + escapeHtml(item.label) + '</button>';
  }).join('') + '</div>';
}

/* ---- the view ---- */

// What the operations panel lists in the current render; the search re-filters it.
var financeViewV127 = { operations: [] };

function renderWork() { withPinnedPreferences(drawWork); }
function drawWork() {
  var box = $('#view');
  if (!box || !state) return;
  var cfg = financeConfigV127();
  var prefs = financePreferencesV127();
  document.body.classList.toggle('qv-hide-money-v129', prefs.hideMoney);
  var tab = cfg.tab, period = cfg.period;
  var items = financePeriodItems(period);
  var sorted = sortMoneyByDate(items, false);
  financeViewV127.operations = [];
  var empty = !moneyList().length && tab === 'overview';
  var content;
  if (empty) {
    content = guidedEmptyV154({ icon: '💰', title: 'Добавьте первую операцию',
      text: 'Начните с дохода или расхода — баланс, категории и история рассчитаются автоматически.',
      primary: 'Добавить доход', action: 'income', secondary: 'Расход можно добавить кнопкой вверху' });
  } else if (tab === 'overview') {
    financeViewV127.operations = sorted;
    content = '<div class="finance-overview-v127">' + operationsPanelHtml() +
      '<div class="finance-side-v127">' + categoriesPanelHtml(items) + forecastCardHtml(items) + '</div></div>';
  } else if (tab === 'operations') {
    financeViewV127.operations = sorted;
    content = operationsPanelHtml();
  } else if (tab === 'plan') {
    content = planHtml();
  } else if (tab === 'budgets') {
    content = budgetsHtml();
  } else {
    content = goalCardHtml();
  }
  box.innerHTML = '<div class="finance-v127">' +
    '<section class="card finance-hero-v127"><div><span class="finance-kicker-v127">Личный финансовый центр</span>' +
    '<p>Деньги под контролем — без сложной бухгалтерии.</p></div><div class="finance-hero-actions-v127">' +
    '<button type="button" class="primary" id="addIncomeV127">↗ Добавить доход</button>' +
    '<button type="button" class="ghost" id="addExpenseV127">↘ Добавить расход</button></div></section>' +
    '<div class="finance-command-v127">' + financeBarHtml('data-fin-tab', FINANCE_TABS, tab, 'Разделы') +
    financeBarHtml('data-fin-period', FINANCE_PERIODS, period, 'Период') + '</div>' +
    (empty ? '' : financeKpisHtml(financeTotals(items), period)) + content + '</div>';
  renderFinanceRows();
  bindWork(box.firstChild);
  scheduleFinanceRows();
}
function renderFinanceRows() { withPinnedPreferences(drawFinanceRows); }
function drawFinanceRows() {
  var list = $('#financeRowsV127');
  if (!list) return;
  var search = $('#financeSearchV127'), type = $('#financeTypeV127');
  var query = search ? search.value : '', kind = type ? type.value : 'all';
  var base = financeViewV127.operations;
  var shown = filterOperations(base, query, kind);
  var filtered = asText(query).trim() !== '' || kind !== 'all';
  list.innerHTML = financeRowsHtml(shown, base.length && filtered ? 'Ничего не найдено.' : 'Здесь появятся доходы и расходы.');
  scheduleFinanceRows();
}
function bindWork(root) {
  if (!root) return;
  root.addEventListener('click', onWorkClick);
  var search = $('#financeSearchV127', root), type = $('#financeTypeV127', root);
  if (search) search.addEventListener('input', renderFinanceRows);
  if (type) type.addEventListener('change', renderFinanceRows);
}
// One delegated handler for the whole view, so rows drawn by the search need no binding.
function onWorkClick(event) {
  var target = event.target && event.target.closest ? event.target.closest('button') : null;
  if (!target) return;
  var data = target.dataset;
  if (target.id === 'addIncomeV127') openMoneyModalV127(null, MONEY_INCOME);
  else if (target.id === 'addExpenseV127') openMoneyModalV127(null, MONEY_EXPENSE);
  else if (target.id === 'addBudgetV127') openBudgetModalV127('');
  else if (target.id === 'editFinanceGoalV127') openFinanceGoalModalV127();
  else if (target.id === 'financeExportV127') exportFinanceCsvV127();
  else if (data.finTab !== undefined) chooseFinanceView('tab', data.finTab);
  else if (data.finPeriod !== undefined) chooseFinanceView('period', data.finPeriod);
  else if (data.finComplete !== undefined) completeMoneyItem(data.finComplete);
  else if (data.moneyEdit !== undefined) openMoneyModalV127(data.moneyEdit);
  else if (data.moneyDelete !== undefined) deleteMoneyItem(data.moneyDelete);
  else if (data.budgetEdit !== undefined) openBudgetModalV127(data.budgetEdit);
}
function chooseFinanceView(key, value) {
  var cfg = financeConfigV127();
  if (cfg[key] === value) return;
  cfg[key] = value;
  render();
  saveNow('finance-view');
  var again = $('[data-fin-' + key + '=' + cssString(value) + ']');
  if (again) again.focus();
}

/* ---- changes ---- */

function completeMoneyItem(id) {
  var item = moneyById(id);
  if (!item) return;
  item.status = 'completed';
  item.due = todayKey();
  saveImmediately('money-complete');
  render();
  showToast('Операция выполнена');
}
function deleteMoneyItem(id) {
  var item = moneyById(id);
  if (!item) return;
  var remove = function () {
    if (!state) return;
    state.money = moneyList().filter(function (m) { return !m || asText(m.id) !== asText(id); });
    render();
    saveImmediately('money-delete');
    showToast('Операция удалена');
  };
  if (!financePreferencesV127().confirmDelete) { remove(); return; }
  askConfirm({ title: 'Удалить операцию?', message: 'Точно удалить операцию «' + asText(item.title) + '»?', okText: 'Удалить', danger: true, onOk: remove });
}

/* ---- dialogs ---- */

function openFinanceDialog(title, submitText, bodyHtml, onSubmit, focusId) {
  var modal = $('#modal'), form = $('#modalForm');
  if (!modal || !form || !state) return false;
  MODAL_VARIANT_CLASSES.forEach(function (c) { modal.classList.remove(c); });
  $('#modalTitle').textContent = title;
  $('#modalBody').innerHTML = bodyHtml;
  var submit = $('#modalSubmit');
  submit.textContent = submitText;
  submit.className = 'primary';
  $('#modalCancel').textContent = 'Отмена';
  // The toasts are the validation: a refused dialog stays open with what was typed.
  form.onsubmit = function (event) {
    if (event) event.preventDefault();
    onSubmit();
  };
  openModalDialog();
  var field = document.getElementById(focusId);
  if (field) field.focus();
  return true;
}
function fieldValue(id) { var el = document.getElementById(id); return el ? el.value : ''; }
function moneyField(id, label, value, placeholder) {
  return '<div class="field"><label for="' + id + '">' + escapeHtml(label) + '</label>' +
    '<input id="' + id + '" inputmode="decimal" autocomplete="off" placeholder="' + escapeAttr(placeholder) + '" value="' + escapeAttr(value) + '"></div>';
}
// An amount as the user would type it back: the interface's decimal mark, no grouping.
function moneyInputText(value) {
  var n = Number(value);
  if (!isFinite(n) || n === 0) return '';
  var minor = amountMinor(n);
  var cents = minor % 100n;
  var text = String(minor / 100n) + (cents ? '.' + String(cents).padStart(2, '0').replace(/0$/, '') : '');
  return financeLanguage() === 'en' ? text : text.replace('.', ',');
}

function defaultMoneyCategory(type) { return proposedText(type === MONEY_EXPENSE ? 'Покупки' : 'Работа'); }
function openMoneyModalV127(id, forcedType) {
  var item = typeof id === 'string' || typeof id === 'number' ? moneyById(id) : undefined;
  var forced = forcedType === MONEY_INCOME || forcedType === MONEY_EXPENSE ? forcedType : '';
  var type = forced || (item ? moneyType(item) : MONEY_INCOME);
  var sign = financeCurrencySign(financePreferencesV127().currency);
  var status = item && !isCompleted(item) ? 'planned' : 'completed';
  var radio = function (value, label) {
    return '<label class="finance-type-v127"><input type="radio" name="finType" value="' + value + '"' + (type === value ? ' checked' : '') + '>' +
      '<span>' + escapeHtml(label) + '</span></label>';
  };
  var body = '<div class="finance-dialog-v127">' +
    '<div class="finance-type-switch-v127" role="radiogroup" aria-label="Тип операции">' + radio(MONEY_INCOME, '↗ Доход') + radio(MONEY_EXPENSE, '↘ Расход') + '</div>' +
    '<div class="field"><label for="moneyAmount">' + escapeHtml('Сумма, ' + sign) + '</label>' +
    '<input id="moneyAmount" inputmode="decimal" autocomplete="off" aria-required="true" placeholder="0" value="' + escapeAttr(item ? moneyInputText(moneyAmount(item)) : '') + '"></div>' +
    '<div class="field"><label for="moneyTitle">Название</label>' +
    '<input id="moneyTitle" aria-required="true" autocomplete="off" placeholder="Например: оплата проекта" value="' + escapeAttr(item ? item.title : '') + '" translate="no"></div>' +
    '<div class="finance-dialog-pair-v127">' +
    '<div class="field"><label for="moneyCat">Категория</label><input id="moneyCat" list="financeCatsV127" autocomplete="off" value="' +
    escapeAttr(item ? item.category : defaultMoneyCategory(type)) + '" translate="no">' +
    '<datalist id="financeCatsV127">' + FINANCE_CATEGORY_SUGGESTIONS.map(function (c) { return '<option value="' + escapeAttr(proposedText(c)) + '"></option>'; }).join('') + '</datalist></div>' +
    '<div class="field"><label for="moneyDue">Дата</label><input id="moneyDue" type="date" value="' + escapeAttr(item && validDate(item.due) ? item.due : todayKey()) + '"></div></div>' +
    '<div class="field"><label for="moneyStatus">Состояние</label><select id="moneyStatus">' +
    '<option value="completed"' + (status === 'completed' ? ' selected' : '') + '>Получено / оплачено</option>' +
    '<option value="planned"' + (status === 'planned' ? ' selected' : '') + '>Запланировано</option></select></div>' +
    '<div class="field"><label for="moneyNote">Комментарий</label><textarea id="moneyNote" rows="2" placeholder="Необязательно" translate="no">' +
    escapeHtml(item ? item.note : '') + '</textarea></div></div>';
  var title = item ? 'Изменить операцию' : forced === MONEY_EXPENSE ? 'Новый расход' : 'Новый доход';
  if (!openFinanceDialog(title, item ? 'Сохранить' : 'Добавить', body, function () { submitMoneyDialog(item ? asText(item.id) : ''); }, 'moneyAmount')) return;
  // A new operation's category follows the type until the user types one of their own.
  if (!item) {
    $$('input[name="finType"]').forEach(function (input) {
      input.addEventListener('change', function () {
        var cat = $('#moneyCat');
        var other = defaultMoneyCategory(input.value === MONEY_EXPENSE ? MONEY_INCOME : MONEY_EXPENSE);
        if (input.checked && cat && cat.value === other) cat.value = defaultMoneyCategory(input.value);
      });
    });
  }
}
function submitMoneyDialog(id) {
  var amountText = fieldValue('moneyAmount');
  var amount = parseMoneyInput(amountText);
  if (!amountText.trim() || !isFinite(amount)) { showToast('Введите сумму'); return; }
  var title = fieldValue('moneyTitle').trim();
  if (!title) { showToast('Введите название'); return; }
  var checked = $('input[name="finType"]:checked');
  var existing = id ? moneyById(id) : null;
  var item = existing || { id: uniqueId('money') };
  item.type = checked && checked.value === MONEY_EXPENSE ? MONEY_EXPENSE : MONEY_INCOME;
  item.amount = amount;
  item.title = title;
  item.category = fieldValue('moneyCat').trim() || FINANCE_NO_CATEGORY;
  item.due = validDate(fieldValue('moneyDue')) ? fieldValue('moneyDue') : '';
  item.status = fieldValue('moneyStatus') === 'planned' ? 'planned' : 'completed';
  item.note = fieldValue('moneyNote').trim();
  if (!existing) {
    if (!Array.isArray(state.money)) state.money = [];
    state.money.push(item);
  }
  closeModal();
  render();
  saveImmediately(existing ? 'money-edit' : 'money-add');
  showToast(existing ? 'Операция обновлена' : 'Операция добавлена');
}

function openBudgetModalV127(name) {
  var budgets = financeConfigV127().budgets;
  var original = asText(name);
  var exists = original !== '' && hasOwn(budgets, original);
  var sign = financeCurrencySign(financePreferencesV127().currency);
  var body = '<div class="finance-dialog-v127">' +
    '<div class="field"><label for="budgetNameV127">Категория</label><input id="budgetNameV127" autocomplete="off" placeholder="Например: Еда" value="' +
    escapeAttr(original) + '" translate="no"></div>' +
    moneyField('budgetLimitV127', 'Лимит на месяц, ' + sign, exists ? moneyInputText(budgetLimit(budgets, original)) : '', '15000') + '</div>';
  openFinanceDialog(exists ? 'Изменить бюджет' : 'Новый бюджет', 'Сохранить', body, function () { submitBudgetDialog(original); },
    original ? 'budgetLimitV127' : 'budgetNameV127');
}
function submitBudgetDialog(original) {
  var name = fieldValue('budgetNameV127').trim();
  var limit = parseMoneyInput(fieldValue('budgetLimitV127'));
  if (!name || !isFinite(limit)) { showToast('Укажите категорию и лимит'); return; }
  var budgets = financeConfigV127().budgets;
  var renamed = original !== '' && original !== name && hasOwn(budgets, original);
  var cfg = financeConfigV127();
  cfg.budgetOrder = nextBudgetOrder(budgets, renamed ? original : '', name);
  if (renamed) delete budgets[original];
  setBudget(budgets, name, limit);
  closeModal();
  saveImmediately(renamed ? 'finance-budget-rename' : 'finance-budget');
  render();
  showToast('Бюджет сохранён');
}

function openFinanceGoalModalV127() {
  var goal = financeConfigV127().goal;
  var sign = financeCurrencySign(financePreferencesV127().currency);
  var body = '<div class="finance-dialog-v127">' +
    '<div class="field"><label for="finGoalTitleV127">Название</label><input id="finGoalTitleV127" autocomplete="off" value="' +
    escapeAttr(goal.title === FINANCE_GOAL_DEFAULT_TITLE ? proposedText(goal.title) : goal.title) + '" translate="no"></div><div class="finance-dialog-pair-v127">' +
    moneyField('finGoalTargetV127', 'Цель, ' + sign, moneyInputText(goal.target), '0') +
    moneyField('finGoalCurrentV127', 'Уже накоплено, ' + sign, moneyInputText(goal.current), '0') + '</div></div>';
  openFinanceDialog('Финансовая цель', 'Сохранить', body, submitFinanceGoalDialog, 'finGoalTitleV127');
}
function submitFinanceGoalDialog() {
  var target = parseMoneyInput(fieldValue('finGoalTargetV127'));
  var current = parseMoneyInput(fieldValue('finGoalCurrentV127'));
  if (!isFinite(target) || !isFinite(current)) { showToast('Введите суммы'); return; }
  var cfg = financeConfigV127();
  cfg.goal = { title: fieldValue('finGoalTitleV127').trim() || 'Финансовая цель', target: target, current: current };
  closeModal();
  saveImmediately('finance-savings');
  render();
  showToast('Цель сохранена');
}

/* ---- CSV export of the chosen period ---- */

var FINANCE_CSV_COLUMNS = ['date', 'type', 'title', 'category', 'amount', 'status', 'note'];
// RFC 4180 quoting; a text a spreadsheet would run as a formula gets a leading apostrophe.
function csvField(value, userText) {
  var text = asText(value);
  if (userText && /^[=+\-@\t\r]/.test(text)) text = "'" + text;
  return /[",\r\n]/.test(text) ? '"' + text.replace(/"/g, '""') + '"' : text;
}
function csvAmount(item) {
  return minorDecimalText(itemMinor(item));
}
function financeCsvV127(period) {
  var rows = sortMoneyByDate(financePeriodItems(period), false).map(function (item) {
    // A stored date that is not a date (an imported "=1+2") is guarded like the user's texts.
    return [csvField(moneyDue(item), !validDate(moneyDue(item))), csvField(moneyType(item)), csvField(item.title, true), csvField(item.category, true),
      csvAmount(item), csvField(isCompleted(item) ? 'completed' : 'planned'), csvField(item.note, true)].join(',');
  });
  return [FINANCE_CSV_COLUMNS.join(',')].concat(rows).join('\r\n') + '\r\n';
}
function exportFinanceCsvV127() {
  if (!state) return;
  var period = financeConfigV127().period;
  var d = new Date();
  var name = 'quorvel-finance-' + iso(d) + '_' + pad(d.getHours()) + '-' + pad(d.getMinutes()) + '-' + pad(d.getSeconds()) + '.csv';
  // The byte-order mark lets spreadsheet programs read the file as UTF-8.
  downloadTextFile('\uFEFF' + financeCsvV127(period), name, 'text/csv;charset=utf-8');
  showToast('CSV экспортирован');
}

window.openMoneyModalV127 = openMoneyModalV127;

/* ---- end of finance ---- */

