// Restores that must lose nothing without naming it: ticks made after a copy, an older document
// whose ticks predate its tasks' creation, the whole document of a pre-wipe copy with its
// preferences, hostile and oversized imports, and the shared dialog left usable afterwards.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, smallDocument, plain } from './helpers/harness.mjs';
import { SavesApi } from './helpers/saves-api.mjs';

async function openSaves(api, options = {}) {
  const page = await openPage({ api, settle: 4000, ...options });
  page.eval("qvSettingsTabV497 = 'saves'; view = 'tasks'; render();");
  await page.tick(300);
  return page;
}
const toast = (page) => page.$('#toast').textContent;
const modalOpen = (page) => page.$('#modal').hasAttribute('open');
async function submitModal(page, ms = 3000) {
  page.$('#modalForm').dispatchEvent(new page.window.Event('submit', { cancelable: true }));
  await page.tick(ms);
}
function openRow(page, id) {
  const row = page.$$('.save-point-v150').find((r) => r.dataset.saveId === id);
  page.click(row.querySelector('.save-preview-open-v150'));
}
async function importText(page, text, name = 'data.json') {
  const file = new page.window.File([text], name, { type: 'application/json' });
  const done = page.window.quorvelSavesV150.importFile(file);
  await page.tick(100);
  return done;
}
function setBox(page, selector, checked) {
  const box = page.$(selector);
  box.checked = checked;
  box.dispatchEvent(new page.window.Event('change'));
}
const tiles = (page) => page.$$('.saves-v150-tile').map((t) => t.textContent);
const task = (id, title, extra = {}) => ({ id, title, category: 'Утро', weight: 2, color: 'default', startDate: '2024-06-01', createdAt: '2024-06-01T08:00:00.000Z', active: true, ...extra });

// Tasks «Бег» and «Книга»; «Бег» ticked on 13 and 14 June, the copy «C1» taken then; afterwards
// «Бег» unticked on the 14th and «Книга» ticked today (15 June).
function afterTheCopy() {
  return smallDocument({
    habits: [task('habit_run', 'Бег'), task('habit_book', 'Книга')],
    checks: { '2024-06-13': { habit_run: true }, '2024-06-15': { habit_book: true } }
  });
}
function copyC1() {
  return { ...afterTheCopy(), checks: { '2024-06-13': { habit_run: true }, '2024-06-14': { habit_run: true } } };
}

