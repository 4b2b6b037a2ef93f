// The tasks page in its real window against the real host: a group and three tasks of weights 5,
// 2 and 1 added by mouse, the same again by keyboard only (tab order, Enter, the colour picker),
// and a deleted task with ticks brought back from the undo notice. After each scenario the
// document the host stores (GET /api/state) holds exactly what the screen shows.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { makeHome, startApp } from './lib/host.mjs';

let app;
let page;
let home;

before(async () => {
  home = makeHome();
  app = await startApp({ home });
  page = app.page;
  await page.waitForFunction(() => window.state && document.querySelector('#btnTasksSettings'), null, { timeout: 20000 });
  assert.equal((await stored()).status, 200, 'the host serves the stored document');
});
after(async () => {
  if (app) await app.stop();
  if (home) rmSync(home, { recursive: true, force: true });
});

async function stored() {
  return page.evaluate(async () => {
    const response = await fetch('/api/state', { cache: 'no-store' });
    return { status: response.status, body: response.ok ? await response.json() : null };
  });
}
// What the page shows: every task row (main and hidden lists, once per task), the groups card,
// the hero figures and today's ticks as the page's document holds them.
async function screenModel() {
  return page.evaluate(() => {
    const tasks = new Map();
    for (const row of document.querySelectorAll('#view .task-row[data-id]')) {
      if (tasks.has(row.dataset.id)) continue;
      tasks.set(row.dataset.id, {
        id: row.dataset.id,
        title: row.querySelector('.task-title-input').value.trim() || 'Без названия',
        category: row.querySelector('.task-cat-input').value,
        weight: Number(row.querySelector('.task-weight-input').value),
        color: row.querySelector('.task-color-input').value
      });
    }
    return {
      tasks: [...tasks.values()].sort((a, b) => a.id.localeCompare(b.id)),
      groups: [...document.querySelectorAll('#groupsV40List .group-settings-row')].map((row) => row.dataset.group),
      stats: [...document.querySelectorAll('.tasks-v40-hero [data-stat]')].map((el) => Number(el.textContent))
    };
  });
}
function storedModel(doc) {
  const counted = doc.habits.filter((h) => h.active !== false && h.category.trim().toLowerCase() !== 'доп');
  return {
    tasks: doc.habits.map((h) => ({ id: h.id, title: h.title, category: h.category, weight: h.weight, color: h.color }))
      .sort((a, b) => a.id.localeCompare(b.id)),
    groups: doc.settings.groupOrder,
    stats: [counted.length, doc.settings.groupOrder.length, counted.reduce((sum, h) => sum + h.weight, 0)]
  };
}
// Waits until the host's copy matches the screen (saves are debounced), then compares them.
async function assertStoredMatchesScreen() {
  let screen;
  let kept;
  for (let i = 0; i < 60; i++) {
    screen = await screenModel();
    const answer = await stored();
    kept = storedModel(answer.body.state);
    if (JSON.stringify(screen) === JSON.stringify(kept)) break;
    await sleep(250);
  }
  assert.deepEqual(kept, screen);
  return screen;
}
// The settings open on the section last shown; the tasks section is chosen from its list.
async function openTasksPage() {
  await page.click('#btnTasksSettings');
  await page.click('.settings-nav-v129 [data-settings-open="tasks"]');
  await page.waitForSelector('#tasksV40List');
}
async function focusedName() {
  return page.evaluate(() => {
    const el = document.activeElement;
    if (!el || el === document.body) return '';
    if (el.classList.contains('color-picker-toggle')) return '.color-picker-toggle';
    if (el.id) return '#' + el.id;
    return '.' + [...el.classList].join('.');
  });
}
// Presses Tab (or Shift+Tab) until `wanted` has the focus; returns the names passed on the way.
async function tabTo(wanted, limit = 80, backwards = false) {
  const passed = [];
  for (let i = 0; i < limit; i++) {
    await page.keyboard.press(backwards ? 'Shift+Tab' : 'Tab');
    const name = await focusedName();
    passed.push(name);
    if (name === wanted) return passed;
  }
  throw new Error(`${wanted} never got the focus; the tab order went ${passed.join(' → ')}`);
}
async function toastText() {
  return page.textContent('#toast');
}

