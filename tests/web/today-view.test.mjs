// Today: the focus list and its reasons, the day card per level, ticking by row, extra todos,
// the disabled-day banner and the quick task dialog — on the real page scripts in jsdom.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, smallDocument, plain } from './helpers/harness.mjs';
import { spySaves } from './helpers/layout-editor.mjs';

const TODAY = '2024-06-15';

function task(id, weight, extra = {}) {
  return { id, title: 'T' + id, category: 'Дом', weight, color: 'default', startDate: '2024-06-01', createdAt: '2024-06-01T08:00:00.000Z', active: true, ...extra };
}
// Ticks of one task on the given days of June 2024.
function ticksOn(checks, id, days) {
  for (const d of days) {
    const key = '2024-06-' + String(d).padStart(2, '0');
    (checks[key] ||= {})[id] = true;
  }
  return checks;
}
// Puts a document straight into `state` and draws Today.
function show(page, doc) {
  const full = { settings: { startDate: '2024-06-01', groupOrder: [] }, checks: {}, habits: [], extraTodos: {}, disabledDays: [], disabledTaskDays: {}, enabledTaskDays: {}, ...doc };
  page.window.state = page.window.JSON.parse(JSON.stringify(full));
  page.window.view = 'today';
  page.window.render();
  return page.window;
}
const text = (el) => el.textContent.trim();

describe('focus list', () => {
  let page;
  before(async () => { page = await openPage({ stored: smallDocument(), settle: 1000 }); });
  after(() => page.close());

  const cases = [
    {
      name: 'weights 5, 3, 1 none ticked: heaviest first',
      habits: [task('c', 1), task('a', 5), task('b', 3)],
      checks: {},
      expect: [['Ta', 'ключевая', 0], ['Tb', 'просадка', 0], ['Tc', 'просадка', 0]]
    },
    {
      // b started yesterday and was ticked then: 1 of 2 days = 50; c 2 of 7 days; d 6 of 7 days.
      name: 'the three reasons',
      habits: [task('d', 2), task('c', 2), task('b', 4, { startDate: '2024-06-14' })],
      checks: ticksOn(ticksOn(ticksOn({}, 'b', [14]), 'c', [9, 10]), 'd', [9, 10, 11, 12, 13, 14]),
      expect: [['Tb', 'ключевая', 50], ['Tc', 'просадка', 29], ['Td', 'вес 2', 86]]
    },
    {
      name: 'a key task with a good rate is ranked by weight and shows its weight',
      habits: [task('k', 4), task('m', 5)],
      checks: ticksOn(ticksOn({}, 'k', [9, 10, 11, 12, 13, 14]), 'm', [9, 10, 11, 12, 13, 14]),
      expect: [['Tm', 'вес 5', 86], ['Tk', 'вес 4', 86]]
    },
    {
      name: 'equal weight and rate: Russian title order',
      habits: [task('y', 2, { title: 'Йога' }), task('r', 2, { title: 'Бег' })],
      checks: {},
      expect: [['Бег', 'просадка', 0], ['Йога', 'просадка', 0]]
    },
    {
      name: 'equal weight: the weaker rate first; ticked and unscheduled tasks left out; at most three',
      habits: [task('p', 3), task('q', 3), task('done', 5), task('later', 5, { startDate: '2024-06-16' }), task('off', 5, { disabledFrom: '2024-06-10' }), task('r', 1), task('s', 1)],
      checks: ticksOn(ticksOn({}, 'p', [12, 13, 14]), 'done', [15]),
      expect: [['Tq', 'просадка', 0], ['Tp', 'вес 3', 43], ['Tr', 'просадка', 0]]
    },
    {
      name: 'a weight missing in storage counts as 1 for the reason',
      habits: [task('n', undefined, { title: 'Прогулка' })],
      checks: {},
      expect: [['Прогулка', 'просадка', 0]]
    }
  ];
  for (const c of cases) {
    test(c.name, () => {
      const w = show(page, { habits: c.habits, checks: c.checks });
      const entries = plain(w.todayPriority());
      assert.deepEqual(entries.map((e) => [e.title, e.reason, e.percent]), c.expect);
      // The focus card shows the same list, numbered, the first marked as main.
      const items = page.$$('.focus-card .focus-v499-clean-list .focus-v499-clean-item');
      assert.deepEqual(items.map((el) => [text(el.querySelector('.focus-v499-num')), text(el.querySelector('b')), text(el.querySelector('small')), text(el.querySelector('.focus-v499-rate'))]),
        c.expect.map(([title, reason, percent], i) => [String(i + 1), title, reason, percent + '%']));
      assert.deepEqual(items.map((el) => el.classList.contains('main')), c.expect.map((_, i) => i === 0));
    });
  }

  test('entries carry id, weight and colour; the focus card is not clickable', () => {
    const w = show(page, { habits: [task('a', 9, { color: 'Red' })] });
    assert.deepEqual(plain(w.todayPriority()), [{ id: 'a', title: 'Ta', weight: 5, color: 'rose', percent: 0, reason: 'ключевая' }]);
    assert.equal(page.$$('.focus-card button, .focus-card a').length, 0);
  });

  test('nothing open: "Нет незакрытых задач"; missing title and reason fall back', () => {
    show(page, { habits: [task('a', 2)], checks: { [TODAY]: { a: true } } });
    assert.equal(text(page.$('.focus-card .empty.mini-empty')), 'Нет незакрытых задач');
    const html = page.window.focusNowPanel([{ id: 'x', title: '', weight: 1, color: 'default', percent: 10, reason: '' }]);
    const box = page.document.createElement('div');
    box.innerHTML = html;
    assert.equal(text(box.querySelector('b')), 'Задача');
    assert.equal(text(box.querySelector('small')), 'Приоритет по весу и прогрессу');
  });
});

