// Progress model: weighted day percentage, levels and colours, rates, streak, and the three
// ways of excluding days (whole day, task-day, switch-off) plus explicitly enabled task-days.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, smallDocument, plain } from './helpers/harness.mjs';

const TODAY = '2024-06-15';

let page;
before(async () => { page = await openPage({ stored: smallDocument(), settle: 4000 }); });
after(() => page.close());

function task(id, weight, extra = {}) {
  return { id, title: 'T' + id, category: 'Дом', weight, color: 'default', startDate: '2024-06-01', createdAt: '2024-06-01T08:00:00.000Z', active: true, ...extra };
}
// Loads a document straight into `state` (no normalisation: the functions must read it as is).
function load(doc) {
  const full = { settings: { startDate: '2024-06-01' }, checks: {}, habits: [], disabledDays: [], disabledTaskDays: {}, enabledTaskDays: {}, ...doc };
  page.window.state = page.window.JSON.parse(JSON.stringify(full));
  return page.window;
}
function ticks(days, ids) {
  const out = {};
  for (const d of days) out[d] = Object.fromEntries(ids.map((id) => [id, true]));
  return out;
}

describe('day percentage and the strong-day target', () => {
  const cases = [
    { name: '5/8 of the weight', weights: [5, 2, 1], done: ['a'], percent: 63, level: 'Хороший темп', toStrong: 1 },
    { name: 'two of three light tasks', weights: [1, 1, 1], done: ['a', 'b'], percent: 67, level: 'Хороший темп', toStrong: 1 },
    { name: 'two heavy tasks, none ticked', weights: [5, 5], done: [], percent: 0, level: 'Ещё не начато', toStrong: 2 },
    { name: 'no task scheduled', weights: [], done: [], percent: 0, level: 'Ещё не начато', toStrong: 0 },
    { name: 'strong target reached', weights: [3, 1], done: ['a'], percent: 75, level: 'Хороший темп', toStrong: 0 },
    { name: 'heaviest open tasks first', weights: [1, 1, 1, 5], done: ['a'], percent: 13, level: 'Ещё не начато', toStrong: 1 },
    { name: 'all done', weights: [2, 4], done: ['a', 'b'], percent: 100, level: 'День завершён', toStrong: 0 }
  ];
  for (const c of cases) {
    test(c.name, () => {
      const ids = ['a', 'b', 'c', 'd'];
      const w = load({ habits: c.weights.map((wt, i) => task(ids[i], wt)), checks: { [TODAY]: Object.fromEntries(c.done.map((id) => [id, true])) } });
      const r = plain(w.dayProgress(TODAY));
      assert.equal(r.percent, c.percent);
      assert.equal(r.level.title, c.level);
      assert.equal(r.toStrong, c.toStrong);
      assert.equal(r.total, c.weights.length);
      assert.equal(r.done, c.done.length);
      assert.equal(r.remaining, c.weights.length - c.done.length);
      assert.equal(r.excluded, false);
    });
  }

  test('a disabled whole day is excluded with zeros', () => {
    const w = load({ habits: [task('a', 3)], checks: { [TODAY]: { a: true } }, disabledDays: [TODAY] });
    const r = plain(w.dayProgress(TODAY));
    assert.deepEqual({ ...r, level: r.level.key }, { total: 0, done: 0, remaining: 0, totalWeight: 0, doneWeight: 0, percent: 0, toStrong: 0, level: 'start', excluded: true });
  });
  test('future days and days before the tracker start show 0 %', () => {
    const w = load({ habits: [task('a', 3, { startDate: '2024-05-01' })], checks: { '2024-06-16': { a: true }, '2024-05-20': { a: true } } });
    assert.equal(w.dayProgress('2024-06-16').percent, 0);
    assert.equal(w.dayProgress('2024-05-20').percent, 0);
  });
  test('extra-group and inactive tasks never count; the stored weight goes through the weight rule', () => {
    const w = load({ habits: [task('a', '4.6'), task('x', 5, { category: 'доп' }), task('y', 5, { active: false })], checks: { [TODAY]: { a: true, x: true } } });
    const r = w.dayProgress(TODAY);
    assert.equal(r.total, 1);
    assert.equal(r.totalWeight, 5);
    assert.equal(r.percent, 100);
  });
});

