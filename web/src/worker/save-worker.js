/* Save preparation off the page's thread. The page sends its document as JSON text member by
   member (one JSON.stringify per top-level member, the stamp members left out); this answers
   with the two canonical fingerprints and, when asked, the stamped checkpoint body as a Blob of
   its UTF-8 bytes (see answerForPage on what is left out). The texts are the ones the page's own
   functions make from the live document: canonical JSON of a value and of its JSON copy are the
   same text, and the body keeps the document's member order with the stamp members where the
   page would put them. */
'use strict';

importScripts('canonical-json.js');

function nameSet(names) {
  var set = Object.create(null);
  (names || []).forEach(function (name) { set[name] = true; });
  return set;
}

/* Both canonical texts of the document, member by member: canonical JSON of an object is its
   members' canonical texts in name order. A member is walked with the domain's names left out,
   and again with the content's only if that walk left out a name the content keeps (a task's
   createdAt, say; never in the ticks). A member whose JSON text is the one of the last message
   (the ticks, between a commit's history check and its checkpoint) keeps its texts. */
var lastMembers = new Map();
function fingerprints(keys, texts, stamped, contentSkip, domainSkip) {
  var members = new Map();
  var order = [];
  nextParts = new Map();
  for (var i = 0; i < keys.length; i++) {
    var key = keys[i];
    if (stamped[key] === true || texts[i] === null) continue;
    var inContent = contentSkip[key] !== true, inDomain = domainSkip[key] !== true;
    if (!inContent && !inDomain) continue;
    var known = lastMembers.get(key);
    if (!known || known.text !== texts[i]) {
      known = memberTexts(key, texts[i], inContent, inDomain, contentSkip, domainSkip);
    } else {
      // Its parts stay known too.
      lastParts.forEach(function (part, id) { if (id.indexOf(key + '\u0000') === 0) nextParts.set(id, part); });
    }
    members.set(key, known);
    order.push(key);
  }
  lastMembers = members;
  lastParts = nextParts;
  nextParts = null;
  order.sort();
  var content = '{', domain = '{';
  order.forEach(function (key) {
    var member = members.get(key);
    if (member.content !== null) content += (content.length > 1 ? ',' : '') + quotedKey(key) + member.content;
    if (member.domain !== null) domain += (domain.length > 1 ? ',' : '') + quotedKey(key) + member.domain;
  });
  return { content: content + '}', domain: domain + '}' };
}
function memberTexts(key, text, inContent, inDomain, contentSkip, domainSkip) {
  var value = JSON.parse(text);
  if (value !== null && typeof value === 'object' && !Array.isArray(value)) {
    var names = Object.keys(value);
    if (names.length >= WIDE_MEMBER) return wideMemberTexts(key, text, value, names, inContent, inDomain, contentSkip, domainSkip);
  }
  var texts = bothTexts(value, inContent, inDomain, contentSkip, domainSkip);
  return { text: text, content: texts.content, domain: texts.domain };
}
function bothTexts(value, inContent, inDomain, contentSkip, domainSkip) {
  var out = { content: null, domain: null };
  if (inDomain) {
    canonicalKeptBy = contentSkip;
    canonicalLeftOutKept = false;
    try { out.domain = canonicalText(value, domainSkip); } finally { canonicalKeptBy = null; }
  }
  if (inContent) out.content = out.domain !== null && !canonicalLeftOutKept ? out.domain : canonicalText(value, contentSkip);
  return out;
}

/* A member with many parts (the ticks: one part a day) is put together part by part, and a
   part whose JSON text is the one of the last message keeps its texts: a tick changes one day,
   and JSON.stringify finds that out far sooner than a canonical walk of every day. */
