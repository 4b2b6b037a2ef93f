// The settings centre in the real host with Debian's headless Chromium: every section opens and
// passes axe, the finance options change the money format, start at sign-in writes and removes the
// desktop entry (in a temporary XDG config folder), the PIN lock keeps the last edit, and deleting
// all data leaves a pinned backup and an empty document after a restart. Screenshots of the centre
// at three window sizes go to $QUORVEL_SCREENSHOTS (default: the system's temporary folder).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { makeHome, startApp } from './lib/host.mjs';
import { hostState } from './lib/views.mjs';
import { assertNoSeriousAxeFindings } from './lib/axe.mjs';

const SECTIONS = ['home', 'general', 'notifications', 'screen', 'tasks', 'saves', 'hotkeys', 'appearance', 'finance', 'data', 'about'];
const shots = process.env.QUORVEL_SCREENSHOTS || path.join(os.tmpdir(), 'quorvel-settings-shots');

function xdgEnv(home) {
  const config = path.join(home, 'xdg-config');
  mkdirSync(config, { recursive: true });
  return { env: { XDG_CONFIG_HOME: config }, entry: path.join(config, 'autostart', 'quorvel.desktop') };
}

async function ready(page) {
  await page.waitForFunction(() => window.state && !document.querySelector('#app').classList.contains('loading'), null, { timeout: 20000 });
}
// A fresh home with its own XDG config folder, the app started and drawn; cleaned up afterwards.
// `session.restart()` ends the app and starts it again on the same home.
async function withApp(run) {
  const home = makeHome();
  const xdg = xdgEnv(home);
  const session = { home, entry: xdg.entry, app: null };
  session.restart = async () => {
    if (session.app) await session.app.stop();
    session.app = await startApp({ home, env: xdg.env });
    await ready(session.app.page);
    return session.app.page;
  };
  try {
    await session.restart();
    await run(session, session.app.page);
  } finally {
    if (session.app) await session.app.cleanup();
    else rmSync(home, { recursive: true, force: true });
  }
}
async function openSection(page, id) {
  await page.evaluate((section) => window.openQuorvelSettingsGroupV129(section), id);
  await page.waitForSelector(`.settings-main-v129[data-settings-section="${id}"]`);
}
async function toastSays(page, text) {
  await page.waitForFunction((t) => document.querySelector('#toast').textContent === t, text, { timeout: 10000 });
}
// Adds tasks through the document and waits for the host to confirm the save.
async function addTasks(page, count) {
  const saved = await page.evaluate(async (n) => {
    for (let i = 0; i < n; i++) {
      state.habits.push({ id: 'task_' + i, title: 'Задача ' + (i + 1), category: 'Утро', weight: 1, color: 'default', startDate: state.settings.startDate, active: true });
    }
    render();
    return saveImmediately('test-tasks');
  }, count);
  assert.equal(saved, true);
}

test('every section opens and passes axe; finance options change the money format; screenshots', () => withApp(async (session, page) => {
  await page.click('#btnTasksSettings');
  for (const id of SECTIONS) {
    await openSection(page, id);
    const text = await page.textContent('.settings-main-v129');
    assert.doesNotMatch(text, /Раздел не открылся/, id);
    await assertNoSeriousAxeFindings(page, `settings section ${id}`, { include: '#view' });
  }

  await openSection(page, 'finance');
  await page.selectOption('[data-pref="currency"]', 'USD');
  await page.check('[data-pref="decimals"]');
  assert.equal(await page.evaluate(() => financeRubV127(1500)), '1\u00a0500,00 $');
  await page.fill('[data-pref="financeStart"]', '31');
  await page.press('[data-pref="financeStart"]', 'Tab');
  assert.equal(await page.inputValue('[data-pref="financeStart"]'), '28');

  mkdirSync(shots, { recursive: true });
  for (const [width, height] of [[1280, 900], [1050, 800], [720, 900]]) {
    await page.setViewportSize({ width, height });
    for (const id of ['home', 'data', 'general', 'tasks']) {
      await openSection(page, id);
      await page.screenshot({ path: path.join(shots, `settings-${id}-${width}x${height}.png`) });
    }
    // Nothing may stick out sideways at any of these widths.
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
    assert.ok(overflow <= 0, `${width}px: ${overflow}px of sideways overflow`);
  }
}));

test('start at sign-in writes and removes the desktop entry, and the switch reads the real state', () => withApp(async ({ entry }, page) => {
  await page.click('#btnTasksSettings');
  await openSection(page, 'general');
  assert.equal(await page.isChecked('[data-pref="startup"]'), false);
  await page.click('label[for="qvPref-startup"]');
  await toastSays(page, 'Автозапуск включён');
  assert.ok(existsSync(entry), 'the desktop entry exists');
  assert.match(readFileSync(entry, 'utf8'), /^Exec=/m);

  // Removed behind the page's back: the switch shows the system's state, not the stored one.
  rmSync(entry);
  await openSection(page, 'home');
  await openSection(page, 'general');
  await page.waitForFunction(() => document.querySelector('[data-pref="startup"]').checked === false, null, { timeout: 10000 });
  await page.click('label[for="qvPref-startup"]');
  await toastSays(page, 'Автозапуск включён');
  await page.click('label[for="qvPref-startup"]');
  await toastSays(page, 'Автозапуск выключен');
  assert.equal(existsSync(entry), false);
  assert.equal(await page.evaluate(() => window.quorvelPreferencesV129().startup), false);
}));

