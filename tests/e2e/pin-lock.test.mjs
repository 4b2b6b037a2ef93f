// The PIN lock in the real host: a damaged record stops the start, and a PIN that an older client
// kept in the state document locks the first start of this version and still opens it. The
// stand-in browser (lib/stand-in-browser.mjs) plays the page; error boxes go to a stand-in zenity.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { dataFolderOf, makeHome, request, spawnHost, startHost, startupLog } from './lib/host.mjs';

const lockedBody = '{"ok":false,"locked":true,"error":"PIN required"}\n';

// A PATH folder whose "zenity" writes its arguments to a file instead of showing a box.
function fakeDialogs(home) {
  const bin = path.join(home, 'fake-bin');
  mkdirSync(bin, { recursive: true });
  writeFileSync(path.join(bin, 'zenity'), '#!/bin/sh\nprintf "%s\\n" "$@" >> "$QV_BOX_FILE"\n');
  chmodSync(path.join(bin, 'zenity'), 0o755);
  const boxFile = path.join(home, 'boxes.txt');
  return {
    env: { PATH: `${bin}:${process.env.PATH}`, QV_BOX_FILE: boxFile },
    boxes: () => (existsSync(boxFile) ? readFileSync(boxFile, 'utf8') : ''),
  };
}

function dataFile(home, name) {
  return path.join(dataFolderOf(home), 'Data', name);
}

test('a foreign or edited security.dat stops the start and stays where it is', async (t) => {
  const cases = [
    { name: 'edited protected record', content: Buffer.concat([Buffer.from('QVDPAPI1\0', 'latin1'), Buffer.from('edited')]) },
    { name: 'plain text', content: Buffer.from('{"version":2}') },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const home = makeHome();
      try {
        mkdirSync(path.join(dataFolderOf(home), 'Data'), { recursive: true });
        writeFileSync(dataFile(home, 'security.dat'), c.content);
        const dialogs = fakeDialogs(home);
        const run = spawnHost({ home, env: dialogs.env });
        const { code } = await run.exited;
        assert.equal(code, 1, 'a failed start ends with a non-zero status on Linux');
        const lines = startupLog(home).split('\n').filter((line) => line.includes('security initialization'));
        assert.equal(lines.length, 1, startupLog(home));
        assert.match(lines[0], / server start failed: security initialization: security settings are damaged$/);
        assert.ok(dialogs.boxes().includes('security initialization: security settings are damaged'), dialogs.boxes());
        assert.deepEqual(readFileSync(dataFile(home, 'security.dat')), c.content);
      } finally {
        rmSync(home, { recursive: true, force: true });
      }
    });
  }
});

test('a legacy PIN in state.json locks the first start, opens it, and leaves a working recovery code', async () => {
  const home = makeHome();
  mkdirSync(path.join(dataFolderOf(home), 'Data'), { recursive: true });
  const legacy = { version: '4.9', tasks: [{ id: 't1', title: 'Зарядка' }], settings: { securityPinV130: Buffer.from('5824').toString('base64'), language: 'ru' } };
  writeFileSync(dataFile(home, 'state.json'), JSON.stringify(legacy));
  const run = await startHost({ home });
  try {
    // Locked from the start: data routes answer 423 even without a token; the bridge holds nothing.
    const state = await request(`${run.baseURL}/api/state`);
    assert.equal(state.status, 423);
    assert.equal(await state.text(), lockedBody);
    const { cookie } = await run.credentials();
    const bridge = await (await request(`${run.baseURL}/bridge.js`, { headers: { Cookie: cookie } })).text();
    assert.match(bridge, /window\.__QUORVEL_BOOT_STATE=null;/);
    assert.match(bridge, /window\.__QUORVEL_SECURITY_LOCKED=true;/);
    assert.match(bridge, /window\.__QUORVEL_PIN_ENABLED=true;/);
    const heartbeat = await run.api('/api/heartbeat', { method: 'POST' });
    assert.equal(heartbeat.status, 200, 'heartbeats pass while locked');

    const pin = (body) => run.api('/api/pin', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
    assert.equal((await pin({ action: 'unlock', pin: '0000' })).status, 401);
    assert.equal((await pin({ action: 'unlock', pin: '5824' })).status, 200);

    const unlocked = await run.api('/api/state');
    assert.equal(unlocked.status, 200);
    const { state: document } = await unlocked.json();
    assert.equal(document.settings.securityPinV130, undefined, 'the member is gone from state.json');
    assert.equal(document.settings.language, 'ru');
    assert.equal(document.tasks[0].title, 'Зарядка');

    const recoveryFile = dataFile(home, 'PIN-RECOVERY-CODE.txt');
    assert.equal(statSync(recoveryFile).mode & 0o777, 0o600);
    const match = /^Quorvel recovery code\. Store it securely and delete this file after copying it:\r\n\r\n([A-Z2-7]{6}(?:-[A-Z2-7]{6}){3})\r\n$/.exec(readFileSync(recoveryFile, 'utf8'));
    assert.ok(match, readFileSync(recoveryFile, 'utf8'));
    assert.equal((await pin({ action: 'lock' })).status, 200);
    assert.equal((await run.api('/api/state')).status, 423);
    const recovered = await pin({ action: 'recover', recovery: ` ${match[1].toLowerCase()} ` });
    assert.equal(recovered.status, 200);
    const status = await (await run.api('/api/pin')).json();
    assert.deepEqual(status, { ok: true, security: { enabled: false, failedAttempts: 0, retryAfter: 0, unlocked: true } });
    assert.ok(!existsSync(dataFile(home, 'security.dat')));
  } finally {
    await run.cleanup();
  }
});
