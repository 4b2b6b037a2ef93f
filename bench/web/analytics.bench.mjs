// Analytics view benchmarks in Debian's Chromium on the heavy-user document (60 tasks × 3 years):
// render() of the dashboard for all time and for 30 days, and one pager click (the whole model is
// built again, then the view is redrawn), each forced through style and layout.
//
//   node bench/web/analytics.bench.mjs [--rounds N] [--host build/quorvel] [--schedules]
//
// --schedules: the same document with a third of the tasks on weekly schedules and a sixth
// measurable (bench/web/schedules-fixture.mjs). Every timed round starts with the progress
// model's kept weeks forgotten, as after a tick.
// With --host the real host binary opens its window (tests/e2e/lib/host.mjs); without, the page
// talks to the loopback stand-in (bench/web/standin-host.mjs).
import os from 'node:os';
import { buildDocument } from '../../tests/fixtures/generate.mjs';
import { withSchedules } from './schedules-fixture.mjs';
import { summary, openPage, launchChromium, option, report as reportLine } from './lib.mjs';

const hostBinary = option('--host');
const schedules = process.argv.includes('--schedules');
const ROUNDS = Number(option('--rounds', 30));
const TARGETS = { allTime: 50, month: 20, pager: 20 };

const report = (name, s, target) => reportLine(name, s, { target, width: 48, min: true });

const built = buildDocument({ tasks: 60, days: 1095, seed: 11, history: 100 });
const doc = schedules ? withSchedules(built) : built;
const browser = await launchChromium();
try {
  const opened = await openPage(browser, doc, hostBinary);
  const page = opened.page;
  page.on('pageerror', (error) => console.error('page error:', error.message));
  try {
    await page.waitForTimeout(3500); // past the startup baseline and first sync
    await page.evaluate(() => document.querySelector('#nav [data-view="analytics"]').click());
    await page.waitForSelector('.analytics-dashboard-v140');

    const figures = await page.evaluate(async (rounds) => {
      const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      const layout = () => document.querySelector('.analytics-dashboard-v140').getBoundingClientRect();
      const cold = () => { if (typeof markProgressInputsChanged === 'function') markProgressInputsChanged(); };
      const timeRender = async () => {
        await frame();
        const out = [];
        for (let i = 0; i < rounds; i++) {
          cold();
          const t = performance.now();
          render();
          layout();
          out.push(performance.now() - t);
        }
        return out;
      };
      const timePager = async () => {
        await frame();
        const out = [];
        for (let i = 0; i < rounds; i++) {
          const button = document.querySelector(`[data-analytics-page="${i % 2 ? -1 : 1}"]`);
          cold();
          const t = performance.now();
          button.click();
          layout();
          out.push(performance.now() - t);
        }
        return out;
      };
      const choose = async (days) => { document.querySelector(`[data-analytics-period="${days}"]`).click(); await frame(); };
      await choose(0);
      const allTime = await timeRender();
      const allTimePager = await timePager();
      const model = analyticsModelV140(0);
      await choose(30);
      const month = await timeRender();
      const monthPager = await timePager();
      return { allTime, allTimePager, month, monthPager, days: model.dates.length, rows: model.tasks.length };
    }, ROUNDS);

    const load = () => os.loadavg().map((x) => x.toFixed(1)).join(' ');
    console.log(`\n== Analytics view, 60 tasks × 3 years${schedules ? ', weekly schedules and targets' : ''} (${hostBinary ? 'real host' : 'stand-in host'}; ${os.cpus().length} cores): ${figures.days} days, ${figures.rows} task rows`);
    report('render() of the dashboard, all time', summary(figures.allTime), TARGETS.allTime);
    report('render() of the dashboard, 30 days', summary(figures.month), TARGETS.month);
    report('pager click, all time', summary(figures.allTimePager), TARGETS.pager);
    report('pager click, 30 days', summary(figures.monthPager), TARGETS.pager);
    console.log(`   load average ${load()}`);
  } finally {
    await opened.close();
  }
} finally {
  await browser.close();
}
