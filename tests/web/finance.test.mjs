// Finance: period membership, typed amounts and the money format as tables in both display
// languages, the summary in exact hundredths, sorting, categories, budgets, the savings goal,
// the view and its dialogs with every validation toast, completing, deleting and undoing, the
// search, the CSV export, and that looking around (a tab, a period) is not a change of data.
// The page's "today" is Saturday 2024-06-15 (harness clock) unless a case moves the clock.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, smallDocument, plain, settle, blobText } from './helpers/harness.mjs';

const NBSP = '\u00a0';
const PREFS = 'quorvelPreferencesV129';

function money(id, type, amount, extra = {}) {
  return { id, type, amount, title: 'Операция ' + id, category: 'Еда', due: '2024-06-10', status: 'completed', note: '', ...extra };
}
const income = (id, amount, extra) => money(id, 'Доход', amount, { category: 'Работа', ...extra });
const expense = (id, amount, extra) => money(id, 'Расход', amount, extra);

// Loads a document straight into `state` (money normalised as a load would) and opens finance.
function load(page, doc = {}, finance) {
  const w = page.window;
  w.state = w.JSON.parse(JSON.stringify(smallDocument({ checks: {}, ...doc })));
  w.state.money = w.normalizeMoney(w.state.money);
  if (finance) w.state.settings.finance = w.JSON.parse(JSON.stringify(finance));
  w.view = 'work';
  w.render();
  return w;
}
function setPrefs(page, prefs) {
  page.window.localStorage.setItem(PREFS, JSON.stringify(prefs));
}
function setLanguage(page, lang) { page.window.quorvelI18n.setLanguage(lang); }
function setToday(page, y, m, d) { page.clock.current = new Date(y, m - 1, d, 12, 0, 0).getTime(); }
const toast = (page) => page.$('#toast').textContent;
const kpis = (page) => page.$$('.finance-kpi-v127').map((card) => ({
  kind: card.className.replace('card finance-kpi-v127 ', ''),
  caption: card.querySelector('span').textContent,
  value: card.querySelector('b').textContent,
  note: card.querySelector('small').textContent
}));
const rowTitles = (page, root = '#view') => page.$$(root + ' .finance-row-v127 .finance-row-main-v127 b').map((b) => b.textContent);

