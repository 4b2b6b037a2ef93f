// Analytics view in the real page (jsdom): the model for 7 / 30 days and all time, the previous
// stretch, streaks, weekdays, quality levels, groups and task rows; the empty states; the pager,
// the period and the collapsed cards with what they keep in browser storage; counts before nouns;
// user text shown as text; and that nothing of it touches the state document.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { openPage, smallDocument, plain, repoRoot } from './helpers/harness.mjs';
import { servedText } from './helpers/served.mjs';

// "Today" of the harness is Saturday 2024-06-15 (local noon).
function task(id, extra = {}) {
  return { id, title: 'Задача ' + id, category: 'Дом', weight: 1, color: 'default', startDate: '2024-06-01', createdAt: '2024-06-01T08:00:00.000Z', active: true, ...extra };
}
function ticks(days, ids) {
  const out = {};
  for (const day of days) out[day] = Object.fromEntries(ids.map((id) => [id, true]));
  return out;
}
function daysBetween(from, to) {
  const out = [];
  for (let d = new Date(from + 'T12:00:00'); ; d.setDate(d.getDate() + 1)) {
    const key = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
    out.push(key);
    if (key === to) return out;
  }
}

let page;
before(async () => { page = await openPage({ stored: smallDocument(), settle: 4000 }); });
after(() => page.close());

// Puts a document into the page and shows the analytics view on `period`.
function show(doc, period) {
  const w = page.window;
  w.state = w.JSON.parse(JSON.stringify({
    settings: { startDate: '2024-06-01', groupOrder: [] }, checks: {}, habits: [], goals: [], money: [], extraTodos: {}, notes: [],
    disabledDays: [], disabledTaskDays: {}, enabledTaskDays: {}, currentMonth: '2024-06', actionHistory: [], ...doc
  }));
  w.normalizeState();
  w.view = 'analytics';
  w.render();
  if (period !== undefined) page.click(`[data-analytics-period="${period}"]`);
  return w;
}
const text = (selector) => page.$(selector).textContent.replace(/\s+/g, ' ').trim();
const kpis = () => page.$$('.analytics-kpi-v140').map((k) => [k.querySelector('.analytics-kpi-label-v140').textContent,
  k.querySelector('.analytics-kpi-value-v140').textContent, k.querySelector('.analytics-kpi-note-v140').textContent]);
const donutCenter = () => [...page.$('.analytics-donut-center-v140').children].map((el) => el.textContent).join(' ');
const card = (key) => page.$(`.analytics-card-v140[data-analytics-card="${key}"]`);
const model = (period) => plain(page.window.analyticsModelV140(period));

/* Two tasks from Saturday 2024-06-08, a disabled Tuesday, today at 75 %:
     06-08 100 · 06-09 75 · 06-10 100 · 06-11 off · 06-12 25 · 06-13 100 · 06-14 100 · 06-15 75 */
const WEEK = {
  settings: { startDate: '2024-06-08', groupOrder: [] },
  habits: [task('a', { category: 'Утро', weight: 3, startDate: '2024-06-08', color: 'forest' }), task('b', { category: 'Тело', startDate: '2024-06-08' })],
  disabledDays: ['2024-06-11'],
  checks: {
    ...ticks(['2024-06-08', '2024-06-10', '2024-06-13', '2024-06-14'], ['a', 'b']),
    ...ticks(['2024-06-09', '2024-06-11', '2024-06-15'], ['a']),
    ...ticks(['2024-06-12'], ['b'])
  }
};

// The 30-day period and all time both reach back to the tracker start.
const SINCE_START = {
  dates: ['2024-06-08', '2024-06-09', '2024-06-10', '2024-06-12', '2024-06-13', '2024-06-14', '2024-06-15'],
  values: [100, 75, 100, 25, 100, 100, 75], previousDates: [], average: 82, previousAverage: 0, delta: null,
  strongDays: 4, strongShare: 57, streaks: { current: 0, longest: 2 }, completions: 11, opportunities: 14, completionPercent: 79, today: 75,
  tasks: [['a', 6, 7, 86, 0, null], ['b', 5, 7, 71, 0, null]],
  groups: [['Утро', 86, 21, 18], ['Тело', 71, 7, 5]],
  weekdays: [['Вс', 75, 1], ['Пн', 100, 1], ['Вт', 0, 0], ['Ср', 25, 1], ['Чт', 100, 1], ['Пт', 100, 1], ['Сб', 88, 2]],
  levels: [['80–100%', 57, 4], ['60–79%', 29, 2], ['40–59%', 0, 0], ['0–39%', 14, 1]] };

