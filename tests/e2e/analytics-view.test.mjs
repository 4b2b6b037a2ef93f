// The analytics view in the real host's Chromium window: opened from the sidebar on a fresh
// profile (all time), periods switched, the task table paged, a collapsed card that stays
// collapsed across a period switch, user text with markup shown as text, no horizontal overflow,
// screenshots at 1280×900 and 390×844 (written to QUORVEL_SCREENSHOTS, default a temporary
// folder) and an axe-core check of the view at both sizes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { makeHome, startApp } from './lib/host.mjs';
import { seriousAxeFindings } from './lib/axe.mjs';

const shots = process.env.QUORVEL_SCREENSHOTS || path.join(tmpdir(), 'quorvel-analytics-screens');

let app;
let home;
before(async () => {
  home = makeHome();
  app = await startApp({ home });
  await app.page.waitForFunction(() => window.state, null, { timeout: 20000 });
  await app.page.setViewportSize({ width: 1280, height: 900 });
  mkdirSync(shots, { recursive: true });
});
after(async () => {
  if (app) await app.stop();
  rmSync(home, { recursive: true, force: true });
});

// Eight tasks in three groups over 60 days, one with markup in its title and group; saved through
// the page's own save (the tasks page is built elsewhere).
async function seedDocument(page) {
  const ok = await page.evaluate(async () => {
    const start = addDays(todayKey(), -59);
    const made = new Date().toISOString();
    const groups = ['Утро', 'Тело', '<b>Группа</b>'];
    state.settings.startDate = start;
    state.habits = Array.from({ length: 8 }, (_, i) => ({
      id: 'habit_e2e_' + i, title: i === 7 ? '<img src=x onerror="window.__pwned=1">' : 'Задача ' + (i + 1),
      category: i === 7 ? groups[2] : groups[i % 2], weight: (i % 5) + 1, color: TASK_COLORS[i % TASK_COLORS.length].key,
      startDate: start, createdAt: made, active: true
    }));
    state.checks = {};
    state.disabledDays = [addDays(todayKey(), -20)];
    state.disabledTaskDays = {};
    state.enabledTaskDays = {};
    for (let d = 0; d < 60; d++) {
      const day = addDays(start, d);
      state.habits.forEach((task, i) => { if ((d * 7 + i * 3) % 10 < 10 - i) setCheck(day, task.id, true); });
    }
    return saveCriticalV499('task-add');
  });
  assert.equal(ok, true, 'the host took the seeded document');
}

const activePeriod = (page) => page.$eval('.analytics-periods-v140 .active', (el) => el.textContent);
const pagerText = (page) => page.$eval('.analytics-pager-v140 span', (el) => el.textContent);

test('the analytics view end to end', async () => {
  const page = app.page;
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await seedDocument(page);
  const historyLength = await page.evaluate(() => state.actionHistory.length);

  await page.click('#nav [data-view="analytics"]');
  await page.waitForSelector('.analytics-dashboard-v140');
  assert.equal(await page.textContent('#pageTitle'), 'Аналитика');
  // A fresh profile has no stored period: all time, and no change figures.
  assert.equal(await activePeriod(page), 'Всё время');
  assert.equal(await page.textContent('.analytics-kpi-v140:last-child .analytics-kpi-value-v140'), '—');
  assert.equal(await page.textContent('[data-analytics-card="tasks"] .analytics-card-side-v140'), '8 активных');

  // User text with markup is text.
  const titles = await page.$$eval('.analytics-task-title-v140', (els) => els.map((el) => el.textContent));
  const pageTwo = !titles.includes('<img src=x onerror="window.__pwned=1">');
  if (pageTwo) await page.click('[data-analytics-page="1"]');
  assert.ok((await page.$$eval('.analytics-task-title-v140', (els) => els.map((el) => el.textContent))).includes('<img src=x onerror="window.__pwned=1">'));
  assert.ok((await page.$$eval('[data-analytics-card="groups"] .bar-name', (els) => els.map((el) => el.textContent))).includes('<b>Группа</b>'));
  assert.equal(await page.evaluate(() => document.querySelectorAll('#view img[src="x"], #view .bar-name b').length), 0);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);

  // Periods.
  await page.click('[data-analytics-period="7"]');
  assert.equal(await activePeriod(page), '7 дней');
  assert.equal(await page.textContent('.analytics-kpi-v140:nth-child(2) .analytics-kpi-note-v140'), '7 дней');
  assert.match(await page.textContent('.analytics-kpi-v140:last-child .analytics-kpi-value-v140'), /^(\+\d+|-\d+|0) п\.п\.$/);
  assert.equal(await page.evaluate(() => localStorage.getItem('quorvelAnalyticsPeriodV140')), '7');

  // Pager: 8 rows, two pages.
  assert.equal(await pagerText(page), '1 / 2');
  await page.click('[data-analytics-page="1"]');
  assert.equal(await pagerText(page), '2 / 2');
  assert.equal(await page.$$eval('.analytics-task-row-v140', (els) => els.length), 2);
  assert.equal(await page.isDisabled('[data-analytics-page="1"]'), true);
  await page.click('[data-analytics-page="-1"]');
  assert.equal(await pagerText(page), '1 / 2');

  // A collapsed card stays collapsed across a period switch.
  await page.click('[data-analytics-toggle="quality"]');
  assert.equal(await page.getAttribute('[data-analytics-toggle="quality"]', 'aria-expanded'), 'false');
  assert.equal(await page.isVisible('[data-analytics-card="quality"] .analytics-donut-v140'), false);
  await page.click('[data-analytics-period="30"]');
  assert.equal(await activePeriod(page), '30 дней');
  assert.equal(await page.getAttribute('[data-analytics-toggle="quality"]', 'aria-expanded'), 'false');
  const heights = await page.evaluate(() => ['weekdays', 'quality'].map((key) => document.querySelector(`[data-analytics-card="${key}"]`).getBoundingClientRect().height));
  assert.ok(heights[1] >= 78 && heights[1] < heights[0], `a collapsed card keeps its own height (${heights})`);
  await page.click('[data-analytics-toggle="quality"]');
  assert.equal(await page.isVisible('[data-analytics-card="quality"] .analytics-donut-v140'), true);

  // Nothing the view did is a change of the document.
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => state.actionHistory.length), historyLength);

  for (const size of [{ width: 1280, height: 900 }, { width: 390, height: 844 }]) {
    await page.setViewportSize(size);
    await page.waitForTimeout(600);
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(overflow <= 0, `no horizontal overflow at ${size.width} px (${overflow})`);
    await page.screenshot({ path: path.join(shots, `analytics-${size.width}x${size.height}.png`), fullPage: true });
    assert.deepEqual(await seriousAxeFindings(page, { include: '#view' }), [], `axe at ${size.width} px`);
  }
  assert.deepEqual(errors, []);
});

