// Statement import and recurring series in Debian's Chromium: the preview of a 20,000-row bank
// statement (Windows-1251, ";" and "1 234,56", the Russian export shape) from bytes to rows ready
// to show, with the longest main-thread task while it runs (PerformanceObserver 'longtask', every
// task over 50 ms); then the rows of the dialog drawn; and generating a year of 50 series.
//
//   node bench/web/finance-import.bench.mjs [--rounds N] [--rows N]
//
// The page talks to the loopback stand-in of the host (bench/web/standin-host.mjs).
import os from 'node:os';
import { buildDocument } from '../../tests/fixtures/generate.mjs';
import { summary, launchChromium, openPage, option, report } from './lib.mjs';

const ROUNDS = Number(option('--rounds', 10));
const ROWS = Number(option('--rows', 20000));
const TARGET_PREVIEW_MS = 1500;
const TARGET_TASK_MS = 50;
const TARGET_SERIES_MS = 20;

const doc = buildDocument({ tasks: 60, days: 400, seed: 5, history: 50, money: 0 });
// Typed operations the import checks every row against.
doc.money = Array.from({ length: 3000 }, (_, i) => ({
  id: 'money_typed_' + i, type: 'Расход', title: ['Пятёрочка', 'Такси', 'Аптека', 'Кофейня'][i % 4],
  amount: 100 + (i % 900) + 0.5, category: 'Еда', due: `2026-${String(1 + (i % 12)).padStart(2, '0')}-${String(1 + (i % 28)).padStart(2, '0')}`,
  status: 'completed', note: ''
}));

const browser = await launchChromium();
const { page, close } = await openPage(browser, doc);
try {
  await page.waitForTimeout(3500); // past the startup baseline and first sync
  const r = await page.evaluate(async ({ rows, rounds }) => {
    // The statement as a bank writes it, encoded as Windows-1251 (Cyrillic in 0xC0–0xFF).
    const lines = ['Выписка по счёту 40817810000001234567', '', 'Дата операции;Статус;Сумма операции;Валюта;Категория;Описание'];
    const shops = ['Пятёрочка', 'Такси ""Быстро""; центр', 'Аптека', 'Кофейня', 'Зарплата'];
    for (let i = 0; i < rows; i++) {
      const d = `${String(1 + (i % 28)).padStart(2, '0')}.${String(1 + (i % 12)).padStart(2, '0')}.2026 10:00`;
      const amount = (i % 5 === 4 ? '+' : '-') + (1000 + (i * 37) % 900000).toLocaleString('ru-RU').replace(/\u00a0/g, ' ') + ',' + String(i % 100).padStart(2, '0');
      const shop = shops[i % shops.length];
      lines.push(`${d};OK;${amount};RUB;Покупки;${shop.includes(';') ? '"' + shop + '"' : shop}`);
    }
    const text = lines.join('\r\n');
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) {
      const c = text.charCodeAt(i);
      bytes[i] = c < 128 ? c : c === 0x401 ? 0xa8 : c === 0x451 ? 0xb8 : c >= 0x410 && c <= 0x44f ? c - 0x410 + 0xc0 : 0x3f;
    }
    const long = [];
    const observer = new PerformanceObserver((list) => { for (const e of list.getEntries()) long.push(e.duration); });
    observer.observe({ type: 'longtask' });
    const preview = [], tasks = [], draw = [];
    let made = 0;
    for (let i = 0; i < rounds; i++) {
      long.length = 0;
      const t = performance.now();
      const result = await readStatement(bytes, {});
      preview.push(performance.now() - t);
      if (!result.preview) throw new Error(result.error);
      made = result.preview.entries.length;
      await new Promise((resolve) => setTimeout(resolve, 60));
      tasks.push(long.length ? Math.max(...long) : 0);
      // The dialog's first screenful of rows, as drawn after the preview.
      statementImport.result = result;
      const d = performance.now();
      const html = result.preview.entries.slice(0, STATEMENT_FIRST_ROWS).map(statementRowHtml).join('');
      const box = document.createElement('tbody');
      box.innerHTML = html;
      draw.push(performance.now() - d);
    }
    observer.disconnect();

    // A year of 50 series (weekly, monthly and yearly) generated into an empty list.
    const series = [];
    for (let i = 0; i < 50; i++) {
      const every = ['week', 'month', 'year'][i % 3];
      series.push({ id: 'rec_' + i, title: 'Платёж ' + i, type: 'Расход', amount: 999.99, category: 'Подписки', note: '', every,
        day: every === 'week' ? 1 + (i % 7) : 1 + (i % 31), month: every === 'year' ? 1 + (i % 12) : undefined, from: addDays(todayKey(), -320), until: '' });
    }
    const keep = state.money;
    const times = [];
    let items = 0;
    for (let i = 0; i < rounds * 3; i++) {
      state.money = [];
      state.settings.finance = Object.assign({}, financeConfigV127(), { recurring: series });
      const t = performance.now();
      items = generateRecurringItems(todayKey());
      times.push(performance.now() - t);
    }
    state.money = keep;
    delete state.settings.finance.recurring;
    return { preview, tasks, draw, made, times, items };
  }, { rows: ROWS, rounds: ROUNDS });

  const load = os.loadavg().map((x) => x.toFixed(1)).join(' / ');
  console.log(`\n== Statement import of ${ROWS} rows (${r.made} read), 3,000 typed operations to check against; load average ${load} on ${os.cpus().length} cores`);
  report('bytes → preview ready', summary(r.preview), { target: TARGET_PREVIEW_MS });
  report('longest main-thread task meanwhile', summary(r.tasks), { target: TARGET_TASK_MS });
  report('first 300 rows of the dialog', summary(r.draw), { target: TARGET_TASK_MS });
  console.log(`\n== 50 series, ${r.items} planned items (a year back and to the end of next month)`);
  report('generateRecurringItems()', summary(r.times), { target: TARGET_SERIES_MS });
} finally {
  await close();
  await browser.close();
}
