// Today in the real window of the real host: a task added through the quick task dialog, then
// three tasks of weights 5, 2 and 1 put straight into the stored document and ticked on Today by
// mouse and by keyboard. After each scenario the document the host stores (GET /api/state) must
// hold exactly what the screen shows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { makeHome, startApp } from './lib/host.mjs';

async function storedState(page) {
  return page.evaluate(async () => {
    const response = await fetch('/api/state', { cache: 'no-store' });
    return { status: response.status, body: response.ok ? await response.json() : null };
  });
}
// Waits until the host's copy satisfies `predicate`; returns it.
async function waitForStored(page, predicate, what) {
  const deadline = Date.now() + 20000;
  let last = null;
  for (;;) {
    const answer = await storedState(page);
    last = answer.body && answer.body.state;
    if (last && predicate(last)) return last;
    if (Date.now() > deadline) throw new Error(`the host never stored ${what}; last copy: ${JSON.stringify(last && { habits: last.habits, checks: last.checks })}`);
    await sleep(150);
  }
}

// What Today shows: per task row its id, title and tick; the ring's percentage and the level.
async function screen(page) {
  return page.evaluate(() => ({
    rows: [...document.querySelectorAll('#view .habit-item')].map((row) => ({
      id: row.dataset.habit,
      title: row.querySelector('.habit-title').textContent,
      ticked: row.querySelector('.check').getAttribute('aria-pressed') === 'true',
      day: row.dataset.date
    })),
    percent: document.querySelector('.today-main-card .ring').textContent,
    level: document.querySelector('.today-main-card .card-head .pill').textContent,
    heading: document.querySelector('.today-main-card h3').textContent
  }));
}
// The stored document, read the way the screen reads it: task titles, today's ticks, the weighted
// percentage of the counted tasks.
function storedView(doc, day) {
  const ticks = (doc.checks && doc.checks[day]) || {};
  const tasks = doc.habits.filter((h) => h.active !== false);
  const total = tasks.reduce((sum, h) => sum + h.weight, 0);
  const done = tasks.filter((h) => ticks[h.id]).reduce((sum, h) => sum + h.weight, 0);
  return {
    rows: tasks.map((h) => ({ id: h.id, title: h.title, ticked: !!ticks[h.id] })).sort((a, b) => a.id.localeCompare(b.id)),
    percent: total ? Math.floor(done / total * 100 + 0.5) + '%' : '0%'
  };
}
async function assertHostMatchesScreen(page, label) {
  const shown = await screen(page);
  const day = shown.rows.length ? shown.rows[0].day : await page.evaluate(() => todayKey());
  const expectTicks = shown.rows.filter((r) => r.ticked).map((r) => r.id).sort().join(',');
  const storedTicks = (d) => Object.keys((d.checks && d.checks[day]) || {}).sort().join(',');
  const doc = await waitForStored(page, (d) => storedTicks(d) === expectTicks && d.habits.length === shown.rows.length, label);
  const fromHost = storedView(doc, day);
  assert.deepEqual(fromHost.rows, shown.rows.map(({ id, title, ticked }) => ({ id, title, ticked })).sort((a, b) => a.id.localeCompare(b.id)), label);
  assert.equal(fromHost.percent, shown.percent, label);
  return doc;
}

async function expectScore(page, percent, level, heading) {
  await page.waitForFunction((p) => document.querySelector('.today-main-card .ring').textContent === p, percent, { timeout: 10000 });
  const shown = await screen(page);
  assert.deepEqual([shown.percent, shown.level, shown.heading], [percent, level, heading]);
}

