// The host lives exactly as long as its window: the real host with Debian's headless Chromium,
// attached over CDP. The window is confirmed by the page's first sign of life; closing it ends the
// host within 3 s with no Chromium process and no profile folder left; a reload does not.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import {
  chromiumPath, dataFolderOf, makeHome, processesUsing, spawnHost, startApp, startHost, startupLog, windowSessionsOf,
} from './lib/host.mjs';

async function exitsWithin(run, milliseconds) {
  return Promise.race([run.exited.then((result) => result), sleep(milliseconds).then(() => null)]);
}

test('the window is confirmed by the page and its API requests carry the token', async () => {
  const app = await startApp();
  try {
    const log = app.log();
    assert.match(log, new RegExp(`UI heartbeat confirmed via ${chromiumPath}\\n.* UI window confirmed\\n`));
    assert.match(log, /browser attempt: \S+ profile=\S+run-0-\d+ url=http:\/\/127\.0\.0\.1:\d+\/\?launch_token=&launch=\d+\n/);
    assert.equal(new URL(app.page.url()).pathname, '/', 'the launch secret was traded for the cookie');

    const token = await app.page.evaluate(() => window.__QUORVEL_API_TOKEN);
    assert.match(token, /^[0-9a-f]{64}$/);
    assert.ok(!log.includes(token));
    const heartbeat = app.page.waitForRequest((request) => request.url().endsWith('/api/heartbeat'), { timeout: 10000 });
    assert.equal((await heartbeat).headers()['x-quorvel-token'], token, 'the lifecycle script sends the token');
    const answer = await app.page.evaluate(async () => {
      const response = await fetch('/api/heartbeat', { method: 'POST' });
      return { status: response.status, body: await response.text() };
    });
    assert.deepEqual(answer, { status: 200, body: '{"ok":true}\n' });
  } finally {
    await app.cleanup();
  }
});

// Any local account can read /proc/<pid>/cmdline; the launch secret must be in no process's arguments.
test('the launch secret is in no process arguments, and the launch still confirms the window', async () => {
  const app = await startApp();
  try {
    assert.match(app.log(), /UI heartbeat confirmed via .*\n.* UI window confirmed\n/);
    const launchPage = readFileSync(path.join(app.profile, 'launch.html'), 'utf8');
    const secret = /launch_token=([0-9a-f]{64})/.exec(launchPage)?.[1];
    assert.ok(secret, launchPage);
    assert.deepEqual(processesUsing(secret), [], 'a process argument holds the launch secret');
    assert.ok(processesUsing(app.profile).some(({ command }) => command.includes(`--app=file://${app.profile}/launch.html`)));
    assert.equal(new URL(app.page.url()).origin, app.baseURL, 'the page forwarded to the host');
  } finally {
    await app.cleanup();
  }
});

// The leaving page sends its last save with its closing notice; the save must not cancel the notice.
test('closing the window right after a change ends the host within 3 s', async () => {
  const app = await startApp();
  try {
    await app.page.waitForFunction(() => window.state && typeof saveNow === 'function', null, { timeout: 15000 });
    await app.page.evaluate(async () => {
      state.habits.push({ id: uniqueId('habit'), title: 'Последняя', category: 'Проверка', weight: 3, color: 'lagoon', startDate: todayKey(), createdAt: new Date().toISOString(), active: true });
      await saveCriticalV499('task-add');
    });
    const leavingSave = app.page.waitForRequest((request) => request.url().includes('/api/state') && request.method() === 'POST', { timeout: 5000 }).catch(() => null);
    await app.page.evaluate(() => {
      setCheck(todayKey(), state.habits[0].id, true);
      saveNow('task-check');  // debounced: the window closes before it fires
    });
    await sleep(1100);  // the closing notice is armed one second after the page was shown
    await app.page.close({ runBeforeUnload: true });
    assert.ok(await leavingSave, 'the page sent its last save while leaving');
    const result = await exitsWithin(app, 3000);
    assert.ok(result, `the host outlived its window:\n${app.log()}`);
    assert.match(app.log(), /client lifecycle ended\n$/);
  } finally {
    await app.cleanup();
  }
});

