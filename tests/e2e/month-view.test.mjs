// The Month view in the real host's Chromium window: right clicks that exclude a task-day and a
// whole day, a tick that keeps the scrolled matrix in place, and ticks by keyboard. After each
// scenario the document the host stores (GET /api/state) must hold exactly what the matrix shows.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { makeHome, startApp } from './lib/host.mjs';

let app;
let home;
before(async () => {
  home = makeHome();
  app = await startApp({ home });
  await app.page.waitForFunction(() => window.state, null, { timeout: 20000 });
  await app.page.setViewportSize({ width: 1100, height: 860 });
});
after(async () => {
  if (app) await app.stop();
  rmSync(home, { recursive: true, force: true });
});

async function storedDocument(page) {
  return page.evaluate(async () => {
    const response = await fetch('/api/state', { cache: 'no-store' });
    if (!response.ok) return { status: response.status };
    return (await response.json()).state;
  });
}

// Three tasks in two groups, tracked from 40 days before this month; the tasks page is built
// elsewhere, so they go straight into the document and through the page's own save.
async function seedDocument(page) {
  const ok = await page.evaluate(async () => {
    const first = todayKey().slice(0, 8) + '01';
    const start = addDays(first, -40);
    const made = new Date().toISOString();
    state.settings.startDate = start;
    state.habits = [
      { id: 'habit_e2e_a', title: 'Зарядка', category: 'Утро', weight: 1, color: 'forest', startDate: start, createdAt: made, active: true },
      { id: 'habit_e2e_b', title: 'Чтение', category: 'Тело', weight: 1, color: 'sun', startDate: start, createdAt: made, active: true },
      { id: 'habit_e2e_c', title: 'Растяжка', category: 'Тело', weight: 2, color: 'rose', startDate: start, createdAt: made, active: true }
    ];
    state.checks = {};
    state.disabledDays = [];
    state.disabledTaskDays = {};
    state.enabledTaskDays = {};
    // Today: the two light tasks done, the heavy one open; before today the heavy one every day.
    setCheck(todayKey(), 'habit_e2e_a', true);
    setCheck(todayKey(), 'habit_e2e_b', true);
    for (let day = first; day < todayKey(); day = addDays(day, 1)) setCheck(day, 'habit_e2e_c', true);
    return saveCriticalV499('task-add');
  });
  assert.equal(ok, true, 'the host took the seeded document');
}

// What the matrix shows, and what the stored document says the same cells and headers should show.
async function screenAndStore(page) {
  const screen = await page.evaluate(() => ({
    month: state.currentMonth,
    done: [...document.querySelectorAll('.matrix .cell.done')].map((c) => c.dataset.date + ' ' + c.dataset.habit).sort(),
    pressed: [...document.querySelectorAll('.matrix .cell[aria-pressed="true"]')].map((c) => c.dataset.date + ' ' + c.dataset.habit).sort(),
    offDays: [...document.querySelectorAll('.matrix .day-head[aria-pressed="true"]')].map((h) => h.dataset.date).sort(),
    cells: [...document.querySelectorAll('.matrix .cell')].map((c) => [c.dataset.date, c.dataset.habit])
  }));
  const doc = await storedDocument(page);
  const offDays = (doc.disabledDays || []).filter((d) => d.startsWith(screen.month));
  const taskDayOff = (d, id) => ((doc.disabledTaskDays || {})[d] || []).includes(id);
  const expected = {
    done: screen.cells.filter(([d, id]) => (doc.checks[d] || {})[id] && !offDays.includes(d) && !taskDayOff(d, id)).map(([d, id]) => d + ' ' + id).sort(),
    pressed: screen.cells.filter(([d, id]) => taskDayOff(d, id)).map(([d, id]) => d + ' ' + id).sort(),
    offDays
  };
  return { shown: { done: screen.done, pressed: screen.pressed, offDays: screen.offDays }, expected, doc };
}
// Saves are debounced and verified; give them a moment, then compare.
async function assertStoreMatchesScreen(page) {
  let last;
  for (let i = 0; i < 40; i++) {
    last = await screenAndStore(page);
    if (JSON.stringify(last.shown) === JSON.stringify(last.expected)) return last;
    await sleep(150);
  }
  assert.deepEqual(last.shown, last.expected, 'the stored document holds what the screen shows');
  return last;
}

async function openMonth(page) {
  await page.click('#nav [data-view="goals"]');
  await page.click('#nav [data-view="month"]');
  await page.waitForSelector('.matrix .cell');
}
const cellSelector = (day, id) => `.matrix .cell[data-date="${day}"][data-habit="${id}"]`;
const headSelector = (day) => `.matrix .day-head[data-date="${day}"]`;

