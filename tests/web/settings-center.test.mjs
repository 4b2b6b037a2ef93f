// Settings centre: interface preferences, the sections' markup, the confirmations switch, the
// host requests of the data and general sections, and deleting all data.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { openPage, smallDocument, FakeApi, repoRoot, plain } from './helpers/harness.mjs';
import { servedList, servedText } from './helpers/served.mjs';

const NEW_KEY = 'quorvelPreferencesV129';
const OLD_KEY = 'quorvelPreferencesV128';

// The fake host plus /api/system; `system` decides each answer.
class SettingsApi extends FakeApi {
  constructor(options) {
    super(options);
    this.autostart = false;
    this.system = (body) => {
      if (body.action === 'autostart-status') return { status: 200, text: JSON.stringify({ enabled: this.autostart, ok: true }) + '\n' };
      if (body.action === 'autostart') { this.autostart = body.enabled === true; return { status: 200, text: '{"ok":true}' }; }
      if (body.action === 'open') return { status: 200, text: '{"ok":true}' };
      return { status: 400, text: 'unsupported action\n' };
    };
    this.wipe = null;   // null: behave like the host; else a fixed answer
  }
  answer(method, pathName, bodyText) {
    if (pathName === '/api/system' && method === 'POST') return this.system(JSON.parse(bodyText || '{}'));
    return super.answer(method, pathName, bodyText);
  }
  fetch(input, init = {}) {
    const headers = init.headers || {};
    if (headers['X-Quorvel-Intent'] === 'delete-all-data') {
      if (this.wipe) {
        this.requests.push({ method: 'POST', path: '/api/state', body: String(init.body), headers: { ...headers }, at: this.clock.now() });
        const reply = this.wipe;
        return Promise.resolve({ ok: reply.status < 300, status: reply.status, text: async () => reply.text });
      }
    }
    return super.fetch(input, init);
  }
  systemPosts() { return this.requests.filter((r) => r.path === '/api/system').map((r) => JSON.parse(r.body)); }
  pinPosts() { return this.requests.filter((r) => r.path === '/api/pin').map((r) => JSON.parse(r.body)); }
}

const PERSONALIZATION = 'static/personalization.js';
async function settingsPage(options = {}) {
  const api = options.api || new SettingsApi({ stored: options.stored === undefined ? smallDocument() : options.stored });
  const page = await openPage({ settle: 4000, ...options, api });
  return page;
}
async function openSection(page, id) {
  page.window.openQuorvelSettingsGroupV129(id);
  await page.tick(50);
}
const toastText = (page) => page.$('#toast').textContent;
// Sets a checkbox or a field and fires its change event, as the user's edit does.
function change(page, field, value) {
  if (typeof value === 'boolean') field.checked = value; else field.value = value;
  field.dispatchEvent(new page.window.Event('change', { bubbles: true }));
}
// The general section with start at sign-in on in the system.
async function generalWithAutostartOn() {
  const api = new SettingsApi({ stored: smallDocument() });
  api.autostart = true;
  const page = await settingsPage({ api });
  await openSection(page, 'general');
  await page.tick(50);
  return { api, page };
}
const modalOpen = (page) => page.$('#modal').hasAttribute('open') || page.$('#modal').open === true;

