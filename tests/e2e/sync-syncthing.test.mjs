// Sync through a folder that a real sync engine keeps: two Syncthing instances on loopback
// (lib/syncthing.mjs), two Quorvel hosts with data folders of their own, each host on its own
// instance's copy of the folder. The hosts are driven through /api/sync as the page drives them,
// and the payloads are the page's: a document and the merge metadata made by the merge engine the
// host serves (static/sync-merge.js), so what one computer publishes is merged on the other.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, watch } from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { setTimeout as sleep } from 'node:timers/promises';
import { request, startHost } from './lib/host.mjs';
import { startSyncthing, syncthingVersion } from './lib/syncthing.mjs';
import { syncAction, syncOK } from './lib/sync-pages.mjs';

const PASSPHRASE = 'Синий кит 🐋 плывёт домой';
const deviceFileName = /^[0-9a-f]{32}\.qvsync$/;
const DAY = 86400000;

// Syncthing comes with `make test-e2e` (scripts/setup.sh sync): a run without it fails, never skips.
if (!await syncthingVersion()) throw new Error('Syncthing is not installed: run scripts/setup.sh sync');

const dayKey = (time) => {
  const date = new Date(time);
  return `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')}`;
};
const copy = (value) => JSON.parse(JSON.stringify(value));


// The merge engine exactly as the host serves it to the page.
async function engineOf(host) {
  const { cookie } = await host.credentials();
  const answer = await request(`${host.baseURL}/static/sync-merge.js`, { headers: { Cookie: cookie } });
  assert.equal(answer.status, 200, 'the host serves the merge engine');
  const context = vm.createContext({});
  vm.runInContext(await answer.text(), context);
  return context.quorvelSyncMerge;
}

// A tracker of a few months: tasks in both languages, Russian names that are dictionary words, a
// tick, a seven-digit amount with kopecks.
function trackerDocument(now) {
  const today = dayKey(now);
  const start = dayKey(now - 90 * DAY);
  const created = new Date(now - 90 * DAY).toISOString();
  const task = (id, title, category, color) => ({
    id, title, category, weight: 3, color, startDate: start, createdAt: created, active: true, disabledFrom: '', disabledPeriods: [],
  });
  return {
    version: 188, createdAt: created, updatedAt: new Date(now).toISOString(), currentMonth: today.slice(0, 7),
    settings: { startDate: start, firstLaunchDate: start, groupOrder: ['Утро', 'Evening'] },
    habits: [task('habit_mir', 'Мир', 'Утро', 'forest'), task('habit_luk', 'Лук 🧅', 'Утро', 'sun'), task('habit_read', 'Read 20 pages 📚', 'Evening', 'lagoon')],
    checks: { [dayKey(now - DAY)]: { habit_mir: true, habit_read: true } },
    goals: [],
    money: [{ id: 'money_pay', title: 'Премия', type: 'Доход', amount: 1234567.89, category: 'Работа', due: today, note: 'за год 💼', status: 'completed' }],
    extraTodos: {}, notes: [], actionHistory: [],
  };
}

// A fresh data folder's document: it has never been stamped, so none of it wins over anything.
function freshDocument(now) {
  const today = dayKey(now);
  return {
    version: 188, createdAt: new Date(now).toISOString(), updatedAt: new Date(now).toISOString(), currentMonth: today.slice(0, 7),
    settings: { startDate: today, firstLaunchDate: today, groupOrder: [] },
    checks: {}, habits: [], goals: [], money: [], extraTodos: {}, notes: [],
  };
}

