// Today view in Debian's Chromium on the heavy user's document (60 tasks × 3 years): drawing the
// view, the whole shell render on Today, a tick from click to redrawn screen, and the focus list.
// Each figure includes the style and layout work the browser does before it can paint (read
// back through offsetHeight), because that is what the user waits for. On a loaded machine the
// minimum is the steadiest of the three figures.
//
//   node bench/web/today.bench.mjs [--rounds N]
//
// The page talks to the loopback stand-in of the host (bench/web/standin-host.mjs).
import os from 'node:os';
import { buildDocument } from '../../tests/fixtures/generate.mjs';
import { summary, launchChromium, openPage, option, report } from './lib.mjs';

const ROUNDS = Number(option('--rounds', 30));
const TARGET_RENDER_MS = 40;

const doc = buildDocument({ tasks: 60, days: 1095, seed: 11, history: 100 });
const browser = await launchChromium();
const { page, close } = await openPage(browser, doc);
try {
  await page.waitForFunction(() => document.querySelector('#view .today-layout'), null, { timeout: 60000 });
  await page.waitForTimeout(3500); // past the startup baseline and first sync

  const r = await page.evaluate((rounds) => {
    const time = (fn, n) => {
      for (let i = 0; i < 5; i++) { fn(); void document.body.offsetHeight; } // warm-up
      const out = [];
      for (let i = 0; i < n; i++) {
        const t = performance.now();
        fn();
        void document.body.offsetHeight;
        out.push(performance.now() - t);
      }
      return out;
    };
    // A click on a tick through the real handler: toggle, toast, redraw (the save runs after).
    const tick = () => {
      const button = document.querySelector('#view .habit-item .check');
      button.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }));
    };
    const today = todayKey();
    // A redraw of the open view does not fade in again; the first render after start did.
    render();
    return {
      renderToday: time(() => renderToday(), rounds),
      render: time(() => render(), rounds),
      tick: time(tick, rounds),
      priority: time(() => todayPriority(), rounds * 3),
      rows: document.querySelectorAll('#view .habit-item').length,
      scheduled: activeHabitsOn(today).length,
      nodes: document.querySelectorAll('#view *').length
    };
  }, ROUNDS);

  const load = os.loadavg().map((x) => x.toFixed(1)).join(' ');
  console.log(`\n== Today, 60 tasks × 3 years (load average ${load} on ${os.cpus().length} cores): ${r.rows} task rows, ${r.nodes} elements in the view`);
  const rows = [
    ['renderToday() + layout', summary(r.renderToday), TARGET_RENDER_MS],
    ['render() of the shell on Today + layout', summary(r.render)],
    ['tick: click → redrawn + layout', summary(r.tick)],
    ['todayPriority()', summary(r.priority)]
  ];
  for (const [name, s, target] of rows) report(name, s, { target, min: true });
} finally {
  await close();
  await browser.close();
}
