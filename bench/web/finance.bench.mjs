// Finance benchmarks in Debian's Chromium: `renderWork` of each tab and a keystroke in the
// operations search (the list redrawn under the new query), with 5,000 operations over 3 years,
// planned ones among them, and a dozen budgets. The month is the period a user keeps open; the
// whole time ("Всё время", every operation in one list) is reported beside it.
//
//   node bench/web/finance.bench.mjs [--rounds N] [--operations N]
//
// Lists longer than the first screenful draw the rest in batches right after the view (each batch
// a task of its own): the figures are what the user waits for before the tab shows.
//
// The page talks to the loopback stand-in of the host (bench/web/standin-host.mjs), as the core
// benchmark does without --host.
import os from 'node:os';
import { buildDocument } from '../../tests/fixtures/generate.mjs';
import { summary, launchChromium, openPage, option, report } from './lib.mjs';

const ROUNDS = Number(option('--rounds', 30));
const OPERATIONS = Number(option('--operations', 5000));
const TARGET_RENDER_MS = 40;
const TARGET_KEYSTROKE_MS = 16;
const DAYS = 1095;

const INCOME = ['Зарплата', 'Проект', 'Кэшбэк', 'Фриланс'];
const EXPENSE = [['Продукты', 'Еда'], ['Такси', 'Транспорт'], ['Кино', 'Развлечения'], ['Связь', 'Подписки'], ['Кафе', 'Кафе'],
  ['Аренда', 'Дом'], ['Аптека', 'Здоровье'], ['Одежда', 'Покупки'], ['Бензин', 'Транспорт'], ['Книги', 'Учёба'], ['Подарок', 'Подарки']];

// Deterministic operations spread over three years up to today, a tenth of them planned
// (some overdue, some ahead).
function operations(count) {
  let seed = 7;
  const rnd = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  const today = new Date();
  const day = (back) => { const d = new Date(today.getFullYear(), today.getMonth(), today.getDate() - back); return d.toISOString().slice(0, 10); };
  return Array.from({ length: count }, (_, i) => {
    const income = rnd() < 0.2;
    const [title, category] = income ? [INCOME[i % INCOME.length], 'Работа'] : EXPENSE[Math.floor(rnd() * EXPENSE.length)];
    const planned = i % 10 === 0;
    return {
      id: 'money_bench_' + i, type: income ? 'Доход' : 'Расход', title, category,
      amount: income ? 20000 + Math.round(rnd() * 6000000) / 100 : 150 + Math.round(rnd() * 400000) / 100,
      due: day(planned && i % 20 === 0 ? -Math.floor(rnd() * 40) : Math.floor(rnd() * DAYS)),
      status: planned ? 'planned' : 'completed', note: i % 7 === 0 ? 'по карте' : ''
    };
  });
}

const doc = buildDocument({ tasks: 60, days: DAYS, seed: 11, history: 100, money: 0 });
doc.money = operations(OPERATIONS);
doc.settings.finance = { tab: 'overview', period: 'month', budgets: Object.fromEntries(EXPENSE.map(([, c], i) => [c, 5000 + i * 1000])), goal: { title: 'Подушка', target: 500000, current: 120000 } };

const browser = await launchChromium();
const { page, close } = await openPage(browser, doc);
try {
  await page.waitForTimeout(3500); // past the startup baseline and first sync
  await page.evaluate(() => { view = 'work'; render(); });

  const r = await page.evaluate((rounds) => {
    // Layout is forced after each step so the figure includes what the user waits for.
    const time = (fn, n) => {
      const out = [];
      for (let i = 0; i < n; i++) {
        const t = performance.now();
        fn(i);
        void document.getElementById('view').offsetHeight;
        out.push(performance.now() - t);
      }
      return out;
    };
    const cfg = financeConfigV127();
    const out = { tabs: {}, all: {}, keystroke: {}, rows: {} };
    for (const period of ['month', 'all']) {
      cfg.period = period;
      for (const tab of ['overview', 'operations', 'plan', 'budgets', 'goal']) {
        cfg.tab = tab;
        // The whole time redraws every operation: a few rounds tell enough.
        (period === 'month' ? out.tabs : out.all)[tab] = time(() => renderWork(), period === 'month' ? rounds : Math.min(rounds, 5));
      }
      cfg.tab = 'operations';
      renderWork();
      out.rows[period] = financeViewV127.operations.length;
      const queries = ['п', 'пр', 'про', 'прод', 'продукты', 'продукт', 'прод', 'про', 'пр', 'п', ''];
      out.keystroke[period] = time((i) => {
        const field = document.getElementById('financeSearchV127');
        field.value = queries[i % queries.length];
        field.dispatchEvent(new Event('input', { bubbles: true }));
      }, period === 'month' ? rounds : Math.min(rounds, 5));
    }
    cfg.tab = 'overview';
    cfg.period = 'month';
    renderWork();
    out.operations = state.money.length;
    return out;
  }, ROUNDS);

  // The rest of a long list (the whole time's operations): each batch is a task of its own, run
  // here one after another with layout forced; the longest tells whether one blocks the page.
  const batches = await page.evaluate(() => {
    const cfg = financeConfigV127();
    cfg.period = 'all'; cfg.tab = 'operations';
    renderWork();
    const times = [];
    while (document.querySelector('[data-fin-later]')) {
      clearTimeout(financeRowsLater.timer);
      financeRowsLater.timer = null;
      const t = performance.now();
      drawFinanceRowsLater();
      void document.getElementById('view').offsetHeight;
      times.push(performance.now() - t);
    }
    cfg.period = 'month'; cfg.tab = 'overview'; renderWork();
    return times;
  });

  const load = os.loadavg().map((x) => x.toFixed(1)).join(' / ');
  console.log(`\n== Finance, ${r.operations} operations over 3 years (${r.rows.month} in this month, ${r.rows.all} in all); load average ${load} on ${os.cpus().length} cores`);
  for (const [tab, samples] of Object.entries(r.tabs)) report(`renderWork(), month, ${tab}`, summary(samples), { target: TARGET_RENDER_MS });
  report('search keystroke, month', summary(r.keystroke.month), { target: TARGET_KEYSTROKE_MS });
  for (const [tab, samples] of Object.entries(r.all)) report(`renderWork(), all time, ${tab}`, summary(samples));
  report('search keystroke, all time', summary(r.keystroke.all));
  report(`later batch, all time (${batches.length} batches)`, summary(batches), { target: 50 });
} finally {
  await close();
  await browser.close();
}
