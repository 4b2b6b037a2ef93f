// The saves panel against a fake host: restore section by section over a table of document
// shapes, the tick-preservation rule, the lasting pre-restore copy, a restore the host refuses,
// import checks with the second confirmation, health cards without an answer, opening the panel
// without a change, and the maximum applied on commit with a confirmation.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { openPage, smallDocument, plain, repoRoot } from './helpers/harness.mjs';
import { SavesApi } from './helpers/saves-api.mjs';
import { servedText } from './helpers/served.mjs';

async function openSaves({ stored = smallDocument(), api = new SavesApi({ stored }), apiBase, settle = 4000 } = {}) {
  const page = await openPage({ api, apiBase, settle });
  page.eval("qvSettingsTabV497 = 'saves'; view = 'tasks'; render();");
  await page.tick(300);
  return page;
}
const toast = (page) => page.$('#toast').textContent;
const modalOpen = (page) => page.$('#modal').hasAttribute('open');
async function submitModal(page, ms = 500) {
  page.$('#modalForm').dispatchEvent(new page.window.Event('submit', { cancelable: true }));
  await page.tick(ms);
}
function row(page, id) { return page.$$('.save-point-v150').find((r) => r.dataset.saveId === id); }
function tickOnly(page, parts) {
  page.$$('[data-restore-part]').forEach((box) => { box.checked = parts.includes(box.dataset.restorePart); });
}
async function importText(page, text, name = 'data.json') {
  const file = new page.window.File([text], name, { type: 'application/json' });
  const done = page.window.quorvelSavesV150.importFile(file);
  await page.tick(100);
  return done;
}
const idsOf = (list) => plain(list).map((x) => x.id);
const tickCount = (doc) => Object.values(doc.checks || {}).reduce((n, day) => n + Object.values(day).filter(Boolean).length, 0);

/* ------------------------------------------------------------------------------------- */

// The open document: ticks on 5, 14 and 15 June, a goal, a money item, a legacy PIN and a
// maximum of its own.
function currentDoc() {
  return smallDocument({
    checks: { '2024-06-05': { habit_a: true }, '2024-06-14': { habit_a: true, habit_b: true }, '2024-06-15': { habit_a: true } },
    goals: [{ id: 'goal_now', title: 'Текущая цель', kind: 'progress', progress: 10 }],
    money: [{ id: 'money_now', title: 'Зарплата', type: 'Доход', amount: 100, category: 'Работа', status: 'completed' }],
    settings: { startDate: '2024-06-01', firstLaunchDate: '2024-06-01', groupOrder: ['Утро', 'Тело'], onboardingV140Done: true, securityPinV130: 'current-pin', maximumSavesV153: 14, theme: 'now' }
  });
}
const task = (id, title, extra = {}) => ({ id, title, category: 'Старое', weight: 2, color: 'default', startDate: '2024-05-01', createdAt: '2024-05-01T08:00:00.000Z', active: true, ...extra });
// An older backup: its tracker started a month earlier, one tick predates its task's start but
// the task-day is switched on, and it has day and task-day switches of its own.
function olderBackup() {
  return {
    version: 188, createdAt: '2024-05-01T08:00:00.000Z',
    settings: { startDate: '2024-05-01', groupOrder: ['Старое', 'Пустая группа'], theme: 'old', securityPinV130: 'old-pin', maximumSavesV153: 3 },
    habits: [task('habit_old1', 'Бег'), task('habit_old2', 'Книга', { startDate: '2024-05-10' })],
    checks: { '2024-05-02': { habit_old1: true, habit_old2: true }, '2024-05-20': { habit_old1: true }, '2024-06-12': { habit_old2: true } },
    enabledTaskDays: { '2024-05-02': ['habit_old2'] },
    disabledTaskDays: { '2024-05-20': ['habit_old1'] },
    disabledDays: ['2024-05-03'],
    extraTodos: { '2024-05-04': [{ id: 'extra_old', title: 'Позвонить', done: true }] },
    goals: [{ id: 'goal_old1', title: 'Старая цель', kind: 'progress' }, { id: 'goal_old2', title: 'Ещё одна', kind: 'progress' }],
    money: [{ id: 'money_old', title: 'Аренда', type: 'Расход', amount: 50, category: 'Дом', status: 'completed' }],
    notes: ['old note']
  };
}
// A later, sparse backup: no tasks, no goals or money members at all, and a later start.
function sparseBackup() {
  return { version: 188, settings: { startDate: '2024-06-10' }, habits: [], checks: {} };
}

