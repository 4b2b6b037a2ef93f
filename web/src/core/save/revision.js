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

