// Sync between real hosts and their real windows. Each computer has its own sync folder and the
// test is the folder-sync tool: it carries a device's own file from its folder to the other's
// (atomically, as a sync tool does), so "offline" is simply not carrying. Joining a folder with
// three years of data (both choices), a tick reaching the other computer, edits on both while
// offline, a rename against a switch-off, a deletion against an edit with the loser in the pinned
// backup, and a computer whose clock is a day behind.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, mkdtempSync, renameSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { buildDocument } from '../fixtures/generate.mjs';
import { hostState } from './lib/views.mjs';
import { begin, elements, openComputer, published, settled, setUp, syncNow, tickOnToday } from './lib/sync-pages.mjs';

const DAY_MS = 86400000;
const folders = [];
const apps = [];

function newFolder() {
  const folder = mkdtempSync(path.join(tmpdir(), 'quorvel-sync-folder-'));
  folders.push(folder);
  return folder;
}
const open = () => openComputer(apps);
after(async () => {
  for (const app of apps) await app.cleanup().catch(() => {});
  for (const folder of folders) rmSync(folder, { recursive: true, force: true });
});

// The computer's own device file carried into the other's folder, as a sync tool would.
async function carry(from, to) {
  const id = await from.page.evaluate(() => quorvelSync.snapshot().deviceId);
  const source = path.join(from.folder, 'Quorvel', id + '.qvsync');
  const target = path.join(to.folder, 'Quorvel');
  mkdirSync(target, { recursive: true });
  const temporary = path.join(target, '.' + id + '.carry');
  copyFileSync(source, temporary);
  renameSync(temporary, path.join(target, id + '.qvsync'));
}
// Both computers see each other's newest: each carries, then syncs, twice over (a merge's own
// save publishes again).
async function exchange(a, b) {
  for (let i = 0; i < 2; i++) {
    await carry(a, b);
    assert.equal((await syncNow(b)).ok, true, 'B synced');
    await carry(b, a);
    assert.equal((await syncNow(a)).ok, true, 'A synced');
  }
}
const taskByTitle = (app, title) => app.page.evaluate((t) => state.habits.find((h) => h.title === t) || null, title);
async function openTasksPage(page) {
  await page.click('#btnTasksSettings');
  await page.click('.settings-nav-v129 [data-settings-open="tasks"]');
  await page.waitForSelector('#tasksV40List');
}
async function pinnedSyncBackups(page) {
  return page.evaluate(async () => (await (await fetch('/api/backups', { cache: 'no-store' })).json()).backups
    .filter((b) => b.name === 'Перед синхронизацией' && b.pinned));
}
async function backupBody(page, backup) {
  return page.evaluate(async (id) => (await fetch('/api/backup?id=' + encodeURIComponent(id), { cache: 'no-store' })).text(), backup.id);
}

let home, laptop;
before(async () => {
  // The first computer: three years of a real tracker, set up alone in its folder.
  home = await open();
  const doc = buildDocument({ tasks: 20, days: 1095, goals: 3, seed: 17 });
  doc.settings.onboardingV140Done = true;
  await home.page.evaluate(async (generated) => {
    state = generated;
    normalizeState();
    render();
    await saveCriticalV499('import');
  }, doc);
  const alone = await setUp(home, 'Дом', newFolder());
  assert.deepEqual(alone, { devices: 0, needsChoice: false });
  assert.equal((await begin(home, null)).ok, true);
});

test('a computer with data of its own joins a folder with three years of data: "take the data from the folder" keeps its own in a pinned backup', async () => {
  const work = await open();
  // Its own task, made through the quick dialog.
  await work.page.click('.today-tasks-card [data-empty-action="tasks"]');
  await work.page.waitForSelector('#modal[open] #quickTaskTitleV157');
  await work.page.fill('#quickTaskTitleV157', 'Чтение на работе');
  await work.page.click('#modalSubmit');
  await work.page.waitForSelector('#modal:not([open])', { state: 'attached' });
  await settled(work.page);

  work.folder = newFolder();
  await carry(home, work);
  const joined = await setUp(work, 'Работа', work.folder);
  assert.deepEqual(joined, { devices: 1, needsChoice: true });
  const result = await begin(work, 'folder');
  assert.equal(result.ok, true, JSON.stringify(result));
  assert.deepEqual(await elements(work), await elements(home), 'the folder\'s data, whole');
  assert.equal(await taskByTitle(work, 'Чтение на работе'), null);
  const kept = await pinnedSyncBackups(work.page);
  assert.equal(kept.length, 1, JSON.stringify(kept));
  const body = await backupBody(work.page, kept[0]);
  assert.ok(body.includes('Чтение на работе'), 'its own task is in the pinned backup');

  // The first computer loses nothing by it.
  const before = await elements(home);
  await carry(work, home);
  assert.equal((await syncNow(home)).ok, true);
  assert.deepEqual(await elements(home), before);
});

