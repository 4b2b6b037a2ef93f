  /* ----------------------------------------------------------------------------------- */
  /* Panel                                                                                */
  /* ----------------------------------------------------------------------------------- */

  function panel() { return document.querySelector('.saves-v150'); }
  function drawPanelParts() {
    var root = panel();
    if (!root) return;
    var health = root.querySelector('#saveHealthV150');
    if (health) health.innerHTML = healthHtml();
    var timeline = root.querySelector('#saveTimelineV150');
    if (timeline) timeline.innerHTML = timelineHtml();
    var count = root.querySelector('#saveCountV150');
    if (count) count.textContent = pluralCopies(saves.entries.length);
    var field = root.querySelector('#maximumSavesV153');
    if (field && document.activeElement !== field && !field.disabled) field.value = String(saves.maximum);
  }
  // Never rejects: a refresh runs in the background of every redraw of the page.
  async function refreshSaves() {
    try {
      await loadSaveData();
      drawPanelParts();
    } catch (error) {
      reportQuietly(error);
    }
    return saves.entries;
  }

  function bindSavesSection(root) {
    bindActionHistoryPanel(root || document);
    var section = panel();
    if (!section) return;
    if (section.dataset.bound !== '1') {
      section.dataset.bound = '1';
      bindPanel(section);
    }
    drawPanelParts();
    refreshSaves();
  }
  function bindPanel(section) {
    section.querySelector('#saveCheckpointV150').addEventListener('click', openCheckpointDialog);
    section.querySelector('#saveExportV150').addEventListener('click', function () { downloadCurrentJson(); });
    var input = section.querySelector('#saveImportInputV150');
    section.querySelector('#saveImportV150').addEventListener('click', function () { input.click(); });
    input.addEventListener('change', function () {
      var file = input.files && input.files[0];
      if (file) importFile(file).finally(function () { input.value = ''; });
    });
    section.querySelector('#saveTimelineV150').addEventListener('click', onTimelineClick);
    var field = section.querySelector('#maximumSavesV153');
    field.addEventListener('keydown', function (event) {
      if (event.key === 'Enter') { event.preventDefault(); commitMaximum(field); }
    });
    field.addEventListener('blur', function () { commitMaximum(field); });
    // Spinner steps and arrow keys fire "change" while the field has focus: only the value the
    // user leaves the field with (or confirms with Enter) is applied.
    field.addEventListener('change', function () { if (document.activeElement !== field) commitMaximum(field); });
  }
  function onTimelineClick(event) {
    var button = event.target && event.target.closest ? event.target.closest('button') : null;
    var row = button ? button.closest('.save-point-v150') : null;
    if (!row) return;
    var entry = entryById(row.getAttribute('data-save-id'));
    if (!entry) return;
    if (button.classList.contains('save-pin-v150')) togglePin(entry);
    else if (button.classList.contains('save-download-v150')) downloadEntry(entry);
    else if (button.classList.contains('save-preview-open-v150')) openPreview(entry);
  }

  async function togglePin(entry) {
    var pinned = !entry.pinned;
    try {
      if (entry.source === 'local') {
        var copy = readLocalBackups().filter(function (b) { return b.id === entry.id; })[0];
        if (!copy) throw new Error('Копия не найдена');
        copy.pinned = pinned;
      } else {
        await apiJson('/api/backup?action=pin&id=' + encodeURIComponent(entry.id) + '&pinned=' + (pinned ? '1' : '0'), { method: 'POST', body: '{}' });
      }
      await refreshSaves();
      showToast(pinned ? 'Контрольная точка закреплена' : 'Контрольная точка откреплена');
    } catch (error) {
      showToast('Не удалось изменить закрепление');
    }
  }
  async function downloadEntry(entry) {
    try {
      var body = await readEntryBody(entry);
      downloadTextFile(body, backupFileName('quorvel-checkpoint'));
    } catch (error) {
      showToast('Не удалось скачать копию');
    }
  }