describe('the model', () => {
  const cases = [
    { name: '7 days: a previous stretch that is one day long', period: 7, expect: {
      dates: ['2024-06-09', '2024-06-10', '2024-06-12', '2024-06-13', '2024-06-14', '2024-06-15'],
      values: [75, 100, 25, 100, 100, 75], previousDates: ['2024-06-08'], average: 79, previousAverage: 100, delta: -21,
      strongDays: 3, strongShare: 50, streaks: { current: 0, longest: 2 }, completions: 9, opportunities: 12, completionPercent: 75, today: 75,
      tasks: [['a', 5, 6, 83, 100, -17], ['b', 4, 6, 67, 100, -33]],
      groups: [['Утро', 83, 18, 15], ['Тело', 67, 6, 4]],
      weekdays: [['Вс', 75, 1], ['Пн', 100, 1], ['Вт', 0, 0], ['Ср', 25, 1], ['Чт', 100, 1], ['Пт', 100, 1], ['Сб', 75, 1]],
      levels: [['80–100%', 50, 3], ['60–79%', 33, 2], ['40–59%', 0, 0], ['0–39%', 17, 1]] } },
    { name: '30 days: the tracker started inside the period, so no previous stretch', period: 30, expect: SINCE_START },
    { name: 'all time: no previous stretch by definition', period: 0, expect: SINCE_START }
  ];
  for (const c of cases) {
    test(c.name, () => {
      show(WEEK);
      const m = model(c.period);
      const e = c.expect;
      for (const key of ['dates', 'values', 'previousDates', 'average', 'previousAverage', 'delta', 'strongDays', 'strongShare', 'streaks',
        'completions', 'opportunities', 'completionPercent', 'today']) assert.deepEqual(m[key], e[key], key);
      assert.deepEqual(m.tasks.map((t) => [t.id, t.completed, t.total, t.percent, t.previousPercent, t.change]), e.tasks);
      assert.deepEqual(m.groups.map((g) => [g.name, g.percent, g.totalWeight, g.doneWeight]), e.groups);
      assert.deepEqual(m.weekdays.map((r) => [r.name, r.percent, r.count]), e.weekdays);
      assert.deepEqual(m.levels.map((l) => [l.label, l.percent, l.count]), e.levels);
      // Every day percent is the progress model's.
      assert.deepEqual(m.values, m.dates.map((d) => page.window.dayProgress(d).percent));
    });
  }

  test('the KPI cards of the 7-day period', () => {
    show(WEEK, 7);
    assert.deepEqual(kpis(), [
      ['Сегодня', '75%', 'текущий день'], ['Среднее', '79%', '7 дней'], ['Выполнение задач', '75%', '9 из 12'],
      ['Сильные дни', '3', '50% периода'], ['Сильных дней подряд', '0', 'рекорд: 2'], ['Изменение', '-21 п.п.', 'к прошлому периоду']
    ]);
    assert.ok(page.$('.analytics-kpi-v140:last-child .analytics-kpi-value-v140').classList.contains('falling'));
    assert.equal(text('[data-analytics-card="trend"] .analytics-card-side-v140'), '79%');
  });

  test('previous dates skip disabled and pre-start days', () => {
    show({ settings: { startDate: '2024-05-28', groupOrder: [] }, habits: [task('a', { startDate: '2024-05-28' })],
      disabledDays: ['2024-06-05', '2024-06-02', '2024-06-12'] });
    const m = model(7);
    assert.deepEqual(m.dates, ['2024-06-09', '2024-06-10', '2024-06-11', '2024-06-13', '2024-06-14', '2024-06-15']);
    assert.deepEqual(m.previousDates, ['2024-06-01', '2024-06-03', '2024-06-04', '2024-06-06', '2024-06-07', '2024-06-08']);
    // Reaching back to the tracker start leaves the stretch short.
    assert.deepEqual(model(30).previousDates, []);
  });

  test('the record is never below the current streak', () => {
    // Strong every day from 06-01 to today: a run of 15 that began before the 7-day period.
    show({ habits: [task('a')], checks: ticks(daysBetween('2024-06-01', '2024-06-15'), ['a']) });
    assert.deepEqual(model(7).streaks, { current: 15, longest: 15 });
    assert.deepEqual(model(30).streaks, { current: 15, longest: 15 });
  });

  test('today at 50 % after ten strong days: streak 0, record at least 10', () => {
    show({ habits: [task('a'), task('b')], checks: { ...ticks(daysBetween('2024-06-05', '2024-06-14'), ['a', 'b']), ...ticks(['2024-06-15'], ['a']) } });
    assert.deepEqual(model(30).streaks, { current: 0, longest: 10 });
    assert.equal(model(30).today, 50);
  });

  test('a disabled day inside a run neither counts nor breaks it', () => {
    show({ habits: [task('a')], disabledDays: ['2024-06-13'], checks: ticks(['2024-06-10', '2024-06-11', '2024-06-12', '2024-06-14', '2024-06-15'], ['a']) });
    assert.deepEqual(model(7).streaks, { current: 5, longest: 5 });
  });
});

