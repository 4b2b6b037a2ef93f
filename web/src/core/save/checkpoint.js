/* Confirmed saves, for work that follows the document as the host holds it (sync): each hook gets
   { reason, body, stale } once the host has confirmed a checkpoint — `body` the document's JSON
   text as sent; `stale` true when the host answered with a newer copy of its own instead of
   storing this one. Hooks run in registration order; a throwing one is reported. */
var confirmedSaveHooksV1 = [];
var lastSaveSuperseded = false;
function onConfirmedSave(hook) {
  if (typeof hook !== 'function') throw new Error('onConfirmedSave needs a function');
  confirmedSaveHooksV1.push(hook);
}
function announceConfirmedSave(reason, body, stale) {
  var news = { reason: asText(reason), body: asText(body), stale: stale === true };
  confirmedSaveHooksV1.forEach(function (hook) {
    try { hook(news); } catch (error) { reportQuietly(error); }
  });
}
// The JSON text of the document the host last confirmed ('' before the first confirmation).
function confirmedDocumentText() { return asText(saveEngineV499.committedBody); }
// Whether the page opened a copy the host handed over (false: it began from a default document,
// because nothing could be read).
function startedFromStoredDocument() { return isPlainObject(window.__QUORVEL_BOOT_STATE); }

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
  payload.superseded = false;
  lastSaveSuperseded = false;
  var url = base + '/api/state';
  for (var attempt = 0; attempt < 3; attempt++) {
    var verdict = await saveAttempt(url, payload, expected, attempt);
    if (verdict === 'saved') { lastSaveSuperseded = payload.superseded === true; return true; }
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
    var headers = { 'Content-Type': 'application/json' };
    // The save of a sync merge says so: the host lets it remove much at once after a pinned copy.
    if (saveEngineV499.intent) headers['X-Quorvel-Intent'] = saveEngineV499.intent;
    var response = await fetchWithTimeoutV499(url, {
      method: 'POST', headers: headers, body: payload.blob || payload.bytes, cache: 'no-store'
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
    // The host keeps a newer copy than ours: nothing more to write, but what it holds is not
    // this body, which a confirmed-save hook must know.
    if (stored >= expected) payload.superseded = true;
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
      announceConfirmedSave(reason, prepared.body, !!(prepared.sent && prepared.sent.superseded) || lastSaveSuperseded);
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

