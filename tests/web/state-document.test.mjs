// State document: normalisation repairs, the save normalisation, date keys, ids and the
// import check, run on the real client core inside a jsdom page.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, smallDocument, plain } from './helpers/harness.mjs';


let page;
before(async () => { page = await openPage({ stored: smallDocument(), settle: 4000 }); });
after(() => page.close());

// Puts a document (copied into the page's realm) into `state` and runs the full normalisation.
function normalized(doc) {
  page.window.state = page.window.JSON.parse(JSON.stringify(doc));
  page.window.normalizeState();
  return plain(page.window.state);
}
function task(id, extra = {}) {
  return { id, title: 'Задача ' + id, category: 'Дом', weight: 2, color: 'default', startDate: '2024-06-01', createdAt: '2024-06-01T08:00:00.000Z', active: true, ...extra };
}

describe('full normalisation', () => {
  const cases = [
    {
      name: 'start date comes from the UTC date part of createdAt',
      raw: true,
      doc: { createdAt: '2024-03-05T22:10:00.000Z', settings: {} },
      check: (s) => { assert.equal(s.settings.startDate, '2024-03-05'); assert.equal(s.settings.firstLaunchDate, '2024-03-05'); }
    },
    {
      name: 'start date falls back to the page-load date',
      raw: true,
      doc: { createdAt: 'yesterday', settings: { startDate: '2024-02-30' } },
      check: (s) => assert.equal(s.settings.startDate, '2024-06-15')
    },
    {
      name: 'weights: title rule, rounding, clamping and sample floors',
      doc: { habits: [task('a', { weight: 0, title: 'Спорт утром' }), task('b', { weight: '3.5' }), task('c', { weight: 9 }), task('english', { weight: 2 }), task('d', { weight: null, title: 'Чтение книги' }), task('e', { weight: 'x', title: 'Уборка' })] },
      check: (s) => assert.deepEqual(s.habits.map((h) => h.weight), [4, 4, 5, 5, 2, 1])
    },
    {
      name: 'old sample tasks disappear with their ticks',
      doc: {
        habits: [task('a'), task('x1', { title: ' Душ ' }), task('wake_700'), task('x2', { title: 'Проснуться в 7' })],
        checks: { '2024-06-10': { a: true, x1: true }, '2024-06-11': { x1: true, wake_700: true } }
      },
      check: (s) => {
        assert.deepEqual(s.habits.map((h) => h.id), ['a']);
        assert.deepEqual(s.checks, { '2024-06-10': { a: true } });
      }
    },
    {
      name: 'an impossible month becomes the current month',
      doc: { currentMonth: '2023-13' },
      check: (s) => assert.equal(s.currentMonth, '2024-06')
    },
    {
      name: 'a month before the tracker start becomes the start month',
      doc: { currentMonth: '2020-01', settings: { startDate: '2024-03-05' } },
      check: (s) => assert.equal(s.currentMonth, '2024-03')
    },
    {
      name: 'ticks in the future, before the start, of unknown, inactive or extra-group tasks go',
      doc: {
        habits: [task('a'), task('off', { active: false }), task('extra', { category: ' ДОП ' })],
        checks: {
          '2024-06-16': { a: true },
          '2024-05-31': { a: true },
          '2024-06-12': { a: true, ghost: true, off: true, extra: true }
        }
      },
      check: (s) => assert.deepEqual(s.checks, { '2024-06-12': { a: true } })
    },
    {
      name: 'ticks before a task start stay only where the task-day is enabled',
      doc: {
        habits: [task('a', { startDate: '2024-06-10' })],
        checks: { '2024-06-05': { a: true }, '2024-06-06': { a: true }, '2024-06-11': { a: true } },
        enabledTaskDays: { '2024-06-06': ['a'] }
      },
      check: (s) => assert.deepEqual(Object.keys(s.checks), ['2024-06-06', '2024-06-11'])
    },
    {
      name: 'ticks of a switched-off task and on disabled days survive',
      doc: {
        habits: [task('a', { disabledFrom: '2024-06-10', disabledPeriods: [{ from: '2024-06-03', to: '2024-06-04' }] })],
        checks: { '2024-06-03': { a: true }, '2024-06-11': { a: true }, '2024-06-12': { a: true } },
        disabledDays: ['2024-06-12'],
        disabledTaskDays: { '2024-06-11': ['a'] }
      },
      check: (s) => assert.deepEqual(Object.keys(s.checks).sort(), ['2024-06-03', '2024-06-11', '2024-06-12'])
    },
    {
      name: 'disabled days given as an object keep the truthy keys',
      doc: { disabledDays: { '2024-05-01': true, '2024-05-02': false } },
      check: (s) => assert.deepEqual(s.disabledDays, ['2024-05-01'])
    },
    {
      name: 'disabled days are cut, checked, deduplicated and sorted',
      doc: { disabledDays: ['2024-06-03T10:00', '2024-06-01', '2024-06-03', '2024-02-30', 7] },
      check: (s) => assert.deepEqual(s.disabledDays, ['2024-06-01', '2024-06-03'])
    },
    {
      name: 'task-day lists lose ids of deleted tasks',
      doc: { habits: [task('a')], disabledTaskDays: { '2024-06-03': ['ghost', 'a', ' a '], '2024-06-04': { ghost: true } }, enabledTaskDays: { '2024-06-05': { a: true }, '2024-06-06': ['a'] } },
      check: (s) => {
        assert.deepEqual(s.disabledTaskDays, { '2024-06-03': ['a'] });
        assert.deepEqual(s.enabledTaskDays, { '2024-06-06': ['a'] });
      }
    },
    {
      name: 'task-day lists keep every id when the document has no task',
      doc: { habits: [], disabledTaskDays: { '2024-06-03': ['ghost', 'b'] } },
      check: (s) => assert.deepEqual(s.disabledTaskDays, { '2024-06-03': ['b', 'ghost'] })
    },
    {
      name: 'extra todos: malformed day keys and blank titles vanish, records are rebuilt',
      doc: {
        extraTodos: {
          '2024-5-1': [{ title: 'a' }],
          '2024-06-02': [{ title: '   ' }],
          '2024-06-03': [{ id: 7, title: ' Позвонить ', done: 1, weight: '2.5', color: 'Gray', extra: 'dropped' }],
          '2024-06-04': 'not a list'
        }
      },
      check: (s) => {
        assert.deepEqual(Object.keys(s.extraTodos), ['2024-06-03']);
        const item = s.extraTodos['2024-06-03'][0];
        assert.deepEqual({ ...item, createdAt: undefined }, { id: '7', title: 'Позвонить', done: true, weight: 3, color: 'stone', createdAt: undefined });
        assert.ok(item.createdAt);
      }
    },
    {
      name: 'repeated goal ids and step ids get new ones',
      doc: {
        goals: [
          { id: 'g', title: 'Первая', milestones: [{ id: 's', title: 'A' }, { id: 's', title: '' }] },
          { id: 'g', title: 'Вторая' }
        ]
      },
      check: (s) => {
        assert.equal(s.goals[0].id, 'g');
        assert.notEqual(s.goals[1].id, 'g');
        assert.match(s.goals[1].id, /^goal_1_/);
        assert.equal(s.goals[0].milestones[0].id, 's');
        assert.match(s.goals[0].milestones[1].id, /^ms_1_/);
        assert.equal(s.goals[0].milestones[1].title, 'Этап 2');
      }
    },
    {
      name: 'goal kind, target and unit defaults',
      doc: { goals: [{ id: 'a', milestones: [{ title: 'x' }, { title: 'y' }] }, { id: 'b' }, { id: 'c', kind: 'Amount', progress: -3 }, { id: 'd', kind: 'streak', target: 0, progress: 140.6 }] },
      check: (s) => {
        assert.deepEqual(s.goals.map((g) => [g.kind, g.target, g.unit, g.progress]), [
          ['milestones', 2, 'этапов', 0], ['progress', 100, '%', 0], ['counter', 100, 'ед.', 0], ['streak', 30, 'дней', 100]
        ]);
        assert.equal(s.goals[1].title, 'Без названия');
        assert.equal(s.goals[1].start, '2024-06-15');
        assert.equal(s.goals[1].deadline, '');
      }
    },
    {
      name: 'goals keep unknown members; a goal colour falls back to its linked task',
      doc: { habits: [task('a', { color: 'lagoon' })], goals: [{ id: 'g', linkedHabit: 'a', custom: { x: 1 } }] },
      check: (s) => { assert.equal(s.goals[0].color, 'lagoon'); assert.deepEqual(s.goals[0].custom, { x: 1 }); }
    },
    {
      name: 'money items are rebuilt from their known fields',
      doc: { money: [{ id: 'm', title: ' Кофе ', type: 'Расход', amount: '-250', status: 'planned', junk: true }, { amount: 'abc', type: 'расход' }] },
      check: (s) => {
        assert.deepEqual(s.money[0], { id: 'm', title: 'Кофе', type: 'Расход', amount: 250, category: 'Проекты', due: '', note: '', status: 'planned' });
        assert.equal(s.money[1].type, 'Доход');
        assert.equal(s.money[1].amount, 0);
        assert.match(s.money[1].id, /^money_1_/);
      }
    },
    {
      name: 'a home layout with every block hidden shows the tasks again',
      doc: { settings: { homeLayout: { order: ['extras', 'bogus', 'extras'], hidden: ['progress', 'tasks', 'focus', 'extras'], compact: 'yes', sizes: { tasks: 2 } } } },
      check: (s) => assert.deepEqual(s.settings.homeLayout, { order: ['extras', 'progress', 'tasks', 'focus'], hidden: ['progress', 'focus', 'extras'], compact: false, sizes: { tasks: 2 } })
    },
    {
      name: 'notes pass through unchanged',
      doc: { notes: [1, 'два', { x: [null, true] }, null] },
      check: (s) => assert.deepEqual(s.notes, [1, 'два', { x: [null, true] }, null])
    },
    {
      name: 'removed members are deleted; version is set',
      doc: { dayList: [1], dayLists: {}, version: 3, settings: { dayList: 1, dayListSettings: {} } },
      check: (s) => {
        assert.equal('dayList' in s, false);
        assert.equal('dayLists' in s, false);
        assert.equal('dayList' in s.settings, false);
        assert.equal('dayListSettings' in s.settings, false);
        assert.equal(s.version, 188);
      }
    },
    {
      name: 'switch-off periods merge overlapping and adjacent stretches and drop broken ones',
      doc: {
        habits: [task('a', {
          disabledPeriods: [],
          disabledHistory: [{ from: '2024-05-10', to: '2024-05-12' }, { from: '2024-05-01', to: '2024-05-03' }, { from: '2024-05-04', to: '2024-05-05' }, { from: '2024-05-11', to: '2024-05-20' }, { from: '2024-05-09', to: '2024-05-01' }, { from: 'x', to: '2024-05-01' }],
          offPeriods: [{ from: '2024-01-01', to: '2024-01-02' }],
          disabledFrom: 'someday'
        })]
      },
      check: (s) => {
        assert.deepEqual(s.habits[0].disabledPeriods, [{ from: '2024-05-01', to: '2024-05-05' }, { from: '2024-05-10', to: '2024-05-20' }]);
        assert.equal('disabledHistory' in s.habits[0], false);
        assert.equal('offPeriods' in s.habits[0], false);
        assert.equal(s.habits[0].disabledFrom, '');
      }
    },
    {
      name: 'task fields are trimmed and defaulted; legacy start from createdAt',
      doc: {
        settings: { startDate: '2024-01-01' },
        habits: [{ title: '  ', category: ' ', color: 'purple', startDate: 'bad', createdAt: '2024-02-03T05:00:00.000Z', active: 0 }, { id: 5, title: 12, color: 'Gray', createdAt: '2030-01-01T00:00:00.000Z' }]
      },
      check: (s) => {
        const [a, b] = s.habits;
        assert.deepEqual([a.id, a.title, a.category, a.color, a.startDate, a.active], ['habit_0', 'Без названия', 'Другое', 'default', '2024-02-03', true]);
        assert.deepEqual([b.id, b.title, b.color, b.startDate], ['5', '12', 'stone', '2024-01-01']);
        assert.deepEqual(s.settings.groupOrder, ['Другое']);
      }
    },
    {
      name: 'group order: stored order first, then task groups; blanks and the extra group dropped',
      doc: { settings: { groupOrder: ['Тело', ' ', 'доп', 'Тело', null] }, habits: [task('a', { category: 'Утро' }), task('b', { category: 'Тело' }), task('c', { category: 'Доп' })] },
      check: (s) => assert.deepEqual(s.settings.groupOrder, ['Тело', 'Утро'])
    }
  ];
  for (const c of cases) {
    const doc = c.raw ? c.doc : { ...c.doc, settings: { startDate: '2024-06-01', ...(c.doc.settings || {}) } };
    test(c.name, () => c.check(normalized(doc)));
  }

  test('a truthy container of the wrong type makes normalisation throw (the document is not opened)', () => {
    page.window.state = page.window.JSON.parse('{"habits":{"a":1}}');
    assert.throws(() => page.window.normalizeState());
  });
});

