/* Canonical JSON, shared by the page and the save worker (which loads it with importScripts):
   object members sorted by name at every depth, the names in `skip` left out everywhere. Written
   by hand because it runs on every commit and user event over the whole document; it produces the
   same text as JSON.stringify over a key-sorted copy. String concatenation and a cache of quoted
   member names (task ids and day keys repeat thousands of times) keep it close to the cost of a
   plain JSON.stringify.
   While `canonicalKeptBy` holds a set of names, leaving out a name that set does not hold sets
   `canonicalLeftOutKept`: the worker then knows whether one text serves both fingerprints. */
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
