// Hotkeys in the real host's window, shown by Chromium on a virtual display (not headless): every
// action once by its key, Ctrl+N on the English and the Russian layout (the same physical key sends
// "n" or "т"), recording a binding in the help, the palette's filter in Russian and English, and
// the palette and the help at 1280×900 and 390×844 (screenshots, axe-core).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { buildDocument } from '../fixtures/generate.mjs';
import { startApp } from './lib/host.mjs';
import { assertNoSeriousAxeFindings } from './lib/axe.mjs';

const shotsDir = process.env.QUORVEL_SHOTS_DIR || path.join(tmpdir(), 'quorvel-hotkeys-shots');

// A virtual X display of our own, on the first free number.
async function startDisplay() {
  for (let number = 91; number < 140; number++) {
    if (existsSync(`/tmp/.X11-unix/X${number}`) || existsSync(`/tmp/.X${number}-lock`)) continue;
    const child = spawn('Xvfb', [`:${number}`, '-screen', '0', '1400x1000x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
    const exited = new Promise((resolve) => child.on('exit', resolve));
    for (let i = 0; i < 100 && child.exitCode === null; i++) {
      if (existsSync(`/tmp/.X11-unix/X${number}`)) return { display: `:${number}`, child, exited };
      await sleep(50);
    }
    child.kill('SIGTERM');
    await exited;
  }
  throw new Error('no free X display for Xvfb');
}

let display, app, page, cdp;
before(async () => {
  display = await startDisplay();
  app = await startApp({ headless: false, env: { DISPLAY: display.display } });
  page = app.page;
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.waitForFunction(() => window.state && !document.querySelector('#app').classList.contains('loading'), null, { timeout: 30000 });
  const doc = buildDocument({ tasks: 5, days: 10, goals: 2, seed: 11 });
  await page.evaluate((generated) => { state = generated; normalizeState(); render(); }, doc);
  cdp = await page.context().newCDPSession(page);
});
after(async () => {
  await app?.cleanup();
  if (display) { display.child.kill('SIGTERM'); await display.exited; }
});

// One key press as the keyboard sends it: the key's value on the active layout and its physical code.
const VK = { Digit1: 49, Digit2: 50, Digit3: 51, Digit4: 52, Digit5: 53, KeyN: 78, KeyK: 75, Enter: 13, Slash: 191, F1: 112, Escape: 27 };
async function press(key, code, { ctrl = false, shift = false, alt = false } = {}) {
  const modifiers = (alt ? 1 : 0) | (ctrl ? 2 : 0) | (shift ? 8 : 0);
  const base = { modifiers, key, code, windowsVirtualKeyCode: VK[code], nativeVirtualKeyCode: VK[code] };
  await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...base });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
}
async function home() {
  await page.evaluate(() => { window.quorvelHotkeys.close(); closeModal(); view = 'today'; render(); document.activeElement?.blur(); });
}
const currentView = () => page.evaluate(() => view);

test('Ctrl+1…5 switch the views', async () => {
  await home();
  for (const [digit, id] of [['2', 'month'], ['3', 'analytics'], ['4', 'goals'], ['5', 'work'], ['1', 'today']]) {
    await press(digit, 'Digit' + digit, { ctrl: true });
    await page.waitForSelector(`#nav [data-view="${id}"].active`);
    assert.equal(await currentView(), id);
  }
});

test('Ctrl+N opens the quick task dialog on the English and the Russian layout; Ctrl+Enter adds the task', async () => {
  for (const key of ['n', 'т']) {
    await home();
    await press(key, 'KeyN', { ctrl: true });
    await page.waitForSelector('#modal[open].quick-task-modal-v157 #quickTaskTitleV157', { timeout: 5000 });
    if (key === 'n') {
      await press('Escape', 'Escape');
      await page.waitForFunction(() => !document.getElementById('modal').open);
    }
  }
  await page.waitForFunction(() => document.activeElement?.id === 'quickTaskTitleV157');
  await page.keyboard.type('Прогулка');
  await press('Enter', 'Enter', { ctrl: true });
  await page.waitForFunction(() => !document.getElementById('modal').open);
  assert.ok(await page.evaluate(() => state.habits.some((h) => h.title === 'Прогулка')));
});

test('Ctrl+Shift+N opens the tasks section on its extra-task field, even after the saves tab; Ctrl+Enter adds it', async () => {
  await home();
  await page.evaluate(() => { qvSettingsTabV497 = 'saves'; });
  await press('Т', 'KeyN', { ctrl: true, shift: true });
  await page.waitForFunction(() => document.activeElement?.id === 'settingsExtraTitle', null, { timeout: 5000 });
  assert.equal(await currentView(), 'tasks');
  await page.keyboard.type('Позвонить маме');
  await press('Enter', 'Enter', { ctrl: true });
  await page.waitForFunction(() => Object.values(state.extraTodos || {}).flat().some((t) => t.title === 'Позвонить маме'));
});

