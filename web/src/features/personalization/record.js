/* personalization.js — the look of the whole client: eight colour schemes and choices for cards,
   text and interface, edited as a draft with a live preview and applied with 15 seconds to take
   it back.

   What it adds: `window.quorvelPersonalizationV131` with `apply()` (re-reads the document's
   record and applies it), `reset()` (back to the default look, saved), `normalize(record)` and
   `schemes`. Its page is the settings section "appearance" (registerSettingsSection, in the
   place of the settings centre's own rows).

   How it works: the applied record lives in `state.settings.personalizationV131` (so it travels
   with backups) and is mirrored in browser storage under the same name. Applying writes the
   colour and size tokens into its own style element (`#qv-look-tokens`, one rule for the root and
   the body that later sheets can override) and sets the body attributes that the theme sheets
   read. Every stored record passes `normalize` first: a field that is not what it should be falls back to its
   default before it can reach a custom property or markup. An afterRender hook applies the
   record again after every draw (and an onReady hook once the document is open), re-read first when the document object was replaced (restore, import,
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
    saveCriticalV499(SAVE_REASON);
  }

