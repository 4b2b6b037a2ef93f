// Helpers of the end-to-end tests of the client's views: open the app on one view, and read the
// document the host has stored (through the page, so with its token).
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startApp } from './host.mjs';

// The five views of the navigation, each as a name and how the page shows it (run in the page).
export const MAIN_VIEWS = [
  ['Today', () => { view = 'today'; render(); }],
  ['Month', () => { view = 'month'; render(); }],
  ['Analytics', () => { view = 'analytics'; render(); }],
  ['Goals', () => { view = 'goals'; render(); }],
  ['Finance', () => { view = 'work'; render(); }],
];

// Starts the app on `home`, waits for the client's first drawing, optionally sizes the window, then
// opens `view` from the sidebar and waits for `ready` (a selector). Returns the app of startApp.
export async function openView(home, view, ready, viewport = null) {
  const app = await startApp({ home });
  try {
    await app.page.waitForFunction(() => window.state && !document.querySelector('#app').classList.contains('loading'), null, { timeout: 20000 });
    if (viewport) await app.page.setViewportSize(viewport);
    await app.page.click(`#nav [data-view="${view}"]`);
    await app.page.waitForSelector(ready);
    return app;
  } catch (error) {
    await app.stop();
    throw error;
  }
}

// The document the host has stored now, or null when it has none or refuses.
export async function hostState(page) {
  return page.evaluate(async () => {
    const response = await fetch('/api/state', { cache: 'no-store' });
    return response.ok ? (await response.json()).state : null;
  });
}

// Waits (up to about 12 s) until the host stores what `check` wants; returns the stored document.
// `detail(doc)` adds what the failure message should show of the last document read.
export async function waitForHost(page, check, what, detail = null) {
  let last = null;
  for (let i = 0; i < 80; i++) {
    last = await hostState(page);
    if (last && check(last)) return last;
    await sleep(150);
  }
  assert.fail('the host never stored ' + what + (detail ? ': ' + detail(last) : ''));
}

// A screenshot into `folder` (made if missing), once the page's fonts are in.
export async function screenshotTo(folder, page, name, { fullPage = true } = {}) {
  mkdirSync(folder, { recursive: true });
  await page.evaluate(() => document.fonts && document.fonts.ready);
  await page.screenshot({ path: path.join(folder, name + '.png'), fullPage });
}