describe('a restore names what it removes', () => {
  test('the preview counts additions and removals apart and lists the tick that goes', async () => {
    const api = new SavesApi({ stored: afterTheCopy() });
    const entry = api.addBackup(copyC1(), { name: 'C1', createdAt: '2024-06-14T21:30:00+03:00' });
    const page = await openSaves(api);
    try {
      openRow(page, entry.id);
      await page.tick(200);
      // Net, this was "2 отметки (+0)": one tick comes back, one goes.
      assert.deepEqual(tiles(page).slice(0, 2), ['2 задачи(+0 / −0)', '2 отметки(+1 / −1)']);
      assert.match(page.$('.saves-v150-when').textContent, /^Копия от 14\.06\.2024, \d\d:30$/);
      const lost = page.$$('.saves-v150-lost');
      assert.equal(lost.length, 1);
      assert.equal(lost[0].querySelector('b').textContent, 'Исчезнут отметки:');
      assert.deepEqual(lost[0].querySelectorAll('li').length, 1);
      assert.equal(lost[0].querySelector('li').textContent, '15.06.2024 — Книга');
      assert.equal(lost[0].querySelector('li [translate="no"]').textContent, 'Книга');
      assert.equal(page.$('#restoreKeepLaterV150').checked, false, 'keeping later ticks is a choice, off by default');
    } finally { page.close(); }
  });

  test('amounts and notes a restore drops are listed apart, the user\'s text untranslated', async () => {
    const now = { ...afterTheCopy(), values: { '2024-06-13': { habit_run: 5.5 }, '2024-06-15': { habit_book: 1234567.89 } },
      taskNotes: { '2024-06-13': { habit_run: 'Бег по парку 🌳 <b>' } } };
    const api = new SavesApi({ stored: now });
    const entry = api.addBackup({ ...copyC1(), values: { '2024-06-13': { habit_run: 5.5 } } }, { name: 'C1' });
    const page = await openSaves(api);
    try {
      openRow(page, entry.id);
      await page.tick(200);
      const lost = Object.fromEntries(page.$$('.saves-v150-lost').map((l) => [l.querySelector('b').textContent, [...l.querySelectorAll('li')].map((li) => li.textContent)]));
      assert.deepEqual(lost['Исчезнут количества:'], ['15.06.2024 — Книга: 1234567,89']);
      assert.deepEqual(lost['Исчезнут заметки:'], ['13.06.2024 — Бег: Бег по парку 🌳 <b>']);
      const note = page.$$('.saves-v150-lost').at(-1).querySelectorAll('li [translate="no"]');
      assert.deepEqual([...note].map((n) => n.textContent), ['Бег', 'Бег по парку 🌳 <b>']);
    } finally { page.close(); }
  });

  test('"keep ticks made after this copy" merges them in; the copy before the restore is pinned and named', async () => {
    const api = new SavesApi({ stored: afterTheCopy() });
    const entry = api.addBackup(copyC1(), { name: 'C1' });
    const page = await openSaves(api);
    try {
      openRow(page, entry.id);
      await page.tick(200);
      setBox(page, '#restoreKeepLaterV150', true);
      assert.deepEqual(tiles(page).slice(0, 2), ['2 задачи(+0 / −0)', '3 отметки(+1 / −0)']);
      assert.equal(page.$$('.saves-v150-lost').length, 0);
      await submitModal(page);
      assert.equal(toast(page), 'Выбранные данные восстановлены. Прежняя версия — в закреплённой копии «До восстановления».');
      assert.deepEqual(plain(page.window.state.checks), { '2024-06-13': { habit_run: true }, '2024-06-14': { habit_run: true }, '2024-06-15': { habit_book: true } });
      const before = api.backups.find((b) => b.reason === 'pre-restore');
      assert.ok(before && before.pinned, 'the pre-restore copy is pinned and marked');
      assert.deepEqual(JSON.parse(before.body).checks['2024-06-15'], { habit_book: true });
      // The shared dialog's OK is not left disabled for the next dialog.
      assert.equal(modalOpen(page), false);
      page.eval('setupPin()');
      assert.equal(page.$('#modalSubmit').disabled, false);
    } finally { page.close(); }
  });

  test('the list of what disappears stops at 20 and counts the rest', async () => {
    const now = afterTheCopy();
    now.checks = {};
    for (let day = 1; day <= 12; day++) now.checks[`2024-06-${String(day).padStart(2, '0')}`] = { habit_run: true, habit_book: true };
    const api = new SavesApi({ stored: now });
    const entry = api.addBackup({ ...afterTheCopy(), checks: {} });
    const page = await openSaves(api);
    try {
      openRow(page, entry.id);
      await page.tick(200);
      const lost = page.$('.saves-v150-lost');
      assert.equal(lost.querySelectorAll('li').length, 20);
      assert.equal(lost.querySelector('li').textContent, '01.06.2024 — Бег');
      assert.equal(lost.querySelector('small').textContent, '…и ещё 4');
    } finally { page.close(); }
  });
});

describe('an older-format backup', () => {
  // Version 120: tasks without a start, created on 10 June; 22 of their ticks are older than that.
  function version120() {
    const habits = [0, 1, 2, 3, 4].map((n) => ({ id: `old_${n}`, title: `Привычка ${n}`, category: 'Старое', createdAt: '2024-06-10T09:00:00.000Z' }));
    const checks = {};
    let count = 0;
    for (let day = 1; day <= 14 && count < 145; day++) {
      const key = `2024-06-${String(day).padStart(2, '0')}`;
      checks[key] = {};
      for (const h of habits) if (count < 145 && (day >= 10 || count < 22)) { checks[key][h.id] = true; count++; }
    }
    return { version: 120, createdAt: '2024-05-20T08:00:00.000Z', settings: { startDate: '2024-05-20' }, habits, checks, goals: [], money: [] };
  }
  const countTicks = (doc) => Object.values(doc.checks).reduce((n, d) => n + Object.keys(d).length, 0);

  test('every tick is restored: the preview and the document agree, starts move back, the first-run guide stays done', async () => {
    const backup = version120();
    const total = countTicks(backup);
    const early = Object.entries(backup.checks).filter(([day]) => day < '2024-06-10').reduce((n, [, d]) => n + Object.keys(d).length, 0);
    assert.ok(early >= 20, 'the fixture has ticks before the tasks were created');
    const current = smallDocument({ settings: { startDate: '2024-06-01', onboardingV140Done: true } });
    const api = new SavesApi({ stored: current });
    const entry = api.addBackup(backup);
    const page = await openSaves(api);
    try {
      openRow(page, entry.id);
      await page.tick(200);
      assert.equal(tiles(page)[1].split('(')[0], `${total} отметок`);
      await submitModal(page);
      await submitModal(page);
      const w = page.window;
      assert.equal(countTicks(plain(w.state)), total);
      assert.equal(w.state.habits[0].startDate, '2024-06-01', 'a start moves back to its earliest tick');
      assert.equal(w.state.settings.onboardingV140Done, true);
      assert.equal(countTicks(api.stored), total);
    } finally { page.close(); }
  });
});

