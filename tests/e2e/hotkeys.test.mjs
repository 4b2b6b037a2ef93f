// Hotkeys in the real host's window, shown by Chromium on a virtual display (not headless) and
// pressed as real keys: every action once, Ctrl+N on the English and the Russian layout (the same
// physical key types "n" or "т"), recording a binding in the help, the palette's filter in Russian
// and English, and the palette and the help at 1280×900 and 390×844 (screenshots, axe-core).
// Screenshots go to $QUORVEL_SHOTS_DIR (default: <temporary folder>/quorvel-hotkeys-shots).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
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

let display, app, page;
before(async () => {
  display = await startDisplay();
  app = await startApp({ headless: false, env: { DISPLAY: display.display } });
  page = app.page;
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.waitForFunction(() => window.state && !document.querySelector('#app').classList.contains('loading'), null, { timeout: 30000 });
  const doc = buildDocument({ tasks: 5, days: 10, goals: 2, seed: 11 });
  await page.evaluate((generated) => { state = generated; normalizeState(); render(); }, doc);
});
after(async () => {
  await app?.cleanup();
  if (display) { display.child.kill('SIGTERM'); await display.exited; }
});

// Real key presses: XTest events into the X server, so they take the path of a keyboard through
// Chromium's own shortcut handling to the page. Keys are named by their physical place (X keycodes
// of the evdev keymap); what they type depends on the active layout (setxkbmap).
const KEYCODES = { Ctrl: 37, Shift: 50, Escape: 9, Enter: 36, F1: 67, Slash: 61, KeyK: 45, KeyN: 57, Digit1: 10, Digit2: 11, Digit3: 12, Digit4: 13, Digit5: 14 };
const XTEST = `
import ctypes, sys, time
x11 = ctypes.cdll.LoadLibrary('libX11.so.6'); xtst = ctypes.cdll.LoadLibrary('libXtst.so.6')
x11.XOpenDisplay.restype = ctypes.c_void_p; x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XFlush.argtypes = [ctypes.c_void_p]; x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
d = x11.XOpenDisplay(sys.argv[1].encode())
if not d: sys.exit('cannot open the display')
xtst.XTestFakeMotionEvent(d, -1, 300, 300, 0)
for combo in sys.argv[2:]:
    codes = [int(c) for c in combo.split('+')]
    for c in codes: xtst.XTestFakeKeyEvent(d, c, 1, 0)
    for c in reversed(codes): xtst.XTestFakeKeyEvent(d, c, 0, 0)
    x11.XFlush(d); time.sleep(0.1)
x11.XCloseDisplay(d)
`;
// press('Ctrl', 'KeyN') holds the keys in that order and lets them go.
async function press(...names) {
  execFileSync('python3', ['-c', XTEST, display.display, names.map((n) => KEYCODES[n]).join('+')]);
  await sleep(150);
}
async function useLayout(name) {
  execFileSync('setxkbmap', ['-display', display.display, '-layout', name]);
  await sleep(300);
}
async function home() {
  await page.evaluate(() => { window.quorvelHotkeys.close(); closeModal(); view = 'today'; render(); document.activeElement?.blur(); });
}
const currentView = () => page.evaluate(() => view);

test('Ctrl+1…5 switch the views', async () => {
  await home();
  for (const [digit, id] of [['2', 'month'], ['3', 'analytics'], ['4', 'goals'], ['5', 'work'], ['1', 'today']]) {
    await press('Ctrl', 'Digit' + digit);
    await page.waitForSelector(`#nav [data-view="${id}"].active`);
    assert.equal(await currentView(), id);
  }
});

test('Ctrl+N opens the quick task dialog on the English and the Russian layout; Ctrl+Enter adds the task', async () => {
  for (const layout of ['us', 'ru']) {
    await useLayout(layout);
    await home();
    await press('Ctrl', 'KeyN');
    await page.waitForSelector('#modal[open].quick-task-modal-v157 #quickTaskTitleV157', { timeout: 5000 });
    if (layout === 'us') {
      await press('Escape');
      await page.waitForFunction(() => !document.getElementById('modal').open);
    }
  }
  const windows = app.browser.contexts().flatMap((context) => context.pages()).length;
  assert.equal(windows, 1, 'Ctrl+N opened no browser window');
  await page.waitForFunction(() => document.activeElement?.id === 'quickTaskTitleV157');
  await page.keyboard.type('Прогулка');
  await press('Ctrl', 'Enter');
  await page.waitForFunction(() => !document.getElementById('modal').open);
  assert.ok(await page.evaluate(() => state.habits.some((h) => h.title === 'Прогулка')));
});

test('Ctrl+Shift+N opens the tasks section on its extra-task field, even after the saves tab; Ctrl+Enter adds it', async () => {
  // From here on the keys are pressed on the Russian layout.
  await useLayout('ru');
  await home();
  await page.evaluate(() => { qvSettingsTabV497 = 'saves'; });
  await press('Ctrl', 'Shift', 'KeyN');
  await page.waitForFunction(() => document.activeElement?.id === 'settingsExtraTitle', null, { timeout: 5000 });
  assert.equal(await currentView(), 'tasks');
  await page.keyboard.type('Позвонить маме');
  await press('Ctrl', 'Enter');
  await page.waitForFunction(() => Object.values(state.extraTodos || {}).flat().some((t) => t.title === 'Позвонить маме'));
});