describe('layout and the day card', () => {
  let page;
  before(async () => { page = await openPage({ stored: smallDocument(), settle: 1000 }); });
  after(() => page.close());

  const ids = ['a', 'b', 'c', 'd'];
  const cases = [
    { name: '5/8 of the weight', weights: [5, 2, 1], done: ['a'], percent: 63, cls: 'sage', heading: 'Хороший темп • следующий ориентир: 1' },
    { name: '70 % with one task to the strong day', weights: [5, 2, 2, 1], done: ['a', 'b'], percent: 70, cls: 'sage', heading: 'Хороший темп • следующий ориентир: 1' },
    { name: 'exactly at the strong target', weights: [3, 1], done: ['a'], percent: 75, cls: 'sage', heading: 'Хороший темп' },
    { name: '80 %: no target', weights: [4, 1], done: ['a'], percent: 80, cls: 'green', heading: 'Почти готово' },
    { name: 'all done', weights: [4, 2], done: ['a', 'b'], percent: 100, cls: 'emerald', heading: 'День завершён' },
    { name: 'two heavy tasks, none ticked', weights: [5, 5], done: [], percent: 0, cls: 'neutral', heading: 'Ещё не начато • следующий ориентир: 2' },
    { name: 'a start', weights: [1, 1, 1, 2], done: ['a'], percent: 20, cls: 'terracotta', heading: 'Начальный импульс • следующий ориентир: 2' },
    { name: 'half way', weights: [2, 2], done: ['a'], percent: 50, cls: 'amber', heading: 'Набирает ход • следующий ориентир: 1' },
    { name: 'no task at all', weights: [], done: [], percent: 0, cls: 'neutral', heading: 'Ещё не начато' }
  ];
  for (const c of cases) {
    test(c.name, () => {
      show(page, { habits: c.weights.map((wt, i) => task(ids[i], wt)), checks: { [TODAY]: Object.fromEntries(c.done.map((id) => [id, true])) } });
      const card = page.$('#view .today-layout > .card.today-main-card');
      assert.ok(card, 'day card in the layout');
      assert.equal(text(card.querySelector('.card-head h2')), 'Сила дня');
      const title = c.heading.split(' • ')[0];
      const pill = card.querySelector('.card-head .pill');
      assert.equal(pill.className, 'pill ' + c.cls);
      assert.equal(text(pill), title);
      const ring = card.querySelector('.ring');
      assert.equal(ring.className, 'ring ' + c.cls);
      assert.equal(ring.style.getPropertyValue('--p'), String(c.percent));
      assert.equal(text(ring), c.percent + '%');
      assert.equal(text(card.querySelector('h3')), c.heading);
      const details = card.querySelector('details.score-explanation');
      assert.equal(text(details.querySelector('summary')), 'Как считается процент');
      assert.equal(text(details.querySelector('p')), 'Выполненный вес задач делится на весь запланированный вес дня. Важные задачи влияют сильнее мелких.');
    });
  }

  test('the four cards in their places; groups in the user order with their icons; rows sorted', () => {
    show(page, {
      settings: { startDate: '2024-06-01', groupOrder: ['Утро', 'Тело'] },
      habits: [
        task('r', 1, { title: 'Растяжка', category: 'Тело' }), task('z', 5, { title: 'Зарядка', category: 'Утро', color: 'forest' }),
        task('c', 2, { title: 'Чтение', category: 'Тело' }), task('a', 2, { title: 'Бег', category: 'Тело' }),
        task('x', 3, { title: 'Без группы', category: '' }), task('e', 5, { title: 'Звонок', category: 'доп' })
      ],
      checks: ticksOn({}, 'z', [14, 15])
    });
    const view = page.$('#view');
    const layout = view.querySelector(':scope > .today-layout');
    // The layout editor takes the four cards out of their stacks into the default layout.
    assert.deepEqual([...layout.children].map((el) => el.tagName + '.' + el.className.replace(/ arrow-size-\w+/, '')),
      ['SECTION.card today-main-card', 'SECTION.card focus-card focus-v419-card', 'SECTION.card today-tasks-card', 'SECTION.card extra-todos-card']);
    const [, focusCard, tasksCard, extrasCard] = layout.children;
    assert.deepEqual([focusCard, extrasCard].map((el) => text(el.querySelector('h2'))), ['Фокус сейчас', 'Доп. дела']);
    assert.equal(text(tasksCard.querySelector('.card-head h2')), 'Задачи по блокам');
    assert.equal(tasksCard.querySelector('.card-head .pill').className, 'pill blue');
    assert.equal(text(tasksCard.querySelector('.card-head .pill')), 'Настройка: слева снизу');
    const groups = page.$$('.today-list > .habit-group');
    assert.deepEqual(groups.map((g) => text(g.querySelector('.group-title'))), ['🌅 Утро', '💪 Тело', page.window.catIcon('Другое') + ' Другое']);
    assert.deepEqual(groups.map((g) => [...g.querySelectorAll('.habit-title')].map(text)), [['Зарядка'], ['Бег', 'Чтение', 'Растяжка'], ['Без группы']]);
    const row = page.$('.habit-item[data-habit="z"]');
    assert.equal(row.className.split(' ').filter((c) => c !== 'safe-layout-row').join(' '), 'habit-item done');
    assert.equal(row.dataset.date, TODAY);
    assert.equal(row.style.getPropertyValue('--task-color'), '#176342');
    assert.equal(text(row.querySelector('.habit-meta')), 'Утро • вес 5 • главное');
    assert.equal(text(row.querySelector('.pill')), '29% / 7д');
    const check = row.querySelector('.habit-left > button.check');
    assert.deepEqual([check.className, check.getAttribute('aria-pressed'), check.getAttribute('aria-label'), text(check)], ['check done', 'true', 'Снять', '✓']);
    assert.equal(text(page.document.getElementById(check.getAttribute('aria-describedby'))), 'Зарядка', 'the tick names its task');
    const open = page.$('.habit-item[data-habit="r"] .check');
    assert.deepEqual([open.className, open.getAttribute('aria-pressed'), open.getAttribute('aria-label'), text(open)], ['check', 'false', 'Отметить', '']);
    assert.equal(text(page.$('.habit-item[data-habit="r"] .habit-meta')), 'Тело • вес 1 • бытовое');
  });

  test('user texts are escaped everywhere on the page', () => {
    const evil = '<img src=x onerror="window.__pwned=1">';
    show(page, {
      habits: [task('a', 3, { title: evil, category: evil })],
      extraTodos: { [TODAY]: [{ id: 'e"1', title: evil, done: false, weight: 1, color: 'default' }] }
    });
    assert.equal(page.$$('#view img').length, 0);
    assert.equal(text(page.$('.habit-title')), evil);
    assert.equal(text(page.$('.focus-v499-clean-item b')), evil);
    assert.equal(text(page.$('.extra-todo-title')), evil);
    assert.equal(page.$('.extra-todo').dataset.id, 'e"1');
  });

  test('empty states: no tasks at all, or none scheduled today; both open the quick dialog', () => {
    const table = [
      [[], 'Начните с одной задачи', 'Добавьте небольшое действие, которое хотите отмечать каждый день.', 'Добавить задачу'],
      [[task('a', 2, { active: false }), task('b', 2, { startDate: '2024-06-20' })], 'Все задачи выключены', 'Включите нужную задачу в настройках — она сразу появится здесь и в месяце.', 'Настроить задачи']
    ];
    for (const [habits, title, message, button] of table) {
      show(page, { habits });
      const empty = page.$('.today-layout > .card.today-tasks-card .guided-empty-v154');
      assert.equal(empty.dataset.emptyKind, 'tasks');
      assert.equal(text(empty.querySelector('.guided-empty-icon-v154')), '✅');
      assert.equal(text(empty.querySelector('h3')), title);
      assert.equal(text(empty.querySelector('p')), message);
      assert.equal(text(empty.querySelector('button[data-empty-action="tasks"]')), button);
      assert.equal(page.$('.today-list'), null);
      page.click(empty.querySelector('button'));
      assert.ok(page.$('#modal').hasAttribute('open'));
      assert.equal(page.$('#modalTitle').textContent, 'Быстро добавить');
      page.window.closeModal();
    }
  });
});

