  /* ----------------------------------------------------------------------------------- */
  /* The maximum                                                                          */
  /* ----------------------------------------------------------------------------------- */

  // How many copies the new maximum would delete at once (null when unknown).
  function copiesDeletedBy(n) {
    if (saves.listing === 'ok') {
      if (!saves.listed) return null;
      var unpinned = saves.entries.filter(function (e) { return e.source === 'file' && !e.pinned; }).length;
      return Math.max(0, unpinned - n);
    }
    if (saves.listing === 'failed') return n < saves.maximum ? null : 0;
    return Math.max(0, readLocalBackups().length - n);
  }
  var maximumAsking = false;
  function commitMaximum(field) {
    if (!field || field.disabled || maximumAsking) return;
    var n = normalizeMaximumSaves(field.value);
    field.value = String(n);
    if (n === saves.maximum) return;
    var deleted = copiesDeletedBy(n);
    if (deleted === 0) { applyMaximum(field, n); return; }
    // Nothing changes until the user agrees; the field shows the kept value meanwhile.
    field.value = String(saves.maximum);
    maximumAsking = true;
    askConfirm({
      title: 'Удалить лишние копии?',
      message: deleted === null ? 'Копии сверх нового лимита будут удалены. Закреплённые останутся.'
        : 'Незакреплённых копий сверх лимита: ' + deleted + '. Они будут удалены, закреплённые останутся.',
      okText: 'Удалить копии',
      danger: true,
      onOk: function () { field.value = String(n); applyMaximum(field, n); }
    });
    setTimeout(function () { maximumAsking = false; }, 0);
  }
  async function applyMaximum(field, n) {
    field.disabled = true;
    try {
      if (quorvelApiBase()) {
        var answer = await apiJson('/api/backups', { method: 'POST', body: JSON.stringify({ maximumSaves: n }), timeoutMs: 2500 });
        saves.maximum = normalizeMaximumSaves(answer && answer.maximumSaves);
      } else {
        saves.maximum = n;
      }
      mirrorMaximum(saves.maximum);
      writeLocalBackups(readLocalBackups());
      saveCriticalV499('maximum-saves-v153');
      field.disabled = false;
      await refreshSaves();
      showToast('Лимит сохранений: ' + saves.maximum);
      return true;
    } catch (error) {
      field.value = String(saves.maximum);
      showToast('Не удалось изменить лимит сохранений');
      return false;
    } finally {
      field.disabled = false;
      if (document.activeElement !== field) field.value = String(saves.maximum);
    }
  }

  // The maximum is mirrored from the host's own file: keeping it current is bookkeeping, not a
  // change of the user's data, and an undo keeps the value the host has.
  registerViewOnlyPart(['settings', 'maximumSavesV153'], function () { return undefined; }, function (current) { return current; });