describe('preferences', () => {
  test('read from the new key, else the old key; obsolete and unsafe keys dropped; unreadable gives defaults', async () => {
    const cases = [
      ['nothing stored', {}, { language: 'system', currency: 'RUB', confirmDelete: true, active: 'home', fontSize: 100 }],
      ['old key only', { [OLD_KEY]: JSON.stringify({ currency: 'USD', decimals: true }) }, { currency: 'USD', decimals: true }],
      ['new key wins', { [OLD_KEY]: JSON.stringify({ currency: 'USD' }), [NEW_KEY]: JSON.stringify({ currency: 'EUR' }) }, { currency: 'EUR' }],
      ['unreadable JSON', { [NEW_KEY]: '{not json' }, { currency: 'RUB', theme: 'light' }],
      ['an array', { [NEW_KEY]: '[1,2]' }, { currency: 'RUB' }],
      ['obsolete keys', { [NEW_KEY]: JSON.stringify({ scale: 2, pinWindow: true, startWeek: 1, dateFormat: 'x', budgetWarnings: true, hideMoney: true }) },
        { hideMoney: true, scale: undefined, pinWindow: undefined, startWeek: undefined, dateFormat: undefined, budgetWarnings: undefined }]
    ];
    for (const [name, storage, expected] of cases) {
      const page = await settingsPage({ storage, settle: 300 });
      const prefs = page.window.quorvelPreferencesV129();
      for (const [key, value] of Object.entries(expected)) assert.deepEqual(prefs[key], value, `${name}: ${key}`);
      page.close();
    }
  });

  test('one reader for everyone: without the centre, localization and finance still read the old key', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000, without: ['static/settings-center.js'],
      storage: { [OLD_KEY]: JSON.stringify({ language: 'en', currency: 'EUR', decimals: true }) } });
    assert.equal(page.window.quorvelI18n.getPreference(), 'en');
    assert.equal(page.window.financeRubV127(1234567.89), '1,234,567.89 €', 'euros with kopecks, in English');
    page.close();
  });

  test('the shared reader: the new key, else the old; a plain object or null; never throws', async () => {
    const page = await settingsPage({ settle: 300 });
    const read = (source) => page.window.quorvelInterfacePreferences.read(source);
    const cases = [
      ['new key wins', { [NEW_KEY]: '{"currency":"KZT"}', [OLD_KEY]: '{"currency":"USD"}' }, { currency: 'KZT' }],
      ['old key alone', { [OLD_KEY]: '{"language":"en"}' }, { language: 'en' }],
      ['nothing', {}, null],
      ['unreadable', { [NEW_KEY]: '{"language":' }, null],
      ['an array', { [NEW_KEY]: '["en"]' }, null],
      ['a number', { [NEW_KEY]: '7' }, null],
      ['not a text', { [NEW_KEY]: { language: 'en' } }, null],
      ['storage that throws', { getItem() { throw new Error('доступ запрещён'); } }, null]
    ];
    for (const [name, source, expected] of cases) assert.deepEqual(plain(read(source)), expected, name);
    // Browser storage by default, and write stores the whole object under the new key.
    page.window.quorvelInterfacePreferences.write({ language: 'ru', currency: 'BYN' });
    assert.deepEqual(JSON.parse(page.window.localStorage.getItem(NEW_KEY)), { language: 'ru', currency: 'BYN' });
    assert.deepEqual(plain(read()), { language: 'ru', currency: 'BYN' });
    page.close();
  });

  test('a stored __proto__ never reaches the object prototype', async () => {
    const page = await settingsPage({ storage: { [NEW_KEY]: '{"__proto__":{"polluted":true},"constructor":1,"currency":"KZT"}' }, settle: 300 });
    const prefs = page.window.quorvelPreferencesV129();
    assert.equal(prefs.currency, 'KZT');
    assert.equal(prefs.polluted, undefined);
    assert.equal(page.window.eval('({}).polluted'), undefined);
    page.close();
  });

  test('applied to the page: theme, body classes, accent tokens and font size', async () => {
    const stored = { theme: 'dark', compact: true, reduceMotion: true, hideMoney: true, accent: '#336699', fontSize: 110 };
    // The centre's own look, as it stands where the personalization module does not take over.
    const page = await settingsPage({ storage: { [NEW_KEY]: JSON.stringify(stored) }, without: [PERSONALIZATION] });
    const body = page.document.body;
    const root = page.document.documentElement.style;
    assert.equal(body.getAttribute('data-qv-theme'), 'dark');
    for (const c of ['qv-compact-v129', 'qv-reduce-motion-v129', 'qv-hide-money-v129']) assert.ok(body.classList.contains(c), c);
    assert.equal(root.getPropertyValue('--qv-accent'), '#336699');
    // 28 % toward black and 82 % toward white, channel by channel, rounded
    assert.equal(root.getPropertyValue('--green-dark'), '#25496e');
    assert.equal(root.getPropertyValue('--green-soft'), '#dae3ed');
    assert.equal(root.fontSize, '110%');
    page.close();
  });

  test('once personalization owns the look, the centre writes no theme or accent tokens of its own', async () => {
    const stored = { theme: 'dark', accent: '#336699', fontSize: 110 };
    const page = await settingsPage({ storage: { [NEW_KEY]: JSON.stringify(stored) } });
    const root = page.document.documentElement.style;
    for (const name of ['--qv-accent', '--green', '--green-dark', '--green-soft']) assert.equal(root.getPropertyValue(name), '', name);
    assert.equal(page.document.body.getAttribute('data-qv-theme'), 'light', 'personalization’s mode, not the centre’s stored theme');
    assert.equal(root.fontSize, '110%', 'the root font size is no role token and stays');
    page.close();
  });

  test('every change writes the whole object back at once', async () => {
    const page = await settingsPage();
    await openSection(page, 'general');
    change(page, page.$('[data-pref="confirmDelete"]'), false);
    const stored = JSON.parse(page.window.localStorage.getItem(NEW_KEY));
    assert.equal(stored.confirmDelete, false);
    assert.equal(stored.active, 'general');
    assert.equal(stored.currency, 'RUB');
    page.close();
  });
});

