// Design tokens: components read role tokens only (the colour scales stay in the tokens sheet),
// the dark theme is one block of role overrides, the day levels reach the heat map, bars, trend
// points and figures through classes mapped to level tokens, and personalization writes its tokens
// in one style element that later sheets can override, never inline.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, smallDocument } from './helpers/harness.mjs';
import { TOKENS_SHEET, declarationsOf, parseRules, resolveToken, sheetRules, sheetSources, tokenTiers } from './helpers/css-tokens.mjs';

// A block that only defines tokens on the page itself (:root, html or body, with attributes or
// classes): the place where a theme maps roles to scales. Everything else is a component rule.
const PAGE_LEVEL = /^(:root|html|body)(\[[^\]]*\]|\.[\w-]+|:[\w-]+)*$/;
function isTokenBlock(rule) {
  return rule.selector.split(',').every((part) => PAGE_LEVEL.test(part.trim())) &&
    rule.declarations.every(([property]) => property.startsWith('--') || property === 'color-scheme');
}
function scaleReads(rules, scales) {
  const names = [...scales.keys()];
  return rules.filter((rule) => !isTokenBlock(rule)).flatMap((rule) => rule.declarations
    .filter(([, value]) => names.some((name) => new RegExp('var\\(\\s*' + name + '\\s*[,)]').test(value)))
    .map(([property, value]) => `${rule.source}: ${rule.selector} { ${property}: ${value} }`));
}

describe('components read role tokens', () => {
  const { scales } = tokenTiers();

  test('the check sees a scale read in a component and allows it in a theme block', () => {
    const rules = parseRules(`
      .pill.amber { color: var(--qv-amber-900); }
      @media (max-width: 600px) { .ring.sage { --ring-color: var(--qv-level-sage); } }
      body[data-qv-theme="dark"] { color-scheme: dark; --level-sage: var(--qv-level-sage); }
      body[data-qv-theme="dark"] .card { --x: var(--qv-slate-900); }
      .heat-cell { background: var(--heat-color, var(--paper)); }
    `).map((rule) => ({ ...rule, source: 'fixture.css' }));
    assert.deepEqual(scaleReads(rules, scales), [
      'fixture.css: .pill.amber { color: var(--qv-amber-900) }',
      'fixture.css: .ring.sage { --ring-color: var(--qv-level-sage) }',
      'fixture.css: body[data-qv-theme="dark"] .card { --x: var(--qv-slate-900) }'
    ]);
  });

  test('no rule outside the tokens sheet reads a colour scale token', () => {
    assert.ok(scales.has('--qv-slate-600') && scales.has('--qv-level-emerald'), 'the scales are read from the tokens sheet');
    const rules = sheetSources().filter((source) => source !== TOKENS_SHEET).flatMap(sheetRules);
    assert.ok(rules.length > 500, 'every sheet is read');
    assert.deepEqual(scaleReads(rules, scales), []);
  });

  test('the dark theme is token overrides only: no component rule keyed on it', () => {
    const dark = sheetSources().flatMap(sheetRules).filter((rule) => rule.selector.includes('data-qv-theme="dark"'));
    assert.ok(dark.length > 0);
    assert.deepEqual(dark.filter((rule) => !isTokenBlock(rule)).map((rule) => `${rule.source}: ${rule.selector}`), []);
  });

  test('every role the sheets define resolves to a value', () => {
    const { roles } = tokenTiers();
    for (const [name, value] of roles) assert.doesNotThrow(() => resolveToken(value), name);
  });
});

describe('day levels as tokens', () => {
  let page;
  before(async () => { page = await openPage({ stored: smallDocument(), settle: 300 }); });
  after(() => page.close());

  const HEAT = 'styles/views/month-analytics-v125.css';
  const ANALYTICS = 'styles/views/analytics-dashboard-v140.css';
  const theme = (source, selector) => declarationsOf(source, selector);
  const personalized = () => theme('styles/personalized/themes-v132.css', 'body[data-qv-personalization="131"]');
  const dark = () => new Map([...personalized(), ...theme('styles/personalized/themes-v135.css', 'body[data-qv-personalization="131"][data-qv-theme="dark"]')]);
  // One percentage inside each band and at its edges; 99.6 rounds into the top band as the colour
  // functions read it.
  const PERCENTS = [100, 99.6, 99, 80, 79, 60, 59, 40, 39, 20, 19, 0];

  test('heat cells, legend samples, bars and trend points take the colours of percentColorHex and percentTextColor', () => {
    const w = page.window;
    for (const p of PERCENTS) {
      const level = w.heatLevelClass(p, false);
      const tone = w.percentTone(w.safePercent(p));
      const cell = theme(HEAT, '.heat-cell.' + level);
      assert.equal(resolveToken(cell.get('--heat-color')), w.percentColorHex(p), `${p}: cell`);
      assert.equal(resolveToken(cell.get('--heat-text')), w.percentTextColor(p), `${p}: digits`);
      assert.equal(resolveToken(theme(HEAT, '.heat-sample.' + level).get('background')), w.percentColorHex(p), `${p}: sample`);
      assert.equal(resolveToken(theme(HEAT, '.bar-row.' + tone).get('--percent-color')), w.percentColorHex(p), `${p}: bar`);
      assert.equal(resolveToken(theme(ANALYTICS, '.analytics-marker-v140.' + tone).get('--analytics-marker')), w.percentColorHex(p), `${p}: point`);
      // The heat map keeps its light palette in the dark theme.
      assert.equal(resolveToken(cell.get('--heat-color'), dark()), w.percentColorHex(p), `${p}: cell in dark`);
    }
  });

  test('percent figures: the level colour, the amber deepened once personalized, the text colour in dark', () => {
    const w = page.window;
    for (const p of PERCENTS) {
      const tone = w.percentTone(w.safePercent(p));
      const color = theme(ANALYTICS, '.analytics-kpi-value-v140.' + tone).get('color');
      assert.equal(resolveToken(color), w.percentColorHex(p), `${p}: start-up`);
      assert.equal(resolveToken(color, personalized()), tone === 'amber' ? '#a97937' : w.percentColorHex(p), `${p}: personalized`);
      assert.equal(resolveToken(color, dark()), resolveToken('var(--ink)'), `${p}: dark`);
    }
  });

  test('days that do not count: disabled and future', () => {
    const expected = [['.heat-cell.day-disabled', '#d9d1c6', '#7c7166'], ['.heat-cell.future', '#eee7dc', '#857767']];
    for (const [selector, color, text] of expected) {
      const cell = theme(HEAT, selector);
      assert.deepEqual([resolveToken(cell.get('--heat-color')), resolveToken(cell.get('--heat-text'))], [color, text], selector);
    }
  });
});

