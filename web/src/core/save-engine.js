/* ===================================================================================== */
/* 9. Save engine (commits, checkpoints, leaving path, indicator)                        */
/* ===================================================================================== */

var FINGERPRINT_SKIP = skipSet(SAVE_META_KEYS);
var saveEngineV499 = {
  committedFingerprint: '',
  committedRevision: 0,
  committedBody: '',
  // The members as JSON text of the copy the worker prepared for the confirmed checkpoint, with
  // its fingerprints: the same texts again mean the same content, without asking the worker.
  committedPieces: null,
  lastFileOk: null,
  lastMirrorOk: null,
  commitQueue: Promise.resolve(true),
  writeQueue: Promise.resolve(true),
  debounceTimer: null,
  lastAutoBackupDay: '',
  lastQueuedWriteAt: 0
};

function contentFingerprint(doc) {
  try { return canonicalJson(doc, FINGERPRINT_SKIP); } catch (error) { return String(Date.now()); }
}
function numericRevision(value) {
  var n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() ? Number(value) : NaN;
  return isFinite(n) ? Math.floor(n) : 0;
}
// Revision of a copy as the startup choice and the verification read it.
function documentRevision(doc) {
  if (!isPlainObject(doc)) return 0;
  return Math.max(0, numericRevision(doc.saveRevision), numericRevision(doc.revision), numericRevision(doc.__saveRev), numericRevision(doc.__qvRevision));
}
function highestRevision(doc) {
  if (!isPlainObject(doc)) return 0;
  var best = 0;
  REVISION_KEYS.forEach(function (k) { best = Math.max(best, numericRevision(doc[k])); });
  return best;
}
function nextSaveRevision() {
  return Math.max(Date.now(), highestRevision(state) + 1, saveEngineV499.committedRevision + 1);
}
/* Stamps the document as a checkpoint and returns its body. */
function stampCheckpoint(fingerprint) {
  var revision = nextSaveRevision();
  var now = new Date().toISOString();
  applyCheckpointStamp(state, revision, now, fingerprint);
  return { body: checkpointBody(state, fingerprint), revision: revision, fingerprint: fingerprint };
}
function applyCheckpointStamp(doc, revision, now, fingerprint) {
  SAVE_TIME_KEYS.forEach(function (k) { doc[k] = now; });
  doc.__qvSavedFingerprint = fingerprint;
  doc.__qvActionFingerprint = fingerprint;
  REVISION_KEYS.forEach(function (k) { doc[k] = revision; });
}
/* The same text as JSON.stringify(doc), built member by member so that the fingerprint, a long
   text full of quotation marks that both fingerprint members carry, is escaped only once. */
function checkpointBody(doc, fingerprint) {
  var escaped = null;
  var text = '{';
  var first = true;
  var keys = Object.keys(doc);
  for (var i = 0; i < keys.length; i++) {
    var key = keys[i];
    var member = doc[key];
    var value;
    if (member === fingerprint && (key === '__qvSavedFingerprint' || key === '__qvActionFingerprint')) {
      if (escaped === null) escaped = JSON.stringify(fingerprint);
      value = escaped;
    } else {
      value = JSON.stringify(member);
    }
    if (value === undefined) continue;
    if (first) first = false; else text += ',';
    text += JSON.stringify(key) + ':' + value;
  }
  return text + '}';
}
function rememberAutoBackup(body) {
  var today = todayKey();
  if (saveEngineV499.lastAutoBackupDay === today) return;
  if (addLocalBackup(body, 'auto', true)) saveEngineV499.lastAutoBackupDay = today;
}

