// The running half of sync (static/sync.js with static/sync-worker.js) against a fake host and a
// shared folder: stamping at confirmed saves, rounds that merge a peer's edits and save them
// without a history entry, peers not merged twice, the pinned backup before the day's first
// changing merge, the pause on a stale save, joining a folder, a clock a day behind, a renewed
// device id and failing peers.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import vm from 'node:vm';
import { smallDocument, plain, settle } from './helpers/harness.mjs';
import { servedText } from './helpers/served.mjs';
import { SharedFolder, SyncHost, openSyncPage, snapshotOf, syncNow, sync } from './helpers/sync-run.mjs';

vm.runInThisContext(servedText('static/sync-merge.js'));
const S = globalThis.quorvelSyncMerge;

const A = 'a'.repeat(32), B = 'b'.repeat(32), C = 'c'.repeat(32);
const HOUR = 3600000;
// The page's clock starts at local noon of 15 June 2024; the shared start was a day earlier.
const T0 = new Date(2024, 5, 14, 12, 0, 0).getTime();

// Both devices begin from one document that A stamped when sync was set up and B took.
function sharedStart(doc = smallDocument()) {
  const meta = S.stamp(null, null, doc, { deviceId: A, now: T0, userReason: true, today: '2024-06-14' });
  const folder = new SharedFolder();
  folder.write(A, 'Ноутбук', { format: 1, document: doc, meta });
  return { doc, meta, folder };
}
// B's edit of the shared document, published to the folder at `at`.
function peerEdit(start, edit, { id = B, name = 'Дом', at = T0 + HOUR, prev = null } = {}) {
  const before = prev ? prev.document : start.doc, beforeMeta = prev ? prev.meta : start.meta;
  const doc = JSON.parse(JSON.stringify(before));
  edit(doc);
  const meta = S.stamp(beforeMeta, before, doc, { deviceId: id, now: at, userReason: true, today: '2024-06-15' });
  start.folder.write(id, name, { format: 1, document: doc, meta });
  return { document: doc, meta };
}
// The next day, as after a night asleep: timers carry on from the new time, none catches up.
function nextDay(page) {
  page.clock.current += 24 * HOUR;
  for (const t of page.clock.timers.values()) t.at += 24 * HOUR;
}
const historyTitles = (page) => plain(page.state.actionHistory || []).map((e) => e.title);
const storedDoc = (host) => host.stored;

