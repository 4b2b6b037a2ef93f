// The first-run guide: when it opens by itself, its three steps with what each commits to the
// document, skipping, going back, colour cycling, duplicate titles, a weight that is not a number,
// the reserved group name, the goal step through the core's goal dialog, the restart row of the
// About section and the product events it reports.
import { test, describe, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, smallDocument, plain, FakeApi, settle } from './helpers/harness.mjs';

class EventsApi extends FakeApi {
  answer(method, pathName, bodyText) {
    if (pathName === '/api/events') return { status: 200, text: '{"ok":true}\n' };
    return super.answer(method, pathName, bodyText);
  }
  events() { return this.requests.filter((r) => r.path === '/api/events').map((r) => JSON.parse(r.body)); }
}

const FRESH = { habits: [], checks: {}, goals: [], settings: { startDate: '2024-06-15', firstLaunchDate: '2024-06-15', groupOrder: [] } };
async function start(doc = FRESH) {
  const api = new EventsApi({ stored: smallDocument(doc) });
  const page = await openPage({ api, settle: 1500 });
  return page;
}
const guide = (page) => page.$('.onboarding-v140');
const stepTitle = (page) => page.$('.onboarding-step-v140 h3').textContent;
const press = (page, name) => page.click(`[data-onboarding-${name}]`);
const toast = (page) => page.$('#toast').textContent;
async function settleSaves(page) { await page.tick(3000); }

describe('opening', () => {
  let page;
  afterEach(() => page.close());

  test('a fresh document without the done flag opens the guide at start, closable', async () => {
    page = await start();
    const root = guide(page);
    assert.ok(root);
    assert.equal(root.getAttribute('role'), 'dialog');
    assert.equal(root.getAttribute('aria-modal'), 'true');
    assert.ok(root.classList.contains('onboarding-v104'));
    assert.ok(root.querySelector('section.onboarding-card-v140'));
    assert.equal(stepTitle(page), 'Соберите первое направление');
    assert.equal(page.$('.onboarding-progress-v140').getAttribute('aria-label'), 'Шаг 1 из 3');
    assert.equal(page.document.activeElement, page.$('#onboardingGroupV140'));
    assert.equal(page.$('[data-onboarding-close]').getAttribute('aria-label'), 'Закрыть');
    assert.deepEqual(page.api.events(), [{ name: 'onboarding_started', properties: { forced: false } }]);
  });

  // The guide never covers what the user already made (an older backup restored without the flag).
  const withData = [
    ['tasks and ticks', () => { const { onboardingV140Done, ...settings } = smallDocument().settings; return { settings }; }],
    ['one paused task', () => ({ ...FRESH, habits: [{ id: 'habit_p', title: 'Бег', category: 'Тело', weight: 2, color: 'default', startDate: '2024-06-01', active: false }] })]
  ];
  for (const [name, doc] of withData) {
    test(`a document with ${name} and no done flag gets the flag, not the guide`, async () => {
      page = await start(doc());
      assert.equal(guide(page), null);
      assert.equal(page.state.settings.onboardingV140Done, true);
      await settleSaves(page);
      assert.equal(page.api.stored.settings.onboardingV140Done, true, 'the flag is saved');
      assert.deepEqual(page.api.events(), []);
    });
  }

  test('with the flag set it opens only on demand, from the About row', async () => {
    page = await start({ ...FRESH, settings: { ...FRESH.settings, onboardingV140Done: true } });
    assert.equal(guide(page), null);
    assert.equal(page.window.quorvelGrowthV140.openOnboarding(false), false);
    page.window.openQuorvelSettingsGroupV129('about');
    await page.tick(0);
    const row = page.$('.settings-about-v129 #restartOnboardingV140');
    assert.ok(row, 'the restart row is added');
    assert.equal(row.className, 'setting-row-v129 setting-action-v129');
    assert.match(row.textContent, /🚀Повторить первый запускСоздать группу, задачи и цель за три шага\.Открыть →/);
    page.click(row);
    assert.ok(guide(page));
    assert.equal(page.window.quorvelGrowthV140.openOnboarding(true), false, 'never twice');
    assert.equal(page.$$('.onboarding-v140').length, 1);
  });
});

