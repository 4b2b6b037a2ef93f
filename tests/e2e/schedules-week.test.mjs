// A week lived through the interface: the page's clock is set to each day of last week in turn
// (the tracker itself started that Monday, after "Удалить все данные"), the three kinds of task
// are made through the quick dialog and the tasks page, and each day's ticks and amounts are
// entered on Today with its real controls. After a restart on real time, Month, Today, Analytics
// and the sidebar show the percentages worked out by hand; screenshots in both languages.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { makeHome, startApp } from './lib/host.mjs';
import { openView, screenshotTo, waitForHost } from './lib/views.mjs';
import { assertAccessibleWhenQuiet as assertAccessible } from './lib/axe.mjs';
import { addScheduledTasks } from './lib/schedule-tasks.mjs';

const shots = process.env.QUORVEL_SCREENSHOT_DIR || path.join(tmpdir(), 'quorvel-schedules-week');
const screenshot = (page, name) => screenshotTo(shots, page, name);
const row = (title) => `#view .habit-item:has(.habit-title:text-is("${title}"))`;
const DAY_MS = 86400000;

// Last week, Monday first: what is entered on Today, and the day's percent worked out by hand.
//   Mon: Английский ✓, Вода 8 of 8                            → 2 of 2    = 100 %
//   Tue: Спортзал ✓ (a bonus: the week has days left), Вода 4   → 1.5 of 2  = 75 %
//   Wed: Английский ✓, Вода 6                                  → 1.75 of 2 = 88 %
//   Thu: nothing (Спортзал needs 2 in 4 days: not due)          → 0 of 1    = 0 %
//   Fri: Английский missed, Вода 2                             → 0.25 of 2 = 13 %
//   Sat: Английский ✓ (a bonus), Спортзал ✓ (2 in 2 days: due), Вода 8 → 3 of 3 = 100 %
//   Sun: Спортзал due and missed, Вода 0 entered               → 0 of 2    = 0 %
const WEEK = [
  { ticks: ['Английский'], water: '8' },
  { ticks: ['Спортзал'], water: '4' },
  { ticks: ['Английский'], water: '6' },
  { ticks: [], water: null },
  { ticks: [], water: '2' },
  { ticks: ['Английский', 'Спортзал'], water: '8' },
  { ticks: [], water: '0' }
];
const PERCENTS = [100, 75, 88, 0, 13, 100, 0];

// Local noon of a day key, as the page's clock.
const noonOf = (day) => new Date(day + 'T12:00:00').getTime();
function lastWeek() {
  const now = new Date();
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  const monday = new Date(today.getTime() - (((today.getDay() + 6) % 7) + 7) * DAY_MS + 12 * 3600000);
  return Array.from({ length: 7 }, (_, i) => {
    const d = new Date(monday.getTime() + i * DAY_MS);
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
  });
}

// The page on the given day: its clock set, then loaded again so every date it keeps is that day's.
let tick = 0;
async function liveOn(page, day) {
  tick += 1;
  await page.clock.setFixedTime(noonOf(day) + tick * 60000);
  await page.reload();
  await page.waitForFunction((d) => window.state && !document.querySelector('#app.loading') && todayKey() === d, day, { timeout: 20000 });
}
async function closeGuideIfShown(page) {
  const close = await page.$('.onboarding-v140 [data-onboarding-close]');
  if (close) await close.click();
  await page.waitForSelector('.onboarding-v140', { state: 'detached', timeout: 5000 }).catch(() => {});
}
async function openSkipped(page) {
  if (await page.$('details.not-due-tasks:not([open])')) await page.click('details.not-due-tasks > summary');
}
async function enterWater(page, value) {
  await page.fill(row('Вода') + ' .measure-input', value);
  await page.press(row('Вода') + ' .measure-input', 'Enter');
}

