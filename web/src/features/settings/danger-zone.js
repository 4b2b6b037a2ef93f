  /* ---------------------------------------------------------------- delete all data */

  // While sync is on the deletion is a change like any other and reaches the other computers.
  var SYNC_WIPE_NOTE = 'Синхронизация включена: данные удалятся и на других компьютерах, у каждого останется закреплённая копия «Перед синхронизацией».';
  // Always asked, even with confirmations off: nothing else deletes everything at once.
  function confirmDeleteAll() {
    askConfirm({
      title: 'Удалить все данные?',
      message: 'Будут удалены задачи, цели, финансы и настройки. Перед удалением сохранится закреплённая копия «Перед удалением всех данных»: из неё всё можно вернуть в разделе «Сохранения» кнопкой «Вернуть всё целиком».' +
        (window.quorvelSync && quorvelSync.snapshot().configured ? ' ' + SYNC_WIPE_NOTE : ''),
      okText: 'Удалить всё',
      onOk: deleteAllData
    });
  }

  function freshDocumentBody() {
    var fresh = defaultClientState();
    coreSaveNormalize(fresh);
    var revision = nextSaveRevision();
    var now = new Date().toISOString();
    SAVE_TIME_KEYS.forEach(function (k) { fresh[k] = now; });
    var fingerprint = contentFingerprint(fresh);
    fresh.__qvSavedFingerprint = fingerprint;
    fresh.__qvActionFingerprint = fingerprint;
    REVISION_KEYS.forEach(function (k) { fresh[k] = revision; });
    return { doc: fresh, body: checkpointBody(fresh, fingerprint), revision: revision, fingerprint: fingerprint };
  }

  // One operation on the host: a pinned copy "Перед удалением всех данных", the kept preferences
  // cleared, the empty document written. Only after it answers does the page show an empty tracker.
  async function deleteAllData() {
    cancelDebounce();
    try { await savesSettled(); } catch (error) { /* the wipe replaces it anyway */ }
    var fresh = freshDocumentBody();
    try {
      var answer = await hostJson('/api/state', { body: fresh.body, headers: { 'X-Quorvel-Intent': WIPE_INTENT }, timeoutMs: 30000 });
      if (answer.stale) throw new Error('на диске более новая версия данных');
    } catch (error) {
      toast('Не удалось удалить данные: ' + ((error && error.message) || 'неизвестная ошибка'));
      return false;
    }
    replaceDocument(fresh.doc, { committed: fresh, undoPoints: [], historyBaseline: true });
    // The page's own in-memory copies of the old document go too.
    writeLocalBackups([]);
    mirrorStateLocally(fresh.body);
    clearPageStorage();
    prefs = normalizePreferences(null);
    applyPreferences();
    view = 'today';
    announceDocumentReplaced('delete-all');
    render();
    toast('Все данные удалены. Копия «Перед удалением всех данных» закреплена в сохранениях.');
    return true;
  }
  function clearPageStorage() {
    try { if (window.localStorage) window.localStorage.clear(); } catch (error) { /* nothing stored */ }
    try { if (window.sessionStorage) window.sessionStorage.clear(); } catch (error) { /* nothing stored */ }
  }

