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

