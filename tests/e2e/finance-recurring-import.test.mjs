// Finance that runs itself, in the real window of the real host: a monthly rent typed once shows
// in the forecast, and after a restart on a later date its next month is made exactly once; each
// bank statement fixture chosen through the file chooser is previewed, imported, imported again
// (nothing added) and undone; a budget deleted and brought back; axe-core on the new dialogs;
// screenshots in both languages (their folder is printed, for looking at).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { makeHome } from './lib/host.mjs';
import { hostState, openView, screenshotTo, waitForHost } from './lib/views.mjs';
import { assertAccessibleWhenQuiet } from './lib/axe.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const statements = path.join(here, '..', 'web', 'fixtures', 'statements');
const shots = process.env.QUORVEL_SCREENSHOT_DIR || path.join(tmpdir(), 'quorvel-finance-more-screens');

const screenshot = (page, name) => screenshotTo(shots, page, name, { fullPage: false });
// Interface text of the open dialog still in Russian (the user's and the bank's words excluded).
function russianLeft(page) {
  return page.evaluate(() => {
    const left = [];
    const walk = document.createTreeWalker(document.querySelector('#modal'), NodeFilter.SHOW_TEXT);
    for (let node = walk.nextNode(); node; node = walk.nextNode()) {
      if (node.parentElement.closest('[translate="no"], option[translate="no"]')) continue;
      if (/[А-Яа-яЁё]/.test(node.textContent)) left.push(node.textContent.trim());
    }
    for (const el of document.querySelectorAll('#modal [aria-label], #modal [placeholder]')) {
      for (const a of ['aria-label', 'placeholder']) if (/[А-Яа-яЁё]/.test(el.getAttribute(a) || '')) left.push(el.getAttribute(a));
    }
    return left;
  });
}
// The page translates what appears on its next frame: give it a moment before reading.
async function assertNoRussianLeft(page) {
  let left = [];
  for (let i = 0; i < 30; i++) {
    left = await russianLeft(page);
    if (!left.length) return;
    await page.waitForTimeout(100);
  }
  assert.deepEqual(left, []);
}
async function importFile(page, name) {
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#financeImportV127')]);
  await chooser.setFiles(path.join(statements, name));
  await page.waitForSelector('#modal[open] #statementSummaryV127');
}
const seriesItems = (doc) => doc.money.filter((m) => m.recurringId).map((m) => m.due).sort();

