  /* ---- joining the core ---- */

  // After each draw: Today gets its cards arranged; any other view loses the editor's button.
  afterRender(function (shown) {
    try {
      if (shown === 'today') applyLayoutToToday();
      else removeTopButton();
    } catch (error) { reportLayoutError(error); }
  });
  function reportLayoutError(error) {
    if (window.console && console.warn) console.warn('[quorvel] layout', error);
  }

  window.addEventListener('quorvel-document-replaced', function () {
    if (documentLoaded() && currentView() === 'today') render();
  });

  window.openArrowLayoutEditorV122 = openEditor;
  window.quorvelLayoutEditorV122 = {
    blocks: BLOCKS, sizes: SIZES, presets: PRESETS, english: { entries: ENGLISH, patterns: ENGLISH_PATTERNS },
    normalize: normalizeLayout, defaultLayout: defaultLayout, presetLayout: presetLayout, units: unitsOf,
    moveUnit: moveUnit, stepSize: stepSize, toggleVisibility: toggleVisibility,
    joinBlocks: joinBlocks, moveTab: moveTab, splitGroup: splitGroup,
    apply: applyLayoutToToday, open: openEditor, close: closeEditor,
    // The open editor's join, as its "Объединить" button runs it (refusals included).
    join: function (first, second) { if (editor) runAction('join', second, first, null); }
  };

  // The core may have drawn Today before this module loaded: draw once more with the layout.
  try { if (documentLoaded() && currentView() === 'today') render(); } catch (error) { reportLayoutError(error); }
})();