// One computer's side of the page's work: its document and merge metadata, a save stamping the
// change as the save queue does, and a merge of what the host read from the folder. `own` stamps
// the whole document at once, as joining with "merge mine in" does; without it the document is a
// fresh one that was never stamped.
function replica(engine, deviceId, document, { own = false, now = Date.now() } = {}) {
  const side = { deviceId, document: copy(document), meta: null, merged: {} };
  if (own) side.meta = copy(engine.stamp(null, null, side.document, { deviceId, now, userReason: true, today: dayKey(now) }));
  side.save = (edit, now = Date.now()) => {
    const next = copy(side.document);
    edit(next);
    side.meta = copy(engine.stamp(side.meta, side.document, next, { deviceId, now, userReason: true, today: dayKey(now) }));
    side.document = next;
  };
  side.payload = () => ({ format: 1, document: side.document, meta: side.meta });
  side.mergeIn = (peers, now = Date.now()) => {
    const result = engine.merge({ document: side.document, meta: side.meta }, peers.map((peer) => copy(peer.payload)), { today: dayKey(now) });
    side.document = copy(result.document);
    side.meta = copy(result.meta);
    for (const peer of peers) side.merged[peer.deviceId] = peer.sequence;
    return result;
  };
  return side;
}

// Reads on `host` until `found(answer)` holds; every read on the way must fail on nothing.
async function readUntil(host, known, found, what, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const answer = await syncOK(host, { action: 'read', known });
    assert.deepEqual(answer.failures, [], `no read fails while ${what}`);
    if (found(answer)) return answer;
    if (Date.now() > deadline) throw new Error(`${what}: not within ${timeoutMs / 1000} s; last read ${JSON.stringify(answer.peers.map(({ payload, ...peer }) => peer))}`);
    await sleep(250);
  }
}

const fileOf = (folder, deviceId) => path.join(folder, 'Quorvel', `${deviceId}.qvsync`);

// Two Syncthing instances and two hosts; `body` gets them and everything ends afterwards.
async function withTwoComputers(body) {
  const sync = await startSyncthing();
  const hosts = [];
  try {
    const started = await Promise.allSettled([startHost(), startHost()]);
    for (const result of started) if (result.status === 'fulfilled') hosts.push(result.value);
    for (const result of started) if (result.status === 'rejected') throw result.reason;
    await body({ sync, a: hosts[0], b: hosts[1] });
  } finally {
    await Promise.all(hosts.map((host) => host.cleanup()));
    await sync.stop();
  }
}

// Computer A sets sync up first and publishes; once its file has reached B's copy of the folder, B
// joins with the same passphrase (after `beforeJoin`), merges A's data and publishes. Returns the
// engine and both replicas.
async function setUpAThenB({ sync, a, b }, { beforeJoin = async () => {} } = {}) {
  const engine = await engineOf(a);
  const now = Date.now();
  const joinedA = await syncOK(a, { action: 'configure', folder: sync.folderPath(0), passphrase: PASSPHRASE, deviceName: 'Рабочий' });
  assert.deepEqual(joinedA.devices, []);
  const sideA = replica(engine, joinedA.deviceId, trackerDocument(now), { own: true, now });
  await syncOK(a, { action: 'publish', payload: sideA.payload() });
  await sync.waitForFile(1, `Quorvel/${joinedA.deviceId}.qvsync`, { bytes: readFileSync(fileOf(sync.folderPath(0), joinedA.deviceId)) });

  await beforeJoin();
  const joinedB = await syncOK(b, { action: 'configure', folder: sync.folderPath(1), passphrase: PASSPHRASE, deviceName: 'Ноутбук' });
  assert.deepEqual(joinedB.devices.map(({ deviceId, name, sequence }) => ({ deviceId, name, sequence })),
    [{ deviceId: joinedA.deviceId, name: 'Рабочий', sequence: 1 }]);
  assert.deepEqual(joinedB.unreadable, []);
  const sideB = replica(engine, joinedB.deviceId, freshDocument(now));
  const first = await syncOK(b, { action: 'read', known: {} });
  sideB.mergeIn(first.peers);
  await syncOK(b, { action: 'publish', payload: sideB.payload() });
  return { engine, sideA, sideB };
}

