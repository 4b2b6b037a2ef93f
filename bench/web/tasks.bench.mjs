// Tasks page benchmarks in Debian's Chromium on the stand-in host: drawing the page (markup,
// binding, style and layout) and the two row edits that redraw (a group change redraws the page,
// a weight change only the side summary and the hero), for a heavy user (60 tasks × 3 years)
// and a stress case (300 tasks × 10 years).
//
//   node bench/web/tasks.bench.mjs [--only heavy|stress] [--rounds N]
import { buildDocument } from '../../tests/fixtures/generate.mjs';
import { summary, launchChromium, openPage, option, report } from './lib.mjs';

const ROUNDS = Number(option('--rounds', 20));
const only = option('--only');
const CASES = [
  { id: 'heavy', label: '60 tasks × 3 years', tasks: 60, days: 1095, targets: { page: 80, groupChange: 80, weightChange: 20 } },
  { id: 'stress', label: '300 tasks × 10 years', tasks: 300, days: 3650, targets: {} }
].filter((c) => !only || c.id === only);

async function measureCase(browser, c) {
  const doc = buildDocument({ tasks: c.tasks, days: c.days, seed: 11 });
  const { page, close } = await openPage(browser, doc);
  try {
    await page.waitForTimeout(3000); // past the startup sync
    return await page.evaluate(async (rounds) => {
      const settle = () => new Promise((resolve) => setTimeout(resolve, 20));
      const timed = async (fn) => {
        const samples = [];
        for (let i = 0; i < rounds; i++) {
          const t0 = performance.now();
          fn(i);
          void document.body.offsetHeight; // style and layout are part of the cost
          samples.push(performance.now() - t0);
          await settle();
        }
        return samples;
      };
      window.view = 'tasks';
      window.render();
      const rows = () => [...document.querySelectorAll('#tasksV40List .task-row')];
      const groups = allGroupNames();
      return {
        page: await timed(() => window.render()),
        groupChange: await timed((i) => {
          const select = rows()[i % rows().length].querySelector('.task-cat-input');
          select.value = groups[(groups.indexOf(select.value) + 1) % groups.length];
          select.dispatchEvent(new Event('change', { bubbles: true }));
        }),
        weightChange: await timed((i) => {
          const select = rows()[i % rows().length].querySelector('.task-weight-input');
          select.value = String((Number(select.value) % 5) + 1);
          select.dispatchEvent(new Event('change', { bubbles: true }));
        }),
        rows: rows().length
      };
    }, ROUNDS);
  } finally {
    await close();
  }
}

const browser = await launchChromium();
try {
  for (const c of CASES) {
    const result = await measureCase(browser, c);
    console.log(`${c.label} (${result.rows} rows)`);
    for (const key of ['page', 'groupChange', 'weightChange']) report('  ' + key, summary(result[key]), { target: c.targets[key], width: 15, min: true });
  }
} finally {
  await browser.close();
}
