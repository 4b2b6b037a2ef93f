// The sync section against the real host with Debian's headless Chromium: the folder dialog
// through a stand-in zenity (closed, then a folder chosen), the host's refusals shown next to the
// form (a folder that does not exist, a passphrase other than the one the folder's computer uses),
// the joining choice naming that computer, the devices list from the host, disconnecting, and axe
// on the section and the dialog in both languages. Another host (with the stand-in browser) plays
// the laptop that already publishes in the shared folder. What the rounds do (merging, the
// indicator after a round) belongs to the two-host tests. Screenshots go to $QUORVEL_SCREENSHOTS
// (default: the system's temporary folder).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { makeHome, startApp, startHost } from './lib/host.mjs';
import { screenshotTo } from './lib/views.mjs';
import { assertNoSeriousAxeFindings } from './lib/axe.mjs';

const shots = process.env.QUORVEL_SCREENSHOTS || path.join(os.tmpdir(), 'quorvel-sync-shots');
const PASS = 'Зима-Лето 2024 🌲';

// The desktop's folder dialog: answers what the test wrote last (a folder and 0, or 1: closed).
function standInDialog(folder) {
  mkdirSync(folder, { recursive: true });
  const script = path.join(folder, 'zenity');
  writeFileSync(script, `#!/bin/sh\ncat '${path.join(folder, 'answer')}'\nexit "$(cat '${path.join(folder, 'code')}')"\n`);
  chmodSync(script, 0o755);
  return (answer, code) => {
    writeFileSync(path.join(folder, 'answer'), answer ? answer + '\n' : '');
    writeFileSync(path.join(folder, 'code'), String(code));
  };
}

// Until the page's own sync engine is in this build, a thin one over /api/sync stands in for it
// (configure, the devices, disconnect; no rounds), installed before the page's scripts run.
function thinEngine() {
  let snap = { configured: false, folder: '', deviceId: '', deviceName: '', devices: [], phase: 'off', last: null, lastSyncAt: null, lastPeerName: '', failures: [] };
  const listeners = [];
  const copy = () => JSON.parse(JSON.stringify(snap));
  const ask = async (body) => {
    try { return await hostJson('/api/sync', body ? { body, timeoutMs: 60000 } : { timeoutMs: 5000 }); } catch (error) {
      throw Object.assign(new Error(error.message), { code: error.data && error.data.code });
    }
  };
  const engine = {
    snapshot: copy,
    subscribe(fn) { listeners.push(fn); return () => {}; },
    async refresh() {
      const answer = await ask();
      snap = { ...snap, configured: !!answer.configured, folder: answer.folder || '', deviceId: answer.deviceId || '', deviceName: answer.deviceName || '',
        devices: answer.devices || [], phase: answer.configured ? 'idle' : 'off' };
      listeners.forEach((fn) => fn(copy()));
      return copy();
    },
    async configure(options) { const answer = await ask({ action: 'configure', ...options }); await engine.refresh(); return answer; },
    needsJoinChoice: (answer) => Array.isArray(answer.devices) && answer.devices.length > 0,
    async begin(choice) { window.__qvSyncBegun = choice; return { ok: true, changed: false, code: '', error: '' }; },
    async syncNow() { return { ok: true, changed: false, code: '', error: '' }; },
    async disconnect() { await ask({ action: 'disconnect' }); await engine.refresh(); }
  };
  window.quorvelSync = engine;
}

