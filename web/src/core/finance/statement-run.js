/* ---- bank statement import: reading a file in slices ----
   Decoding, splitting and previewing run in short slices with the page's own work between
   them, so a 20,000-row statement never freezes the window; the caller hears the progress. */

var STATEMENT_SLICE_MS = 8;

function statementNow() { return typeof performance !== 'undefined' ? performance.now() : Date.now(); }
function yieldToPage() { return new Promise(function (resolve) { setTimeout(resolve, 0); }); }
// Repeats `work(size)` (true when finished) in slices of about STATEMENT_SLICE_MS.
async function inSlices(work, size, onSlice) {
  for (;;) {
    var started = statementNow();
    while (statementNow() - started < STATEMENT_SLICE_MS) {
      if (work(size)) return;
    }
    if (onSlice) onSlice();
    await yieldToPage();
  }
}

// Reads a statement's bytes: { rows, encoding, separator, mapping, preview } or { error }.
// `choices` holds what the user changed (encoding, separator, any field of the mapping); the
// rest is guessed. The same choices always give the same preview.
async function readStatement(bytes, choices, onProgress) {
  var chosen = choices || {};
  var report = typeof onProgress === 'function' ? onProgress : function () {};
  if (bytes.length > STATEMENT_LIMIT_BYTES) return { error: 'Файл больше 5 МБ — разделите выписку на части' };
  var encoding = statementEncoding(bytes, chosen.encoding);
  var decoder = statementDecoder(bytes, encoding);
  await inSlices(decoder.step, 128 * 1024, function () { report(0); });
  await yieldToPage();
  var text = decoder.text();
  var separator = STATEMENT_SEPARATORS.indexOf(chosen.separator) >= 0 ? chosen.separator : guessStatementSeparator(text);
  var reader = statementReader(text, separator);
  var tooMany = false;
  await inSlices(function (size) {
    var done = reader.step(size);
    if (reader.rows.length > STATEMENT_LIMIT_ROWS + 50) { tooMany = true; return true; }
    return done;
  }, 20000, function () { report(reader.progress() / 2); });
  var rows = reader.rows;
  if (!rows.length) return { error: 'В файле нет строк' };
  await yieldToPage();
  var mapping = Object.assign(guessStatementLayout(rows, chosen.headerRow), chosen.mapping || {});
  if (tooMany || rows.length - (mapping.headerRow + 1) > STATEMENT_LIMIT_ROWS) return { error: 'В файле больше 20 000 строк — разделите выписку на части' };
  if (mapping.date < 0 || (mapping.amount < 0 && mapping.debit < 0 && mapping.credit < 0)) {
    return { error: 'Не найдены столбцы даты и суммы — укажите их', rows: rows, encoding: encoding, separator: separator, mapping: mapping };
  }
  await yieldToPage();
  var preview = statementPreviewStart(rows, mapping, state && state.money);
  await inSlices(function (size) { return statementPreviewStep(preview, size); }, 50, function () {
    report(0.5 + preview.next / rows.length / 2);
  });
  report(1);
  return { rows: rows, encoding: encoding, separator: separator, mapping: mapping, preview: preview };
}
