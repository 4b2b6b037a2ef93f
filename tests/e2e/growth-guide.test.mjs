// The first-run guide in the real window of the real host: a fresh data folder opens it; going
// through it stores the group, the tasks and the goal and logs the product events; the next start
// does not bring it back; skipping everything stores only the done flag; a PIN-locked start shows no
// guide. The axe-core check and screenshots at two sizes are taken on the way.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, rmSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { dataFolderOf, makeHome, startApp, startHost } from './lib/host.mjs';
import { seriousAxeFindings } from './lib/axe.mjs';
import { hostState } from './lib/views.mjs';
import { SCREEN_SIZES as SIZES, screenshotFolder as shots } from './feedback-helpers.mjs';


async function checkAndShoot(page, name) {
  mkdirSync(shots, { recursive: true });
  for (const size of SIZES) {
    await page.setViewportSize(size);
    await sleep(200);
    assert.deepEqual(await seriousAxeFindings(page, { include: '.onboarding-v140' }), [], `axe on ${name} at ${size.width}`);
    await page.screenshot({ path: path.join(shots, `guide-${name}-${size.width}x${size.height}.png`) });
  }
  await page.setViewportSize(SIZES[0]);
}
// A fresh document reaches the host with the client's first save, which a busy machine can delay.
async function waitForHost(page, predicate, what, timeoutMs = 30000) {
  for (const deadline = Date.now() + timeoutMs; Date.now() < deadline;) {
    const stored = await hostState(page);
    if (stored && predicate(stored)) return stored;
    await sleep(100);
  }
  throw new Error(`the host never stored ${what}`);
}
function events(home) {
  const file = path.join(dataFolderOf(home), 'Data', 'product-events.ndjson');
  return existsSync(file) ? readFileSync(file, 'utf8').trim().split('\n').map((line) => JSON.parse(line)) : [];
}

