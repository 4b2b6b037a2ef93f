// Helpers of the personalization end-to-end tests: open the appearance section (through the
// settings centre when it is there, else through a stand-in of its right pane), apply a scheme
// with the page's own buttons, read the look the page shows, and seed a few tasks and payments.
import assert from 'node:assert/strict';

// Opens the appearance section and waits for the personalization page in it.
export async function openAppearance(page) {
  await page.evaluate(() => {
    if (typeof window.openQuorvelSettingsGroupV129 === 'function') {
      window.openQuorvelSettingsGroupV129('appearance');
      return;
    }
    // The centre's right pane as it renders the section, redrawn on every render like the real one.
    registerView('tasks', function () {
      document.getElementById('view').innerHTML =
        '<div class="settings-main-v129" data-settings-section="appearance"><div class="settings-head-v129"><h2>Оформление</h2></div></div>';
    });
    view = 'tasks';
    render();
  });
  await page.waitForSelector('.settings-main-v129 .qv-personalization-v131');
}

// Chooses the scheme, applies it, keeps it, and waits until the host stores it.
export async function applyScheme(page, id) {
  await openAppearance(page);
  await page.click(`[data-pz-scheme="${id}"]`);
  await page.click('[data-pz-action="apply"]');
  await page.click('[data-pz-revert="keep"]');
  await page.waitForFunction(async (scheme) => {
    const response = await fetch('/api/state', { cache: 'no-store' });
    const doc = response.ok ? (await response.json()).state : null;
    return doc && doc.settings && doc.settings.personalizationV131 && doc.settings.personalizationV131.scheme === scheme;
  }, id, { timeout: 15000, polling: 250 });
}

// What the page shows: the computed background token, the theme attribute, and the document's scheme.
export function shownLook(page) {
  return page.evaluate(() => ({
    background: getComputedStyle(document.body).getPropertyValue('--bg').trim(),
    personalized: document.body.getAttribute('data-qv-personalization'),
    scheme: state && state.settings && state.settings.personalizationV131 ? state.settings.personalizationV131.scheme : null
  }));
}

// Three tasks with ticks and two payments, so Today, Month and Finance draw their full screens.
export async function seedDocument(page) {
  const ok = await page.evaluate(async () => {
    const today = todayKey();
    const start = addDays(today, -20);
    const made = new Date().toISOString();
    state.settings.startDate = start;
    state.settings.groupOrder = ['Утро', 'Вечер'];
    state.habits = [
      { id: 'pz_a', title: 'Зарядка', category: 'Утро', weight: 3, color: 'forest', startDate: start, createdAt: made, active: true },
      { id: 'pz_b', title: 'Чтение', category: 'Вечер', weight: 2, color: 'sun', startDate: start, createdAt: made, active: true },
      { id: 'pz_c', title: 'Прогулка', category: 'Вечер', weight: 1, color: 'rose', startDate: start, createdAt: made, active: true }
    ];
    state.checks = {};
    for (let day = start; day <= today; day = addDays(day, 1)) {
      setCheck(day, 'pz_a', true);
      if (day.endsWith('1') || day.endsWith('5') || day === today) setCheck(day, 'pz_b', true);
    }
    state.money = [
      { id: 'pz_m1', type: 'Доход', amount: 52000, title: 'Зарплата', category: 'Работа', due: today, status: 'completed', note: '' },
      { id: 'pz_m2', type: 'Расход', amount: 3400, title: 'Продукты', category: 'Еда', due: today, status: 'completed', note: '' }
    ];
    return saveCriticalV499('task-add');
  });
  assert.equal(ok, true, 'the host took the seeded document');
}
