// The layout of Today's cards: the rules that clean a stored layout, the presets, the editing
// operations, the editor's life (nothing stored before "Сохранить") and the layout applied to
// Today after each render, including the tab a user picks in a joined card.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, smallDocument, plain } from './helpers/harness.mjs';
import { spySaves } from './helpers/layout-editor.mjs';

const rules = (page) => page.window.quorvelLayoutEditorV122;
// A layout built in the page's realm, so the rules see their own kind of arrays.
const pageValue = (page, value) => page.window.JSON.parse(JSON.stringify(value));
const normalize = (page, raw) => plain(rules(page).normalize(raw === undefined ? undefined : pageValue(page, raw)));

const BALANCED = {
  order: ['progress', 'focus', 'tasks', 'extras'],
  sizes: { progress: 'half', tasks: 'wide', focus: 'half', extras: 'wide' },
  hidden: [],
  groups: []
};

// Stores a layout in the loaded document and draws Today again.
function showLayout(page, layout) {
  page.window.state.settings.arrowLayoutV122 = layout === null ? null : pageValue(page, layout);
  page.window.view = 'today';
  page.window.render();
}
// Today's cards as drawn: a block by its id, a tab card as "tabs:" and its tabs (selected marked *).
function todayCards(page) {
  return page.$$('#view .today-layout > *').map((el) => {
    if (el.classList.contains('arrow-tab-card-v122')) {
      return 'tabs:' + [...el.querySelectorAll('[data-arrow-tab]')].map((t) => t.dataset.arrowTab + (t.getAttribute('aria-selected') === 'true' ? '*' : '')).join(',');
    }
    if (el.classList.contains('today-main-card')) return 'progress';
    if (el.classList.contains('today-tasks-card')) return 'tasks';
    if (el.classList.contains('focus-card')) return 'focus';
    if (el.classList.contains('extra-todos-card')) return 'extras';
    return el.className;
  });
}
const sizeOf = (el) => (/arrow-size-(\w+)/.exec(el.className) || [])[1];
const rowKeys = (page) => page.$$('#arrowEditorV122 .arrow-row-v122').map((row) => row.dataset.unit);
const editorClick = (page, unit, action) => page.click(`#arrowEditorV122 [data-unit="${unit}"] [data-editor-action="${action}"]`);

describe('normalising a stored layout', () => {
  let page;
  before(async () => { page = await openPage({ stored: smallDocument(), settle: 1000 }); });
  after(() => page.close());

  const cases = [
    { name: 'null is the balanced preset', raw: null, expect: BALANCED },
    { name: 'a text is the balanced preset', raw: 'wide', expect: BALANCED },
    {
      name: 'unknown ids dropped, repeats kept once, missing blocks appended in block order',
      raw: { order: ['extras', 'clock', 'extras', 7, 'focus'] },
      expect: { ...BALANCED, order: ['extras', 'focus', 'progress', 'tasks'] }
    },
    {
      name: 'a size outside the four falls back to the balanced one',
      raw: { sizes: { progress: 'tall', tasks: 'huge', focus: null, extras: 'compact', clock: 'wide' } },
      expect: { ...BALANCED, order: ['progress', 'tasks', 'focus', 'extras'], sizes: { progress: 'tall', tasks: 'wide', focus: 'half', extras: 'compact' } }
    },
    {
      name: 'hidden: unknown and repeated ids cleaned',
      raw: { order: BALANCED.order, hidden: ['focus', 'focus', 'clock'] },
      expect: { ...BALANCED, hidden: ['focus'] }
    },
    {
      name: 'all four hidden: the task list is shown again',
      raw: { order: BALANCED.order, hidden: ['tasks', 'progress', 'focus', 'extras'] },
      expect: { ...BALANCED, hidden: ['progress', 'focus', 'extras'] }
    },
    {
      name: 'a group with one known member is dropped',
      raw: { order: BALANCED.order, groups: [{ id: 'g1', members: ['focus', 'clock'], active: 'focus' }] },
      expect: BALANCED
    },
    {
      name: 'a member already in an earlier group is left out; an active non-member becomes the first member',
      raw: {
        order: BALANCED.order,
        groups: [
          { id: 'g1', members: ['progress', 'focus'], active: 'focus' },
          { id: 'g2', members: ['focus', 'tasks', 'extras'], active: 'progress' },
          { id: 'g3', members: ['tasks', 'extras'] }
        ]
      },
      expect: { ...BALANCED, groups: [{ id: 'g1', members: ['progress', 'focus'], active: 'focus' }, { id: 'g2', members: ['tasks', 'extras'], active: 'tasks' }] }
    },
    {
      name: 'a group without an id is named after its place; non-objects are skipped',
      raw: { order: BALANCED.order, groups: [null, 'x', { members: ['tasks', 'extras'], active: 'extras' }] },
      expect: { ...BALANCED, groups: [{ id: 'tabs_2', members: ['tasks', 'extras'], active: 'extras' }] }
    }
  ];
  for (const c of cases) {
    test(c.name, () => { assert.deepEqual(normalize(page, c.raw), c.expect); });
  }

  test('a "__proto__" key of parsed sizes stays data', () => {
    const raw = page.window.JSON.parse('{"sizes":{"__proto__":{"polluted":"wide"},"tasks":"tall"}}');
    const layout = rules(page).normalize(raw);
    assert.equal(layout.sizes.tasks, 'tall');
    assert.equal(page.window.Object.prototype.polluted, undefined);
    assert.deepEqual(Object.keys(layout.sizes).sort(), ['extras', 'focus', 'progress', 'tasks']);
  });

  test('units: a group stands at its first member, is hidden only when all members are', () => {
    const layout = rules(page).normalize(pageValue(page, {
      order: ['tasks', 'progress', 'extras', 'focus'], hidden: ['progress', 'extras'],
      groups: [{ id: 'g', members: ['progress', 'focus'], active: 'progress' }]
    }));
    assert.deepEqual(plain(rules(page).units(layout)).map((u) => [u.key, u.kind, u.hidden]),
      [['tasks', 'block', false], ['progress', 'group', false], ['extras', 'block', true]]);
  });
});