describe('periods, typed amounts and the money format', () => {
  let page;
  before(async () => { page = await openPage({ stored: smallDocument(), settle: 1000 }); });
  after(() => page.close());

  test('period membership', () => {
    const w = page.window;
    const cases = [
      // [today, financeStart, period, due, belongs]
      ['2024-03-24', 25, 'month', '2024-02-24', false], ['2024-03-24', 25, 'month', '2024-02-25', true],
      ['2024-03-24', 25, 'month', '2024-03-24', true], ['2024-03-24', 25, 'month', '2024-03-25', false],
      ['2024-03-25', 25, 'month', '2024-03-24', false], ['2024-03-25', 25, 'month', '2024-03-25', true],
      ['2024-03-25', 25, 'month', '2024-04-24', true], ['2024-03-25', 25, 'month', '2024-04-25', false],
      ['2024-03-10', 25, 'month', '2024-02-25', true], ['2024-03-10', 25, 'month', '2024-03-25', false],
      // the financial month across the turn of the year
      ['2024-01-10', 25, 'month', '2023-12-25', true], ['2024-01-10', 25, 'month', '2023-12-24', false],
      ['2023-12-28', 25, 'month', '2024-01-24', true], ['2023-12-28', 25, 'month', '2024-01-25', false],
      ['2024-01-10', 1, 'month', '2024-01-01', true], ['2024-01-10', 1, 'month', '2023-12-31', false],
      ['2024-01-10', 1, 'month', '2024-02-01', false], ['2024-01-10', 1, 'year', '2024-12-31', true],
      ['2024-01-10', 1, 'year', '2023-12-31', false],
      // the week on a Sunday: the six days before and the Sunday itself
      ['2024-06-16', 1, 'week', '2024-06-09', false], ['2024-06-16', 1, 'week', '2024-06-10', true],
      ['2024-06-16', 1, 'week', '2024-06-16', true], ['2024-06-16', 1, 'week', '2024-06-17', false],
      ['2025-01-01', 1, 'week', '2024-12-30', true], ['2025-01-01', 1, 'week', '2024-12-29', false],
      ['2024-06-16', 1, 'decade', '2024-06-10', true], ['2024-06-16', 1, 'decade', '2024-06-01', false],
      // 29 February and dates that are not calendar dates
      ['2024-02-29', 1, 'month', '2024-02-29', true], ['2024-02-29', 28, 'month', '2024-02-28', true],
      ['2024-02-29', 28, 'month', '2024-02-27', false], ['2024-03-27', 28, 'month', '2024-02-29', true],
      ['2024-06-15', 1, 'month', '2024-02-30', false], ['2024-06-15', 1, 'all', '2024-02-30', true],
      ['2024-06-15', 1, 'month', '', false], ['2024-06-15', 1, 'all', '', true],
      ['2024-06-15', 1, 'year', 'garbage', false], ['2024-06-15', 1, 'week', '2024-6-15', false],
      // a stored start outside 1–28 is clamped
      ['2024-03-24', 31, 'month', '2024-02-28', true], ['2024-03-24', 0, 'month', '2024-02-28', false]
    ];
    for (const [today, start, period, due, belongs] of cases) {
      const [y, m, d] = today.split('-').map(Number);
      setToday(page, y, m, d);
      setPrefs(page, { financeStart: start });
      assert.equal(w.financeInPeriodV127({ due }, period), belongs, `${today} start ${start} ${period} ${due}`);
    }
    assert.equal(w.financeInPeriodV127(null, 'all'), true);
    assert.equal(w.financeInPeriodV127(undefined, 'month'), false);
    page.window.localStorage.removeItem(PREFS);
    setToday(page, 2024, 6, 15);
  });

  test('typed amounts in Russian and English', () => {
    const w = page.window;
    // A lone separator with exactly three digits after it could be a decimal mark or a thousands
    // separator in either language; more than two decimals and more than 999 999 999 999,99 are
    // refused rather than rounded or stored unexact.
    const cases = [
      ['ru', '1,005', NaN], ['ru', '1.500', NaN], ['en', '1,005', NaN], ['en', '1.500', NaN], ['en', '1,234', NaN],
      ['ru', '1,23', 1.23], ['en', '1,23', 1.23], ['en', '1234,5', 1234.5], ['ru', '12,3456', NaN], ['en', '1,234.567', NaN],
      ['ru', '1000000000000000000000', NaN], ['ru', '12345678901234567,89', NaN], ['en', '12,345,678,901,234,567.89', NaN],
      ['ru', '999 999 999 999,99', 999999999999.99], ['en', '999,999,999,999.99', 999999999999.99], ['ru', '1 000 000 000 000', NaN],
      ['ru', '-1 250 000,5', 1250000.5], ['en', '-1,250,000.05', 1250000.05], ['ru', '1234,', 1234], ['ru', ',', NaN], ['ru', '-', NaN],
      ['ru', '1 234,50', 1234.5], ['ru', '1234.5', 1234.5], ['ru', '1\u00a0234', 1234], ['ru', ' 15000 ', 15000],
      ['ru', '-250', 250], ['ru', '\u2212250,5', 250.5], ['ru', '', 0], ['ru', '   ', 0], ['ru', ',5', 0.5],
      ['ru', '12abc', NaN], ['ru', 'abc', NaN], ['ru', '1,2,3', NaN], ['ru', '1.234,50', NaN], ['ru', '0x10', NaN],
      ['ru', '1e3', NaN], ['ru', 'Infinity', NaN], ['ru', '--5', NaN],
      ['en', '1,234.50', 1234.5], ['en', '1234.5', 1234.5], ['en', '12,345,678.9', 12345678.9],
      ['en', '1 234.50', 1234.5], ['en', '-1,000', NaN], ['en', '.75', 0.75], ['en', '', 0],
      ['en', '1,2345', NaN], ['en', '1.234,50', NaN], ['en', '12abc', NaN],
      ['en', '1,234.5.6', NaN]
    ];
    for (const [lang, text, expected] of cases) {
      setLanguage(page, lang);
      const got = w.parseMoneyInput(text);
      if (Number.isNaN(expected)) assert.ok(Number.isNaN(got), `${lang} ${JSON.stringify(text)} → NaN, got ${got}`);
      else assert.equal(got, expected, `${lang} ${JSON.stringify(text)}`);
    }
    setLanguage(page, 'ru');
  });

  test('money format by currency, decimals and language', () => {
    const w = page.window;
    const cases = [
      ['ru', 'RUB', false, 1500, `1${NBSP}500 ₽`], ['ru', 'RUB', true, 1500, `1${NBSP}500,00 ₽`],
      ['en', 'RUB', false, 1500, '1,500 ₽'], ['en', 'USD', true, 1500, '1,500.00 $'],
      ['ru', 'USD', true, 1500, `1${NBSP}500,00 $`], ['ru', 'EUR', false, 1234567.5, `1${NBSP}234${NBSP}568 €`],
      ['en', 'EUR', true, 0.1 + 0.2, '0.30 €'], ['ru', 'KZT', false, 999.5, `1${NBSP}000 ₸`],
      ['ru', 'BYN', true, 12.345, '12,35 Br'], ['en', 'GBP', false, 5, '5 GBP'],
      ['ru', '__proto__', false, 5, '5 __proto__'], ['ru', undefined, false, 5, '5 ₽'],
      ['ru', 'RUB', false, 'abc', '0 ₽'], ['ru', 'RUB', false, null, '0 ₽'], ['ru', 'RUB', false, -0.2, '0 ₽'],
      ['ru', 'RUB', false, Infinity, '0 ₽'], ['en', 'USD', false, -1500, '-1,500 $']
    ];
    for (const [lang, currency, decimals, value, expected] of cases) {
      setLanguage(page, lang);
      setPrefs(page, { currency, decimals });
      assert.equal(w.financeRubV127(value), expected, `${lang} ${currency} ${decimals} ${value}`);
    }
    page.window.localStorage.setItem(PREFS, '{not json');
    assert.equal(w.financeRubV127(7), '7 ₽', 'unreadable preferences fall back to the defaults');
    page.window.localStorage.removeItem(PREFS);
    setLanguage(page, 'ru');
  });
});

