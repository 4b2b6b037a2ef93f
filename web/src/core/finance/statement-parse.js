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
    // The head tells: an export is written in one encoding. A letter cut at its end is no error.
    new TextDecoder('utf-8', { fatal: true }).decode(bytes.subarray(0, 64 * 1024), { stream: true });
    return 'utf-8';
  } catch (error) {
    return 'windows-1251';
  }
}
function statementEncoding(bytes, encoding) {
  return STATEMENT_ENCODINGS.indexOf(encoding) >= 0 ? encoding : guessStatementEncoding(bytes);
}
// Decodes in pieces (`step` returns true when done), so a large file never holds the page. The
// decoder drops a UTF-8 byte-order mark itself and keeps a letter cut between two pieces whole.
function statementDecoder(bytes, name) {
  var decoder = new TextDecoder(name), parts = [], at = 0;
  return {
    text: function () { return parts.join(''); },
    step: function (size) {
      var end = Math.min(bytes.length, at + (size || bytes.length));
      parts.push(decoder.decode(bytes.subarray(at, end), { stream: end < bytes.length }));
      at = end;
      return at >= bytes.length;
    }
  };
}

// Splits CSV text into rows of fields. Quoted fields may hold the separator, line breaks and
// doubled quotes. `step(limit)` reads at most `limit` characters and returns true when done,
// so the caller decides how much work one slice of the page's time does.
function statementReader(text, separator) {
  var at = 0, n = text.length, sep = separator.charCodeAt(0);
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
        if (quoted) {
          var q = text.indexOf('"', at);
          if (q < 0) { field += text.slice(at); at = n; break; }
          field += text.slice(at, q);
          if (text.charCodeAt(q + 1) === 34) { field += '"'; at = q + 2; continue; }
          quoted = false;
          at = q + 1;
          continue;
        }
        var c = text.charCodeAt(at);
        if (c === 34 && !fieldStarted) { quoted = true; fieldStarted = true; at++; continue; }
        if (c === sep) { endField(); at++; continue; }
        if (c === 10 || c === 13) {
          endRow();
          at += c === 13 && text.charCodeAt(at + 1) === 10 ? 2 : 1;
          continue;
        }
        // A run of plain characters is taken in one piece; a quote inside a field is a letter.
        var end = at + 1;
        while (end < n) {
          var d = text.charCodeAt(end);
          if (d === sep || d === 10 || d === 13) break;
          end++;
        }
        field += text.slice(at, end);
        fieldStarted = true;
        at = end;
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

// The separator that splits most of the first lines into the same number of fields, more
// fields counting for more: a decimal comma splits each line of a ";" file too, but only in two.
function guessStatementSeparator(text) {
  // The first lines are enough, and reading more would hold the page on a large file.
  var head = text.slice(0, 16 * 1024);
  var best = ',', bestScore = -1;
  STATEMENT_SEPARATORS.forEach(function (separator) {
    var rows = parseStatementCsv(head, separator).slice(0, 30);
    var counts = {};
    rows.forEach(function (r) { if (r.length > 1) counts[r.length] = (counts[r.length] || 0) + 1; });
    Object.keys(counts).forEach(function (width) {
      var score = counts[width] * (Number(width) - 1);
      if (score > bestScore) { bestScore = score; best = separator; }
    });
  });
  return best;
}
