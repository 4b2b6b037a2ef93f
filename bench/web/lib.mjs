// What the client benchmarks share: Debian's Chromium, sample statistics, and the page opened
// either on the loopback stand-in of the host or in the window of the real host.
import { chromium } from 'playwright-core';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { startStandinHost } from './standin-host.mjs';

export function launchChromium() {
  return chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
}

export function summary(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), p95: at(0.95), min: sorted[0], n: sorted.length };
}
export const fmt = (ms) => (ms >= 100 ? ms.toFixed(0) : ms.toFixed(2)) + ' ms';

// The value after `name` on the command line (`--rounds 20`), or the fallback.
export function option(name, fallback = null) {
  const args = process.argv.slice(2);
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
}

// One figure as a line: median and p95 (and the minimum with `min`), judged against `target`.
export function report(name, s, { target, width = 42, min = false } = {}) {
  const verdict = target === undefined ? '' : s.median <= target ? `  (target ${target} ms: met)` : `  (target ${target} ms: MISSED)`;
  console.log(`${name.padEnd(width)} median ${fmt(s.median).padStart(10)}   p95 ${fmt(s.p95).padStart(10)}` +
    (min ? `   min ${fmt(s.min).padStart(10)}` : '') + verdict);
}

// The page with `doc` loaded, at 1280×900. With `hostBinary` the real host opens its window and
// the document is saved through it first; otherwise the page talks to the stand-in host.
export async function openPage(browser, doc, hostBinary = null) {
  const ready = (page) => page.waitForFunction(() => window.state && !document.querySelector('#app').classList.contains('loading') && document.querySelector('#view').innerHTML, null, { timeout: 60000 });
  if (hostBinary) {
    process.env.QUORVEL_HOST_BINARY = hostBinary;
    const { startApp } = await import('../../tests/e2e/lib/host.mjs');
    const app = await startApp({ timeoutMs: 60000 });
    await ready(app.page);
    // The fixture's last action is at 18:00 of its day; in the evening the page's own first
    // document is newer and would win after the reload, so the seed is stamped as made now.
    const now = Date.now();
    const seed = { ...doc, saveRevision: now, revision: now, __saveRev: now, __qvRevision: now, __qvUserRevision: now, __qvActionRevision: now };
    const ok = await app.page.evaluate((text) => saveStateToApi(text), JSON.stringify(seed));
    if (!ok) throw new Error('the host did not take the benchmark document');
    await app.page.reload();
    await ready(app.page);
    await app.page.setViewportSize({ width: 1280, height: 900 });
    const port = readFileSync(path.join(app.profile, 'DevToolsActivePort'), 'utf8').split('\n')[0].trim();
    return {
      page: app.page, cdpPort: port, baseURL: app.baseURL, close: () => app.cleanup(),
      // Drops Playwright's connection; the window and the host keep running.
      detach: async () => { if (app.browser) await app.browser.close(); app.browser = null; }
    };
  }
  const host = await startStandinHost({ stored: doc });
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  await page.goto(host.baseURL + '/');
  await ready(page);
  return { page, close: async () => { await context.close(); await host.close(); } };
}

// Runs `fn(arg)` in the real host's window over a bare DevTools connection that enables nothing
// but Runtime. Playwright's own connection records every request body it sees, which added
// about a second to each save of a 4 MB document; the user's window has no such observer.
// Playwright is detached first. Needs WebSocket in Node.js (`--experimental-websocket` on 20).
export async function evaluateUninstrumented(opened, fn, arg) {
  const session = await openRawSession(opened);
  try {
    return await session.evaluate(fn, arg);
  } finally {
    session.close();
  }
}

// Restarts this script under --experimental-websocket when Node.js lacks WebSocket.
export async function ensureWebSocket() {
  if (typeof WebSocket === 'function') return true;
  const { spawnSync } = await import('node:child_process');
  const run = spawnSync(process.execPath, ['--experimental-websocket', '--no-warnings', ...process.argv.slice(1)], { stdio: 'inherit' });
  process.exit(run.status ?? 1);
}

// A bare DevTools connection to the real host's window that stays open for several steps:
// `evaluate(fn, arg)` as in evaluateUninstrumented, `send(method, params)` for any other command
// (Input.dispatchMouseEvent makes a trusted click). Playwright is detached first.
export async function openRawSession(opened) {
  if (typeof WebSocket !== 'function') throw new Error('this Node.js has no WebSocket: run it with --experimental-websocket');
  await opened.detach();
  const targets = await (await fetch(`http://127.0.0.1:${opened.cdpPort}/json/list`)).json();
  const target = targets.find((t) => t.type === 'page' && t.url.startsWith(opened.baseURL));
  if (!target) throw new Error('the window of the host was not found');
  const socket = new WebSocket(target.webSocketDebuggerUrl);
  await new Promise((resolve, reject) => { socket.onopen = resolve; socket.onerror = () => reject(new Error('no DevTools connection')); });
  let next = 0;
  const waiting = new Map();
  socket.onmessage = (event) => {
    const message = JSON.parse(event.data);
    const done = waiting.get(message.id);
    if (done) { waiting.delete(message.id); done(message); }
  };
  const send = (method, params = {}) => new Promise((resolve, reject) => {
    const id = ++next;
    waiting.set(id, (message) => (message.error ? reject(new Error(JSON.stringify(message.error).slice(0, 500))) : resolve(message.result)));
    socket.send(JSON.stringify({ id, method, params }));
  });
  const evaluate = async (fn, arg) => {
    const result = await send('Runtime.evaluate', { expression: `(${fn})(${JSON.stringify(arg)})`, awaitPromise: true, returnByValue: true });
    if (result.exceptionDetails) throw new Error(JSON.stringify(result.exceptionDetails).slice(0, 500));
    return result.result.value;
  };
  return { send, evaluate, close: () => socket.close() };
}

// A trusted left click at (x, y) in CSS pixels of the viewport, over a raw session.
export async function rawClick(session, x, y) {
  await session.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
  await session.send('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button: 'left', buttons: 1, clickCount: 1 });
  await session.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button: 'left', buttons: 0, clickCount: 1 });
}