describe('save normalisation', () => {
  test('prepareStateForSave runs the switch repairs and the core repairs', () => {
    page.window.state = page.window.JSON.parse(JSON.stringify({
      settings: { startDate: '2024-06-01', dayList: 1 },
      habits: [{ title: 'A', disabledHistory: [{ from: '2024-06-02', to: '2024-06-03' }] }],
      checks: { '2024-06-20': { x: true } },
      disabledDays: { '2024-06-02': 1 }
    }));
    page.window.prepareStateForSave();
    const s = plain(page.window.state);
    assert.match(s.habits[0].id, /^habit_0_/);
    assert.deepEqual(s.habits[0].disabledPeriods, [{ from: '2024-06-02', to: '2024-06-03' }]);
    assert.deepEqual(s.disabledDays, ['2024-06-02']);
    assert.deepEqual(s.checks, {});
    assert.equal(s.version, 188);
    assert.equal('dayList' in s.settings, false);
    assert.deepEqual(s.goals, []);
    assert.deepEqual(s.money, []);
  });
});

describe('dates and ids', () => {
  test('day and month keys', () => {
    const w = page.window;
    const table = [
      ['2024-02-29', true], ['2023-02-29', false], ['2024-04-31', false], ['0000-01-01', false], ['0001-01-01', true],
      ['2024-6-01', false], ['2024-13-01', false], [20240601, false], ['2024-06-01T00:00', false]
    ];
    for (const [text, ok] of table) assert.equal(w.validDate(text), ok, String(text));
    assert.equal(w.validMonth('2024-12'), true);
    assert.equal(w.validMonth('2024-00'), false);
    assert.equal(w.datePart('2024-03-05T22:10:00.000Z'), '2024-03-05');
    assert.equal(w.datePart('2024-02-30T00:00'), '');
    assert.equal(w.daysInMonth(1900, 2), 28);
    assert.equal(w.daysInMonth(2000, 2), 29);
  });
  test('today, the future, day offsets and the last days', () => {
    const w = page.window;
    w.state = w.JSON.parse(JSON.stringify({ settings: { startDate: '2024-06-12' } }));
    assert.equal(w.todayKey(), '2024-06-15');
    assert.equal(w.isFuture('2024-06-15'), false);
    assert.equal(w.isFuture('2024-06-16'), true);
    assert.equal(w.isToday(2024, 6, 15), true);
    assert.equal(w.daysLeft('2024-06-20'), 5);
    assert.equal(w.daysLeft('2024-06-10'), -5);
    assert.deepEqual(plain(w.lastNDays(7)), ['2024-06-12', '2024-06-13', '2024-06-14', '2024-06-15']);
    assert.deepEqual(plain(w.monthDates(2024, 6)).slice(0, 2), ['2024-06-12', '2024-06-13']);
    assert.equal(w.formatDateShort('2024-06-05'), '05.06.2024');
    assert.equal(w.cap('среда'), 'Среда');
  });
  test('uniqueId has the prefix, the time in base 36 and a random tail', () => {
    const id = page.window.uniqueId('habit');
    const [prefix, time, tail] = id.split('_');
    assert.equal(prefix, 'habit');
    assert.equal(parseInt(time, 36), page.clock.now());
    assert.match(tail, /^[0-9a-z]{1,6}$/);
  });
  test('the default document', () => {
    const d = plain(page.window.defaultClientState());
    assert.equal(d.version, 188);
    assert.equal(d.currentMonth, '2024-06');
    assert.deepEqual(d.settings, { startDate: '2024-06-15', firstLaunchDate: '2024-06-15', groupOrder: [] });
    for (const k of ['habits', 'goals', 'money', 'notes']) assert.deepEqual(d[k], []);
    for (const k of ['checks', 'extraTodos']) assert.deepEqual(d[k], {});
  });
});