describe('task rows', () => {
  test('rows and day percents follow every exclusion of the progress model', () => {
    // Task-days switched off and explicitly enabled, a closed and an open switch-off, a late start,
    // weights 1 to 4, a disabled whole day.
    show({ settings: { startDate: '2024-05-20', groupOrder: [] }, disabledDays: ['2024-06-03'],
      habits: [
        task('a', { weight: 4, startDate: '2024-05-20' }),
        task('b', { weight: 2, startDate: '2024-06-05', category: 'Тело' }),
        task('c', { weight: 3, startDate: '2024-05-20', disabledPeriods: [{ from: '2024-06-01', to: '2024-06-06' }] }),
        task('d', { weight: 1, startDate: '2024-05-20', disabledFrom: '2024-06-12', category: 'Тело' })
      ],
      disabledTaskDays: { '2024-06-10': ['a'], '2024-06-02': ['d'] },
      enabledTaskDays: { '2024-06-04': ['b', 'c'], '2024-06-13': ['d'] },
      checks: Object.fromEntries(daysBetween('2024-05-20', '2024-06-15').map((d, i) => [d, Object.fromEntries(['a', 'b', 'c', 'd'].filter((id, j) => (i + j) % 3).map((id) => [id, true]))]))
    });
    const w = page.window;
    for (const period of [7, 30, 0]) {
      const m = model(period);
      assert.deepEqual(m.values, m.dates.map((d) => w.dayProgress(d).percent), `day percents, ${period}`);
      assert.deepEqual(m.tasks.map((t) => [t.id, t.percent]).sort(), ['a', 'b', 'c', 'd'].map((id) => [id, w.habitPercentForDates(id, m.dates)]).filter(([id]) => m.tasks.some((t) => t.id === id)).sort(), `task rows, ${period}`);
      for (const t of m.tasks) if (t.change !== null) assert.equal(t.previousPercent, w.habitPercentForDates(t.id, m.previousDates), `previous of ${t.id}`);
    }
  });

  test('a task switched off for good does not count at all', () => {
    show({ habits: [task('a'), task('off', { active: false })], checks: ticks(daysBetween('2024-06-09', '2024-06-15'), ['a', 'off']) });
    const m = model(7);
    assert.deepEqual(m.tasks.map((t) => t.id), ['a']);
    assert.equal(m.completionPercent, 100);
    assert.equal(m.opportunities, 7);
  });

  test('the extra group, paused days and a task paused for the whole period', () => {
    show({ habits: [
      task('a', { disabledPeriods: [{ from: '2024-06-10', to: '2024-06-12' }] }),
      task('paused', { disabledFrom: '2024-06-01' }),
      task('extra', { category: 'доп' }),
      task('late', { startDate: '2024-06-16' })
    ], checks: ticks(['2024-06-09', '2024-06-10'], ['a']) });
    const rows = model(7).tasks;
    assert.deepEqual(rows.map((t) => [t.id, t.completed, t.total]), [['a', 1, 4]]);
  });

  test('a task new in this period has no change; an older one has', () => {
    show({ habits: [task('old'), task('new', { startDate: '2024-06-10' })], checks: ticks(daysBetween('2024-06-09', '2024-06-15'), ['old', 'new']) }, 7);
    assert.deepEqual(model(7).tasks.map((t) => [t.id, t.percent, t.change]), [['old', 100, 100], ['new', 100, null]]);
    assert.deepEqual(page.$$('.analytics-task-row-v140 .analytics-change-v140').map((el) => [el.textContent, el.className.replace('analytics-change-v140 ', '')]),
      [['+100 п.п.', 'rising'], ['—', 'flat']]);
  });

  test('change styles: rising above +2, falling below −2, flat between', () => {
    // Previous week: a 3 of 7, b 4 of 7, c 4 of 7. This week: a 7 of 7, b 4 of 7, c 3 of 7.
    const prev = daysBetween('2024-06-02', '2024-06-08');
    show({ habits: [task('a'), task('b'), task('c')], checks: {
      ...ticks(prev.slice(0, 3), ['a', 'b', 'c']), ...ticks(prev.slice(3, 4), ['b', 'c']),
      ...ticks(daysBetween('2024-06-09', '2024-06-11'), ['a', 'b', 'c']), ...ticks(daysBetween('2024-06-12', '2024-06-12'), ['a', 'b']),
      ...ticks(daysBetween('2024-06-13', '2024-06-15'), ['a'])
    } }, 7);
    assert.deepEqual(page.$$('.analytics-task-row-v140').map((row) => [row.querySelector('.analytics-task-percent-v140').textContent,
      row.querySelector('.analytics-change-v140').textContent, row.querySelector('.analytics-change-v140').classList[1]]),
    [['100%', '+57 п.п.', 'rising'], ['57%', '0 п.п.', 'flat'], ['43%', '-14 п.п.', 'falling']]);
  });

  test('user text with markup shows as text and is not translated', () => {
    show({ habits: [task('x', { title: '<img src=x onerror="window.__pwned=1">', category: '<b>Группа</b>' })], checks: ticks(['2024-06-15'], ['x']) }, 7);
    const title = page.$('.analytics-task-title-v140');
    assert.equal(title.textContent, '<img src=x onerror="window.__pwned=1">');
    assert.equal(title.getAttribute('translate'), 'no');
    assert.equal(page.$('.analytics-task-main-v140 small span').textContent, '<b>Группа</b>');
    const group = page.$('[data-analytics-card="groups"] .bar-name');
    assert.equal(group.textContent, '<b>Группа</b>');
    assert.equal(group.getAttribute('translate'), 'no');
    assert.equal(page.$$('#view img[src="x"]').length, 0);
    assert.equal(page.window.__pwned, undefined);
  });
});

