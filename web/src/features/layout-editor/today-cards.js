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

