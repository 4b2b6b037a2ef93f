// The sync merge engine (static/sync-merge.js), loaded as the page and the save worker get it:
// three replicas editing every kind of element, merging each other's files in random orders and
// repetitions, must end equal without losing the newest version of anything; and the stamping
// rules that decide what is a deletion.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import vm from 'node:vm';
import fc from 'fast-check';
import { servedText } from './helpers/served.mjs';

const context = vm.createContext({});
vm.runInContext(servedText('static/sync-merge.js'), context);
const S = context.quorvelSyncMerge;

const TODAY = '2026-12-18';
const DAY = 86400000;
const T0 = Date.UTC(2026, 11, 18, 9, 0);
// Also brings values out of the engine's context, whose objects have their own prototypes.
const copy = (v) => JSON.parse(JSON.stringify(v));
// Elements as one comparable text (keys sorted), and the tracker start, which has no clock.
const elementText = (doc) => JSON.stringify([...S.elementsOf(doc)].sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0)));
const sameData = (a, b) => elementText(a) === elementText(b) && a.settings.startDate === b.settings.startDate;

function baseDocument() {
  return {
    version: 188, createdAt: '2026-09-01T06:00:00.000Z', updatedAt: '2026-12-17T18:00:00.000Z', savedAt: '2026-12-17T18:00:00.000Z',
    currentMonth: '2026-12', saveRevision: 5, revision: 5, __saveRev: 5, __qvRevision: 5, __qvUserRevision: 5, __qvActionRevision: 5,
    actionHistory: [{ id: 'act-1', at: '2026-12-17T18:00:00.000Z', title: 'Выполнена задача «Мир»', reason: 'task-check', undoable: true }],
    settings: {
      startDate: '2026-09-01', firstLaunchDate: '2026-09-01', groupOrder: ['Утро', 'Дом'], securityPinV130: 'старый-пин',
      homeLayout: { order: ['progress', 'tasks', 'focus', 'extras'], hidden: [], compact: false, sizes: {} },
      finance: {
        tab: 'overview', period: 'month', budgets: { 'Еда': 45000.5 }, budgetOrder: ['Еда'], budgetCarry: { 'Еда': true },
        goal: { title: 'Отпуск 🏖', target: 1500000, current: 1234567.89 },
        recurring: [{ id: 'rec_1', title: 'Аренда', type: 'Расход', amount: 65000, category: 'Дом', note: '', every: 'month', day: 5, from: '2026-09-05', until: '', skip: [] }]
      }
    },
    habits: [
      { id: 'habit_mir', title: 'Мир', category: 'Утро', weight: 3, color: 'forest', startDate: '2026-09-01', createdAt: '2026-09-01T06:00:00.000Z', active: true, disabledFrom: '', disabledPeriods: [] },
      { id: 'habit_voda', title: 'Вода 💧', category: 'Дом', weight: 2, color: 'foam', startDate: '2026-09-01', createdAt: '2026-09-01T06:00:00.000Z', active: true, disabledFrom: '', disabledPeriods: [],
        target: { amount: 8, unit: 'стаканов', mode: 'atLeast' }, schedule: { kind: 'weekdays', days: [1, 3, 5] } }
    ],
    goals: [{ id: 'goal_1', title: 'Английский B2', color: 'rose', kind: 'milestones', start: '2026-09-01', deadline: '', target: 2, unit: 'этапов', linkedHabit: '', progress: 0,
      milestones: [{ id: 'ms_1', title: 'Грамматика', done: true }, { id: 'ms_2', title: 'Разговор', done: false }] }],
    checks: { '2026-12-16': { habit_mir: true }, '2026-12-17': { habit_mir: true, habit_voda: true } },
    values: { '2026-12-16': { habit_voda: 6.5 } },
    taskNotes: { '2026-12-17': { habit_voda: 'Жара, пил больше 🌞' } },
    extraTodos: { '2026-12-17': [{ id: 'extra_1', title: 'Позвонить маме', done: false, weight: 1, color: 'default', createdAt: '2026-12-17T08:00:00.000Z' }] },
    money: [{ id: 'money_1', title: 'Зарплата', type: 'Доход', amount: 1234567.89, category: 'Работа', due: '2026-12-10', note: '', status: 'completed' },
      { id: 'money_rec_1_2026-12-05', title: 'Аренда', type: 'Расход', amount: 65000, category: 'Дом', due: '2026-12-05', note: '', status: 'planned', recurringId: 'rec_1' }],
    notes: [{ id: 'note_1', text: 'Мысли' }, 'старая заметка без id'],
    disabledDays: ['2026-11-07'],
    disabledTaskDays: { '2026-11-08': ['habit_mir'] },
    enabledTaskDays: {}
  };
}

