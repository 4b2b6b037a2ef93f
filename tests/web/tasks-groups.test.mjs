// Tasks and groups: the colour rule and palette, weights, group order and icons, the tasks page
// with its actions (tasks, extra todos, groups, hidden tasks) and the shared colour picker.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, smallDocument, plain } from './helpers/harness.mjs';

const TODAY = '2024-06-15';

function task(id, title, category, weight, extra = {}) {
  return { id, title, category, weight, color: 'default', startDate: '2024-06-01', createdAt: '2024-06-01T08:00:00.000Z', active: true, ...extra };
}
// Opens the page on the tasks view with the given document (the settings centre's tasks section).
async function tasksPage(doc = smallDocument()) {
  const page = await openPage({ stored: doc, settle: 4000 });
  page.window.openQuorvelSettingsGroupV129('tasks');
  return page;
}
function rowOf(page, id) {
  return page.$$('#tasksV40List .task-row').find((row) => row.dataset.id === id);
}
function groupRow(page, name) {
  return page.$$('#groupsV40List .group-settings-row').find((row) => row.dataset.group === name);
}
function confirmModal(page) {
  page.$('#modalForm').dispatchEvent(new page.window.Event('submit', { cancelable: true }));
}
function change(page, el, value) {
  el.value = value;
  el.dispatchEvent(new page.window.Event('change', { bubbles: true }));
}
function key(page, el, name, init = {}) {
  const event = new page.window.KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true, ...init });
  el.dispatchEvent(event);
  return event;
}
// A click as the keyboard makes it (Enter or Space on a button): no pointer, detail 0.
function keyClick(page, el) {
  el.dispatchEvent(new page.window.MouseEvent('click', { bubbles: true, cancelable: true, detail: 0 }));
}
function pointerClick(page, el) {
  el.dispatchEvent(new page.window.MouseEvent('click', { bubbles: true, cancelable: true, detail: 1 }));
}

describe('colours, weights and group icons', () => {
  let page;
  before(async () => { page = await openPage({ stored: smallDocument(), settle: 2000 }); });
  after(() => page.close());

  test('the palette holds the fourteen colours in their order', () => {
    const w = page.window;
    assert.deepEqual(plain(w.TASK_COLORS).map((c) => c.key), ['default', 'stone', 'forest', 'foam', 'sun', 'terra', 'rose', 'twilight', 'graphite', 'lagoon', 'cranberry', 'olive', 'cocoa', 'indigo']);
    assert.deepEqual(plain(w.TASK_COLORS[2]), { key: 'forest', label: 'Глубокий лес', color: '#176342' });
  });

  const colours = [
    ['Gray', 'stone'], ['grey', 'stone'], ['SILVER', 'stone'], ['purple', 'default'], ['green', 'default'],
    ['standart', 'default'], ['Standard', 'default'], ['blue', 'foam'], ['amber', 'sun'], ['yellow', 'sun'], ['gold', 'sun'],
    ['orange', 'terra'], ['red', 'rose'], ['violet', 'twilight'], ['lavender', 'twilight'], ['lavanda', 'twilight'],
    ['dark', 'graphite'], ['moss', 'forest'],
    ['mo\u0445', 'forest'],        // Latin m, Latin o, Cyrillic х
    ['m\u043e\u0445', 'forest'],   // Latin m, Cyrillic о, Cyrillic х
    ['M\u041e\u0425', 'forest'],   // the same in capitals
    ['\u043c\u043e\u0445', 'default'], // all Cyrillic is not one of the two spellings
    ['lagoon', 'lagoon'], ['Cranberry', 'cranberry'], ['olive', 'olive'], ['cocoa', 'cocoa'], ['INDIGO', 'indigo'],
    ['forest', 'forest'], [' forest', 'default'], ['', 'default'], [null, 'default'], [undefined, 'default'], [7, 'default'],
    ['__proto__', 'default'], ['constructor', 'default'], ['toString', 'default']
  ];
  for (const [value, expected] of colours) {
    test(`colour ${JSON.stringify(value)} → ${expected}`, () => {
      assert.equal(page.window.normalizeTaskColor(value), expected);
    });
  }
  test('hex and label follow the normalised key, with the standard fallback', () => {
    const w = page.window;
    assert.equal(w.taskColorHex('Gray'), '#8a8d83');
    assert.equal(w.taskColorLabel('Gray'), 'Серый');
    assert.equal(w.taskColorHex('purple'), '#78977d');
    assert.equal(w.taskColorLabel(undefined), 'Стандарт');
  });

  test('weight labels', () => {
    const table = [[1, 'бытовое'], [2, 'обычное'], [3, 'важное'], [4, 'ключевое'], [5, 'главное'], [9, 'главное'], ['5', 'главное'],
      ['4', 'ключевое'], [3.5, 'бытовое'], [0, 'бытовое'], [-2, 'бытовое'], ['abc', 'бытовое'], [undefined, 'бытовое']];
    for (const [value, label] of table) assert.equal(page.window.weightLabel(value), label, String(value));
  });
  test('weight options: five, the selected one marked, 1 by default', () => {
    const select = page.document.createElement('select');
    select.innerHTML = page.window.weightOptions(4);
    assert.deepEqual([...select.options].map((o) => [o.value, o.textContent]),
      [['1', '1 — бытовое'], ['2', '2 — обычное'], ['3', '3 — важное'], ['4', '4 — ключевое'], ['5', '5 — главное']]);
    assert.equal(select.value, '4');
    assert.equal([...select.options].filter((o) => o.hasAttribute('selected')).length, 1);
    select.innerHTML = page.window.weightOptions();
    assert.equal(select.value, '1');
    select.innerHTML = page.window.weightOptions('abc');
    assert.equal(select.value, '1');
  });

  test('group icons: fixed names, the empty name, and the code-point sum for the rest', () => {
    const w = page.window;
    const table = [
      ['Утро', '🌅'], ['Учёба', '📚'], ['Тело', '💪'], ['Дом', '🏠'], ['Проекты', '🧩'], ['', '✨'],
      ['Спорт', '🪄'],            // 1057+1087+1086+1088+1090 = 5408; 5408 mod 12 = 8
      ['ЯЯЯЯЯЯЯЯЯЯ', '🔥'],       // 10 × 1071 reduced mod 9973 after each step = 737; mod 12 = 5 (without the reduction: 6)
      ['🎸', '🪄'],               // one code point 127928 (not two UTF-16 units): 127928 mod 9973 = 8252; mod 12 = 8
      ['утро', '🧭']              // not a fixed name: 1091+1090+1088+1086 = 4355; mod 12 = 11
    ];
    for (const [name, icon] of table) assert.equal(w.catIcon(name), icon, name);
    assert.equal(w.catIcon('Спорт'), w.catIcon('Спорт'));
  });
});

