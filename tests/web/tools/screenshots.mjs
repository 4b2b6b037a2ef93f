// Renders the client page in Debian's Chromium with a generated document and writes
// screenshots, then reports any horizontal overflow between 320 and 1600 px.
//
//   node tests/web/tools/screenshots.mjs [out-dir]      (default: /tmp/quorvel-shots)
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL, fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { buildDocument } from '../../fixtures/generate.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const outDir = process.argv[2] || '/tmp/quorvel-shots';
fs.mkdirSync(outDir, { recursive: true });
const pageUrl = pathToFileURL(path.join(root, 'web', 'index.html')).href;

const doc = buildDocument({ tasks: 14, days: 120, seed: 3 });
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const shots = [];
  for (const view of ['today', 'month', 'goals', 'tasks']) {
    for (const [width, height] of [[1280, 900], [390, 844]]) shots.push({ name: `${view}-${width}x${height}`, width, height, view });
  }
  shots.push({ name: 'empty-1280x900', width: 1280, height: 900, view: 'today', empty: true });
  shots.push({ name: 'lock-390x844', width: 390, height: 844, locked: true });
  for (const shot of shots) {
    const context = await browser.newContext({ viewport: { width: shot.width, height: shot.height }, locale: 'ru-RU' });
    const page = await context.newPage();
    await page.addInitScript(({ boot, locked }) => {
      window.__QUORVEL_BOOT_STATE = boot;
      window.__QUORVEL_SECURITY_LOCKED = locked;
    }, { boot: shot.empty || shot.locked ? null : doc, locked: !!shot.locked });
    await page.goto(pageUrl);
    await page.waitForTimeout(400);
    if (shot.view && shot.view !== 'today') {
      await page.evaluate((v) => { window.view = v; window.render(); }, shot.view);
      await page.waitForTimeout(250);
    }
    const file = path.join(outDir, shot.name + '.png');
    await page.screenshot({ path: file });
    console.log('wrote', file);
    await context.close();
  }

  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  await page.addInitScript((boot) => { window.__QUORVEL_BOOT_STATE = boot; }, doc);
  await page.goto(pageUrl);
  await page.waitForTimeout(300);
  const problems = [];
  for (const view of ['today', 'month', 'analytics', 'goals', 'work', 'tasks']) {
    for (let width = 320; width <= 1600; width += 10) {
      await page.setViewportSize({ width, height: 800 });
      const overflow = await page.evaluate((v) => {
        if (window.view !== v) { window.view = v; window.render(); }
        return document.documentElement.scrollWidth - window.innerWidth;
      }, view);
      if (overflow > 0) problems.push(`${view} @ ${width}px: ${overflow}px`);
    }
  }
  console.log(problems.length ? 'overflow:\n' + problems.join('\n') : 'no horizontal overflow from 320 to 1600 px');
  await context.close();
} finally {
  await browser.close();
}