test('the language goes to the localization module, and one chosen there becomes the preference', async () => {
  const page = await settingsPage({ storage: { [NEW_KEY]: JSON.stringify({ language: 'en' }) } });
  const w = page.window;
  let preference = 'en';
  const asked = [];
  w.quorvelI18n = { getPreference: () => preference, setLanguage: (l) => { asked.push(l); preference = l; } };
  // A choice in the centre's own list is handed over.
  await openSection(page, 'general');
  change(page, page.$('#qvPref-language'), 'ru');
  assert.deepEqual(asked, ['ru']);
  // One made in the module (or by a listener re-rendering in the middle of it) becomes the preference.
  preference = 'system';
  w.dispatchEvent(new w.CustomEvent('quorvel-language-change'));
  w.render();
  preference = 'en';
  w.render();
  assert.deepEqual(asked, ['ru'], 'not switched back');
  assert.equal(JSON.parse(w.localStorage.getItem(NEW_KEY)).language, 'en');
  page.close();
});

describe('sections', () => {
  test('every section opens in the right pane with its header and the active list entry', async () => {
    const page = await settingsPage();
    const heads = {
      home: 'Настройте Quorvel под себя', general: 'Общие настройки', notifications: 'Уведомления', screen: 'Экран «Сегодня»',
      hotkeys: 'Горячие клавиши', appearance: 'Оформление', finance: 'Финансы', data: 'Данные и защита', about: 'О приложении',
      sync: 'Синхронизация'
    };
    for (const id of page.window.quorvelSettingsCenterV129.sectionIds) {
      await openSection(page, id);
      const main = page.$('.settings-main-v129');
      assert.equal(main.dataset.settingsSection, id);
      assert.equal(page.window.view, 'tasks');
      assert.ok(page.document.body.classList.contains('qv-settings-open-v130'), id);
      const active = page.$$('.settings-nav-item-v129.active');
      assert.deepEqual(active.map((b) => b.dataset.settingsOpen), [id]);
      assert.equal(page.$('.settings-tabs-v497'), null, id);
      if (id === 'appearance') assert.ok(main.querySelector('.qv-personalization-v131, [class*="personalization"]'), 'the personalization page takes the pane');
      else if (id === 'notifications') {
        // The reminders module brings its own header: one heading, not two stacked.
        assert.deepEqual(main.querySelectorAll('h2').length, 1);
        assert.equal(main.querySelector('h2').textContent, heads[id]);
      } else if (heads[id]) assert.equal(main.querySelector('.settings-head-v129 h2').textContent, heads[id]);
      else assert.ok(main.querySelector(id === 'saves' ? '.saves-v150' : '.settings-v497-hero'), id + ' hosts its page');
      assert.doesNotMatch(main.textContent, /Раздел не открылся/);
    }
    assert.equal(page.$$('.settings-nav-item-v129').length, 12);
    page.close();
  });

  test('stored sections: notes and unknown open home, backups opens saves', async () => {
    for (const [stored, shown] of [['notes', 'home'], ['nonsense', 'home'], ['backups', 'saves'], ['finance', 'finance']]) {
      const page = await settingsPage({ storage: { [NEW_KEY]: JSON.stringify({ active: stored }) } });
      page.click('#btnTasksSettings');
      assert.equal(page.$('.settings-main-v129').dataset.settingsSection, shown, stored);
      page.close();
    }
  });

  test('home dashboard lists every section but home and about; the tip opens the screen section', async () => {
    const page = await settingsPage();
    await openSection(page, 'home');
    assert.deepEqual(page.$$('.settings-tile-v129').map((t) => t.dataset.settingsOpen),
      ['general', 'notifications', 'screen', 'tasks', 'saves', 'sync', 'hotkeys', 'appearance', 'finance', 'data']);
    page.click('.settings-tip-v129 button');
    assert.equal(page.$('.settings-main-v129').dataset.settingsSection, 'screen');
    page.close();
  });

  test('absent modules leave their entries disabled with a note, never dead buttons', async () => {
    const page = await settingsPage();
    Object.assign(page.window, { quorvelNotificationsV137: undefined, openArrowLayoutEditorV122: undefined, quorvelHotkeys: undefined });
    await openSection(page, 'notifications');
    assert.match(page.$('.settings-head-v129').textContent, /Модуль уведомлений загружается…/);
    await openSection(page, 'screen');
    assert.equal(page.$('[data-settings-action="layout-editor"]').disabled, true);
    await openSection(page, 'hotkeys');
    for (const b of page.$$('[data-settings-action^="hotkeys-"]')) assert.equal(b.disabled, true);
    page.close();
  });

  test('the hotkeys cards show the user\'s bindings', async () => {
    const page = await settingsPage();
    const w = page.window;
    const bound = { palette: 'Ctrl+P', newTask: 'Alt+N', help: '', today: 'Ctrl+1', month: 'Ctrl+2', analytics: 'Alt+3', goals: 'Ctrl+4', work: '', save: 'Ctrl+Enter' };
    w.quorvelHotkeys = { openHelp() {}, openPalette() {}, bindings: () => ({ ...bound }) };
    await openSection(page, 'hotkeys');
    assert.deepEqual(page.$$('.settings-key-v129 kbd').map((k) => k.textContent),
      ['Ctrl + P', 'Alt + N', 'Ctrl + 1 · Ctrl + 2 · Alt + 3 · Ctrl + 4 · Не назначено', 'F1']);
    Object.assign(bound, { palette: 'Ctrl+K', newTask: 'Ctrl+N', help: 'Ctrl+/', analytics: 'Ctrl+3', work: 'Ctrl+5' });
    await openSection(page, 'hotkeys');
    assert.deepEqual(page.$$('.settings-key-v129 kbd').map((k) => k.textContent), ['Ctrl + K', 'Ctrl + N', 'Ctrl + 1…5', 'F1 / Ctrl + /']);
    page.close();
  });

  test('present modules are called directly: reminders block, layout editor, hotkeys, feedback', async () => {
    const page = await settingsPage();
    const calls = [];
    const w = page.window;
    w.quorvelNotificationsV137 = { settingsHtml: () => '<div class="reminders-test">block</div>', bindSettings: (pane) => calls.push(['bind', pane.dataset.settingsSection]) };
    w.openArrowLayoutEditorV122 = () => calls.push(['layout']);
    w.quorvelHotkeys = { openHelp: () => calls.push(['help']), openPalette: () => calls.push(['palette']) };
    w.quorvelFeedbackV1432 = { open: () => calls.push(['feedback']), remaining: () => 2 };
    await openSection(page, 'notifications');
    assert.ok(page.$('.settings-main-v129 > .reminders-test'));
    assert.equal(page.$('.settings-main-v129 .settings-head-v129'), null, 'the block brings its own header');
    await openSection(page, 'screen');
    page.click('[data-settings-action="layout-editor"]');
    await openSection(page, 'hotkeys');
    page.click('[data-settings-action="hotkeys-help"]');
    page.click('[data-settings-action="hotkeys-palette"]');
    await openSection(page, 'about');
    page.click('[data-settings-action="feedback"]');
    assert.deepEqual(calls.map((c) => c.join(' ')), ['bind notifications', 'layout', 'help', 'palette', 'feedback']);
    page.close();
  });

  test('data section: the PIN rows follow the PIN flag', async () => {
    const page = await settingsPage();
    await openSection(page, 'data');
    assert.deepEqual(page.$$('[data-settings-action]').map((b) => b.dataset.settingsAction), ['open-data', 'pin-setup', 'preferences-reset', 'delete-all']);
    page.window.__QUORVEL_PIN_ENABLED = true;
    page.window.render();
    assert.deepEqual(page.$$('[data-settings-action]').map((b) => b.dataset.settingsAction),
      ['open-data', 'pin-setup', 'pin-lock', 'pin-reset', 'preferences-reset', 'delete-all']);
    assert.match(page.$('.settings-main-v129').textContent, /PIN-код включён/);
    page.close();
  });

  test('about: version, feedback allowance, links in a new window with noopener, the support handle untranslated', async () => {
    const page = await settingsPage();
    const opened = [];
    page.window.open = (url, target, features) => { opened.push([url, target, features]); return null; };
    await openSection(page, 'about');
    const main = page.$('.settings-main-v129');
    assert.match(main.textContent, /Версия 1\.0\.4 · Windows/);
    assert.equal(main.querySelector('.settings-handle-v129').getAttribute('translate'), 'no');
    for (const action of ['link-telegram', 'link-youtube', 'link-support', 'link-site']) page.click(`[data-settings-action="${action}"]`);
    assert.deepEqual(opened.map((o) => o[0]), ['https://t.me/quorvel', 'https://youtube.com/@quorvel', 'https://t.me/quorvel_support', 'https://quorvel.app']);
    for (const o of opened) { assert.equal(o[1], '_blank'); assert.match(o[2], /noopener/); }
    assert.ok(page.$('[data-settings-action="feedback"][data-feedback-remaining]'));
    page.close();
  });

  test('the financial-month field is rounded and clamped, letters give 1', async () => {
    const page = await settingsPage();
    await openSection(page, 'finance');
    for (const [typed, stored] of [['31', 28], ['0', 1], ['12.6', 13], ['abc', 1], ['', 1]]) {
      const field = page.$('[data-pref="financeStart"]');
      change(page, field, typed);
      assert.equal(page.window.quorvelPreferencesV129().financeStart, stored, typed);
      assert.equal(field.value, String(stored), typed);
    }
    page.close();
  });

  test('currency and decimals change the money format', async () => {
    const page = await settingsPage();
    await openSection(page, 'finance');
    change(page, page.$('[data-pref="currency"]'), 'EUR');
    change(page, page.$('[data-pref="decimals"]'), true);
    assert.equal(page.window.financeRubV127(1500), '1\u00a0500,00 €');
    page.close();
  });
});

