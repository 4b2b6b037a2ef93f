// Weekly schedules, measurable targets and day notes in the progress model: due days of each
// schedule kind, N times a week, bonus ticks, partial amounts, rates, streaks, schedule edits
// that leave earlier days alone, the cleaning of the new document members, and a document
// without them counting exactly as before.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { openPage, smallDocument, plain, repoRoot } from './helpers/harness.mjs';
import { openAt, at, config } from './helpers/notifications.mjs';
import { buildDocument } from '../fixtures/generate.mjs';
import { withSchedules } from '../../bench/web/schedules-fixture.mjs';

// Friday 10 March 2028: the week of 29 February (Monday 28 February … Sunday 5 March) is past.
const NOW = new Date(2028, 2, 10, 12, 0, 0).getTime();
const WEEK = ['2028-02-28', '2028-02-29', '2028-03-01', '2028-03-02', '2028-03-03', '2028-03-04', '2028-03-05'];
const MON = WEEK[0], TUE = WEEK[1];

let page;
before(async () => { page = await openPage({ stored: smallDocument(), now: NOW, settle: 4000 }); });
after(() => page.close());

function task(id, weight = 1, extra = {}) {
  return { id, title: 'Задача ' + id, category: 'Дом', weight, color: 'default', startDate: '2027-12-01', createdAt: '2027-12-01T08:00:00.000Z', active: true, ...extra };
}
// Loads a document straight into `state` (no normalisation: the model must read it as stored).
function load(doc) {
  const full = { settings: { startDate: '2027-12-01' }, checks: {}, habits: [], disabledDays: [], disabledTaskDays: {}, enabledTaskDays: {}, ...doc };
  page.window.state = page.window.JSON.parse(JSON.stringify(full));
  return page.window;
}
function ticksOn(days, id) { return Object.fromEntries(days.map((d) => [d, { [id]: true }])); }
const flags = (values) => values.map((v) => (v ? '1' : '0')).join('');

describe('due days of each schedule kind', () => {
  const cases = [
    ['daily on 29 February', { kind: 'daily' }, '2028-02-29', true],
    ['no schedule on New Year', undefined, '2028-01-01', true],
    ['Mon/Wed/Fri: Monday 28 February', { kind: 'weekdays', days: [1, 3, 5] }, '2028-02-28', true],
    ['Mon/Wed/Fri: Tuesday 29 February', { kind: 'weekdays', days: [1, 3, 5] }, '2028-02-29', false],
    ['Mon/Wed/Fri: Wednesday 1 March', { kind: 'weekdays', days: [1, 3, 5] }, '2028-03-01', true],
    ['Mon/Wed/Fri: Friday 31 December', { kind: 'weekdays', days: [1, 3, 5] }, '2027-12-31', true],
    ['Mon/Wed/Fri: Saturday 1 January', { kind: 'weekdays', days: [1, 3, 5] }, '2028-01-01', false],
    ['Sunday only is ISO 7', { kind: 'weekdays', days: [7] }, '2028-01-02', true],
    ['Sunday only, not on Monday', { kind: 'weekdays', days: [7] }, '2028-01-03', false],
    ['every 3 days from 27 February: the day itself', { kind: 'everyDays', every: 3, from: '2028-02-27' }, '2028-02-27', true],
    ['every 3 days: 29 February is day 2', { kind: 'everyDays', every: 3, from: '2028-02-27' }, '2028-02-29', false],
    ['every 3 days: 1 March is day 3 in a leap year', { kind: 'everyDays', every: 3, from: '2028-02-27' }, '2028-03-01', true],
    ['every 3 days: not before its first day', { kind: 'everyDays', every: 3, from: '2028-02-27' }, '2028-02-24', false],
    ['every 2 days across the year edge', { kind: 'everyDays', every: 2, from: '2027-12-31' }, '2028-01-02', true],
    ['every 2 days across the year edge, the day between', { kind: 'everyDays', every: 2, from: '2027-12-31' }, '2028-01-01', false],
    ['3 a week, nothing ticked: Thursday still has room', { kind: 'perWeek', times: 3 }, '2028-03-02', false],
    ['3 a week, nothing ticked: Friday must be done', { kind: 'perWeek', times: 3 }, '2028-03-03', true],
    ['once a week across the year edge: Saturday 1 January has room', { kind: 'perWeek', times: 1 }, '2028-01-01', false],
    ['once a week across the year edge: Sunday 2 January is due', { kind: 'perWeek', times: 1 }, '2028-01-02', true]
  ];
  for (const [name, schedule, day, due] of cases) {
    test(name, () => {
      const w = load({ habits: [task('a', 1, schedule ? { schedule } : {})] });
      assert.equal(w.taskDayStatus('a', day).due, due);
      assert.equal(w.activeHabitsOn(day).length, due ? 1 : 0);
    });
  }
});

