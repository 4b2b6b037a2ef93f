// Two computers in their real windows, each on its own Syncthing instance (loopback only, see
// lib/syncthing.mjs): a tick on A's Today is on B's within 30 s of B's rounds; with both instances
// cut off from each other, a task is made on A and ticks and an expense are entered on B, and
// once they are back both converge with nothing lost.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSyncthing, syncthingVersion } from './lib/syncthing.mjs';
import { begin, elements, openComputer, published, setUp, syncUntil, tickOnToday, tickedToday as ticked, todayRow as row } from './lib/sync-pages.mjs';

if (!await syncthingVersion()) throw new Error('Syncthing is not installed: run scripts/setup.sh sync');

const apps = [];
let sync = null;
after(async () => {
  for (const app of apps) await app.cleanup().catch(() => {});
  if (sync) await sync.stop();
});

// A task from the tasks page's own form.
async function addTask(app, title) {
  await app.page.click('#btnTasksSettings');
  await app.page.click('.settings-nav-v129 [data-settings-open="tasks"]');
  await app.page.fill('#pageNewTaskTitle', title);
  await app.page.click('#pageAddTaskRow');
  await app.page.waitForSelector(`#tasksV40List .task-title-input[value="${title}"]`);
}
const converged = async (a, b) => {
  const [x, y] = [new Map(await elements(a)), new Map(await elements(b))];
  const differ = [...new Set([...x.keys(), ...y.keys()])].filter((k) => x.get(k) !== y.get(k));
  return differ.length === 0;
};

test('through Syncthing: a tick reaches the other computer within 30 s; offline edits on both converge', async () => {
  sync = await startSyncthing({ count: 2 });
  const [a, b] = await Promise.all([openComputer(apps), openComputer(apps)]);

  // A: three tasks, then sync set up alone in its folder.
  for (const title of ['Зарядка', 'Чтение 📚', 'Вода']) await addTask(a, title);
  assert.deepEqual(await setUp(a, 'Дом', sync.folderPath(0)), { devices: 0, needsChoice: false });
  assert.equal((await begin(a, null)).ok, true);
  // B joins empty once A's file has come through.
  const idOfA = await a.page.evaluate(() => quorvelSync.snapshot().deviceId);
  await sync.waitForFile(1, `Quorvel/${idOfA}.qvsync`);
  assert.deepEqual(await setUp(b, 'Ноутбук', sync.folderPath(1)), { devices: 1, needsChoice: false });
  assert.equal((await begin(b, null)).ok, true);
  // B's normalisation may fill in members A's document leaves out (a default "" for no
  // switch-off): B's save stamps them and they come back to A with B's next publish.
  await syncUntil(a, () => converged(a, b), 'B took A\'s tracker', 60000);

  // A tick on A's Today reaches B.
  await tickOnToday(a, 'Зарядка');
  const took = await syncUntil(b, () => ticked(b, 'Зарядка'), 'the tick on B');
  console.log(`tick from A on B after ${took} ms`);
  await b.page.click('#nav [data-view="today"]');
  await b.page.waitForSelector(row('Зарядка') + '.done');

  // Offline: each edits on its own.
  await sync.pause();
  await addTask(a, 'Бег по парку');
  await tickOnToday(b, 'Вода');
  await published(b, () => b.page.evaluate(async () => {
    state.money.push({ id: 'm_offline', type: 'expense', title: 'Велосипед', amount: 1250000.5, date: todayKey(), category: 'Спорт' });
    await saveCriticalV499('money-add');
  }));
  await syncUntil(a, async () => true, 'a round on A while offline');
  assert.equal(await ticked(a, 'Вода'), false, 'nothing crossed while offline');

  await sync.resume();
  await syncUntil(b, () => b.page.evaluate(() => state.habits.some((h) => h.title === 'Бег по парку')), 'A\'s new task on B', 60000);
  await syncUntil(a, () => converged(a, b), 'both the same', 60000);
  assert.equal(await ticked(a, 'Вода'), true);
  assert.equal(await ticked(a, 'Зарядка'), true);
  assert.ok(await a.page.evaluate(() => state.money.some((m) => m.id === 'm_offline' && m.amount === 1250000.5)));
  assert.deepEqual(sync.conflictCopies(), [], 'Syncthing saw no conflict');
});