test('Today against the real host: quick task, then ticks by mouse and keyboard, each stored as shown', async (t) => {
  const home = makeHome();
  let app;
  try {
    app = await startApp({ home });
    const page = app.page;
    await page.waitForFunction(() => window.state && document.querySelector('#view .today-layout'), null, { timeout: 30000 });
    const first = await storedState(page);
    if (first.status === 501) { t.skip('the host does not serve /api/state yet'); return; }

    await t.test('the quick task dialog from the empty state adds a task', async () => {
      await page.click('#view .guided-empty-v154 [data-empty-action="tasks"]');
      await page.waitForSelector('#modal[open] #quickTaskTitleV157');
      assert.equal(await page.getAttribute('#modal', 'class'), 'modal quick-task-modal-v157');
      // The field has the focus a frame after opening; a blank title is refused with a toast.
      await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'quickTaskTitleV157');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.querySelector('#toast').textContent === 'Напишите название задачи');
      assert.ok(await page.$('#modal[open]'), 'the dialog stays open');
      await page.keyboard.type('Читать 20 минут');
      await page.keyboard.press('Enter');
      await page.waitForSelector('#modal:not([open])', { state: 'attached' });
      assert.equal(await page.getAttribute('#modal', 'class'), 'modal');
      await page.waitForFunction(() => document.querySelector('#toast').textContent === 'Задача добавлена');
      const shown = await screen(page);
      assert.deepEqual(shown.rows.map((r) => [r.title, r.ticked]), [['Читать 20 минут', false]]);
      const doc = await assertHostMatchesScreen(page, 'after the quick task');
      const task = doc.habits[0];
      assert.deepEqual([task.category, task.weight, task.color, task.active, task.startDate], ['Другое', 2, 'default', true, shown.rows[0].day]);
      assert.ok(doc.settings.groupOrder.includes('Другое'));
    });

    // Three tasks of weights 5, 2 and 1 go straight into the host's document; the page reloads it.
    const ids = await page.evaluate(async () => {
      const today = todayKey();
      const doc = JSON.parse(JSON.stringify(state));
      const task = (id, title, weight, color) => ({ id, title, category: 'Дом', weight, color, startDate: today, createdAt: new Date().toISOString(), active: true });
      doc.habits = [task('habit_w5', 'Главное дело', 5, 'forest'), task('habit_w2', 'Прогулка', 2, 'sun'), task('habit_w1', 'Полить цветы', 1, 'foam')];
      doc.checks = {};
      doc.settings.groupOrder = ['Дом'];
      const revision = Date.now() + 60000;
      for (const key of ['saveRevision', 'revision', '__saveRev', '__qvRevision', '__qvUserRevision', '__qvActionRevision']) doc[key] = revision;
      doc.updatedAt = new Date().toISOString();
      const response = await fetch('/api/state', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(doc) });
      if (!response.ok) throw new Error('the host refused the document: ' + response.status + ' ' + await response.text());
      return doc.habits.map((h) => h.id);
    });
    await page.reload();
    await page.waitForFunction(() => window.state && document.querySelectorAll('#view .habit-item').length === 3, null, { timeout: 30000 });
    await expectScore(page, '0%', 'Ещё не начато', 'Ещё не начато • следующий ориентир: 2');
    const check = (id) => `#view .habit-item[data-habit="${id}"] .check`;

    await t.test('by mouse: 5/8 gives 63 % "Хороший темп", then the rest, then back', async () => {
      const steps = [
        [ids[0], '63%', 'Хороший темп', 'Хороший темп • следующий ориентир: 1'],
        [ids[1], '88%', 'Почти готово', 'Почти готово'],
        [ids[2], '100%', 'День завершён', 'День завершён'],
        [ids[0], '38%', 'Начальный импульс', 'Начальный импульс • следующий ориентир: 1']
      ];
      for (const [id, percent, level, heading] of steps) {
        await page.click(check(id));
        await expectScore(page, percent, level, heading);
        await assertHostMatchesScreen(page, 'after a click on ' + id + ' (' + percent + ')');
      }
      assert.equal(await page.textContent('.focus-card .focus-v499-clean-item.main b'), 'Главное дело');
      // Untick the other two so the keyboard starts from an empty day.
      await page.click(check(ids[1]));
      await page.click(check(ids[2]));
      await expectScore(page, '0%', 'Ещё не начато', 'Ещё не начато • следующий ориентир: 2');
      await assertHostMatchesScreen(page, 'after unticking all');
    });

    await t.test('by keyboard: Enter and Space tick, Tab walks the rows, the focus stays on the row', async () => {
      await page.focus(check(ids[0]));
      await page.keyboard.press('Enter');
      await expectScore(page, '63%', 'Хороший темп', 'Хороший темп • следующий ориентир: 1');
      assert.equal(await page.evaluate(() => document.activeElement.closest('.habit-item').dataset.habit), ids[0]);
      assert.equal(await page.getAttribute(check(ids[0]), 'aria-pressed'), 'true');
      await assertHostMatchesScreen(page, 'after Enter');

      // Each row's tick is followed by its day-note button.
      await page.keyboard.press('Tab');
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.closest('.habit-item').dataset.habit), ids[1]);
      await page.keyboard.press('Space');
      await expectScore(page, '88%', 'Почти готово', 'Почти готово');
      await page.keyboard.press('Tab');
      await page.keyboard.press('Tab');
      await page.keyboard.press(' ');
      await expectScore(page, '100%', 'День завершён', 'День завершён');
      assert.equal(await page.textContent('.focus-card .empty'), 'Нет незакрытых задач');
      await assertHostMatchesScreen(page, 'after Space on all three');

      for (let i = 0; i < 4; i++) await page.keyboard.press('Shift+Tab');
      await page.keyboard.press('Space');
      await expectScore(page, '38%', 'Начальный импульс', 'Начальный импульс • следующий ориентир: 1');
      assert.equal(await page.getAttribute(check(ids[0]), 'aria-pressed'), 'false');
      assert.equal(await page.getAttribute(check(ids[0]), 'aria-label'), 'Отметить');
      await assertHostMatchesScreen(page, 'after unticking by keyboard');
    });

    await t.test('after a reload the screen shows what the host stored', async () => {
      const before = await screen(page);
      await page.reload();
      await page.waitForFunction(() => window.state && document.querySelectorAll('#view .habit-item').length === 3, null, { timeout: 30000 });
      assert.deepEqual(await screen(page), before);
      await assertHostMatchesScreen(page, 'after the reload');
    });
  } finally {
    if (app) await app.stop();
    rmSync(home, { recursive: true, force: true });
  }
});
