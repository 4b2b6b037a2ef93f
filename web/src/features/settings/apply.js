  /* ---------------------------------------------------------------- applying them */

  function mixColor(hex, target, fraction) {
    if (!/^#[0-9a-f]{6}$/i.test(String(hex))) return hex;
    var out = '#';
    for (var i = 1; i < 7; i += 2) {
      var channel = parseInt(hex.slice(i, i + 2), 16);
      var mixed = Math.round(channel + (target - channel) * fraction);
      out += (mixed < 16 ? '0' : '') + mixed.toString(16);
    }
    return out;
  }
  // The language last handed to the localization module. When its preference differs from that,
  // someone else chose (the bridge restoring the host's copy, a test, a listener re-rendering in
  // the middle of a change): that choice becomes ours instead of being undone.
  var handedLanguage = null;
  function applyLanguage() {
    try {
      var i18n = window.quorvelI18n;
      if (!i18n || typeof i18n.setLanguage !== 'function') return;
      var current = typeof i18n.getPreference === 'function' ? i18n.getPreference() : null;
      var valid = ['system', 'ru', 'en'].indexOf(current) >= 0;
      if (handedLanguage !== null && current !== handedLanguage && valid && current !== prefs.language) {
        prefs.language = current;
        savePreferences();
      } else if (handedLanguage === null && !prefsText && valid) {
        // No preferences read yet (a locked page gets none): the language the bridge set holds.
        prefs.language = current;
      }
      handedLanguage = prefs.language;
      if (current !== prefs.language) i18n.setLanguage(prefs.language);
    } catch (error) { /* the page stays in its current language */ }
  }
  function applyPreferences() {
    current();
    var body = document.body;
    var root = document.documentElement;
    if (!body || !root) return;
    // Once the personalization module has claimed the body it owns the light or dark look; a
    // second writer here would undo its choice whenever preferences are applied after it.
    var claimed = body.hasAttribute('data-qv-personalization');
    if (!claimed) body.setAttribute('data-qv-theme', prefs.theme);
    body.classList.toggle('qv-compact-v129', prefs.compact === true);
    body.classList.toggle('qv-reduce-motion-v129', prefs.reduceMotion === true);
    body.classList.toggle('qv-hide-money-v129', prefs.hideMoney === true);
    // The default accent leaves the design's own tokens in place: they are tuned for contrast,
    // while white text on #6d8172 itself falls short of it. The accent tokens, like the theme,
    // are personalization's once it has claimed the look: one owner of the role tokens.
    var accent = prefs.accent;
    var tokens = { '--green': accent, '--green-dark': mixColor(accent, 0, 0.28), '--green-soft': mixColor(accent, 255, 0.82), '--qv-accent': accent };
    Object.keys(tokens).forEach(function (name) {
      if (claimed || accent === DEFAULTS.accent || typeof accent !== 'string') root.style.removeProperty(name);
      else root.style.setProperty(name, tokens[name]);
    });
    var size = Number(prefs.fontSize);
    root.style.fontSize = (isFinite(size) ? size : 100) + '%';
    applyLanguage();
  }