test('Ctrl+1 typed in a text field stays in the field', async () => {
  await home();
  await page.evaluate(() => { view = 'tasks'; qvSettingsTabV497 = 'tasks'; render(); });
  await page.focus('#newGroupName');
  await press('Ctrl', 'Digit1');
  await sleep(200);
  assert.equal(await currentView(), 'tasks');
});

test('Ctrl+/ and F1 open the help; a binding is recorded there and the defaults come back', async () => {
  await home();
  await press('Ctrl', 'Slash');
  await page.waitForSelector('dialog.qv-help[open]');
  await press('Escape');
  await page.waitForSelector('dialog.qv-help', { state: 'detached' });
  await press('F1');
  await page.waitForSelector('dialog.qv-help[open]');

  await page.click('[data-hotkey-record="work"]');
  assert.equal(await page.textContent('[data-hotkey-record="work"]'), 'Нажмите клавиши…');
  await press('Ctrl', 'Digit1');
  assert.match(await page.textContent('.qv-help-message'), /Ctrl\+1 уже назначено: «Открыть «Сегодня»»/);
  await page.click('[data-help-move]');
  assert.equal(await page.textContent('[data-hotkey-record="work"]'), 'Ctrl+1');
  assert.equal(await page.textContent('[data-hotkey-record="today"]'), 'Не назначено');
  assert.equal(await currentView(), 'today', 'recording ran nothing');
  await page.click('[data-help-done]');
  await press('Ctrl', 'Digit1');
  await page.waitForSelector('#nav [data-view="work"].active');
  const storedPreference = await page.evaluate(() => JSON.parse(localStorage.getItem('quorvelHotkeysV127')));
  assert.equal(storedPreference.work, 'Ctrl+1');
  assert.equal(storedPreference.today, '');

  await press('F1');
  await page.click('[data-help-reset]');
  assert.equal(await page.textContent('[data-hotkey-record="today"]'), 'Ctrl+1');
  await page.click('[data-help-close]');
  await page.waitForSelector('dialog.qv-help', { state: 'detached' });
});

test('Ctrl+K opens the palette; it filters in Russian and runs the chosen command', async () => {
  await home();
  await press('Ctrl', 'KeyK');
  await page.waitForSelector('dialog.qv-palette[open]');
  assert.equal(await page.evaluate(() => document.activeElement?.classList.contains('qv-palette-input')), true);
  await page.keyboard.type('финанс');
  assert.deepEqual(await page.$$eval('.qv-palette-item b', (els) => els.map((b) => b.textContent)), ['Открыть финансы', 'Настройки: финансы']);
  // Tab keeps the focus in the palette: the arrows and Enter still work.
  await page.keyboard.press('Tab');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowUp');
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
    await press('Ctrl', 'KeyK');
    await page.waitForSelector('dialog.qv-palette[open]');
    await page.keyboard.type('finance');
    assert.deepEqual(await page.$$eval('.qv-palette-item b', (els) => els.map((b) => b.textContent)), ['Open finance', 'Settings: finance']);
    await page.fill('.qv-palette-input', 'финансы');
    assert.deepEqual(await page.$$eval('.qv-palette-item b', (els) => els.map((b) => b.textContent)), ['Open finance', 'Settings: finance']);
    // Typed on the wrong layout: "vtczw" is "месяц".
    await page.fill('.qv-palette-input', 'vtczw');
    assert.deepEqual(await page.$$eval('.qv-palette-item b', (els) => els.map((b) => b.textContent)), ['Open month']);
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
    await press('Ctrl', 'KeyK');
    await page.waitForSelector('dialog.qv-palette[open]');
    await page.keyboard.type('открыть');
    await page.keyboard.press('ArrowDown');
    await page.screenshot({ path: path.join(shotsDir, `palette-${width}x${height}.png`) });
    await assertNoSeriousAxeFindings(page, `palette at ${width}×${height}`, { include: 'dialog.qv-palette' });
    await page.fill('.qv-palette-input', 'нет такой');
    await assertNoSeriousAxeFindings(page, `palette without a match at ${width}×${height}`, { include: 'dialog.qv-palette' });

    await press('F1');
    await page.waitForSelector('dialog.qv-help[open]');
    await page.click('[data-hotkey-record="newExtra"]');
    await page.screenshot({ path: path.join(shotsDir, `help-${width}x${height}.png`) });
    await assertNoSeriousAxeFindings(page, `help at ${width}×${height}`, { include: 'dialog.qv-help' });
    await press('Escape');
    await press('Escape');
    await page.waitForSelector('dialog.qv-help', { state: 'detached' });
    await page.setViewportSize({ width: 1280, height: 900 });
  });
}
