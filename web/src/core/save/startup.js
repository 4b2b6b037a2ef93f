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