describe('restoring everything', () => {
  test('a pre-wipe copy brings back the document exactly, notes, history, unknown members and preferences', async () => {
    const old = smallDocument({
      notes: [{ id: 'n1', text: 'Заметка 🙂' }],
      actionHistory: Array.from({ length: 31 }, (_, i) => ({ id: `act-${i}`, at: '2024-06-14T10:00:00.000Z', title: `Действие ${i}`, reason: 'edit', undoable: false })),
      money: [{ id: 'money_1', title: 'Зарплата', type: 'Доход', amount: 1234567.89, category: 'Работа', status: 'completed' }],
      customMember: { kept: true }
    });
    const preferences = { quorvelPreferencesV129: JSON.stringify({ currency: 'EUR', financeStart: 25 }), quorvelHotkeysV127: '{"palette":"ctrl+p"}' };
    const api = new SavesApi({ stored: smallDocument({ habits: [], checks: {} }) });
    const entry = api.addBackup({ __qvPreferences: preferences, ...old }, { name: 'Перед удалением всех данных', reason: 'pre-wipe', pinned: true });
    const page = await openSaves(api);
    try {
      openRow(page, entry.id);
      await page.tick(200);
      setBox(page, '#restoreWholeV150', true);
      assert.ok(page.$$('[data-restore-part]').every((b) => b.checked && b.disabled));
      assert.equal(page.$('#modalSubmit').textContent, 'Восстановить всё');
      await submitModal(page);
      const w = page.window;
      assert.equal(toast(page), 'Все данные восстановлены. Прежняя версия — в закреплённой копии «До восстановления».');
      assert.deepEqual(plain(w.state.notes), old.notes);
      assert.deepEqual(plain(w.state.customMember), { kept: true });
      assert.equal(w.state.money[0].amount, 1234567.89);
      assert.ok(w.state.actionHistory.length >= 31, 'the history comes back');
      assert.ok(w.state.actionHistory.some((a) => a.id === 'act-30'));
      assert.equal('__qvPreferences' in w.state, false, 'the preferences never enter the document');
      assert.equal(JSON.parse(w.localStorage.getItem('quorvelPreferencesV129')).currency, 'EUR');
      assert.equal(w.localStorage.getItem('quorvelHotkeysV127'), '{"palette":"ctrl+p"}');
      assert.equal(w.quorvelPreferencesV129().currency, 'EUR');
      assert.deepEqual(api.stored.notes, old.notes);
    } finally { page.close(); }
  });
});

