// Interface preferences survive a restart: the real host with Debian's headless Chromium, three runs
// on one home. Every run has a new profile and a new origin, so whatever the page finds in its
// storage at start came from the host.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { makeHome, startApp } from './lib/host.mjs';

const PREFERENCES = 'quorvelPreferencesV129';
const LAST_VIEW = 'quorvelLastViewV129';
const preferences = JSON.stringify({ language: 'en', currency: 'USD' });

async function rendered(page) {
  await page.waitForFunction(() => performance.getEntriesByName('qv:first-render-end').length > 0, null, { timeout: 20000 });
  await sleep(1500);  // the window announces its closing only once it has been shown for a second
}

async function started(home) {
  const app = await startApp({ home });
  await rendered(app.page);
  return app;
}

// Closes the window right away and waits for the host to end on its own.
async function closeWindow(app) {
  await app.page.close();
  const result = await Promise.race([app.exited, sleep(8000).then(() => null)]);
  assert.ok(result, `the host did not end after its window closed:\n${app.log()}`);
  assert.equal(result.code, 0);
  await app.stop();
}

function storageOf(page, keys) {
  return page.evaluate((names) => Object.fromEntries(names.map((name) => [name, localStorage.getItem(name)])), keys);
}

test('preferences set, changed twice quickly and removed survive restarts and are there before the first render', async () => {
  const home = makeHome();
  let app = null;
  try {
    // Run 1: two quick changes, then the window closes before the coalescing delay is over.
    app = await started(home);
    assert.deepEqual(await storageOf(app.page, [PREFERENCES, LAST_VIEW]), { [PREFERENCES]: null, [LAST_VIEW]: null });
    await app.page.evaluate(([a, b, value]) => {
      localStorage.setItem(a, value);
      localStorage.setItem(b, 'goals');
      localStorage.setItem('quorvel:lastState', '{"habits":[]}');  // an old document copy is never mirrored
    }, [PREFERENCES, LAST_VIEW, preferences]);
    await closeWindow(app);

    // Run 2: both values are back; a reload after the page's storage was wiped behind the page's
    // back shows that the bridge puts them in place before the client core's first render.
    app = await started(home);
    assert.deepEqual(await storageOf(app.page, [PREFERENCES, LAST_VIEW, 'quorvel:lastState']),
      { [PREFERENCES]: preferences, [LAST_VIEW]: 'goals', 'quorvel:lastState': null });
    const session = await app.page.context().newCDPSession(app.page);
    await session.send('Storage.clearDataForOrigin', { origin: app.baseURL, storageTypes: 'local_storage' });
    assert.equal(await app.page.evaluate((key) => localStorage.getItem(key), PREFERENCES), null);
    await app.page.addInitScript((key) => {
      const mark = performance.mark.bind(performance);
      performance.mark = (name, ...rest) => {
        if (name === 'qv:first-render-start') window.__seenAtFirstRender = localStorage.getItem(key);
        return mark(name, ...rest);
      };
    }, PREFERENCES);
    await app.page.reload();
    await rendered(app.page);
    assert.equal(await app.page.evaluate(() => window.__seenAtFirstRender), preferences);

    await app.page.evaluate((key) => localStorage.removeItem(key), LAST_VIEW);
    await closeWindow(app);

    // Run 3: the removed value stays gone, the other one stays.
    app = await started(home);
    assert.deepEqual(await storageOf(app.page, [PREFERENCES, LAST_VIEW]), { [PREFERENCES]: preferences, [LAST_VIEW]: null });
    const stored = await app.page.evaluate(async () => (await (await fetch('/api/preferences')).json()).entries);
    assert.deepEqual(stored, { [PREFERENCES]: preferences });
  } finally {
    if (app) await app.stop();
    rmSync(home, { recursive: true, force: true });
  }
});
