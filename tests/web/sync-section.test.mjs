// The sync section and the save indicator's sync line, driven through their controls against a
// stand-in for the page's sync engine (window.quorvelSync: snapshot, subscribe, configure,
// needsJoinChoice, begin, syncNow, disconnect, refresh): setting up with its refusals, the joining
// choice, the devices and the last result in both languages, the passphrase asked again, and the
// restore dialog's note while sync is on.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { openPage, smallDocument, FakeApi, DEFAULT_NOW, plain } from './helpers/harness.mjs';
import { servedList, srcRoot } from './helpers/served.mjs';
import { SavesApi } from './helpers/saves-api.mjs';

const MINUTE = 60000;
const ago = (ms) => new Date(DEFAULT_NOW - ms).toISOString();
const LAPTOP = 'a'.repeat(32), WORK = 'b'.repeat(32), HOME_PC = 'c'.repeat(32);
const FOLDER = '/home/мария/Облако 📁/Синхронизация';
const PASS = 'Зима-Лето 2024 🌲';

function deferred() {
  let resolve, reject;
  const promise = new Promise((res, rej) => { resolve = res; reject = rej; });
  return { promise, resolve, reject };
}
function hostError(code, message) { return Object.assign(new Error(message || code), { code }); }

// The engine as the section sees it. Calls are recorded; `answers` decides configure and the
// rounds (a value, an Error to reject with, or a deferred the test settles).
class FakeSync {
  constructor(snap = {}) {
    this.snap = { configured: false, folder: '', deviceId: '', deviceName: '', devices: [], phase: 'off', last: null, lastSyncAt: null, lastPeerName: '', failures: [], ...snap };
    this.listeners = [];
    this.calls = [];
    this.hasContent = true;
    this.answers = { configure: { deviceId: HOME_PC, devices: [], unreadable: [] }, begin: { ok: true, changed: false }, syncNow: { ok: true, changed: true } };
  }
  snapshot() { return JSON.parse(JSON.stringify(this.snap)); }
  subscribe(fn) { this.listeners.push(fn); return () => { this.listeners = this.listeners.filter((f) => f !== fn); }; }
  set(patch) { Object.assign(this.snap, patch); for (const fn of this.listeners) fn(this.snapshot()); }
  answer(kind) {
    const a = this.answers[kind];
    if (a instanceof Error) return Promise.reject(a);
    if (a && a.promise) return a.promise;
    return Promise.resolve(a);
  }
  refresh() { this.calls.push(['refresh']); return Promise.resolve(this.snapshot()); }
  configure(args) { this.calls.push(['configure', plain(args)]); return this.answer('configure'); }
  needsJoinChoice(answer) { return Array.isArray(answer.devices) && answer.devices.length > 0 && this.hasContent; }
  begin(choice) { this.calls.push(['begin', choice]); return this.answer('begin'); }
  syncNow() { this.calls.push(['syncNow']); return this.answer('syncNow'); }
  disconnect() { this.calls.push(['disconnect']); this.set({ configured: false, phase: 'off', devices: [], last: null, failures: [] }); return Promise.resolve(); }
  called(kind) { return this.calls.filter((c) => c[0] === kind).map((c) => c[1]); }
}

// The host's folder dialog.
class SyncApi extends FakeApi {
  constructor(options) { super(options); this.pick = { status: 200, body: { ok: true, cancelled: true } }; }
  answer(method, pathName, bodyText) {
    if (pathName === '/api/sync' && method === 'POST' && JSON.parse(bodyText).action === 'pick-folder') return { status: this.pick.status, text: JSON.stringify(this.pick.body) };
    return super.answer(method, pathName, bodyText);
  }
  syncPosts() { return this.requests.filter((r) => r.path === '/api/sync').map((r) => JSON.parse(r.body)); }
}

