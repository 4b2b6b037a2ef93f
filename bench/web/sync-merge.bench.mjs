// The sync merge engine (static/sync-merge.js) in Node.js, as the save worker runs it: one round
// of a device that saved and then read the other device's file — elements of its document, the
// stamp of its save against the previous confirmed document, and the merge of both — on two
// 3-year documents of 60 tasks (with weekly schedules, amounts and day notes) that went apart
// for a week. Also the size of what a device publishes, {document, meta}, against the compact
// document, with clocks as a device stamps them over time.
//
//   node bench/web/sync-merge.bench.mjs [--rounds N]
import vm from 'node:vm';
import { buildDocument } from '../../tests/fixtures/generate.mjs';
import { servedText } from '../../tests/web/helpers/served.mjs';
import { withSchedules } from './schedules-fixture.mjs';
import { summary, option, report } from './lib.mjs';

const ROUNDS = Number(option('--rounds', 15));
const TARGET_MS = 300;
const TARGET_RATIO = 1.5;
const DAY = 86400000;

// Run in this realm, as a worker runs it: a vm context's global lookups are far slower.
vm.runInThisContext(servedText('static/sync-merge.js'));
const S = globalThis.quorvelSyncMerge;
const copy = (v) => JSON.parse(JSON.stringify(v));

const base = withSchedules(buildDocument({ tasks: 60, days: 1095, seed: 11, history: 100 }));
const today = Object.keys(base.checks).sort().pop();
const days = Object.keys(base.checks).sort().slice(-7);
const now = Date.now();

// The shared start: device A stamped the whole document when sync was set up; B took it.
const meta0 = S.stamp(null, null, base, { deviceId: 'a'.repeat(32), now: now - 30 * DAY, userReason: true, today });

// A week apart: A ticks and renames, B unticks, switches a task off and adds money.
function edited(side) {
  const doc = copy(base);
  days.forEach((day, i) => {
    doc.habits.slice(0, 20).forEach((h, j) => {
      if ((i + j) % (side === 'a' ? 3 : 4) === 0) {
        if (side === 'a') doc.checks[day][h.id] = true; else delete doc.checks[day][h.id];
      }
    });
  });
  if (side === 'a') doc.habits[3].title = 'Чтение «Мир» 📚';
  else {
    doc.habits[3].disabledFrom = today;
    doc.money.push({ id: 'money_b_1', title: 'Ремонт', type: 'Расход', amount: 1234567.89, category: 'Дом', due: today, note: '', status: 'completed' });
  }
  return doc;
}
const docA = edited('a');
const docB = edited('b');
const metaB = S.stamp(meta0, base, docB, { deviceId: 'b'.repeat(32), now: now - DAY, userReason: true, today });
const fileB = { document: docB, meta: metaB };

const samples = { elements: [], stamp: [], merge: [], round: [], cpu: [] };
let merged = null;
for (let i = 0; i < ROUNDS + 2; i++) {
  const cpu = process.cpuUsage();
  const t0 = performance.now();
  S.elementsOf(docA);
  const t1 = performance.now();
  const metaA = S.stamp(meta0, base, docA, { deviceId: 'a'.repeat(32), now, userReason: true, today });
  const t2 = performance.now();
  merged = S.merge({ document: docA, meta: metaA }, [fileB], { today });
  const t3 = performance.now();
  const used = process.cpuUsage(cpu);
  if (i < 2) continue; // warm-up
  samples.cpu.push((used.user + used.system) / 1000);
  samples.elements.push(t1 - t0);
  samples.stamp.push(t2 - t1);
  samples.merge.push(t3 - t2);
  samples.round.push(t3 - t0);
}

// For scale on a busy machine: one JSON round trip of the same document in the same process.
const scale = [];
for (let i = 0; i < ROUNDS; i++) { const t = performance.now(); JSON.parse(JSON.stringify(docA)); scale.push(performance.now() - t); }
const elementCount = S.elementsOf(base).size;
console.log(`sync merge, 60 tasks × 3 years (${elementCount} elements), ${ROUNDS} rounds`);
report('elementsOf (own document)', summary(samples.elements));
report('stamp (previous confirmed → saved)', summary(samples.stamp));
report('merge (own + one peer)', summary(samples.merge));
report('whole round', summary(samples.round), { target: TARGET_MS });
// On a shared machine the wall time includes waiting for a core; the process's own time does not.
report('whole round, CPU time of this process', summary(samples.cpu), { target: TARGET_MS });
report('for scale: JSON.parse(JSON.stringify(doc))', summary(scale));
if (!merged.changed) throw new Error('the merge saw no change');

// Size of what is published. Three ways clocks may lie in a device's meta: the whole document
// stamped at once (a device that just joined), the merged round above, and three years of ticks
// stamped by their own saves (four saves a day, each with a share of the day's ticks, amounts and
// notes). The last is written in the meta's own form: stamping 4,000 saves one by one would take
// minutes, and only the clocks' layout matters for the size.
function sizeLine(name, doc, meta) {
  const compact = JSON.stringify(doc).length;
  const whole = JSON.stringify({ document: doc, meta }).length;
  const ratio = whole / compact;
  console.log(`${name.padEnd(42)} document ${(compact / 1024).toFixed(0).padStart(6)} KiB   with meta ${(whole / 1024).toFixed(0).padStart(6)} KiB   ` +
    `${ratio.toFixed(2)}× (target ${TARGET_RATIO}×: ${ratio <= TARGET_RATIO ? 'met' : 'MISSED'})`);
}
sizeLine('stamped at once', base, meta0);
sizeLine('after the merge round', merged.document, merged.meta);

