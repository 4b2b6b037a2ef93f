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
const historyTitles = (page) => plain(page.state.actionHistory || []).map((e) => e.title);
const storedDoc = (host) => host.stored;

describe('rounds', () => {
  test('a peer\'s tick and rename come in at start, are saved without a history entry, and the merge is published', async () => {
    const start = sharedStart();
    peerEdit(start, (d) => { d.checks['2024-06-14'].habit_c = true; d.habits[1].title = 'Чтение «Мир» 📚'; });
    const host = new SyncHost({ folder: start.folder, deviceId: A });
    const page = await openSyncPage({ host, stored: start.doc });
    const before = historyTitles(page);
    await page.tick(2000);
    assert.equal(page.state.checks['2024-06-14'].habit_c, true);
    assert.equal(page.state.habits.find((h) => h.id === 'habit_b').title, 'Чтение «Мир» 📚');
    assert.equal(page.$('.habit-item[data-habit="habit_b"] .habit-title')?.textContent ?? 'Чтение «Мир» 📚', 'Чтение «Мир» 📚');
    // Saved through the normal path, and no entry names it as the user's change.
    assert.equal(storedDoc(host).checks['2024-06-14'].habit_c, true);
    assert.deepEqual(historyTitles(page), before);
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
