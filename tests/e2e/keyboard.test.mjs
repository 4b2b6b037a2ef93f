// Keyboard alone in the real window of the real host: Tab reaches every control of Today, Month,
// the tasks page and Goals, and Enter, Space and the arrow keys operate them (a tick on Today and
// in the Month matrix, a colour from the tasks page's palette, a goal added through its dialog).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { buildDocument } from '../fixtures/generate.mjs';
import { startApp } from './lib/host.mjs';

let app, page;
before(async () => {
  app = await startApp();
  page = app.page;
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.waitForFunction(() => window.state && !document.querySelector('#app').classList.contains('loading'), null, { timeout: 30000 });
  const doc = buildDocument({ tasks: 5, days: 20, goals: 3, seed: 5 });
  // Loaded in place, not by a reload: a slow reload on a busy machine reads as a closed window.
  await page.evaluate((generated) => { state = generated; normalizeState(); render(); }, doc);
});
after(async () => { await app?.cleanup(); });

async function show(viewId) {
  await page.evaluate((v) => {
    closeModal();
    view = v;
    // The settings open on their tasks section.
    if (v === 'tasks' && typeof window.openQuorvelSettingsGroupV129 === 'function') window.openQuorvelSettingsGroupV129('tasks');
    else { qvSettingsTabV497 = 'tasks'; render(); }
    window.scrollTo(0, 0);
  }, viewId);
  await page.waitForTimeout(300);
}

// Presses Tab from the top of the page until every tabbable control of the view has had the
// focus (or the presses run out); returns the controls never reached, described.
async function unreachedByTab(limitPerControl = 2) {
  const total = await page.evaluate(() => {
    // Controls of a closed <details> count once it is opened: its summary is what Tab reaches.
    const folded = (el) => !!el.closest('details:not([open])') && !el.matches('details > summary');
    const tabbable = (el) => el.tabIndex >= 0 && !el.disabled && el.getClientRects().length > 0 && !folded(el) && !el.closest('[hidden], [inert]') && getComputedStyle(el).visibility !== 'hidden';
    window.__qvWalk = { controls: [...document.querySelectorAll('#view :is(button, input, select, textarea, summary, a[href], [tabindex])')].filter(tabbable), seen: new Set() };
    document.addEventListener('focusin', (event) => window.__qvWalk && window.__qvWalk.seen.add(event.target));
    if (document.activeElement) document.activeElement.blur();
    return window.__qvWalk.controls.length;
  });
  assert.ok(total > 0, 'the view has controls');
  for (let i = 0; i < total * limitPerControl + 40; i++) {
    await page.keyboard.press('Tab');
    if (i % 10 === 9 && await page.evaluate(() => window.__qvWalk.controls.every((el) => window.__qvWalk.seen.has(el)))) break;
  }
  return page.evaluate(() => {
    const missing = window.__qvWalk.controls.filter((el) => !window.__qvWalk.seen.has(el) && el.isConnected);
    window.__qvWalk = null;
    return missing.map((el) => el.outerHTML.slice(0, 140));
  });
}

for (const viewId of ['today', 'month', 'tasks', 'goals']) {
  test(`Tab reaches every control of ${viewId}`, async () => {
    await show(viewId);
    assert.deepEqual(await unreachedByTab(), []);
    if (viewId === 'tasks') {
      // The hidden tasks open with Enter on their summary; their controls are then reached too.
      assert.ok(await page.$('#view details.hidden-tasks > summary'), 'the document has hidden tasks');
      await page.evaluate(() => document.activeElement?.blur());
      await tabTo('#view details.hidden-tasks > summary');
      await page.keyboard.press('Enter');
      assert.equal(await page.evaluate(() => document.querySelector('#view details.hidden-tasks').open), true);
      assert.deepEqual(await unreachedByTab(), []);
    }
  });
}

// Tabs forward until `selector` has the focus; fails after `limit` presses.
async function tabTo(selector, limit = 400) {
  for (let i = 0; i < limit; i++) {
    await page.keyboard.press('Tab');
    if (await page.evaluate((s) => document.activeElement && document.activeElement.matches(s), selector)) return;
  }
  assert.fail('Tab never reached ' + selector);
}

test('Today: Space on a task ticks it and Space again unticks it', async () => {
  await show('today');
  await tabTo('#view .habit-item .check');
  const id = await page.evaluate(() => document.activeElement.closest('.habit-item').dataset.habit);
  const before = await page.evaluate((h) => isDone(todayKey(), h), id);
  await page.keyboard.press('Space');
  assert.equal(await page.evaluate((h) => isDone(todayKey(), h), id), !before);
  await page.keyboard.press('Space');
  assert.equal(await page.evaluate((h) => isDone(todayKey(), h), id), before);
});

test('Month: Enter ticks the focused matrix cell and keeps the focus there', async () => {
  await show('month');
  await tabTo('#view button[data-habit][data-date]:not(:disabled)');
  const cell = await page.evaluate(() => { const el = document.activeElement; return { day: el.dataset.date, habit: el.dataset.habit }; });
  const before = await page.evaluate((c) => isDone(c.day, c.habit), cell);
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate((c) => isDone(c.day, c.habit), cell), !before);
  assert.equal(await page.evaluate((c) => document.activeElement.dataset.date === c.day && document.activeElement.dataset.habit === c.habit, cell), true);
  await page.keyboard.press('Enter');
});

