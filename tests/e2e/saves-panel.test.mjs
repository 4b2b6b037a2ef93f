// The saves panel in its real window against the real host: a named, pinned checkpoint whose
// download equals GET /api/backup; a restore of goals only; an export imported back, then `{}`
// and an array refused; a restore the host refuses (409) that leaves the document as it was;
// screenshots at three sizes and the accessibility check of the panel and its dialogs.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { makeHome, startApp } from './lib/host.mjs';
import { hostState } from './lib/views.mjs';
import { assertNoSeriousAxeFindings } from './lib/axe.mjs';

let app;
let page;
let home;
const shots = process.env.QUORVEL_SCREENSHOTS || '';

before(async () => {
  home = makeHome();
  app = await startApp({ home });
  page = app.page;
  await page.waitForFunction(() => window.state && window.quorvelSavesV150 && !document.querySelector('#app.loading'), null, { timeout: 20000 });
  // Downloads are caught in the page: the body the panel hands to the browser is what is compared.
  await page.evaluate(() => {
    window.__downloads = [];
    window.downloadTextFile = function (body, name) { window.__downloads.push({ body: String(body), name }); };
  });
});
after(async () => {
  if (app) await app.stop();
  if (home) rmSync(home, { recursive: true, force: true });
});

async function openSaves() {
  await page.evaluate(() => {
    if (typeof window.openQuorvelSettingsGroupV129 === 'function') { window.openQuorvelSettingsGroupV129('saves'); return; }
    qvSettingsTabV497 = 'saves';
    view = 'tasks';
    render();
  });
  await page.waitForSelector('.saves-v150 #saveTimelineV150');
}
// Changes the open document and waits until the host confirms it.
async function change(code) {
  const ok = await page.evaluate(`(async () => { ${code}; return saveCriticalV499('test-change'); })()`);
  assert.equal(ok, true, 'the host confirmed the change');
}
async function listing() {
  return page.evaluate(async () => (await fetch('/api/backups', { cache: 'no-store' })).json());
}
async function waitForToast(text, timeout = 30000) {
  await page.waitForFunction((t) => document.querySelector('#toast').textContent === t, text, { timeout });
}
async function waitForRow(name) {
  await page.waitForFunction((n) => [...document.querySelectorAll('.save-point-v150')].some((r) => r.textContent.includes(n)), name, { timeout: 10000 });
  return page.evaluate((n) => [...document.querySelectorAll('.save-point-v150')].find((r) => r.textContent.includes(n)).dataset.saveId, name);
}
async function chooseFile(name, text) {
  const file = path.join(home, name);
  writeFileSync(file, text);
  await page.setInputFiles('#saveImportInputV150', file);
}
const goal = (id, title) => ({ id, title, kind: 'progress', progress: 0 });
const taskCode = (count, prefix = 'habit_e2e_') => `for (let i = 0; i < ${count}; i++) state.habits.push({ id: '${prefix}' + i, title: 'Задача ' + i, category: 'Дом', weight: 2, color: 'default', startDate: todayKey(), createdAt: new Date().toISOString(), active: true })`;

