// How feature modules join the core: registered views draw in the core's place, after-render
// hooks run after every draw in the page's script order (a failing one never stops the others or
// the draw), ready hooks run once the document is open, and no feature module wraps or replaces
// a core function or polls for the document.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, smallDocument } from './helpers/harness.mjs';
import { servedList, servedText } from './helpers/served.mjs';

describe('registries', () => {
  test('a registered view draws in the core\'s place; hooks see every draw in order, a failing one is contained', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    page.eval(`
      window.__seen = [];
      registerView('goals', function () { document.getElementById('view').innerHTML = '<p id="own-goals">Свои цели 🎯</p>'; });
      afterRender(function (shown) { window.__seen.push('first:' + shown); });
      afterRender(function () { throw new Error('сломанный модуль'); });
      afterRender(function (shown) { window.__seen.push('last:' + shown + ':' + !!document.getElementById('own-goals')); });
    `);
    page.click('#nav [data-view="goals"]');
    page.click('#nav [data-view="month"]');
    assert.deepEqual(JSON.parse(page.eval('JSON.stringify(window.__seen)')), ['first:goals', 'last:goals:true', 'first:month', 'last:month:false']);
    assert.ok(page.$('.month-table, #view table, #view'), 'the month still draws after the failing hook');
    assert.equal(page.$('#pageTitle').textContent, 'Матрица месяца');
    assert.throws(() => page.eval('registerView("goals", null)'), /needs a function/);
    page.close();
  });

  test('ready hooks wait for the open document, run once, and a hook added later runs at once', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    // The start has opened the document and drawn it, and said so.
    assert.equal(page.eval('coreExtensionsV1.isReady'), true);
    assert.equal(page.$('#app').classList.contains('loading'), false);
    // Hooks added before that moment wait for it, each runs once, then the broadcast goes out.
    page.eval(`
      coreExtensionsV1.isReady = false;
      window.__ready = [];
      onReady(function () { window.__ready.push('first'); });
      onReady(function () { throw new Error('сломанный модуль'); });
      onReady(function () { window.__ready.push('second'); });
      window.addEventListener('quorvel-ready', function () { window.__ready.push('event'); });
    `);
    assert.deepEqual(JSON.parse(page.eval('JSON.stringify(window.__ready)')), []);
    page.eval('markCoreReady(); markCoreReady(); onReady(function () { window.__ready.push("late"); });');
    assert.deepEqual(JSON.parse(page.eval('JSON.stringify(window.__ready)')), ['first', 'second', 'event', 'late']);
    page.close();
  });

  test('a locked start is never ready', async () => {
    const page = await openPage({ stored: smallDocument(), locked: true, settle: 1000 });
    page.eval('window.__ready = 0; onReady(function () { window.__ready += 1; });');
    await page.tick(5000);
    assert.equal(page.window.__ready, 0);
    page.close();
  });
});

test('no feature module wraps or replaces a core drawing function, writes engine internals or polls for the document', () => {
  const findings = [];
  for (const [name] of servedList()) {
    if (!name.endsWith('.js') || name === 'static/app.js' || name === 'bridge.js') continue;
    const source = servedText(name);
    for (const [what, pattern] of [
      ['replaces render', /\b(?:window\.)?render\s*=(?!=)/],
      ['asks the host around the core\'s host client', /(?:^|[^.\w])fetch\(|fetchWithTimeoutV499\(/],
      ['touches the save engine or the history directly', /\b(?:saveEngineV499|historyV499)\./],
      ['replaces a view renderer', /\bwindow\.render(?:Today|Month|Goals|Work|Analytics|TaskSettingsPage)\s*=(?!=)/],
      // A timer whose callback first asks whether the document is there yet, or such a question
      // answered "not yet" by arming a timer.
      ['polls for the document', /set(?:Interval|Timeout)\(function\s*\w*\s*\(\)\s*\{\s*if\s*\((?:typeof state|!state\b|stateReady\(\)|!stateReady\(\)|!currentDocument\(\))/],
      ['polls for the document', /if\s*\(\s*!(?:state|stateReady\(\)|currentDocument\(\))\s*\)\s*\{?[^}]{0,200}set(?:Timeout|Interval)\(/],
    ]) if (pattern.test(source)) findings.push(`${name}: ${what}`);
  }
  assert.deepEqual(findings, []);
});

test('one owner per concern: plural rules live only in the localization module', () => {
  const owners = servedList().filter(([name]) => name.endsWith('.js') && /Intl\.PluralRules/.test(servedText(name))).map(([name]) => name);
  assert.deepEqual(owners, ['static/i18n.js']);
});

test('no feature module guards a core function with typeof: the core always loads first', () => {
  const core = servedText('static/app.js');
  const coreFunctions = new Set([...core.matchAll(/^(?:async )?function (\w+)\(/gm)].map((m) => m[1]));
  const findings = [];
  for (const [name] of servedList()) {
    if (!name.endsWith('.js') || ['static/app.js', 'bridge.js', 'static/i18n.js', 'static/save-worker.js', 'static/canonical-json.js'].includes(name)) continue;
    for (const m of servedText(name).matchAll(/typeof (\w+) === 'function'/g)) if (coreFunctions.has(m[1])) findings.push(`${name}: ${m[1]}`);
  }
  assert.deepEqual(findings, []);
});
