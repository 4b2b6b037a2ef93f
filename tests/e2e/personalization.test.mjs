// Personalization in the real host's Chromium window: every scheme is stored and comes back with
// a restored backup, restarts keep the look; every scheme passes axe (contrast included) on
// Today, Month, Finance and its own page at desktop and phone sizes. With QUORVEL_SCREENSHOT_DIR
// set, the screens are also saved there to be looked at.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { makeHome, runtimeFolderOf, startApp } from './lib/host.mjs';
import { seriousAxeFindings } from './lib/axe.mjs';
import { applyScheme, openAppearance, seedDocument, shownLook } from './personalization-helpers.mjs';

const SCHEMES = [
  ['northern', '#eef2f1'], ['linen', '#f2efe9'], ['fjord', '#ebf0ef'], ['ember', '#f2ece8'],
  ['graphite', '#eef0ef'], ['forest', '#ebefeb'], ['midnight', '#eceef2'], ['dusk', '#f0ecef']
];
const SHOTS = process.env.QUORVEL_SCREENSHOT_DIR || '';

async function drawn(page) {
  try {
    await page.waitForFunction(() => window.state && !document.querySelector('#app').classList.contains('loading'), null, { timeout: 30000 });
  } catch (error) {
    const seen = await page.evaluate(() => ({
      url: location.pathname, ready: document.readyState, state: !!window.state, app: document.querySelector('#app')?.className,
      view: document.querySelector('#view')?.textContent.slice(0, 200),
      loaded: performance.getEntriesByType('resource').map((e) => `${e.name.split('?')[0].split('/').pop()} ${Math.round(e.duration)} ms ${e.responseStatus}`)
    })).catch((e) => String(e));
    throw new Error(`the page never drew: ${JSON.stringify(seen)}`, { cause: error });
  }
}

// Two ways a start has failed here have nothing to do with the look: the host gives its window
// 20 s to report and a cold browser on a busy machine can miss that (the host then ends with "no
// UI heartbeat" and startApp takes the home away), and a window has confirmed and then not drawn
// for 30 s (seen at low load too, cause not known; the retry's warning keeps what the page had).
// Either start is made once more with the same data: the home (data folder and key, not the
// run's runtime folder) is put aside before each start and brought back if it went.
async function started(home) {
  const aside = mkdtempSync(path.join(tmpdir(), 'quorvel-e2e-home-'));
  const runtime = runtimeFolderOf(home);
  try {
    cpSync(home, aside, { recursive: true, filter: (source) => source !== runtime });
    for (let attempt = 1; ; attempt += 1) {
      let app;
      try {
        app = await startApp({ home });
      } catch (error) {
        if (attempt > 1 || !/no UI heartbeat/.test(error.message)) throw error;
        console.warn(`start made again: ${error.message.split('\n')[0]}`);
        cpSync(aside, home, { recursive: true });
        continue;
      }
      try {
        await drawn(app.page);
        return app;
      } catch (error) {
        await app.stop();
        if (attempt > 1) throw new Error(`${error.message}\n${app.log()}`, { cause: error });
        console.warn(`start made again: ${error.message}\n${app.log().split('\n').slice(-6).join('\n')}`);
      }
    }
  } finally {
    rmSync(aside, { recursive: true, force: true });
  }
}

// Closes the window and waits for the host to end on its own (its last save is then on disk).
async function closeWindow(app) {
  await sleep(1200);  // the window announces its closing only once it has been shown for a second
  await app.page.close();
  const result = await Promise.race([app.exited, sleep(8000).then(() => null)]);
  assert.ok(result, `the host did not end after its window closed:\n${app.log()}`);
  await app.stop();
}

async function waitForLook(page, background) {
  await page.waitForFunction((bg) => getComputedStyle(document.body).getPropertyValue('--bg').trim() === bg, background, { timeout: 10000 })
    .catch(() => {});
  return shownLook(page);
}

// The scheme of the document the host stores now.
function storedScheme(page) {
  return page.evaluate(async () => {
    const response = await fetch('/api/state', { cache: 'no-store' });
    const doc = response.ok ? (await response.json()).state : null;
    return doc && doc.settings && doc.settings.personalizationV131 ? doc.settings.personalizationV131.scheme : null;
  });
}

