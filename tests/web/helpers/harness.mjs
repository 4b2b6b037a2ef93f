// Loads the real page (web/index.html) and its scripts into a jsdom window, with a fake bridge,
// a fake local API that records every request, and a fake clock that drives the page's timers.
//
//   const page = await openPage({ stored: doc });
//   await page.tick(1000);            // advance the page's clock, running due timers
//   page.window.saveCriticalV499(…)   // core globals are window properties
//   page.api.requests                 // what the page sent
//   page.close();

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';
import { JSDOM, VirtualConsole } from 'jsdom';
import { servedText } from './served.mjs';

const require = createRequire(import.meta.url);
const jsdomUtils = require('jsdom/lib/jsdom/living/generated/utils.js');

// The bytes of a jsdom Blob (jsdom has no Blob.text()).
export function blobText(blob) {
  const impl = jsdomUtils.implForWrapper(blob);
  return impl ? impl._buffer.toString('utf8') : String(blob);
}

// A zone east of UTC, so local dates and UTC dates differ in the evening.
process.env.TZ = 'Europe/Moscow';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '../../..');
const webRoot = path.join(repoRoot, 'web');
const pageHtml = fs.readFileSync(path.join(webRoot, 'index.html'), 'utf8');

// Local noon of 15 June 2024 unless a test says otherwise.
export const DEFAULT_NOW = new Date(2024, 5, 15, 12, 0, 0).getTime();
export const API_ORIGIN = 'http://127.0.0.1:38117';

/* ----------------------------------------------------------------------------------- */
/* Fake clock                                                                          */
/* ----------------------------------------------------------------------------------- */

// A JSON copy of a value from the page's realm, for deepEqual.
export const plain = (value) => JSON.parse(JSON.stringify(value));

// Runs the page's clock until the promise settles (or the limit passes); returns its value.
export async function settle(page, promise, limitMs = 60000, step = 50) {
  let done = false, value;
  promise.then((v) => { done = true; value = v; });
  for (let spent = 0; !done && spent < limitMs; spent += step) await page.tick(step);
  assert.ok(done, 'promise did not settle');
  return value;
}

export class FakeClock {
  constructor(now) {
    this.current = now;
    this.timers = new Map();
    this.nextId = 1;
    this.errors = [];
  }
  now() { return this.current; }
  setTimeout(fn, ms, ...args) {
    const id = this.nextId++;
    this.timers.set(id, { at: this.current + Math.max(0, Number(ms) || 0), fn, args, every: 0, id });
    return id;
  }
  setInterval(fn, ms, ...args) {
    const id = this.nextId++;
    const every = Math.max(1, Number(ms) || 0);
    this.timers.set(id, { at: this.current + every, fn, args, every, id });
    return id;
  }
  clear(id) { this.timers.delete(id); }
  nextDue(limit) {
    let best = null;
    for (const t of this.timers.values()) {
      if (t.at > limit) continue;
      if (!best || t.at < best.at || (t.at === best.at && t.id < best.id)) best = t;
    }
    return best;
  }
  async flush() {
    for (let i = 0; i < 8; i++) await new Promise((resolve) => setImmediate(resolve));
  }
  async tick(ms) {
    const target = this.current + Math.max(0, ms);
    for (;;) {
      await this.flush();
      const timer = this.nextDue(target);
      if (!timer) break;
      this.current = Math.max(this.current, timer.at);
      if (timer.every) timer.at += timer.every; else this.timers.delete(timer.id);
      try { timer.fn(...timer.args); } catch (error) { this.errors.push(error); }
    }
    this.current = target;
    await this.flush();
  }
}

/* ----------------------------------------------------------------------------------- */
/* Fake local API                                                                      */
/* ----------------------------------------------------------------------------------- */

function revisionOf(doc) {
  if (!doc || typeof doc !== 'object') return 0;
  const keys = ['__qvActionRevision', '__qvUserRevision', 'saveRevision', 'revision', '__saveRev', '__qvRevision'];
  return Math.max(0, ...keys.map((k) => Math.trunc(Number(doc[k])) || 0));
}
function savedAtOf(doc) {
  if (!doc || typeof doc !== 'object') return 0;
  const keys = ['__qvActionSavedAt', '__qvSavedAt', 'savedAt', 'updatedAt', 'modifiedAt'];
  return Math.max(0, ...keys.map((k) => (typeof doc[k] === 'string' ? Date.parse(doc[k]) || 0 : 0)));
}