describe('hostile and large imports', () => {
  test('records that are not objects or whose id is not text are skipped and counted', async () => {
    const api = new SavesApi({ stored: smallDocument() });
    const page = await openSaves(api);
    try {
      const doc = smallDocument({
        habits: [1, null, { id: { a: 1 }, title: 42 }, task('habit_ok', 'Английский язык')],
        money: [{ amount: 'lots' }, null, { id: 'money_ok', title: 'Зарплата', type: 'Доход', amount: 2500000.5, category: 'Работа', status: 'completed' }],
        checks: {}
      });
      assert.equal(await importText(page, JSON.stringify(doc)), true);
      assert.deepEqual(page.$$('.saves-v150-skipped li').map((li) => li.textContent), ['задачи: 3', 'операции: 2']);
      await submitModal(page);
      await submitModal(page);
      const w = page.window;
      assert.deepEqual(plain(w.state.habits.map((h) => h.id)), ['habit_ok']);
      assert.deepEqual(plain(w.state.money.map((m) => m.id)), ['money_ok']);
      assert.equal(w.state.habits.some((h) => h.id === '[object Object]'), false);
    } finally { page.close(); }
  });

  // A save carries the document and two fingerprints: a document of 7 MB needs 21 MB, over the
  // host's 20 MB. It was tried 24 times and ended in "not confirmed" with no reason.
  test('a restore whose save the host could never store is refused before anything is written', async () => {
    const api = new SavesApi({ stored: smallDocument() });
    const page = await openSaves(api);
    try {
      const before = plain(page.window.state);
      const note = 'Заметка '.repeat(470000);
      const doc = smallDocument({ money: [{ id: 'money_big', title: 'Зарплата', type: 'Доход', amount: 1234567.89, category: 'Работа', note, status: 'completed' }] });
      assert.equal(await importText(page, JSON.stringify(doc)), true);
      const writes = () => api.requests.filter((r) => r.method === 'POST' && (r.path === '/api/backup' || r.path === '/api/state')).length;
      const posts = writes();
      await submitModal(page);
      assert.match(toast(page), /^Восстановление отменено: данных слишком много для сохранения — \d+(,\d)? МБ при пределе 20 МБ\. Снимите часть разделов\.$/);
      assert.ok(modalOpen(page), 'the dialog stays for another choice');
      assert.equal(writes(), posts, 'no copy, no save');
      assert.deepEqual(plain(page.window.state), before);
    } finally { page.close(); }
  });

  const refused = [
    ['200,000 nested arrays', () => '['.repeat(200000) + ']'.repeat(200000), 'Файл JSON не подходит: в файле слишком глубокая вложенность'],
    ['a file over the host\'s limit, refused before it is read', null, /^Файл JSON не подходит: файл весит 28,7 МБ, а приложение хранит данные до 20 МБ$/]
  ];
  for (const [name, make, message] of refused) {
    test(`refuses ${name} in the interface language`, async () => {
      const api = new SavesApi({ stored: smallDocument() });
      const page = await openSaves(api);
      try {
        const before = plain(page.window.state);
        let result;
        if (make) {
          result = await importText(page, make());
        } else {
          let read = false;
          const file = { name: 'big.json', size: Math.round(28.7 * 1048576), text() { read = true; return Promise.resolve('{}'); } };
          result = await page.window.quorvelSavesV150.importFile(file);
          assert.equal(read, false);
        }
        assert.equal(result, false);
        if (typeof message === 'string') assert.equal(toast(page), message); else assert.match(toast(page), message);
        assert.equal(modalOpen(page), false);
        assert.deepEqual(plain(page.window.state), before);
      } finally { page.close(); }
    });
  }
});

