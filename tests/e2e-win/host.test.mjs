// Quorvel.exe under Wine with the API stand-in browser (no page needed, so a start takes seconds):
// the PIN lock with its shortcuts, and a second start while the first one runs. What Wine cannot
// run is skipped by name with the reason.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import path from 'node:path';
import { dataFolderOf, spawnHost, startupLog, waitForLog } from '../e2e/lib/host.mjs';
import { roamingFolder, startWinHost, stopWinRun, winOptions } from './lib/wine.mjs';

const header = Buffer.from('QVDPAPI1\0', 'latin1');
const json = { 'Content-Type': 'application/json' };

const shortcuts = {
  startMenu: path.join(roamingFolder, 'Microsoft', 'Windows', 'Start Menu', 'Programs', 'Quorvel', 'Quorvel.lnk'),
  taskbar: path.join(roamingFolder, 'Microsoft', 'Internet Explorer', 'Quick Launch', 'User Pinned', 'TaskBar', 'Quorvel.lnk'),
  desktop: path.join(roamingFolder, '..', '..', 'Desktop', 'Quorvel.lnk'),
};

test('PIN setup makes the shortcuts; lock, unlock, the lock-out after wrong PINs and recovery', async () => {
  for (const file of Object.values(shortcuts)) rmSync(file, { force: true });
  const run = await startWinHost();
  try {
    const post = (body) => run.api('/api/pin', { method: 'POST', headers: json, body: JSON.stringify(body) });
    const setup = await post({ action: 'setup', pin: '2468' });
    assert.equal(setup.status, 200);
    const { recoveryCode } = await setup.json();
    assert.match(recoveryCode, /^[A-Z2-7]{6}(-[A-Z2-7]{6}){3}$/);
    const record = readFileSync(path.join(dataFolderOf(run.home), 'Data', 'security.dat'));
    assert.deepEqual(record.subarray(0, 9), header, 'the PIN record is protected for the Windows user');
    assert.equal(record.indexOf('pin_verifier'), -1);

    // A shell link (header size 0x4C, then the ShellLink class id) to the executable, in three places.
    const link = readFileSync(shortcuts.startMenu);
    assert.equal(link.readUInt32LE(0), 0x4c);
    assert.equal(link.subarray(4, 20).toString('hex'), '0114020000000000c000000000000046');
    assert.ok(link.includes(Buffer.from('Quorvel.exe', 'utf16le')) || link.includes(Buffer.from('Quorvel.exe')), 'the link names the executable');
    assert.deepEqual(readFileSync(shortcuts.taskbar), link, 'the taskbar copy has the same bytes');
    assert.ok(existsSync(shortcuts.desktop), 'the desktop shortcut');

    assert.equal((await post({ action: 'lock' })).status, 200);
    assert.equal((await run.api('/api/state')).status, 423);
    assert.equal((await post({ action: 'unlock', pin: '2468' })).status, 200);
    assert.notEqual((await run.api('/api/state')).status, 423);

    await post({ action: 'lock' });
    const answers = [];
    for (let attempt = 1; attempt <= 5; attempt += 1) {
      const answer = await post({ action: 'unlock', pin: '0000' });
      answers.push([answer.status, (await answer.json()).retryAfter, answer.headers.get('retry-after')]);
    }
    assert.deepEqual(answers.slice(0, 4), Array(4).fill([401, 0, null]));
    assert.equal(answers[4][0], 429);
    assert.ok(answers[4][1] >= 29 && answers[4][1] <= 30 && answers[4][2] === String(answers[4][1]), JSON.stringify(answers[4]));
    assert.equal((await post({ action: 'unlock', pin: '2468' })).status, 429, 'the right PIN waits too');

    // The recovery code still opens the lock, and removes the PIN.
    assert.equal((await post({ action: 'recover', recovery: recoveryCode.toLowerCase() })).status, 200);
    assert.deepEqual(await (await run.api('/api/pin')).json(),
      { ok: true, security: { enabled: false, failedAttempts: 0, retryAfter: 0, unlocked: true } });
    assert.ok(!existsSync(path.join(dataFolderOf(run.home), 'Data', 'security.dat')));
  } finally {
    await run.cleanup();
  }
});

const detected = 'existing startfix instance detected; activating window';
const recovery = 'existing instance has no window; starting recovery instance';
const count = (text, line) => text.split('\n').filter((entry) => entry.endsWith(` ${line}`)).length;

test('a second start while the first runs finds the named mutex and becomes a recovery instance', async () => {
  const first = await startWinHost();
  let second = null;
  try {
    const startedAt = Date.now();
    const secondReport = path.join(first.home, 'second-stand-in.json');
    second = spawnHost(winOptions({ home: first.home, env: { QUORVEL_STAND_IN_REPORT: secondReport } }));
    const log = await waitForLog(first.home, (text) => count(text, 'UI window confirmed') === 2, 30000, second.child);
    assert.equal(count(log, detected), 1, log);
    assert.equal(count(log, recovery), 1, log);
    assert.ok(log.indexOf(detected) < log.indexOf(recovery));
    assert.ok(Date.now() - startedAt >= 1000, 'four tries 250 ms apart came first');
    assert.equal(first.child.exitCode, null, 'the first instance runs on');
  } finally {
    // The recovery instance holds no lock; both end through their closing notice.
    if (second) {
      second.baseURL = [...startupLog(first.home).matchAll(/server ready at (\S+)/g)].at(-1)[1];
      second.credentials = async () => JSON.parse(readFileSync(path.join(first.home, 'second-stand-in.json'), 'utf8'));
      await stopWinRun(second, { graceMs: 5000 });
    }
    await first.cleanup();
  }
});

test.skip('a second start brings the running window forward — Wine: the Linux Chromium window is no Windows window, so FindWindowW and EnumWindows cannot find it');
