// Goals in the real window of the real host (startApp of lib/host.mjs): goals of every kind
// created through the dialog, one by keyboard only; a step ticked on a card, once per click and
// once per key press; a goal deleted. After each scenario the document the host stores
// (GET /api/state) holds exactly what the screen shows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { makeHome } from './lib/host.mjs';
import { hostState, openView } from './lib/views.mjs';

// What the cards show, goal by goal.
function screenGoals(page) {
  return page.$$eval('article.goal-card-v159', (cards) => cards.map((card) => ({
    id: card.dataset.goalId,
    title: card.querySelector('h3').textContent,
    kind: card.querySelector('.goal-title-v159 small').textContent,
    label: card.querySelector('.goal-progress-label-v159').textContent,
    percent: card.querySelector('.goal-bar-v159 b').textContent,
    steps: [...card.querySelectorAll('.milestone')].map((b) => ({ id: b.dataset.ms, title: b.title, done: b.classList.contains('done') }))
  })));
}
// The same view of the goals the host stores, computed by the page's own functions.
function storedGoalsAsShown(page, stored) {
  return page.evaluate((doc) => doc.goals.map((g) => {
    const saved = state;
    state = doc;
    try {
      const p = goalProgress(g);
      return { id: g.id, title: g.title, kind: goalKindLabel(g.kind), label: p.label, percent: p.percent + '%', steps: g.milestones.map((s) => ({ id: s.id, title: s.title, done: s.done })) };
    } finally { state = saved; }
  }), stored);
}
// Waits until the host holds what the screen shows; returns the stored goals.
async function assertHostMatchesScreen(page) {
  let last;
  for (let i = 0; i < 60; i++) {
    const stored = await hostState(page);
    const shown = await screenGoals(page);
    last = { shown, stored: stored ? await storedGoalsAsShown(page, stored) : null };
    if (last.stored && JSON.stringify(last.stored) === JSON.stringify(last.shown)) return stored.goals;
    await sleep(150);
  }
  assert.deepEqual(last.stored, last.shown, 'the host stores what the screen shows');
  return null;
}
async function addTasks(page) {
  return page.evaluate(async () => {
    const today = todayKey();
    state.habits.push(
      { id: 'habit_run', title: 'Пробежка', category: 'Тело', weight: 3, color: 'lagoon', startDate: addDays(today, -10), createdAt: new Date().toISOString(), active: true },
      { id: 'habit_read', title: 'Чтение', category: 'Учёба', weight: 2, color: 'sun', startDate: addDays(today, -10), createdAt: new Date().toISOString(), active: true }
    );
    state.settings.startDate = addDays(today, -10);
    state.checks = {};
    for (const back of [0, 1, 3, 4]) state.checks[addDays(today, -back)] = { habit_run: true };
    render();
    return saveCriticalV499('task-add');
  });
}
async function fillDialog(page, { kind, title, steps, linked, target, unit, progress, startBack }) {
  await page.click('#addGoal');
  await page.waitForSelector('#modal[open] #goalTitle');
  await page.fill('#goalTitle', title);
  await page.click(`.goal-kind-card-v493[data-kind="${kind}"]`);
  assert.equal(await page.getAttribute('#modal', 'data-goal-kind'), kind);
  if (steps !== undefined) await page.fill('#goalMilestones', steps);
  if (linked !== undefined) await page.selectOption('#goalLinked', linked);
  if (target !== undefined) await page.fill('#goalTarget', target);
  if (unit !== undefined) await page.fill('#goalUnit', unit);
  if (progress !== undefined) await page.fill('#goalProgress', progress);
  if (startBack !== undefined) await page.fill('#goalStart', await page.evaluate((back) => addDays(todayKey(), -back), startBack));
}
async function visibleFields(page) {
  return page.$$eval('#modalBody .field', (fields) => fields.filter((f) => f.offsetParent !== null).map((f) => f.querySelector('input, textarea, select, button') && (f.dataset.colorField || (f.querySelector('[id]') || {}).id)).filter(Boolean));
}

