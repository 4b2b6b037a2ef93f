  /* ---- wrapping the core ---- */

  function wrapCore() {
    var coreRenderToday = window.renderToday;
    if (typeof coreRenderToday === 'function') {
      window.renderToday = function () {
        var result = coreRenderToday.apply(this, arguments);
        try { applyLayoutToToday(); } catch (error) { reportLayoutError(error); }
        return result;
      };
    }
    var coreRender = window.render;
    if (typeof coreRender === 'function') {
      window.render = function () {
        var result = coreRender.apply(this, arguments);
        try { if (currentView() !== 'today') removeTopButton(); } catch (error) { reportLayoutError(error); }
        return result;
      };
    }
  }
  function reportLayoutError(error) {
    if (window.console && console.warn) console.warn('[quorvel] layout', error);
  }

  wrapCore();
  window.addEventListener('quorvel-document-replaced', function () {
    if (documentLoaded() && currentView() === 'today' && typeof render === 'function') render();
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
  try { if (documentLoaded() && currentView() === 'today' && typeof render === 'function') render(); } catch (error) { reportLayoutError(error); }
})();