test('Tasks page: the colour palette opens with an arrow key, walks with arrows and picks with Enter', async () => {
  await show('tasks');
  await tabTo('#view .task-row .color-picker-toggle');
  const id = await page.evaluate(() => document.activeElement.closest('[data-id]').dataset.id);
  const before = await page.evaluate((t) => habitById(t).color, id);
  await page.keyboard.press('ArrowDown');
  assert.ok(await page.evaluate(() => document.activeElement.classList.contains('color-choice')), 'the palette has the focus');
  await page.keyboard.press('ArrowRight');
  const chosen = await page.evaluate(() => document.activeElement.getAttribute('data-color-choice'));
  await page.keyboard.press('Enter');
  await page.waitForTimeout(200);
  const after = await page.evaluate((t) => habitById(t).color, id);
  assert.equal(after, chosen);
  assert.notEqual(after, before);
});

test('Goals: Enter opens the new goal dialog, typing and Enter add the goal, Escape closes a dialog', async () => {
  await show('goals');
  const count = await page.evaluate(() => state.goals.length);
  await tabTo('#addGoal');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#modal[open] #goalTitle');
  assert.equal(await page.evaluate(() => document.activeElement && document.activeElement.id), 'goalTitle');
  await page.keyboard.type('Пробежать полумарафон');
  await page.keyboard.press('Enter');
  await page.waitForFunction((n) => state.goals.length === n + 1, count, { timeout: 5000 });
  assert.equal(await page.evaluate(() => state.goals[state.goals.length - 1].title), 'Пробежать полумарафон');
  // After the save the focus is on the new goal's "Изменить".
  assert.ok(await page.evaluate(() => document.activeElement.matches('[data-goal-edit]')));
  await page.keyboard.press('Enter');
  await page.waitForSelector('#modal[open]');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.querySelector('#modal').open);
});

// One owner of layers, with the real hotkeys module loaded: Escape on the recovery code goes
// through the dialog's own guard, and neither that dialog nor a restore leaves the next dialog
// with a disabled OK, no Cancel or no ×.
test('Escape keeps the recovery code; after it and after a restore the next dialog works', async () => {
  assert.equal(await page.evaluate(() => window.__quorvelHotkeysV127 === true), true, 'the real hotkeys module runs');
  const openPinSetup = async () => {
    await page.evaluate(() => window.openQuorvelSettingsGroupV129('data'));
    await page.click('[data-settings-action="pin-setup"]');
    await page.waitForSelector('#modal[open] #qvPinNew');
  };
  const nextDialogWorks = async (after) => {
    await openPinSetup();
    assert.equal(await page.isDisabled('#modalSubmit'), false, after + ': OK works');
    assert.equal(await page.isVisible('#modalCancel'), true, after + ': Cancel is there');
    assert.equal(await page.isVisible('#modalClose'), true, after + ': × is there');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('#modal').open);
  };
  await show('tasks');
  await openPinSetup();
  await page.fill('#qvPinNew', '2468');
  await page.fill('#qvPinRepeat', '2468');
  await page.click('#modalSubmit');
  await page.waitForSelector('#modal[open] #qvRecoveryCode');
  const code = await page.textContent('#qvRecoveryCode');
  for (const key of ['Escape', 'Control+k']) {
    await page.keyboard.press(key);
    await page.waitForTimeout(200);
    assert.equal(await page.textContent('#modal[open] #qvRecoveryCode'), code, key + ' left the code on screen');
  }
  await page.mouse.click(5, 5);
  await page.waitForTimeout(200);
  assert.equal(await page.isVisible('#qvRecoveryCode'), true, 'the backdrop left it too');
  await page.check('#qvRecoverySaved');
  await page.click('#modalSubmit');
  await page.waitForFunction(() => !document.querySelector('#modal').open);
  await nextDialogWorks('after the recovery code');

  // A restore of an imported file, then the saves dialog is closed.
  const exported = await page.evaluate(() => JSON.stringify(state));
  await page.evaluate(() => window.openQuorvelSettingsGroupV129('saves'));
  await page.waitForSelector('#saveImportInputV150', { state: 'attached' });
  await page.setInputFiles('#saveImportInputV150', { name: 'quorvel-data.json', mimeType: 'application/json', buffer: Buffer.from(exported) });
  await page.waitForSelector('#modal[open] .saves-v150-preview');
  await page.click('#modalSubmit');
  await page.waitForFunction(() => document.querySelector('#toast').textContent.startsWith('Выбранные данные восстановлены.'), null, { timeout: 30000 });
  await page.evaluate(() => { if (document.querySelector('#modal').open) document.querySelector('#modalClose').click(); });
  await nextDialogWorks('after a restore');
  // The PIN is taken away again through the same dialog, so the other tests see no lock.
  await openPinSetup();
  await page.click('#qvPinDisable');
  await page.waitForFunction(() => window.__QUORVEL_PIN_ENABLED === false);
});