describe('the saves panel with the real host', () => {
  test('a named, pinned checkpoint: listed, unpinned, and its download equals GET /api/backup', async () => {
    await change(`state.goals.push(${JSON.stringify(goal('goal_first', 'Первая цель'))})`);
    await openSaves();
    await page.click('#saveCheckpointV150');
    await page.fill('#checkpointNameV150', 'Перед экспериментом');
    assert.equal(await page.isChecked('#checkpointPinnedV150'), true);
    await page.click('#modalSubmit');
    await waitForToast('Контрольная точка создана');
    const id = await waitForRow('Перед экспериментом');
    let listed = (await listing()).backups.find((b) => b.id === id);
    assert.equal(listed.name, 'Перед экспериментом');
    assert.equal(listed.pinned, true);
    assert.equal(listed.reason, 'checkpoint');
    assert.equal(await page.$eval(`[data-save-id="${id}"]`, (r) => r.classList.contains('pinned')), true);

    await page.click(`[data-save-id="${id}"] .save-pin-v150`);
    await waitForToast('Контрольная точка откреплена');
    listed = (await listing()).backups.find((b) => b.id === id);
    assert.equal(listed.pinned, undefined);

    await page.click(`[data-save-id="${id}"] .save-download-v150`);
    await page.waitForFunction(() => window.__downloads.length > 0);
    const download = await page.evaluate(() => window.__downloads.pop());
    const served = await page.evaluate(async (backupId) => (await fetch('/api/backup?id=' + encodeURIComponent(backupId))).text(), id);
    assert.equal(download.body, served);
    assert.match(download.name, /^quorvel-checkpoint-v487-\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}\.json$/);
    assert.deepEqual(JSON.parse(served).goals.map((g) => g.id), ['goal_first']);

    const health = (await listing()).health;
    assert.equal(health.stateOK, true);
    assert.deepEqual(await page.$$eval('.save-health-v150', (cards) => cards.map((c) => c.className)), ['save-health-v150', 'save-health-v150', 'save-health-v150']);
  });

  test('restoring only goals leaves tasks and ticks as they are', async () => {
    const id = await page.evaluate(async () => (await window.quorvelSavesV150.createCheckpoint('checkpoint', { name: 'Цели до правки' })).id);
    assert.ok(id);
    await change(`state.goals = [${JSON.stringify(goal('goal_second', 'Вторая цель'))}]; ${taskCode(1)}; state.checks[todayKey()] = { habit_e2e_0: true }`);
    await openSaves();
    await page.click(`[data-save-id="${id}"] .save-preview-open-v150`);
    await page.waitForSelector('.saves-v150-preview');
    for (const part of ['tasks', 'money', 'settings']) await page.uncheck(`[data-restore-part="${part}"]`);
    await page.click('#modalSubmit');
    await waitForToast('Выбранные данные восстановлены. Прежняя версия — в закреплённой копии «До восстановления».');
    const stored = await hostState(page);
    assert.deepEqual(stored.goals.map((g) => g.id), ['goal_first']);
    assert.deepEqual(stored.habits.map((h) => h.id), ['habit_e2e_0']);
    assert.equal(Object.values(stored.checks).filter((d) => d.habit_e2e_0).length, 1);
    assert.ok((await listing()).backups.some((b) => b.name === 'До восстановления'), 'the safety copy is on disk');
  });

  test('an export imports back; `{}` and an array are refused', async () => {
    await page.evaluate(() => downloadCurrentJson());
    const exported = await page.evaluate(() => window.__downloads.pop());
    assert.match(exported.name, /^quorvel-data-v487-/);
    await change(`state.goals.push(${JSON.stringify(goal('goal_third', 'Третья цель'))})`);
    await openSaves();

    await chooseFile('export.json', exported.body);
    await page.waitForSelector('.saves-v150-preview');
    assert.equal(await page.textContent('#modalTitle'), 'Импорт: export.json');
    await page.click('#modalSubmit');
    await waitForToast('Выбранные данные восстановлены. Прежняя версия — в закреплённой копии «До восстановления».');
    assert.deepEqual((await hostState(page)).goals.map((g) => g.id), ['goal_first']);

    for (const [name, text, message] of [
      ['empty.json', '{}', 'Файл JSON не подходит: в файле нет задач, отметок и настроек Quorvel'],
      ['list.json', '[1, 2, 3]', 'Файл JSON не подходит: это не данные Quorvel']
    ]) {
      await chooseFile(name, text);
      await waitForToast(message);
      assert.equal(await page.$eval('#modal', (m) => m.open), false, name);
    }
    assert.deepEqual((await hostState(page)).goals.map((g) => g.id), ['goal_first'], 'nothing changed');
  });

  test('a restore the host refuses puts the document back', async () => {
    await change(taskCode(6, 'habit_many_'));
    const before = await hostState(page);
    assert.equal(before.habits.length, 7);
    await openSaves();
    await chooseFile('no-tasks.json', JSON.stringify({ habits: [], checks: {}, settings: { startDate: before.settings.startDate } }));
    await page.waitForSelector('.saves-v150-preview');
    for (const part of ['goals', 'money', 'settings']) await page.uncheck(`[data-restore-part="${part}"]`);
    await page.click('#modalSubmit');
    await page.waitForSelector('#restoreWarningV150:not([hidden])');
    assert.equal(await page.textContent('#modalSubmit'), 'Да, оставить пустыми');
    if (shots) await page.screenshot({ path: path.join(shots, 'saves-second-confirmation.png') });
    await assertNoSeriousAxeFindings(page, 'second confirmation', { include: '#modal' });
    await page.click('#modalSubmit');
    await waitForToast('Не удалось подтвердить восстановление — прежние данные возвращены', 60000);
    assert.equal(await page.evaluate(() => state.habits.length), 7);
    assert.equal(await page.evaluate(() => document.querySelector('#modal').open), true);
    await page.click('#modalCancel');
    await sleep(6000);
    const after = await hostState(page);
    assert.deepEqual(after.habits.map((h) => h.id), before.habits.map((h) => h.id));
    assert.equal(await page.evaluate(() => state.habits.length), 7);
  });

  test('screenshots at three sizes; no serious accessibility finding in the panel or its dialogs', async () => {
    if (shots) mkdirSync(shots, { recursive: true });
    for (const [width, height] of [[1280, 900], [1050, 800], [720, 900]]) {
      await page.setViewportSize({ width, height });
      await openSaves();
      await sleep(400);
      if (shots) await page.screenshot({ path: path.join(shots, `saves-${width}x${height}.png`), fullPage: true });
      await assertNoSeriousAxeFindings(page, `saves panel at ${width}×${height}`);
    }
    await page.setViewportSize({ width: 1280, height: 900 });
    await page.click('#saveCheckpointV150');
    await page.waitForSelector('#checkpointNameV150');
    await assertNoSeriousAxeFindings(page, 'checkpoint dialog', { include: '#modal' });
    if (shots) await page.screenshot({ path: path.join(shots, 'saves-checkpoint-dialog.png') });
    await page.click('#modalCancel');
    const id = await page.$eval('.save-point-v150', (r) => r.dataset.saveId);
    await page.click(`[data-save-id="${id}"] .save-preview-open-v150`);
    await page.waitForSelector('.saves-v150-preview');
    await assertNoSeriousAxeFindings(page, 'restore preview', { include: '#modal' });
    if (shots) await page.screenshot({ path: path.join(shots, 'saves-preview.png') });
    await page.click('#modalCancel');
  });
});

