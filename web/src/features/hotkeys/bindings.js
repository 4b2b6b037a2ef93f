  /* ---- helpers ---- */

  function esc(value) {
    return escapeHtml(value);
  }
  function english() {
    var i18n = window.quorvelI18n;
    try { return !!(i18n && typeof i18n.getLanguage === 'function' && i18n.getLanguage() === 'en'); } catch (error) { return false; }
  }
  // The text as the user sees it now: its English in English mode.
  function shown(text) {
    return english() && Object.prototype.hasOwnProperty.call(ENGLISH, text) ? ENGLISH[text] : text;
  }
  function toast(message) { showToast(message); }
  function nextFrame(fn) {
    if (typeof window.requestAnimationFrame === 'function') window.requestAnimationFrame(fn); else setTimeout(fn, 16);
  }
  function twoFrames(fn) { nextFrame(function () { nextFrame(fn); }); }
  function documentLoaded() { return typeof state !== 'undefined' && !!state && window.__QUORVEL_SECURITY_LOCKED !== true; }

  /* ---- bindings ---- */

  function defaults() {
    var out = {};
    ACTIONS.forEach(function (a) { out[a.id] = a.combo; });
    return out;
  }
  // Defaults overlaid with the stored object; only known ids with text values are taken, so an
  // edited or foreign entry can neither add keys nor change the object's prototype.
  function loadBindings() {
    var out = defaults();
    var raw = null;
    try { raw = window.localStorage.getItem(STORAGE_KEY); } catch (error) { return out; }
    if (!raw) return out;
    var stored;
    try { stored = JSON.parse(raw); } catch (error) { return out; }
    if (!stored || typeof stored !== 'object' || Array.isArray(stored)) return out;
    ACTIONS.forEach(function (a) {
      if (Object.prototype.hasOwnProperty.call(stored, a.id) && typeof stored[a.id] === 'string') out[a.id] = stored[a.id].trim();
    });
    return out;
  }
  function saveBindings() {
    try {
      window.localStorage.setItem(STORAGE_KEY, JSON.stringify(bindings));
      return true;
    } catch (error) {
      // The binding still works for this page; the user learns it will not survive a restart.
      toast(TEXT.saveFailed);
      return false;
    }
  }
  var bindings = loadBindings();

  function labelOf(actionId) { for (var i = 0; i < ACTIONS.length; i++) if (ACTIONS[i].id === actionId) return ACTIONS[i].label; return actionId; }
  function actionFor(combo) {
    if (!combo) return null;
    for (var i = 0; i < ACTIONS.length; i++) if (bindings[ACTIONS[i].id] === combo) return ACTIONS[i].id;
    return null;
  }
  // Gives the combination to one action, taking it from any other action that had it.
  function assign(actionId, combo) {
    Object.keys(bindings).forEach(function (id) { if (id !== actionId && bindings[id] === combo) bindings[id] = ''; });
    bindings[actionId] = combo;
    saveBindings();
  }
  function resetBindings() {
    bindings = defaults();
    saveBindings();
  }

  /* ---- key combinations ---- */

  // "Ctrl+Shift+N" for a key press; empty text for a modifier alone or a key with no value.
  function combinationOf(event) {
    if (!event) return '';
    var key = typeof event.key === 'string' ? event.key : '';
    if (MODIFIER_KEYS.indexOf(key) >= 0 || NO_KEY.indexOf(key) >= 0) return '';
    var ctrl = !!(event.ctrlKey || event.metaKey);
    var alt = !!event.altKey;
    var code = typeof event.code === 'string' ? event.code : '';
    if (/^Key[A-Z]$/.test(code)) key = code.charAt(3);
    else if (/^Digit[0-9]$/.test(code)) key = code.charAt(5);
    else if (code === 'Slash') key = '/';
    if (key === ' ' || code === 'Space') key = 'Space';
    else if (key.length === 1) key = key.toUpperCase();
    var parts = [];
    if (ctrl) parts.push('Ctrl');
    if (alt) parts.push('Alt');
    if (event.shiftKey) parts.push('Shift');
    parts.push(key);
    return parts.join('+');
  }
  // A press that types into a field: no Ctrl, system key or Alt, and a single character or Space.
  function typesText(event, combo) {
    if (event.ctrlKey || event.metaKey || event.altKey) return false;
    var key = combo.split('+').pop();
    return key === 'Space' || key.length === 1 || (typeof event.key === 'string' && event.key.length === 1);
  }
  function isEditable(el) {
    if (!el || el.nodeType !== 1) return false;
    var tag = el.tagName;
    if (tag === 'TEXTAREA' || tag === 'SELECT') return true;
    if (tag === 'INPUT') return ['button', 'submit', 'reset', 'checkbox', 'radio', 'range', 'color', 'file', 'image'].indexOf(String(el.type).toLowerCase()) < 0;
    return !!el.isContentEditable || (el.closest && !!el.closest('[contenteditable=""], [contenteditable="true"], [contenteditable="plaintext-only"]'));
  }

