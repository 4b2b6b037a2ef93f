/* hotkeys.js — keyboard control of the whole client: ten re-bindable actions, the command palette
   (Ctrl+K) that finds commands by name, and the help overlay that lists and records bindings.

   What it adds: `window.quorvelHotkeys` with `openPalette()`, `openHelp()`, `close()`,
   `bindings()` (a copy), `combinationOf(keyboardEvent)` and `run(actionId)`. The settings centre
   calls `openPalette` and `openHelp` directly, so its buttons never depend on what a key holds.

   How it works: one key-down listener in the capture phase of the window sees every key before
   the page's own handlers. Letters, digits and the slash are read from the physical key (`code`),
   with or without a modifier, so Ctrl+N (and a bare "A") is the same press on the Russian layout
   (where those keys type "т" and "ф") as on the English one. Keys that edit or move (Backspace,
   Tab, Enter, arrows…) are refused as bindings without Ctrl or Alt, and a combination another
   action holds is moved only after the help has named that action and the user agreed. Bindings are kept in browser storage under
   `quorvelHotkeysV127` (defaults overlaid with the stored object) and saved in full on each change.
   Palette and help are `dialog` elements shown modally, so they stay above the shell's own dialog.
   Both are layers of the shell's layer owner (`quorvelLayers`), which also owns Escape: it asks
   the top layer to close through its own path. Opening the palette clears every layer the same
   way, so a dialog with typed work asks before it goes; a new task replaces the shell dialog only
   after its owner agreed.

   Uses the core's `view`, `render`, `quorvelLayers`, `openQuickTaskV155` and
   `qvSettingsTabV497`; wraps no core function. Installed once. */