describe('figures of the view', () => {
  let page;
  before(async () => { page = await openPage({ stored: smallDocument(), settle: 1000 }); });
  after(() => page.close());

  test('the summary adds hundredths exactly and counts only completed items', () => {
    const w = page.window;
    const tenCents = Array.from({ length: 1000 }, (_, i) => income('i' + i, 0.1));
    const s = plain(w.financeSummaryV127([income('a', 0.1), income('b', 0.2), expense('c', 0.3), income('p', 99, { status: 'planned' })]));
    assert.deepEqual([s.income, s.expense, s.balance, s.count], [0.3, 0.3, 0, 3]);
    assert.equal(w.financeSummaryV127(tenCents).income, 100);
    setPrefs(page, { decimals: true });
    load(page, { money: [income('a', 0.1), income('b', 0.2)] }, { period: 'all' });
    assert.equal(kpis(page)[0].value, '+0,30 ₽');
    page.window.localStorage.removeItem(PREFS);
  });

  test('the KPI row: captions, plural counts, the expense share and the balance style', () => {
    const cases = [
      { name: 'income and expense', money: [income('a', 1000), expense('b', 450)], period: 'month',
        kpis: [['income', 'Доходы · Этот месяц', `+1${NBSP}000 ₽`, '2 завершённые операции'], ['expense', 'Расходы', '−450 ₽', '45% от доходов'],
          ['balance', 'Баланс', '+550 ₽', 'Положительный результат'], ['free', 'Свободные деньги', '550 ₽', 'После учтённых расходов']] },
      { name: 'expense without income', money: [expense('b', 450), expense('c', 50)], period: 'year',
        kpis: [['income', 'Доходы · Этот год', '+0 ₽', '2 завершённые операции'], ['expense', 'Расходы', '−500 ₽', '— от доходов'],
          ['expense', 'Баланс', '−500 ₽', 'Расходы выше доходов'], ['free', 'Свободные деньги', '0 ₽', 'После учтённых расходов']] },
      { name: 'an empty period on another tab', money: [], period: 'week', tab: 'plan',
        kpis: [['income', 'Доходы · Эта неделя', '+0 ₽', '0 завершённых операций'], ['expense', 'Расходы', '−0 ₽', '0% от доходов'],
          ['balance', 'Баланс', '+0 ₽', 'Положительный результат'], ['free', 'Свободные деньги', '0 ₽', 'После учтённых расходов']] },
      // an unknown period counts as the week and is captioned as the month
    { name: 'an unknown period', money: Array.from({ length: 5 }, (_, i) => income('i' + i, 1)), period: 'decade',
        kpis: [['income', 'Доходы · Этот месяц', '+5 ₽', '5 завершённых операций']] }
    ];
    for (const c of cases) {
      load(page, { money: c.money }, { period: c.period, tab: c.tab || 'overview' });
      const got = kpis(page).map((k) => [k.kind, k.caption, k.value, k.note]);
      assert.deepEqual(got.slice(0, c.kpis.length), c.kpis, c.name);
    }
  });

  test('sorting keeps stored order for equal dates; empty dates are the smallest', () => {
    const w = page.window;
    const items = [income('a', 1, { due: '2024-06-02' }), income('b', 1, { due: '' }), income('c', 1, { due: '2024-06-09' }),
      income('d', 1, { due: '2024-06-02' }), income('e', 1, { due: '' })];
    assert.deepEqual(w.sortMoneyByDate(items, false).map((m) => m.id), ['c', 'a', 'd', 'b', 'e']);
    assert.deepEqual(w.sortMoneyByDate(items, true).map((m) => m.id), ['b', 'e', 'a', 'd', 'c']);
  });

  test('categories: completed expenses, largest first, at most six, shares of the total', () => {
    const names = ['Еда', 'Дом', 'Транспорт', 'Кафе', 'Связь', 'Спорт', 'Книги'];
    const list = names.map((name, i) => expense('e' + i, 100 * (i + 1), { category: name }));
    list.push(expense('x', 50, { category: '' }), expense('p', 9999, { category: 'Еда', status: 'planned' }), income('i', 5000));
    load(page, { money: list }, { period: 'month' });
    const rows = page.$$('.finance-categories-v127 .finance-cat-v127').map((row) => [
      row.querySelector('.finance-cat-line-v127 > b').textContent, row.querySelector('small').textContent,
      row.querySelector('.finance-cat-figures-v127 > b').textContent, row.querySelector('.progress-line i').style.width]);
    // total 2850: Книги 700 → 25%, Спорт 600 → 21%, …
    assert.deepEqual(rows, [
      ['Книги', '25% расходов', '700 ₽', '25%'], ['Спорт', '21% расходов', '600 ₽', '21%'], ['Связь', '18% расходов', '500 ₽', '18%'],
      ['Кафе', '14% расходов', '400 ₽', '14%'], ['Транспорт', '11% расходов', '300 ₽', '11%'], ['Дом', '7% расходов', '200 ₽', '7%']]);
    load(page, { money: [income('i', 10), expense('p', 5, { status: 'planned' })] }, { period: 'month' });
    assert.equal(page.$('.finance-categories-v127').textContent, 'Пока нет данных за выбранный период.');
    // The forecast counts the planned items of the period.
    assert.equal(page.$('.finance-forecast-count-v127').textContent, '1');
    assert.equal(page.$('.finance-forecast-v127 p').textContent, 'Ожидается: +0 ₽Запланировано: −5 ₽');
  });

  test('budgets: created order, then spending without a limit; free names; current calendar month only', () => {
    setPrefs(page, { financeStart: 25 });
    const budgets = JSON.parse('{"Еда":1000,"__proto__":300,"constructor":200,"toString":0,"Кафе":500}');
    load(page, {
      money: [
        expense('a', 400, { category: 'Еда', due: '2024-06-01' }), expense('b', 350, { category: '__proto__', due: '2024-06-03' }),
        expense('c', 70, { category: 'Такси', due: '2024-06-05' }), expense('d', 30, { category: 'toString', due: '2024-06-06' }),
        expense('e', 999, { category: 'Еда', due: '2024-05-30' }), expense('f', 20, { category: 'Хобби', due: '2024-06-07' }),
        expense('g', 500, { category: 'Кафе', due: '2024-06-08', status: 'planned' }), income('h', 900, { category: 'Такси', due: '2024-06-09' })
      ]
    }, { tab: 'budgets', budgets });
    const rows = page.$$('.finance-budget-v127').map((b) => [b.dataset.budgetEdit, b.querySelector('.finance-budget-line-v127 > span').textContent,
      b.querySelector('small').textContent, b.querySelector('.progress-line i').style.width, b.classList.contains('over')]);
    assert.deepEqual(rows, [
      ['Еда', '600 ₽ осталось', '400 ₽ из 1 000 ₽'.replace(' 000', NBSP + '000'), '40%', false],
      ['__proto__', 'перерасход 50 ₽', '350 ₽ из 300 ₽', '100%', true],
      ['constructor', '200 ₽ осталось', '0 ₽ из 200 ₽', '0%', false],
      ['toString', 'Задать лимит', 'Потрачено 30 ₽ • лимит не задан', '0%', false],
      ['Кафе', '500 ₽ осталось', '0 ₽ из 500 ₽', '0%', false],
      ['Такси', 'Задать лимит', 'Потрачено 70 ₽ • лимит не задан', '0%', false],
      ['Хобби', 'Задать лимит', 'Потрачено 20 ₽ • лимит не задан', '0%', false]]);
    page.window.localStorage.removeItem(PREFS);
    load(page, {}, { tab: 'budgets' });
    assert.equal(page.$('.finance-budget-grid-v127').textContent, 'Создайте первый лимит — например, на еду или развлечения.');
  });

  test('the savings goal and its ring', () => {
    const cases = [
      [{ title: 'Отпуск', target: 200000, current: 50000 }, 'Отпуск', `50${NBSP}000 ₽ из 200${NBSP}000 ₽`, 25],
      [{ title: '', target: 100, current: 250 }, 'Финансовая цель', '250 ₽ из 100 ₽', 100],
      [{ title: 'Подушка', target: 0, current: 10 }, 'Подушка', 'Укажите сумму и начните формировать накопления.', 0],
      [{ title: 'x', target: -50, current: -5 }, 'x', 'Укажите сумму и начните формировать накопления.', 0],
      [{ title: 'x', target: 3, current: 2 }, 'x', '2 ₽ из 3 ₽', 67]
    ];
    for (const [goal, title, text, p] of cases) {
      load(page, {}, { tab: 'goal', goal });
      assert.equal(page.$('.finance-goal-v127 h2').textContent, title);
      assert.equal(page.$('.finance-goal-copy-v127 p').textContent, text);
      assert.equal(page.$('.finance-goal-copy-v127 small').textContent, p + '% выполнено');
      assert.equal(page.$('.finance-goal-ring-v127').style.getPropertyValue('--goal'), (p * 3.6) + 'deg');
      assert.equal(page.$('.finance-goal-ring-v127 b').textContent, p + '%');
    }
    // A missing goal gets the default; an unknown tab shows the goal card.
    load(page, {}, { tab: 'nothing' });
    assert.equal(page.$('.finance-goal-v127 h2').textContent, 'Финансовая подушка');
  });
});

