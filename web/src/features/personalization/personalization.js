/* personalization.js — the look of the whole client: eight colour schemes and choices for cards,
   text and interface, edited as a draft with a live preview and applied with 15 seconds to take
   it back.

   What it adds: `window.quorvelPersonalizationV131` with `apply()` (re-reads the document's
   record and applies it), `reset()` (back to the default look, saved), `normalize(record)` and
   `schemes`. It fills the settings centre's appearance pane
   (`.settings-main-v129[data-settings-section="appearance"]`) with its own page.

   How it works: the applied record lives in `state.settings.personalizationV131` (so it travels
   with backups) and is mirrored in browser storage under the same name. Applying sets colour
   tokens on the root and the body and body attributes that the theme sheets read. Every stored
   record passes `normalize` first: a field that is not what it should be falls back to its
   default before it can reach a custom property or markup. Wraps `render`: after every render the
   record is applied again, re-read first when the document object was replaced (restore, import,
   undo, wipe; the `quorvel-document-replaced` event does the same). Installed once; a failure
   leaves the page working in the start-up palette. */
(function () {
  'use strict';
  if (window.__qvPersonalizationV131) return;
  window.__qvPersonalizationV131 = true;

  var STORAGE_KEY = 'quorvelPersonalizationV131';
  var SAVE_REASON = 'personalization-v131';
  var REVERT_SECONDS = 15;
  var PAGE_CLASS = 'qv-personalization-v131';
  var PANE_SELECTOR = '.settings-main-v129[data-settings-section="appearance"]';
  var BOX_ID = 'qvPersonalizationRevertV131';
  // Text on these tokens must stay legible: WCAG AA for normal text, with a little room for the
  // lightly tinted surfaces (toasts, pills) the tokens are also drawn on.
  var MIN_CONTRAST = 4.6;
  var SELF_TINT = 0.2;

  var DEFAULTS = {
    preset: 'calm', scheme: 'northern', mode: 'light',
    accent: '#607e83', background: '#eef2f1', card: '#fbfcfa', text: '#2c3838',
    success: '#66816f', warning: '#aa8756', danger: '#a96f69', info: '#668093',
    radius: 18, shadow: 'soft', border: 'thin', density: 'normal',
    fontSize: 100, headingScale: 100, fontFamily: 'system',
    iconMode: 'emoji', sidebarMode: 'full', sidebarStats: true, animation: 'calm'
  };
  var COLOR_FIELDS = ['accent', 'background', 'card', 'text', 'success', 'warning', 'danger', 'info'];
  var CHOICES = {
    preset: ['calm', 'custom'],
    mode: ['light', 'dark', 'system'],
    shadow: ['none', 'soft', 'deep'],
    border: ['none', 'thin', 'strong'],
    density: ['compact', 'normal', 'spacious'],
    fontFamily: ['system', 'segoe', 'arial', 'georgia'],
    iconMode: ['emoji', 'mono', 'text'],
    sidebarMode: ['full', 'compact'],
    animation: ['none', 'calm', 'lively']
  };
  var RANGES = {
    radius: { min: 4, max: 30, step: 2 },
    fontSize: { min: 90, max: 120, step: 5 },
    headingScale: { min: 90, max: 120, step: 5 }
  };

  // id, label, description, then accent, background, card, text, success, warning, danger, info.
  var SCHEMES = [
    ['northern', 'Северный воздух', 'Серо-голубой туман и мягкий камень', '#607e83', '#eef2f1', '#fbfcfa', '#2c3838', '#66816f', '#aa8756', '#a96f69', '#668093'],
    ['linen', 'Тёплый лён', 'Бумага, древесный беж и графит', '#8a7463', '#f2efe9', '#fcfaf6', '#38322e', '#6d806d', '#a98857', '#aa7068', '#6e7e88'],
    ['fjord', 'Тихий фьорд', 'Приглушённая бирюза и холодный камень', '#5b7f83', '#ebf0ef', '#fafcfb', '#2b393a', '#64806f', '#a98755', '#aa6f6c', '#638098'],
    ['ember', 'Пыльная терракота', 'Спокойная глина, пудра и тёплый серый', '#9a7062', '#f2ece8', '#fcf9f6', '#3b322f', '#6b806f', '#aa8552', '#a76865', '#687e8d'],
    ['graphite', 'Мягкий графит', 'Нейтральная база и стальной акцент', '#68787d', '#eef0ef', '#fafbf9', '#303638', '#687f70', '#a78658', '#a86e6d', '#687f91'],
    ['forest', 'Хвойный туман', 'Мягкая ель, шалфей и серый мох', '#687f70', '#ebefeb', '#f8faf7', '#2f3832', '#66806d', '#a88958', '#a8706c', '#687e86'],
    ['midnight', 'Синие сумерки', 'Дымчатый индиго и лунно-серая база', '#707a96', '#eceef2', '#fafafd', '#323642', '#6c8176', '#a98b60', '#a97278', '#6c819b'],
    ['dusk', 'Пыльная слива', 'Сиреневый туман, камень и мягкая медь', '#85778c', '#f0ecef', '#fbf9fb', '#383139', '#708174', '#aa895d', '#a86f78', '#75809a']
  ].map(function (row) {
    var scheme = { id: row[0], label: row[1], description: row[2], mode: 'light', colors: {} };
    COLOR_FIELDS.forEach(function (field, i) { scheme.colors[field] = row[3 + i]; });
    return scheme;
  });
  var SCHEME_IDS = SCHEMES.map(function (s) { return s.id; });

  registerEnglish();

  /* ------------------------------------------------------------------ the record */

  function own(object, key) { return object !== null && typeof object === 'object' && Object.prototype.hasOwnProperty.call(object, key); }
  function isRecordObject(value) { return value !== null && typeof value === 'object' && !Array.isArray(value); }
  function isHexColor(value) { return typeof value === 'string' && /^#[0-9a-f]{6}$/i.test(value); }

  // The defaults overlaid with the known, valid fields of `raw`; anything else is dropped, so a
  // record read from a file or browser storage can never put a foreign value into a style.
  function normalize(raw) {
    var source = isRecordObject(raw) ? raw : {};
    var record = {};
    Object.keys(DEFAULTS).forEach(function (field) {
      var fallback = DEFAULTS[field];
      var value = own(source, field) ? source[field] : undefined;
      if (COLOR_FIELDS.indexOf(field) >= 0) record[field] = isHexColor(value) ? value.toLowerCase() : fallback;
      else if (field === 'scheme') record[field] = SCHEME_IDS.indexOf(value) >= 0 ? value : fallback;
      else if (own(CHOICES, field)) record[field] = CHOICES[field].indexOf(value) >= 0 ? value : fallback;
      else if (own(RANGES, field)) record[field] = rangeValue(value, RANGES[field], fallback);
      else if (field === 'sidebarStats') record[field] = typeof value === 'boolean' ? value : fallback;
    });
    return record;
  }
  // A number inside the range snaps to its step; anything else is the default.
  function rangeValue(value, range, fallback) {
    if (typeof value !== 'number' || !isFinite(value) || value < range.min || value > range.max) return fallback;
    return Math.min(range.max, range.min + Math.round((value - range.min) / range.step) * range.step);
  }
  function copyRecord(record) { return normalize(record); }
  function sameRecord(a, b) { return JSON.stringify(normalize(a)) === JSON.stringify(normalize(b)); }

  function currentDocument() {
    var doc = typeof state !== 'undefined' ? state : window.state;
    return isRecordObject(doc) ? doc : null;
  }
  // The document's record, else the browser copy (a document that has none), else the defaults.
  function readRecord() {
    var doc = currentDocument();
    var settings = doc && isRecordObject(doc.settings) ? doc.settings : null;
    if (settings && own(settings, 'personalizationV131') && settings.personalizationV131 != null) return normalize(settings.personalizationV131);
    try {
      var text = window.localStorage.getItem(STORAGE_KEY);
      if (text) return normalize(JSON.parse(text));
    } catch (error) { /* unreadable copy: the defaults */ }
    return normalize(null);
  }
  // Before the document is loaded: the one the bridge embedded, else the browser copy.
  function earlyRecord() {
    var boot = window.__QUORVEL_BOOT_STATE;
    var settings = isRecordObject(boot) && isRecordObject(boot.settings) ? boot.settings : null;
    if (settings && isRecordObject(settings.personalizationV131)) return normalize(settings.personalizationV131);
    return readRecord();
  }
  // Writes the record into the document and browser storage and saves the document.
  function persist(record) {
    var doc = currentDocument();
    var stored = copyRecord(record);
    try { window.localStorage.setItem(STORAGE_KEY, JSON.stringify(stored)); } catch (error) { /* storage full or off */ }
    if (!doc) return;
    if (!isRecordObject(doc.settings)) doc.settings = {};
    doc.settings.personalizationV131 = stored;
    if (typeof saveCriticalV499 === 'function') saveCriticalV499(SAVE_REASON);
    else if (typeof saveImmediately === 'function') saveImmediately(SAVE_REASON);
  }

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

  // Applying runs after every render: writing only what differs spares the page a restyle.
  function setToken(element, name, value) {
    if (element.style.getPropertyValue(name) !== value) element.style.setProperty(name, value);
  }
  function setAttribute(element, name, value) {
    if (element.getAttribute(name) !== value) element.setAttribute(name, value);
  }

  function applyRecord(raw) {
    var record = shownRecord(normalize(raw));
    var root = document.documentElement;
    var body = document.body;
    if (!root || !body) return record;
    var tokens = tokensFor(record);
    Object.keys(tokens).forEach(function (name) {
      setToken(root, name, tokens[name]);
      setToken(body, name, tokens[name]);
    });
    setToken(root, '--qv-card-radius', record.radius + 'px');
    setToken(root, '--qv-font-size', record.fontSize + '%');
    setToken(root, '--qv-font-scale', String(record.fontSize / 100));
    setToken(root, '--qv-heading-scale', String(record.headingScale / 100));
    setToken(root, '--qv-font-family', FONT_FAMILIES[record.fontFamily]);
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

  /* ------------------------------------------------------------------ markup */

  function esc(value) {
    return String(value).replace(/[&<>"'`]/g, function (c) { return '&#' + c.charCodeAt(0) + ';'; });
  }

  function choiceButtons(field, options) {
    return '<div class="pz-choices-v131" role="group">' + options.map(function (option) {
      var active = draft[field] === option[0];
      return '<button type="button" class="pz-choice-v131' + (active ? ' active' : '') + '" data-pz-field="' + field + '" data-pz-value="' + option[0] + '" aria-pressed="' + active + '">' + esc(option[1]) + '</button>';
    }).join('') + '</div>';
  }
  function borderCards() {
    return '<div class="pz-border-cards-v131" role="group" aria-label="Граница карточки">' + [
      ['none', 'Без рамки', 'Чистый вид'], ['thin', 'Тонкая', 'Мягкое разделение'], ['strong', 'Выразительная', 'Максимум контраста']
    ].map(function (option) {
      var active = draft.border === option[0];
      return '<button type="button" class="pz-border-card-v131' + (active ? ' active' : '') + '" data-pz-field="border" data-pz-value="' + option[0] + '" aria-pressed="' + active + '">' +
        '<span class="pz-edge-sample-v131" data-edge="' + option[0] + '" aria-hidden="true"></span>' +
        '<b>' + esc(option[1]) + '</b><small>' + esc(option[2]) + '</small>' +
        '<span class="pz-check-v131" aria-hidden="true">✓</span></button>';
    }).join('') + '</div>';
  }
  function rangeRow(field, label, unit) {
    var range = RANGES[field];
    var id = 'pzRange-' + field;
    return '<div class="pz-row-v131"><label for="' + id + '">' + esc(label) + '</label>' +
      '<div class="pz-range-v131"><input type="range" id="' + id + '" data-pz-field="' + field + '" min="' + range.min + '" max="' + range.max + '" step="' + range.step + '" value="' + draft[field] + '">' +
      '<output for="' + id + '" data-pz-readout="' + field + '">' + draft[field] + unit + '</output></div></div>';
  }
  function selectRow(field, label, options) {
    var id = 'pzSelect-' + field;
    return '<div class="pz-row-v131"><label for="' + id + '">' + esc(label) + '</label>' +
      '<select id="' + id + '" data-pz-field="' + field + '">' + options.map(function (option) {
        return '<option value="' + option[0] + '"' + (draft[field] === option[0] ? ' selected' : '') + '>' + esc(option[1]) + '</option>';
      }).join('') + '</select></div>';
  }
  function schemeButtons() {
    return '<div class="pz-schemes-v131">' + SCHEMES.map(function (scheme) {
      var active = draft.scheme === scheme.id;
      var c = scheme.colors;
      return '<button type="button" class="pz-scheme-v131' + (active ? ' active' : '') + '" data-pz-scheme="' + scheme.id + '" aria-pressed="' + active + '">' +
        '<span class="pz-swatches-v131" aria-hidden="true">' + [c.background, c.card, c.accent, c.text].map(function (hex) {
          return '<i style="background:' + hex + '"></i>';
        }).join('') + '</span>' +
        '<b>' + esc(scheme.label) + '</b><small>' + esc(scheme.description) + '</small>' +
        '<span class="pz-badge-v131">' + (scheme.mode === 'dark' ? 'Тёмная' : 'Светлая') + '</span></button>';
    }).join('') + '</div>';
  }

  function statusHtml() {
    return '<b>' + (draftTouched ? 'Черновик изменён' : 'Черновик') + '</b><span>Изменения пока только в превью</span>';
  }

  // The miniature Today screen, drawn only from the draft (already normalised, so every value in
  // the style attribute is one of ours).
  function previewHtml() {
    var d = normalize(draft);
    var edge = d.border === 'none' ? 'transparent' : d.border === 'strong' ? mixOver(d.accent, d.text, 0.68) : mixOver(d.text, d.card, 0.24);
    var font = d.fontFamily === 'georgia' ? 'Georgia, serif' : d.fontFamily === 'arial' ? 'Arial, sans-serif' : '"Segoe UI", sans-serif';
    var style = [
      '--pv-accent:' + legible(d.accent, [d.card, d.background, '#ffffff']), '--pv-bg:' + d.background, '--pv-card:' + d.card, '--pv-ink:' + d.text,
      '--pv-muted:' + legible(mix(d.text, 'white', 0.46), [d.card, d.background]),
      '--pv-radius:' + d.radius + 'px', '--pv-edge:' + edge, '--pv-edge-width:' + (d.border === 'strong' ? 2 : 1) + 'px',
      '--pv-font:' + font, '--pv-size:' + d.fontSize / 100, '--pv-heading:' + d.headingScale / 100
    ].join(';');
    return '<div class="pz-preview-screen-v131" style="' + esc(style) + '" data-shadow="' + d.shadow + '">' +
      '<div class="pz-pv-side-v131"><b>📋 Quorvel</b>' +
      '<span class="active">☀️ Сегодня</span><span>🗓️ Месяц</span><span>🎯 Цели</span>' +
      '<small>39% · 7 дней</small></div>' +
      '<div class="pz-pv-main-v131"><small class="pz-pv-eyebrow-v131">ВТОРНИК, 21 ИЮЛЯ</small>' +
      '<strong class="pz-pv-title-v131">Что сделать сегодня</strong>' +
      '<div class="pz-pv-card-v131 pz-pv-ring-card-v131"><span class="pz-pv-ring-v131">64%</span><span><b>Сила дня</b><small>Хороший темп</small></span></div>' +
      '<div class="pz-pv-card-v131 pz-pv-task-v131"><span aria-hidden="true">✅</span><span><b>Главная задача</b><small>Сосредоточьтесь на одном действии</small></span><em>86%</em></div>' +
      '<div class="pz-pv-card-v131 pz-pv-task-v131"><span aria-hidden="true">📚</span><span><b>Чтение вечером</b><small>Учёба · вес 5</small></span><em>43%</em></div>' +
      '<span class="pz-pv-button-v131">Добавить задачу</span></div></div>';
  }
  // `fraction` of colour a laid over colour b.
  function mixOver(a, b, fraction) {
    var x = channels(a), y = channels(b);
    return toHex(x.map(function (v, i) { return Math.round(v * fraction + y[i] * (1 - fraction)); }));
  }

  function pageHtml() {
    return '<div class="' + PAGE_CLASS + '">' +
      '<header class="pz-head-v131"><div><span class="pz-kicker-v131">🎨 НОВОЕ ОФОРМЛЕНИЕ</span><h2>Персонализация</h2>' +
      '<p>Соберите стиль приложения и проверьте его до применения.</p></div>' +
      '<div class="pz-status-v131" data-pz-status>' + statusHtml() + '</div></header>' +
      '<div class="pz-layout-v131"><div class="pz-controls-v131">' +
      '<section class="pz-section-v131"><h3>🎯 Цветовые гаммы</h3><p class="pz-note-v131">Восемь разных характеров с отдельными цветами фона, карточек, действий и статусов.</p>' + schemeButtons() + '</section>' +
      '<section class="pz-section-v131"><h3>🧱 Карточки</h3>' +
      '<div class="pz-row-v131"><span class="pz-label-v131" id="pzShadowLabel">Тень</span>' + choiceButtons('shadow', [['none', 'Без теней'], ['soft', 'Лёгкие'], ['deep', 'Объёмные']]).replace('role="group"', 'role="group" aria-labelledby="pzShadowLabel"') + '</div>' +
      '<div class="pz-row-v131"><span class="pz-label-v131">Граница карточки</span>' + borderCards() + '</div>' +
      rangeRow('radius', 'Скругление', ' px') +
      '<div class="pz-row-v131"><span class="pz-label-v131" id="pzDensityLabel">Размер карточек</span>' + choiceButtons('density', [['compact', 'Компактно'], ['normal', 'Обычно'], ['spacious', 'Просторно']]).replace('role="group"', 'role="group" aria-labelledby="pzDensityLabel"') + '</div>' +
      '</section>' +
      '<section class="pz-section-v131"><h3>🔤 Текст</h3>' +
      rangeRow('fontSize', 'Размер текста', '%') + rangeRow('headingScale', 'Размер заголовков', '%') +
      selectRow('fontFamily', 'Шрифт', [['system', 'Стандартный'], ['segoe', 'Segoe UI'], ['arial', 'Arial'], ['georgia', 'Georgia']]) +
      '</section>' +
      '<section class="pz-section-v131"><h3>🧭 Интерфейс</h3>' +
      selectRow('mode', 'Тема', [['light', 'Светлая'], ['dark', 'Тёмная'], ['system', 'Как в системе']]) +
      selectRow('iconMode', 'Значки', [['emoji', 'Эмодзи'], ['mono', 'Строгие'], ['text', 'Только текст']]) +
      selectRow('sidebarMode', 'Боковая панель', [['full', 'Обычная'], ['compact', 'Компактная']]) +
      '<div class="pz-row-v131 pz-check-row-v131"><label for="pzSidebarStats"><input type="checkbox" id="pzSidebarStats" data-pz-field="sidebarStats"' + (draft.sidebarStats ? ' checked' : '') + '> Показывать показатели прогресса</label></div>' +
      selectRow('animation', 'Анимации', [['none', 'Выключены'], ['calm', 'Спокойные'], ['lively', 'Живые']]) +
      '</section>' +
      '<div class="pz-actions-v131"><button type="button" class="ghost" data-pz-action="reset-draft">Сбросить черновик</button>' +
      '<button type="button" class="primary" data-pz-action="apply">Применить оформление</button></div>' +
      '</div>' +
      '<aside class="pz-preview-v131" aria-label="Живое превью"><div class="pz-preview-head-v131"><span><b>Живое превью</b><small>Экран «Сегодня»</small></span><span aria-hidden="true">👁️</span></div>' +
      '<div data-pz-preview>' + previewHtml() + '</div></aside>' +
      '</div></div>';
  }

  /* ------------------------------------------------------------------ the page */

  function mountedPage() { return document.querySelector(PANE_SELECTOR + ' .' + PAGE_CLASS); }

  // Fills the appearance pane when it shows and does not hold the page yet. Leaving the section
  // discards an unapplied draft; a render that redraws the section in place (a save finishing, the
  // host's preferences arriving) keeps it, so a choice is not lost between picking and applying.
  var paneLeft = true;
  function mountIfNeeded() {
    var pane = document.querySelector(PANE_SELECTOR);
    if (!pane) { paneLeft = true; return false; }
    if (pane.querySelector('.' + PAGE_CLASS)) return false;
    if (refreshFromDocument(false) || paneLeft) {
      draft = copyRecord(applied);
      draftTouched = false;
    }
    paneLeft = false;
    pane.innerHTML = pageHtml();
    bindPage(pane.querySelector('.' + PAGE_CLASS));
    return true;
  }
  function redrawPage() {
    var page = mountedPage();
    if (!page) return;
    var scroller = page.querySelector('.pz-controls-v131');
    var holder = document.createElement('div');
    holder.innerHTML = pageHtml();
    var fresh = holder.firstChild;
    page.parentNode.replaceChild(fresh, page);
    bindPage(fresh);
    if (scroller && fresh.querySelector('.pz-controls-v131')) fresh.querySelector('.pz-controls-v131').scrollTop = scroller.scrollTop;
  }
  // After the applied record changed behind the page (revert, reset, a replaced document).
  function redrawMountedPage() {
    if (!mountedPage()) return;
    draft = copyRecord(applied);
    draftTouched = false;
    redrawPage();
  }
  function refreshPreview() {
    var page = mountedPage();
    if (!page) return;
    var preview = page.querySelector('[data-pz-preview]');
    if (preview) preview.innerHTML = previewHtml();
    var status = page.querySelector('[data-pz-status]');
    if (status) status.innerHTML = statusHtml();
  }

  function editDraft(field, value) {
    var next = copyRecord(draft);
    next[field] = value;
    next.preset = 'custom';
    draft = normalize(next);
    draftTouched = true;
  }

  function bindPage(page) {
    if (!page) return;
    page.addEventListener('click', function (event) {
      var target = event.target.closest('button');
      if (!target || !page.contains(target)) return;
      if (target.hasAttribute('data-pz-scheme')) {
        chooseScheme(target.getAttribute('data-pz-scheme'));
      } else if (target.hasAttribute('data-pz-field')) {
        var field = target.getAttribute('data-pz-field');
        editDraft(field, target.getAttribute('data-pz-value'));
        page.querySelectorAll('button[data-pz-field="' + field + '"]').forEach(function (button) {
          var active = button === target;
          button.classList.toggle('active', active);
          button.setAttribute('aria-pressed', String(active));
        });
        refreshPreview();
      } else if (target.getAttribute('data-pz-action') === 'reset-draft') {
        draft = copyRecord(applied);
        draftTouched = false;
        redrawPage();
      } else if (target.getAttribute('data-pz-action') === 'apply') {
        applyDraft();
      }
    });
    var onField = function (event) {
      var input = event.target;
      var field = input && input.getAttribute && input.getAttribute('data-pz-field');
      if (!field || input.tagName === 'BUTTON') return;
      if (input.type === 'range' && event.type === 'change') return;
      if (input.type !== 'range' && event.type === 'input') return;
      var value = input.type === 'checkbox' ? input.checked : input.type === 'range' ? Number(input.value) : input.value;
      editDraft(field, value);
      var readout = page.querySelector('[data-pz-readout="' + field + '"]');
      if (readout) readout.textContent = draft[field] + (field === 'radius' ? ' px' : '%');
      refreshPreview();
    };
    page.addEventListener('input', onField);
    page.addEventListener('change', onField);
  }

  function chooseScheme(id) {
    var scheme = SCHEMES.filter(function (s) { return s.id === id; })[0];
    if (!scheme) return;
    var next = copyRecord(draft);
    COLOR_FIELDS.forEach(function (field) { next[field] = scheme.colors[field]; });
    // The light or dark theme is a choice of its own: picking colours keeps it.
    if (scheme.mode === 'dark') next.mode = 'dark';
    next.scheme = scheme.id;
    next.preset = 'custom';
    draft = normalize(next);
    draftTouched = true;
    redrawPage();
  }

  /* ------------------------------------------------------------------ apply and take back */

  function setApplied(record) {
    applied = copyRecord(record);
    readFrom = currentDocument();
    persist(applied);
    applyRecord(applied);
  }

  function applyDraft() {
    var previous = copyRecord(applied);
    setApplied(draft);
    draft = copyRecord(applied);
    draftTouched = false;
    refreshPreview();
    showRevertBox(previous);
  }

  function closeRevertBox() {
    if (!revert) return;
    clearInterval(revert.timer);
    if (revert.box.parentNode) revert.box.parentNode.removeChild(revert.box);
    revert = null;
  }

  // One box at a time: a newer apply replaces the older box and its countdown, and its revert
  // goes back to the look just before the newest apply.
  function showRevertBox(previous) {
    closeRevertBox();
    var box = document.createElement('div');
    box.id = BOX_ID;
    box.className = 'pz-revert-v131';
    box.setAttribute('role', 'group');
    box.setAttribute('aria-labelledby', BOX_ID + 'Title');
    box.innerHTML = '<span class="pz-revert-icon-v131" aria-hidden="true">🎨</span>' +
      '<div class="pz-revert-copy-v131"><b id="' + BOX_ID + 'Title">Оставить это оформление?</b><small data-pz-countdown></small></div>' +
      '<div class="pz-revert-actions-v131"><button type="button" class="ghost" data-pz-revert="back">Вернуть</button>' +
      '<button type="button" class="primary" data-pz-revert="keep">Оставить</button></div>';
    document.body.appendChild(box);
    var current = { box: box, timer: null, seconds: REVERT_SECONDS, previous: previous };
    revert = current;
    var countdown = box.querySelector('[data-pz-countdown]');
    var showSeconds = function () { countdown.textContent = 'Возврат через ' + current.seconds + ' сек.'; };
    showSeconds();
    current.timer = setInterval(function () {
      if (revert !== current) return;
      current.seconds -= 1;
      if (current.seconds <= 0) takeBack();
      else showSeconds();
    }, 1000);
    box.addEventListener('click', function (event) {
      var button = event.target.closest('[data-pz-revert]');
      if (!button || revert !== current) return;
      if (button.getAttribute('data-pz-revert') === 'keep') {
        closeRevertBox();
        toast('Оформление сохранено');
      } else {
        takeBack();
      }
    });
  }

  function takeBack() {
    if (!revert) return;
    var previous = revert.previous;
    closeRevertBox();
    setApplied(previous);
    redrawMountedPage();
    toast('Предыдущее оформление возвращено');
  }

  function toast(message) { if (typeof showToast === 'function') showToast(message); }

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

  try {
    if (typeof render === 'function' && !render.__qvPersonalizationV131) {
      var previousRender = render;
      var wrapped = function () {
        var result = previousRender.apply(this, arguments);
        try { applyCurrent(); mountIfNeeded(); } catch (error) { /* the look is not worth a broken render */ }
        return result;
      };
      wrapped.__qvPersonalizationV131 = true;
      window.render = wrapped;
    }
  } catch (error) { /* no shell: nothing to wrap */ }

  // The look is a choice of how things are shown, not the user's data: applying one makes no
  // history entry and keeps the undo stack, and an undo keeps the look the user has now.
  if (typeof registerViewOnlyPart === 'function') {
    registerViewOnlyPart(['settings', 'personalizationV131'], function () { return undefined; }, function (current) { return current; });
  }

  window.addEventListener('quorvel-document-replaced', function () {
    if (!refreshFromDocument(true)) return;
    closeRevertBox();
    applyRecord(applied);
    redrawMountedPage();
  });

  if (typeof MutationObserver === 'function') {
    new MutationObserver(function () { try { mountIfNeeded(); } catch (error) { /* keep the pane as it is */ } })
      .observe(document.documentElement, { childList: true, subtree: true });
  }

  // The stored look at once, before the document arrives: the page is first painted in it (the
  // root's "qv-look-pending" class keeps it unpainted until here, see style.css). A locked page
  // has neither a document nor stored preferences and follows the system's light or dark.
  try { applyRecord(earlyRecord()); } catch (error) { /* start-up palette */ }
  if (document.documentElement) document.documentElement.classList.remove('qv-look-pending');
  if (systemDark) {
    var followSystem = function () { try { applyCurrent(); } catch (error) { /* keep the look */ } };
    if (typeof systemDark.addEventListener === 'function') systemDark.addEventListener('change', followSystem);
  }
  setTimeout(function waitForDocument() {
    if (!currentDocument()) { setTimeout(waitForDocument, 100); return; }
    applyCurrent();
    mountIfNeeded();
  }, 80);

  /* ------------------------------------------------------------------ English */

  function registerEnglish() {
    if (!window.quorvelI18n || typeof window.quorvelI18n.extend !== 'function') return;
    window.quorvelI18n.extend({
      entries: {
        '🎨 НОВОЕ ОФОРМЛЕНИЕ': '🎨 NEW APPEARANCE',
        'Персонализация': 'Personalization',
        'Соберите стиль приложения и проверьте его до применения.': 'Put together your style and check it before applying.',
        'Черновик': 'Draft',
        'Черновик изменён': 'Draft changed',
        'Изменения пока только в превью': 'Changes show only in the preview so far',
        '🎯 Цветовые гаммы': '🎯 Colour schemes',
        'Восемь разных характеров с отдельными цветами фона, карточек, действий и статусов.': 'Eight distinct characters, each with its own colours for background, cards, actions and statuses.',
        'Северный воздух': 'Northern air', 'Серо-голубой туман и мягкий камень': 'Blue-grey mist and soft stone',
        'Тёплый лён': 'Warm linen', 'Бумага, древесный беж и графит': 'Paper, wood beige and graphite',
        'Тихий фьорд': 'Quiet fjord', 'Приглушённая бирюза и холодный камень': 'Muted turquoise and cool stone',
        'Пыльная терракота': 'Dusty terracotta', 'Спокойная глина, пудра и тёплый серый': 'Calm clay, powder and warm grey',
        'Мягкий графит': 'Soft graphite', 'Нейтральная база и стальной акцент': 'Neutral base and a steel accent',
        'Хвойный туман': 'Pine mist', 'Мягкая ель, шалфей и серый мох': 'Soft spruce, sage and grey moss',
        'Синие сумерки': 'Blue dusk', 'Дымчатый индиго и лунно-серая база': 'Smoky indigo and a moon-grey base',
        'Пыльная слива': 'Dusty plum', 'Сиреневый туман, камень и мягкая медь': 'Lilac mist, stone and soft copper',
        'Светлая': 'Light', 'Тёмная': 'Dark',
        '🧱 Карточки': '🧱 Cards', 'Тень': 'Shadow', 'Без теней': 'No shadows', 'Лёгкие': 'Light', 'Объёмные': 'Deep',
        'Граница карточки': 'Card border', 'Без рамки': 'No border', 'Чистый вид': 'Clean view',
        'Тонкая': 'Thin', 'Мягкое разделение': 'Soft separation', 'Выразительная': 'Bold', 'Максимум контраста': 'Maximum contrast',
        'Скругление': 'Corner radius', 'Размер карточек': 'Card size', 'Компактно': 'Compact', 'Обычно': 'Normal', 'Просторно': 'Spacious',
        '🔤 Текст': '🔤 Text', 'Размер текста': 'Text size', 'Размер заголовков': 'Heading size', 'Шрифт': 'Font', 'Стандартный': 'Standard',
        '🧭 Интерфейс': '🧭 Interface', 'Тема': 'Theme', 'Как в системе': 'As the system', 'Значки': 'Icons', 'Эмодзи': 'Emoji', 'Строгие': 'Plain', 'Только текст': 'Text only',
        'Боковая панель': 'Sidebar', 'Обычная': 'Normal', 'Компактная': 'Compact',
        'Показывать показатели прогресса': 'Show progress figures',
        'Анимации': 'Animations', 'Выключены': 'Off', 'Спокойные': 'Calm', 'Живые': 'Lively',
        'Живое превью': 'Live preview', 'Экран «Сегодня»': '“Today” screen',
        '📋 Quorvel': '📋 Quorvel', '☀️ Сегодня': '☀️ Today', '🗓️ Месяц': '🗓️ Month', '🎯 Цели': '🎯 Goals',
        '39% · 7 дней': '39% · 7 days', 'ВТОРНИК, 21 ИЮЛЯ': 'TUESDAY, JULY 21', 'Что сделать сегодня': 'What to do today',
        'Сила дня': 'Day strength', 'Хороший темп': 'Good pace', 'Главная задача': 'Main task',
        'Сосредоточьтесь на одном действии': 'Focus on one action', 'Чтение вечером': 'Evening reading',
        'Учёба · вес 5': 'Study · weight 5', 'Добавить задачу': 'Add task',
        'Сбросить черновик': 'Reset draft', 'Применить оформление': 'Apply appearance',
        'Оставить это оформление?': 'Keep this appearance?', 'Вернуть': 'Revert', 'Оставить': 'Keep',
        'Оформление сохранено': 'Appearance saved', 'Предыдущее оформление возвращено': 'Previous appearance restored'
      },
      patterns: [
        [/^Возврат через (\d+) сек\.$/, 'Reverting in $1 s']
      ]
    });
  }
})();
