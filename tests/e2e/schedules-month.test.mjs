// Weekly schedules and measurable targets in the real host's Chromium window: a Mon/Wed/Fri task,
// a 3-times-a-week task and an "8 стаканов" task, ticked and measured over last week and this one
// through the page's own model and save; after a restart of the host the Month heat map, its
// group bars, the Analytics task rates and the sidebar show the percentages the model gives (last
// week's worked out by hand here), the cells of days the schedule skips are not misses, axe finds
// nothing serious on Month, and Month is photographed in Russian and English.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { makeHome, startApp } from './lib/host.mjs';
import { assertNoSeriousAxeFindings } from './lib/axe.mjs';

const shots = process.env.QUORVEL_SCREENSHOTS || path.join(os.tmpdir(), 'quorvel-schedules-month');
mkdirSync(shots, { recursive: true });

let app;
let home;
before(async () => {
  home = makeHome();
  app = await startApp({ home });
  await app.page.waitForFunction(() => window.state, null, { timeout: 20000 });
});
after(async () => {
  if (app) await app.stop();
  rmSync(home, { recursive: true, force: true });
});

// Last week, Monday first, relative to the page's today; [percent of the day] worked out by hand:
//   Mon: Зарядка ✓, Вода 8 of 8                      → 2 of 2   = 100 %
//   Tue: Бег ✓ (a bonus, the week has days left), Вода 4 of 8 → 1.5 of 2 = 75 %
//   Wed: Зарядка ✓, Вода 6 of 8                       → 1.75 of 2 = 88 %
//   Thu: Вода nothing                                 → 0 of 1   = 0 %
//   Fri: Зарядка missed, Вода 2 of 8                  → 0.25 of 2 = 13 %
//   Sat: Зарядка ✓ (a bonus), Бег ✓ (now due), Вода 8  → 3 of 3   = 100 %
//   Sun: Бег due and missed, Вода 0 recorded          → 0 of 2   = 0 %
const LAST_WEEK = [100, 75, 88, 0, 13, 100, 0];

async function seed(page) {
  return page.evaluate(async () => {
    const today = todayKey();
    const monday = addDays(today, -(isoWeekday(today) - 1) - 7);
    const start = addDays(monday, -21);
    const made = new Date().toISOString();
    state.settings.startDate = start;
    state.settings.onboardingV140Done = true;
    state.habits = [
      { id: 'mwf', title: 'Зарядка', category: 'Утро', weight: 1, color: 'forest', startDate: start, createdAt: made, active: true, schedule: { kind: 'weekdays', days: [1, 3, 5] } },
      { id: 'run3', title: 'Бег', category: 'Спорт', weight: 1, color: 'sun', startDate: start, createdAt: made, active: true, schedule: { kind: 'perWeek', times: 3 } },
      { id: 'water', title: 'Вода', category: 'Утро', weight: 1, color: 'rose', startDate: start, createdAt: made, active: true, target: { amount: 8, unit: 'стаканов', mode: 'atLeast' } }
    ];
    state.checks = {};
    state.values = {};
    state.taskNotes = {};
    state.disabledDays = [];
    state.disabledTaskDays = {};
    state.enabledTaskDays = {};
    markProgressInputsChanged();
    const day = (n) => addDays(monday, n);
    const results = [];
    for (const n of [0, 2, 5]) results.push(setCheck(day(n), 'mwf', true));
    for (const n of [1, 5]) results.push(setCheck(day(n), 'run3', true));
    [[0, 8], [1, 4], [2, 6], [4, 2], [5, 8], [6, 0]].forEach(([n, v]) => results.push(setTaskValue(day(n), 'water', v)));
    results.push(setTaskNote(day(1), 'water', 'Мало пил: жара 🌡 <b>'));
    results.push(setTaskNote(today, 'water', 'Сегодня полдела ☀'));
    // This week up to today: every Wednesday-type day of the schedule done, water half-way.
    for (let d = addDays(monday, 7); d <= today; d = addDays(d, 1)) {
      if (isTaskDueOn('mwf', d) && d < today) results.push(setCheck(d, 'mwf', true));
      results.push(setTaskValue(d, 'water', 4));
    }
    if (!results.every(Boolean)) return { ok: false, results };
    return { ok: await saveCriticalV499('task-add'), monday };
  });
}