describe('rounds', () => {
  test('a peer\'s tick and rename come in with a round, are saved without a history entry, and the merge is published', async () => {
    const start = sharedStart();
    const host = new SyncHost({ folder: start.folder, deviceId: A });
    const page = await openSyncPage({ host, stored: start.doc });
    // The user's own tick first: its entry and undo point are there before the merge.
    page.click('.habit-item[data-habit="habit_b"] .check');
    await page.tick(2000);
    const before = historyTitles(page);
    assert.equal(before.length, 1);
    peerEdit(start, (d) => { d.checks['2024-06-14'].habit_c = true; d.habits[1].title = 'Чтение «Мир» 📚'; });
    await settle(page, page.window.quorvelSync.syncNow());
    assert.equal(page.state.checks['2024-06-14'].habit_c, true);
    assert.equal(page.state.habits.find((h) => h.id === 'habit_b').title, 'Чтение «Мир» 📚');
    assert.equal(page.$('.habit-item[data-habit="habit_b"] .habit-title')?.textContent ?? 'Чтение «Мир» 📚', 'Чтение «Мир» 📚');
    // Saved through the normal path, and no entry names it as the user's change.
    assert.equal(storedDoc(host).checks['2024-06-14'].habit_c, true);
    assert.deepEqual(historyTitles(page), before);
    // Only the merge's save tells the host it is a merge's (which may remove much at once).
    const intents = host.statePosts().map((r) => r.headers['X-Quorvel-Intent'] || '');
    assert.equal(intents.at(-1), 'sync-merge');
    assert.ok(intents.slice(0, -1).length > 0 && intents.slice(0, -1).every((i) => i === ''), JSON.stringify(intents));
    // Undo cannot step back over the merge: its snapshot would drop what the merge brought.
    assert.equal(page.eval('undoPointsCopy().length'), 0);
    const shot = snapshotOf(page);
    assert.equal(shot.phase, 'idle');
    assert.equal(shot.lastPeerName, 'Дом');
    assert.equal(shot.last.ok, true);
    // A's file now carries the merge, with B's clock on B's tick (not restamped as A's edit).
    const mine = host.published();
    assert.equal(mine.document.checks['2024-06-14'].habit_c, true);
    const versions = S.versionsOf(mine.document, mine.meta).versions;
    assert.equal(versions.get('check/2024-06-14/habit_c').c[2], B);
    assert.equal(versions.get('habit/habit_b/title').c[2], B);
    assert.equal(mine.known[B], 1);
    page.close();
  });

  test('a peer whose sequence did not grow is not merged again, and a round with nothing new publishes nothing', async () => {
    const start = sharedStart();
    peerEdit(start, (d) => { d.checks['2024-06-14'].habit_c = true; });
    const host = new SyncHost({ folder: start.folder, deviceId: A });
    const page = await openSyncPage({ host, stored: start.doc });
    await page.tick(2000);
    const posts = host.statePosts().length, publishes = host.syncCalls('publish').length;
    const result = await syncNow(page);
    assert.deepEqual(plain(result), { ok: true, changed: false, code: '', error: '' });
    assert.deepEqual(JSON.parse(host.syncCalls('read').at(-1).body).known, { [B]: 1 });
    assert.equal(host.statePosts().length, posts, 'no save');
    assert.equal(host.syncCalls('publish').length, publishes, 'no publish');
    page.close();
  });

  test('a tick made while a merge is under way is kept; the merge is made again after it', async () => {
    const start = sharedStart();
    const host = new SyncHost({ folder: start.folder, deviceId: A });
    const page = await openSyncPage({ host, stored: start.doc });
    await page.tick(3000);
    peerEdit(start, (d) => { d.checks['2024-06-14'].habit_c = true; });
    page.workers.hold.add('merge');
    const round = sync(page).syncNow();
    for (let i = 0; i < 100 && !page.workers.held.length; i++) await page.tick(10);
    assert.equal(page.workers.held.length, 1, 'the merge is under way');
    page.click('.habit-item[data-habit="habit_b"] .check');
    page.workers.hold.clear();
    page.workers.release();
    await settle(page, round);
    await page.tick(8000);
    assert.equal(page.state.checks['2024-06-15'].habit_b, true, 'the user\'s tick');
    assert.equal(page.state.checks['2024-06-14'].habit_c, true, 'the peer\'s tick, merged after');
    assert.equal(host.stored.checks['2024-06-15'].habit_b, true);
    assert.equal(host.stored.checks['2024-06-14'].habit_c, true);
    page.close();
  });

  test('rounds run 3 s after a confirmed save, on focus and every two minutes', async () => {
    const start = sharedStart();
    const host = new SyncHost({ folder: start.folder, deviceId: A });
    const page = await openSyncPage({ host, stored: start.doc });
    await page.tick(3000);
    const reads = () => host.syncCalls('read').length;
    let n = reads();
    page.click('.habit-item[data-habit="habit_b"] .check');
    await page.tick(2500);
    assert.equal(reads(), n, 'not before 3 s');
    await page.tick(1500);
    assert.equal(reads(), n + 1);
    n = reads();
    page.window.dispatchEvent(new page.window.Event('focus'));
    await page.tick(100);
    assert.equal(reads(), n + 1);
    n = reads();
    await page.tick(120000);
    assert.ok(reads() >= n + 1);
    page.close();
  });
});