describe('group order', () => {
  let page;
  before(async () => { page = await openPage({ stored: smallDocument(), settle: 2000 }); });
  after(() => page.close());
  function load(habits, groupOrder) {
    page.window.state = page.window.JSON.parse(JSON.stringify({ ...smallDocument(), habits, settings: { startDate: '2024-06-01', groupOrder } }));
    return page.window;
  }

  test('merge: the given order, then the categories of all tasks; trimmed, no empties, no extra group, no duplicates', () => {
    const w = load([task('a', 'A', ' Дом ', 1), task('b', 'B', '', 1), task('c', 'C', 'ДОП', 1), task('d', 'D', 'Тело', 1), task('e', 'E', 'Сон', 1)],
      ['Тело', '  ', 'доп', 'Тело', 'Учёба ']);
    assert.deepEqual(plain(w.mergeGroupOrder(w.state.settings.groupOrder)), ['Тело', 'Учёба', 'Дом', 'Другое', 'Сон']);
    assert.deepEqual(plain(w.mergeGroupOrder(undefined)), ['Дом', 'Другое', 'Тело', 'Сон']);
  });
  test('ordered groups: the stored order first, the rest in Russian collation', () => {
    const w = load([], ['Тело', 'Утро']);
    assert.deepEqual(plain(w.orderedGroups(['Ёлка', 'Арбуз', 'Утро', ' Тело ', 'Утро', '', 'доп', 'Яхта', 'Ель'])), ['Тело', 'Утро', 'Арбуз', 'Ёлка', 'Ель', 'Яхта']);
  });
  test('all group names come from the order and from tasks outside the extra group', () => {
    const w = load([task('a', 'A', 'Дом', 1), task('b', 'B', 'доп', 1), task('c', 'C', 'Тело', 1, { active: false })], ['Спорт']);
    assert.deepEqual(plain(w.allGroupNames()), ['Спорт', 'Дом', 'Тело']);
  });
  test('ensureGroup trims, defaults to "Другое" and appends once', () => {
    const w = load([], ['Тело']);
    assert.equal(w.ensureGroup('  Спорт '), 'Спорт');
    assert.equal(w.ensureGroup('Спорт'), 'Спорт');
    assert.equal(w.ensureGroup('   '), 'Другое');
    assert.deepEqual(plain(w.state.settings.groupOrder), ['Тело', 'Спорт', 'Другое']);
  });
  test('grouping tasks: a missing group is "Другое"; heavier first, then by title; any name is a plain key', () => {
    const w = load([task('a', 'Бег', 'Тело', 2), task('b', 'Armature', '', 1), task('c', 'Альфа', 'Тело', 2), task('d', 'Ёж', 'Тело', 5), task('e', 'X', '__proto__', 1)], []);
    const groups = w.groupHabits(w.state.habits);
    assert.deepEqual(Object.keys(groups).sort(), ['__proto__', 'Другое', 'Тело'].sort());
    assert.deepEqual(plain(groups['Тело'].map((t) => t.title)), ['Ёж', 'Альфа', 'Бег']);
    assert.deepEqual(plain(groups['Другое'].map((t) => t.id)), ['b']);
    assert.deepEqual(plain(groups['__proto__'].map((t) => t.id)), ['e']);
  });
});

