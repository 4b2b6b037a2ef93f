// Personalization: stored records are checked field by field, the page is the settings' appearance
// section (registered with the core), a draft is applied with one 15-second chance to take it
// back, and a replaced document brings its own look.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, smallDocument, plain, settle } from './helpers/harness.mjs';

const RECORD = 'personalizationV131';
const DEFAULT_ACCENT = '#607e83';

function withRecord(record) {
  const doc = smallDocument();
  doc.settings[RECORD] = record;
  return doc;
}

// Opens a settings section through the settings centre, which draws it from the core's registry.
function showSection(page, id) {
  page.window.openQuorvelSettingsGroupV129(id);
  return page.clock.tick(0);
}

// A token of the applied look: personalization writes them in one rule of its own style element.
const rootToken = (page, name) => {
  const text = page.document.getElementById('qv-look-tokens')?.textContent || '';
  const found = text.match(new RegExp('(?:^|[\\s;{])' + name + ':\\s*([^;]+);'));
  return found ? found[1].trim() : '';
};
const bodyAttr = (page, name) => page.document.body.getAttribute(name);

describe('stored records are checked field by field', () => {
  let page, normalize, defaults;
  before(async () => {
    page = await openPage({ stored: smallDocument(), settle: 500 });
    normalize = (record) => plain(page.window.quorvelPersonalizationV131.normalize(record));
    defaults = normalize(null);
  });
  after(() => page.close());

  const cases = [
    // field, stored value, expected
    ['accent', '#ABCDEF', '#abcdef'],
    ['accent', 'red', DEFAULT_ACCENT],
    ['accent', '#abc', DEFAULT_ACCENT],
    ['accent', '#607e83;background:url(x)', DEFAULT_ACCENT],
    ['card', 42, '#fbfcfa'],
    ['scheme', 'dusk', 'dusk'],
    ['scheme', 'neon', 'northern'],
    ['scheme', '"><img src=x onerror=alert(1)>', 'northern'],
    ['mode', 'dark', 'dark'],
    ['mode', 'sepia', 'light'],
    ['shadow', 'huge', 'soft'],
    ['border', 'strong', 'strong'],
    ['density', 'tight', 'normal'],
    ['fontFamily', 'Comic Sans', 'system'],
    ['iconMode', 'text', 'text'],
    ['sidebarMode', 'hidden', 'full'],
    ['animation', 'wild', 'calm'],
    ['radius', 4, 4],
    ['radius', 30, 30],
    ['radius', 3, 18],
    ['radius', 32, 18],
    ['radius', 17, 18],
    ['radius', '20', 18],
    ['radius', Number.NaN, 18],
    ['fontSize', 120, 120],
    ['fontSize', 125, 100],
    ['fontSize', 89, 100],
    ['headingScale', 92, 90],
    ['headingScale', null, 100],
    ['sidebarStats', false, false],
    ['sidebarStats', 'no', true],
    ['preset', 'custom', 'custom'],
    ['preset', 'whatever', 'calm']
  ];
  for (const [field, value, expected] of cases) {
    test(`${field} = ${JSON.stringify(value)} → ${JSON.stringify(expected)}`, () => {
      const record = normalize({ [field]: value });
      assert.equal(record[field], expected);
      assert.deepEqual({ ...record, [field]: defaults[field] }, defaults, 'the other fields keep their defaults');
    });
  }

  test('a record that is not an object, unknown fields and prototype keys give the defaults', () => {
    for (const raw of [null, 'northern', 7, [], JSON.parse('{"__proto__": {"accent": "#000000"}, "constructor": 1, "extra": 2}')]) {
      assert.deepEqual(normalize(raw), defaults, JSON.stringify(raw));
    }
    assert.equal(Object.keys(defaults).length, 22);
  });
});

