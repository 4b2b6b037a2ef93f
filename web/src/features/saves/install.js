  /* ----------------------------------------------------------------------------------- */
  /* Install                                                                              */
  /* ----------------------------------------------------------------------------------- */

  window.createBackupNow = createBackupNow;
  window.getBackupEntries = getBackupEntries;
  window.refreshBackupList = refreshSaves;
  registerSettingsSection({ id: 'saves', html: savesSectionHtml, bind: bindSavesSection });
  window.quorvelSavesV150 = {
    createCheckpoint: createCheckpoint,
    refresh: refreshSaves,
    normalizeMaximumSaves: normalizeMaximumSaves,
    summary: summary,
    reasonLabel: reasonLabel,
    parseSnapshot: parseSnapshot,
    mergeSelected: mergeSelected,
    restoredDocument: restoredDocument,
    sectionsEmptied: sectionsEmptied,
    importFile: importFile,
    cache: saves
  };
  // Dates and counts are drawn in the interface language.
  window.addEventListener('quorvel-language-change', drawPanelParts);
})();