class FakeResponse {
  constructor(status, text) {
    this.status = status;
    this.ok = status >= 200 && status < 300;
    this.bodyText = text;
  }
  async text() { return this.bodyText; }
  async json() { return JSON.parse(this.bodyText); }
  async arrayBuffer() { return new TextEncoder().encode(this.bodyText).buffer; }
}

// Browsers cap the body of a beacon or keep-alive request at 64 KiB.
export const KEEPALIVE_LIMIT_BYTES = 65536;
function byteSize(window, data) {
  if (data instanceof window.Blob) return data.size;
  return Buffer.byteLength(typeof data === 'string' ? data : String(data ?? ''), 'utf8');
}

// Behaves like the host's state store (revision and time arbitration), with switches for
// refusals and delays so tests can reproduce a slow, stale or refusing host.
export class FakeApi {
  constructor({ stored = null } = {}) {
    this.storedText = stored === null ? null : typeof stored === 'string' ? stored : JSON.stringify(stored);
    this.requests = [];
    this.beacons = [];
    this.beaconRefused = false;    // true: the browser declines to queue any beacon
    this.postStatus = null;        // a number forces that status on every POST /api/state
    this.getDelay = 0;             // ms (page clock) before GET /api/state answers
    this.postDelay = 0;
    this.pinHandler = () => ({ status: 200, body: { ok: true } });
    this.clock = null;
  }
  get stored() { return this.storedText === null ? null : JSON.parse(this.storedText); }
  statePosts() { return this.requests.filter((r) => r.method === 'POST' && r.path === '/api/state'); }
  stateGets() { return this.requests.filter((r) => r.method === 'GET' && r.path === '/api/state'); }

  acceptState(text) {
    const incoming = JSON.parse(text);
    if (this.storedText !== null) {
      const stored = JSON.parse(this.storedText);
      const ri = revisionOf(incoming), rs = revisionOf(stored);
      const newer = ri !== rs ? ri > rs : (savedAtOf(incoming) <= 0 && savedAtOf(stored) <= 0) || savedAtOf(incoming) >= savedAtOf(stored);
      if (!newer) return { status: 200, body: { ok: true, stale: true } };
    }
    this.storedText = text;
    return { status: 200, body: { ok: true } };
  }

  answer(method, pathName, bodyText) {
    if (pathName === '/api/state' && method === 'GET') {
      const text = this.storedText === null ? '{"ok":true,"state":null}' : '{"ok":true,"state":' + this.storedText + '}';
      return { status: 200, text, delay: this.getDelay };
    }
    if (pathName === '/api/state' && method === 'POST') {
      if (this.postStatus !== null) return { status: this.postStatus, text: this.postStatus === 409 ? '{"ok":false,"protected":true,"reason":"most user content disappeared in one save"}' : 'refused\n', delay: this.postDelay };
      const result = this.acceptState(bodyText);
      return { status: result.status, text: JSON.stringify(result.body) + '\n', delay: this.postDelay };
    }
    if (pathName === '/api/heartbeat' && method === 'POST') return { status: 200, text: '{"ok":true}\n' };
    if (pathName === '/api/pin' && method === 'POST') {
      const result = this.pinHandler(JSON.parse(bodyText || '{}'));
      if (result === 'network') return { network: true };
      return { status: result.status, text: JSON.stringify(result.body) };
    }
    return { status: 404, text: '404 page not found\n' };
  }

  fetch(input, init = {}) {
    const url = new URL(String(input), API_ORIGIN);
    const method = String(init.method || 'GET').toUpperCase();
    const bodyText = typeof init.body === 'string' ? init.body : init.body === undefined ? ''
      : ArrayBuffer.isView(init.body) ? new TextDecoder().decode(init.body)
        : jsdomUtils.implForWrapper(init.body) ? blobText(init.body) : String(init.body);
    // Like the browser: a keep-alive request over the limit never leaves the page.
    if (init.keepalive && Buffer.byteLength(bodyText, 'utf8') > KEEPALIVE_LIMIT_BYTES) return Promise.reject(new TypeError('Failed to fetch'));
    const request = { method, path: url.pathname, body: bodyText, headers: { ...(init.headers || {}) }, keepalive: !!init.keepalive, at: this.clock.now() };
    this.requests.push(request);
    const signal = init.signal;
    return new Promise((resolve, reject) => {
      if (signal && signal.aborted) { reject(abortError()); return; }
      const reply = this.answer(method, url.pathname, bodyText);
      const finish = () => {
        if (signal && signal.aborted) return;
        if (reply.network) reject(new TypeError('Failed to fetch'));
        else resolve(new FakeResponse(reply.status, reply.text));
      };
      if (signal) signal.addEventListener('abort', () => reject(abortError()));
      if (reply.delay) this.clock.setTimeout(finish, reply.delay); else queueMicrotask(finish);
    });
  }
}
function abortError() {
  const error = new Error('The operation was aborted.');
  error.name = 'AbortError';
  return error;
}