// The model's own answers after the restart: per day percent, per task all-time rate, today.
async function modelFigures(page, days) {
  return page.evaluate((list) => {
    const rate = (id) => {
      let counted = 0, earned = 0;
      allTrackedDays().forEach((d) => { const s = taskDayStatus(id, d); if (s.counts) { counted++; earned += s.credit; } });
      return percentOf(Math.round(earned * 10000) / 10000, counted);
    };
    return {
      days: list.map((d) => dayProgress(d).percent),
      rates: Object.fromEntries(state.habits.map((h) => [h.title, rate(h.id)])),
      today: dayProgress(todayKey()).percent
    };
  }, days);
}

test('after a restart Month, Analytics and the sidebar count scheduled and measured tasks as the model does', async () => {
  let { page } = app;
  await page.setViewportSize({ width: 1280, height: 900 });
  const seeded = await seed(page);
  assert.equal(seeded.ok, true, 'the host took the document: ' + JSON.stringify(seeded.results || ''));
  const week = await page.evaluate((monday) => Array.from({ length: 7 }, (_, i) => addDays(monday, i)), seeded.monday);

  await app.stop();
  app = await startApp({ home });
  page = app.page;
  await page.waitForFunction(() => window.state && state.habits && state.habits.length === 3, null, { timeout: 20000 });
  await page.setViewportSize({ width: 1280, height: 900 });
  const stored = await page.evaluate(() => ({ values: state.values, notes: state.taskNotes, schedule: state.habits[1].schedule }));
  assert.equal(stored.values[week[1]].water, 4, 'amounts survive the restart');
  assert.deepEqual(stored.schedule, { kind: 'perWeek', times: 3 });

  const model = await modelFigures(page, week);
  assert.deepEqual(model.days, LAST_WEEK, 'the model counts last week as worked out by hand');

  // Month: the heat map of each month holding a day of last week.
  await page.click('#nav [data-view="goals"]');
  await page.click('#nav [data-view="month"]');
  await page.waitForSelector('.matrix .cell');
  const currentMonth = await page.evaluate(() => state.currentMonth);
  for (const month of [...new Set(week.map((d) => d.slice(0, 7)))].sort().reverse()) {
    while (await page.evaluate(() => state.currentMonth) > month) {
      await page.click('#prevMonth');
      await page.waitForFunction((m) => state.currentMonth === m && document.querySelector('.matrix .cell'), null, { timeout: 5000 });
    }
    for (let i = 0; i < 7; i++) {
      if (!week[i].startsWith(month)) continue;
      const tip = await page.getAttribute(`.heat-cell[data-date="${week[i]}"]`, 'title');
      assert.match(tip, new RegExp(`: ${LAST_WEEK[i]}% • `), week[i]);
    }
    // Days the schedule skips are not misses; a bonus tick shows as done; water fills in part.
    const cells = await page.$$eval('.matrix .cell', (list) => list.map((c) => ({ day: c.dataset.date, id: c.dataset.habit, cls: c.className, fill: c.style.getPropertyValue('--fill') })));
    const expected = await page.evaluate((list) => list.map((c) => {
      const s = taskDayStatus(c.id, c.day);
      const blocked = /blocked/.test(c.cls);
      return { day: c.day, id: c.id, notDue: !blocked && !s.due && !isQuorvelTaskEnabledOnDate(c.id, c.day) && !(c.day < habitStartDate(habitById(c.id))), done: !blocked && s.credit >= 1, partial: !blocked && s.credit > 0 && s.credit < 1 };
    }), cells);
    cells.forEach((c, i) => {
      const e = expected[i];
      const where = c.day + ' ' + c.id;
      assert.equal(/\bnot-due\b/.test(c.cls), e.notDue, where + ' not due');
      assert.equal(/\bdone\b/.test(c.cls), e.done, where + ' done');
      assert.equal(/\bpartial\b/.test(c.cls), e.partial, where + ' partial');
      if (e.partial) assert.ok(Number(c.fill) > 0 && Number(c.fill) < 1, where + ' fill ' + c.fill);
    });
  }
  if (await page.evaluate(() => state.currentMonth) !== currentMonth) {
    await page.click('#nextMonth');
    await page.waitForFunction((m) => state.currentMonth === m, currentMonth, { timeout: 5000 });
  }
  // The group bars: each group's weighted credit over the month's days up to today.
  const bars = await page.$$eval('.month-summary-v154 .bar-row', (rows) => rows.map((r) => [r.querySelector('.bar-name').textContent, r.querySelector('b').textContent]));
  const modelBars = await page.evaluate(() => {
    const m = monthOfState();
    const days = monthDates(m.year, m.month).filter((d) => !isFuture(d) && !isQuorvelDayDisabled(d));
    const sums = new Map();
    activeHabits().forEach((task) => {
      const name = taskGroupName(task);
      const sum = sums.get(name) || { planned: 0, done: 0 };
      sums.set(name, sum);
      days.forEach((d) => { const s = taskDayStatus(task, d); if (s.counts) { sum.planned += 1; sum.done += s.credit; } });
    });
    return [...sums].filter(([, s]) => s.planned > 0).map(([name, s]) => [name, percentOf(Math.round(s.done * 10000) / 10000, s.planned) + '%']);
  });
  assert.deepEqual(bars, modelBars);

  // The sidebar's day figure.
  assert.equal(await page.textContent('#sideSummary .mini-kpi b'), model.today + '%');

  await assertNoSeriousAxeFindings(page, 'Month with scheduled and measured tasks', { include: '#view' });
  await page.screenshot({ path: path.join(shots, 'schedules-month-ru.png') });

  // Analytics over all time: each task's rate as the model counts it.
  await page.click('#nav [data-view="analytics"]');
  await page.waitForSelector('[data-analytics-period]');
  await page.click('[data-analytics-period="0"]');
  await page.waitForSelector('.analytics-task-row-v140');
  const rates = await page.$$eval('.analytics-task-row-v140', (rows) => Object.fromEntries(rows.map((r) => [r.querySelector('.analytics-task-title-v140').textContent, r.querySelector('.analytics-task-percent-v140').textContent])));
  assert.deepEqual(rates, Object.fromEntries(Object.entries(model.rates).map(([title, p]) => [title, p + '%'])));

  // English: the same Month, its tooltips in English with the user's unit and note untouched.
  await page.evaluate(() => quorvelI18n.setLanguage('en'));
  await page.click('#nav [data-view="month"]');
  await page.waitForSelector('.matrix .cell');
  await page.waitForFunction((day) => {
    const cell = document.querySelector(`.matrix .cell[data-date="${day}"][data-habit="water"]`);
    return !cell || /^Click/.test(cell.title);
  }, week[1], { timeout: 5000 });
  if (week[1].startsWith(currentMonth)) {
    assert.equal(await page.getAttribute(`.matrix .cell[data-date="${week[1]}"][data-habit="water"]`, 'title'),
      'Click to tick. Right-click to turn off the task for this day only\n4 of 8 стаканов\nNote: Мало пил: жара 🌡 <b>');
  }
  await assertNoSeriousAxeFindings(page, 'Month in English', { include: '#view' });
  await page.screenshot({ path: path.join(shots, 'schedules-month-en.png') });
  await page.evaluate(() => quorvelI18n.setLanguage('ru'));
});