// The section's own sources, run after the stand-in is in place (the engine's run*.js stay out).
function sectionSources() {
  const parts = servedList().find(([name]) => name === 'static/sync.js')[1].filter((part) => !/\/run[^/]*\.js$/.test(part));
  return parts.map((part) => fs.readFileSync(path.join(srcRoot, part), 'utf8')).join('');
}
async function syncPage({ snap, language = 'ru', api = new SyncApi({ stored: smallDocument() }), sync = new FakeSync(snap) } = {}) {
  const storage = language === 'en' ? { quorvelPreferencesV129: JSON.stringify({ language: 'en' }) } : {};
  const page = await openPage({ api, storage, settle: 1000, without: ['static/sync.js'] });
  Object.defineProperty(page.window.navigator, 'platform', { configurable: true, get: () => 'Win32' });
  page.window.quorvelSync = sync;
  page.eval(sectionSources());
  page.sync = sync;
  return page;
}
async function openSection(page) {
  page.click('#btnTasksSettings');
  page.click('.settings-nav-item-v129[data-settings-open="sync"]');
  await page.tick(10);
  return page.$('.settings-main-v129[data-settings-section="sync"]');
}
const pane = (page) => page.$('.settings-main-v129[data-settings-section="sync"]');
function fill(page, values) {
  for (const [id, value] of Object.entries(values)) page.type('#' + id, value);
}
function submit(page, selector) {
  page.$(selector).dispatchEvent(new page.window.Event('submit', { bubbles: true, cancelable: true }));
}
const text = (el) => el.textContent.replace(/\s+/g, ' ').trim();
const toast = (page) => page.$('#toast').textContent;
const note = (page) => page.$('#saveIndicatorV499 .save-indicator-note');
function translateNow(page) { page.window.quorvelI18n.translate(page.document.body); }
// Interface text left in Russian: every text node and label attribute outside the user's own text
// (`names`: the user's names a tooltip may quote).
function russianLeft(page, root, names = []) {
  const left = [];
  const walker = page.document.createTreeWalker(root, page.window.NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.parentElement.closest('[translate="no"]')) continue;
    if (/[а-яё]/i.test(node.nodeValue)) left.push(node.nodeValue.trim());
  }
  for (const el of [root, ...root.querySelectorAll('[title], [aria-label], [placeholder]')]) {
    if (el.closest('[translate="no"]')) continue;
    for (const attribute of ['title', 'aria-label', 'placeholder']) {
      const value = names.reduce((rest, name) => rest.split(name).join(''), el.getAttribute(attribute) || '');
      if (/[а-яё]/i.test(value)) left.push(attribute + ': ' + el.getAttribute(attribute));
    }
  }
  return left;
}