test('a fresh start: the guide creates group, tasks and goal, logs its events and does not come back at the next start', async () => {
  const home = makeHome();
  try {
    const app = await startApp({ home, firstRunGuide: true });
    try {
      const { page } = app;
      await page.waitForSelector('.onboarding-v140 #onboardingGroupV140', { timeout: 20000 });
      await page.fill('#onboardingGroupV140', 'Здоровье');
      await checkAndShoot(page, 'group');
      await page.click('[data-onboarding-next]');
      await page.fill('[data-onboarding-title="0"]', 'Бег');
      await page.click('[data-onboarding-add]');
      await page.fill('[data-onboarding-title="1"]', 'бег');
      await page.click('[data-onboarding-add]');
      await page.fill('[data-onboarding-title="2"]', 'Растяжка 10 минут');
      await page.selectOption('[data-onboarding-weight="2"]', '4');
      await checkAndShoot(page, 'tasks');
      await page.click('[data-onboarding-next]');
      await checkAndShoot(page, 'goal');
      await page.click('[data-onboarding-goal]', { button: 'right' });
      await page.waitForSelector('#modal[open] #goalTitle');
      assert.equal(await page.isHidden('.onboarding-v140'), true);
      await page.fill('#goalTitle', 'Пробежать 10 км');
      await page.click('#modalSubmit');
      await page.waitForSelector('.onboarding-v140:not([hidden]) [data-onboarding-goal]');
      assert.match(await page.textContent('[data-onboarding-goal]'), /ЦЕЛЬ СОЗДАНАПробежать 10 км/);
      await page.click('[data-onboarding-next]');
      await page.waitForSelector('.onboarding-v140', { state: 'detached' });
      assert.equal(await page.textContent('#toast'), 'Quorvel готов к работе');

      const stored = await waitForHost(page, (doc) => doc.settings && doc.settings.onboardingV140Done === true, 'the done flag');
      assert.ok(stored.settings.groupOrder.includes('Здоровье'));
      assert.deepEqual(stored.habits.map((h) => [h.title, h.category, h.weight]), [['Бег', 'Здоровье', 2], ['Растяжка 10 минут', 'Здоровье', 4]]);
      assert.deepEqual(stored.goals.map((g) => g.title), ['Пробежать 10 км']);
      const logged = events(home).map((e) => e.name);
      assert.deepEqual(logged.filter((name) => name.startsWith('onboarding')), ['onboarding_started', 'onboarding_completed']);
      assert.deepEqual(events(home).find((e) => e.name === 'onboarding_completed').properties,
        { goal_created: true, group_created: true, steps_skipped: 0, tasks_added: 2 });
    } finally {
      await app.stop();
    }
    // The next start opens straight into the app.
    const again = await startApp({ home, firstRunGuide: true });
    try {
      await again.page.waitForFunction(() => window.state && window.quorvelGrowthV140, null, { timeout: 20000 });
      await sleep(1500);
      assert.equal(await again.page.$('.onboarding-v140'), null, 'the next start does not show the guide again');
    } finally {
      await again.stop();
    }
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});

test('skipping every step stores only the done flag', async () => {
  const app = await startApp({ firstRunGuide: true });
  try {
    const { page } = app;
    await page.waitForSelector('.onboarding-v140', { timeout: 20000 });
    const before = await waitForHost(page, () => true, 'the first document');
    await page.fill('#onboardingGroupV140', 'Не сохранять');
    for (let step = 0; step < 3; step += 1) await page.click('[data-onboarding-skip]');
    assert.equal(await page.textContent('#toast'), 'Первый запуск завершён');
    const stored = await waitForHost(page, (doc) => doc.settings.onboardingV140Done === true, 'the done flag');
    assert.deepEqual(stored.habits, before.habits);
    assert.deepEqual(stored.goals, before.goals);
    assert.deepEqual(stored.settings.groupOrder, before.settings.groupOrder);
    assert.deepEqual(stored.actionHistory, before.actionHistory || []);
    assert.deepEqual(events(app.home).filter((e) => e.name.startsWith('onboarding')).map((e) => e.name), ['onboarding_started', 'onboarding_skipped']);
  } finally {
    await app.cleanup();
  }
});

test('a PIN-locked start shows the lock screen and no guide', async () => {
  const home = makeHome();
  try {
    const setup = await startHost({ home });
    try {
      const answer = await setup.api('/api/pin', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{"action":"setup","pin":"5824"}' });
      assert.equal(answer.status, 200);
    } finally {
      await setup.stop();
    }
    const app = await startApp({ home, firstRunGuide: true });
    try {
      // The lock screen itself, not the page's last subresource, is what a locked start must show.
      await app.page.waitForFunction(() => window.__QUORVEL_SECURITY_LOCKED === true && !!document.querySelector('.pin-lock-v128'), null, { timeout: 30000 });
      await sleep(1500);
      assert.equal(await app.page.$('.onboarding-v140'), null);
      assert.deepEqual(events(home).filter((e) => e.name.startsWith('onboarding')), []);
    } finally {
      await app.stop();
    }
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});

// Closable at any time with Escape (real keys, the real hotkeys module), resumed where it was
// left; and a document that holds tasks but no done flag (an older backup restored) is never
// covered by the guide at the next start.
test('Escape closes the guide and it resumes; a document with tasks never gets the guide', async () => {
  const home = makeHome();
  try {
    let app = await startApp({ home, firstRunGuide: true });
    try {
      const { page } = app;
      await page.waitForSelector('.onboarding-v140 #onboardingGroupV140', { timeout: 20000 });
      await page.fill('#onboardingGroupV140', 'Дом');
      await page.keyboard.press('Enter');
      await page.waitForSelector('[data-onboarding-title="0"]');
      await page.fill('[data-onboarding-title="0"]', 'Полить цветы');
      await page.keyboard.press('Escape');
      await page.waitForSelector('.onboarding-v140', { state: 'detached' });
      assert.equal(await page.evaluate(() => document.getElementById('app').hasAttribute('inert')), false);
      await page.evaluate(() => window.quorvelGrowthV140.openOnboarding(true));
      assert.equal(await page.inputValue('[data-onboarding-title="0"]'), 'Полить цветы', 'resumed at step 2 with the text');
      await page.click('[data-onboarding-close]');
      await page.waitForSelector('.onboarding-v140', { state: 'detached' });
      await page.evaluate(async () => {
        state.habits.push({ id: 'habit_water', title: 'Полить цветы', category: 'Дом', weight: 2, color: 'default', startDate: todayKey(), createdAt: new Date().toISOString(), active: true });
        state.checks[todayKey()] = { habit_water: true };
        delete state.settings.onboardingV140Done;
        await saveCriticalV499('task-add');
      });
      await waitForHost(page, (doc) => doc.habits.length === 1 && !doc.settings.onboardingV140Done, 'the task without the flag');
    } finally {
      await app.stop();
    }
    app = await startApp({ home, firstRunGuide: true });
    try {
      await waitForHost(app.page, (doc) => doc.settings.onboardingV140Done === true, 'the done flag');
      assert.equal(await app.page.$('.onboarding-v140'), null);
      assert.equal(await app.page.evaluate(() => document.getElementById('app').hasAttribute('inert')), false);
    } finally {
      await app.stop();
    }
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});
