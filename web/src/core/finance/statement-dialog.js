/* ---- bank statement import: the dialog ----
   Choose a file, see every row as it will be stored, change any guess, import. The rows drawn
   and the operations added come from the same preview, so what is shown is what is imported. */

var statementImport = { bytes: null, choices: {}, result: null, toggled: new Map(), token: 0 };
var STATEMENT_FIRST_ROWS = 300;
var STATEMENT_ROW_BATCH = 500;

function operationsCountRu(count) {
  return pluralText('ru', count, { one: 'операция', few: 'операции', many: 'операций', other: 'операции' });
}
// A statement's amount to the kopeck, whatever the decimals preference: the user checks it
// against the bank's figure before it is stored.
function exactMoneyText(minor) {
  var text = financeNumberFormat(financeLocale(), 2).format(minor / 100);
  return text + ' ' + financeCurrencySign(financePreferencesV127().currency);
}
function pickStatementFile() {
  var input = document.createElement('input');
  input.type = 'file';
  input.accept = '.csv,.tsv,.txt,text/csv,text/plain';
  input.addEventListener('change', function () {
    var file = input.files && input.files[0];
    if (file) openStatementFile(file).catch(reportQuietly);
  });
  input.click();
}
async function openStatementFile(file) {
  if (file.size > STATEMENT_LIMIT_BYTES) { showToast('Файл больше 5 МБ — разделите выписку на части'); return; }
  var bytes = new Uint8Array(await file.arrayBuffer());
  statementImport = { bytes: bytes, choices: {}, result: null, toggled: new Map(), token: statementImport.token + 1 };
  var body = '<div class="finance-import-v127" id="statementImportV127"><p class="muted" id="statementProgressV127" role="status">Читаю выписку…</p></div>';
  if (!openFinanceDialog('Импорт выписки', 'Импортировать', body, submitStatementImport, 'modalCancel')) return;
  await refreshStatementPreview();
}
async function refreshStatementPreview() {
  var token = ++statementImport.token;
  var started = Date.now();
  var result = await readStatement(statementImport.bytes, statementImport.choices, function (share) {
    var line = document.getElementById('statementProgressV127');
    // Quick files show no percentage at all; slow ones say how far they are.
    if (token === statementImport.token && line && Date.now() - started > 1000) line.textContent = 'Читаю выписку… ' + Math.round(share * 100) + '%';
  });
  if (token !== statementImport.token || !document.getElementById('statementImportV127')) return;
  statementImport.result = result;
  statementImport.toggled = new Map();
  drawStatementPreview(token);
}

/* -------- markup */

