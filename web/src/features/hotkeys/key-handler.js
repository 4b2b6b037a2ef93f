  /* ---- actions ---- */

  function openSettingsTasks() { openTaskSettingsSection(); }
  function focusLater(id) {
    twoFrames(function () {
      var field = document.getElementById(id);
      if (!field) return;
      if (typeof field.scrollIntoView === 'function') field.scrollIntoView({ block: 'center' });
      field.focus();
    });
  }
  function pressSave() {
    // The help or the palette stands over the page: a submit behind it would be a blind one.
    if (palette || help) return;
    var modal = document.getElementById('modal');
    if (modal && (modal.open || modal.hasAttribute('open'))) {
      var submit = document.getElementById('modalSubmit');
      if (submit && !submit.disabled) submit.click();
      return;
    }
    var focused = document.activeElement;
    if (!focused || !focused.closest) return;
    var button = focused.closest('.extra-settings-add') ? document.getElementById('settingsAddExtra')
      : focused.closest('.v40-new-task') ? document.getElementById('pageAddTaskRow') : null;
    if (button && !button.disabled) button.click();
  }
  function runAction(id) {
    if (!documentLoaded()) return;
    if (VIEW_ACTIONS.indexOf(id) >= 0) {
      closePalette(); closeHelp();
      view = id;
      render();
    } else if (id === 'newTask') {
      closePalette(); closeHelp();
      if (typeof window.openQuickTaskV155 === 'function') inShellDialog(function () { window.openQuickTaskV155(); });
      else { openSettingsTasks(); focusLater('pageNewTaskTitle'); }
    } else if (id === 'newExtra') {
      closePalette(); closeHelp();
      openSettingsTasks();
      focusLater('settingsExtraTitle');
    } else if (id === 'save') pressSave();
    else if (id === 'help') openHelp();
    else if (id === 'palette') openPalette();
  }

  /* ---- the key handler ---- */

  // Keys whose key-down was swallowed: their key-up is swallowed too, so a focused button does
  // not act on the release of a key that already did something else.
  var swallowed = {};
  function swallow(event) {
    event.preventDefault();
    event.stopPropagation();
    if (typeof event.stopImmediatePropagation === 'function') event.stopImmediatePropagation();
    swallowed[event.code || event.key] = true;
  }
  function onKeyDown(event) {
    if (event.isComposing || event.keyCode === 229) return;
    if (help && help.recording) { swallow(event); record(event); return; }
    // Escape belongs to the layer owner, which closes only the top layer.
    if (event.key === 'Escape') {
      if (!layers() && (closePalette() || closeHelp())) swallow(event);
      return;
    }
    var combo = combinationOf(event);
    if (combo === 'F1') { swallow(event); if (!event.repeat) openHelp(); return; }
    var id = actionFor(combo);
    if (!id) return;
    if (isEditable(event.target) || isEditable(document.activeElement)) {
      if (FIELD_ACTIONS.indexOf(id) < 0 || typesText(event, combo)) return;
    }
    swallow(event);
    // A held key repeats: the first press acts, the repeats only stay away from the browser.
    if (event.repeat) return;
    runAction(id);
  }
  function onKeyUp(event) {
    var name = event.code || event.key;
    if (!swallowed[name]) return;
    delete swallowed[name];
    event.preventDefault();
    event.stopPropagation();
  }
  window.addEventListener('keydown', onKeyDown, true);
  window.addEventListener('keyup', onKeyUp, true);

  // Open layers follow a change of the display language.
  window.addEventListener('quorvel-language-change', function () {
    if (palette) {
      var query = palette.input.value;
      var returnFocus = palette.returnFocus;
      openPalette();
      if (palette) { palette.input.value = query; palette.returnFocus = returnFocus; filterPalette(); }
    }
    if (help) {
      var recording = help.recording, back = help.returnFocus;
      openHelp();
      if (help) { help.recording = recording; help.returnFocus = back; drawHelpRows(); }
    }
  });

  window.quorvelHotkeys = {
    openPalette: openPalette,
    openHelp: openHelp,
    close: function () { var all = false; clearLayers(function (cleared) { all = cleared; }); return all; },
    bindings: function () { var copy = {}; Object.keys(bindings).forEach(function (k) { copy[k] = bindings[k]; }); return copy; },
    combinationOf: combinationOf,
    run: runAction
  };
})();
