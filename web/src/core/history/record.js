/* ===================================================================================== */
/* 10. Action history and undo                                                           */
/* ===================================================================================== */

var HISTORY_LIMIT = 100;
var UNDO_LIMIT = 12;
var DOMAIN_SKIP_TOP = SAVE_META_KEYS.concat(['actionHistory']);
var DOMAIN_FINGERPRINT_SKIP = skipSet(DOMAIN_SKIP_TOP.concat(['createdAt']));
var historyV499 = {
  ready: false,
  snapshot: null,
  snapshotText: null,
  basePieces: null,
  fingerprint: '',
  undoStack: [],
  suppressOnce: false,
  pendingEntry: null,
  lastEventReason: '',
  eventTimer: null,
  noticeTimer: null
};

function domainSnapshot(doc) {
  var copy = {};
  Object.keys(doc || {}).forEach(function (k) { if (DOMAIN_SKIP_TOP.indexOf(k) < 0) copy[k] = doc[k]; });
  return deepCopy(copy);
}
function domainFingerprint(doc) {
  try { return canonicalJson(doc, DOMAIN_FINGERPRINT_SKIP); } catch (error) { return String(Date.now()); }
}
function ensureActionHistoryArray() {
  if (!state) return [];
  if (!Array.isArray(state.actionHistory)) state.actionHistory = [];
  else if (state.actionHistory.some(function (e) { return !isPlainObject(e); })) state.actionHistory = state.actionHistory.filter(isPlainObject);
  return state.actionHistory;
}
function takeHistoryBaseline() {
  if (!state) return false;
  historyV499.snapshot = domainSnapshot(state);
  historyV499.snapshotText = null;
  historyV499.basePieces = null;
  historyV499.fingerprint = domainFingerprint(state);
  historyV499.ready = true;
  historyV499.pendingEntry = null;
  return true;
}
/* The baseline from a copy the save worker prepared: its domain fingerprint, and its members as
   JSON text (see documentPieces), read back into the snapshot in a task of its own rather than
   copied from the document in the commit's. */
function takeHistoryBaselineFrom(fingerprint, pieces) {
  var text = '{';
  var first = true;
  for (var i = 0; i < pieces.keys.length; i++) {
    if (DOMAIN_SKIP_TOP.indexOf(pieces.keys[i]) >= 0 || pieces.texts[i] === null) continue;
    if (first) first = false; else text += ',';
    text += JSON.stringify(pieces.keys[i]) + ':' + pieces.texts[i];
  }
  historyV499.snapshot = null;
  historyV499.snapshotText = text + '}';
  historyV499.basePieces = { fingerprint: fingerprint, pieces: pieces };
  historyV499.fingerprint = fingerprint;
  historyV499.ready = true;
  historyV499.pendingEntry = null;
  setTimeout(baselineSnapshot, 0);
  return true;
}
function baselineSnapshot() {
  if (historyV499.snapshotText !== null && historyV499.snapshotText !== undefined) {
    historyV499.snapshot = JSON.parse(historyV499.snapshotText);
    historyV499.snapshotText = null;
  }
  return historyV499.snapshot;
}

/* Recording inside a commit: names the change against the baseline and keeps an undo point
   for deletions and renames. Returns the new entry, or null when nothing was recorded.
   `fingerprint`: the document's domain fingerprint when the caller has it already. */
function recordHistoryChange(reason, fingerprint) {
  if (!state || !historyV499.ready) return null;
  if (fingerprint === undefined) fingerprint = domainFingerprint(state);
  if (fingerprint === historyV499.fingerprint) return null;
  // The baseline snapshot is private and never mutated (a new baseline replaces it), and the
  // labels only read; so neither side needs another copy of the whole document here.
  var before = baselineSnapshot() || {};
  var after = state;
  if (isViewOnlyChange(before, after)) return null;
  if (historyV499.suppressOnce) { historyV499.suppressOnce = false; return null; }
  var why = asText(reason);
  var title = historyLabel(why, before, after);
  var undoable = isUndoableChange(before, after, why, title);
  var now = Date.now();
  // While checkpoints fail the baseline stays, so every retry names the same change again;
  // refresh the pending entry instead of filling the history with copies of it.
  var pending = historyV499.pendingEntry;
  var list0 = Array.isArray(state.actionHistory) ? state.actionHistory[0] : null;
  if (pending && list0 && list0.id === pending.id && list0.title === title) {
    list0.at = new Date(now).toISOString();
    return list0;
  }
  var entry = { id: 'act-' + now + '-' + randomHex(6), at: new Date(now).toISOString(), title: title, reason: why, undoable: undoable };
  if (undoable) {
    historyV499.undoStack.unshift({ id: entry.id, title: title, at: entry.at, snapshot: before });
    historyV499.undoStack = historyV499.undoStack.slice(0, UNDO_LIMIT);
  } else {
    historyV499.undoStack = [];
    hideUndoNotice();
  }
  var list = ensureActionHistoryArray();
  list.unshift(entry);
  if (list.length > HISTORY_LIMIT) list.length = HISTORY_LIMIT;
  historyV499.pendingEntry = entry;
  return entry;
}