// `prepared`: the save worker's { blob, workerId } for this body, if it made it.
async function saveStateToApi(body, expectedRevision, prepared) {
  var base = quorvelApiBase();
  var text = asText(body);
  if (!base || !text) return false;
  var expected = expectedRevision;
  if (expected === undefined) {
    try { expected = documentRevision(JSON.parse(text)); } catch (error) { expected = 0; }
  }
  // The body goes out as UTF-8 bytes made once; the same bytes then recognise our copy in the
  // verifying answer without turning megabytes of answer back into text on the page's thread.
  // A body from the save worker goes out as its Blob, and the worker, which kept the bytes,
  // recognises it: handing megabytes of bytes to fetch took the page's thread for tens of ms.
  var payload = prepared && prepared.blob ? prepared : { bytes: new TextEncoder().encode(text) };
  var url = base + '/api/state';
  for (var attempt = 0; attempt < 3; attempt++) {
    var verdict = await saveAttempt(url, payload, expected, attempt);
    if (verdict === 'saved') return true;
    if (verdict === 'failed' && attempt < 2) await wait(150 + 200 * attempt);
  }
  return false;
}
/* Extra time for a heavy body: the host encrypts, writes and flushes every megabyte, and the
   verifying answer carries it back. Without it a restored document of a few megabytes could
   never be confirmed inside the fixed limits, and every pass failed. */
var HEAVY_BODY_MS_PER_MIB = 400;
function bodyAllowanceMs(bytes) { return Math.floor((bytes || 0) / 1048576) * HEAVY_BODY_MS_PER_MIB; }
function payloadBytes(payload) {
  if (!payload) return 0;
  if (payload.bytes) return payload.bytes.length;
  return payload.blob && typeof payload.blob.size === 'number' ? payload.blob.size : 0;
}
async function saveAttempt(url, payload, expected, attempt) {
  try {
    var allowance = bodyAllowanceMs(payloadBytes(payload));
    var response = await fetchWithTimeoutV499(url, {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: payload.blob || payload.bytes, cache: 'no-store'
    }, 1800 + 600 * attempt + allowance);
    if (!response.ok) return 'failed';
    var check = await fetchWithTimeoutV499(url, { method: 'GET', cache: 'no-store' }, 900 + allowance);
    if (!check.ok) return 'saved';
    if (expected === 0) return 'saved';
    var answer = new Uint8Array(await check.arrayBuffer());
    // The host echoes the stored bytes inside its envelope; our own body back means saved.
    if (!payload.bytes) {
      var found = await workerFindsBody(payload.workerId, answer);
      if (found === null) return 'failed';
      if (found.same) return 'saved';
      answer = found.answer;
    } else if (answerHoldsBody(answer, payload.bytes)) {
      return 'saved';
    }
    var stored = documentRevision((JSON.parse(new TextDecoder().decode(answer)) || {}).state);
    return stored >= expected ? 'saved' : 'older';
  } catch (error) {
    return 'failed';
  }
}
function sendWithCap(body, revision, prepared) {
  return new Promise(function (resolve) {
    var settled = false;
    // About three bytes per character at most; the allowance only needs the order of magnitude.
    var timer = setTimeout(function () { if (!settled) { settled = true; resolve(false); } }, 1400 + 3 * bodyAllowanceMs(asText(body).length));
    saveStateToApi(body, revision, prepared).then(function (ok) {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      resolve(!!ok);
    }, function () {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      resolve(false);
    });
  });
}

function writeCheckpoint(reason) {
  return writeCheckpointDetailed(reason).then(function (outcome) { return outcome.ok; });
}
// The same, answering also with the last prepared copy of the document ({ ok, prepared }), from
// which a commit takes its history baseline.
function writeCheckpointDetailed(reason) {
  saveEngineV499.lastQueuedWriteAt = Date.now();
  var run = function () { return checkpointPasses(reason); };
  var result = saveEngineV499.writeQueue.then(run, run);
  saveEngineV499.writeQueue = result.catch(function () { return false; });
  return result.catch(function () { return { ok: false, prepared: null }; });
}
async function checkpointPasses(reason) {
  var result = false;
  var prepared = null;
  for (var pass = 0; pass < 8; pass++) {
    if (!state) return { ok: pass === 0 ? false : result, prepared: null };
    prepared = await prepareCheckpoint();
    if (!prepared) continue;
    if (prepared.unchanged) return { ok: pass === 0 ? true : result, prepared: prepared };
    var mirrored = mirrorStateLocally(prepared.body);
    rememberAutoBackup(prepared.body);
    var saved = await sendWithCap(prepared.body, prepared.revision, prepared.sent);
    saveEngineV499.lastFileOk = saved;
    saveEngineV499.lastMirrorOk = mirrored;
    if (saved) {
      saveEngineV499.committedFingerprint = prepared.fingerprint;
      saveEngineV499.committedRevision = prepared.revision;
      saveEngineV499.committedBody = prepared.body;
      saveEngineV499.committedPieces = prepared.pieces ? { fingerprint: prepared.fingerprint, domain: prepared.domain, pieces: prepared.pieces } : null;
    }
    result = saved;
    // The next pass finds the document unchanged since, or writes what changed meanwhile.
  }
  return { ok: result, prepared: null };
}