async function ready(page) {
  await page.waitForFunction(() => window.state && !document.querySelector('#app').classList.contains('loading'), null, { timeout: 20000 });
}
async function openSync(page) {
  await page.evaluate(() => window.openQuorvelSettingsGroupV129('sync'));
  await page.waitForSelector('.settings-main-v129[data-settings-section="sync"] .qv-sync-section');
}
const errorText = (page) => page.$eval('#qvSyncFormError', (el) => el.textContent.replace(/\s+/g, ' ').trim());
async function hostSync(page) {
  return page.evaluate(async () => (await fetch('/api/sync', { cache: 'no-store' })).json());
}
async function fillForm(page, { folder, pass, name }) {
  await page.fill('#qvSyncFolder', folder);
  await page.fill('#qvSyncPass', pass);
  await page.fill('#qvSyncPass2', pass);
  await page.fill('#qvSyncName', name);
}
async function setLanguage(page, language) {
  await page.evaluate((l) => window.quorvelI18n.setLanguage(l), language);
  await page.waitForFunction((l) => document.documentElement.lang === l || window.quorvelI18n.getLanguage() === l, language);
  await page.waitForTimeout(300);
}

test('sync settings against the real host: folder dialog, refusals, joining choice, devices, disconnect; axe and screenshots in both languages', { timeout: 240000 }, async () => {
  const shared = mkdtempSync(path.join(os.tmpdir(), 'quorvel-sync-shared-'));
  const folder = path.join(shared, 'Облако Маши');
  mkdirSync(folder);
  // The laptop: configured on the shared folder and published once.
  const laptop = await startHost();
  const home = makeHome();
  const answerWith = standInDialog(path.join(home, 'programs'));
  let app = null;
  try {
    const post = async (body) => {
      const response = await laptop.api('/api/sync', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
      assert.equal(response.status, 200, await response.clone().text());
      return response.json();
    };
    await post({ action: 'configure', folder, passphrase: PASS, deviceName: 'Ноутбук' });
    await post({ action: 'publish', payload: { format: 1, document: { habits: [], checks: {} }, meta: null } });
    assert.equal(readdirSync(path.join(folder, 'Quorvel')).filter((n) => n.endsWith('.qvsync')).length, 1);

    app = await startApp({ home, env: { PATH: path.join(home, 'programs') + ':' + process.env.PATH } });
    let page = app.page;
    await ready(page);
    if (!(await page.evaluate(() => !!window.quorvelSync))) {
      await page.addInitScript(thinEngine);
      await page.reload();
      await ready(page);
    }
    // This computer has data of its own, so joining asks.
    await page.evaluate(() => {
      state.habits.push({ id: 'habit_run', title: 'Бег', category: 'Утро', weight: 3, color: 'default', startDate: state.settings.startDate, active: true });
      saveCriticalV499('test-task');
    });
    await openSync(page);
    await page.setViewportSize({ width: 1280, height: 900 });
    await assertNoSeriousAxeFindings(page, 'the set-up form, Russian');
    await screenshotTo(shots, page, 'sync-form-ru');

    // The dialog closed: nothing changes. Then a folder chosen.
    await page.fill('#qvSyncFolder', '/mnt/старая папка');
    answerWith('', 1);
    await page.click('#qvSyncPick');
    await page.waitForFunction(() => !document.querySelector('#qvSyncPick[aria-busy]'));
    assert.equal(await page.inputValue('#qvSyncFolder'), '/mnt/старая папка');
    answerWith(folder, 0);
    await page.click('#qvSyncPick');
    await page.waitForFunction((f) => document.querySelector('#qvSyncFolder').value === f, folder);

    // The host's refusals, each next to its field; the folder and the name stay.
    for (const [typed, pass, message, field] of [
      [path.join(shared, 'нет такой'), PASS, 'Папка синхронизации недоступна', 'qvSyncFolder'],
      [folder, 'Другой пароль 123', 'Пароль не совпадает с паролем других компьютеров этой папки', 'qvSyncPass']
    ]) {
      await fillForm(page, { folder: typed, pass, name: 'Дом' });
      await page.click('#qvSyncConnect');
      await page.waitForFunction(() => document.querySelector('#qvSyncFormError').textContent.trim() !== '', null, { timeout: 20000 });
      assert.ok((await errorText(page)).includes(message), await errorText(page));
      assert.equal(await page.getAttribute('#' + field, 'aria-invalid'), 'true');
      assert.equal(await page.inputValue('#qvSyncFolder'), typed);
      assert.equal(await page.inputValue('#qvSyncName'), 'Дом');
      assert.equal(await page.inputValue('#qvSyncPass'), '');
      assert.equal((await hostSync(page)).configured, false, 'nothing stored');
    }
    await screenshotTo(shots, page, 'sync-form-refused-ru');

    // The right passphrase: the folder's computer is named and the choice asked.
    await fillForm(page, { folder, pass: PASS, name: 'Дом' });
    await page.click('#qvSyncConnect');
    await page.waitForSelector('#modal[open] .qv-sync-join', { timeout: 30000 });
    assert.deepEqual(await page.$$eval('.qv-sync-join-devices [translate="no"]', (els) => els.map((el) => el.textContent)), ['Ноутбук']);
    await assertNoSeriousAxeFindings(page, 'the joining dialog, Russian');
    await screenshotTo(shots, page, 'sync-join-ru', { fullPage: false });
    await page.click('#modalSubmit');
    await page.waitForSelector('.qv-sync-devices');
    const configured = await hostSync(page);
    assert.equal(configured.configured, true);
    assert.equal(configured.deviceName, 'Дом');
    assert.deepEqual(await page.$$eval('.qv-sync-device > div > b', (els) => els.map((el) => el.textContent)), ['Дом', 'Ноутбук']);
    assert.equal(await page.$eval('.qv-sync-folder', (el) => el.textContent), folder);
    assert.ok(!(await page.content()).includes(PASS), 'the passphrase is nowhere in the page');
    await assertNoSeriousAxeFindings(page, 'sync on, Russian');
    await screenshotTo(shots, page, 'sync-on-ru');

    await setLanguage(page, 'en');
    await openSync(page);
    // The page is translated a frame after it is drawn.
    await page.waitForFunction(() => document.querySelector('.qv-sync-section h2').textContent === 'Sync', null, { timeout: 5000 });
    await assertNoSeriousAxeFindings(page, 'sync on, English');
    await screenshotTo(shots, page, 'sync-on-en');

    // Disconnecting asks, then the host forgets; the form comes back with the folder and name.
    await page.click('#qvSyncDisconnect');
    await page.waitForSelector('#modal[open]');
    await page.click('#modalSubmit');
    await page.waitForSelector('#qvSyncForm');
    await page.waitForFunction(async () => !(await (await fetch('/api/sync', { cache: 'no-store' })).json()).configured, null, { timeout: 10000 });
    assert.equal(await page.inputValue('#qvSyncFolder'), folder);
    assert.equal(await page.inputValue('#qvSyncName'), 'Дом');
    await assertNoSeriousAxeFindings(page, 'the set-up form, English');
    await screenshotTo(shots, page, 'sync-form-en');

    // The choice in English; closing it leaves sync off.
    await page.fill('#qvSyncPass', PASS);
    await page.fill('#qvSyncPass2', PASS);
    await page.click('#qvSyncConnect');
    await page.waitForSelector('#modal[open] .qv-sync-join', { timeout: 30000 });
    await page.waitForFunction(() => document.querySelector('#modalSubmit').textContent === 'Merge mine in', null, { timeout: 5000 });
    await assertNoSeriousAxeFindings(page, 'the joining dialog, English');
    await screenshotTo(shots, page, 'sync-join-en', { fullPage: false });
    await page.click('#modalCancel');
    await page.waitForFunction(async () => !(await (await fetch('/api/sync', { cache: 'no-store' })).json()).configured);
    await page.waitForSelector('#qvSyncForm');
  } finally {
    if (app) await app.cleanup();
    else rmSync(home, { recursive: true, force: true });
    await laptop.cleanup();
    rmSync(shared, { recursive: true, force: true });
  }
});
