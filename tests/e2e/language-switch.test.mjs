// Switching the interface language in the real window (the real host, Debian's Chromium): on every
// view English and back gives the same Russian page as before; a goal whose steps are edited in
// English is saved with its Russian steps; and the views in English pass the axe-core check.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { buildDocument } from '../fixtures/generate.mjs';
import { startApp } from './lib/host.mjs';
import { MAIN_VIEWS, hostState } from './lib/views.mjs';
import { seriousAxeFindings } from './lib/axe.mjs';

let app, page;
before(async () => {
  app = await startApp();
  page = app.page;
  await page.waitForFunction(() => window.state && !document.querySelector('#app').classList.contains('loading'), null, { timeout: 60000 });
  await page.setViewportSize({ width: 1280, height: 900 });
  // Enough tasks that Month draws its matrix in two steps, with the frozen column copied twice.
  const doc = buildDocument({ tasks: 30, days: 60, goals: 5, seed: 3 });
  doc.settings.onboardingV140Done = true;
  await page.evaluate((generated) => { state = generated; normalizeState(); render(); }, doc);
  // The replaced document is saved and its history entry made before the first snapshot: the
  // saves page shows both, and they must not move on between its Russian snapshots.
  await page.evaluate(async () => {
    await saveCriticalV499('task-add');
    const idle = () => !saveEngineV499.debounceTimer && !historyV499.eventTimer;
    for (let wait = 0; wait < 600 && !idle(); wait++) await new Promise((resolve) => setTimeout(resolve, 50));
    await saveEngineV499.commitQueue;
  });
});
after(async () => { await app?.cleanup(); });

const VIEWS = [
  ...MAIN_VIEWS,
  ['Tasks page', () => { view = 'tasks'; window.qvSettingsTabV497 = 'tasks'; render(); }],
  ['Saves page', () => { view = 'tasks'; window.qvSettingsTabV497 = 'saves'; render(); }],
];

// What the user sees: the visible text of the window and the three translated attributes, without
// the save indicator (its state and time move on by themselves).
function snapshot() {
  const indicator = document.querySelector('#saveIndicatorV499');
  if (indicator) indicator.hidden = true;
  const attributes = [...document.querySelectorAll('#app [placeholder], #app [title], #app [aria-label]')]
    .filter((el) => !el.closest('#saveIndicatorV499'))
    .map((el) => ['placeholder', 'title', 'aria-label'].map((name) => el.getAttribute(name) || '').join('|'));
  const text = document.querySelector('#app').innerText;
  if (indicator) indicator.hidden = false;
  return { lang: document.documentElement.lang, title: document.title, text, attributes };
}
const frames = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0))));
// The current view drawn from nothing in the current language, the way opening it draws it.
function redrawFromScratch() {
  document.getElementById('view').innerHTML = '';
  render();
}

// A switch redraws only what it must; what it leaves has to be what a fresh render shows.
async function assertLikeFreshRender(name, language) {
  const switched = await page.evaluate(snapshot);
  await page.evaluate(redrawFromScratch);
  await page.evaluate(frames);
  await page.evaluate(frames);
  assert.deepEqual(switched, await page.evaluate(snapshot), `${name}: the switch to ${language} shows what a fresh render shows`);
}

test('English and back to Russian on every view gives the page it was', async () => {
  for (const [name, show] of VIEWS) {
    await page.evaluate(() => window.quorvelI18n.setLanguage('ru'));
    await page.evaluate(show);
    await page.evaluate(frames);
    const russian = await page.evaluate(snapshot);
    assert.equal(russian.lang, 'ru', name);

    await page.evaluate(() => window.quorvelI18n.setLanguage('en'));
    await page.evaluate(frames);
    const english = await page.evaluate(snapshot);
    assert.equal(english.lang, 'en', name);
    assert.equal(english.title, russian.title, `${name}: the window title keeps its form`);
    assert.notEqual(english.text, russian.text, `${name}: English shows`);
    await assertLikeFreshRender(name, 'English');

    await page.evaluate(() => window.quorvelI18n.setLanguage('ru'));
    await page.evaluate(frames);
    assert.deepEqual(await page.evaluate(snapshot), russian, `${name}: back in Russian`);
    await assertLikeFreshRender(name, 'Russian');
  }
});

test('a goal whose steps are edited in English keeps its Russian steps', async () => {
  await page.evaluate(() => window.quorvelI18n.setLanguage('en'));
  const goalId = await page.evaluate(() => {
    const goal = state.goals[0];
    goal.kind = 'milestones';
    goal.milestones = [{ id: 'crawl-a', title: 'Учёба', done: false }, { id: 'crawl-b', title: 'Дом', done: true }];
    view = 'goals';
    render();
    openGoalModal(goal.id);
    return goal.id;
  });
  await page.evaluate(frames);
  const area = page.locator('#goalMilestones');
  assert.match(await area.inputValue(), /\[ \] Учёба/);
  assert.equal(await page.locator('#modalSubmit').innerText(), 'Save');
  await area.fill((await area.inputValue()) + '\n[ ] Еда');
  await page.click('#modalSubmit');
  await page.waitForFunction((id) => state.goals.find((g) => g.id === id).milestones.length === 3, goalId);
  await page.evaluate(() => saveImmediately('language-switch-test'));
  await page.waitForFunction(async (id) => {
    const response = await fetch('/api/state', { cache: 'no-store' });
    const stored = (await response.json()).state;
    return stored && stored.goals.find((g) => g.id === id).milestones.length === 3;
  }, goalId, { timeout: 20000, polling: 300 });
  const stored = (await hostState(page)).goals.find((g) => g.id === goalId);
  assert.deepEqual(stored.milestones.map((m) => m.title), ['Учёба', 'Дом', 'Еда']);
  await page.evaluate(() => window.quorvelI18n.setLanguage('ru'));
});

test('the views in English: no serious or critical axe finding', async () => {
  await page.evaluate(() => { closeModal(); window.quorvelI18n.setLanguage('en'); });
  const problems = [];
  for (const [name, show] of VIEWS) {
    await page.evaluate(show);
    await page.waitForTimeout(350);   // past the view's fade-in
    const findings = await seriousAxeFindings(page);
    if (findings.length) problems.push(`${name}:\n  ` + findings.join('\n  '));
  }
  await page.evaluate(() => window.quorvelI18n.setLanguage('ru'));
  if (problems.length) throw new Error(problems.join('\n'));
});
