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
  return JSON.parse(JSON.stringify(result));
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