describe('confirmations switch', () => {
  test('with confirmations off only calls marked dangerous skip the dialog', async () => {
    for (const confirmDelete of [true, false]) {
      const page = await settingsPage({ storage: { [NEW_KEY]: JSON.stringify({ confirmDelete }) } });
      const cases = [['marked', { danger: true }, !confirmDelete], ['unmarked', {}, false], ['not dangerous', { danger: false }, false]];
      for (const [name, mark, runsAtOnce] of cases) {
        let ran = 0;
        page.window.askConfirm({ title: 'X', ...mark, onOk: () => { ran += 1; } });
        assert.equal(ran, runsAtOnce ? 1 : 0, `${confirmDelete} ${name}`);
        assert.equal(modalOpen(page), !runsAtOnce, `${confirmDelete} ${name}`);
        page.window.closeModal();
      }
      page.close();
    }
  });

  test('deleting a task with confirmations off happens at once; the layout reset still asks', async () => {
    const page = await settingsPage({ storage: { [NEW_KEY]: JSON.stringify({ confirmDelete: false }) } });
    await openSection(page, 'tasks');
    page.click('.task-row[data-id="habit_c"] .task-delete');
    assert.equal(page.state.habits.some((h) => h.id === 'habit_c'), false);
    await openSection(page, 'screen');
    page.click('[data-settings-action="layout-reset"]');
    assert.equal(modalOpen(page), true);
    assert.equal(page.$('#modalTitle').textContent, 'Сбросить раскладку?');
    page.close();
  });
});

