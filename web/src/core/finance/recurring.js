/* ---- recurring operations: series and the planned items they make ----
   A series (settings.finance.recurring) makes planned money items for its dates up to the end of
   the next month. An item's id is derived from the series and the date, so two starts or two
   devices never make one date twice; an item that exists (in any state) is never touched by
   generation again, and dates the user removed one by one are kept in the series' `skip`. */

var RECURRING_EVERY = ['week', 'month', 'year'];
var RECURRING_HORIZON_MONTHS = 1;

function isoWeekday(dayKey) {
  var d = parseDate(dayKey).getDay();
  return d === 0 ? 7 : d;
}
function wholeIn(value, lo, hi) {
  var n = Number(value);
  return Number.isInteger(n) && n >= lo && n <= hi ? n : null;
}

// A stored series read for use, or null when it cannot make dates. The stored object is left
// as it is: a series this client cannot read is kept for the client that wrote it.
function readRecurringSeries(raw) {
  if (!isPlainObject(raw)) return null;
  var id = asText(raw.id).trim();
  var every = RECURRING_EVERY.indexOf(raw.every) >= 0 ? raw.every : '';
  if (!id || !every || !validDate(raw.from)) return null;
  var day = wholeIn(raw.day, 1, every === 'week' ? 7 : 31);
  var month = every === 'year' ? wholeIn(raw.month, 1, 12) : null;
  if (day === null || (every === 'year' && month === null)) return null;
  var until = validDate(raw.until) && raw.until >= raw.from ? raw.until : '';
  var skip = Array.isArray(raw.skip) ? raw.skip.filter(validDate) : [];
  return {
    id: id,
    title: asText(raw.title).trim() || 'Без названия',
    type: asText(raw.type).trim() === 'Расход' ? 'Расход' : 'Доход',
    amount: moneyAmount(raw),
    category: asText(raw.category).trim() || 'Без категории',
    note: asText(raw.note),
    every: every, day: day, month: month, from: raw.from, until: until, skip: skip
  };
}
function recurringSeriesList() {
  var finance = state && isPlainObject(state.settings) && isPlainObject(state.settings.finance) ? state.settings.finance : null;
  var list = finance && Array.isArray(finance.recurring) ? finance.recurring : [];
  return list.map(readRecurringSeries).filter(Boolean);
}

// The series' dates from `from` to `to` (day keys, both included), in order. Day 31 (or 30, 29)
// falls on the last day of a shorter month.
function recurringDates(series, from, to) {
  var first = series.from > from ? series.from : from;
  var last = series.until && series.until < to ? series.until : to;
  var out = [];
  if (!validDate(first) || !validDate(last) || first > last) return out;
  if (series.every === 'week') {
    var day = addDays(first, (series.day - isoWeekday(first) + 7) % 7);
    for (; day <= last; day = addDays(day, 7)) out.push(day);
    return out;
  }
  var year = Number(first.slice(0, 4)), monthNo = Number(first.slice(5, 7));
  var lastYear = Number(last.slice(0, 4));
  while (year <= lastYear) {
    if (series.every === 'year') monthNo = series.month;
    var key = String(year).padStart(4, '0') + '-' + pad(monthNo) + '-' + pad(Math.min(series.day, daysInMonth(year, monthNo)));
    if (key > last) break;
    if (key >= first) out.push(key);
    if (series.every === 'year') year++;
    else if (monthNo === 12) { monthNo = 1; year++; } else monthNo++;
  }
  return out;
}

function recurringItemId(seriesId, day) { return 'money_' + seriesId + '_' + day; }
function recurringHorizon(today) {
  var index = Number(today.slice(0, 4)) * 12 + Number(today.slice(5, 7)) - 1 + RECURRING_HORIZON_MONTHS;
  var year = Math.floor(index / 12), monthNo = index % 12 + 1;
  return String(year).padStart(4, '0') + '-' + pad(monthNo) + '-' + pad(daysInMonth(year, monthNo));
}