// One device: it edits its document, stamps at each "confirmed save", and merges files it reads.
function device(id, doc, meta, skew = 0) {
  return { id, doc, meta, now: T0 + skew, log: [] };
}
function save(dev, edit, { userReason = true, today = TODAY } = {}) {
  const before = S.versionsOf(dev.doc, dev.meta).versions;
  const next = copy(dev.doc);
  edit(next);
  dev.now += 1000;
  dev.meta = S.stamp(dev.meta, dev.doc, next, { deviceId: dev.id, now: dev.now, userReason, today });
  dev.doc = next;
  // Every version this save wrote, for the oracle of the property test.
  S.versionsOf(dev.doc, dev.meta).versions.forEach((v, k) => {
    const old = before.get(k);
    if (!old || old.t !== v.t || S.compare(old.c, v.c) !== 0) dev.log.push({ key: k, t: v.t, c: [...v.c] });
  });
}
function receiveFrom(dev, files, today = TODAY) {
  const result = S.merge({ document: dev.doc, meta: dev.meta }, files, { today });
  dev.doc = result.document;
  dev.meta = result.meta;
  return result;
}
const fileOf = (dev) => ({ document: copy(dev.doc), meta: copy(dev.meta) });

/* ---- random edits of every element kind ---- */

const TASK_IDS = ['habit_mir', 'habit_voda', 'habit_son'];
const TITLES = ['Мир', 'Сон до 23:00', 'Бег 🏃', 'Чтение «Война и мир»', 'Вода 💧', 'Ключ'];
const DAYS = ['2026-12-14', '2026-12-15', '2026-12-16', '2026-12-17', '2026-12-18'];
const taskOf = (doc, id) => doc.habits.find((h) => h.id === id);

