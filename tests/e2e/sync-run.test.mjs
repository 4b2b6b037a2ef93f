// Sync between two computers in their real windows: two hosts with data folders of their own and
// one shared folder, each page running its own rounds (static/sync.js and its worker). A sets up
// sync with its tracker, B joins empty and takes it; a tick on A's Today reaches B after B's next
// round; a rename on A and a switch-off of the same task on B both survive on both.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startApp } from './lib/host.mjs';

const PASSPHRASE = 'Корова молоко 🐄 2024';

// The page's sync API, awaited in the page.
function syncCall(page, method, arg) {
  return page.evaluate(([m, a]) => window.quorvelSync[m](a).then((r) => JSON.parse(JSON.stringify(r === undefined ? null : r))), [method, arg]);
}
async function until(what, fn, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await fn();
    if (last) return last;
    if (Date.now() > deadline) throw new Error(`never: ${what}`);
    await sleep(200);
  }
}
const ready = (page) => page.waitForFunction(() => window.state && window.quorvelSync && document.querySelector('#view').innerHTML, null, { timeout: 30000 });

test('two computers through one folder: a tick on A reaches B; a rename on A and a switch-off on B both survive', async () => {
  const folder = mkdtempSync(path.join(tmpdir(), 'quorvel-shared-'));
  let a = null, b = null;
  try {
    a = await startApp();
    b = await startApp();
    await ready(a.page);
    await ready(b.page);

    // A's tracker: three tasks put into A's document, the page reloaded on it.
    await a.page.evaluate(async () => {
      const today = todayKey();
      const doc = JSON.parse(JSON.stringify(state));
      const task = (id, title, weight) => ({ id, title, category: 'Дом', weight, color: 'forest', startDate: today, createdAt: new Date().toISOString(), active: true });
      doc.habits = [task('h_mir', 'Мир', 5), task('h_read', 'Чтение', 2), task('h_run', 'Run 5 km', 1)];
      doc.settings.groupOrder = ['Дом'];
      doc.checks = { [today]: { h_mir: true } };
      doc.saveRevision = doc.revision = doc.__saveRev = doc.__qvRevision = Date.now() + 1000;
      const response = await fetch('/api/state', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(doc) });
      if (!response.ok) throw new Error('seeding failed: ' + response.status);
    });
    await a.page.reload();
    await ready(a.page);
    await a.page.waitForSelector('.habit-item[data-habit="h_read"]');

    const setUp = await syncCall(a.page, 'configure', { folder, passphrase: PASSPHRASE, deviceName: 'Ноутбук' });
    assert.deepEqual(setUp.devices, []);
    assert.equal((await syncCall(a.page, 'begin', null)).ok, true);
    assert.equal(readdirSync(path.join(folder, 'Quorvel')).filter((n) => n.endsWith('.qvsync')).length, 1, 'A published');

    // B joins empty: no choice to make, it takes the folder's tracker.
    const joined = await syncCall(b.page, 'configure', { folder, passphrase: PASSPHRASE, deviceName: 'Дом' });
    assert.equal(joined.devices.length, 1);
    assert.equal(await b.page.evaluate((answer) => window.quorvelSync.needsJoinChoice(answer), joined), false);
    const first = await syncCall(b.page, 'begin', null);
    assert.equal(first.ok, true, JSON.stringify(first));
    assert.deepEqual(await b.page.evaluate(() => state.habits.map((h) => h.title)), ['Мир', 'Чтение', 'Run 5 km']);

    // A tick through A's Today checkbox; B's next round brings it.
    await a.page.click('.habit-item[data-habit="h_read"] .check');
    await until('A publishes the tick', () => a.page.evaluate(() => window.quorvelSync.snapshot().phase === 'idle' && !!state.checks[todayKey()].h_read));
    await until('the tick on B', async () => {
      await syncCall(b.page, 'syncNow');
      return b.page.evaluate(() => !!(state.checks[todayKey()] || {}).h_read);
    });
    await b.page.evaluate(() => { view = 'today'; render(); });
    assert.equal(await b.page.getAttribute('.habit-item[data-habit="h_read"] .check', 'aria-pressed'), 'true');

    // Offline on both: a rename on A, the same task switched off on B.
    await a.page.evaluate(() => { state.habits.find((h) => h.id === 'h_run').title = 'Бег 5 км'; saveImmediately('task-title'); });
    await b.page.evaluate(() => { state.habits.find((h) => h.id === 'h_run').active = false; saveCriticalV499('habit-disable'); });
    await sleep(1500);
    for (let i = 0; i < 3; i++) {
      await syncCall(a.page, 'syncNow');
      await syncCall(b.page, 'syncNow');
    }
    for (const [name, app] of [['A', a], ['B', b]]) {
      const run = await until(`both edits on ${name}`, () => app.page.evaluate(() => {
        const h = state.habits.find((x) => x.id === 'h_run');
        return h && h.title === 'Бег 5 км' && h.active === false ? h : null;
      }));
      assert.equal(run.title, 'Бег 5 км', name);
      const stored = await app.page.evaluate(async () => (await (await fetch('/api/state', { cache: 'no-store' })).json()).state);
      const saved = stored.habits.find((x) => x.id === 'h_run');
      assert.deepEqual([saved.title, saved.active], ['Бег 5 км', false], `${name} saved both`);
    }
  } finally {
    if (a) await a.cleanup();
    if (b) await b.cleanup();
    rmSync(folder, { recursive: true, force: true });
  }
});
