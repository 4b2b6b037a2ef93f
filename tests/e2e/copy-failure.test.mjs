// A save whose automatic copy cannot be written, in the real window against the real host: the
// save stands, the startup log has one line for the failure however many saves meet it, and the
// saves panel names the failed copy until a copy is written again. Today's copy is made unwritable
// by a folder in its place (a file the host must never replace).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { dataFolderOf, startApp, startupLog } from './lib/host.mjs';
import { assertNoSeriousAxeFindings } from './lib/axe.mjs';

const shots = process.env.QUORVEL_SCREENSHOTS || '';
const localDay = (date = new Date()) =>
  `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')}`;

test('a daily copy that cannot be written is logged once and shown in the saves panel until one is', async () => {
  const app = await startApp();
  const { page } = app;
  const daily = path.join(dataFolderOf(app.home), 'Backups', `backup-${localDay()}-auto.json`);
  const addTask = async (title) => {
    const ok = await page.evaluate(async (name) => {
      state.habits.push({ id: uniqueId('habit'), title: name, category: 'Дом', weight: 3, color: 'lagoon',
        startDate: todayKey(), createdAt: new Date().toISOString(), active: true });
      render();
      return saveCriticalV499('task-add');
    }, title);
    assert.equal(ok, true, `the save of ${title} is confirmed`);
  };
  const openSaves = async () => {
    await page.evaluate(() => {
      if (typeof window.openQuorvelSettingsGroupV129 === 'function') { window.openQuorvelSettingsGroupV129('saves'); return; }
      qvSettingsTabV497 = 'saves'; view = 'tasks'; render();
    });
    await page.waitForSelector('.saves-v150 #saveTimelineV150');
    await page.evaluate(() => window.quorvelSavesV150.refresh());
  };
  const failureText = () => page.evaluate(() => document.querySelector('.save-copy-failure-v150 b')?.textContent ?? null);
  try {
    await page.waitForFunction(() => window.state && window.quorvelSavesV150 && !document.querySelector('#app.loading'), null, { timeout: 20000 });
    rmSync(daily, { recursive: true, force: true });
    mkdirSync(daily, { recursive: true });
    await addTask('Полить цветы');
    await addTask('Книга 📚');
    const lines = startupLog(app.home).split('\n').filter((line) => line.includes('daily backup not written: '));
    assert.equal(lines.length, 1, startupLog(app.home));

    await openSaves();
    assert.equal(await failureText(), 'Автоматическая копия за сегодня не записана: ошибка записи на диск');
    await assertNoSeriousAxeFindings(page, '.saves-v150');
    if (shots) await page.screenshot({ path: path.join(shots, 'saves-copy-failure.png'), fullPage: false });

    rmSync(daily, { recursive: true, force: true });
    await addTask('Зарядка');
    await openSaves();
    assert.equal(await failureText(), null, 'a copy written again clears the warning');
  } finally {
    await app.cleanup();
  }
});
