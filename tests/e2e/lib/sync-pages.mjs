// Sync for end-to-end tests: a host's /api/sync asked directly (syncAction, syncOK), and, with real
// windows, a computer set up through the page's sync API, an edit's publish waited for, rounds,
// and what two computers hold.
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { makeHome, startApp } from './host.mjs';

export const PASSPHRASE = 'Морковь и свёкла 2026 🥕';

// A computer in its real window, drawn and at a desktop size; `apps` collects it for cleaning up.
export async function openComputer(apps, home = makeHome()) {
  const app = await startApp({ home });
  apps.push(app);
  await app.page.waitForFunction(() => window.state && window.quorvelSync && !document.querySelector('#app.loading'), null, { timeout: 30000 });
  await app.page.setViewportSize({ width: 1280, height: 900 });
  return app;
}
export const syncNow = (app) => app.page.evaluate(() => quorvelSync.syncNow());
export const begin = (app, choice) => app.page.evaluate((c) => quorvelSync.begin(c), choice);
// Configures sync on `folder`; the host's device count and whether the page asks to choose.
export async function setUp(app, name, folder) {
  app.folder = folder;
  return app.page.evaluate(async ([f, n, p]) => {
    const answer = await quorvelSync.configure({ folder: f, passphrase: p, deviceName: n });
    return { devices: answer.devices.length, needsChoice: quorvelSync.needsJoinChoice(answer) };
  }, [folder, name, PASSPHRASE]);
}
// The document's merged elements (everything sync carries), for comparing two computers.
export const elements = (app) => app.page.evaluate(() => [...quorvelSyncMerge.elementsOf(state)]);
export async function settled(page) {
  await page.waitForFunction(() => !saveEngineV499.debounceTimer, null, { timeout: 10000 });
  await page.evaluate(() => saveEngineV499.commitQueue);
}
// This computer's publish count, from its host.
export const sequenceOf = (app) => app.page.evaluate(async () => (await (await fetch('/api/sync', { cache: 'no-store' })).json()).sequence);
// An edit done on the page, then waited for until the host published it (a confirmed save is
// stamped and published right after it).
export async function published(app, edit) {
  const before = await sequenceOf(app);
  await edit();
  await settled(app.page);
  for (let i = 0; i < 100 && await sequenceOf(app) === before; i++) await sleep(100);
  assert.ok(await sequenceOf(app) > before, 'the edit was published');
}
// Today's row of a task, whether the task is ticked today, and a tick through that row's
// checkbox waited for until the host published it.
export const todayRow = (title) => `#view .habit-item:has(.habit-title:text-is("${title}"))`;
export const tickedToday = (app, title) => app.page.evaluate((t) => {
  const task = state.habits.find((h) => h.title === t);
  return !!task && !!(state.checks[todayKey()] || {})[task.id];
}, title);
export async function tickOnToday(app, title) {
  await app.page.click('#nav [data-view="today"]');
  await published(app, () => app.page.click(todayRow(title) + ' .check'));
}
// Rounds on `app` until `check()` holds; the time it took.
export async function syncUntil(app, check, what, timeoutMs = 30000) {
  const started = Date.now();
  for (;;) {
    const result = await syncNow(app);
    if (await check()) return Date.now() - started;
    if (Date.now() - started > timeoutMs) assert.fail(`${what}: not within ${timeoutMs / 1000} s (last round ${JSON.stringify(result)})`);
    await sleep(500);
  }
}

// One POST /api/sync to a started host (its `api` adds the token): the status and the answer.
export async function syncAction(host, body) {
  const answer = await host.api('/api/sync', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
  return { status: answer.status, body: await answer.json() };
}
export async function syncOK(host, body) {
  const answer = await syncAction(host, body);
  assert.equal(answer.status, 200, `${body.action}: ${JSON.stringify(answer.body)}`);
  return answer.body;
}