describe('tasks page: drawing', () => {
  test('hero, new-task box, the list by group and the groups card', async () => {
    const doc = smallDocument();
    doc.habits.push(task('habit_x', 'Старая', 'Дом', 3, { active: false }), task('habit_e', 'Доп', 'доп', 4));
    const page = await tasksPage(doc);
    const stats = page.$$('.tasks-v40-hero .tasks-v40-stat').map((s) => s.textContent);
    assert.deepEqual(stats, ['3активных', '3групп', '8общий вес']);
    assert.equal(page.$('.tasks-v40-hero h2').textContent, 'Задачи');
    assert.deepEqual(page.$$('#pageNewTaskGroup option').map((o) => o.value), ['Утро', 'Тело', 'Дом', 'Другое']);
    assert.equal(page.$('#pageNewTaskGroup').value, 'Утро');
    assert.equal(page.$('#pageNewTaskWeight').value, '2');
    assert.equal(page.$('#pageNewTaskColor').value, 'default');
    assert.equal(page.$('#pageNewTaskTitle').placeholder, 'Например: учёба');
    // groups of counted tasks in order; rows by weight
    assert.deepEqual(page.$$('#tasksV40List .task-settings-group .group-title').map((g) => g.textContent), ['🌅Утро1', '💪Тело2']);
    assert.deepEqual(page.$$('#tasksV40List .task-row').map((r) => r.dataset.id), ['habit_a', 'habit_b', 'habit_c']);
    const row = rowOf(page, 'habit_b');
    assert.equal(row.querySelector('.task-title-input').value, 'Чтение');
    assert.equal(row.querySelector('.task-cat-input').value, 'Тело');
    assert.equal(row.querySelector('.task-weight-input').value, '2');
    assert.equal(row.querySelector('.task-color-input').value, 'sun');
    assert.equal(row.style.getPropertyValue('--task-color'), '#e6b93e');
    assert.equal(row.querySelector('.task-disable').textContent, 'Выкл.');
    // groups card: every group with its count of tasks that are not old switched-off ones
    assert.deepEqual(page.$$('#groupsV40List .group-settings-row').map((r) => [r.dataset.group, r.querySelector('.group-count').textContent]),
      [['Утро', '1 задача'], ['Тело', '2 задачи'], ['Дом', '0 задач']]);
    assert.equal(groupRow(page, 'Утро').querySelector('.group-up').disabled, true);
    assert.equal(groupRow(page, 'Дом').querySelector('.group-down').disabled, true);
    assert.equal(groupRow(page, 'Тело').querySelector('.group-up').disabled, false);
    // the old switched-off task is hidden; the extra-group task is nowhere
    assert.equal(page.$('details.hidden-tasks summary').textContent, 'Скрытые задачи: 1');
    assert.equal(page.$$('.task-row').some((r) => r.dataset.id === 'habit_e'), false);
    page.close();
  });

  test('empty document: empty list and groups texts, "Другое" preselected', async () => {
    const page = await tasksPage(smallDocument({ habits: [], checks: {}, settings: { startDate: '2024-06-01', groupOrder: [] } }));
    assert.equal(page.$('#tasksV40List .empty').textContent, 'Задач пока нет');
    assert.equal(page.$('#groupsV40List .empty').textContent, 'Групп пока нет');
    assert.deepEqual(page.$$('#pageNewTaskGroup option').map((o) => o.value), ['Другое']);
    assert.equal(page.$('#extraSettingsList .empty.mini-empty').textContent, 'Доп. задач на сегодня нет');
    assert.equal(page.$('details.hidden-tasks'), null);
    page.close();
  });

  test('user text is escaped everywhere it enters the page', async () => {
    const evil = '<img src=x onerror="window.__pwned=1">"\'`';
    const doc = smallDocument();
    doc.habits[0].title = evil;
    doc.habits[0].category = evil;
    doc.extraTodos = { [TODAY]: [{ id: 'x1', title: evil, done: false, weight: 1, color: 'sun', createdAt: '2024-06-15T08:00:00.000Z' }] };
    const page = await tasksPage(doc);
    assert.equal(page.$$('#view img').length, 0);
    assert.equal(rowOf(page, 'habit_a').querySelector('.task-title-input').value, evil);
    assert.ok(groupRow(page, evil), 'the group row carries the raw name');
    assert.equal(page.$('.extra-setting-row .extra-setting-title').value, evil);
    assert.equal(page.window.__pwned, undefined);
    page.close();
  });

  test('a task switched off today is paused and hidden; a single task-day switch is not', async () => {
    const doc = smallDocument({ disabledTaskDays: { [TODAY]: ['habit_c'] } });
    doc.habits[1].disabledFrom = '2024-06-10';
    doc.habits.push(task('habit_f', 'Завтра', 'Тело', 1, { disabledFrom: '2024-06-16' }));
    const page = await tasksPage(doc);
    const paused = rowOf(page, 'habit_b');
    assert.ok(paused.classList.contains('is-disabled'));
    const badge = paused.firstElementChild;
    assert.ok(badge.classList.contains('pause-state-v126'));
    assert.equal(badge.textContent, '⏸ На паузе');
    assert.equal(badge.title, 'Задача не участвует в расчётах');
    assert.equal(paused.querySelector('.task-disable').textContent, 'Вкл.');
    assert.equal(paused.querySelector('.task-disable').title, 'Включить');
    for (const id of ['habit_c', 'habit_f']) {
      assert.equal(rowOf(page, id).classList.contains('is-disabled'), false, id);
      assert.equal(rowOf(page, id).querySelector('.pause-state-v126'), null, id);
    }
    const hidden = page.$$('details.hidden-tasks .task-row').map((r) => r.dataset.id);
    assert.deepEqual(hidden, ['habit_b']);
    const hiddenRow = page.$('details.hidden-tasks .task-row');
    assert.equal(hiddenRow.querySelector('.task-restore').className, 'ghost task-restore');
    assert.equal(hiddenRow.querySelector('.task-delete').className, 'danger task-delete');
    page.close();
  });
});

describe('tasks page: switching tasks off and on', () => {
  for (const via of ['Вкл.', 'Вернуть']) {
    test(`"${via}" switches a task on with the toast and a critical save`, async () => {
      const doc = smallDocument();
      doc.habits[1].disabledFrom = '2024-06-12';
      const page = await tasksPage(doc);
      const before = page.api.statePosts().length;
      const button = via === 'Вкл.' ? rowOf(page, 'habit_b').querySelector('.task-disable') : page.$('details.hidden-tasks .task-restore');
      page.click(button);
      assert.equal(page.$('#toast').textContent, 'Задача снова включена');
      const t = plain(page.state.habits[1]);
      assert.equal(t.disabledFrom, '');
      assert.deepEqual(t.disabledPeriods, [{ from: '2024-06-12', to: '2024-06-14' }]);
      assert.equal(t.active, true);
      assert.equal(page.$('details.hidden-tasks'), null);
      await page.tick(400);
      assert.ok(page.api.statePosts().length > before);
      assert.equal(page.api.stored.habits[1].disabledFrom, '');
      page.close();
    });
  }
  test('"Вернуть" brings back an old task with active false', async () => {
    const doc = smallDocument();
    doc.habits.push(task('habit_old', 'Старая', 'Дом', 3, { active: false }));
    const page = await tasksPage(doc);
    page.click(page.$('details.hidden-tasks .task-restore'));
    assert.equal(page.state.habits[3].active, true);
    assert.ok(rowOf(page, 'habit_old'));
    await page.tick(400);
    assert.equal(page.api.stored.habits[3].active, true);
    page.close();
  });
  test('"Выкл." switches a task off from today and it moves under the hidden tasks', async () => {
    const page = await tasksPage();
    page.click(rowOf(page, 'habit_a').querySelector('.task-disable'));
    assert.equal(page.state.habits[0].disabledFrom, TODAY);
    assert.equal(page.$('#toast').textContent, 'Задача выключена с сегодняшнего дня');
    assert.deepEqual(page.$$('details.hidden-tasks .task-row').map((r) => r.dataset.id), ['habit_a']);
    page.close();
  });
});