describe('host requests', () => {
  test('the start switch shows the system state and reverts when the host refuses', async () => {
    const { api, page } = await generalWithAutostartOn();
    const field = () => page.$('[data-pref="startup"]');
    assert.equal(field().checked, true, 'the real state, not the stored false');
    assert.equal(page.window.quorvelPreferencesV129().startup, true);

    api.system = () => ({ status: 500, text: 'RegCreateKeyExW failed: 5\n' });
    change(page, field(), false);
    await page.tick(50);
    assert.equal(field().checked, true);
    assert.equal(field().disabled, false);
    assert.equal(page.window.quorvelPreferencesV129().startup, true);
    assert.equal(toastText(page), 'Не удалось изменить автозапуск');
    page.close();
  });

  test('the start switch turns the entry off and says so', async () => {
    const { api, page } = await generalWithAutostartOn();
    change(page, page.$('[data-pref="startup"]'), false);
    await page.tick(50);
    assert.equal(api.autostart, false);
    assert.deepEqual(api.systemPosts().at(-1), { action: 'autostart', enabled: false });
    assert.equal(toastText(page), 'Автозапуск выключен');
    page.close();
  });

  test('the data folder failure is a toast', async () => {
    const api = new SettingsApi({ stored: smallDocument() });
    api.system = () => ({ status: 500, text: 'xdg-open failed\n' });
    const page = await settingsPage({ api });
    await openSection(page, 'data');
    page.click('[data-settings-action="open-data"]');
    await page.tick(50);
    assert.equal(toastText(page), 'Не удалось открыть папку');
    page.close();
  });

  test('PIN input is checked before any request; the host\'s plain-text refusal is shown', async () => {
    const api = new SettingsApi({ stored: smallDocument() });
    const page = await settingsPage({ api });
    const cases = [['123', '123', 'PIN должен содержать 4–12 цифр'], ['12a4', '12a4', 'PIN должен содержать 4–12 цифр'],
      ['1234567890123', '1234567890123', 'PIN должен содержать 4–12 цифр'], ['1234', '1235', 'PIN-коды не совпадают']];
    for (const [pin, repeat, message] of cases) {
      page.window.setupPin();
      page.$('#qvPinNew').value = pin;
      page.$('#qvPinRepeat').value = repeat;
      page.$('#modalForm').onsubmit(null);
      await page.tick(10);
      assert.equal(toastText(page), message, pin);
    }
    assert.deepEqual(api.pinPosts(), []);
    // The PIN routes answer refusals as plain text.
    api.answer = function (method, pathName, bodyText) {
      if (pathName === '/api/pin') return { status: 423, text: 'unlock first\n' };
      return SettingsApi.prototype.answer.call(this, method, pathName, bodyText);
    };
    page.$('#qvPinNew').value = '2468';
    page.$('#qvPinRepeat').value = '2468';
    page.$('#modalForm').onsubmit(null);
    await page.tick(50);
    assert.equal(toastText(page), 'Сначала разблокируйте Quorvel PIN-кодом');
    assert.equal(page.$('#modalSubmit').disabled, false);
    page.close();
  });

  // The host's refusals are English codes: the page shows its own text for each, in both languages.
  test('the host\'s PIN refusals are told in the page\'s words', async () => {
    const cases = [
      [400, 'PIN must contain 4 to 12 digits', 'PIN должен содержать 4–12 цифр', 'The PIN must have 4–12 digits'],
      [400, 'PIN must contain digits only', 'PIN должен состоять только из цифр', 'The PIN must have digits only'],
      [423, 'unlock first', 'Сначала разблокируйте Quorvel PIN-кодом', 'Unlock Quorvel with the PIN first'],
      [400, 'open /data/security.dat: permission denied', 'Операция защиты не выполнена', 'The protection request failed']
    ];
    for (const language of ['ru', 'en']) {
      const api = new SettingsApi({ stored: smallDocument() });
      const page = await settingsPage({ api, storage: { [NEW_KEY]: JSON.stringify({ language }) } });
      for (const [status, hostText, russian, english] of cases) {
        api.answer = function (method, pathName, bodyText) {
          if (pathName === '/api/pin') return { status, text: hostText + '\n' };
          return SettingsApi.prototype.answer.call(this, method, pathName, bodyText);
        };
        page.window.setupPin();
        page.$('#qvPinNew').value = '2468';
        page.$('#qvPinRepeat').value = '2468';
        page.$('#modalForm').onsubmit(null);
        await page.tick(200);
        assert.equal(toastText(page), language === 'en' ? english : russian, hostText);
      }
      page.close();
    }
  });

  test('a new PIN shows the recovery code in the page\'s own dialog until the user confirms keeping it', async () => {
    const api = new SettingsApi({ stored: smallDocument() });
    api.pinHandler = () => ({ status: 200, body: { ok: true, recoveryCode: 'ABCDEF-123456-GHIJKL-789012' } });
    const page = await settingsPage({ api });
    page.window.setupPin();
    page.$('#qvPinNew').value = '2468';
    page.$('#qvPinRepeat').value = '2468';
    page.$('#modalForm').onsubmit(null);
    await page.tick(50);
    assert.deepEqual(api.pinPosts(), [{ action: 'setup', pin: '2468' }]);
    assert.equal(page.window.__QUORVEL_PIN_ENABLED, true);
    assert.equal(modalOpen(page), true);
    const code = page.$('#qvRecoveryCode');
    assert.equal(code.textContent, 'ABCDEF-123456-GHIJKL-789012');
    assert.equal(code.getAttribute('translate'), 'no');
    assert.ok(page.$('#qvRecoveryCopy'));
    assert.equal(page.$('#modalSubmit').disabled, true, 'closed only after "saved it"');
    page.$('#modal').dispatchEvent(new page.window.Event('cancel', { cancelable: true }));
    assert.equal(modalOpen(page), true, 'Escape does not lose the code');
    change(page, page.$('#qvRecoverySaved'), true);
    assert.equal(page.$('#modalSubmit').disabled, false);
    page.$('#modalForm').onsubmit(null);
    assert.equal(modalOpen(page), false);
    assert.equal(page.$('#modalCancel').hidden, false);
    page.close();
  });

  test('lock now waits for a confirmed save and does not lock when it fails', async () => {
    const api = new SettingsApi({ stored: smallDocument() });
    const page = await settingsPage({ api, pinEnabled: true });
    page.state.habits[0].title = 'Зарядка утром';
    api.postStatus = 500;
    const failed = page.window.showQuorvelPinLockV130();
    await page.tick(10000);
    await failed;
    assert.deepEqual(api.pinPosts(), []);
    assert.equal(toastText(page), 'Изменения ещё не сохранены — блокировка отменена');

    api.postStatus = null;
    const locked = page.window.showQuorvelPinLockV130();
    await page.tick(10000);
    await locked;
    assert.deepEqual(api.pinPosts(), [{ action: 'lock' }]);
    assert.equal(api.stored.habits[0].title, 'Зарядка утром', 'the edit reached the host before the lock');
    assert.equal(page.reloads.length, 1);
    page.close();
  });
});