describe('restores that lose nothing without naming it', () => {
  test('ticks made after a copy are listed, kept on request; the copy before is pinned; the next dialog works', async () => {
    await change(`state.habits = [
      { id: 'habit_run', title: 'Бег', category: 'Утро', weight: 2, color: 'default', startDate: addDays(todayKey(), -5), createdAt: new Date().toISOString(), active: true },
      { id: 'habit_book', title: 'Книга', category: 'Утро', weight: 2, color: 'default', startDate: addDays(todayKey(), -5), createdAt: new Date().toISOString(), active: true }];
      state.settings.startDate = addDays(todayKey(), -5);
      state.checks = {}; state.checks[addDays(todayKey(), -2)] = { habit_run: true }; state.checks[addDays(todayKey(), -1)] = { habit_run: true }`);
    await openSaves();
    await page.click('#saveCheckpointV150');
    await page.fill('#checkpointNameV150', 'C1');
    await page.click('#modalSubmit');
    await waitForToast('Контрольная точка создана');
    const id = await waitForRow('C1');
    await change(`delete state.checks[addDays(todayKey(), -1)]; state.checks[todayKey()] = { habit_book: true }`);
    await page.click(`.save-point-v150[data-save-id="${id}"] .save-preview-open-v150`);
    await page.waitForSelector('#restoreFactsV150');
    const tiles = await page.$$eval('.saves-v150-tile', (els) => els.map((e) => e.textContent));
    assert.equal(tiles[1], '2 отметки(+1 / −1)');
    assert.match(await page.textContent('.saves-v150-lost'), /Исчезнут отметки:.*Книга/);
    if (shots) await page.screenshot({ path: path.join(shots, 'restore-preview-ru.png') });
    await page.check('#restoreKeepLaterV150');
    await page.click('#modalSubmit');
    await waitForToast('Выбранные данные восстановлены. Прежняя версия — в закреплённой копии «До восстановления».');
    const checks = await page.evaluate(() => JSON.parse(JSON.stringify(state.checks)));
    assert.equal(Object.values(checks).reduce((n, d) => n + Object.keys(d).length, 0), 3);
    const before = (await listing()).backups.find((b) => b.reason === 'pre-restore');
    assert.ok(before && before.pinned, 'the copy before the restore is pinned');
    // The shared dialog's OK is usable in the next dialog.
    await page.evaluate(() => setupPin());
    assert.equal(await page.isDisabled('#modalSubmit'), false);
    await page.evaluate(() => closeModal());
  });

  test('a document of several megabytes restores, and the window keeps answering', async () => {
    const doc = await page.evaluate(() => JSON.parse(JSON.stringify(state)));
    doc.money = [];
    for (let i = 0; i < 4500; i++) {
      doc.money.push({ id: 'money_big_' + i, title: 'Зарплата за месяц номер ' + i + ' 🙂', type: i % 2 ? 'Доход' : 'Расход', amount: 1234567.89, category: 'Работа и подработка', due: '', note: 'Заметка к операции, достаточно длинная, чтобы документ вырос до нескольких мегабайт '.repeat(3), status: 'completed' });
    }
    // Its save carries the document and two fingerprints: about 3 × 2.5 MB, within the host's 20 MB.
    const text = JSON.stringify(doc, null, 2);
    assert.ok(Buffer.byteLength(text) > 2.5 * 1024 * 1024, 'over 2.5 MB: ' + Buffer.byteLength(text));
    await openSaves();
    await page.setInputFiles('#saveImportInputV150', { name: 'big.json', mimeType: 'application/json', buffer: Buffer.from(text) }, { timeout: 120000 });
    await page.waitForSelector('#restoreFactsV150', { timeout: 60000 });
    await page.uncheck('[data-restore-part="tasks"]');
    await page.uncheck('[data-restore-part="goals"]');
    await page.uncheck('[data-restore-part="settings"]');
    const started = Date.now();
    await page.click('#modalSubmit');
    // The page keeps answering while the restore runs.
    const answered = await page.evaluate(() => new Promise((resolve) => setTimeout(() => resolve(true), 50)));
    assert.equal(answered, true);
    // The previous test left the same toast: the dialog closing marks this restore's end.
    await page.waitForFunction(() => !document.querySelector('#modal').hasAttribute('open'), null, { timeout: 60000 });
    await waitForToast('Выбранные данные восстановлены. Прежняя версия — в закреплённой копии «До восстановления».', 60000);
    assert.ok(Date.now() - started < 45000, 'restored in ' + (Date.now() - started) + ' ms');
    assert.equal((await hostState(page)).money.length, 4500);
  });
});
