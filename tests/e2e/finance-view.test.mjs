// Finance in the real window of the real host (startApp of lib/host.mjs): the guided card, an
// income typed the Russian way that survives a restart with the chosen tab and period; a planned
// expense in the forecast completed with "✓"; an overdue item; an overspent budget renamed onto
// another; edit, delete and undo; search and type filter; the CSV export; hidden amounts; the
// axe-core check of every tab and dialog; screenshots at 1280×900 and 390×844 (their folder is
// printed, for looking at).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { makeHome } from './lib/host.mjs';
import { openView, screenshotTo, waitForHost as waitForStored } from './lib/views.mjs';
import { assertAccessibleWhenQuiet as assertAccessible } from './lib/axe.mjs';

const shots = path.join(tmpdir(), 'quorvel-finance-screens');
const NBSP = '\u00a0';

async function addOperation(page, opener, { amount, title, category, due, planned, note }) {
  await page.click(opener);
  await page.waitForSelector('#modal[open] #moneyAmount');
  await page.keyboard.type(amount); // the amount field has the focus
  await page.fill('#moneyTitle', title);
  if (category !== undefined) await page.fill('#moneyCat', category);
  if (due !== undefined) await page.fill('#moneyDue', due);
  if (planned) await page.selectOption('#moneyStatus', 'planned');
  if (note !== undefined) await page.fill('#moneyNote', note);
  await page.click('#modalSubmit');
  await page.waitForSelector('#modal:not([open])', { state: 'attached' });
}
// The stored money shows in the message when the host never stores what a step wants.
const waitForHost = (page, check, what) => waitForStored(page, check, what, (doc) => JSON.stringify(doc && doc.money));
const screenshot = (page, name) => screenshotTo(shots, page, name);
const kpiValues = (page) => page.$$eval('.finance-kpi-value-v127', (els) => els.map((el) => el.textContent));
const rowTitles = (page, scope = '#view') => page.$$eval(scope + ' .finance-row-v127 .finance-row-main-v127 b', (els) => els.map((el) => el.textContent));

