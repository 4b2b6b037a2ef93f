/* ---- bank statement import: from rows to operations ----
   Guesses which row is the header and which columns hold the date, the amount (or debit and
   credit), the description and the category, reads dates and amounts the way banks write them,
   and builds the preview. The preview is the import: importing adds exactly the rows it shows
   as new (and the likely duplicates the user let in), under ids derived from the rows, so the
   same file imported twice adds nothing. */

var STATEMENT_DATE_FORMATS = ['DD.MM.YYYY', 'YYYY-MM-DD', 'MM/DD/YYYY'];
var STATEMENT_HEADER_WORDS = {
  date: ['дата операции', 'дата', 'date', 'posted', 'booking'],
  amount: ['сумма операции', 'сумма', 'amount', 'sum', 'value'],
  debit: ['дебет', 'списание', 'расход', 'debit', 'withdrawal', 'paid out', 'money out'],
  credit: ['кредит', 'зачисление', 'поступление', 'приход', 'credit', 'deposit', 'paid in', 'money in'],
  description: ['описание', 'назначение', 'наименование', 'контрагент', 'получатель', 'description', 'details', 'payee', 'memo', 'merchant', 'narrative'],
  category: ['категория', 'category']
};
var STATEMENT_COLUMNS = ['date', 'amount', 'debit', 'credit', 'description', 'category'];

function statementCell(row, column) { return column >= 0 && column < row.length ? asText(row[column]).trim() : ''; }
function headerKind(cell) {
  var text = asText(cell).trim().toLowerCase().replace(/ё/g, 'е');
  if (!text) return '';
  var found = '';
  STATEMENT_COLUMNS.some(function (kind) {
    return STATEMENT_HEADER_WORDS[kind].some(function (word) {
      if (text === word || text.indexOf(word) === 0) { found = kind; return true; }
      return false;
    });
  });
  return found;
}

/* -------- dates and amounts as banks write them */

