// The accessibility check of the end-to-end tests: axe-core (from node_modules) run inside a
// playwright-core page. A view or dialog passes when axe reports no serious or critical finding.
//
//   import { assertNoSeriousAxeFindings } from './lib/axe.mjs';
//   await assertNoSeriousAxeFindings(page, 'Today at 390×844');
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const axeSource = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// Runs axe over the page (or the part `include` selects) and returns its serious and critical
// findings, each as "rule: help — targets".
export async function seriousAxeFindings(page, { include = null } = {}) {
  await finiteAnimationsEnded(page);
  // Through the debugging protocol the script is evaluated, not inserted: the page's content
  // security policy does not apply to it.
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(axeSource);
  const violations = await page.evaluate(async (scope) => {
    const result = await window.axe.run(scope ? { include: [[scope]] } : document, { resultTypes: ['violations'] });
    return result.violations.map((v) => ({ id: v.id, impact: v.impact, help: v.help, targets: v.nodes.map((n) => [n.target.join(' '), n.failureSummary]) }));
  }, include);
  return violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id} (${v.impact}): ${v.help}\n` + v.targets.slice(0, 6).map(([target, why]) => `    ${target}: ${String(why).replace(/\s+/g, ' ').slice(0, 220)}`).join('\n'));
}

// Waits (up to 5 s) until the page's finite animations (a view's fade-in, a dialog's entrance)
// have ended: axe measures contrast on what is painted, and a half-faded text fails it. A fixed
// pause was too short on a busy machine.
async function finiteAnimationsEnded(page) {
  await page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== 'running'
    || !animation.effect || animation.effect.getComputedTiming().endTime === Infinity), null, { timeout: 5000, polling: 50 })
    .catch(() => {});
}

export async function assertNoSeriousAxeFindings(page, label, options = {}) {
  const findings = await seriousAxeFindings(page, options);
  assert.deepEqual(findings, [], `${label}: axe found\n${findings.join('\n')}`);
}

// The check once the toast and the undo notice stand still: a notice caught fading in or out has
// colours of neither state.
export async function assertAccessibleWhenQuiet(page, what) {
  await page.waitForFunction(() => [...document.querySelectorAll('#toast, .undo-toast-v499')]
    .every((el) => ['0', '1'].includes(getComputedStyle(el).opacity)));
  await assertNoSeriousAxeFindings(page, what);
}