test('PIN: wrong input refused, set, lock right after an edit, wrong PIN, unlock, the edit is there', () => withApp(async (session, page) => {
  await page.click('#btnTasksSettings');
  await openSection(page, 'data');
  await page.click('[data-settings-action="pin-setup"]');
  await assertNoSeriousAxeFindings(page, 'PIN dialog', { include: '#modal' });
  await page.fill('#qvPinNew', '123');
  await page.fill('#qvPinRepeat', '123');
  await page.click('#modalSubmit');
  await toastSays(page, 'PIN должен содержать 4–12 цифр');
  await page.fill('#qvPinNew', '2468');
  await page.fill('#qvPinRepeat', '2467');
  await page.click('#modalSubmit');
  await toastSays(page, 'PIN-коды не совпадают');
  await page.fill('#qvPinRepeat', '2468');
  await page.click('#modalSubmit');
  await page.waitForSelector('#qvRecoveryCode');
  const code = await page.textContent('#qvRecoveryCode');
  assert.match(code, /\S{6,}/);
  await assertNoSeriousAxeFindings(page, 'recovery code dialog', { include: '#modal' });
  await page.screenshot({ path: path.join(shots, 'settings-recovery-code.png') });
  assert.equal(await page.isDisabled('#modalSubmit'), true);
  await page.check('#qvRecoverySaved');
  await page.click('#modalSubmit');
  await page.waitForSelector('[data-settings-action="pin-lock"]');

  // The edit and the lock in one go: the lock must wait for the save.
  await page.evaluate(() => {
    state.habits.push({ id: 'last_edit', title: 'Последняя правка', category: 'Утро', weight: 2, color: 'default', startDate: state.settings.startDate, active: true });
    render();
    saveNow('edit');
    window.showQuorvelPinLockV130();
  });
  await page.waitForSelector('.pin-entry-v130', { timeout: 20000 });
  await page.fill('.pin-entry-v130', '1111');
  await page.click('.pin-open-v130');
  await page.waitForFunction(() => document.querySelector('.pin-error-v130').textContent === 'Неверный PIN-код', null, { timeout: 15000 });
  await page.fill('.pin-entry-v130', '2468');
  await page.click('.pin-open-v130');
  await page.waitForFunction(() => window.state && !document.querySelector('.pin-lock-v128'), null, { timeout: 20000 });
  const stored = await hostState(page);
  assert.ok(stored.habits.some((h) => h.id === 'last_edit'), 'the edit made right before the lock was saved');
}));

test('delete all data with 6 tasks: a pinned backup exists and the document is empty after a restart', () => withApp(async (session, first) => {
  let page = first;
  await addTasks(page, 6);
  await page.evaluate(() => localStorage.setItem('quorvelPreferencesV129', JSON.stringify({ confirmDelete: false, currency: 'EUR', active: 'data' })));
  await page.click('#btnTasksSettings');
  await page.waitForSelector('.settings-main-v129[data-settings-section="data"]');
  await page.click('[data-settings-action="delete-all"]');
  assert.equal(await page.textContent('#modalTitle'), 'Удалить все данные?', 'asked although confirmations are off');
  await page.click('#modalSubmit');
  await page.waitForFunction(() => window.view === 'today' && window.state.habits.length === 0, null, { timeout: 20000 });

  const backups = await page.evaluate(async () => (await (await fetch('/api/backups', { cache: 'no-store' })).json()).backups);
  const kept = backups.filter((b) => b.name === 'Перед удалением всех данных');
  assert.equal(kept.length, 1, JSON.stringify(backups));
  assert.equal(kept[0].pinned, true);
  const content = await page.evaluate(async (id) => (await (await fetch('/api/backup?id=' + encodeURIComponent(id), { cache: 'no-store' })).json()), kept[0].id);
  const inside = content.state || content.document || content;
  assert.equal((inside.habits || []).length, 6, 'the backup holds the six tasks');

  page = await session.restart();
  const stored = await hostState(page);
  assert.equal(stored.habits.length, 0);
  assert.equal(await page.evaluate(() => state.habits.length), 0);
  assert.equal(await page.evaluate(() => localStorage.getItem('quorvelPreferencesV129')), null);

  // "Вернуть всё целиком" from the pinned copy brings back the tasks, the notes, the history and
  // the preferences the wipe removed, and they are still there after another restart.
  await page.evaluate(() => window.openQuorvelSettingsGroupV129('saves'));
  await page.waitForSelector('.saves-v150 #saveTimelineV150');
  const row = `.save-point-v150[data-save-id="${kept[0].id}"]`;
  await page.waitForSelector(row);
  await page.click(`${row} .save-preview-open-v150`);
  await page.check('#restoreWholeV150');
  await page.click('#modalSubmit');
  await page.waitForFunction(() => /^Все данные восстановлены/.test(document.querySelector('#toast').textContent), null, { timeout: 30000 });
  assert.equal(await page.evaluate(() => state.habits.length), 6);
  assert.equal(await page.evaluate(() => window.quorvelPreferencesV129().currency), 'EUR');
  await page.waitForTimeout(1500);
  page = await session.restart();
  assert.equal((await hostState(page)).habits.length, 6);
  assert.equal(await page.evaluate(() => window.quorvelPreferencesV129().currency), 'EUR');
}));