describe('a large restore', () => {
  // Three years of 60 tasks named with words that are also dictionary words, ticked most days,
  // with one-off todos, 7-digit incomes and a long action history: about 3.6 MB, within the limit.
  const WORDS = ['Мир', 'Бег', 'Лук', 'Сон', 'Чтение', 'Мост', 'Книга', 'Ключ', 'Вера', 'Надежда', 'Роман', 'Лев'];
  function threeYears(seed) {
    const habits = Array.from({ length: 60 }, (_, i) => task(`habit_${i}`, `${WORDS[i % WORDS.length]} ${i} 🌱`, { category: i % 2 ? 'Утро' : 'Вечер', startDate: '2021-06-16', createdAt: '2021-06-16T08:00:00.000Z' }));
    const checks = {}, extraTodos = {};
    for (let d = 0; d < 1096; d++) {
      const day = new Date(Date.UTC(2021, 5, 16) + d * 86400000).toISOString().slice(0, 10);
      checks[day] = {};
      habits.forEach((h, i) => { if ((d * 7 + i * 3 + seed) % 10 < 7) checks[day][h.id] = true; });
      extraTodos[day] = [{ id: `todo_${d}`, text: `Позвонить Надежде ${d} 📞`, done: d % 2 === 0 }];
    }
    const money = Array.from({ length: 6000 }, (_, i) => ({ id: `money_${i}`, title: `Зарплата ${i}`, type: i % 3 ? 'Расход' : 'Доход', amount: 1234567.89 + i, category: 'Работа', date: '2023-01-01', status: 'completed', note: 'Мир и Вера — премия 💰' }));
    const actionHistory = Array.from({ length: 6000 }, (_, i) => ({ id: `act-${i}`, at: '2024-06-14T10:00:00.000Z', title: `Отмечена задача «${WORDS[i % WORDS.length]}»`, reason: 'edit', undoable: false, detail: 'Роман Лев Сон '.repeat(12) }));
    return smallDocument({ habits, checks, extraTodos, money, actionHistory, settings: { startDate: '2021-06-16', firstLaunchDate: '2021-06-16', groupOrder: ['Утро', 'Вечер'], onboardingV140Done: true } });
  }

  test('gives the page turns while it works, shows its progress past a second, and restores what the unsliced merge gives', async () => {
    const api = new SavesApi({ stored: threeYears(0) });
    const entry = api.addBackup(threeYears(1), { name: 'Три года' });
    const page = await openSaves(api);
    try {
      const w = page.window;
      openRow(page, entry.id);
      await page.tick(200);
      assert.equal(tiles(page)[1], '46032 отметки(+6576 / −6576)');
      const expected = plain(w.quorvelSavesV150.restoredDocument(w.quorvelSavesV150.parseSnapshot(JSON.stringify(threeYears(1))), ['tasks', 'goals', 'money', 'settings'], {}));
      // A slow machine: every reading of the clock finds 25 ms gone.
      let fake = 0;
      w.performance.now = () => (fake += 25);
      const copyRequested = () => api.requests.some((r) => r.method === 'POST' && r.path === '/api/backup');
      const seen = [];
      const submit = page.$('#modalSubmit');
      const watch = () => {
        seen.push({ copyRequested: copyRequested(), label: submit.textContent, disabled: submit.disabled });
        if (!/восстановлены/.test(toast(page))) w.setTimeout(watch, 0);
      };
      page.click(submit);
      w.setTimeout(watch, 0);
      page.click(submit);   // a second press meanwhile starts nothing
      for (let spent = 0; spent < 20000 && !/восстановлены/.test(toast(page)); spent += 50) await page.tick(50);
      assert.equal(toast(page), 'Выбранные данные восстановлены. Прежняя версия — в закреплённой копии «До восстановления».');
      const beforeCopy = seen.filter((s) => !s.copyRequested);
      assert.ok(beforeCopy.length >= 5, `the page had turns while the document was merged (${beforeCopy.length})`);
      assert.ok(beforeCopy.every((s) => s.disabled), 'the button stays disabled throughout');
      const percents = seen.map((s) => /^Восстановление… (\d+) %$/.exec(s.label)).filter(Boolean).map((m) => Number(m[1]));
      assert.ok(percents.length >= 2, 'the progress is shown once the work passes a second');
      assert.deepEqual(percents, [...percents].sort((a, b) => a - b), 'the share done only grows');
      assert.equal(api.requests.filter((r) => r.method === 'POST' && r.path === '/api/backup').length, 1, 'one restore, one copy');
      // Every member the merge gave, and nothing else but what the save itself stamps.
      const stamps = ['updatedAt', 'savedAt', 'saveRevision', 'revision', '__saveRev', '__qvRevision', '__qvUserRevision', '__qvActionRevision',
        '__qvSavedAt', '__qvActionSavedAt', '__qvSavedFingerprint', '__qvActionFingerprint', 'actionHistory'];
      const got = plain(w.state);
      const differing = [...new Set([...Object.keys(got), ...Object.keys(expected)])]
        .filter((key) => JSON.stringify(got[key]) !== JSON.stringify(expected[key]) && !stamps.includes(key));
      assert.deepEqual(differing, []);
      // The save keeps the latest part of the history and adds its own entry: what it keeps is
      // what the merge gave.
      const given = new Map(expected.actionHistory.map((a) => [a.id, a]));
      const kept = got.actionHistory.filter((a) => given.has(a.id));
      assert.ok(kept.length > 0);
      for (const a of kept) assert.deepEqual(a, given.get(a.id));
      assert.ok(got.checks['2021-06-16'] && got.habits.length === 60 && got.money[0].amount === 1234567.89);
      w.quorvelI18n.setLanguage('en');
      assert.equal(w.quorvelI18n.translateText('Восстановление… 40 %'), 'Restoring… 40%');
    } finally { page.close(); }
  });

  test('an imported large file is read and counted in slices; its preview counts what a count in one go gives', async () => {
    const api = new SavesApi({ stored: threeYears(0) });
    const page = await openSaves(api);
    try {
      const w = page.window;
      const text = JSON.stringify(threeYears(1));
      let fake = 0;
      w.performance.now = () => (fake += 25);
      let turns = 0, previewTurns = 0;
      const counted = () => tiles(page).length > 0;
      const watch = () => {
        if (counted()) return;
        turns++;
        if (modalOpen(page)) previewTurns++;
        w.setTimeout(watch, 0);
      };
      const done = w.quorvelSavesV150.importFile(new w.File([text], 'три года.json', { type: 'application/json' }));
      w.setTimeout(watch, 0);
      for (let spent = 0; spent < 20000 && !counted(); spent += 50) await page.tick(50);
      assert.equal(await done, true);
      assert.ok(turns - previewTurns >= 3, `the page had turns while the file was checked (${turns - previewTurns})`);
      assert.ok(previewTurns >= 2, `the open preview had turns while it counted the changes (${previewTurns})`);
      assert.equal(page.$('#restoreFactsV150').hasAttribute('aria-busy'), false);
      assert.deepEqual(tiles(page), ['60 задач(+0 / −0)', '46032 отметки(+6576 / −6576)', '0 целей(+0 / −0)', '6000 операций(+0 / −0)']);
    } finally { page.close(); }
  });
});