describe('ticking', () => {
  test('a click ticks and unticks, with the toast, the redraw and an immediate save; the host gets it', async () => {
    const page = await openPage({ stored: smallDocument({ checks: {} }), settle: 3000 });
    const saves = spySaves(page);
    const steps = [
      { id: 'habit_a', done: true, toast: 'Зарядка: готово', percent: 63, level: 'Хороший темп' },
      { id: 'habit_b', done: true, toast: 'Чтение: готово', percent: 88, level: 'Почти готово' },
      { id: 'habit_a', done: false, toast: 'Зарядка: снято', percent: 25, level: 'Начальный импульс' }
    ];
    for (const s of steps) {
      saves.length = 0;
      page.click(`.habit-item[data-habit="${s.id}"] .check`);
      assert.equal(page.window.isDone(TODAY, s.id), s.done);
      assert.equal(page.$('#toast').textContent, s.toast);
      assert.deepEqual(saves, [['saveImmediately', 'task-check']]);
      const check = page.$(`.habit-item[data-habit="${s.id}"] .check`);
      assert.equal(check.getAttribute('aria-pressed'), String(s.done));
      assert.equal(check.getAttribute('aria-label'), s.done ? 'Снять' : 'Отметить');
      assert.equal(text(page.$('.today-main-card .ring')), s.percent + '%');
      assert.equal(text(page.$('.today-main-card .card-head .pill')), s.level);
      await page.tick(500);
      const stored = page.api.stored;
      assert.equal(!!(stored.checks[TODAY] && stored.checks[TODAY][s.id]), s.done, 'the host holds the tick');
    }
    // The last untick leaves only habit_b; an emptied day would be dropped from `checks`.
    page.click('.habit-item[data-habit="habit_b"] .check');
    await page.tick(500);
    assert.equal(page.api.stored.checks[TODAY], undefined);
    page.close();
  });

  test('the keyboard focus stays on the ticked row after the redraw', async () => {
    const page = await openPage({ stored: smallDocument({ checks: {} }), settle: 1000 });
    page.$('.habit-item[data-habit="habit_b"] .check').focus();
    page.click('.habit-item[data-habit="habit_b"] .check');
    const active = page.document.activeElement;
    assert.ok(active.classList.contains('check'));
    assert.equal(active.closest('.habit-item').dataset.habit, 'habit_b');
    page.close();
  });

  test('a row whose task is gone, or a tick the day refuses, changes nothing', async () => {
    const page = await openPage({ stored: smallDocument({ checks: {} }), settle: 1000 });
    const saves = spySaves(page);
    const button = page.$('.habit-item[data-habit="habit_c"] .check');
    page.window.state.habits = page.window.state.habits.filter((h) => h.id !== 'habit_c');
    page.click(button);
    assert.deepEqual(saves, []);
    assert.deepEqual(plain(page.window.state.checks), {});
    // A row drawn before the day was disabled: the toast reports the request, the redraw the truth.
    const stale = page.$('.habit-item[data-habit="habit_a"] .check');
    page.window.state.disabledDays = [TODAY];
    page.click(stale);
    assert.deepEqual(plain(page.window.state.checks), {});
    assert.equal(page.$('#toast').textContent, 'Зарядка: готово');
    assert.ok(page.$('#view > .disabled-day-banner'));
    assert.equal(page.$('.habit-item'), null);
    page.close();
  });
});