describe('tasks page: adding tasks', () => {
  test('an empty title asks for one, focuses the field and keeps the choices', async () => {
    const page = await tasksPage();
    change(page, page.$('#pageNewTaskWeight'), '5');
    page.$('#pageNewTaskTitle').value = '   ';
    page.click('#pageAddTaskRow');
    assert.equal(page.$('#toast').textContent, 'Введите название задачи');
    assert.equal(page.document.activeElement, page.$('#pageNewTaskTitle'));
    assert.equal(page.$('#pageNewTaskWeight').value, '5');
    assert.equal(page.state.habits.length, 3);
    page.close();
  });

  test('with the group list left alone the task goes into the first group; Enter adds too', async () => {
    const page = await tasksPage();
    page.$('#pageNewTaskTitle').value = '  Бег  ';
    const enter = key(page, page.$('#pageNewTaskTitle'), 'Enter');
    assert.equal(enter.defaultPrevented, true);
    const added = plain(page.state.habits[3]);
    assert.equal(added.title, 'Бег');
    assert.equal(added.category, 'Утро');
    assert.equal(added.weight, 2);
    assert.equal(added.color, 'default');
    assert.equal(added.startDate, TODAY);
    assert.equal(added.active, true);
    assert.match(added.id, /^habit_[0-9a-z]+_[0-9a-z]{1,6}$/);
    assert.equal(added.createdAt, new page.window.Date().toISOString());
    assert.equal(page.$('#toast').textContent, 'Задача добавлена');
    assert.equal(page.$('#pageNewTaskTitle').value, '');
    assert.equal(page.document.activeElement, page.$('#pageNewTaskTitle'), 'ready for the next one');
    assert.ok(rowOf(page, added.id));
    await page.tick(400);
    assert.equal(page.api.stored.habits[3].title, 'Бег');
    assert.equal(page.api.stored.actionHistory[0].title, 'Добавлена задача «Бег»');
    page.close();
  });

  test('a redraw by the shell keeps what is being typed and where the keyboard is; adding starts afresh', async () => {
    const page = await tasksPage();
    const title = page.$('#pageNewTaskTitle');
    title.value = 'Полу';
    title.focus();
    title.setSelectionRange(2, 2);
    change(page, page.$('#pageNewTaskWeight'), '5');
    change(page, page.$('#pageNewTaskGroup'), 'Тело');
    page.$('#pageNewTaskColor').value = 'rose';
    page.$('#newGroupName').value = 'Сп';
    page.$('#settingsExtraTitle').value = 'Купить';
    page.window.render();
    assert.notEqual(page.$('#pageNewTaskTitle'), title, 'the page was drawn anew');
    assert.deepEqual(['#pageNewTaskTitle', '#pageNewTaskWeight', '#pageNewTaskGroup', '#pageNewTaskColor', '#newGroupName', '#settingsExtraTitle'].map((id) => page.$(id).value),
      ['Полу', '5', 'Тело', 'rose', 'Сп', 'Купить']);
    assert.equal(page.$('#pageNewTaskColor').closest('.color-picker-field').querySelector('.color-picker-label').textContent, 'Пыльная роза');
    assert.equal(page.document.activeElement, page.$('#pageNewTaskTitle'));
    assert.equal(page.$('#pageNewTaskTitle').selectionStart, 2);
    page.click('#pageAddTaskRow');
    assert.deepEqual(['#pageNewTaskTitle', '#pageNewTaskWeight', '#pageNewTaskGroup', '#pageNewTaskColor', '#newGroupName', '#settingsExtraTitle'].map((id) => page.$(id).value),
      ['', '2', 'Утро', 'default', 'Сп', 'Купить']);
    // a preselection is not a choice: it follows the new drawing
    page.eval(`state.settings.groupOrder.unshift('Дом');`);
    page.window.render();
    assert.equal(page.$('#pageNewTaskGroup').value, 'Дом');
    page.close();
  });

  test('the chosen group, weight and colour are taken', async () => {
    const page = await tasksPage();
    page.$('#pageNewTaskTitle').value = 'Планка';
    change(page, page.$('#pageNewTaskGroup'), 'Тело');
    change(page, page.$('#pageNewTaskWeight'), '5');
    const picker = page.$('#pageNewTaskColor').closest('.color-picker-field');
    pointerClick(page, picker.querySelector('.color-picker-toggle'));
    pointerClick(page, picker.querySelector('[data-color-choice="cranberry"]'));
    page.click('#pageAddTaskRow');
    const added = plain(page.state.habits[3]);
    assert.deepEqual([added.category, added.weight, added.color], ['Тело', 5, 'cranberry']);
    assert.equal(rowOf(page, added.id).closest('.task-settings-group').dataset.group, 'Тело');
    page.close();
  });
});