describe('a bad stored record never reaches a style or the preview', () => {
  let page;
  const stored = { scheme: '"><b id=injected>x</b>', accent: 'red;}body{display:none', radius: 99, border: '"><b>', fontSize: 300 };
  before(async () => { page = await openPage({ stored: withRecord(stored), settle: 500 }); });
  after(() => page.close());

  test('the tokens and attributes are those of the defaults, and the stored document is untouched', async () => {
    const tokens = plain(page.window.quorvelPersonalizationV131.tokens(null));
    assert.equal(rootToken(page, '--qv-accent'), tokens['--qv-accent']);
    assert.equal(rootToken(page, '--qv-card-radius'), '18px');
    assert.equal(rootToken(page, '--qv-font-size'), '100%');
    assert.equal(bodyAttr(page, 'data-qv-border'), 'thin');
    assert.deepEqual(plain(page.state.settings[RECORD]), stored, 'reading never rewrites what is stored');
  });

  test('the page and its preview show the default scheme and no foreign markup', async () => {
    await showSection(page, 'appearance');
    assert.ok(page.$('.qv-personalization-v131'));
    assert.equal(page.$('#injected'), null);
    assert.equal(page.$('.pz-scheme-v131.active').dataset.pzScheme, 'northern');
    const style = page.$('.pz-preview-screen-v131').getAttribute('style');
    assert.doesNotMatch(style, /red|display|99/);
    assert.match(style, /--pv-radius:18px/);
  });
});

describe('colour tokens', () => {
  let page, tokens;
  before(async () => {
    page = await openPage({ stored: smallDocument(), settle: 500 });
    tokens = (record) => plain(page.window.quorvelPersonalizationV131.tokens(record));
  });
  after(() => page.close());

  // WCAG relative luminance and contrast, to check the tokens text is drawn in.
  const lum = (hex) => {
    const c = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16) / 255).map((v) => (v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4));
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
  };
  const contrast = (a, b) => { const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); };

  test('every scheme keeps its surfaces and draws text, accents and statuses at 4.5:1 or better', () => {
    for (const scheme of page.window.quorvelPersonalizationV131.schemes) {
      const c = scheme.colors;
      const t = tokens({ ...c, scheme: scheme.id });
      assert.equal(t['--bg'], c.background);
      assert.equal(t['--card'], c.card);
      assert.equal(t['--ink'], c.text);
      for (const name of ['--muted', '--qv-accent', '--qv-success', '--qv-warning', '--qv-danger', '--qv-info']) {
        for (const surface of [c.card, c.background]) {
          assert.ok(contrast(t[name], surface) >= 4.5, `${scheme.id} ${name} ${t[name]} on ${surface}: ${contrast(t[name], surface).toFixed(2)}`);
        }
      }
      assert.ok(contrast('#ffffff', t['--qv-accent']) >= 4.5, `${scheme.id}: white on the accent`);
    }
  });

  test('mixing follows the mode; a colour already legible is used as it is', () => {
    const light = tokens({ accent: '#204060', text: '#101010' });
    assert.equal(light['--qv-accent'], '#204060');
    assert.equal(light['--green-dark'], '#172e45');   // 28 % toward black
    assert.equal(light['--green-soft'], '#d7dde2');   // 82 % toward white
    assert.equal(light['--line'], '#cfcfcf');         // text 80 % toward white
    const dark = tokens({ mode: 'dark', accent: '#a0c0e0', background: '#101418', card: '#1a1f24', text: '#e8eaec' });
    // White text sits on the accent in dark too: a light accent is deepened until it reads, and
    // the accent as text (--green-dark) is lifted toward white until it reads on the card.
    assert.ok(contrast(dark['--qv-accent'], '#ffffff') >= 4.5, dark['--qv-accent']);
    assert.ok(contrast(dark['--green-dark'], '#1a1f24') >= 4.5, dark['--green-dark']);
    assert.equal(dark['--green-soft'], '#333d48');    // 68 % toward black
    assert.equal(dark['--line'], '#484c50');          // card 20 % toward white
  });
});

