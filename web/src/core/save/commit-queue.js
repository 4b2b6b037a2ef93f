function queueCommit(reason) {
  var why = reason === undefined ? 'edit' : asText(reason);
  // The periodic save asks every few seconds whether or not anything changed.
  if (why !== 'persist') saveEngineV499.requests++;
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
  saveEngineV499.requests++;
  saveEngineV499.debounceReason = why;
  saveEngineV499.debounceTimer = setTimeout(function () {
    saveEngineV499.debounceTimer = null;
    queueCommit(why);
  }, 180);
}
function saveImmediately(reason) { cancelDebounce(); return queueCommit(reason === undefined ? 'immediate' : reason); }
function saveCriticalV499(reason) { cancelDebounce(); return queueCommit(reason === undefined ? 'critical' : reason); }
function saveCheckpointV496(reason) { cancelDebounce(); return queueCommit(reason === undefined ? 'checkpoint' : reason); }
function persistState() { cancelDebounce(); return queueCommit('persist'); }

// Every save asked for (runInSaveQueue tells from it whether an edit came meanwhile), and the
// reason of the one waiting for its debounce.
saveEngineV499.requests = 0;
saveEngineV499.debounceReason = undefined;
// The intent header of the save under way ("sync-merge"), set only by runInSaveQueue's save.
saveEngineV499.intent = '';

/* Work that replaces the document from outside the editing paths (sync merges): `fn(queue)` runs
   inside the commit queue, so no commit writes between its read of the document and its save,
   and the page stays the document's only writer. A save waiting for its debounce runs first,
   with its own reason. `queue.save(reason)` saves the open document within the queue (a nested
   queueCommit would wait for `fn` and never run) without a history entry: the caller replaced
   the document, the user changed nothing; `queue.save(reason, {intent: 'sync-merge'})` marks it as
   a merge's, which the host lets remove much at once after a pinned copy. `queue.changedSince()` tells whether a save was asked
   for (an edit) since runInSaveQueue was called. Resolves with what `fn` resolves. */
function runInSaveQueue(fn) {
  var asked = saveEngineV499.requests;
  var run = async function () {
    if (saveEngineV499.debounceTimer) {
      var pending = saveEngineV499.debounceReason;
      cancelDebounce();
      await runCommit(pending === undefined ? 'edit' : asText(pending));
    }
    return fn({
      save: function (reason, options) {
        historyV499.suppressOnce = true;
        saveEngineV499.intent = options && options.intent ? asText(options.intent) : '';
        return runCommit(reason === undefined ? 'replace' : asText(reason)).finally(function () {
          historyV499.suppressOnce = false;
          saveEngineV499.intent = '';
        });
      },
      changedSince: function () { return saveEngineV499.requests !== asked; }
    });
  };
  var result = saveEngineV499.commitQueue.then(run, run);
  saveEngineV499.commitQueue = result.then(function () { return true; }, function (error) { reportQuietly(error); return false; });
  return result;
}