test('"merge mine in": the joining computer\'s task reaches the first one and nothing of either is lost', async () => {
  const second = await open();
  await second.page.click('.today-tasks-card [data-empty-action="tasks"]');
  await second.page.waitForSelector('#modal[open] #quickTaskTitleV157');
  await second.page.fill('#quickTaskTitleV157', 'Английский 🇬🇧');
  await second.page.click('#modalSubmit');
  await second.page.waitForSelector('#modal:not([open])', { state: 'attached' });
  await second.page.click('#view .habit-item .check');
  await settled(second.page);
  const homeTasks = (await home.page.evaluate(() => state.habits.length));

  second.folder = newFolder();
  await carry(home, second);
  assert.deepEqual(await setUp(second, 'Ноутбук', second.folder), { devices: 1, needsChoice: true });
  assert.equal((await begin(second, 'merge')).ok, true);
  await exchange(home, second);
  assert.deepEqual(await elements(second), await elements(home), 'both computers hold the same');
  const english = await taskByTitle(home, 'Английский 🇬🇧');
  assert.ok(english, 'the joining computer\'s task is on the first');
  assert.equal(await home.page.evaluate((id) => !!(state.checks[todayKey()] || {})[id], english.id), true, 'with its tick');
  assert.equal(await home.page.evaluate(() => state.habits.length), homeTasks + 1);
  laptop = second;
});

test('a tick on one computer is on the other after its next sync, on Today', async () => {
  const title = await home.page.evaluate(() => activeHabitsOn(todayKey()).find((h) => !isDone(todayKey(), h.id)).title);
  await tickOnToday(home, title);
  await carry(home, laptop);
  assert.equal((await syncNow(laptop)).ok, true);
  await laptop.page.click('#nav [data-view="today"]');
  await laptop.page.waitForSelector(`#view .habit-item.done:has(.habit-title:text-is("${title}"))`, { timeout: 5000 });
  const stored = await hostState(laptop.page);
  const id = (await taskByTitle(laptop, title)).id;
  assert.equal(stored.checks[await laptop.page.evaluate(() => todayKey())][id], true, 'saved on the second computer\'s host');
});

test('offline on both: a rename on one and a switch-off of the same task on the other both survive, with the other edits', async () => {
  const task = await home.page.evaluate(() => activeHabitsOn(todayKey())[0]);
  // Home renames it on the tasks page.
  await openTasksPage(home.page);
  const titleField = `#tasksV40List .task-row[data-id="${task.id}"] .task-title-input`;
  await published(home, async () => {
    await home.page.fill(titleField, 'Зарядка утром ☀');
    await home.page.press(titleField, 'Enter');
  });
  // The laptop switches it off, and adds an expense.
  await openTasksPage(laptop.page);
  await laptop.page.click(`#tasksV40List .task-row[data-id="${task.id}"] .task-disable`);
  if (await laptop.page.$('#modal[open] #modalSubmit')) await laptop.page.click('#modalSubmit');
  await laptop.page.waitForSelector(`#tasksV40List .task-row.is-disabled[data-id="${task.id}"]`, { timeout: 5000 });
  await laptop.page.evaluate(async () => {
    state.money.push({ id: 'm_sync_laptop', type: 'expense', title: 'Ноутбук в ремонт', amount: 1234567.89, date: todayKey(), category: 'Техника' });
    await saveCriticalV499('money-add');
  });
  await settled(laptop.page);

  await exchange(home, laptop);
  assert.deepEqual(await elements(laptop), await elements(home), 'converged');
  const merged = await home.page.evaluate((id) => state.habits.find((h) => h.id === id), task.id);
  assert.equal(merged.title, 'Зарядка утром ☀');
  assert.ok(merged.disabledFrom || merged.active === false, 'switched off: ' + JSON.stringify(merged));
  assert.ok(await home.page.evaluate(() => state.money.some((m) => m.id === 'm_sync_laptop' && m.amount === 1234567.89)));
});

