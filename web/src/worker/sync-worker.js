/* sync-worker.js — the sync feature's worker (static/sync-worker.js, started by static/sync.js):
   keeps this device's replica — the confirmed document, its merge meta and the merge waiting to
   be saved — between rounds, and does the stamping, the merge and the JSON of the device file
   here, off the page's thread. Uses the merge engine (importScripts, global quorvelSyncMerge); no
   registry of the core.

   Messages {id, op, …} are answered {id, …result} or {id, error}, in the order they came, so a
   stamp sent after an adopt always stamps against the adopted merge.
     init    {mode, deviceId, docText, ownText, now, today}  mode 'start' (stamp against the last
             published payload in ownText), 'mine' (every element stamped now), 'zero' (nothing
             stamped: clock 0, never wins)          → {known, backupDay, stamped}
     stamp   {body, userReason, now, today}         → {changed}
     merge   {readText, known, today, replace}      → {changed, docText?, conflicts, merged, failures,
                                                       deviceId, deviceIdChanged}
     adopt / drop                                   the merge waiting is taken (the page shows it
                                                    now) or forgotten
     publish {known, backupDay}                     → {text, mark}: the request body, '' when
                                                    nothing new is there to publish
     published {mark}, device {deviceId}, reset */
importScripts('sync-merge.js');

var engine = self.quorvelSyncMerge;
var replica = null;

function plain(v) { return v !== null && typeof v === 'object' && !Array.isArray(v); }
function parseObject(text) {
  if (!text) return null;
  try { var v = JSON.parse(text); return plain(v) ? v : null; } catch (error) { return null; }
}
// The payload another device (or this one, earlier) published, when it is of a form this version reads.
function usablePayload(payload) {
  return plain(payload) && payload.format === 1 && plain(payload.document) ? payload : null;
}

function init(m) {
  var doc = parseObject(m.docText);
  if (!doc) throw new Error('no document to sync');
  var own = m.mode === 'start' ? usablePayload((parseObject(m.ownText) || {}).payload) : null;
  var keep = {};
  var options = { deviceId: m.deviceId, now: m.now, userReason: false, today: m.today, keep: keep };
  var meta;
  if (own) meta = engine.stamp(own.meta || null, own.document, doc, options);
  else if (m.mode === 'mine') meta = engine.stamp(null, null, doc, Object.assign({}, options, { userReason: true }));
  else meta = engine.stamp(null, doc, doc, options);
  replica = {
    deviceId: String(m.deviceId || ''), doc: doc, docText: m.docText, meta: meta, pending: null,
    // The versions of doc, kept so that neither the next stamp nor the next merge reads it again.
    read: keep.read,
    // Stamps since the last publish the host confirmed; only they make a publish worth sending.
    edits: own && sameHlc(own.meta, meta) ? 0 : 1,
    published: 0
  };
  return {
    known: own && plain(own.known) ? own.known : {},
    backupDay: own && typeof own.backupDay === 'string' ? own.backupDay : '',
    stamped: replica.edits > 0
  };
}
function sameHlc(a, b) {
  var x = plain(a) && Array.isArray(a.hlc) ? a.hlc : [0, 0], y = plain(b) && Array.isArray(b.hlc) ? b.hlc : [0, 0];
  return x[0] === y[0] && x[1] === y[1];
}

function stamp(m) {
  if (!replica) return { changed: false };
  var saved = parseObject(m.body);
  if (!saved) throw new Error('the confirmed document is not readable');
  var keep = {};
  var meta = engine.stamp(replica.meta, replica.doc, saved, { deviceId: replica.deviceId, now: m.now, userReason: m.userReason === true, today: m.today, previous: replica.read, keep: keep });
  var changed = !sameHlc(replica.meta, meta);
  replica.doc = saved;
  replica.docText = m.body;
  replica.meta = meta;
  replica.read = keep.read;
  if (changed) replica.edits++;
  return { changed: changed };
}

