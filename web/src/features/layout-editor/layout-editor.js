/* layout-editor.js — arranges Today's four cards: order, size, visibility and two neighbours joined
   into one card with tabs, chosen in a full-window editor with a live preview.

   What it adds: `window.openArrowLayoutEditorV122()` (the editor), the ghost button
   "⚙ Настроить экран" in the top bar of Today, and `window.quorvelLayoutEditorV122` (the layout
   rules: normalize, units, presets and the editing operations, which the editor and the tests use).
   The layout lives in `settings.arrowLayoutV122` of the state document (null means the balanced
   preset) and is saved with the reason "arrow-layout-v122".

   How it works: wraps `renderToday`: after the core has drawn and bound Today, the four cards are
   taken out of `#view .today-layout` and put back in layout order with a size class; a tab group
   becomes a new card whose panels hold the members' own cards, so their handlers keep working.
   The tab a user picks is remembered in memory by group id for the page's life, so a re-render
   (every tick) keeps it; it is never stored. Wraps `render` to drop the top-bar button outside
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

  /* ---- small helpers ---- */

  function isObject(value) { return value !== null && typeof value === 'object' && !Array.isArray(value); }
  function own(object, key) { return Object.prototype.hasOwnProperty.call(object, key); }
  function esc(value) { return escapeHtml(value); }
  function blockOf(id) { for (var i = 0; i < BLOCKS.length; i++) if (BLOCKS[i].id === id) return BLOCKS[i]; return null; }
  function presetOf(id) { for (var i = 0; i < PRESETS.length; i++) if (PRESETS[i].id === id) return PRESETS[i]; return null; }
  function isKnown(id) { return typeof id === 'string' && BLOCK_IDS.indexOf(id) >= 0; }
  function toast(message) { if (typeof showToast === 'function') showToast(message); }
  function documentLoaded() { return typeof state !== 'undefined' && isObject(state); }
  function currentView() { return typeof view === 'undefined' ? '' : view; }
  function storedLayout() {
    return documentLoaded() && isObject(state.settings) ? state.settings.arrowLayoutV122 : null;
  }
  // Known ids in first-seen order, each once.
  function knownIds(list) {
    var out = [];
    (Array.isArray(list) ? list : []).forEach(function (id) { if (isKnown(id) && out.indexOf(id) < 0) out.push(id); });
    return out;
  }

  /* ---- the layout rules ---- */

  function presetLayout(id) {
    var preset = presetOf(id) || PRESETS[0];
    var sizes = {};
    BLOCK_IDS.forEach(function (block) { sizes[block] = preset.sizes[block]; });
    return { order: preset.order.slice(), sizes: sizes, hidden: preset.hidden.slice(), groups: [] };
  }
  function defaultLayout() { return presetLayout('balanced'); }

  // Whatever is stored (null, a hand-edited or older document) becomes a complete, consistent
  // layout; only plain values are copied, so parsed keys never reach a prototype.
  function normalizeLayout(raw) {
    if (!isObject(raw)) return defaultLayout();
    var order = knownIds(raw.order);
    BLOCK_IDS.forEach(function (id) { if (order.indexOf(id) < 0) order.push(id); });
    var stored = isObject(raw.sizes) ? raw.sizes : {};
    var balanced = PRESETS[0].sizes;
    var sizes = {};
    BLOCK_IDS.forEach(function (id) {
      var size = own(stored, id) ? stored[id] : null;
      sizes[id] = SIZES.indexOf(size) >= 0 ? size : (balanced[id] || 'half');
    });
    var hidden = knownIds(raw.hidden);
    if (hidden.length === BLOCK_IDS.length) hidden.splice(hidden.indexOf('tasks'), 1);
    var taken = [];
    var groups = [];
    (Array.isArray(raw.groups) ? raw.groups : []).forEach(function (group, index) {
      if (!isObject(group)) return;
      var members = knownIds(group.members).filter(function (id) { return taken.indexOf(id) < 0; });
      if (members.length < 2) return;
      taken = taken.concat(members);
      var id = typeof group.id === 'string' && group.id.trim() ? group.id
        : typeof group.id === 'number' && isFinite(group.id) ? String(group.id) : 'tabs_' + index;
      groups.push({ id: id, members: members, active: members.indexOf(group.active) >= 0 ? group.active : members[0] });
    });
    return { order: order, sizes: sizes, hidden: hidden, groups: groups };
  }

  function copyLayout(layout) { return JSON.parse(JSON.stringify(layout)); }

  // The rows of the editor and the cards of Today: a group stands at the place of its first member.
  function unitsOf(layout) {
    var groupIndex = {};
    layout.groups.forEach(function (group, index) { group.members.forEach(function (id) { groupIndex[id] = index; }); });
    var units = [];
    layout.order.forEach(function (id) {
      if (!own(groupIndex, id)) {
        units.push({ key: id, kind: 'block', members: [id], size: layout.sizes[id], hidden: layout.hidden.indexOf(id) >= 0 });
        return;
      }
      var group = layout.groups[groupIndex[id]];
      if (group.members[0] !== id) return;
      units.push({
        key: id, kind: 'group', group: group, members: group.members.slice(), size: layout.sizes[id],
        hidden: group.members.every(function (m) { return layout.hidden.indexOf(m) >= 0; })
      });
    });
    return units;
  }
  function unitIndex(units, key) {
    for (var i = 0; i < units.length; i++) if (units[i].key === key) return i;
    return -1;
  }
  function groupIndexOf(layout, member) {
    for (var i = 0; i < layout.groups.length; i++) if (layout.groups[i].members.indexOf(member) >= 0) return i;
    return -1;
  }
  function placeOf(layout, id) { return layout.order.indexOf(id); }

  // Up: before the previous unit's first member; down: after the next unit's last member.
  function moveUnit(layout, key, direction) {
    var units = unitsOf(layout);
    var index = unitIndex(units, key);
    var other = units[index + (direction < 0 ? -1 : 1)];
    if (index < 0 || !other) return false;
    var moving = layout.order.filter(function (id) { return units[index].members.indexOf(id) >= 0; });
    layout.order = layout.order.filter(function (id) { return moving.indexOf(id) < 0; });
    var places = other.members.map(function (id) { return placeOf(layout, id); });
    var at = direction < 0 ? Math.min.apply(null, places) : Math.max.apply(null, places) + 1;
    Array.prototype.splice.apply(layout.order, [at, 0].concat(moving));
    return true;
  }

  function unitByKey(layout, key) {
    var units = unitsOf(layout);
    return units[unitIndex(units, key)] || null;
  }

  function stepSize(layout, key, direction) {
    var unit = unitByKey(layout, key);
    if (!unit) return false;
    var next = SIZES[(SIZES.indexOf(unit.size) + (direction < 0 ? SIZES.length - 1 : 1)) % SIZES.length];
    unit.members.forEach(function (id) { layout.sizes[id] = next; });
    return true;
  }

  function toggleVisibility(layout, key) {
    var unit = unitByKey(layout, key);
    if (!unit) return false;
    if (unit.hidden) {
      layout.hidden = layout.hidden.filter(function (id) { return unit.members.indexOf(id) < 0; });
    } else {
      unit.members.forEach(function (id) { if (layout.hidden.indexOf(id) < 0) layout.hidden.push(id); });
    }
    // The screen is never left empty: the task list comes back.
    if (layout.hidden.length === BLOCK_IDS.length) layout.hidden = layout.hidden.filter(function (id) { return id !== 'tasks'; });
    return true;
  }

  // Joins two single blocks whose units stand next to each other; the upper one is shown first.
  function joinBlocks(layout, first, second, now) {
    var units = unitsOf(layout);
    var a = unitIndex(units, first), b = unitIndex(units, second);
    if (a < 0 || b < 0 || units[a].kind !== 'block' || units[b].kind !== 'block' || Math.abs(a - b) !== 1) {
      return { ok: false, error: NOT_NEIGHBOURS };
    }
    var upper = units[Math.min(a, b)].key, lower = units[Math.max(a, b)].key;
    var group = { id: 'tabs_' + (now === undefined ? Date.now() : now), members: [upper, lower], active: upper };
    layout.groups.push(group);
    return { ok: true, group: group };
  }

  // Swaps a tab with its neighbour, and the two blocks' places with it, so the card stays put.
  function moveTab(layout, member, direction) {
    var gi = groupIndexOf(layout, member);
    if (gi < 0) return false;
    var members = layout.groups[gi].members;
    var i = members.indexOf(member), j = i + (direction < 0 ? -1 : 1);
    if (j < 0 || j >= members.length) return false;
    var other = members[j];
    members[i] = other;
    members[j] = member;
    var p = placeOf(layout, member), q = placeOf(layout, other);
    layout.order[p] = other;
    layout.order[q] = member;
    return true;
  }

  function splitGroup(layout, key) {
    var gi = groupIndexOf(layout, key);
    if (gi < 0) return false;
    layout.groups.splice(gi, 1);
    return true;
  }

  /* ---- Today: applying the stored layout ---- */

  // The tab a user picked, by group id, for the page's life (never stored).
  var chosenTabs = Object.create(null);
  var tabSeq = 0;

  function todayCards(box) {
    var pick = function (selector) { return box.querySelector(selector); };
    var progress = pick('.card.today-main-card');
    var tasks = pick('.card.today-tasks-card') || (function () {
      var stack = box.querySelector('.left-stack');
      var cards = stack ? Array.prototype.filter.call(stack.children, function (el) { return el.classList.contains('card') && el !== progress; }) : [];
      return cards[0] || null;
    })();
    return { progress: progress, tasks: tasks, focus: pick('.card.focus-card'), extras: pick('.card.extra-todos-card') };
  }

  function markSize(card, size) {
    SIZES.forEach(function (s) { card.classList.remove('arrow-size-' + s); });
    card.classList.add('arrow-size-' + size);
  }

  function selectedTab(group, visible) {
    var chosen = chosenTabs[group.id];
    if (chosen && visible.indexOf(chosen) >= 0) return chosen;
    return visible.indexOf(group.active) >= 0 ? group.active : visible[0];
  }

  function tabCard(unit, visible, cards) {
    var group = unit.group;
    var card = document.createElement('section');
    card.className = 'card arrow-tab-card-v122';
    card.setAttribute('data-arrow-group', group.id);
    markSize(card, unit.size);
    var strip = document.createElement('div');
    strip.className = 'arrow-tabs-v122';
    strip.setAttribute('role', 'tablist');
    strip.setAttribute('aria-label', 'Карточка с вкладками');
    card.appendChild(strip);
    var current = selectedTab(group, visible);
    visible.forEach(function (member) {
      tabSeq += 1;
      var tabId = 'arrowTabV122_' + tabSeq, panelId = 'arrowPanelV122_' + tabSeq;
      var selected = member === current;
      var tab = document.createElement('button');
      tab.type = 'button';
      tab.id = tabId;
      tab.className = 'arrow-tab-v122';
      tab.setAttribute('role', 'tab');
      tab.setAttribute('aria-selected', String(selected));
      tab.setAttribute('aria-controls', panelId);
      tab.setAttribute('tabindex', selected ? '0' : '-1');
      tab.setAttribute('data-arrow-tab', member);
      tab.textContent = blockOf(member).short;
      strip.appendChild(tab);
      var panel = document.createElement('div');
      panel.id = panelId;
      panel.className = 'arrow-tab-panel-v122';
      panel.setAttribute('role', 'tabpanel');
      panel.setAttribute('aria-labelledby', tabId);
      panel.setAttribute('data-arrow-panel', member);
      panel.hidden = !selected;
      panel.appendChild(cards[member]);
      card.appendChild(panel);
    });
    strip.addEventListener('click', function (event) {
      var tab = event.target.closest ? event.target.closest('[data-arrow-tab]') : null;
      if (tab) selectTab(card, tab.getAttribute('data-arrow-tab'), false);
    });
    strip.addEventListener('keydown', onTabKey);
    return card;
  }

  function selectTab(card, member, focus) {
    chosenTabs[card.getAttribute('data-arrow-group')] = member;
    Array.prototype.forEach.call(card.querySelectorAll('[data-arrow-tab]'), function (tab) {
      var on = tab.getAttribute('data-arrow-tab') === member;
      tab.setAttribute('aria-selected', String(on));
      tab.setAttribute('tabindex', on ? '0' : '-1');
      if (on && focus) tab.focus();
    });
    Array.prototype.forEach.call(card.querySelectorAll('[data-arrow-panel]'), function (panel) {
      if (panel.parentNode === card) panel.hidden = panel.getAttribute('data-arrow-panel') !== member;
    });
  }

  // Arrow keys, Home and End move between tabs, as in any tab strip.
  function onTabKey(event) {
    var tabs = Array.prototype.slice.call(event.currentTarget.querySelectorAll('[data-arrow-tab]'));
    var index = tabs.indexOf(document.activeElement);
    if (index < 0) return;
    var next = { ArrowLeft: index - 1, ArrowRight: index + 1, Home: 0, End: tabs.length - 1 }[event.key];
    if (next === undefined) return;
    event.preventDefault();
    var target = tabs[(next + tabs.length) % tabs.length];
    selectTab(event.currentTarget.parentNode, target.getAttribute('data-arrow-tab'), true);
  }

  function applyLayoutToToday() {
    var box = document.querySelector('#view .today-layout');
    if (!box || !documentLoaded()) return;
    var cards = todayCards(box);
    if (!BLOCK_IDS.some(function (id) { return cards[id]; })) return;
    var layout = normalizeLayout(storedLayout());
    var known = BLOCK_IDS.map(function (id) { return cards[id]; });
    // Anything else a later Today puts beside the cards is kept, after them.
    var others = [];
    Array.prototype.forEach.call(box.querySelectorAll(':scope > *, :scope > .left-stack > *, :scope > .right-stack > *'), function (el) {
      if (known.indexOf(el) >= 0 || el.classList.contains('left-stack') || el.classList.contains('right-stack')) return;
      if (known.some(function (card) { return card && el.contains(card); })) return;
      others.push(el);
    });
    box.classList.add(LIVE_CLASS);
    box.textContent = '';
    unitsOf(layout).forEach(function (unit) {
      if (unit.hidden) return;
      if (unit.kind === 'block') {
        var card = cards[unit.key];
        if (!card) return;
        markSize(card, unit.size);
        card.setAttribute('data-arrow-block', unit.key);
        box.appendChild(card);
        return;
      }
      var visible = unit.members.filter(function (id) { return cards[id] && layout.hidden.indexOf(id) < 0; });
      if (!visible.length) return;
      box.appendChild(tabCard(unit, visible, cards));
    });
    others.forEach(function (el) { box.appendChild(el); });
    ensureTopButton();
  }

  function ensureTopButton() {
    var slot = document.querySelector('.topbar .top-actions') || document.querySelector('.top-actions');
    if (!slot || slot.querySelector('[data-arrow-editor-open]')) return;
    var button = document.createElement('button');
    button.type = 'button';
    button.className = 'ghost arrow-open-editor-v122';
    button.setAttribute('data-arrow-editor-open', '');
    button.textContent = '⚙ Настроить экран';
    button.addEventListener('click', function () { openEditor(); });
    slot.appendChild(button);
  }
  function removeTopButton() {
    Array.prototype.forEach.call(document.querySelectorAll('[data-arrow-editor-open]'), function (el) { el.remove(); });
  }

  /* ---- the editor ---- */

  var editor = null;   // { layout, candidate, menuOpen, status, opener }

  function editorRoot() { return document.getElementById(EDITOR_ID); }

  function headerHtml() {
    return '<header class="arrow-editor-head-v122">' +
      '<button type="button" class="icon-btn arrow-editor-back-v122" data-editor-action="cancel" aria-label="Закрыть" title="Закрыть">←</button>' +
      '<div class="arrow-editor-titles-v122"><h2 id="arrowEditorTitleV122">Настройка экрана</h2><p class="muted">Порядок слева — результат справа</p></div>' +
      '<div class="arrow-editor-actions-v122">' +
      '<div class="arrow-preset-picker-v122">' +
      '<button type="button" class="ghost arrow-preset-button-v122" data-editor-action="presets" aria-expanded="false" aria-controls="arrowPresetMenuV122">' +
      '<span aria-hidden="true">✦</span><span class="arrow-preset-copy-v122"><b>Пресеты</b><small>Готовая раскладка</small></span></button>' +
      '<div class="arrow-preset-menu-v122" id="arrowPresetMenuV122" hidden>' +
      '<div class="arrow-preset-menu-head-v122"><b>Выберите раскладку</b><small>Применение сразу видно в предпросмотре</small></div>' +
      PRESETS.map(function (preset) {
        return '<button type="button" class="arrow-preset-item-v122" data-editor-action="preset" data-preset="' + escapeAttr(preset.id) + '">' +
          '<span class="arrow-preset-icon-v122" aria-hidden="true">' + esc(preset.icon) + '</span>' +
          '<span class="arrow-preset-text-v122"><b>' + esc(preset.label) + '</b><small>' + esc(preset.description) + '</small></span>' +
          '<span aria-hidden="true">→</span></button>';
      }).join('') +
      '</div></div>' +
      '<button type="button" class="ghost" data-editor-action="reset">Сбросить</button>' +
      '<button type="button" class="primary" data-editor-action="save">Сохранить</button>' +
      '</div></header>';
  }

  function shellHtml() {
    return headerHtml() +
      '<div class="arrow-editor-body-v122">' +
      '<section class="arrow-editor-panel-v122 arrow-editor-blocks-v122" aria-labelledby="arrowBlocksTitleV122">' +
      '<div class="arrow-panel-head-v122"><h3 id="arrowBlocksTitleV122">Блоки</h3><p class="muted">Порядок и размер</p></div>' +
      '<p class="arrow-editor-status-v122" role="status" aria-live="polite"></p>' +
      '<ol class="arrow-rows-v122" aria-label="Список блоков"></ol></section>' +
      '<section class="arrow-editor-panel-v122 arrow-editor-preview-v122" aria-labelledby="arrowPreviewTitleV122">' +
      '<div class="arrow-panel-head-v122"><span class="arrow-kicker-v122">Живой предпросмотр</span><h3 id="arrowPreviewTitleV122">Экран «Сегодня»</h3><p class="muted">Автоматическая сетка</p></div>' +
      '<div class="arrow-preview-grid-v122"></div>' +
      '<p class="muted arrow-preview-note-v122">На узком окне карточки автоматически выстроятся в одну колонку.</p>' +
      '</section></div>';
  }

  function button(action, label, options) {
    var o = options || {};
    var attrs = ' data-editor-action="' + action + '"' + (o.member ? ' data-member="' + escapeAttr(o.member) + '"' : '') +
      (o.aria ? ' aria-label="' + escapeAttr(o.aria) + '" title="' + escapeAttr(o.aria) + '"' : '') +
      (o.describedBy ? ' aria-describedby="' + o.describedBy + '"' : '') + (o.disabled ? ' disabled' : '');
    return '<button type="button" class="' + (o.className || 'ghost') + '"' + attrs + '>' + esc(label) + '</button>';
  }

  function sizeControlHtml(unit, titleId) {
    return '<div class="arrow-size-control-v122" role="group" aria-label="Размер">' +
      button('size-down', '−', { aria: 'Предыдущий размер', describedBy: titleId, className: 'ghost arrow-icon-button-v122' }) +
      '<span class="arrow-size-label-v122">' + esc(SIZE_LABELS[unit.size]) + '</span>' +
      button('size-up', '+', { aria: 'Следующий размер', describedBy: titleId, className: 'ghost arrow-icon-button-v122' }) + '</div>';
  }

  function moveButtonsHtml(index, count, titleId) {
    return button('up', '↑', { aria: 'Переместить выше', describedBy: titleId, disabled: index === 0, className: 'ghost arrow-icon-button-v122' }) +
      button('down', '↓', { aria: 'Переместить ниже', describedBy: titleId, disabled: index === count - 1, className: 'ghost arrow-icon-button-v122' });
  }

  function pairButtonHtml(units, index, titleId) {
    var unit = units[index];
    var candidate = editor.candidate;
    if (candidate === unit.key) return button('pair', 'Отмена', { describedBy: titleId });
    var c = unitIndex(units, candidate);
    if (c >= 0 && Math.abs(c - index) === 1) return button('join', 'Объединить', { className: 'primary', describedBy: titleId });
    return button('pair', 'Во вкладку', { describedBy: titleId });
  }

  function rowHtml(units, index) {
    var unit = units[index];
    var titleId = 'arrowRowTitleV122_' + unit.key;
    var head = '<span class="arrow-row-pos-v122">' + (index + 1) + '</span>';
    var visibility = button('visibility', unit.hidden ? 'Показать' : 'Скрыть', { describedBy: titleId });
    var controls = moveButtonsHtml(index, units.length, titleId) + sizeControlHtml(unit, titleId);
    if (unit.kind === 'block') {
      var block = blockOf(unit.key);
      var pairing = editor.candidate === unit.key;
      return '<li class="arrow-row-v122' + (unit.hidden ? ' is-hidden' : '') + (pairing ? ' is-candidate' : '') + '" data-unit="' + escapeAttr(unit.key) + '">' + head +
        '<span class="arrow-row-icon-v122" aria-hidden="true">' + esc(block.icon) + '</span>' +
        '<div class="arrow-row-copy-v122"><b id="' + titleId + '">' + esc(block.title) + '</b>' +
        '<small>' + (unit.hidden ? 'Скрыт на главном экране' : 'Показывается на главном экране') + '</small>' +
        (pairing ? '<small class="arrow-row-hint-v122">Выберите соседний блок для объединения.</small>' : '') + '</div>' +
        '<div class="arrow-row-controls-v122">' + controls + pairButtonHtml(units, index, titleId) + visibility + '</div></li>';
    }
    var shorts = unit.members.map(function (id) { return blockOf(id).short; });
    var tabs = unit.members.map(function (id, i) {
      var tabTitle = 'arrowTabTitleV122_' + id;
      return '<span class="arrow-tab-chip-v122"><span id="' + tabTitle + '">' + esc(blockOf(id).short) + '</span>' +
        button('tab-left', '‹', { member: id, aria: 'Сдвинуть вкладку влево', describedBy: tabTitle, disabled: i === 0, className: 'ghost arrow-icon-button-v122' }) +
        button('tab-right', '›', { member: id, aria: 'Сдвинуть вкладку вправо', describedBy: tabTitle, disabled: i === unit.members.length - 1, className: 'ghost arrow-icon-button-v122' }) +
        '</span>';
    }).join('');
    return '<li class="arrow-row-v122 arrow-row-group-v122' + (unit.hidden ? ' is-hidden' : '') + '" data-unit="' + escapeAttr(unit.key) + '">' + head +
      '<span class="arrow-row-icon-v122" aria-hidden="true">▤</span>' +
      '<div class="arrow-row-copy-v122"><b id="' + titleId + '">Вкладки</b><small>' + joinedHtml(shorts) + '</small>' +
      '<div class="arrow-tab-chips-v122">' + tabs + '</div></div>' +
      '<div class="arrow-row-controls-v122">' + controls + button('split', 'Разделить', { describedBy: titleId }) + visibility + '</div></li>';
  }

  // Each fixed text in its own element, so the translation finds it whole.
  function joinedHtml(texts) {
    return texts.map(function (text) { return '<span>' + esc(text) + '</span>'; }).join(' · ');
  }
  function sizeNoteHtml(unit) {
    return '<small>' + joinedHtml(unit.hidden ? [SIZE_LABELS[unit.size], 'Скрыт'] : [SIZE_LABELS[unit.size]]) + '</small>';
  }

  function previewHtml(units) {
    return units.map(function (unit) {
      var cls = 'arrow-mini-v122 arrow-mini-' + unit.size + '-v122' + (unit.hidden ? ' is-hidden' : '');
      if (unit.kind === 'block') {
        var block = blockOf(unit.key);
        return '<div class="' + cls + '"><span class="arrow-mini-icon-v122" aria-hidden="true">' + esc(block.icon) + '</span>' +
          '<b>' + esc(block.title) + '</b>' + sizeNoteHtml(unit) + '</div>';
      }
      return '<div class="' + cls + ' arrow-mini-group-v122"><div class="arrow-mini-tabs-v122">' +
        unit.members.map(function (id, i) { return '<span' + (i === 0 ? ' class="active"' : '') + '>' + esc(blockOf(id).short) + '</span>'; }).join('') +
        '</div><span class="arrow-mini-icon-v122" aria-hidden="true">▤</span><b>Карточка с вкладками</b>' +
        sizeNoteHtml(unit) + '</div>';
    }).join('');
  }

  function redraw() {
    var root = editorRoot();
    if (!root || !editor) return;
    var units = unitsOf(editor.layout);
    if (editor.candidate && !units.some(function (u) { return u.key === editor.candidate && u.kind === 'block'; })) editor.candidate = null;
    root.querySelector('.arrow-rows-v122').innerHTML = units.map(function (unit, index) { return rowHtml(units, index); }).join('');
    root.querySelector('.arrow-preview-grid-v122').innerHTML = previewHtml(units);
    root.querySelector('.arrow-editor-status-v122').textContent = editor.status;
    var menu = root.querySelector('.arrow-preset-menu-v122');
    menu.hidden = !editor.menuOpen;
    root.querySelector('[data-editor-action="presets"]').setAttribute('aria-expanded', String(editor.menuOpen));
  }

  // A redraw replaces the row buttons; the keyboard focus goes back to the same control.
  function refocus(action, key, member) {
    var root = editorRoot();
    if (!root) return;
    var scope = member ? root : root.querySelector('[data-unit="' + cssEscape(key) + '"]');
    if (!scope) return;
    var pick = function (name) {
      return scope.querySelector('[data-editor-action="' + name + '"]' + (member ? '[data-member="' + cssEscape(member) + '"]' : '') + ':not([disabled])');
    };
    var fallback = { up: 'down', down: 'up', 'tab-left': 'tab-right', 'tab-right': 'tab-left', join: 'split', pair: 'pair', split: 'visibility' };
    var target = pick(action) || (fallback[action] && pick(fallback[action])) || scope.querySelector('button:not([disabled])');
    if (target) target.focus();
  }
  function cssEscape(value) {
    return window.CSS && typeof window.CSS.escape === 'function' ? window.CSS.escape(value) : String(value).replace(/["\\]/g, '\\$&');
  }

  function onEditorClick(event) {
    if (!editor) return;
    var target = event.target.closest ? event.target.closest('[data-editor-action]') : null;
    var action = target ? target.getAttribute('data-editor-action') : '';
    if (editor.menuOpen && action !== 'presets' && action !== 'preset' && !(event.target.closest && event.target.closest('.arrow-preset-menu-v122'))) {
      editor.menuOpen = false;
      redraw();
    }
    if (!target || target.disabled) return;
    var row = target.closest('[data-unit]');
    var key = row ? row.getAttribute('data-unit') : '';
    var member = target.getAttribute('data-member') || '';
    runAction(action, key, member, target);
  }

  function runAction(action, key, member, target) {
    var layout = editor.layout;
    var hadFocus = target && document.activeElement === target;
    var changed = true;
    var focusKey = key;
    switch (action) {
      case 'cancel': closeEditor(); return;
      case 'save': saveEditor(); return;
      case 'presets': editor.menuOpen = !editor.menuOpen; redraw(); return;
      case 'preset': {
        var preset = presetOf(target.getAttribute('data-preset'));
        if (!preset) return;
        editor.layout = presetLayout(preset.id);
        editor.candidate = null;
        editor.menuOpen = false;
        editor.status = 'Применён пресет «' + preset.label + '»';
        redraw();
        var picker = editorRoot().querySelector('[data-editor-action="presets"]');
        if (picker && hadFocus) picker.focus();
        return;
      }
      case 'reset':
        editor.layout = defaultLayout();
        editor.candidate = null;
        editor.menuOpen = false;
        editor.status = STATUS_RESET;
        redraw();
        return;
      case 'up': changed = moveUnit(layout, key, -1); break;
      case 'down': changed = moveUnit(layout, key, 1); break;
      case 'size-up': changed = stepSize(layout, key, 1); break;
      case 'size-down': changed = stepSize(layout, key, -1); break;
      case 'visibility': changed = toggleVisibility(layout, key); break;
      case 'pair': editor.candidate = editor.candidate === key ? null : key; break;
      case 'join': {
        var result = joinBlocks(layout, member || editor.candidate, key);
        if (!result.ok) { toast(result.error); return; }
        editor.candidate = null;
        focusKey = result.group.members[0];
        break;
      }
      case 'tab-left': changed = moveTab(layout, member, -1); break;
      case 'tab-right': changed = moveTab(layout, member, 1); break;
      case 'split': changed = splitGroup(layout, key); break;
      default: return;
    }
    if (!changed) return;
    redraw();
    if (hadFocus) refocus(action, focusKey, member);
  }

  // Keeps Tab inside the editor while it covers the page.
  function onEditorKeydown(event) {
    if (event.key !== 'Tab') return;
    var root = editorRoot();
    var focusable = Array.prototype.filter.call(root.querySelectorAll('button, [href], input, select, textarea, [tabindex]:not([tabindex="-1"])'), function (el) {
      return !el.disabled && !el.closest('[hidden]');
    });
    if (!focusable.length) return;
    var first = focusable[0], last = focusable[focusable.length - 1];
    if (event.shiftKey && (document.activeElement === first || !root.contains(document.activeElement))) { event.preventDefault(); last.focus(); }
    else if (!event.shiftKey && (document.activeElement === last || !root.contains(document.activeElement))) { event.preventDefault(); first.focus(); }
  }

  // The editor as a layer of the shell's layer owner: Escape closes an open preset menu first,
  // then the editor (discarding, as its back arrow does); before another layer replaces it, a
  // changed working copy makes the owner ask.
  function editorLayer(root) {
    return {
      id: 'layout-editor',
      element: root,
      close: function (reason) {
        if (!editor) return true;
        if (reason === 'escape' && editor.menuOpen) {
          editor.menuOpen = false;
          redraw();
          var picker = editorRoot() && editorRoot().querySelector('[data-editor-action="presets"]');
          if (picker) picker.focus();
          return false;
        }
        closeEditor();
        return true;
      },
      unsaved: function () { return !!editor && JSON.stringify(editor.layout) !== editor.saved; }
    };
  }

  function openEditor() {
    var old = editorRoot();
    if (old) old.remove();
    var opener = editor && editor.opener;
    var layout = normalizeLayout(storedLayout());
    editor = {
      layout: layout,
      saved: JSON.stringify(layout),
      candidate: null,
      menuOpen: false,
      status: STATUS_UNSAVED,
      opener: opener || document.activeElement
    };
    var root = document.createElement('div');
    root.id = EDITOR_ID;
    root.className = 'arrow-editor-v122';
    root.setAttribute('role', 'dialog');
    root.setAttribute('aria-modal', 'true');
    root.setAttribute('aria-labelledby', 'arrowEditorTitleV122');
    root.innerHTML = shellHtml();
    root.addEventListener('click', onEditorClick);
    root.addEventListener('keydown', onEditorKeydown);
    document.body.appendChild(root);
    document.body.classList.add(BODY_OPEN_CLASS);
    editor.layer = editorLayer(root);
    if (window.quorvelLayers) window.quorvelLayers.push(editor.layer);
    redraw();
    var back = root.querySelector('[data-editor-action="cancel"]');
    if (back) back.focus();
  }

  function closeEditor() {
    var root = editorRoot();
    if (root) root.remove();
    document.body.classList.remove(BODY_OPEN_CLASS);
    if (editor && editor.layer && window.quorvelLayers) window.quorvelLayers.remove(editor.layer);
    var opener = editor && editor.opener;
    editor = null;
    if (opener && opener.isConnected && typeof opener.focus === 'function') opener.focus();
    else {
      var button = document.querySelector('[data-arrow-editor-open]');
      if (button) button.focus();
    }
  }

  function saveEditor() {
    if (!documentLoaded()) { toast('Не удалось сохранить раскладку'); return; }
    if (!isObject(state.settings)) state.settings = {};
    state.settings.arrowLayoutV122 = copyLayout(editor.layout);
    var save = typeof saveCriticalV499 === 'function' ? saveCriticalV499 : typeof saveImmediately === 'function' ? saveImmediately : null;
    if (save) {
      try { Promise.resolve(save(SAVE_REASON)).catch(function () { /* the save indicator reports it */ }); } catch (error) { /* the save indicator reports it */ }
    }
    closeEditor();
    if (typeof render === 'function') render();
    toast('Раскладка сохранена');
  }

  /* ---- wrapping the core ---- */

  function wrapCore() {
    var coreRenderToday = window.renderToday;
    if (typeof coreRenderToday === 'function') {
      window.renderToday = function () {
        var result = coreRenderToday.apply(this, arguments);
        try { applyLayoutToToday(); } catch (error) { reportLayoutError(error); }
        return result;
      };
    }
    var coreRender = window.render;
    if (typeof coreRender === 'function') {
      window.render = function () {
        var result = coreRender.apply(this, arguments);
        try { if (currentView() !== 'today') removeTopButton(); } catch (error) { reportLayoutError(error); }
        return result;
      };
    }
  }
  function reportLayoutError(error) {
    if (window.console && console.warn) console.warn('[quorvel] layout', error);
  }

  wrapCore();
  window.addEventListener('quorvel-document-replaced', function () {
    if (documentLoaded() && currentView() === 'today' && typeof render === 'function') render();
  });

  window.openArrowLayoutEditorV122 = openEditor;
  window.quorvelLayoutEditorV122 = {
    blocks: BLOCKS, sizes: SIZES, presets: PRESETS, english: { entries: ENGLISH, patterns: ENGLISH_PATTERNS },
    normalize: normalizeLayout, defaultLayout: defaultLayout, presetLayout: presetLayout, units: unitsOf,
    moveUnit: moveUnit, stepSize: stepSize, toggleVisibility: toggleVisibility,
    joinBlocks: joinBlocks, moveTab: moveTab, splitGroup: splitGroup,
    apply: applyLayoutToToday, open: openEditor, close: closeEditor,
    // The open editor's join, as its "Объединить" button runs it (refusals included).
    join: function (first, second) { if (editor) runAction('join', second, first, null); }
  };

  // The core may have drawn Today before this module loaded: draw once more with the layout.
  try { if (documentLoaded() && currentView() === 'today' && typeof render === 'function') render(); } catch (error) { reportLayoutError(error); }
})();