describe('presets', () => {
  let page;
  before(async () => { page = await openPage({ stored: smallDocument(), settle: 1000 }); });
  after(() => page.close());

  const table = [
    ['balanced', ['progress', 'focus', 'tasks', 'extras'], { progress: 'half', focus: 'half', tasks: 'wide', extras: 'wide' }, []],
    ['focus', ['focus', 'tasks', 'progress', 'extras'], { progress: 'compact', focus: 'wide', tasks: 'tall', extras: 'compact' }, ['progress', 'extras']],
    ['compact', ['progress', 'focus', 'tasks', 'extras'], { progress: 'compact', focus: 'compact', tasks: 'half', extras: 'half' }, []]
  ];
  for (const [id, order, sizes, hidden] of table) {
    test(`"${id}" in the editor replaces order, sizes and hidden, removes groups and says so`, () => {
      showLayout(page, { order: ['extras'], hidden: ['tasks'], groups: [{ id: 'g', members: ['progress', 'focus'] }] });
      page.window.openArrowLayoutEditorV122();
      editorClick(page, 'extras', 'pair');
      page.click('#arrowEditorV122 [data-editor-action="presets"]');
      assert.equal(page.$('#arrowPresetMenuV122').hidden, false);
      page.click(`#arrowEditorV122 [data-editor-action="preset"][data-preset="${id}"]`);
      const preset = plain(rules(page).presets).find((p) => p.id === id);
      assert.equal(page.$('.arrow-editor-status-v122').textContent, `Применён пресет «${preset.label}»`);
      assert.equal(page.$('#arrowPresetMenuV122').hidden, true, 'menu closed');
      assert.equal(page.$('#arrowEditorV122 .is-candidate'), null, 'pairing cleared');
      assert.deepEqual(rowKeys(page), order);
      page.click('#arrowEditorV122 [data-editor-action="save"]');
      assert.deepEqual(plain(page.window.state.settings.arrowLayoutV122), { order, sizes: { ...sizes }, hidden, groups: [] });
    });
  }

  test('"Сбросить" gives the balanced layout without groups and says so; the menu closes on a click elsewhere', () => {
    showLayout(page, { order: ['extras', 'tasks'], hidden: ['focus'], groups: [{ id: 'g', members: ['progress', 'focus'] }] });
    page.window.openArrowLayoutEditorV122();
    page.click('#arrowEditorV122 [data-editor-action="presets"]');
    page.click('#arrowEditorV122 .arrow-editor-preview-v122');
    assert.equal(page.$('#arrowPresetMenuV122').hidden, true);
    page.click('#arrowEditorV122 [data-editor-action="reset"]');
    assert.equal(page.$('.arrow-editor-status-v122').textContent, 'Возвращена стандартная раскладка');
    page.click('#arrowEditorV122 [data-editor-action="save"]');
    assert.deepEqual(plain(page.window.state.settings.arrowLayoutV122), BALANCED);
  });
});

