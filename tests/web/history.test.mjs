// Action history: labels and the undo test as tables, recording inside commits, the undo
// stack and notice, the history card and the user-event safety net.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, smallDocument, plain, settle } from './helpers/harness.mjs';


describe('labels and the undo test', () => {
  let page;
  before(async () => { page = await openPage({ stored: smallDocument(), settle: 1000 }); });
  after(() => page.close());

  const t = (id, title, extra = {}) => ({ id, title, category: 'Дом', weight: 2, color: 'default', active: true, disabledFrom: '', ...extra });
  const goal = (id, title, steps = [], extra = {}) => ({ id, title, kind: 'milestones', target: 1, milestones: steps, ...extra });
  const base = () => ({
    habits: [t('a', 'Зарядка'), t('b', 'Чтение')],
    goals: [goal('g', 'Книга', [{ id: 's1', title: 'Глава 1', done: false }, { id: 's2', title: 'Глава 2', done: false }])],
    money: [{ id: 'm', title: '', category: 'Еда', type: 'Расход', amount: 10, status: 'completed' }],
    checks: { '2024-06-14': { a: true } },
    extraTodos: { '2024-06-15': [{ id: 'x', title: 'Позвонить', done: false }] },
    settings: { groupOrder: ['Дом', 'Утро'] }
  });
  const cases = [
    ['task-add', (d) => d.habits.push(t('c', 'Бег')), 'Добавлена задача «Бег»', false],
    ['task-delete', (d) => d.habits.splice(1, 1), 'Удалена задача «Чтение»', true],
    ['change', (d) => d.habits.splice(1, 1), 'Удалена задача «Чтение»', true],
    ['goal-add', (d) => d.goals.push(goal('h', '')), 'Добавлена цель «Без названия»', false],
    ['goal-delete', (d) => d.goals.splice(0, 1), 'Удалена цель «Книга»', true],
    ['money-add', (d) => d.money.push({ id: 'n', title: '', category: '' }), 'Добавлена операция «Без названия»', false],
    ['money-delete', (d) => d.money.splice(0, 1), 'Удалена операция «Еда»', true],
    ['task-check', (d) => { d.checks['2024-06-15'] = { b: true }; }, 'Выполнена задача «Чтение»', false],
    ['task-check', (d) => { delete d.checks['2024-06-14']; }, 'Снята задача «Зарядка»', false],
    ['task-check', (d) => { d.checks['2024-06-15'] = { ghost: true }; }, 'Выполнена задача «задача»', false],
    ['habit-disable', (d) => { d.habits[0].disabledFrom = '2024-06-15'; }, 'Выключена задача «Зарядка»', false],
    ['habit-enable', (d) => { d.habits[0].active = false; d.habits[0].disabledFrom = ''; }, 'Выключена задача «Зарядка»', false],
    ['field-edit', (d) => { d.habits[0].title = 'Зарядка утром'; }, 'Переименована задача: «Зарядка» → «Зарядка утром»', true],
    ['field-edit', (d) => { d.habits[0].category = 'Утро'; }, 'Изменена группа задачи «Зарядка»', false],
    ['field-edit', (d) => { d.habits[0].weight = 5; }, 'Изменён вес задачи «Зарядка»', false],
    ['field-edit', (d) => { d.habits[0].color = 'sun'; }, 'Изменён цвет задачи «Зарядка»', false],
    ['goal-milestone', (d) => { d.goals[0].milestones[0].done = true; }, 'Обновлён этап цели «Книга»', false],
    ['goal-edit', (d) => { d.goals[0].milestones[0].done = true; }, 'Изменена цель «Книга»', false],
    ['goal-edit', (d) => { d.goals[0].milestones.pop(); }, 'Изменена цель «Книга»', true],
    ['goal-edit', (d) => { d.goals[0].milestones[1].title = 'Эпилог'; }, 'Изменена цель «Книга»', true],
    ['goal-edit', (d) => { d.goals[0].title = 'Две книги'; }, 'Изменена цель «Две книги»', true],
    ['group-delete', (d) => { d.settings.groupOrder = ['Дом']; }, 'Удалена группа задач', true],
    ['group-rename', (d) => { d.settings.groupOrder = ['Дом', 'Вечер']; }, 'Переименована группа задач', true],
    ['change', (d) => { d.settings.groupOrder = ['Дом', 'Вечер']; }, 'Изменены группы задач', true],
    ['group-add', (d) => { d.settings.groupOrder.push('Спорт'); }, 'Изменены группы задач', false],
    ['group-move', (d) => { d.settings.groupOrder.reverse(); }, 'Изменены группы задач', false],
    ['extra-delete', (d) => { d.extraTodos = {}; }, 'Удалено дополнительное дело', true],
    ['extra-toggle', (d) => { d.extraTodos['2024-06-15'][0].done = true; }, 'Изменён статус дополнительного дела', false],
    ['field-edit', (d) => { d.extraTodos['2024-06-15'][0].title = 'Написать'; }, 'Изменено дополнительное дело', true],
    ['extra-add', (d) => { d.extraTodos['2024-06-16'] = [{ id: 'y', title: 'Новое' }]; }, 'Изменено дополнительное дело', false],
    ['field-edit', (d) => { d.money[0].amount = 20; }, 'Изменена денежная операция', false],
    ['import', (d) => { d.settings.theme = 1; }, 'Восстановлены данные', false],
    ['goal-x', (d) => { d.settings.theme = 1; }, 'Изменена цель', false],
    ['habit-x', (d) => { d.settings.theme = 1; }, 'Изменена задача', false],
    ['group-x', (d) => { d.settings.theme = 1; }, 'Изменена группа', false],
    ['persist', (d) => { d.settings.theme = 1; }, 'Изменены данные', false],
    ['remove-something', (d) => { d.settings.theme = 1; }, 'Изменены данные', true]
  ];
  for (const [reason, change, label, undoable] of cases) {
    test(`${reason}: ${label}`, () => {
      const w = page.window;
      const beforeDoc = base();
      const afterDoc = base();
      change(afterDoc);
      const b = w.JSON.parse(JSON.stringify(beforeDoc));
      const a = w.JSON.parse(JSON.stringify(afterDoc));
      const title = w.historyLabel(reason, b, a);
      assert.equal(title, label);
      assert.equal(w.isUndoableChange(b, a, reason, title), undoable);
    });
  }
});

