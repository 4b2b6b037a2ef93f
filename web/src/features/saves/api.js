  /* ----------------------------------------------------------------------------------- */
  /* Copies                                                                               */
  /* ----------------------------------------------------------------------------------- */

  /* A copy of the open document: kept in the page at once and, with the local API, written by the
     host. `lasting` tells whether the host confirmed its file. */
  async function createCheckpoint(reason, options) {
    var why = reason === undefined ? 'manual' : asText(reason);
    var o = options || {};
    if (!state) return { text: null, lasting: false, id: '', error: 'Нет данных' };
    var text = JSON.stringify(preparedStateCopy(), null, 2);
    mirrorStateLocally(text);
    var local = addLocalBackup(text, why);
    if (local) {
      local.name = asText(o.name).trim().slice(0, 80);
      local.pinned = !!o.pinned;
      local.reason = why;
    }
    if (!quorvelApiBase()) return { text: text, lasting: false, id: '', error: 'Локальный API недоступен' };
    var query = [];
    if (asText(o.name).trim()) query.push('name=' + encodeURIComponent(asText(o.name).trim()));
    if (o.pinned) query.push('pinned=1');
    if (why === 'pre-restore') query.push('reason=pre-restore');
    try {
      var answer = await apiJson('/api/backup' + (query.length ? '?' + query.join('&') : ''), { method: 'POST', body: text, timeoutMs: 3500 });
      var id = answer && answer.ok && answer.id ? asText(answer.id) : '';
      return { text: text, lasting: !!id, id: id, error: id ? '' : 'нет ответа' };
    } catch (error) {
      return { text: text, lasting: false, id: '', error: asText(error && error.message) || 'нет ответа' };
    }
  }
  // The text of the copy, or null when there is no document or the host was there and did not
  // write it: a caller must not go on as if a lasting copy existed.
  async function createBackupNow(reason, options) {
    var result = await createCheckpoint(reason, options);
    if (result.text === null) return null;
    return quorvelApiBase() && !result.lasting ? null : result.text;
  }

  function localEntries() {
    return readLocalBackups().map(function (b) {
      return { id: b.id, createdAt: b.createdAt, size: b.size, source: 'local', reason: b.reason || 'manual', name: b.name || '', pinned: !!b.pinned };
    });
  }
  function entryTime(entry) {
    var t = Date.parse(asText(entry.createdAt));
    return isFinite(t) ? t : 0;
  }
  // Newest first; the host writes local times with an offset and the page UTC times, so the
  // instants are compared, and the texts only break ties.
  function sortEntries(list) {
    return list.sort(function (a, b) {
      return (entryTime(b) - entryTime(a)) || asText(b.createdAt).localeCompare(asText(a.createdAt));
    });
  }
  // The maximum as the document carries it for the page's own list; no save is asked for.
  function mirrorMaximum(n) {
    if (!state) return;
    if (!isPlainObject(state.settings)) state.settings = {};
    if (state.settings.maximumSavesV153 !== n) state.settings.maximumSavesV153 = n;
  }
  async function loadSaveData() {
    var seq = ++saves.loadSeq;
    var result = { entries: [], health: null, listing: 'none', listed: false, maximum: saves.maximum };
    if (quorvelApiBase()) {
      try {
        var data = await apiJson('/api/backups', { timeoutMs: 1600 });
        result.listing = 'ok';
        result.listed = Array.isArray(data && data.backups);
        result.entries = (result.listed ? data.backups : []).filter(isPlainObject).map(function (b) {
          return Object.assign({}, b, { source: 'file' });
        });
        result.health = isPlainObject(data && data.health) ? data.health : null;
        result.maximum = normalizeMaximumSaves(data && data.maximumSaves);
      } catch (error) {
        result.listing = 'failed';
      }
    }
    if (result.listing !== 'ok') result.entries = localEntries();
    sortEntries(result.entries);
    if (seq !== saves.loadSeq) return saves.entries;
    saves.entries = result.entries;
    saves.health = result.health;
    saves.listing = result.listing;
    saves.listed = result.listed;
    saves.maximum = result.maximum;
    // Only shown: opening the panel is no change, so the host's value is not written into the
    // document here (the user's own change of the maximum writes it).
    return saves.entries;
  }
  async function getBackupEntries() { return loadSaveData(); }

  async function readEntryBody(entry) {
    if (entry.source === 'import') return entry.body;
    if (entry.source === 'local') {
      var copy = readLocalBackups().filter(function (b) { return b.id === entry.id; })[0];
      if (!copy || !copy.body) throw new Error('Копия не найдена');
      return copy.body;
    }
    return apiText('/api/backup?id=' + encodeURIComponent(entry.id), { timeoutMs: 2200 });
  }
  function entryById(id) { return saves.entries.filter(function (e) { return e.id === id; })[0] || null; }

