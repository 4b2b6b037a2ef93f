/* The save worker (static/save-worker.js). Preparing a checkpoint of a heavy document, two
   canonical texts and the body of several megabytes, took the page's thread for a fifth of a
   second per save; the page now only writes each member as JSON. Any failure of the worker
   sends this and every later save back to the page's own thread. */
var STAMP_KEYS = { time: SAVE_TIME_KEYS, fingerprint: ['__qvSavedFingerprint', '__qvActionFingerprint'], revision: REVISION_KEYS };
var STAMP_KEY_SET = skipSet([].concat(STAMP_KEYS.time, STAMP_KEYS.fingerprint, STAMP_KEYS.revision));
var SAVE_WORKER_TIMEOUT_MS = 20000;
// `last`: the fingerprints the worker last sent, which it leaves out when they come again (set
// for each new worker).
var saveWorkerV1 = { worker: null, broken: false, nextId: 0, waiting: new Map(), last: null };
function saveWorker() {
  if (saveWorkerV1.worker) return saveWorkerV1.worker;
  if (saveWorkerV1.broken || typeof Worker !== 'function') return null;
  try {
    var worker = new Worker('static/save-worker.js');
    saveWorkerV1.last = { domain: null, content: null, contentText: undefined };
    worker.onmessage = function (event) {
      var answer = event.data || {};
      var last = saveWorkerV1.last;
      if (answer.domainSame === true) answer.domain = last.domain; else if (answer.domain !== undefined) last.domain = answer.domain;
      if (answer.contentSame === true) {
        answer.content = last.content;
        answer.contentText = last.contentText;
      } else if (answer.content !== undefined) {
        last.content = answer.content;
        last.contentText = answer.contentText;
      }
      var waiting = saveWorkerV1.waiting.get(answer.id);
      if (!waiting) return;
      saveWorkerV1.waiting.delete(answer.id);
      clearTimeout(waiting.timer);
      waiting.resolve(answer.error === undefined ? answer : null);
    };
    worker.onerror = function (event) {
      if (event && event.preventDefault) event.preventDefault();
      dropSaveWorker(new Error('save worker failed' + (event && event.message ? ': ' + event.message : '')));
    };
    saveWorkerV1.worker = worker;
    return worker;
  } catch (error) {
    saveWorkerV1.broken = true;
    reportQuietly(error);
    return null;
  }
}
function dropSaveWorker(error) {
  saveWorkerV1.broken = true;
  if (error) reportQuietly(error);
  var worker = saveWorkerV1.worker;
  saveWorkerV1.worker = null;
  if (worker) { try { worker.terminate(); } catch (e) { /* already gone */ } }
  saveWorkerV1.waiting.forEach(function (waiting) { clearTimeout(waiting.timer); waiting.resolve(null); });
  saveWorkerV1.waiting.clear();
}
// The document's members as JSON text in their order; the stamp members only hold their place.
function documentPieces(doc) {
  var keys = Object.keys(doc);
  var texts = new Array(keys.length);
  for (var i = 0; i < keys.length; i++) {
    var text = STAMP_KEY_SET[keys[i]] === true ? undefined : JSON.stringify(doc[keys[i]]);
    texts[i] = text === undefined ? null : text;
  }
  return { keys: keys, texts: texts };
}
// The worker's answer { domain, content?, contentText?, blob? }, or null when it failed: the
// caller then works on the page's thread. `stamp` ({ time, revision }) asks for the content
// fingerprint and the body's Blob too.
function askSaveWorker(pieces, stamp) {
  return askWorker(function (id) { return saveWorkerMessage(id, pieces, stamp); });
}
// Whether the host's answer holds the body the worker made for message `workerId` (it keeps the
// bytes of its latest bodies): { same: true }, or { same: false, answer } handing the answer
// back; null when the worker failed. The answer is moved to the worker, not copied.
function workerFindsBody(workerId, answer) {
  if (!saveWorker()) return Promise.resolve({ same: false, answer: answer });
  return askWorker(function (id) { return { id: id, verify: workerId, answer: answer }; }, [answer.buffer])
    .then(function (reply) {
      if (!reply) return null;
      return reply.same === true ? { same: true } : { same: false, answer: new Uint8Array(reply.answer) };
    });
}
function askWorker(message, transfer) {
  var worker = saveWorker();
  if (!worker) return Promise.resolve(null);
  var id = ++saveWorkerV1.nextId;
  return new Promise(function (resolve) {
    var timer = setTimeout(function () { dropSaveWorker(new Error('save worker did not answer')); }, SAVE_WORKER_TIMEOUT_MS);
    saveWorkerV1.waiting.set(id, { resolve: resolve, timer: timer });
    try {
      worker.postMessage(message(id), transfer || []);
    } catch (error) {
      dropSaveWorker(error);
    }
  });
}
function saveWorkerMessage(id, pieces, stamp) {
  return {
    id: id, keys: pieces.keys, texts: pieces.texts, stampKeys: STAMP_KEYS,
    contentSkip: SAVE_META_KEYS, domainSkip: DOMAIN_SKIP_TOP.concat(['createdAt']), stamp: stamp || null
  };
}
// The domain fingerprint of the open document, from the worker when there is one.
async function domainFingerprintSoon() {
  if (!state) return '';
  if (saveWorker()) {
    var pieces = documentPieces(state);
    var base = historyV499.basePieces;
    if (base && base.fingerprint === historyV499.fingerprint && samePieces(pieces, base.pieces, skipSet(DOMAIN_SKIP_TOP))) return base.fingerprint;
    var answer = await askSaveWorker(pieces, null);
    if (answer) return answer.domain;
  }
  return state ? domainFingerprint(state) : '';
}
// Whether two copies have the same members with the same JSON texts (stamp members aside, and
// the members named in `skip`). Equal texts are equal content; unequal ones may still be (members
// in another order), which only the fingerprints tell.
function samePieces(a, b, skip) {
  if (a.keys.length !== b.keys.length) return false;
  for (var i = 0; i < a.keys.length; i++) {
    if (a.keys[i] !== b.keys[i]) return false;
    if (skip !== null && skip[a.keys[i]] === true) continue;
    if (a.texts[i] !== b.texts[i]) return false;
  }
  return true;
}
// Lets the page paint and take input between two steps of a save.
function yieldToPage() { return new Promise(function (resolve) { setTimeout(resolve, 0); }); }