describe('tasks page: editing rows', () => {
  test('typing a title records one debounced save per pause; an empty title becomes "Без названия"', async () => {
    const page = await tasksPage();
    const before = page.api.statePosts().length;
    const input = rowOf(page, 'habit_a').querySelector('.task-title-input');
    for (const text of ['З', 'За', 'Зар']) { page.type(input, text); await page.tick(50); }
    assert.equal(page.state.habits[0].title, 'Зар');
    assert.equal(page.api.statePosts().length, before);
    await page.tick(400);
    assert.equal(page.api.statePosts().length, before + 1);
    assert.equal(page.api.stored.actionHistory[0].title, 'Переименована задача: «Зарядка» → «Зар»');
    page.type(input, '   ');
    assert.equal(page.state.habits[0].title, 'Без названия');
    assert.equal(input.value, '   ', 'the field keeps what the user typed');
    page.close();
  });

  test('group, weight and colour changes', async () => {
    const page = await tasksPage();
    const row = rowOf(page, 'habit_c');
    change(page, row.querySelector('.task-weight-input'), '4');
    assert.equal(page.state.habits[2].weight, 4);
    assert.equal(page.$('.tasks-v40-hero [data-stat="weight"]').textContent, '11');
    const picker = row.querySelector('.color-picker-field');
    pointerClick(page, picker.querySelector('.color-picker-toggle'));
    pointerClick(page, picker.querySelector('[data-color-choice="indigo"]'));
    assert.equal(page.state.habits[2].color, 'indigo');
    assert.equal(row.style.getPropertyValue('--task-color'), '#4e5aa8');
    assert.equal(picker.style.getPropertyValue('--selected-color'), '#4e5aa8');
    const select = row.querySelector('.task-cat-input');
    select.focus();
    change(page, select, 'Утро');
    assert.equal(page.state.habits[2].category, 'Утро');
    assert.equal(rowOf(page, 'habit_c').closest('.task-settings-group').dataset.group, 'Утро');
    assert.equal(page.document.activeElement, rowOf(page, 'habit_c').querySelector('.task-cat-input'), 'focus follows the row');
    await page.tick(400);
    assert.deepEqual([page.api.stored.habits[2].category, page.api.stored.habits[2].weight, page.api.stored.habits[2].color], ['Утро', 4, 'indigo']);
    page.close();
  });

  test('deleting a task asks, removes it with its ticks and saves at once', async () => {
    const page = await tasksPage();
    page.click(rowOf(page, 'habit_a').querySelector('.task-delete'));
    assert.equal(page.$('#modalTitle').textContent, 'Удалить задачу?');
    assert.equal(page.$('#modalBody .confirm-box p').textContent, 'Точно удалить задачу «Зарядка» и её отметки?');
    assert.equal(page.$('#modalSubmit').textContent, 'Удалить');
    assert.equal(page.$('#modalSubmit').className, 'danger');
    confirmModal(page);
    assert.deepEqual(plain(page.state.habits).map((h) => h.id), ['habit_b', 'habit_c']);
    assert.deepEqual(plain(page.state.checks), { '2024-06-14': { habit_b: true } });
    assert.equal(page.$('#toast').textContent, 'Задача удалена');
    assert.equal(rowOf(page, 'habit_a'), undefined);
    assert.equal(page.document.activeElement, rowOf(page, 'habit_b').querySelector('.task-delete'), 'the keyboard moves on to the next row');
    await page.tick(50);
    assert.equal(page.api.stored.habits.length, 2);
    assert.equal(page.$('#undoToastV499 span').textContent, 'Удалена задача «Зарядка»');
    page.close();
  });

  test('rows and groups that no longer exist do nothing', async () => {
    const page = await tasksPage();
    const row = rowOf(page, 'habit_a');
    page.eval(`state.habits.shift();`);
    const before = JSON.stringify(page.state);
    page.click(row.querySelector('.task-delete'));
    page.click(row.querySelector('.task-disable'));
    page.type(row.querySelector('.task-title-input'), 'Призрак');
    change(page, row.querySelector('.task-weight-input'), '5');
    assert.equal(page.$('#modal').open, false);
    page.window.deleteGroup('Нет такой');
    page.window.renameGroup('Нет такой', 'Новая');
    page.window.moveGroup('Нет такой', 1);
    assert.equal(page.$('#modal').open, false);
    assert.equal(JSON.stringify(page.state), before);
    page.close();
  });

  test('cancelling the deletion keeps everything', async () => {
    const page = await tasksPage();
    page.click(rowOf(page, 'habit_a').querySelector('.task-delete'));
    page.click('#modalCancel');
    assert.equal(page.state.habits.length, 3);
    assert.equal(page.$('#modal').open, false);
    page.close();
  });
});

