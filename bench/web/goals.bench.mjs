// Goals benchmarks in Debian's Chromium: the render of the Goals view (the figure with a target),
// the progress and risk of every goal, opening the goal dialog, and ticking a step (toggle, full
// normalisation, redraw; the save itself is measured by core.bench.mjs). The document is the
// heavy user's (60 tasks × 3 years) with a realistic set of goals of every kind.
//
//   node bench/web/goals.bench.mjs [--rounds N] [--goals N]
//
// The page talks to the loopback stand-in of the host (bench/web/standin-host.mjs), as the core
// benchmark does without --host.
import os from 'node:os';
import { buildDocument } from '../../tests/fixtures/generate.mjs';
import { summary, launchChromium, openPage, option, report } from './lib.mjs';

const ROUNDS = Number(option('--rounds', 30));
const GOALS = Number(option('--goals', 12));
const TARGET_RENDER_MS = 40;

// Goals of every kind in the fixture; the checklists get longer plans, as real ones have.
function benchmarkDocument() {
  const doc = buildDocument({ tasks: 60, days: 1095, seed: 11, history: 100, goals: GOALS });
  doc.goals.forEach((goal, g) => {
    if (goal.kind !== 'milestones') return;
    goal.milestones = Array.from({ length: 8 + (g % 5) }, (_, i) => ({ id: `ms_bench_${g}_${i}`, title: `Этап ${i + 1}: ${['исследование', 'черновик', 'проверка', 'правки', 'выпуск'][i % 5]}`, done: i < 3 }));
    goal.target = goal.milestones.length;
  });
  return doc;
}

const doc = benchmarkDocument();
const browser = await launchChromium();
const { page, close } = await openPage(browser, doc);
try {
  await page.waitForTimeout(3500); // past the startup baseline and first sync
  await page.evaluate(() => { view = 'goals'; render(); });

  const r = await page.evaluate((rounds) => {
    // Layout is forced after each render so the figure includes what the user waits for.
    const time = (fn, n) => {
      const out = [];
      for (let i = 0; i < n; i++) {
        const t = performance.now();
        fn();
        void document.getElementById('view').offsetHeight;
        out.push(performance.now() - t);
      }
      return out;
    };
    const goal = state.goals.find((g) => g.milestones.length);
    return {
      renderGoals: time(() => renderGoals(), rounds),
      render: time(() => render(), rounds),
      risks: time(() => goalRisks(), rounds),
      dialog: time(() => { openGoalModal(goal.id); closeModal(); }, rounds),
      step: time(() => {
        const step = state.goals.find((g) => g.id === goal.id).milestones[3];
        step.done = !step.done;
        normalizeState();
        render();
      }, rounds),
      goals: state.goals.length,
      kinds: [...new Set(state.goals.map((g) => g.kind))].join(', '),
      cards: document.querySelectorAll('article.goal-card-v159').length
    };
  }, ROUNDS);

  // Wall times stretch with the machine's load; the renderer's thread time does not, so the
  // render is also reported as main-thread CPU time per render (Chromium's thread-tick metrics).
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  const metric = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const cpu = [];
  for (let i = 0; i < ROUNDS; i++) {
    const before = await metric();
    await page.evaluate(() => { renderGoals(); void document.getElementById('view').offsetHeight; });
    const after = await metric();
    cpu.push((after.TaskDuration - before.TaskDuration) * 1000);
    if (process.env.QV_BENCH_DETAIL) console.log(['ScriptDuration', 'RecalcStyleDuration', 'LayoutDuration', 'TaskDuration'].map((k) => k + ' ' + ((after[k] - before[k]) * 1000).toFixed(1)).join('  '));
  }

  const load = os.loadavg().map((x) => x.toFixed(1)).join(' / ');
  console.log(`\n== Goals, 60 tasks × 3 years, ${r.goals} goals (${r.kinds}), ${r.cards} cards; load average ${load} on ${os.cpus().length} cores`);
  const rows = [
    ['renderGoals() + layout', summary(r.renderGoals), TARGET_RENDER_MS],
    ['  the same, main-thread CPU time', summary(cpu), TARGET_RENDER_MS],
    ['render() of the Goals view + layout', summary(r.render)],
    ['goalRisks()', summary(r.risks)],
    ['open and close the goal dialog', summary(r.dialog)],
    ['tick a step (toggle, normalise, render)', summary(r.step)]
  ];
  for (const [name, s, target] of rows) report(name, s, { target });
} finally {
  await close();
  await browser.close();
}