describe('import check and file helpers', () => {
  test('validateImportedState refuses non-objects and resets wrong containers', () => {
    const w = page.window;
    for (const bad of [null, [], 'text', 5]) assert.throws(() => w.validateImportedState(bad), /Файл не похож на данные Quorvel/);
    const fixed = plain(w.validateImportedState(w.JSON.parse('{"habits":{},"goals":"x","money":[1],"checks":[],"extraTodos":null,"settings":{"a":1},"notes":[2]}')));
    assert.deepEqual(fixed, { habits: [], goals: [], money: [1], checks: {}, extraTodos: {}, settings: { a: 1 }, notes: [2] });
  });
  test('backup names, times and sizes', () => {
    const w = page.window;
    assert.equal(w.backupFileName('quorvel-data'), 'quorvel-data-v487-2024-06-15_12-00-04.json');
    assert.equal(w.backupFileName(), 'quorvel-backup-v487-2024-06-15_12-00-04.json');
    assert.equal(w.backupReadableTime(''), 'без даты');
    assert.equal(w.backupReadableTime('not a date'), 'not a date');
    assert.equal(w.backupReadableTime('2024-06-15T09:05:00.000Z'), '15.06.2024, 12:05');
    const sizes = [[0, '0 Б'], [1023, '1023 Б'], [1024, '1 КБ'], [1535, '1 КБ'], [1536, '2 КБ'], [1048576, '1.0 МБ'], [5 * 1048576 + 100000, '5.1 МБ']];
    for (const [n, label] of sizes) assert.equal(w.backupSizeLabel(n), label);
  });
  test('escaping covers every special character, attributes also the backtick', () => {
    const w = page.window;
    assert.equal(w.escapeHtml(`<a href="x">'&'</a>`), '&lt;a href=&quot;x&quot;&gt;&#039;&amp;&#039;&lt;/a&gt;');
    assert.equal(w.escapeHtml(null), '');
    assert.equal(w.escapeHtml(0), '0');
    assert.equal(w.escapeAttr('`x`'), '&#096;x&#096;');
  });
  test('colour rule and labels', () => {
    const w = page.window;
    const table = [['Gray', 'stone'], ['purple', 'default'], [undefined, 'default'], ['MOSS', 'forest'], ['moх', 'forest'], ['mох', 'forest'], ['red', 'rose'], ['indigo', 'indigo']];
    for (const [value, key] of table) assert.equal(w.normalizeTaskColor(value), key, String(value));
    assert.equal(w.taskColorHex('gold'), '#e6b93e');
    assert.equal(w.taskColorLabel('nope'), 'Стандарт');
    assert.deepEqual([0, 1, 2, 3, 4, 5, 7, 'x'].map(w.weightLabel), ['бытовое', 'бытовое', 'обычное', 'важное', 'ключевое', 'главное', 'главное', 'бытовое']);
    assert.equal(w.catIcon('Утро'), '🌅');
    assert.equal(w.catIcon(''), '✨');
    assert.equal(w.catIcon('Спорт'), w.catIcon('Спорт'));
  });
});