describe('N times a week over the week of 29 February', () => {
  // Days are indexes into WEEK (0 = Monday); `due` and `counts` read Monday first.
  const cases = [
    { name: 'met early: Mon–Wed are bonus ticks, nothing is ever due', times: 3, ticks: [0, 1, 2], due: '0000000', counts: '1110000', rate: 100 },
    { name: 'met on the last day', times: 3, ticks: [4, 5, 6], due: '0000111', counts: '0000111', rate: 100 },
    { name: 'ticked only at the weekend: Friday is a miss', times: 3, ticks: [5, 6], due: '0000111', counts: '0000111', rate: 67 },
    { name: 'missed', times: 3, ticks: [], due: '0000111', counts: '0000111', rate: 0 },
    { name: 'one early tick leaves room until Friday', times: 3, ticks: [0, 3, 4], due: '0000000', counts: '1001100', rate: 100 },
    { name: 'a disabled Saturday moves the misses a day earlier', times: 3, ticks: [], disabled: [5], due: '0001101', counts: '0001101', rate: 0 },
    { name: 'a task starting on Thursday has four days for three ticks', times: 3, ticks: [], start: WEEK[3], due: '0000111', counts: '0000111', rate: 0 },
    { name: 'once a week, done on Monday', times: 1, ticks: [0], due: '0000000', counts: '1000000', rate: 100 }
  ];
  for (const c of cases) {
    test(c.name, () => {
      const extra = { schedule: { kind: 'perWeek', times: c.times }, ...(c.start ? { startDate: c.start } : {}) };
      const w = load({
        habits: [task('a', 2, extra)], checks: ticksOn(c.ticks.map((i) => WEEK[i]), 'a'),
        disabledDays: (c.disabled || []).map((i) => WEEK[i])
      });
      assert.equal(flags(WEEK.map((d) => w.taskDayStatus('a', d).due)), c.due);
      assert.equal(flags(WEEK.map((d) => w.activeHabitsOn(d).length === 1)), c.counts);
      assert.equal(w.habitPercentForDates('a', WEEK), c.rate);
    });
  }

  test('a tick earlier in the week takes a later day off at once, in the same run', () => {
    const w = load({ habits: [task('a', 1, { schedule: { kind: 'perWeek', times: 1 } })] });
    assert.equal(w.taskDayStatus('a', WEEK[6]).due, true);
    assert.equal(w.setCheck(WEEK[2], 'a', true), true);
    assert.equal(w.taskDayStatus('a', WEEK[6]).due, false);
    assert.equal(w.setCheck(WEEK[2], 'a', false), true);
    assert.equal(w.taskDayStatus('a', WEEK[6]).due, true);
  });
  test('a change written past the model is seen once the run that asked has ended', async () => {
    const w = load({ habits: [task('a', 1, { schedule: { kind: 'perWeek', times: 1 } })] });
    assert.equal(w.taskDayStatus('a', WEEK[6]).due, true);
    w.state.checks[WEEK[0]] = { a: true };
    await Promise.resolve();
    assert.equal(w.taskDayStatus('a', WEEK[6]).due, false);
  });
});

describe('bonus ticks and amounts on a day the task is not due', () => {
  // Mon/Wed/Fri task "a" (weight 2) and a daily "b" (weight 2) on Tuesday 29 February.
  const weekly = (extra = {}) => task('a', 2, { schedule: { kind: 'weekdays', days: [1, 3, 5] }, ...extra });
  const cases = [
    { name: 'not due and untouched: left out', a: weekly(), write: () => true, bTicked: true, total: 1, done: 1, percent: 100 },
    { name: 'a bonus tick joins the total and the done', a: weekly(), write: (w) => w.setCheck(TUE, 'a', true), bTicked: false, total: 2, done: 1, percent: 50 },
    { name: 'a partial "at least" amount joins with its part', a: weekly({ target: { amount: 8, unit: 'стаканов', mode: 'atLeast' } }), write: (w) => w.setTaskValue(TUE, 'a', 4), bTicked: true, total: 2, done: 1, percent: 75 },
    { name: 'an "at most" amount over the limit is no miss on a free day', a: weekly({ target: { amount: 2, unit: 'чашек', mode: 'atMost' } }), write: (w) => w.setTaskValue(TUE, 'a', 5), bTicked: true, total: 1, done: 1, percent: 100 },
    { name: 'an "at most" amount within the limit is a bonus', a: weekly({ target: { amount: 2, unit: 'чашек', mode: 'atMost' } }), write: (w) => w.setTaskValue(TUE, 'a', 1), bTicked: false, total: 2, done: 1, percent: 50 }
  ];
  for (const c of cases) {
    test(c.name, () => {
      const w = load({ habits: [c.a, task('b', 2)], checks: c.bTicked ? { [TUE]: { b: true } } : {} });
      assert.equal(c.write(w), true);
      const r = w.dayProgress(TUE);
      assert.deepEqual([r.total, r.done, r.percent], [c.total, c.done, c.percent]);
    });
  }
  test('a bonus tick counts toward the week of a 3-a-week task', () => {
    const w = load({ habits: [task('a', 1, { schedule: { kind: 'perWeek', times: 3 } })] });
    assert.equal(w.taskDayStatus('a', WEEK[4]).due, true);
    for (const d of WEEK.slice(0, 3)) w.setCheck(d, 'a', true);
    assert.equal(w.taskDayStatus('a', WEEK[4]).due, false);
    assert.equal(w.dayProgress(WEEK[0]).percent, 100);
  });
});

