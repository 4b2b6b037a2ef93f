/* Replacing the open document as a whole: a wipe, a restore and the put-back of a refused one, an
   import, an undo. The one place that knows which save-engine and history internals go with the
   swap, so no feature writes them itself. */

// Resolves once every queued commit has run (a replacement waits for them first).
function savesSettled() { return saveEngineV499.commitQueue; }
// The undo points as they are now, to hand back to replaceDocument if a replacement is refused.
function undoPointsCopy() { return historyV499.undoStack.slice(); }

// options.committed: { fingerprint, revision, body } the host has just confirmed for `doc`, or
//   'forget' when the host's copy is not `doc` (the next commit then writes it).
// options.undoPoints: the undo stack that belongs to `doc` (omitted: kept as it is).
// options.historyBaseline: true when the swap itself is no change to record.
// options.reason: announced to the modules that read from the document (omitted: not yet; the
//   caller announces with announceDocumentReplaced when it is done).
function replaceDocument(doc, options) {
  var o = options || {};
  state = doc;
  if (o.committed === 'forget') {
    forgetCommittedCheckpoint();
  } else if (o.committed) {
    saveEngineV499.committedFingerprint = o.committed.fingerprint;
    saveEngineV499.committedRevision = o.committed.revision;
    saveEngineV499.committedBody = o.committed.body;
    saveEngineV499.lastFileOk = true;
    setIndicatorFromResult();
  }
  if (Array.isArray(o.undoPoints)) {
    historyV499.undoStack = o.undoPoints;
    historyV499.pendingEntry = null;
    hideUndoNotice();
  }
  if (o.historyBaseline) takeHistoryBaseline();
  if (o.reason) announceDocumentReplaced(o.reason);
}

// Tells the modules that keep something read from the document (its look, its layout, its
// reminders) to read it again.
function announceDocumentReplaced(reason) {
  try {
    window.dispatchEvent(new CustomEvent('quorvel-document-replaced', { detail: { reason: asText(reason) } }));
  } catch (error) { reportQuietly(error); }
}