describe('extra todos', () => {
  const items = () => [
    { id: 'x1', title: 'Позвонить', done: false, weight: 1, color: 'sun', createdAt: '2024-06-15T07:00:00.000Z' },
    { id: 'x2', title: 'Аптека', done: true, weight: 3, color: 'rose', createdAt: '2024-06-15T07:00:00.000Z' },
    { id: 'x3', title: 'Банк', done: false, weight: 3, color: 'default', createdAt: '2024-06-15T07:00:00.000Z' }
  ];

  test('today\'s list, sorted by weight then title, with its ticks and delete buttons', async () => {
    const page = await openPage({ stored: smallDocument({ extraTodos: { [TODAY]: items(), '2024-06-14': [{ id: 'old', title: 'Вчера', done: false, weight: 5, color: 'default' }] } }), settle: 1000 });
    const panel = page.$('.extra-todos-card > .extra-todos-v493.extra-todos-v497.extra-todos-v499');
    assert.equal(panel.dataset.date, TODAY);
    const rows = page.$$('.extra-todos-list > .extra-todo');
    assert.deepEqual(rows.map((r) => [r.dataset.id, text(r.querySelector('.extra-todo-main span')), text(r.querySelector('.extra-todo-main small'))]),
      [['x2', 'Аптека', 'разовое • вес 3'], ['x3', 'Банк', 'разовое • вес 3'], ['x1', 'Позвонить', 'разовое • вес 1']]);
    assert.ok(rows[0].classList.contains('done'));
    assert.equal(rows[0].style.getPropertyValue('--task-color'), '#c66b8f');
    const tick = rows[0].querySelector('button.extra-check');
    assert.deepEqual([tick.type, tick.className, tick.getAttribute('aria-pressed'), tick.getAttribute('aria-label'), text(tick)], ['button', 'extra-check done', 'true', 'Снять', '✓']);
    const open = rows[1].querySelector('button.extra-check');
    assert.deepEqual([open.getAttribute('aria-pressed'), open.getAttribute('aria-label'), text(open)], ['false', 'Готово', '']);
    const del = rows[0].querySelector('button.extra-delete');
    assert.deepEqual([text(del), del.getAttribute('aria-label'), del.title], ['×', 'Удалить', 'Удалить']);
    assert.equal(text(page.document.getElementById(tick.getAttribute('aria-describedby'))), 'Аптека');
    assert.equal(del.getAttribute('aria-describedby'), tick.getAttribute('aria-describedby'));
    page.close();
  });

  test('tick toggles and saves as "extra-toggle"; delete asks, removes and saves as "extra-delete"', async () => {
    const page = await openPage({ stored: smallDocument({ extraTodos: { [TODAY]: items() } }), settle: 3000 });
    const saves = spySaves(page);
    page.click('.extra-todo[data-id="x1"] .extra-check');
    assert.equal(page.window.state.extraTodos[TODAY].find((i) => i.id === 'x1').done, true);
    assert.deepEqual(saves, [['saveCheckpointV496', 'extra-toggle']]);
    assert.equal(page.$('.extra-todo[data-id="x1"] .extra-check').getAttribute('aria-pressed'), 'true');
    await page.tick(500);
    assert.equal(page.api.stored.extraTodos[TODAY].find((i) => i.id === 'x1').done, true);

    saves.length = 0;
    page.click('.extra-todo[data-id="x3"] .extra-delete');
    assert.equal(page.$('#modalTitle').textContent, 'Удалить доп. дело?');
    assert.equal(page.$('.confirm-box p').textContent, 'Точно удалить «Банк»?');
    assert.equal(page.$('#modalSubmit').textContent, 'Удалить');
    assert.equal(page.$('#modalSubmit').className, 'danger');
    assert.equal(page.window.state.extraTodos[TODAY].length, 3, 'nothing removed before the confirmation');
    page.$('#modalForm').dispatchEvent(new page.window.Event('submit', { cancelable: true }));
    assert.deepEqual(plain(page.window.state.extraTodos[TODAY].map((i) => i.id)), ['x1', 'x2']);
    assert.deepEqual(saves, [['saveImmediately', 'extra-delete']]);
    assert.equal(page.$('.extra-todo[data-id="x3"]'), null);
    await page.tick(500);
    assert.deepEqual(page.api.stored.extraTodos[TODAY].map((i) => i.id), ['x1', 'x2']);

    // Deleting the last two leaves no empty entry for the day.
    for (const id of ['x1', 'x2']) {
      page.click(`.extra-todo[data-id="${id}"] .extra-delete`);
      page.$('#modalForm').dispatchEvent(new page.window.Event('submit', { cancelable: true }));
    }
    assert.equal(Object.hasOwn(page.window.state.extraTodos, TODAY), false);
    assert.equal(text(page.$('.extra-todos-list .extra-empty')), 'Доп. дел на сегодня нет');
    page.close();
  });

  test('an item gone while its confirmation was open, or a missing title, is handled', async () => {
    const page = await openPage({ stored: smallDocument({ extraTodos: { [TODAY]: items() } }), settle: 1000 });
    const saves = spySaves(page);
    page.window.state.extraTodos[TODAY][0].title = '';
    page.window.render();
    page.click('.extra-todo[data-id="x1"] .extra-delete');
    assert.equal(page.$('.confirm-box p').textContent, 'Точно удалить «доп. дело»?');
    page.window.state.extraTodos[TODAY].splice(0, 1);
    page.$('#modalForm').dispatchEvent(new page.window.Event('submit', { cancelable: true }));
    assert.deepEqual(plain(page.window.state.extraTodos[TODAY].map((i) => i.id)), ['x2', 'x3']);
    assert.deepEqual(saves, []);
    page.close();
  });

  test('opening Today on a day without extra todos records nothing', async () => {
    const page = await openPage({ stored: smallDocument({ extraTodos: { '2024-06-14': [{ id: 'y', title: 'Вчера', done: false, weight: 1, color: 'default', createdAt: '2024-06-14T07:00:00.000Z' }] } }), settle: 3000 });
    const posts = page.api.statePosts().length;
    page.window.render();
    page.window.render();
    await page.tick(6000);
    assert.deepEqual(Object.keys(page.window.state.extraTodos), ['2024-06-14']);
    assert.equal(text(page.$('.extra-empty')), 'Доп. дел на сегодня нет');
    assert.equal(page.api.statePosts().length, posts);
    assert.deepEqual(plain(page.window.extraTodosFor('bad key')), []);
    assert.deepEqual(plain(page.window.extraTodosFor('2024-06-14')).map((i) => i.id), ['y']);
    page.close();
  });
});