/* ----------------------------------------------------------------------------------- */
/* Page                                                                                */
/* ----------------------------------------------------------------------------------- */

function pageScripts() {
  return [...pageHtml.matchAll(/<script src="([^"?]+)(?:\?[^"]*)?"><\/script>/g)].map((m) => m[1]);
}

export async function openPage(options = {}) {
  const {
    stored = null,
    boot = 'stored',
    locked = false,
    pinEnabled = locked,
    now = DEFAULT_NOW,
    api = new FakeApi({ stored }),
    apiBase = API_ORIGIN,
    storage = {},
    browserLanguage = 'ru-RU',   // what "Как в Windows" resolves from; jsdom itself says en-US
    without = [],                // page scripts left out, e.g. ['static/personalization.js']
    settle = 0
  } = options;
  const clock = new FakeClock(now);
  api.clock = clock;
  const consoleMessages = [];
  const virtualConsole = new VirtualConsole();
  virtualConsole.on('jsdomError', (error) => consoleMessages.push(String(error && error.message)));
  virtualConsole.on('warn', (...args) => consoleMessages.push(args.join(' ')));
  virtualConsole.on('error', (...args) => consoleMessages.push(args.join(' ')));

  const dom = new JSDOM(pageHtml, { url: API_ORIGIN + '/', runScripts: 'outside-only', pretendToBeVisual: true, virtualConsole });
  const window = dom.window;
  const context = dom.getInternalVMContext();

  window.__qvClock = clock;
  vm.runInContext(`(() => {
    const RealDate = Date;
    class FakeDate extends RealDate {
      constructor(...args) { if (args.length === 0) super(__qvClock.now()); else super(...args); }
      static now() { return __qvClock.now(); }
    }
    globalThis.Date = FakeDate;
  })();`, context);
  window.setTimeout = (fn, ms, ...args) => clock.setTimeout(fn, ms, ...args);
  window.setInterval = (fn, ms, ...args) => clock.setInterval(fn, ms, ...args);
  window.clearTimeout = (id) => clock.clear(id);
  window.clearInterval = (id) => clock.clear(id);
  window.fetch = (input, init) => api.fetch(input, init);
  // Chromium has these; jsdom's window does not.
  window.TextEncoder = TextEncoder;
  window.TextDecoder = TextDecoder;
  // Like the browser: a beacon over the keep-alive limit is not queued, and says so.
  Object.defineProperty(window.navigator, 'sendBeacon', {
    configurable: true,
    value: (url, data) => {
      if (api.beaconRefused || byteSize(window, data) > KEEPALIVE_LIMIT_BYTES) return false;
      api.beacons.push({ url: String(url), data, at: clock.now() });
      return true;
    }
  });
  Object.defineProperty(window.navigator, 'language', { configurable: true, get: () => browserLanguage });
  Object.defineProperty(window.navigator, 'languages', { configurable: true, get: () => (browserLanguage ? [browserLanguage] : []) });
  const downloads = [];
  window.URL.createObjectURL = (blob) => { downloads.push({ blob }); return 'blob:' + API_ORIGIN + '/' + downloads.length; };
  window.URL.revokeObjectURL = () => {};
  window.HTMLAnchorElement.prototype.click = function () { downloads[downloads.length - 1].name = this.download; };
  const reloads = [];
  window.__qvReloads = reloads;
  for (const [key, value] of Object.entries(storage)) window.localStorage.setItem(key, value);

  // What the host's generated bridge script sets before the core runs.
  const bootDoc = boot === 'stored' ? (api.storedText === null ? null : JSON.parse(api.storedText)) : boot;
  window.__QUORVEL_BOOT_STATE = bootDoc;
  window.__QUORVEL_SECURITY_LOCKED = !!locked;
  window.__QUORVEL_PIN_ENABLED = !!pinEnabled;
  window.__QUORVEL_RUNTIME = { version: 'v1.0.4', productVersion: '1.0.4', appVersion: '1.0.4', productName: 'Quorvel', windowTitle: 'Quorvel — 1.0.4', baseURL: apiBase };
  window.__QUORVEL_API_TOKEN = 'test-token';
  window.__QUORVEL_API_BASE = apiBase;

  for (const src of pageScripts()) {
    if (src === 'bridge.js' || without.includes(src)) continue;
    const file = path.join(webRoot, src);
    const code = servedText(src);
    new vm.Script(code, { filename: file }).runInContext(context);
  }
  // The page's reload goes nowhere in jsdom; record it instead.
  try { vm.runInContext('window.reloadPage = function () { window.__qvReloads.push(Date.now()); };', context); } catch { /* not defined */ }

  const page = {
    dom, window, document: window.document, clock, api, consoleMessages,
    get state() { return window.state; },
    tick: (ms = 0) => clock.tick(ms),
    eval: (code) => vm.runInContext(code, context),
    $: (selector) => window.document.querySelector(selector),
    $$: (selector) => [...window.document.querySelectorAll(selector)],
    click(selector) {
      const el = typeof selector === 'string' ? window.document.querySelector(selector) : selector;
      if (!el) throw new Error('no element ' + selector);
      el.dispatchEvent(new window.MouseEvent('click', { bubbles: true, cancelable: true }));
    },
    type(selector, value) {
      const el = typeof selector === 'string' ? window.document.querySelector(selector) : selector;
      el.value = value;
      el.dispatchEvent(new window.Event('input', { bubbles: true }));
    },
    reloads,
    downloads,
    close() { clock.timers.clear(); window.close(); }
  };
  await clock.tick(settle);
  return page;
}

