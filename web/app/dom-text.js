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
// A rounded percentage; multiplying first keeps halves exact (23 of 40 is 57.5, not 57.4999…).
function percentOf(part, whole) { return roundHalfUp(part * 100 / whole); }
function clamp(x, lo, hi) { return Math.min(hi, Math.max(lo, x)); }
function randomBase36(length) { return Math.random().toString(36).slice(2, 2 + length); }
function randomHex(length) {
  var out = '';
  while (out.length < length) out += Math.floor(Math.random() * 16).toString(16);
  return out;
}

/* Canonical JSON: object members sorted by name at every depth, the names in `skip` left out
   everywhere. Written by hand because it runs on every commit and user event over the whole
   document; it produces the same text as JSON.stringify over a key-sorted copy. String
   concatenation and a cache of quoted member names (task ids and day keys repeat thousands of
   times) keep it close to the cost of a plain JSON.stringify. */
var quotedKeyCache = new Map();
function quotedKey(key) {
  var quoted = quotedKeyCache.get(key);
  if (quoted === undefined) {
    quoted = JSON.stringify(key) + ':';
    if (quotedKeyCache.size >= 50000) quotedKeyCache.clear();
    quotedKeyCache.set(key, quoted);
  }
  return quoted;
}
function canonicalJson(value, skip) {
  return canonicalText(value, skip || null);
}
function canonicalText(value, skip) {
  if (value === null) return 'null';
  var type = typeof value;
  if (type === 'string') return JSON.stringify(value);
  if (type === 'number') return isFinite(value) ? String(value) : 'null';
  if (type === 'boolean') return value ? 'true' : 'false';
  if (type !== 'object') return 'null';
  if (typeof value.toJSON === 'function') return canonicalText(value.toJSON(), skip);
  var text;
  if (Array.isArray(value)) {
    text = '[';
    for (var i = 0; i < value.length; i++) {
      if (i) text += ',';
      var item = value[i];
      text += item === undefined || typeof item === 'function' || typeof item === 'symbol' ? 'null' : canonicalText(item, skip);
    }
    return text + ']';
  }
  var keys = Object.keys(value).sort();
  text = '{';
  var first = true;
  for (var k = 0; k < keys.length; k++) {
    var key = keys[k];
    if (skip !== null && skip[key] === true) continue;
    var member = value[key];
    if (member === undefined || typeof member === 'function' || typeof member === 'symbol') continue;
    if (first) first = false; else text += ',';
    text += quotedKey(key);
    text += member === true ? 'true' : canonicalText(member, skip);
  }
  return text + '}';
}
function skipSet(names) {
  var set = Object.create(null);
  names.forEach(function (name) { set[name] = true; });
  return set;
}