describe('tasks page against the real host', () => {
  test('by mouse: a group and three tasks of weights 5, 2 and 1', async (t) => {
    await openTasksPage();
    await page.fill('#newGroupName', 'Спорт');
    await page.click('#addGroupBtn');
    await page.waitForSelector('#groupsV40List .group-settings-row[data-group="Спорт"]');
    assert.equal(await page.textContent('#groupsV40List .group-settings-row[data-group="Спорт"] .group-count'), '0 задач');

    const tasks = [['Бег', '5', 'terra'], ['Растяжка', '2', 'foam'], ['Пресс', '1', 'indigo']];
    for (const [title, weight, color] of tasks) {
      await page.fill('#pageNewTaskTitle', title);
      await page.selectOption('#pageNewTaskGroup', 'Спорт');
      await page.selectOption('#pageNewTaskWeight', weight);
      const picker = page.locator('.color-picker-field[data-color-field="pageNewTaskColor"]');
      await picker.locator('.color-picker-toggle').click();
      await picker.locator(`[data-color-choice="${color}"]`).click();
      assert.equal(await page.inputValue('#pageNewTaskColor'), color);
      await page.click('#pageAddTaskRow');
      assert.equal(await toastText(), 'Задача добавлена');
    }
    const rows = await page.$$eval('.task-settings-group[data-group="Спорт"] .task-row', (els) => els.map((r) => [
      r.querySelector('.task-title-input').value, r.querySelector('.task-weight-input').value, r.querySelector('.task-color-input').value]));
    assert.deepEqual(rows, [['Бег', '5', 'terra'], ['Растяжка', '2', 'foam'], ['Пресс', '1', 'indigo']]);
    const screen = await assertStoredMatchesScreen();
    assert.deepEqual(screen.groups, ['Спорт']);
    assert.deepEqual(screen.stats, [3, 1, 8]);

    // The new tasks count on Today at once: ticking the weight-5 one gives 5/8 of the day.
    await page.click('#nav [data-view="today"]');
    const ring = () => page.textContent('.today-main-card .ring');
    assert.equal(await ring(), '0%');
    const heavy = (await stored()).body.state.habits.find((h) => h.title === 'Бег');
    await page.click(`#view .habit-item[data-habit="${heavy.id}"] .check`);
    await page.waitForFunction(() => document.querySelector('.today-main-card .ring').textContent === '63%');
    assert.equal(await page.textContent('.today-main-card .card-head .pill'), 'Хороший темп');
    const day = await page.evaluate(() => todayKey());
    const deadline = Date.now() + 20000;
    let checks = {};
    while (Date.now() < deadline) {
      checks = ((await stored()).body.state.checks || {})[day] || {};
      if (checks[heavy.id]) break;
      await new Promise((resolve) => setTimeout(resolve, 150));
    }
    assert.deepEqual(Object.keys(checks), [heavy.id], 'the host stores the tick the screen shows');
    // Untick again, so the scenarios below start from a day without ticks.
    await page.click(`#view .habit-item[data-habit="${heavy.id}"] .check`);
    await page.waitForFunction(() => document.querySelector('.today-main-card .ring').textContent === '0%');
  });

  test('by keyboard only: tab order, Enter in the title fields and the colour picker', async (t) => {
    // Back to Today (the focus stays on its navigation button), then into the settings.
    await page.click('#nav [data-view="today"]');
    await tabTo('#btnTasksSettings');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#tasksV40List');

    // A new group: Tab to its field, type, Enter.
    await tabTo('#newGroupName');
    await page.keyboard.type('Учёба');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#groupsV40List .group-settings-row[data-group="Учёба"]');
    assert.equal(await focusedName(), '#newGroupName', 'the focus stays for the next group');
    // Move it to the top: the first enabled "↑" is the one of the second row, Учёба.
    await tabTo('.ghost.group-up', 10);
    await page.keyboard.press('Enter');
    assert.deepEqual(await page.$$eval('#groupsV40List .group-settings-row', (els) => els.map((r) => r.dataset.group)), ['Учёба', 'Спорт']);
    assert.equal(await focusedName(), '.ghost.group-down', 'the top row has no "↑"; the focus moves to its "↓"');

    // The first task: back up to the new-task box, then through it in its natural tab order.
    await tabTo('#pageNewTaskTitle', 80, true);
    await page.keyboard.type('Конспект');
    assert.deepEqual(await tabTo('.color-picker-toggle', 3), ['#pageNewTaskGroup', '#pageNewTaskWeight', '.color-picker-toggle']);
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focusedName(), '#pageNewTaskGroup');
    assert.equal(await page.inputValue('#pageNewTaskGroup'), 'Учёба', 'the first group is preselected');
    await page.keyboard.press('Tab');
    await page.keyboard.type('5');
    assert.equal(await page.inputValue('#pageNewTaskWeight'), '5');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    assert.equal(await page.getAttribute('.color-picker-field[data-color-field="pageNewTaskColor"] .color-picker-toggle', 'aria-expanded'), 'true');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.colorChoice), 'default');
    for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowRight');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.colorChoice), 'foam');
    await page.keyboard.press('Escape');
    assert.equal(await page.inputValue('#pageNewTaskColor'), 'default', 'Escape keeps the colour');
    assert.equal(await focusedName(), '.color-picker-toggle');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    assert.equal(await page.inputValue('#pageNewTaskColor'), 'indigo');
    assert.equal(await focusedName(), '.color-picker-toggle');
    await page.keyboard.press('Tab');
    assert.equal(await focusedName(), '#pageAddTaskRow');
    await page.keyboard.press('Enter');
    assert.equal(await toastText(), 'Задача добавлена');
    assert.equal(await focusedName(), '#pageNewTaskTitle', 'ready for the next task');

    // Two more with Enter in the title field; the weight by arrow keys.
    for (const [title, steps] of [['Словарь', 1], ['Повторение', 0]]) {
      await page.keyboard.type(title);
      await page.keyboard.press('Tab');
      await page.keyboard.press('Tab');
      // the weight list starts on 2: Home goes to 1, and one step down from there to 2
      if (steps) { await page.keyboard.press('Home'); await page.keyboard.press('ArrowDown'); } else await page.keyboard.press('Home');
      await page.keyboard.press('Shift+Tab');
      await page.keyboard.press('Shift+Tab');
      assert.equal(await focusedName(), '#pageNewTaskTitle');
      await page.keyboard.press('Enter');
      assert.equal(await toastText(), 'Задача добавлена');
    }
    const rows = await page.$$eval('.task-settings-group[data-group="Учёба"] .task-row', (els) => els.map((r) => [
      r.querySelector('.task-title-input').value, r.querySelector('.task-weight-input').value]));
    assert.deepEqual(rows, [['Конспект', '5'], ['Словарь', '2'], ['Повторение', '1']]);

    // Rename the group by typing and leaving the field with Tab: the focus lands on the row's next
    // control, which the redraw keeps.
    await tabTo('.group-name-input');
    await page.keyboard.press('Control+A');
    await page.keyboard.type('Учёба и книги');
    await page.keyboard.press('Tab');
    await page.waitForSelector('#groupsV40List .group-settings-row[data-group="Учёба и книги"]');
    assert.equal(await page.evaluate(() => {
      const el = document.activeElement;
      return el.classList.contains('group-down') && el.closest('.group-settings-row').dataset.group;
    }), 'Учёба и книги');
    assert.equal(await toastText(), 'Группа переименована');
    const screen = await assertStoredMatchesScreen();
    assert.deepEqual(screen.groups, ['Учёба и книги', 'Спорт']);
    assert.equal(screen.tasks.filter((task) => task.category === 'Учёба и книги').length, 3);
    assert.deepEqual(screen.stats, [6, 2, 16]);
  });

  test('deleting a task with ticks and undoing it from the notice brings the ticks back', async (t) => {
    const id = await page.evaluate(async () => {
      const task = state.habits.find((h) => h.title === 'Бег');
      setCheck(todayKey(), task.id, true);
      await saveCriticalV499('task-check');
      render();
      return task.id;
    });
    let kept = (await stored()).body.state;
    const today = await page.evaluate(() => todayKey());
    assert.equal(kept.checks[today][id], true);

    await page.click(`#tasksV40List .task-row[data-id="${id}"] .task-delete`);
    assert.equal(await page.textContent('#modalBody .confirm-box p'), 'Точно удалить задачу «Бег» и её отметки?');
    await page.click('#modalSubmit');
    await page.waitForSelector('#undoToastV499.show', { timeout: 3000 });
    assert.equal(await page.textContent('#undoToastV499 span'), 'Удалена задача «Бег»');
    kept = (await stored()).body.state;
    assert.equal(kept.habits.some((h) => h.id === id), false, 'the deletion reached the host');
    assert.equal((kept.checks[today] || {})[id], undefined);

    await page.click('#undoToastV499 button');
    await page.waitForFunction(() => document.querySelector('#toast').textContent === 'Действие отменено', null, { timeout: 5000 });
    await page.waitForSelector(`#tasksV40List .task-row[data-id="${id}"]`);
    kept = (await stored()).body.state;
    assert.equal(kept.checks[today][id], true, 'the tick is back on the host');
    assert.equal(kept.actionHistory[0].title, 'Отменено: Удалена задача «Бег»');
    const screen = await assertStoredMatchesScreen();
    assert.ok(screen.tasks.some((task) => task.id === id && task.title === 'Бег' && task.weight === 5));
    assert.deepEqual(screen.stats, [6, 2, 16]);
  });
});