/* One pass's checkpoint of the open document, normalised: { unchanged: true } when its content
   is the confirmed one, else the stamped { body, bytes?, revision, fingerprint }; with the
   domain fingerprint and the document's members as JSON text when the worker prepared it, and
   null when the document changed under a preparation that has to start again. On a heavy
   document the fingerprints, the body and its bytes are built by the save worker, from JSON
   text of the document taken in one go; without a worker all is done here at once. */
async function prepareCheckpoint() {
  if (saveWorker()) {
    await yieldToPage();
    if (!state) return null;
    coreSaveNormalize(state);
    var doc = state;
    var revision = nextSaveRevision();
    var now = new Date().toISOString();
    var pieces = documentPieces(doc);
    var committed = saveEngineV499.committedPieces;
    if (committed && committed.fingerprint === saveEngineV499.committedFingerprint && samePieces(pieces, committed.pieces, null)) {
      return { unchanged: true, domain: committed.domain, pieces: pieces, doc: doc };
    }
    var stamp = { time: now, revision: revision };
    var answer = await askSaveWorker(pieces, stamp);
    if (answer) {
      // Another writer stamped the document, or it was replaced, while this was prepared.
      if (state !== doc || highestRevision(doc) >= revision) return null;
      var base = { domain: answer.domain, pieces: pieces, doc: doc };
      if (saveEngineV499.committedFingerprint && answer.content === saveEngineV499.committedFingerprint) return Object.assign(base, { unchanged: true });
      applyCheckpointStamp(doc, revision, now, answer.content);
      // The worker's body text, put together here from the same pieces rather than received.
      var body = checkpointText(saveWorkerMessage(answer.id, pieces, stamp), STAMP_KEY_SET, answer.content, answer.contentText);
      return Object.assign(base, { body: body, sent: { blob: answer.blob, workerId: answer.id }, revision: revision, fingerprint: answer.content });
    }
    if (!state) return null;
  }
  coreSaveNormalize(state);
  var fingerprint = contentFingerprint(state);
  if (saveEngineV499.committedFingerprint && fingerprint === saveEngineV499.committedFingerprint) return { unchanged: true, domain: null };
  var checkpoint = stampCheckpoint(fingerprint);
  checkpoint.domain = null;
  return checkpoint;
}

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

function queueCommit(reason) {
  var why = reason === undefined ? 'edit' : asText(reason);
  var run = function () { return runCommit(why); };
  var result = saveEngineV499.commitQueue.then(run, run).catch(function (error) {
    reportQuietly(error);
    return false;
  });
  saveEngineV499.commitQueue = result;
  return result;
}
async function runCommit(reason) {
  if (!state) return false;
  if (!historyV499.ready) {
    ensureActionHistoryArray();
    takeHistoryBaseline();
    setSaveIndicator('saving', 'Сохранение…');
    var first = await writeCheckpoint(reason);
    setIndicatorFromResult();
    return first;
  }
  var entry = saveWorker() ? recordHistoryChange(reason, await domainFingerprintSoon()) : recordHistoryChange(reason);
  setSaveIndicator('saving', 'Сохранение…');
  var outcome = await writeCheckpointDetailed(reason);
  if (outcome.ok) {
    var prepared = outcome.prepared;
    if (prepared && prepared.domain && prepared.doc === state) takeHistoryBaselineFrom(prepared.domain, prepared.pieces);
    else takeHistoryBaseline();
    if (entry && entry.undoable) showUndoNotice(entry);
  }
  setIndicatorFromResult();
  return outcome.ok;
}