test('a tick on one computer reaches the other through Syncthing; a wrong passphrase joins nothing', async () => {
  await withTwoComputers(async ({ sync, a, b }) => {
    // A typo in the passphrase on the second computer: refused, and nothing of it is kept.
    const typo = async () => {
      const answer = await syncAction(b, { action: 'configure', folder: sync.folderPath(1), passphrase: 'Синий кит 🐋 плывёт домой!', deviceName: 'Ноутбук' });
      assert.deepEqual([answer.status, answer.body.code], [422, 'wrong-passphrase']);
      assert.equal((await (await b.api('/api/sync')).json()).configured, false);
    };
    const { sideA, sideB } = await setUpAThenB({ sync, a, b }, { beforeJoin: typo });
    assert.deepEqual(sideB.document.habits.map((habit) => habit.title), ['Мир', 'Лук 🧅', 'Read 20 pages 📚']);
    assert.equal(sideB.document.money[0].amount, 1234567.89);

    // The tick on A, published as the page does after its save.
    const today = dayKey(Date.now());
    sideA.save((doc) => { doc.checks[today] = { habit_mir: true }; });
    const published = await syncOK(a, { action: 'publish', payload: sideA.payload() });
    assert.equal(published.sequence, 2);
    const arrived = await readUntil(b, sideB.merged, (answer) => answer.peers.some((peer) => peer.sequence === 2), 'the tick travels to B');
    assert.deepEqual(arrived.peers.map((peer) => [peer.deviceId, peer.name, peer.sequence]), [[sideA.deviceId, 'Рабочий', 2]]);
    sideB.mergeIn(arrived.peers);
    assert.deepEqual(sideB.document.checks[today], { habit_mir: true });
    assert.deepEqual(sideB.document.checks, sideA.document.checks, 'the older ticks came along too');
  });
});

test('both computers offline: edits on each, several saves; back online each reads the other\'s newest and both converge', async () => {
  await withTwoComputers(async ({ sync, a, b }) => {
    const { engine, sideA, sideB } = await setUpAThenB({ sync, a, b });
    const idA = sideA.deviceId;
    const idB = sideB.deviceId;
    await sync.waitForFile(0, `Quorvel/${idB}.qvsync`, { bytes: readFileSync(fileOf(sync.folderPath(1), idB)) });
    sideA.mergeIn((await syncOK(a, { action: 'read', known: {} })).peers);

    await sync.pause();
    const today = dayKey(Date.now());
    // A: renames a task and ticks; B: switches the same task off and records a purchase; each
    // publishes after every save, as the page does.
    const editsA = [
      (doc) => { doc.habits.find((h) => h.id === 'habit_luk').title = 'Лук и чеснок 🧄'; },
      (doc) => { doc.checks[today] = { ...doc.checks[today], habit_mir: true }; },
      (doc) => { doc.checks[today] = { ...doc.checks[today], habit_read: true }; },
    ];
    const editsB = [
      (doc) => { doc.habits.find((h) => h.id === 'habit_luk').disabledFrom = today; },
      (doc) => { doc.money.push({ id: 'money_car', title: 'Машина 🚗', type: 'Расход', amount: 2450000.5, category: 'Транспорт', due: today, note: '', status: 'planned' }); },
    ];
    let lastA = 0;
    let lastB = 0;
    for (const edit of editsA) {
      sideA.save(edit);
      lastA = (await syncOK(a, { action: 'publish', payload: sideA.payload() })).sequence;
    }
    for (const edit of editsB) {
      sideB.save(edit);
      lastB = (await syncOK(b, { action: 'publish', payload: sideB.payload() })).sequence;
    }
    // Offline, nothing of the other side arrives however long the watcher has had.
    await sleep(2500);
    assert.deepEqual((await syncOK(a, { action: 'read', known: sideA.merged })).peers, []);
    assert.deepEqual((await syncOK(b, { action: 'read', known: sideB.merged })).peers, []);

    await sync.resume();
    const onA = await readUntil(a, sideA.merged, (answer) => answer.peers.some((peer) => peer.deviceId === idB && peer.sequence === lastB), 'B\'s newest reaches A');
    const onB = await readUntil(b, sideB.merged, (answer) => answer.peers.some((peer) => peer.deviceId === idA && peer.sequence === lastA), 'A\'s newest reaches B');
    sideA.mergeIn(onA.peers);
    sideB.mergeIn(onB.peers);

    // Both ends hold the same data, and nothing either side did is lost.
    const elements = (doc) => JSON.stringify([...engine.elementsOf(doc)]);
    assert.equal(elements(sideA.document), elements(sideB.document));
    for (const side of [sideA, sideB]) {
      const onion = side.document.habits.find((h) => h.id === 'habit_luk');
      assert.deepEqual([onion.title, onion.disabledFrom], ['Лук и чеснок 🧄', today], 'the rename and the switch-off both survive');
      assert.deepEqual(side.document.checks[today], { habit_mir: true, habit_read: true });
      assert.deepEqual(side.document.money.map((item) => [item.title, item.amount]), [['Машина 🚗', 2450000.5], ['Премия', 1234567.89]]);
    }

    // Each computer wrote only its own file, so Syncthing never had two versions of one file.
    await sync.waitInSync();
    assert.deepEqual(sync.conflictCopies(), []);
    for (const index of [0, 1]) {
      assert.deepEqual(readdirSync(path.join(sync.folderPath(index), 'Quorvel')).sort(), [`${idA}.qvsync`, `${idB}.qvsync`].sort());
    }
  });
});