describe('setting sync up', () => {
  test('the settings list has the section; the form proposes a name and shows the passphrase strength as typed', async () => {
    const page = await syncPage();
    const root = await openSection(page);
    assert.equal(text(page.$('.settings-nav-item-v129[data-settings-open="sync"]')), '🔄 Синхронизация');
    assert.equal(page.$('#qvSyncName').value, 'Компьютер с Windows');
    assert.deepEqual(page.sync.called('refresh').length, 1, 'opening the section asks for the devices');
    const strength = () => [page.$('#qvSyncStrength').dataset.level, text(page.$('#qvSyncStrength'))];
    // Length counts characters as the host does: the emoji is one.
    for (const [typed, level, words] of [
      ['', '0', 'Не меньше 8 символов'],
      ['Ключ🔑12', '1', 'Слишком короткий · 7 символов'],
      ['рыбалка1', '2', 'Надёжность: средняя · 8 символов · Добавьте цифры, заглавные буквы или знаки'],
      ['Рыбалка на Оке 7', '4', 'Надёжность: высокая · 16 символов']
    ]) {
      fill(page, { qvSyncPass: typed });
      assert.deepEqual(strength(), [level, words], typed);
    }
    assert.ok(root.querySelector('#qvSyncFolder').closest('[translate="no"], input[translate="no"]'));
    page.close();
  });

  test('what the page can check is refused next to the form, nothing is sent, and every typed field stays', async () => {
    const cases = [
      ['no folder', { qvSyncFolder: '   ' }, 'Укажите папку синхронизации', 'qvSyncFolder'],
      ['7 characters, 8 code units', { qvSyncPass: 'Ключ🔑12', qvSyncPass2: 'Ключ🔑12' }, 'Пароль слишком короткий: нужно не меньше 8 символов.', 'qvSyncPass'],
      ['the two differ', { qvSyncPass2: PASS + '!' }, 'Пароли не совпадают', 'qvSyncPass2'],
      ['a blank name', { qvSyncName: '   ' }, 'Имя компьютера: от 1 до 60 символов', 'qvSyncName'],
      ['a name of 61 characters', { qvSyncName: 'Ноутбук'.repeat(8) + 'Дачный' }, 'Имя компьютера: от 1 до 60 символов', 'qvSyncName'],
      ['a control character', { qvSyncName: 'Работа\u0007' }, 'Имя компьютера: от 1 до 60 символов', 'qvSyncName']
    ];
    const page = await syncPage();
    await openSection(page);
    for (const [name, change, message, field] of cases) {
      const values = { qvSyncFolder: FOLDER, qvSyncPass: PASS, qvSyncPass2: PASS, qvSyncName: 'Ноутбук', ...change };
      fill(page, values);
      submit(page, '#qvSyncForm');
      await page.tick(10);
      assert.match(text(page.$('#qvSyncFormError')), new RegExp(message.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')), name);
      assert.equal(page.$('#' + field).getAttribute('aria-invalid'), 'true', name);
      assert.match(page.$('#' + field).getAttribute('aria-describedby'), /qvSyncFormError/, name);
      for (const [id, value] of Object.entries(values)) assert.equal(page.$('#' + id).value, value, `${name}: ${id} kept`);
      assert.deepEqual(page.sync.called('configure'), [], name);
    }
    page.close();
  });

  test('connecting sends the fields once, empties both passphrase fields at once and never writes the passphrase into the page', async () => {
    const page = await syncPage();
    const sync = page.sync;
    const configure = deferred();
    sync.answers.configure = configure;
    await openSection(page);
    fill(page, { qvSyncFolder: '  ' + FOLDER + ' ', qvSyncPass: PASS, qvSyncPass2: PASS, qvSyncName: ' Дача ' });
    submit(page, '#qvSyncForm');
    submit(page, '#qvSyncForm');
    await page.tick(10);
    assert.deepEqual(sync.called('configure'), [{ folder: FOLDER, passphrase: PASS, deviceName: 'Дача' }], 'sent once, trimmed, the passphrase as typed');
    assert.equal(page.$('#qvSyncPass').value, '');
    assert.equal(page.$('#qvSyncPass2').value, '');
    assert.equal(page.$('#qvSyncConnect').getAttribute('aria-disabled'), 'true');
    assert.equal(text(page.$('#qvSyncConnect')), 'Подключение…');
    const everything = () => page.document.documentElement.outerHTML + [...page.document.querySelectorAll('input')].map((i) => i.value).join('|');
    assert.ok(!everything().includes(PASS));
    configure.resolve({ deviceId: HOME_PC, devices: [], unreadable: [] });
    sync.snap.configured = true;
    await page.tick(10);
    assert.deepEqual(sync.called('begin'), [null], 'alone in the folder: no choice to make');
    assert.equal(toast(page), 'Синхронизация подключена');
    assert.ok(!everything().includes(PASS));
    page.close();
  });

  test('a refusal by the host names the field and what to do; folder and name stay, the passphrase is typed again', async () => {
    const cases = [
      ['wrong-passphrase', 'Пароль не совпадает с паролем других компьютеров этой папки', 'qvSyncPass'],
      ['folder-not-found', 'Папка синхронизации недоступна', 'qvSyncFolder'],
      ['weak-passphrase', 'Пароль слишком короткий', 'qvSyncPass'],
      ['invalid-device-name', 'Имя компьютера: от 1 до 60 символов', 'qvSyncName'],
      ['sync-failed', 'Синхронизация не удалась. Попробуйте ещё раз.', null]
    ];
    const page = await syncPage();
    await openSection(page);
    for (const [code, message, field] of cases) {
      page.sync.answers.configure = hostError(code, code.replace(/-/g, ' '));
      fill(page, { qvSyncFolder: FOLDER, qvSyncPass: PASS, qvSyncPass2: PASS, qvSyncName: 'Ноутбук' });
      submit(page, '#qvSyncForm');
      await page.tick(10);
      assert.ok(text(page.$('#qvSyncFormError')).includes(message), code);
      assert.deepEqual(page.$$('#qvSyncForm [aria-invalid="true"]').map((f) => f.id), field ? [field] : [], code);
      if (field) assert.equal(page.document.activeElement.id, field, code + ': focus on the field to fix');
      assert.equal(page.$('#qvSyncFolder').value, FOLDER);
      assert.equal(page.$('#qvSyncName').value, 'Ноутбук');
      assert.equal(page.$('#qvSyncPass').value, '');
    }
    assert.deepEqual(page.sync.called('begin'), []);
    page.close();
  });

  test('the folder dialog: a chosen folder fills the field, closing it changes nothing, a dialog that cannot open says to type the path', async () => {
    const page = await syncPage();
    await openSection(page);
    fill(page, { qvSyncFolder: '/mnt/старая' });
    for (const [answer, folder, error] of [
      [{ status: 200, body: { ok: true, cancelled: true } }, '/mnt/старая', ''],
      [{ status: 200, body: { ok: true, cancelled: false, folder: 'D:\\Dropbox\\Общая папка' } }, 'D:\\Dropbox\\Общая папка', ''],
      [{ status: 500, body: { ok: false, code: 'picker-unavailable', error: 'no folder dialog' } }, 'D:\\Dropbox\\Общая папка', 'Окно выбора папки не открылось. Введите путь к папке вручную.']
    ]) {
      page.api.pick = answer;
      page.click('#qvSyncPick');
      await page.tick(50);
      assert.equal(page.$('#qvSyncFolder').value, folder);
      assert.equal(text(page.$('#qvSyncFormError')), error ? '⚠️ ' + error : '');
    }
    assert.deepEqual(page.api.syncPosts(), [{ action: 'pick-folder' }, { action: 'pick-folder' }, { action: 'pick-folder' }]);
    page.close();
  });
});

describe('joining a folder that has data', () => {
  const answer = { deviceId: HOME_PC, devices: [{ deviceId: LAPTOP, name: 'Ноутбук' }, { deviceId: WORK, name: 'Работа <b>' }], unreadable: [] };
  async function joinDialog() {
    const page = await syncPage();
    page.sync.answers.configure = answer;
    await openSection(page);
    fill(page, { qvSyncFolder: FOLDER, qvSyncPass: PASS, qvSyncPass2: PASS, qvSyncName: 'Дом' });
    submit(page, '#qvSyncForm');
    await page.tick(10);
    return page;
  }
  for (const [how, act, begins, disconnects] of [
    ['merge, preselected', async (page) => submit(page, '#modalForm'), ['merge'], 0],
    ['take the folder\'s data', async (page) => {
      const radio = page.$('#qvSyncJoin-folder');
      radio.checked = true;
      radio.dispatchEvent(new page.window.Event('change', { bubbles: true }));
      assert.equal(page.$('#modalSubmit').textContent, 'Взять данные из папки');
      submit(page, '#modalForm');
    }, ['folder'], 0],
    ['Отмена', async (page) => page.click('#modalCancel'), [], 1],
    ['Escape', async (page) => page.document.dispatchEvent(new page.window.KeyboardEvent('keydown', { key: 'Escape', bubbles: true })), [], 1]
  ]) {
    test(`the choice names the computers and says where this one's data goes: ${how}`, async () => {
      const page = await joinDialog();
      assert.equal(page.$('#modalTitle').textContent, 'В папке уже есть данные');
      assert.deepEqual(page.$$('.qv-sync-join-devices [translate="no"]').map((b) => b.textContent), ['Ноутбук', 'Работа <b>']);
      assert.equal(page.$('#qvSyncJoin-merge').checked, true);
      assert.match(text(page.$('#modalBody')), /закреплённой копии «Перед синхронизацией»/);
      assert.equal(page.$('#modalSubmit').textContent, 'Объединить с моими');
      await act(page);
      await page.tick(10);
      assert.equal(page.$('#modal').hasAttribute('open'), false);
      assert.deepEqual(page.sync.called('begin'), begins);
      assert.equal(page.sync.called('disconnect').length, disconnects);
      if (disconnects) assert.equal(toast(page), 'Подключение отменено: синхронизация не включена');
      page.close();
    });
  }
});

describe('sync on', () => {
  const devices = [
    { deviceId: HOME_PC, name: 'Дом', sequence: 9, publishedAt: ago(MINUTE) },
    { deviceId: LAPTOP, name: 'Ноутбук', sequence: 4, publishedAt: ago(2 * MINUTE) },
    { deviceId: WORK, name: 'Работа', sequence: 7, publishedAt: ago(21 * MINUTE) },
    { deviceId: 'd'.repeat(32), name: 'Дача', sequence: 1, publishedAt: ago(3 * 24 * 60 * MINUTE) },
    { deviceId: 'e'.repeat(32), name: 'Планшет 📱', sequence: 2, publishedAt: ago(60 * MINUTE) }
  ];
  const on = (extra = {}) => ({ configured: true, folder: FOLDER, deviceId: HOME_PC, deviceName: 'Дом', devices, phase: 'idle',
    last: { at: ago(2 * MINUTE), ok: true, changed: true, code: '', error: '', peerName: 'Ноутбук' }, lastSyncAt: ago(2 * MINUTE), lastPeerName: 'Ноутбук', failures: [], ...extra });
  // A row's name, its last sync and its problem, as the eye reads them apart.
  const rows = (page) => page.$$('.qv-sync-device').map((row) => [...row.querySelectorAll(':scope > div > b, :scope > div > small, :scope > div > p')].map(text).join(' / '));

  for (const [language, expected] of [
    ['ru', ['Дом / Этот компьютер', 'Ноутбук / Последняя синхронизация: 2 минуты назад', 'Работа / Последняя синхронизация: 21 минуту назад',
      'Дача / Последняя синхронизация: 3 дня назад', 'Планшет 📱 / Последняя синхронизация: 1 час назад']],
    ['en', ['Дом / This computer', 'Ноутбук / Last sync: 2 minutes ago', 'Работа / Last sync: 21 minutes ago',
      'Дача / Last sync: 3 days ago', 'Планшет 📱 / Last sync: 1 hour ago']]
  ]) {
    test(`the devices with their last sync in words (${language}), aging without a redraw`, async () => {
      const page = await syncPage({ snap: on(), language });
      await openSection(page);
      translateNow(page);
      assert.deepEqual(rows(page), expected);
      assert.equal(text(page.$('.qv-sync-folder')), FOLDER);
      await page.tick(3 * MINUTE);
      translateNow(page);
      assert.match(rows(page)[1], language === 'ru' ? /5 минут назад$/ : /5 minutes ago$/);
      page.close();
    });
  }

  test('the last result and the indicator say what happened and what to do, by code', async () => {
    const cases = [
      ['wrong-passphrase', 'error', 'Пароль не совпадает с паролем других компьютеров этой папки. Введите тот же пароль, что и на них.', 'Синхронизация не удалась: пароль не совпадает'],
      ['passphrase-needed', 'error', 'Введите пароль синхронизации ещё раз.', 'Синхронизация не удалась: введите пароль ещё раз'],
      ['newer-format', 'error', 'Файл компьютера Ноутбук записан более новой версией Quorvel. Обновите Quorvel на этом компьютере.', 'Синхронизация не удалась: обновите Quorvel'],
      ['damaged-file', 'error', 'Файл компьютера Ноутбук повреждён или ещё не скопирован полностью, поэтому пропущен.', 'Синхронизация не удалась: файл другого компьютера пропущен'],
      ['truncated-file', 'error', 'Файл компьютера Ноутбук повреждён или ещё не скопирован полностью', 'Синхронизация не удалась: файл другого компьютера пропущен'],
      ['folder-unavailable', 'error', 'Папка синхронизации недоступна. Проверьте, подключены ли диск или сетевая папка', 'Синхронизация не удалась: папка недоступна'],
      ['not-configured', 'error', 'Подключите папку заново.', 'Синхронизация не удалась: подключите папку заново'],
      ['stale-save', 'paused', 'Приложение отклонило объединённые данные как устаревшие. Нажмите «Синхронизировать сейчас»', 'Синхронизация приостановлена: сохранение отклонено'],
      ['unreadable-state', 'paused', 'Данные этого компьютера не прочитаны, поэтому объединение не выполняется.', 'Синхронизация приостановлена: данные не прочитаны']
    ];
    const page = await syncPage({ snap: on() });
    await openSection(page);
    assert.equal(text(note(page)), 'Синхронизировано с Ноутбук · 2 минуты назад');
    assert.equal(note(page).querySelector('[translate="no"]').textContent, 'Ноутбук');
    for (const [code, phase, message, line] of cases) {
      page.sync.set({ phase, last: { at: ago(MINUTE), ok: false, changed: false, code, error: 'host words', peerName: 'Ноутбук' } });
      const result = text(page.$('.qv-sync-result'));
      assert.ok(result.includes(message), `${code}: ${result}`);
      assert.ok(result.startsWith(phase === 'paused' ? '⚠️ Синхронизация приостановлена' : '⚠️ Синхронизация не удалась'), code);
      assert.equal(text(note(page)), line, code);
      assert.equal(note(page).dataset.tone, 'error');
    }
    page.sync.set({ phase: 'syncing' });
    assert.equal(text(note(page)), 'Синхронизация…');
    assert.equal(text(page.$('#qvSyncNow')), 'Синхронизация…');
    page.close();
  });

  test('a failing computer is marked in the list by name; a skipped file of an unknown computer is listed too', async () => {
    const page = await syncPage({ snap: on({ failures: [{ deviceId: WORK, name: 'Работа', code: 'damaged-file', error: 'damaged file' }, { deviceId: 'f'.repeat(32), name: '', code: 'newer-format', error: 'newer format' }] }) });
    await openSection(page);
    const all = rows(page);
    const marked = page.$$('.qv-sync-device').map((row, i) => row.classList.contains('has-problem') ? all[i] : null).filter(Boolean);
    assert.deepEqual(marked, [
      'Работа / Последняя синхронизация: 21 минуту назад / ⚠️ Файл компьютера Работа повреждён или ещё не скопирован полностью, поэтому пропущен. Обычно это проходит после следующей синхронизации того компьютера.',
      'ffffffff / Ещё не синхронизировался / ⚠️ Файл компьютера ffffffff записан более новой версией Quorvel. Обновите Quorvel на этом компьютере.'
    ]);
    assert.ok(text(note(page)).startsWith('Синхронизировано с Ноутбук'), 'a skipped peer does not fail the round');
    page.close();
  });

  test('"Синхронизировать сейчас" is busy while its round runs, runs once, and reports the round', async () => {
    const page = await syncPage({ snap: on() });
    const round = deferred();
    page.sync.answers.syncNow = round;
    await openSection(page);
    page.$('#qvSyncNow').focus();
    page.click('#qvSyncNow');
    page.click('#qvSyncNow');
    await page.tick(10);
    assert.deepEqual(page.sync.called('syncNow').length, 1);
    assert.equal(page.$('#qvSyncNow').getAttribute('aria-busy'), 'true');
    assert.equal(page.document.activeElement.id, 'qvSyncNow', 'keyboard focus stays on the button');
    round.resolve({ ok: true, changed: true, code: '', error: '' });
    await page.tick(10);
    assert.equal(page.$('#qvSyncNow').getAttribute('aria-busy'), null);
    assert.equal(text(page.$('#qvSyncNow')), 'Синхронизировать сейчас');
    assert.equal(toast(page), 'Синхронизировано: данные обновлены');
    page.close();
  });

  test('"Отключить" asks first; after it the form comes back with the folder and the name', async () => {
    const page = await syncPage({ snap: on() });
    await openSection(page);
    page.click('#qvSyncDisconnect');
    assert.equal(page.$('#modalTitle').textContent, 'Отключить синхронизацию?');
    assert.deepEqual(page.sync.called('disconnect'), []);
    submit(page, '#modalForm');
    await page.tick(10);
    assert.equal(page.sync.called('disconnect').length, 1);
    assert.equal(toast(page), 'Синхронизация отключена');
    assert.equal(page.$('#qvSyncFolder').value, FOLDER);
    assert.equal(page.$('#qvSyncName').value, 'Дом');
    assert.equal(note(page), null, 'the indicator line goes with sync');
    page.close();
  });

  test('the passphrase asked again: configured again with the same folder and name, then the rounds start', async () => {
    const page = await syncPage({ snap: on({ phase: 'error', last: { at: ago(MINUTE), ok: false, changed: false, code: 'passphrase-needed', error: 'passphrase needed', peerName: '' } }) });
    await openSection(page);
    assert.ok(page.$('#qvSyncAgainForm'));
    fill(page, { qvSyncPassAgain: 'коротко' });
    submit(page, '#qvSyncAgainForm');
    await page.tick(10);
    assert.match(text(page.$('#qvSyncAgainError')), /нужно не меньше 8 символов/);
    assert.equal(page.$('#qvSyncPassAgain').value, 'коротко', 'kept to be fixed');
    page.sync.answers.configure = hostError('wrong-passphrase', 'wrong passphrase');
    fill(page, { qvSyncPassAgain: PASS + '?' });
    submit(page, '#qvSyncAgainForm');
    await page.tick(10);
    assert.match(text(page.$('#qvSyncAgainError')), /Пароль не совпадает/);
    assert.equal(page.$('#qvSyncPassAgain').value, '');
    page.sync.answers.configure = { deviceId: HOME_PC, devices: [], unreadable: [] };
    fill(page, { qvSyncPassAgain: PASS });
    submit(page, '#qvSyncAgainForm');
    await page.tick(10);
    assert.deepEqual(page.sync.called('configure').at(-1), { folder: FOLDER, passphrase: PASS, deviceName: 'Дом' });
    assert.deepEqual(page.sync.called('begin'), [null]);
    assert.equal(toast(page), 'Пароль принят');
    assert.ok(!page.document.documentElement.outerHTML.includes(PASS));
    page.close();
  });

  test('an error line on the indicator leads to the sync section; a failed save still shows first', async () => {
    const page = await syncPage({ snap: on({ phase: 'paused', last: { at: ago(MINUTE), ok: false, changed: false, code: 'stale-save', error: '', peerName: '' } }) });
    page.eval("view = 'today'; render();");
    page.click('#saveIndicatorV499');
    await page.tick(10);
    assert.ok(pane(page), 'the sync section is open');
    page.window.setSaveIndicator('error', 'Не удалось сохранить');
    assert.equal(page.$('#saveIndicatorV499 > span').textContent, 'Не удалось сохранить');
    assert.equal(text(note(page)), 'Синхронизация приостановлена: сохранение отклонено');
    page.close();
  });
});

describe('English', () => {
  test('every interface text of the section, the dialog and the indicator line has its English', async () => {
    const devices = [{ deviceId: LAPTOP, name: 'Ноутбук', sequence: 4, publishedAt: ago(2 * MINUTE) }, { deviceId: WORK, name: 'Работа', sequence: 1, publishedAt: null }];
    const page = await syncPage({ language: 'en' });
    const check = (what, root = pane(page)) => { translateNow(page); assert.deepEqual(russianLeft(page, root, ['Ноутбук']), [], what); };
    await openSection(page);
    check('the form');
    fill(page, { qvSyncFolder: FOLDER, qvSyncPass: 'рыбалка1', qvSyncPass2: 'рыбалка2' });
    submit(page, '#qvSyncForm');
    await page.tick(10);
    check('the form with a refusal');
    page.sync.answers.configure = { deviceId: HOME_PC, devices, unreadable: [] };
    fill(page, { qvSyncPass: PASS, qvSyncPass2: PASS });
    submit(page, '#qvSyncForm');
    await page.tick(10);
    check('the joining dialog', page.$('#modal'));
    submit(page, '#modalForm');
    await page.tick(10);
    const failures = [{ deviceId: LAPTOP, name: 'Ноутбук', code: 'damaged-file', error: '' }, { deviceId: WORK, name: 'Работа', code: 'newer-format', error: '' }];
    for (const [code, phase] of [['', 'idle'], ['passphrase-needed', 'error'], ['stale-save', 'paused'], ['unreadable-state', 'paused'], ['folder-unavailable', 'error'], ['not-configured', 'error'], ['wrong-passphrase', 'error'], ['sync-failed', 'error']]) {
      page.sync.set({ configured: true, folder: FOLDER, deviceId: HOME_PC, deviceName: 'Дом', devices, phase, failures,
        last: { at: ago(MINUTE), ok: !code, changed: false, code, error: 'host words', peerName: 'Ноутбук' }, lastSyncAt: ago(3 * MINUTE), lastPeerName: 'Ноутбук' });
      check('sync on: ' + (code || 'ok'));
      check('the indicator line: ' + (code || 'ok'), note(page));
    }
    assert.match(text(note(page)), /^Sync failed: /);
    page.close();
  });
});

test('the restore dialog says a restore reaches the other computers, only while sync is on', async () => {
  for (const configured of [true, false]) {
    const api = new SavesApi({ stored: smallDocument() });
    const entry = api.addBackup(smallDocument({ habits: [] }), { name: 'Перед отпуском' });
    const page = await openPage({ api, settle: 4000 });
    page.window.quorvelSync = new FakeSync({ configured, phase: configured ? 'idle' : 'off' });
    page.eval("qvSettingsTabV497 = 'saves'; view = 'tasks'; render();");
    await page.tick(300);
    page.click(page.$$('.save-point-v150').find((r) => r.dataset.saveId === entry.id).querySelector('.save-preview-open-v150'));
    await page.tick(200);
    const line = page.$('#modalBody .saves-v150-sync-note');
    if (configured) assert.equal(text(line), '🔄 Синхронизация включена: восстановленные данные станут новым изменением и попадут на другие компьютеры.');
    else assert.equal(line, null);
    page.close();
  }
});

test('the indicator\'s note registry: a later note replaces the earlier, a failing one is reported and the save state still draws', async () => {
  const page = await openPage({ stored: smallDocument(), settle: 1000 });
  assert.throws(() => page.eval('registerSaveIndicatorNote("Ноутбук")'), /registerSaveIndicatorNote/);
  page.eval(`registerSaveIndicatorNote(function () { return { tone: 'ok', html: '<span>первая</span>' }; });
    registerSaveIndicatorNote(function () { return { tone: 'busy', html: '<span>Синхронизация…</span>' }; });`);
  assert.equal(text(note(page)), 'Синхронизация…');
  assert.equal(note(page).dataset.tone, 'busy');
  page.eval('registerSaveIndicatorNote(function () { throw new Error("сломанная строка"); }); setSaveIndicator("saved", "Сохранено • 12:00:00");');
  assert.equal(note(page), null);
  assert.equal(page.$('#saveIndicatorV499 > span').textContent, 'Сохранено • 12:00:00');
  assert.ok(page.consoleMessages.some((m) => /сломанная строка/.test(m)), 'reported');
  page.eval('registerSaveIndicatorNote(null)');
  assert.equal(note(page), null);
  page.close();
});
