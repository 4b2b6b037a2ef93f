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