describe('mounting', () => {
  let page;
  before(async () => { page = await openPage({ stored: smallDocument(), settle: 500 }); });
  after(() => page.close());

  test('the appearance section is this page, in place of the centre\'s own rows; other sections are left alone', async () => {
    await showSection(page, 'appearance');
    assert.ok(page.$('.settings-main-v129[data-settings-section="appearance"] > .qv-personalization-v131'));
    assert.equal(page.$('[data-pref="theme"]'), null, 'the centre\'s stand-in rows are not drawn');
    await showSection(page, 'general');
    assert.equal(page.$('.qv-personalization-v131'), null);
    assert.ok(page.$('[data-pref="language"]'));
  });

  test('leaving the section and coming back discards an unapplied draft', async () => {
    await showSection(page, 'appearance');
    page.click('[data-pz-scheme="forest"]');
    assert.equal(page.$('[data-pz-status] b').textContent, 'Черновик изменён');
    assert.equal(page.$('.pz-scheme-v131.active').dataset.pzScheme, 'forest');
    assert.equal(page.state.settings[RECORD], undefined, 'a draft is not stored');
    await showSection(page, 'home');
    await showSection(page, 'appearance');
    assert.equal(page.$('.pz-scheme-v131.active').dataset.pzScheme, 'northern');
    assert.equal(page.$('[data-pz-status] b').textContent, 'Черновик');
  });

  test('the section redrawn in place (a save finishing, preferences arriving) keeps the draft', async () => {
    await showSection(page, 'home');
    await showSection(page, 'appearance');
    page.click('[data-pz-scheme="forest"]');
    await showSection(page, 'appearance');
    assert.equal(page.$('.pz-scheme-v131.active').dataset.pzScheme, 'forest');
    assert.equal(page.$('[data-pz-status] b').textContent, 'Черновик изменён');
    await showSection(page, 'home');
  });

  test('controls change only the draft and the preview', async () => {
    await showSection(page, 'appearance');
    const radius = page.$('#pzRange-radius');
    radius.value = '26';
    radius.dispatchEvent(new page.window.Event('input', { bubbles: true }));
    assert.equal(page.$('[data-pz-readout="radius"]').textContent, '26 px');
    assert.match(page.$('.pz-preview-screen-v131').getAttribute('style'), /--pv-radius:26px/);
    page.click('[data-pz-field="border"][data-pz-value="strong"]');
    assert.equal(page.$('.pz-border-card-v131.active').dataset.pzValue, 'strong');
    assert.match(page.$('.pz-preview-screen-v131').getAttribute('style'), /--pv-edge-width:2px/);
    const font = page.$('#pzSelect-fontFamily');
    font.value = 'georgia';
    font.dispatchEvent(new page.window.Event('change', { bubbles: true }));
    assert.match(page.$('.pz-preview-screen-v131').getAttribute('style'), /Georgia/);
    assert.equal(rootToken(page, '--qv-card-radius'), '18px', 'the page itself keeps the applied look');
    page.click('[data-pz-action="reset-draft"]');
    assert.equal(page.$('#pzRange-radius').value, '18');
  });
});

describe('apply and take back', () => {
  async function ready() {
    const page = await openPage({ stored: smallDocument(), settle: 2000 });
    const toasts = [];
    const show = page.window.showToast;
    page.window.showToast = (message) => { toasts.push(message); return show(message); };
    await showSection(page, 'appearance');
    return { page, toasts };
  }
  const applyScheme = (page, id) => { page.click(`[data-pz-scheme="${id}"]`); page.click('[data-pz-action="apply"]'); };
  const boxes = (page) => page.$$('.pz-revert-v131');
  const reverted = (toasts) => toasts.filter((t) => t === 'Предыдущее оформление возвращено').length;

  test('applying stores, saves and shows the look, and waiting 15 s takes it back once', async () => {
    const { page, toasts } = await ready();
    try {
      applyScheme(page, 'ember');
      assert.equal(bodyAttr(page, 'data-qv-theme'), 'light');
      assert.equal(rootToken(page, '--bg'), '#f2ece8');
      assert.equal(page.state.settings[RECORD].scheme, 'ember');
      assert.equal(page.state.settings[RECORD].preset, 'custom');
      assert.equal(JSON.parse(page.window.localStorage.getItem('quorvelPersonalizationV131')).scheme, 'ember');
      await page.tick(1500);
      assert.equal(page.api.stored.settings[RECORD].scheme, 'ember', 'the host has it');
      assert.match(page.$('.pz-revert-v131').textContent, /Возврат через 14 сек\./);

      await page.tick(14000);
      assert.equal(boxes(page).length, 0);
      assert.equal(page.state.settings[RECORD].scheme, 'northern');
      assert.equal(rootToken(page, '--bg'), '#eef2f1');
      assert.equal(page.$('.pz-scheme-v131.active').dataset.pzScheme, 'northern', 'the page shows the look it went back to');
      await page.tick(30000);
      assert.equal(reverted(toasts), 1);
      assert.equal(page.api.stored.settings[RECORD].scheme, 'northern');
    } finally { page.close(); }
  });

  test('two quick applies leave one box and one countdown, back to the look before the newest', async () => {
    const { page, toasts } = await ready();
    try {
      applyScheme(page, 'linen');
      await page.tick(5000);
      applyScheme(page, 'dusk');
      assert.equal(boxes(page).length, 1);
      assert.match(page.$('.pz-revert-v131').textContent, /15 сек\./);
      await page.tick(14000);
      assert.equal(page.state.settings[RECORD].scheme, 'dusk', 'the older countdown was stopped');
      await page.tick(1000);
      assert.equal(boxes(page).length, 0);
      assert.equal(page.state.settings[RECORD].scheme, 'linen');
      await page.tick(20000);
      assert.equal(reverted(toasts), 1);
    } finally { page.close(); }
  });

  test('"Оставить" keeps the look; "Вернуть" takes it back at once', async () => {
    const { page, toasts } = await ready();
    try {
      applyScheme(page, 'graphite');
      page.click('[data-pz-revert="keep"]');
      assert.equal(boxes(page).length, 0);
      assert.deepEqual(toasts, ['Оформление сохранено']);
      await page.tick(20000);
      assert.equal(page.state.settings[RECORD].scheme, 'graphite');

      applyScheme(page, 'midnight');
      page.click('[data-pz-revert="back"]');
      assert.equal(page.state.settings[RECORD].scheme, 'graphite');
      assert.equal(reverted(toasts), 1);
    } finally { page.close(); }
  });

  test('reset goes back to the default look and saves it', async () => {
    const { page } = await ready();
    try {
      applyScheme(page, 'forest');
      page.window.quorvelPersonalizationV131.reset();
      assert.equal(boxes(page).length, 0);
      assert.deepEqual(plain(page.state.settings[RECORD]), plain(page.window.quorvelPersonalizationV131.normalize(null)));
      await page.tick(1500);
      assert.equal(page.api.stored.settings[RECORD].scheme, 'northern');
    } finally { page.close(); }
  });
});

