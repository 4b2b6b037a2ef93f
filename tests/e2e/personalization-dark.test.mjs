// The dark theme in the real window: chosen on the personalization page ("Тема": light, dark or
// as the system), it is painted from the first frame of a load, follows the system when asked to,
// and every view, dialog and the lock screen pass axe (no serious finding) in dark. With
// QUORVEL_SCREENSHOT_DIR set, the screens are saved there to be looked at.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startApp } from './lib/host.mjs';
import { seriousAxeFindings } from './lib/axe.mjs';
import { MAIN_VIEWS } from './lib/views.mjs';
import { openAppearance, seedDocument } from './personalization-helpers.mjs';

const SHOTS = process.env.QUORVEL_SCREENSHOT_DIR || '';
const luminanceOf = (page) => page.evaluate(() => {
  const [r, g, b] = getComputedStyle(document.body).backgroundColor.match(/\d+/g).map(Number);
  return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
});

// Installed before the page's scripts: the body's background at the first frame that shows it.
function recordFirstPaint() {
  window.__firstPaint = null;
  const observer = new ResizeObserver(() => {
    const body = document.body;
    if (window.__firstPaint || !body || getComputedStyle(body).opacity === '0' || !body.children.length) return;
    window.__firstPaint = getComputedStyle(body).backgroundColor;
  });
  const watch = () => { observer.disconnect(); observer.observe(document.documentElement); if (!window.__firstPaint) requestAnimationFrame(watch); };
  requestAnimationFrame(watch);
}

const SCREENS = [
  ...MAIN_VIEWS,
  ['Finance operations', () => { view = 'work'; render(); document.querySelector('[data-fin-tab="operations"]')?.click(); }],
  ['Settings', () => { view = 'tasks'; render(); }],
  ['Settings tasks', () => { view = 'tasks'; render(); window.openQuorvelSettingsGroupV129('tasks'); }],
  ['Settings saves', () => { view = 'tasks'; render(); window.openQuorvelSettingsGroupV129('saves'); }],
  ['Appearance', () => { view = 'tasks'; render(); window.openQuorvelSettingsGroupV129('appearance'); }],
  ['quick task dialog', () => { view = 'today'; render(); openQuickTaskV155(); }],
  ['goal dialog', () => { view = 'goals'; render(); openGoalModal(); }],
  ['expense dialog', () => { view = 'work'; render(); openMoneyModalV127(null, 'Расход'); }],
  ['feedback form', () => { window.quorvelFeedbackV1432.open(); }],
  ['lock screen', () => { renderBackendSecurityLock(); }],
];

test('dark from the first frame, as the system when asked, and readable on every screen', { timeout: 600000 }, async () => {
  const app = await startApp();
  try {
    const page = app.page;
    await page.waitForFunction(() => window.state && !document.querySelector('#app').classList.contains('loading'), null, { timeout: 60000 });
    await page.setViewportSize({ width: 1280, height: 900 });
    await seedDocument(page);
    assert.ok(await luminanceOf(page) > 0.6, 'light at first');

    // Chosen with the page's own controls, applied and kept.
    await openAppearance(page);
    await page.selectOption('#pz-mode, [data-pz-field="mode"]', 'dark');
    await page.click('[data-pz-action="apply"]');
    await page.click('[data-pz-revert="keep"]');
    // The look may be written after the click has returned: wait for it before reading it.
    await page.waitForFunction(() => document.body.getAttribute('data-qv-theme') === 'dark', null, { timeout: 10000 }).catch(() => {});
    assert.equal(await page.evaluate(() => document.body.getAttribute('data-qv-theme')), 'dark');
    assert.ok(await luminanceOf(page) < 0.25, 'dark after applying');

    // A load is dark from its first painted frame.
    await page.waitForTimeout(1500);
    await page.context().addInitScript(recordFirstPaint);
    await page.reload();
    await page.waitForFunction(() => window.state && window.__firstPaint, null, { timeout: 60000 });
    const [r, g, b] = (await page.evaluate(() => window.__firstPaint)).match(/\d+/g).map(Number);
    assert.ok((0.2126 * r + 0.7152 * g + 0.0722 * b) / 255 < 0.25, `the first frame is dark (${r}, ${g}, ${b})`);

    if (SHOTS) mkdirSync(SHOTS, { recursive: true });
    const findings = [];
    for (const [width, height] of [[1280, 900], [800, 600]]) {
      await page.setViewportSize({ width, height });
      for (const [name, show] of SCREENS) {
        await page.evaluate(() => { try { closeModal(); } catch (e) { /* none */ } document.querySelectorAll('dialog[open]').forEach((d) => d.close()); document.querySelectorAll('.pin-lock-v128').forEach((el) => el.remove()); document.body.classList.remove('qv-pin-locked-v130'); });
        await page.evaluate(show);
        await sleep(300);
        for (const finding of await seriousAxeFindings(page)) findings.push(`${name} ${width}×${height}: ${finding}`);
        if (SHOTS) await page.screenshot({ path: path.join(SHOTS, `dark-${name.replace(/\s+/g, '-')}-${width}.png`) });
      }
    }
    assert.deepEqual(findings, []);

    // "As the system": light while the system is light, dark when it turns dark.
    await page.evaluate(() => { document.querySelectorAll('.pin-lock-v128').forEach((el) => el.remove()); });
    await page.emulateMedia({ colorScheme: 'light' });
    await openAppearance(page);
    await page.selectOption('[data-pz-field="mode"]', 'system');
    await page.click('[data-pz-action="apply"]');
    await page.click('[data-pz-revert="keep"]');
    assert.ok(await luminanceOf(page) > 0.6, 'as a light system');
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.waitForFunction(() => document.body.getAttribute('data-qv-theme') === 'dark');
    assert.ok(await luminanceOf(page) < 0.25, 'as a dark system');
  } finally {
    await app.cleanup();
  }
});
