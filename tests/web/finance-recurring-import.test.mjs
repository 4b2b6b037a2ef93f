// Recurring operations (series dates, generation that never makes a date twice, changes from a
// day on, skipped dates, deleting a series) and bank statement import (encodings, separators,
// layouts of real exports, amounts as banks write them, likely duplicates, importing twice).
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { openPage, smallDocument } from './helpers/harness.mjs';

const fixture = (name) => new Uint8Array(readFileSync(new URL('./fixtures/statements/' + name, import.meta.url)));

function freshState(page, money = [], recurring = []) {
  const w = page.window;
  w.state = w.JSON.parse(JSON.stringify(smallDocument({ money, checks: {} })));
  w.state.settings.finance = w.JSON.parse(JSON.stringify({ budgets: {}, recurring }));
  return w;
}
const series = (extra) => ({ id: 'rec_rent', title: 'Аренда квартиры', type: 'Расход', amount: 45000.5, category: 'Жильё', note: '', every: 'month', day: 5, from: '2026-11-01', until: '', ...extra });
const plainItems = (w) => JSON.parse(JSON.stringify(w.state.money));

// Drives the page's fake clock until a promise made in the page settles.
async function settled(page, promise) {
  let result, done = false;
  promise.then((value) => { result = value; done = true; });
  for (let i = 0; i < 10000 && !done; i++) await page.tick(5);
  assert.ok(done, 'the page work finished');
  return result === undefined ? undefined : JSON.parse(JSON.stringify(result));
}