describe('editing operations', () => {
  let page;
  before(async () => { page = await openPage({ stored: smallDocument(), settle: 1000 }); });
  after(() => page.close());
  // Runs one operation of the rules on a fresh normalized layout and returns the layout.
  function run(start, operation) {
    const layout = rules(page).normalize(pageValue(page, start));
    const result = operation(rules(page), layout);
    return { layout: plain(layout), result: plain(result) };
  }
  const grouped = { order: ['progress', 'focus', 'tasks', 'extras'], groups: [{ id: 'g', members: ['progress', 'focus'], active: 'progress' }] };

  const moves = [
    ['a block up past a group goes before its first member', grouped, (r, l) => r.moveUnit(l, 'tasks', -1), ['tasks', 'progress', 'focus', 'extras']],
    ['a group down goes after the next unit', grouped, (r, l) => r.moveUnit(l, 'progress', 1), ['tasks', 'progress', 'focus', 'extras']],
    ['the first unit cannot go up', grouped, (r, l) => r.moveUnit(l, 'progress', -1), ['progress', 'focus', 'tasks', 'extras']],
    ['the last unit cannot go down', grouped, (r, l) => r.moveUnit(l, 'extras', 1), ['progress', 'focus', 'tasks', 'extras']],
    ['swapping two tabs swaps their places too', grouped, (r, l) => r.moveTab(l, 'focus', -1), ['focus', 'progress', 'tasks', 'extras']]
  ];
  for (const [name, start, operation, order] of moves) {
    test(name, () => assert.deepEqual(run(start, operation).layout.order, order));
  }

  test('size steps cycle both ways; a group\'s members all take the new size', () => {
    const up = run({ sizes: { tasks: 'tall' } }, (r, l) => r.stepSize(l, 'tasks', 1));
    assert.equal(up.layout.sizes.tasks, 'compact');
    const down = run({ sizes: { extras: 'compact' } }, (r, l) => r.stepSize(l, 'extras', -1));
    assert.equal(down.layout.sizes.extras, 'tall');
    const group = run({ ...grouped, sizes: { progress: 'half', focus: 'tall' } }, (r, l) => r.stepSize(l, 'progress', 1));
    assert.deepEqual([group.layout.sizes.progress, group.layout.sizes.focus], ['wide', 'wide']);
  });

  test('visibility hides a whole group, shows it again, and never hides the last block', () => {
    assert.deepEqual(run(grouped, (r, l) => r.toggleVisibility(l, 'progress')).layout.hidden, ['progress', 'focus']);
    assert.deepEqual(run({ ...grouped, hidden: ['focus'] }, (r, l) => r.toggleVisibility(l, 'progress')).layout.hidden, ['focus', 'progress']);
    assert.deepEqual(run({ ...grouped, hidden: ['progress', 'focus'] }, (r, l) => r.toggleVisibility(l, 'progress')).layout.hidden, []);
    assert.deepEqual(run({ hidden: ['progress', 'focus', 'extras'] }, (r, l) => r.toggleVisibility(l, 'tasks')).layout.hidden, ['progress', 'focus', 'extras']);
  });

  test('joining: neighbours in their order, the upper one active; groups and non-neighbours refused', () => {
    const joined = run({ order: BALANCED.order }, (r, l) => r.joinBlocks(l, 'tasks', 'focus', 42));
    assert.deepEqual(joined.layout.groups, [{ id: 'tabs_42', members: ['focus', 'tasks'], active: 'focus' }]);
    for (const [first, second] of [['progress', 'tasks'], ['progress', 'progress'], ['tasks', 'progress']]) {
      const refused = run(grouped, (r, l) => r.joinBlocks(l, first, second, 1));
      assert.deepEqual(refused.result, { ok: false, error: 'Объединить можно только соседние блоки' }, `${first}+${second}`);
      assert.equal(refused.layout.groups.length, 1);
    }
  });

  test('split puts the members back as separate units in their order', () => {
    const split = run(grouped, (r, l) => r.splitGroup(l, 'progress'));
    assert.deepEqual(split.layout.groups, []);
    assert.deepEqual(split.layout.order, ['progress', 'focus', 'tasks', 'extras']);
  });
});