describe('restore section by section', () => {
  const ids = (list) => (list || []).map((x) => x.id);
  const shapes = [['older full backup', olderBackup], ['sparse later backup', sparseBackup]];
  for (const [shapeName, shape] of shapes) {
    for (const part of ['tasks', 'goals', 'money', 'settings']) {
      test(`${shapeName}: only ${part}`, async () => {
        const page = await openSaves({ stored: currentDoc() });
        try {
          const w = page.window;
          const before = plain(w.state);
          const snap = w.quorvelSavesV150.parseSnapshot(JSON.stringify(shape()));
          const raw = shape();
          const out = plain(w.quorvelSavesV150.restoredDocument(snap, [part]));
          assert.deepEqual(plain(w.state), before, 'the open document is not touched');
          assert.deepEqual(ids(out.habits), part === 'tasks' ? ids(raw.habits) : ids(before.habits));
          assert.equal(tickCount(out), part === 'tasks' ? tickCount(raw) : tickCount(before), 'no tick is lost');
          assert.deepEqual(ids(out.goals), part === 'goals' ? ids(raw.goals) : ids(before.goals));
          assert.deepEqual(ids(out.money), part === 'money' ? ids(raw.money) : ids(before.money));
          assert.equal(out.settings.theme, part === 'settings' ? raw.settings.theme : before.settings.theme);
          assert.equal(out.settings.securityPinV130, 'current-pin', 'the current legacy PIN stays');
          assert.equal(out.settings.maximumSavesV153, 14, 'the host-kept maximum stays');
          const starts = [before.settings.startDate, raw.settings.startDate].sort();
          assert.equal(out.settings.startDate, part === 'tasks' || part === 'settings' ? starts[0] : before.settings.startDate);
          assert.deepEqual(out.notes, before.notes, 'notes are never restored');
          if (part === 'tasks') {
            assert.deepEqual(out.enabledTaskDays, raw.enabledTaskDays || {});
            assert.deepEqual(out.disabledTaskDays, raw.disabledTaskDays || {});
            assert.deepEqual(out.disabledDays, raw.disabledDays || []);
          }
        } finally { page.close(); }
      });
    }
  }

  test('a settings restore without a PIN of its own keeps none, and never brings one back', async () => {
    const doc = currentDoc();
    delete doc.settings.securityPinV130;
    const page = await openSaves({ stored: doc });
    try {
      const w = page.window;
      const out = w.quorvelSavesV150.restoredDocument(w.quorvelSavesV150.parseSnapshot(JSON.stringify(olderBackup())), ['settings']);
      assert.equal('securityPinV130' in out.settings, false);
    } finally { page.close(); }
  });

  test('the preview counts what the restore brings, and restoring tasks keeps every tick of the backup', async () => {
    const api = new SavesApi({ stored: currentDoc() });
    const entry = api.addBackup(olderBackup(), { name: 'Май' });
    const page = await openSaves({ api });
    try {
      page.click(row(page, entry.id).querySelector('.save-preview-open-v150'));
      await page.tick(200);
      assert.ok(modalOpen(page));
      assert.equal(page.$('#modalTitle').textContent, 'Май');
      const tiles = page.$$('.saves-v150-tile').map((t) => t.textContent);
      // 2 tasks, 4 ticks (one before its task's start, kept by its task-day switch), 2 goals, 1
      // item; what comes and what goes are counted apart.
      assert.deepEqual(tiles, ['2 задачи(+2 / −3)', '4 отметки(+4 / −4)', '2 цели(+2 / −1)', '1 операция(+1 / −1)']);
      assert.deepEqual(page.$$('.saves-v150-lost').map((l) => l.querySelector('b').textContent), ['Исчезнут задачи:', 'Исчезнут отметки:']);
      assert.deepEqual(page.$$('.saves-v150-lost')[0].querySelectorAll('li').length, 3);
      assert.equal(page.$$('.saves-v150-lost')[1].querySelector('li').textContent, '05.06.2024 — Зарядка');
      tickOnly(page, ['tasks']);
      await submitModal(page, 3000);
      assert.equal(toast(page), 'Выбранные данные восстановлены. Прежняя версия — в закреплённой копии «До восстановления».');
      const w = page.window;
      assert.equal(tickCount(w.state), 4);
      assert.equal(w.state.settings.startDate, '2024-05-01');
      assert.deepEqual(plain(w.state.checks['2024-05-02']), { habit_old1: true, habit_old2: true });
      const stored = api.stored;
      assert.equal(tickCount(stored), 4, 'the host keeps every tick too');
      assert.deepEqual(stored.goals.map((g) => g.id), ['goal_now'], 'goals untouched');
    } finally { page.close(); }
  });
});