describe('pager', () => {
  const seven = { habits: 'abcdefg'.split('').map((id, i) => task(id, { title: 'Задача ' + i })),
    checks: Object.fromEntries(daysBetween('2024-06-09', '2024-06-15').map((d, i) => [d, Object.fromEntries('abcdefg'.slice(0, i + 1).split('').map((id) => [id, true]))])) };

  test('seven tasks give two pages; the pager moves one page; a period switch returns to page 1', () => {
    show(seven, 7);
    assert.equal(page.$$('.analytics-task-row-v140').length, 6);
    assert.equal(text('.analytics-pager-v140 span'), '1 / 2');
    assert.equal(page.$('[data-analytics-page="-1"]').disabled, true);
    assert.equal(page.$('[data-analytics-page="-1"]').getAttribute('aria-label'), 'Предыдущая страница');
    assert.equal(page.$('[data-analytics-page="1"]').getAttribute('aria-label'), 'Следующая страница');
    // Highest percent first: a (7 of 7) … g (1 of 7).
    assert.deepEqual(page.$$('.analytics-task-title-v140').map((t) => t.textContent), [0, 1, 2, 3, 4, 5].map((i) => 'Задача ' + i));
    page.click('[data-analytics-page="1"]');
    assert.equal(text('.analytics-pager-v140 span'), '2 / 2');
    assert.deepEqual(page.$$('.analytics-task-title-v140').map((t) => t.textContent), ['Задача 6']);
    assert.equal(page.$('[data-analytics-page="1"]').disabled, true);
    assert.equal(page.document.activeElement, page.$('[data-analytics-page="-1"]'), 'focus moves to the pager button still usable');
    page.click('[data-analytics-period="30"]');
    assert.equal(text('.analytics-pager-v140 span'), '1 / 2');
  });

  test('the page is clamped to the last page when rows go away', () => {
    show(seven, 7);
    page.click('[data-analytics-page="1"]');
    const w = page.window;
    w.state.habits.pop();
    w.render();
    assert.equal(page.$('.analytics-pager-v140'), null);
    assert.equal(page.$$('.analytics-task-row-v140').length, 6);
    w.state.habits.push(plain(task('z')));
    w.render();
    assert.equal(text('.analytics-pager-v140 span'), '1 / 2');
  });
});

describe('figures that agree with the rest of the app', () => {
  // Weights of 1–5 that add up to `sum`.
  const weightsFor = (sum) => Array.from({ length: Math.ceil(sum / 5) }, (_, i) => Math.min(5, sum - i * 5));

  test('a day at exactly 57.5 % shows 58 % here as on Today', () => {
    const done = weightsFor(23).map((weight, i) => task('d' + i, { weight }));
    const open = weightsFor(17).map((weight, i) => task('o' + i, { weight }));
    show({ settings: { startDate: '2024-06-15', groupOrder: [] }, habits: [...done, ...open].map((t) => ({ ...t, startDate: '2024-06-15' })),
      checks: ticks(['2024-06-15'], done.map((t) => t.id)) }, 7);
    assert.equal(page.window.dayProgress('2024-06-15').percent, 58);
    assert.deepEqual(kpis().slice(0, 2).map((k) => k[1]), ['58%', '58%']);
    assert.equal(model(7).groups[0].percent, 58, 'the group of 23 of 40 weight');
  });

  test('a task done on 23 of 40 days: 58 % in its row, the completion and the strong-day share', () => {
    const days = daysBetween('2024-05-07', '2024-06-15');
    show({ settings: { startDate: '2024-05-07', groupOrder: [] }, habits: [task('a', { startDate: '2024-05-07' })], checks: ticks(days.slice(0, 23), ['a']) }, 90);
    assert.equal(page.window.habitPercentForDates('a', days), 58);
    const m = model(90);
    assert.deepEqual([m.tasks[0].percent, m.completionPercent, m.strongShare], [58, 58, 58]);
    assert.deepEqual(kpis().slice(2, 4).map((k) => k[2]), ['23 из 40', '58% периода']);
  });

  test('days before any task existed are no data: not averaged in as 0 %, no change against them', () => {
    show({ settings: { startDate: '2024-05-01', groupOrder: [] },
      habits: [task('a', { startDate: '2024-06-12' }), task('b', { startDate: '2024-06-12' })],
      checks: ticks(['2024-06-12', '2024-06-13', '2024-06-14'], ['a', 'b']) }, 7);
    const m = model(7);
    assert.equal(m.dates.length, 7);
    assert.deepEqual([m.average, m.delta], [75, null]);
    assert.deepEqual(kpis()[1].slice(0, 2), ['Среднее', '75%']);
    assert.deepEqual(kpis()[5].slice(0, 2), ['Изменение', '—']);
    assert.equal(text('[data-analytics-card="trend"] .analytics-card-side-v140'), '75%');
    assert.deepEqual(page.$$('.analytics-task-row-v140 .analytics-change-v140').map((el) => el.textContent), ['—', '—']);
    // Weekdays count only the days that carried weight: Sunday to Tuesday had none.
    assert.deepEqual(m.weekdays.map((r) => [r.name, r.percent, r.count]),
      [['Вс', 0, 0], ['Пн', 0, 0], ['Вт', 0, 0], ['Ср', 100, 1], ['Чт', 100, 1], ['Пт', 100, 1], ['Сб', 0, 1]]);
    // With data on both sides the change is measured again.
    show({ settings: { startDate: '2024-05-01', groupOrder: [] }, habits: [task('a', { startDate: '2024-06-07' })],
      checks: ticks(['2024-06-07', '2024-06-08', '2024-06-13'], ['a']) }, 7);
    assert.deepEqual([model(7).average, model(7).previousAverage, model(7).delta], [14, 100, -86]);
  });
});