describe('resets and deleting all data', () => {
  test('the preference reset resets the look too, keeps the start mirror and asks even with confirmations off', async () => {
    const stored = { theme: 'dark', accent: '#112233', fontSize: 120, compact: true, confirmDelete: false, startup: true, currency: 'USD' };
    const page = await settingsPage({ storage: { [NEW_KEY]: JSON.stringify(stored) }, without: [PERSONALIZATION] });
    let lookReset = 0;
    page.window.quorvelPersonalizationV131 = { apply() {}, reset() { lookReset += 1; } };
    await openSection(page, 'data');
    page.click('[data-settings-action="preferences-reset"]');
    assert.equal(page.$('#modalTitle').textContent, 'Сбросить настройки?');
    page.$('#modalForm').onsubmit(null);
    const prefs = page.window.quorvelPreferencesV129();
    assert.deepEqual([prefs.theme, prefs.accent, prefs.fontSize, prefs.compact, prefs.confirmDelete, prefs.currency, prefs.startup, prefs.active],
      ['light', '#6d8172', 100, false, true, 'RUB', true, 'data']);
    assert.equal(lookReset, 1);
    assert.equal(page.document.body.getAttribute('data-qv-theme'), 'light');
    assert.equal(page.document.documentElement.style.getPropertyValue('--qv-accent'), '', 'the design\'s own accent is back');
    assert.equal(toastText(page), 'Настройки сброшены');
    page.close();
  });

  test('delete all data: always asked, one wipe request, then an empty tracker and cleared storage', async () => {
    const doc = smallDocument({ habits: Array.from({ length: 6 }, (_, i) => ({ id: 'h' + i, title: 'Задача ' + i, category: 'Утро', weight: 1, color: 'default', startDate: '2024-06-01', active: true })) });
    const api = new SettingsApi({ stored: doc });
    const page = await settingsPage({ api, storage: { [NEW_KEY]: JSON.stringify({ confirmDelete: false, currency: 'USD' }) } });
    let replaced = 0;
    page.window.addEventListener('quorvel-document-replaced', () => { replaced += 1; });
    await openSection(page, 'data');
    page.click('[data-settings-action="delete-all"]');
    assert.equal(modalOpen(page), true, 'asked although confirmations are off');
    assert.equal(page.$('#modalTitle').textContent, 'Удалить все данные?');
    // A pinned copy is kept: the dialog says so instead of "cannot be undone".
    assert.match(page.$('#modalBody').textContent, /закреплённая копия «Перед удалением всех данных»: из неё всё можно вернуть/);
    assert.doesNotMatch(page.$('#modalBody').textContent, /нельзя отменить/);
    page.$('#modalForm').onsubmit(null);
    await page.tick(100);
    const wipes = api.requests.filter((r) => r.headers['X-Quorvel-Intent'] === 'delete-all-data');
    assert.equal(wipes.length, 1);
    const sent = JSON.parse(wipes[0].body);
    assert.deepEqual([sent.habits, sent.goals, sent.money, sent.notes], [[], [], [], []]);
    assert.equal(page.state.habits.length, 0);
    assert.equal(page.window.view, 'today');
    assert.equal(replaced, 1);
    assert.equal(page.window.localStorage.getItem(NEW_KEY), null);
    assert.equal(page.window.quorvelPreferencesV129().currency, 'RUB');
    assert.equal(page.window.historyV499.undoStack.length, 0);
    page.close();
  });

  test('a refused wipe changes nothing on the page and says why', async () => {
    const api = new SettingsApi({ stored: smallDocument() });
    api.wipe = { status: 500, text: 'не удалось создать защитную копию перед удалением\n' };
    const page = await settingsPage({ api });
    await openSection(page, 'data');
    const before = JSON.stringify(page.state.habits);
    page.click('[data-settings-action="delete-all"]');
    page.$('#modalForm').onsubmit(null);
    await page.tick(100);
    assert.equal(JSON.stringify(page.state.habits), before);
    assert.equal(page.window.view, 'tasks');
    assert.equal(toastText(page), 'Не удалось удалить данные: не удалось создать защитную копию перед удалением');
    page.close();
  });
});