// Adds the planned items the series owe up to the end of next month; returns how many.
function generateRecurringItems(today) {
  if (!state) return 0;
  var day = validDate(today) ? today : todayKey();
  var series = recurringSeriesList();
  if (!series.length) return 0;
  if (!Array.isArray(state.money)) state.money = [];
  var known = new Set(state.money.map(function (item) { return item && item.id; }));
  var horizon = recurringHorizon(day);
  var added = 0;
  series.forEach(function (s) {
    var skipped = new Set(s.skip);
    recurringDates(s, s.from, horizon).forEach(function (date) {
      var id = recurringItemId(s.id, date);
      if (known.has(id) || skipped.has(date)) return;
      known.add(id);
      state.money.push({
        id: id, title: s.title, type: s.type, amount: s.amount, category: s.category,
        due: date, note: s.note, status: 'planned', recurringId: s.id
      });
      added++;
    });
  });
  return added;
}

function storedRecurringList() {
  var finance = financeConfigV127();
  if (!Array.isArray(finance.recurring)) finance.recurring = [];
  return finance.recurring;
}
function storedRecurring(id) {
  return storedRecurringList().find(function (s) { return isPlainObject(s) && asText(s.id) === id; }) || null;
}
// Planned items of a series dated on or after a day (all of them without a day): completed
// ones are the user's history and stay.
function dropPlannedOfSeries(seriesId, fromDay, keep) {
  if (!Array.isArray(state.money)) return 0;
  var before = state.money.length;
  state.money = state.money.filter(function (item) {
    if (!item || item === keep || item.recurringId !== seriesId || item.status !== 'planned') return true;
    return !!fromDay && validDate(item.due) && item.due < fromDay;
  });
  return before - state.money.length;
}

// A new series from the operation dialog's fields; returns its id. `first`: the operation the
// user typed, which is the series' first date (it keeps its own id; the series skips its date).
function createRecurringSeries(fields, today, first) {
  var series = Object.assign({ id: uniqueId('rec') }, fields);
  if (!readRecurringSeries(series)) return '';
  if (first && validDate(first.due)) { series.skip = [first.due]; first.recurringId = series.id; }
  storedRecurringList().push(series);
  generateRecurringItems(today);
  return series.id;
}
// "This and later": the series ends the day before `fromDay` and a new one with the changed
// fields starts on it, so the dates already made keep theirs and no date is made twice. `keep`:
// the item the user is editing, which stays as edited and joins the new series. `fields` null
// ends the series there instead.
function changeRecurringFrom(seriesId, fields, fromDay, today, keep) {
  var stored = storedRecurring(seriesId);
  if (!stored || !validDate(fromDay)) return '';
  var next = fields ? Object.assign({}, stored, fields, { id: uniqueId('rec'), from: fromDay, skip: [] }) : null;
  if (next && !readRecurringSeries(next)) return '';
  dropPlannedOfSeries(seriesId, fromDay, keep);
  if (fromDay <= stored.from) {
    var list = storedRecurringList();
    list.splice(list.indexOf(stored), 1);
  } else {
    stored.until = addDays(fromDay, -1);
  }
  if (keep) delete keep.recurringId;
  if (!next) return seriesId;
  if (keep && validDate(keep.due)) { next.skip = [keep.due]; keep.recurringId = next.id; }
  storedRecurringList().push(next);
  generateRecurringItems(today);
  return next.id;
}
// The date a series made an item for: in its id, or its date for the item the user started with.
function recurringDateOf(item) {
  var m = /_(\d{4}-\d{2}-\d{2})$/.exec(asText(item && item.id));
  return m && asText(item.id) === recurringItemId(item.recurringId, m[1]) ? m[1] : asText(item && item.due);
}
// One planned date removed by the user: it is never made again.
function skipRecurringDate(seriesId, day) {
  var stored = storedRecurring(seriesId);
  if (!stored || !validDate(day)) return false;
  if (!Array.isArray(stored.skip)) stored.skip = [];
  if (stored.skip.indexOf(day) < 0) stored.skip.push(day);
  return true;
}
// Deleting a series removes what it planned and keeps what was completed.
function deleteRecurringSeries(seriesId) {
  var list = storedRecurringList();
  var stored = storedRecurring(seriesId);
  if (!stored) return false;
  list.splice(list.indexOf(stored), 1);
  dropPlannedOfSeries(seriesId, '');
  return true;
}

// At start the series catch up with the calendar. That is bookkeeping, not the user's change:
// it happens before the history takes its first look, so it makes no entry and no undo.
function startRecurringOperations() {
  try { generateRecurringItems(todayKey()); } catch (error) { reportQuietly(error); }
}