describe('restoring through the dialog', () => {
  test('only goals: a lasting "До восстановления" copy first, then the goals, and the document-replaced event', async () => {
    const api = new SavesApi({ stored: currentDoc() });
    const entry = api.addBackup(olderBackup());
    const page = await openSaves({ api });
    try {
      const w = page.window;
      const events = [];
      w.addEventListener('quorvel-document-replaced', (e) => events.push(e.detail && e.detail.reason));
      const before = plain(w.state);
      page.click(row(page, entry.id).querySelector('.save-preview-open-v150'));
      await page.tick(200);
      assert.equal(page.$('#modalTitle').textContent, 'Ручная копия');
      tickOnly(page, ['goals']);
      await submitModal(page, 3000);
      const preRestore = api.backups.find((b) => b.name === 'До восстановления');
      assert.ok(preRestore, 'the pre-restore copy is on disk');
      assert.equal(preRestore.pinned, true, 'pruning never deletes the only record of what the restore replaced');
      assert.deepEqual(JSON.parse(preRestore.body).goals.map((g) => g.id), ['goal_now'], 'it holds the document before the restore');
      assert.deepEqual(idsOf(w.state.goals), ['goal_old1', 'goal_old2']);
      assert.deepEqual(idsOf(w.state.habits), before.habits.map((h) => h.id));
      assert.deepEqual(plain(w.state.checks), before.checks);
      assert.deepEqual(plain(w.state.money), before.money);
      assert.equal(w.state.settings.theme, 'now');
      assert.deepEqual(api.stored.goals.map((g) => g.id), ['goal_old1', 'goal_old2']);
      assert.equal(modalOpen(page), false);
      assert.deepEqual(events, ['restore']);
    } finally { page.close(); }
  });

  test('nothing ticked is refused with a notice', async () => {
    const api = new SavesApi({ stored: currentDoc() });
    const entry = api.addBackup(olderBackup());
    const page = await openSaves({ api });
    try {
      page.click(row(page, entry.id).querySelector('.save-preview-open-v150'));
      await page.tick(200);
      tickOnly(page, []);
      await submitModal(page);
      assert.equal(toast(page), 'Выберите хотя бы один раздел');
      assert.ok(modalOpen(page));
    } finally { page.close(); }
  });

  // Each way the safety copy can fail to last: the restore must not go ahead.
  const noCopy = [
    ['the host refuses the copy', (api) => { api.backupPostStatus = 500; }, undefined, /^Не удалось создать копию «До восстановления», восстановление отменено: disk full$/],
    ['there is no local API', () => {}, '', /^Не удалось создать копию «До восстановления», восстановление отменено: Локальный API недоступен$/]
  ];
  for (const [name, arrange, apiBase, message] of noCopy) {
    test(`no restore without a lasting pre-restore copy: ${name}`, async () => {
      const api = new SavesApi({ stored: currentDoc() });
      const page = await openSaves({ api, apiBase });
      try {
        arrange(api);
        const w = page.window;
        const before = plain(w.state);
        const posts = api.statePosts().length;
        await importText(page, JSON.stringify(olderBackup()), 'old.json');
        tickOnly(page, ['goals']);
        await submitModal(page, 5000);
        assert.match(toast(page), message);
        assert.ok(modalOpen(page), 'the dialog stays for another try');
        assert.equal(page.$('#modalSubmit').disabled, false);
        assert.deepEqual(plain(w.state), before);
        assert.equal(api.statePosts().length, posts, 'nothing was saved');
      } finally { page.close(); }
    });
  }

  // A save the host does not confirm: the previous document is back in the page, and the host
  // ends up with it too.
  // A late answer is the hard one: the host stored the restored copy, but too late to count.
  const refusals = [
    ['refused as destructive', (api) => { api.postStatus = 409; }],
    ['a write failure', (api) => { api.postStatus = 500; }],
    ['answered too late', (api) => { api.postDelay = 2000; }]
  ];
  for (const [name, refuse] of refusals) {
    test(`an unconfirmed restore (${name}) puts the previous document back and says so`, async () => {
      const api = new SavesApi({ stored: currentDoc() });
      const page = await openSaves({ api });
      try {
        const w = page.window;
        const events = [];
        w.addEventListener('quorvel-document-replaced', (e) => events.push(e.detail.reason));
        // An undo point from before: a failed restore must not take it away.
        page.eval("state.habits = state.habits.filter(function (h) { return h.id !== 'habit_c'; }); saveCriticalV499('task-delete');");
        await page.tick(3000);
        assert.equal(w.historyV499.undoStack.length, 1);
        const before = plain(w.state);
        await importText(page, JSON.stringify(olderBackup()), 'old.json');
        refuse(api);
        await submitModal(page, 25000);
        assert.equal(toast(page), 'Не удалось подтвердить восстановление — прежние данные возвращены');
        assert.ok(modalOpen(page));
        assert.deepEqual(idsOf(w.state.habits), before.habits.map((h) => h.id));
        assert.deepEqual(plain(w.state.goals), before.goals);
        assert.deepEqual(plain(w.state.actionHistory), before.actionHistory, 'no history entry for the failed restore');
        assert.equal(w.historyV499.undoStack.length, 1, 'the undo point survives');
        assert.deepEqual(events, ['restore-undone']);
        assert.deepEqual(page.$$('#view .save-point-v150').length > 0, true, 'the panel is drawn again');
        // Once the host accepts again, it holds what the page shows.
        api.postStatus = null;
        api.postDelay = 0;
        await page.tick(6000);
        assert.deepEqual(api.stored.goals.map((g) => g.id), ['goal_now']);
        assert.deepEqual(api.stored.habits.map((h) => h.id), before.habits.map((h) => h.id));
        assert.deepEqual(plain(w.state.actionHistory), before.actionHistory, 'writing the document again is no change');
      } finally { page.close(); }
    });
  }
});