function selectHtml(id, label, options, value) {
  return '<div class="field"><label for="' + id + '">' + escapeHtml(label) + '</label><select id="' + id + '">' +
    options.map(function (o) {
      return '<option value="' + escapeAttr(o[0]) + '"' + (String(o[0]) === String(value) ? ' selected' : '') + (o[2] ? ' translate="no"' : '') + '>' + escapeHtml(o[1]) + '</option>';
    }).join('') + '</select></div>';
}
function statementColumnOptions(result) {
  var rows = result.rows || [];
  var header = result.mapping && result.mapping.headerRow >= 0 ? rows[result.mapping.headerRow] : null;
  var width = widestRowCount(rows.slice(0, 200));
  var options = [['-1', '—']];
  for (var c = 0; c < width; c++) {
    var name = header && asText(header[c]).trim();
    // A column's name is the bank's text, not ours.
    options.push(name ? [String(c), name, true] : [String(c), 'Столбец ' + (c + 1)]);
  }
  return options;
}
// The header is one of the first rows, named by its number in the file as a spreadsheet shows it.
function statementHeaderOptions(result) {
  var rows = result.rows || [];
  var options = [['-1', 'Без заголовка']];
  for (var i = 0; i < Math.min(rows.length, 20); i++) options.push([String(i), 'Строка ' + (rows.lines ? rows.lines[i] : i + 1)]);
  return options;
}
function statementControlsHtml(result) {
  var m = result.mapping || {};
  var columns = statementColumnOptions(result);
  var column = function (key, label) { return selectHtml('statementCol-' + key, label, columns, m[key] === undefined ? -1 : m[key]); };
  return '<div class="finance-import-controls-v127">' +
    selectHtml('statementEncoding', 'Кодировка', [['utf-8', 'UTF-8'], ['windows-1251', 'Windows-1251']], result.encoding) +
    selectHtml('statementSeparator', 'Разделитель', [[';', 'Точка с запятой'], [',', 'Запятая'], ['\t', 'Табуляция']], result.separator) +
    selectHtml('statementDateFormat', 'Формат даты', STATEMENT_DATE_FORMATS.map(function (f) { return [f, f]; }), m.dateFormat) +
    selectHtml('statementDecimal', 'Десятичный знак', [[',', 'Запятая'], ['.', 'Точка']], m.decimal) +
    selectHtml('statementHeaderRow', 'Строка заголовка', statementHeaderOptions(result), m.headerRow === undefined ? -1 : m.headerRow) +
    column('date', 'Дата') + column('amount', 'Сумма') + column('debit', 'Списание') + column('credit', 'Зачисление') +
    column('description', 'Описание') + column('category', 'Категория') +
    '<label class="finance-check-v127"><input type="checkbox" id="statementFlip"' + (m.flip ? ' checked' : '') + '><span>Поменять знак</span></label></div>';
}
function statementIncluded(op) {
  if (op.status === 'imported') return false;
  return statementImport.toggled.has(op.id) ? statementImport.toggled.get(op.id) : op.status === 'new';
}
function statementRowHtml(op) {
  var mark = op.status === 'imported' ? 'Уже импортирована'
    : op.status === 'duplicate' ? null : 'Новая';
  return '<tr class="finance-import-row-v127 ' + op.status + '"><td><input type="checkbox" data-statement-row="' + escapeAttr(op.id) + '"' +
    (statementIncluded(op) ? ' checked' : '') + (op.status === 'imported' ? ' disabled' : '') + ' aria-label="Импортировать строку ' + op.line + '"></td>' +
    '<td>' + (op.type === MONEY_EXPENSE ? 'Расход' : 'Доход') + '</td>' +
    '<td class="finance-import-amount-v127">' + (op.type === MONEY_EXPENSE ? MINUS_SIGN : '+') + escapeHtml(exactMoneyText(op.minor)) + '</td>' +
    '<td>' + escapeHtml(formatDateShort(op.due)) + '</td>' +
    '<td translate="no">' + escapeHtml(op.title) + '</td>' +
    '<td>' + categoryHtml(op.category) + '</td>' +
    '<td>' + (mark ? escapeHtml(mark) : 'Похоже на <span translate="no">«' + escapeHtml(op.duplicateOf.title) + '»</span>') + '</td></tr>';
}
function statementSummaryHtml(preview) {
  var chosen = 0, duplicates = 0, imported = 0;
  preview.entries.forEach(function (op) {
    if (statementIncluded(op)) chosen++;
    if (op.status === 'duplicate') duplicates++;
    if (op.status === 'imported') imported++;
  });
  var part = function (text) { return '<span>' + escapeHtml(text) + '</span>'; };
  return part('Будет добавлено: ' + operationsCountRu(chosen)) +
    (duplicates ? part('Похожи на уже внесённые: ' + duplicates) : '') +
    (imported ? part('Уже импортированы: ' + imported) : '') +
    (preview.errors.length ? part('Не прочитаны: ' + preview.errors.length) : '');
}
function drawStatementPreview(token) {
  var box = document.getElementById('statementImportV127');
  var result = statementImport.result;
  if (!box || !result) return;
  var preview = result.preview;
  var html = result.rows ? statementControlsHtml(result) : '';
  if (result.error) html += '<p class="finance-import-error-v127" role="alert">' + escapeHtml(result.error) + '</p>';
  if (preview) {
    html += '<p class="finance-import-summary-v127" id="statementSummaryV127" role="status">' + statementSummaryHtml(preview) + '</p>' +
      '<div class="finance-import-table-box-v127"><table class="finance-import-table-v127"><thead><tr><th scope="col">Импорт</th><th scope="col">Тип</th>' +
      '<th scope="col">Сумма</th><th scope="col">Дата</th><th scope="col">Название</th><th scope="col">Категория</th><th scope="col">Проверка</th></tr></thead>' +
      '<tbody id="statementRowsV127">' + preview.entries.slice(0, STATEMENT_FIRST_ROWS).map(statementRowHtml).join('') + '</tbody></table></div>' +
      (preview.errors.length ? '<ul class="finance-import-errors-v127">' + preview.errors.map(function (e) {
        return '<li><b>Строка ' + e.line + '</b> <span>' + escapeHtml(e.reason) + '</span></li>';
      }).join('') + '</ul>' : '');
  }
  box.innerHTML = html;
  var submit = document.getElementById('modalSubmit');
  if (submit) submit.disabled = !preview;
  bindStatementControls(box);
  if (preview) drawStatementRowsLater(token, STATEMENT_FIRST_ROWS);
}
// The rest of a long statement follows in batches, each in a task of its own.
function drawStatementRowsLater(token, from) {
  var entries = statementImport.result.preview.entries;
  if (from >= entries.length) return;
  setTimeout(function () {
    var body = document.getElementById('statementRowsV127');
    if (!body || token !== statementImport.token) return;
    body.insertAdjacentHTML('beforeend', entries.slice(from, from + STATEMENT_ROW_BATCH).map(statementRowHtml).join(''));
    drawStatementRowsLater(token, from + STATEMENT_ROW_BATCH);
  }, 0);
}

