// The client's shell geometry in a real browser (Debian's Chromium), the page served by the
// benchmarks' stand-in host with a generated document: no horizontal overflow at any width from 320 px up, and the sidebar,
// navigation and bottom buttons at each breakpoint.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { chromium } from 'playwright-core';
import { buildDocument } from '../fixtures/generate.mjs';
import { startStandinHost } from '../../bench/web/standin-host.mjs';

const executablePath = process.env.CHROMIUM || '/usr/bin/chromium';
const doc = buildDocument({ tasks: 24, days: 200, seed: 9 });

let browser, page, host;
before(async () => {
  assert.ok(fs.existsSync(executablePath), 'Chromium is installed at ' + executablePath);
  host = await startStandinHost({ stored: doc });
  browser = await chromium.launch({ executablePath, args: ['--no-sandbox', '--disable-gpu'] });
  page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  await page.goto(host.baseURL + '/');
  await page.waitForFunction(() => window.state && document.querySelector('#view').innerHTML);
});
after(async () => { await browser?.close(); await host?.close(); });

async function show(viewId, width, height = 900) {
  await page.setViewportSize({ width, height });
  return page.evaluate((v) => {
    if (window.view !== v) { window.view = v; window.render(); }
    const box = (sel) => { const el = document.querySelector(sel); const r = el.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height, display: getComputedStyle(el).display }; };
    const columns = (sel) => getComputedStyle(document.querySelector(sel)).gridTemplateColumns.split(' ').filter(Boolean).length;
    return {
      overflow: document.documentElement.scrollWidth - window.innerWidth,
      widest: Math.max(...['#app', '.main', '#view', '.sidebar'].map((s) => document.querySelector(s).getBoundingClientRect().right)) - window.innerWidth,
      sidebar: box('.sidebar'),
      summary: box('#sideSummary'),
      navColumns: columns('#nav'),
      navButton: box('#nav button'),
      title: parseFloat(getComputedStyle(document.querySelector('#pageTitle')).fontSize),
      bottom: [...document.querySelectorAll('.sidebar-bottom > *')].map((el) => { const r = el.getBoundingClientRect(); return { id: el.id, x: Math.round(r.x), y: Math.round(r.y), w: Math.round(r.width) }; })
    };
  }, viewId);
}

test('nothing overflows horizontally from 320 to 1920 px in any view', async () => {
  const problems = [];
  for (const viewId of ['today', 'month', 'analytics', 'goals', 'work', 'tasks']) {
    for (const width of [320, 340, 360, 390, 414, 480, 560, 640, 641, 700, 768, 900, 920, 921, 1024, 1280, 1281, 1440, 1920]) {
      const m = await show(viewId, width);
      if (m.overflow > 0 || m.widest > 0.5) problems.push(`${viewId} @ ${width}px: page +${m.overflow}px, box +${m.widest.toFixed(1)}px`);
    }
  }
  assert.deepEqual(problems, []);
});

test('wide windows: a sidebar of 220 px up to 1280 px, then 18 % up to 284 px; 284 px in the settings', async () => {
  const table = [[921, 'today', 220], [1280, 'today', 220], [1400, 'today', 252], [1920, 'today', 284], [1000, 'tasks', 284]];
  for (const [width, viewId, expected] of table) {
    const m = await show(viewId, width);
    assert.equal(Math.round(m.sidebar.w), expected, `${viewId} @ ${width}`);
    assert.equal(m.navColumns, 1);
    assert.ok(m.navButton.h >= 46);
    assert.equal(m.summary.display, 'block');
    assert.equal(m.title, 38);
  }
});

test('920 px and less: one column, six navigation columns, no side summary, bottom buttons in one row', async () => {
  const m = await show('today', 900);
  assert.equal(Math.round(m.sidebar.w), 900);
  assert.equal(m.navColumns, 6);
  assert.ok(m.navButton.h >= 54);
  assert.equal(m.summary.display, 'none');
  assert.equal(m.bottom[0].id, 'saveIndicatorV499');
  assert.equal(new Set(m.bottom.map((b) => b.y)).size, 1, 'one row');
});

test('640 px and less: three navigation columns, the save indicator on its own row, scaled title', async () => {
  const m = await show('today', 600);
  assert.equal(m.navColumns, 3);
  const [indicator, ...rest] = m.bottom;
  assert.equal(indicator.id, 'saveIndicatorV499');
  assert.ok(rest.every((b) => b.y > indicator.y), 'the indicator row comes first');
  assert.equal(new Set(rest.map((b) => b.y)).size, 1, 'two buttons side by side');
  assert.equal(m.title, 40);
  assert.equal((await show('today', 400)).title, 28);
});

test('390 px and less: two navigation columns and one column of bottom buttons', async () => {
  const m = await show('today', 390);
  assert.equal(m.navColumns, 2);
  assert.equal(new Set(m.bottom.map((b) => b.x)).size, 1, 'one column');
});
