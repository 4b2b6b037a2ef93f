// Stored documents the real host could once not read, or judged invalid: a lone surrogate escape is
// valid JSON and is served and guarded like any other document; a document encrypted with a key
// that was moved away is kept aside by the next save, never overwritten, and reads again once the
// key is back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, renameSync, rmSync } from 'node:fs';
import path from 'node:path';
import { dataFolderOf, makeHome, startHost, startupLog } from './lib/host.mjs';

const keyFileOf = (home) => path.join(home, '.config', 'quorvel', 'user.key');
const dataOf = (home) => path.join(dataFolderOf(home), 'Data');

async function save(run, document) {
  const answer = await run.api('/api/state', {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: document,
  });
  return { status: answer.status, text: await answer.text() };
}

async function stored(run) {
  return (await (await run.api('/api/state')).text());
}

async function health(run) {
  return JSON.parse(await (await run.api('/api/backups')).text()).health;
}

test('a document holding a lone surrogate is served, compared and kept', async () => {
  const run = await startHost();
  try {
    const document = '{"revision":5,"title":"cut \\ud83d","habits":[1,2,3,4,5]}';
    assert.deepEqual(await save(run, document), { status: 200, text: '{"ok":true}\n' });
    const envelope = await stored(run);
    assert.equal(envelope, `{"ok":true,"state":${document}}`);
    assert.equal(JSON.parse(envelope).state.title, 'cut \ud83d');
    assert.equal((await health(run)).stateOK, true);
    assert.deepEqual(await save(run, '{"revision":1,"habits":[]}'), { status: 200, text: '{"ok":true,"stale":true}\n' });
    assert.equal(await stored(run), envelope);
  } finally {
    await run.cleanup();
  }
});

test('a document whose key was moved away survives a save and reads again with the key back', async () => {
  const home = makeHome();
  const old = '{"revision":3,"habits":[{"id":"h1","name":"Зарядка"}]}';
  // Each start reports fresh credentials; the previous run's report must not be taken for them.
  const start = () => {
    rmSync(path.join(home, 'stand-in-browser.json'), { force: true });
    return startHost({ home, env: { XDG_CONFIG_HOME: path.join(home, '.config') } });
  };
  try {
    let run = await start();
    assert.equal((await save(run, old)).status, 200);
    await run.stop();

    const keptKey = path.join(home, 'user.key.moved');
    renameSync(keyFileOf(home), keptKey);
    run = await start();
    assert.equal(await stored(run), '{"ok":true,"state":null}\n');
    assert.equal((await health(run)).stateOK, false);
    assert.deepEqual(await save(run, '{"revision":1,"habits":[]}'), { status: 200, text: '{"ok":true}\n' });
    await run.stop();

    const aside = readdirSync(dataOf(home)).filter((name) => /^state\.json\.unreadable-\d{8}T\d{6}Z$/.test(name));
    assert.equal(aside.length, 1, readdirSync(dataOf(home)).join(', '));
    assert.match(startupLog(home), /unreadable file kept aside: .*state\.json as state\.json\.unreadable-/);

    // The key goes back; the document kept aside is put back in place and the host reads it.
    renameSync(keptKey, keyFileOf(home));
    const laterFiles = path.join(home, 'later');
    mkdirSync(laterFiles);
    for (const name of ['state.json', 'state.json.bak']) {
      if (existsSync(path.join(dataOf(home), name))) renameSync(path.join(dataOf(home), name), path.join(laterFiles, name));
    }
    renameSync(path.join(dataOf(home), aside[0]), path.join(dataOf(home), 'state.json'));
    run = await start();
    assert.equal(await stored(run), `{"ok":true,"state":${old}}`);
    await run.stop();
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});