/* -------- changes of a guess, choices of rows, the import */

function bindStatementControls(box) {
  box.addEventListener('change', function (event) {
    var el = event.target;
    if (el.hasAttribute('data-statement-row')) {
      statementImport.toggled.set(el.getAttribute('data-statement-row'), el.checked);
      var summary = document.getElementById('statementSummaryV127');
      if (summary) summary.innerHTML = statementSummaryHtml(statementImport.result.preview);
      return;
    }
    var result = statementImport.result;
    if (el.id === 'statementEncoding' || el.id === 'statementSeparator') {
      // Another reading of the file: its columns are guessed afresh.
      statementImport.choices = { encoding: $('#statementEncoding').value, separator: $('#statementSeparator').value };
    } else if (el.id === 'statementHeaderRow') {
      // Another header names the columns afresh.
      statementImport.choices = { encoding: result.encoding, separator: result.separator, headerRow: Number(el.value) };
    } else {
      var mapping = Object.assign({}, result.mapping);
      if (el.id === 'statementDateFormat') mapping.dateFormat = el.value;
      else if (el.id === 'statementDecimal') mapping.decimal = el.value;
      else if (el.id === 'statementFlip') mapping.flip = el.checked;
      else if (el.id.indexOf('statementCol-') === 0) mapping[el.id.slice('statementCol-'.length)] = Number(el.value);
      statementImport.choices = { encoding: result.encoding, separator: result.separator, mapping: mapping };
    }
    refreshStatementPreview().catch(reportQuietly);
  });
}
function submitStatementImport() {
  var result = statementImport.result;
  if (!result || !result.preview || !state) return;
  var items = statementImportItems(result.preview, statementImport.toggled);
  if (!items.length) { showToast('Нечего импортировать'); return; }
  if (!Array.isArray(state.money)) state.money = [];
  Array.prototype.push.apply(state.money, items);
  statementImport = { bytes: null, choices: {}, result: null, toggled: new Map(), token: statementImport.token + 1 };
  closeModal();
  render();
  saveImmediately('finance-import');
  showToast('Импортировано: ' + operationsCountRu(items.length));
}