describe('import', () => {
  const refused = [
    ['an empty object', '{}', 'в файле нет задач, отметок и настроек Quorvel'],
    ['an array', '[{"habits":[]}]', 'это не данные Quorvel'],
    ['a number', '42', 'это не данные Quorvel'],
    ['text that is not JSON', '{"habits": [', 'файл не читается как JSON'],
    ['tasks as an object', '{"habits": {"a": 1}, "settings": {}}', 'повреждён раздел habits'],
    ['checks as a list', '{"habits": [], "checks": [], "settings": {}}', 'повреждён раздел checks'],
    ['another app\'s settings file', '{"theme": "dark", "settings": {"a": 1}}', 'в файле нет задач, отметок и настроек Quorvel']
  ];
  for (const [name, text, detail] of refused) {
    test(`refuses ${name} with a clear message and changes nothing`, async () => {
      const api = new SavesApi({ stored: currentDoc() });
      const page = await openSaves({ api });
      try {
        const before = plain(page.window.state);
        const posts = api.requests.filter((r) => r.method === 'POST' && r.path.startsWith('/api/backup')).length;
        assert.equal(await importText(page, text), false);
        assert.equal(toast(page), 'Файл JSON не подходит: ' + detail);
        assert.equal(modalOpen(page), false);
        assert.deepEqual(plain(page.window.state), before);
        assert.equal(api.requests.filter((r) => r.method === 'POST' && r.path.startsWith('/api/backup')).length, posts);
      } finally { page.close(); }
    });
  }

  test('an export is previewed under its file name, and keys that reach a prototype are dropped', async () => {
    const page = await openSaves({ stored: currentDoc() });
    try {
      const doc = olderBackup();
      const text = JSON.stringify(doc).replace('"theme":"old"', '"theme":"old","__proto__":{"polluted":true}');
      assert.equal(await importText(page, text, 'quorvel-data-v487-2024-05-30_10-00-00.json'), true);
      assert.ok(modalOpen(page));
      assert.equal(page.$('#modalTitle').textContent, 'Импорт: quorvel-data-v487-2024-05-30_10-00-00.json');
      assert.equal(page.$('#modalTitle [translate="no"]').textContent, 'quorvel-data-v487-2024-05-30_10-00-00.json');
      tickOnly(page, ['settings']);
      await submitModal(page, 3000);
      assert.equal(toast(page), 'Выбранные данные восстановлены. Прежняя версия — в закреплённой копии «До восстановления».');
      assert.equal(page.window.state.settings.theme, 'old');
      assert.equal(page.eval('({}).polluted'), undefined);
      assert.equal(Object.getPrototypeOf(page.window.state.settings), page.eval('Object.prototype'));
    } finally { page.close(); }
  });

  test('a restore that would empty a section asks a second, explicit confirmation', async () => {
    const api = new SavesApi({ stored: currentDoc() });
    const page = await openSaves({ api });
    try {
      const w = page.window;
      await importText(page, JSON.stringify({ habits: [], checks: {}, settings: { startDate: '2024-06-01' } }));
      // Default: every section ticked; tasks, goals and money would be emptied.
      await submitModal(page);
      assert.equal(page.$('#restoreWarningV150').hidden, false);
      assert.deepEqual(page.$$('#restoreWarningV150 li').map((li) => li.textContent), ['Задачи и отметки', 'Цели', 'Финансы']);
      assert.equal(page.$('#modalSubmit').textContent, 'Да, оставить пустыми');
      assert.equal(w.state.habits.length, 3, 'nothing restored yet');
      assert.equal(api.backups.length, 0, 'not even the safety copy');
      // Changing the choice asks again.
      tickOnly(page, ['goals']);
      page.$('[data-restore-part="goals"]').dispatchEvent(new w.Event('change'));
      assert.equal(page.$('#restoreWarningV150').hidden, true);
      await submitModal(page);
      assert.deepEqual(page.$$('#restoreWarningV150 li').map((li) => li.textContent), ['Цели']);
      await submitModal(page, 3000);
      assert.equal(toast(page), 'Выбранные данные восстановлены. Прежняя версия — в закреплённой копии «До восстановления».');
      assert.deepEqual(plain(w.state.goals), []);
      assert.equal(w.state.habits.length, 3);
    } finally { page.close(); }
  });
});