describe('disabled day', () => {
  test('the banner stands above the layout; "Включить день" brings the day back', async () => {
    const page = await openPage({ stored: smallDocument({ disabledDays: ['2024-06-10', TODAY] }), settle: 3000 });
    const view = page.$('#view');
    const banner = view.firstElementChild;
    assert.equal(banner.className, 'card disabled-day-banner');
    assert.ok(banner.nextElementSibling.classList.contains('today-layout'));
    assert.equal(text(banner.querySelector('b')), 'Сегодняшний день отключён');
    assert.equal(text(banner.querySelector('p')), 'Основные задачи и этот день исключены из аналитики. Включить его можно ПКМ по дате в разделе «Месяц».');
    const button = banner.querySelector('button#enableTodayV101');
    assert.deepEqual([button.className, text(button)], ['ghost', 'Включить день']);
    assert.equal(text(page.$('.guided-empty-v154 h3')), 'Все задачи выключены');
    assert.equal(text(page.$('#sideSummary .mini-kpi')), '⏸День выкл.');

    const saves = spySaves(page);
    page.click(button);
    assert.deepEqual(plain(page.window.state.disabledDays), ['2024-06-10']);
    assert.deepEqual(saves, [['saveCriticalV499', 'day-enable']]);
    assert.equal(page.$('#toast').textContent, 'Сегодняшний день включён');
    assert.equal(page.$('.disabled-day-banner'), null);
    assert.equal(page.$$('.habit-item').length, 3);
    assert.equal(text(page.$('#sideSummary .mini-kpi')), '63%Хороший темп');
    await page.tick(500);
    assert.deepEqual(page.api.stored.disabledDays, ['2024-06-10']);
    page.close();
  });

  test('a disabled today before the tracker start (clock set back) can still be enabled', async () => {
    const page = await openPage({ stored: smallDocument({ checks: {} }), settle: 1000 });
    show(page, { settings: { startDate: '2024-06-20' }, habits: [task('a', 2)], disabledDays: [TODAY] });
    page.click('#enableTodayV101');
    assert.deepEqual(plain(page.window.state.disabledDays), []);
    assert.equal(page.$('.disabled-day-banner'), null);
    page.close();
  });
});