describe('exact figures', () => {
  let page;
  before(async () => { page = await openPage({ stored: smallDocument(), settle: 1000 }); });
  after(() => page.close());

  // Every place that shows a percentage, with amounts whose exact share ends in .5.
  test('shares that land exactly on a half round up everywhere', () => {
    const cases = [
      ['expense share 5 700 of 20 000', { money: [income('a', 20000), expense('b', 5700)] }, {},
        () => kpis(page)[1].note, '29% от доходов'],
      ['categories 145 and 855 of 1 000', { money: [expense('a', 145, { category: 'Кафе' }), expense('b', 855, { category: 'Дом' })] }, {},
        () => page.$$('.finance-cat-v127 small').map((el) => el.textContent).join(' | '), '86% расходов | 15% расходов'],
      ['budget 115 of 200', { money: [expense('a', 115, { category: 'Еда' })] }, { tab: 'budgets', budgets: { Еда: 200 } },
        () => page.$('.finance-budget-v127 .progress-line i').style.width, '58%'],
      ['savings goal 115 of 200', {}, { tab: 'goal', goal: { title: 'Отпуск', target: 200, current: 115 } },
        () => page.$('.finance-goal-ring-v127 b').textContent + ' ' + page.$('.finance-goal-copy-v127 small').textContent, '58% 58% выполнено'],
      ['savings goal in kopecks 1,15 of 2', {}, { tab: 'goal', goal: { title: 'Отпуск', target: 2, current: 1.15 } },
        () => page.$('.finance-goal-ring-v127 b').textContent, '58%']
    ];
    for (const [name, doc, finance, read, expected] of cases) {
      load(page, doc, { period: 'month', ...finance });
      assert.equal(read(), expected, name);
    }
  });

  test('stored amounts that break the input rules are read once as hundredths and never rewritten', async () => {
    setPrefs(page, { decimals: true });
    const stored = [income('a', 1.005), income('b', 1.005), income('c', 1e21, { due: '2024-06-11' }), expense('d', 12345678901234567.89, { due: '2024-06-12' })];
    const w = load(page, { money: stored }, { tab: 'operations', period: 'month' });
    const amounts = Object.fromEntries(page.$$('.finance-row-v127').map((row) => [row.dataset.moneyId, row.querySelector('.finance-amount-v127').textContent]));
    assert.equal(amounts.a, '+1,01 ₽');
    assert.equal(amounts.c, `+1${NBSP}000${NBSP}000${NBSP}000${NBSP}000${NBSP}000${NBSP}000${NBSP}000,00 ₽`);
    // The row and the sum agree: 1,01 + 1,01 + 10²¹, exactly.
    assert.equal(kpis(page)[0].value, `+1${NBSP}000${NBSP}000${NBSP}000${NBSP}000${NBSP}000${NBSP}000${NBSP}002,02 ₽`);
    page.click('#financeExportV127');
    const csv = blobText(page.downloads.at(-1).blob);
    assert.match(csv, /,Доход,Операция a,Работа,1\.01,/);
    assert.match(csv, /,1000000000000000000000\.00,/);
    await settle(page, w.saveImmediately('test-look'));
    assert.deepEqual(page.api.stored.money.map((m) => m.amount), [1.005, 1.005, 1e21, 12345678901234567.89]);
    page.window.localStorage.removeItem(PREFS);
  });

  test('English amounts: the same rules, the same toast, nothing stored', () => {
    const w = load(page, {}, { tab: 'operations' });
    setLanguage(page, 'en');
    for (const typed of ['1,000', '1.005', '1000000000000000000000']) {
      page.click('#addIncomeV127');
      page.$('#moneyAmount').value = typed;
      page.$('#moneyTitle').value = 'Fee';
      page.click('#modalSubmit');
      assert.equal(toast(page), 'Введите сумму', typed);
      assert.equal(page.$('#moneyAmount').value, typed);
      w.closeModal();
    }
    page.click('#addIncomeV127');
    page.$('#moneyAmount').value = '1,250,000.75';
    page.$('#moneyTitle').value = 'Fee';
    page.click('#modalSubmit');
    assert.deepEqual(plain(w.state.money.map((m) => m.amount)), [1250000.75]);
    setLanguage(page, 'ru');
  });
});

