// Month view in the real page (jsdom): cell states and tooltips, day headers, the heat map,
// the group bars, and the click, right-click and keyboard handlers with what they store.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, smallDocument, plain, showMonthOf } from './helpers/harness.mjs';
import { declarationsOf, resolveToken } from './helpers/css-tokens.mjs';

// "Today" of the harness is 2024-06-15 (local noon).
function task(id, extra = {}) {
  return { id, title: 'Задача ' + id, category: 'Дом', weight: 1, color: 'default', startDate: '2024-06-01', createdAt: '2024-06-01T08:00:00.000Z', active: true, ...extra };
}

let page;
before(async () => { page = await openPage({ stored: smallDocument(), settle: 4000 }); });
after(() => page.close());

// Puts a document into the page and shows the Month view of its month.
const showMonth = (doc, month) => showMonthOf(page, doc, month);
const cell = (day, id) => page.$(`.matrix .cell[data-date="${day}"][data-habit="${id}"]`);
const head = (day) => page.$(`.matrix .day-head[data-date="${day}"]`);
const classesOf = (el) => [...el.classList].filter((c) => c !== 'cell').sort().join(' ');
function rightClick(el) {
  return el.dispatchEvent(new page.window.MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2 }));
}
function key(el, keyName, shiftKey = false) {
  const down = new page.window.KeyboardEvent('keydown', { key: keyName, shiftKey, bubbles: true, cancelable: true });
  el.dispatchEvent(down);
  el.dispatchEvent(new page.window.KeyboardEvent('keyup', { key: keyName, shiftKey, bubbles: true, cancelable: true }));
  return down.defaultPrevented;
}