describe('the Month task-day switch on a day the task is not due', () => {
  function month(doc) {
    const w = load({ currentMonth: '2028-02', goals: [], money: [], extraTodos: {}, notes: [], ...doc });
    w.normalizeState();
    w.state.currentMonth = '2028-02';
    w.categoryFilter = 'Все';
    w.view = 'month';
    w.render();
    return w;
  }
  const cell = (day, id) => page.$(`.matrix .cell[data-date="${day}"][data-habit="${id}"]`);
  const rightClick = (el) => el.dispatchEvent(new page.window.MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2 }));

  test('right click enables the day (it becomes due), a second one disables it', () => {
    const w = month({ habits: [task('a', 1, { schedule: { kind: 'weekdays', days: [1, 3, 5] } })] });
    assert.ok(cell(TUE, 'a').classList.contains('not-due'));
    assert.ok(!cell(MON, 'a').classList.contains('not-due'));
    rightClick(cell(TUE, 'a'));
    assert.deepEqual(plain(w.state.enabledTaskDays), { [TUE]: ['a'] });
    assert.equal(w.taskDayStatus('a', TUE).due, true);
    assert.ok(!cell(TUE, 'a').classList.contains('not-due'));
    rightClick(cell(TUE, 'a'));
    assert.deepEqual(plain(w.state.enabledTaskDays), {});
    assert.deepEqual(plain(w.state.disabledTaskDays), { [TUE]: ['a'] });
    assert.equal(w.activeHabitsOn(TUE).length, 0);
  });
  test('a left click ticks a not-due cell as a bonus, and a 3-a-week Friday stops being due', () => {
    const w = month({ habits: [task('a', 1, { schedule: { kind: 'perWeek', times: 3 } })] });
    const friday = '2028-02-25', monday = '2028-02-21';
    assert.ok(!cell(friday, 'a').classList.contains('not-due'));
    for (const d of [monday, '2028-02-22', '2028-02-23']) cell(d, 'a').click();
    assert.deepEqual(Object.keys(plain(w.state.checks)).sort(), [monday, '2028-02-22', '2028-02-23']);
    assert.ok(cell(monday, 'a').classList.contains('done'));
    assert.ok(cell(friday, 'a').classList.contains('not-due'));
  });
});

describe('measurable tasks: partial amounts, ticks without amounts and the strong-day target', () => {
  // On Monday: measurable "m" (weight 4) and daily "d" (weight 4, ticked).
  const atLeast = { amount: 8, unit: 'стаканов', mode: 'atLeast' };
  const atMost = { amount: 2, unit: 'чашек кофе', mode: 'atMost' };
  const cases = [
    { name: 'at least 8, 4 recorded: half the weight', target: atLeast, value: 4, percent: 75, done: 1, toStrong: 0, ticked: false },
    { name: 'at least 8, 2 recorded: a quarter', target: atLeast, value: 2, percent: 63, done: 1, toStrong: 1, ticked: false },
    { name: 'at least 8, 8 recorded: done and ticked', target: atLeast, value: 8, percent: 100, done: 2, toStrong: 0, ticked: true },
    { name: 'at least 8, 12 recorded: no more than the weight', target: atLeast, value: 12, percent: 100, done: 2, toStrong: 0, ticked: true },
    { name: 'at least 8, ticked without an amount: done', target: atLeast, tick: true, percent: 100, done: 2, toStrong: 0, ticked: true },
    { name: 'at most 2, 3 recorded: nothing', target: atMost, value: 3, percent: 50, done: 1, toStrong: 1, ticked: false },
    { name: 'at most 2, 2 recorded: done', target: atMost, value: 2, percent: 100, done: 2, toStrong: 0, ticked: true },
    { name: 'at most 2, none had (0): done', target: atMost, value: 0, percent: 100, done: 2, toStrong: 0, ticked: true },
    { name: 'at most 2, nothing recorded: not done', target: atMost, percent: 50, done: 1, toStrong: 1, ticked: false }
  ];
  for (const c of cases) {
    test(c.name, () => {
      const w = load({ habits: [task('m', 4, { target: c.target }), task('d', 4)], checks: { [MON]: { d: true } } });
      if (c.value !== undefined) assert.equal(w.setTaskValue(MON, 'm', c.value), true);
      if (c.tick) assert.equal(w.setCheck(MON, 'm', true), true);
      const r = w.dayProgress(MON);
      assert.deepEqual([r.percent, r.done, r.total, r.toStrong], [c.percent, c.done, 2, c.toStrong]);
      assert.equal(w.isDone(MON, 'm'), c.ticked);
    });
  }
  test('the tasks still needed are counted by their missing weight', () => {
    // 5 × (1 − 0.5) = 2.5 missing on "m", 1 on each of the others; the target is 6 of 7.
    const w = load({ habits: [task('m', 5, { target: { amount: 10, unit: 'км', mode: 'atLeast' } }), task('x', 1), task('y', 1)] });
    w.setTaskValue(MON, 'm', 5);
    const r = w.dayProgress(MON);
    assert.deepEqual([r.doneWeight, r.percent, r.toStrong, r.done], [2.5, 36, 2, 0]);
  });
  test('a rate gives partial days their part', () => {
    const w = load({ habits: [task('m', 1, { target: { amount: 8, unit: 'стаканов', mode: 'atLeast' } })] });
    w.setTaskValue(WEEK[0], 'm', 8);
    w.setTaskValue(WEEK[1], 'm', 4);
    w.setTaskValue(WEEK[2], 'm', 0);
    assert.equal(w.habitPercentForDates('m', WEEK.slice(0, 4)), 38); // (1 + 0.5 + 0 + 0) / 4
  });
});