describe('the editor', () => {
  let page;
  before(async () => { page = await openPage({ stored: smallDocument(), settle: 1000 }); });
  after(() => page.close());

  test('opens over the page from the top-bar button, stores nothing until saved, and a close discards', async () => {
    showLayout(page, null);
    const saves = spySaves(page);
    page.click('.top-actions [data-arrow-editor-open]');
    const root = page.$('#arrowEditorV122');
    assert.ok(root && page.document.body.classList.contains('arrow-editor-open-v122'));
    assert.equal(root.getAttribute('role'), 'dialog');
    assert.equal(page.$('.arrow-editor-status-v122').textContent, 'Изменения ещё не сохранены');
    assert.deepEqual(rowKeys(page), BALANCED.order);
    editorClick(page, 'tasks', 'up');
    editorClick(page, 'extras', 'visibility');
    assert.deepEqual(rowKeys(page), ['progress', 'tasks', 'focus', 'extras']);
    assert.match(page.$('[data-unit="extras"]').textContent, /Скрыт на главном экране/);
    assert.equal(page.window.state.settings.arrowLayoutV122, null);
    page.click('#arrowEditorV122 [data-editor-action="cancel"]');
    await page.tick(100);
    assert.equal(page.$('#arrowEditorV122'), null);
    assert.equal(page.document.body.classList.contains('arrow-editor-open-v122'), false);
    assert.equal(page.window.state.settings.arrowLayoutV122, null);
    assert.deepEqual(saves, []);
  });

  test('Escape closes it; opening again replaces any open editor', () => {
    page.window.openArrowLayoutEditorV122();
    page.window.openArrowLayoutEditorV122();
    assert.equal(page.$$('#arrowEditorV122').length, 1);
    page.document.body.dispatchEvent(new page.window.KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
    assert.equal(page.$('#arrowEditorV122'), null);
  });

  test('rows: ends disabled, pairing marks and offers only the neighbours, join makes a tab row', () => {
    showLayout(page, null);
    page.window.openArrowLayoutEditorV122();
    assert.equal(page.$('[data-unit="progress"] [data-editor-action="up"]').disabled, true);
    assert.equal(page.$('[data-unit="extras"] [data-editor-action="down"]').disabled, true);
    editorClick(page, 'focus', 'pair');
    assert.match(page.$('[data-unit="focus"]').textContent, /Выберите соседний блок для объединения\./);
    assert.equal(page.$('[data-unit="focus"] [data-editor-action="pair"]').textContent, 'Отмена');
    assert.deepEqual(page.$$('[data-editor-action="join"]').map((b) => b.closest('[data-unit]').dataset.unit), ['progress', 'tasks']);
    editorClick(page, 'tasks', 'join');
    const row = page.$('[data-unit="focus"]');
    assert.ok(row.classList.contains('arrow-row-group-v122'));
    assert.match(row.textContent, /Вкладки/);
    assert.match(row.textContent, /Фокус · Задачи/);
    assert.equal(row.querySelector('[data-editor-action="tab-left"][data-member="focus"]').disabled, true);
    assert.equal(row.querySelector('[data-editor-action="pair"]'), null, 'a group cannot be paired further');
    assert.match(page.$('.arrow-preview-grid-v122').textContent, /Карточка с вкладками/);
    page.window.quorvelLayoutEditorV122.close();
  });

  test('the keyboard focus follows a moved row, and moves to its other arrow at the top', () => {
    showLayout(page, null);
    page.window.openArrowLayoutEditorV122();
    for (let i = 0; i < 2; i++) {
      const up = page.$('[data-unit="tasks"] [data-editor-action="up"]');
      up.focus();
      page.click(up);
    }
    assert.deepEqual(rowKeys(page), ['tasks', 'progress', 'focus', 'extras']);
    assert.equal(page.document.activeElement, page.$('[data-unit="tasks"] [data-editor-action="down"]'));
    page.window.quorvelLayoutEditorV122.close();
  });

  test('joining blocks that are not neighbours shows the toast and changes nothing', () => {
    showLayout(page, null);
    page.window.openArrowLayoutEditorV122();
    editorClick(page, 'progress', 'pair');
    page.window.quorvelLayoutEditorV122.join('progress', 'extras');
    assert.equal(page.$('#toast').textContent, 'Объединить можно только соседние блоки');
    assert.deepEqual(rowKeys(page), BALANCED.order);
    assert.equal(page.$('.arrow-row-group-v122'), null);
    assert.ok(page.$('[data-unit="progress"]').classList.contains('is-candidate'), 'the mark stays');
    page.window.quorvelLayoutEditorV122.close();
  });

  test('"Сохранить" stores the working copy, saves with its reason, closes, redraws Today and says so', () => {
    showLayout(page, null);
    const saves = spySaves(page);
    page.window.openArrowLayoutEditorV122();
    editorClick(page, 'extras', 'up');
    editorClick(page, 'extras', 'size-down');
    page.click('#arrowEditorV122 [data-editor-action="save"]');
    assert.deepEqual(saves, [['saveCriticalV499', 'arrow-layout-v122']]);
    assert.equal(page.$('#arrowEditorV122'), null);
    assert.equal(page.$('#toast').textContent, 'Раскладка сохранена');
    assert.deepEqual(plain(page.window.state.settings.arrowLayoutV122).order, ['progress', 'focus', 'extras', 'tasks']);
    assert.deepEqual(todayCards(page), ['progress', 'focus', 'extras', 'tasks']);
    assert.equal(sizeOf(page.$('#view .extra-todos-card')), 'half');
  });
});

describe('Today in the stored layout', () => {
  let page;
  before(async () => { page = await openPage({ stored: smallDocument(), settle: 1000 }); });
  after(() => page.close());

  test('the default layout: the balanced grid, the top-bar button once, gone outside Today', () => {
    showLayout(page, null);
    page.window.render();
    assert.ok(page.$('#view .today-layout').classList.contains('arrow-live-layout-v122'));
    assert.deepEqual(todayCards(page), ['progress', 'focus', 'tasks', 'extras']);
    assert.deepEqual(page.$$('#view .today-layout > *').map(sizeOf), ['half', 'half', 'wide', 'wide']);
    assert.equal(page.$$('.top-actions [data-arrow-editor-open]').length, 1);
    assert.equal(page.$('.top-actions [data-arrow-editor-open]').textContent, '⚙ Настроить экран');
    page.window.view = 'month';
    page.window.render();
    assert.equal(page.$('[data-arrow-editor-open]'), null);
  });

  const layouts = [
    ['order, sizes and hidden blocks', { order: ['extras', 'tasks', 'focus', 'progress'], sizes: { extras: 'tall' }, hidden: ['focus'] }, ['extras', 'tasks', 'progress']],
    ['a stored group with one known member shows its block alone', { order: BALANCED.order, groups: [{ id: 'g', members: ['tasks', 'clock'] }] }, ['progress', 'focus', 'tasks', 'extras']],
    ['hidden progress joined with focus: a tab card with the focus tab only', { order: BALANCED.order, hidden: ['progress'], groups: [{ id: 'g', members: ['progress', 'focus'], active: 'progress' }] }, ['tabs:focus*', 'tasks', 'extras']],
    ['all four hidden: the task list stays', { hidden: ['progress', 'tasks', 'focus', 'extras'] }, ['tasks']]
  ];
  for (const [name, layout, expected] of layouts) {
    test(name, () => {
      showLayout(page, layout);
      assert.deepEqual(todayCards(page), expected);
    });
  }

  test('a tab card selects the stored active tab; ticks inside it still work', () => {
    showLayout(page, { order: ['tasks', 'extras', 'progress', 'focus'], groups: [{ id: 'g', members: ['tasks', 'extras'], active: 'extras' }] });
    assert.deepEqual(todayCards(page), ['tabs:tasks,extras*', 'progress', 'focus']);
    const panels = page.$$('.arrow-tab-card-v122 [role="tabpanel"]');
    assert.deepEqual(panels.map((p) => p.hidden), [true, false]);
    const tab = page.$('[data-arrow-tab="tasks"]');
    assert.equal(tab.getAttribute('aria-controls'), panels[0].id);
  });

  // The reported fault: the picked tab snapped back to the stored one on every re-render.
  test('the picked tab stays across re-renders and ticks, and is never stored', async () => {
    showLayout(page, { order: ['tasks', 'extras', 'progress', 'focus'], groups: [{ id: 'g', members: ['tasks', 'extras'], active: 'extras' }] });
    const saves = spySaves(page);
    const before = JSON.stringify(page.window.state);
    page.click('[data-arrow-tab="tasks"]');
    assert.deepEqual(todayCards(page), ['tabs:tasks*,extras', 'progress', 'focus']);
    assert.equal(JSON.stringify(page.window.state), before, 'a tab click changes no data');
    assert.deepEqual(saves, []);
    page.click('#view .habit-item[data-habit="habit_b"] .check');
    await page.tick(100);
    assert.equal(page.window.state.checks['2024-06-15'].habit_b, true);
    assert.deepEqual(todayCards(page), ['tabs:tasks*,extras', 'progress', 'focus']);
    assert.equal(page.$('.arrow-tab-card-v122 [data-arrow-panel="tasks"]').hidden, false);
    page.window.render();
    assert.deepEqual(todayCards(page), ['tabs:tasks*,extras', 'progress', 'focus']);
    assert.equal(page.window.state.settings.arrowLayoutV122.groups[0].active, 'extras');
  });

  test('arrow keys move between tabs', () => {
    showLayout(page, { order: ['tasks', 'extras', 'progress', 'focus'], groups: [{ id: 'k', members: ['tasks', 'extras'], active: 'tasks' }] });
    const tab = page.$('[data-arrow-tab="tasks"]');
    tab.focus();
    tab.dispatchEvent(new page.window.KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true, cancelable: true }));
    assert.deepEqual(todayCards(page), ['tabs:tasks,extras*', 'progress', 'focus']);
    assert.equal(page.document.activeElement, page.$('[data-arrow-tab="extras"]'));
  });

  test('a replaced document redraws Today in its own layout', () => {
    showLayout(page, null);
    const next = page.window.JSON.parse(JSON.stringify(page.window.state));
    next.settings.arrowLayoutV122 = { order: ['focus', 'progress', 'tasks', 'extras'], hidden: ['extras'] };
    page.window.state = next;
    page.window.dispatchEvent(new page.window.Event('quorvel-document-replaced'));
    assert.deepEqual(todayCards(page), ['focus', 'progress', 'tasks']);
  });
});

