// The save worker (static/save-worker.js): the fingerprints and the checkpoint body it prepares
// are the bytes the page's own functions make; a tick saved through it stores the same bytes as
// one saved on the page's thread; a change made while a save is prepared is neither stamped with
// a stale fingerprint nor lost; a failing worker hands every save back to the page's thread.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { openPage, smallDocument, settle, repoRoot, blobText } from './helpers/harness.mjs';
import { buildDocument } from '../fixtures/generate.mjs';
import { servedText } from './helpers/served.mjs';

const workerSource = servedText('static/save-worker.js');

// The worker script in a context of its own, as a dedicated worker sees it; importScripts loads
// from the worker's own folder (web/static/), as the browser does from its address.
// `Blob`: the page's (jsdom's), so the fake host reads a body the worker made.
function workerScope(post, Blob = globalThis.Blob) {
  const context = vm.createContext({ TextEncoder, Blob, __post: post });
  context.importScripts = (...names) => {
    for (const name of names) {
      vm.runInContext(servedText('static/' + name), context, { filename: name });
    }
  };
  vm.runInContext('function WorkerGlobalScope() {} var self = new WorkerGlobalScope(); self.postMessage = function (data) { __post(data); };', context);
  vm.runInContext(workerSource, context, { filename: 'save-worker.js' });
  return context;
}

// A Worker for the jsdom page: the script runs in its own context, messages are copied and
// delivered on the page's clock, taking no time of it (so stamps match a save without worker). `mode`: 'answer', 'hold' (bodies wait for release()),
// 'error' (the worker fails on its first message) or 'silent' (it never answers).
function installWorker(page, mode = 'answer') {
  const control = { created: 0, urls: [], held: [], asked: 0, release() { const held = control.held.splice(0); held.forEach((run) => run()); } };
  page.window.Worker = class {
    constructor(url) {
      control.created++;
      control.urls.push(String(url));
      this.scope = workerScope((data) => page.clock.setTimeout(() => this.onmessage && this.onmessage({ data: messageCopy(data) }), 0), page.window.Blob);
    }
    postMessage(data) {
      control.asked++;
      if (mode === 'error') { page.clock.setTimeout(() => this.onerror && this.onerror({ message: 'boom', preventDefault() {} }), 1); return; }
      if (mode === 'silent') return;
      const copy = messageCopy(data);
      const run = () => this.scope.self.onmessage({ data: copy });
      if (mode === 'hold' && copy.stamp) control.held.push(run); else page.clock.setTimeout(run, 0);
    }
    terminate() { this.terminated = true; }
  };
  return control;
}

// A message as the port delivers it: copied, except a Blob, which is immutable and goes by reference.
function messageCopy(data) {
  const { blob, ...rest } = data;
  const copy = structuredClone(rest);
  if (blob !== undefined) copy.blob = blob;
  return copy;
}

const STAMP = { time: '2024-06-15T09:00:00.000Z', revision: 1718442000000 };

// Documents whose member order, stamp members and odd values the body has to keep.
function oddDocument() {
  const doc = JSON.parse('{"__proto__":{"x":1},"10":1,"2":[1,null]}');
  Object.assign(doc, {
    updatedAt: '2024-01-01T00:00:00.000Z', gone: undefined, fn() {}, when: new Date(Date.UTC(2024, 0, 2)),
    negativeZero: -0, big: 1e21, notANumber: NaN, text: 'ü "кавычки" \\ \u2028 \ud800 end',
    nested: { z: 1, createdAt: 'inner', a: [undefined, 2, { b: true, a: false }] },
    __qvSavedFingerprint: 'old', version: 5, savedAt: undefined
  });
  return doc;
}
const DOCUMENTS = [
  { name: 'stored shape, stamp members first', doc: () => smallDocument() },
  { name: 'no stamp members yet: they are appended', doc: () => { const d = smallDocument(); for (const k of Object.keys(d)) if (/revision|rev|At$/i.test(k) && k !== 'createdAt') delete d[k]; return d; } },
  { name: 'generated tracker', doc: () => buildDocument({ tasks: 8, days: 60, seed: 3, history: 12, today: '2024-06-15' }) },
  { name: 'odd values, number-like and __proto__ names', doc: oddDocument }
];

