// Quorvel.exe under Wine and the Linux host on one machine, syncing through one folder: the
// Windows build derives keys and seals files with CNG, the Linux build with OpenSSL, and each must
// open the other's files byte for byte. The folder is typed (a Windows path on Wine's Z: drive with
// Cyrillic in it), so no folder dialog is involved.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import vm from 'node:vm';
import { request, startHost } from '../e2e/lib/host.mjs';
import { startWinHost, windowsPath } from './lib/wine.mjs';
import { syncAction, syncOK } from '../e2e/lib/sync-pages.mjs';

const PASSPHRASE = 'Ключ от дома 🔑 2026';

let windows = null;
let linux = null;
let shared = null;
let engine = null;

before(async () => {
  shared = mkdtempSync(path.join(tmpdir(), 'quorvel-win-sync-'));
  // Both starts are waited for, so after() ends the one that ran when the other failed.
  const started = await Promise.allSettled([startWinHost(), startHost()]);
  [windows, linux] = started.map((result) => result.value ?? null);
  for (const result of started) if (result.status === 'rejected') throw result.reason;
  const { cookie } = await linux.credentials();
  const served = await request(`${linux.baseURL}/static/sync-merge.js`, { headers: { Cookie: cookie } });
  const context = vm.createContext({});
  vm.runInContext(await served.text(), context);
  engine = context.quorvelSyncMerge;
});
after(async () => {
  await Promise.all([windows?.cleanup(), linux?.cleanup()]);
  if (shared) rmSync(shared, { recursive: true, force: true });
});


// The page's payload: a small tracker in both languages with its merge metadata.
function payloadOf(deviceId, title) {
  const now = Date.now();
  const day = new Date(now).toISOString().slice(0, 10);
  const document = {
    version: 188, createdAt: new Date(now).toISOString(), currentMonth: day.slice(0, 7),
    settings: { startDate: day, firstLaunchDate: day, groupOrder: ['Утро'] },
    habits: [{ id: 'habit_mir', title, category: 'Утро', weight: 3, color: 'forest', startDate: day, createdAt: new Date(now).toISOString(), active: true, disabledFrom: '', disabledPeriods: [] }],
    checks: { [day]: { habit_mir: true } },
    goals: [], extraTodos: {}, notes: [],
    money: [{ id: 'money_pay', title: 'Премия 💼', type: 'Доход', amount: 1234567.89, category: 'Работа', due: day, note: 'bonus', status: 'completed' }],
  };
  const meta = JSON.parse(JSON.stringify(engine.stamp(null, null, document, { deviceId, now, userReason: true, today: day })));
  return { format: 1, document, meta };
}

const computers = () => ({
  windows: { host: windows, name: 'Рабочий ПК', folder: (linuxFolder) => windowsPath(linuxFolder) },
  linux: { host: linux, name: 'Ноутбук', folder: (linuxFolder) => linuxFolder },
});

// One folder per direction: the computer that sets the folder up first makes its salt, and the
// other derives the key for that salt with its own cryptography.
for (const [first, second] of [['windows', 'linux'], ['linux', 'windows']]) {
  test(`${first} sets the folder up, ${second} joins: each opens the other's file; a wrong passphrase is refused`, async () => {
    const folder = path.join(shared, `Общая папка ${first}`);
    mkdirSync(folder);
    const a = computers()[first];
    const b = computers()[second];
    for (const side of [a, b]) {
      if ((await (await side.host.api('/api/sync')).json()).configured) await syncOK(side.host, { action: 'disconnect' });
    }

    const joinedA = await syncOK(a.host, { action: 'configure', folder: a.folder(folder), passphrase: PASSPHRASE, deviceName: a.name });
    const payloadA = payloadOf(joinedA.deviceId, `Мир — ${first}`);
    await syncOK(a.host, { action: 'publish', payload: payloadA });
    const header = readFileSync(path.join(folder, 'Quorvel', `${joinedA.deviceId}.qvsync`)).subarray(0, 12);
    assert.deepEqual([header.subarray(0, 6).toString('latin1'), header[6], header[7], header.readUInt32BE(8)], ['QVSYNC', 1, 1, 600000]);

    const wrong = await syncAction(b.host, { action: 'configure', folder: b.folder(folder), passphrase: 'Ключ от дома 🔑 2025', deviceName: b.name });
    assert.deepEqual([wrong.status, wrong.body.code], [422, 'wrong-passphrase'], JSON.stringify(wrong.body));
    assert.equal((await (await b.host.api('/api/sync')).json()).configured, false, 'nothing of the refused setup is kept');

    const joinedB = await syncOK(b.host, { action: 'configure', folder: b.folder(folder), passphrase: PASSPHRASE, deviceName: b.name });
    assert.deepEqual(joinedB.devices.map(({ deviceId, name, sequence }) => ({ deviceId, name, sequence })),
      [{ deviceId: joinedA.deviceId, name: a.name, sequence: 1 }]);
    const readB = await syncOK(b.host, { action: 'read', known: {} });
    assert.deepEqual(readB.failures, []);
    assert.deepEqual(readB.peers.map((peer) => peer.payload), [payloadA], `${second} reads ${first}'s payload unchanged`);

    const payloadB = payloadOf(joinedB.deviceId, `Мир — ${second}`);
    await syncOK(b.host, { action: 'publish', payload: payloadB });
    const readA = await syncOK(a.host, { action: 'read', known: {} });
    assert.deepEqual(readA.failures, []);
    assert.deepEqual(readA.peers.map(({ name, sequence, payload }) => ({ name, sequence, payload })), [{ name: b.name, sequence: 1, payload: payloadB }]);
    const status = await (await a.host.api('/api/sync')).json();
    assert.equal(status.folder, a.folder(folder), 'the typed folder is kept as typed');
  });
}