function merge(m) {
  if (!replica) throw new Error('sync is not started');
  replica.pending = null;
  var answer = parseObject(m.readText) || {};
  var known = plain(m.known) ? m.known : {};
  var peers = [], merged = [], failures = Array.isArray(answer.failures) ? answer.failures.filter(plain) : [];
  (Array.isArray(answer.peers) ? answer.peers : []).forEach(function (peer) {
    if (!plain(peer) || typeof peer.deviceId !== 'string') return;
    var sequence = Number(peer.sequence) || 0;
    // A peer already merged at this sequence brings nothing new.
    if (Number(known[peer.deviceId]) >= sequence) return;
    var payload = usablePayload(peer.payload);
    if (!payload) {
      var newer = plain(peer.payload) && Number(peer.payload.format) > 1;
      failures.push({ deviceId: peer.deviceId, code: newer ? 'newer-format' : 'damaged-file', error: newer ? 'written by a newer version' : 'no document inside' });
      return;
    }
    peers.push({ document: payload.document, meta: payload.meta });
    merged.push({ deviceId: peer.deviceId, name: String(peer.name || ''), sequence: sequence, publishedAt: String(peer.publishedAt || '') });
  });
  if (typeof answer.deviceId === 'string' && answer.deviceId) replica.deviceId = answer.deviceId;
  var out = { changed: false, conflicts: 0, ownLosses: 0, merged: merged, failures: failures, deviceId: replica.deviceId, deviceIdChanged: answer.deviceIdChanged === true };
  // With nothing new the replica is merged with itself once a day, so the versions held back as
  // lying ahead of this device's calendar come in when their day arrives.
  var newDay = replica.mergedDay !== m.today;
  replica.mergedDay = m.today;
  if (!peers.length && (!newDay || m.replace)) return out;
  // Taking the folder's data: this device's own elements take no part, only its own members.
  var local = m.replace ? { document: engine.documentFrom(new Map(), replica.doc), meta: null } : { document: replica.doc, meta: replica.meta, read: replica.read };
  var result = engine.merge(local, peers, { today: m.today });
  out.conflicts = result.conflicts.length;
  // This device's own edits that lost to an edit made without seeing them: the page keeps the
  // document that holds them in a pinned backup before showing the merge.
  out.ownLosses = result.conflicts.filter(function (c) { return c.clock[2] === replica.deviceId; }).length;
  if (!result.changed && !m.replace) {
    // Nothing to show, but the clocks seen move on.
    replica.meta = result.meta;
    replica.read = result.read;
    return out;
  }
  replica.pending = { doc: result.document, meta: result.meta, read: result.read };
  out.changed = true;
  out.docText = JSON.stringify(result.document);
  return out;
}

function adopt() {
  if (!replica || !replica.pending) return { adopted: false };
  replica.doc = replica.pending.doc;
  replica.meta = replica.pending.meta;
  replica.read = replica.pending.read;
  replica.docText = null;
  replica.pending = null;
  replica.edits++;
  return { adopted: true };
}

// The body of the publish request, built as text here; the document goes out as the exact text
// the host confirmed.
function publish(m) {
  // An adopted merge goes out once its save is confirmed (the stamp of that save brings its text):
  // a device file only ever holds a document the host holds too.
  if (!replica || replica.edits === replica.published || !replica.docText) return { text: '', mark: 0 };
  var docText = replica.docText;
  var text = '{"action":"publish","payload":{"format":1,"document":' + docText + ',"meta":' + JSON.stringify(replica.meta) +
    ',"known":' + JSON.stringify(plain(m.known) ? m.known : {}) + ',"backupDay":' + JSON.stringify(String(m.backupDay || '')) + '}}';
  return { text: text, mark: replica.edits };
}

var OPS = {
  init: init,
  stamp: stamp,
  merge: merge,
  adopt: adopt,
  drop: function () { if (replica) replica.pending = null; return {}; },
  publish: publish,
  published: function (m) { if (replica && Number(m.mark) > replica.published) replica.published = Number(m.mark); return {}; },
  device: function (m) { if (replica && m.deviceId) replica.deviceId = String(m.deviceId); return {}; },
  reset: function () { replica = null; return {}; }
};

self.onmessage = function (event) {
  var m = event.data || {};
  var answer;
  try {
    var op = OPS[m.op];
    if (!op) throw new Error('unknown operation ' + m.op);
    answer = op(m) || {};
  } catch (error) {
    answer = { error: String((error && error.message) || error) };
  }
  answer.id = m.id;
  self.postMessage(answer);
};
