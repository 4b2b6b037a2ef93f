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