describe('tasks page: groups', () => {
  test('adding Спорт without tasks keeps it in the order and lists it with 0; empty, duplicate and "доп" are refused', async () => {
    const page = await tasksPage();
    const refusals = [['   ', 'Введите название группы'], ['Тело', 'Группа «Тело» уже есть'], [' ДОП ', 'Название «доп» занято доп. задачами']];
    for (const [value, toast] of refusals) {
      page.$('#newGroupName').value = value;
      page.click('#addGroupBtn');
      assert.equal(page.$('#toast').textContent, toast);
      assert.equal(page.$('#newGroupName').value, value, 'the entered name stays');
      assert.equal(page.document.activeElement, page.$('#newGroupName'));
    }
    assert.deepEqual(plain(page.state.settings.groupOrder), ['Утро', 'Тело']);
    page.$('#newGroupName').value = ' Спорт ';
    key(page, page.$('#newGroupName'), 'Enter');
    assert.equal(page.$('#toast').textContent, 'Группа добавлена');
    assert.deepEqual(plain(page.state.settings.groupOrder), ['Утро', 'Тело', 'Спорт']);
    assert.equal(groupRow(page, 'Спорт').querySelector('.group-count').textContent, '0 задач');
    assert.ok(page.$$('#pageNewTaskGroup option').some((o) => o.value === 'Спорт'));
    const icon = groupRow(page, 'Спорт').querySelector('.group-icon').textContent;
    page.window.render();
    assert.equal(groupRow(page, 'Спорт').querySelector('.group-icon').textContent, icon, 'the same icon on every render');
    await page.tick(400);
    assert.deepEqual(page.api.stored.settings.groupOrder, ['Утро', 'Тело', 'Спорт']);
    page.close();
  });

  test('renaming Спорт onto the existing Тело merges them', async () => {
    const doc = smallDocument({ settings: { startDate: '2024-06-01', groupOrder: ['Утро', 'Спорт', 'Тело'] } });
    doc.habits.push(task('habit_s', 'Бег', 'Спорт', 3), task('habit_t', 'Плавание', 'Спорт', 2, { active: false }));
    const page = await tasksPage(doc);
    const input = groupRow(page, 'Спорт').querySelector('.group-name-input');
    change(page, input, '  Тело ');
    await page.tick(1); // leaving the field commits once the focus has landed
    assert.equal(page.$('#toast').textContent, 'Группа переименована');
    assert.deepEqual(plain(page.state.settings.groupOrder), ['Утро', 'Тело']);
    assert.deepEqual(plain(page.state.habits).map((h) => h.category), ['Утро', 'Тело', 'Тело', 'Тело', 'Тело']);
    assert.equal(groupRow(page, 'Спорт'), undefined);
    assert.equal(groupRow(page, 'Тело').querySelector('.group-count').textContent, '3 задачи');
    await page.tick(400);
    assert.deepEqual(page.api.stored.settings.groupOrder, ['Утро', 'Тело']);
    assert.equal(page.api.stored.actionHistory[0].undoable, true);
    page.close();
  });

  test('renaming "Другое" moves tasks without a stored group; same, empty or "доп" names change nothing', async () => {
    const doc = smallDocument({ settings: { startDate: '2024-06-01', groupOrder: ['Утро', 'Тело', 'Другое'] } });
    doc.habits.push(task('habit_o', 'Прочее', 'Другое', 1));
    const page = await tasksPage(doc);
    for (const name of ['Другое', '   ', 'доп']) {
      change(page, groupRow(page, 'Другое').querySelector('.group-name-input'), name);
      await page.tick(1);
      assert.deepEqual(plain(page.state.settings.groupOrder), ['Утро', 'Тело', 'Другое'], name);
      assert.equal(groupRow(page, 'Другое').querySelector('.group-name-input').value, 'Другое', 'the field shows the kept name');
    }
    assert.equal(page.$('#toast').textContent, 'Название «доп» занято доп. задачами');
    page.state.habits[3].category = '';
    const field = groupRow(page, 'Другое').querySelector('.group-name-input');
    field.focus();
    field.value = 'Разное';
    key(page, field, 'Enter');
    assert.equal(page.state.habits[3].category, 'Разное');
    assert.deepEqual(plain(page.state.settings.groupOrder), ['Утро', 'Тело', 'Разное']);
    assert.equal(page.document.activeElement, groupRow(page, 'Разное').querySelector('.group-name-input'), 'Enter keeps the focus in the renamed field');
    await page.tick(1);
    assert.equal(page.$('#toast').textContent, 'Группа переименована');
    page.close();
  });

  test('moving groups swaps neighbours and stores the full list; the ends do nothing', async () => {
    const doc = smallDocument({ settings: { startDate: '2024-06-01', groupOrder: ['Утро', 'Тело', 'Дом'] } });
    const page = await tasksPage(doc);
    const down = groupRow(page, 'Утро').querySelector('.group-down');
    down.focus();
    page.click(down);
    assert.deepEqual(plain(page.state.settings.groupOrder), ['Тело', 'Утро', 'Дом']);
    assert.deepEqual(page.$$('#tasksV40List .task-settings-group').map((g) => g.dataset.group), ['Тело', 'Утро']);
    assert.equal(page.document.activeElement, groupRow(page, 'Утро').querySelector('.group-down'), 'the keyboard stays on the moved group');
    page.window.moveGroup('Дом', 1);
    page.window.moveGroup('Тело', -1);
    assert.deepEqual(plain(page.state.settings.groupOrder), ['Тело', 'Утро', 'Дом']);
    page.click(groupRow(page, 'Дом').querySelector('.group-up'));
    assert.deepEqual(plain(page.state.settings.groupOrder), ['Тело', 'Дом', 'Утро']);
    await page.tick(400);
    assert.deepEqual(page.api.stored.settings.groupOrder, ['Тело', 'Дом', 'Утро']);
    page.close();
  });

  test('deleting "Другое" with 2 tasks offers "Перенести" into "Без группы"', async () => {
    const doc = smallDocument({ settings: { startDate: '2024-06-01', groupOrder: ['Утро', 'Тело', 'Другое'] } });
    doc.habits.push(task('habit_o', 'Прочее', 'Другое', 1), task('habit_p', 'Старое', 'Другое', 1, { active: false }));
    const page = await tasksPage(doc);
    page.click(groupRow(page, 'Другое').querySelector('.group-delete'));
    assert.equal(page.$('#modalTitle').textContent, 'Удалить группу?');
    assert.equal(page.$('#modalBody .confirm-box p').textContent, 'В группе «Другое» есть 2 задачи. Перенести их в «Без группы»?');
    assert.equal(page.$('#modalSubmit').textContent, 'Перенести');
    assert.equal(page.$('#modalSubmit').className, 'primary');
    confirmModal(page);
    assert.deepEqual(plain(page.state.habits).slice(3).map((h) => h.category), ['Без группы', 'Без группы']);
    assert.deepEqual(plain(page.state.settings.groupOrder), ['Утро', 'Тело', 'Без группы']);
    assert.equal(page.$('#toast').textContent, 'Группа удалена');
    await page.tick(50);
    assert.deepEqual(page.api.stored.settings.groupOrder, ['Утро', 'Тело', 'Без группы']);
    assert.equal(page.api.stored.habits[4].category, 'Без группы');
    page.close();
  });

  test('deleting a group with tasks moves them into "Другое"', async () => {
    const page = await tasksPage();
    page.click(groupRow(page, 'Тело').querySelector('.group-delete'));
    assert.equal(page.$('#modalBody .confirm-box p').textContent, 'В группе «Тело» есть 2 задачи. Перенести их в «Другое»?');
    confirmModal(page);
    assert.deepEqual(plain(page.state.habits).map((h) => h.category), ['Утро', 'Другое', 'Другое']);
    assert.deepEqual(plain(page.state.settings.groupOrder), ['Утро', 'Другое']);
    assert.equal(page.document.activeElement, groupRow(page, 'Утро').querySelector('.group-delete'), 'the keyboard moves on to the row before');
    page.close();
  });

  test('deleting an empty group asks with its name and a danger "Удалить"', async () => {
    const doc = smallDocument({ settings: { startDate: '2024-06-01', groupOrder: ['Утро', 'Тело', 'Спорт'] } });
    const page = await tasksPage(doc);
    page.click(groupRow(page, 'Спорт').querySelector('.group-delete'));
    assert.equal(page.$('#modalBody .confirm-box p').textContent, 'Удалить группу «Спорт»?');
    assert.equal(page.$('#modalSubmit').textContent, 'Удалить');
    assert.equal(page.$('#modalSubmit').className, 'danger');
    confirmModal(page);
    assert.deepEqual(plain(page.state.settings.groupOrder), ['Утро', 'Тело']);
    assert.equal(groupRow(page, 'Спорт'), undefined);
    page.close();
  });
});