describe('stamping at confirmed saves', () => {
  // Each removal reaches the saved document through a save of its own reason; only the user's
  // makes a tombstone that wins over the other computers' copies.
  const CASES = [
    { name: 'untick through Today\'s checkbox', run: (page) => page.click('.habit-item[data-habit="habit_a"] .check'), tombstone: true },
    { name: 'removed by the periodic save ("persist")', run: (page) => { delete page.state.checks['2024-06-15'].habit_a; page.window.persistState(); }, tombstone: false },
    { name: 'removed in a save of the start ("startup-sync")', run: (page) => { delete page.state.checks['2024-06-15'].habit_a; page.window.saveCheckpointV496('startup-sync'); }, tombstone: false }
  ];
  for (const c of CASES) {
    test(`${c.name}: ${c.tombstone ? 'a tombstone is published' : 'no tombstone'}`, async () => {
      const start = sharedStart();
      const host = new SyncHost({ folder: start.folder, deviceId: A });
      const page = await openSyncPage({ host, stored: start.doc });
      await page.tick(3000);
      const publishes = host.syncCalls('publish').length;
      c.run(page);
      await page.tick(2000);
      assert.equal(storedDoc(host).checks['2024-06-15']?.habit_a, undefined, 'the removal was saved');
      // A later tick of the user's publishes the file whatever the removal's save did.
      page.click('.habit-item[data-habit="habit_c"] .check');
      await page.tick(2000);
      assert.equal(host.syncCalls('publish').length, publishes + (c.tombstone ? 2 : 1));
      const mine = host.published();
      assert.equal(mine.document.checks['2024-06-15'].habit_c, true);
      const v = S.versionsOf(mine.document, mine.meta).versions.get('check/2024-06-15/habit_a');
      if (c.tombstone) {
        assert.equal(v.t, null);
        assert.equal(v.c[2], A);
        assert.ok(v.c[0] > T0);
      } else {
        assert.equal(v, undefined);
      }
      page.close();
    });
  }

  test('an edit saved before the last quit is stamped against the last published payload at start', async () => {
    const start = sharedStart();
    const edited = JSON.parse(JSON.stringify(start.doc));
    edited.habits[2].title = 'Растяжка 🧘 вечером';
    const host = new SyncHost({ folder: start.folder, deviceId: A });
    const page = await openSyncPage({ host, stored: edited });
    await page.tick(2000);
    const mine = host.published();
    assert.equal(mine.document.habits[2].title, 'Растяжка 🧘 вечером');
    const v = S.versionsOf(mine.document, mine.meta).versions.get('habit/habit_c/title');
    assert.equal(v.c[2], A);
    assert.ok(v.c[0] > T0, 'a clock of its own, newer than the shared start');
    page.close();
  });
});