describe('quick task dialog', () => {
  const submit = (page) => page.$('#modalForm').requestSubmit();

  test('opens with its classes, texts and defaults, and focuses the title', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    const modal = page.$('#modal');
    modal.classList.add('goal-modal');
    modal.setAttribute('data-goal-kind', 'counter');
    page.window.openQuickTaskV155();
    assert.equal(modal.className, 'modal quick-task-modal-v157');
    assert.equal(modal.hasAttribute('data-goal-kind'), false);
    assert.ok(modal.hasAttribute('open'));
    assert.equal(page.$('#modalTitle').textContent, 'Быстро добавить');
    assert.deepEqual([page.$('#modalSubmit').textContent, page.$('#modalSubmit').className, page.$('#modalCancel').textContent], ['Добавить задачу', 'primary', 'Отмена']);
    const body = page.$('#modalBody > .quick-task-v157');
    assert.equal(text(body.querySelector('.quick-task-lead-v157 .quick-task-sign-v157')), '+');
    assert.equal(text(body.querySelector('.quick-task-lead-v157 b')), 'Одна задача — одно понятное действие');
    assert.equal(text(body.querySelector('.quick-task-lead-v157 p')), 'Подробности можно настроить позже.');
    const field = body.querySelector('#quickTaskTitleV157');
    assert.equal(body.querySelector('label[for="quickTaskTitleV157"]').textContent, 'Название');
    assert.deepEqual([field.required, field.getAttribute('autocomplete'), field.placeholder], [true, 'off', 'Например: читать 20 минут']);
    assert.deepEqual([...body.querySelectorAll('.quick-task-defaults-v157 > *')].map(text), ['📁 Другое', '● Обычная', '● Стандартный цвет']);
    assert.equal(text(body.querySelector('button.quick-task-full-v157')), 'Открыть полную настройку');
    await new Promise((resolve) => page.window.requestAnimationFrame(() => resolve()));
    await new Promise((resolve) => setTimeout(resolve, 20));
    assert.equal(page.document.activeElement, field);
    page.click('#modalCancel');
    await page.tick(0);
    assert.equal(modal.classList.contains('quick-task-modal-v157'), false, 'the class goes with the dialog');
    assert.equal(modal.hasAttribute('open'), false);
    page.close();
  });

  test('a blank or empty title keeps the dialog open with a toast and adds nothing', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    const saves = spySaves(page);
    for (const value of ['   ', '']) {
      page.window.openQuickTaskV155();
      page.$('#quickTaskTitleV157').value = value;
      page.$('#toast').textContent = '';
      submit(page);
      assert.equal(page.$('#toast').textContent, 'Напишите название задачи', JSON.stringify(value));
      assert.ok(page.$('#modal').hasAttribute('open'));
      assert.equal(page.document.activeElement, page.$('#quickTaskTitleV157'));
    }
    assert.equal(page.window.state.habits.length, 3);
    assert.deepEqual(saves, []);
    page.close();
  });

  test('a title appends a task with the defaults, ensures "Другое", saves, redraws and tells', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 3000 });
    const saves = spySaves(page);
    page.window.openQuickTaskV155();
    page.$('#quickTaskTitleV157').value = '  Читать 20 минут ';
    submit(page);
    const added = page.window.state.habits[3];
    assert.match(added.id, /^habit_[0-9a-z]+_[0-9a-z]{0,6}$/);
    assert.deepEqual({ ...plain(added), id: '' }, {
      id: '', title: 'Читать 20 минут', category: 'Другое', weight: 2, color: 'default', startDate: TODAY,
      createdAt: new Date(page.clock.now()).toISOString(), active: true
    });
    assert.deepEqual(plain(page.window.state.settings.groupOrder), ['Утро', 'Тело', 'Другое']);
    assert.deepEqual(saves, [['saveImmediately', 'task-add']]);
    assert.equal(page.$('#modal').hasAttribute('open'), false);
    assert.equal(page.$('#modal').className, 'modal');
    assert.equal(page.$('#modalForm').onsubmit, null);
    assert.equal(page.$('#toast').textContent, 'Задача добавлена');
    assert.equal(text(page.$(`.habit-item[data-habit="${added.id}"] .habit-title`)), 'Читать 20 минут');
    await page.tick(500);
    assert.equal(page.api.stored.habits.at(-1).title, 'Читать 20 минут');
    assert.ok(page.api.stored.settings.groupOrder.includes('Другое'));
    page.close();
  });

  test('the dialog offers no colour choice: a quick task always takes the default colour', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    page.window.openQuickTaskV155();
    assert.equal(page.$('#modalBody .color-picker-field'), null);
    page.$('#quickTaskTitleV157').value = 'Плавание';
    submit(page);
    assert.equal(page.window.state.habits.at(-1).color, 'default');
    page.close();
  });

  test('"Открыть полную настройку" closes the dialog and opens the settings on the tasks page', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    page.window.openQuickTaskV155();
    page.click('.quick-task-full-v157');
    assert.equal(page.$('#modal').hasAttribute('open'), false);
    assert.equal(page.$('#modal').classList.contains('quick-task-modal-v157'), false);
    assert.equal(page.window.view, 'tasks');
    assert.equal(page.window.qvSettingsTabV497, 'tasks');
    page.close();
  });
});