test('a week of ticks and amounts entered on Today counts the same on Today, Month, Analytics and the sidebar after a restart', async () => {
  const home = makeHome();
  const week = lastWeek();
  let app = await startApp({ home });
  try {
    let { page } = app;
    await page.setViewportSize({ width: 1280, height: 900 });
    // The tracker starts last Monday: everything is deleted on that day.
    await liveOn(page, week[0]);
    await page.click('#btnTasksSettings');
    await page.click('.settings-nav-v129 [data-settings-open="data"]');
    await page.click('[data-settings-action="delete-all"]');
    await page.click('#modalSubmit');
    await page.waitForFunction((d) => window.view === 'today' && state.habits.length === 0 && state.settings.startDate === d, week[0], { timeout: 20000 });
    await closeGuideIfShown(page);

    // Mon/Wed/Fri from the quick dialog; 3 a week and 8 glasses from the tasks page.
    await addScheduledTasks(page);
    await waitForHost(page, (d) => d.habits.length === 3, 'the three tasks');

    // Each day of the week on Today, with its own controls.
    for (let i = 0; i < 7; i++) {
      if (i > 0) await liveOn(page, week[i]);
      await page.click('#nav [data-view="today"]');
      await page.waitForSelector(row('Вода'));
      await openSkipped(page);
      for (const title of WEEK[i].ticks) await page.click(row(title) + ' .check');
      if (WEEK[i].water !== null) await enterWater(page, WEEK[i].water);
      await page.waitForFunction(([d, p]) => dayProgress(d).percent === p, [week[i], PERCENTS[i]], { timeout: 5000 })
        .catch(async () => assert.fail(`${week[i]}: ${await page.evaluate((d) => dayProgress(d).percent, week[i])}% on the page, ${PERCENTS[i]}% by hand`));
      assert.equal(await page.textContent('.today-main-card .ring span'), PERCENTS[i] + '%', week[i] + ' on Today');
      const values = WEEK.slice(0, i + 1).filter((w) => w.water !== null).length;
      await waitForHost(page, (d) => Object.keys(d.values || {}).length === values && (d.checks[week[i]] ? Object.keys(d.checks[week[i]]).length : 0) >= WEEK[i].ticks.length,
        week[i] + ' stored', (d) => JSON.stringify({ checks: d.checks, values: d.values }));
      if (i === 5) await screenshot(page, 'saturday-ru');
    }

    // A restart on real time.
    await app.stop();
    app = await openView(home, 'month', '.matrix .cell', { width: 1280, height: 900 });
    page = app.page;
    const stored = await page.evaluate((list) => list.map((d) => dayProgress(d).percent), week);
    assert.deepEqual(stored, PERCENTS, 'the model after the restart');

    // Month: each day's heat cell (in its month).
    for (const month of [...new Set(week.map((d) => d.slice(0, 7)))].sort().reverse()) {
      while (await page.evaluate(() => state.currentMonth) > month) {
        await page.click('#prevMonth');
        await page.waitForFunction((m) => state.currentMonth === m && document.querySelector('.matrix .cell'), month, { timeout: 5000 });
      }
      for (let i = 0; i < 7; i++) {
        if (!week[i].startsWith(month)) continue;
        assert.match(await page.getAttribute(`.heat-cell[data-date="${week[i]}"]`, 'title'), new RegExp(`: ${PERCENTS[i]}% • `), week[i]);
      }
      // Thursday and Tuesday of Английский are not misses; Tuesday's water is a partial fill.
      const cell = (day, title) => page.evaluate(([d, t]) => {
        const id = state.habits.find((h) => h.title === t).id;
        const el = document.querySelector(`.matrix .cell[data-date="${d}"][data-habit="${id}"]`);
        return el ? { cls: el.className, fill: el.style.getPropertyValue('--fill') } : null;
      }, [day, title]);
      if (week[1].startsWith(month)) {
        assert.match((await cell(week[1], 'Английский')).cls, /\bnot-due\b/);
        const water = await cell(week[1], 'Вода');
        assert.match(water.cls, /\bpartial\b/);
        assert.equal(Number(water.fill), 0.5);
      }
      if (month === week[0].slice(0, 7)) await screenshot(page, 'month-ru');
    }

    // Analytics over all time: each task's rate as the model counts it (last week alone: Английский
    // 3 of 4 counted days, Friday missed and Saturday a bonus; Спортзал 2 of 3).
    const rates = await page.evaluate(() => {
      const rate = (id) => {
        let counted = 0, earned = 0;
        allTrackedDays().forEach((d) => { const s = taskDayStatus(id, d); if (s.counts) { counted++; earned += s.credit; } });
        return percentOf(Math.round(earned * 10000) / 10000, counted) + '%';
      };
      return Object.fromEntries(state.habits.map((h) => [h.title, rate(h.id)]));
    });
    await page.click('#nav [data-view="analytics"]');
    await page.waitForSelector('[data-analytics-period]');
    await page.click('[data-analytics-period="0"]');
    await page.waitForSelector('.analytics-task-row-v140');
    const shown = await page.$$eval('.analytics-task-row-v140', (rows) => Object.fromEntries(rows.map((r) => [r.querySelector('.analytics-task-title-v140').textContent, r.querySelector('.analytics-task-percent-v140').textContent])));
    assert.deepEqual(shown, rates);
    assert.equal(shown['Спортзал'], rates['Спортзал']);

    // Today and the sidebar agree on today's figure.
    await page.click('#nav [data-view="today"]');
    await page.waitForSelector(row('Вода'));
    const today = await page.evaluate(() => dayProgress(todayKey()).percent + '%');
    assert.equal(await page.textContent('.today-main-card .ring span'), today);
    assert.equal(await page.textContent('#sideSummary .mini-kpi b'), today);

    // English.
    await page.evaluate(() => window.quorvelI18n.setLanguage('en'));
    await page.click('#nav [data-view="month"]');
    await page.waitForFunction(() => document.querySelector('#nav [data-view="month"]').textContent.trim() !== 'Месяц');
    await assertAccessible(page, 'Month in English after the week');
    await screenshot(page, 'month-en');
    await page.evaluate(() => window.quorvelI18n.setLanguage('ru'));
    console.log('screenshots: ' + shots);
  } finally {
    await app.cleanup();
  }
});