test('a reload does not end the host; closing the window does, within 3 s, leaving nothing behind', async () => {
  const app = await startApp();
  try {
    await app.page.reload();
    await sleep(2500);  // past the closing grace the reload's closing notice started
    assert.equal(app.child.exitCode, null, 'the host survived the reload');
    assert.ok(!app.log().includes('client lifecycle ended'));
    assert.ok(processesUsing(app.profile).length > 0);

    const closedAt = Date.now();
    await app.page.close();
    const result = await exitsWithin(app, 3000);
    assert.ok(result, `the host did not end within 3 s of the window closing:\n${app.log()}`);
    assert.equal(result.code, 0);
    assert.ok(Date.now() - closedAt >= 1400, 'the closing grace was kept');
    assert.match(app.log(), /client lifecycle ended\n$/);
    assert.deepEqual(processesUsing(app.profile), [], 'no Chromium process outlives the host');
    assert.ok(!existsSync(app.profile), 'the profile folder is gone');
  } finally {
    await app.cleanup();
  }
});

test('a termination request ends the host like a closed window', async () => {
  const app = await startApp();
  try {
    app.child.kill('SIGTERM');
    const result = await exitsWithin(app, 5000);
    assert.ok(result);
    assert.equal(result.code, 0);
    assert.match(app.log(), /client lifecycle ended\n$/);
    assert.deepEqual(processesUsing(app.profile), []);
    assert.ok(!existsSync(app.profile));
  } finally {
    await app.cleanup();
  }
});

test('the stand-in browser gives API tests a confirmed window and a token', async () => {
  const run = await startHost();
  try {
    const { token } = await run.credentials();
    assert.match(token, /^[0-9a-f]{64}$/);
    await (async () => {
      for (let i = 0; i < 200 && !startupLog(run.home).includes('UI window confirmed'); i += 1) await sleep(25);
    })();
    assert.ok(startupLog(run.home).includes('UI window confirmed'));
    const closing = await run.api('/api/window-closing', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}' });
    assert.equal(closing.status, 200);
    const result = await exitsWithin(run, 3000);
    assert.ok(result, 'a closing notice without a later sign of life ends the host');
    assert.equal(result.code, 0);
  } finally {
    await run.cleanup();
  }
});

test('no browser at all: one error box naming the startup log, the log line on standard error, exit code 1', async () => {
  const home = makeHome();
  try {
    const bin = path.join(home, 'bin');
    mkdirSync(bin);
    writeFileSync(path.join(bin, 'zenity'), '#!/bin/sh\nprintf "%s\\n" "$@" >> "$QV_BOX_FILE"\n');
    chmodSync(path.join(bin, 'zenity'), 0o755);
    const boxFile = path.join(home, 'boxes.txt');
    const run = spawnHost({ home, env: { PATH: bin, QV_BOX_FILE: boxFile, QUORVEL_BROWSER: undefined } });
    let stderr = '';
    run.child.stderr.on('data', (chunk) => { stderr += chunk; });
    const result = await exitsWithin(run, 10000);
    assert.ok(result);
    assert.equal(result.code, 1);
    assert.match(stderr, /^quorvel: window launch failed: не найден Microsoft Edge или Google Chrome \(no display: [^\n]+\)\n$/);
    const logFile = path.join(dataFolderOf(home), 'Logs', 'startup.log');
    const boxes = readFileSync(boxFile, 'utf8');
    assert.ok(boxes.includes('--title=Quorvel'));
    assert.ok(boxes.includes('--text=Не удалось открыть окно приложения.\n\nне найден Microsoft Edge или Google Chrome' +
      `\n\nПодробности: ${logFile}\n`), boxes);
    const log = startupLog(home);
    assert.equal(log.split('\n').filter((line) => line.endsWith(' window launch failed: не найден Microsoft Edge или Google Chrome')).length, 1, log);
    assert.ok(!log.includes('UI window confirmed'));
    assert.ok(!existsSync(windowSessionsOf(home)), 'no profile folder');
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});