/* A small document in the stored shape, for tests that need a few tasks and ticks. */
export function smallDocument(overrides = {}) {
  return {
    version: 188,
    createdAt: '2024-06-01T08:00:00.000Z',
    updatedAt: '2024-06-14T18:00:00.000Z',
    savedAt: '2024-06-14T18:00:00.000Z',
    saveRevision: 1718388000000, revision: 1718388000000, __saveRev: 1718388000000,
    __qvRevision: 1718388000000, __qvUserRevision: 1718388000000, __qvActionRevision: 1718388000000,
    currentMonth: '2024-06',
    settings: { startDate: '2024-06-01', firstLaunchDate: '2024-06-01', groupOrder: ['Утро', 'Тело'], onboardingV140Done: true },
    checks: { '2024-06-14': { habit_a: true, habit_b: true }, '2024-06-15': { habit_a: true } },
    habits: [
      { id: 'habit_a', title: 'Зарядка', category: 'Утро', weight: 5, color: 'forest', startDate: '2024-06-01', createdAt: '2024-06-01T08:00:00.000Z', active: true },
      { id: 'habit_b', title: 'Чтение', category: 'Тело', weight: 2, color: 'sun', startDate: '2024-06-01', createdAt: '2024-06-01T08:00:00.000Z', active: true },
      { id: 'habit_c', title: 'Растяжка', category: 'Тело', weight: 1, color: 'default', startDate: '2024-06-01', createdAt: '2024-06-01T08:00:00.000Z', active: true }
    ],
    goals: [],
    money: [],
    extraTodos: {},
    notes: [],
    actionHistory: [],
    ...overrides
  };
}

/* Puts a document (the members a Month test cares about, over an empty tracker started on
   2024-06-01) into the page and shows the Month view of `month`, all groups. */
export function showMonthOf(page, doc, month = '2024-06') {
  const w = page.window;
  w.state = w.JSON.parse(JSON.stringify({
    settings: { startDate: '2024-06-01', groupOrder: [] }, checks: {}, habits: [], goals: [], money: [], extraTodos: {}, notes: [],
    disabledDays: [], disabledTaskDays: {}, enabledTaskDays: {}, currentMonth: month, ...doc
  }));
  w.normalizeState();
  w.state.currentMonth = month;
  w.categoryFilter = 'Все';
  w.view = 'month';
  w.render();
  return w;
}