describe('recording an amount', () => {
  function fresh() {
    return load({ habits: [task('m', 3, { target: { amount: 2500000.5, unit: '₽', mode: 'atLeast' } }), task('plain', 1), task('x', 1, { category: 'доп' })] });
  }
  test('keeps the tick in step with the target; an empty amount clears both', () => {
    const w = fresh();
    assert.equal(w.setTaskValue(MON, 'm', 1234567.89), true);
    assert.deepEqual(plain(w.state.values), { [MON]: { m: 1234567.89 } });
    assert.equal(w.isDone(MON, 'm'), false);
    assert.equal(w.setTaskValue(MON, 'm', 2500000.5), true);
    assert.equal(w.isDone(MON, 'm'), true);
    assert.equal(w.setTaskValue(MON, 'm', 0.1 + 0.2), true);
    assert.deepEqual(plain(w.state.values), { [MON]: { m: 0.3 } });
    assert.equal(w.isDone(MON, 'm'), false);
    assert.equal(w.setTaskValue(MON, 'm', ''), true);
    assert.deepEqual([plain(w.state.values), plain(w.state.checks)], [{}, {}]);
  });
  test('unticking drops an amount that meets the target and keeps a partial one', () => {
    const w = fresh();
    w.setTaskValue(MON, 'm', 3000000);
    w.setCheck(MON, 'm', false);
    assert.deepEqual(plain(w.state.values), {});
    assert.equal(w.dayProgress(MON).doneWeight, 0);
    w.setTaskValue(TUE, 'm', 1250000.25);
    w.setCheck(TUE, 'm', false);
    assert.deepEqual(plain(w.state.values), { [TUE]: { m: 1250000.25 } });
  });
  const refused = [
    ['a negative amount', MON, 'm', -1],
    ['three decimals', MON, 'm', 1.234],
    ['a number as text', MON, 'm', '5'],
    ['not a number', MON, 'm', NaN],
    ['a billion', MON, 'm', 1e9],
    ['a task without a target', MON, 'plain', 3],
    ['a task of the extra group', MON, 'x', 3],
    ['an unknown task', MON, 'nope', 3],
    ['a future day', '2028-03-11', 'm', 3],
    ['a day before the tracker start', '2027-11-30', 'm', 3],
    ['an invalid day', '2028-02-30', 'm', 3]
  ];
  for (const [name, day, id, value] of refused) {
    test('refused, changing nothing: ' + name, () => {
      const w = fresh();
      w.setTaskValue(MON, 'm', 7);
      const before = JSON.stringify(w.state);
      assert.equal(w.setTaskValue(day, id, value), false);
      assert.equal(JSON.stringify(w.state), before);
    });
  }
});

describe('day notes', () => {
  test('read and write; blank removes; long text keeps its first 2,000 characters', () => {
    const w = load({ habits: [task('a', 1)] });
    assert.equal(w.taskNote(MON, 'a'), '');
    assert.equal(w.setTaskNote(MON, 'a', 'Мир 🌍 — world'), true);
    assert.equal(w.taskNote(MON, 'a'), 'Мир 🌍 — world');
    const long = '🌍'.repeat(2100);
    assert.equal(w.setTaskNote(TUE, 'a', long), true);
    assert.equal(w.taskNote(TUE, 'a'), '🌍'.repeat(2000));
    assert.equal(w.setTaskNote(MON, 'a', '   '), true);
    assert.deepEqual(Object.keys(plain(w.state.taskNotes)), [TUE]);
    for (const [day, id, text] of [['2028-03-11', 'a', 'x'], [MON, 'nope', 'x'], [MON, 'a', 5], ['2028-02-31', 'a', 'x']]) {
      assert.equal(w.setTaskNote(day, id, text), false);
    }
  });
});