const editArb = fc.oneof(
  fc.record({ op: fc.constant('title'), task: fc.constantFrom(...TASK_IDS), title: fc.constantFrom(...TITLES) }),
  fc.record({ op: fc.constant('switchOff'), task: fc.constantFrom(...TASK_IDS), day: fc.constantFrom('', ...DAYS) }),
  fc.record({ op: fc.constant('weight'), task: fc.constantFrom(...TASK_IDS), weight: fc.integer({ min: 1, max: 5 }) }),
  fc.record({ op: fc.constant('schedule'), task: fc.constantFrom(...TASK_IDS), times: fc.integer({ min: 1, max: 6 }) }),
  fc.record({ op: fc.constant('deleteTask'), task: fc.constantFrom(...TASK_IDS) }),
  fc.record({ op: fc.constant('createTask'), task: fc.constantFrom(...TASK_IDS), title: fc.constantFrom(...TITLES), group: fc.constantFrom('Утро', 'Дом', 'Тело') }),
  fc.record({ op: fc.constant('tick'), task: fc.constantFrom(...TASK_IDS), day: fc.constantFrom(...DAYS), on: fc.boolean() }),
  fc.record({ op: fc.constant('value'), task: fc.constantFrom(...TASK_IDS), day: fc.constantFrom(...DAYS), value: fc.constantFrom(null, 0, 2.5, 8, 1234567.89) }),
  fc.record({ op: fc.constant('note'), task: fc.constantFrom(...TASK_IDS), day: fc.constantFrom(...DAYS), text: fc.constantFrom(null, 'Устал 😴', 'Мир', 'Долгая прогулка') }),
  fc.record({ op: fc.constant('extra'), day: fc.constantFrom(...DAYS), id: fc.constantFrom('extra_1', 'extra_2'), title: fc.constantFrom(null, 'Купить хлеб', 'Мир 🕊') }),
  fc.record({ op: fc.constant('money'), id: fc.constantFrom('money_1', 'money_2'), amount: fc.constantFrom(null, 1234567.89, 350.5, 9999999.99) }),
  fc.record({ op: fc.constant('series'), id: fc.constantFrom('rec_1', 'rec_2'), amount: fc.constantFrom(null, 65000, 70000.25) }),
  fc.record({ op: fc.constant('budget'), name: fc.constantFrom('Еда', 'Кафе ☕', 'Дом'), limit: fc.constantFrom(null, 45000.5, 1000000.01), carry: fc.boolean() }),
  fc.record({ op: fc.constant('dayOff'), day: fc.constantFrom(...DAYS) }),
  fc.record({ op: fc.constant('taskDayOff'), task: fc.constantFrom(...TASK_IDS), day: fc.constantFrom(...DAYS) }),
  fc.record({ op: fc.constant('order'), seed: fc.integer({ min: 0, max: 5 }) }),
  fc.record({ op: fc.constant('goal'), title: fc.constantFrom(null, 'Английский C1', 'Марафон 🏅'), step: fc.constantFrom('ms_1', 'ms_2', 'ms_3'), done: fc.boolean() }),
  fc.record({ op: fc.constant('setting'), compact: fc.boolean(), first: fc.constantFrom('2026-09-01', '2026-10-01') }),
  fc.record({ op: fc.constant('noteItem'), id: fc.constantFrom('note_1', 'note_2'), text: fc.constantFrom(null, 'Мысли', 'План 🗺') })
);