describe('safety', () => {
  test('the day\'s first merge that changes anything is preceded by one pinned backup "Перед синхронизацией"; the next day by another', async () => {
    const start = sharedStart();
    let b = peerEdit(start, (d) => { d.checks['2024-06-14'].habit_c = true; });
    const host = new SyncHost({ folder: start.folder, deviceId: A });
    const page = await openSyncPage({ host, stored: start.doc });
    await page.tick(2000);
    const pinnedCopies = () => host.backups.filter((x) => x.name === 'Перед синхронизацией' && x.pinned);
    assert.equal(pinnedCopies().length, 1);
    const copy = JSON.parse(pinnedCopies()[0].body);
    assert.equal(copy.checks['2024-06-14'].habit_c, undefined, 'the document as it was before the merge');
    assert.equal(copy.habits.length, 3);

    b = peerEdit(start, (d) => { d.checks['2024-06-15'].habit_b = true; }, { at: T0 + 2 * HOUR, prev: b });
    assert.equal((await syncNow(page)).changed, true);
    assert.equal(page.state.checks['2024-06-15'].habit_b, true);
    assert.equal(pinnedCopies().length, 1, 'one a day');

    nextDay(page);
    peerEdit(start, (d) => { d.checks['2024-06-15'].habit_c = true; }, { at: T0 + 25 * HOUR, prev: b });
    assert.equal((await syncNow(page)).changed, true);
    assert.equal(pinnedCopies().length, 2);
    page.close();
  });

  test('a merge in which this computer\'s own edit loses a conflict takes a pinned copy, though the day\'s copy was taken', async () => {
    const start = sharedStart();
    const b = peerEdit(start, (d) => { d.checks['2024-06-14'].habit_c = true; });
    const host = new SyncHost({ folder: start.folder, deviceId: A });
    const page = await openSyncPage({ host, stored: start.doc });
    await page.tick(2000);
    const pinnedCopies = () => host.backups.filter((x) => x.name === 'Перед синхронизацией' && x.pinned);
    assert.equal(pinnedCopies().length, 1, 'the day\'s copy');
      // A renames the task; B, not having seen it, renames it later: B's wins, A's is the loser.
    await settle(page, page.eval(`(() => { habitById('habit_b').title = 'Чтение 📖'; return saveCriticalV499('task-edit'); })()`));
    await page.tick(500);
    peerEdit(start, (d) => { d.habits[1].title = 'Чтение «Война и мир»'; }, { at: T0 + 30 * HOUR, prev: b });
    assert.equal((await syncNow(page)).changed, true);
    assert.equal(page.state.habits.find((h) => h.id === 'habit_b').title, 'Чтение «Война и мир»');
    assert.equal(pinnedCopies().length, 2);
    assert.deepEqual(pinnedCopies().map((c) => JSON.parse(c.body).habits.find((h) => h.id === 'habit_b').title).sort(), ['Чтение', 'Чтение 📖'], 'the losing edit is kept');
    // A plain update later the same day (B's next edit, A changed nothing) takes no copy.
    peerEdit(start, (d) => { d.checks['2024-06-15'].habit_c = true; }, { at: T0 + 31 * HOUR, prev: b });
    await syncNow(page);
    assert.equal(pinnedCopies().length, 2);
    page.close();
  });

  test('"Удалить все данные" while sync is on says so, and its empty tracker is published as this computer\'s change', async () => {
    const start = sharedStart();
    const host = new SyncHost({ folder: start.folder, deviceId: A });
    const page = await openSyncPage({ host, stored: start.doc });
    await page.tick(2000);
    page.eval(`openQuorvelSettingsGroupV129('data')`);
    await page.tick(100);
    page.click('[data-settings-action="delete-all"]');
    await page.tick(100);
    assert.match(page.$('#modalBody').textContent, /Синхронизация включена: данные удалятся и на других компьютерах/);
    page.click('#modalSubmit');
    await page.tick(3000);
    const mine = host.published();
    assert.deepEqual(mine.document.habits, []);
    const versions = S.versionsOf(mine.document, mine.meta).versions;
    for (const id of ['habit_a', 'habit_b', 'habit_c']) {
      const gone = versions.get('habit/' + id);
      assert.ok(gone && gone.t === null && gone.c[2] === A, id + ' deleted by this computer');
    }
    page.close();
  });

  test('a save the host refuses as stale pauses sync; rounds stop until the user asks for one', async () => {
    const start = sharedStart();
    const host = new SyncHost({ folder: start.folder, deviceId: A });
    const page = await openSyncPage({ host, stored: start.doc });
    await page.tick(2000);
    // Another writer stored a newer copy meanwhile.
    const newer = { ...host.stored, saveRevision: Date.now() + 10 * 24 * HOUR, revision: Date.now() + 10 * 24 * HOUR, __qvActionRevision: Date.now() + 10 * 24 * HOUR };
    host.storedText = JSON.stringify(newer);
    peerEdit(start, (d) => { d.checks['2024-06-14'].habit_c = true; });
    const result = await syncNow(page);
    assert.equal(result.code, 'stale-save');
    const shot = snapshotOf(page);
    assert.equal(shot.phase, 'paused');
    assert.equal(shot.last.code, 'stale-save');
    const reads = host.syncCalls('read').length, publishes = host.syncCalls('publish').length;
    page.click('.habit-item[data-habit="habit_b"] .check');
    await page.tick(5 * 60000);
    assert.equal(host.syncCalls('read').length, reads, 'no round while paused');
    assert.equal(host.syncCalls('publish').length, publishes);
    page.close();
  });

  test('a page that began from the default document because nothing could be read never syncs', async () => {
    const start = sharedStart();
    peerEdit(start, (d) => { d.checks['2024-06-14'].habit_c = true; });
    const host = new SyncHost({ folder: start.folder, deviceId: A });
    const page = await openSyncPage({ host, stored: null, boot: null });
    await page.tick(2000);
    assert.equal(host.syncCalls('read').length + host.syncCalls('publish').length, 0);
    const shot = snapshotOf(page);
    assert.equal(shot.phase, 'error');
    assert.equal(shot.last.code, 'unreadable-state');
    assert.equal((await syncNow(page)).code, 'unreadable-state');
    page.close();
  });
});