describe('remembering the view', () => {
  test('the last main view clicked comes back at the next start; tasks is never remembered', async () => {
    const page = await settingsPage();
    page.click('#nav [data-view="work"]');
    page.click('#btnTasksSettings');
    assert.equal(page.window.localStorage.getItem('quorvelLastViewV129'), 'work');
    const storage = { quorvelLastViewV129: 'work' };
    const next = await settingsPage({ storage });
    assert.equal(next.window.view, 'work');
    const off = await settingsPage({ storage: { ...storage, [NEW_KEY]: JSON.stringify({ restoreView: false }) } });
    assert.equal(off.window.view, 'today');
    const old = await settingsPage({ storage: { quorvelLastViewV128: 'goals' } });
    assert.equal(old.window.view, 'goals');
    for (const p of [page, next, off, old]) p.close();
  });
});

// The About row of the first-run guide is drawn by its own module with the class names of that
// module; every one of them must have a rule, or the row is an unstyled box of run-together text.
test('every class of the first-run guide\'s About row is styled', async () => {
  const page = await settingsPage();
  await openSection(page, 'about');
  await page.tick(300);
  const row = page.$('#restartOnboardingV140');
  assert.ok(row, 'the guide adds its row to About');
  const classes = new Set([row, ...row.querySelectorAll('[class]')].flatMap((el) => [...el.classList]));
  const css = servedList().filter(([name]) => name.endsWith('.css')).map(([name]) => servedText(name)).join('\n');
  const unstyled = [...classes].filter((name) => !new RegExp('\\.' + name + '(?![\\w-])').test(css));
  assert.deepEqual(unstyled, []);
  page.close();
});