test('Ctrl+1 typed in a text field stays in the field', async () => {
  await home();
  await page.evaluate(() => { view = 'tasks'; qvSettingsTabV497 = 'tasks'; render(); });
  await page.focus('#newGroupName');
  await press('1', 'Digit1', { ctrl: true });
  await sleep(200);
  assert.equal(await currentView(), 'tasks');
});

test('Ctrl+/ and F1 open the help; a binding is recorded there and the defaults come back', async () => {
  await home();
  await press('/', 'Slash', { ctrl: true });
  await page.waitForSelector('dialog.qv-help[open]');
  await press('Escape', 'Escape');
  await page.waitForSelector('dialog.qv-help', { state: 'detached' });
  await press('F1', 'F1');
  await page.waitForSelector('dialog.qv-help[open]');

  await page.click('[data-hotkey-record="work"]');
  assert.equal(await page.textContent('[data-hotkey-record="work"]'), 'Нажмите клавиши…');
  await press('1', 'Digit1', { ctrl: true });
  assert.equal(await page.textContent('[data-hotkey-record="work"]'), 'Ctrl+1');
  assert.equal(await page.textContent('[data-hotkey-record="today"]'), 'Не назначено');
  assert.equal(await currentView(), 'today', 'recording ran nothing');
  await page.click('[data-help-done]');
  await press('1', 'Digit1', { ctrl: true });
  await page.waitForSelector('#nav [data-view="work"].active');
  const storedPreference = await page.evaluate(() => JSON.parse(localStorage.getItem('quorvelHotkeysV127')));
  assert.equal(storedPreference.work, 'Ctrl+1');
  assert.equal(storedPreference.today, '');

  await press('F1', 'F1');
  await page.click('[data-help-reset]');
  assert.equal(await page.textContent('[data-hotkey-record="today"]'), 'Ctrl+1');
  await page.click('[data-help-close]');
  await page.waitForSelector('dialog.qv-help', { state: 'detached' });
});

test('Ctrl+K opens the palette; it filters in Russian and runs the chosen command', async () => {
  await home();
  await press('k', 'KeyK', { ctrl: true });
  await page.waitForSelector('dialog.qv-palette[open]');
  assert.equal(await page.evaluate(() => document.activeElement?.classList.contains('qv-palette-input')), true);
  await page.keyboard.type('финанс');
  assert.deepEqual(await page.$$eval('.qv-palette-item b', (els) => els.map((b) => b.textContent)), ['Открыть финансы']);
  await page.keyboard.press('Enter');
  await page.waitForSelector('dialog.qv-palette', { state: 'detached' });
  assert.equal(await currentView(), 'work');
});

test('in English the palette finds commands by the English and the Russian name', async (t) => {
  const ready = await page.evaluate(() => !!(window.quorvelI18n && typeof window.quorvelI18n.setLanguage === 'function'));
  if (!ready) { t.skip('the localization module is not in this build'); return; }
  await home();
  try {
    await page.evaluate(() => window.quorvelI18n.setLanguage('en'));
    await press('k', 'KeyK', { ctrl: true });
    await page.waitForSelector('dialog.qv-palette[open]');
    await page.keyboard.type('finance');
    assert.deepEqual(await page.$$eval('.qv-palette-item b', (els) => els.map((b) => b.textContent)), ['Open finance']);
    await page.fill('.qv-palette-input', 'финансы');
    assert.deepEqual(await page.$$eval('.qv-palette-item b', (els) => els.map((b) => b.textContent)), ['Open finance']);
    assert.equal(await page.getAttribute('.qv-palette-input', 'placeholder'), 'Type a command…');
  } finally {
    await page.evaluate(() => { window.quorvelHotkeys.close(); window.quorvelI18n.setLanguage('ru'); });
  }
});

for (const [width, height] of [[1280, 900], [390, 844]]) {
  test(`palette and help at ${width}×${height}: screenshots and no serious axe finding`, async () => {
    mkdirSync(shotsDir, { recursive: true });
    await home();
    await page.setViewportSize({ width, height });
    await press('k', 'KeyK', { ctrl: true });
    await page.waitForSelector('dialog.qv-palette[open]');
    await page.keyboard.type('открыть');
    await page.keyboard.press('ArrowDown');
    await page.screenshot({ path: path.join(shotsDir, `palette-${width}x${height}.png`) });
    await assertNoSeriousAxeFindings(page, `palette at ${width}×${height}`, { include: 'dialog.qv-palette' });
    await page.fill('.qv-palette-input', 'нет такой');
    await assertNoSeriousAxeFindings(page, `palette without a match at ${width}×${height}`, { include: 'dialog.qv-palette' });

    await press('F1', 'F1');
    await page.waitForSelector('dialog.qv-help[open]');
    await page.click('[data-hotkey-record="newExtra"]');
    await page.screenshot({ path: path.join(shotsDir, `help-${width}x${height}.png`) });
    await assertNoSeriousAxeFindings(page, `help at ${width}×${height}`, { include: 'dialog.qv-help' });
    await press('Escape', 'Escape');
    await press('Escape', 'Escape');
    await page.waitForSelector('dialog.qv-help', { state: 'detached' });
    await page.setViewportSize({ width: 1280, height: 900 });
  });
}