var WIDE_MEMBER = 32;
var lastParts = new Map();
var nextParts = null;
function wideMemberTexts(key, text, value, names, inContent, inDomain, contentSkip, domainSkip) {
  names.sort();
  var content = '{', domain = '{';
  for (var i = 0; i < names.length; i++) {
    var name = names[i];
    var partInContent = inContent && contentSkip[name] !== true;
    var partInDomain = inDomain && domainSkip[name] !== true;
    if (!partInContent && !partInDomain) continue;
    var part = value[name];
    var json = JSON.stringify(part);
    var id = key + '\u0000' + name;
    var known = lastParts.get(id);
    if (!known || known.json !== json || known.inContent !== partInContent || known.inDomain !== partInDomain) {
      var texts = part === true ? { content: partInContent ? 'true' : null, domain: partInDomain ? 'true' : null } : bothTexts(part, partInContent, partInDomain, contentSkip, domainSkip);
      known = { json: json, inContent: partInContent, inDomain: partInDomain, content: texts.content, domain: texts.domain };
    }
    nextParts.set(id, known);
    if (known.content !== null) content += (content.length > 1 ? ',' : '') + quotedKey(name) + known.content;
    if (known.domain !== null) domain += (domain.length > 1 ? ',' : '') + quotedKey(name) + known.domain;
  }
  return { text: text, content: inContent ? content + '}' : null, domain: inDomain ? domain + '}' : null };
}

/* message: { keys, texts (JSON text of each member, null for a stamp member or one JSON leaves
   out), stampKeys: { time, fingerprint, revision }, contentSkip, domainSkip, stamp: { time,
   revision } or null for the fingerprints alone }. */
function prepareSave(message) {
  var stampKeys = message.stampKeys;
  var stamped = nameSet([].concat(stampKeys.time, stampKeys.fingerprint, stampKeys.revision));
  var answer = fingerprints(message.keys, message.texts, stamped, nameSet(message.contentSkip), nameSet(message.domainSkip));
  if (message.stamp) {
    answer.contentText = JSON.stringify(answer.content);
    answer.body = checkpointText(message, stamped, answer.content, answer.contentText);
  }
  return answer;
}

/* What crosses to the page costs its thread time to take in, megabytes for every text: a
   fingerprint equal to the one last sent goes as `domainSame`/`contentSame` (the page keeps the
   last of each), a question for the domain alone gets no content fingerprint, and the body goes
   as a Blob of its bytes only: the page puts the same text together from its own pieces and the
   content fingerprint as JSON text (`contentText`; escaping it took the page 10-30 ms). */
var lastSent = { domain: null, content: null };
// `out.sent`: what the page knows once this answer has reached it (see the message handler).
function answerForPage(message, answer) {
  var out = { id: message.id, sent: { domain: answer.domain, content: lastSent.content } };
  if (answer.domain === lastSent.domain) out.domainSame = true; else out.domain = answer.domain;
  if (message.stamp) {
    out.sent.content = answer.content;
    if (answer.content === lastSent.content) {
      out.contentSame = true;
    } else {
      out.content = answer.content;
      out.contentText = answer.contentText;
    }
  }
  if (answer.body !== undefined) {
    var bytes = new TextEncoder().encode(answer.body);
    keepBody(message.id, bytes);
    out.blob = new Blob([bytes], { type: 'application/json' });
  }
  return out;
}

/* The bytes of the latest bodies, by message id, for the check of the host's verifying answer:
   the page only holds the body's Blob, which it hands to fetch without copying megabytes. */
var KEPT_BODIES = 2;
var keptBodies = new Map();
function keepBody(id, bytes) {
  keptBodies.set(id, bytes);
  while (keptBodies.size > KEPT_BODIES) keptBodies.delete(keptBodies.keys().next().value);
}
// message: { verify: id of the message whose body to look for, answer: the answer as Uint8Array,
// its buffer moved here }. Another body is handed back for the page to read its revision.
function verifyAnswer(message) {
  var bytes = keptBodies.get(message.verify);
  if (bytes !== undefined && answerHoldsBody(message.answer, bytes)) return { same: true };
  var copy = message.answer.buffer.byteLength === message.answer.length ? message.answer.buffer : message.answer.slice().buffer;
  return { same: false, answer: copy, transfer: [copy] };
}

if (typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope) {
  self.onmessage = function (event) {
    var message = event.data || {};
    try {
      var answer = message.verify !== undefined ? verifyAnswer(message) : answerForPage(message, prepareSave(message));
      answer.id = message.id;
      var transfer = answer.transfer || [];
      var sent = answer.sent;
      delete answer.transfer;
      delete answer.sent;
      self.postMessage(answer, transfer);
      // Only an answer that went out may be referred to later: a failed one sends its texts again.
      if (sent) lastSent = sent;
    } catch (error) {
      self.postMessage({ id: message.id, error: String((error && error.message) || error) });
    }
  };
}