describe('the worker prepares the bytes the page would', () => {
  test('fingerprints and the stamped body for a table of documents', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    const w = page.window;
    let answer = null;
    const scope = workerScope((data) => { answer = data; }, w.Blob);
    for (const c of DOCUMENTS) {
      const doc = c.doc();
      const pieces = w.documentPieces(doc);
      const made = scope.prepareSave(w.saveWorkerMessage(1, pieces, STAMP));
      const fingerprint = w.contentFingerprint(doc);
      assert.equal(made.content, fingerprint, c.name + ': content fingerprint');
      assert.equal(made.domain, w.domainFingerprint(doc), c.name + ': domain fingerprint');
      const stamped = { ...doc };
      w.applyCheckpointStamp(stamped, STAMP.revision, STAMP.time, fingerprint);
      assert.equal(made.body, w.checkpointBody(stamped, fingerprint), c.name + ': body');
      assert.equal(made.body, JSON.stringify(stamped), c.name + ': body is the stamped document as JSON');
      // Without a stamp: the fingerprints alone (the members now known from the last message).
      const again = scope.prepareSave(w.saveWorkerMessage(2, pieces, null));
      assert.deepEqual([again.content, again.domain, again.body], [made.content, made.domain, undefined]);
      // Through the message port: the body's UTF-8 bytes come along as a Blob, and the worker
      // recognises them in the host's answer; the question for the domain alone gets just that.
      scope.self.onmessage({ data: w.saveWorkerMessage(3, pieces, STAMP) });
      assert.equal(answer.id, 3);
      assert.equal(blobText(answer.blob), made.body, c.name + ': bytes');
      assert.equal(answer.body, undefined, c.name + ': the page puts the text together itself');
      if (!answer.contentSame) assert.equal(answer.contentText, JSON.stringify(made.content), c.name + ': the fingerprint as JSON text');
      assert.equal(w.checkpointText(w.saveWorkerMessage(3, pieces, STAMP), w.STAMP_KEY_SET, made.content), made.body, c.name + ': as the page does');
      const envelope = (body) => new TextEncoder().encode('{"ok":true,"state":' + body + '}');
      for (const [label, bytes, same, verify = 3] of [
        ['our body', envelope(made.body), true],
        ['another body', envelope(made.body.replace(/.$/, ' }')), false],
        ['no envelope', new TextEncoder().encode(made.body), false],
        ['a body it does not know', envelope(made.body), false, 99]
      ]) {
        const sent = Buffer.from(bytes);
        scope.self.onmessage({ data: { id: 6, verify, answer: bytes } });
        assert.equal(answer.id, 6);
        assert.equal(answer.same, same, c.name + ': ' + label);
        // Not ours: the answer comes back for the page to read.
        if (!same) assert.deepEqual(Buffer.from(answer.answer), sent, c.name + ': ' + label + ', handed back');
      }
      // What crosses to the page: no body text, and a fingerprint sent last time is not sent again.
      scope.self.onmessage({ data: w.saveWorkerMessage(7, pieces, null) });
      assert.deepEqual({ ...answer }, { id: 7, domainSame: true }, c.name + ': the domain alone, unchanged');
      scope.self.onmessage({ data: w.saveWorkerMessage(8, pieces, STAMP) });
      assert.deepEqual(Object.keys(answer).sort(), ['blob', 'contentSame', 'domainSame', 'id'], c.name + ': the same document again');
    }
    // One day's tick changed, a day added, one with a name the domain leaves out: the parts
    // kept from the last message and the ones walked anew make the page's texts.
    const doc = DOCUMENTS[2].doc();
    const days = Object.keys(doc.checks);
    assert.ok(days.length >= 32, 'enough days to be put together part by part');
    for (const change of [
      (d) => { d.checks[days[5]] = { ...d.checks[days[5]], extra: true }; },
      (d) => { delete d.checks[days[6]]; d.checks['2024-06-16'] = { a: true }; },
      (d) => { d.checks[days[7]] = { createdAt: 'x', b: false }; d.checks.createdAt = { c: true }; }
    ]) {
      change(doc);
      const made = scope.prepareSave(w.saveWorkerMessage(5, w.documentPieces(doc), null));
      assert.deepEqual([made.content, made.domain], [w.contentFingerprint(doc), w.domainFingerprint(doc)]);
    }
    // An answer that never reached the page is not referred to later.
    let portFails = true;
    const flaky = workerScope((data) => { if (portFails) { portFails = false; throw new Error('port closed'); } answer = data; }, w.Blob);
    const pieces = w.documentPieces(smallDocument());
    flaky.self.onmessage({ data: w.saveWorkerMessage(20, pieces, STAMP) });
    assert.equal(answer.id, 20);
    assert.match(answer.error, /port closed/);
    flaky.self.onmessage({ data: w.saveWorkerMessage(21, pieces, STAMP) });
    assert.deepEqual([answer.id, typeof answer.domain, typeof answer.content, answer.domainSame, answer.contentSame], [21, 'string', 'string', undefined, undefined]);
    scope.self.onmessage({ data: { id: 4, keys: ['a'], texts: ['{broken'], stampKeys: { time: [], fingerprint: [], revision: [] } } });
    assert.equal(answer.id, 4);
    assert.match(answer.error, /JSON/);
    page.close();
  });

  test('a tick saved through the worker stores the same bytes and history as one saved on the page', async () => {
    const results = [];
    for (const withWorker of [false, true]) {
      const doc = buildDocument({ tasks: 8, days: 60, seed: 5, history: 12, today: '2024-06-15' });
      // A tracker in use has passed its first run; without the flag the start would save it.
      doc.settings.onboardingV140Done = true;
      const page = await openPage({ stored: doc, settle: 4000 });
      const control = withWorker ? installWorker(page) : null;
      let seed = 7;
      page.window.Math.random = () => { seed = (seed * 16807) % 2147483647; return seed / 2147483647; };
      const id = page.eval('activeHabitsOn(todayKey())[0].id');
      page.eval(`setCheck(todayKey(), ${JSON.stringify(id)}, !isDone(todayKey(), ${JSON.stringify(id)}))`);
      assert.equal(await settle(page, page.window.saveCriticalV499('task-check')), true);
      page.eval(`state.habits[1].title = 'Новое имя'`);
      assert.equal(await settle(page, page.window.saveCriticalV499('task-rename')), true);
      if (control) {
        assert.equal(control.created, 1);
        assert.deepEqual(control.urls, ['static/save-worker.js']);
        assert.ok(control.asked >= 4, 'the worker prepared the saves');
      }
      results.push({
        bodies: page.api.statePosts().map((r) => r.body),
        undo: [...page.window.historyV499.undoStack].map((u) => [u.title, JSON.stringify(u.snapshot)]),
        baseline: page.window.historyV499.fingerprint === page.window.domainFingerprint(page.state)
      });
      page.close();
    }
    assert.equal(results[1].bodies.length, results[0].bodies.length);
    results[1].bodies.forEach((body, i) => assert.ok(body === results[0].bodies[i], 'body ' + i + ' byte for byte'));
    assert.deepEqual(results[1].undo, results[0].undo);
    assert.deepEqual(results.map((r) => r.baseline), [true, true]);
    assert.match(JSON.parse(results[1].bodies[0]).actionHistory[0].title, /^(Выполнена|Снята) задача «Зарядка»/);
    assert.match(JSON.parse(results[1].bodies[1]).actionHistory[0].title, /^Переименована задача/);
  });
});