test('files in transit and temporary names never show on the other side as a device file', async () => {
  await withTwoComputers(async ({ sync, a, b }) => {
    const { sideA, sideB } = await setUpAThenB({ sync, a, b });
    const folderB = path.join(sync.folderPath(1), 'Quorvel');
    const seen = new Set();
    const watcher = watch(folderB, (event, name) => { if (name) seen.add(String(name)); });
    try {
      // A publishes again and again while B keeps reading: a bigger document (a year of notes of
      // the day), so each copy takes Syncthing a moment to move.
      const notes = Array.from({ length: 365 }, (_, day) => ({ id: `note_${day}`, text: `День ${day}: всё по плану, 1 234 567,89 ₽ 🙂 — all according to plan` }));
      let last = 0;
      const deadline = Date.now() + 40000;
      const reading = (async () => {
        const sequences = [];
        while (last < 8 || !sequences.includes(last)) {
          if (Date.now() > deadline) throw new Error(`B did not read A's last publish within 40 s: ${sequences}`);
          const answer = await syncOK(b, { action: 'read', known: sideB.merged });
          assert.deepEqual(answer.failures, [], 'B never reads a file half-way');
          for (const peer of answer.peers) {
            assert.equal(peer.deviceId, sideA.deviceId);
            assert.equal(peer.payload.document.notes.length, peer.sequence * 10, 'the payload is the one published under that sequence');
            sequences.push(peer.sequence);
          }
          await sleep(100);
        }
        return sequences;
      })();
      reading.catch(() => {});  // awaited below, after the publishing
      for (let round = 2; round <= 8; round += 1) {
        sideA.save((doc) => { doc.notes = notes.slice(0, round * 10); });
        last = (await syncOK(a, { action: 'publish', payload: sideA.payload() })).sequence;
        assert.equal(last, round);
        await sleep(400);
      }
      const sequences = await reading;
      assert.ok(sequences.every((sequence, index) => index === 0 || sequence > sequences[index - 1]), `sequences only grow: ${sequences}`);
    } finally {
      watcher.close();
    }
    // Whatever passed through B's folder was a device file of these two computers or a temporary
    // name (a leading dot: the host's own or Syncthing's), which no read takes.
    const strays = [...seen].filter((name) => !name.startsWith('.') && !(deviceFileName.test(name) && [sideA.deviceId, sideB.deviceId].includes(name.slice(0, 32))));
    assert.deepEqual(strays, []);
    assert.ok([...seen].includes(`${sideA.deviceId}.qvsync`), `B's folder saw A's file arrive: ${[...seen]}`);
    assert.deepEqual(sync.conflictCopies(), []);
  });
});