test('a day the schedule skips: the real right click enables it, Enter ticks one as a bonus; the host stores both', async () => {
  const { page } = app;
  await page.click('#nav [data-view="month"]');
  await page.waitForSelector('.matrix .cell');
  const skipped = await page.$$eval('.matrix .cell.not-due:not(.done):not(.future)[data-habit="mwf"]', (cells) => cells.map((c) => c.dataset.date));
  assert.ok(skipped.length >= 2, 'this month has past days Зарядка is not scheduled on: ' + skipped);
  const [enableDay, bonusDay] = skipped.slice(-2);
  const selector = (day) => `.matrix .cell[data-date="${day}"][data-habit="mwf"]`;
  const before = await page.evaluate((day) => dayProgress(day).total, enableDay);

  await page.click(selector(enableDay), { button: 'right' });
  await page.waitForFunction((s) => !document.querySelector(s).classList.contains('not-due'), selector(enableDay), { timeout: 5000 });
  assert.equal(await page.getAttribute(selector(enableDay), 'title'), 'ЛКМ — отметить выполнение. ПКМ — отключить задачу только на этот день');
  assert.equal(await page.evaluate((day) => dayProgress(day).total, enableDay), before + 1, 'the day now counts the task');

  await page.focus(selector(bonusDay));
  await page.keyboard.press('Enter');
  await page.waitForFunction((s) => document.querySelector(s).classList.contains('done'), selector(bonusDay), { timeout: 5000 });
  assert.ok((await page.getAttribute(selector(bonusDay), 'class')).includes('not-due'), 'still not scheduled, shown as done');

  let stored;
  for (let i = 0; i < 40; i++) {
    stored = await page.evaluate(async () => (await (await fetch('/api/state', { cache: 'no-store' })).json()).state);
    if ((stored.enabledTaskDays || {})[enableDay] && (stored.checks[bonusDay] || {}).mwf) break;
    await new Promise((resolve) => setTimeout(resolve, 150));
  }
  assert.deepEqual(stored.enabledTaskDays[enableDay], ['mwf']);
  assert.equal(stored.checks[bonusDay].mwf, true);
});
