// Finance in English and Russian in the real window, with 7-digit amounts and decimals: the KPI
// captions of every period, figures that never break inside a number (1280×900 and 390×844),
// budgets and the savings goal as "… of …" with formatted money and an overspend, the operation
// dialog's amount label and default categories in the interface language, an ambiguous amount
// refused with the field kept, and hidden amounts revealed by keyboard focus. Screenshots go to
// the printed folder, for looking at.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { makeHome } from './lib/host.mjs';
import { openView } from './lib/views.mjs';
import { assertNoSeriousAxeFindings } from './lib/axe.mjs';

const shots = path.join(tmpdir(), 'quorvel-finance-english-screens');
const NBSP = '\u00a0';

// Dated this month, so every period from the week to all time shows them.
function moneyDocument(today) {
  const item = (id, type, amount, title, category, extra = {}) => ({ id, type, amount, title, category, due: today, status: 'completed', note: '', ...extra });
  return [
    item('m1', 'Доход', 1250000, 'Консалтинг', 'Работа'),
    item('m2', 'Доход', 20000, 'Подработка', 'Фриланс'),
    item('m3', 'Расход', 12990, 'Продукты', 'Еда'),
    item('m4', 'Расход', 1500.5, 'Абонемент 2025', '2025'),
    item('m5', 'Расход', 1234567.89, 'Ремонт', 'Дом', { status: 'planned' })
  ];
}
async function setUp(page, language) {
  await page.evaluate(({ language, doc }) => {
    localStorage.setItem('quorvelPreferencesV129', JSON.stringify({ language, decimals: true }));
    window.quorvelI18n.setLanguage(language);
    state.money = doc;
    state.settings.finance = { period: 'month', tab: 'overview', budgets: { Еда: 10000, 2025: 2000 }, budgetOrder: ['Еда', '2025'],
      goal: { title: 'Подушка', target: 10000000, current: 1234567.89 } };
    render();
  }, { language, doc: moneyDocument(await page.evaluate(() => todayKey())) });
}
// After the localisation's frame.
const settled = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
async function screenshot(page, name) {
  mkdirSync(shots, { recursive: true });
  await page.evaluate(() => document.fonts && document.fonts.ready);
  await page.screenshot({ path: path.join(shots, name + '.png'), fullPage: true });
}
// Every KPI value on one line, inside its card.
async function assertKpisUnbroken(page, what) {
  const values = await page.$$eval('.finance-kpi-value-v127', (els) => els.map((el) => {
    const style = getComputedStyle(el);
    const lines = Math.round(el.getBoundingClientRect().height / parseFloat(style.lineHeight));
    return { text: el.textContent, lines, inside: el.scrollWidth <= el.clientWidth + 1 };
  }));
  for (const v of values) assert.deepEqual([v.lines, v.inside], [1, true], what + ': ' + v.text);
}
// Visible interface text outside the user's own (translate="no") that is still Russian.
const russianLeft = (page, root) => page.$eval(root, (box) => {
  const out = [];
  const walker = document.createTreeWalker(box, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const el = node.parentElement;
    if (!/[\u0400-\u04FF]/.test(node.nodeValue) || el.closest('[translate="no"], textarea, datalist, option') || !el.getClientRects().length) continue;
    out.push(node.nodeValue.trim());
  }
  return out;
});