describe('peers', () => {
  test('a failing peer is listed with its name and skipped; the others still merge', async () => {
    const start = sharedStart();
    peerEdit(start, (d) => { d.checks['2024-06-14'].habit_c = true; });
    peerEdit(start, (d) => { d.habits[0].title = 'Чужое'; }, { id: C, name: 'Работа' });
    start.folder.failures = [{ deviceId: C, code: 'wrong-passphrase', error: 'the passphrase differs' }];
    const host = new SyncHost({ folder: start.folder, deviceId: A });
    const page = await openSyncPage({ host, stored: start.doc });
    await page.tick(2000);
    assert.equal(page.state.checks['2024-06-14'].habit_c, true);
    assert.equal(page.state.habits[0].title, 'Зарядка');
    const shot = snapshotOf(page);
    assert.deepEqual(shot.failures, [{ deviceId: C, name: 'Работа', code: 'wrong-passphrase', error: 'the passphrase differs' }]);
    assert.equal(shot.last.code, 'wrong-passphrase');
    assert.equal(shot.last.peerName, 'Работа');
    assert.equal(shot.lastPeerName, 'Дом');
    page.close();
  });

  test('a clock a day behind holds a peer\'s tick of its tomorrow and shows it when the day arrives', async () => {
    const start = sharedStart();
    // B's calendar is a day ahead: it ticks "today" = 16 June.
    peerEdit(start, (d) => { d.checks['2024-06-16'] = { habit_a: true }; }, { at: T0 + 25 * HOUR });
    const host = new SyncHost({ folder: start.folder, deviceId: A });
    const page = await openSyncPage({ host, stored: start.doc });
    await page.tick(2000);
    assert.equal(page.state.checks['2024-06-16']?.habit_a, undefined, 'not shown ahead of this calendar');
    // An edit of A's own, saved and published meanwhile, drops nothing of it.
    page.click('.habit-item[data-habit="habit_b"] .check');
    await page.tick(2000);
    const held = S.versionsOf(host.published().document, host.published().meta).versions.get('check/2024-06-16/habit_a');
    assert.equal(held.t, 'true');
    assert.equal(held.c[2], B);
    nextDay(page);
    await syncNow(page);
    assert.equal(page.state.checks['2024-06-16'].habit_a, true);
    assert.equal(host.stored.checks['2024-06-16'].habit_a, true);
    page.close();
  });

  test('a device id the host renewed is adopted: later edits are stamped and published under it', async () => {
    const start = sharedStart();
    const host = new SyncHost({ folder: start.folder, deviceId: A });
    const page = await openSyncPage({ host, stored: start.doc });
    await page.tick(2000);
    host.renewTo = C;
    await syncNow(page);
    assert.equal(snapshotOf(page).deviceId, C);
    page.click('.habit-item[data-habit="habit_c"] .check');
    await page.tick(2000);
    const file = start.folder.file(C).payload;
    const v = S.versionsOf(file.document, file.meta).versions.get('check/2024-06-15/habit_c');
    assert.equal(v.c[2], C);
    // The old id's history stays a device of its own, read as a peer.
    assert.ok(start.folder.file(A));
    page.close();
  });
});