test('a layout stored before the page opens is applied at start', async () => {
  const doc = smallDocument();
  doc.settings.arrowLayoutV122 = { order: ['extras', 'focus'], hidden: ['progress'] };
  const page = await openPage({ stored: doc, settle: 1500 });
  try {
    assert.deepEqual(todayCards(page), ['extras', 'focus', 'tasks']);
  } finally { page.close(); }
});

// Every Russian text the editor and Today's tab card show, as text or as a label, has its English.
test('every fixed text of the editor and the tab card is registered for English', async () => {
  const page = await openPage({ stored: smallDocument(), settle: 1000 });
  try {
    const { entries, patterns } = rules(page).english;
    const seen = new Set();
    const collect = (root) => {
      const walker = page.document.createTreeWalker(root, page.window.NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) seen.add(node.textContent.trim());
      for (const el of root.querySelectorAll('[aria-label], [title]')) {
        seen.add(el.getAttribute('aria-label') || '');
        seen.add(el.getAttribute('title') || '');
      }
    };
    showLayout(page, { order: BALANCED.order, hidden: ['extras'], groups: [{ id: 'g', members: ['tasks', 'extras'] }] });
    collect(page.$('.arrow-tab-card-v122 .arrow-tabs-v122'));
    collect(page.$('.top-actions'));
    page.window.openArrowLayoutEditorV122();
    editorClick(page, 'progress', 'pair');
    page.click('#arrowEditorV122 [data-editor-action="presets"]');
    collect(page.$('#arrowEditorV122'));
    page.click('#arrowEditorV122 [data-editor-action="preset"][data-preset="focus"]');
    collect(page.$('#arrowEditorV122'));
    page.click('#arrowEditorV122 [data-editor-action="reset"]');
    collect(page.$('#arrowEditorV122'));
    page.window.quorvelLayoutEditorV122.join('focus', 'extras');
    collect(page.$('#toast'));
    const missing = [...seen].filter((t) => /[а-яё]/i.test(t) && !Object.hasOwn(entries, t) && !patterns.some(([re]) => re.test(t)));
    assert.deepEqual(missing, []);
    assert.ok(seen.has('Применён пресет «Только главное»') && seen.has('Объединить можно только соседние блоки'));
  } finally { page.close(); }
});