test('two computers set up at the same moment: each asks for the passphrase once, then both settle on one salt', async () => {
  await withTwoComputers(async ({ sync, a, b }) => {
    const engine = await engineOf(a);
    const now = Date.now();
    const [joinedA, joinedB] = await Promise.all([
      syncOK(a, { action: 'configure', folder: sync.folderPath(0), passphrase: PASSPHRASE, deviceName: 'Дом' }),
      syncOK(b, { action: 'configure', folder: sync.folderPath(1), passphrase: PASSPHRASE, deviceName: 'Office' }),
    ]);
    assert.deepEqual([joinedA.devices, joinedB.devices], [[], []], 'neither saw the other yet');
    const sideA = replica(engine, joinedA.deviceId, trackerDocument(now), { own: true, now });
    const sideB = replica(engine, joinedB.deviceId, freshDocument(now));
    sideB.save((doc) => { doc.habits.push({ ...trackerDocument(now).habits[0], id: 'habit_zamok', title: 'Замок' }); }, now);
    await syncOK(a, { action: 'publish', payload: sideA.payload() });
    await syncOK(b, { action: 'publish', payload: sideB.payload() });
    const fileA = fileOf(sync.folderPath(0), joinedA.deviceId);
    const fileB = fileOf(sync.folderPath(1), joinedB.deviceId);
    await sync.waitForFile(1, `Quorvel/${joinedA.deviceId}.qvsync`, { bytes: readFileSync(fileA) });
    await sync.waitForFile(0, `Quorvel/${joinedB.deviceId}.qvsync`, { bytes: readFileSync(fileB) });

    // Each file carries a salt the other computer has never derived a key for.
    const readA = await syncOK(a, { action: 'read', known: {} });
    assert.deepEqual([readA.peers, readA.failures.map((f) => [f.deviceId, f.code])], [[], [[joinedB.deviceId, 'passphrase-needed']]]);

    // The passphrase entered again in the same folder keeps each computer's id.
    const againA = await syncOK(a, { action: 'configure', folder: sync.folderPath(0), passphrase: PASSPHRASE, deviceName: 'Дом' });
    const againB = await syncOK(b, { action: 'configure', folder: sync.folderPath(1), passphrase: PASSPHRASE, deviceName: 'Office' });
    assert.deepEqual([againA.deviceId, againB.deviceId], [joinedA.deviceId, joinedB.deviceId]);
    assert.deepEqual([againA.devices.map((d) => d.name), againB.devices.map((d) => d.name)], [['Office'], ['Дом']]);

    sideA.mergeIn((await syncOK(a, { action: 'read', known: {} })).peers);
    sideB.mergeIn((await syncOK(b, { action: 'read', known: {} })).peers);
    const [publishedA, publishedB] = [await syncOK(a, { action: 'publish', payload: sideA.payload() }), await syncOK(b, { action: 'publish', payload: sideB.payload() })];
    const saltOf = (file) => readFileSync(file).subarray(12, 28).toString('hex');
    assert.equal(saltOf(fileA), saltOf(fileB), 'both publish under one salt');
    const onA = await readUntil(a, sideA.merged, (answer) => answer.peers.some((peer) => peer.sequence === publishedB.sequence), 'B\'s file under the shared salt reaches A');
    const onB = await readUntil(b, sideB.merged, (answer) => answer.peers.some((peer) => peer.sequence === publishedA.sequence), 'A\'s file under the shared salt reaches B');
    sideA.mergeIn(onA.peers);
    sideB.mergeIn(onB.peers);
    for (const side of [sideA, sideB]) {
      assert.deepEqual(side.document.habits.map((h) => h.title).sort(), ['Лук 🧅', 'Read 20 pages 📚', 'Замок', 'Мир'].sort());
    }
  });
});
