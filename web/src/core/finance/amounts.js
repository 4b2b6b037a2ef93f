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