/* A write answered too late to count may still have reached the host, so the host can hold a
   copy the page no longer shows: forgetting the confirmed checkpoint makes the next commit write
   the page's document again. */
function forgetCommittedCheckpoint() {
  saveEngineV499.committedFingerprint = '';
  saveEngineV499.committedBody = '';
  saveEngineV499.committedPieces = null;
}

function cancelDebounce() {
  if (saveEngineV499.debounceTimer) clearTimeout(saveEngineV499.debounceTimer);
  saveEngineV499.debounceTimer = null;
}
function saveNow(reason) {
  var why = reason === undefined ? 'edit' : reason;
  cancelDebounce();
  saveEngineV499.debounceTimer = setTimeout(function () {
    saveEngineV499.debounceTimer = null;
    queueCommit(why);
  }, 180);
}
function saveImmediately(reason) { cancelDebounce(); return queueCommit(reason === undefined ? 'immediate' : reason); }
function saveCriticalV499(reason) { cancelDebounce(); return queueCommit(reason === undefined ? 'critical' : reason); }
function saveCheckpointV496(reason) { cancelDebounce(); return queueCommit(reason === undefined ? 'checkpoint' : reason); }
function persistState() { cancelDebounce(); return queueCommit('persist'); }

/* Startup baseline: the loaded document is not rewritten until its content changes. */
function takeStartupBaseline() {
  if (!state || saveEngineV499.committedFingerprint) return false;
  if (saveEngineV499.lastQueuedWriteAt && Date.now() - saveEngineV499.lastQueuedWriteAt < 500) return false;
  try {
    coreSaveNormalize(state);
    saveEngineV499.committedFingerprint = contentFingerprint(state);
    saveEngineV499.committedRevision = highestRevision(state);
    saveEngineV499.committedBody = JSON.stringify(state);
    return true;
  } catch (error) {
    return false;
  }
}

function loadBestState() {
  var candidates = [];
  var mirror = loadMirroredState();
  if (mirror) candidates.push({ doc: mirror, rank: 4 });
  var boot = window.__QUORVEL_BOOT_STATE;
  if (isPlainObject(boot)) {
    try { candidates.push({ doc: deepCopy(boot), rank: 2 }); } catch (error) { /* not copyable: skip */ }
  }
  return fetchApiCandidate().then(function (api) {
    if (api) candidates.push({ doc: api, rank: 3 });
    if (!candidates.length) return null;
    candidates.forEach(function (c) { c.revision = documentRevision(c.doc); c.stamp = documentStamp(c.doc); });
    candidates.sort(compareCandidates);
    return deepCopy(candidates[0].doc);
  });
}
function fetchApiCandidate() {
  var base = quorvelApiBase();
  if (!base) return Promise.resolve(null);
  return new Promise(function (resolve) {
    var done = false;
    var finish = function (value) { if (!done) { done = true; clearTimeout(timer); resolve(value); } };
    var timer = setTimeout(function () { finish(null); }, 900);
    fetchWithTimeoutV499(base + '/api/state', { method: 'GET', cache: 'no-store' }, 900)
      .then(function (response) { return response.ok ? response.json() : null; })
      .then(function (data) { finish(data && isPlainObject(data.state) ? data.state : null); })
      .catch(function () { finish(null); });
  });
}
function documentStamp(doc) {
  var best = 0;
  ['updatedAt', 'savedAt', 'modifiedAt', 'createdAt'].forEach(function (k) {
    var t = typeof doc[k] === 'string' ? Date.parse(doc[k]) : NaN;
    if (isFinite(t) && t > best) best = t;
  });
  return best;
}
var SIZE_SKIP = ['updatedAt', 'savedAt', 'modifiedAt', 'saveRevision', 'revision', '__saveRev', '__qvRevision', 'version'];
function documentContentSize(doc) {
  var copy = {};
  Object.keys(doc).forEach(function (k) { if (SIZE_SKIP.indexOf(k) < 0) copy[k] = doc[k]; });
  try { return JSON.stringify(copy).length; } catch (error) { return 0; }
}
function compareCandidates(a, b) {
  if (a.revision !== b.revision) return b.revision - a.revision;
  if (a.stamp !== b.stamp) return b.stamp - a.stamp;
  if (a.rank !== b.rank) return b.rank - a.rank;
  return documentContentSize(b.doc) - documentContentSize(a.doc);
}