describe('empty and edge periods', () => {
  test('a period whose days are all disabled', () => {
    show({ habits: [task('a')], disabledDays: daysBetween('2024-06-09', '2024-06-15'), checks: ticks(['2024-06-12'], ['a']) }, 7);
    assert.equal(text('[data-analytics-card="trend"] .analytics-card-body-v140'), 'Для графика нужно минимум два дня');
    assert.equal(page.$('.analytics-donut-v140').style.background, 'var(--line)');
    assert.equal(donutCenter(), '0 дней');
    assert.equal(page.$('.analytics-legend-v140'), null);
    assert.deepEqual(page.$$('[data-analytics-card="weekdays"] .bar-row').map((r) => r.textContent), ['Вс0%0 дней', 'Пн0%0 дней', 'Вт0%0 дней', 'Ср0%0 дней', 'Чт0%0 дней', 'Пт0%0 дней', 'Сб0%0 дней']);
    assert.equal(text('[data-analytics-card="groups"] .analytics-card-body-v140'), 'Нет данных');
    assert.equal(text('[data-analytics-card="tasks"] .analytics-card-body-v140'), 'Нет активных задач за период');
    assert.deepEqual(kpis().map((k) => k[1]), ['0%', '0%', '0%', '0', '0', '—']);
    assert.deepEqual(kpis().map((k) => k[2]).slice(2, 4), ['0 из 0', '0% периода']);
  });

  test('a tracker started today', () => {
    show({ settings: { startDate: '2024-06-15', groupOrder: [] }, habits: [task('a', { startDate: '2024-06-15' }), task('b', { startDate: '2024-06-15' })], checks: ticks(['2024-06-15'], ['a']) }, 30);
    const m = model(30);
    assert.deepEqual([m.dates, m.previousDates, m.average, m.delta], [['2024-06-15'], [], 50, null]);
    assert.equal(text('[data-analytics-card="trend"] .analytics-card-body-v140'), 'Для графика нужно минимум два дня');
    assert.deepEqual(kpis()[5], ['Изменение', '—', 'к прошлому периоду']);
    assert.deepEqual(page.$$('.analytics-change-v140.flat').map((el) => el.textContent), ['—', '—']);
    assert.equal(donutCenter(), '1 день');
  });

  test('a fresh document with no tasks', () => {
    show({}, 0);
    assert.equal(text('[data-analytics-card="tasks"] .analytics-card-side-v140'), '0 активных');
    assert.equal(text('[data-analytics-card="groups"] .analytics-card-side-v140'), '0 групп');
    assert.equal(text('[data-analytics-card="tasks"] .analytics-card-body-v140'), 'Нет активных задач за период');
  });
});