test('finance in the real window: operations, plan, budgets, undo, CSV, privacy, restart', async () => {
  const home = makeHome();
  let app = await openView(home, 'work', '.finance-v127', { width: 1280, height: 900 });
  try {
    let { page } = app;
    const today = await page.evaluate(() => todayKey());
    const inDays = (n) => page.evaluate((d) => addDays(todayKey(), d), n);

    // the guided card, then an income typed the Russian way
    assert.equal(await page.textContent('.guided-empty-v154 h3'), 'Добавьте первую операцию');
    assert.equal(await page.$('.finance-kpis-v127'), null);
    await assertAccessible(page, 'the guided card');
    await page.click('[data-empty-action="income"]');
    await page.waitForSelector('#modal[open] #moneyAmount');
    assert.equal(await page.textContent('#modalTitle'), 'Новый доход');
    await assertAccessible(page, 'the operation dialog');
    await page.keyboard.type('1 234,50');
    await page.fill('#moneyTitle', 'Гонорар');
    await page.click('#modalSubmit');
    assert.equal(await page.textContent('#toast'), 'Операция добавлена');
    assert.deepEqual(await rowTitles(page), ['Гонорар']);
    assert.equal((await kpiValues(page))[0], `+1${NBSP}235 ₽`);
    await waitForHost(page, (doc) => doc.money.length === 1 && doc.money[0].amount === 1234.5, 'the income');

    // a planned expense in the forecast; "✓" moves it to today and into the KPIs
    await addOperation(page, '#addExpenseV127', { amount: '300', title: 'Интернет', category: 'Связь', due: await inDays(0), planned: true });
    assert.equal(await page.textContent('.finance-forecast-count-v127'), '1');
    assert.equal((await kpiValues(page))[1], '−0 ₽');
    // an overdue one, dated last month
    await addOperation(page, '#addExpenseV127', { amount: '1200', title: 'Аренда', category: 'Дом', due: await inDays(-35), planned: true });
    await page.click('[data-fin-tab="plan"]');
    assert.deepEqual(await rowTitles(page, '.finance-plan-v127 > section:first-child'), ['Аренда']);
    assert.deepEqual(await rowTitles(page, '.finance-plan-v127 > section:last-child'), ['Интернет']);
    await assertAccessible(page, 'the plan');
    const internet = await page.evaluate(() => state.money.find((m) => m.title === 'Интернет').id);
    await page.click(`[data-fin-complete="${internet}"]`);
    assert.equal(await page.textContent('#toast'), 'Операция выполнена');
    await page.click('[data-fin-tab="overview"]');
    assert.equal((await kpiValues(page))[1], '−300 ₽');
    await waitForHost(page, (doc) => doc.money.some((m) => m.title === 'Интернет' && m.status === 'completed' && m.due === today), 'the completed item');

    // budgets: one overspent, then renamed onto another
    await addOperation(page, '#addExpenseV127', { amount: '900', title: 'Продукты', category: 'Еда' });
    await page.click('[data-fin-tab="budgets"]');
    for (const [name, limit] of [['Еда', '500'], ['Кафе', '2000']]) {
      await page.click('#addBudgetV127');
      await page.fill('#budgetNameV127', name);
      await page.fill('#budgetLimitV127', limit);
      await page.click('#modalSubmit');
      assert.equal(await page.textContent('#toast'), 'Бюджет сохранён');
    }
    assert.ok(await page.$('.finance-budget-v127.over[data-budget-edit="Еда"]'), 'the food budget is overspent');
    assert.equal(await page.textContent('[data-budget-edit="Еда"] small'), `900 ₽ из 500 ₽`);
    await assertAccessible(page, 'the budgets');
    await page.click('[data-budget-edit="Кафе"]');
    await assertAccessible(page, 'the budget dialog');
    await page.fill('#budgetNameV127', 'Еда');
    await page.click('#modalSubmit');
    assert.deepEqual(await page.$$eval('.finance-budget-v127', (els) => els.map((b) => b.dataset.budgetEdit)), ['Еда', 'Связь']);
    assert.equal(await page.textContent('[data-budget-edit="Еда"] small'), `900 ₽ из 2${NBSP}000 ₽`);
    await waitForHost(page, (doc) => JSON.stringify(doc.settings.finance.budgets) === JSON.stringify({ Еда: 2000 }), 'the renamed budget');

    // the goal card and its dialog
    await page.click('[data-fin-tab="goal"]');
    await page.click('#editFinanceGoalV127');
    await assertAccessible(page, 'the goal dialog');
    await page.fill('#finGoalTitleV127', 'Отпуск');
    await page.fill('#finGoalTargetV127', '100 000');
    await page.fill('#finGoalCurrentV127', '25 000');
    await page.click('#modalSubmit');
    assert.equal(await page.textContent('.finance-goal-ring-v127 b'), '25%');
    await assertAccessible(page, 'the goal card');

    // edit, delete, look around, undo
    await page.click('[data-fin-tab="operations"]');
    const food = await page.evaluate(() => state.money.find((m) => m.title === 'Продукты').id);
    await page.click(`[data-money-edit="${food}"]`);
    assert.equal(await page.inputValue('#moneyAmount'), '900');
    await page.fill('#moneyNote', 'на неделю');
    await page.click('#modalSubmit');
    assert.equal(await page.textContent('#toast'), 'Операция обновлена');
    await waitForHost(page, (doc) => doc.money.some((m) => m.note === 'на неделю'), 'the edit');
    await page.click(`[data-money-delete="${food}"]`);
    assert.equal(await page.textContent('.confirm-box p'), 'Точно удалить операцию «Продукты»?');
    await assertAccessible(page, 'the delete confirmation');
    await page.click('#modalSubmit');
    await waitForHost(page, (doc) => !doc.money.some((m) => m.title === 'Продукты'), 'the deletion');
    await page.click('[data-fin-period="all"]');
    await page.click('[data-fin-tab="overview"]');
    await waitForHost(page, (doc) => doc.settings.finance.period === 'all' && doc.settings.finance.tab === 'overview', 'the tab and period');
    assert.equal(await page.evaluate(() => undoLatestActionV499()), true);
    await waitForHost(page, (doc) => doc.money.some((m) => m.title === 'Продукты'), 'the undone deletion');
    assert.equal(await page.evaluate(() => state.actionHistory[0].title), 'Отменено: Удалена операция «Продукты»');
    assert.equal(await page.getAttribute('[data-fin-period="all"]', 'aria-pressed'), 'true', 'the undo keeps the chosen period');

    // search and type filter
    await page.fill('#financeSearchV127', 'ИНТЕР');
    assert.deepEqual(await rowTitles(page), ['Интернет']);
    await page.fill('#financeSearchV127', '');
    await page.selectOption('#financeTypeV127', 'Доход');
    assert.deepEqual(await rowTitles(page), ['Гонорар']);
    await page.fill('#financeSearchV127', 'нет такого');
    assert.equal(await page.textContent('#financeRowsV127'), 'Ничего не найдено.');

    // the CSV export of the period, caught at the object address the download uses
    await page.evaluate(() => {
      const create = URL.createObjectURL;
      URL.createObjectURL = (blob) => { window.__csvBlob = blob; return create.call(URL, blob); };
    });
    await page.click('#financeExportV127');
    const csv = await page.evaluate(async () => ({ text: await window.__csvBlob.text(), type: window.__csvBlob.type }));
    assert.equal(csv.type, 'text/csv;charset=utf-8');
    const lines = csv.text.replace(/^\uFEFF/, '').split('\r\n');
    assert.equal(lines[0], 'date,type,title,category,amount,status,note');
    assert.ok(lines.includes(`${today},Доход,Гонорар,Работа,1234.50,completed,`), lines.join('\n'));
    assert.ok(lines.includes(`${today},Расход,Продукты,Еда,900.00,completed,на неделю`), lines.join('\n'));

    // screenshots of the overview and the plan, wide and narrow
    await page.fill('#financeSearchV127', '');
    await page.selectOption('#financeTypeV127', 'all');
    await screenshot(page, 'overview-1280');
    await page.setViewportSize({ width: 390, height: 844 });
    await page.waitForTimeout(400);
    await screenshot(page, 'overview-390');
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth + 1), true, 'nothing sticks out sideways at 390 px');
    await assertAccessible(page, 'the overview at 390 px');
    await page.click('[data-fin-tab="budgets"]');
    await screenshot(page, 'budgets-390');
    await page.click('[data-fin-tab="goal"]');
    await screenshot(page, 'goal-390');
    await page.setViewportSize({ width: 1280, height: 900 });
    await page.click('[data-fin-tab="plan"]');
    await screenshot(page, 'plan-1280');
    await page.click('[data-fin-tab="overview"]');

    // hidden amounts: the figures are blurred until the pointer rests on one
    await page.evaluate(() => { localStorage.setItem('quorvelPreferencesV129', JSON.stringify({ hideMoney: true })); render(); });
    const filterOf = (selector) => page.$eval(selector, (el) => getComputedStyle(el).filter);
    assert.equal(await filterOf('.finance-kpi-value-v127'), 'blur(8px)');
    assert.equal(await filterOf('.finance-row-v127 .finance-amount-v127'), 'blur(8px)');
    assert.equal(await filterOf('.finance-cat-figures-v127'), 'blur(8px)');
    assert.equal(await filterOf('.finance-forecast-count-v127'), 'none');
    await page.hover('.finance-kpi-value-v127');
    await page.waitForFunction(() => getComputedStyle(document.querySelector('.finance-kpi-value-v127')).filter === 'none');
    await screenshot(page, 'hidden-1280');
    await page.evaluate(() => { localStorage.removeItem('quorvelPreferencesV129'); render(); });

    // a restart keeps the operations, the tab and the period
    await waitForHost(page, (doc) => doc.settings.finance.period === 'all' && doc.money.length === 4, 'the last state');
    await app.stop();
    app = await openView(home, 'work', '.finance-v127', { width: 1280, height: 900 });
    page = app.page;
    assert.equal(await page.getAttribute('[data-fin-period="all"]', 'aria-pressed'), 'true');
    assert.equal(await page.getAttribute('[data-fin-tab="overview"]', 'aria-pressed'), 'true');
    assert.deepEqual((await rowTitles(page)).sort(), ['Аренда', 'Гонорар', 'Интернет', 'Продукты']);
    console.log('screenshots in ' + shots);
  } finally {
    await app.stop();
    rmSync(home, { recursive: true, force: true });
  }
});
