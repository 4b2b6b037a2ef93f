// Client core benchmarks in Debian's Chromium: content fingerprint, a full commit cycle (change
// to host-confirmed), the progress functions and the first render of the shell, on generated
// documents of a heavy user (60 tasks × 3 years) and a stress case (300 tasks × 10 years).
//
//   node bench/web/core.bench.mjs [--only heavy|stress] [--rounds N] [--host build/quorvel]
//
// With --host the real host binary opens its window (tests/e2e/lib/host.mjs) and the benchmark
// document is saved through it first; without, the page talks to a loopback stand-in of the host
// (bench/web/standin-host.mjs). The commit cycle is measured before the micro figures, so its
// first commit also writes the fingerprint members (the body roughly triples).
import { buildDocument } from '../../tests/fixtures/generate.mjs';
import { summary, openPage, launchChromium, option, report } from './lib.mjs';

const hostBinary = option('--host');
const ROUNDS = Number(option('--rounds', 20));
const only = option('--only');
const CASES = [
  { id: 'heavy', label: '60 tasks × 3 years', tasks: 60, days: 1095, targets: { fingerprint: 10, firstRender: 50, commit: 30 } },
  { id: 'stress', label: '300 tasks × 10 years', tasks: 300, days: 3650, targets: {} }
].filter((c) => !only || c.id === only);

async function measureCase(browser, c) {
  const doc = buildDocument({ tasks: c.tasks, days: c.days, seed: 11, history: 100 });
  const opened = await openPage(browser, doc, hostBinary);
  const page = opened.page;
  try {
    await page.waitForTimeout(3500); // past the startup baseline and first sync
    const firstRender = await page.evaluate(() => {
      const m = performance.measure('qv:first-render', 'qv:first-render-start', 'qv:first-render-end');
      return m.duration;
    });

    // Commit cycle: a tick through the page's own save request until the host confirmed it.
    const commit = ROUNDS === 0 ? { samples: [NaN], failed: 0 } : await page.evaluate(async (rounds) => {
      const today = todayKey();
      const task = activeHabitsOn(today)[0];
      const out = [];
      let failed = 0;
      for (let i = 0; i < rounds; i++) {
        const t = performance.now();
        setCheck(today, task.id, !isDone(today, task.id));
        render();
        const ok = await saveCriticalV499('task-check');
        if (ok) out.push(performance.now() - t); else failed++;
      }
      return { samples: out.length ? out : [NaN], failed };
    }, ROUNDS);
    const micro = await page.evaluate(() => {
      // Strings built by concatenation stay unflattened until read; reading one character forces
      // the work that a comparison or a JSON text of the result would do anyway.
      const time = (fn, n) => {
        const out = [];
        for (let i = 0; i < n; i++) {
          const t = performance.now();
          const result = fn();
          if (typeof result === 'string') result.charCodeAt(result.length >> 1);
          out.push(performance.now() - t);
        }
        return out;
      };
      const today = todayKey();
      return {
        fingerprint: time(() => contentFingerprint(state), 12),
        domainFingerprint: time(() => domainFingerprint(state), 8),
        saveNormalize: time(() => coreSaveNormalize(state), 8),
        bodyText: time(() => checkpointBody(state, state.__qvSavedFingerprint), 8),
        plainJson: time(() => JSON.stringify({ ...state, __qvSavedFingerprint: undefined, __qvActionFingerprint: undefined }), 8),
        dayProgress: time(() => dayProgress(today), 100),
        streakStrong: time(() => streakStrong(), 15),
        avg365: time(() => avgLastDays(365), 8),
        render: time(() => render(), 10),
        bodySize: JSON.stringify(state).length,
        ticks: Object.values(state.checks).reduce((n, d) => n + Object.keys(d).length, 0)
      };
    });

    return { c, firstRender, micro, commit };
  } finally {
    await opened.close();
  }
}

const browser = await launchChromium();
try {
  for (const c of CASES) {
    const r = await measureCase(browser, c);
    const rows = [
      ['content fingerprint', summary(r.micro.fingerprint), c.targets.fingerprint],
      ['commit cycle (tick → host confirmed)', summary(r.commit.samples), c.targets.commit],
      ['first render() of the shell', { median: r.firstRender, p95: r.firstRender, min: r.firstRender, n: 1 }, c.targets.firstRender],
      ['render() again', summary(r.micro.render)],
      ['dayProgress(today)', summary(r.micro.dayProgress)],
      ['streakStrong()', summary(r.micro.streakStrong)],
      ['avgLastDays(365)', summary(r.micro.avg365)],
      ['  part: domain fingerprint', summary(r.micro.domainFingerprint)],
      ['  part: core save normalisation', summary(r.micro.saveNormalize)],
      ['  part: body JSON text', summary(r.micro.bodyText)],
      ['  reference: JSON.stringify of the content', summary(r.micro.plainJson)]
    ];
    const load = (await import('node:os')).loadavg()[0].toFixed(1);
    console.log(`\n== ${c.label} (load average ${load} on ${(await import('node:os')).cpus().length} cores): ${r.micro.ticks} ticks, checkpoint body ${(r.micro.bodySize / 1048576).toFixed(2)} MiB` + (r.commit.failed ? `, ${r.commit.failed} of ${ROUNDS} commits not confirmed` : ''));
    for (const [name, s, target] of rows) report(name, s, { target, width: 40 });
  }
} finally {
  await browser.close();
}