test('29 February: the 7 days up to 1 March 2024', async () => {
  const leap = await openPage({ now: new Date(2024, 2, 1, 12).getTime(), settle: 3000, storage: { quorvelAnalyticsPeriodV140: '7' },
    stored: smallDocument({ settings: { startDate: '2024-02-20', groupOrder: [] }, currentMonth: '2024-03',
      habits: [task('a', { startDate: '2024-02-20' })], checks: ticks(['2024-02-28', '2024-02-29', '2024-03-01'], ['a']) }) });
  try {
    const m = plain(leap.window.analyticsModelV140());
    assert.deepEqual(m.dates, ['2024-02-24', '2024-02-25', '2024-02-26', '2024-02-27', '2024-02-28', '2024-02-29', '2024-03-01']);
    assert.deepEqual(m.previousDates, ['2024-02-20', '2024-02-21', '2024-02-22', '2024-02-23']);
    assert.deepEqual(m.weekdays.find((r) => r.name === 'Чт'), { name: 'Чт', percent: 100, count: 1 });
    assert.deepEqual(m.streaks, { current: 3, longest: 3 });
  } finally {
    leap.close();
  }
});

describe('trend chart', () => {
  test('two days: the line, the area, and markers placed on the points', () => {
    show({ settings: { startDate: '2024-06-14', groupOrder: [] }, habits: [task('a', { startDate: '2024-06-14' })], checks: ticks(['2024-06-14'], ['a']) }, 7);
    assert.equal(page.$('.analytics-line-v140').getAttribute('d'), 'M0.0 0.0 L1000.0 220.0');
    assert.equal(page.$('.analytics-area-v140').getAttribute('d'), 'M0.0 220 L0.0 0.0 L1000.0 220.0 L1000.0 220 Z');
    assert.equal(page.$$('.analytics-grid-v140 line').length, 5);
    assert.equal(page.$('.analytics-plot-v140 svg').getAttribute('aria-label'), 'Динамика процентов');
    const markers = page.$$('.analytics-marker-v140');
    assert.deepEqual(markers.map((m) => [m.style.left, m.style.getPropertyValue('--analytics-y'), m.getAttribute('aria-label'), m.title, m.tabIndex]),
      [['0%', '0.00000', '2024-06-14: 100%', '2024-06-14: 100%', 0], ['100%', '1.00000', '2024-06-15: 0%', '2024-06-15: 0%', 0]]);
  });

  test('more than 31 points: every ceil(n / 30)-th point and the last', () => {
    show({ settings: { startDate: '2024-03-18', groupOrder: [] }, habits: [task('a', { startDate: '2024-03-18' })] }, 90);
    const markers = page.$$('.analytics-marker-v140').map((m) => m.getAttribute('aria-label').slice(0, 10));
    assert.equal(markers.length, 31);
    assert.equal(markers[0], '2024-03-18');
    assert.equal(markers[1], '2024-03-21');
    assert.equal(markers.at(-1), '2024-06-15');
  });
});

describe('trend chart over a year and all time', () => {
  const points = () => page.$$('.analytics-marker-v140').map((m) => m.getAttribute('aria-label'));
  const axis = () => page.$$('.analytics-xaxis-v140 span').map((s) => s.textContent);

  test('365 days: weekly averages of the days with data, every point marked, months on the axis', () => {
    // The task starts on Monday 2024-01-01: the weeks before it carry no point at all.
    // Ticked on Mondays, Wednesdays and Fridays: 3 of 7 days, 43 % a week; the current week runs Monday to Saturday.
    const days = daysBetween('2024-01-01', '2024-06-15');
    const ticked = days.filter((d) => [1, 3, 5].includes(new Date(d + 'T12:00:00').getDay()));
    show({ settings: { startDate: '2023-06-17', groupOrder: [] }, habits: [task('a', { startDate: '2024-01-01' })], checks: ticks(ticked, ['a']) }, 365);
    const shown = points();
    assert.equal(shown.length, 24);
    assert.equal(shown[0], '2024-01-01 – 2024-01-07: 43%');
    assert.equal(shown.at(-1), '2024-06-10 – 2024-06-15: 50%');
    assert.ok(page.$$('.analytics-marker-v140').every((m) => m.tabIndex === 0 && m.title === m.getAttribute('aria-label')));
    assert.deepEqual(axis(), ['июль 2023', 'авг.', 'сент.', 'окт.', 'нояб.', 'дек.', 'янв. 2024', 'февр.', 'март', 'апр.', 'май', 'июнь']);
    assert.equal(text('.analytics-chart-note-v140'), 'Точки — средний процент за неделю');
  });

  test('all time: monthly averages, quarters up to three years and years beyond', () => {
    const cases = [
      ['2023-01-01', 18, ['1 кв. 2023', '2 кв. 2023', '3 кв. 2023', '4 кв. 2023', '1 кв. 2024', '2 кв. 2024']],
      ['2020-01-01', 54, ['2020', '2021', '2022', '2023', '2024']]
    ];
    for (const [start, months, labels] of cases) {
      show({ settings: { startDate: start, groupOrder: [] }, habits: [task('a', { startDate: start })], checks: ticks(daysBetween(start, '2024-06-15').filter((d) => d.endsWith('-01') || d.endsWith('-02')), ['a']) }, 0);
      const shown = points();
      assert.equal(shown.length, months, start);
      assert.equal(shown[0], start + ' – ' + start.slice(0, 8) + '31: 6%');
      assert.equal(shown.at(-1), '2024-06-01 – 2024-06-15: 13%');
      assert.deepEqual(axis(), labels);
      assert.equal(text('.analytics-chart-note-v140'), 'Точки — средний процент за месяц');
    }
  });
});

