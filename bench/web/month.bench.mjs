// Month view benchmarks in Debian's Chromium on the heavy-user document (60 tasks × 3 years):
// drawing the Month view (current month, all groups) and one tick in the matrix from the click to
// the host-confirmed save.
//
//   node bench/web/month.bench.mjs [--rounds N] [--host build/quorvel] [--schedules]
//
// --schedules: the same document with a third of the tasks on weekly schedules and a sixth
// measurable (bench/web/schedules-fixture.mjs). Every timed render starts with the progress
// model's kept weeks forgotten, as after a tick, so no round reuses the one before.
// With --host the real host binary opens its window (tests/e2e/lib/host.mjs); without, the page
// talks to the loopback stand-in (bench/web/standin-host.mjs). Two tick figures: with the commit
// requested at once (the work a tick costs), and through the view's own debounced save request,
// which adds its fixed 180 ms pause on purpose. Then trusted clicks (the browser's own input, as a
// user's) through the view's own save, with what the page's main thread went through meanwhile:
// the longest task (PerformanceObserver 'longtask', every task over 50 ms) and the click's
// interaction-to-next-paint (Event Timing, entries from 16 ms); once one tick at a time, once
// ticks in a quick run that overlap the saves.
import os from 'node:os';
import { buildDocument } from '../../tests/fixtures/generate.mjs';
import { withSchedules } from './schedules-fixture.mjs';
import { summary, openPage, launchChromium, evaluateUninstrumented, ensureWebSocket, option, report as reportLine, openRawSession, rawClick, fmt } from './lib.mjs';

const hostBinary = option('--host');
const schedules = process.argv.includes('--schedules');
const ROUNDS = Number(option('--rounds', 20));
const TARGETS = { render: 40, tick: 60, longestTask: 50, inp: 100 };

const report = (name, s, target) => reportLine(name, s, { target, width: 48 });

if (hostBinary) await ensureWebSocket();
const built = buildDocument({ tasks: 60, days: 1095, seed: 11, history: 100 });
const doc = schedules ? withSchedules(built) : built;
// The first-run guide would lie over the matrix and take the trusted clicks.
doc.settings.onboardingV140Done = true;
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
      // The rounds run in one go; without this a round would find the weeks the one before kept.
      const cold = () => { if (typeof markProgressInputsChanged === 'function') markProgressInputsChanged(); };
      for (let i = 0; i < rounds; i++) {
        cold();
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
        cold();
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
    console.log(`\n== Month view, 60 tasks × 3 years${schedules ? ', weekly schedules and targets' : ''} (${hostBinary ? 'real host' : 'stand-in host'}; ${os.cpus().length} cores): ${render.rows} rows, ${render.cells} cells`);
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

    // Trusted clicks. Stand-in: Playwright's mouse; real host: Input.dispatchMouseEvent over a bare
    // DevTools connection (Playwright stays detached, see evaluateUninstrumented).
    const session = hostBinary ? await openRawSession(opened) : {
      evaluate: (fn, arg) => page.evaluate(fn, arg), close: () => {}
    };
    const click = hostBinary ? (x, y) => rawClick(session, x, y) : (x, y) => page.mouse.click(x, y);
    try {
      const trusted = await trustedTicks(session, click, ROUNDS);
      console.log(`\n== Trusted ticks through the view's own save (${hostBinary ? 'real host' : 'stand-in host'})`);
      report('longest main-thread task, tick → saved', summary(trusted.single.map((r) => r.longest)), TARGETS.longestTask);
      report('interaction to next paint of the click', summary(trusted.single.map((r) => r.inp)), TARGETS.inp);
      report('  click → host-confirmed save', summary(trusted.single.map((r) => r.total)));
      console.log(`   tasks over 50 ms per tick: ${summary(trusted.single.map((r) => r.longCount)).median} (median); longest of all ${fmt(Math.max(...trusted.single.map((r) => r.longest)))}; INP 0 = under 16 ms`);
      report(`quick run (${trusted.burstClicks} ticks, ${trusted.burstGap} ms apart): longest task`, summary(trusted.burst.map((r) => r.longest)), TARGETS.longestTask);
      report('  the same run: worst interaction to next paint', summary(trusted.burst.map((r) => r.inp)), TARGETS.inp);
      if (trusted.unsaved) console.log(`   ${trusted.unsaved} ticks not confirmed by the host in time`);
      if (trusted.worker !== null) console.log(`   save worker: ${trusted.worker}`);
      console.log(`   load average ${load()}`);
    } finally {
      session.close();
    }
  } finally {
    await opened.close();
  }
} finally {
  await browser.close();
}