describe('levels, tones and colours at the thresholds', () => {
  const levels = [
    [100, 'complete', 'emerald', 'Готово'], [150, 'complete', 'emerald', 'Готово'], [99.6, 'almost', 'green', 'Почти готово'],
    [80, 'almost', 'green', 'Почти готово'], [79.9, 'steady', 'sage', 'Хороший темп'], [60, 'steady', 'sage', 'Хороший темп'],
    [59, 'moving', 'amber', 'Набирает ход'], [40, 'moving', 'amber', 'Набирает ход'], [39.99, 'impulse', 'terracotta', 'Импульс'],
    [20, 'impulse', 'terracotta', 'Импульс'], [19.9, 'start', 'neutral', 'Начало'], [0, 'start', 'neutral', 'Начало'],
    ['abc', 'start', 'neutral', 'Начало'], [undefined, 'start', 'neutral', 'Начало']
  ];
  for (const [p, key, cls, short] of levels) {
    test(`level of ${p}`, () => {
      const l = page.window.dayLevel(p);
      assert.deepEqual([l.key, l.cls, l.pill, l.short], [key, cls, cls, short]);
      assert.equal(page.window.percentTone(p), cls);
    });
  }
  test('percent colours and text colours', () => {
    const w = page.window;
    const colours = [[99.6, '#3f7658'], [99.4, '#47745a'], [80, '#47745a'], [79, '#6f9278'], [60, '#6f9278'], [59, '#c08a3e'], [40, '#c08a3e'], [39, '#b66a54'], [20, '#b66a54'], [19, '#737970'], [NaN, '#737970'], [-5, '#737970']];
    for (const [p, hex] of colours) assert.equal(w.percentColorHex(p), hex, String(p));
    const text = [[39, '#fffdf8'], [40, '#1f2923'], [79, '#1f2923'], [79.6, '#fffdf8'], [100, '#fffdf8']];
    for (const [p, hex] of text) assert.equal(w.percentTextColor(p), hex, String(p));
    assert.deepEqual([w.safePercent('42.5'), w.safePercent(140), w.safePercent(-1), w.safePercent('x'), w.safePercent(Infinity)], [43, 100, 0, 0, 0]);
  });
});

describe('ticking and the schedule of a task', () => {
  test('a task starting tomorrow: not scheduled, tick refused, enabling the task-day makes it count', () => {
    const w = load({ habits: [task('a', 2), task('b', 3, { startDate: '2024-06-16' })] });
    assert.deepEqual(plain(w.activeHabitsOn(TODAY)).map((t) => t.id), ['a']);
    assert.equal(w.setCheck(TODAY, 'b', true), false);
    assert.equal(w.isDone(TODAY, 'b'), false);
    assert.equal(w.toggleTaskDay('b', TODAY), false);
    assert.deepEqual(plain(w.state.enabledTaskDays), { [TODAY]: ['b'] });
    assert.deepEqual(plain(w.activeHabitsOn(TODAY)).map((t) => t.id), ['a', 'b']);
    assert.equal(w.setCheck(TODAY, 'b', true), true);
    assert.equal(w.dayProgress(TODAY).percent, 60);
  });
  test('refusals: disabled day, disabled task-day, future, before the tracker start', () => {
    const w = load({ habits: [task('a', 1)], disabledDays: ['2024-06-10'], disabledTaskDays: { '2024-06-11': ['a'] } });
    for (const day of ['2024-06-10', '2024-06-11', '2024-06-16', '2024-05-31', 'nonsense']) {
      assert.equal(w.setCheck(day, 'a', true), false, day);
    }
    assert.deepEqual(plain(w.state.checks), {});
  });
  test('unticking removes the member and then the empty day', () => {
    const w = load({ habits: [task('a', 1), task('b', 1)], checks: { [TODAY]: { a: true, b: true } } });
    w.setCheck(TODAY, 'a', false);
    assert.deepEqual(plain(w.state.checks), { [TODAY]: { b: true } });
    w.setCheck(TODAY, 'b', 0);
    assert.deepEqual(plain(w.state.checks), {});
  });
  test('a task id such as "constructor" is not done by accident', () => {
    const w = load({ habits: [task('constructor', 1)] });
    assert.equal(w.isDone(TODAY, 'constructor'), false);
    assert.equal(w.dayProgress(TODAY).done, 0);
  });
});

