  /* ---------------------------------------------------------------- binding */

  function bindCenter(box) {
    var center = box.querySelector('.settings-center-v129');
    if (!center) return;
    center.addEventListener('click', onCenterClick);
    Array.prototype.forEach.call(center.querySelectorAll('[data-pref]'), function (field) {
      var live = field.type === 'range' || field.type === 'color';
      field.addEventListener(live ? 'input' : 'change', function () { onPreferenceControl(field); });
    });
  }
  function reportQuietlySafe(error) { reportQuietly(error); }

  function onCenterClick(event) {
    var target = event.target && event.target.closest ? event.target.closest('[data-settings-open], [data-settings-action]') : null;
    if (!target || target.disabled) return;
    var open = target.getAttribute('data-settings-open');
    if (open) { openSection(open); return; }
    runAction(target.getAttribute('data-settings-action'), target);
  }

  var ACTIONS = {
    'layout-editor': function () { if (typeof window.openArrowLayoutEditorV122 === 'function') window.openArrowLayoutEditorV122(); },
    'view-today': function () { switchView('today'); },
    'view-finance': function () { switchView('work'); },
    'layout-reset': confirmLayoutReset,
    'hotkeys-help': function () { callHotkeys('openHelp', { key: 'F1' }); },
    'hotkeys-palette': function () { callHotkeys('openPalette', { key: 'k', ctrlKey: true }); },
    'open-data': openDataFolder,
    'pin-setup': function () { setupPin(); },
    'pin-lock': function () { showPinLock(); },
    'pin-reset': confirmPinReset,
    'preferences-reset': confirmPreferencesReset,
    'delete-all': confirmDeleteAll,
    'feedback': function () { if (hasFunction(window.quorvelFeedbackV1432, 'open')) window.quorvelFeedbackV1432.open(); },
    'link-telegram': function () { openLink(LINKS.telegram); },
    'link-youtube': function () { openLink(LINKS.youtube); },
    'link-support': function () { openLink(LINKS.support); },
    'link-site': function () { openLink(LINKS.site); }
  };
  function runAction(name, button) {
    var action = ACTIONS[name];
    if (action) action(button);
  }

  function switchView(id) {
    view = id;
    markNav();
    render();
  }
  function openLink(url) {
    try { window.open(url, '_blank', 'noopener,noreferrer'); } catch (error) { /* no new window to be had */ }
  }
  // Direct calls when the hotkeys module offers them; a synthetic key press otherwise.
  function callHotkeys(name, key) {
    var hotkeys = window.quorvelHotkeys;
    if (hasFunction(hotkeys, name)) { hotkeys[name](); return; }
    document.dispatchEvent(new KeyboardEvent('keydown', Object.assign({ bubbles: true, cancelable: true }, key)));
  }

  /* ---------------------------------------------------------------- preference controls */

  function rerenderFinanceIfOpen(key) {
    if (['currency', 'decimals', 'financeStart', 'hideMoney'].indexOf(key) >= 0 && view === 'work') render();
  }
  function onPreferenceControl(field) {
    var key = field.getAttribute('data-pref');
    if (key === 'startup') { switchAutostart(field); return; }
    var value;
    if (field.type === 'checkbox') value = field.checked;
    else if (field.type === 'range') value = Number(field.value);
    else if (key === 'financeStart') {
      value = clampNumber(field.value, 1, 28, 1);
      field.value = String(value);
    } else value = field.value;
    prefs[key] = value;
    savePreferences();
    applyPreferences();
    if (field.type === 'range') {
      var readout = field.parentNode && field.parentNode.querySelector('[data-range-readout]');
      if (readout) readout.textContent = prefs[key] + '%';
    }
    if (key === 'language') render();
    rerenderFinanceIfOpen(key);
  }

