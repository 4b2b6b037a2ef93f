// Month view benchmarks in Debian's Chromium on the heavy-user document (60 tasks × 3 years):
// drawing the Month view (current month, all groups) and one tick in the matrix from the click to
// the host-confirmed save.
//
//   node bench/web/month.bench.mjs [--rounds N] [--host build/quorvel]
//
// With --host the real host binary opens its window (tests/e2e/lib/host.mjs); without, the page
// talks to the loopback stand-in (bench/web/standin-host.mjs). Two tick figures: with the commit
// requested at once (the work a tick costs), and through the view's own debounced save request,
// which adds its fixed 180 ms pause on purpose.
import os from 'node:os';
import { chromium } from 'playwright-core';
import { buildDocument } from '../../tests/fixtures/generate.mjs';
import { startStandinHost } from './standin-host.mjs';

const args = process.argv.slice(2);
const hostBinary = args.includes('--host') ? args[args.indexOf('--host') + 1] : null;
const ROUNDS = args.includes('--rounds') ? Number(args[args.indexOf('--rounds') + 1]) : 20;
const TARGETS = { render: 40, tick: 60 };

function summary(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), p95: at(0.95), n: sorted.length };
}
function report(name, s, target) {
  const verdict = target === undefined ? '' : s.median <= target ? `  (target ${target} ms: met)` : `  (target ${target} ms: MISSED)`;
  console.log(`${name.padEnd(48)} median ${fmt(s.median).padStart(10)}   p95 ${fmt(s.p95).padStart(10)}${verdict}`);
}
const fmt = (ms) => (ms >= 100 ? ms.toFixed(0) : ms.toFixed(2)) + ' ms';

async function openPage(browser, doc) {
  const ready = (page) => page.waitForFunction(() => window.state && !document.querySelector('#app').classList.contains('loading') && document.querySelector('#view').innerHTML, null, { timeout: 60000 });
  if (hostBinary) {
    process.env.QUORVEL_HOST_BINARY = hostBinary;
    const { startApp } = await import('../../tests/e2e/lib/host.mjs');
    const app = await startApp({ timeoutMs: 60000 });
    await ready(app.page);
    const ok = await app.page.evaluate((text) => saveStateToApi(text), JSON.stringify(doc));
    if (!ok) throw new Error('the host did not take the benchmark document');
    await app.page.reload();
    await ready(app.page);
    await app.page.setViewportSize({ width: 1280, height: 900 });
    return { page: app.page, close: () => app.cleanup() };
  }
  const host = await startStandinHost({ stored: doc });
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  await page.goto(host.baseURL + '/');
  await ready(page);
  return { page, close: async () => { await context.close(); await host.close(); } };
}

const doc = buildDocument({ tasks: 60, days: 1095, seed: 11, history: 100 });
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const opened = await openPage(browser, doc);
  const page = opened.page;
  page.on('crash', () => console.error('the page crashed'));
  page.on('pageerror', (error) => console.error('page error:', error.message));
  try {
    await page.waitForTimeout(3500); // past the startup baseline and first sync
    await page.evaluate(() => {
      document.querySelector('#nav [data-view="goals"]').click();
      document.querySelector('#nav [data-view="month"]').click();
    });
    await page.waitForTimeout(300);

    // Render: the whole view through render(), forced through style and layout.
    const render = await page.evaluate((rounds) => {
      categoryFilter = 'Все';
      const out = [];
      for (let i = 0; i < rounds; i++) {
        const t = performance.now();
        render();
        document.querySelector('.matrix-wrap').getBoundingClientRect();
        out.push(performance.now() - t);
      }
      return { samples: out, rows: document.querySelectorAll('.matrix tbody tr').length, cells: document.querySelectorAll('.matrix .cell').length };
    }, ROUNDS);

    const load = () => os.loadavg().map((x) => x.toFixed(1)).join(' ');
    console.log(`\n== Month view, 60 tasks × 3 years (${hostBinary ? 'real host' : 'stand-in host'}; ${os.cpus().length} cores): ${render.rows} rows, ${render.cells} cells`);
    report('render() of Month (current month, all groups)', summary(render.samples), TARGETS.render);
    console.log(`   load average ${load()}`);

    // Tick: a real click on an open cell of today (the view redraws), the commit requested at once.
    const tick = await page.evaluate(async (rounds) => {
      const today = todayKey();
      const out = [];
      const redraw = [];
      let failed = 0;
      for (let i = 0; i < rounds; i++) {
        const task = activeHabitsOn(today)[i % 3];
        const cell = document.querySelector(`.matrix .cell[data-date="${today}"][data-habit="${task.id}"]`);
        const t = performance.now();
        cell.click();
        document.querySelector('.matrix-wrap').getBoundingClientRect();
        redraw.push(performance.now() - t);
        const ok = await saveCriticalV499('task-check');
        if (ok) out.push(performance.now() - t); else failed++;
      }
      return { samples: out.length ? out : [NaN], redraw, failed };
    }, ROUNDS);

    // The same click through the view's debounced save: until the commit queue is idle again.
    const debounced = await page.evaluate(async (rounds) => {
      const today = todayKey();
      const idle = () => !saveEngineV499.debounceTimer && !historyV499.eventTimer;
      const out = [];
      for (let i = 0; i < Math.min(rounds, 8); i++) {
        const task = activeHabitsOn(today)[i % 3];
        const cell = document.querySelector(`.matrix .cell[data-date="${today}"][data-habit="${task.id}"]`);
        const t = performance.now();
        cell.click();
        do { await new Promise((r) => setTimeout(r, 2)); } while (!idle());
        await saveEngineV499.commitQueue;
        out.push(performance.now() - t);
      }
      return out;
    }, ROUNDS);

    report('tick: click → host-confirmed save', summary(tick.samples), TARGETS.tick);
    report('  part: click → matrix redrawn', summary(tick.redraw));
    if (tick.failed) console.log(`   ${tick.failed} of ${ROUNDS} commits not confirmed`);
    report('  the same through the debounced save', summary(debounced));
    console.log(`   load average ${load()}`);
  } finally {
    await opened.close();
  }
} finally {
  await browser.close();
}