describe('checkpoints', () => {
  async function openDialog(page) {
    page.click('#saveCheckpointV150');
    await page.tick(50);
    assert.equal(page.$('#modalTitle').textContent, 'Новая контрольная точка');
  }
  test('a name of only spaces is refused', async () => {
    const page = await openSaves();
    try {
      await openDialog(page);
      page.$('#checkpointNameV150').value = '   ';
      await submitModal(page);
      assert.equal(toast(page), 'Введите название контрольной точки');
      assert.ok(modalOpen(page));
      assert.equal(page.window.document.activeElement, page.$('#checkpointNameV150'));
    } finally { page.close(); }
  });
  test('created on disk, named and pinned, and listed', async () => {
    const api = new SavesApi({ stored: smallDocument() });
    const page = await openSaves({ api });
    try {
      await openDialog(page);
      page.$('#checkpointNameV150').value = '  до изменения расписания ';
      await submitModal(page, 1000);
      assert.equal(toast(page), 'Контрольная точка создана');
      assert.equal(modalOpen(page), false);
      const request = api.requests.find((r) => r.method === 'POST' && r.path === '/api/backup');
      assert.ok(request.headers['Content-Type'].startsWith('application/json'));
      assert.deepEqual(api.backups.map((b) => [b.name, b.pinned]), [['до изменения расписания', true]]);
      assert.deepEqual(JSON.parse(api.backups[0].body).habits.length, 3);
      const listed = page.$$('.save-point-v150');
      assert.equal(listed.length, 1);
      assert.ok(listed[0].classList.contains('pinned'));
      assert.equal(page.$('#saveCountV150').textContent, '1 копия');
    } finally { page.close(); }
  });
  test('making a copy or an export is not a change: no history entry, the undo stack stays', async () => {
    const api = new SavesApi({ stored: smallDocument() });
    const page = await openSaves({ api });
    try {
      const w = page.window;
      // A task added the way the tasks page adds one: without a switch-off history yet.
      page.eval("state.habits.push({ id: 'habit_new', title: 'Новая', category: 'Дом', weight: 2, color: 'default', startDate: todayKey(), createdAt: new Date().toISOString(), active: true }); saveCriticalV499('task-add');");
      await page.tick(3000);
      page.eval("state.habits = state.habits.filter(function (h) { return h.id !== 'habit_c'; }); saveCriticalV499('task-delete');");
      await page.tick(3000);
      const history = plain(w.state.actionHistory);
      assert.equal(w.historyV499.undoStack.length, 1);
      await openDialog(page);
      page.$('#checkpointNameV150').value = 'Копия';
      await submitModal(page, 8000);
      assert.equal(toast(page), 'Контрольная точка создана');
      assert.deepEqual(JSON.parse(api.backups[0].body).habits.find((h) => h.id === 'habit_new').disabledPeriods, [], 'the copy is normalised');
      assert.deepEqual(plain(w.state.actionHistory), history);
      assert.equal(w.historyV499.undoStack.length, 1);
      page.click('#saveExportV150');
      await page.tick(8000);
      assert.equal(toast(page), 'JSON экспортирован');
      assert.deepEqual(plain(w.state.actionHistory), history, 'nor is an export');
      assert.equal(w.historyV499.undoStack.length, 1);
    } finally { page.close(); }
  });
  test('a copy the host did not write is reported, and the dialog stays', async () => {
    const api = new SavesApi({ stored: smallDocument() });
    const page = await openSaves({ api });
    try {
      api.backupPostStatus = 500;
      await openDialog(page);
      page.$('#checkpointNameV150').value = 'Важная';
      await submitModal(page, 1000);
      assert.equal(toast(page), 'Не удалось записать контрольную точку на диск: disk full');
      assert.ok(modalOpen(page));
      assert.equal(page.$('#modalSubmit').disabled, false);
      assert.equal(await page.window.createBackupNow('manual'), null, 'callers learn of the failure too');
    } finally { page.close(); }
  });
  test('without the local API the copy lives in the page, and pins change only there', async () => {
    const page = await openSaves({ apiBase: '' });
    try {
      await openDialog(page);
      page.$('#checkpointNameV150').value = 'Локальная';
      page.$('#checkpointPinnedV150').checked = false;
      await submitModal(page, 500);
      assert.equal(toast(page), 'Контрольная точка создана только в профиле приложения');
      const local = page.$$('.save-point-v150').find((r) => r.textContent.includes('Локальная'));
      assert.equal(local.dataset.saveSource, 'local');
      page.click(local.querySelector('.save-pin-v150'));
      await page.tick(200);
      assert.equal(toast(page), 'Контрольная точка закреплена');
      assert.equal(page.window.readLocalBackups().find((b) => b.name === 'Локальная').pinned, true);
    } finally { page.close(); }
  });
  test('pin, download and reading a copy go to the host', async () => {
    const api = new SavesApi({ stored: smallDocument() });
    const entry = api.addBackup(smallDocument({ goals: [{ id: 'g', title: 'Из копии' }] }));
    const page = await openSaves({ api });
    try {
      page.click(row(page, entry.id).querySelector('.save-pin-v150'));
      await page.tick(200);
      assert.equal(toast(page), 'Контрольная точка закреплена');
      assert.equal(api.backups[0].pinned, true);
      assert.equal(row(page, entry.id).querySelector('.save-pin-v150').textContent, 'Закреплено');
      page.click(row(page, entry.id).querySelector('.save-download-v150'));
      await page.tick(200);
      const download = page.downloads.at(-1);
      assert.match(download.name, /^quorvel-checkpoint-v487-2024-06-15_\d{2}-\d{2}-\d{2}\.json$/);
      api.backups = [];
      page.click(row(page, entry.id).querySelector('.save-download-v150'));
      await page.tick(200);
      assert.equal(toast(page), 'Не удалось скачать копию');
      page.click(row(page, entry.id).querySelector('.save-preview-open-v150'));
      await page.tick(200);
      assert.equal(toast(page), 'Backup not found');
    } finally { page.close(); }
  });
});