test('right clicks exclude a task-day and a whole day; percentage, heat map and side summary follow', async () => {
  const { page } = app;
  await seedDocument(page);
  await openMonth(page);
  const today = await page.evaluate(() => todayKey());
  // Coming from Goals, the matrix opens with today's column centred right of the task column
  // (unless the scroll range runs out first).
  const opening = await page.evaluate((day) => {
    const wrap = document.querySelector('.matrix-wrap');
    const frozen = document.querySelector('.matrix thead th').getBoundingClientRect().width;
    const head = document.querySelector(`.matrix .day-head[data-date="${day}"]`).getBoundingClientRect();
    const box = wrap.getBoundingClientRect();
    return {
      focused: wrap.dataset.focusedDate, scroll: wrap.scrollLeft, max: wrap.scrollWidth - wrap.clientWidth,
      offCentre: (head.left + head.width / 2) - (box.left + wrap.clientLeft + frozen + (wrap.clientWidth - frozen) / 2)
    };
  }, today);
  assert.equal(opening.focused, today);
  if (opening.scroll > 0 && opening.scroll < opening.max) assert.ok(Math.abs(opening.offCentre) <= 1.5, `today is centred (off by ${opening.offCentre})`);
  const sideFirst = () => page.textContent('#sideSummary .mini-kpi b');
  const heatTip = () => page.getAttribute(`.heat-cell[data-date="${today}"]`, 'title');
  const bars = () => page.$$eval('.month-summary-v154 .bar-row', (rows) => rows.map((r) => r.querySelector('.bar-name').textContent + ' ' + r.querySelector('b').textContent));

  // Weights 1, 1, 2 with the light ones ticked: 50 %.
  assert.equal(await sideFirst(), '50%');
  assert.match(await heatTip(), /: 50% • Набирает ход$/);
  const barsBefore = await bars();

  // Excluding the heavy task today leaves 2 of 2: 100 %.
  await page.click(cellSelector(today, 'habit_e2e_c'), { button: 'right' });
  await page.waitForFunction((s) => document.querySelector(s).getAttribute('aria-pressed') === 'true', cellSelector(today, 'habit_e2e_c'));
  assert.equal(await page.textContent('#toast'), `«Растяжка» отключена на ${await page.evaluate((d) => formatDateShort(d), today)}`);
  assert.equal(await sideFirst(), '100%');
  assert.match(await heatTip(), /: 100% • День завершён$/);
  assert.notDeepEqual(await bars(), barsBefore, 'the group percentages follow');
  const first = await assertStoreMatchesScreen(page);
  assert.deepEqual(first.doc.disabledTaskDays, { [today]: ['habit_e2e_c'] });

  // Disabling the whole day: the side summary pauses, the heat cell says so.
  await page.click(headSelector(today), { button: 'right' });
  await page.waitForFunction((s) => document.querySelector(s).getAttribute('aria-pressed') === 'true', headSelector(today));
  assert.equal(await sideFirst(), '⏸');
  assert.match(await heatTip(), /: день отключён, не считается$/);
  assert.equal(await page.getAttribute(cellSelector(today, 'habit_e2e_a'), 'aria-disabled'), 'true');
  const second = await assertStoreMatchesScreen(page);
  assert.ok(second.doc.disabledDays.includes(today));
  assert.equal(second.doc.checks[today].habit_e2e_a, true, 'the tick stays stored while the day is off');
});

test('a tick while scrolled to day 20 leaves day 20 where it was', async () => {
  const { page } = app;
  await openMonth(page);
  await page.click('#prevMonth'); // a month of past days only, whatever today is
  await page.waitForSelector('.matrix .cell');
  const month = await page.evaluate(() => state.currentMonth);
  const day20 = month + '-20';
  const position = () => page.evaluate((s) => document.querySelector(s).getBoundingClientRect().left, headSelector(day20));
  // Put day 20 just right of the frozen task column.
  await page.evaluate((s) => {
    const wrap = document.querySelector('.matrix-wrap');
    const frozen = document.querySelector('.matrix thead th').getBoundingClientRect().width;
    const head = document.querySelector(s);
    wrap.scrollLeft += head.getBoundingClientRect().left - wrap.getBoundingClientRect().left - frozen;
  }, headSelector(day20));
  const scrolled = await page.evaluate(() => document.querySelector('.matrix-wrap').scrollLeft);
  assert.ok(scrolled > 0, 'the matrix is scrolled');
  const before = await position();
  await page.click(cellSelector(day20, 'habit_e2e_b'));
  await page.waitForSelector(cellSelector(day20, 'habit_e2e_b') + '.done');
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  assert.ok(Math.abs((await position()) - before) <= 1, 'day 20 stays in place');
  const stored = await assertStoreMatchesScreen(page);
  assert.equal(stored.doc.checks[day20].habit_e2e_b, true);
});

test('keyboard: Enter and Space tick once, Shift+Enter and Shift+Space act as right clicks, focus stays', async () => {
  const { page } = app;
  const month = await page.evaluate(() => state.currentMonth);
  const day = month + '-05';
  const cell = cellSelector(day, 'habit_e2e_a');
  const focused = (selector) => page.evaluate((s) => document.activeElement === document.querySelector(s), selector);
  const isDoneOnPage = () => page.evaluate((d) => isDone(d, 'habit_e2e_a'), day);

  await page.focus(cell);
  await page.keyboard.press('Enter');
  assert.equal(await isDoneOnPage(), true, 'Enter ticks exactly once');
  assert.ok(await focused(cell), 'focus stays on the cell');
  await page.keyboard.press('Space');
  assert.equal(await isDoneOnPage(), false, 'Space unticks exactly once');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Shift+Enter');
  assert.equal(await page.getAttribute(cell, 'aria-pressed'), 'true', 'Shift+Enter excludes the task-day');
  assert.ok(await focused(cell));
  await assertStoreMatchesScreen(page);

  await page.keyboard.press('Shift+Space');
  assert.equal(await page.getAttribute(cell, 'aria-pressed'), 'false', 'Shift+Space includes it again');
  assert.ok(await page.$(cell + '.done'), 'the kept tick shows again');
  await page.focus(headSelector(day));
  await page.keyboard.press('Shift+Enter');
  assert.equal(await page.getAttribute(headSelector(day), 'aria-pressed'), 'true', 'Shift+Enter disables the day');
  assert.ok(await focused(headSelector(day)));
  const stored = await assertStoreMatchesScreen(page);
  assert.ok(stored.doc.disabledDays.includes(day));
  assert.equal(stored.doc.checks[day].habit_e2e_a, true);
});