describe('the view, its dialogs and changes', () => {
  let page;
  before(async () => { page = await openPage({ stored: smallDocument(), settle: 1000 }); });
  after(() => page.close());

  test('an empty document shows the guided card on the overview and opens a new income', () => {
    const w = load(page, { money: [] });
    assert.equal(page.$('.finance-kpis-v127'), null);
    const card = page.$('.guided-empty-v154[data-empty-kind="income"]');
    assert.equal(card.querySelector('h3').textContent, 'Добавьте первую операцию');
    assert.equal(card.querySelector('.guided-empty-actions-v154 span').textContent, 'Расход можно добавить кнопкой вверху');
    page.click('[data-empty-action="income"]');
    assert.equal(page.$('#modalTitle').textContent, 'Новый доход');
    assert.equal(page.$('input[name="finType"]:checked').value, 'Доход');
    assert.equal(page.$('#moneyCat').value, 'Работа');
    assert.equal(page.document.activeElement.id, 'moneyAmount');
    w.closeModal();
    page.click('[data-fin-tab="operations"]');
    assert.ok(page.$('.finance-kpis-v127'));
    assert.equal(page.$('#financeRowsV127').textContent, 'Здесь появятся доходы и расходы.');
  });

  test('every validation toast keeps the dialog open and the document unchanged', async () => {
    const w = load(page, { money: [income('a', 10)] }, { tab: 'operations' });
    const before = JSON.stringify(w.state);
    const submit = () => { page.click('#modalSubmit'); return toast(page); };
    const cases = [
      ['#addExpenseV127', { moneyAmount: '', moneyTitle: 'Кафе' }, 'Введите сумму'],
      ['#addExpenseV127', { moneyAmount: '12abc', moneyTitle: 'Кафе' }, 'Введите сумму'],
      ['#addExpenseV127', { moneyAmount: '120', moneyTitle: '   ' }, 'Введите название'],
      ['#addExpenseV127', { moneyAmount: '1,005', moneyTitle: 'Кафе' }, 'Введите сумму'],
      ['#addExpenseV127', { moneyAmount: '1.500', moneyTitle: 'Кафе' }, 'Введите сумму'],
      ['#addIncomeV127', { moneyAmount: '1000000000000000000000', moneyTitle: 'Гонорар' }, 'Введите сумму'],
      ['#addIncomeV127', { moneyAmount: '12345678901234567,89', moneyTitle: 'Гонорар' }, 'Введите сумму'],
      ['#addBudgetV127', { budgetNameV127: 'Еда', budgetLimitV127: '15 000,005' }, 'Укажите категорию и лимит'],
      ['#editFinanceGoalV127', { finGoalTargetV127: '2.500', finGoalCurrentV127: '0' }, 'Введите суммы'],
      ['#addBudgetV127', { budgetNameV127: ' ', budgetLimitV127: '100' }, 'Укажите категорию и лимит'],
      ['#addBudgetV127', { budgetNameV127: 'Еда', budgetLimitV127: 'много' }, 'Укажите категорию и лимит'],
      ['#editFinanceGoalV127', { finGoalTargetV127: '1 000', finGoalCurrentV127: 'x' }, 'Введите суммы'],
      ['#editFinanceGoalV127', { finGoalTargetV127: '1,2,3', finGoalCurrentV127: '0' }, 'Введите суммы']
    ];
    for (const [opener, fields, message] of cases) {
      w.financeConfigV127().tab = opener === '#addBudgetV127' ? 'budgets' : opener === '#editFinanceGoalV127' ? 'goal' : 'operations';
      w.render();
      page.click(opener);
      for (const [id, value] of Object.entries(fields)) page.$('#' + id).value = value;
      assert.equal(submit(), message, opener + ' ' + JSON.stringify(fields));
      assert.ok(page.$('#modal').open, 'the dialog stays open');
      for (const [id, value] of Object.entries(fields)) assert.equal(page.$('#' + id).value, value);
      w.closeModal();
    }
    w.financeConfigV127().tab = 'operations';
    assert.equal(JSON.stringify(w.state.money), JSON.stringify(JSON.parse(before).money));
    assert.deepEqual(plain(w.state.settings.finance.budgets), {});
  });

  test('the dialogs label amounts with the chosen currency', () => {
    const w = load(page, {}, { tab: 'budgets' });
    setPrefs(page, { currency: 'USD' });
    const labels = [];
    page.click('#addIncomeV127'); labels.push(page.$('label[for="moneyAmount"]').textContent); w.closeModal();
    page.click('#addBudgetV127'); labels.push(page.$('label[for="budgetLimitV127"]').textContent); w.closeModal();
    w.openFinanceGoalModalV127();
    labels.push(page.$('label[for="finGoalTargetV127"]').textContent, page.$('label[for="finGoalCurrentV127"]').textContent); w.closeModal();
    assert.deepEqual(labels, ['Сумма, $', 'Лимит на месяц, $', 'Цель, $', 'Уже накоплено, $']);
    page.window.localStorage.removeItem(PREFS);
  });

  test('adding, editing, completing, deleting and undoing', async () => {
    const w = load(page, { money: [expense('plan', 300, { title: 'Интернет', due: '2024-05-20', status: 'planned', category: 'Связь' })] }, { tab: 'overview', period: 'month' });
    await settle(page, w.saveImmediately('test-base'));
    // add an income typed the Russian way
    page.click('#addIncomeV127');
    page.$('#moneyAmount').value = '1 234,50';
    page.$('#moneyTitle').value = '  Гонорар  ';
    page.$('#moneyCat').value = '';
    page.$('#moneyNote').value = ' за статью ';
    page.click('#modalSubmit');
    assert.equal(toast(page), 'Операция добавлена');
    const added = w.state.money[1];
    assert.deepEqual({ ...plain(added), id: 'x' }, { id: 'x', type: 'Доход', amount: 1234.5, title: 'Гонорар', category: 'Без категории', due: '2024-06-15', status: 'completed', note: 'за статью' });
    assert.match(added.id, /^money_/);
    assert.equal(kpis(page)[0].value, `+1${NBSP}235 ₽`);
    // edit it into a planned expense
    page.click(`[data-money-edit="${added.id}"]`);
    assert.equal(page.$('#modalTitle').textContent, 'Изменить операцию');
    assert.equal(page.$('#modalSubmit').textContent, 'Сохранить');
    assert.equal(page.$('#moneyAmount').value, '1234,5');
    page.$('input[name="finType"][value="Расход"]').checked = true;
    page.$('#moneyStatus').value = 'planned';
    page.click('#modalSubmit');
    assert.equal(toast(page), 'Операция обновлена');
    assert.equal(w.state.money.length, 2);
    assert.deepEqual([added.type, added.status], ['Расход', 'planned']);
    assert.equal(page.$(`.finance-row-v127[data-money-id="${added.id}"]`).className, 'finance-row-v127 expense planned');
    // the overdue plan item: "✓" moves it to today and into the month's figures
    assert.equal(kpis(page)[1].value, '−0 ₽');
    page.click('[data-fin-tab="plan"]');
    assert.deepEqual(rowTitles(page, '.finance-plan-v127 .finance-panel-v127:first-child'), ['Интернет']);
    assert.deepEqual(rowTitles(page, '.finance-plan-v127 .finance-panel-v127:last-child'), ['Гонорар']);
    page.click('[data-fin-complete="plan"]');
    assert.equal(toast(page), 'Операция выполнена');
    assert.deepEqual([w.state.money[0].status, w.state.money[0].due], ['completed', '2024-06-15']);
    assert.equal(kpis(page)[1].value, '−300 ₽');
    assert.equal(page.$('.finance-plan-v127 .finance-panel-v127:first-child .empty').textContent, 'Просроченных операций нет — отлично.');
    await page.tick(2000);
    // delete with confirmation, then look around, then undo
    page.click('[data-fin-tab="operations"]');
    page.click('[data-money-delete="plan"]');
    assert.equal(page.$('#modalTitle').textContent, 'Удалить операцию?');
    assert.equal(page.$('.confirm-box p').textContent, 'Точно удалить операцию «Интернет»?');
    assert.equal(page.$('#modalSubmit').className, 'danger');
    page.click('#modalSubmit');
    assert.equal(toast(page), 'Операция удалена');
    await page.tick(2000);
    assert.equal(w.state.actionHistory[0].title, 'Удалена операция «Интернет»');
    const entries = w.state.actionHistory.length;
    page.click('[data-fin-tab="overview"]');
    page.click('[data-fin-period="year"]');
    await page.tick(2000);
    assert.equal(page.api.stored.settings.finance.period, 'year', 'the period is saved');
    assert.equal(w.state.actionHistory.length, entries, 'looking around makes no entry');
    assert.equal(w.historyV499.undoStack.length, 1, 'and keeps the undo point');
    assert.equal(await settle(page, w.undoLatestActionV499()), true);
    assert.deepEqual(plain(w.state.money.map((m) => m.title)), ['Интернет', 'Гонорар']);
    assert.deepEqual([w.state.settings.finance.tab, w.state.settings.finance.period], ['overview', 'year'], 'the undo keeps what is shown');
  });

  test('opening finance for the first time is not a change; a budget with a tab switch is', async () => {
    const w = page.window;
    w.state = w.JSON.parse(JSON.stringify(smallDocument()));
    // A document swapped in under the page starts a history of its own.
    w.takeHistoryBaseline();
    w.historyV499.undoStack = [];
    w.view = 'today';
    w.render();
    await settle(page, w.saveImmediately('test-base'));
    w.state.habits.pop();
    await settle(page, w.saveImmediately('task-delete'));
    const entries = w.state.actionHistory.length;
    w.view = 'work';
    w.render();
    assert.ok(w.state.settings.finance, 'the finance settings are made on first use');
    await settle(page, w.saveImmediately('change'));
    assert.equal(page.api.stored.settings.finance.tab, 'overview');
    assert.deepEqual([w.state.actionHistory.length, w.historyV499.undoStack.length], [entries, 1]);
    w.state.settings.finance.tab = 'budgets';
    w.state.settings.finance.budgets.Еда = 100;
    await settle(page, w.saveImmediately('finance-budget'));
    assert.deepEqual([w.state.actionHistory.length, w.state.actionHistory[0].title, w.historyV499.undoStack.length], [entries + 1, 'Изменены данные', 0]);
  });

  test('a delete without the confirmation when the preference is off', async () => {
    const w = load(page, { money: [income('a', 5), income('b', 6)] }, { tab: 'operations' });
    setPrefs(page, { confirmDelete: false });
    page.click('[data-money-delete="a"]');
    assert.equal(page.$('#modal').open, false);
    assert.deepEqual(plain(w.state.money.map((m) => m.id)), ['b']);
    page.window.localStorage.removeItem(PREFS);
  });

  test('budgets: create, rename onto another, limit 0 shows no limit', async () => {
    const w = load(page, { money: [expense('a', 100, { category: 'Кафе' })] }, { tab: 'budgets', budgets: { Еда: 500, Кафе: 300 } });
    page.click('[data-budget-edit="Кафе"]');
    assert.equal(page.$('#modalTitle').textContent, 'Изменить бюджет');
    assert.equal(page.$('#budgetLimitV127').value, '300');
    page.$('#budgetNameV127').value = ' Еда ';
    page.$('#budgetLimitV127').value = '700';
    page.click('#modalSubmit');
    assert.equal(toast(page), 'Бюджет сохранён');
    assert.deepEqual(plain(w.state.settings.finance.budgets), { Еда: 700 });
    page.click('#addBudgetV127');
    assert.equal(page.$('#modalTitle').textContent, 'Новый бюджет');
    page.$('#budgetNameV127').value = 'constructor';
    page.$('#budgetLimitV127').value = '';
    page.click('#modalSubmit');
    assert.deepEqual(plain(Object.keys(w.state.settings.finance.budgets)), ['Еда', 'constructor']);
    assert.equal(w.state.settings.finance.budgets.constructor, 0);
    page.click('#addBudgetV127');
    page.$('#budgetNameV127').value = '__proto__';
    page.$('#budgetLimitV127').value = '40';
    page.click('#modalSubmit');
    const budgets = w.state.settings.finance.budgets;
    assert.equal(Object.getPrototypeOf(budgets), w.Object.prototype);
    assert.deepEqual(JSON.parse(w.JSON.stringify(budgets)), JSON.parse('{"Еда":700,"constructor":0,"__proto__":40}'));
    assert.deepEqual(page.$$('.finance-budget-v127').map((b) => b.dataset.budgetEdit), ['Еда', 'constructor', '__proto__', 'Кафе']);
    assert.equal(page.$('[data-budget-edit="constructor"] small').textContent, 'Потрачено 0 ₽ • лимит не задан');
  });

  test('budgets keep the order they were made in, whatever their names', () => {
    const w = load(page, { money: [expense('a', 1500, { category: '2025' }), expense('b', 99, { category: '7' })] }, { tab: 'budgets' });
    for (const [name, limit] of [['Транспорт', '3000'], ['Еда', '15 000'], ['2025', '1000'], ['10', '5']]) {
      page.click('#addBudgetV127');
      page.$('#budgetNameV127').value = name;
      page.$('#budgetLimitV127').value = limit;
      page.click('#modalSubmit');
    }
    const names = () => page.$$('.finance-budget-v127').map((b) => b.dataset.budgetEdit);
    assert.deepEqual(names(), ['Транспорт', 'Еда', '2025', '10', '7']);
    // Editing a limit keeps the place; a rename takes the old name's place.
    page.click('[data-budget-edit="Транспорт"]');
    page.$('#budgetLimitV127').value = '3500';
    page.click('#modalSubmit');
    page.click('[data-budget-edit="Еда"]');
    page.$('#budgetNameV127').value = '2026';
    page.click('#modalSubmit');
    assert.deepEqual(names(), ['Транспорт', '2026', '2025', '10', '7']);
    assert.equal(page.$('[data-budget-edit="2025"] .finance-budget-line-v127 > span').textContent, 'перерасход 500 ₽');
    // The order survives a reload of the document.
    load(page, JSON.parse(w.JSON.stringify(w.state)));
    w.financeConfigV127().tab = 'budgets';
    w.render();
    assert.deepEqual(names(), ['Транспорт', '2026', '2025', '10', '7']);
  });

  test('"✓" on a planned item can be undone', async () => {
    const w = load(page, { money: [expense('plan', 300, { title: 'Аренда', due: '2024-05-20', status: 'planned' })] }, { tab: 'plan' });
    w.takeHistoryBaseline();
    w.historyV499.undoStack = [];
    await settle(page, w.saveImmediately('test-base'));
    page.click('[data-fin-complete="plan"]');
    await page.tick(2000);
    assert.deepEqual([w.state.money[0].status, w.state.money[0].due], ['completed', '2024-06-15']);
    assert.equal(w.state.actionHistory[0].title, 'Изменена денежная операция');
    assert.equal(w.historyV499.undoStack.length, 1);
    assert.equal(await settle(page, w.undoLatestActionV499()), true);
    assert.deepEqual([w.state.money[0].status, w.state.money[0].due], ['planned', '2024-05-20']);
  });

  test('the savings goal dialog', () => {
    const w = load(page, {}, { tab: 'goal' });
    page.click('#editFinanceGoalV127');
    assert.equal(page.$('#finGoalTitleV127').value, 'Финансовая подушка');
    page.$('#finGoalTitleV127').value = '  ';
    page.$('#finGoalTargetV127').value = '10 000';
    page.$('#finGoalCurrentV127').value = '';
    page.click('#modalSubmit');
    assert.equal(toast(page), 'Цель сохранена');
    assert.deepEqual(plain(w.state.settings.finance.goal), { title: 'Финансовая цель', target: 10000, current: 0 });
  });

  test('search and type filter redraw only the list', () => {
    load(page, { money: [income('a', 1, { title: 'Зарплата', note: 'июнь' }), expense('b', 2, { title: 'Кафе', category: 'Еда' }),
      expense('c', 3, { title: 'Такси', category: 'Транспорт', note: 'в аэропорт' })] }, { tab: 'operations' });
    const search = page.$('#financeSearchV127');
    const cases = [['', 'all', ['Операция a', 'Операция b', 'Операция c']], ['  ЕДА ', 'all', ['Операция b']],
      ['июн', 'all', ['Операция a']], ['', 'Расход', ['Операция b', 'Операция c']], ['аэро', 'Доход', []]];
    for (const [query, type, titles] of cases) {
      page.type('#financeSearchV127', query);
      page.$('#financeTypeV127').value = type;
      page.$('#financeTypeV127').dispatchEvent(new page.window.Event('change', { bubbles: true }));
      assert.equal(page.$('#financeSearchV127'), search, 'the field is not redrawn');
      const shown = rowTitles(page).map((t) => t === 'Зарплата' ? 'Операция a' : t === 'Кафе' ? 'Операция b' : t === 'Такси' ? 'Операция c' : t);
      assert.deepEqual(shown, titles, query + ' ' + type);
    }
    assert.equal(page.$('#financeRowsV127').textContent, 'Ничего не найдено.');
    // the row buttons of a filtered list still work
    page.$('#financeTypeV127').value = 'all';
    page.type('#financeSearchV127', 'такси');
    page.click('[data-money-edit="c"]');
    assert.equal(page.$('#moneyTitle').value, 'Такси');
    page.window.closeModal();
  });

  test('long lists: the first rows come with the view, the rest right after, in order; a redraw drops what was to come', async () => {
    const planned = Array.from({ length: 400 }, (_, i) => expense('p' + i, 1, { due: '2024-07-' + String(1 + (i % 28)).padStart(2, '0'), status: 'planned' }));
    load(page, { money: planned }, { tab: 'plan' });
    const expected = plain(page.window.sortMoneyByDate(page.window.state.money, true)).map((m) => m.title);
    const upcoming = '.finance-plan-v127 > section:nth-child(2)';
    assert.ok(rowTitles(page, upcoming).length < 400, 'not every row is drawn at once');
    await page.tick(50);
    assert.deepEqual(rowTitles(page, upcoming), expected);
    assert.equal(page.$('[data-fin-later]'), null);
    // A search typed while the rest of the list is still to come shows only its own rows.
    load(page, { money: planned.map((m, i) => ({ ...m, status: 'completed', due: '2024-06-10', title: i % 2 ? 'чай ' + i : 'кофе ' + i })) }, { tab: 'operations', period: 'all' });
    page.type('#financeSearchV127', 'кофе');
    await page.tick(50);
    const shown = rowTitles(page);
    assert.equal(shown.length, 200);
    assert.ok(shown.every((t) => t.startsWith('кофе')));
    assert.equal(new Set(shown).size, 200, 'no row twice');
  });

  test('user text is escaped and not translated; stored types are compared trimmed', () => {
    const w = load(page, { money: [{ id: 'x', type: 'Расход ', amount: 5, title: '<img src=x onerror=alert(1)>', category: '<b>c</b>', due: '2024-06-12', status: 'completed', note: '"n"' }] }, { tab: 'operations' });
    assert.equal(w.state.money[0].type, 'Расход');
    const row = page.$('.finance-row-v127');
    assert.equal(row.querySelector('img'), null);
    assert.equal(row.className, 'finance-row-v127 expense');
    assert.equal(row.querySelector('.finance-row-main-v127 b').getAttribute('translate'), 'no');
    assert.equal(row.querySelector('.finance-row-main-v127 small span').getAttribute('translate'), 'no');
    assert.equal(row.querySelector('.finance-row-note-v127').getAttribute('translate'), 'no');
    assert.equal(row.querySelector('.finance-amount-v127').textContent, '-5 ₽');
  });

  test('CSV export of all time: a stored date that is not a date cannot become a formula', () => {
    load(page, { money: [income('a', 5, { due: '=1+2' }), income('b', 6, { due: '@SUM(A1)' }), income('c', 7, { due: '2024-06-01' })] }, { tab: 'operations', period: 'all' });
    page.click('#financeExportV127');
    const lines = blobText(page.downloads.at(-1).blob).split('\r\n');
    assert.deepEqual(lines.slice(1, 4).map((line) => line.split(',')[0]), ["'@SUM(A1)", "'=1+2", '2024-06-01']);
  });

  test('CSV export of the chosen period', () => {
    load(page, { money: [
      income('a', 1234.5, { title: 'Гонорар, июнь', due: '2024-06-14', note: 'сказал "спасибо"' }),
      expense('b', 0.1, { title: '=HYPERLINK("x")', category: '-Еда', due: '2024-06-02', status: 'planned', note: 'две\nстроки' }),
      income('c', 7, { due: '2024-05-31' })
    ] }, { tab: 'operations', period: 'month' });
    page.click('#financeExportV127');
    const file = page.downloads.at(-1);
    assert.match(file.name, /^quorvel-finance-2024-06-15_12-\d\d-\d\d\.csv$/);
    assert.equal(file.blob.type, 'text/csv;charset=utf-8');
    assert.equal(blobText(file.blob), '\uFEFF' + [
      'date,type,title,category,amount,status,note',
      '2024-06-14,Доход,"Гонорар, июнь",Работа,1234.50,completed,"сказал ""спасибо"""',
      '2024-06-02,Расход,"\'=HYPERLINK(""x"")",\'-Еда,0.10,planned,"две\nстроки"', ''].join('\r\n'));
    assert.equal(toast(page), 'CSV экспортирован');
  });

  test('hidden amounts: the body class follows the preference', () => {
    setPrefs(page, { hideMoney: true });
    load(page, { money: [income('a', 1)] });
    assert.ok(page.document.body.classList.contains('qv-hide-money-v129'));
    page.window.localStorage.removeItem(PREFS);
    page.window.render();
    assert.ok(!page.document.body.classList.contains('qv-hide-money-v129'));
  });
});