describe('health and listing', () => {
  const cards = (page) => page.$$('.save-health-v150').map((c) => [c.className.replace('save-health-v150', '').trim(), c.querySelector('b').textContent, c.querySelector('small').textContent]);
  test('with the host: fine cards and the last copy', async () => {
    const api = new SavesApi({ stored: smallDocument() });
    api.addBackup(smallDocument());
    const page = await openSaves({ api });
    try {
      assert.deepEqual(cards(page), [
        ['', 'Основной файл исправен', 'state.json читается и обновляется'],
        ['', 'Страховка готова', 'Резервный .bak и профиль приложения'],
        ['', '11.06.2024, 12:00', 'Последняя файловая копия']
      ]);
    } finally { page.close(); }
  });
  test('a failed listing shows the state as unknown and lists the page\'s copies', async () => {
    const api = new SavesApi({ stored: smallDocument() });
    api.listStatus = 500;
    const page = await openSaves({ api });
    try {
      assert.deepEqual(cards(page), [
        ['unknown', 'Состояние файла неизвестно', 'Список копий не получен'],
        ['unknown', 'Состояние страховки неизвестно', 'Список копий не получен'],
        ['unknown', 'Неизвестно', 'Последняя файловая копия']
      ]);
      assert.ok(page.$$('.save-point-v150').every((r) => r.dataset.saveSource === 'local'));
    } finally { page.close(); }
  });
  test('without the local API the state is unknown too', async () => {
    const page = await openSaves({ apiBase: '' });
    try {
      assert.deepEqual(cards(page).map((c) => c[0] + ':' + c[2]), ['unknown:Нет связи с приложением', 'unknown:Нет связи с приложением', 'unknown:Последняя файловая копия']);
    } finally { page.close(); }
  });
  test('a damaged main file warns', async () => {
    const api = new SavesApi({ stored: smallDocument() });
    api.health = { stateOK: false, fallbackOK: false };
    const page = await openSaves({ api });
    try {
      assert.deepEqual(cards(page).slice(0, 2).map((c) => c[0] + ':' + c[1]), ['warn:Нужна проверка файла', 'warn:Страховка создаётся']);
      assert.equal(cards(page)[2][1], 'ещё не создана');
    } finally { page.close(); }
  });
  test('opening the panel is not a change: no history entry, the undo stack stays', async () => {
    const api = new SavesApi({ stored: smallDocument() });
    api.maximum = 30;
    const page = await openPage({ api, settle: 4000 });
    try {
      const w = page.window;
      page.eval("state.habits = state.habits.filter(function (h) { return h.id !== 'habit_c'; }); saveCriticalV499('task-delete');");
      await page.tick(3000);
      const history = plain(w.state.actionHistory);
      assert.equal(w.historyV499.undoStack.length, 1);
      const posts = api.statePosts().length;
      page.eval("qvSettingsTabV497 = 'saves'; view = 'tasks'; render();");
      await page.tick(12000);
      assert.equal(page.$('#maximumSavesV153').value, '30', 'the host\'s maximum is shown');
      assert.equal('maximumSavesV153' in w.state.settings, false, 'and not written into the document');
      assert.equal(api.statePosts().length, posts, 'opening the panel writes no save');
      assert.deepEqual(plain(w.state.actionHistory), history);
      assert.equal(w.historyV499.undoStack.length, 1);
      assert.equal(page.$('#undoLatestHistoryV499').disabled, false);
      // …and an undo keeps the maximum the host has.
      await w.undoLatestActionV499();
      await page.tick(2000);
      assert.equal(w.state.habits.length, 3);
    } finally { page.close(); }
  });
});