describe('task-day switch', () => {
  const cases = [
    { name: 'a task switched off before the day: enable, then disable again', extra: { disabledFrom: '2024-06-05' }, day: '2024-06-10', results: [false, true], enabled: [{ '2024-06-10': ['a'] }, {}], disabled: [{}, { '2024-06-10': ['a'] }] },
    { name: 'a normal day: disable, then enable', extra: {}, day: '2024-06-10', results: [true, false], enabled: [{}, {}], disabled: [{ '2024-06-10': ['a'] }, {}] },
    { name: 'inside a closed period', extra: { disabledPeriods: [{ from: '2024-06-08', to: '2024-06-12' }] }, day: '2024-06-09', results: [false, true], enabled: [{ '2024-06-09': ['a'] }, {}], disabled: [{}, { '2024-06-09': ['a'] }] },
    { name: 'a future day can be excluded in advance', extra: {}, day: '2024-06-20', results: [true], enabled: [{}], disabled: [{ '2024-06-20': ['a'] }] }
  ];
  for (const c of cases) {
    test(c.name, () => {
      const w = load({ habits: [task('a', 1, c.extra)] });
      c.results.forEach((expected, i) => {
        assert.equal(w.toggleTaskDay('a', c.day), expected, 'toggle ' + (i + 1));
        assert.deepEqual(plain(w.state.enabledTaskDays), c.enabled[i]);
        assert.deepEqual(plain(w.state.disabledTaskDays), c.disabled[i]);
      });
    });
  }
  test('unknown task or invalid day: refused without a result', () => {
    const w = load({ habits: [task('a', 1)] });
    assert.equal(w.toggleTaskDay('ghost', TODAY), undefined);
    assert.equal(w.toggleTaskDay('a', '2024-06-31'), undefined);
  });
});

describe('task switch-off across days', () => {
  test('switched off yesterday and on today: yesterday stays excluded, today counts', async () => {
    const w = load({ habits: [task('a', 1)], checks: { '2024-06-14': { a: true } } });
    w.view = 'today';
    page.clock.current = new Date(2024, 5, 14, 20, 0).getTime();
    w.disableHabit('a');
    assert.equal(w.state.habits[0].disabledFrom, '2024-06-14');
    page.clock.current = new Date(2024, 5, 15, 9, 0).getTime();
    w.disableHabit('a');
    const t = plain(w.state.habits[0]);
    assert.deepEqual(t.disabledPeriods, [{ from: '2024-06-14', to: '2024-06-14' }]);
    assert.equal(t.disabledFrom, '');
    assert.equal(w.dayProgress('2024-06-14').total, 0);
    assert.deepEqual(plain(w.state.checks), { '2024-06-14': { a: true } });
    assert.equal(w.dayProgress(TODAY).total, 1);
    assert.equal(page.$('#toast').textContent, 'Задача снова включена');
  });
  test('switched off and on within one day: no period, today\'s tick counts again', () => {
    const w = load({ habits: [task('a', 1)], checks: { [TODAY]: { a: true } } });
    w.disableHabit('a');
    assert.equal(page.$('#toast').textContent, 'Задача выключена с сегодняшнего дня');
    assert.equal(w.dayProgress(TODAY).percent, 0);
    w.disableHabit('a');
    assert.deepEqual(plain(w.state.habits[0].disabledPeriods), []);
    assert.equal(w.dayProgress(TODAY).percent, 100);
  });
});

describe('rates, averages and the streak', () => {
  test('a disabled whole day between two strong days does not break the streak', () => {
    const w = load({ habits: [task('a', 1)], checks: ticks(['2024-06-13', '2024-06-15'], ['a']), disabledDays: ['2024-06-14'] });
    assert.equal(w.streakStrong(), 2);
  });
  test('today at 74 % makes the streak 0 whatever came before', () => {
    // weights 37 : 13 → 74 %
    const habits = [task('a', 5), task('b', 5), task('c', 5), task('d', 5), task('e', 5), task('f', 5), task('g', 5), task('h', 1), task('i', 1), task('j', 1), task('k', 1), task('l', 1), task('m', 1), task('n', 4), task('o', 5)];
    const all = habits.map((h) => h.id);
    const todayIds = ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'];
    const w = load({ habits, checks: { ...ticks(['2024-06-12', '2024-06-13', '2024-06-14'], all), [TODAY]: Object.fromEntries(todayIds.map((id) => [id, true])) } });
    assert.equal(w.dayProgress(TODAY).percent, 74);
    assert.equal(w.streakStrong(), 0);
  });
  test('the streak stops at the first weak day and never walks before the tracker start', () => {
    const w = load({ settings: { startDate: '2024-06-12' }, habits: [task('a', 1)], checks: ticks(['2024-06-12', '2024-06-13', '2024-06-14', TODAY], ['a']) });
    assert.equal(w.streakStrong(), 4);
    w.setCheck('2024-06-13', 'a', false);
    assert.equal(w.streakStrong(), 2);
  });
  test('habitPercent over 7 days counts only the days since the task start', () => {
    const w = load({ habits: [task('a', 1, { startDate: '2024-06-13' })], checks: ticks(['2024-06-13', TODAY], ['a']) });
    assert.equal(w.habitPercent('a', 7), 67);
  });
  test('habitPercentForDates leaves out future, disabled and pre-start days', () => {
    const w = load({ habits: [task('a', 1)], disabledDays: ['2024-06-12'], checks: ticks(['2024-06-11', '2024-06-12'], ['a']) });
    assert.equal(w.habitPercentForDates('a', ['2024-05-30', '2024-06-11', '2024-06-12', '2024-06-13', '2024-06-16']), 50);
    assert.equal(w.habitPercentForDates('a', []), 0);
  });
  test('averages, strong-day counts, forecast and tracked days skip disabled days', () => {
    const w = load({ settings: { startDate: '2024-06-11' }, habits: [task('a', 1), task('b', 1)], disabledDays: ['2024-06-12'], checks: { '2024-06-11': { a: true, b: true }, '2024-06-13': { a: true }, '2024-06-14': { a: true, b: true } } });
    // counted days: 11 (100), 13 (50), 14 (100), 15 (0)
    assert.equal(w.avgLastDays(7), 63);
    assert.equal(w.strongDaysLast(7), 2);
    assert.deepEqual(plain(w.forecastMonth()), { percent: 63 });
    assert.deepEqual(plain(w.allTrackedDays()), ['2024-06-11', '2024-06-13', '2024-06-14', TODAY]);
  });
  test('weak and strong tasks sort by rate and keep the task order on ties', () => {
    const w = load({ habits: [task('a', 1), task('b', 1), task('c', 1)], checks: ticks(['2024-06-14', TODAY], ['b']) });
    assert.deepEqual(plain(w.weakHabits(7)).map((x) => x.id + ':' + x.percent), ['a:0', 'c:0', 'b:29']);
    assert.deepEqual(plain(w.strongHabits(7)).map((x) => x.id), ['b', 'a', 'c']);
  });
});

