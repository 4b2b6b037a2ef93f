/* Second piece of the running half of static/sync.js (the function scope opened in run.js): the
   stamp at every confirmed save (onConfirmedSave), the rounds — read, merge inside the save queue
   (runInSaveQueue, replaceDocument), save, publish — joining a folder, and window.quorvelSync. */

  function today() { return todayKey(); }
  // One thing at a time: rounds, joins and publishes never overlap.
  function serial(task) {
    var run = sync.queue.then(task, task);
    sync.queue = run.catch(function () {});
    return run;
  }
  function documentText() { return confirmedDocumentText() || JSON.stringify(state); }

  function startRounds() {
    sync.running = true;
    sync.paused = false;
    if (!sync.everyTimer) sync.everyTimer = setInterval(function () { if (sync.running) round(); }, ROUND_EVERY_MS);
  }
  function stopRounds() {
    sync.running = false;
    if (sync.everyTimer) clearInterval(sync.everyTimer);
    if (sync.saveTimer) clearTimeout(sync.saveTimer);
    sync.everyTimer = null;
    sync.saveTimer = null;
  }
  function pause(code, error) {
    stopRounds();
    sync.paused = true;
    return finish(failure(code, error));
  }
  function roundSoon(ms) {
    if (sync.saveTimer) clearTimeout(sync.saveTimer);
    sync.saveTimer = setTimeout(function () { sync.saveTimer = null; if (sync.running) round(); }, ms);
  }

  /* ---- stamping at confirmed saves ---- */

  onConfirmedSave(function (news) {
    if (!sync.running && !sync.starting) return;
    if (news.stale) {
      // The host kept a newer copy than the page's: merging into the page's would go on without
      // end against a document the host no longer holds.
      pause('stale-save', 'На диске более новая версия данных');
      return;
    }
    ask('stamp', { body: news.body, userReason: NOT_USER_REASONS[news.reason] !== true, now: Date.now(), today: today() }).then(function (answer) {
      if (answer.changed) serial(publishQuietly);
    }, reportQuietly);
    // The save of a merge is the round's own; it asks for no round after it.
    if (news.reason !== 'sync-merge') roundSoon(ROUND_AFTER_SAVE_MS);
  });

  async function publishIfNeeded() {
    if (!sync.running) return false;
    var built = await ask('publish', { known: sync.known, backupDay: sync.backupDay });
    if (!built.text) return false;
    var answer = await syncRequest(built.text);
    await ask('published', { mark: built.mark });
    await adoptDeviceId(answer.data);
    return true;
  }
  function publishQuietly() {
    return publishIfNeeded().catch(function (error) { finish(failure(error.code || 'sync-failed', error.message)); });
  }

  /* ---- rounds ---- */

  function round() {
    if (sync.roundQueued) return sync.roundQueued;
    var queued = serial(function () { sync.roundQueued = null; return runRound(false); });
    sync.roundQueued = queued;
    return queued;
  }
  async function runRound(replace) {
    if (!sync.running) return finish(failure(sync.paused ? 'stale-save' : 'not-configured', ''));
    setPhase('syncing');
    try {
      var read = await syncRequest({ action: 'read', known: sync.known });
      var outcome = await mergeRead(read, replace);
      if (sync.paused) return resultOf(sync.last);
      await publishIfNeeded();
      return finish(outcome);
    } catch (error) {
      return finish(failure(error.code || 'sync-failed', error.message));
    }
  }

  // Merges what a read brought into the open document, inside the save queue: the merge is made
  // against the replica of the last confirmed document, so it is dropped when an edit came
  // meanwhile (the next round merges again).
  async function mergeRead(read, replace) {
    await adoptDeviceId(read.data);
    var applied = await runInSaveQueue(async function (queue) {
      var out = await ask('merge', { readText: read.text, known: sync.known, today: today(), replace: replace === true });
      if (!out.changed) return { out: out, saved: true };
      if (queue.changedSince()) { await ask('drop'); return { out: out, busy: true }; }
      // A pinned copy before the day's first merge that changes anything, and before any merge
      // in which an edit of this computer loses to one made without seeing it.
      if ((sync.backupDay !== today() || out.ownLosses > 0) && !replace) {
        try { await backupBeforeSync(); } catch (error) { await ask('drop'); throw error; }
        sync.backupDay = today();
        if (queue.changedSince()) { await ask('drop'); return { out: out, busy: true }; }
      }
      var doc = JSON.parse(out.docText);
      // Reading a big document and showing it are two tasks of the page's thread, not one.
      await yieldToPage();
      if (queue.changedSince()) { await ask('drop'); return { out: out, busy: true }; }
      await ask('adopt');
      // Undo points are snapshots from before the merge: stepping back to one would drop what
      // the merge brought, and that removal would then reach the other computers.
      replaceDocument(doc, { undoPoints: [] });
      normalizeState();
      announceDocumentReplaced('sync');
      render();
      return { out: out, saved: await queue.save('sync-merge', { intent: 'sync-merge' }) };
    });
    var out = applied.out;
    if (applied.busy) {
      roundSoon(ROUND_AFTER_SAVE_MS);
      return { ok: true, changed: false };
    }
    var latest = null;
    out.merged.forEach(function (peer) {
      sync.known[peer.deviceId] = Math.max(Number(sync.known[peer.deviceId]) || 0, peer.sequence);
      noteDevice(peer);
      if (!latest || peer.publishedAt > latest.publishedAt) latest = peer;
    });
    sync.failures = out.failures.map(function (f) {
      return { deviceId: asText(f.deviceId), name: deviceName(f.deviceId), code: asText(f.code), error: asText(f.error) };
    });
    var result = { ok: true, changed: out.changed, code: '', error: '', peerName: latest ? latest.name : '' };
    if (!applied.saved) result = failure('save-failed', 'Не удалось сохранить объединённые данные', result.peerName);
    else if (sync.failures.length) result = failure(sync.failures[0].code, sync.failures[0].error, sync.failures[0].name);
    result.changed = out.changed;
    if (latest) sync.lastPeerName = latest.name;
    if (out.merged.length && !result.ok) sync.lastSyncAt = new Date().toISOString();
    return result;
  }

  /* ---- start and joining ---- */

  // At start: the replica from this device's last published payload, the loaded document stamped
  // against it (an edit saved just before the last quit gets its clock now), then a round.
  async function start() {
    await refresh();
    if (!sync.configured) return;
    if (!startedFromStoredDocument()) {
      finish(failure('unreadable-state', 'Данные не прочитаны: синхронизация не запущена'));
      return;
    }
    sync.starting = true;
    try {
      var own = await syncRequest({ action: 'own' });
      if (own.data.deviceId) sync.deviceId = asText(own.data.deviceId);
      await runInSaveQueue(async function () {
        var made = await ask('init', { mode: 'start', deviceId: sync.deviceId, docText: documentText(), ownText: own.text, now: Date.now(), today: today() });
        sync.known = isPlainObject(made.known) ? made.known : {};
        sync.backupDay = asText(made.backupDay);
      });
      startRounds();
    } catch (error) {
      if (error.code === 'not-configured') sync.configured = false;
      finish(failure(error.code || 'sync-failed', error.message));
      return;
    } finally {
      sync.starting = false;
    }
    await runRound(false);
  }

  async function configure(options) {
    var o = options || {};
    var answer = await syncRequest({ action: 'configure', folder: asText(o.folder), passphrase: asText(o.passphrase), deviceName: asText(o.deviceName) }, 60000);
    var data = answer.data;
    sync.configured = true;
    sync.folder = asText(o.folder);
    sync.deviceName = asText(o.deviceName);
    sync.deviceId = asText(data.deviceId);
    sync.devices = [];
    (Array.isArray(data.devices) ? data.devices : []).filter(isPlainObject).forEach(function (d) {
      noteDevice({ deviceId: asText(d.deviceId), name: asText(d.name), sequence: Number(d.sequence) || 0, publishedAt: asText(d.publishedAt) });
    });
    if (sync.phase === 'off') sync.phase = 'idle';
    changed();
    return data;
  }
  function otherDevices(answer) {
    return (isPlainObject(answer) && Array.isArray(answer.devices) ? answer.devices : []).filter(function (d) { return isPlainObject(d) && d.deviceId !== sync.deviceId; });
  }
  function needsJoinChoice(answer) { return otherDevices(answer).length > 0 && hasContent(state); }

  // 'folder': this device's document goes to the pinned backup, then the folder's merged state
  // replaces it; 'merge': every own element is stamped now and merged; null: an empty device
  // takes the folder's data (its elements never win), a lone one publishes what it has.
  function begin(choice) {
    return serial(async function () {
      if (!sync.configured) return finish(failure('not-configured', ''));
      var alone = otherDevices({ devices: sync.devices }).length === 0;
      var mode = choice === 'merge' || (choice !== 'folder' && alone) ? 'mine' : 'zero';
      sync.starting = true;
      try {
        if (choice === 'folder' && hasContent(state)) {
          await backupBeforeSync();
          sync.backupDay = today();
        }
        await runInSaveQueue(async function () {
          await ask('init', { mode: mode, deviceId: sync.deviceId, docText: documentText(), ownText: '', now: Date.now(), today: today() });
        });
        sync.known = {};
        startRounds();
      } catch (error) {
        return finish(failure(error.code || 'sync-failed', error.message));
      } finally {
        sync.starting = false;
      }
      return runRound(choice === 'folder');
    });
  }

  function resultOf(last) {
    return last ? { ok: !!last.ok, changed: !!last.changed, code: last.code || '', error: last.error || '' } : { ok: false, changed: false, code: 'not-configured', error: '' };
  }
  function syncNow() {
    if (!sync.configured) return Promise.resolve(finish(failure('not-configured', '')));
    // A pause ends when the user asks for a round; a start that failed is tried again.
    if (sync.paused) startRounds();
    if (!sync.running) return serial(start).then(function () { return resultOf(sync.last); });
    return round();
  }

  async function disconnect() {
    stopRounds();
    sync.paused = false;
    try {
      await syncRequest({ action: 'disconnect' });
    } finally {
      if (worker.instance) ask('reset').catch(reportQuietly);
      sync.configured = false;
      sync.known = {};
      sync.backupDay = '';
      sync.failures = [];
      sync.phase = 'off';
      changed();
    }
  }

  // "Удалить все данные" writes its empty tracker past the save queue: it is the user's change, so
  // it is stamped like any confirmed save and reaches the other computers (each keeps a pinned
  // copy of what it removes).
  window.addEventListener('quorvel-document-replaced', function (event) {
    if (!sync.running || !event.detail || event.detail.reason !== 'delete-all') return;
    ask('stamp', { body: confirmedDocumentText(), userReason: true, now: Date.now(), today: today() }).then(function (answer) {
      if (answer.changed) serial(publishQuietly);
    }, reportQuietly);
  });
  window.addEventListener('focus', function () { if (sync.running) round(); });
  onReady(function () { serial(start).catch(reportQuietly); });

  window.quorvelSync = Object.freeze({
    snapshot: snapshot, subscribe: subscribe, refresh: refresh, configure: configure,
    needsJoinChoice: needsJoinChoice, begin: begin, syncNow: syncNow, disconnect: disconnect
  });
})();
