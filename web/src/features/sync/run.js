/* sync.js — sync through a shared folder (docs/sync.md). This piece and features/sync/run-rounds.js
   are the running half, one function scope: the state behind window.quorvelSync, the sync worker
   (static/sync-worker.js, which keeps this device's replica and does the stamping and merging off
   the page's thread) and the host's /api/sync. Registries used (in run-rounds.js): onReady,
   onConfirmedSave, runInSaveQueue, replaceDocument, hostRequest/hostJson, quorvelI18n.extend. */
(function () {
  'use strict';

  var ROUND_AFTER_SAVE_MS = 3000;
  var ROUND_EVERY_MS = 120000;
  var WORKER_TIMEOUT_MS = 60000;
  var SYNC_TIMEOUT_MS = 30000;
  var BACKUP_NAME = 'Перед синхронизацией';
  // Saves that are no edit of the user's: a removal in them is no deletion (it is normalisation,
  // the start's first write, or the save of a merge).
  var NOT_USER_REASONS = { 'startup-sync': true, persist: true, edit: true, 'sync-merge': true };

  var sync = {
    configured: false, folder: '', deviceId: '', deviceName: '', devices: [],
    phase: 'off', last: null, lastSyncAt: null, lastPeerName: '', failures: [],
    // Whether rounds run: set once the replica is made (at start or by begin), cleared by
    // disconnect and a pause.
    running: false, starting: false, paused: false,
    // Highest sequence merged per device, and the day of the last "before sync" backup: both
    // travel beside the meta in this device's own payload, so a restart keeps them.
    known: {}, backupDay: '',
    // The text of the document the host last confirmed, for the backup before a merge.
    confirmedText: '',
    saves: 0,
    queue: Promise.resolve(),
    roundQueued: null, saveTimer: null, everyTimer: null,
    listeners: []
  };

  quorvelI18n.extend({ entries: { 'Перед синхронизацией': 'Before sync' } });

  /* ---- snapshot ---- */

  function copyOf(value) { return value === null || value === undefined ? value : JSON.parse(JSON.stringify(value)); }
  function snapshot() {
    return {
      configured: sync.configured, folder: sync.folder, deviceId: sync.deviceId, deviceName: sync.deviceName,
      devices: copyOf(sync.devices), phase: sync.phase, last: copyOf(sync.last),
      lastSyncAt: sync.lastSyncAt, lastPeerName: sync.lastPeerName, failures: copyOf(sync.failures)
    };
  }
  function changed() {
    var shot = snapshot();
    sync.listeners.slice().forEach(function (fn) {
      try { fn(shot); } catch (error) { reportQuietly(error); }
    });
  }
  function subscribe(fn) {
    if (typeof fn !== 'function') throw new Error('quorvelSync.subscribe needs a function');
    sync.listeners.push(fn);
    return function () { sync.listeners = sync.listeners.filter(function (f) { return f !== fn; }); };
  }
  function setPhase(phase) {
    if (sync.phase === phase) return;
    sync.phase = phase;
    changed();
  }
  function deviceName(id) {
    var found = sync.devices.filter(function (d) { return d.deviceId === id; })[0];
    return found ? found.name : '';
  }
  // Remembers a round's outcome; `result` is what syncNow and begin resolve with.
  function finish(result) {
    var at = new Date().toISOString();
    sync.last = { at: at, ok: !!result.ok, changed: !!result.changed, code: result.code || '', error: result.error || '', peerName: result.peerName || '' };
    if (result.ok) {
      sync.lastSyncAt = at;
      if (result.peerName) sync.lastPeerName = result.peerName;
    }
    sync.phase = sync.paused ? 'paused' : !sync.configured ? 'off' : result.ok ? 'idle' : 'error';
    changed();
    return { ok: !!result.ok, changed: !!result.changed, code: result.code || '', error: result.error || '' };
  }
  function failure(code, error, peerName) { return { ok: false, changed: false, code: code, error: error || '', peerName: peerName || '' }; }

  /* ---- the worker ---- */

  var worker = { instance: null, broken: false, nextId: 0, waiting: new Map() };
  function syncWorker() {
    if (worker.instance) return worker.instance;
    if (worker.broken) throw Object.assign(new Error('sync worker unavailable'), { code: 'worker-failed' });
    try {
      var instance = new Worker('static/sync-worker.js');
      instance.onmessage = function (event) {
        var answer = event.data || {};
        var waiting = worker.waiting.get(answer.id);
        if (!waiting) return;
        worker.waiting.delete(answer.id);
        clearTimeout(waiting.timer);
        if (answer.error !== undefined) waiting.reject(Object.assign(new Error(answer.error), { code: 'sync-failed' }));
        else waiting.resolve(answer);
      };
      instance.onerror = function (event) {
        if (event && event.preventDefault) event.preventDefault();
        dropWorker(new Error('sync worker failed' + (event && event.message ? ': ' + event.message : '')));
      };
      worker.instance = instance;
      return instance;
    } catch (error) {
      worker.broken = true;
      reportQuietly(error);
      throw Object.assign(new Error('sync worker unavailable'), { code: 'worker-failed' });
    }
  }
  // A failed worker took the replica with it: rounds stop until sync starts again.
  function dropWorker(error) {
    worker.broken = true;
    reportQuietly(error);
    var instance = worker.instance;
    worker.instance = null;
    if (instance) { try { instance.terminate(); } catch (e) { /* already gone */ } }
    worker.waiting.forEach(function (waiting) { clearTimeout(waiting.timer); waiting.reject(Object.assign(new Error(error.message), { code: 'worker-failed' })); });
    worker.waiting.clear();
    sync.running = false;
  }
  function ask(op, message) {
    return new Promise(function (resolve, reject) {
      var instance = syncWorker();
      var id = ++worker.nextId;
      var timer = setTimeout(function () { dropWorker(new Error('sync worker did not answer')); }, WORKER_TIMEOUT_MS);
      worker.waiting.set(id, { resolve: resolve, reject: reject, timer: timer });
      try {
        instance.postMessage(Object.assign({ id: id, op: op }, message || {}));
      } catch (error) {
        dropWorker(error);
      }
    });
  }

  /* ---- the host ---- */

  // POST /api/sync; resolves the host's answer ({ data, text }), rejects with .code and the host's
  // own words. `body` may be the request's JSON text, as the worker builds it.
  async function syncRequest(body, timeoutMs) {
    var answer;
    try {
      answer = await hostRequest('/api/sync', { body: body, timeoutMs: timeoutMs || SYNC_TIMEOUT_MS });
    } catch (error) {
      throw Object.assign(new Error(error.message), { code: 'no-answer' });
    }
    var data = answer.data;
    if (!answer.ok || !isPlainObject(data) || data.ok === false) {
      var code = isPlainObject(data) && data.code ? asText(data.code) : 'sync-failed';
      var text = isPlainObject(data) ? asText(data.error || '') : asText(answer.text).trim();
      throw Object.assign(new Error(text || 'HTTP ' + answer.status), { code: code });
    }
    return answer;
  }
  function takeStatus(data) {
    sync.configured = data.configured === true;
    sync.folder = asText(data.folder);
    sync.deviceId = asText(data.deviceId);
    sync.deviceName = asText(data.deviceName);
    sync.devices = (Array.isArray(data.devices) ? data.devices : []).filter(isPlainObject).map(function (d) {
      return { deviceId: asText(d.deviceId), name: asText(d.name), sequence: Number(d.sequence) || 0, publishedAt: asText(d.publishedAt) };
    });
  }
  async function refresh() {
    try {
      var data = await hostJson('/api/sync', { timeoutMs: 5000 });
      takeStatus(data);
      if (!sync.configured && !sync.starting) { stopRounds(); sync.phase = 'off'; } else if (sync.phase === 'off') sync.phase = 'idle';
    } catch (error) {
      reportQuietly(error);
    }
    changed();
    return snapshot();
  }
  // A device seen in a read or a publish answer the status list did not have yet.
  function noteDevice(entry) {
    var known = sync.devices.filter(function (d) { return d.deviceId === entry.deviceId; })[0];
    if (known) { known.name = entry.name || known.name; known.sequence = entry.sequence; known.publishedAt = entry.publishedAt || known.publishedAt; } else sync.devices.push(entry);
  }
  function adoptDeviceId(data) {
    if (!isPlainObject(data) || !data.deviceId || data.deviceId === sync.deviceId) return Promise.resolve();
    sync.deviceId = asText(data.deviceId);
    return ask('device', { deviceId: sync.deviceId });
  }
  // The pinned copy of the confirmed document taken before a merge replaces it.
  async function backupBeforeSync() {
    var text = sync.confirmedText || confirmedDocumentText() || JSON.stringify(state);
    var answer = await hostRequest('/api/backup?name=' + encodeURIComponent(BACKUP_NAME) + '&pinned=1', { body: text, timeoutMs: 15000 });
    if (!answer.ok || !isPlainObject(answer.data) || !answer.data.ok) {
      throw Object.assign(new Error(asText(answer.text).trim() || 'HTTP ' + answer.status), { code: 'backup-failed' });
    }
  }
  function hasContent(doc) {
    if (!isPlainObject(doc)) return false;
    var filled = function (v) { return Array.isArray(v) ? v.length > 0 : isPlainObject(v) && Object.keys(v).some(function (k) { return filled(v[k]) || v[k] === true; }); };
    return ['habits', 'goals', 'money', 'checks', 'extraTodos', 'notes', 'values', 'taskNotes'].some(function (k) { return filled(doc[k]); });
  }