test('a deletion on one computer after an edit on the other wins by clock; the edit is kept in the pinned backup', async () => {
  const task = await home.page.evaluate(() => activeHabitsOn(todayKey())[1]);
  const backupsBefore = (await pinnedSyncBackups(laptop.page)).length;
  await openTasksPage(laptop.page);
  const titleField = `#tasksV40List .task-row[data-id="${task.id}"] .task-title-input`;
  await published(laptop, async () => {
    await laptop.page.fill(titleField, 'Бег по набережной');
    await laptop.page.press(titleField, 'Enter');
  });
  await openTasksPage(home.page);
  await published(home, async () => {
    await home.page.click(`#tasksV40List .task-row[data-id="${task.id}"] .task-delete`);
    await home.page.click('#modalSubmit');
  });

  await exchange(home, laptop);
  assert.equal(await laptop.page.evaluate((id) => state.habits.some((h) => h.id === id), task.id), false, 'the newer deletion won');
  assert.deepEqual(await elements(laptop), await elements(home));
  const kept = await pinnedSyncBackups(laptop.page);
  assert.ok(kept.length > backupsBefore, 'a pinned backup was taken before the merge that lost the edit');
  const bodies = await Promise.all(kept.map((b) => backupBody(laptop.page, b)));
  assert.ok(bodies.some((b) => b.includes('Бег по набережной')), 'the losing edit is in a pinned backup');
});

test('a computer whose clock is a day behind drops no tick of the other; the tick shows once its day comes', async () => {
  const title = await home.page.evaluate(() => activeHabitsOn(todayKey()).find((h) => !isDone(todayKey(), h.id)).title);
  const id = (await taskByTitle(home, title)).id;
  const today = await home.page.evaluate(() => todayKey());
  await tickOnToday(home, title);

  const now = await laptop.page.evaluate(() => Date.now());
  await laptop.page.clock.setFixedTime(now - DAY_MS);
  await laptop.page.reload();
  await laptop.page.waitForFunction(() => window.state && !document.querySelector('#app.loading'), null, { timeout: 30000 });
  await exchange(home, laptop);
  assert.equal(await laptop.page.evaluate(([d, i]) => !!(state.checks[d] || {})[i], [today, id]), false, 'a day ahead of the laptop: not shown yet');
  assert.equal(await home.page.evaluate(([d, i]) => !!(state.checks[d] || {})[i], [today, id]), true, 'and not deleted on the first computer');

  // The laptop's day arrives.
  await laptop.page.clock.setFixedTime(now + 60000);
  await laptop.page.reload();
  await laptop.page.waitForFunction(() => window.state && !document.querySelector('#app.loading'), null, { timeout: 30000 });
  await exchange(home, laptop);
  assert.equal(await laptop.page.evaluate(([d, i]) => !!(state.checks[d] || {})[i], [today, id]), true, 'the tick came back with its day');
  assert.deepEqual(await elements(laptop), await elements(home));
});

test('every task deleted on one computer: the other saves the emptied list after a pinned copy of what it removes', async () => {
  await openTasksPage(laptop.page);
  const rows = '#tasksV40List .task-row';
  for (let left = await laptop.page.$$eval(rows, (r) => r.length); left > 0; left--) {
    await laptop.page.click(`${rows} .task-delete`);
    if (await laptop.page.$('#modal[open] #modalSubmit')) await laptop.page.click('#modal[open] #modalSubmit');
    await laptop.page.waitForFunction(([s, n]) => document.querySelectorAll(s).length < n, [rows, left], { timeout: 5000 });
  }
  await settled(laptop.page);
  const before = (await pinnedSyncBackups(home.page)).length;
  await exchange(home, laptop);
  assert.equal(await home.page.evaluate(() => state.habits.length), 0);
  assert.equal((await hostState(home.page)).habits.length, 0, 'the first computer\'s host took the emptied list');
  const kept = await pinnedSyncBackups(home.page);
  assert.ok(kept.length > before, 'a pinned copy before it');
  const bodies = await Promise.all(kept.map((b) => backupBody(home.page, b)));
  assert.ok(bodies.some((b) => b.includes('Зарядка утром ☀')), 'the tasks are in a pinned copy');
});
