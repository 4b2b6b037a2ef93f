// The layout editor in the real window of the real host: Today's cards arranged in the editor
// (checked by axe at 1280×900 and 390×844, with the preset menu open too), saved, a tick inside a
// tab that keeps the picked tab, and after a restart Today in the stored layout.
// With QUORVEL_SCREENSHOT_DIR set, the editor and Today are photographed there.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { makeHome, startApp } from './lib/host.mjs';
import { hostState } from './lib/views.mjs';
import { assertNoSeriousAxeFindings } from './lib/axe.mjs';

const shots = process.env.QUORVEL_SCREENSHOT_DIR || '';
async function photograph(page, name) {
  if (!shots) return;
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, `layout-editor-${name}.png`) });
}

async function todayReady(page) {
  try {
    await page.waitForFunction(() => window.state && document.querySelector('#view .today-layout.arrow-live-layout-v122')
      && document.querySelector('.top-actions [data-arrow-editor-open]'), null, { timeout: 60000 });
  } catch (error) {
    const seen = await page.evaluate(() => ({
      loaded: !!window.state, view: typeof view === 'string' ? view : null, toast: document.getElementById('toast')?.textContent,
      content: document.getElementById('view')?.innerHTML.slice(0, 300)
    })).catch((inner) => String(inner));
    throw new Error(`Today was not drawn in its layout: ${JSON.stringify(seen)}`, { cause: error });
  }
}
// Today's cards as drawn: a block by its id, a tab card as "tabs:" and its tabs (selected marked *).
function todayCards(page) {
  return page.evaluate(() => [...document.querySelectorAll('#view .today-layout > *')].map((el) => {
    if (el.classList.contains('arrow-tab-card-v122')) {
      return 'tabs:' + [...el.querySelectorAll('[data-arrow-tab]')].map((t) => t.dataset.arrowTab + (t.getAttribute('aria-selected') === 'true' ? '*' : '')).join(',');
    }
    return el.dataset.arrowBlock || el.className;
  }));
}
async function waitForStored(page, predicate, what) {
  const deadline = Date.now() + 20000;
  for (;;) {
    const doc = await hostState(page);
    if (doc && predicate(doc)) return doc;
    if (Date.now() > deadline) throw new Error(`the host never stored ${what}`);
    await sleep(150);
  }
}
const row = (unit, action) => `#arrowEditorV122 [data-unit="${unit}"] [data-editor-action="${action}"]`;