describe('tasks page: extra todos', () => {
  test('adding: an empty title is refused; the new todo joins today\'s list', async () => {
    const page = await tasksPage();
    page.$('#settingsExtraTitle').value = ' ';
    page.click('#settingsAddExtra');
    assert.equal(page.$('#toast').textContent, 'Введите доп. задачу');
    assert.equal(page.document.activeElement, page.$('#settingsExtraTitle'));
    assert.equal(page.$('#settingsExtraTitle').getAttribute('autocomplete'), 'off');
    page.$('#settingsExtraTitle').value = 'Позвонить';
    change(page, page.$('#settingsExtraWeight'), '3');
    key(page, page.$('#settingsExtraTitle'), 'Enter');
    const list = plain(page.state.extraTodos[TODAY]);
    assert.equal(list.length, 1);
    assert.deepEqual({ ...list[0], id: '', createdAt: '' }, { id: '', title: 'Позвонить', done: false, weight: 3, color: 'default', createdAt: '' });
    assert.match(list[0].id, /^extra_/);
    assert.equal(page.$('#toast').textContent, 'Доп. задача добавлена');
    const row = page.$('#extraSettingsList .extra-setting-row');
    assert.equal(row.dataset.date, TODAY);
    assert.equal(row.querySelector('.extra-setting-group').textContent, 'доп');
    await page.tick(100);
    assert.equal(page.api.stored.extraTodos[TODAY][0].title, 'Позвонить');
    page.close();
  });

  test('rows sort by weight then title, edit in place and delete after a question', async () => {
    const items = [
      { id: 'x1', title: 'Бэ', done: false, weight: 1, color: 'sun', createdAt: '2024-06-15T08:00:00.000Z' },
      { id: 'x2', title: 'Аа', done: true, weight: 1, color: 'rose', createdAt: '2024-06-15T08:00:00.000Z' },
      { id: 'x3', title: 'Вв', done: false, weight: 4, color: 'foam', createdAt: '2024-06-15T08:00:00.000Z' }
    ];
    const page = await tasksPage(smallDocument({ extraTodos: { [TODAY]: items, '2024-06-14': [{ ...items[0], id: 'old' }] } }));
    const rows = () => page.$$('#extraSettingsList .extra-setting-row');
    assert.deepEqual(rows().map((r) => r.dataset.id), ['x3', 'x2', 'x1']);
    const first = rows()[0];
    page.type(first.querySelector('.extra-setting-title'), '  ');
    assert.equal(page.state.extraTodos[TODAY][2].title, 'Без названия');
    change(page, first.querySelector('.extra-setting-weight'), '2');
    assert.equal(page.state.extraTodos[TODAY][2].weight, 2);
    const picker = first.querySelector('.color-picker-field');
    pointerClick(page, picker.querySelector('.color-picker-toggle'));
    pointerClick(page, picker.querySelector('[data-color-choice="olive"]'));
    assert.equal(page.state.extraTodos[TODAY][2].color, 'olive');
    assert.equal(first.style.getPropertyValue('--task-color'), '#6f7f3a');
    page.click(rows()[1].querySelector('.extra-setting-delete'));
    assert.equal(page.$('#modalTitle').textContent, 'Удалить доп. задачу?');
    assert.equal(page.$('#modalBody .confirm-box p').textContent, 'Точно удалить «Аа»?');
    assert.equal(page.$('#modalSubmit').className, 'danger');
    confirmModal(page);
    assert.deepEqual(plain(page.state.extraTodos[TODAY]).map((i) => i.id), ['x1', 'x3']);
    assert.equal(page.$('#toast').textContent, 'Доп. задача удалена');
    assert.equal(page.state.extraTodos['2024-06-14'].length, 1, 'other days untouched');
    await page.tick(400);
    assert.deepEqual(page.api.stored.extraTodos[TODAY].map((i) => i.id), ['x1', 'x3']);
    page.close();
  });
});