test('recurring rent across a restart, statement import and undo, a budget deleted and brought back', async () => {
  const home = makeHome();
  let app = await openView(home, 'work', '.finance-v127', { width: 1280, height: 900 });
  try {
    let { page } = app;
    const today = await page.evaluate(() => todayKey());
    const nextMonth = await page.evaluate(() => { const d = new Date(); return iso(localDate(d.getFullYear(), d.getMonth() + 1, 1)).slice(0, 7); });
    const dayOfMonth = Math.min(Number(today.slice(8)), 28);

    // A monthly rent, typed once.
    await page.click('[data-fin-period="all"]');
    await page.click('#addExpenseV127');
    await page.waitForSelector('#modal[open] #moneyRepeat');
    await page.keyboard.type('45 000,50');
    await page.fill('#moneyTitle', 'Аренда квартиры 🏠');
    await page.fill('#moneyCat', 'Жильё');
    await page.fill('#moneyDue', today.slice(0, 8) + String(dayOfMonth).padStart(2, '0'));
    await page.selectOption('#moneyRepeat', 'month');
    await assertAccessibleWhenQuiet(page, 'the operation dialog with its repeat');
    await page.click('#modalSubmit');
    assert.equal(await page.textContent('#toast'), 'Операция добавлена');
    const first = await waitForHost(page, (doc) => seriesItems(doc).length === 2, 'the series');
    assert.deepEqual(seriesItems(first).map((d) => d.slice(0, 7)), [today.slice(0, 7), nextMonth]);
    assert.equal(await page.textContent('.finance-forecast-count-v127'), '1', 'next month’s rent is in the forecast');

    // Restart, forty days later: the month after next is made, once.
    await app.stop();
    app = await openView(home, 'work', '.finance-v127', { width: 1280, height: 900 });
    page = app.page;
    const later = await page.evaluate(() => Date.now() + 40 * 86400000);
    await page.clock.setFixedTime(later);
    for (let i = 0; i < 2; i++) {
      await page.reload();
      await page.waitForFunction(() => window.state && !document.querySelector('#app').classList.contains('loading'));
    }
    const months = await page.evaluate(() => state.money.filter((m) => m.recurringId).map((m) => m.due.slice(0, 7)));
    assert.equal(months.length, 3, 'three months of rent: ' + months.join(', '));
    assert.equal(new Set(months).size, 3, 'no month made twice');
    // A frozen clock would give every later save the same stamp: the rest runs on real time.
    await app.stop();
    app = await openView(home, 'work', '.finance-v127', { width: 1280, height: 900 });
    page = app.page;

    // Each statement through the file chooser: preview, import, again (nothing), undo.
    for (const [name, rows] of [['ru-bank-cp1251.csv', 6], ['en-debit-credit.csv', 4], ['iso-tab.tsv', 2]]) {
      await page.click('[data-fin-tab="operations"]');
      const before = (await hostState(page)).money.length;
      await importFile(page, name);
      assert.equal(await page.$$eval('#statementRowsV127 tr', (trs) => trs.length), rows, name);
      if (name === 'ru-bank-cp1251.csv') {
        await assertAccessibleWhenQuiet(page, 'the import dialog');
        await screenshot(page, 'import-ru');
      }
      await page.click('#modalSubmit');
      // One undo takes the whole import back.
      await page.waitForFunction((n) => {
        const box = document.querySelector('.undo-toast-v499.show');
        return !!box && new RegExp('^Импорт выписки: ' + n + ' операц').test(box.querySelector('span').textContent);
      }, rows);
      await page.click('.undo-toast-v499 button');
      await waitForHost(page, (doc) => doc.money.length === before, name + ' undone');
      await importFile(page, name);
      await page.click('#modalSubmit');
      await waitForHost(page, (doc) => doc.money.length === before + rows, name + ' imported');
      await importFile(page, name);
      assert.equal(await page.$$eval('#statementRowsV127 input:not([disabled])', (els) => els.length), 0, name + ' imported before');
      await page.click('#modalSubmit');
      assert.equal(await page.textContent('#toast'), 'Нечего импортировать');
      await page.click('#modalCancel');
      assert.equal((await hostState(page)).money.length, before + rows, 'the second import added nothing');
    }

    // A budget: made, deleted with confirmation, brought back.
    await page.click('[data-fin-tab="budgets"]');
    await page.click('#addBudgetV127');
    await page.fill('#budgetNameV127', 'Продукты');
    await page.fill('#budgetLimitV127', '15 000,00');
    await page.check('#budgetCarryV127');
    await page.click('#modalSubmit');
    await waitForHost(page, (doc) => doc.settings.finance.budgets['Продукты'] === 15000, 'the budget');
    await page.click('[data-budget-edit="Продукты"]');
    await assertAccessibleWhenQuiet(page, 'the budget dialog with carry-over and delete');
    await page.click('#budgetDeleteV127');
    await page.click('#modalSubmit');
    await page.waitForSelector('.undo-toast-v499.show');
    assert.equal(await page.evaluate(() => 'Продукты' in state.settings.finance.budgets), false, 'deleted');
    assert.equal(await page.textContent('.undo-toast-v499 span'), 'Удалён бюджет «Продукты»');
    await page.click('.undo-toast-v499 button');
    await waitForHost(page, (doc) => doc.settings.finance.budgets['Продукты'] === 15000, 'the budget brought back');

    // In English: the import dialog and the repeat fields.
    await page.evaluate(() => window.quorvelI18n.setLanguage('en'));
    await page.click('[data-fin-tab="operations"]');
    await importFile(page, 'en-debit-credit.csv');
    assert.equal(await page.textContent('#modalTitle'), 'Import statement');
    await assertNoRussianLeft(page);
    await assertAccessibleWhenQuiet(page, 'the import dialog in English');
    await screenshot(page, 'import-en');
    await page.click('#modalCancel');
    await page.click('#addIncomeV127');
    await page.waitForSelector('#modal[open] #moneyRepeat');
    await page.waitForFunction(() => document.querySelector('label[for="moneyRepeat"]').textContent === 'Repeat');
    await assertNoRussianLeft(page);
    await screenshot(page, 'repeat-en');
    await page.click('#modalCancel');
    console.log('finance screenshots: ' + shots);
  } finally {
    await app.cleanup();
  }
});