/* Leaving the page: the unconfirmed change goes out by beacon and keep-alive request. */
function flushStateOnLeave() {
  if (!state) return;
  try {
    coreSaveNormalize(state);
    var fingerprint = contentFingerprint(state);
    if (saveEngineV499.committedFingerprint && fingerprint === saveEngineV499.committedFingerprint) return;
    var checkpoint = stampCheckpoint(fingerprint);
    mirrorStateLocally(checkpoint.body);
    var previous = { fingerprint: saveEngineV499.committedFingerprint, revision: saveEngineV499.committedRevision, body: saveEngineV499.committedBody };
    saveEngineV499.committedFingerprint = fingerprint;
    saveEngineV499.committedRevision = checkpoint.revision;
    saveEngineV499.committedBody = checkpoint.body;
    // Send before the in-page copy: the page may be torn down any moment now.
    sendOnLeave(checkpoint.body, previous);
    addLocalBackup(checkpoint.body, 'last-action-close');
  } catch (error) { /* leaving must never throw */ }
}
// Browsers refuse beacons and keep-alive requests whose body is over 64 KiB of UTF-8 bytes.
var LEAVE_KEEPALIVE_LIMIT_BYTES = 65536;
function sendOnLeave(body, previous) {
  var base = quorvelApiBase();
  if (!base) return;
  var url = base + '/api/state';
  var blob = new Blob([body], { type: 'application/json' });
  var fits = blob.size <= LEAVE_KEEPALIVE_LIMIT_BYTES;
  var beaconQueued = false;
  try {
    if (fits && navigator.sendBeacon) beaconQueued = navigator.sendBeacon(url, blob) === true;
  } catch (error) { /* beacon refused: the keep-alive request may still go */ }
  if (fits) {
    try {
      fetch(url, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: body, keepalive: true, cache: 'no-store' })
        .catch(function () {});
    } catch (error) { /* keep-alive refused synchronously */ }
  }
  if (beaconQueued) return;
  // Too large for a beacon, or the browser did not queue it: a plain request is the way left,
  // and the change stays unconfirmed if that fails.
  fetch(url, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: body, cache: 'no-store' })
    .then(function (r) { if (!r.ok) throw new Error('HTTP ' + r.status); })
    .catch(function () {
      if (saveEngineV499.committedBody !== body) return;
      saveEngineV499.committedFingerprint = previous.fingerprint;
      saveEngineV499.committedRevision = Math.max(previous.revision, saveEngineV499.committedRevision);
      saveEngineV499.committedBody = previous.body;
      saveEngineV499.lastFileOk = false;
    });
}

/* The save normalisation of a copy of the open document. Repairs it would make to the document
   itself (a task's empty switch-off history, say) would count as a change at the next commit,
   with a history entry and an emptied undo stack, though the user changed nothing. */
function preparedStateCopy() {
  var open = state;
  state = deepCopy(open);
  try { prepareStateForSave(); return state; } finally { state = open; }
}

/* Export: the document as a file, also sent to the host, without a new revision. */
function downloadCurrentJson() {
  if (!state) return;
  var body = JSON.stringify(preparedStateCopy(), null, 2);
  mirrorStateLocally(body);
  addLocalBackup(body, 'export');
  saveStateToApi(body).then(function (ok) { if (ok) saveEngineV499.lastFileOk = true; }, function () {});
  downloadTextFile(body, backupFileName('quorvel-data'));
  showToast('JSON экспортирован');
}