test('the donut lays the levels end to end and greys the rounding remainder', () => {
  // Three days: 100, 67, 0 → 33 % + 33 % + 33 % = 99 %, 1 % grey.
  show({ habits: [task('a'), task('b'), task('c')], settings: { startDate: '2024-06-13', groupOrder: [] },
    checks: { ...ticks(['2024-06-13'], ['a', 'b', 'c']), ...ticks(['2024-06-14'], ['a', 'b']) } }, 7);
  const background = page.$('.analytics-donut-v140').getAttribute('style');
  assert.match(background, /conic-gradient\(var\(--chart-strong\) 0% 33%, var\(--chart-good\) 33% 66%, var\(--chart-weak\) 66% 99%, color-mix\(in srgb, var\(--line\) 65%, transparent\) 99% 100%\)/);
  assert.deepEqual(page.$$('.analytics-legend-v140 li').map((li) => li.textContent), ['80–100%33%', '60–79%33%', '0–39%33%']);
  assert.equal(donutCenter(), '3 дня');
});

describe('counts before nouns', () => {
  const cases = [
    { lang: 'ru', days: 1, groups: 1, tasks: 1, expect: ['1 группа', '1 активная', '1 день'] },
    { lang: 'ru', days: 3, groups: 2, tasks: 3, expect: ['2 группы', '3 активные', '3 дня'] },
    { lang: 'ru', days: 5, groups: 5, tasks: 5, expect: ['5 групп', '5 активных', '5 дней'] },
    { lang: 'ru', days: 21, groups: 1, tasks: 21, expect: ['1 группа', '21 активная', '21 день'] },
    { lang: 'en', days: 1, groups: 1, tasks: 1, expect: ['1 group', '1 active', '1 day'] },
    { lang: 'en', days: 5, groups: 2, tasks: 2, expect: ['2 groups', '2 active', '5 days'] }
  ];
  for (const c of cases) {
    test(`${c.lang}: ${c.expect.join(', ')}`, () => {
      page.window.quorvelI18n.setLanguage(c.lang);
      try {
        const start = daysBetween('2024-05-01', '2024-06-15').at(-c.days);
        show({ settings: { startDate: start, groupOrder: [] },
          habits: Array.from({ length: c.tasks }, (_, i) => task('t' + i, { startDate: start, category: 'Г' + (i % c.groups) })) }, 0);
        assert.deepEqual([text('[data-analytics-card="groups"] .analytics-card-side-v140'), text('[data-analytics-card="tasks"] .analytics-card-side-v140'),
          donutCenter()], c.expect);
      } finally {
        page.window.quorvelI18n.setLanguage('ru');
      }
    });
  }

  test('weekday counts and the average note', () => {
    show(WEEK, 30);
    assert.deepEqual(page.$$('[data-analytics-card="weekdays"] .bar-row small').map((s) => s.textContent), ['1 день', '1 день', '0 дней', '1 день', '1 день', '1 день', '2 дня']);
    assert.equal(kpis()[1][2], '30 дней');
  });
});