describe('steps', () => {
  let page;
  beforeEach(async () => { page = await start(); });
  afterEach(() => page.close());

  test('the whole guide creates the group, the tasks and the goal and marks itself done', async () => {
    page.type('#onboardingGroupV140', '  Здоровье ');
    assert.match(page.$('[data-onboarding-example]').textContent, /Здоровье/);
    press(page, 'next');
    await page.tick(500);
    assert.ok(page.state.settings.groupOrder.includes('Здоровье'));
    assert.equal(stepTitle(page), 'Добавьте первые действия');

    // Colours cycle through the seven offered keys by the number of entries.
    press(page, 'add');
    press(page, 'add');
    const swatches = () => page.$$('.onboarding-entry-v140').map((row) => row.querySelector('.onboarding-swatch-v140.active').dataset.onboardingColor);
    assert.deepEqual(swatches(), ['default', 'forest', 'foam']);
    page.click('[data-onboarding-color="sun"][data-entry="0"]');
    assert.deepEqual(swatches(), ['sun', 'forest', 'foam']);

    page.type('[data-onboarding-title="0"]', 'Бег');
    page.type('[data-onboarding-title="1"]', ' бег ');
    page.type('[data-onboarding-title="2"]', 'Читать 20 минут');
    const odd = page.$('[data-onboarding-weight="2"]');
    odd.insertAdjacentHTML('beforeend', '<option value="много">много</option>');
    odd.value = 'много';
    page.$('[data-onboarding-weight="0"]').value = '4';
    press(page, 'next');
    await page.tick(500);
    const added = plain(page.state.habits).map(({ title, category, weight, color, startDate, active }) => ({ title, category, weight, color, startDate, active }));
    assert.deepEqual(added, [
      { title: 'Бег', category: 'Здоровье', weight: 4, color: 'sun', startDate: '2024-06-15', active: true },
      { title: 'Читать 20 минут', category: 'Здоровье', weight: 2, color: 'foam', startDate: '2024-06-15', active: true }
    ]);
    assert.ok(page.state.habits.every((h) => /^habit_/.test(h.id) && !Number.isNaN(Date.parse(h.createdAt))));

    assert.equal(stepTitle(page), 'Задайте направление движения');
    page.click('[data-onboarding-goal]');
    assert.equal(guide(page).hidden, true);
    assert.ok(page.$('#modal').hasAttribute('open'));
    page.$('#goalTitle').value = 'Пробежать 10 км';
    page.$('#goalDeadline').value = '2024-09-01';
    page.click('#modalSubmit');
    await page.tick(10);
    assert.equal(guide(page).hidden, false);
    assert.match(page.$('[data-onboarding-goal]').textContent, /0%ЦЕЛЬ СОЗДАНАПробежать 10 кмДедлайн · 01\.09\.2024Открыть редактор →/);
    assert.equal(page.state.goals.length, 1);

    // Opening the editor again edits the same goal instead of making another.
    page.click('[data-onboarding-goal]');
    assert.equal(page.$('#goalTitle').value, 'Пробежать 10 км');
    page.click('#modalCancel');
    await page.tick(10);
    assert.equal(page.state.goals.length, 1);

    assert.equal(page.$('[data-onboarding-next]').textContent, 'Открыть Quorvel');
    press(page, 'next');
    assert.equal(guide(page), null);
    assert.equal(toast(page), 'Quorvel готов к работе');
    assert.equal(page.state.settings.onboardingV140Done, true);
    assert.ok(!Number.isNaN(Date.parse(page.state.settings.onboardingCompletedAtV140)));
    await settleSaves(page);
    const stored = page.api.stored;
    assert.equal(stored.settings.onboardingV140Done, true);
    assert.deepEqual(stored.habits.map((h) => h.title), ['Бег', 'Читать 20 минут']);
    assert.equal(stored.goals[0].title, 'Пробежать 10 км');
    // The user's changes are in the history; the done flag, being bookkeeping, is not.
    assert.deepEqual(stored.actionHistory.map((e) => e.reason).filter((r) => r.startsWith('onboarding')), ['onboarding-tasks', 'onboarding-group']);
    assert.deepEqual(page.api.events().map((e) => e.name), ['onboarding_started', 'onboarding_completed']);
    assert.deepEqual(page.api.events()[1].properties, { group_created: true, tasks_added: 2, goal_created: true, steps_skipped: 0 });
  });

  test('skipping every step sets only the done flag and records no history entry', async () => {
    const before = plain(page.state);
    page.type('#onboardingGroupV140', 'Не сохранять');
    press(page, 'skip');
    page.type('[data-onboarding-title="0"]', 'Тоже не сохранять');
    press(page, 'skip');
    press(page, 'skip');
    assert.equal(guide(page), null);
    assert.equal(toast(page), 'Первый запуск завершён');
    await settleSaves(page);
    const stored = page.api.stored;
    assert.equal(stored.settings.onboardingV140Done, true);
    assert.deepEqual(stored.habits, before.habits);
    assert.deepEqual(stored.goals, before.goals);
    assert.deepEqual(stored.settings.groupOrder, before.settings.groupOrder);
    assert.deepEqual(stored.actionHistory, before.actionHistory);
    assert.equal(page.api.events()[1].name, 'onboarding_skipped');
    assert.deepEqual(page.api.events()[1].properties, { group_created: false, tasks_added: 0, goal_created: false, steps_skipped: 3 });
  });

  test('the reserved group name is refused in any case and with spaces', async () => {
    for (const name of ['ДОП ', ' доп', 'Доп']) {
      page.type('#onboardingGroupV140', name);
      press(page, 'next');
      assert.equal(toast(page), 'Название «доп» занято доп. задачами', name);
      assert.equal(stepTitle(page), 'Соберите первое направление');
      assert.equal(page.document.activeElement, page.$('#onboardingGroupV140'));
    }
    assert.ok(!page.state.settings.groupOrder.some((g) => g.trim().toLowerCase() === 'доп'));
    assert.equal(page.api.statePosts().filter((r) => JSON.parse(r.body).settings.groupOrder.includes('ДОП')).length, 0);
  });

  test('"Назад" keeps what was typed, removing an entry keeps the others', async () => {
    press(page, 'skip');
    press(page, 'add');
    page.type('[data-onboarding-title="0"]', 'Первая');
    page.type('[data-onboarding-title="1"]', 'Вторая');
    press(page, 'add');
    page.click('[data-onboarding-remove="0"]');
    assert.deepEqual(page.$$('[data-onboarding-title]').map((f) => f.value), ['Вторая', '']);
    press(page, 'back');
    assert.equal(stepTitle(page), 'Соберите первое направление');
    assert.equal(page.$('[data-onboarding-back]'), null);
    press(page, 'next');
    assert.deepEqual(page.$$('[data-onboarding-title]').map((f) => f.value), ['Вторая', '']);
    page.click('[data-onboarding-remove="1"]');
    assert.equal(page.$('[data-onboarding-remove="0"]'), null, 'the last entry cannot be removed');
    // Without a group of its own the tasks go to the first existing group, else "Другое".
    press(page, 'next');
    assert.deepEqual(plain(page.state.habits).map((h) => [h.title, h.category]), [['Вторая', 'Другое']]);
  });
});

