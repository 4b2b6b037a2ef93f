/* settings-center.js — the settings view: a section list on the left, the open section on the right.

   What it adds: the interface preferences (their schema and defaults; the stored text is read and
   written through `window.quorvelInterfacePreferences`, shared/preferences.js), applied to the
   page at start, after every change and after every shell render; the twelve sections; the PIN dialog and lock; start
   at sign-in; the data folder; deleting all data; remembering the last main view.

   Globals: `window.openQuorvelSettingsGroupV129(id)`, `window.quorvelPreferencesV129()` (a copy),
   and the PIN entry points, the centre's own and defined only here (shell-hooks.js): `setupPin()`
   opens the PIN dialog, `showPinLock()` (also `window.showQuorvelPinLockV130`) locks now; PIN
   requests go through the core's `pinRequest`. Draws the view "tasks" (registerView): its
   section list and, in the right pane, the chosen section from the core's settings sections
   (registerSettingsSection; the centre registers its own, the core brings "tasks" and "saves").
   Reapplies the preferences after each draw (afterRender), restores the last view once the
   document is open (onReady), and sets the core's confirm policy (setConfirmPolicy): a question
   marked `danger: true` runs at once when the user turned confirmations off; unmarked ones
   always ask. Finance reads its display preferences through the shared reader.

   The right pane is `.settings-main-v129[data-settings-section=ID]`; a section's bind(root) gets
   that pane. A module that is not
   loaded leaves its entry disabled with a short note, never a dead button. Installed once. */
(function () {
  'use strict';
  if (window.__qvSettingsCenterV129) return;
  window.__qvSettingsCenterV129 = true;

  // The stored text is read and written only through the shared reader; the schema is ours.
  var sharedPrefs = window.quorvelInterfacePreferences;
  var LAST_VIEW_KEY = 'quorvelLastViewV129';
  var OLD_LAST_VIEW_KEY = 'quorvelLastViewV128';
  var RESTORABLE_VIEWS = ['today', 'month', 'analytics', 'goals', 'work'];
  var OBSOLETE_KEYS = ['scale', 'pinWindow', 'startWeek', 'dateFormat', 'budgetWarnings'];
  var UNSAFE_KEYS = ['__proto__', 'constructor', 'prototype'];
  var WIPE_INTENT = 'delete-all-data';
  var LINKS = {
    telegram: 'https://t.me/quorvel',
    youtube: 'https://youtube.com/@quorvel',
    support: 'https://t.me/quorvel_support',
    site: 'https://quorvel.app'
  };
  var SUPPORT_HANDLE = '@quorvel_support';

  var DEFAULTS = {
    language: 'system', theme: 'light', accent: '#6d8172', fontSize: 100, compact: false, reduceMotion: false,
    confirmDelete: true, restoreView: true, startup: false, currency: 'RUB', decimals: false, financeStart: 1,
    hideMoney: false, active: 'home'
  };

  var SECTIONS = [
    { id: 'home', icon: '✨', title: 'Главная' },
    { id: 'general', icon: '🏠', title: 'Общие', note: 'Запуск и поведение' },
    { id: 'notifications', icon: '🔔', title: 'Уведомления', note: 'Окна внимания и тихие часы' },
    { id: 'screen', icon: '🧩', title: 'Экран', note: 'Карточки главного экрана' },
    { id: 'tasks', icon: '✅', title: 'Задачи', note: 'Список и группы задач' },
    { id: 'saves', icon: '💾', title: 'Сохранения', note: 'Бэкапы, JSON и восстановление' },
    { id: 'sync', icon: '🔄', title: 'Синхронизация', note: 'Два компьютера, одна папка' },
    { id: 'hotkeys', icon: '⌨️', title: 'Клавиши', note: 'Быстрые команды' },
    { id: 'appearance', icon: '🎨', title: 'Оформление', note: 'Тема, цвет и текст' },
    { id: 'finance', icon: '💰', title: 'Финансы', note: 'Валюта и приватность' },
    { id: 'data', icon: '🛡️', title: 'Данные', note: 'Файлы и защита' },
    { id: 'about', icon: 'ℹ️', title: 'О приложении' }
  ];
  var SECTION_IDS = SECTIONS.map(function (s) { return s.id; });

  /* ---------------------------------------------------------------- preferences */

  function isPlainObject(value) { return !!value && typeof value === 'object' && !Array.isArray(value); }
  function storage() { try { return window.localStorage; } catch (error) { return null; } }
  function storedText(key) {
    var s = storage();
    try { return s ? s.getItem(key) : null; } catch (error) { return null; }
  }
  function clampNumber(value, low, high, fallback) {
    var n = Math.round(Number(value));
    if (!isFinite(n)) return fallback;
    return Math.min(high, Math.max(low, n));
  }
  function sectionId(id) {
    var text = String(id === undefined || id === null ? '' : id);
    if (text === 'backups') return 'saves';
    return SECTION_IDS.indexOf(text) >= 0 ? text : 'home';
  }
  // The defaults overlaid with the stored object; obsolete and unsafe keys are dropped. Values are
  // taken as stored: each reader (finance, the section list, the root font size) checks its own.
  function normalizePreferences(source) {
    var result = {};
    Object.keys(DEFAULTS).forEach(function (key) { result[key] = DEFAULTS[key]; });
    if (!isPlainObject(source)) return result;
    Object.keys(source).forEach(function (key) {
      if (UNSAFE_KEYS.indexOf(key) >= 0 || OBSOLETE_KEYS.indexOf(key) >= 0) return;
      result[key] = source[key];
    });
    return result;
  }
  function storedPreferencesText() { return sharedPrefs.text(); }
  function parsePreferences(text) { return normalizePreferences(sharedPrefs.parse(text)); }
  function readPreferences() { return parsePreferences(storedPreferencesText()); }
  // Kept in memory and written through; read again only when storage was changed behind our back
  // (the preferences restored by the bridge, another script, storage cleared).
  var prefsText = storedPreferencesText();
  var prefs = parsePreferences(prefsText);
  function current() {
    var text = storedPreferencesText();
    if (text !== prefsText) { prefsText = text; prefs = parsePreferences(text); }
    return prefs;
  }
  function copyPreferences() { return JSON.parse(JSON.stringify(current())); }
  // When storage refuses, the preferences are kept in memory for this run.
  function savePreferences() { prefsText = sharedPrefs.write(prefs); }

