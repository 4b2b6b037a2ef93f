/* ---- bank statement import: reading the file ----
   Bytes → text (UTF-8 with or without a byte-order mark, or Windows-1251, the two encodings
   Russian and English banks export), the separator guessed from the first lines, and a CSV
   reader that can stop and go on so a large file never holds the page. */

var STATEMENT_LIMIT_BYTES = 5 * 1024 * 1024;
var STATEMENT_LIMIT_ROWS = 20000;
var STATEMENT_SEPARATORS = [',', ';', '\t'];
var STATEMENT_ENCODINGS = ['utf-8', 'windows-1251'];

// The encoding a file's bytes are in: a byte-order mark decides, then whether they are valid
// UTF-8 at all (Windows-1251 Cyrillic never is, in practice).
function guessStatementEncoding(bytes) {
  if (bytes.length >= 3 && bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) return 'utf-8';
  try {
    new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    return 'utf-8';
  } catch (error) {
    return 'windows-1251';
  }
}
function decodeStatement(bytes, encoding) {
  var name = STATEMENT_ENCODINGS.indexOf(encoding) >= 0 ? encoding : guessStatementEncoding(bytes);
  // The decoder drops a UTF-8 byte-order mark itself.
  return { encoding: name, text: new TextDecoder(name).decode(bytes) };
}

// Splits CSV text into rows of fields. Quoted fields may hold the separator, line breaks and
// doubled quotes. `step(limit)` reads at most `limit` characters and returns true when done,
// so the caller decides how much work one slice of the page's time does.
function statementReader(text, separator) {
  var at = 0, n = text.length;
  var rows = [], row = [], field = '', quoted = false, fieldStarted = false;
  // Each row's number as a spreadsheet shows the file (blank lines count, a quoted line break
  // does not), for the messages about rows that cannot be read.
  var lines = rows.lines = [];
  var number = 0;
  function endField() { row.push(field); field = ''; fieldStarted = false; }
  function endRow() {
    endField();
    number++;
    // A blank line is no row.
    if (!(row.length === 1 && row[0] === '')) { rows.push(row); lines.push(number); }
    row = [];
  }
  return {
    rows: rows,
    progress: function () { return n ? at / n : 1; },
    step: function (limit) {
      var stop = Math.min(n, at + (limit || n));
      while (at < stop) {
        var c = text[at];
        if (quoted) {
          if (c === '"') {
            if (text[at + 1] === '"') { field += '"'; at += 2; continue; }
            quoted = false;
          } else field += c;
          at++;
          continue;
        }
        if (c === '"' && !fieldStarted) { quoted = true; fieldStarted = true; }
        else if (c === separator) endField();
        else if (c === '\n' || c === '\r') {
          endRow();
          if (c === '\r' && text[at + 1] === '\n') at++;
        } else { field += c; fieldStarted = true; }
        at++;
      }
      if (at >= n) {
        if (fieldStarted || field !== '' || row.length) endRow();
        return true;
      }
      return false;
    }
  };
}
function parseStatementCsv(text, separator) {
  var reader = statementReader(text, separator);
  reader.step();
  return reader.rows;
}

// The separator whose field count is the same, and above one, on most of the first lines.
function guessStatementSeparator(text) {
  var head = text.slice(0, 64 * 1024);
  var best = ',', bestScore = -1;
  STATEMENT_SEPARATORS.forEach(function (separator) {
    var rows = parseStatementCsv(head, separator).slice(0, 30);
    var counts = {};
    rows.forEach(function (r) { if (r.length > 1) counts[r.length] = (counts[r.length] || 0) + 1; });
    Object.keys(counts).forEach(function (width) {
      // Agreeing lines first, wider rows break a tie.
      var score = counts[width] * 100 + Number(width);
      if (score > bestScore) { bestScore = score; best = separator; }
    });
  });
  return best;
}