describe('recurring operations', () => {
  let page;
  before(async () => { page = await openPage({ stored: smallDocument(), settle: 500 }); });
  after(() => page.close());

  test('the dates of a series', () => {
    const w = page.window;
    const cases = [
      // [series fields, from, to, dates]
      [{ every: 'month', day: 31, from: '2027-01-01' }, '2027-01-01', '2027-04-30', ['2027-01-31', '2027-02-28', '2027-03-31', '2027-04-30']],
      [{ every: 'month', day: 30, from: '2028-01-15' }, '2028-01-01', '2028-03-31', ['2028-01-30', '2028-02-29', '2028-03-30']],
      [{ every: 'week', day: 1, from: '2026-12-20' }, '2026-12-01', '2027-01-12', ['2026-12-21', '2026-12-28', '2027-01-04', '2027-01-11']],
      [{ every: 'week', day: 7, from: '2026-12-27' }, '2026-12-27', '2027-01-03', ['2026-12-27', '2027-01-03']],
      [{ every: 'year', month: 2, day: 29, from: '2026-01-01' }, '2026-01-01', '2028-12-31', ['2026-02-28', '2027-02-28', '2028-02-29']],
      [{ every: 'month', day: 15, from: '2026-10-01', until: '2026-12-10' }, '2026-01-01', '2027-06-30', ['2026-10-15', '2026-11-15']],
      [{ every: 'month', day: 1, from: '2026-10-02' }, '2026-01-01', '2026-12-31', ['2026-11-01', '2026-12-01']]
    ];
    for (const [fields, from, to, expected] of cases) {
      const s = w.readRecurringSeries(series(fields));
      assert.deepEqual([...w.recurringDates(s, from, to)], expected, JSON.stringify(fields));
    }
  });

  test('a series that cannot make dates is left alone, not repaired', () => {
    const w = page.window;
    for (const bad of [{ every: 'day' }, { day: 0 }, { day: 32 }, { every: 'week', day: 8 }, { every: 'year', month: 13 }, { from: '2026-02-30' }, { id: ' ' }]) {
      assert.equal(w.readRecurringSeries(series(bad)), null, JSON.stringify(bad));
    }
    const stored = [series({ every: 'fortnight' })];
    freshState(page, [], stored);
    assert.equal(w.generateRecurringItems('2026-12-18'), 0);
    assert.deepEqual(JSON.parse(JSON.stringify(w.state.settings.finance.recurring)), stored);
  });

  test('generation makes each date once, up to the end of next month, and never touches what exists', () => {
    const w = freshState(page, [], [series()]);
    assert.equal(w.generateRecurringItems('2026-12-18'), 3);
    assert.deepEqual(plainItems(w).map((m) => [m.id, m.due, m.status, m.amount, m.recurringId]), [
      ['money_rec_rent_2026-11-05', '2026-11-05', 'planned', 45000.5, 'rec_rent'],
      ['money_rec_rent_2026-12-05', '2026-12-05', 'planned', 45000.5, 'rec_rent'],
      ['money_rec_rent_2027-01-05', '2027-01-05', 'planned', 45000.5, 'rec_rent']
    ]);
    assert.equal(w.generateRecurringItems('2026-12-18'), 0, 'a second start adds nothing');
    // The user paid November's rent late and for a different amount: it stays as the user left it.
    Object.assign(w.state.money[0], { status: 'completed', due: '2026-11-09', amount: 46000 });
    w.state.money.splice(1, 1);
    w.skipRecurringDate('rec_rent', '2026-12-05');
    assert.equal(w.generateRecurringItems('2027-01-20'), 1, 'only February is new');
    assert.deepEqual(plainItems(w).map((m) => [m.due, m.status, m.amount]), [
      ['2026-11-09', 'completed', 46000], ['2027-01-05', 'planned', 45000.5], ['2027-02-05', 'planned', 45000.5]
    ]);
    // A document from another device with the same series agrees on the ids.
    const other = freshState(page, [], [series()]);
    other.generateRecurringItems('2026-12-18');
    assert.equal(other.state.money[2].id, 'money_rec_rent_2027-01-05');
  });

  test('changing a series from a day keeps the earlier dates; deleting keeps what was completed', () => {
    const w = freshState(page, [], [series()]);
    w.generateRecurringItems('2026-12-18');
    w.state.money[0].status = 'completed';
    const next = w.changeRecurringFrom('rec_rent', { amount: 50000, day: 10 }, '2027-01-01', '2026-12-18');
    assert.ok(next && next !== 'rec_rent');
    const stored = JSON.parse(JSON.stringify(w.state.settings.finance.recurring));
    assert.equal(stored[0].until, '2026-12-31');
    assert.deepEqual(plainItems(w).map((m) => [m.due, m.status, m.amount]), [
      ['2026-11-05', 'completed', 45000.5], ['2026-12-05', 'planned', 45000.5], ['2027-01-10', 'planned', 50000]
    ]);
    assert.equal(w.generateRecurringItems('2026-12-18'), 0, 'no date made twice after a change');
    assert.equal(w.deleteRecurringSeries('rec_rent'), true);
    assert.deepEqual(plainItems(w).map((m) => m.due), ['2026-11-05', '2027-01-10']);
  });

  test('normalisation keeps the series id on an item', () => {
    const w = page.window;
    const item = { id: 'money_rec_rent_2026-11-05', title: 'Аренда', type: 'Расход', amount: 45000.5, category: 'Жильё', due: '2026-11-05', note: '', status: 'planned', recurringId: 'rec_rent' };
    const [out] = JSON.parse(JSON.stringify(w.normalizeMoney([item])));
    assert.deepEqual(out, item);
    const old = { id: 'm1', title: 'Кофе', type: 'Расход', amount: 3.5, category: 'Еда', due: '2026-11-05', note: '', status: 'completed' };
    assert.equal(JSON.stringify(w.normalizeMoney([old])[0]), JSON.stringify({ id: 'm1', title: 'Кофе', type: 'Расход', amount: 3.5, category: 'Еда', due: '2026-11-05', note: '', status: 'completed' }), 'an item without new members keeps its exact shape');
  });
});