describe('a change while the worker prepares a save', () => {
  test('the body carries its own fingerprint, and the later change is saved after it', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 4000 });
    const control = installWorker(page, 'hold');
    const w = page.window;
    page.eval(`setCheck('2024-06-15', 'habit_b', true)`);
    const saving = w.saveCriticalV499('task-check');
    for (let i = 0; i < 200 && !control.held.length; i++) await page.tick(1);
    assert.equal(control.held.length, 1, 'the body is being prepared');
    // The user unticks another task meanwhile.
    page.eval(`setCheck('2024-06-15', 'habit_a', false)`);
    control.release();
    let saved = false;
    saving.then((ok) => { saved = ok; });
    for (let i = 0; i < 400 && !saved; i++) { control.release(); await page.tick(5); }
    assert.equal(saved, true);
    const posts = page.api.statePosts().map((r) => JSON.parse(r.body));
    const distinct = posts.filter((b, i) => i === 0 || b.saveRevision !== posts[i - 1].saveRevision);
    assert.ok(distinct.length >= 2, 'a second checkpoint writes the later change');
    for (const body of distinct) {
      assert.equal(body.__qvSavedFingerprint, w.contentFingerprint(body), 'fingerprint of its own content');
      assert.equal(body.__qvActionFingerprint, body.__qvSavedFingerprint);
    }
    assert.deepEqual(distinct[0].checks['2024-06-15'], { habit_a: true, habit_b: true }, 'the first body is the document as it was');
    assert.deepEqual(page.api.stored.checks['2024-06-15'], { habit_b: true }, 'the later change is stored');
    assert.equal(page.state.__qvSavedFingerprint, w.contentFingerprint(page.state));
    assert.equal(w.saveEngineV499.committedBody, JSON.stringify(page.api.stored));
    page.close();
  });
});

describe('the safety net for changes made without a save request', () => {
  test('a click that changed the document is found through the worker and saved; one that did not, is not', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 4000 });
    const control = installWorker(page);
    page.click('body');
    await page.tick(2000);
    assert.equal(page.api.statePosts().length, 0, 'nothing changed, nothing written');
    page.eval(`state.habits[1].title = 'Чтение книги'`);
    page.click('body');
    await page.tick(2000);
    assert.equal(page.api.stored.habits[1].title, 'Чтение книги');
    assert.match(page.state.actionHistory[0].title, /^Переименована задача/);
    assert.ok(control.asked >= 2);
    page.close();
  });
});

describe('a worker that fails', () => {
  for (const mode of ['error', 'silent']) {
    test(`${mode}: the save is made on the page's thread, and so are the later ones`, async () => {
      const page = await openPage({ stored: smallDocument(), settle: 4000 });
      const control = installWorker(page, mode);
      page.eval(`setCheck('2024-06-15', 'habit_b', true)`);
      assert.equal(await settle(page, page.window.saveCriticalV499('task-check'), 60000), true);
      assert.deepEqual(page.api.stored.checks['2024-06-15'], { habit_a: true, habit_b: true });
      assert.equal(page.api.stored.__qvSavedFingerprint, page.window.contentFingerprint(page.api.stored));
      assert.equal(page.state.actionHistory[0].title, 'Выполнена задача «Чтение»');
      const asked = control.asked;
      page.eval(`state.habits[0].title = 'Зарядка утром'`);
      assert.equal(await settle(page, page.window.saveCriticalV499('task-rename')), true);
      assert.equal(page.api.stored.habits[0].title, 'Зарядка утром');
      assert.equal(control.created, 1);
      assert.equal(control.asked, asked, 'no more work goes to the worker');
      page.close();
    });
  }
});
