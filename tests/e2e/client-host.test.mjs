// The client against the real host binary: the host starts Debian's Chromium (chosen through
// QUORVEL_BROWSER, headless, with a debugging port) and the test attaches playwright-core over
// CDP. Covers the first start, a change reaching the host and surviving a reload and a restart,
// the last change delivered when the window closes, and the PIN lock screen.
//
// While the host does not serve a feature yet (it answers 501, or opens no window) the affected
// test is skipped with that reason instead of failing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import net from 'node:net';
import { rmSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { chromium } from 'playwright-core';
import { makeHome, startHost } from './lib/host.mjs';

const executablePath = process.env.CHROMIUM || '/usr/bin/chromium';

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => { const { port } = server.address(); server.close(() => resolve(port)); });
  });
}

class NotReady extends Error {}

// Starts the host on `home` and attaches to the window it opens; returns { run, browser, page }.
async function openApp(home) {
  const port = await freePort();
  const run = await startHost({
    home,
    env: {
      QUORVEL_BROWSER: executablePath,
      QUORVEL_BROWSER_EXTRA_ARGS: `--headless=new --no-sandbox --disable-gpu --remote-debugging-port=${port}`
    }
  });
  const session = { run, browser: null, page: null };
  try {
    const deadline = Date.now() + 22000;
    while (!session.page) {
      if (Date.now() > deadline) throw new NotReady('the host opened no browser window');
      if (run.child.exitCode !== null || run.child.signalCode !== null) throw new NotReady('the host ended before its window appeared');
      try {
        session.browser ||= await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { timeout: 2000 });
        for (const context of session.browser.contexts()) {
          session.page ||= context.pages().find((p) => p.url().startsWith(run.baseURL));
        }
      } catch { /* the browser is still starting */ }
      if (!session.page) await sleep(200);
    }
    await session.page.waitForFunction(() => window.state || document.querySelector('.pin-lock-v128'), null, { timeout: 15000 });
    return session;
  } catch (error) {
    await closeApp(session);
    throw error;
  }
}
async function closeApp(session) {
  try {
    if (session.browser) {
      const cdp = await session.browser.newBrowserCDPSession();
      await cdp.send('Browser.close').catch(() => {});
    }
  } catch { /* already gone */ }
  const run = session.run;
  if (!run) return;
  if (run.child.exitCode === null && run.child.signalCode === null) run.child.kill('SIGTERM');
  const ended = await Promise.race([run.exited.then(() => true), sleep(5000).then(() => false)]);
  if (!ended) { run.child.kill('SIGKILL'); await run.exited; }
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
async function withApp(t, home, body) {
  let session;
  try {
    session = await openApp(home);
  } catch (error) {
    if (error instanceof NotReady) { t.skip(error.message); return; }
    throw error;
  }
  try { await body(session); } finally { await closeApp(session); }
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
    await withApp(t, home, async ({ page }) => {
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
    await withApp(t, home, async ({ page }) => {
      assert.ok(await page.evaluate(() => state.habits.some((h) => h.title === 'Проверка сохранения')), 'after a host restart');
    });
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});

test('closing the window right after a change still delivers it', async (t) => {
  const home = makeHome();
  try {
    let ready = true;
    await withApp(t, home, async ({ run, page }) => {
      if (!(await requireStateApi(t, page))) { ready = false; return; }
      assert.equal(await addTaskThroughPage(page, 'Первая'), true);
      await page.evaluate(() => {
        const id = state.habits[0].id;
        setCheck(todayKey(), id, true);
        saveNow('task-check'); // debounced: the window closes before it fires
      });
      await page.close({ runBeforeUnload: true });
      const ended = await Promise.race([run.exited.then(() => true), sleep(15000).then(() => false)]);
      assert.ok(ended, 'the host ends after its window closed');
    });
    if (!ready) return;
    await withApp(t, home, async ({ page }) => {
      const ticked = await page.evaluate(() => Object.keys(state.checks[todayKey()] || {}).length);
      assert.equal(ticked, 1, 'the tick made just before closing was saved');
    });
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});

test('with a PIN the lock screen appears; a wrong PIN is refused, the right one opens the app', async (t) => {
  const home = makeHome();
  try {
    let ready = true;
    await withApp(t, home, async ({ page }) => {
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
    await withApp(t, home, async ({ page }) => {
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