describe('colour picker', () => {
  async function pickerPage() {
    const page = await tasksPage();
    const fields = page.$$('.color-picker-field');
    return { page, a: fields[0], b: fields[1] };
  }
  test('markup: toggle, hidden input, collapsed palette with one choice per colour', async () => {
    const { page, a } = await pickerPage();
    assert.ok(a.classList.contains('field') && a.classList.contains('color-field') && a.classList.contains('color-picker-field'));
    assert.equal(a.dataset.colorField, 'pageNewTaskColor');
    assert.match(a.dataset.pickerId, /^colorfield_/);
    const toggle = a.querySelector('.color-picker-toggle');
    assert.equal(toggle.getAttribute('aria-expanded'), 'false');
    assert.equal(toggle.getAttribute('aria-haspopup'), 'listbox');
    assert.equal(toggle.querySelector('.color-picker-label').textContent, 'Стандарт');
    assert.equal(a.querySelector('label').getAttribute('for'), toggle.id, 'the label opens the picker');
    const input = a.querySelector('input[type="hidden"]');
    assert.equal(input.id, 'pageNewTaskColor');
    assert.equal(input.dataset.color, 'default');
    const palette = a.querySelector('.color-palette');
    assert.ok(palette.classList.contains('collapsed'));
    assert.equal(palette.getAttribute('role'), 'listbox');
    assert.equal(palette.getAttribute('aria-label'), 'Выбор цвета');
    assert.equal(palette.querySelectorAll('.color-choice').length, 14);
    assert.deepEqual(page.$$('.color-choice.active').length, page.$$('.color-picker-field').length);
    const inline = page.$('.task-row .color-picker-field');
    assert.equal(inline.className, 'inline-color-select color-field color-picker-field compact-color-picker');
    assert.equal(inline.querySelector('input').className, 'task-color-input');
    page.close();
  });

  test('opening one closes the others; a second click closes it; a click outside closes all', async () => {
    const { page, a, b } = await pickerPage();
    const toggleA = a.querySelector('.color-picker-toggle');
    pointerClick(page, toggleA);
    assert.ok(a.classList.contains('open'));
    assert.equal(toggleA.getAttribute('aria-expanded'), 'true');
    assert.equal(a.querySelector('.color-palette').classList.contains('collapsed'), false);
    pointerClick(page, b.querySelector('.color-picker-toggle'));
    assert.equal(a.classList.contains('open'), false);
    assert.ok(b.classList.contains('open'));
    pointerClick(page, b.querySelector('.color-picker-toggle'));
    assert.equal(b.classList.contains('open'), false);
    pointerClick(page, toggleA);
    pointerClick(page, page.$('.tasks-v40-hero'));
    assert.equal(page.$$('.color-picker-field.open').length, 0);
    page.close();
  });

  test('choosing fires input and change once each, updates the picker and stops the click', async () => {
    const { page, a } = await pickerPage();
    const input = a.querySelector('input');
    const seen = [];
    input.addEventListener('input', () => seen.push('input'));
    input.addEventListener('change', () => seen.push('change'));
    let bubbled = 0;
    page.$('#view').addEventListener('click', () => bubbled++);
    pointerClick(page, a.querySelector('.color-picker-toggle'));
    pointerClick(page, a.querySelector('[data-color-choice="twilight"]'));
    assert.deepEqual(seen, ['input', 'change']);
    assert.equal(bubbled, 0, 'no other handler sees the picker\'s clicks');
    assert.equal(input.value, 'twilight');
    assert.equal(input.dataset.color, 'twilight');
    assert.equal(a.classList.contains('open'), false);
    assert.equal(a.querySelector('.color-picker-label').textContent, 'Сумерки');
    assert.equal(a.style.getPropertyValue('--selected-color'), '#6b62b8');
    assert.equal(a.querySelector('.color-select-swatch').style.getPropertyValue('--selected-color'), '#6b62b8');
    assert.deepEqual([...a.querySelectorAll('.color-choice.active')].map((c) => c.dataset.colorChoice), ['twilight']);
    assert.equal(a.querySelector('.color-picker-toggle').getAttribute('aria-label'), 'Цвет: Сумерки');
    page.close();
  });

  test('keyboard: arrow opens, arrows and Home/End walk, Enter chooses, Escape closes; focus returns to the toggle', async () => {
    const { page, a } = await pickerPage();
    const toggle = a.querySelector('.color-picker-toggle');
    const choices = [...a.querySelectorAll('.color-choice')];
    toggle.focus();
    key(page, toggle, 'ArrowDown');
    assert.ok(a.classList.contains('open'));
    assert.equal(page.document.activeElement, choices[0], 'the current colour has the focus');
    key(page, choices[0], 'ArrowRight');
    key(page, choices[1], 'ArrowDown');
    assert.equal(page.document.activeElement, choices[2]);
    key(page, choices[2], 'ArrowLeft');
    assert.equal(page.document.activeElement, choices[1]);
    key(page, choices[1], 'End');
    assert.equal(page.document.activeElement, choices[13]);
    key(page, choices[13], 'ArrowRight');
    assert.equal(page.document.activeElement, choices[0], 'wraps around');
    key(page, choices[0], 'ArrowUp');
    assert.equal(page.document.activeElement, choices[13]);
    key(page, choices[13], 'Home');
    const escape = key(page, choices[0], 'Escape');
    assert.equal(escape.defaultPrevented, true);
    assert.equal(a.classList.contains('open'), false);
    assert.equal(page.document.activeElement, toggle);
    // Enter on the toggle (a click without a pointer) opens with the focus inside
    keyClick(page, toggle);
    assert.ok(a.classList.contains('open'));
    assert.equal(page.document.activeElement, choices[0]);
    key(page, choices[0], 'ArrowRight');
    keyClick(page, page.document.activeElement);
    assert.equal(page.$('#pageNewTaskColor').value, 'stone');
    assert.equal(a.classList.contains('open'), false);
    assert.equal(page.document.activeElement, toggle);
    // reopened, the focus lands on the chosen colour; Tab out closes it
    keyClick(page, toggle);
    assert.equal(page.document.activeElement, choices[1]);
    assert.deepEqual(choices.map((c) => c.tabIndex).filter((t) => t === 0).length, 1, 'one tab stop in the palette');
    page.$('#pageAddTaskRow').focus();
    assert.equal(a.classList.contains('open'), false);
    page.close();
  });

  test('a pointer click on the toggle leaves the focus alone; sync and bind read the stored key', async () => {
    const { page, a } = await pickerPage();
    pointerClick(page, a.querySelector('.color-picker-toggle'));
    assert.notEqual(page.document.activeElement && page.document.activeElement.classList.contains('color-choice'), true);
    const input = a.querySelector('input');
    input.value = 'Gray';
    page.window.syncColorPickerField(a);
    assert.equal(input.value, 'stone');
    assert.equal(a.querySelector('.color-picker-label').textContent, 'Серый');
    input.value = '';
    input.setAttribute('data-color', 'red');
    page.window.bindColorSelectPreview('#pageNewTaskColor');
    assert.equal(input.value, 'rose');
    assert.equal(a.getAttribute('data-color-bound'), '1');
    page.close();
  });
});

describe('tasks page: tabs', () => {
  test('the saves tab shows the saves page and the action history card, bound', async () => {
    const page = await tasksPage();
    // The settings centre's section list replaces the tab strip.
    assert.equal(page.$('.settings-tabs-v497'), null);
    page.click('[data-settings-open="saves"]');
    assert.equal(page.window.qvSettingsTabV497, 'saves');
    assert.ok(page.$('.settings-v497-page .saves-v150'));
    assert.equal(page.$('.settings-v497-hero'), null, 'the saves page has its own hero');
    assert.ok(page.$('.action-history-card-v499'));
    assert.equal(page.$('#tasksV40List'), null);
    page.click('[data-settings-open="tasks"]');
    assert.equal(page.window.qvSettingsTabV497, 'tasks');
    assert.ok(page.$('#tasksV40List'));
    assert.equal(page.$('.action-history-card-v499'), null, 'the history belongs to the saves tab only');
    page.close();
  });

  test('a category with surrounding spaces is one group on the tasks page, Today and Month', async () => {
    const page = await tasksPage();
    page.window.state.habits[0].category = '  Утро  ';
    page.window.render();
    assert.doesNotMatch(page.$('#view').textContent, /Раздел не открылся/);
    assert.ok(page.$('.task-settings-group[data-group="Утро"] .task-row[data-id="habit_a"]'));
    assert.equal(page.$('.task-row[data-id="habit_a"] .task-cat-input').value, 'Утро');
    for (const viewId of ['today', 'month']) {
      page.window.view = viewId;
      page.window.render();
      assert.doesNotMatch(page.$('#view').textContent, /Раздел не открылся/, viewId);
    }
    assert.match(page.window.categoryBars(['2024-06-14']), /Утро/);
    page.close();
  });
});