test('goals of every kind through the dialog, a step ticked per click, a goal deleted', async () => {
  const home = makeHome();
  const app = await openView(home, 'goals', '.goals-v420');
  try {
    const { page } = app;
    assert.equal(await addTasks(page), true);
    assert.equal(await page.textContent('.goals-v420-empty h3'), 'Превратите намерение в понятный маршрут');

    const kinds = [
      { kind: 'milestones', title: 'Выпустить приложение', steps: '[x] Прототип\n[ ] Бета\n[ ] Релиз\n[ ] Отзывы', fields: ['goalTitle', 'goalColor', 'goalMilestones', 'goalTarget', 'goalUnit', 'goalStart', 'goalDeadline'], label: '1/4 этапа' },
      { kind: 'progress', title: 'Ремонт', progress: '45', fields: ['goalTitle', 'goalColor', 'goalProgress', 'goalStart', 'goalDeadline'], label: '45%' },
      { kind: 'linked', title: 'Бегать стабильно', linked: 'habit_run', fields: ['goalTitle', 'goalColor', 'goalLinked', 'goalStart', 'goalDeadline'], label: '57% за 7 дней' },
      { kind: 'streak', title: 'Серия пробежек', linked: 'habit_run', target: '20', startBack: 10, fields: ['goalTitle', 'goalColor', 'goalLinked', 'goalTarget', 'goalUnit', 'goalStart', 'goalDeadline'], label: '4/20 дней' },
      { kind: 'counter', title: 'Накопить', target: '1000', unit: '₽', progress: '250', fields: ['goalTitle', 'goalColor', 'goalTarget', 'goalUnit', 'goalProgress', 'goalStart', 'goalDeadline'], label: '250/1000 ₽' }
    ];
    for (const k of kinds) {
      await fillDialog(page, k);
      assert.deepEqual(await visibleFields(page), k.fields, k.kind + ': the fields of its kind');
      await page.click('#modalSubmit');
      await page.waitForSelector('#modal:not([open])', { state: 'attached' });
      assert.equal(await page.textContent('#toast'), 'Цель добавлена');
      const stored = await assertHostMatchesScreen(page);
      const g = stored[stored.length - 1];
      assert.equal(g.title, k.title);
      assert.equal(g.kind, k.kind);
      const card = (await screenGoals(page)).find((x) => x.id === g.id);
      assert.equal(card.label, k.label);
    }

    // the dialog refuses a streak without a task and stays open
    await fillDialog(page, { kind: 'streak', title: 'Без задачи' });
    await page.click('#modalSubmit');
    assert.equal(await page.textContent('#toast'), 'Выбери связанную задачу');
    assert.ok(await page.$('#modal[open]'));
    await page.click('#modalCancel');
    assert.equal((await hostState(page)).goals.length, 5);

    // one toggle per click, on the step and on its title text
    const bySelector = '[data-ms]:not(.done)';
    const stepId = await page.getAttribute(bySelector, 'data-ms');
    await page.click(`[data-ms="${stepId}"] .goal-step-title-v159`);
    let stored = await assertHostMatchesScreen(page);
    assert.equal(stored[0].milestones.find((s) => s.id === stepId).done, true);
    assert.equal(stored[0].milestones.filter((s) => s.done).length, 2);
    assert.equal((await hostState(page)).actionHistory[0].reason, 'goal-milestone');
    await page.click(`[data-ms="${stepId}"]`);
    stored = await assertHostMatchesScreen(page);
    assert.equal(stored[0].milestones.find((s) => s.id === stepId).done, false);

    // editing: the title changes, a step is renamed, the unchanged steps keep their ids
    const first = stored[0];
    await page.click(`[data-goal-edit="${first.id}"]`);
    assert.equal(await page.textContent('#modalTitle'), 'Изменить цель');
    await page.fill('#goalTitle', 'Выпустить приложение 2.0');
    await page.fill('#goalMilestones', '[x] Прототип\n[x] Бета\n[ ] Релиз в магазине\n[ ] Отзывы');
    await page.click('#modalSubmit');
    assert.equal(await page.textContent('#toast'), 'Цель обновлена');
    stored = await assertHostMatchesScreen(page);
    assert.equal(stored[0].title, 'Выпустить приложение 2.0');
    assert.deepEqual(stored[0].milestones.map((s) => s.id === (first.milestones.find((o) => o.title === s.title) || {}).id), [true, true, false, true]);

    // deleting
    const victim = stored[1];
    await page.click(`[data-goal-delete="${victim.id}"]`);
    assert.equal(await page.textContent('#modalTitle'), 'Удалить цель?');
    await page.click('#modalSubmit');
    assert.equal(await page.textContent('#toast'), 'Цель удалена');
    stored = await assertHostMatchesScreen(page);
    assert.equal(stored.length, 4);
    assert.ok(!stored.some((g) => g.id === victim.id));
  } finally {
    await app.stop();
    rmSync(home, { recursive: true, force: true });
  }
});