describe('the maximum', () => {
  test('normalisation', async () => {
    const page = await openSaves();
    try {
      const n = page.window.quorvelSavesV150.normalizeMaximumSaves;
      const cases = [[150, 100], ['150', 100], [0, 14], ['0', 14], ['', 14], ['abc', 14], [2, 3], [3.5, 4], [-5, 3], [null, 14], [42, 42]];
      for (const [input, expected] of cases) assert.equal(n(input), expected, String(input));
    } finally { page.close(); }
  });

  const backupsPosts = (api) => api.requests.filter((r) => r.method === 'POST' && r.path === '/api/backups');
  async function withCopies(count, pinned = 0) {
    const api = new SavesApi({ stored: smallDocument() });
    for (let i = 0; i < count; i++) api.addBackup(smallDocument(), { pinned: i < pinned });
    const page = await openSaves({ api });
    const field = page.$('#maximumSavesV153');
    return { api, page, field };
  }
  function typeValue(page, field, value) {
    field.focus();
    field.value = value;
    field.dispatchEvent(new page.window.Event('input', { bubbles: true }));
    field.dispatchEvent(new page.window.Event('change', { bubbles: true }));
  }

  test('spinner steps while the field has focus apply nothing; leaving it applies the value', async () => {
    const { api, page, field } = await withCopies(2);
    try {
      typeValue(page, field, '15');
      typeValue(page, field, '16');
      await page.tick(500);
      assert.equal(backupsPosts(api).length, 0);
      field.blur();
      await page.tick(500);
      assert.deepEqual(backupsPosts(api).map((r) => JSON.parse(r.body)), [{ maximumSaves: 16 }]);
      assert.equal(toast(page), 'Лимит сохранений: 16');
      assert.equal(page.window.state.settings.maximumSavesV153, 16);
    } finally { page.close(); }
  });

  test('Enter applies; 150 becomes 100', async () => {
    const { api, page, field } = await withCopies(0);
    try {
      typeValue(page, field, '150');
      field.dispatchEvent(new page.window.KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
      await page.tick(500);
      assert.equal(field.value, '100');
      assert.deepEqual(backupsPosts(api).map((r) => JSON.parse(r.body)), [{ maximumSaves: 100 }]);
    } finally { page.close(); }
  });

  test('a maximum that would delete copies asks first; cancelling keeps everything', async () => {
    const { api, page, field } = await withCopies(7, 2);
    try {
      typeValue(page, field, '3');
      field.blur();
      await page.tick(100);
      assert.ok(modalOpen(page));
      assert.equal(page.$('#modalTitle').textContent, 'Удалить лишние копии?');
      assert.equal(page.$('#modalBody').textContent, 'Незакреплённых копий сверх лимита: 2. Они будут удалены, закреплённые останутся.');
      assert.equal(field.value, '14', 'the field shows the kept value meanwhile');
      page.click('#modalCancel');
      await page.tick(500);
      assert.equal(backupsPosts(api).length, 0);
      assert.equal(api.backups.length, 7);
      // Again, and agree this time.
      typeValue(page, field, '3');
      field.blur();
      await page.tick(100);
      await submitModal(page, 500);
      assert.deepEqual(backupsPosts(api).map((r) => JSON.parse(r.body)), [{ maximumSaves: 3 }]);
      assert.equal(api.backups.length, 5);
      assert.equal(page.$$('.save-point-v150').length, 5);
      assert.equal(field.value, '3');
    } finally { page.close(); }
  });

  test('a refused change puts the field back', async () => {
    const { api, page, field } = await withCopies(0);
    try {
      api.answer = function (method, pathName, body) {
        if (pathName === '/api/backups' && method === 'POST') return { status: 500, text: 'cannot write\n' };
        return Object.getPrototypeOf(this).answer.call(this, method, pathName, body);
      };
      typeValue(page, field, '40');
      field.blur();
      await page.tick(500);
      assert.equal(toast(page), 'Не удалось изменить лимит сохранений');
      assert.equal(field.value, '14');
      assert.equal(field.disabled, false);
    } finally { page.close(); }
  });
});

describe('English', () => {
  // Installs the module once more into a page that has a localisation module, and keeps what it
  // registers; then every fixed text of the panel and its dialogs must have an English form.
  async function registered(page) {
    // The stand-in keeps the engine's plural rule, which the module's English counts use.
    page.eval('delete window.__quorvelSavesV150; window.__registered = null; window.quorvelI18n = { extend: function (x) { window.__registered = x; }, plural: window.quorvelI18n.plural };');
    page.eval(servedText('static/saves-v150.js'));
    page.eval("render();");
    await page.tick(300);
    const { entries, patterns } = page.window.__registered;
    return (text) => {
      if (Object.prototype.hasOwnProperty.call(entries, text)) return entries[text];
      for (const [re, to] of patterns) if (re.test(text)) return text.replace(re, to);
      return null;
    };
  }
  // Fixed texts under `root`: text nodes and labelling attributes, outside the user's own text.
  function fixedTexts(root) {
    const texts = [];
    const walk = (node) => {
      if (node.nodeType === 1) {
        if (node.getAttribute('translate') === 'no') return;
        for (const name of ['title', 'placeholder', 'aria-label']) if (node.getAttribute(name)) texts.push(node.getAttribute(name));
      }
      if (node.nodeType === 3 && node.textContent.trim()) texts.push(node.textContent.trim());
      node.childNodes.forEach(walk);
    };
    walk(root);
    // Dates, times and signed differences are drawn in the interface locale, not translated.
    return texts.filter((t) => /\p{L}/u.test(t) && !/^[\d.,:\s•()+−-]+$/.test(t));
  }

  test('every fixed text of the panel and its dialogs has English, counts in the right plural', async () => {
    const api = new SavesApi({ stored: currentDoc() });
    const entry = api.addBackup(olderBackup(), { name: 'Своя' });
    api.addBackup(smallDocument(), { pinned: true });
    // Names the app gives are interface text (also on copies stored before the reason marked them);
    // a name the user typed is the user's own.
    const appNamed = [
      api.addBackup(smallDocument(), { name: 'До восстановления', reason: 'pre-restore', pinned: true }),
      api.addBackup(smallDocument(), { name: 'Перед удалением всех данных', reason: 'checkpoint', pinned: true }),
      api.addBackup(smallDocument(), { name: 'Перед обновлением 187 → 188', reason: 'pre-update', pinned: true })
    ];
    const page = await openSaves({ api });
    try {
      for (const named of appNamed) assert.equal(row(page, named.id).querySelector('b [translate="no"]'), null, named.name);
      assert.ok(row(page, entry.id).querySelector('b [translate="no"]'), 'the user\'s own name is never translated');
      const english = await registered(page);
      const missing = new Set();
      const check = (root) => fixedTexts(root).forEach((t) => { if (english(t) === null) missing.add(t); });
      // The shared dialog's own close button belongs to the core; its content is this module's.
      const checkDialog = () => ['#modalTitle', '#modalBody'].forEach((sel) => check(page.$(sel)))
        || ['#modalSubmit', '#modalCancel'].forEach((sel) => { if (english(page.$(sel).textContent) === null) missing.add(page.$(sel).textContent); });
      check(page.$('.saves-v150'));
      page.click('#saveCheckpointV150');
      await page.tick(50);
      checkDialog();
      page.click('#modalCancel');
      page.click(row(page, entry.id).querySelector('.save-preview-open-v150'));
      await page.tick(200);
      checkDialog();
      await page.window.quorvelSavesV150.importFile(new page.window.File(['{"habits":[],"checks":{},"settings":{"a":1}}'], 'x.json'));
      await page.tick(200);
      await submitModal(page);
      assert.equal(page.$('#restoreWarningV150').hidden, false, 'the second confirmation is checked too');
      checkDialog();
      assert.deepEqual([...missing], []);
      const cases = [['1 копия', '1 copy'], ['2 копии', '2 copies'], ['5 копий', '5 copies'], ['21 задача', '21 tasks'], ['1 отметка', '1 check'],
        ['3 цели', '3 goals'], ['1 операция', '1 transaction'], ['0 операций', '0 transactions'], ['12 КБ', '12 KB'], ['Лимит сохранений: 30', 'Saves limit: 30'],
        ['Файл JSON не подходит: повреждён раздел habits', 'Unsuitable JSON file: the habits section is damaged'],
        ['Перед обновлением 187 → 188', 'Before the update 187 → 188'], ['Перед удалением всех данных', 'Before deleting all data'],
        ['До восстановления', 'Before restore'], ['…и ещё 4', '…and 4 more'], ['операции: 2', 'transactions: 2'],
        ['Файл JSON не подходит: в файле слишком глубокая вложенность', 'Unsuitable JSON file: the file is nested too deeply'],
        ['Файл JSON не подходит: файл весит 28,7 МБ, а приложение хранит данные до 20 МБ', 'Unsuitable JSON file: the file is 28,7 MB, and the app keeps data up to 20 MB']];
      for (const [ru, en] of cases) assert.equal(english(ru), en, ru);
    } finally { page.close(); }
  });
});