describe('period and collapsed cards in browser storage', () => {
  const cases = [
    { name: 'no stored period opens on all time', storage: {}, period: '0', collapsed: [] },
    { name: 'a stored period', storage: { quorvelAnalyticsPeriodV140: '90' }, period: '90', collapsed: [] },
    { name: 'an unknown period reads as 30', storage: { quorvelAnalyticsPeriodV140: '14' }, period: '30', collapsed: [] },
    { name: 'a period that is not a number reads as 30', storage: { quorvelAnalyticsPeriodV140: 'week' }, period: '30', collapsed: [] },
    { name: 'collapsed cards come back', storage: { quorvelAnalyticsCollapsedV140: '{"trend":true,"tasks":true,"groups":false}' }, period: '0', collapsed: ['trend', 'tasks'] },
    { name: 'an array is no collapse map', storage: { quorvelAnalyticsCollapsedV140: '["trend"]' }, period: '0', collapsed: [] },
    { name: 'broken JSON is no collapse map', storage: { quorvelAnalyticsCollapsedV140: '{trend' }, period: '0', collapsed: [] },
    { name: 'foreign keys are ignored', storage: { quorvelAnalyticsCollapsedV140: '{"__proto__":{"trend":true},"calendar":true}' }, period: '0', collapsed: ['calendar'] }
  ];
  // The module reads browser storage when it installs; install it again over the given values.
  const moduleSource = servedText('static/analytics-dashboard-v140.js');
  function reinstall(storage) {
    const w = page.window;
    for (const key of ['quorvelAnalyticsPeriodV140', 'quorvelAnalyticsCollapsedV140']) w.localStorage.removeItem(key);
    for (const [key, value] of Object.entries(storage)) w.localStorage.setItem(key, value);
    w.__qvAnalyticsDashboardV140 = false;
    page.eval(moduleSource);
  }
  for (const c of cases) {
    test(c.name, () => {
      show(WEEK);
      reinstall(c.storage);
      // Installing while the view is open draws it at once.
      assert.equal(page.$('.analytics-periods-v140 .active').dataset.analyticsPeriod, c.period);
      assert.deepEqual(page.$$('.analytics-card-v140.is-collapsed').map((el) => el.dataset.analyticsCard), c.collapsed);
      assert.equal(page.window.Object.prototype.trend, undefined);
    });
  }
  test('collapsing stores the map, updates the button in place and survives a period switch', () => {
    reinstall({});
    show(WEEK, 7);
    const w = page.window;
    const before = JSON.stringify(w.state);
    const historyBefore = w.state.actionHistory.length;
    const toggle = page.$('[data-analytics-toggle="weekdays"]');
    assert.deepEqual([toggle.textContent, toggle.getAttribute('aria-label'), toggle.getAttribute('aria-expanded')], ['Свернуть', 'Свернуть карточку', 'true']);
    page.click(toggle);
    assert.equal(page.$('[data-analytics-toggle="weekdays"]'), toggle, 'the same button, not a re-render');
    assert.deepEqual([toggle.textContent, toggle.getAttribute('aria-label'), toggle.getAttribute('aria-expanded')], ['Развернуть', 'Развернуть карточку', 'false']);
    assert.ok(card('weekdays').classList.contains('is-collapsed'));
    assert.equal(w.localStorage.getItem('quorvelAnalyticsCollapsedV140'), '{"weekdays":true}');
    page.click('[data-analytics-period="90"]');
    assert.equal(w.localStorage.getItem('quorvelAnalyticsPeriodV140'), '90');
    assert.ok(card('weekdays').classList.contains('is-collapsed'));
    assert.equal(page.$('[data-analytics-toggle="weekdays"]').textContent, 'Развернуть');
    page.click('[data-analytics-toggle="weekdays"]');
    assert.equal(w.localStorage.getItem('quorvelAnalyticsCollapsedV140'), '{}');
    // Showing things is not a change of the document.
    assert.equal(JSON.stringify(w.state), before);
    assert.equal(w.state.actionHistory.length, historyBefore);
  });
});

test('the heat map and compact legend of the current month sit in the calendar card', () => {
  show(WEEK, 7);
  const calendar = card('calendar');
  assert.equal(calendar.querySelectorAll('.heatmap .heat-cell').length, 23);
  assert.ok(calendar.querySelector('.heat-cell[data-date="2024-06-11"]').classList.contains('day-disabled'));
  assert.deepEqual([...calendar.querySelectorAll('.compact-legend span')].map((s) => s.textContent), ['0–19', '20–39', '40–59', '60–79', '80–99', '100']);
});

// Level colours reach the dashboard as classes that the style sheet maps to the level tokens, so
// a theme can restyle them; the only colour written into the markup is a task's own colour.
test('percent figures, trend points, bars and heat cells carry their level class, no inline colour', () => {
  const w = show(WEEK, 30);
  const tone = (value) => w.percentTone(w.safePercent(value));
  const percents = page.$$('.analytics-kpi-value-v140').filter((b) => /^\d+%$/.test(b.textContent));
  assert.deepEqual(percents.map((b) => b.textContent), ['75%', '82%', '79%']);
  for (const b of percents) assert.equal(b.className, 'analytics-kpi-value-v140 ' + tone(parseInt(b.textContent, 10)), b.textContent);
  const markers = page.$$('.analytics-marker-v140');
  assert.deepEqual(markers.map((m) => m.className.split(' ')[1]), ['emerald', 'sage', 'emerald', 'terracotta', 'emerald', 'emerald', 'sage']);
  for (const m of markers) assert.equal(m.className, 'analytics-marker-v140 ' + tone(parseInt(m.getAttribute('aria-label').slice(12), 10)));
  const bars = page.$$('.analytics-bars-v140 .bar-row');
  assert.ok(bars.length >= 9);
  for (const bar of bars) assert.ok(bar.classList.contains(tone(parseInt(bar.querySelector('b').textContent, 10))), bar.textContent);
  assert.ok(page.$$('.heat-cell').length > 0);

  const inlineColours = page.$$('#view [style]').flatMap((el) => el.getAttribute('style').split(';')
    .filter((declaration) => /#[0-9a-f]{3,8}\b|rgb|hsl/i.test(declaration))
    .map((declaration) => declaration.trim().split(':')[0]));
  assert.deepEqual([...new Set(inlineColours)], ['--task-color']);
});
