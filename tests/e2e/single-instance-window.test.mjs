// One host per user session. A second start brings the running window forward and ends (a real
// Chromium window on an Xvfb display of the test's own), becomes a recovery instance when the
// running one shows no window, and of two starts at once exactly one takes the lock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { makeHome, spawnHost, startApp, startHost, startupLog, waitForLog } from './lib/host.mjs';

const detected = 'existing startfix instance detected; activating window';
const recovery = 'existing instance has no window; starting recovery instance';

function count(text, line) {
  return text.split('\n').filter((entry) => entry.endsWith(` ${line}`)).length;
}

// An X server of the test's own; Xvfb picks a free display number and writes it to fd 3.
async function startXvfb() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-nolisten', 'tcp', '-screen', '0', '1400x1000x24'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const number = await new Promise((resolve, reject) => {
    let text = '';
    server.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.trim());
    });
    server.on('exit', () => reject(new Error('Xvfb ended before it named its display')));
  });
  return {
    display: `:${number}`,
    stop: async () => {
      server.kill('SIGTERM');
      await new Promise((resolve) => (server.exitCode !== null ? resolve() : server.on('exit', resolve)));
    },
  };
}

// A PATH folder whose "zenity" records every error box instead of showing it.
function boxRecorder(home) {
  const bin = path.join(home, 'bin');
  mkdirSync(bin, { recursive: true });
  writeFileSync(path.join(bin, 'zenity'), '#!/bin/sh\nprintf "%s\\n" "$@" >> "$QV_BOX_FILE"\n');
  chmodSync(path.join(bin, 'zenity'), 0o755);
  const file = path.join(home, 'boxes.txt');
  return { env: { PATH: `${bin}:${process.env.PATH}`, QV_BOX_FILE: file }, boxes: () => (existsSync(file) ? readFileSync(file, 'utf8') : '') };
}

async function windowTitled(display, title, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const tree = execFileSync('xwininfo', ['-root', '-tree', '-display', display], { encoding: 'utf8' });
    if (tree.includes(title)) return true;
    await sleep(100);
  }
  return false;
}

test('a second start while the window is shown brings it forward and ends without a box', async () => {
  const xvfb = await startXvfb();
  const home = makeHome();
  let first = null;
  try {
    first = await startApp({ home, headless: false, env: { DISPLAY: xvfb.display } });
    assert.equal(await first.page.title(), 'Quorvel — 1.0.4');
    assert.ok(await windowTitled(xvfb.display, 'Quorvel'), 'the window shows on the display');

    const boxes = boxRecorder(home);
    const startedAt = Date.now();
    const second = spawnHost({ home, env: { ...boxes.env, DISPLAY: xvfb.display } });
    const result = await Promise.race([second.exited, sleep(5000).then(() => null)]);
    const elapsed = Date.now() - startedAt;
    if (!result) second.child.kill('SIGKILL');
    assert.ok(result, 'the second start ended');
    assert.equal(result.code, 0);
    assert.ok(elapsed < 1500, `the second start took ${elapsed} ms`);
    const log = startupLog(home);
    assert.equal(count(log, detected), 1, log);
    assert.equal(count(log, recovery), 0, log);
    assert.equal(count(log, 'UI window confirmed'), 1, 'no second window');
    assert.equal(boxes.boxes(), '', 'no error box');
    assert.equal(first.child.exitCode, null, 'the first instance runs on');
  } finally {
    if (first) await first.cleanup();
    else rmSync(home, { recursive: true, force: true });
    await xvfb.stop();
  }
});

test('a second start while the running instance shows no window becomes a recovery instance', async () => {
  const first = await startHost();
  let second = null;
  try {
    await waitForLog(first.home, (log) => log.includes('UI window confirmed'), 10000, first.child);
    const startedAt = Date.now();
    second = spawnHost({ home: first.home });
    const log = await waitForLog(first.home, (text) => count(text, 'UI window confirmed') === 2, 15000, second.child);
    assert.equal(count(log, detected), 1, log);
    assert.equal(count(log, recovery), 1, log);
    assert.ok(Date.now() - startedAt >= 1000, 'four tries 250 ms apart came first');
    assert.ok(log.indexOf(detected) < log.indexOf(recovery));
  } finally {
    if (second) {
      second.child.kill('SIGTERM');
      await second.exited;
    }
    await first.cleanup();
  }
});

test('of two starts at once exactly one takes the lock', async () => {
  const home = makeHome();
  const runs = [spawnHost({ home }), spawnHost({ home })];
  try {
    const log = await waitForLog(home, (text) => count(text, 'UI window confirmed') === 2, 15000);
    assert.equal(count(log, detected), 1, log);
  } finally {
    for (const run of runs) run.child.kill('SIGTERM');
    await Promise.all(runs.map((run) => run.exited));
    rmSync(home, { recursive: true, force: true });
  }
});
