  /* ------------------------------------------------------------------ colours */

  function channels(hex) { return [1, 3, 5].map(function (i) { return parseInt(hex.slice(i, i + 2), 16); }); }
  function toHex(rgb) { return '#' + rgb.map(function (v) { return Math.max(0, Math.min(255, v)).toString(16).padStart(2, '0'); }).join(''); }
  // Moves each channel by `fraction` of its distance to 0 (black) or 255 (white).
  function mix(hex, toward, fraction) {
    if (!isHexColor(hex)) return hex;
    var target = toward === 'white' ? 255 : 0;
    return toHex(channels(hex).map(function (v) { return Math.round(v + (target - v) * fraction); }));
  }
  function luminance(hex) {
    var c = channels(hex).map(function (v) { v /= 255; return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); });
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
  }
  function contrast(a, b) {
    var x = luminance(a), y = luminance(b);
    return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05);
  }
  // The scheme colours are mid-tones chosen for their mood; as text (or under white text) they
  // fall just short of legible, so the token is moved away from the surfaces until it is. Pills
  // and highlighted cells draw a colour on a light tint of itself, so that tint counts as a
  // surface too.
  function legible(hex, surfaces) {
    if (!isHexColor(hex)) return hex;
    var darken = surfaces.every(function (s) { return luminance(s) > 0.18; });
    var toward = darken ? 'black' : 'white';
    var readable = function (color) {
      return surfaces.every(function (s) { return contrast(color, s) >= MIN_CONTRAST && contrast(color, mixOver(color, s, SELF_TINT)) >= MIN_CONTRAST; });
    };
    var result = hex;
    for (var step = 1; step <= 20 && !readable(result); step++) result = mix(hex, toward, step * 0.04);
    return result;
  }

  var FONT_FAMILIES = {
    segoe: '"Segoe UI", sans-serif',
    arial: 'Arial, sans-serif',
    georgia: 'Georgia, serif',
    system: 'var(--font)'
  };

  /* ------------------------------------------------------------------ light or dark */

  // "system" follows the system's light or dark, and so does a locked page, which knows no look.
  var systemDark = typeof window.matchMedia === 'function' ? window.matchMedia('(prefers-color-scheme: dark)') : null;
  function shownMode(record) {
    var mode = window.__QUORVEL_SECURITY_LOCKED === true && !currentDocument() ? 'system' : record.mode;
    if (mode === 'system') return systemDark && systemDark.matches ? 'dark' : 'light';
    return mode;
  }
  // The dark variant of a light scheme: its text colour deepened into the surfaces, its
  // background lightened into the text, its colours lifted; legible() then keeps every token
  // readable on the dark surfaces.
  function darkVariant(record) {
    var dark = Object.assign({}, record, { mode: 'dark' });
    dark.background = mix(record.text, 'black', 0.62);
    dark.card = mix(record.text, 'black', 0.38);
    dark.text = mix(record.background, 'white', 0.4);
    ['success', 'warning', 'danger', 'info'].forEach(function (field) { dark[field] = mix(record[field], 'white', 0.3); });
    return dark;
  }
  function shownRecord(record) { return shownMode(record) === 'dark' ? darkVariant(record) : Object.assign({}, record, { mode: 'light' }); }

  function tokensFor(record) {
    var dark = record.mode === 'dark';
    var surfaces = [record.card, record.background];
    // Buttons and active entries carry white text on the accent in both modes; in dark the
    // accent as text reads through --green-dark, lifted toward white.
    var accent = dark ? legible(record.accent, ['#ffffff']) : legible(record.accent, surfaces.concat(['#ffffff']));
    var muted = legible(dark ? mix(record.text, 'black', 0.30) : mix(record.text, 'white', 0.46), surfaces);
    return {
      '--qv-accent': accent,
      '--green': accent,
      '--green-dark': dark ? legible(mix(accent, 'white', 0.28), surfaces) : mix(accent, 'black', 0.28),
      '--green-soft': dark ? mix(record.accent, 'black', 0.68) : mix(record.accent, 'white', 0.82),
      '--bg': record.background,
      '--paper': record.background,
      '--card': record.card,
      '--ink': record.text,
      '--muted': muted,
      '--line': dark ? mix(record.card, 'white', 0.20) : mix(record.text, 'white', 0.80),
      '--red': legible(record.danger, surfaces),
      '--qv-danger': legible(record.danger, surfaces),
      '--qv-success': legible(record.success, surfaces),
      '--qv-warning': legible(record.warning, surfaces),
      '--qv-info': legible(record.info, surfaces)
    };
  }

  var BODY_ATTRIBUTES = {
    'data-qv-theme': 'mode', 'data-qv-shadow': 'shadow', 'data-qv-border': 'border', 'data-qv-density': 'density',
    'data-qv-icons': 'iconMode', 'data-qv-sidebar': 'sidebarMode', 'data-qv-animation': 'animation'
  };

  // The look's tokens live in one style element of this module, placed just after the tokens
  // sheet (style.css): they replace the start-up palette, and every later sheet (the dark theme's
  // block) can still override them, which inline styles or !important would forbid. The body
  // carries them too, so an accent the settings centre writes inline on the root never reaches
  // the page. Every value is a checked colour, number or fixed font list.
  var TOKENS_ID = 'qv-look-tokens';
  function tokensElement() {
    var element = document.getElementById(TOKENS_ID);
    if (element) return element;
    element = document.createElement('style');
    element.id = TOKENS_ID;
    var base = document.querySelector('link[rel="stylesheet"][href*="static/style.css"]');
    if (base && base.parentNode) base.parentNode.insertBefore(element, base.nextSibling);
    else (document.head || document.documentElement).appendChild(element);
    return element;
  }
  function tokensRule(tokens) {
    return ':root, body {\n' + Object.keys(tokens).map(function (name) { return '  ' + name + ': ' + tokens[name] + ';\n'; }).join('') + '}\n';
  }
  // Applying runs after every render: writing only what differs spares the page a restyle.
  function setTokens(tokens) {
    var element = tokensElement();
    var text = tokensRule(tokens);
    if (element.textContent !== text) element.textContent = text;
  }
  function setAttribute(element, name, value) {
    if (element.getAttribute(name) !== value) element.setAttribute(name, value);
  }

  function applyRecord(raw) {
    var record = shownRecord(normalize(raw));
    var root = document.documentElement;
    var body = document.body;
    if (!root || !body) return record;
    setTokens(Object.assign(tokensFor(record), {
      '--qv-card-radius': record.radius + 'px',
      '--qv-font-size': record.fontSize + '%',
      '--qv-font-scale': String(record.fontSize / 100),
      '--qv-heading-scale': String(record.headingScale / 100),
      '--qv-font-family': FONT_FAMILIES[record.fontFamily]
    }));
    Object.keys(BODY_ATTRIBUTES).forEach(function (name) { setAttribute(body, name, record[BODY_ATTRIBUTES[name]]); });
    setAttribute(body, 'data-qv-personalization', '131');
    if (body.classList.contains('qv-sidebar-stats-hidden-v131') === record.sidebarStats) body.classList.toggle('qv-sidebar-stats-hidden-v131', !record.sidebarStats);
    setAttribute(root, 'data-qv-theme', record.mode);
    return normalize(raw);
  }

  /* ------------------------------------------------------------------ module state */

  var applied = normalize(null);
  var draft = normalize(null);
  var draftTouched = false;
  var readFrom = null;      // the document object the applied record was read from
  var revert = null;        // { box, timer, seconds, previous } of the showing box

  // Re-reads the record when the document object is not the one it was read from: a restore,
  // import, undo or wipe replaces `state` as a whole and brings its own look.
  function refreshFromDocument(force) {
    var doc = currentDocument();
    if (!doc) return false;
    if (!force && doc === readFrom) return false;
    readFrom = doc;
    applied = readRecord();
    return true;
  }
  function applyCurrent() {
    var reread = refreshFromDocument(false);
    applyRecord(applied);
    if (reread) redrawMountedPage();
  }

