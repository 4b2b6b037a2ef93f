// Accessibility of every view and every dialog of the app in its real window (the real host,
// Debian's Chromium), in Russian, at 1280×900 and 390×844: axe-core finds nothing serious or
// critical. The document is a generated one with tasks, goals and history.
import { test, before, after } from 'node:test';
import { buildDocument } from '../fixtures/generate.mjs';
import { startApp } from './lib/host.mjs';
import { seriousAxeFindings } from './lib/axe.mjs';

const SIZES = [[1280, 900], [390, 844]];
let app, page;

before(async () => {
  app = await startApp();
  page = app.page;
  await page.waitForFunction(() => window.state && !document.querySelector('#app').classList.contains('loading'), null, { timeout: 30000 });
  const doc = buildDocument({ tasks: 10, days: 60, goals: 5, seed: 3 });
  // Loaded in place, not by a reload: a slow reload on a busy machine reads as a closed window.
  await page.evaluate((generated) => { state = generated; normalizeState(); render(); }, doc);
});
after(async () => { await app?.cleanup(); });

// Each screen: how to show it from a fresh render of Today, and a name for the report.
const SCREENS = [
  ['Today', () => { view = 'today'; render(); }],
  ['Month', () => { view = 'month'; render(); }],
  ['Analytics', () => { view = 'analytics'; render(); }],
  ['Goals', () => { view = 'goals'; render(); }],
  ['Finance', () => { view = 'work'; render(); }],
  ['Tasks page', () => { view = 'tasks'; window.openQuorvelSettingsGroupV129('tasks'); }],
  ['Saves page', () => { view = 'tasks'; window.openQuorvelSettingsGroupV129('saves'); }],
  ['quick task dialog', () => { view = 'today'; render(); openQuickTaskV155(); }],
  ['new goal dialog', () => { view = 'goals'; render(); openGoalModal(); }],
  ['goal edit dialog', () => { view = 'goals'; render(); openGoalModal(state.goals[0].id); }],
  ['PIN lock screen', () => { renderBackendSecurityLock(); }],
  ['confirmation dialog', () => { askConfirm({ title: 'Удалить задачу?', message: 'Задача и её отметки исчезнут.', okText: 'Удалить', danger: true, onOk: function () {} }); }],
];

test('no serious or critical axe finding in any view or dialog, at 1280×900 and 390×844', async () => {
  const problems = [];
  for (const [width, height] of SIZES) {
    await page.setViewportSize({ width, height });
    for (const [name, show] of SCREENS) {
      await page.evaluate(() => {
        closeModal();
        document.querySelector('.pin-lock-v128')?.remove();
        document.body.classList.remove('qv-pin-locked-v130');
      });
      await page.evaluate(show);
      await page.waitForTimeout(350);
      const findings = await seriousAxeFindings(page);
      if (findings.length) problems.push(`${name} at ${width}×${height}:\n  ` + findings.join('\n  '));
    }
  }
  if (problems.length) throw new Error(problems.join('\n'));
});
