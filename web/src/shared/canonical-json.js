/* Canonical JSON, shared by the page and the save worker (which loads it with importScripts):
   object members sorted by name at every depth, the names in `skip` left out everywhere. Written
   by hand because it runs on every commit and user event over the whole document; it produces the
   same text as JSON.stringify over a key-sorted copy. String concatenation and a cache of quoted
   member names (task ids and day keys repeat thousands of times) keep it close to the cost of a
   plain JSON.stringify.
   While `canonicalKeptBy` holds a set of names, leaving out a name that set does not hold sets
   `canonicalLeftOutKept`: the worker then knows whether one text serves both fingerprints.
   Beside it, the stamped checkpoint body both put together from the members' JSON texts, and the
   check both use to recognise a saved body in the host's answer. */
'use strict';

var canonicalKeptBy = null;
var canonicalLeftOutKept = false;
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
    if (skip !== null && skip[key] === true) {
      if (canonicalKeptBy !== null && canonicalKeptBy[key] !== true) canonicalLeftOutKept = true;
      continue;
    }
    var member = value[key];
    if (member === undefined || typeof member === 'function' || typeof member === 'symbol') continue;
    if (first) first = false; else text += ',';
    text += quotedKey(key);
    text += member === true ? 'true' : canonicalText(member, skip);
  }
  return text + '}';
}

// The body as JSON.stringify gives it for the stamped document: present stamp members keep
// their place, new ones follow in the order the page assigns them. Joined with +, which only
// links the texts: flattening megabytes here took the page's thread 20 ms and more.
// `fingerprintText`: JSON.stringify(fingerprint), when the caller has it already.
function checkpointText(message, stamped, fingerprint, fingerprintText) {
  var stampKeys = message.stampKeys;
  var values = Object.create(null);
  var timeText = JSON.stringify(message.stamp.time);
  var revisionText = JSON.stringify(message.stamp.revision);
  if (fingerprintText === undefined) fingerprintText = JSON.stringify(fingerprint);
  stampKeys.time.forEach(function (k) { values[k] = timeText; });
  stampKeys.fingerprint.forEach(function (k) { values[k] = fingerprintText; });
  stampKeys.revision.forEach(function (k) { values[k] = revisionText; });
  var seen = Object.create(null);
  var text = '{';
  var add = function (key, value) { text += (text.length > 1 ? ',' : '') + quotedKey(key) + value; };
  var keys = message.keys;
  for (var i = 0; i < keys.length; i++) {
    var key = keys[i];
    if (stamped[key] === true) { seen[key] = true; add(key, values[key]); } else if (message.texts[i] !== null) add(key, message.texts[i]);
  }
  [].concat(stampKeys.time, stampKeys.fingerprint, stampKeys.revision).forEach(function (key) {
    if (seen[key] !== true) { seen[key] = true; add(key, values[key]); }
  });
  return text + '}';
}

/* Whether the host's answer to GET /api/state, {"ok":true,"state":<stored bytes>}, holds exactly
   `body` (UTF-8 bytes): our own body back means it was stored. */
var STATE_ANSWER_HEAD = null;
function answerHoldsBody(answer, body) {
  var head = STATE_ANSWER_HEAD || (STATE_ANSWER_HEAD = new TextEncoder().encode('{"ok":true,"state":'));
  if (answer.length !== head.length + body.length + 1 || answer[answer.length - 1] !== 0x7d) return false;
  for (var i = 0; i < head.length; i++) if (answer[i] !== head[i]) return false;
  return sameBytes(answer.subarray(head.length, head.length + body.length), body);
}
// Four bytes at a time: megabytes byte by byte held the page's thread for tens of milliseconds.
// The copy puts the answer's part on the word boundary the comparison needs.
function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  var words = a.length >> 2;
  if (words > 1024) {
    var left = a.byteOffset % 4 === 0 ? a : a.slice();
    var right = b.byteOffset % 4 === 0 ? b : b.slice();
    var wa = new Uint32Array(left.buffer, left.byteOffset, words);
    var wb = new Uint32Array(right.buffer, right.byteOffset, words);
    for (var w = 0; w < words; w++) if (wa[w] !== wb[w]) return false;
  } else {
    words = 0;
  }
  for (var j = words << 2; j < a.length; j++) if (a[j] !== b[j]) return false;
  return true;
}
