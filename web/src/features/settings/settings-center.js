/* settings-center.js — the settings view: a section list on the left, the open section on the right.

   What it adds: the interface preferences (browser storage "quorvelPreferencesV129", the older
   "quorvelPreferencesV128" read when the new key is absent), applied to the page at start, after
   every change and after every shell render; the eleven sections; the PIN dialog and lock; start
   at sign-in; the data folder; deleting all data; remembering the last main view.

   Globals: `window.openQuorvelSettingsGroupV129(id)`, `window.quorvelPreferencesV129()` (a copy),
   `window.showQuorvelPinLockV130()`, `setupPin`, `showPinLock`. Replaces `renderTaskSettingsPage`
   (the old page still draws the "tasks" and "saves" sections, moved into the right pane) and wraps
   `render` and `askConfirm` (a call marked `danger: true` runs at once when the user turned
   confirmations off; unmarked calls always ask). The finance view reads its four display
   preferences through `quorvelPreferencesV129`.

   The right pane is `.settings-main-v129[data-settings-section=ID]` with its header in
   `.settings-head-v129`: other modules find their section by that attribute. A module that is not
   loaded leaves its entry disabled with a short note, never a dead button. Installed once. */
(function () {
  'use strict';
  if (window.__qvSettingsCenterV129) return;
  window.__qvSettingsCenterV129 = true;

  var PREFERENCE_KEY = 'quorvelPreferencesV129';
  var OLD_PREFERENCE_KEY = 'quorvelPreferencesV128';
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
  function storedPreferencesText() {
    var text = storedText(PREFERENCE_KEY);
    return text === null ? storedText(OLD_PREFERENCE_KEY) : text;
  }
  function parsePreferences(text) {
    var parsed = null;
    try { parsed = text === null ? null : JSON.parse(text); } catch (error) { parsed = null; }
    return normalizePreferences(parsed);
  }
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
  function savePreferences() {
    var s = storage();
    var text = JSON.stringify(prefs);
    prefsText = text;
    try { if (s) s.setItem(PREFERENCE_KEY, text); } catch (error) { /* kept in memory for this run */ }
  }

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
    if (!body.hasAttribute('data-qv-personalization')) body.setAttribute('data-qv-theme', prefs.theme);
    body.classList.toggle('qv-compact-v129', prefs.compact === true);
    body.classList.toggle('qv-reduce-motion-v129', prefs.reduceMotion === true);
    body.classList.toggle('qv-hide-money-v129', prefs.hideMoney === true);
    // The default accent leaves the design's own tokens in place: they are tuned for contrast,
    // while white text on #6d8172 itself falls short of it.
    var accent = prefs.accent;
    var tokens = { '--green': accent, '--green-dark': mixColor(accent, 0, 0.28), '--green-soft': mixColor(accent, 255, 0.82), '--qv-accent': accent };
    Object.keys(tokens).forEach(function (name) {
      if (accent === DEFAULTS.accent || typeof accent !== 'string') root.style.removeProperty(name);
      else root.style.setProperty(name, tokens[name]);
    });
    var size = Number(prefs.fontSize);
    root.style.fontSize = (isFinite(size) ? size : 100) + '%';
    applyLanguage();
  }

  /* ---------------------------------------------------------------- small helpers */

  function esc(value) { return typeof escapeHtml === 'function' ? escapeHtml(value) : String(value).replace(/[&<>"']/g, function (c) { return '&#' + c.charCodeAt(0) + ';'; }); }
  function toast(text) { if (typeof showToast === 'function') showToast(text); }
  function hasFunction(object, name) { return !!object && typeof object[name] === 'function'; }
  function versionText() {
    var runtime = window.__QUORVEL_RUNTIME;
    var version = runtime && (runtime.appVersion || runtime.productVersion);
    if (version) return String(version);
    // Opened without the host: the client's own version.
    var own = /(\d+(?:\.\d+)+)/.exec(String(window.APP_DISPLAY_VERSION || ''));
    return own ? own[1] : '—';
  }
  function pinEnabled() { return window.__QUORVEL_PIN_ENABLED === true; }
  function apiBase() { return typeof quorvelApiBase === 'function' ? quorvelApiBase() : ''; }

  // One POST to the host; the answer's JSON, or an Error carrying the host's own text.
  async function postJson(path, body, options) {
    var base = apiBase();
    if (!base) throw new Error('Локальный API недоступен');
    var o = options || {};
    var response = await fetchWithTimeoutV499(base + path, {
      method: 'POST', cache: 'no-store', body: typeof body === 'string' ? body : JSON.stringify(body),
      headers: Object.assign({ 'Content-Type': 'application/json' }, o.headers || {})
    }, o.timeout || 15000);
    var text = '';
    try { text = await response.text(); } catch (error) { text = ''; }
    var data = null;
    try { data = JSON.parse(text); } catch (error) { data = null; }
    if (!response.ok || (isPlainObject(data) && data.ok === false)) {
      var message = isPlainObject(data) ? (data.error || data.reason || '') : text.trim();
      var failure = new Error(message || o.fallback || ('HTTP ' + response.status));
      failure.status = response.status;
      throw failure;
    }
    return isPlainObject(data) ? data : {};
  }

  /* ---------------------------------------------------------------- confirmations */

  var coreAskConfirm = window.askConfirm;
  window.askConfirm = askConfirm = function (options) {
    var o = options || {};
    if (o.danger === true && current().confirmDelete === false) {
      if (typeof o.onOk === 'function') o.onOk();
      return;
    }
    return coreAskConfirm.apply(this, arguments);
  };

  /* ---------------------------------------------------------------- markup builders */

  function headHtml(icon, kicker, title, text) {
    return '<header class="settings-head-v129"><span class="settings-head-icon-v129" aria-hidden="true">' + icon + '</span>' +
      '<div><small class="settings-kicker-v129">' + esc(kicker) + '</small><h2>' + esc(title) + '</h2>' +
      '<p class="muted">' + esc(text) + '</p></div></header>';
  }
  function panelHtml(title, rows) {
    return '<section class="card settings-panel-v129"><h3>' + esc(title) + '</h3><div class="settings-rows-v129">' + rows + '</div></section>';
  }
  function rowText(icon, title, note, titleExtra) {
    return '<span class="settings-row-icon-v129" aria-hidden="true">' + icon + '</span>' +
      '<span class="settings-row-text-v129"><b>' + esc(title) + (titleExtra || '') + '</b><small>' + esc(note) + '</small></span>';
  }
  function switchRow(key, icon, title, note) {
    var id = 'qvPref-' + key;
    return '<label class="settings-row-v129 settings-switch-v129" for="' + id + '">' + rowText(icon, title, note) +
      '<input type="checkbox" role="switch" id="' + id + '" data-pref="' + key + '"' + (prefs[key] === true ? ' checked' : '') + '>' +
      '<span class="settings-toggle-v129" aria-hidden="true"></span></label>';
  }
  function choiceRow(key, icon, title, note, options) {
    var id = 'qvPref-' + key;
    return '<div class="settings-row-v129 settings-choice-v129"><label for="' + id + '" class="settings-row-label-v129">' + rowText(icon, title, note) + '</label>' +
      '<select id="' + id + '" data-pref="' + key + '">' + options.map(function (option) {
        return '<option value="' + esc(option[0]) + '"' + (String(prefs[key]) === option[0] ? ' selected' : '') + '>' + esc(option[1]) + '</option>';
      }).join('') + '</select></div>';
  }
  function actionRow(action, icon, title, note, label, extra) {
    var e = extra || {};
    var disabled = e.missing ? ' disabled aria-disabled="true"' : '';
    return '<div class="settings-row-v129 settings-action-v129' + (e.danger ? ' settings-danger-v129' : '') + '">' +
      rowText(icon, title, e.missing ? e.missing : note, e.titleExtra) +
      '<button type="button" class="settings-go-v129' + (e.danger ? ' danger' : ' ghost') + '" data-settings-action="' + action + '"' +
      (e.feedback ? ' data-feedback-remaining' : '') + disabled + '>' + esc(label) + (e.feedback ? '' : ' →') + '</button></div>';
  }

  function navHtml(active) {
    return '<aside class="settings-nav-v129" aria-label="Разделы настроек">' +
      '<div class="settings-brand-v129"><span aria-hidden="true">⚙️</span><div><b>Настройки</b>' +
      '<small translate="no">Quorvel ' + esc(versionText()) + '</small></div></div>' +
      '<nav class="settings-list-v129">' + SECTIONS.map(function (s) {
        var on = s.id === active;
        return '<button type="button" class="settings-nav-item-v129' + (on ? ' active' : '') + '" data-settings-open="' + s.id + '"' +
          (on ? ' aria-current="page"' : '') + '><span aria-hidden="true">' + s.icon + '</span> ' + esc(s.title) + '</button>';
      }).join('') + '</nav></aside>';
  }

  function homeHtml() {
    var tiles = SECTIONS.filter(function (s) { return s.note; }).map(function (s) {
      return '<button type="button" class="settings-tile-v129" data-settings-open="' + s.id + '"><span class="settings-tile-icon-v129" aria-hidden="true">' + s.icon + '</span>' +
        '<span><b>' + esc(s.title) + '</b><small>' + esc(s.note) + '</small></span><span aria-hidden="true">→</span></button>';
    }).join('');
    return headHtml('✨', 'Центр управления', 'Настройте Quorvel под себя', 'Только работающие параметры — понятно, спокойно и без технического шума.') +
      '<section class="settings-dashboard-v129">' + tiles + '</section>' +
      '<section class="card settings-tip-v129"><span aria-hidden="true">💡</span><div><b>Начните с экрана</b>' +
      '<p class="muted">Расставьте карточки стрелками и сразу посмотрите результат в живом превью.</p></div>' +
      '<button type="button" class="primary" data-settings-open="screen">Настроить экран</button></section>';
  }

  function generalHtml() {
    return headHtml('🏠', 'Поведение приложения', 'Общие настройки', 'Всё, что влияет на запуск и ежедневное использование.') +
      panelHtml('🌐 Язык', choiceRow('language', '🌍', 'Язык интерфейса', 'Выберите язык приложения.',
        [['system', 'Как в Windows'], ['ru', 'Русский'], ['en', 'English']])) +
      panelHtml('🚀 Запуск', switchRow('startup', '🪟', 'Запускать вместе с Windows', 'Quorvel откроется после входа в систему.')) +
      panelHtml('🧭 Поведение', switchRow('restoreView', '↩️', 'Помнить последний раздел', 'При следующем запуске вернуться на предыдущий экран.') +
        switchRow('confirmDelete', '🗑️', 'Спрашивать перед удалением', 'Защищает задачи, цели и финансовые записи от случайного удаления.'));
  }

  // The reminders module brings its whole block, header included; the centre's own header stands
  // only while the module is missing (two "Уведомления" headings would stack otherwise).
  function notificationsHtml() {
    var module = window.quorvelNotificationsV137;
    if (hasFunction(module, 'settingsHtml')) {
      try {
        return module.settingsHtml();
      } catch (error) { reportQuietlySafe(error); }
    }
    return headHtml('🔔', 'Импульс внимания', 'Уведомления', 'Модуль уведомлений загружается…');
  }

  function screenHtml() {
    var editor = typeof window.openArrowLayoutEditorV122 === 'function';
    return headHtml('🧩', 'Главный экран', 'Экран «Сегодня»', 'Соберите удобный порядок карточек с живым предпросмотром.') +
      '<section class="card settings-feature-v129"><div class="settings-feature-art-v129" aria-hidden="true"><span>🧱</span><span>↕</span></div>' +
      '<div><small class="settings-kicker-v129">Конструктор экрана</small><h3>Карточки в нужном порядке</h3>' +
      '<p class="muted">Перемещайте блоки стрелками, меняйте размер и объединяйте их во вкладки. Результат виден сразу.</p>' +
      (editor ? '' : '<p class="settings-missing-v129">Конструктор экрана загружается…</p>') + '</div>' +
      '<button type="button" class="primary" data-settings-action="layout-editor"' + (editor ? '' : ' disabled aria-disabled="true"') + '>Открыть конструктор</button></section>' +
      panelHtml('⚡ Быстрые действия',
        actionRow('view-today', '👀', 'Посмотреть экран', 'Перейти к текущему экрану «Сегодня».', 'Посмотреть') +
        actionRow('layout-reset', '↺', 'Вернуть стандартную раскладку', 'Сбросить только расположение карточек.', 'Сбросить'));
  }

  // A combination as the cards show it ("Ctrl+K" → "Ctrl + K"); an unassigned one says so.
  function comboText(combo) { return combo ? String(combo).replace(/\+(?=.)/g, ' + ') : 'Не назначено'; }
  var SECTION_KEYS = ['today', 'month', 'analytics', 'goals', 'work'];
  // The cards show the user's own bindings when the hotkeys module is there, else the defaults.
  function hotkeyCards() {
    var hotkeys = window.quorvelHotkeys;
    var bound = null;
    try { bound = hasFunction(hotkeys, 'bindings') ? hotkeys.bindings() : null; } catch (error) { bound = null; }
    if (!isPlainObject(bound)) bound = { palette: 'Ctrl+K', newTask: 'Ctrl+N', help: 'Ctrl+/', today: 'Ctrl+1', month: 'Ctrl+2', analytics: 'Ctrl+3', goals: 'Ctrl+4', work: 'Ctrl+5' };
    var sections = SECTION_KEYS.map(function (id) { return bound[id] || ''; });
    var standard = sections.every(function (combo, index) { return combo === 'Ctrl+' + (index + 1); });
    return [
      [comboText(bound.palette), '🔎', 'Командная панель'],
      [comboText(bound.newTask), '➕', 'Новая задача'],
      [standard ? 'Ctrl + 1…5' : sections.map(comboText).join(' · '), '🧭', 'Переход по разделам'],
      ['F1' + (bound.help ? ' / ' + comboText(bound.help) : ''), '❓', 'Справка']
    ];
  }
  function hotkeysHtml() {
    var cards = hotkeyCards();
    var missing = window.quorvelHotkeys ? null : 'Модуль горячих клавиш загружается…';
    return headHtml('⌨️', 'Быстрый доступ', 'Горячие клавиши', 'Команды, которые экономят клики и работают на русской и английской раскладке.') +
      '<section class="settings-keys-v129">' + cards.map(function (c) {
        return '<div class="card settings-key-v129"><kbd>' + esc(c[0]) + '</kbd><span><span aria-hidden="true">' + c[1] + '</span> ' + esc(c[2]) + '</span></div>';
      }).join('') + '</section>' +
      panelHtml('🛠️ Управление',
        actionRow('hotkeys-help', '📖', 'Все сочетания', 'Открыть справку с полным списком клавиш.', 'Справка', { missing: missing }) +
        actionRow('hotkeys-palette', '⚡', 'Командная панель', 'Найти действие по названию без специальных символов.', 'Открыть', { missing: missing }));
  }

  // Shown until personalization takes the pane over (it replaces it whole when loaded).
  function appearanceHtml() {
    return headHtml('🎨', 'Персонализация', 'Оформление', 'Сделайте интерфейс комфортным для своих глаз.') +
      panelHtml('🖌️ Вид',
        choiceRow('theme', '🌓', 'Тема', 'Светлая, тёмная или как в системе.', [['light', 'Светлая'], ['dark', 'Тёмная'], ['system', 'Как в системе']]) +
        '<div class="settings-row-v129 settings-choice-v129"><label for="qvPref-accent" class="settings-row-label-v129">' + rowText('🎯', 'Акцентный цвет', 'Цвет кнопок и отметок.') + '</label>' +
        '<input type="color" id="qvPref-accent" data-pref="accent" value="' + esc(prefs.accent) + '"></div>' +
        '<div class="settings-row-v129 settings-choice-v129"><label for="qvPref-fontSize" class="settings-row-label-v129">' + rowText('🔠', 'Размер текста', 'От 90 до 120 процентов.') + '</label>' +
        '<span class="settings-range-v129"><input type="range" id="qvPref-fontSize" data-pref="fontSize" min="90" max="120" step="5" value="' + esc(prefs.fontSize) + '">' +
        '<output data-range-readout>' + esc(prefs.fontSize) + '%</output></span></div>' +
        switchRow('compact', '📏', 'Компактный вид', 'Меньше отступов в карточках.') +
        switchRow('reduceMotion', '🐢', 'Меньше движения', 'Без анимаций и плавной прокрутки.'));
  }

  function financeHtml() {
    return headHtml('💰', 'Деньги', 'Финансы', 'Настройки отображения сумм и расчётного периода.') +
      panelHtml('💳 Отображение',
        choiceRow('currency', '💱', 'Основная валюта', 'Применяется ко всем суммам в финансовом разделе.',
          [['RUB', 'Рубль (₽)'], ['USD', 'Доллар ($)'], ['EUR', 'Евро (€)'], ['KZT', 'Тенге (₸)'], ['BYN', 'Белорусский рубль (Br)']]) +
        switchRow('decimals', '🪙', 'Показывать копейки', 'Отображать две цифры после запятой.') +
        switchRow('hideMoney', '🙈', 'Скрывать суммы', 'Суммы размыты, пока на них не наведён курсор.')) +
      panelHtml('📅 Расчётный период',
        '<div class="settings-row-v129 settings-choice-v129"><label for="qvPref-financeStart" class="settings-row-label-v129">' +
        rowText('🗓️', 'Начало финансового месяца', 'Введите день получения зарплаты: от 1 до 28.') + '</label>' +
        '<span class="settings-number-v129"><input type="number" id="qvPref-financeStart" data-pref="financeStart" min="1" max="28" step="1" inputmode="numeric" value="' + esc(prefs.financeStart) + '">' +
        '<span>число</span></span></div>' +
        actionRow('view-finance', '📊', 'Открыть финансовый центр', 'Доходы, расходы, категории и бюджеты.', 'Перейти'));
  }

  function dataHtml() {
    var pin = pinEnabled();
    var protection = pin
      ? actionRow('pin-setup', '🔒', 'PIN-код включён', 'Запрашивается при каждом новом запуске приложения.', 'Настроить') +
        actionRow('pin-lock', '🚪', 'Заблокировать сейчас', 'Закрыть доступ и сразу проверить PIN-код.', 'Заблокировать') +
        actionRow('pin-reset', '↺', 'Сбросить PIN-код', 'Отключить текущий PIN без удаления задач и других данных.', 'Сбросить')
      : actionRow('pin-setup', '🔑', 'Установить PIN-код', 'Защитить открытие Quorvel.', 'Настроить');
    return headHtml('🛡️', 'Локальное хранение', 'Данные и защита', 'Файлы приложения и блокировка входа.') +
      panelHtml('📦 Данные', actionRow('open-data', '📁', 'Папка данных', 'Открыть локальные файлы Quorvel.', 'Открыть')) +
      panelHtml('🔐 Защита', protection +
        actionRow('preferences-reset', '🧹', 'Сбросить настройки интерфейса', 'Задачи, цели и финансы останутся на месте.', 'Сбросить') +
        actionRow('delete-all', '⚠️', 'Удалить все данные', 'Удалит задачи, цели, финансы и настройки; закреплённая копия останется в сохранениях.', 'Удалить', { danger: true }));
  }

  function aboutHtml() {
    var version = esc(versionText());
    var feedback = window.quorvelFeedbackV1432;
    var remaining = hasFunction(feedback, 'remaining') ? feedback.remaining() : null;
    var label = typeof remaining === 'number' && isFinite(remaining) ? remaining + '/3' : 'Проверить';
    return '<header class="settings-head-v129"><span class="settings-head-icon-v129" aria-hidden="true">ℹ️</span>' +
      '<div><small class="settings-kicker-v129" translate="no">Quorvel ' + version + '</small><h2>О приложении</h2>' +
      '<p class="muted">Личный центр внимания для Windows.</p></div></header>' +
      '<section class="card settings-about-v129"><img src="static/icon.svg" alt="" width="56" height="56">' +
      '<div><b translate="no">Quorvel</b><small>Версия ' + version + ' · Windows</small>' +
      '<p class="muted">Ваши пользовательские данные хранятся локально на этом компьютере.</p></div></section>' +
      panelHtml('🔗 Связь',
        actionRow('feedback', '💬', 'Отзывы', 'Сообщить о проблеме или предложить улучшение.', label,
          { feedback: true, missing: hasFunction(feedback, 'open') ? null : 'Форма отзывов загружается…' }) +
        actionRow('link-telegram', '✈️', 'Telegram-канал', 'Новости, обновления проекта и короткие советы.', 'Открыть') +
        actionRow('link-youtube', '▶️', 'YouTube-канал', 'Видео о системе и возможностях Quorvel.', 'Открыть') +
        actionRow('link-support', '🛟', 'Поддержка', 'Поможем разобраться с приложением.', 'Написать',
          { titleExtra: ' <span class="settings-handle-v129" translate="no">' + esc(SUPPORT_HANDLE) + '</span>' }) +
        actionRow('link-site', '🌐', 'Официальный сайт', 'Описание, покупка и загрузка приложения.', 'Открыть'));
  }

  var BUILDERS = {
    home: homeHtml, general: generalHtml, notifications: notificationsHtml, screen: screenHtml, hotkeys: hotkeysHtml,
    appearance: appearanceHtml, finance: financeHtml, data: dataHtml, about: aboutHtml
  };

  /* ---------------------------------------------------------------- rendering */

  var coreRenderTaskSettingsPage = window.renderTaskSettingsPage;

  function layoutHtml(active, content) {
    return '<div class="settings-center-v129 view-fade">' + navHtml(active) +
      '<div class="settings-main-v129" data-settings-section="' + active + '">' + content + '</div></div>';
  }

  // The tasks page of the core draws into #view; its content moves into the right pane without
  // the tab strip (the section list chooses between tasks and saves now).
  function renderHostedPage(box, active) {
    qvSettingsTabV497 = hostedTab = active;
    if (typeof coreRenderTaskSettingsPage === 'function') coreRenderTaskSettingsPage();
    // The page put the keyboard back where it was; moving its nodes would drop that.
    var focused = document.activeElement && box.contains(document.activeElement) ? document.activeElement : null;
    var caret = focused && typeof focused.selectionStart === 'number' ? [focused.selectionStart, focused.selectionEnd] : null;
    var fragment = document.createDocumentFragment();
    while (box.firstChild) fragment.appendChild(box.firstChild);
    Array.prototype.forEach.call(fragment.querySelectorAll('.settings-tabs-v497'), function (tabs) { tabs.remove(); });
    box.innerHTML = layoutHtml(active, '');
    box.querySelector('.settings-main-v129').appendChild(fragment);
    if (focused && focused.isConnected) {
      try {
        focused.focus({ preventScroll: true });
        if (caret) focused.setSelectionRange(caret[0], caret[1]);
      } catch (error) { /* not a text field after all */ }
    }
  }

  // The tab variable the centre last set. Code written for the old tab strip still opens the
  // tasks or saves section by setting the variable before a render.
  var hostedTab = typeof qvSettingsTabV497 === 'string' ? qvSettingsTabV497 : 'tasks';
  function renderSettingsCenter() {
    var box = document.getElementById('view');
    if (!box) return;
    if (qvSettingsTabV497 !== hostedTab && (qvSettingsTabV497 === 'tasks' || qvSettingsTabV497 === 'saves')) {
      prefs.active = qvSettingsTabV497;
      savePreferences();
    }
    var active = sectionId(current().active);
    document.body.classList.add('qv-settings-open-v130');
    if (active === 'tasks' || active === 'saves') {
      renderHostedPage(box, active);
    } else {
      box.innerHTML = layoutHtml(active, BUILDERS[active]());
    }
    bindCenter(box, active);
  }
  window.renderTaskSettingsPage = renderTaskSettingsPage = renderSettingsCenter;

  function openSection(id) {
    prefs.active = sectionId(id);
    savePreferences();
    // An explicit choice wins over whatever an older caller left in the tab variable.
    if (typeof qvSettingsTabV497 === 'string') hostedTab = qvSettingsTabV497;
    if (typeof view !== 'undefined' && view !== 'tasks') view = 'tasks';
    scrollTop();
    render();
  }
  function scrollTop() {
    try { window.scrollTo(0, 0); } catch (error) { /* jsdom and old engines */ }
    var again = function () { try { window.scrollTo(0, 0); } catch (error) { /* see above */ } };
    if (typeof window.requestAnimationFrame === 'function') window.requestAnimationFrame(again);
  }

  /* ---------------------------------------------------------------- binding */

  function bindCenter(box, active) {
    var center = box.querySelector('.settings-center-v129');
    if (!center) return;
    center.addEventListener('click', onCenterClick);
    Array.prototype.forEach.call(center.querySelectorAll('[data-pref]'), function (field) {
      var live = field.type === 'range' || field.type === 'color';
      field.addEventListener(live ? 'input' : 'change', function () { onPreferenceControl(field); });
    });
    if (active === 'notifications' && hasFunction(window.quorvelNotificationsV137, 'bindSettings')) {
      try { window.quorvelNotificationsV137.bindSettings(center.querySelector('.settings-main-v129')); } catch (error) { reportQuietlySafe(error); }
    }
    if (active === 'general') refreshAutostartSwitch(center);
  }
  function reportQuietlySafe(error) { if (typeof reportQuietly === 'function') reportQuietly(error); }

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
    if (typeof markNav === 'function') markNav();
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

  /* ---------------------------------------------------------------- start at sign-in */

  // The switch shows what the system will really do; the stored preference only mirrors it.
  async function refreshAutostartSwitch(center) {
    var field = center.querySelector('[data-pref="startup"]');
    if (!field) return;
    try {
      var answer = await postJson('/api/system', { action: 'autostart-status' }, { timeout: 4000 });
      if (typeof answer.enabled !== 'boolean') return;
      if (field.isConnected && !field.disabled) field.checked = answer.enabled;
      if (prefs.startup !== answer.enabled) { prefs.startup = answer.enabled; savePreferences(); }
    } catch (error) { /* the switch keeps the stored value */ }
  }
  async function switchAutostart(field) {
    var wanted = field.checked;
    field.disabled = true;
    try {
      await postJson('/api/system', { action: 'autostart', enabled: wanted }, { timeout: 8000 });
      prefs.startup = wanted;
      savePreferences();
      toast(wanted ? 'Автозапуск включён' : 'Автозапуск выключен');
    } catch (error) {
      field.checked = !wanted;
      toast('Не удалось изменить автозапуск');
    } finally {
      field.disabled = false;
    }
  }

  async function openDataFolder() {
    try {
      await postJson('/api/system', { action: 'open', target: 'data' }, { timeout: 8000 });
    } catch (error) {
      toast('Не удалось открыть папку');
    }
  }

  /* ---------------------------------------------------------------- resets */

  function confirmLayoutReset() {
    askConfirm({
      title: 'Сбросить раскладку?',
      message: 'Карточки экрана «Сегодня» вернутся к стандартному расположению.',
      okText: 'Сбросить',
      onOk: function () {
        if (!state) return;
        if (!isPlainObject(state.settings)) state.settings = {};
        state.settings.arrowLayoutV122 = null;
        render();
        saveImmediately('layout-reset');
        toast('Раскладка сброшена');
      }
    });
  }

  function confirmPreferencesReset() {
    askConfirm({
      title: 'Сбросить настройки?',
      message: 'Оформление и поведение вернутся к стандартным. Ваши данные останутся на месте.',
      okText: 'Сбросить',
      onOk: resetPreferences
    });
  }
  // Start at sign-in is the system's own setting: the stored mirror keeps its value.
  function resetPreferences() {
    var startup = prefs.startup;
    prefs = normalizePreferences({ active: 'data', startup: startup });
    savePreferences();
    var look = window.quorvelPersonalizationV131;
    if (hasFunction(look, 'reset')) {
      try { look.reset(); } catch (error) { reportQuietlySafe(error); }
    }
    applyPreferences();
    render();
    toast('Настройки сброшены');
  }

  /* ---------------------------------------------------------------- PIN */

  /* The host's PIN refusals are short English codes; the page says each in its own words (and the
     dictionary below in English). Anything else, a storage failure included, is the general text. */
  var PIN_ERRORS = {
    'PIN must contain 4 to 12 digits': 'PIN должен содержать 4–12 цифр',
    'PIN must contain digits only': 'PIN должен состоять только из цифр',
    'unlock first': 'Сначала разблокируйте Quorvel PIN-кодом',
    'invalid recovery code': 'Неверный резервный код',
    'PIN required': 'Quorvel заблокирован: введите PIN-код',
    'Неверный PIN-код': 'Неверный PIN-код'
  };
  function pinError(error) {
    var text = String((error && error.message) || '').trim();
    return hasOwnKey(PIN_ERRORS, text) ? PIN_ERRORS[text] : 'Операция защиты не выполнена';
  }
  function hasOwnKey(object, key) { return Object.prototype.hasOwnProperty.call(object, key); }
  function pinRequest(body) { return postJson('/api/pin', body, { timeout: 15000, fallback: 'Операция защиты не выполнена' }); }

  function setupPin() {
    var enabled = pinEnabled();
    var modal = document.getElementById('modal');
    if (!modal) return;
    closeModal();
    document.getElementById('modalTitle').textContent = enabled ? 'Настроить PIN-код' : 'Установить PIN-код';
    document.getElementById('modalBody').innerHTML =
      '<div class="settings-pin-v129"><p class="muted">PIN проверяется защищённым модулем Windows. После сохранения перепишите резервный код — без него забытый PIN восстановить нельзя.</p>' +
      '<label>Новый PIN-код<input type="password" id="qvPinNew" inputmode="numeric" maxlength="12" autocomplete="new-password" placeholder="4–12 цифр"></label>' +
      '<label>Повторите PIN-код<input type="password" id="qvPinRepeat" inputmode="numeric" maxlength="12" autocomplete="new-password" placeholder="Ещё раз"></label>' +
      (enabled ? '<button type="button" class="danger" id="qvPinDisable">Отключить PIN-код</button>' : '') + '</div>';
    var submit = document.getElementById('modalSubmit');
    submit.textContent = 'Сохранить';
    submit.className = 'primary';
    // The shared dialog may come from a layer that left its buttons changed.
    submit.disabled = false;
    var cancel = document.getElementById('modalCancel');
    cancel.textContent = 'Отмена';
    cancel.hidden = false;
    var close = document.getElementById('modalClose');
    if (close) close.hidden = false;
    document.getElementById('modalForm').onsubmit = function (event) {
      if (event) event.preventDefault();
      submitPin(submit);
    };
    var disable = document.getElementById('qvPinDisable');
    if (disable) disable.addEventListener('click', function () { disablePin(disable, 'PIN-код отключён'); });
    openModalDialog();
    var first = document.getElementById('qvPinNew');
    if (first) first.focus();
  }

  async function submitPin(submit) {
    var pin = document.getElementById('qvPinNew').value;
    var repeat = document.getElementById('qvPinRepeat').value;
    if (!/^\d{4,12}$/.test(pin)) { toast('PIN должен содержать 4–12 цифр'); return; }
    if (pin !== repeat) { toast('PIN-коды не совпадают'); return; }
    submit.disabled = true;
    var answer;
    try {
      answer = await pinRequest({ action: 'setup', pin: pin });
    } catch (error) {
      toast(pinError(error));
      return;
    } finally {
      submit.disabled = false;
    }
    window.__QUORVEL_PIN_ENABLED = true;
    closeModal();
    render();
    showRecoveryCode(String(answer.recoveryCode || ''));
    toast('PIN-код включён');
  }

  async function disablePin(button, doneText) {
    if (button) button.disabled = true;
    try {
      await pinRequest({ action: 'disable' });
      window.__QUORVEL_PIN_ENABLED = false;
      closeModal();
      toast(doneText);
      render();
    } catch (error) {
      toast(pinError(error));
    } finally {
      if (button) button.disabled = false;
    }
  }

  function confirmPinReset() {
    askConfirm({
      title: 'Сбросить PIN-код?',
      message: 'PIN будет отключён. Задачи, цели, финансы и настройки останутся на месте.',
      okText: 'Сбросить PIN',
      danger: true,
      onOk: function () { disablePin(null, 'PIN-код сброшен'); }
    });
  }

  // The code is shown once, in the page's own dialog: selectable, with a copy button, and it
  // closes only after the user says the code is kept.
  function showRecoveryCode(code) {
    var modal = document.getElementById('modal');
    if (!modal) return;
    document.getElementById('modalTitle').textContent = 'Резервный код';
    document.getElementById('modalBody').innerHTML =
      '<div class="settings-recovery-v129"><p>Сохраните резервный код в надёжном месте:</p>' +
      '<output class="settings-recovery-code-v129" id="qvRecoveryCode" translate="no" tabindex="0">' + esc(code) + '</output>' +
      '<button type="button" class="ghost" id="qvRecoveryCopy">📋 Скопировать</button>' +
      '<p class="muted">Он показывается только один раз.</p>' +
      '<label class="settings-recovery-ack-v129"><input type="checkbox" id="qvRecoverySaved"> Я сохранил(а) резервный код</label></div>';
    var submit = document.getElementById('modalSubmit');
    var cancel = document.getElementById('modalCancel');
    var close = document.getElementById('modalClose');
    submit.textContent = 'Готово';
    submit.className = 'primary';
    submit.disabled = true;
    cancel.hidden = true;
    if (close) close.hidden = true;
    modal.classList.add('settings-recovery-modal-v129');
    var ack = document.getElementById('qvRecoverySaved');
    ack.addEventListener('change', function () { submit.disabled = !ack.checked; });
    document.getElementById('qvRecoveryCopy').addEventListener('click', function () { copyText(code); });
    document.getElementById('modalForm').onsubmit = function (event) {
      if (event) event.preventDefault();
      if (!ack.checked) return;
      finishRecoveryDialog();
    };
    openModalDialog();
    guardRecoveryDialog(ack);
  }
  function finishRecoveryDialog() {
    var modal = document.getElementById('modal');
    modal.classList.remove('settings-recovery-modal-v129');
    document.getElementById('modalSubmit').disabled = false;
    document.getElementById('modalCancel').hidden = false;
    var close = document.getElementById('modalClose');
    if (close) close.hidden = false;
    closeModal();
  }
  // Escape, the backdrop and another layer go through the shell's close path, which asks this
  // guard: until the code is marked as kept the dialog stays; the shell clears the class on close.
  function guardRecoveryDialog(ack) {
    if (typeof MODAL_VARIANT_CLASSES !== 'undefined' && MODAL_VARIANT_CLASSES.indexOf('settings-recovery-modal-v129') < 0) {
      MODAL_VARIANT_CLASSES.push('settings-recovery-modal-v129');
    }
    if (typeof guardModal === 'function') guardModal(function () { return ack.checked; });
  }
  async function copyText(text) {
    try {
      await navigator.clipboard.writeText(text);
      toast('Код скопирован');
      return;
    } catch (error) { /* no clipboard access: select it for the user */ }
    var node = document.getElementById('qvRecoveryCode');
    try {
      var range = document.createRange();
      range.selectNodeContents(node);
      var selection = window.getSelection();
      selection.removeAllRanges();
      selection.addRange(range);
      toast(document.execCommand('copy') ? 'Код скопирован' : 'Выделите код и скопируйте его');
    } catch (error) {
      toast('Выделите код и скопируйте его');
    }
  }

  // A change not yet confirmed would meet the lock gate and be lost, so the save comes first.
  async function showPinLock() {
    if (!pinEnabled()) return;
    var saved = await saveImmediately('before-lock');
    if (!saved) { toast('Изменения ещё не сохранены — блокировка отменена'); return; }
    try {
      await pinRequest({ action: 'lock' });
      if (typeof reloadPage === 'function') reloadPage(); else window.location.reload();
    } catch (error) {
      toast(pinError(error));
    }
  }

  /* ---------------------------------------------------------------- delete all data */

  // Always asked, even with confirmations off: nothing else deletes everything at once.
  function confirmDeleteAll() {
    askConfirm({
      title: 'Удалить все данные?',
      message: 'Будут удалены задачи, цели, финансы и настройки. Перед удалением сохранится закреплённая копия «Перед удалением всех данных»: из неё всё можно вернуть в разделе «Сохранения» кнопкой «Вернуть всё целиком».',
      okText: 'Удалить всё',
      onOk: deleteAllData
    });
  }

  function freshDocumentBody() {
    var fresh = defaultClientState();
    coreSaveNormalize(fresh);
    var revision = nextSaveRevision();
    var now = new Date().toISOString();
    SAVE_TIME_KEYS.forEach(function (k) { fresh[k] = now; });
    var fingerprint = contentFingerprint(fresh);
    fresh.__qvSavedFingerprint = fingerprint;
    fresh.__qvActionFingerprint = fingerprint;
    REVISION_KEYS.forEach(function (k) { fresh[k] = revision; });
    return { doc: fresh, body: checkpointBody(fresh, fingerprint), revision: revision, fingerprint: fingerprint };
  }

  // One operation on the host: a pinned copy "Перед удалением всех данных", the kept preferences
  // cleared, the empty document written. Only after it answers does the page show an empty tracker.
  async function deleteAllData() {
    cancelDebounce();
    try { await saveEngineV499.commitQueue; } catch (error) { /* the wipe replaces it anyway */ }
    var fresh = freshDocumentBody();
    try {
      var answer = await postJson('/api/state', fresh.body, { headers: { 'X-Quorvel-Intent': WIPE_INTENT }, timeout: 30000 });
      if (answer.stale) throw new Error('на диске более новая версия данных');
    } catch (error) {
      toast('Не удалось удалить данные: ' + ((error && error.message) || 'неизвестная ошибка'));
      return false;
    }
    state = fresh.doc;
    saveEngineV499.committedFingerprint = fresh.fingerprint;
    saveEngineV499.committedRevision = fresh.revision;
    saveEngineV499.committedBody = fresh.body;
    historyV499.undoStack = [];
    takeHistoryBaseline();
    // The page's own in-memory copies of the old document go too.
    if (typeof writeLocalBackups === 'function') writeLocalBackups([]);
    if (typeof mirrorStateLocally === 'function') mirrorStateLocally(fresh.body);
    clearPageStorage();
    prefs = normalizePreferences(null);
    applyPreferences();
    view = 'today';
    try { window.dispatchEvent(new CustomEvent('quorvel-document-replaced', { detail: { reason: 'delete-all' } })); } catch (error) { reportQuietlySafe(error); }
    render();
    if (typeof setIndicatorFromResult === 'function') { saveEngineV499.lastFileOk = true; setIndicatorFromResult(); }
    toast('Все данные удалены. Копия «Перед удалением всех данных» закреплена в сохранениях.');
    return true;
  }
  function clearPageStorage() {
    try { if (window.localStorage) window.localStorage.clear(); } catch (error) { /* nothing stored */ }
    try { if (window.sessionStorage) window.sessionStorage.clear(); } catch (error) { /* nothing stored */ }
  }

  /* ---------------------------------------------------------------- remembering the view */

  function rememberView(event) {
    if (!current().restoreView) return;
    var target = event.target && event.target.closest ? event.target.closest('[data-view]') : null;
    var id = target && target.getAttribute('data-view');
    if (!id || id === 'tasks') return;
    try { window.localStorage.setItem(LAST_VIEW_KEY, id); } catch (error) { /* not remembered */ }
  }
  function restoreLastView(attempt) {
    if (!current().restoreView || (typeof isLockedStart === 'function' && isLockedStart())) return;
    if (!state) {
      // The document is still loading; try again shortly, for a while.
      if (attempt < 100) setTimeout(function () { restoreLastView(attempt + 1); }, 100);
      return;
    }
    var stored = storedText(LAST_VIEW_KEY);
    if (stored === null) stored = storedText(OLD_LAST_VIEW_KEY);
    if (RESTORABLE_VIEWS.indexOf(stored) < 0 || stored === view) return;
    view = stored;
    if (typeof markNav === 'function') markNav();
    render();
  }

  /* ---------------------------------------------------------------- shell hooks */

  var coreRender = window.render;
  window.render = render = function () {
    var result = coreRender.apply(this, arguments);
    if (document.body) document.body.classList.toggle('qv-settings-open-v130', view === 'tasks');
    applyPreferences();
    var button = document.getElementById('btnTasksSettings');
    if (button && button.textContent !== '⚙️ Настройки') button.textContent = '⚙️ Настройки';
    return result;
  };

  window.openQuorvelSettingsGroupV129 = openSection;
  window.quorvelPreferencesV129 = copyPreferences;
  window.showQuorvelPinLockV130 = showPinLock;
  window.setupPin = setupPin;
  window.showPinLock = showPinLock;
  // For tests and modules that hold a reference: the internals that decide behaviour.
  window.quorvelSettingsCenterV129 = {
    normalizePreferences: normalizePreferences, readPreferences: readPreferences, mixColor: mixColor,
    deleteAllData: deleteAllData, sectionIds: SECTION_IDS.slice()
  };

  window.addEventListener('click', rememberView, true);
  window.addEventListener('quorvel-document-replaced', function (event) {
    // Our own wipe already redrew; anything else replacing the document redraws an open centre.
    if (event && event.detail && event.detail.reason === 'delete-all') return;
    if (view === 'tasks') render();
  });
  // A language chosen elsewhere becomes the preference at once, not only at the next render.
  window.addEventListener('quorvel-language-change', function () { current(); applyLanguage(); });
  applyPreferences();
  if (typeof whenDomReady === 'function') whenDomReady(function () { setTimeout(function () { restoreLastView(0); }, 80); });

  /* ---------------------------------------------------------------- English */

  var ENGLISH = {
    'Главная': 'Home', 'Общие': 'General', 'Уведомления': 'Notifications', 'Экран': 'Screen', 'Задачи': 'Tasks',
    'Сохранения': 'Saves', 'Клавиши': 'Hotkeys', 'Оформление': 'Appearance', 'Финансы': 'Finance', 'Данные': 'Data',
    'О приложении': 'About', 'Запуск и поведение': 'Start and behaviour', 'Окна внимания и тихие часы': 'Focus windows and quiet hours',
    'Карточки главного экрана': 'Cards of the main screen', 'Список и группы задач': 'Task list and groups',
    'Бэкапы, JSON и восстановление': 'Backups, JSON and restore', 'Быстрые команды': 'Quick commands',
    'Тема, цвет и текст': 'Theme, colour and text', 'Валюта и приватность': 'Currency and privacy', 'Файлы и защита': 'Files and protection',
    'Настройки': 'Settings', 'Разделы настроек': 'Settings sections',
    'Центр управления': 'Control centre', 'Настройте Quorvel под себя': 'Make Quorvel yours',
    'Только работающие параметры — понятно, спокойно и без технического шума.': 'Only settings that work — clear, calm and free of technical noise.',
    'Начните с экрана': 'Start with the screen',
    'Расставьте карточки стрелками и сразу посмотрите результат в живом превью.': 'Arrange the cards with the arrows and see the result in the live preview.',
    'Настроить экран': 'Set up the screen',
    'Поведение приложения': 'App behaviour', 'Общие настройки': 'General settings',
    'Всё, что влияет на запуск и ежедневное использование.': 'Everything about starting and daily use.',
    '🌐 Язык': '🌐 Language', 'Язык интерфейса': 'Interface language', 'Выберите язык приложения.': 'Choose the app language.',
    'Как в Windows': 'As in Windows', 'Русский': 'Русский', '🚀 Запуск': '🚀 Start', 'Запускать вместе с Windows': 'Start with Windows',
    'Quorvel откроется после входа в систему.': 'Quorvel opens after you sign in.', '🧭 Поведение': '🧭 Behaviour',
    'Помнить последний раздел': 'Remember the last section', 'При следующем запуске вернуться на предыдущий экран.': 'Return to the previous screen at the next start.',
    'Спрашивать перед удалением': 'Ask before deleting', 'Защищает задачи, цели и финансовые записи от случайного удаления.': 'Protects tasks, goals and money records from accidental deletion.',
    'Импульс внимания': 'Attention pulse', 'Модуль уведомлений загружается…': 'The notifications module is loading…',
    'Главный экран': 'Main screen', 'Экран «Сегодня»': 'The Today screen', 'Соберите удобный порядок карточек с живым предпросмотром.': 'Put the cards in a handy order with a live preview.',
    'Конструктор экрана': 'Screen builder', 'Карточки в нужном порядке': 'Cards in the order you need',
    'Перемещайте блоки стрелками, меняйте размер и объединяйте их во вкладки. Результат виден сразу.': 'Move blocks with the arrows, resize them and combine them into tabs. You see the result at once.',
    'Конструктор экрана загружается…': 'The screen builder is loading…', 'Открыть конструктор': 'Open the builder',
    '⚡ Быстрые действия': '⚡ Quick actions', 'Посмотреть экран': 'View the screen', 'Перейти к текущему экрану «Сегодня».': 'Go to the current Today screen.',
    'Посмотреть →': 'View →', 'Вернуть стандартную раскладку': 'Restore the default layout', 'Сбросить только расположение карточек.': 'Reset only the card layout.',
    'Сбросить →': 'Reset →', 'Сбросить раскладку?': 'Reset the layout?', 'Карточки экрана «Сегодня» вернутся к стандартному расположению.': 'The Today cards return to their default places.',
    'Сбросить': 'Reset', 'Раскладка сброшена': 'Layout reset',
    'Быстрый доступ': 'Quick access', 'Горячие клавиши': 'Hotkeys', 'Команды, которые экономят клики и работают на русской и английской раскладке.': 'Commands that save clicks and work in Russian and English keyboard layouts.',
    'Командная панель': 'Command palette', 'Новая задача': 'New task', 'Переход по разделам': 'Go to sections', 'Справка': 'Help',
    '🛠️ Управление': '🛠️ Controls', 'Все сочетания': 'All shortcuts', 'Открыть справку с полным списком клавиш.': 'Open the help with every shortcut.',
    'Справка →': 'Help →', 'Найти действие по названию без специальных символов.': 'Find an action by name, no special characters needed.',
    'Открыть →': 'Open →', 'Модуль горячих клавиш загружается…': 'The hotkeys module is loading…',
    'Персонализация': 'Personalization', 'Сделайте интерфейс комфортным для своих глаз.': 'Make the interface easy on your eyes.',
    '🖌️ Вид': '🖌️ Appearance', 'Тема': 'Theme', 'Светлая, тёмная или как в системе.': 'Light, dark or as the system.', 'Светлая': 'Light', 'Тёмная': 'Dark',
    'Как в системе': 'As the system', 'Акцентный цвет': 'Accent colour', 'Цвет кнопок и отметок.': 'The colour of buttons and ticks.',
    'Размер текста': 'Text size', 'От 90 до 120 процентов.': 'From 90 to 120 percent.', 'Компактный вид': 'Compact view',
    'Меньше отступов в карточках.': 'Less padding in cards.', 'Меньше движения': 'Reduce motion', 'Без анимаций и плавной прокрутки.': 'No animations or smooth scrolling.',
    'Деньги': 'Money', 'Настройки отображения сумм и расчётного периода.': 'How amounts and the accounting period are shown.',
    '💳 Отображение': '💳 Display', 'Основная валюта': 'Main currency', 'Применяется ко всем суммам в финансовом разделе.': 'Used for every amount in the finance section.',
    'Рубль (₽)': 'Rouble (₽)', 'Доллар ($)': 'Dollar ($)', 'Евро (€)': 'Euro (€)', 'Тенге (₸)': 'Tenge (₸)', 'Белорусский рубль (Br)': 'Belarusian rouble (Br)',
    'Показывать копейки': 'Show kopecks', 'Отображать две цифры после запятой.': 'Show two digits after the decimal point.',
    'Скрывать суммы': 'Hide amounts', 'Суммы размыты, пока на них не наведён курсор.': 'Amounts stay blurred until you point at them.',
    '📅 Расчётный период': '📅 Accounting period', 'Начало финансового месяца': 'Start of the financial month',
    'Введите день получения зарплаты: от 1 до 28.': 'Enter your payday: from 1 to 28.', 'число': 'day',
    'Открыть финансовый центр': 'Open the finance centre', 'Доходы, расходы, категории и бюджеты.': 'Income, expenses, categories and budgets.', 'Перейти →': 'Go →',
    'Локальное хранение': 'Local storage', 'Данные и защита': 'Data and protection', 'Файлы приложения и блокировка входа.': 'App files and the sign-in lock.',
    '📦 Данные': '📦 Data', 'Папка данных': 'Data folder', 'Открыть локальные файлы Quorvel.': 'Open Quorvel\'s local files.',
    '🔐 Защита': '🔐 Protection', 'Установить PIN-код': 'Set a PIN', 'Защитить открытие Quorvel.': 'Protect opening Quorvel.',
    'PIN-код включён': 'PIN is on', 'Запрашивается при каждом новом запуске приложения.': 'Asked at every new start of the app.',
    'Настроить →': 'Set up →', 'Заблокировать сейчас': 'Lock now', 'Закрыть доступ и сразу проверить PIN-код.': 'Close access and ask for the PIN right away.',
    'Заблокировать →': 'Lock →', 'Сбросить PIN-код': 'Reset the PIN', 'Отключить текущий PIN без удаления задач и других данных.': 'Turn the current PIN off without deleting tasks or other data.',
    'Сбросить настройки интерфейса': 'Reset interface settings', 'Задачи, цели и финансы останутся на месте.': 'Tasks, goals and finances stay in place.',
    'Удалить все данные': 'Delete all data', 'Удалит задачи, цели, финансы и настройки; закреплённая копия останется в сохранениях.': 'Deletes tasks, goals, finances and settings; a pinned copy stays in your saves.',
    'Удалить →': 'Delete →', 'Не удалось открыть папку': 'Could not open the folder',
    'Автозапуск включён': 'Start with Windows is on', 'Автозапуск выключен': 'Start with Windows is off', 'Не удалось изменить автозапуск': 'Could not change start with Windows',
    'Сбросить настройки?': 'Reset the settings?', 'Оформление и поведение вернутся к стандартным. Ваши данные останутся на месте.': 'Appearance and behaviour return to the defaults. Your data stays in place.',
    'Настройки сброшены': 'Settings reset',
    'Настроить PIN-код': 'Set up the PIN', 'Сохранить': 'Save', 'Отмена': 'Cancel',
    'PIN проверяется защищённым модулем Windows. После сохранения перепишите резервный код — без него забытый PIN восстановить нельзя.': 'The PIN is checked by a protected Windows module. After saving, write down the recovery code — without it a forgotten PIN cannot be recovered.',
    'Новый PIN-код': 'New PIN', 'Повторите PIN-код': 'Repeat the PIN', '4–12 цифр': '4–12 digits', 'Ещё раз': 'Once more',
    'Отключить PIN-код': 'Turn the PIN off', 'PIN должен содержать 4–12 цифр': 'The PIN must have 4–12 digits', 'PIN-коды не совпадают': 'The PINs do not match',
    'Операция защиты не выполнена': 'The protection request failed', 'PIN-код отключён': 'PIN turned off', 'PIN-код сброшен': 'PIN reset',
    'Сбросить PIN-код?': 'Reset the PIN?', 'PIN будет отключён. Задачи, цели, финансы и настройки останутся на месте.': 'The PIN will be turned off. Tasks, goals, finances and settings stay in place.',
    'Сбросить PIN': 'Reset PIN', 'PIN должен состоять только из цифр': 'The PIN must have digits only',
    'Сначала разблокируйте Quorvel PIN-кодом': 'Unlock Quorvel with the PIN first', 'Неверный резервный код': 'Wrong recovery code',
    'Quorvel заблокирован: введите PIN-код': 'Quorvel is locked: enter the PIN', 'Резервный код': 'Recovery code', 'Сохраните резервный код в надёжном месте:': 'Keep the recovery code in a safe place:',
    '📋 Скопировать': '📋 Copy', 'Он показывается только один раз.': 'It is shown only once.', 'Я сохранил(а) резервный код': 'I have saved the recovery code',
    'Готово': 'Done', 'Код скопирован': 'Code copied', 'Выделите код и скопируйте его': 'Select the code and copy it',
    'Изменения ещё не сохранены — блокировка отменена': 'Changes are not saved yet — lock cancelled',
    'Удалить все данные?': 'Delete all data?',
    'Будут удалены задачи, цели, финансы и настройки. Перед удалением сохранится закреплённая копия «Перед удалением всех данных»: из неё всё можно вернуть в разделе «Сохранения» кнопкой «Вернуть всё целиком».': 'Tasks, goals, finances and settings will be deleted. A pinned copy “Before deleting all data” is kept first: Saves can bring everything back from it with “Bring back everything”.',
    'Удалить всё': 'Delete everything', 'Все данные удалены. Копия «Перед удалением всех данных» закреплена в сохранениях.': 'All data deleted. The copy “Before deleting all data” is pinned in your saves.',
    'Не назначено': 'Not assigned',
    'Личный центр внимания для Windows.': 'A personal attention centre for Windows.',
    'Ваши пользовательские данные хранятся локально на этом компьютере.': 'Your data is stored locally on this computer.',
    '🔗 Связь': '🔗 Contact', 'Отзывы': 'Feedback', 'Сообщить о проблеме или предложить улучшение.': 'Report a problem or suggest an improvement.',
    'Проверить': 'Check', 'Форма отзывов загружается…': 'The feedback form is loading…', 'Telegram-канал': 'Telegram channel',
    'Новости, обновления проекта и короткие советы.': 'News, project updates and short tips.', 'YouTube-канал': 'YouTube channel',
    'Видео о системе и возможностях Quorvel.': 'Videos about the system and what Quorvel can do.', 'Поддержка': 'Support',
    'Поможем разобраться с приложением.': 'We will help you with the app.', 'Написать →': 'Write →', 'Официальный сайт': 'Official website',
    'Описание, покупка и загрузка приложения.': 'About, purchase and download of the app.'
  };
  if (window.quorvelI18n && typeof window.quorvelI18n.extend === 'function') {
    try {
      window.quorvelI18n.extend({
        entries: ENGLISH,
        patterns: [
          [/^Версия (.+) · Windows$/, 'Version $1 · Windows'],
          [/^Не удалось удалить данные: (.+)$/, 'Could not delete the data: $1']
        ]
      });
    } catch (error) { reportQuietlySafe(error); }
  }
})();