test('keyboard only: goals through the dialog, a step ticked by Space and by Enter, Escape cancels', async () => {
  const home = makeHome();
  const app = await openView(home, 'goals', '.goals-v420');
  try {
    const { page } = app;
    const active = () => page.evaluate(() => {
      const el = document.activeElement;
      if (el && el.classList.contains('color-picker-toggle')) return 'color-picker-toggle';
      return el ? (el.id || el.getAttribute('name') || el.dataset.ms || el.className) : '';
    });
    const tabTo = async (predicate, limit = 60) => {
      for (let i = 0; i < limit; i++) {
        if (await page.evaluate(predicate)) return;
        await page.keyboard.press('Tab');
      }
      throw new Error('focus never reached the element');
    };

    await tabTo(() => document.activeElement && document.activeElement.id === 'addGoal');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#modal[open]');
    assert.equal(await active(), 'goalTitle');
    await page.keyboard.type('Накопить на велосипед');
    await page.keyboard.press('Tab');
    assert.equal(await active(), 'color-picker-toggle');
    await page.keyboard.press('Tab');
    assert.equal(await active(), 'goalKindChoice');
    for (let i = 0; i < 4; i++) await page.keyboard.press('ArrowRight');
    assert.equal(await page.getAttribute('#modal', 'data-goal-kind'), 'counter');
    await page.keyboard.press('Tab');
    assert.equal(await active(), 'goalTarget');
    await page.keyboard.press('Control+A');
    await page.keyboard.type('50000');
    await page.keyboard.press('Tab');
    assert.equal(await active(), 'goalUnit');
    await page.keyboard.press('Control+A');
    await page.keyboard.type('₽');
    await page.keyboard.press('Tab');
    assert.equal(await active(), 'goalProgress');
    await page.keyboard.press('Control+A');
    await page.keyboard.type('12500');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#modal:not([open])', { state: 'attached' });
    let stored = await assertHostMatchesScreen(page);
    assert.deepEqual(stored.map((g) => [g.title, g.kind, g.target, g.unit, g.progress]), [['Накопить на велосипед', 'counter', 50000, '₽', 12500]]);
    assert.equal((await screenGoals(page))[0].label, '12500/50000 ₽');

    // a checklist goal, then its first step ticked with Space and again with Enter
    await tabTo(() => document.activeElement && document.activeElement.id === 'addGoal');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#modal[open]');
    await page.keyboard.type('Книга');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    assert.equal(await active(), 'goalKindChoice');
    await page.keyboard.press('Tab');
    assert.equal(await active(), 'goalMilestones');
    await page.keyboard.type('Глава 1\nГлава 2');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await active(), 'goalTitle');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#modal:not([open])', { state: 'attached' });
    stored = await assertHostMatchesScreen(page);
    const book = stored[1];
    assert.deepEqual(book.milestones.map((s) => [s.title, s.done]), [['Глава 1', false], ['Глава 2', false]]);

    const first = book.milestones[0].id;
    await tabToStep(page, first);
    await page.keyboard.press('Space');
    stored = await assertHostMatchesScreen(page);
    assert.equal(stored[1].milestones[0].done, true);
    assert.equal(await active(), first, 'focus stays on the step');
    await page.keyboard.press('Enter');
    stored = await assertHostMatchesScreen(page);
    assert.equal(stored[1].milestones[0].done, false);

    // Escape closes the dialog without a change
    await tabTo(() => document.activeElement && document.activeElement.id === 'addGoal');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#modal[open]');
    await page.keyboard.type('Не сохранять');
    await page.keyboard.press('Escape');
    await page.waitForSelector('#modal:not([open])', { state: 'attached' });
    // the shared dialog gets its own validation and look back
    await page.waitForFunction(() => !document.getElementById('modalForm').noValidate && !document.getElementById('modal').hasAttribute('data-goal-kind'));
    assert.equal((await assertHostMatchesScreen(page)).length, 2);
  } finally {
    await app.stop();
    rmSync(home, { recursive: true, force: true });
  }
});

async function tabToStep(page, stepId) {
  for (let i = 0; i < 80; i++) {
    if (await page.evaluate((id) => document.activeElement && document.activeElement.dataset && document.activeElement.dataset.ms === id, stepId)) return;
    await page.keyboard.press('Tab');
  }
  throw new Error('focus never reached the step');
}