function applyEdit(doc, e) {
  const task = e.task && taskOf(doc, e.task);
  const dayMap = (name, day) => ((doc[name] ||= {})[day] ||= {});
  const dropEmpty = (name, day) => { if (doc[name] && doc[name][day] && !Object.keys(doc[name][day]).length) delete doc[name][day]; };
  switch (e.op) {
    case 'title': if (task) task.title = e.title; break;
    case 'switchOff': if (task) task.disabledFrom = e.day; break;
    case 'weight': if (task) task.weight = e.weight; break;
    case 'schedule': if (task) task.schedule = { kind: 'perWeek', times: e.times }; break;
    case 'deleteTask': doc.habits = doc.habits.filter((h) => h.id !== e.task); break;
    case 'createTask':
      if (!task) doc.habits.push({ id: e.task, title: e.title, category: e.group, weight: 2, color: 'sun', startDate: '2026-09-01', createdAt: '2026-12-01T07:00:00.000Z', active: true, disabledFrom: '', disabledPeriods: [] });
      break;
    case 'tick':
      if (e.on && task) dayMap('checks', e.day)[e.task] = true; else if (doc.checks[e.day]) delete doc.checks[e.day][e.task];
      dropEmpty('checks', e.day);
      break;
    case 'value': case 'note': {
      const name = e.op === 'value' ? 'values' : 'taskNotes';
      const v = e.op === 'value' ? e.value : e.text;
      if (v !== null && task) dayMap(name, e.day)[e.task] = v; else if (doc[name] && doc[name][e.day]) delete doc[name][e.day][e.task];
      dropEmpty(name, e.day);
      break;
    }
    case 'extra': {
      const list = (doc.extraTodos[e.day] || []).filter((x) => x.id !== e.id);
      if (e.title) list.push({ id: e.id, title: e.title, done: false, weight: 1, color: 'default', createdAt: '2026-12-17T10:00:00.000Z' });
      if (list.length) doc.extraTodos[e.day] = list; else delete doc.extraTodos[e.day];
      break;
    }
    case 'money':
      doc.money = doc.money.filter((m) => m.id !== e.id);
      if (e.amount !== null) doc.money.push({ id: e.id, title: 'Ремонт', type: 'Расход', amount: e.amount, category: 'Дом', due: '2026-12-12', note: 'по карте', status: 'completed' });
      break;
    case 'series': {
      const f = doc.settings.finance;
      f.recurring = (f.recurring || []).filter((s) => s.id !== e.id);
      if (e.amount !== null) f.recurring.push({ id: e.id, title: 'Спортзал', type: 'Расход', amount: e.amount, category: 'Тело', note: '', every: 'month', day: 1, from: '2026-10-01', until: '', skip: [] });
      break;
    }
    case 'budget': {
      const f = doc.settings.finance;
      if (e.limit === null) {
        delete f.budgets[e.name];
        if (f.budgetCarry) delete f.budgetCarry[e.name];
        f.budgetOrder = (f.budgetOrder || []).filter((n) => n !== e.name);
      } else {
        f.budgets[e.name] = e.limit;
        if (e.carry) (f.budgetCarry ||= {})[e.name] = true; else if (f.budgetCarry) delete f.budgetCarry[e.name];
        if (!(f.budgetOrder ||= []).includes(e.name)) f.budgetOrder.push(e.name);
      }
      if (f.budgetCarry && !Object.keys(f.budgetCarry).length) delete f.budgetCarry;
      break;
    }
    case 'dayOff':
      doc.disabledDays = doc.disabledDays.includes(e.day) ? doc.disabledDays.filter((d) => d !== e.day) : [...doc.disabledDays, e.day].sort();
      break;
    case 'taskDayOff': {
      const list = doc.disabledTaskDays[e.day] || [];
      const next = list.includes(e.task) ? list.filter((id) => id !== e.task) : task ? [...list, e.task].sort() : list;
      if (next.length) doc.disabledTaskDays[e.day] = next; else delete doc.disabledTaskDays[e.day];
      break;
    }
    case 'order': {
      const rotate = (list) => { const n = list.length ? e.seed % list.length : 0; return list.slice(n).concat(list.slice(0, n)); };
      doc.habits = rotate(doc.habits);
      doc.settings.groupOrder = rotate(doc.settings.groupOrder);
      break;
    }
    case 'goal': {
      if (e.title === null) { doc.goals = []; break; }
      let goal = doc.goals.find((g) => g.id === 'goal_1');
      if (!goal) doc.goals.push(goal = { id: 'goal_1', title: e.title, color: 'rose', kind: 'milestones', start: '2026-09-01', deadline: '', target: 1, unit: 'этапов', linkedHabit: '', progress: 0, milestones: [] });
      goal.title = e.title;
      const step = goal.milestones.find((s) => s.id === e.step);
      if (step) step.done = e.done; else goal.milestones.push({ id: e.step, title: 'Этап «' + e.step + '»', done: e.done });
      break;
    }
    case 'setting':
      doc.settings.homeLayout.compact = e.compact;
      doc.settings.firstLaunchDate = e.first;
      break;
    case 'noteItem':
      doc.notes = doc.notes.filter((n) => !(n && n.id === e.id));
      if (e.text !== null) doc.notes.unshift({ id: e.id, text: e.text });
      break;
  }
}

// A step of a run: a device edits and saves, or reads a file another device published at some
// point (an old one, or the same one again).
const stepArb = fc.oneof(
  { weight: 3, arbitrary: fc.record({ kind: fc.constant('edit'), dev: fc.integer({ min: 0, max: 2 }), edit: editArb }) },
  { weight: 2, arbitrary: fc.record({ kind: fc.constant('read'), dev: fc.integer({ min: 0, max: 2 }), from: fc.integer({ min: 0, max: 2 }), age: fc.nat(4) }) }
);