function stampedBySaves(doc) {
  const keys = [...S.elementsOf(doc).keys()].sort();
  const dayIndex = new Map(Object.keys(doc.checks).sort().map((day, n) => [day, n]));
  const taskIndex = new Map(doc.habits.map((h, j) => [h.id, j]));
  const start = now - 1100 * DAY;
  const clocks = [[start, 0, 0]], index = new Map([['0', 0]]), runs = [];
  for (const key of keys) {
    const p = key.split('/');
    let name = '0', clock = null;
    if ((p[0] === 'check' || p[0] === 'taskValue') && dayIndex.has(p[1])) {
      const part = (taskIndex.get(p[2]) || 0) % 4;
      name = p[1] + '/' + part;
      clock = [start + dayIndex.get(p[1]) * DAY + part * 3600000, 0, 0];
    }
    if (!index.has(name)) { index.set(name, clocks.length); clocks.push(clock); }
    const ci = index.get(name);
    if (runs.length && runs[runs.length - 2] === ci) runs[runs.length - 1]++; else runs.push(ci, 1);
  }
  const meta = { format: 1, devices: ['a'.repeat(32)], clocks, runs, held: {}, gone: {}, seen: { ['a'.repeat(32)]: [now, 0] }, hlc: [now, 0] };
  const read = S.versionsOf(doc, meta).versions;
  if (read.get(keys[keys.length - 1]).c[0] === 0) throw new Error('the built meta does not fit the document');
  return meta;
}
sizeLine('ticks stamped by their own saves', base, stampedBySaves(base));

// The round as the sync worker (static/sync-worker.js) runs it, with the device's replica kept
// between rounds: the stamp of a confirmed save (its body read from text), the publish request
// built as text, the read answer with the other device's file read from text, the merge, and the
// merged document written as text for the page. The worker's own script is driven here message by
// message. Beside it, the page's thread: reading the host's answer (hostRequest parses it) and
// the merged document it shows.
{
  let answer = null;
  globalThis.self = globalThis;
  globalThis.importScripts = () => {};
  globalThis.postMessage = (data) => { answer = data; };
  vm.runInThisContext(servedText('static/sync-worker.js'));
  const send = (message) => { globalThis.onmessage({ data: message }); if (answer.error) throw new Error(answer.error); return answer; };
  const baseText = JSON.stringify(base);
  const readText = JSON.stringify({ ok: true, deviceId: 'a'.repeat(32), deviceIdChanged: false, peers: [{ deviceId: 'b'.repeat(32), name: 'Дом', sequence: 2, publishedAt: '', payload: { format: 1, document: docB, meta: metaB } }], failures: [] });
  const ownText = JSON.stringify({ ok: true, payload: { format: 1, document: base, meta: meta0 } });
  const work = { stamp: [], publish: [], merge: [], total: [], cpu: [], pageRead: [], pageShow: [] };
  let mergedText = '';
  for (let i = 0; i < ROUNDS + 2; i++) {
    send({ op: 'init', mode: 'start', deviceId: 'a'.repeat(32), docText: baseText, ownText, now: now - DAY, today });
    const bodyA = JSON.stringify(docA);
    const cpu = process.cpuUsage();
    const t0 = performance.now();
    send({ op: 'stamp', body: bodyA, userReason: true, now, today });
    const t1 = performance.now();
    const built = send({ op: 'publish', known: {}, backupDay: today });
    const t2 = performance.now();
    const merged = send({ op: 'merge', readText, known: {}, today, replace: false });
    const t3 = performance.now();
    const used = process.cpuUsage(cpu);
    if (!built.text || !merged.changed) throw new Error('the worker round did nothing');
    mergedText = merged.docText;
    const p0 = performance.now();
    JSON.parse(readText);
    const p1 = performance.now();
    JSON.parse(mergedText);
    const p2 = performance.now();
    if (i < 2) continue;
    work.stamp.push(t1 - t0);
    work.publish.push(t2 - t1);
    work.merge.push(t3 - t2);
    work.total.push(t3 - t0);
    work.cpu.push((used.user + used.system) / 1000);
    work.pageRead.push(p1 - p0);
    work.pageShow.push(p2 - p1);
  }
  console.log(`\nthe sync worker's round, replica kept (read answer ${(readText.length / 1048576).toFixed(1)} MiB)`);
  report('stamp of a confirmed save (body as text)', summary(work.stamp));
  report('publish request built as text', summary(work.publish));
  report('merge of the read answer (text in, text out)', summary(work.merge));
  report('worker: stamp + publish + merge', summary(work.total), { target: TARGET_MS });
  report('worker: the same, CPU time of this process', summary(work.cpu), { target: TARGET_MS });
  report('page: reading the host\'s read answer', summary(work.pageRead), { target: 50 });
  report('page: reading the merged document', summary(work.pageShow), { target: 50 });
}
