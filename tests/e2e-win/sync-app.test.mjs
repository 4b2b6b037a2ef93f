// The Windows build's sync in its window: Quorvel.exe under Wine and the Linux app, each in
// Debian's Chromium, set up on one typed folder (a Windows path on Wine's Z: drive for the one,
// the same folder for the other). A tick on either computer's Today is on the other's after its
// next round, through the pages' own rounds, worker and save path.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { begin, openComputer, setUp, syncUntil, tickOnToday as tick, tickedToday as ticked } from '../e2e/lib/sync-pages.mjs';
import { startWinApp, windowsPath } from './lib/wine.mjs';

const apps = [];
const shared = mkdtempSync(path.join(tmpdir(), 'quorvel-win-sync-app-'));
after(async () => {
  for (const app of apps) await app.cleanup().catch(() => {});
  rmSync(shared, { recursive: true, force: true });
});


test('Windows and Linux windows on one folder: ticks cross both ways', async () => {
  const windows = await startWinApp();
  apps.push(windows);
  await windows.page.waitForFunction(() => window.state && window.quorvelSync && !document.querySelector('#app.loading'), null, { timeout: 60000 });
  await windows.page.setViewportSize({ width: 1280, height: 900 });

  // The Windows computer's tracker, made on its tasks page.
  await windows.page.click('#btnTasksSettings');
  await windows.page.click('.settings-nav-v129 [data-settings-open="tasks"]');
  for (const title of ['Английский 🇬🇧', 'Зарядка']) {
    await windows.page.fill('#pageNewTaskTitle', title);
    await windows.page.click('#pageAddTaskRow');
    await windows.page.waitForSelector(`#tasksV40List .task-title-input[value="${title}"]`);
  }
  assert.deepEqual(await setUp(windows, 'Рабочий с Windows', windowsPath(shared)), { devices: 0, needsChoice: false });
  assert.equal((await begin(windows, null)).ok, true);

  const linux = await openComputer(apps);
  assert.deepEqual(await setUp(linux, 'Ноутбук', shared), { devices: 1, needsChoice: false });
  assert.equal((await begin(linux, null)).ok, true);
  assert.ok(await linux.page.evaluate(() => state.habits.some((h) => h.title === 'Английский 🇬🇧')), 'the Windows tracker on Linux');

  await tick(windows, 'Английский 🇬🇧');
  await syncUntil(linux, () => ticked(linux, 'Английский 🇬🇧'), 'the Windows tick on Linux');
  await tick(linux, 'Зарядка');
  await syncUntil(windows, () => ticked(windows, 'Зарядка'), 'the Linux tick on Windows');
  assert.equal(await ticked(windows, 'Английский 🇬🇧'), true, 'its own tick stays');
});