describe('editing a schedule applies from the day of the edit', () => {
  const FEB = Array.from({ length: 29 }, (_, i) => '2028-02-' + String(i + 1).padStart(2, '0'));
  function month() {
    // "a" daily, ticked on every day but Tuesdays; "b" daily, ticked every day.
    const checks = {};
    for (const d of FEB) checks[d] = new Date(d + 'T12:00').getDay() === 2 ? { b: true } : { a: true, b: true };
    return load({ habits: [task('a', 1), task('b', 1)], checks });
  }
  test('a daily task changed to Mon/Wed/Fri on 16 February keeps the first half as it was', () => {
    const w = month();
    const before = FEB.map((d) => w.dayProgress(d).percent);
    const rateBefore = w.habitPercentForDates('a', FEB.slice(0, 15));
    assert.equal(w.editTaskSchedule('a', { kind: 'weekdays', days: [5, 1, 3] }, null, '2028-02-16'), true);
    const after = FEB.map((d) => w.dayProgress(d).percent);
    assert.deepEqual(after.slice(0, 15), before.slice(0, 15));
    assert.equal(w.habitPercentForDates('a', FEB.slice(0, 15)), rateBefore);
    // Tuesday 22 February: a miss before, not due now; Thursday 17th: a tick, now a bonus.
    assert.deepEqual([before[21], after[21]], [50, 100]);
    assert.equal(w.taskDayStatus('a', '2028-02-17').bonus, true);
    assert.deepEqual(plain(w.state.habits[0].scheduleHistory), [{ until: '2028-02-15', schedule: { kind: 'daily' } }]);
    assert.deepEqual(plain(w.state.habits[0].schedule), { kind: 'weekdays', days: [1, 3, 5] });
  });
  test('edits in a row keep one entry per stretch; an edit dated earlier cuts the later stretch', () => {
    const w = month();
    const history = () => plain(w.state.habits[0].scheduleHistory);
    w.editTaskSchedule('a', { kind: 'weekdays', days: [1, 3, 5] }, null, '2028-02-16');
    w.editTaskSchedule('a', { kind: 'perWeek', times: 2 }, null, '2028-02-16');
    assert.deepEqual(history(), [{ until: '2028-02-15', schedule: { kind: 'daily' } }]);
    w.editTaskSchedule('a', { kind: 'perWeek', times: 2 }, { amount: 8, unit: 'стаканов', mode: 'atLeast' }, '2028-02-20');
    assert.deepEqual(history(), [{ until: '2028-02-15', schedule: { kind: 'daily' } }, { until: '2028-02-19', schedule: { kind: 'perWeek', times: 2 } }]);
    w.editTaskSchedule('a', null, null, '2028-02-10');
    assert.deepEqual(history(), [{ until: '2028-02-09', schedule: { kind: 'daily' } }]);
    assert.equal(plain(w.state.habits[0]).schedule, undefined);
    assert.equal(plain(w.state.habits[0]).target, undefined);
  });
  test('an invalid schedule or target is refused and changes nothing', () => {
    const w = month();
    const before = JSON.stringify(w.state);
    assert.equal(w.editTaskSchedule('a', { kind: 'perWeek', times: 7 }, null, '2028-02-16'), false);
    assert.equal(w.editTaskSchedule('a', null, { amount: 0, mode: 'atLeast' }, '2028-02-16'), false);
    assert.equal(w.editTaskSchedule('nope', null, null, '2028-02-16'), false);
    assert.equal(JSON.stringify(w.state), before);
  });
});

describe("a task's own streak", () => {
  const MWF = ['2028-02-21', '2028-02-23', '2028-02-25', '2028-02-28', '2028-03-01', '2028-03-03', '2028-03-06', '2028-03-08', '2028-03-10'];
  const cases = [
    { name: 'not-due days neither break nor extend it', ticks: MWF, streak: 9 },
    { name: 'a bonus tick extends it', ticks: [...MWF, '2028-03-07'], streak: 10 },
    { name: 'a missed due day breaks it', ticks: MWF.filter((d) => d !== '2028-03-01'), streak: 4 },
    { name: 'today still open does not break it', ticks: MWF.slice(0, -1), streak: 8 }
  ];
  for (const c of cases) {
    test(c.name, () => {
      const w = load({ habits: [task('a', 1, { startDate: '2028-02-21', schedule: { kind: 'weekdays', days: [1, 3, 5] } })], checks: ticksOn(c.ticks, 'a') });
      assert.equal(w.habitStreak('a'), c.streak);
    });
  }
});

