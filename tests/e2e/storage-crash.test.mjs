// Crash safety of saves against the real host: saves of growing revisions are sent in a loop and the
// host is killed with SIGKILL at random moments. After every kill the stored document must still
// be complete, at the last acknowledged revision or newer, and no more than the temporary files of
// the writes in flight may be left behind: one in Data and one in Backups, as the daily copy is
// written beside the state files. The next start reads the document through the host itself
// (state.json, else state.json.bak), so it is decrypted exactly as the app would.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import path from 'node:path';
import http from 'node:http';
import { dataFolderOf, launchAddressOf, makeHome, startHost } from './lib/host.mjs';

const kills = Number(process.env.QUORVEL_CRASH_KILLS || 220);

// A realistic document of about 300 KB: tasks, a year of ticks, money and history.
function documentText(revision) {
  const habits = Array.from({ length: 40 }, (_, index) => ({
    id: `h${index}`, name: `Задача ${index}`, weight: 1 + (index % 5), color: '#4f8cff', group: 'Утро',
  }));
  const checks = {};
  for (let day = 0; day < 365; day += 1) {
    const key = new Date(Date.UTC(2026, 0, 1 + day)).toISOString().slice(0, 10);
    checks[key] = Object.fromEntries(habits.filter((_, index) => (index + day) % 3 === 0).map((habit) => [habit.id, true]));
  }
  const money = Array.from({ length: 300 }, (_, index) => ({ id: `m${index}`, type: index % 4 ? 'Расход' : 'Доход', amount: 100 + index }));
  const actionHistory = Array.from({ length: 100 }, (_, index) => ({ id: `a${index}`, text: `Отметка ${index}` }));
  const savedAt = new Date().toISOString();
  return JSON.stringify({
    version: 188, revision, __qvRevision: revision, saveRevision: revision, savedAt, updatedAt: savedAt,
    habits, goals: [{ id: 'g1' }], money, notes: [], actionHistory, checks,
  });
}

// A browser that only notes the address it was started with: the test trades the launch secret
// itself, which is much quicker than starting a Node stand-in for each of hundreds of starts.
function noteTakingBrowser(home) {
  const script = path.join(home, 'note-browser.sh');
  writeFileSync(script, '#!/bin/sh\nfor a in "$@"; do case "$a" in --app=*) printf "%s" "${a#--app=}" > "$QV_APP_FILE.tmp";; esac; done\nmv "$QV_APP_FILE.tmp" "$QV_APP_FILE"\n');
  chmodSync(script, 0o755);
  return { QUORVEL_BROWSER: script, QV_APP_FILE: path.join(home, 'app-address') };
}

// Opens the launch address like the page would and returns the run's API token.
async function tokenOf(home) {
  const file = path.join(home, 'app-address');
  const deadline = Date.now() + 10000;
  while (!existsSync(file)) {
    if (Date.now() > deadline) throw new Error('the host started no browser');
    await sleep(5);
  }
  const address = launchAddressOf(readFileSync(file, 'utf8'));
  const launch = await fetch(address, { redirect: 'manual' });
  const cookie = (launch.headers.get('set-cookie') || '').split(';')[0];
  const bridge = await (await fetch(`${address.origin}/bridge.js`, { headers: { Cookie: cookie } })).text();
  return JSON.parse(/window\.__QUORVEL_API_TOKEN=("[0-9a-f]+")/.exec(bridge)[1]);
}

// One POST on a kept-alive connection; resolves to the answer text, or null when the host died.
function post(agent, url, token, body) {
  return new Promise((resolve) => {
    const request = http.request(url, {
      method: 'POST', agent, headers: { 'Content-Type': 'application/json', 'X-Quorvel-Token': token },
    }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve(response.statusCode === 200 ? Buffer.concat(chunks).toString() : null));
      response.on('error', () => resolve(null));
    });
    request.on('error', () => resolve(null));
    request.end(body);
  });
}

function temporaryFiles(home) {
  const found = [];
  for (const folder of ['Data', 'Backups']) {
    const full = path.join(dataFolderOf(home), folder);
    if (!existsSync(full)) continue;
    for (const name of readdirSync(full)) if (name.endsWith('.tmp')) found.push(`${folder}/${name}`);
  }
  return found;
}

test(`saves survive ${kills} kills of the host at random moments`, { timeout: 30 * 60 * 1000 }, async (t) => {
  const home = makeHome();
  const browser = noteTakingBrowser(home);
  let acknowledged = 0;
  let revision = 0;
  let killCount = 0;
  const losses = [];
  const leftovers = [];
  let run = null;
  try {
    for (let round = 0; round <= kills; round += 1) {
      // A fresh log and browser note, so the start is not mistaken for the previous one.
      rmSync(path.join(home, 'app-address'), { force: true });
      rmSync(path.join(dataFolderOf(home), 'Logs', 'startup.log'), { force: true });
      run = await startHost({ home, env: browser });
      const token = await tokenOf(home);

      // What survived the previous kill, read by the host itself.
      const loaded = await fetch(`${run.baseURL}/api/state`, { headers: { 'X-Quorvel-Token': token } });
      const envelope = JSON.parse(await loaded.text());
      const stored = envelope.state;
      const storedRevision = stored ? stored.revision : 0;
      if (storedRevision < acknowledged || (stored && (stored.habits.length !== 40 || Object.keys(stored.checks).length !== 365))) {
        losses.push({ round, acknowledged, storedRevision });
      }
      revision = Math.max(revision, storedRevision);
      if (round === kills) {
        run.child.kill('SIGTERM');
        await run.exited;
        break;
      }

      const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
      const url = `${run.baseURL}/api/state`;
      let killed = false;
      const delay = Math.floor(Math.random() * 400);
      const timer = setTimeout(() => { killed = true; run.child.kill('SIGKILL'); }, delay);
      while (!killed) {
        revision += 1;
        const answer = await post(agent, url, token, documentText(revision));
        if (answer === '{"ok":true}\n') acknowledged = revision;
        else if (answer === null) break;
      }
      clearTimeout(timer);
      if (!killed) run.child.kill('SIGKILL');
      await run.exited;
      agent.destroy();
      killCount += 1;

      const left = temporaryFiles(home);
      const inData = left.filter((name) => name.startsWith('Data/')).length;
      if (inData > 1 || left.length - inData > 1) leftovers.push({ round, left });
    }
  } finally {
    if (run && run.child.exitCode === null && run.child.signalCode === null) {
      run.child.kill('SIGKILL');
      await run.exited;
    }
    rmSync(home, { recursive: true, force: true });
  }
  t.diagnostic(`kills: ${killCount}, losses: ${losses.length}, last acknowledged revision: ${acknowledged}`);
  console.log(`storage crash test: ${killCount} kills, ${losses.length} losses, ${acknowledged} saves acknowledged`);
  assert.ok(killCount >= Math.min(kills, 200), `at least 200 kills (${killCount})`);
  assert.ok(acknowledged > killCount, 'saves were acknowledged between the kills');
  assert.deepEqual(losses, []);
  assert.deepEqual(leftovers, []);
});
