// The real host binary from start to a serving loopback server, and the start failures that end
// in one log line and one error box. Error boxes are caught by a stand-in "zenity" on PATH.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { makeHome, spawnHost, startHost, startupLog, dataFolderOf } from './lib/host.mjs';

// A PATH folder whose "zenity" writes its arguments to $QV_BOX_FILE instead of showing a box.
function fakeDialogs(home) {
  const bin = path.join(home, 'fake-bin');
  mkdirSync(bin, { recursive: true });
  const zenity = path.join(bin, 'zenity');
  writeFileSync(zenity, '#!/bin/sh\nprintf "%s\\n" "$@" >> "$QV_BOX_FILE"\n');
  chmodSync(zenity, 0o755);
  const boxFile = path.join(home, 'boxes.txt');
  return { env: { PATH: `${bin}:${process.env.PATH}`, QV_BOX_FILE: boxFile }, boxes: () => (existsSync(boxFile) ? readFileSync(boxFile, 'utf8') : '') };
}

test('a first start serves health and the page on 127.0.0.1 from a fresh data folder', async () => {
  const run = await startHost({ env: { LOCALAPPDATA: '' } });
  try {
    const log = startupLog(run.home);
    assert.match(log, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d) server ready at http:\/\/127\.0\.0\.1:\d+\n/m);
    for (const folder of ['Data', 'Backups', 'Logs']) {
      assert.ok(existsSync(path.join(dataFolderOf(run.home), folder)), `${folder} exists`);
    }
    const health = await fetch(`${run.baseURL}/api/health`);
    assert.equal(health.status, 200);
    assert.equal(await health.text(), '{"ok":true,"app":"Quorvel"}');

    const page = await fetch(`${run.baseURL}/`);
    assert.equal(page.status, 200);
    const html = await page.text();
    assert.ok(html.includes('id="app"') && html.includes('<title>Quorvel — 1.0.4</title>'));

    assert.ok(html.includes('<meta name="google" content="notranslate">'), 'the browser offers no machine translation');

    // The data folder is the user's alone, as a per-user profile folder is on Windows.
    const modeOf = (file) => statSync(file).mode & 0o777;
    for (const folder of ['', 'Data', 'Backups', 'Logs', 'Feedback']) {
      const full = path.join(dataFolderOf(run.home), folder);
      if (folder !== 'Feedback' || existsSync(full)) assert.equal(modeOf(full), 0o700, `${folder || 'data folder'} is 0700`);
    }
    assert.equal(modeOf(path.join(dataFolderOf(run.home), 'Logs', 'startup.log')), 0o600);

    const bridge = await fetch(`${run.baseURL}/bridge.js`);
    assert.equal(bridge.status, 403, 'no bridge script without the launch cookie');
    assert.doesNotMatch(log, /launch_token=[^&\s]/, 'the launch secret never reaches the log');
  } finally {
    await run.cleanup();
  }
});

test('LOCALAPPDATA, when set, holds the data folder', async () => {
  const home = makeHome();
  const local = path.join(home, 'AppData', 'Local');
  const logFile = path.join(local, 'Quorvel', 'Logs', 'startup.log');
  const run = spawnHost({ home, env: { LOCALAPPDATA: local } });
  try {
    const deadline = Date.now() + 10000;
    while (!(existsSync(logFile) && readFileSync(logFile, 'utf8').includes('server ready at'))) {
      assert.ok(Date.now() < deadline, 'the host logs under LOCALAPPDATA');
      await new Promise((resolve) => setTimeout(resolve, 25));
    }
    assert.ok(!existsSync(dataFolderOf(home)), 'nothing is written under HOME');
  } finally {
    run.child.kill('SIGKILL');
    await run.exited;
    rmSync(home, { recursive: true, force: true });
  }
});

test('an existing data folder open to other accounts is narrowed at start', async () => {
  const home = makeHome();
  const data = dataFolderOf(home);
  for (const folder of ['Data', 'Backups', 'Logs']) mkdirSync(path.join(data, folder), { recursive: true, mode: 0o755 });
  chmodSync(data, 0o755);
  writeFileSync(path.join(data, 'Logs', 'startup.log'), '', { mode: 0o644 });
  writeFileSync(path.join(data, 'Backups', 'backup-2026-01-01.json'), '{}', { mode: 0o644 });
  const run = await startHost({ home });
  try {
    const modeOf = (file) => statSync(path.join(data, file)).mode & 0o777;
    assert.deepEqual(['', 'Data', 'Backups', 'Logs'].map(modeOf), [0o700, 0o700, 0o700, 0o700]);
    assert.equal(modeOf('Logs/startup.log'), 0o600);
    assert.equal(modeOf('Backups/backup-2026-01-01.json'), 0o600);
  } finally {
    await run.cleanup();
  }
});

// On Linux a failed start also says why on standard error and ends with a non-zero status, so a
// start from a terminal (make run) never looks like success.
test('start failures end with one error box, one line on standard error and exit code 1', async (t) => {
  const cases = [
    {
      name: 'no LOCALAPPDATA and no HOME',
      prepare: () => ({ HOME: undefined, LOCALAPPDATA: undefined }),
      box: 'LOCALAPPDATA не найден',
      logLine: null,
    },
    {
      name: 'Data cannot be created',
      prepare: (home) => {
        mkdirSync(dataFolderOf(home), { recursive: true });
        writeFileSync(path.join(dataFolderOf(home), 'Data'), 'a file where the folder should be');
        return {};
      },
      box: 'Не удалось открыть пользовательские данные без прав администратора.\n\nнет доступа к ',
      logLine: 'runtime directory is not writable: нет доступа к ',
    },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const home = makeHome();
      try {
        const dialogs = fakeDialogs(home);
        const run = spawnHost({ home, env: { ...dialogs.env, ...c.prepare(home) } });
        let stderr = '';
        run.child.stderr.on('data', (chunk) => { stderr += chunk; });
        const { code } = await run.exited;
        assert.equal(code, 1);
        const lines = stderr.split('\n').filter(Boolean);
        assert.equal(lines.length, 1, stderr);
        assert.ok(lines[0].startsWith(`quorvel: ${c.logLine ?? c.box}`), stderr);
        assert.ok(lines[0].endsWith('(no display: DISPLAY and WAYLAND_DISPLAY are not set, so no window can open)'), stderr);
        const boxes = dialogs.boxes();
        assert.ok(boxes.includes('--title=Quorvel'), boxes);
        assert.ok(boxes.includes(`--text=${c.box}`), boxes);
        const log = startupLog(home);
        if (c.logLine === null) assert.equal(log, '', 'no folder, so no log');
        else assert.equal(log.split('\n').filter((line) => line.includes(c.logLine)).length, 1, log);
      } finally {
        rmSync(home, { recursive: true, force: true });
      }
    });
  }
});