describe('whole-day switch', () => {
  test('toggling adds and removes a day; invalid and pre-start days are refused', () => {
    const w = load({ habits: [task('a', 1)] });
    assert.equal(w.toggleDayDisabled('2024-06-20'), true);
    assert.equal(w.toggleDayDisabled('2024-06-10'), true);
    assert.deepEqual(plain(w.state.disabledDays), ['2024-06-10', '2024-06-20']);
    assert.equal(w.isQuorvelDayDisabled('2024-06-10'), true);
    assert.equal(w.toggleDayDisabled('2024-06-10'), false);
    assert.equal(w.toggleDayDisabled('2024-05-01'), undefined);
    assert.equal(w.toggleDayDisabled('2024-06-31'), undefined);
    assert.deepEqual(plain(w.state.disabledDays), ['2024-06-20']);
  });
});

describe('halves round up in every rounded percentage', () => {
  test('a counter goal in kopecks: 1.15 of 2 is 57.5 % → 58 %', async () => {
    const w = load({});
    assert.equal(w.goalProgress({ id: 'g', title: 'Подушка', kind: 'counter', progress: 1.15, target: 2 }).percent, 58);
  });
  // Pairs whose exact percentage ends in .5 but whose `done / total * 100` falls just below it.
  const cases = [[23, 40, 58], [57, 200, 29], [29, 200, 15], [5, 8, 63]];
  // Weights of 1–5 that add up to `sum`.
  const weightsFor = (sum) => Array.from({ length: Math.ceil(sum / 5) }, (_, i) => Math.min(5, sum - i * 5));
  const daysBack = (n) => Array.from({ length: n }, (_, i) => { const d = new Date(2024, 5, 15 - i); return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`; });
  for (const [done, total, expected] of cases) {
    test(`${done} of ${total} → ${expected} %`, () => {
      let w = load({});
      assert.equal(w.percentOf(done, total), expected, 'percentOf');

      const doneTasks = weightsFor(done).map((wt, i) => task('d' + i, wt));
      const openTasks = weightsFor(total - done).map((wt, i) => task('o' + i, wt));
      w = load({ habits: [...doneTasks, ...openTasks], checks: { [TODAY]: Object.fromEntries(doneTasks.map((t) => [t.id, true])) } });
      assert.equal(w.dayProgress(TODAY).percent, expected, 'day');

      const days = daysBack(total);
      const early = { settings: { startDate: days[total - 1] }, habits: [task('a', 3, { startDate: days[total - 1] })] };
      w = load({ ...early, checks: ticks(days.slice(0, done), ['a']) });
      assert.equal(w.habitPercentForDates('a', days), expected, 'task rate');
      assert.match(w.categoryBars(days), new RegExp(`width:${expected}%`), 'Month group bar');

      const steps = Array.from({ length: total }, (_, i) => ({ id: 's' + i, title: 'Этап ' + i, done: i < done }));
      assert.equal(w.goalProgress({ id: 'g', title: 'Цель', kind: 'milestones', milestones: steps }).percent, expected, 'goal steps');
      assert.equal(w.goalProgress({ id: 'g', title: 'Цель', kind: 'counter', progress: done, target: total }).percent, expected, 'goal counter');
      // The same share in hundredths, as a counter of money would hold it.

    });
  }
});