test('layout editor: edit, save, tick inside a tab, restart', async () => {
  const home = makeHome();
  let app;
  try {
    app = await startApp({ home });
    let page = app.page;
    await page.setViewportSize({ width: 1280, height: 900 });
    await todayReady(page);
    // One task, so the task list has a tick to press.
    await page.evaluate(() => {
      state.habits.push({ id: 'habit_e2e', title: 'Прогулка', category: 'Другое', weight: 3, color: 'default', startDate: todayKey(), createdAt: new Date().toISOString(), active: true });
      saveImmediately('task-add');
      render();
    });
    await waitForStored(page, (d) => d.habits.some((h) => h.id === 'habit_e2e'), 'the task');

    await page.click('.top-actions [data-arrow-editor-open]');
    await page.waitForSelector('#arrowEditorV122 .arrow-row-v122');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.editorAction), 'cancel', 'focus on the back button');
    await photograph(page, 'open-1280');
    await assertNoSeriousAxeFindings(page, 'editor at 1280×900');

    // Extras up next to the task list, joined with it; the day card wide; focus hidden.
    await page.click(row('extras', 'up'));
    await page.click(row('extras', 'pair'));
    await page.click(row('tasks', 'join'));
    await page.click(row('progress', 'size-up'));
    await page.click(row('focus', 'visibility'));
    assert.equal(await page.evaluate(() => state.settings.arrowLayoutV122 ?? null), null, 'nothing stored before saving');
    await page.click('#arrowEditorV122 [data-editor-action="presets"]');
    await page.waitForSelector('#arrowPresetMenuV122:not([hidden])');
    await photograph(page, 'presets-1280');
    await assertNoSeriousAxeFindings(page, 'editor with the preset menu at 1280×900');
    await page.click('#arrowEditorV122 .arrow-preview-note-v122');
    await page.waitForSelector('#arrowPresetMenuV122[hidden]', { state: 'attached' });

    await page.setViewportSize({ width: 390, height: 844 });
    await photograph(page, 'edited-390');
    await assertNoSeriousAxeFindings(page, 'editor at 390×844');
    const overflow = await page.evaluate(() => document.getElementById('arrowEditorV122').scrollWidth - window.innerWidth);
    assert.ok(overflow <= 0, `the editor is wider than the window by ${overflow} px`);
    await page.setViewportSize({ width: 1280, height: 900 });

    await page.click('#arrowEditorV122 [data-editor-action="save"]');
    await page.waitForSelector('#arrowEditorV122', { state: 'detached' });
    const stored = await waitForStored(page, (d) => d.settings && d.settings.arrowLayoutV122, 'the layout');
    assert.deepEqual(stored.settings.arrowLayoutV122.order, ['progress', 'focus', 'extras', 'tasks']);
    assert.deepEqual(stored.settings.arrowLayoutV122.hidden, ['focus']);
    assert.deepEqual(stored.settings.arrowLayoutV122.groups.map((g) => [g.members, g.active]), [[['extras', 'tasks'], 'extras']]);
    assert.deepEqual(await todayCards(page), ['progress', 'tabs:extras*,tasks']);

    // Pick the task tab, tick inside it: the tick is stored and the tab stays.
    await page.click('[data-arrow-tab="tasks"]');
    await page.click('#view .habit-item[data-habit="habit_e2e"] .check');
    await waitForStored(page, (d) => d.checks && Object.values(d.checks).some((day) => day && day.habit_e2e), 'the tick');
    await sleep(300);
    assert.deepEqual(await todayCards(page), ['progress', 'tabs:extras,tasks*']);
    assert.equal(await page.evaluate(() => document.querySelector('[data-arrow-panel="tasks"]').hidden), false);
    await photograph(page, 'today-1280');
    await assertNoSeriousAxeFindings(page, 'Today with a tab card');

    // Restart: Today opens in the stored layout, on the stored tab.
    await app.stop();
    app = await startApp({ home });
    page = app.page;
    await todayReady(page);
    await page.waitForFunction(() => document.querySelector('#view .arrow-tab-card-v122'), null, { timeout: 20000 });
    assert.deepEqual(await todayCards(page), ['progress', 'tabs:extras*,tasks']);
    assert.ok(await page.evaluate(() => document.querySelector('#view .today-main-card').classList.contains('arrow-size-wide')));

    // At 720 px and below every card takes the one column, whatever its size.
    await page.evaluate(() => {
      state.settings.arrowLayoutV122 = { order: ['progress', 'focus', 'tasks', 'extras'], sizes: { progress: 'compact', focus: 'half', tasks: 'tall', extras: 'half' } };
      render();
    });
    const columns = async () => page.evaluate(() => [...document.querySelectorAll('#view .today-layout > *')]
      .map((el) => Math.round(el.getBoundingClientRect().width)));
    const wide = await columns();
    assert.ok(wide[0] < wide[2] && wide[0] === wide[1], `two columns at 1280: ${wide}`);
    await page.setViewportSize({ width: 720, height: 900 });
    await page.waitForFunction(() => new Set([...document.querySelectorAll('#view .today-layout > *')]
      .map((el) => Math.round(el.getBoundingClientRect().width))).size === 1, null, { timeout: 10000 });
    await photograph(page, 'today-720');
    // In the one column the cards keep the stored order, not Today's own narrow order.
    await page.evaluate(() => {
      state.settings.arrowLayoutV122 = { order: ['extras', 'tasks', 'focus', 'progress'] };
      render();
    });
    const byTop = await page.evaluate(() => [...document.querySelectorAll('#view .today-layout > *')]
      .sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top).map((el) => el.dataset.arrowBlock));
    assert.deepEqual(byTop, ['extras', 'tasks', 'focus', 'progress']);
  } finally {
    if (app) await app.stop();
    rmSync(home, { recursive: true, force: true });
  }
});