// Every scheme goes into the stored document and into a backup, and is checked after a whole
// restart (new browser profile, new origin), whose start reads only what the host keeps. Then
// each backup is restored as the saves panel does, and a last restart shows the restored look
// was stored.
test('every scheme is kept across restarts and comes back with a restored backup', { timeout: 600000 }, async () => {
  const home = makeHome();
  let app = null;
  const backups = [];
  try {
    app = await started(home);
    for (const [scheme, background] of SCHEMES) {
      await applyScheme(app.page, scheme);
      backups.push(await app.page.evaluate(async () => {
        const response = await fetch('/api/backup?name=' + encodeURIComponent(state.settings.personalizationV131.scheme), {
          method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(state)
        });
        return (await response.json()).id;
      }));
      // The browser copy says otherwise; the document's record wins over it.
      await app.page.evaluate(() => localStorage.setItem('quorvelPersonalizationV131', JSON.stringify({ scheme: 'dusk', background: '#000000' })));
      await closeWindow(app);
      app = await started(home);
      assert.deepEqual(await waitForLook(app.page, background), { background, personalized: '131', scheme }, `${scheme} after a restart`);
    }

    for (const [index, [scheme, background]] of [...SCHEMES.entries()].reverse()) {
      const shown = await app.page.evaluate(async (id) => {
        const doc = await (await fetch('/api/backup?id=' + encodeURIComponent(id), { cache: 'no-store' })).json();
        state = doc;
        normalizeState();
        window.dispatchEvent(new Event('quorvel-document-replaced'));
        render();
        const saved = await saveCriticalV499('backup-restore');
        return { saved, background: getComputedStyle(document.body).getPropertyValue('--bg').trim() };
      }, backups[index]);
      assert.deepEqual(shown, { saved: true, background }, `${scheme} right after the restore`);
      assert.equal(await storedScheme(app.page), scheme, `${scheme} stored after the restore`);
    }
    await closeWindow(app);
    app = await started(home);
    assert.deepEqual(await waitForLook(app.page, SCHEMES[0][1]), { background: SCHEMES[0][1], personalized: '131', scheme: SCHEMES[0][0] }, 'the restored look after a restart');
  } finally {
    if (app) await app.stop();
    rmSync(home, { recursive: true, force: true });
  }
});

test('every scheme passes axe on Today, Month, Finance and its own page, at 1280×900 and 390×844', { timeout: 600000 }, async () => {
  const home = makeHome();
  let app = null;
  try {
    app = await started(home);
    await seedDocument(app.page);
    if (SHOTS) mkdirSync(SHOTS, { recursive: true });
    const findings = [];
    for (const [scheme] of SCHEMES) {
      await app.page.setViewportSize({ width: 1280, height: 900 });
      await applyScheme(app.page, scheme);
      for (const [width, height] of [[1280, 900], [390, 844]]) {
        await app.page.setViewportSize({ width, height });
        for (const screen of ['today', 'month', 'work', 'appearance']) {
          if (screen === 'appearance') await openAppearance(app.page);
          else {
            await app.page.evaluate((id) => { view = id; render(); }, screen);
            await app.page.waitForFunction(() => document.querySelector('#view').children.length > 0);
          }
          await sleep(250);  // the view fades in
          const label = `${scheme} ${screen} ${width}×${height}`;
          for (const finding of await seriousAxeFindings(app.page)) findings.push(`${label}: ${finding}`);
          if (SHOTS) await app.page.screenshot({ path: path.join(SHOTS, `${scheme}-${screen}-${width}.png`), fullPage: false });
        }
      }
    }
    // The box that offers to take a look back, over the personalization page.
    await app.page.setViewportSize({ width: 1280, height: 900 });
    await openAppearance(app.page);
    await app.page.click('[data-pz-scheme="northern"]');
    await app.page.click('[data-pz-action="apply"]');
    await app.page.waitForSelector('.pz-revert-v131');
    for (const finding of await seriousAxeFindings(app.page)) findings.push(`revert box: ${finding}`);
    if (SHOTS) await app.page.screenshot({ path: path.join(SHOTS, 'revert-box-1280.png') });
    assert.deepEqual(findings, []);
  } finally {
    if (app) await app.stop();
    rmSync(home, { recursive: true, force: true });
  }
});