describe('normalisation of the new members', () => {
  function normalized(doc) {
    page.window.state = page.window.JSON.parse(JSON.stringify({ settings: { startDate: '2028-01-01' }, checks: {}, goals: [], money: [], extraTodos: {}, notes: [], ...doc }));
    page.window.normalizeState();
    return plain(page.window.state);
  }
  const schedules = [
    ['daily', { kind: 'daily' }, { kind: 'daily' }],
    ['weekdays kept', { kind: 'weekdays', days: [1, 3, 5] }, { kind: 'weekdays', days: [1, 3, 5] }],
    ['weekdays sorted, repeats gone', { kind: 'weekdays', days: [5, 1, 3, 3] }, { kind: 'weekdays', days: [1, 3, 5] }],
    ['perWeek kept', { kind: 'perWeek', times: 6 }, { kind: 'perWeek', times: 6 }],
    ['everyDays kept', { kind: 'everyDays', every: 365, from: '2028-02-29' }, { kind: 'everyDays', every: 365, from: '2028-02-29' }],
    ['unknown kind', { kind: 'monthly' }, undefined],
    ['no weekdays', { kind: 'weekdays', days: [] }, undefined],
    ['weekday 0', { kind: 'weekdays', days: [0, 1] }, undefined],
    ['weekday 8', { kind: 'weekdays', days: [8] }, undefined],
    ['weekday as text', { kind: 'weekdays', days: ['1'] }, undefined],
    ['perWeek 7', { kind: 'perWeek', times: 7 }, undefined],
    ['perWeek 0', { kind: 'perWeek', times: 0 }, undefined],
    ['perWeek 2.5', { kind: 'perWeek', times: 2.5 }, undefined],
    ['perWeek as text', { kind: 'perWeek', times: '3' }, undefined],
    ['every day is not everyDays', { kind: 'everyDays', every: 1, from: '2028-01-01' }, undefined],
    ['every 366 days', { kind: 'everyDays', every: 366, from: '2028-01-01' }, undefined],
    ['everyDays from 30 February', { kind: 'everyDays', every: 3, from: '2028-02-30' }, undefined],
    ['schedule as text', 'daily', undefined]
  ];
  for (const [name, schedule, expected] of schedules) {
    test('schedule: ' + name, () => {
      const s = normalized({ habits: [task('a', 1, { schedule })] });
      assert.deepEqual(s.habits[0].schedule, expected);
      assert.equal(s.habits[0].title, 'Задача a');
    });
  }
  const targets = [
    ['7-digit amount with decimals', { amount: 1234567.89, unit: 'шагов', mode: 'atLeast' }, { amount: 1234567.89, unit: 'шагов', mode: 'atLeast' }],
    ['at most', { amount: 2, unit: 'чашек', mode: 'atMost' }, { amount: 2, unit: 'чашек', mode: 'atMost' }],
    ['a unit that is not text goes, the target stays', { amount: 8, unit: 5, mode: 'atLeast' }, { amount: 8, mode: 'atLeast' }],
    ['amount 0', { amount: 0, unit: 'x', mode: 'atLeast' }, undefined],
    ['negative amount', { amount: -1, unit: 'x', mode: 'atLeast' }, undefined],
    ['three decimals', { amount: 1.234, unit: 'x', mode: 'atLeast' }, undefined],
    ['amount as text', { amount: '8', unit: 'x', mode: 'atLeast' }, undefined],
    ['a billion', { amount: 1e9, unit: 'x', mode: 'atLeast' }, undefined],
    ['unknown mode', { amount: 8, unit: 'x', mode: 'exactly' }, undefined]
  ];
  for (const [name, target, expected] of targets) {
    test('target: ' + name, () => {
      assert.deepEqual(normalized({ habits: [task('a', 1, { target })] }).habits[0].target, expected);
    });
  }
  test('history: sorted, entries without a valid until dropped, invalid rules inside dropped', () => {
    const s = normalized({ habits: [task('a', 1, { scheduleHistory: [
      { until: '2028-02-15', schedule: { kind: 'perWeek', times: 9 }, target: { amount: 5, mode: 'atMost' } },
      { until: '2028-01-10', schedule: { kind: 'weekdays', days: [2] } },
      { until: '2028-02-30', schedule: { kind: 'daily' } },
      'junk'
    ] }), task('b', 1, { scheduleHistory: 'junk' })] });
    assert.deepEqual(s.habits[0].scheduleHistory, [
      { until: '2028-01-10', schedule: { kind: 'weekdays', days: [2] } },
      { until: '2028-02-15', target: { amount: 5, mode: 'atMost' } }
    ]);
    assert.equal(s.habits[1].scheduleHistory, undefined);
  });
  test('values and notes: kept where a tick would be kept, each invalid entry dropped', () => {
    const long = 'Стакан ' + '🥛'.repeat(2500);
    const s = normalized({
      habits: [task('a', 1, { target: { amount: 8, unit: 'стаканов', mode: 'atLeast' } }), task('late', 1, { startDate: '2028-02-01' }), task('x', 1, { category: 'доп' })],
      enabledTaskDays: { '2028-01-20': ['late'] },
      values: {
        [MON]: { a: 1234567.89, late: 0, nope: 3, x: 2 },
        [TUE]: { a: -1 }, '2028-03-01': { a: 1.234 }, '2028-03-02': { a: '5' },
        '2028-1-5': { a: 1 }, '2028-03-11': { a: 1 }, '2027-12-31': { a: 1 },
        '2028-01-15': { late: 2 }, '2028-01-20': { late: 2 }, '2028-03-03': 'junk'
      },
      taskNotes: {
        [MON]: { a: 'Мир — это тоже слово', late: long, nope: 'x', x: 'y' },
        [TUE]: { a: '   ', late: 42 }, '2028-03-11': { a: 'завтра' }
      }
    });
    assert.deepEqual(s.values, { [MON]: { a: 1234567.89, late: 0 }, '2028-01-20': { late: 2 } });
    assert.deepEqual(Object.keys(s.taskNotes), [MON]);
    assert.equal(s.taskNotes[MON].a, 'Мир — это тоже слово');
    assert.equal([...s.taskNotes[MON].late].length, 2000);
    assert.ok(long.startsWith(s.taskNotes[MON].late));
    assert.deepEqual(Object.keys(s.taskNotes[MON]).sort(), ['a', 'late']);
  });
  test('members of the wrong kind are dropped; the rest of the document is untouched', () => {
    const base = { habits: [task('a', 1), task('b', 2)], checks: { [MON]: { a: true } }, disabledDays: [TUE] };
    const plainResult = normalized(base);
    const withBad = normalized({ ...base, values: [1, 2], taskNotes: 'text' });
    assert.deepEqual(withBad, plainResult);
    const withGood = normalized({ ...base, values: { [MON]: { a: 1 } }, taskNotes: {} });
    assert.deepEqual({ ...withGood, values: undefined, taskNotes: undefined }, { ...plainResult, values: undefined, taskNotes: undefined });
    assert.ok(!('values' in plainResult) && !('taskNotes' in plainResult) && !('schedule' in plainResult.habits[0]));
  });
  test('a deleted task loses its amounts and notes with its ticks at the next normalisation', () => {
    const s = normalized({ habits: [task('b', 1)], checks: { [MON]: { a: true, b: true } }, values: { [MON]: { a: 3 } }, taskNotes: { [MON]: { a: 'x', b: 'y' } } });
    assert.deepEqual([s.checks, s.values, s.taskNotes], [{ [MON]: { b: true } }, {}, { [MON]: { b: 'y' } }]);
  });
});