test('finance in English: captions, money "of" money, overspend, dialogs, unbroken figures', async () => {
  const home = makeHome();
  const app = await openView(home, 'work', '.finance-v127', { width: 1280, height: 900 });
  try {
    const { page } = app;
    await setUp(page, 'en');
    const captions = {};
    for (const period of ['week', 'month', 'year', 'all']) {
      await page.click(`[data-fin-period="${period}"]`);
      await settled(page);
      captions[period] = await page.textContent('.finance-kpi-v127.income > span');
      await assertKpisUnbroken(page, 'English 1280 ' + period);
    }
    assert.deepEqual(captions, { week: 'Income · This week', month: 'Income · This month', year: 'Income · This year', all: 'Income · All time' });
    assert.deepEqual(await page.$$eval('.finance-kpi-value-v127', (els) => els.map((el) => el.textContent)),
      ['+1,270,000.00 ₽', '−14,490.50 ₽', '+1,255,509.50 ₽', '1,255,509.50 ₽']);
    assert.deepEqual(await russianLeft(page, '#view'), [], 'the overview in English');
    await screenshot(page, 'en-overview-1280');

    await page.click('[data-fin-tab="budgets"]');
    await settled(page);
    const budgets = await page.$$eval('.finance-budget-v127', (els) => els.map((el) => [el.dataset.budgetEdit,
      el.querySelector('.finance-budget-line-v127 > span').textContent, el.querySelector('small').textContent]));
    assert.deepEqual(budgets, [['Еда', 'over by 2,990.00 ₽', '12,990.00 ₽ of 10,000.00 ₽'], ['2025', '499.50 ₽ left', '1,500.50 ₽ of 2,000.00 ₽']]);
    assert.deepEqual(await russianLeft(page, '#view'), [], 'the budgets in English');
    await screenshot(page, 'en-budgets-1280');

    await page.click('[data-fin-tab="goal"]');
    await settled(page);
    assert.equal(await page.textContent('.finance-goal-copy-v127 p'), '1,234,567.89 ₽ of 10,000,000.00 ₽');
    assert.equal(await page.textContent('.finance-goal-copy-v127 small'), '12% done');
    assert.deepEqual(await russianLeft(page, '#view'), [], 'the goal in English');
    await screenshot(page, 'en-goal-1280');

    // The dialog: the amount label keeps its currency, the default categories are English.
    await page.click('#addIncomeV127');
    await page.waitForSelector('#modal[open] #moneyAmount');
    await settled(page);
    assert.equal(await page.textContent('label[for="moneyAmount"]'), 'Amount, ₽');
    assert.equal(await page.inputValue('#moneyCat'), 'Work');
    assert.ok((await page.$$eval('#financeCatsV127 option', (els) => els.map((el) => el.value))).includes('Food'));
    await page.check('input[name="finType"][value="Расход"]');
    assert.equal(await page.inputValue('#moneyCat'), 'Shopping');
    assert.deepEqual(await russianLeft(page, '#modal'), [], 'the operation dialog in English');
    await assertNoSeriousAxeFindings(page, 'the English operation dialog');
    await screenshot(page, 'en-dialog-1280');
    await page.fill('#moneyAmount', '1,005');
    await page.fill('#moneyTitle', 'Coffee');
    await page.click('#modalSubmit');
    await settled(page);
    assert.equal(await page.textContent('#toast'), 'Enter an amount');
    assert.equal(await page.inputValue('#moneyAmount'), '1,005');
    await page.fill('#moneyAmount', '1,234,567.89');
    await page.click('#modalSubmit');
    await page.waitForSelector('#modal:not([open])', { state: 'attached' });
    const added = await page.evaluate(() => state.money.at(-1));
    assert.deepEqual([added.type, added.amount, added.category], ['Расход', 1234567.89, 'Shopping']);

    await page.click('[data-fin-tab="overview"]');
    await page.setViewportSize({ width: 390, height: 844 });
    await settled(page);
    await assertKpisUnbroken(page, 'English 390');
    await screenshot(page, 'en-overview-390');
    await page.click('[data-fin-tab="budgets"]');
    await screenshot(page, 'en-budgets-390');

    // Russian at both widths.
    await page.click('[data-fin-tab="overview"]');
    await setUp(page, 'ru');
    await settled(page);
    await assertKpisUnbroken(page, 'Russian 390');
    assert.equal(await page.textContent('.finance-kpi-value-v127'), `+1${NBSP}270${NBSP}000,00 ₽`);
    await screenshot(page, 'ru-overview-390');
    await page.setViewportSize({ width: 1280, height: 900 });
    await settled(page);
    await assertKpisUnbroken(page, 'Russian 1280');
    await screenshot(page, 'ru-overview-1280');

    // Hidden amounts: keyboard focus reveals a figure as the pointer does.
    await page.evaluate(() => { localStorage.setItem('quorvelPreferencesV129', JSON.stringify({ hideMoney: true, decimals: true })); render(); });
    const filterOf = (selector) => page.$eval(selector, (el) => getComputedStyle(el).filter);
    await page.mouse.move(0, 0);
    assert.equal(await filterOf('.finance-row-v127 .finance-amount-v127'), 'blur(8px)');
    await page.focus('.finance-row-v127 [data-money-edit]');
    await page.waitForFunction(() => getComputedStyle(document.querySelector('.finance-row-v127 .finance-amount-v127')).filter === 'none');
    await page.focus('.finance-kpi-value-v127');
    await page.waitForFunction(() => getComputedStyle(document.querySelector('.finance-kpi-value-v127')).filter === 'none');
    await page.focus('.finance-cat-figures-v127');
    await page.waitForFunction(() => getComputedStyle(document.querySelector('.finance-cat-figures-v127')).filter === 'none');
    console.log('screenshots in ' + shots);
  } finally {
    await app.stop();
    rmSync(home, { recursive: true, force: true });
  }
});