describe('personalization writes its tokens in a style element', () => {
  const DARK = { scheme: 'ember', mode: 'dark', accent: '#9a7062', background: '#f2ece8', card: '#fcf9f6', text: '#3b322f' };
  let page;
  before(async () => { page = await openPage({ stored: smallDocument({ settings: { personalizationV131: DARK } }), settle: 500 }); });
  after(() => page.close());

  const inlineTokens = (element) => Array.from({ length: element.style.length }, (x, i) => element.style.item(i))
    .filter((name) => name.startsWith('--')).concat(/--/.test(element.getAttribute('style') || '') ? [element.getAttribute('style')] : []);
  const sheet = () => page.document.getElementById('qv-look-tokens');

  test('nothing inline on the root or the body, after start and after a render', () => {
    for (const when of ['start', 'render']) {
      if (when === 'render') page.eval('render();');
      assert.deepEqual(inlineTokens(page.document.documentElement), [], when + ': root');
      assert.deepEqual(inlineTokens(page.document.body), [], when + ': body');
      assert.equal(page.document.querySelectorAll('#qv-look-tokens').length, 1, when);
    }
  });

  test('one rule for the root and the body, without !important, holding the computed tokens', () => {
    const rules = parseRules(sheet().textContent);
    assert.equal(rules.length, 1);
    assert.equal(rules[0].selector, ':root, body');
    assert.doesNotMatch(sheet().textContent, /!important/);
    const written = new Map(rules[0].declarations);
    const names = Object.keys(page.window.quorvelPersonalizationV131.tokens(DARK));
    assert.deepEqual([...written.keys()], [...names, '--qv-card-radius', '--qv-font-size', '--qv-font-scale', '--qv-heading-scale', '--qv-font-family']);
    for (const name of names) assert.match(written.get(name), /^#[0-9a-f]{6}$/, name);
    assert.equal(written.get('--qv-card-radius'), '18px');
    assert.equal(page.document.body.getAttribute('data-qv-theme'), 'dark');
  });

  // Same specificity as the tokens sheet's :root, so its place decides: after style.css (it wins
  // over the start-up palette), before every other sheet (the theme blocks win over it).
  test('placed just after the tokens sheet, before the theme sheets', () => {
    const element = sheet();
    assert.match(element.previousElementSibling.getAttribute('href'), /^static\/style\.css/);
    const later = [...page.document.querySelectorAll('link[rel="stylesheet"]')].filter((link) => !/^static\/style\.css/.test(link.getAttribute('href')));
    assert.ok(later.some((link) => /themes-v135/.test(link.getAttribute('href'))));
    for (const link of later) assert.ok(element.compareDocumentPosition(link) & page.window.Node.DOCUMENT_POSITION_FOLLOWING, link.getAttribute('href'));
  });

  test('an unchanged look leaves the element alone; a new one rewrites it', () => {
    const element = sheet();
    const before = element.textContent;
    let writes = 0;
    const observer = new page.window.MutationObserver((records) => { writes += records.length; });
    observer.observe(element, { childList: true, characterData: true, subtree: true });
    page.eval('render();');
    page.window.quorvelPersonalizationV131.apply();
    return Promise.resolve().then(() => {
      assert.equal(writes, 0, 'the same look is not written again');
      page.window.state.settings.personalizationV131 = { ...DARK, mode: 'light' };
      page.window.quorvelPersonalizationV131.apply();
      return Promise.resolve();
    }).then(() => {
      observer.disconnect();
      assert.ok(writes > 0);
      assert.notEqual(element.textContent, before);
      assert.equal(page.document.body.getAttribute('data-qv-theme'), 'light');
      const light = new Map(parseRules(element.textContent)[0].declarations);
      const tokens = JSON.parse(JSON.stringify(page.window.quorvelPersonalizationV131.tokens({ ...DARK, mode: 'light' })));
      for (const [name, value] of Object.entries(tokens)) assert.equal(light.get(name), value, name);
      assert.equal(light.get('--bg'), '#f2ece8');
    });
  });
});
