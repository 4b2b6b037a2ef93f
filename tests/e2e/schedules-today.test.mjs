// Weekly schedules and daily targets in the real window of the real host: a Mon/Wed/Fri task from
// the quick dialog, a 3-a-week task and an "8 стаканов" task from the tasks page; ticks, amounts
// with − / + and typed "5,5", a note; after a restart Today shows the same percentages and
// values; axe-core on the new dialogs and Today; screenshots in both languages (their folder is
// printed, for looking at).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { makeHome } from './lib/host.mjs';
import { openView, screenshotTo, waitForHost } from './lib/views.mjs';
import { assertAccessibleWhenQuiet as assertAccessible } from './lib/axe.mjs';
import { addScheduledTasks } from './lib/schedule-tasks.mjs';

const shots = process.env.QUORVEL_SCREENSHOT_DIR || path.join(tmpdir(), 'quorvel-schedules-screens');

const screenshot = (page, name) => screenshotTo(shots, page, name);
const row = (title) => `#view .habit-item:has(.habit-title:text-is("${title}"))`;
// What Today shows: the day's percent, and per task whether it is ticked, its amount and note mark.
async function todayFacts(page) {
  return page.evaluate(() => ({
    percent: document.querySelector('.today-main-card .ring span').textContent,
    rows: [...document.querySelectorAll('#view .habit-item')].map((r) => [
      r.querySelector('.habit-title').textContent, r.classList.contains('done'),
      r.querySelector('.measure-input') ? r.querySelector('.measure-input').value : null,
      r.querySelector('.habit-note').classList.contains('has-note')]).sort()
  }));
}
async function openSkipped(page) {
  if (await page.$('details.not-due-tasks:not([open])')) await page.click('details.not-due-tasks > summary');
}

test('schedules, amounts and notes through the interface survive a restart with the same percentages', async () => {
  const home = makeHome();
  let app = await openView(home, 'today', '.today-layout', { width: 1280, height: 900 });
  try {
    let { page } = app;
    // Mon/Wed/Fri from the guided card's quick dialog; 3 a week and 8 glasses from the tasks page.
    await addScheduledTasks(page, {
      beforeSubmit: async () => {
        await assertAccessible(page, 'the quick dialog with its schedule');
        await screenshot(page, 'quick-dialog-ru');
      }
    });
    // A fourth on a weekday other than today's, so Today has a skipped task to tick as a bonus.
    const other = await page.evaluate(() => ['Пн', 'Вт', 'Ср', 'Чт', 'Пт', 'Сб', 'Вс'][(new Date().getDay() + 7) % 7]);
    await page.fill('#pageNewTaskTitle', 'Бассейн');
    await page.fill('#pageNewTaskAmount', '');
    await page.fill('#pageNewTaskUnit', '');
    await page.selectOption('#pageNewTaskKind', 'weekdays');
    await page.click(`.new-task-box .schedule-day:has-text("${other}")`);
    await page.click('#pageAddTaskRow');
    await page.waitForSelector(`#tasksV40List .task-row .task-schedule:has-text("${other}")`);
    await screenshot(page, 'tasks-page-ru');
    let doc = await waitForHost(page, (d) => d.habits.length === 4, 'the four tasks');
    assert.deepEqual(doc.habits.slice(0, 3).map((h) => [h.title, h.schedule || null, h.target || null]), [
      ['Английский', { kind: 'weekdays', days: [1, 3, 5] }, null],
      ['Спортзал', { kind: 'perWeek', times: 3 }, null],
      ['Вода', null, { amount: 8, unit: 'стаканов', mode: 'atLeast' }]
    ]);
    // The schedule dialog from a row.
    await page.click('#tasksV40List .task-row:has(.task-title-input[value="Спортзал"]) .task-schedule');
    await page.waitForSelector('#modal[open] #editTaskKind');
    await assertAccessible(page, 'the schedule dialog');
    await screenshot(page, 'schedule-dialog-ru');
    await page.click('#modalCancel');

    // Today: tick, amounts, a note.
    await page.click('#nav [data-view="today"]');
    await page.waitForSelector(row('Вода'));
    await openSkipped(page);
    await page.click(row('Английский') + ' .check');
    await page.click(row('Спортзал') + ' .check');
    assert.ok(await page.$('details.not-due-tasks ' + row('Бассейн').slice('#view '.length)), 'the skipped task is under the disclosure');
    await page.click(row('Бассейн') + ' .check');
    await page.click(row('Вода') + ' .measure-plus');
    await page.click(row('Вода') + ' .measure-plus');
    assert.equal(await page.inputValue(row('Вода') + ' .measure-input'), '2');
    await page.fill(row('Вода') + ' .measure-input', '5,5');
    await page.press(row('Вода') + ' .measure-input', 'Enter');
    await page.waitForFunction(() => [...document.querySelectorAll('#view .measure-input')].some((i) => i.value === '5,5'));
    await page.click(row('Вода') + ' .habit-note');
    await page.waitForSelector('#modal[open] #taskNoteText');
    await page.fill('#taskNoteText', 'Выпил 🥛 после бега');
    await assertAccessible(page, 'the note dialog');
    await page.click('#modalSubmit');
    await page.waitForSelector(row('Вода') + ' .habit-note.has-note');
    await openSkipped(page);
    await assertAccessible(page, 'Today with schedules');
    await screenshot(page, 'today-ru');
    const before = await todayFacts(page);
    assert.notEqual(before.percent, '0%');
    doc = await waitForHost(page, (d) => d.taskNotes && Object.values(d.values || {}).some((v) => Object.values(v).includes(5.5)), 'the amount and the note');

    await app.stop();
    app = await openView(home, 'today', '.today-layout', { width: 1280, height: 900 });
    page = app.page;
    await page.waitForSelector(row('Вода'));
    await openSkipped(page);
    assert.deepEqual(await todayFacts(page), before, 'the same after a restart');

    // English.
    await page.evaluate(() => window.quorvelI18n.setLanguage('en'));
    await page.waitForFunction(() => document.querySelector('.today-tasks-card h2').textContent !== 'Задачи по блокам');
    await openSkipped(page);
    await assertAccessible(page, 'Today in English');
    await screenshot(page, 'today-en');
    await page.click(row('Вода') + ' .habit-note');
    await page.waitForSelector('#modal[open] #taskNoteText');
    assert.equal(await page.textContent('#modalTitle'), 'Note for the day');
    await screenshot(page, 'note-dialog-en');
    await page.click('#modalCancel');
    await page.click('#btnTasksSettings');
    await page.click('.settings-nav-v129 [data-settings-open="tasks"]');
    await page.waitForSelector('#tasksV40List');
    await page.click('details.new-task-schedule > summary');
    await page.selectOption('#pageNewTaskKind', 'weekdays');
    await screenshot(page, 'tasks-page-en');
    await page.click('#tasksV40List .task-row:has(.task-title-input[value="Вода"]) .task-notes');
    await page.waitForSelector('#modal[open] .note-timeline');
    await assertAccessible(page, 'the notes timeline');
    await screenshot(page, 'notes-timeline-en');
    await page.evaluate(() => window.quorvelI18n.setLanguage('ru'));
    console.log('screenshots: ' + shots);
  } finally {
    await app.cleanup();
  }
});