describe('bank statement import', () => {
  let page;
  before(async () => { page = await openPage({ stored: smallDocument(), settle: 500 }); });
  after(() => page.close());

  test('amounts as banks write them', () => {
    const w = page.window;
    const cases = [
      ['-1 234,56', ',', -123456], ['1\u00a0250\u00a0000,50', ',', 125000050], ['+899,9', ',', 89990], ['"-250,00"', ',', -25000],
      ['(1,234.56)', '.', -123456], ['1,874.60', '.', 187460], ['−12.5 RUB', '.', -1250], ["1'234.50", '.', 123450],
      ['125.4', '.', 12540], ['3.005', '.', 301], ['1.234,56 €', ',', 123456],
      ['сто рублей', ',', null], ['', ',', null], ['1.2.3', '.', null]
    ];
    for (const [text, decimal, minor] of cases) assert.equal(w.statementAmountMinor(text.replace(/"/g, ''), decimal), minor, text);
  });

  test('dates in each format, and the guess', () => {
    const w = page.window;
    const cases = [
      ['01.11.2026 09:15:02', 'DD.MM.YYYY', '2026-11-01'], ['29.02.2028', 'DD.MM.YYYY', '2028-02-29'], ['29.02.2027', 'DD.MM.YYYY', ''],
      ['2026-11-04', 'YYYY-MM-DD', '2026-11-04'], ['11/02/2026', 'MM/DD/YYYY', '2026-11-02'], ['13/02/2026', 'MM/DD/YYYY', ''],
      ['5.1.26', 'DD.MM.YYYY', '2026-01-05'], ['32.11.2026', 'DD.MM.YYYY', '']
    ];
    for (const [text, format, key] of cases) assert.equal(w.statementDate(text, format), key, text + ' ' + format);
    assert.equal(w.guessStatementDateFormat(['11/02/2026', '11/28/2026']), 'MM/DD/YYYY');
    assert.equal(w.guessStatementDateFormat(['01.11.2026', '28.11.2026']), 'DD.MM.YYYY');
    assert.equal(w.guessStatementDateFormat(['2026-11-04']), 'YYYY-MM-DD');
  });

  test('quoted fields hold separators, doubled quotes and line breaks', () => {
    const w = page.window;
    const rows = JSON.parse(JSON.stringify(w.parseStatementCsv('a;"b;c";"say ""hi"""\r\n"line\nbreak";2;\r\n\r\nlast;x;y', ';')));
    assert.deepEqual(rows, [['a', 'b;c', 'say "hi"'], ['line\nbreak', '2', ''], ['last', 'x', 'y']]);
  });

  const expectations = [
    {
      file: 'ru-bank-cp1251.csv', encoding: 'windows-1251', separator: ';',
      mapping: { headerRow: 2, date: 0, amount: 4, category: 6, description: 7, dateFormat: 'DD.MM.YYYY', decimal: ',' },
      entries: [
        ['Расход', 1234.56, '2026-11-01', 'Пятёрочка', 'Супермаркеты'],
        ['Расход', 250, '2026-11-03', 'Кофейня "Зерно"; Арбат', 'Кафе'],
        ['Доход', 1250000.5, '2026-11-05', 'Зарплата за октябрь', 'Зарплата'],
        ['Расход', 899.9, '2026-11-07', 'Мобильная связь оплата за ноябрь', 'Связь'],
        ['Расход', 899.9, '2026-11-07', 'Мобильная связь оплата за ноябрь', 'Связь'],
        ['Расход', 3500, '2026-11-12', 'Аптека', 'Без категории']
      ],
      errors: ['Не читается дата «32.11.2026 10:00:00»', 'Не читается сумма «сто рублей»']
    },
    {
      file: 'en-debit-credit.csv', encoding: 'utf-8', separator: ',',
      mapping: { headerRow: 0, date: 0, description: 1, debit: 2, credit: 3, dateFormat: 'MM/DD/YYYY', decimal: '.' },
      entries: [
        ['Расход', 125.4, '2026-11-02', 'AMAZON.COM, INC. Seattle, WA', 'Без категории'],
        ['Доход', 3200, '2026-11-03', 'Payroll ACME Corp', 'Без категории'],
        ['Расход', 1450, '2026-11-15', 'Rent November', 'Без категории'],
        ['Расход', 4.75, '2026-11-28', 'Coffee ☕', 'Без категории']
      ],
      errors: []
    },
    {
      file: 'iso-tab.tsv', encoding: 'utf-8', separator: '\t',
      mapping: { headerRow: 0, date: 0, amount: 1, description: 2, category: 3, dateFormat: 'YYYY-MM-DD', decimal: '.' },
      entries: [['Расход', 12.99, '2026-11-04', 'Streaming 🎬', 'Подписки'], ['Доход', 1500, '2026-11-05', 'Freelance', 'Фриланс']],
      errors: []
    }
  ];
  for (const e of expectations) {
    test('reads ' + e.file + ' as it will be stored, and a second import adds nothing', async () => {
      const w = freshState(page);
      const read = await settled(page, w.readStatement(fixture(e.file)));
      assert.equal(read.error, undefined);
      assert.equal(read.encoding, e.encoding);
      assert.equal(read.separator, e.separator);
      for (const [key, value] of Object.entries(e.mapping)) assert.equal(read.mapping[key], value, key);
      assert.deepEqual(read.preview.entries.map((op) => [op.type, op.amount, op.due, op.title, op.category]), e.entries);
      assert.deepEqual(read.preview.entries.map((op) => op.status), e.entries.map(() => 'new'));
      assert.deepEqual(read.preview.errors.map((x) => x.reason), e.errors);
      const ids = read.preview.entries.map((op) => op.id);
      assert.equal(new Set(ids).size, ids.length, 'two equal rows are two operations');

      const items = w.statementImportItems(read.preview, []);
      assert.equal(items.length, e.entries.length);
      w.state.money.push(...items);
      const again = await settled(page, w.readStatement(fixture(e.file)));
      assert.deepEqual(again.preview.entries.map((op) => op.status), e.entries.map(() => 'imported'));
      assert.equal(w.statementImportItems(again.preview, ids).length, 0);
    });
  }

  test('a likely duplicate of a typed operation is shown and left out unless let in', async () => {
    const typed = [
      { id: 'm_typed', title: 'пятерочка продукты', type: 'Расход', amount: 1234.56, category: 'Еда', due: '2026-11-01', note: '', status: 'completed' },
      { id: 'm_other', title: 'Такси', type: 'Расход', amount: 250, category: 'Транспорт', due: '2026-11-03', note: '', status: 'completed' }
    ];
    const w = freshState(page, typed);
    const read = await settled(page, w.readStatement(fixture('ru-bank-cp1251.csv')));
    const statuses = read.preview.entries.map((op) => [op.title, op.status]);
    assert.deepEqual(statuses.slice(0, 2), [['Пятёрочка', 'duplicate'], ['Кофейня "Зерно"; Арбат', 'new']]);
    const preview = w.buildStatementPreview(read.rows, read.mapping, w.state.money);
    assert.equal(w.statementImportItems(preview, []).length, 5);
    assert.equal(w.statementImportItems(preview, [preview.entries[0].id]).length, 6);
  });

  test('the user changes a guess: the sign flipped, the encoding chosen', async () => {
    const w = freshState(page);
    const flipped = await settled(page, w.readStatement(fixture('iso-tab.tsv'), { mapping: { flip: true } }));
    assert.deepEqual(flipped.preview.entries.map((op) => op.type), ['Доход', 'Расход']);
    const wrong = await settled(page, w.readStatement(fixture('ru-bank-cp1251.csv'), { encoding: 'utf-8' }));
    assert.equal(wrong.encoding, 'utf-8');
  });

  test('files over the limits get a clear error and change nothing', async () => {
    const w = freshState(page, [{ id: 'm1', title: 'Кофе', type: 'Расход', amount: 3.5, category: 'Еда', due: '2026-11-05', note: '', status: 'completed' }]);
    const before = JSON.stringify(w.state);
    const big = new Uint8Array(5 * 1024 * 1024 + 1).fill(0x41);
    assert.match((await settled(page, w.readStatement(big))).error, /больше 5 МБ/);
    const lines = ['Дата;Сумма;Описание'];
    for (let i = 0; i < 20001; i++) lines.push('01.11.2026;-1,00;Кофе ' + i);
    const many = new TextEncoder().encode(lines.join('\n'));
    assert.match((await settled(page, w.readStatement(many))).error, /больше 20 000 строк/);
    assert.match((await settled(page, w.readStatement(new TextEncoder().encode('just some words\nnothing else')))).error, /столбцы даты и суммы/);
    assert.equal(JSON.stringify(w.state), before);
  });
});

// The page's "today" is Saturday 2024-06-15 (harness clock).
describe('the controls: repeat, budgets, the import dialog', () => {
  const NBSP = '\u00a0';
  const toast = (page) => page.$('#toast').textContent;
  let page;
  before(async () => { page = await openPage({ stored: smallDocument(), settle: 1000 }); });
  after(() => page.close());
  function open(doc, finance) {
    const w = page.window;
    w.state = w.JSON.parse(JSON.stringify(smallDocument({ checks: {}, ...doc })));
    w.state.money = w.normalizeMoney(w.state.money || []);
    w.state.settings.finance = w.JSON.parse(JSON.stringify({ tab: 'operations', period: 'all', budgets: {}, ...finance }));
    w.view = 'work';
    w.render();
    return w;
  }
  const dues = (w) => plainItems(w).map((m) => [m.due, m.status, m.amount]);
  async function redrawn(ready) {
    for (let i = 0; i < 200 && !ready(); i++) await page.tick(10);
    assert.ok(ready(), 'the preview was drawn again');
  }

  test('a monthly rent typed once makes its dates; "this and later" changes only those; stopping keeps the past', async () => {
    const w = open({ money: [] });
    await settled(page, w.saveImmediately('test-base'));
    page.click('#addExpenseV127');
    page.$('#moneyAmount').value = '45 000,50';
    page.$('#moneyTitle').value = 'Аренда квартиры 🏠';
    page.$('#moneyDue').value = '2024-05-31';
    page.$('#moneyRepeat').value = 'month';
    page.$('#moneyRepeat').dispatchEvent(new w.Event('change', { bubbles: true }));
    page.click('#modalSubmit');
    assert.equal(toast(page), 'Операция добавлена');
    assert.deepEqual(dues(w), [['2024-05-31', 'completed', 45000.5], ['2024-06-30', 'planned', 45000.5], ['2024-07-31', 'planned', 45000.5]]);
    await page.tick(2000);
    assert.equal(w.state.actionHistory[0].title, 'Добавлена операция «Аренда квартиры 🏠»');

    // June's rent is paid; from July it costs more.
    const july = w.state.money[2];
    page.click(`[data-money-edit="${july.id}"]`);
    assert.equal(page.$('#moneyRepeat').value, 'month');
    assert.equal(page.$('#moneyRepeat').disabled, true, 'editing one date leaves the series as it is');
    page.$('input[name="moneyScope"][value="later"]').checked = true;
    page.$('input[name="moneyScope"][value="later"]').dispatchEvent(new w.Event('change', { bubbles: true }));
    page.$('#moneyAmount').value = '48000';
    page.click('#modalSubmit');
    assert.deepEqual(dues(w), [['2024-05-31', 'completed', 45000.5], ['2024-06-30', 'planned', 45000.5], ['2024-07-31', 'planned', 48000]]);
    assert.equal(w.generateRecurringItems('2024-06-15'), 0);
    assert.deepEqual(w.generateRecurringItems('2024-07-02') && dues(w).slice(3), [['2024-08-31', 'planned', 48000]]);

    // Deleting one date: it never comes back.
    page.click(`[data-money-delete="${w.state.money[1].id}"]`);
    page.click('#modalSubmit');
    assert.equal(w.generateRecurringItems('2024-06-15'), 0);
    assert.deepEqual(dues(w).map((d) => d[0]), ['2024-05-31', '2024-07-31', '2024-08-31']);

    // "Не повторять" for this and later: the series stops at July; the past stays.
    page.click(`[data-money-edit="${w.state.money[1].id}"]`);
    page.$('input[name="moneyScope"][value="later"]').checked = true;
    page.$('input[name="moneyScope"][value="later"]').dispatchEvent(new w.Event('change', { bubbles: true }));
    page.$('#moneyRepeat').value = '';
    page.click('#modalSubmit');
    assert.equal(w.generateRecurringItems('2024-09-20'), 0);
    assert.deepEqual(dues(w).map((d) => d[0]), ['2024-05-31', '2024-07-31']);
    assert.equal(w.state.money[1].recurringId, undefined);
  });

  test('the repeat fields refuse what cannot be repeated, and nothing is added', () => {
    const w = open({ money: [] });
    page.click('#addIncomeV127');
    page.$('#moneyAmount').value = '1500';
    page.$('#moneyTitle').value = 'Зарплата';
    page.$('#moneyRepeat').value = 'week';
    page.$('#moneyRepeat').dispatchEvent(new w.Event('change', { bubbles: true }));
    page.$('#moneyRepeatUntil').value = '2024-06-01';
    page.click('#modalSubmit');
    assert.equal(toast(page), 'Дата окончания повтора раньше даты операции');
    page.$('#moneyDue').value = '';
    page.click('#modalSubmit');
    assert.equal(toast(page), 'Укажите дату — от неё считается повтор');
    assert.equal(w.state.money.length, 0);
    assert.equal(page.$('#modal').open, true, 'the dialog stays open with what was typed');
    w.closeModal();
  });

  test('the series catch up at start without a history entry', async () => {
    const stored = smallDocument({
      money: [],
      settings: { ...smallDocument().settings, finance: { budgets: {}, recurring: [series({ from: '2024-05-01', day: 10 })] } }
    });
    const fresh = await openPage({ stored, settle: 3000 });
    try {
      assert.deepEqual([...fresh.window.state.money].map((m) => m.due), ['2024-05-10', '2024-06-10', '2024-07-10']);
      assert.equal((fresh.window.state.actionHistory || []).length, 0);
      assert.equal(fresh.window.historyV499.undoStack.length, 0);
      // Like any start-up repair they go to disk with the next change, under the same ids.
      fresh.window.view = 'work';
      fresh.window.render();
      fresh.click('[data-fin-tab="plan"]');
      fresh.click('[data-fin-complete="money_rec_rent_2024-05-10"]');
      await fresh.tick(3000);
      assert.deepEqual(fresh.api.stored.money.map((m) => m.id), ['money_rec_rent_2024-05-10', 'money_rec_rent_2024-06-10', 'money_rec_rent_2024-07-10']);
    } finally { fresh.close(); }
  });

  test('a budget carries last month over in hundredths, and can be deleted and brought back', async () => {
    const w = open({
      money: [
        { id: 'm1', title: 'Магазин «Лента»', type: 'Расход', amount: 12345.67, category: 'Еда', due: '2024-05-20', status: 'completed' },
        { id: 'm2', title: 'Рынок', type: 'Расход', amount: 1000.01, category: 'Еда', due: '2024-06-03', status: 'completed' }
      ]
    }, { tab: 'budgets', budgets: { 'Еда': 15000 }, budgetOrder: ['Еда'] });
    await settled(page, w.saveImmediately('test-base'));
    page.click('[data-budget-edit="Еда"]');
    page.$('#budgetCarryV127').checked = true;
    page.click('#modalSubmit');
    const row = () => page.$('.finance-budget-v127');
    assert.equal(row().querySelector('small').textContent, `1${NBSP}000 ₽ из 17${NBSP}654 ₽`);
    assert.equal(row().querySelector('.finance-budget-carry-v127').textContent, `Перенос с прошлого месяца: +2${NBSP}654 ₽`);
    assert.equal(w.financeBudgetRowsV127()[0].limitMinor, 1765433n);
    await page.tick(2000);

    page.click('[data-budget-edit="Еда"]');
    page.click('#budgetDeleteV127');
    assert.equal(page.$('.confirm-box p').textContent, 'Удалить лимит «Еда»? Операции останутся.');
    page.click('#modalSubmit');
    assert.equal(toast(page), 'Бюджет удалён');
    assert.deepEqual(JSON.parse(JSON.stringify(w.state.settings.finance.budgets)), {});
    assert.equal(w.state.settings.finance.budgetCarry, undefined);
    assert.equal(w.state.money.length, 2, 'the operations stay');
    await page.tick(2000);
    assert.equal(w.state.actionHistory[0].title, 'Удалён бюджет «Еда»');
    assert.equal(await settled(page, w.undoLatestActionV499()), true);
    assert.deepEqual(JSON.parse(JSON.stringify(w.state.settings.finance.budgets)), { 'Еда': 15000 });
    assert.equal(w.state.settings.finance.budgetCarry['Еда'], true);
  });

  test('the import dialog: every row shown, a guess changed, a duplicate let in, one undo takes it all back', async () => {
    const w = open({ money: [{ id: 'm_typed', title: 'Пятерочка', type: 'Расход', amount: 1234.56, category: 'Еда', due: '2026-11-01', status: 'completed' }] });
    await settled(page, w.saveImmediately('test-base'));
    await page.tick(2000);
    const bytes = fixture('ru-bank-cp1251.csv');
    const file = { size: bytes.length, arrayBuffer: async () => bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length) };
    await settled(page, w.openStatementFile(file));
    assert.equal(page.$('#modalTitle').textContent, 'Импорт выписки');
    const rows = () => page.$$('#statementRowsV127 tr').map((tr) => [...tr.querySelectorAll('td')].slice(1).map((td) => td.textContent));
    assert.equal(rows().length, 6);
    assert.deepEqual(rows()[0], ['Расход', `−1${NBSP}234,56 ₽`, '01.11.2026', 'Пятёрочка', 'Супермаркеты', 'Похоже на «Пятерочка»']);
    assert.equal(page.$('#statementSummaryV127').textContent, 'Будет добавлено: 5 операцийПохожи на уже внесённые: 1Не прочитаны: 2');
    assert.deepEqual(page.$$('.finance-import-errors-v127 li').map((li) => li.textContent), ['Строка 10 Не читается дата «32.11.2026 10:00:00»', 'Строка 11 Не читается сумма «сто рублей»']);
    // A wrong guess is the user's to change: description from the category column.
    const select = page.$('#statementCol-description');
    select.value = '6';
    select.dispatchEvent(new w.Event('change', { bubbles: true }));
    await redrawn(() => rows()[1][3] === 'Кафе');
    page.$('#statementCol-description').value = '7';
    page.$('#statementCol-description').dispatchEvent(new w.Event('change', { bubbles: true }));
    await redrawn(() => rows()[1][3] === 'Кофейня "Зерно"; Арбат');
    const duplicate = page.$('#statementRowsV127 input[type="checkbox"]');
    assert.equal(duplicate.checked, false, 'a likely duplicate is left out by default');
    duplicate.checked = true;
    duplicate.dispatchEvent(new w.Event('change', { bubbles: true }));
    assert.match(page.$('#statementSummaryV127').textContent, /^Будет добавлено: 6 операций/);
    page.click('#modalSubmit');
    assert.equal(toast(page), 'Импортировано: 6 операций');
    assert.equal(w.state.money.length, 7);
    await page.tick(2000);
    assert.equal(w.state.actionHistory[0].title, 'Импорт выписки: 6 операций');
    assert.equal(page.api.stored.money.length, 7);

    // The same file again: every row was imported before, nothing to add.
    await settled(page, w.openStatementFile(file));
    assert.deepEqual(page.$$('#statementRowsV127 input').map((i) => i.disabled), [true, true, true, true, true, true]);
    page.click('#modalSubmit');
    assert.equal(toast(page), 'Нечего импортировать');
    w.closeModal();

    assert.equal(await settled(page, w.undoLatestActionV499()), true);
    assert.deepEqual(plainItems(w).map((m) => m.id), ['m_typed']);
  });

  test('the import dialog in English', async () => {
    const w = open({ money: [] });
    w.quorvelI18n.setLanguage('en');
    try {
      const bytes = fixture('en-debit-credit.csv');
      await settled(page, w.openStatementFile({ size: bytes.length, arrayBuffer: async () => bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length) }));
      await page.tick(100);
      assert.equal(page.$('#modalTitle').textContent, 'Import statement');
      assert.equal(page.$('#statementSummaryV127').textContent, 'To be added: 4 transactions');
      assert.equal(page.$('label[for="statementCol-debit"]').textContent, 'Debit');
      assert.equal(page.$('#statementCol-debit option:checked').textContent, 'Debit', 'the bank’s own column name');
      assert.equal(page.$('#statementCol-debit option:checked').getAttribute('translate'), 'no');
      // The header guess is the user's to change too: without one, its row is data that cannot be read.
      const header = () => page.$('#statementHeaderRow');
      assert.equal(header().querySelector('option:checked').textContent, 'Row 1');
      header().value = '-1';
      header().dispatchEvent(new w.Event('change', { bubbles: true }));
      await redrawn(() => page.$('.finance-import-errors-v127'));
      await page.tick(100); // translated on the next frame
      assert.equal(page.$('.finance-import-errors-v127 li').textContent, 'Row 1 Unreadable date “Date”');
      header().value = '0';
      header().dispatchEvent(new w.Event('change', { bubbles: true }));
      await redrawn(() => !page.$('.finance-import-errors-v127'));
      await page.tick(100);
      assert.equal(page.$('#statementSummaryV127').textContent, 'To be added: 4 transactions');
      w.closeModal();
    } finally { w.quorvelI18n.setLanguage('ru'); }
  });
});

describe('the separator guess', () => {
  let page;
  before(async () => { page = await openPage({ stored: smallDocument(), settle: 500 }); });
  after(() => page.close());
  test('a decimal comma in every line does not make a ";" file a "," file', () => {
    const w = page.window;
    const cases = [
      ['Дата;Сумма;Описание\n01.11.2026;-1 000,50;Кофе\n02.11.2026;-250,00;"Такси ""Быстро""; центр"\n', ';'],
      ['Date,Amount,Payee\n11/02/2026,-12.50,"Coffee; to go"\n11/03/2026,1500.00,Salary\n', ','],
      ['Date\tAmount\tPayee\n2026-11-04\t-12,99\tStreaming\n', '\t'],
      // Some banks end only some rows with a separator.
      ['Дата;Сумма;Описание\n01.11.2026;-1 000,50;Кофе\n02.11.2026;-250,00;Такси;\n03.11.2026;-99,90;Связь;\n04.11.2026;-10,00;Вода\n', ';']
    ];
    for (const [text, separator] of cases) assert.equal(w.guessStatementSeparator(text), separator, JSON.stringify(text));
  });
});
