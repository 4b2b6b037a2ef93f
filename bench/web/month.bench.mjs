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
import { buildDocument } from '../../tests/fixtures/generate.mjs';
import { summary, openPage, launchChromium, evaluateUninstrumented, ensureWebSocket, option, report as reportLine } from './lib.mjs';

const hostBinary = option('--host');
const ROUNDS = Number(option('--rounds', 20));
const TARGETS = { render: 40, tick: 60 };

const report = (name, s, target) => reportLine(name, s, { target, width: 48 });

if (hostBinary) await ensureWebSocket();
const doc = buildDocument({ tasks: 60, days: 1095, seed: 11, history: 100 });
const browser = await launchChromium();
try {
  const opened = await openPage(browser, doc, hostBinary);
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
    const render = await page.evaluate(async (rounds) => {
      categoryFilter = 'Все';
      const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      await frame();
      const out = [];
      for (let i = 0; i < rounds; i++) {
        const t = performance.now();
        render();
        document.querySelector('.matrix-wrap').getBoundingClientRect();
        out.push(performance.now() - t);
      }
      const rows = document.querySelectorAll('.matrix tbody tr').length;
      const cells = document.querySelectorAll('.matrix .cell').length;
      // Opening the view draws the matrix anew: switch in from Today each round. The first figure
      // is what the first frame shows, the second includes the rows drawn after that frame.
      const opened = [];
      const whole = [];
      for (let i = 0; i < rounds; i++) {
        view = 'today';
        render();
        document.body.getBoundingClientRect();
        const t = performance.now();
        view = 'month';
        render();
        document.querySelector('.matrix-wrap').getBoundingClientRect();
        opened.push(performance.now() - t);
        await frame();
        document.querySelector('.matrix-wrap').getBoundingClientRect();
        whole.push(performance.now() - t);
      }
      const complete = document.querySelectorAll('.matrix tbody tr').length === rows;
      return { samples: out, opened, whole, rows, cells, complete };
    }, ROUNDS);

    const load = () => os.loadavg().map((x) => x.toFixed(1)).join(' ');
    console.log(`\n== Month view, 60 tasks × 3 years (${hostBinary ? 'real host' : 'stand-in host'}; ${os.cpus().length} cores): ${render.rows} rows, ${render.cells} cells`);
    report('render() of Month (current month, all groups)', summary(render.samples), TARGETS.render);
    report('opening Month from Today: first frame', summary(render.opened), TARGETS.render);
    report('  the same until every row is drawn', summary(render.whole));
    if (!render.complete) console.log('   the matrix was left incomplete after opening');
    console.log(`   load average ${load()}`);

    // Tick: a real click on an open cell of today (the view redraws), the commit requested at once;
    // then the same click through the view's debounced save, until the commit queue is idle again.
    // With the real host this runs without Playwright attached (see evaluateUninstrumented).
    const tickInPage = async (rounds) => {
      const net = { post: [], get: [] };
      const nativeFetch = window.fetch;
      window.fetch = function (input, init) {
        const promise = nativeFetch.apply(this, arguments);
        if (!String(input).endsWith('/api/state')) return promise;
        const method = (init && init.method) || 'GET';
        const t = performance.now();
        return promise.then((response) => {
          if (method === 'POST') { net.post.push(performance.now() - t); return response; }
          for (const reader of ['text', 'arrayBuffer']) {
            const read = response[reader];
            response[reader] = function () { return read.call(this).then((body) => { net.get.push(performance.now() - t); return body; }); };
          }
          return response;
        });
      };
      try {
        const today = todayKey();
        const cellOf = (i) => document.querySelector(`.matrix .cell[data-date="${today}"][data-habit="${activeHabitsOn(today)[i % 3].id}"]`);
        const out = [];
        const redraw = [];
        let failed = 0;
        for (let i = 0; i < rounds; i++) {
          const t = performance.now();
          cellOf(i).click();
          document.querySelector('.matrix-wrap').getBoundingClientRect();
          redraw.push(performance.now() - t);
          const ok = await saveCriticalV499('task-check');
          if (ok) out.push(performance.now() - t); else failed++;
        }
        const timed = { post: net.post.slice(), get: net.get.slice() };
        const idle = () => !saveEngineV499.debounceTimer && !historyV499.eventTimer;
        const debounced = [];
        for (let i = 0; i < Math.min(rounds, 8); i++) {
          const t = performance.now();
          cellOf(i).click();
          do { await new Promise((r) => setTimeout(r, 2)); } while (!idle());
          await saveEngineV499.commitQueue;
          debounced.push(performance.now() - t);
        }
        const bodyLength = saveEngineV499.committedBody.length;
        return { samples: out.length ? out : [NaN], redraw, failed, debounced, post: timed.post, get: timed.get, bodyLength };
      } finally {
        window.fetch = nativeFetch;
      }
    };
    const tick = hostBinary ? await evaluateUninstrumented(opened, tickInPage, ROUNDS) : await page.evaluate(tickInPage, ROUNDS);

    report('tick: click → host-confirmed save', summary(tick.samples), TARGETS.tick);
    report('  part: click → matrix redrawn', summary(tick.redraw));
    report('  part: POST /api/state, until its answer', summary(tick.post));
    report('  part: verifying GET /api/state, whole body', summary(tick.get));
    console.log(`   body of a save: ${(tick.bodyLength / 1048576).toFixed(1)} M characters${hostBinary ? '' : ' (stand-in host, Playwright attached: not the real figure, give --host)'}`);
    if (tick.failed) console.log(`   ${tick.failed} of ${ROUNDS} commits not confirmed`);
    report('  the same through the debounced save', summary(tick.debounced));
    console.log(`   load average ${load()}`);
  } finally {
    await opened.close();
  }
} finally {
  await browser.close();
}