describe('reminders skip a task that is not due today', () => {
  // Saturday 15 June 2024, 14:00: "Чтение" (habit_b) and "Растяжка" (habit_c) are the open tasks.
  const cases = [
    { name: 'both open tasks are due on Saturdays: one reminder', days: [6], sent: 1 },
    { name: 'both open tasks are due on Mondays only: none', days: [1], sent: 0 }
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const schedule = { kind: 'weekdays', days: c.days };
      const habits = smallDocument().habits.map((h) => (h.id === 'habit_a' ? h : { ...h, schedule }));
      const reminderPage = await openAt(at(14, 0), { enabled: true }, { extra: { habits } });
      try {
        assert.equal(reminderPage.api.notices().length, c.sent);
        assert.equal(config(reminderPage).sentWindows.length, c.sent);
      } finally {
        reminderPage.close();
      }
    });
  }
});

describe('saved through the host and opened again', () => {
  // Friday 10 March 2028: "Зарядка" (Mon/Wed/Fri, weight 5) and "Вода" (at least 8, weight 2) are
  // due; "Чтение" (3 a week, ticked on Monday) still has room and is left out.
  test('the same percentages on Today, the sidebar, Month and the analytics after a reopen', async () => {
    const TODAY = '2028-03-10';
    const doc = smallDocument({
      settings: { startDate: '2028-02-01', firstLaunchDate: '2028-02-01', groupOrder: ['Дом'], onboardingV140Done: true },
      currentMonth: '2028-03',
      checks: { '2028-03-06': { read: true } },
      habits: [
        task('gym', 5, { title: 'Зарядка', schedule: { kind: 'weekdays', days: [1, 3, 5] } }),
        task('water', 2, { title: 'Вода', target: { amount: 8, unit: 'стаканов', mode: 'atLeast' } }),
        task('read', 1, { title: 'Чтение', schedule: { kind: 'perWeek', times: 3 } })
      ]
    });
    const first = await openPage({ stored: doc, now: NOW, settle: 4000 });
    let second;
    try {
      const w = first.window;
      assert.deepEqual(plain(w.activeHabitsOn(TODAY).map((t) => t.id)), ['gym', 'water']);
      first.click('.habit-item[data-habit="gym"] .check');
      assert.equal(w.setTaskValue(TODAY, 'water', 4), true);
      w.saveImmediately('task-value');
      w.render();
      await first.tick(1000);
      assert.deepEqual(first.api.stored.values, { [TODAY]: { water: 4 } });
      const shown = (page) => ({
        ring: page.$('.today-main-card .ring').textContent.trim(),
        side: page.$('#sideSummary .mini-kpi b').textContent.trim(),
        day: page.window.dayProgress(TODAY).percent,
        analytics: page.window.analyticsModelV140(7).today
      });
      const before = shown(first);
      assert.deepEqual(before, { ring: '86%', side: '86%', day: 86, analytics: 86 });
      second = await openPage({ stored: first.api.stored, now: NOW, settle: 4000 });
      assert.deepEqual(shown(second), before);
      second.window.view = 'month';
      second.window.render();
      assert.ok(second.$('.matrix .cell[data-date="2028-03-09"][data-habit="gym"]').classList.contains('not-due'));
      assert.ok(second.$('.matrix .cell[data-date="2028-03-06"][data-habit="read"]').classList.contains('done'));
    } finally {
      first.close();
      if (second) second.close();
    }
  });
});

