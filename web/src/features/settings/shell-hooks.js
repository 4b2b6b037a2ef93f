  /* ---------------------------------------------------------------- shell hooks */

  registerView('tasks', renderSettingsCenter);
  afterRender(function (shown) {
    if (document.body) document.body.classList.toggle('qv-settings-open-v130', shown === 'tasks');
    applyPreferences();
    var button = document.getElementById('btnTasksSettings');
    if (button && button.textContent !== '⚙️ Настройки') button.textContent = '⚙️ Настройки';
  });

  window.openQuorvelSettingsGroupV129 = openSection;
  window.quorvelPreferencesV129 = copyPreferences;
  // The PIN entry points are the centre's own and are defined here only: the command palette's
  // lock command and the data section call them; the requests go through the core's pinRequest.
  window.setupPin = setupPin;
  window.showPinLock = window.showQuorvelPinLockV130 = showPinLock;
  // For tests and modules that hold a reference: the internals that decide behaviour.
  window.quorvelSettingsCenterV129 = {
    normalizePreferences: normalizePreferences, readPreferences: readPreferences, mixColor: mixColor,
    deleteAllData: deleteAllData, sectionIds: SECTION_IDS.slice()
  };

  window.addEventListener('click', rememberView, true);
  window.addEventListener('quorvel-document-replaced', function (event) {
    // Our own wipe already redrew; anything else replacing the document redraws an open centre.
    if (event && event.detail && event.detail.reason === 'delete-all') return;
    if (view === 'tasks') render();
  });
  // A language chosen elsewhere becomes the preference at once, not only at the next render.
  window.addEventListener('quorvel-language-change', function () { current(); applyLanguage(); });
  applyPreferences();
  onReady(restoreLastView);

