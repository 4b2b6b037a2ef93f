/* ===================================================================================== */
/* 2. DOM and text helpers                                                               */
/* ===================================================================================== */

function $(selector, root) { return (root || document).querySelector(selector); }
function $$(selector, root) { return Array.from((root || document).querySelectorAll(selector)); }
function wait(ms) { return new Promise(function (resolve) { setTimeout(resolve, ms); }); }

function escapeHtml(value) {
  if (value === null || value === undefined) return '';
  return String(value).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
    .replace(/'/g, '&#039;').replace(/"/g, '&quot;');
}
function escapeAttr(value) { return escapeHtml(value).replace(/`/g, '&#096;'); }
// A value as a quoted string for an attribute selector, whatever characters it holds.
function cssString(value) {
  var text = asText(value);
  return '"' + (window.CSS && typeof CSS.escape === 'function' ? CSS.escape(text) : text.replace(/["\\]/g, '\\$&')) + '"';
}

function cap(text) {
  var s = String(text === null || text === undefined ? '' : text);
  return s ? s.charAt(0).toUpperCase() + s.slice(1) : s;
}

function hasOwn(object, key) { return object !== null && typeof object === 'object' && Object.prototype.hasOwnProperty.call(object, key); }
function isPlainObject(value) { return value !== null && typeof value === 'object' && !Array.isArray(value); }
function asText(value) { return value === null || value === undefined ? '' : String(value); }
function deepCopy(value) { return value === undefined ? undefined : JSON.parse(JSON.stringify(value)); }
function roundHalfUp(x) { return Math.floor(x + 0.5); }
// The one rounding rule for every percentage shown: multiplying first keeps halves exact (23 of
// 40 is 57.5, not 57.4999…). Whole numbers of any size may come as BigInt (money in hundredths).
function percentOf(part, whole) {
  if (typeof part !== 'bigint' && typeof whole !== 'bigint') return roundHalfUp(part * 100 / whole);
  var p = BigInt(part), w = BigInt(whole);
  if (w < 0n) { p = -p; w = -w; }
  var n = p * 200n + w, d = 2n * w;
  var q = n / d;
  if (n % d !== 0n && n < 0n) q -= 1n;
  return Number(q);
}
function clamp(x, lo, hi) { return Math.min(hi, Math.max(lo, x)); }
function randomBase36(length) { return Math.random().toString(36).slice(2, 2 + length); }
function randomHex(length) {
  var out = '';
  while (out.length < length) out += Math.floor(Math.random() * 16).toString(16);
  return out;
}

function skipSet(names) {
  var set = Object.create(null);
  names.forEach(function (name) { set[name] = true; });
  return set;
}

