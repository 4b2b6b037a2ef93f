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

