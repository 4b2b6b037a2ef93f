  /* ------------------------------------------------------------------ public and start */

  function reset() {
    closeRevertBox();
    setApplied(normalize(null));
    redrawMountedPage();
    return copyRecord(applied);
  }

  window.quorvelPersonalizationV131 = {
    apply: function () {
      refreshFromDocument(true);
      applyRecord(applied);
      redrawMountedPage();
      return copyRecord(applied);
    },
    reset: reset,
    normalize: normalize,
    tokens: function (record) { return tokensFor(normalize(record)); },
    schemes: SCHEMES.map(function (s) { return { id: s.id, label: s.label, description: s.description, mode: s.mode, colors: Object.assign({}, s.colors) }; })
  };

  // After every draw (this module's hook runs after the settings centre's, so the look it owns is
  // the one that stays), and once the document is open.
  function applyQuietly() {
    try { applyCurrent(); } catch (error) { /* the look is not worth a broken render */ }
  }
  afterRender(applyQuietly);
  onReady(applyQuietly);
  // The settings centre's appearance section is this module's page.
  registerSettingsSection({ id: 'appearance', html: sectionHtml, bind: bindSection });

  // The look is a choice of how things are shown, not the user's data: applying one makes no
  // history entry and keeps the undo stack, and an undo keeps the look the user has now.
  registerViewOnlyPart(['settings', 'personalizationV131'], function () { return undefined; }, function (current) { return current; });

  window.addEventListener('quorvel-document-replaced', function () {
    if (!refreshFromDocument(true)) return;
    closeRevertBox();
    applyRecord(applied);
    redrawMountedPage();
  });

  // The stored look at once, before the document arrives: the page is first painted in it (the
  // root's "qv-look-pending" class keeps it unpainted until here, see style.css). A locked page
  // has neither a document nor stored preferences and follows the system's light or dark.
  try { applyRecord(earlyRecord()); } catch (error) { /* start-up palette */ }
  if (document.documentElement) document.documentElement.classList.remove('qv-look-pending');
  if (systemDark) {
    var followSystem = function () { try { applyCurrent(); } catch (error) { /* keep the look */ } };
    if (typeof systemDark.addEventListener === 'function') systemDark.addEventListener('change', followSystem);
  }

