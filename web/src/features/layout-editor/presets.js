/* layout-editor.js — arranges Today's four cards: order, size, visibility and two neighbours joined
   into one card with tabs, chosen in a full-window editor with a live preview.

   What it adds: `window.openArrowLayoutEditorV122()` (the editor), the ghost button
   "⚙ Настроить экран" in the top bar of Today, and `window.quorvelLayoutEditorV122` (the layout
   rules: normalize, units, presets and the editing operations, which the editor and the tests use).
   The layout lives in `settings.arrowLayoutV122` of the state document (null means the balanced
   preset) and is saved with the reason "arrow-layout-v122".

   How it works: an afterRender hook: after the core has drawn and bound Today, the four cards are
   taken out of `#view .today-layout` and put back in layout order with a size class; a tab group
   becomes a new card whose panels hold the members' own cards, so their handlers keep working.
   The tab a user picks is remembered in memory by group id for the page's life, so a re-render
   (every tick) keeps it; it is never stored. The same hook drops the top-bar button outside
   Today. The editor edits a normalized copy and writes it only on "Сохранить". A replaced
   document (`quorvel-document-replaced`) redraws Today from the new layout. Installed once
   (flag `__quorvelLayoutEditorV122`); a failure here leaves Today as the core drew it. */
(function () {
  'use strict';
  if (window.__quorvelLayoutEditorV122) return;
  window.__quorvelLayoutEditorV122 = true;

  var EDITOR_ID = 'arrowEditorV122';
  var BODY_OPEN_CLASS = 'arrow-editor-open-v122';
  var LIVE_CLASS = 'arrow-live-layout-v122';
  var SAVE_REASON = 'arrow-layout-v122';
  var NOT_NEIGHBOURS = 'Объединить можно только соседние блоки';
  var STATUS_UNSAVED = 'Изменения ещё не сохранены';
  var STATUS_RESET = 'Возвращена стандартная раскладка';

  var BLOCKS = [
    { id: 'progress', title: 'Сила дня', short: 'Сила дня', icon: '◔' },
    { id: 'tasks', title: 'Задачи на сегодня', short: 'Задачи', icon: '✓' },
    { id: 'focus', title: 'Фокус сейчас', short: 'Фокус', icon: '◎' },
    { id: 'extras', title: 'Дополнительные дела', short: 'Доп. дела', icon: '+' }
  ];
  var BLOCK_IDS = BLOCKS.map(function (b) { return b.id; });
  var SIZES = ['compact', 'half', 'wide', 'tall'];
  var SIZE_LABELS = { compact: 'Компактный', half: 'Половина', wide: 'Широкий', tall: 'Высокий' };
  var PRESETS = [
    { id: 'balanced', label: 'Сбалансированный', description: 'Все блоки, спокойная сетка 2+1+1', icon: '▦',
      order: ['progress', 'focus', 'tasks', 'extras'], sizes: { progress: 'half', focus: 'half', tasks: 'wide', extras: 'wide' }, hidden: [] },
    { id: 'focus', label: 'Только главное', description: 'Фокус и задачи без отвлечений', icon: '◎',
      order: ['focus', 'tasks', 'progress', 'extras'], sizes: { progress: 'compact', focus: 'wide', tasks: 'tall', extras: 'compact' }, hidden: ['progress', 'extras'] },
    { id: 'compact', label: 'Компактный обзор', description: 'Четыре небольших карточки', icon: '≋',
      order: ['progress', 'focus', 'tasks', 'extras'], sizes: { progress: 'compact', focus: 'compact', tasks: 'half', extras: 'half' }, hidden: [] }
  ];

  // English of every fixed text shown here; the localization module translates in place.
  var ENGLISH = {
    'Сила дня': 'Day strength', 'Задачи на сегодня': 'Today’s tasks', 'Задачи': 'Tasks',
    'Фокус сейчас': 'Focus now', 'Фокус': 'Focus', 'Дополнительные дела': 'Extra to-dos', 'Доп. дела': 'Extra to-dos',
    'Компактный': 'Compact', 'Половина': 'Half', 'Широкий': 'Wide', 'Высокий': 'Tall',
    'Сбалансированный': 'Balanced', 'Все блоки, спокойная сетка 2+1+1': 'All blocks, a calm 2+1+1 grid',
    'Только главное': 'Essentials only', 'Фокус и задачи без отвлечений': 'Focus and tasks, no distractions',
    'Компактный обзор': 'Compact overview', 'Четыре небольших карточки': 'Four small cards',
    '⚙ Настроить экран': '⚙ Customize screen', 'Настроить экран': 'Customize screen',
    'Настройка экрана': 'Screen layout', 'Порядок слева — результат справа': 'Order on the left, result on the right',
    'Закрыть': 'Close', 'Пресеты': 'Presets', 'Готовая раскладка': 'Ready-made layout',
    'Выберите раскладку': 'Choose a layout', 'Применение сразу видно в предпросмотре': 'The preview shows it at once',
    'Сбросить': 'Reset', 'Сохранить': 'Save', 'Блоки': 'Blocks', 'Порядок и размер': 'Order and size',
    'Изменения ещё не сохранены': 'Changes not saved yet', 'Возвращена стандартная раскладка': 'Standard layout restored',
    'Показывается на главном экране': 'Shown on the home screen', 'Скрыт на главном экране': 'Hidden on the home screen',
    'Переместить выше': 'Move up', 'Переместить ниже': 'Move down',
    'Предыдущий размер': 'Previous size', 'Следующий размер': 'Next size', 'Размер': 'Size',
    'Во вкладку': 'Into tabs', 'Отмена': 'Cancel', 'Объединить': 'Join',
    'Выберите соседний блок для объединения.': 'Choose a neighbouring block to join.',
    'Скрыть': 'Hide', 'Показать': 'Show', 'Вкладки': 'Tabs', 'Разделить': 'Split',
    'Сдвинуть вкладку влево': 'Move tab left', 'Сдвинуть вкладку вправо': 'Move tab right',
    'Живой предпросмотр': 'Live preview', 'Экран «Сегодня»': 'The Today screen', 'Автоматическая сетка': 'Automatic grid',
    'Карточка с вкладками': 'Card with tabs', 'Скрыт': 'Hidden',
    'На узком окне карточки автоматически выстроятся в одну колонку.': 'In a narrow window the cards line up in one column automatically.',
    'Объединить можно только соседние блоки': 'Only neighbouring blocks can be joined',
    'Раскладка сохранена': 'Layout saved', 'Не удалось сохранить раскладку': 'Could not save the layout',
    'Список блоков': 'Block list'
  };
  function englishPresetLabel(label) { return ENGLISH[label] || label; }
  var ENGLISH_PATTERNS = [[/^Применён пресет «(.+)»$/, function (match, label) { return 'Preset “' + englishPresetLabel(label) + '” applied'; }]];
  if (window.quorvelI18n && typeof window.quorvelI18n.extend === 'function') {
    try {
      window.quorvelI18n.extend({ entries: ENGLISH, patterns: ENGLISH_PATTERNS });
    } catch (error) { /* untranslated texts are still usable */ }
  }