/* Save indicator at the bottom of the sidebar. */
var INDICATOR_DEFAULTS = { idle: 'Готово к сохранению', saving: 'Сохранение…', saved: 'Сохранено', error: 'Ошибка сохранения' };
function ensureSaveIndicator() {
  var button = document.getElementById('saveIndicatorV499');
  if (!button) {
    button = document.createElement('button');
    button.type = 'button';
    button.id = 'saveIndicatorV499';
    button.className = 'save-indicator-v499 idle';
    button.innerHTML = '<i></i><span></span>';
    button.querySelector('span').textContent = 'Проверка сохранения…';
    button.title = 'Открыть сохранения и историю действий';
    button.addEventListener('click', onSaveIndicatorClick);
  }
  var bottom = document.querySelector('.sidebar-bottom');
  var parent = bottom || document.querySelector('.sidebar');
  if (parent) {
    if (bottom && bottom.firstElementChild !== button) bottom.insertBefore(button, bottom.firstChild);
    else if (!bottom && parent.lastElementChild !== button) parent.appendChild(button);
  }
  return button;
}
function setSaveIndicator(kind, text, detail) {
  var button = ensureSaveIndicator();
  var label = text || INDICATOR_DEFAULTS[kind] || '';
  button.classList.remove('idle', 'saving', 'saved', 'error');
  button.classList.add(kind);
  button.dataset.state = kind;
  var span = button.querySelector('span');
  if (span) span.textContent = label;
  button.title = detail || label;
}
function timeLabel(date, withSeconds) {
  var options = { hour: '2-digit', minute: '2-digit' };
  if (withSeconds) options.second = '2-digit';
  try { return date.toLocaleTimeString(currentLocale(), options); } catch (error) { return date.toISOString().slice(11, withSeconds ? 19 : 16); }
}
// The moment the indicator last reported a confirmed save, so a change of language can rewrite
// that time in the new locale.
var savedIndicatorAt = null;
function setIndicatorFromResult() {
  savedIndicatorAt = new Date();
  var now = timeLabel(savedIndicatorAt, true);
  if (saveEngineV499.lastFileOk) {
    setSaveIndicator('saved', 'Сохранено • ' + now, 'Локальное зеркало и файл state.json подтверждены.');
  } else if (saveEngineV499.lastMirrorOk) {
    setSaveIndicator('error', 'Файл не сохранён', 'Временная копия создана, но state.json не подтвердил запись. Не закрывайте приложение и нажмите эту плашку для повторной проверки.');
  } else if (saveEngineV499.lastFileOk === null && saveEngineV499.lastMirrorOk === null) {
    // Nothing was ever written in this page: the loaded copy is the confirmed one.
    setSaveIndicator('saved', 'Сохранено • ' + now, 'Локальное зеркало и файл state.json подтверждены.');
  } else {
    setSaveIndicator('error', 'Не удалось сохранить', 'Ни временная копия, ни state.json не подтвердили запись.');
  }
}
function relabelSaveIndicator() {
  var button = document.getElementById('saveIndicatorV499');
  if (!button || button.dataset.state !== 'saved' || !savedIndicatorAt) return;
  setSaveIndicator('saved', 'Сохранено • ' + timeLabel(savedIndicatorAt, true), 'Локальное зеркало и файл state.json подтверждены.');
}
function setIndicatorFromDocument() {
  var stamp = state && (state.savedAt || state.updatedAt);
  var d = stamp ? new Date(stamp) : null;
  if (d && !isNaN(d.getTime())) setSaveIndicator('saved', 'Сохранено • ' + timeLabel(d, false));
  else setSaveIndicator('saved', 'Готово к сохранению');
}
function onSaveIndicatorClick(event) {
  if (event) event.preventDefault();
  var button = ensureSaveIndicator();
  if (button.classList.contains('error')) {
    setSaveIndicator('saving', 'Повторная проверка…');
    persistState();
    return;
  }
  qvSettingsTabV497 = 'saves';
  view = 'tasks';
  if (typeof window.openQuorvelSettingsGroupV129 === 'function') {
    try { window.openQuorvelSettingsGroupV129('saves'); } catch (error) { render(); }
  } else {
    render();
  }
}