// Ticks by trusted clicks on open cells of today, each until the host confirmed its save; then
// quick runs of ticks that overlap the saves. Per tick (or run): the longest task over 50 ms
// (0: none), the worst interaction to next paint of its clicks (0: under 16 ms), and the time
// from the click to the confirmed save.
async function trustedTicks(session, click, rounds) {
  await session.evaluate(() => {
    if (window.__qvTickWatch) return true;
    const watch = window.__qvTickWatch = { long: [], events: [] };
    new PerformanceObserver((list) => { for (const e of list.getEntries()) watch.long.push({ start: e.startTime, duration: e.duration }); })
      .observe({ type: 'longtask' });
    new PerformanceObserver((list) => { for (const e of list.getEntries()) if (e.interactionId) watch.events.push({ start: e.startTime, duration: e.duration }); })
      .observe({ type: 'event', durationThreshold: 16 });
    return true;
  });
  const aim = (i) => session.evaluate((n) => {
    const today = todayKey();
    const cell = document.querySelector(`.matrix .cell[data-date="${today}"][data-habit="${activeHabitsOn(today)[n % 3].id}"]`);
    const box = () => cell.getBoundingClientRect();
    if (box().top < 0 || box().bottom > innerHeight || box().left < 0 || box().right > innerWidth) cell.scrollIntoView({ block: 'center', inline: 'center' });
    const r = box();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2, t0: performance.now(), revision: saveEngineV499.committedRevision };
  }, i);
  const settle = (from) => session.evaluate(async ({ t0, revision }) => {
    const idle = () => !saveEngineV499.debounceTimer && !historyV499.eventTimer;
    const deadline = performance.now() + 15000;
    let saved = false;
    for (;;) {
      await new Promise((r) => setTimeout(r, 5));
      if (!idle()) continue;
      await saveEngineV499.commitQueue;
      if (idle() && saveEngineV499.committedRevision !== revision) { saved = true; break; }
      if (performance.now() > deadline) break;
    }
    const done = performance.now();
    // Observers report after the fact: a couple of frames and a pause.
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    await new Promise((r) => setTimeout(r, 120));
    const watch = window.__qvTickWatch;
    const long = watch.long.filter((e) => e.start >= t0);
    const events = watch.events.filter((e) => e.start >= t0);
    return {
      saved, total: done - t0, longCount: long.length,
      longest: long.reduce((m, e) => Math.max(m, e.duration), 0),
      inp: events.reduce((m, e) => Math.max(m, e.duration), 0)
    };
  }, from);
  const single = [];
  let unsaved = 0;
  for (let i = 0; i < rounds; i++) {
    const target = await aim(i);
    await click(target.x, target.y);
    const r = await settle(target);
    if (!r.saved) unsaved++;
    single.push(r);
  }
  const burstClicks = 6, burstGap = 250;
  const burst = [];
  for (let b = 0; b < Math.max(3, Math.round(rounds / 4)); b++) {
    const first = await aim(b);
    for (let i = 0; i < burstClicks; i++) {
      const target = i === 0 ? first : await aim(b + i);
      await click(target.x, target.y);
      await new Promise((r) => setTimeout(r, burstGap));
    }
    const r = await settle(first);
    if (!r.saved) unsaved++;
    burst.push(r);
  }
  const worker = await session.evaluate(() => (typeof saveWorkerV1 === 'undefined' ? null : saveWorkerV1.worker ? 'in use' : saveWorkerV1.broken ? 'failed' : 'not started'));
  return { single, burst, burstClicks, burstGap, unsaved, worker };
}
