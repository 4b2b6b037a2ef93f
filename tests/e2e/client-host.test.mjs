// The client against the real host binary: the host starts Debian's Chromium and the test
// attaches playwright-core over CDP (startApp of lib/host.mjs). Covers the first start, a change
// reaching the host and surviving a reload and a restart, the last change delivered when the
// window closes, and the PIN lock screen.
//
// While the host answers 501 on a route a test needs (the feature has not landed yet) that test
// is skipped with the reason instead of failing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, renameSync, rmSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { dataFolderOf, makeHome, request, startApp } from './lib/host.mjs';

// Starts the host on `home` with its window; resolves once the client has a document or its lock
// screen. Returns the app of startApp (run, browser, page, stop).
async function openApp(home) {
  // A restart on the same HOME appends to the startup log, and the start helpers read the first
  // "server ready" line; set the previous run's log aside so they find this run's address.
  const log = path.join(dataFolderOf(home), 'Logs', 'startup.log');
  if (existsSync(log)) renameSync(log, log + '.previous');
  const app = await startApp({ home });
  try {
    await app.page.waitForFunction(() => window.state || document.querySelector('.pin-lock-v128'), null, { timeout: 15000 });
    return app;
  } catch (error) {
    await app.stop();
    throw error;
  }
}
async function withApp(home, body) {
  const app = await openApp(home);
  try { return await body(app); } finally { await app.stop(); }
}
async function stateFromHost(page) {
  return page.evaluate(async () => {
    const response = await fetch('/api/state', { cache: 'no-store' });
    return { status: response.status, body: response.ok ? await response.json() : await response.text() };
  });
}
// Skips the test when the host does not yet serve what it needs.
async function requireStateApi(t, page) {
  const answer = await stateFromHost(page);
  if (answer.status === 501) { t.skip('the host does not serve /api/state yet'); return false; }
  assert.equal(answer.status, 200);
  return true;
}
async function addTaskThroughPage(page, title) {
  return page.evaluate(async (name) => {
    state.habits.push({ id: uniqueId('habit'), title: name, category: 'Проверка', weight: 3, color: 'lagoon', startDate: todayKey(), createdAt: new Date().toISOString(), active: true });
    render();
    return saveCriticalV499('task-add');
  }, title);
}

test('first start: the shell in Russian; a change reaches the host and survives a reload and a restart', async (t) => {
  const home = makeHome();
  try {
    let ready = true;
    await withApp(home, async ({ page }) => {
      assert.equal(await page.title(), 'Quorvel — 1.0.4');
      assert.equal(await page.textContent('#pageTitle'), 'Что сделать сегодня');
      assert.deepEqual(await page.$$eval('#nav button b', (els) => els.map((e) => e.textContent)), ['Сегодня', 'Месяц', 'Аналитика', 'Цели', 'Финансы']);
      assert.equal(await page.textContent('.brand-subtitle'), 'v1.0.4 • Quorvel');
      if (!(await requireStateApi(t, page))) { ready = false; return; }

      assert.equal(await addTaskThroughPage(page, 'Проверка сохранения'), true);
      const stored = await stateFromHost(page);
      assert.ok(stored.body.state.habits.some((h) => h.title === 'Проверка сохранения'), 'state.json holds the new task');
      assert.match(await page.textContent('#saveIndicatorV499'), /^Сохранено • /);

      await page.reload();
      await page.waitForFunction(() => window.state);
      assert.ok(await page.evaluate(() => state.habits.some((h) => h.title === 'Проверка сохранения')), 'after a reload');
    });
    if (!ready) return;
    await withApp(home, async ({ page }) => {
      assert.ok(await page.evaluate(() => state.habits.some((h) => h.title === 'Проверка сохранения')), 'after a host restart');
    });
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});

test('closing the window right after a change still delivers it', async (t) => {
  const home = makeHome();
  try {
    await withApp(home, async (app) => {
      const { page } = app;
      if (!(await requireStateApi(t, page))) return;
      assert.equal(await addTaskThroughPage(page, 'Первая'), true);
      const token = await page.evaluate(() => window.__QUORVEL_API_TOKEN);
      const today = await page.evaluate(() => {
        setCheck(todayKey(), state.habits[0].id, true);
        saveNow('task-check'); // debounced: the window closes before it fires
        return todayKey();
      });
      await page.close({ runBeforeUnload: true });
      let ticks = 0;
      for (let i = 0; i < 50 && !ticks; i++) {
        await sleep(200);
        try {
          const answer = await request(`${app.baseURL}/api/state`, { headers: { 'X-Quorvel-Token': token } });
          if (answer.status !== 200) continue;
          const stored = (await answer.json()).state;
          ticks = Object.keys((stored.checks || {})[today] || {}).length;
        } catch { break; } // the host ended after its window closed: read the file on the next start
      }
      if (!ticks) {
        await app.stop();
        await withApp(home, async ({ page: reopened }) => {
          ticks = await reopened.evaluate((day) => Object.keys(state.checks[day] || {}).length, today);
        });
      }
      assert.equal(ticks, 1, 'the tick made just before closing was saved');
    });
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});

test('with a PIN the lock screen appears; a wrong PIN is refused, the right one opens the app', async (t) => {
  const home = makeHome();
  try {
    let ready = true;
    await withApp(home, async ({ page }) => {
      if (!(await requireStateApi(t, page))) { ready = false; return; }
      assert.equal(await addTaskThroughPage(page, 'Секретная задача'), true);
      const setup = await page.evaluate(async () => {
        const response = await fetch('/api/pin', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ action: 'setup', pin: '2468' }) });
        return { status: response.status, text: await response.text() };
      });
      if (setup.status === 501) { ready = false; t.skip('the host does not serve /api/pin yet'); return; }
      assert.equal(setup.status, 200, setup.text);
    });
    if (!ready) return;
    await withApp(home, async ({ page }) => {
      await page.waitForSelector('.pin-lock-v128');
      assert.equal(await page.evaluate(() => window.state), null);
      assert.equal(await page.textContent('.pin-lock-v128 h1'), 'Введите PIN-код');
      await page.fill('.pin-entry-v130', '1111');
      await page.click('.pin-open-v130');
      await page.waitForFunction(() => document.querySelector('.pin-error-v130').textContent !== '');
      assert.equal(await page.textContent('.pin-error-v130'), 'Неверный PIN-код');
      assert.equal(await page.inputValue('.pin-entry-v130'), '');
      await page.fill('.pin-entry-v130', '2468');
      await Promise.all([page.waitForEvent('load'), page.click('.pin-open-v130')]);
      await page.waitForFunction(() => window.state && !document.querySelector('.pin-lock-v128'));
      assert.ok(await page.evaluate(() => state.habits.some((h) => h.title === 'Секретная задача')));
    });
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});
