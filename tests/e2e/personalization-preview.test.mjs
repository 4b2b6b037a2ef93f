// The personalization preview in the real window: while the controls scroll, the live preview stays
// in view (beside them in a wide pane, above them in a narrow one), at 1280×900 and at 800×600.
// With QUORVEL_SCREENSHOT_DIR set, both are saved there to be looked at.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startApp } from './lib/host.mjs';
import { openAppearance } from './personalization-helpers.mjs';

const SHOTS = process.env.QUORVEL_SCREENSHOT_DIR || '';

test('the preview stays in view while the controls scroll', { timeout: 180000 }, async () => {
  const app = await startApp();
  try {
    const page = app.page;
    await page.waitForFunction(() => window.state && !document.querySelector('#app').classList.contains('loading'), null, { timeout: 60000 });
    if (SHOTS) mkdirSync(SHOTS, { recursive: true });
    for (const [width, height] of [[1280, 900], [800, 600]]) {
      await page.setViewportSize({ width, height });
      await openAppearance(page);
      await sleep(300);
      // Down to the last control, the way a user scrolls to it.
      await page.locator('[data-pz-action="apply"]').scrollIntoViewIfNeeded();
      await sleep(200);
      const seen = await page.evaluate(() => {
        const box = document.querySelector('.pz-preview-screen-v131').getBoundingClientRect();
        const apply = document.querySelector('[data-pz-action="apply"]').getBoundingClientRect();
        return { top: box.top, bottom: box.bottom, height: box.height, applyTop: apply.top, applyBottom: apply.bottom, scrolled: window.scrollY || document.scrollingElement.scrollTop };
      });
      const label = `${width}×${height}`;
      assert.ok(seen.scrolled > 0 || seen.applyBottom <= height, `${label}: the controls were scrolled`);
      assert.ok(seen.top >= 0 && seen.top < height / 2, `${label}: the preview is in view (top ${seen.top})`);
      assert.ok(seen.bottom - seen.top >= 120, `${label}: enough of it shows (${seen.height})`);
      assert.ok(seen.applyBottom <= height && seen.applyTop >= seen.bottom - 1, `${label}: the last control is not hidden under it`);
      if (SHOTS) await page.screenshot({ path: path.join(SHOTS, `preview-${width}.png`) });
    }
  } finally {
    await app.cleanup();
  }
});