test('a year and all time: a dated axis, weekly or monthly points, the exact figure for the keyboard', async () => {
  const page = app.page;
  await page.setViewportSize({ width: 1280, height: 900 });
  // Three years of one task ticked on two days of three; drawn, not saved.
  await page.evaluate(() => {
    const start = addDays(todayKey(), -3 * 365);
    state.settings.startDate = start;
    state.habits = [{ id: 'habit_long', title: 'Зарядка', category: 'Утро', weight: 2, color: 'forest', startDate: start, createdAt: new Date().toISOString(), active: true }];
    state.checks = {};
    for (let d = 0; d <= 3 * 365; d++) if (d % 3) state.checks[addDays(start, d)] = { habit_long: true };
    view = 'analytics';
    render();
  });
  for (const [period, what] of [['365', 'year'], ['0', 'all-time']]) {
    await page.click(`[data-analytics-period="${period}"]`);
    const markers = await page.$$eval('.analytics-marker-v140', (els) => els.map((el) => el.getAttribute('aria-label')));
    assert.ok(markers.length >= 36 && markers.length <= 54, `${what}: ${markers.length} points`);
    assert.ok(markers.every((label) => /^\d{4}-\d\d-\d\d – \d{4}-\d\d-\d\d: \d+%$/.test(label)), what);
    for (const size of [{ width: 1280, height: 900 }, { width: 390, height: 844 }]) {
      await page.setViewportSize(size);
      await page.waitForTimeout(300);
      // Visible axis labels never overlap and stay inside the card.
      const boxes = await page.$$eval('.analytics-xaxis-v140 span', (els) => els.filter((el) => el.getClientRects().length).map((el) => {
        const r = el.getBoundingClientRect();
        return [r.left, r.right];
      }));
      assert.ok(boxes.length >= 3, `${what} ${size.width}: ${boxes.length} labels`);
      for (let i = 1; i < boxes.length; i++) assert.ok(boxes[i][0] > boxes[i - 1][1], `${what} ${size.width}: labels ${i - 1} and ${i} overlap: ${JSON.stringify(boxes)} ${await page.$eval('.analytics-xaxis-v140', (el) => el.innerHTML)}`);
      const card = await page.$eval('[data-analytics-card="trend"]', (el) => el.getBoundingClientRect().right);
      assert.ok(boxes.at(-1)[1] <= card, `${what} ${size.width}: the last label stays in the card`);
      await page.$eval('[data-analytics-card="trend"]', (el) => el.scrollIntoView());
      await page.screenshot({ path: path.join(shots, `analytics-trend-${what}-${size.width}.png`) });
    }
    await page.setViewportSize({ width: 1280, height: 900 });
  }
  // Keyboard focus shows the point's exact figure.
  await page.evaluate(() => document.querySelectorAll('.analytics-marker-v140')[4].focus());
  await page.keyboard.press('Tab');
  const tip = await page.evaluate(() => {
    const el = document.activeElement;
    return [el === document.querySelectorAll('.analytics-marker-v140')[5], el.getAttribute('aria-label'), getComputedStyle(el, '::after').content];
  });
  assert.deepEqual(tip, [true, tip[1], JSON.stringify(tip[1])]);
  await page.screenshot({ path: path.join(shots, 'analytics-trend-focus-1280.png') });
  assert.deepEqual(await seriousAxeFindings(page, { include: '#view' }), [], 'axe with the dated axis');
});