function run(steps) {
  const start = baseDocument();
  const first = S.stamp(null, null, start, { deviceId: 'dev-a', now: T0 - DAY, userReason: true, today: TODAY });
  // Device c's clock runs a day behind the others.
  const devices = [device('dev-a', copy(start), copy(first)), device('dev-b', copy(start), copy(first)), device('dev-c', copy(start), copy(first), -DAY)];
  const published = devices.map((d) => [fileOf(d)]);
  for (const step of steps) {
    const dev = devices[step.dev];
    if (step.kind === 'edit') {
      save(dev, (doc) => applyEdit(doc, step.edit));
      published[step.dev].push(fileOf(dev));
    } else if (step.from !== step.dev) {
      const files = published[step.from];
      receiveFrom(dev, [files[Math.max(0, files.length - 1 - step.age)]]);
    }
  }
  return devices;
}

describe('merge of three replicas', () => {
  test('any edits in any delivery order converge, and the newest version of every element is what remains', () => {
    fc.assert(fc.property(fc.array(stepArb, { minLength: 1, maxLength: 40 }), (steps) => {
      const devices = run(steps);
      const files = devices.map(fileOf);
      const results = devices.map((dev, i) => receiveFrom(dev, files.filter((_, j) => j !== i)));
      for (const d of devices.slice(1)) {
        assert.ok(sameData(d.doc, devices[0].doc), 'replicas hold the same data');
        assert.equal(JSON.stringify(d.meta), JSON.stringify(devices[0].meta), 'and the same clocks');
      }
      // Each device keeps its own history, PIN record and open finance tab.
      for (const d of devices) {
        assert.equal(d.doc.actionHistory[0].title, 'Выполнена задача «Мир»');
        assert.equal(d.doc.settings.securityPinV130, 'старый-пин');
        assert.equal(d.doc.saveRevision, 5);
      }
      // The oracle: per element, the version with the newest clock that any device wrote.
      const newest = new Map();
      const base = S.versionsOf(baseDocument(), S.stamp(null, null, baseDocument(), { deviceId: 'dev-a', now: T0 - DAY, userReason: true, today: TODAY })).versions;
      base.forEach((v, k) => newest.set(k, { t: v.t, c: v.c }));
      for (const d of devices) for (const w of d.log) {
        const had = newest.get(w.key);
        if (!had || S.compare(w.c, had.c) > 0) newest.set(w.key, w);
      }
      const final = S.versionsOf(devices[0].doc, devices[0].meta).versions;
      newest.forEach((w, k) => {
        const got = final.get(k);
        // An order names what is shown: the newest order's ids that still exist, in its order,
        // then what it did not name.
        if (/^(habitOrder|goalOrder|goal\/.*\/msOrder)$/.test(k) && w.t !== null && got && got.t !== null) {
          const shown = JSON.parse(got.t);
          const kept = JSON.parse(w.t).filter((id) => shown.includes(id));
          assert.deepEqual(shown.slice(0, kept.length), kept, `${k} keeps the newest order`);
          return;
        }
        assert.ok(got, `${k} is known`);
        assert.equal(got.t, w.t, `${k}: the newest version ${w.t === null ? '(a deletion)' : w.t} remains`);
      });
      assert.ok(results.every((r) => Array.isArray(r.conflicts)));
    }), { numRuns: 150 });
  });

  test('merge is commutative, associative and idempotent on replicas that diverged', () => {
    fc.assert(fc.property(fc.array(stepArb, { minLength: 1, maxLength: 30 }), (steps) => {
      const [a, b, c] = run(steps).map(fileOf);
      const m = (x, y) => { const r = S.merge(x, [y], { today: TODAY }); return { document: r.document, meta: r.meta }; };
      const ab = m(a, b), ba = m(b, a);
      assert.ok(sameData(ab.document, ba.document));
      assert.equal(JSON.stringify(ab.meta), JSON.stringify(ba.meta));
      assert.ok(sameData(m(ab, c).document, m(a, m(b, c)).document));
      const again = S.merge(ab, [ab, b], { today: TODAY });
      assert.equal(again.changed, false, 'merging what it holds changes nothing');
      assert.ok(sameData(again.document, ab.document));
      assert.deepEqual(copy(again.conflicts), []);
    }), { numRuns: 120 });
  });

  test('the merged meta describes the merged document exactly', () => {
    fc.assert(fc.property(fc.array(stepArb, { minLength: 1, maxLength: 25 }), (steps) => {
      const [a, b, c] = run(steps).map(fileOf);
      const r = S.merge(a, [b, c], { today: TODAY });
      const runs = r.meta.runs;
      let counted = 0;
      for (let i = 1; i < runs.length; i += 2) counted += runs[i];
      const keys = [...S.elementsOf(r.document).keys()];
      assert.equal(counted, keys.length, 'one clock for every element shown');
      assert.deepEqual(keys, [...keys].sort(), 'elements come in key order, which the clocks follow');
      // Nothing is stamped 0 once every device has stamped its start.
      assert.ok(!runs.some((ci, i) => i % 2 === 0 && ci < 0));
    }), { numRuns: 100 });
  });
});

