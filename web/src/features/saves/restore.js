  /* Restores the chosen sections (or the whole document). Refused without a lasting copy of the
     current document, which is pinned: pruning must never delete the only record of what the
     restore replaced. When the host does not confirm the save, the previous document is put back. */
  var restoreRunning = false;
  // Disables the button and builds the restored document in slices; the button shows the share
  // done once the work passes a second.
  async function prepareRestore(snapshot, parts, token, options) {
    var submit = $('#modalSubmit');
    var label = submit.textContent;
    submit.disabled = true;
    // A heavy document takes seconds to copy and save: the button says the work is under way.
    submit.textContent = 'Восстановление…';
    var work = sliceWork(2 * itemsOf(snapshot) + 3 * itemsOf(state), function (percent) {
      if (dialogStillOpen(token)) submit.textContent = 'Восстановление… ' + percent + ' %';
    });
    // The choices stay as they were taken until the work ends.
    var boxes = $$('#modalBody input').filter(function (box) { return !box.disabled; });
    boxes.forEach(function (box) { box.disabled = true; });
    var enable = function () {
      if (!dialogStillOpen(token)) return;
      boxes.forEach(function (box) { box.disabled = false; });
      submit.disabled = false;
      submit.textContent = label;
    };
    try {
      // One turn first, so the page can show the disabled button before the work starts.
      await nextTurn();
      return { restored: await restoredDocumentSliced(snapshot, parts, options, work), work: work, enable: enable };
    } catch (error) {
      enable();
      throw error;
    }
  }
  async function restoreSelected(snapshot, parts, token, options, prepared) {
    var o = options || {};
    if (!prepared) prepared = await prepareRestore(snapshot, parts, token, o);
    var submit = $('#modalSubmit');
    var enable = prepared.enable;
    var restored = prepared.restored;
    var size = new TextEncoder().encode(JSON.stringify(restored)).length * SAVE_COPIES;
    await prepared.work.pace(itemsOf(restored));
    if (size > HOST_DOCUMENT_LIMIT) {
      enable();
      showToast('Восстановление отменено: данных слишком много для сохранения — ' + megabytes(size) + ' МБ при пределе ' + megabytes(HOST_DOCUMENT_LIMIT) + ' МБ. Снимите часть разделов.');
      return false;
    }
    var copy = await createCheckpoint('pre-restore', { name: PRE_RESTORE_NAME, pinned: true });
    if (!copy.lasting) {
      enable();
      showToast('Не удалось создать копию «До восстановления», восстановление отменено: ' + copy.error);
      refreshSaves();
      return false;
    }
    var previous = await copySliced(state, prepared.work);
    var undoBefore = undoPointsCopy();
    replaceDocument(restored);
    var ok = false;
    try { ok = await saveCriticalV499('restore-selected'); } catch (error) { ok = false; }
    if (!ok) {
      putBack(previous, undoBefore);
      enable();
      showToast('Не удалось подтвердить восстановление — прежние данные возвращены');
      return false;
    }
    if (o.whole) restorePreferences(snapshot[PREFERENCES_MEMBER]);
    // The shared dialog's button is left as the next dialog expects to find it.
    submit.disabled = false;
    if (dialogStillOpen(token)) closeModal();
    announceDocumentReplaced('restore');
    render();
    showToast((o.whole ? 'Все данные восстановлены' : 'Выбранные данные восстановлены') + '. Прежняя версия — в закреплённой копии «До восстановления».');
    return true;
  }
  // The interface preferences a pre-wipe copy holds, put back where the page keeps them (the
  // bridge passes each change on to the host).
  function restorePreferences(entries) {
    if (!isPlainObject(entries)) return;
    Object.keys(entries).forEach(function (key) {
      if (key.indexOf('quorvel') !== 0 || key.charAt(7) === ':' || typeof entries[key] !== 'string') return;
      try { window.localStorage.setItem(key, entries[key]); } catch (error) { reportQuietly(error); }
    });
    var kept = window.quorvelInterfacePreferences.read(entries);
    var language = kept && kept.language ? kept.language : null;
    try { window.dispatchEvent(new CustomEvent('quorvel-preferences-restored', { detail: { language: language, locked: false } })); } catch (error) { reportQuietly(error); }
  }
  function putBack(previous, undoBefore) {
    mirrorStateLocally(JSON.stringify(previous));
    replaceDocument(previous, { undoPoints: undoBefore, committed: 'forget', reason: 'restore-undone' });
    render();
  }

  function readFileText(file) {
    if (typeof file.text === 'function') return file.text();
    return new Promise(function (resolve, reject) {
      var reader = new FileReader();
      reader.onload = function () { resolve(asText(reader.result)); };
      reader.onerror = function () { reject(reader.error || new Error('файл не читается')); };
      reader.readAsText(file);
    });
  }
  async function importFile(file) {
    var text, snapshot;
    // Refused before it is read: parsing a file the host would never store froze the window.
    if (file.size > HOST_DOCUMENT_LIMIT) {
      showToast(IMPORT_FAILED + ': ' + tooLargeText(file.size));
      return false;
    }
    try {
      text = await readFileText(file);
      snapshot = await parseSnapshotSliced(text, sliceWork(1, null));
    } catch (error) {
      showToast(IMPORT_FAILED + ': ' + ownMessage(error, 'файл не читается'));
      return false;
    }
    var now = Date.now();
    var entry = {
      id: 'import-' + now, source: 'import', name: 'Импорт: ' + asText(file.name), createdAt: new Date(now).toISOString(),
      size: text.length, reason: 'import', body: text
    };
    await openPreview(entry, snapshot);
    return true;
  }

