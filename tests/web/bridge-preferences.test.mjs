// The page half of the bridge (web/bridge.js) in jsdom: restoring the host's entries before the
// client runs, which keys are mirrored, coalescing, retries, the unsent journal across a reload,
// the leaving request and the locked page.
import { afterEach, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { JSDOM } from 'jsdom';
import { repoRoot } from './helpers/harness.mjs';
import { servedText } from './helpers/served.mjs';

const script = servedText('bridge.js');
const ORIGIN = 'http://127.0.0.1:38117';
const JOURNAL = 'quorvelUnsentPreferencesV1';
const opened = [];
afterEach(() => opened.splice(0).forEach((window) => window.close()));

// A page with the host's statements, optional earlier storage, and a fetch that answers `statuses`
// in turn (then 200). Returns { window, requests, events, languages }.
function load({ entries = {}, language = null, locked = false, local = {}, session = {}, statuses = [] } = {}) {
  const dom = new JSDOM('<!doctype html><body></body>', { url: ORIGIN + '/', runScripts: 'outside-only' });
  const { window } = dom;
  opened.push(window);
  for (const [key, value] of Object.entries(local)) window.localStorage.setItem(key, value);
  for (const [key, value] of Object.entries(session)) window.sessionStorage.setItem(key, value);
  const requests = [];
  const answers = [...statuses];
  window.fetch = (address, options = {}) => {
    requests.push({ address, body: JSON.parse(options.body), keepalive: options.keepalive === true });
    const status = answers.length ? answers.shift() : 200;
    return status === 0 ? Promise.reject(new TypeError('network')) : Promise.resolve({ status });
  };
  const events = [];
  window.addEventListener('quorvel-preferences-restored', (event) => events.push({ ...event.detail }));
  const languages = [];
  window.quorvelI18n = { getPreference: () => 'system', setLanguage: (value) => languages.push(value) };
  window.__QUORVEL_SECURITY_LOCKED = locked;
  window.__QUORVEL_API_TOKEN = 'token';
  window.__QUORVEL_PREFERENCES = locked ? null : entries;
  window.__QUORVEL_LANGUAGE = language;
  window.eval(script);
  return { window, requests, events, languages };
}

const storageOf = (window) => Object.fromEntries(Object.keys(window.localStorage).sort().map((key) => [key, window.localStorage.getItem(key)]));

test('the host entries replace the mirrored keys before any client script, and the language is handed on', () => {
  const { window, requests, events, languages } = load({
    entries: { quorvelPreferencesV129: '{"language":"en"}', quorvelHotkeysV127: '{}' },
    language: 'en',
    local: { quorvelLastViewV129: 'work', 'quorvel:lastState': '{}', theme: 'dark' },
  });
  assert.deepEqual(storageOf(window), {
    'quorvel:lastState': '{}', quorvelHotkeysV127: '{}', quorvelPreferencesV129: '{"language":"en"}', theme: 'dark',
  });
  assert.deepEqual(languages, ['en']);
  assert.deepEqual(events, [{ language: 'en', locked: false }]);
  assert.equal(requests.length, 0, 'restoring sends nothing');
});

test('changes of mirrored keys are coalesced into one request; other keys and unchanged values send nothing', async () => {
  const { window, requests } = load({ entries: { quorvelA: '1', quorvelB: '2' } });
  window.localStorage.setItem('quorvelA', '1');  // unchanged
  window.localStorage.setItem('quorvel:backups:1', '{}');
  window.localStorage.setItem('other', 'x');
  window.sessionStorage.setItem('quorvelC', 'x');
  window.localStorage.removeItem('quorvelMissing');
  await sleep(250);
  assert.equal(requests.length, 0);

  window.localStorage.setItem('quorvelA', 'first');
  window.localStorage.setItem('quorvelA', 'second');
  window.localStorage.removeItem('quorvelB');
  await sleep(250);
  assert.deepEqual(requests.map((r) => [r.address, r.body]), [
    ['/api/preferences', { clear: false, entries: { quorvelA: 'second', quorvelB: null } }],
  ]);
  assert.equal(window.sessionStorage.getItem(JOURNAL), null, 'nothing left unsent');

  window.localStorage.clear();
  await sleep(250);
  assert.deepEqual(requests[1].body, { clear: true, entries: {} });
});

test('a failed send is retried; a refusal for good is dropped; a locked host stops the retries', async () => {
  const failing = load({ statuses: [0, 500] });
  failing.window.localStorage.setItem('quorvelA', '1');
  await sleep(250);
  failing.window.localStorage.setItem('quorvelB', '2');
  await sleep(3500);
  assert.deepEqual(failing.requests.map((r) => r.body.entries), [{ quorvelA: '1' }, { quorvelA: '1', quorvelB: '2' }, { quorvelA: '1', quorvelB: '2' }]);
  assert.equal(failing.window.sessionStorage.getItem(JOURNAL), null);

  for (const status of [400, 423]) {
    const page = load({ statuses: [status] });
    page.window.localStorage.setItem('quorvelA', '1');
    await sleep(1500);
    assert.equal(page.requests.length, 1, `${status}: sent once`);
    const journal = JSON.parse(page.window.sessionStorage.getItem(JOURNAL));
    assert.deepEqual(journal ? journal.entries : null, status === 423 ? { quorvelA: '1' } : null);
  }
});

test('an unconfirmed change survives a reload: it goes on top of the host entries and out again', async () => {
  const journal = JSON.stringify({ clear: false, entries: { quorvelA: 'newer', quorvelB: null } });
  const { window, requests } = load({ entries: { quorvelA: 'older', quorvelB: 'gone', quorvelC: 'kept' }, session: { [JOURNAL]: journal } });
  assert.deepEqual(storageOf(window), { quorvelA: 'newer', quorvelC: 'kept' });
  await sleep(100);
  assert.deepEqual(requests.map((r) => r.body), [{ clear: false, entries: { quorvelA: 'newer', quorvelB: null } }]);
  assert.equal(window.sessionStorage.getItem(JOURNAL), null);
});

test('leaving the page sends what is unconfirmed once, with keep-alive', () => {
  const { window, requests } = load();
  window.localStorage.setItem('quorvelA', '1');
  window.dispatchEvent(new window.Event('beforeunload'));
  window.dispatchEvent(new window.Event('pagehide'));
  assert.deepEqual(requests.map((r) => [r.body, r.keepalive]), [[{ clear: false, entries: { quorvelA: '1' } }, true]]);
  assert.ok(window.sessionStorage.getItem(JOURNAL), 'kept in case the page is only reloading');
});

test('a locked page restores and mirrors nothing but still gets the language', async () => {
  const { window, requests, events, languages } = load({ locked: true, language: 'en', local: { quorvelA: 'local' } });
  assert.deepEqual(storageOf(window), { quorvelA: 'local' });
  window.localStorage.setItem('quorvelB', '1');
  window.dispatchEvent(new window.Event('pagehide'));
  await sleep(250);
  assert.equal(requests.length, 0);
  assert.deepEqual(languages, ['en']);
  assert.deepEqual(events, [{ language: 'en', locked: true }]);
});