describe('the analytics count every task-day as the day view does', () => {
  // The analytics walk years of days through a faster path of the model; on a document with
  // every schedule kind, targets, amounts and a history it must agree with `dayProgress`.
  test('day percents and per-task credits agree day by day', async () => {
    const doc = withSchedules(buildDocument({ tasks: 24, days: 200, seed: 5, today: '2024-06-15', history: 5 }));
    const other = await openPage({ stored: smallDocument(), settle: 4000 });
    try {
      const w = other.window;
      w.state = w.JSON.parse(JSON.stringify(doc));
      w.normalizeState();
      const tasks = w.activeHabits();
      const model = w.analyticsModelV140(0);
      const days = [...model.dates];
      assert.ok(tasks.some((t) => t.schedule && t.schedule.kind === 'perWeek') && tasks.some((t) => t.target) && tasks.some((t) => t.scheduleHistory));
      assert.deepEqual([...model.values], days.map((d) => w.dayProgress(d).percent));
      const credits = w.taskDayCredits(tasks, days);
      const mismatches = [];
      days.forEach((d, i) => tasks.forEach((t, j) => {
        const status = w.countedTaskStatus(t, d);
        const expected = status.counts ? status.credit : -1;
        if (credits[i * tasks.length + j] !== expected) mismatches.push([d, t.id, credits[i * tasks.length + j], expected]);
      }));
      assert.deepEqual(mismatches, []);
      for (const row of model.tasks) assert.equal(row.percent, w.habitPercentForDates(row.id, days), row.title);
    } finally {
      other.close();
    }
  });
});

describe('a document without the new members counts exactly as before', () => {
  // The figures were taken from the client before schedules existed, on the same generated
  // document (12 tasks × 120 days with switch-offs, disabled days and task-days).
  test('normalised bytes, day results, rates, aggregates and the analytics', async () => {
    const expected = JSON.parse(fs.readFileSync(path.join(repoRoot, 'tests/web/fixtures/progress-baseline.json'), 'utf8'));
    const base = await openPage({ stored: smallDocument(), settle: 4000 });
    try {
      const w = base.window;
      w.state = w.JSON.parse(JSON.stringify(buildDocument({ tasks: 12, days: 120, seed: 3, today: '2024-06-15', history: 5 })));
      w.normalizeState();
      const out = {};
      out.normalizedSha256 = crypto.createHash('sha256').update(w.JSON.stringify(w.state)).digest('hex');
      const days = [...w.allTrackedDays()];
      out.days = days.map((d) => { const r = w.dayProgress(d); return [d, r.percent, r.total, r.done, r.toStrong, r.doneWeight, r.totalWeight]; });
      out.rates = w.state.habits.map((h) => [h.id, w.habitPercent(h.id, 7), w.habitPercent(h.id, 30), w.habitPercentForDates(h.id, days)]);
      out.aggregates = { streakStrong: w.streakStrong(), avg7: w.avgLastDays(7), avg30: w.avgLastDays(30), strong30: w.strongDaysLast(30), forecast: w.forecastMonth().percent };
      out.today = w.activeHabitsOn('2024-06-15').map((h) => h.id);
      for (const period of [0, 30]) {
        const m = w.analyticsModelV140(period);
        out['analytics' + period] = {
          values: [...m.values], tasks: [...m.tasks].map((t) => [t.id, t.percent, t.completed, t.total, t.previousPercent]),
          groups: [...m.groups].map((g) => [g.name, g.percent]), average: m.average, completionPercent: m.completionPercent, streaks: { ...m.streaks }
        };
      }
      assert.deepEqual(plain(out), expected);
    } finally {
      base.close();
    }
  });
});