describe('joining a folder', () => {
  // This computer's own tracker, made before sync, and the folder's, both with user-like data.
  function ownTracker() {
    return smallDocument({
      habits: [
        { id: 'habit_mir', title: 'Мир', category: 'Вечер', weight: 3, color: 'sun', startDate: '2024-06-01', createdAt: '2024-06-01T08:00:00.000Z', active: true },
        { id: 'habit_a', title: 'Зарядка утром', category: 'Утро', weight: 5, color: 'forest', startDate: '2024-06-01', createdAt: '2024-06-01T08:00:00.000Z', active: true }
      ],
      checks: { '2024-06-14': { habit_mir: true } },
      money: [{ id: 'money_own', title: 'Ремонт 🛠', type: 'Расход', amount: 1234567.89, category: 'Дом', due: '2024-06-14', note: '', status: 'completed' }]
    });
  }
  function folderWithB() {
    const start = sharedStart();
    start.folder.files.clear();
    const doc = smallDocument({ checks: { '2024-06-13': { habit_b: true } } });
    const meta = S.stamp(null, null, doc, { deviceId: B, now: T0, userReason: true, today: '2024-06-14' });
    start.folder.write(B, 'Дом', { format: 1, document: doc, meta });
    return start.folder;
  }
  async function joined(choice) {
    const folder = folderWithB();
    const host = new SyncHost({ folder, deviceId: A, configured: false });
    const page = await openSyncPage({ host, stored: ownTracker() });
    await page.tick(2000);
    assert.equal(snapshotOf(page).phase, 'off');
    const answer = await settle(page, sync(page).configure({ folder: '/home/user/Sync', passphrase: 'корова молоко 2024', deviceName: 'Ноутбук' }));
    assert.equal(sync(page).needsJoinChoice(answer), true);
    const result = await settle(page, sync(page).begin(choice));
    await page.tick(2000);
    return { page, host, folder, result };
  }

  test('"take the data from the folder": this tracker goes to a pinned backup whole, then the folder\'s replaces it', async () => {
    const { page, host, folder, result } = await joined('folder');
    assert.equal(result.ok, true);
    const copy = host.backups.find((x) => x.name === 'Перед синхронизацией' && x.pinned);
    assert.ok(copy, 'the pinned backup');
    const kept = JSON.parse(copy.body);
    assert.deepEqual(kept.habits.map((h) => h.title), ['Мир', 'Зарядка утром']);
    assert.equal(kept.money[0].amount, 1234567.89);
    assert.deepEqual(plain(page.state.habits.map((h) => h.title)), ['Зарядка', 'Чтение', 'Растяжка']);
    assert.equal(page.state.checks['2024-06-13'].habit_b, true);
    assert.deepEqual(plain(page.state.money), []);
    assert.deepEqual(plain(host.stored.habits.map((h) => h.title)), ['Зарядка', 'Чтение', 'Растяжка']);
    assert.deepEqual(plain(folder.file(A).payload.document.habits.map((h) => h.title)), ['Зарядка', 'Чтение', 'Растяжка']);
    page.close();
  });

  test('"merge mine in": both trackers\' tasks, ticks and money survive, this computer\'s newer version of a shared task wins', async () => {
    const { page, host, folder, result } = await joined('merge');
    assert.equal(result.ok, true);
    const titles = plain(page.state.habits.map((h) => h.title)).sort();
    assert.deepEqual(titles, ['Зарядка утром', 'Мир', 'Растяжка', 'Чтение'].sort());
    assert.equal(page.state.checks['2024-06-14'].habit_mir, true);
    assert.equal(page.state.checks['2024-06-13'].habit_b, true);
    assert.equal(page.state.money[0].amount, 1234567.89);
    assert.deepEqual(plain(host.stored.habits.map((h) => h.title)).sort(), titles);
    const published = folder.file(A).payload.document;
    assert.deepEqual(published.habits.map((h) => h.title).sort(), titles);
    page.close();
  });
});