(function () {
  'use strict';
  if (window.__quorvelHotkeysV127) return;
  window.__quorvelHotkeysV127 = true;

  var STORAGE_KEY = 'quorvelHotkeysV127';
  var VIEW_ACTIONS = ['today', 'month', 'analytics', 'goals', 'work'];
  // Help list order: id, default combination, label.
  var ACTIONS = [
    ['today', 'Ctrl+1', 'Открыть «Сегодня»'],
    ['month', 'Ctrl+2', 'Открыть «Месяц»'],
    ['analytics', 'Ctrl+3', 'Открыть аналитику'],
    ['goals', 'Ctrl+4', 'Открыть цели'],
    ['work', 'Ctrl+5', 'Открыть финансы'],
    ['newTask', 'Ctrl+N', 'Новая задача'],
    ['newExtra', 'Ctrl+Shift+N', 'Новая доп. задача'],
    ['save', 'Ctrl+Enter', 'Сохранить форму'],
    ['help', 'Ctrl+/', 'Справка по клавишам'],
    ['palette', 'Ctrl+K', 'Командная панель']
  ].map(function (row) { return { id: row[0], combo: row[1], label: row[2] }; });
  // Palette order: id (an action id), title, hint.
  var COMMANDS = [
    ['today', 'Открыть «Сегодня»', 'Задачи и фокус'],
    ['month', 'Открыть месяц', 'Матрица выполнения'],
    ['analytics', 'Открыть аналитику', 'Прогресс и закономерности'],
    ['goals', 'Открыть цели', 'Планы и этапы'],
    ['work', 'Открыть финансы', 'Доходы, расходы и бюджеты'],
    ['newTask', 'Создать задачу', 'Добавить регулярную задачу'],
    ['newExtra', 'Создать доп. задачу', 'Разовое дело на сегодня'],
    ['help', 'Горячие клавиши', 'Посмотреть и переназначить', 'справка клавиши help shortcuts keys'],
    // Every other place and action of the app: the settings sections, the screen editor, saves
    // and export, feedback, the lock, the language. Extra words (both languages) help the search.
    ['settings', 'Открыть настройки', 'Все разделы настроек', 'настройки параметры settings preferences options', openSettings('home')],
    ['settings-general', 'Настройки: общие', 'Запуск и поведение', 'автозапуск startup general behaviour', openSettings('general')],
    ['settings-notifications', 'Настройки: уведомления', 'Окна внимания и тихие часы', 'уведомления напоминания reminders notifications', openSettings('notifications')],
    ['settings-screen', 'Настройки: экран', 'Карточки главного экрана', 'экран карточки screen cards', openSettings('screen')],
    ['layout-editor', 'Настроить экран', 'Порядок и размер карточек «Сегодня»', 'раскладка конструктор layout editor', openLayoutEditor],
    ['settings-tasks', 'Настройки: задачи', 'Список и группы задач', 'группы groups tasks', openSettings('tasks')],
    ['settings-saves', 'Сохранения и бэкапы', 'Контрольные точки, импорт и восстановление', 'бэкап резервная копия восстановить backup restore checkpoint import', openSettings('saves')],
    ['export', 'Экспорт данных', 'Скачать все данные в JSON', 'экспорт выгрузить скачать export download json', exportData],
    ['settings-hotkeys', 'Настройки: клавиши', 'Быстрые команды', 'клавиши keys hotkeys', openSettings('hotkeys')],
    ['settings-appearance', 'Оформление и тема', 'Тема, цвет и текст', 'тема тёмная светлая цвет theme dark light colour color appearance', openSettings('appearance')],
    ['settings-finance', 'Настройки: финансы', 'Валюта и приватность', 'валюта currency finance money', openSettings('finance')],
    ['settings-data', 'Настройки: данные', 'Файлы и защита', 'данные pin пин защита data security files', openSettings('data')],
    ['lock', 'Заблокировать', 'Закрыть приложение PIN-кодом', 'блокировка пин pin lock', lockNow],
    ['language', 'Сменить язык', 'Русский ↔ English', 'язык русский английский language english russian', switchLanguage],
    ['feedback', 'Отправить отзыв', 'Сообщить о проблеме или предложить идею', 'отзыв ошибка обратная связь feedback bug report', openFeedback],
    ['settings-about', 'О приложении', 'Версия, отзывы и ссылки', 'о программе версия about version', openSettings('about')]
  ].map(function (row) { return { id: row[0], title: row[1], hint: row[2], words: row[3] || '', run: row[4] || null }; });
  // The palette's own commands (actions run through runAction).
  function openSettings(section) {
    return function () {
      if (typeof window.openQuorvelSettingsGroupV129 === 'function') { window.openQuorvelSettingsGroupV129(section); return; }
      view = 'tasks';
      render();
    };
  }
  function openLayoutEditor() {
    if (typeof window.openArrowLayoutEditorV122 !== 'function') return;
    if (view !== 'today') { view = 'today'; render(); }
    window.openArrowLayoutEditorV122();
  }
  // The saves section's own export button, so the file is the one it makes.
  function exportData() {
    openSettings('saves')();
    var button = document.getElementById('saveExportV150');
    if (button) button.click();
  }
  function lockNow() {
    if (window.__QUORVEL_PIN_ENABLED === true && typeof window.showPinLock === 'function') window.showPinLock();
    else openSettings('data')();
  }
  function switchLanguage() {
    var i18n = window.quorvelI18n;
    if (i18n && typeof i18n.setLanguage === 'function') i18n.setLanguage(english() ? 'ru' : 'en');
  }
  function openFeedback() {
    var feedback = window.quorvelFeedbackV1432;
    if (feedback && typeof feedback.open === 'function') feedback.open();
  }

  // Inside a text field these still act; every other action lets the key reach the field.
  var FIELD_ACTIONS = ['save', 'help', 'palette'];
  var MODIFIER_KEYS = ['Control', 'Shift', 'Alt', 'Meta', 'AltGraph', 'OS', 'Hyper', 'Super', 'CapsLock', 'Fn', 'FnLock', 'NumLock', 'ScrollLock', 'Symbol', 'SymbolLock'];
  var NO_KEY = ['Dead', 'Unidentified', 'Process', ''];
  // Keys that type, delete or move the focus or the caret: without Ctrl or Alt they stay the page's.
  var EDITING_KEYS = ['Backspace', 'Delete', 'Tab', 'Enter', 'Space', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
    'Home', 'End', 'PageUp', 'PageDown', 'Escape', 'Insert'];

  var TEXT = {
    unassigned: 'Не назначено',
    recording: 'Нажмите клавиши…',
    saveFailed: 'Не удалось сохранить сочетания клавиш',
    editingKey: 'Эта клавиша нужна для ввода и перемещения. Добавьте Ctrl или Alt.',
    move: 'Переназначить',
    keep: 'Оставить как было'
  };
  function takenText(combo, label) { return combo + ' уже назначено: «' + label + '». Переназначить сюда? У «' + label + '» сочетания не будет.'; }

  // The English of every fixed text the palette and the help show. The layers draw it themselves
  // in English mode (and again on a change of language), and the palette matches it.
  var ENGLISH = {
    'Открыть «Сегодня»': 'Open Today',
    'Открыть «Месяц»': 'Open Month',
    'Открыть месяц': 'Open month',
    'Открыть аналитику': 'Open analytics',
    'Открыть цели': 'Open goals',
    'Открыть финансы': 'Open finance',
    'Новая задача': 'New task',
    'Новая доп. задача': 'New extra to-do',
    'Сохранить форму': 'Submit form',
    'Справка по клавишам': 'Shortcut help',
    'Командная панель': 'Command palette',
    'Задачи и фокус': 'Tasks and focus',
    'Матрица выполнения': 'Completion matrix',
    'Прогресс и закономерности': 'Progress and patterns',
    'Планы и этапы': 'Plans and milestones',
    'Доходы, расходы и бюджеты': 'Income, expenses and budgets',
    'Создать задачу': 'Create task',
    'Добавить регулярную задачу': 'Add a recurring task',
    'Создать доп. задачу': 'Create extra to-do',
    'Разовое дело на сегодня': 'One-off todo for today',
    'Горячие клавиши': 'Keyboard shortcuts',
    'Посмотреть и переназначить': 'View and reassign',
    'Открыть настройки': 'Open settings', 'Все разделы настроек': 'Every settings section',
    'Настройки: общие': 'Settings: general', 'Запуск и поведение': 'Start and behaviour',
    'Настройки: уведомления': 'Settings: notifications', 'Окна внимания и тихие часы': 'Focus windows and quiet hours',
    'Настройки: экран': 'Settings: screen', 'Карточки главного экрана': 'Cards of the main screen',
    'Настроить экран': 'Customize screen', 'Порядок и размер карточек «Сегодня»': 'Order and size of the Today cards',
    'Настройки: задачи': 'Settings: tasks', 'Список и группы задач': 'Task list and groups',
    'Сохранения и бэкапы': 'Saves and backups', 'Контрольные точки, импорт и восстановление': 'Checkpoints, import and restore',
    'Экспорт данных': 'Export data', 'Скачать все данные в JSON': 'Download all data as JSON',
    'Настройки: клавиши': 'Settings: hotkeys', 'Быстрые команды': 'Quick commands',
    'Оформление и тема': 'Appearance and theme', 'Тема, цвет и текст': 'Theme, colour and text',
    'Настройки: финансы': 'Settings: finance', 'Валюта и приватность': 'Currency and privacy',
    'Настройки: данные': 'Settings: data', 'Файлы и защита': 'Files and protection',
    'Заблокировать': 'Lock', 'Закрыть приложение PIN-кодом': 'Close the app with the PIN',
    'Сменить язык': 'Switch language', 'Русский ↔ English': 'Russian ↔ English',
    'Отправить отзыв': 'Send feedback', 'Сообщить о проблеме или предложить идею': 'Report a problem or suggest an idea',
    'О приложении': 'About', 'Версия, отзывы и ссылки': 'Version, feedback and links',
    'Введите команду…': 'Type a command…',
    'Поиск команды': 'Search commands',
    'Список команд': 'Commands',
    'Команда не найдена': 'No command found',
    'выбор': 'select',
    'выполнить': 'run',
    'Быстрое управление': 'Quick control',
    'Нажмите на сочетание, чтобы переназначить его.': 'Click a shortcut to reassign it.',
    'Закрыть': 'Close',
    'Не назначено': 'Not assigned',
    'Нажмите клавиши…': 'Press keys…',
    'Вернуть стандартные': 'Restore defaults',
    'Готово': 'Done',
    'Не удалось сохранить сочетания клавиш': 'Could not save the shortcuts',
    'Эта клавиша нужна для ввода и перемещения. Добавьте Ctrl или Alt.': 'This key is needed for typing and moving around. Add Ctrl or Alt.',
    'Переназначить': 'Reassign',
    'Оставить как было': 'Keep as it was'
  };
  var ENGLISH_PATTERNS = [[/^(.+) уже назначено: «(.+)»\. Переназначить сюда\? У «(.+)» сочетания не будет\.$/, function (match, combo, label) {
    var name = ENGLISH[label] || label;
    return combo + ' is taken by “' + name + '”. Reassign it here? “' + name + '” will have no shortcut.';
  }]];
  if (window.quorvelI18n && typeof window.quorvelI18n.extend === 'function') {
    try { window.quorvelI18n.extend({ entries: ENGLISH, patterns: ENGLISH_PATTERNS }); } catch (error) { /* the page stays in Russian */ }
  }

  /* ---- helpers ---- */

  function esc(value) {
    if (typeof escapeHtml === 'function') return escapeHtml(value);
    return String(value == null ? '' : value).replace(/[&<>"']/g, function (c) {
      return { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#039;' }[c];
    });
  }
  function english() {
    var i18n = window.quorvelI18n;
    try { return !!(i18n && typeof i18n.getLanguage === 'function' && i18n.getLanguage() === 'en'); } catch (error) { return false; }
  }
  // The text as the user sees it now: its English in English mode.
  function shown(text) {
    return english() && Object.prototype.hasOwnProperty.call(ENGLISH, text) ? ENGLISH[text] : text;
  }
  function toast(message) { if (typeof showToast === 'function') showToast(message); }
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

  /* ---- layers: palette and help ---- */

  var palette = null;   // { dialog, input, list, empty, matches, selected, returnFocus }
  var help = null;      // { dialog, recording, returnFocus }

  function layers() { return window.quorvelLayers || null; }
  function showLayer(dialog, layer) {
    document.body.appendChild(dialog);
    try {
      if (typeof dialog.showModal === 'function') dialog.showModal();
      else dialog.setAttribute('open', '');
    } catch (error) { dialog.setAttribute('open', ''); } // not attached or already open
    if (layers()) layers().push(layer);
  }
  function removeLayer(dialog, layer) {
    if (!dialog) return;
    if (layers() && layer) layers().remove(layer);
    try { if (dialog.open && typeof dialog.close === 'function') dialog.close(); } catch (error) { /* already closed */ }
    if (dialog.parentNode) dialog.parentNode.removeChild(dialog);
  }
  function restoreFocus(el) {
    if (el && el.isConnected && typeof el.focus === 'function') {
      try { el.focus(); } catch (error) { /* the element cannot take the focus any more */ }
    }
  }
  // A press of the mouse on the dimmed area (the dialog box itself, outside its panel) closes it
  // through its own path, as Escape does.
  function closeOnBackdrop(dialog, layer) {
    dialog.addEventListener('mousedown', function (event) {
      if (event.target !== dialog) return;
      if (layers()) layers().request(layer, 'backdrop'); else layer.close('backdrop');
    });
  }
  function layerDialog(className, labelId) {
    var dialog = document.createElement('dialog');
    dialog.className = 'qv-hotkeys-layer ' + className;
    dialog.setAttribute('aria-labelledby', labelId);
    return dialog;
  }

  function normalizeText(text) {
    return String(text == null ? '' : text).toLowerCase()
      .replace(/[«»"'`.,:;!?()[\]{}]/g, ' ')
      .replace(/\s+/g, ' ')
      .trim();
  }
  // Text typed with the other keyboard layout: the same keys on ЙЦУКЕН and on QWERTY.
  var LATIN_KEYS = 'qwertyuiop[]asdfghjkl;\'zxcvbnm,.`';
  var CYRILLIC_KEYS = 'йцукенгшщзхъфывапролджэячсмитьбюё';
  function otherLayout(text) {
    return Array.from(String(text || '').toLowerCase()).map(function (ch) {
      var latin = LATIN_KEYS.indexOf(ch);
      if (latin >= 0) return CYRILLIC_KEYS.charAt(latin);
      var cyrillic = CYRILLIC_KEYS.indexOf(ch);
      return cyrillic >= 0 ? LATIN_KEYS.charAt(cyrillic) : ch;
    }).join('');
  }
  // Everything a command can be found by, in both languages whatever the interface shows.
  function searchText(c) {
    var english = (ENGLISH[c.title] || '') + ' ' + (ENGLISH[c.hint] || '');
    return normalizeText(c.title + ' ' + c.hint + ' ' + english + ' ' + c.words).replace(/ё/g, 'е');
  }
  // Commands whose text in either language contains the query, as typed or as typed on the
  // other layout ("vtczw" is "месяц"), in table order.
  function matchCommands(query) {
    var q = normalizeText(query).replace(/ё/g, 'е');
    var swapped = normalizeText(otherLayout(query)).replace(/ё/g, 'е');
    return COMMANDS.filter(function (c) {
      if (!q) return true;
      var text = searchText(c);
      return text.indexOf(q) >= 0 || (!!swapped && text.indexOf(swapped) >= 0);
    });
  }

  // Opening the palette clears every layer first; a layer with typed work asks, and if the user
  // goes back to it the palette does not open.
  function openPalette() {
    var returnFocus = palette ? palette.returnFocus : document.activeElement;
    if (!documentLoaded()) return false;
    var opened = false;
    clearLayers(function (cleared) {
      if (cleared) opened = showPalette(returnFocus);
    });
    return opened;
  }
  function showPalette(returnFocus) {
    if (!documentLoaded()) return false;
    var dialog = layerDialog('qv-palette', 'qvPaletteTitle');
    dialog.innerHTML =
      '<div class="qv-palette-panel">' +
        '<h2 id="qvPaletteTitle" class="qv-visually-hidden">' + esc(shown('Командная панель')) + '</h2>' +
        '<div class="qv-palette-search">' +
          '<span class="qv-palette-mark" aria-hidden="true">⌘</span>' +
          '<input type="text" class="qv-palette-input" autocomplete="off" spellcheck="false" role="combobox" aria-expanded="true" aria-autocomplete="list" aria-controls="qvPaletteList"' +
          ' placeholder="' + esc(shown('Введите команду…')) + '" aria-label="' + esc(shown('Поиск команды')) + '">' +
          '<kbd class="qv-palette-esc">Esc</kbd>' +
        '</div>' +
        '<ul id="qvPaletteList" class="qv-palette-list" role="listbox" aria-label="' + esc(shown('Список команд')) + '"></ul>' +
        '<p class="qv-palette-empty" role="status" hidden>' + esc(shown('Команда не найдена')) + '</p>' +
        '<div class="qv-palette-foot" aria-hidden="true">' +
          '<span><kbd>↑</kbd><kbd>↓</kbd> ' + esc(shown('выбор')) + '</span>' +
          '<span><kbd>Enter</kbd> ' + esc(shown('выполнить')) + '</span>' +
        '</div>' +
      '</div>';
    palette = {
      dialog: dialog,
      input: dialog.querySelector('.qv-palette-input'),
      list: dialog.querySelector('.qv-palette-list'),
      empty: dialog.querySelector('.qv-palette-empty'),
      matches: [],
      selected: 0,
      returnFocus: returnFocus,
      layer: { id: 'palette', element: dialog, close: function () { closePalette(); return true; } }
    };
    closeOnBackdrop(dialog, palette.layer);
    palette.input.addEventListener('input', function () { filterPalette(); });
    dialog.addEventListener('keydown', onPaletteKey);
    palette.list.addEventListener('click', function (event) {
      var row = event.target && event.target.closest ? event.target.closest('[data-command]') : null;
      if (row) runCommand(row.getAttribute('data-command'));
    });
    filterPalette();
    showLayer(dialog, palette.layer);
    palette.input.focus();
    return true;
  }
  function filterPalette() {
    if (!palette) return;
    palette.matches = matchCommands(palette.input.value);
    palette.selected = 0;
    drawPaletteRows();
  }
  function drawPaletteRows() {
    var p = palette;
    p.list.innerHTML = p.matches.map(function (c, index) {
      var on = index === p.selected;
      return '<li id="qvPaletteItem-' + esc(c.id) + '" class="qv-palette-item' + (on ? ' selected' : '') + '" role="option" aria-selected="' + on + '" data-command="' + esc(c.id) + '">' +
        '<span class="qv-palette-text"><b>' + esc(shown(c.title)) + '</b><small>' + esc(shown(c.hint)) + '</small></span>' +
        '<kbd class="qv-palette-combo">' + esc(bindings[c.id] || '') + '</kbd></li>';
    }).join('');
    var none = p.matches.length === 0;
    p.list.hidden = none;
    p.empty.hidden = !none;
    p.input.setAttribute('aria-expanded', String(!none));
    if (none) p.input.removeAttribute('aria-activedescendant');
    else {
      var current = p.matches[p.selected];
      p.input.setAttribute('aria-activedescendant', 'qvPaletteItem-' + current.id);
      var row = p.list.children[p.selected];
      if (row && typeof row.scrollIntoView === 'function') row.scrollIntoView({ block: 'nearest' });
    }
  }
  // On the whole palette, so the keys work wherever its focus went; Tab keeps the focus in the
  // search field, the palette's one control.
  function onPaletteKey(event) {
    if (!palette || event.isComposing) return;
    if (event.key === 'Tab') {
      event.preventDefault();
      palette.input.focus();
      return;
    }
    var count = palette.matches.length;
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      if (!count) return;
      var step = event.key === 'ArrowDown' ? 1 : -1;
      palette.selected = Math.min(count - 1, Math.max(0, palette.selected + step));
      drawPaletteRows();
    } else if (event.key === 'Enter' && !event.ctrlKey && !event.metaKey && !event.altKey && !event.shiftKey) {
      event.preventDefault();
      if (count) runCommand(palette.matches[palette.selected].id);
    }
  }
  function closePalette() {
    if (!palette) return false;
    var p = palette;
    palette = null;
    removeLayer(p.dialog, p.layer);
    restoreFocus(p.returnFocus);
    return true;
  }
  function runCommand(id) {
    closePalette();
    var command = null;
    for (var i = 0; i < COMMANDS.length; i++) if (COMMANDS[i].id === id) command = COMMANDS[i];
    if (command && command.run) { if (documentLoaded()) command.run(); return; }
    runAction(id);
  }

  function helpRowsHtml() {
    return ACTIONS.map(function (a) {
      var recording = help && help.recording === a.id;
      var combo = bindings[a.id];
      var text = recording ? shown(TEXT.recording) : combo || shown(TEXT.unassigned);
      return '<li class="qv-help-row" data-action="' + esc(a.id) + '">' +
        '<span id="qvHelpLabel-' + esc(a.id) + '" class="qv-help-label">' + esc(shown(a.label)) + '</span>' +
        '<button type="button" class="qv-help-combo' + (recording ? ' recording' : '') + (combo ? '' : ' unassigned') + '"' +
        ' data-hotkey-record="' + esc(a.id) + '" aria-describedby="qvHelpLabel-' + esc(a.id) + '" aria-pressed="' + !!recording + '">' +
        esc(text) + '</button></li>';
    }).join('');
  }
  function openHelp() {
    var returnFocus = help ? help.returnFocus : palette ? palette.returnFocus : document.activeElement;
    closePalette();
    closeHelp();
    if (!documentLoaded()) return false;
    var dialog = layerDialog('qv-help', 'qvHelpTitle');
    dialog.innerHTML =
      '<div class="qv-help-panel">' +
        '<div class="qv-help-head">' +
          '<div><small class="qv-help-kicker">' + esc(shown('Быстрое управление')) + '</small>' +
          '<h2 id="qvHelpTitle">' + esc(shown('Горячие клавиши')) + '</h2>' +
          '<p>' + esc(shown('Нажмите на сочетание, чтобы переназначить его.')) + '</p></div>' +
          '<button type="button" class="icon-btn qv-help-close" data-help-close aria-label="' + esc(shown('Закрыть')) + '">×</button>' +
        '</div>' +
        '<ul class="qv-help-list"></ul>' +
        '<div class="qv-help-message" role="status" aria-live="polite"></div>' +
        '<div class="qv-help-foot">' +
          '<button type="button" class="ghost" data-help-reset>' + esc(shown('Вернуть стандартные')) + '</button>' +
          '<button type="button" class="primary" data-help-done>' + esc(shown('Готово')) + '</button>' +
        '</div>' +
      '</div>';
    help = { dialog: dialog, recording: null, pending: null, message: '', returnFocus: returnFocus };
    // Escape while a binding is being recorded ends the recording and keeps the old binding.
    help.layer = { id: 'help', element: dialog, close: function (reason) {
      if (help && reason === 'escape' && (help.recording || help.pending)) {
        help.recording = null;
        help.pending = null;
        help.message = '';
        drawHelpRows();
        drawHelpMessage();
        return false;
      }
      closeHelp();
      return true;
    } };
    drawHelpRows();
    closeOnBackdrop(dialog, help.layer);
    dialog.addEventListener('click', onHelpClick);
    showLayer(dialog, help.layer);
    var first = dialog.querySelector('.qv-help-combo');
    if (first) first.focus();
    return true;
  }
  // The line under the list: a refusal, or the question before a combination changes hands.
  function drawHelpMessage() {
    if (!help) return;
    var box = help.dialog.querySelector('.qv-help-message');
    if (!box) return;
    var ask = help.pending;
    box.innerHTML = ask
      ? '<p>' + esc(shown(takenText(ask.combo, labelOf(ask.other)))) + '</p>' +
        '<div class="qv-help-ask"><button type="button" class="ghost" data-help-keep>' + esc(shown(TEXT.keep)) + '</button>' +
        '<button type="button" class="primary" data-help-move>' + esc(shown(TEXT.move)) + '</button></div>'
      : help.message ? '<p>' + esc(shown(help.message)) + '</p>' : '';
    box.classList.toggle('asking', !!ask);
    if (ask) { var move = box.querySelector('[data-help-move]'); if (move) move.focus(); }
  }
  function drawHelpRows() {
    if (!help) return;
    var list = help.dialog.querySelector('.qv-help-list');
    var focused = document.activeElement && list.contains(document.activeElement) ? document.activeElement.getAttribute('data-hotkey-record') : null;
    list.innerHTML = helpRowsHtml();
    if (focused) {
      var again = list.querySelector('[data-hotkey-record="' + focused + '"]');
      if (again) again.focus();
    }
  }
  function onHelpClick(event) {
    var target = event.target && event.target.closest ? event.target.closest('button') : null;
    if (!target || !help) return;
    if (target.hasAttribute('data-help-move') && help.pending) {
      var ask = help.pending;
      help.pending = null;
      assign(ask.action, ask.combo);
      drawHelpRows();
      drawHelpMessage();
      var moved = help.dialog.querySelector('[data-hotkey-record="' + ask.action + '"]');
      if (moved) moved.focus();
    } else if (target.hasAttribute('data-help-keep') && help.pending) {
      var kept = help.pending.action;
      help.pending = null;
      drawHelpMessage();
      var back = help.dialog.querySelector('[data-hotkey-record="' + kept + '"]');
      if (back) back.focus();
    } else if (target.hasAttribute('data-hotkey-record')) {
      help.recording = target.getAttribute('data-hotkey-record');
      help.pending = null;
      help.message = '';
      drawHelpRows();
      drawHelpMessage();
    } else if (target.hasAttribute('data-help-reset')) {
      resetBindings();
      var returnFocus = help.returnFocus;
      openHelp();
      if (help) help.returnFocus = returnFocus;
    } else if (target.hasAttribute('data-help-done') || target.hasAttribute('data-help-close')) {
      closeHelp();
    }
  }
  function closeHelp() {
    if (!help) return false;
    var h = help;
    help = null;
    removeLayer(h.dialog, h.layer);
    restoreFocus(h.returnFocus);
    return true;
  }
  // An editing or moving key alone (Shift does not count) would stop doing its own work.
  function editingKeyAlone(event, combo) {
    if (event.ctrlKey || event.metaKey || event.altKey) return false;
    return EDITING_KEYS.indexOf(combo.split('+').pop()) >= 0;
  }
  function record(event) {
    var combo = combinationOf(event);
    help.message = '';
    if (event.key === 'Escape') help.recording = null;
    else if (!combo) return; // a modifier alone: keep waiting
    else if (editingKeyAlone(event, combo)) {
      help.message = TEXT.editingKey; // still recording: another press may follow
      drawHelpMessage();
      return;
    } else {
      var action = help.recording;
      var other = actionFor(combo);
      help.recording = null;
      if (other && other !== action) help.pending = { action: action, combo: combo, other: other };
      else assign(action, combo);
    }
    drawHelpRows();
    drawHelpMessage();
  }

  // Every open layer, each through its own close path; done(false) when one stays.
  function clearLayers(done) {
    if (layers()) { layers().clear(done); return; }
    closePalette();
    closeHelp();
    done(true);
  }
  // The quick task dialog takes the shell dialog's place only once what it shows may go.
  function inShellDialog(open) {
    var owner = layers();
    var current = owner ? owner.find('modal') : null;
    if (!current) { open(); return; }
    owner.replace(current, function (gone) { if (gone) open(); });
  }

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