describe('closing and resuming', () => {
  let page;
  beforeEach(async () => { page = await start(); });
  afterEach(() => page.close());
  const escape = () => page.document.activeElement.dispatchEvent(new page.window.KeyboardEvent('keydown', { key: 'Escape', code: 'Escape', bubbles: true, cancelable: true }));

  test('Escape or × closes the guide; it opens again at the step reached with what was typed', async () => {
    for (const close of [escape, () => press(page, 'close')]) {
      page.type('#onboardingGroupV140', 'Здоровье');
      page.$('#onboardingGroupV140').dispatchEvent(new page.window.KeyboardEvent('keydown', { key: 'Enter', code: 'Enter', bubbles: true, cancelable: true }));
      assert.equal(stepTitle(page), 'Добавьте первые действия', 'Enter went on');
      page.type('[data-onboarding-title="0"]', 'Зарядка 10 минут 🏃');
      close();
      assert.equal(guide(page), null);
      assert.equal(page.$('#app').hasAttribute('inert'), false, 'the app is usable again');
      assert.equal(page.state.settings.onboardingV140Done, undefined, 'not finished');
      assert.equal(page.window.quorvelGrowthV140.openOnboarding(true), true);
      assert.equal(stepTitle(page), 'Добавьте первые действия');
      assert.equal(page.$('[data-onboarding-title="0"]').value, 'Зарядка 10 минут 🏃');
      press(page, 'back');
    }
    assert.equal(page.api.events().filter((e) => e.name === 'onboarding_started').length, 1, 'a resumed guide is not a new start');
  });

  test('"Назад" and a new group name leave no empty group behind', async () => {
    page.type('#onboardingGroupV140', 'Учёба');
    press(page, 'next');
    press(page, 'back');
    page.type('#onboardingGroupV140', 'Работа');
    press(page, 'next');
    assert.deepEqual(plain(page.state.settings.groupOrder), ['Работа']);
    press(page, 'back');
    page.type('#onboardingGroupV140', '');
    press(page, 'next');
    assert.deepEqual(plain(page.state.settings.groupOrder), []);
  });
});

test('a PIN-locked start shows no guide', async () => {
  const page = await openPage({ api: new EventsApi({ stored: null }), locked: true, settle: 3000 });
  try {
    assert.equal(guide(page), null);
    assert.deepEqual(page.api.events(), []);
  } finally {
    page.close();
  }
});

describe('bookkeeping and the undo stack', () => {
  test('finishing the guide on demand keeps an earlier deletion undoable, and the undo keeps the guide closed', async () => {
    const page = await start({ ...smallDocument(), settings: { ...smallDocument().settings, onboardingV140Done: true } });
    page.eval(`state.habits = state.habits.filter(function (h) { return h.id !== 'habit_b'; });`);
    assert.equal(await settle(page, page.window.saveCriticalV499('task-delete')), true);
    assert.equal(page.window.historyV499.undoStack.length, 1);
    assert.equal(page.window.quorvelGrowthV140.openOnboarding(true), true);
    press(page, 'skip'); press(page, 'skip'); press(page, 'skip');
    await settleSaves(page);
    assert.equal(page.window.historyV499.undoStack.length, 1, 'the done flag does not empty the undo stack');
    assert.equal(await settle(page, page.window.undoLatestAction()), true);
    assert.deepEqual(plain(page.state.habits.map((h) => h.id)), ['habit_a', 'habit_b', 'habit_c']);
    assert.equal(page.state.settings.onboardingV140Done, true);
    assert.equal(page.api.stored.settings.onboardingV140Done, true);
    page.close();
  });
});