describe('recording, undo and the history card', () => {
  // Deletes a task the way the tasks page does: the task and its ticks go, then a save at once.
  function deleteTask(page, id) {
    page.eval(`(function () {
      state.habits = state.habits.filter(function (h) { return h.id !== ${JSON.stringify(id)}; });
      Object.keys(state.checks).forEach(function (day) { delete state.checks[day][${JSON.stringify(id)}]; if (!Object.keys(state.checks[day]).length) delete state.checks[day]; });
    })();`);
    return page.window.saveCriticalV499('task-delete');
  }

  test('deleting a task shows the undo notice; undo restores the task and all its ticks', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 4000 });
    assert.equal(await settle(page, deleteTask(page, 'habit_b')), true);
    assert.equal(page.api.stored.habits.length, 2);
    const notice = page.$('#undoToastV499');
    assert.ok(notice.classList.contains('show'));
    assert.equal(notice.getAttribute('aria-live'), 'polite');
    assert.equal(notice.querySelector('span').textContent, 'Удалена задача «Чтение»');
    assert.equal(notice.querySelector('button').textContent, 'Отменить');
    page.click(notice.querySelector('button'));
    await page.tick(500);
    const s = plain(page.state);
    assert.deepEqual(s.habits.map((h) => h.id), ['habit_a', 'habit_b', 'habit_c']);
    assert.deepEqual(s.checks['2024-06-14'], { habit_a: true, habit_b: true });
    assert.equal(s.actionHistory[0].title, 'Отменено: Удалена задача «Чтение»');
    assert.equal(s.actionHistory[0].reason, 'undo');
    assert.equal('undoable' in s.actionHistory[0], false);
    assert.match(s.actionHistory[0].id, /^undo-\d+$/);
    assert.equal(s.actionHistory[1].title, 'Удалена задача «Чтение»');
    assert.equal(page.api.stored.habits.length, 3);
    assert.equal(page.api.stored.checks['2024-06-14'].habit_b, true);
    assert.equal(page.$('#toast').textContent, 'Действие отменено');
    assert.equal(notice.classList.contains('show'), false);
    // the history card of the saves tab shows the undo entry on top with its sign
    page.window.view = 'tasks';
    page.window.qvSettingsTabV497 = 'saves';
    page.window.render();
    const first = page.$('.action-history-list-v499 > :first-child');
    assert.ok(first.classList.contains('latest'));
    assert.equal(first.querySelector('.action-history-sign-v499').textContent, '↶');
    assert.equal(first.querySelector('b').textContent, 'Отменено: Удалена задача «Чтение»');
    assert.match(first.textContent, /последнее/);
    // the next commit after an undo records nothing new
    await settle(page, page.window.persistState());
    assert.equal(page.state.actionHistory.length, 2);
    page.close();
  });

  test('after a confirmed undo and a persist tick, the next deletion is recorded and can be undone', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 4000 });
    assert.equal(await settle(page, deleteTask(page, 'habit_b')), true);
    assert.equal(await settle(page, page.window.undoLatestAction()), true);
    await page.tick(6000);
    assert.equal(await settle(page, deleteTask(page, 'habit_a')), true);
    assert.equal(page.state.actionHistory[0].title, 'Удалена задача «Зарядка»');
    assert.equal(page.window.historyV499.undoStack.length, 1);
    assert.equal(await settle(page, page.window.undoLatestAction()), true);
    assert.deepEqual(page.api.stored.habits.map((h) => h.id), ['habit_a', 'habit_b', 'habit_c']);
    page.close();
  });

  test('the undo notice hides after 3.5 s', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 4000 });
    await settle(page, deleteTask(page, 'habit_c'));
    assert.ok(page.$('#undoToastV499').classList.contains('show'));
    await page.tick(3600);
    assert.equal(page.$('#undoToastV499').classList.contains('show'), false);
    page.close();
  });

  test('a later tick empties the undo stack; the card\'s undo button is disabled', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 4000 });
    await settle(page, deleteTask(page, 'habit_c'));
    assert.equal(page.window.historyV499.undoStack.length, 1);
    page.eval(`setCheck('2024-06-15', 'habit_b', true);`);
    await settle(page, page.window.saveCriticalV499('task-check'));
    assert.equal(page.window.historyV499.undoStack.length, 0);
    page.window.view = 'tasks';
    page.window.qvSettingsTabV497 = 'saves';
    page.window.render();
    assert.equal(page.$('#undoLatestHistoryV499').disabled, true);
    assert.equal(await page.window.undoLatestAction(), false);
    assert.equal(page.$('#toast').textContent, 'Нет удалений или переименований для отмены');
    page.close();
  });

  test('two goal deletions give two undo points; the first undo restores the second goal only', async () => {
    const doc = smallDocument({ goals: [
      { id: 'g1', title: 'Первая', kind: 'progress', color: 'sun', start: '2024-06-01', deadline: '', target: 100, unit: '%', linkedHabit: '', progress: 10, milestones: [] },
      { id: 'g2', title: 'Вторая', kind: 'progress', color: 'rose', start: '2024-06-01', deadline: '', target: 100, unit: '%', linkedHabit: '', progress: 20, milestones: [] }
    ] });
    const page = await openPage({ stored: doc, settle: 4000 });
    page.eval(`state.goals = state.goals.filter(function (g) { return g.id !== 'g1'; });`);
    await settle(page, page.window.saveImmediately('goal-delete'));
    page.eval(`state.goals = [];`);
    await settle(page, page.window.saveImmediately('goal-delete'));
    assert.equal(page.window.historyV499.undoStack.length, 2);
    const stale = page.window.historyV499.undoStack[1].id;
    assert.equal(await settle(page, page.window.undoLatestAction(stale)), false);
    assert.equal(page.$('#toast').textContent, 'После этого уже было другое изменение');
    assert.equal(await settle(page, page.window.undoLatestAction()), true);
    assert.deepEqual(plain(page.state.goals).map((g) => g.id), ['g2']);
    assert.equal(page.window.historyV499.undoStack.length, 1);
    page.close();
  });

  test('changing only createdAt records nothing', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 4000 });
    page.eval(`state.habits[0].createdAt = '2020-01-01T00:00:00.000Z';`);
    await settle(page, page.window.saveCriticalV499('field-edit'));
    assert.equal(page.state.actionHistory.length, 0);
    page.close();
  });

  test('the 101st entry pushes the oldest out; malformed history is repaired', async () => {
    const history = [{ id: 'act-old', at: '2024-06-01T00:00:00.000Z', title: 'Самая старая', reason: 'x', undoable: false }];
    for (let i = 0; i < 99; i++) history.unshift({ id: 'act-' + i, at: '2024-06-02T00:00:00.000Z', title: 'Запись ' + i, reason: 'x', undoable: false });
    history.splice(5, 0, 'broken', null);
    const page = await openPage({ stored: smallDocument({ actionHistory: history }), settle: 4000 });
    page.eval(`setCheck('2024-06-15', 'habit_c', true);`);
    await settle(page, page.window.saveCriticalV499('task-check'));
    const list = plain(page.state.actionHistory);
    assert.equal(list.length, 100);
    assert.equal(list[0].title, 'Выполнена задача «Растяжка»');
    assert.ok(list.every((e) => e && typeof e === 'object'));
    assert.equal(list.some((e) => e.id === 'act-old'), false);
    page.close();
  });

  test('while checkpoints fail the change is recorded once; the notice waits for the confirmation', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 4000 });
    page.api.postStatus = 500;
    await settle(page, deleteTask(page, 'habit_c'));
    assert.equal(page.$('#undoToastV499'), null);
    await page.tick(20000); // periodic retries, all refused
    assert.equal(page.state.actionHistory.length, 1);
    page.api.postStatus = null;
    await settle(page, page.window.persistState());
    assert.deepEqual(plain(page.state.actionHistory).map((e) => e.title), ['Удалена задача «Растяжка»']);
    assert.ok(page.$('#undoToastV499').classList.contains('show'));
    assert.equal(page.api.stored.habits.length, 2);
    page.close();
  });

  test('clearing the history asks first, keeps the undo stack and saves', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 4000 });
    await settle(page, deleteTask(page, 'habit_c'));
    page.window.view = 'tasks';
    page.window.qvSettingsTabV497 = 'saves';
    page.window.render();
    assert.equal(page.$('#undoLatestHistoryV499').disabled, false);
    page.click('#clearActionHistoryV499');
    assert.equal(page.$('#modalTitle').textContent, 'Очистить историю действий?');
    assert.equal(page.$('#modalBody .confirm-box p').textContent, 'Сами задачи, цели и прогресс останутся без изменений.');
    assert.equal(page.$('#modalSubmit').textContent, 'Очистить');
    assert.equal(page.$('#modalSubmit').className, 'danger');
    page.$('#modalForm').dispatchEvent(new page.window.Event('submit', { cancelable: true }));
    await page.tick(500);
    assert.deepEqual(plain(page.state.actionHistory), []);
    assert.deepEqual(page.api.stored.actionHistory, []);
    assert.equal(page.$('#toast').textContent, 'История очищена');
    assert.equal(page.$('#undoLatestHistoryV499').disabled, false);
    assert.equal(page.$('#clearActionHistoryV499').disabled, true);
    assert.equal(page.$('.action-history-list-v499 .empty').textContent, 'История появится после первого изменения.');
    page.close();
  });

  test('a change made without a save request is committed after the user event, with the inferred reason', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 4000 });
    const view = page.$('#view');
    view.insertAdjacentHTML('beforeend', '<div class="task-row"><button type="button" class="task-delete">Удалить</button></div><input id="probe">');
    page.eval(`state.habits = state.habits.filter(function (h) { return h.id !== 'habit_c'; });`);
    page.click('.task-delete');
    await page.tick(59);
    assert.equal(page.api.statePosts().length, 0);
    await page.tick(500);
    assert.equal(page.api.statePosts().length, 1);
    assert.equal(page.state.actionHistory[0].reason, 'task-delete');
    page.eval(`state.habits[0].title = 'Зарядка!';`);
    page.type('#probe', 'x');
    await page.tick(259);
    assert.equal(page.api.statePosts().length, 1);
    await page.tick(500);
    assert.equal(page.state.actionHistory[0].reason, 'field-edit');
    assert.equal(page.state.actionHistory[0].title, 'Переименована задача: «Зарядка» → «Зарядка!»');
    page.close();
  });
});