var STATEMENT_DATE_PATTERNS = {
  'DD.MM.YYYY': /^(\d{1,2})[.\/-](\d{1,2})[.\/-](\d{2}|\d{4})(?!\d)/,
  'YYYY-MM-DD': /^(\d{4})[-.\/](\d{1,2})[-.\/](\d{1,2})(?!\d)/,
  'MM/DD/YYYY': /^(\d{1,2})[\/.-](\d{1,2})[\/.-](\d{2}|\d{4})(?!\d)/
};
// A day key, or '' when the text is no date in that format.
function statementDate(text, format) {
  var m = STATEMENT_DATE_PATTERNS[format] && STATEMENT_DATE_PATTERNS[format].exec(asText(text).trim());
  if (!m) return '';
  var y, mo, d;
  if (format === 'YYYY-MM-DD') { y = m[1]; mo = m[2]; d = m[3]; }
  else if (format === 'DD.MM.YYYY') { d = m[1]; mo = m[2]; y = m[3]; }
  else { mo = m[1]; d = m[2]; y = m[3]; }
  if (y.length === 2) y = '20' + y;
  var key = y + '-' + pad(Number(mo)) + '-' + pad(Number(d));
  return validDate(key) ? key : '';
}
function guessStatementDateFormat(samples) {
  var best = STATEMENT_DATE_FORMATS[0], bestCount = -1;
  STATEMENT_DATE_FORMATS.forEach(function (format) {
    var count = samples.filter(function (s) { return statementDate(s, format); }).length;
    // A slash reads as month first unless a day over 12 says otherwise; a dot as day first.
    if (format === 'MM/DD/YYYY' && !samples.some(function (s) { return /^\d{1,2}\//.test(asText(s).trim()); })) count -= 0.5;
    if (count > bestCount) { bestCount = count; best = format; }
  });
  return best;
}

// Hundredths (a whole number, negative for an outgoing amount) of an amount cell, or null.
// "1 234,56", "-1 234,56 ₽", "(1,234.56)", "−12.5 RUB", "1'234.50" all read.
function statementAmountMinor(text, decimal) {
  var s = asText(text).trim();
  if (!s) return null;
  var negative = /^[-−–]/.test(s) || /^\(.*\)$/.test(s) || /[-−–]$/.test(s);
  s = s.replace(/[\s\u00a0\u202f'’]/g, '').replace(/[^0-9.,]/g, '');
  if (!s) return null;
  if (decimal === ',') s = s.replace(/\./g, '').replace(',', '.');
  else s = s.replace(/,/g, '');
  var m = /^(\d+)(?:\.(\d*))?$/.exec(s);
  if (!m) return null;
  var fraction = (m[2] || '') + '000';
  var minor = Number(m[1]) * 100 + Number(fraction.slice(0, 2)) + (Number(fraction[2]) >= 5 ? 1 : 0);
  if (!isFinite(minor)) return null;
  return negative ? -minor : minor;
}
function guessStatementDecimal(samples) {
  var comma = 0, point = 0;
  samples.forEach(function (s) {
    var t = asText(s).trim();
    if (/,\d{1,2}(?!\d)\D*$/.test(t) && !/\.\d{1,2}(?!\d)\D*$/.test(t)) comma++;
    else if (/\.\d{1,2}(?!\d)\D*$/.test(t)) point++;
  });
  return comma > point ? ',' : '.';
}

/* -------- guessing the layout */

function widestRowCount(rows) {
  var counts = {};
  rows.forEach(function (r) { counts[r.length] = (counts[r.length] || 0) + 1; });
  var best = 0, bestCount = 0;
  Object.keys(counts).forEach(function (w) { if (counts[w] > bestCount) { bestCount = counts[w]; best = Number(w); } });
  return best;
}
// `headerRow`: the row the user named as the header (-1: none), or undefined to guess it.
function guessStatementLayout(rows, headerRow) {
  var mapping = { headerRow: -1, date: -1, amount: -1, debit: -1, credit: -1, description: -1, category: -1, dateFormat: 'DD.MM.YYYY', decimal: ',', flip: false };
  var width = widestRowCount(rows.slice(0, 200));
  var named = function (i) {
    mapping.headerRow = i;
    rows[i].map(headerKind).forEach(function (kind, column) { if (kind && mapping[kind] < 0) mapping[kind] = column; });
  };
  if (typeof headerRow === 'number' && headerRow >= -1 && headerRow < rows.length) {
    if (headerRow >= 0) named(headerRow);
  } else {
    // A header: the first of the early rows that names two or more columns we know.
    for (var i = 0; i < Math.min(rows.length, 20); i++) {
      if (rows[i].map(headerKind).filter(Boolean).length >= 2) { named(i); break; }
    }
  }
  var data = rows.slice(mapping.headerRow + 1, mapping.headerRow + 101).filter(function (r) { return r.length === width; });
  if (mapping.date < 0) mapping.date = bestColumn(width, data, function (cell) { return STATEMENT_DATE_FORMATS.some(function (f) { return statementDate(cell, f); }); }, []);
  var dates = data.map(function (r) { return statementCell(r, mapping.date); });
  mapping.dateFormat = guessStatementDateFormat(dates);
  var amountColumns = [mapping.amount, mapping.debit, mapping.credit].filter(function (c) { return c >= 0; });
  if (!amountColumns.length) {
    mapping.amount = bestColumn(width, data, function (cell) { return /\d/.test(cell) && statementAmountMinor(cell, ',') !== null; }, [mapping.date]);
    amountColumns = mapping.amount >= 0 ? [mapping.amount] : [];
  }
  var amounts = [];
  data.forEach(function (r) { amountColumns.forEach(function (c) { amounts.push(statementCell(r, c)); }); });
  mapping.decimal = guessStatementDecimal(amounts);
  if (mapping.description < 0) {
    // The column with the longest texts that is neither the date nor an amount.
    var used = [mapping.date, mapping.category].concat(amountColumns);
    var longest = -1, length = -1;
    for (var c = 0; c < width; c++) {
      if (used.indexOf(c) >= 0) continue;
      var total = data.reduce(function (sum, r) { return sum + statementCell(r, c).replace(/[\d\s.,:\/-]/g, '').length; }, 0);
      if (total > length) { length = total; longest = c; }
    }
    mapping.description = longest;
  }
  return mapping;
}
function bestColumn(width, data, test, skip) {
  var best = -1, bestCount = 0;
  for (var c = 0; c < width; c++) {
    if (skip.indexOf(c) >= 0) continue;
    var count = data.filter(function (r) { return test(statementCell(r, c)); }).length;
    if (count > bestCount) { bestCount = count; best = c; }
  }
  return best;
}

/* -------- rows to operations */

// One data row as it will be stored, or the reason it cannot be.
function statementOperation(row, mapping) {
  var rawDate = statementCell(row, mapping.date);
  var due = statementDate(rawDate, mapping.dateFormat);
  if (!due) return { error: rawDate ? 'Не читается дата «' + rawDate + '»' : 'Нет даты' };
  var minor = null;
  if (mapping.amount >= 0) {
    var rawAmount = statementCell(row, mapping.amount);
    minor = statementAmountMinor(rawAmount, mapping.decimal);
    if (minor === null) return { error: rawAmount ? 'Не читается сумма «' + rawAmount + '»' : 'Нет суммы' };
  } else {
    var debit = statementAmountMinor(statementCell(row, mapping.debit), mapping.decimal);
    var credit = statementAmountMinor(statementCell(row, mapping.credit), mapping.decimal);
    if (debit) minor = -Math.abs(debit);
    else if (credit) minor = Math.abs(credit);
    else return { error: 'Нет суммы' };
  }
  if (minor === 0) return { error: 'Сумма равна нулю' };
  if (mapping.flip) minor = -minor;
  var title = statementCell(row, mapping.description).replace(/\s+/g, ' ');
  return {
    type: minor < 0 ? 'Расход' : 'Доход',
    amount: Math.abs(minor) / 100,
    minor: Math.abs(minor),
    due: due,
    title: title || 'Без названия',
    category: statementCell(row, mapping.category) || 'Без категории'
  };
}

function titleWords(title) {
  return asText(title).toLowerCase().replace(/ё/g, 'е').split(/[^0-9a-zа-я]+/i).filter(Boolean);
}
// Titles banks and people write for one purchase: equal words, one inside the other, or at
// least half the words shared.
function similarTitles(a, b) {
  var x = titleWords(a), y = titleWords(b);
  if (!x.length || !y.length) return x.length === y.length;
  var jx = x.join(' '), jy = y.join(' ');
  if (jx.indexOf(jy) >= 0 || jy.indexOf(jx) >= 0) return true;
  var set = new Set(x), shared = 0;
  var union = new Set(x.concat(y)).size;
  new Set(y).forEach(function (w) { if (set.has(w)) shared++; });
  return shared / union >= 0.5;
}
function statementHash(text) {
  // FNV-1a twice with different seeds: a stable id part, not a secret.
  var h1 = 0x811c9dc5, h2 = 0x01000193 ^ 0x5bd1e995;
  for (var i = 0; i < text.length; i++) {
    var c = text.charCodeAt(i);
    h1 = Math.imul(h1 ^ c, 0x01000193) >>> 0;
    h2 = Math.imul(h2 ^ c, 0x5bd1e995) >>> 0;
  }
  return h1.toString(36) + h2.toString(36);
}

// The preview of rows [from, to) into `out`, which carries what earlier slices learned.
function statementPreviewStart(rows, mapping, money) {
  var byDayAmount = {}, ids = new Set();
  (money || []).forEach(function (item) {
    if (!item) return;
    ids.add(item.id);
    var key = asText(item.due) + '|' + amountMinor(moneyAmount(item)).toString();
    (byDayAmount[key] = byDayAmount[key] || []).push(item);
  });
  return { rows: rows, mapping: mapping, byDayAmount: byDayAmount, ids: ids, seen: {}, entries: [], errors: [], next: mapping.headerRow + 1 };
}
function statementPreviewStep(preview, count) {
  var rows = preview.rows, stop = Math.min(rows.length, preview.next + count);
  for (; preview.next < stop; preview.next++) {
    var line = rows.lines ? rows.lines[preview.next] : preview.next + 1;
    var op = statementOperation(rows[preview.next], preview.mapping);
    if (op.error) { preview.errors.push({ line: line, reason: op.error }); continue; }
    var fingerprint = op.due + '|' + op.type + '|' + op.minor + '|' + op.title;
    var occurrence = preview.seen[fingerprint] = (preview.seen[fingerprint] || 0) + 1;
    op.id = 'money_imp_' + statementHash(fingerprint) + '_' + occurrence;
    op.line = line;
    if (preview.ids.has(op.id)) op.status = 'imported';
    else {
      var near = preview.byDayAmount[op.due + '|' + op.minor] || [];
      op.duplicateOf = near.find(function (item) { return item.type === op.type && similarTitles(item.title, op.title); }) || null;
      op.status = op.duplicateOf ? 'duplicate' : 'new';
    }
    preview.entries.push(op);
  }
  return preview.next >= rows.length;
}
function buildStatementPreview(rows, mapping, money) {
  var preview = statementPreviewStart(rows, mapping, money);
  statementPreviewStep(preview, rows.length);
  return preview;
}
// What the import adds: the new rows and the likely duplicates the user let in. `choices`: a Map
// of row id → the user's tick (rows not in it keep the preview's default), or the ids of the
// duplicates let in. A row imported before is never added again.
function statementImportItems(preview, choices) {
  var ticks = choices instanceof Map ? choices : new Map(Array.from(choices || [], function (id) { return [id, true]; }));
  return preview.entries.filter(function (op) {
    if (op.status === 'imported') return false;
    return ticks.has(op.id) ? ticks.get(op.id) === true : op.status === 'new';
  }).map(function (op) {
    return { id: op.id, title: op.title, type: op.type, amount: op.amount, category: op.category, due: op.due, note: '', status: 'completed' };
  });
}