describe('cells: states and tooltips', () => {
  const cases = [
    { name: 'ticked past day', doc: { habits: [task('a')], checks: { '2024-06-10': { a: true } } }, day: '2024-06-10',
      classes: 'done', text: '✓', tip: 'ЛКМ — отметить выполнение. ПКМ — отключить задачу только на этот день', pressed: 'false', td: '' },
    { name: 'open past day', doc: { habits: [task('a')] }, day: '2024-06-10',
      classes: '', text: '', tip: 'ЛКМ — отметить выполнение. ПКМ — отключить задачу только на этот день', pressed: 'false', td: '' },
    { name: 'today counts, not future', doc: { habits: [task('a')] }, day: '2024-06-15',
      classes: '', text: '', tip: 'ЛКМ — отметить выполнение. ПКМ — отключить задачу только на этот день', pressed: 'false', td: '' },
    { name: 'future day', doc: { habits: [task('a')] }, day: '2024-06-20',
      classes: 'future', text: '', tip: 'Будущий день. ПКМ — заранее отключить задачу только на эту дату', pressed: 'false', td: '' },
    { name: 'before the task start', doc: { habits: [task('a', { startDate: '2024-06-15' })] }, day: '2024-06-12',
      classes: 'blocked not-started', text: '', tip: 'Задача считается с 15.06.2024', pressed: 'false', td: '' },
    { name: 'before the task start but explicitly enabled', doc: { habits: [task('a', { startDate: '2024-06-15' })], enabledTaskDays: { '2024-06-12': ['a'] }, checks: { '2024-06-12': { a: true } } }, day: '2024-06-12',
      classes: 'done', text: '✓', tip: 'ЛКМ — отметить выполнение. ПКМ — отключить задачу только на этот день', pressed: 'false', td: '' },
    { name: 'switched off from a day on (tick kept, not shown)', doc: { habits: [task('a', { disabledFrom: '2024-06-08' })], checks: { '2024-06-11': { a: true } } }, day: '2024-06-11',
      classes: 'blocked not-started', text: '', tip: 'Задача отключена через раздел «Задачи» на эту дату', pressed: 'false', td: '' },
    { name: 'inside a closed switch-off period', doc: { habits: [task('a', { disabledPeriods: [{ from: '2024-06-04', to: '2024-06-06' }] })] }, day: '2024-06-06',
      classes: 'blocked not-started', text: '', tip: 'Задача отключена через раздел «Задачи» на эту дату', pressed: 'false', td: '' },
    { name: 'the day after a closed period', doc: { habits: [task('a', { disabledPeriods: [{ from: '2024-06-04', to: '2024-06-06' }] })] }, day: '2024-06-07',
      classes: '', text: '', tip: 'ЛКМ — отметить выполнение. ПКМ — отключить задачу только на этот день', pressed: 'false', td: '' },
    { name: 'explicitly disabled task-day (tick kept, not shown)', doc: { habits: [task('a')], disabledTaskDays: { '2024-06-05': ['a'] }, checks: { '2024-06-05': { a: true } } }, day: '2024-06-05',
      classes: 'blocked not-started task-date-disabled', text: '', tip: 'Задача отключена только на 05.06.2024. ПКМ — включить', pressed: 'true', td: 'task-date-disabled-column' },
    { name: 'explicitly disabled future task-day', doc: { habits: [task('a')], disabledTaskDays: { '2024-06-25': ['a'] } }, day: '2024-06-25',
      classes: 'blocked future not-started task-date-disabled', text: '', tip: 'Задача отключена только на 25.06.2024. ПКМ — включить', pressed: 'true', td: 'task-date-disabled-column' },
    { name: 'disabled whole day', doc: { habits: [task('a')], disabledDays: ['2024-06-03'], checks: { '2024-06-03': { a: true } } }, day: '2024-06-03',
      classes: 'blocked day-disabled not-started', text: '', tip: 'День отключён и не участвует в аналитике', pressed: 'false', td: 'day-disabled-column', ariaDisabled: 'true' },
    { name: 'disabled whole day over a disabled task-day', doc: { habits: [task('a')], disabledDays: ['2024-06-03'], disabledTaskDays: { '2024-06-03': ['a'] } }, day: '2024-06-03',
      classes: 'blocked day-disabled not-started', text: '', tip: 'День отключён и не участвует в аналитике', pressed: 'true', td: 'day-disabled-column', ariaDisabled: 'true' }
  ];
  for (const c of cases) {
    test(c.name, () => {
      showMonth(c.doc);
      const el = cell(c.day, 'a');
      assert.ok(el, 'the cell is drawn');
      assert.equal(classesOf(el), c.classes);
      assert.equal(el.textContent, c.text);
      assert.equal(el.title, c.tip);
      assert.equal(el.getAttribute('aria-pressed'), c.pressed);
      assert.equal(el.getAttribute('aria-disabled'), c.ariaDisabled ?? null);
      assert.equal(el.parentElement.className, c.td);
      assert.match(el.getAttribute('style'), /--task-color:#78977d/);
    });
  }

  test('matrixCell by itself: a disabled whole day and a day before the tracker start', () => {
    const w = showMonth({ habits: [task('a', { startDate: '2024-05-01' })], disabledDays: ['2024-06-03'] });
    const t = w.state.habits[0];
    const holder = page.document.createElement('tr');
    holder.innerHTML = w.matrixCell(t, 2024, 6, 3) + w.matrixCell(t, 2024, 5, 30);
    const [dayOff, early] = holder.querySelectorAll('.cell');
    assert.equal(dayOff.title, 'Весь день отключён. ПКМ по заголовку даты — включить день');
    assert.equal(early.title, 'Дата раньше начала ведения трекера');
    assert.ok(early.classList.contains('blocked'));
  });

  test('task titles and ids are escaped in the row head and the cell attributes', () => {
    showMonth({ habits: [task('x"><img src=y>', { title: '<b>жирный</b> & "кавычки"', category: 'Дом <i>' })] });
    const row = page.$('.matrix tbody tr');
    assert.equal(row.querySelector('th b').textContent, '<b>жирный</b> & "кавычки"');
    assert.equal(row.querySelector('th small').textContent, 'Дом <i> • вес 1');
    assert.equal(page.$$('.matrix img').length, 0);
    assert.equal(row.querySelector('.cell').dataset.habit, 'x"><img src=y>');
  });
});

describe('layout: headers, rows, month paging and empty states', () => {
  test('day headers carry the date, the weekday, their state and tooltips', () => {
    showMonth({ habits: [task('a')], disabledDays: ['2024-06-04', '2024-06-20'] });
    const h = head('2024-06-15');
    assert.equal(h.querySelector('b').textContent, '15');
    assert.equal(h.querySelector('small').textContent, 'Сб');
    assert.equal(h.getAttribute('role'), 'button');
    assert.equal(h.getAttribute('tabindex'), '0');
    const rows = [
      ['2024-06-15', 'day-head today', 'false', 'ПКМ — отключить день и исключить его из аналитики'],
      ['2024-06-16', 'day-head future', 'false', 'ПКМ — отключить день и исключить его из аналитики'],
      ['2024-06-04', 'day-head day-disabled', 'true', 'День отключён. ПКМ — включить'],
      ['2024-06-20', 'day-head future day-disabled', 'true', 'День отключён. ПКМ — включить']
    ];
    for (const [day, cls, pressed, tip] of rows) {
      assert.equal(head(day).className, cls, day);
      assert.equal(head(day).getAttribute('aria-pressed'), pressed, day);
      assert.equal(head(day).title, tip, day);
    }
    assert.equal(page.$('.month-main-card h2').textContent, 'Июнь 2024 г.');
    assert.equal(page.$('.matrix thead th').textContent, 'Задача');
  });

  test('rows: counted tasks in document order with group and weight; switched-off tasks stay, extra-group and inactive ones do not', () => {
    showMonth({ habits: [
      task('b', { title: 'Второй', category: 'Тело', weight: 4 }), task('a', { title: 'Первый', category: 'Утро', weight: 2 }),
      task('off', { title: 'Пауза', disabledFrom: '2024-06-10' }), task('x', { title: 'Доп', category: 'доп' }), task('old', { title: 'Старая', active: false })
    ] });
    assert.deepEqual(page.$$('.matrix tbody th b').map((b) => b.textContent), ['Второй', 'Первый', 'Пауза']);
    assert.equal(page.$('.matrix tbody th small').textContent, 'Тело • вес 4');
    assert.equal(page.$$('.matrix thead .day-head').length, 30);
    assert.deepEqual(page.$$('.filterbar [data-cat]').map((b) => b.dataset.cat), ['Все', 'Тело', 'Утро', 'Дом'], 'groups in the group order');
    const overlay = page.$('.matrix-wrap > .month-task-overlay-v145');
    assert.ok(overlay && overlay === page.$('.matrix-wrap').firstElementChild, 'the frozen column comes first in the wrap');
    assert.equal(overlay.getAttribute('aria-hidden'), 'true');
    assert.deepEqual([...overlay.children].map((c) => c.className), ['month-task-overlay-head-v145', 'month-task-overlay-row-v145', 'month-task-overlay-row-v145', 'month-task-overlay-row-v145']);
    assert.equal(overlay.children[2].querySelector('b').textContent, 'Первый');
    assert.equal(overlay.children[2].style.getPropertyValue('--task-color'), '#78977d');
  });

  test('a tracker start on the 10th: days 10 to 30, no way back, shiftMonth(−1) stays', () => {
    const w = showMonth({ settings: { startDate: '2024-06-10' }, habits: [task('a', { startDate: '2024-06-10' })] });
    const days = page.$$('.matrix thead .day-head').map((h) => h.dataset.date);
    assert.equal(days[0], '2024-06-10');
    assert.equal(days.length, 21);
    assert.equal(page.$$('.heatmap .heat-cell').length, 21);
    assert.equal(page.$('#prevMonth').disabled, true);
    w.shiftMonth(-1);
    assert.equal(w.state.currentMonth, '2024-06');
    page.click('#prevMonth');
    assert.equal(w.state.currentMonth, '2024-06');
  });

  test('paging forward into the next year: every cell is future and a click ticks nothing', () => {
    const w = showMonth({ habits: [task('a')] }, '2024-12');
    page.click('#nextMonth');
    assert.equal(w.state.currentMonth, '2025-01');
    assert.equal(page.$('.month-main-card h2').textContent, 'Январь 2025 г.');
    assert.equal(page.$('#prevMonth').disabled, false);
    const cells = page.$$('.matrix .cell');
    assert.equal(cells.length, 31);
    assert.ok(cells.every((c) => c.classList.contains('future')));
    page.click(cells[0]);
    assert.deepEqual(plain(w.state.checks), {});
    page.click('#prevMonth');
    page.click('#prevMonth');
    assert.equal(w.state.currentMonth, '2024-11');
  });

  test('the group filter shows one group; a deleted group falls back to "Все"', () => {
    const w = showMonth({ habits: [task('a', { category: 'Утро' }), task('b', { category: 'Тело' }), task('c', { category: 'Тело' })] });
    page.click(page.$('.filterbar [data-cat="Тело"]'));
    assert.equal(w.categoryFilter, 'Тело');
    assert.deepEqual(page.$$('.matrix tbody tr').map((r) => r.querySelector('.cell').dataset.habit), ['b', 'c']);
    assert.ok(page.$('.filterbar [data-cat="Тело"]').classList.contains('active'));
    assert.equal(page.$('.filterbar [data-cat="Тело"]').getAttribute('aria-pressed'), 'true');
    // The group disappears the way deleting it does: its tasks move and the name leaves the order.
    w.state.habits.forEach((h) => { if (h.category === 'Тело') h.category = 'Другое'; });
    w.state.settings.groupOrder = w.state.settings.groupOrder.filter((g) => g !== 'Тело');
    w.render();
    assert.equal(w.categoryFilter, 'Все');
    assert.equal(page.$$('.matrix tbody tr').length, 3);
  });

  const empties = [
    { name: 'no tasks at all', doc: { habits: [] }, title: 'Месяц готов к вашим задачам', button: 'Добавить задачу' },
    { name: 'only uncounted tasks', doc: { habits: [task('a', { active: false }), task('x', { category: 'доп' })] }, title: 'Все задачи выключены', button: 'Настроить задачи' },
    { name: 'a group without counted tasks', doc: { habits: [task('a'), task('z', { category: 'Спорт', active: false })] }, filter: 'Спорт', title: 'В этой группе нет задач', button: 'Настроить задачи' }
  ];
  for (const c of empties) {
    test('empty state: ' + c.name, () => {
      const w = showMonth(c.doc);
      if (c.filter) { w.categoryFilter = c.filter; w.render(); }
      assert.equal(page.$('.month-main-card .guided-empty-v154 h3').textContent, c.title);
      assert.equal(page.$('.month-main-card [data-empty-action="tasks"]').textContent, c.button);
      assert.equal(page.$('.guided-empty-icon-v154').textContent, '🗓️');
      assert.equal(page.$('.matrix'), null);
      assert.equal(page.$('.month-summary-v154'), null, 'no summary without a matrix');
      assert.equal(page.$('.month-scroll-help'), null);
    });
  }
});

describe('redraws of the same month', () => {
  test('keep the table and leave it as a fresh drawing would', () => {
    const w = showMonth({ habits: [task('a'), task('b', { startDate: '2024-06-05', disabledFrom: '2024-06-13' })], disabledDays: ['2024-06-04'] });
    const table = page.$('.matrix');
    w.setCheck('2024-06-10', 'a', true);
    w.setCheck('2024-06-04', 'a', true);
    w.toggleTaskDay('b', '2024-06-12');
    w.toggleTaskDay('b', '2024-06-02');
    w.toggleDayDisabled('2024-06-03');
    w.toggleDayDisabled('2024-06-04');
    w.render();
    assert.equal(page.$('.matrix'), table, 'the same table element');
    const refreshed = page.$('.matrix').outerHTML;
    page.$('.matrix-wrap').dataset.qvMatrix = '';
    w.render();
    assert.notEqual(page.$('.matrix'), table, 'a changed signature draws anew');
    assert.equal(page.$('.matrix').outerHTML, refreshed);
  });

  test('a renamed task, another filter or another month draws the table anew', () => {
    const w = showMonth({ habits: [task('a', { category: 'Утро' }), task('b', { category: 'Тело' })] });
    const changes = [
      () => { w.state.habits[0].title = 'Новое имя'; },
      () => { w.categoryFilter = 'Тело'; },
      () => { w.state.currentMonth = '2024-07'; }
    ];
    for (const change of changes) {
      const table = page.$('.matrix');
      change();
      w.render();
      assert.notEqual(page.$('.matrix'), table);
    }
    w.categoryFilter = 'Все';
  });
});

describe('many tasks: the rows below the window follow the first frame', () => {
  const many = () => ({ habits: Array.from({ length: 40 }, (_, i) => task('t' + i)), checks: { '2024-06-10': { t0: true, t39: true } } });
  const rowCount = () => page.$$('.matrix tbody tr').length;
  // The frame callback is jsdom's own; the timer it sets runs on the page's clock.
  const settle = async () => { await new Promise((resolve) => setTimeout(resolve, 50)); await page.tick(1); };
  // jsdom lays nothing out; rows that reach far below the window make the first step stop short.
  function tallRows(w) {
    const proto = w.HTMLElement.prototype;
    const original = proto.getBoundingClientRect;
    proto.getBoundingClientRect = function () { return { top: 0, left: 0, right: 40, bottom: 5000, width: 40, height: 40, x: 0, y: 0 }; };
    page.$('#view').innerHTML = ''; // no kept matrix from an earlier test
    return () => { proto.getBoundingClientRect = original; };
  }

  test('the first step fills the window, the rest arrives as a fresh drawing would show it', async () => {
    const w = page.window;
    const restore = tallRows(w);
    try {
      showMonth(many());
      const first = rowCount();
      assert.ok(first >= 8 && first < 40, `first step drew ${first} rows`);
      assert.equal(page.$('.matrix-wrap').dataset.qvPendingRows, String(first));
      assert.equal(page.$$('.month-task-overlay-v145 > div').length, first + 1);
      // A tick before the rest arrives redraws the kept rows only.
      const table = page.$('.matrix');
      cell('2024-06-11', 't1').click();
      assert.equal(page.$('.matrix'), table);
      await settle();
      assert.equal(rowCount(), 40);
      assert.equal(page.$('.matrix-wrap').dataset.qvPendingRows, undefined);
      assert.equal(page.$$('.month-task-overlay-v145 > div').length, 41);
      assert.equal(cell('2024-06-10', 't39').textContent, '✓');
      assert.equal(w.isDone('2024-06-11', 't1'), true);
      const completed = page.$('.matrix').outerHTML;
      restore();
      page.$('.matrix-wrap').dataset.qvMatrix = '';
      w.render();
      assert.equal(rowCount(), 40, 'rows ending inside the window: everything at once');
      assert.equal(page.$('.matrix').outerHTML, completed);
    } finally {
      restore();
    }
  });

  test('a change of the rows before the rest arrives draws the matrix anew', async () => {
    const w = page.window;
    const restore = tallRows(w);
    try {
      showMonth(many());
      w.state.habits[35].title = 'Переименована';
      await settle();
      restore();
      await settle();
      assert.equal(rowCount(), 40);
      assert.match(page.$$('.matrix tbody tr')[35].textContent, /Переименована/);
      assert.equal(page.$('.matrix-wrap').dataset.qvPendingRows, undefined);
    } finally {
      restore();
    }
  });
});

describe('heat map, legends and group percentages', () => {
  test('heat level classes at the band edges', () => {
    const w = page.window;
    const cases = [[100, false, 'lv5'], [99.6, false, 'lv5'], [99.4, false, 'lv4'], [80, false, 'lv4'], [79, false, 'lv3'], [60, false, 'lv3'],
      [59, false, 'lv2'], [40, false, 'lv2'], [39, false, 'lv1'], [20, false, 'lv1'], [19, false, 'lv0'], [-5, false, 'lv0'], ['x', false, 'lv0'], [100, true, 'future']];
    for (const [p, future, cls] of cases) assert.equal(w.heatLevelClass(p, future), cls, `${p} ${future}`);
  });

  // The colours come from the cell's class through the style sheet's level tokens; no colour is
  // written into the markup.
  test('heat cells: level colours, disabled and future days, today', () => {
    const w = showMonth({ habits: [task('a', { weight: 3 }), task('b', { weight: 1 })], checks: { '2024-06-02': { a: true }, '2024-06-15': { a: true, b: true } }, disabledDays: ['2024-06-05', '2024-06-22'] });
    const cellOf = (d) => page.$(`.heatmap .heat-cell[data-date="${d}"]`);
    const rows = [
      ['2024-06-02', 'heat-cell lv3', '#6f9278', '#1f2923', '02.06.2024: 75% • Хороший темп'],
      ['2024-06-03', 'heat-cell lv0', '#737970', '#fffdf8', '03.06.2024: 0% • Ещё не начато'],
      ['2024-06-05', 'heat-cell day-disabled', '#d9d1c6', '#7c7166', '05.06.2024: день отключён, не считается'],
      ['2024-06-15', 'heat-cell lv5 today', '#3f7658', '#fffdf8', '15.06.2024: 100% • День завершён'],
      ['2024-06-16', 'heat-cell future', '#eee7dc', '#857767', '16.06.2024: будущий день, не считается'],
      ['2024-06-22', 'heat-cell day-disabled', '#d9d1c6', '#7c7166', '22.06.2024: день отключён, не считается']
    ];
    const sheet = 'styles/views/month-analytics-v125.css';
    for (const [day, cls, color, text, tip] of rows) {
      const el = cellOf(day);
      assert.equal(el.className, cls, day);
      assert.equal(el.getAttribute('style'), null, day);
      const mapped = declarationsOf(sheet, '.heat-cell.' + cls.split(' ')[1]);
      assert.equal(resolveToken(mapped.get('--heat-color')), color, day);
      assert.equal(resolveToken(mapped.get('--heat-text')), text, day);
      assert.equal(el.title, tip, day);
      assert.equal(el.querySelector('span').textContent, String(Number(day.slice(8))));
    }
    assert.ok(page.$('.month-summary-v154 .heatmap.heatmap-v483'));
    const now = new w.Date();
    assert.equal(w.currentHeatmap(), w.heatmap(now.getFullYear(), now.getMonth() + 1));
  });

  test('legends: six samples, with and without the percent sign', () => {
    const w = page.window;
    const box = page.document.createElement('div');
    box.innerHTML = w.heatmapLegend() + w.compactLegend();
    assert.deepEqual([...box.querySelectorAll('.heat-help > .heat-legend > span')].map((s) => s.textContent), ['0–19%', '20–39%', '40–59%', '60–79%', '80–99%', '100%']);
    assert.deepEqual([...box.querySelectorAll('.compact-legend > span')].map((s) => s.textContent), ['0–19', '20–39', '40–59', '60–79', '80–99', '100']);
    assert.deepEqual([...box.querySelectorAll('.compact-legend i')].map((i) => i.className), ['heat-sample lv0', 'heat-sample lv1', 'heat-sample lv2', 'heat-sample lv3', 'heat-sample lv4', 'heat-sample lv5']);
  });

  // Each case: the document, the days, and the expected [group, percent] rows.
  const bars = [
    { name: 'weights count; halves round up', doc: { habits: [task('a', { category: 'Тело', weight: 1 }), task('b', { category: 'Тело', weight: 1 })], checks: { '2024-06-01': { a: true }, '2024-06-02': { a: true, b: true }, '2024-06-03': { a: true }, '2024-06-04': {} } },
      days: ['2024-06-01', '2024-06-02', '2024-06-03', '2024-06-04'], rows: [['Тело', 50]] },
    { name: 'heavier tasks weigh more', doc: { habits: [task('a', { category: 'Тело', weight: 5 }), task('b', { category: 'Тело', weight: 2 }), task('c', { category: 'Тело', weight: 1 })], checks: { '2024-06-01': { a: true } } },
      days: ['2024-06-01'], rows: [['Тело', 63]] },
    { name: 'groups in the order they first occur among the tasks', doc: { habits: [task('a', { category: 'Утро' }), task('b', { category: '2024' }), task('c', { category: 'Утро' })], checks: { '2024-06-01': { a: true, b: true } } },
      days: ['2024-06-01'], rows: [['Утро', 50], ['2024', 100]] },
    { name: 'disabled whole days are left out', doc: { habits: [task('a')], checks: { '2024-06-01': { a: true } }, disabledDays: ['2024-06-02'] },
      days: ['2024-06-01', '2024-06-02'], rows: [['Дом', 100]] },
    { name: 'a group whose tasks were all switched off is left out', doc: { habits: [task('a', { category: 'Утро' }), task('b', { category: 'Тело', disabledPeriods: [{ from: '2024-06-01', to: '2024-06-10' }] })], checks: { '2024-06-01': { a: true } } },
      days: ['2024-06-01', '2024-06-02'], rows: [['Утро', 50]] },
    { name: 'disabled task-days skipped, enabled ones before the start counted', doc: { habits: [task('a', { startDate: '2024-06-03' })], disabledTaskDays: { '2024-06-04': ['a'] }, enabledTaskDays: { '2024-06-01': ['a'] }, checks: { '2024-06-01': { a: true }, '2024-06-04': { a: true } } },
      days: ['2024-06-01', '2024-06-02', '2024-06-03', '2024-06-04'], rows: [['Дом', 50]] },
    { name: 'nothing planned', doc: { habits: [task('a', { startDate: '2024-06-20' })] }, days: ['2024-06-01'], rows: [] },
    { name: 'no days', doc: { habits: [task('a')] }, days: [], rows: [] }
  ];
  for (const c of bars) {
    test('categoryBars: ' + c.name, () => {
      const w = showMonth(c.doc);
      const box = page.document.createElement('div');
      box.innerHTML = w.categoryBars(c.days);
      if (!c.rows.length) {
        assert.equal(box.innerHTML, '<div class="empty">Нет данных за выбранный период</div>');
        return;
      }
      const rows = [...box.querySelectorAll('.bars > .bar-row')];
      assert.deepEqual(rows.map((r) => [r.querySelector('.bar-name').textContent, Number.parseInt(r.querySelector('b').textContent, 10)]), c.rows);
      for (const r of rows) {
        const p = Number.parseInt(r.querySelector('b').textContent, 10);
        assert.equal(r.querySelector('b').textContent, p + '%');
        assert.ok(r.classList.contains(w.percentTone(p)));
        assert.equal(r.getAttribute('style'), null);
        assert.equal(resolveToken(declarationsOf('styles/views/month-analytics-v125.css', '.bar-row.' + w.percentTone(p)).get('--percent-color')), w.percentColorHex(p));
        assert.equal(r.querySelector('.progress-line > i').style.width, p + '%');
      }
    });
  }

  test('the summary bars cover the shown days up to today only', () => {
    showMonth({ habits: [task('a')], checks: { '2024-06-15': { a: true } } });
    // 1 of 15 days ticked; the 15 future days of June do not dilute it.
    assert.equal(page.$('.month-summary-v154 .bar-row b').textContent, '7%');
  });
});

describe('clicks, right clicks and keys', () => {
  async function stored() { await page.tick(2000); return page.api.stored; }
  function toastText() { return page.$('#toast').textContent; }

  test('left click ticks and unticks, and the tick reaches the host', async () => {
    const w = showMonth({ habits: [task('a')] });
    page.click(cell('2024-06-10', 'a'));
    assert.equal(w.isDone('2024-06-10', 'a'), true);
    assert.ok(cell('2024-06-10', 'a').classList.contains('done'), 'redrawn');
    assert.deepEqual((await stored()).checks['2024-06-10'], { a: true });
    page.click(cell('2024-06-10', 'a'));
    assert.equal(w.isDone('2024-06-10', 'a'), false);
    assert.equal((await stored()).checks['2024-06-10'], undefined);
  });

  const refusedLeft = [
    ['a future cell', { habits: [task('a')] }, '2024-06-20'],
    ['a cell before the task start', { habits: [task('a', { startDate: '2024-06-12' })] }, '2024-06-11'],
    ['a disabled task-day', { habits: [task('a')], disabledTaskDays: { '2024-06-09': ['a'] } }, '2024-06-09'],
    ['a disabled whole day', { habits: [task('a')], disabledDays: ['2024-06-09'] }, '2024-06-09'],
    ['a switched-off day', { habits: [task('a', { disabledFrom: '2024-06-05' })] }, '2024-06-09']
  ];
  for (const [name, doc, day] of refusedLeft) {
    test('left click on ' + name + ' changes nothing', () => {
      const w = showMonth(doc);
      const before = JSON.stringify(w.state);
      page.click(cell(day, 'a'));
      assert.equal(JSON.stringify(w.state), before);
    });
  }

  test('right click on a cell disables the task-day, again enables it; saved, toasted, browser menu suppressed', async () => {
    const w = showMonth({ habits: [task('a', { title: 'Бег' })], checks: { '2024-06-10': { a: true } } });
    assert.equal(rightClick(cell('2024-06-10', 'a')), false, 'the browser menu is suppressed');
    assert.deepEqual(plain(w.state.disabledTaskDays), { '2024-06-10': ['a'] });
    assert.equal(toastText(), '«Бег» отключена на 10.06.2024');
    assert.ok(cell('2024-06-10', 'a').classList.contains('task-date-disabled'));
    assert.deepEqual((await stored()).disabledTaskDays, { '2024-06-10': ['a'] });
    assert.deepEqual((await stored()).checks['2024-06-10'], { a: true }, 'the tick is kept');
    rightClick(cell('2024-06-10', 'a'));
    assert.equal(toastText(), '«Бег» включена на 10.06.2024');
    assert.ok(cell('2024-06-10', 'a').classList.contains('done'), 'the kept tick shows again');
    assert.deepEqual((await stored()).disabledTaskDays ?? {}, {});
  });

  test('a task that starts on the 15th: the 12th ignores left clicks, a right click makes it count, then it can be ticked', async () => {
    const w = showMonth({ habits: [task('a', { title: 'Пресс', startDate: '2024-06-15' })] });
    page.click(cell('2024-06-12', 'a'));
    assert.equal(w.isDone('2024-06-12', 'a'), false);
    rightClick(cell('2024-06-12', 'a'));
    assert.deepEqual(plain(w.state.enabledTaskDays), { '2024-06-12': ['a'] });
    assert.equal(toastText(), '«Пресс» включена на 12.06.2024');
    page.click(cell('2024-06-12', 'a'));
    assert.equal(w.isDone('2024-06-12', 'a'), true);
    const doc = await stored();
    assert.deepEqual(doc.enabledTaskDays, { '2024-06-12': ['a'] });
    assert.deepEqual(doc.checks['2024-06-12'], { a: true });
  });

  test('right click on a cell of a disabled whole day only says so', async () => {
    const w = showMonth({ habits: [task('a')], disabledDays: ['2024-06-09'] });
    const before = JSON.stringify(w.state);
    assert.equal(rightClick(cell('2024-06-09', 'a')), false);
    assert.equal(toastText(), 'Сначала включи весь день ПКМ по заголовку даты');
    assert.equal(JSON.stringify(w.state), before);
  });

  test('right click on the cell of a task deleted meanwhile does nothing', () => {
    const w = showMonth({ habits: [task('a'), task('b')] });
    const stale = cell('2024-06-09', 'b');
    w.state.habits = w.state.habits.filter((h) => h.id !== 'b');
    page.$('#toast').textContent = '';
    rightClick(stale);
    assert.deepEqual(plain(w.state.disabledTaskDays), {});
    assert.equal(toastText(), '');
  });

  test('right click on a day header disables and enables the day; side summary and heat map follow', async () => {
    const w = showMonth({ habits: [task('a')], checks: { '2024-06-15': { a: true } } });
    assert.equal(page.$('#sideSummary .mini-kpi b').textContent, '100%');
    assert.equal(rightClick(head('2024-06-15')), false);
    assert.deepEqual(plain(w.state.disabledDays), ['2024-06-15']);
    assert.equal(toastText(), 'День 15.06.2024 отключён');
    assert.equal(page.$('#sideSummary .mini-kpi b').textContent, '⏸');
    assert.equal(head('2024-06-15').getAttribute('aria-pressed'), 'true');
    assert.equal(page.$('.heat-cell[data-date="2024-06-15"]').title, '15.06.2024: день отключён, не считается');
    assert.deepEqual((await stored()).disabledDays, ['2024-06-15']);
    rightClick(head('2024-06-15'));
    assert.equal(toastText(), 'День 15.06.2024 включён');
    assert.deepEqual((await stored()).disabledDays, []);
    assert.equal(page.$('#sideSummary .mini-kpi b').textContent, '100%');
  });

  test('a future day can be disabled in advance; its cells stay blocked', () => {
    const w = showMonth({ habits: [task('a')] });
    rightClick(head('2024-06-25'));
    assert.deepEqual(plain(w.state.disabledDays), ['2024-06-25']);
    assert.ok(cell('2024-06-25', 'a').classList.contains('blocked'));
    assert.equal(page.$('.heat-cell[data-date="2024-06-25"]').title, '25.06.2024: день отключён, не считается');
  });

  test('a header of a day before the tracker start is refused: no change, no save, no toast', () => {
    const w = showMonth({ habits: [task('a')] });
    const fake = page.document.createElement('th');
    fake.className = 'day-head';
    fake.dataset.date = '2024-05-31';
    page.$('.matrix thead tr').appendChild(fake);
    page.$('#toast').textContent = '';
    const posts = page.api.statePosts().length;
    rightClick(fake);
    assert.deepEqual(plain(w.state.disabledDays), []);
    assert.equal(toastText(), '');
    assert.equal(page.api.statePosts().length, posts);
  });

  test('keys: Enter and Space tick a cell, Shift+Enter and Shift+Space act as the right click; focus stays', async () => {
    const w = showMonth({ habits: [task('a', { title: 'Бег' })] });
    const steps = [
      { el: () => cell('2024-06-10', 'a'), key: 'Enter', shift: false, check: () => assert.equal(w.isDone('2024-06-10', 'a'), true) },
      { el: () => cell('2024-06-10', 'a'), key: ' ', shift: false, check: () => assert.equal(w.isDone('2024-06-10', 'a'), false) },
      { el: () => cell('2024-06-11', 'a'), key: 'Enter', shift: true, check: () => assert.deepEqual(plain(w.state.disabledTaskDays), { '2024-06-11': ['a'] }) },
      { el: () => cell('2024-06-11', 'a'), key: ' ', shift: true, check: () => assert.deepEqual(plain(w.state.disabledTaskDays), {}) },
      { el: () => head('2024-06-12'), key: 'Enter', shift: true, check: () => assert.deepEqual(plain(w.state.disabledDays), ['2024-06-12']) },
      { el: () => head('2024-06-12'), key: ' ', shift: true, check: () => assert.deepEqual(plain(w.state.disabledDays), []) },
      { el: () => head('2024-06-12'), key: 'Enter', shift: false, check: () => assert.deepEqual(plain(w.state.disabledDays), []), same: true }
    ];
    for (const s of steps) {
      const el = s.el();
      el.focus();
      const selector = el.matches('.cell') ? `.cell[data-date="${el.dataset.date}"]` : `.day-head[data-date="${el.dataset.date}"]`;
      const heat = page.$('.month-heat-card');
      assert.equal(key(el, s.key, s.shift), true, 'the key default is suppressed');
      s.check();
      assert.ok(page.document.activeElement.matches(selector), 'focus returns to the same cell after the redraw');
      if (!s.same) assert.notEqual(page.$('.month-heat-card'), heat, 'the view was redrawn');
    }
    const doc = await stored();
    assert.deepEqual(doc.disabledDays, []);
    assert.equal(doc.checks['2024-06-10'], undefined);
  });

  test('filter buttons and month arrows keep keyboard focus after the redraw', () => {
    showMonth({ habits: [task('a', { category: 'Утро' }), task('b', { category: 'Тело' })] }, '2024-07');
    page.$('.filterbar [data-cat="Тело"]').focus();
    page.click(page.$('.filterbar [data-cat="Тело"]'));
    assert.equal(page.document.activeElement.dataset.cat, 'Тело');
    page.$('#prevMonth').focus();
    page.click('#prevMonth');
    assert.equal(page.window.state.currentMonth, '2024-06');
    assert.equal(page.document.activeElement.id, 'nextMonth', '"‹" is disabled at the start month; focus moves to "›"');
  });
});