describe('a replaced document brings its look', () => {
  test('a document put in place (restore, import, wipe) is read again when the event comes', async () => {
    const page = await openPage({ stored: withRecord({ scheme: 'fjord', background: '#ebf0ef', radius: 10 }), settle: 500 });
    try {
      assert.equal(rootToken(page, '--bg'), '#ebf0ef');
      const restored = withRecord({ scheme: 'ember', background: '#f2ece8', radius: 24, sidebarStats: false });
      page.eval(`state = ${JSON.stringify(restored)};`);
      page.window.dispatchEvent(new page.window.Event('quorvel-document-replaced'));
      assert.equal(rootToken(page, '--bg'), '#f2ece8');
      assert.equal(rootToken(page, '--qv-card-radius'), '24px');
      assert.ok(page.document.body.classList.contains('qv-sidebar-stats-hidden-v131'));

      // A document without a record falls back to the browser copy of the last applied look.
      page.window.localStorage.setItem('quorvelPersonalizationV131', JSON.stringify({ scheme: 'dusk', background: '#f0ecef' }));
      page.eval(`state = ${JSON.stringify(smallDocument())}; render();`);
      assert.equal(rootToken(page, '--bg'), '#f0ecef', 'a replacement without the event is caught at the next render');
    } finally { page.close(); }
  });

  test('an undo announces the replaced document and keeps the look the user has now', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 2000 });
    try {
      page.state.habits.splice(1, 1);
      assert.equal(await settle(page, page.window.saveCriticalV499('task-delete')), true);
      await showSection(page, 'appearance');
      page.click('[data-pz-scheme="midnight"]');
      page.click('[data-pz-action="apply"]');
      page.click('[data-pz-revert="keep"]');
      await page.tick(1500);
      assert.equal(page.state.actionHistory.length, 1, 'a new look makes no history entry');
      let announced = 0;
      page.window.addEventListener('quorvel-document-replaced', () => { announced += 1; });
      assert.equal(await settle(page, page.window.undoLatestActionV499()), true, 'the deletion can still be undone');
      assert.equal(announced, 1);
      assert.equal(page.state.habits.length, 3);
      assert.equal(page.state.settings[RECORD].scheme, 'midnight');
      assert.equal(rootToken(page, '--bg'), '#eceef2');
    } finally { page.close(); }
  });
});