describe('stamping and the rules of a version', () => {
  const fresh = () => {
    const a = device('dev-a', baseDocument(), null);
    a.meta = S.stamp(null, null, a.doc, { deviceId: 'dev-a', now: T0, userReason: true, today: TODAY });
    const b = device('dev-b', copy(a.doc), copy(a.meta));
    return [a, b];
  };

  test('a rename on one computer and a switch-off of the same task on the other both survive', () => {
    const [a, b] = fresh();
    save(a, (doc) => { taskOf(doc, 'habit_mir').title = 'Мир и покой'; });
    save(b, (doc) => { taskOf(doc, 'habit_mir').disabledFrom = '2026-12-18'; });
    const toB = receiveFrom(b, [fileOf(a)]);
    receiveFrom(a, [fileOf(b)]);
    for (const doc of [a.doc, b.doc]) {
      assert.equal(taskOf(doc, 'habit_mir').title, 'Мир и покой');
      assert.equal(taskOf(doc, 'habit_mir').disabledFrom, '2026-12-18');
    }
    assert.equal(toB.changed, true);
    assert.deepEqual(copy(toB.conflicts), [], 'different fields are no conflict');
  });

  test('which removals leave a tombstone', () => {
    const cases = [
      { name: 'untick by the user', userReason: true, edit: (d) => { delete d.checks['2026-12-17'].habit_mir; }, key: 'check/2026-12-17/habit_mir', tomb: true },
      { name: 'the same removal in a save without a user reason', userReason: false, edit: (d) => { delete d.checks['2026-12-17'].habit_mir; }, key: 'check/2026-12-17/habit_mir', tomb: false },
      { name: 'a tick dropped as lying in the future (this clock is behind)', userReason: true, today: '2026-12-16', edit: (d) => { delete d.checks['2026-12-17']; }, key: 'check/2026-12-17/habit_mir', tomb: false },
      { name: 'an amount dropped as before a later start', userReason: true, edit: (d) => { d.settings.startDate = '2026-12-17'; delete d.values['2026-12-16']; }, key: 'taskValue/2026-12-16/habit_voda/value', tomb: false },
      { name: 'a deleted task', userReason: true, edit: (d) => { d.habits = d.habits.filter((h) => h.id !== 'habit_voda'); }, key: 'habit/habit_voda', tomb: true },
      { name: 'a deleted budget «Еда»', userReason: true, edit: (d) => { delete d.settings.finance.budgets['Еда']; }, key: 'budget/Еда', tomb: true },
      { name: 'a removed day note', userReason: true, edit: (d) => { delete d.taskNotes; }, key: 'taskValue/2026-12-17/habit_voda/note', tomb: true }
    ];
    for (const c of cases) {
      const [a] = fresh();
      save(a, c.edit, { userReason: c.userReason, today: c.today || TODAY });
      const v = S.versionsOf(a.doc, a.meta).versions.get(c.key);
      assert.equal(!!v && v.t === null, c.tomb, c.name);
      if (!c.tomb) assert.equal(v, undefined, `${c.name}: forgotten, so the peer's version comes back`);
    }
  });

  test('a tick this device dropped as future comes back from the peer once its day has come', () => {
    const [a, b] = fresh();
    save(a, (doc) => { doc.checks['2026-12-18'] = { habit_mir: true }; });
    // b's calendar still says the 17th: normalisation drops the tick; no tombstone is made.
    receiveFrom(b, [fileOf(a)], '2026-12-17');
    assert.equal(b.doc.checks['2026-12-18'], undefined, 'held, not shown, while its day lies ahead');
    save(b, (doc) => { taskOf(doc, 'habit_mir').weight = 4; }, { today: '2026-12-17' });
    receiveFrom(b, [fileOf(a)], '2026-12-18');
    assert.deepEqual(copy(b.doc.checks['2026-12-18']), { habit_mir: true });
    receiveFrom(a, [fileOf(b)]);
    assert.deepEqual(copy(a.doc.checks['2026-12-18']), { habit_mir: true }, 'and the other device keeps it');
  });

  test('a clock a day behind still orders its edits after what it has seen', () => {
    const [a, b] = fresh();
    b.now = T0 - DAY;
    save(a, (doc) => { taskOf(doc, 'habit_mir').title = 'Мир (A)'; });
    receiveFrom(b, [fileOf(a)]);
    save(b, (doc) => { taskOf(doc, 'habit_mir').title = 'Мир (B, позже)'; });
    const clockB = S.versionsOf(b.doc, b.meta).versions.get('habit/habit_mir/title').c;
    const clockA = S.versionsOf(a.doc, a.meta).versions.get('habit/habit_mir/title').c;
    assert.ok(S.compare(clockB, clockA) > 0);
    const r = receiveFrom(a, [fileOf(b)]);
    assert.equal(taskOf(a.doc, 'habit_mir').title, 'Мир (B, позже)');
    assert.deepEqual(copy(r.conflicts), [], 'b had seen a\'s rename: an update, not a conflict');
  });

  test('a deletion wins over an older concurrent edit and loses to a newer one; the loser is listed', () => {
    for (const deleteLater of [true, false]) {
      const [a, b] = fresh();
      const del = () => save(a, (doc) => { doc.habits = doc.habits.filter((h) => h.id !== 'habit_voda'); });
      const edit = () => save(b, (doc) => { taskOf(doc, 'habit_voda').title = 'Вода 2 л'; });
      if (deleteLater) { b.now = T0 - 5000; edit(); del(); } else { del(); b.now = a.now + 5000; edit(); }
      const r = receiveFrom(a, [fileOf(b)]);
      const task = taskOf(a.doc, 'habit_voda');
      if (deleteLater) {
        assert.equal(task, undefined, 'the newer deletion wins');
        assert.ok(r.conflicts.some((c) => c.key === 'habit/habit_voda' && !c.deleted), 'the edited task is listed for the backup');
      } else {
        assert.equal(task.title, 'Вода 2 л', 'the newer edit brings the task back');
        assert.equal(task.weight, 2, 'with its other fields');
        assert.ok(r.conflicts.some((c) => c.key === 'habit/habit_voda' && c.deleted), 'the deletion is listed');
      }
      receiveFrom(b, [fileOf(a)]);
      assert.ok(sameData(a.doc, b.doc));
    }
  });

  test('a fresh default document never wins, whatever its values', () => {
    const [a] = fresh();
    const blank = {
      version: 188, createdAt: '2026-12-18T08:00:00.000Z', updatedAt: '2026-12-18T08:00:00.000Z', currentMonth: '2026-12',
      settings: { startDate: '2026-12-18', firstLaunchDate: '2026-12-18', groupOrder: [] }, checks: {}, habits: [], goals: [], money: [], extraTodos: {}, notes: []
    };
    const joined = S.merge({ document: blank, meta: null }, [fileOf(a)], { today: TODAY });
    assert.equal(elementText(joined.document), elementText(a.doc), 'the device with data keeps all of it');
    assert.equal(joined.document.settings.startDate, '2026-09-01', 'the earliest start of all');
    assert.equal(joined.document.currentMonth, '2026-12');
    const other = S.merge(fileOf(a), [{ document: blank, meta: null }], { today: TODAY });
    assert.equal(other.changed, false);
  });

  test('bad input: a peer\'s unusable meta counts as never stamped, unsafe names are skipped, no document is refused', () => {
    const [a] = fresh();
    save(a, (doc) => { taskOf(doc, 'habit_mir').title = 'Мир 🕊'; });
    const stale = { document: baseDocument(), meta: { format: 1, devices: ['x'], clocks: [[9e15, 0, 0]], runs: [0, 3], held: 'нет', gone: [] } };
    const r = S.merge(fileOf(a), [stale], { today: TODAY });
    assert.equal(taskOf(r.document, 'habit_mir').title, 'Мир 🕊', 'clocks that do not fit the document never win');
    const hostile = JSON.parse('{"habits":[{"id":"__proto__","title":"x"},{"id":"habit_ok","title":"Ок","__proto__":{"polluted":1},"constructor":5}],' +
      '"checks":{"__proto__":{"habit_ok":true}},"settings":{"startDate":"2026-09-01","finance":{"budgets":{"__proto__":1,"Еда":10}}}}');
    const keys = [...S.elementsOf(hostile).keys()];
    assert.ok(!keys.some((k) => /__proto__|constructor/.test(k)), keys.join(' '));
    const hostileMeta = { format: 1, devices: ['x'], clocks: [[T0 + DAY, 0, 0]], runs: [], held: { 'check/2026-12-17/__proto__': [0, '{"polluted":1}'], 'setting/__proto__': [0, '{"polluted":1}'] }, gone: {}, seen: {}, hlc: [T0, 0] };
    const built = S.merge(fileOf(a), [{ document: hostile, meta: null }, { document: { settings: {} }, meta: hostileMeta }], { today: TODAY }).document;
    assert.equal(({}).polluted, undefined);
    assert.equal(Object.getPrototypeOf(built.settings.finance.budgets), vm.runInContext('Object.prototype', context));
    assert.equal(vm.runInContext('({}).polluted', context), undefined);
    assert.throws(() => S.merge(null, []), /merge needs a document/);
  });

  test('ids, days and names with "/" and "%" split back to themselves', () => {
    const doc = baseDocument();
    doc.settings.finance.budgets = { 'Еда/кафе 50%': 1234567.89 };
    doc.habits[0].id = 'habit/1%2F';
    doc.checks = { '2026-12-17': { 'habit/1%2F': true } };
    const back = S.documentFrom(S.elementsOf(doc), doc);
    assert.deepEqual(copy(back.settings.finance.budgets), { 'Еда/кафе 50%': 1234567.89 });
    assert.equal(back.habits.find((h) => h.title === 'Мир').id, 'habit/1%2F');
    assert.deepEqual(copy(back.checks['2026-12-17']), { 'habit/1%2F': true });
    assert.equal(elementText(back), elementText(doc));
  });
});
