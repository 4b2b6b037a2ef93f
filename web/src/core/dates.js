/* ===================================================================================== */
/* 3. Dates and day keys                                                                 */
/* ===================================================================================== */

function pad(n) { return String(n).padStart(2, '0'); }
function localDate(year, monthIndex, day) {
  var d = new Date(year, monthIndex, day);
  if (year >= 0 && year < 100) d.setFullYear(year, monthIndex, day);
  return d;
}
function iso(date) {
  var d = date instanceof Date ? date : new Date(date);
  return String(d.getFullYear()).padStart(4, '0') + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate());
}
function ym(date) {
  var d = date instanceof Date ? date : new Date(date);
  return String(d.getFullYear()).padStart(4, '0') + '-' + pad(d.getMonth() + 1);
}
function todayKey() { return iso(new Date()); }
function isLeapYear(year) { return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0; }
function daysInMonth(year, month) {
  var m = Number(month);
  if (m === 2) return isLeapYear(Number(year)) ? 29 : 28;
  return [4, 6, 9, 11].indexOf(m) >= 0 ? 30 : 31;
}
var DAY_KEY_RE = /^(\d{4})-(\d{2})-(\d{2})$/;
var MONTH_KEY_RE = /^(\d{4})-(\d{2})$/;
function validDate(text) {
  if (typeof text !== 'string') return false;
  var m = DAY_KEY_RE.exec(text);
  if (!m) return false;
  var year = +m[1], month = +m[2], day = +m[3];
  return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}
function validMonth(text) {
  if (typeof text !== 'string') return false;
  var m = MONTH_KEY_RE.exec(text);
  return !!m && +m[1] >= 1 && +m[2] >= 1 && +m[2] <= 12;
}
function datePart(text) {
  var head = asText(text).slice(0, 10);
  return validDate(head) ? head : '';
}
function normalizeMonthKey(value) {
  var key = validMonth(value) ? value : ym(new Date());
  var start = state && state.settings && state.settings.startDate;
  if (validDate(start) && key < start.slice(0, 7)) key = start.slice(0, 7);
  return key;
}
function trackerStart() {
  var start = state && state.settings && state.settings.startDate;
  return validDate(start) ? start : iso(PAGE_LOAD_DATE);
}
function isBeforeStart(day) { return String(day) < trackerStart(); }
function parseDate(day) {
  var m = DAY_KEY_RE.exec(asText(day));
  if (!m) return new Date(NaN);
  return localDate(+m[1], +m[2] - 1, +m[3]);
}
function stripTime(date) {
  var d = date instanceof Date ? date : new Date(date);
  return localDate(d.getFullYear(), d.getMonth(), d.getDate());
}
function isFuture(day) {
  if (validDate(day)) return day > todayKey();
  return parseDate(day).getTime() > stripTime(new Date()).getTime();
}
function isToday(year, month, day) {
  return String(year).padStart(4, '0') + '-' + pad(month) + '-' + pad(day) === todayKey();
}
function addDays(dayKeyValue, delta) {
  var d = parseDate(dayKeyValue);
  return iso(localDate(d.getFullYear(), d.getMonth(), d.getDate() + delta));
}
function lastNDays(n) {
  var count = Math.max(0, Math.floor(Number(n) || 0));
  var now = new Date();
  var start = trackerStart();
  var out = [];
  for (var i = count - 1; i >= 0; i--) {
    var key = iso(localDate(now.getFullYear(), now.getMonth(), now.getDate() - i));
    if (key >= start) out.push(key);
  }
  return out;
}
function visibleMonthDays(year, month) {
  var start = trackerStart();
  var out = [];
  for (var d = 1; d <= daysInMonth(year, month); d++) {
    if (String(year).padStart(4, '0') + '-' + pad(month) + '-' + pad(d) >= start) out.push(d);
  }
  return out;
}
function monthDates(year, month) {
  return visibleMonthDays(year, month).map(function (d) { return String(year).padStart(4, '0') + '-' + pad(month) + '-' + pad(d); });
}
function daysLeft(day) {
  var diff = parseDate(day).getTime() - stripTime(new Date()).getTime();
  return Math.ceil(diff / 86400000);
}
function currentLocale() {
  try {
    var i18n = window.quorvelI18n;
    if (i18n && typeof i18n.getLanguage === 'function' && i18n.getLanguage() === 'en') return 'en-US';
  } catch (error) { /* the localisation module is optional */ }
  return 'ru-RU';
}
// Building a locale's date formatter is costly; views format many dates per render.
var dateFormatters = {};
function dateFormatter(locale, options) {
  var key = locale + JSON.stringify(options);
  if (!dateFormatters[key]) dateFormatters[key] = new Intl.DateTimeFormat(locale, options);
  return dateFormatters[key];
}
function formatDateShort(day) {
  var d = parseDate(day);
  if (isNaN(d.getTime())) return asText(day);
  return dateFormatter(currentLocale(), { day: '2-digit', month: '2-digit', year: 'numeric' }).format(d);
}