describe('content fingerprint', () => {
  // Reference: JSON.stringify over a copy whose object members are sorted, meta members dropped.
  function reference(value, skip) {
    const sortDeep = (v) => {
      if (Array.isArray(v)) return v.map((x) => (x === undefined || typeof x === 'function' ? null : sortDeep(x)));
      if (v && typeof v === 'object') {
        const out = {};
        for (const k of Object.keys(v).sort()) if (!skip.includes(k)) out[k] = sortDeep(v[k]);
        return out;
      }
      return v;
    };
    return JSON.stringify(sortDeep(value));
  }
  const META = ['version', 'updatedAt', 'savedAt', 'modifiedAt', '__qvSavedAt', '__qvSavedFingerprint', 'saveRevision', 'revision', '__saveRev', '__qvRevision', '__qvUserRevision', '__qvActionRevision', '__qvActionSavedAt', '__qvActionFingerprint'];

  test('matches a key-sorted JSON text without the meta members, at every depth', () => {
    const w = page.window;
    const doc = {
      z: 1, a: [3, { y: 'ё"\\\n', b: null, version: 7 }, [], {}], 'ключ': { 'ü': true, ' ': false, '__proto__x': 1 },
      n: [-0, 1e21, 0.1, NaN, Infinity], u: undefined, version: 188, saveRevision: 5, nested: { updatedAt: 'x', keep: 'y' },
      checks: { '2024-06-02': { b: true, a: true }, '2024-06-01': { c: true } }
    };
    const inPage = w.eval('(' + JSON.stringify(doc).replace('"u":null,', '') + ')');
    inPage.u = undefined;
    inPage.n[3] = NaN; inPage.n[4] = Infinity;
    assert.equal(w.contentFingerprint(inPage), reference(doc, META));
  });
  test('ignores member order and save meta, sees every content change', () => {
    const w = page.window;
    const a = w.JSON.parse('{"b":{"y":1,"x":[1,2]},"a":true,"saveRevision":1,"savedAt":"x"}');
    const b = w.JSON.parse('{"a":true,"b":{"x":[1,2],"y":1},"saveRevision":2,"__qvSavedFingerprint":"zzz"}');
    const c = w.JSON.parse('{"a":true,"b":{"x":[2,1],"y":1}}');
    assert.equal(w.contentFingerprint(a), w.contentFingerprint(b));
    assert.notEqual(w.contentFingerprint(a), w.contentFingerprint(c));
  });
  test('a generated heavy document survives normalisation without losing ticks', async () => {
    const { buildDocument } = await import('../fixtures/generate.mjs');
    const doc = buildDocument({ tasks: 30, days: 400, today: '2024-06-15', seed: 5 });
    const ticks = (d) => Object.values(d.checks).reduce((n, day) => n + Object.keys(day).length, 0);
    const after = normalized(doc);
    assert.equal(ticks(after), ticks(doc));
    assert.equal(after.habits.length, 30);
    assert.deepEqual(after.disabledDays, doc.disabledDays);
  });
});

describe('checkpoint body', () => {
  test('is exactly the compact JSON text of the document', async () => {
    const { buildDocument } = await import('../fixtures/generate.mjs');
    const w = page.window;
    w.state = w.JSON.parse(JSON.stringify(buildDocument({ tasks: 8, days: 40, today: '2024-06-15', seed: 2 })));
    w.state.odd = w.eval('({ skipped: undefined, f: function () {}, list: [undefined, 1], "\\u2028": "x" })');
    const fp = w.contentFingerprint(w.state);
    const checkpoint = w.stampCheckpoint(fp);
    assert.equal(checkpoint.body, w.JSON.stringify(w.state));
    assert.equal(JSON.parse(checkpoint.body).__qvActionFingerprint, fp);
  });
});
