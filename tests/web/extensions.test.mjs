// How feature modules join the core: registered views draw in the core's place, after-render
// hooks run after every draw in the page's script order (a failing one never stops the others or
// the draw), ready hooks run once the document is open, and no feature module wraps or replaces
// a core function or polls for the document.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, smallDocument, plain } from './helpers/harness.mjs';
import { servedList, servedText } from './helpers/served.mjs';

describe('registries', () => {
  test('a registered view draws in the core\'s place; hooks see every draw in order, a failing one is contained', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    page.eval(`
      window.__seen = [];
      registerView('goals', function () { document.getElementById('view').innerHTML = '<p id="own-goals">Свои цели 🎯</p>'; });
      afterRender(function (shown) { window.__seen.push('first:' + shown); });
      afterRender(function () { throw new Error('сломанный модуль'); });
      afterRender(function (shown) { window.__seen.push('last:' + shown + ':' + !!document.getElementById('own-goals')); });
    `);
    page.click('#nav [data-view="goals"]');
    page.click('#nav [data-view="month"]');
    assert.deepEqual(JSON.parse(page.eval('JSON.stringify(window.__seen)')), ['first:goals', 'last:goals:true', 'first:month', 'last:month:false']);
    assert.ok(page.$('.month-table, #view table, #view'), 'the month still draws after the failing hook');
    assert.equal(page.$('#pageTitle').textContent, 'Матрица месяца');
    assert.throws(() => page.eval('registerView("goals", null)'), /needs a function/);
    page.close();
  });

  test('ready hooks wait for the open document, run once, and a hook added later runs at once', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    // The start has opened the document and drawn it, and said so.
    assert.equal(page.eval('coreExtensionsV1.isReady'), true);
    assert.equal(page.$('#app').classList.contains('loading'), false);
    // Hooks added before that moment wait for it, each runs once, then the broadcast goes out.
    page.eval(`
      coreExtensionsV1.isReady = false;
      window.__ready = [];
      onReady(function () { window.__ready.push('first'); });
      onReady(function () { throw new Error('сломанный модуль'); });
      onReady(function () { window.__ready.push('second'); });
      window.addEventListener('quorvel-ready', function () { window.__ready.push('event'); });
    `);
    assert.deepEqual(JSON.parse(page.eval('JSON.stringify(window.__ready)')), []);
    page.eval('markCoreReady(); markCoreReady(); onReady(function () { window.__ready.push("late"); });');
    assert.deepEqual(JSON.parse(page.eval('JSON.stringify(window.__ready)')), ['first', 'second', 'event', 'late']);
    page.close();
  });

  test('a locked start is never ready', async () => {
    const page = await openPage({ stored: smallDocument(), locked: true, settle: 1000 });
    page.eval('window.__ready = 0; onReady(function () { window.__ready += 1; });');
    await page.tick(5000);
    assert.equal(page.window.__ready, 0);
    page.close();
  });
});

const CENTRE = 'static/settings-center.js';
const SAVES = 'static/saves-v150.js';
const modalOpen = (page) => page.$('#modal').hasAttribute('open');

describe('settings sections', () => {
  test('sections keep their registration order, a later registration of an id takes the earlier one\'s place, bad ones are refused', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    // The core registers first, then the centre, then sync, then personalization takes "appearance".
    const ids = ['tasks', 'saves', 'home', 'general', 'notifications', 'screen', 'hotkeys', 'appearance', 'finance', 'data', 'about', 'sync'];
    assert.deepEqual([...page.eval('settingsSectionIds()')], ids);
    assert.match(page.eval('settingsSection("saves").html()'), /saves-v150/, 'the saves module\'s panel in the core\'s place');
    assert.match(page.eval('settingsSection("appearance").html()'), /qv-personalization-v131/);
    page.eval(`
      registerSettingsSection({ id: 'home', html: function () { return '<p id="ownHome">Своя главная 🏠 «Работа»</p>'; },
        bind: function (root) { root.querySelector('#ownHome').dataset.bound = root.dataset.settingsSection; } });
      registerSettingsSection({ id: 'lab', html: function () { return '<p>Лаборатория</p>'; } });
    `);
    assert.deepEqual([...page.eval('settingsSectionIds()')], [...ids, 'lab'], 'the replaced one keeps its position');
    page.click('#btnTasksSettings');
    page.click('.settings-nav-item-v129[data-settings-open="home"]');
    assert.equal(page.$('.settings-main-v129 #ownHome').dataset.bound, 'home', 'bound with the pane that holds it');
    for (const bad of ['{}', '{ id: "x" }', '{ id: 7, html: function () { return ""; } }', '{ id: "x", html: function () { return ""; }, bind: "нет" }']) {
      assert.throws(() => page.eval(`registerSettingsSection(${bad})`), /registerSettingsSection/, bad);
    }
    assert.deepEqual([...page.eval('settingsSectionIds()')], [...ids, 'lab'], 'a refused registration changes nothing');
    page.close();
  });

  test('a section whose binding throws is still shown; the failure is reported and the centre keeps working', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    page.eval(`registerSettingsSection({ id: 'about', html: function () { return '<p id="brokenAbout">О программе</p>'; },
      bind: function () { throw new Error('сломанный модуль'); } });`);
    page.click('#btnTasksSettings');
    page.click('.settings-nav-item-v129[data-settings-open="about"]');
    assert.ok(page.$('.settings-main-v129[data-settings-section="about"] #brokenAbout'));
    assert.doesNotMatch(page.$('#view').textContent, /Раздел не открылся/);
    assert.ok(page.consoleMessages.some((m) => /сломанный модуль/.test(m)), 'reported');
    page.click('.settings-nav-item-v129[data-settings-open="general"]');
    assert.ok(page.$('.settings-main-v129[data-settings-section="general"] [data-pref="confirmDelete"]'));
    page.close();
  });

  test('a row another feature adds to a section is drawn inside it and bound with it; a failing row is contained', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    page.eval(`registerSettingsRow('about', { html: function () { return '<button type="button" id="labRow">Лаборатория 🧪</button>'; },
      bind: function (root) { root.querySelector('#labRow').addEventListener('click', function () { window.__labClicks = (window.__labClicks || 0) + 1; }); } });
      registerSettingsRow('about', { html: function () { throw new Error('строка сломана'); } });`);
    assert.throws(() => page.eval(`registerSettingsRow('about', { html: 'нет' })`), /registerSettingsRow/);
    page.click('#btnTasksSettings');
    page.click('.settings-nav-item-v129[data-settings-open="about"]');
    const about = page.$('.settings-main-v129[data-settings-section="about"] .settings-about-v129');
    assert.ok(about.querySelector('#restartOnboardingV140'), 'the guide’s own row');
    page.click(about.querySelector('#labRow'));
    assert.equal(page.window.__labClicks, 1);
    assert.ok(page.consoleMessages.some((m) => /строка сломана/.test(m)), 'reported');
    page.close();
  });

  // The core standing alone draws its settings page: its tab strip, then the chosen section.
  for (const [name, without, savesPanel] of [['without the settings centre', [CENTRE], true], ['without the centre and the saves module', [CENTRE, SAVES], false]]) {
    test(`the core's own settings page ${name}: the tab strip switches tasks and saves, typing survives a redraw`, async () => {
      const page = await openPage({ stored: smallDocument(), settle: 1000, without });
      page.click('#btnTasksSettings');
      const tabs = () => page.$$('#view > .settings-tabs-v497 [data-settings-tab]').map((b) => b.dataset.settingsTab + ':' + b.getAttribute('aria-pressed'));
      assert.deepEqual(tabs(), ['tasks:true', 'saves:false']);
      assert.equal(page.$('.tasks-v40-hero h2').textContent, 'Задачи');
      assert.ok(page.$('#tasksV40List .task-row[data-id="habit_c"]'));
      const title = page.$('#pageNewTaskTitle');
      title.focus();
      page.type(title, 'Утро 🌅 без телефона');
      title.setSelectionRange(4, 4);
      page.window.render();
      assert.equal(page.$('#pageNewTaskTitle').value, 'Утро 🌅 без телефона');
      assert.equal(page.document.activeElement, page.$('#pageNewTaskTitle'));
      assert.equal(page.$('#pageNewTaskTitle').selectionStart, 4);

      page.click('[data-settings-tab="saves"]');
      assert.deepEqual(tabs(), ['tasks:false', 'saves:true']);
      assert.equal(page.$('#tasksV40List'), null);
      assert.ok(page.$('.saves-v497-page .action-history-card-v499'));
      assert.equal(!!page.$('.saves-v150'), savesPanel);
      // One heading: the saves panel brings its own, the core's history its hero.
      assert.equal(page.$$('.settings-v497-hero').length, savesPanel ? 0 : 1);
      page.click('[data-settings-tab="tasks"]');
      assert.ok(page.$('#tasksV40List'));
      page.close();
    });
  }
});

describe('confirm policy', () => {
  test('without a policy every question is asked; a later policy replaces the earlier, a failing one asks, null removes it', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000, without: [CENTRE] });
    const ask = (options) => {
      page.window.__ran = 0;
      page.window.askConfirm({ title: 'Удалить «Чтение»?', ...options, onOk: () => { page.window.__ran += 1; } });
      const outcome = page.window.__ran === 1 && !modalOpen(page) ? 'ran' : modalOpen(page) && page.window.__ran === 0 ? 'asked' : 'both?';
      page.window.closeModal();
      return outcome;
    };
    assert.equal(ask({ danger: true }), 'asked');
    page.eval('setConfirmPolicy(function () { return false; }); setConfirmPolicy(function (o) { return o.danger === true; });');
    assert.deepEqual([ask({ danger: true }), ask({}), ask({ danger: false })], ['ran', 'asked', 'asked']);
    page.eval('setConfirmPolicy(function () { throw new Error("сломанная политика"); });');
    assert.equal(ask({ danger: true }), 'asked');
    page.eval('setConfirmPolicy(null);');
    assert.equal(ask({ danger: true }), 'asked');
    assert.throws(() => page.eval('setConfirmPolicy("да")'), /setConfirmPolicy/);
    page.close();
  });

  test('turning "Спрашивать перед удалением" off in the settings skips a dangerous question at once; a plain one is still asked', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    page.click('#btnTasksSettings');
    page.click('.settings-nav-item-v129[data-settings-open="general"]');
    const field = page.$('[data-pref="confirmDelete"]');
    field.checked = false;
    field.dispatchEvent(new page.window.Event('change', { bubbles: true }));
    page.click('.settings-nav-item-v129[data-settings-open="tasks"]');
    page.click('.task-row[data-id="habit_b"] .task-delete');
    assert.equal(modalOpen(page), false);
    assert.deepEqual(plain(page.state.habits.map((h) => h.title)), ['Зарядка', 'Растяжка']);
    page.click('.settings-nav-item-v129[data-settings-open="data"]');
    page.click('[data-settings-action="preferences-reset"]');
    assert.equal(modalOpen(page), true, 'a question not marked dangerous is asked');
    assert.equal(page.$('#modalTitle').textContent, 'Сбросить настройки?');
    page.close();
  });
});

test('no feature module wraps or replaces a core drawing function, writes engine internals or polls for the document', () => {
  const findings = [];
  for (const [name] of servedList()) {
    if (!name.endsWith('.js') || name === 'static/app.js' || name === 'bridge.js') continue;
    const source = servedText(name);
    for (const [what, pattern] of [
      ['replaces render', /\b(?:window\.)?render\s*=(?!=)/],
      ['asks the host around the core\'s host client', /(?:^|[^.\w])fetch\(|fetchWithTimeoutV499\(/],
      ['touches the save engine or the history directly', /\b(?:saveEngineV499|historyV499)\./],
      ['replaces a view renderer', /\bwindow\.render(?:Today|Month|Goals|Work|Analytics|TaskSettingsPage)\s*=(?!=)/],
      // A timer whose callback first asks whether the document is there yet, or such a question
      // answered "not yet" by arming a timer.
      ['polls for the document', /set(?:Interval|Timeout)\(function\s*\w*\s*\(\)\s*\{\s*if\s*\((?:typeof state|!state\b|stateReady\(\)|!stateReady\(\)|!currentDocument\(\))/],
      ['polls for the document', /if\s*\(\s*!(?:state|stateReady\(\)|currentDocument\(\))\s*\)\s*\{?[^}]{0,200}set(?:Timeout|Interval)\(/],
    ]) if (pattern.test(source)) findings.push(`${name}: ${what}`);
  }
  assert.deepEqual(findings, []);
});

test('no feature module assigns a core function (askConfirm included): it registers with the core instead', () => {
  const core = servedText('static/app.js');
  const coreFunctions = new Set([...core.matchAll(/^(?:async )?function (\w+)\(/gm)].map((m) => m[1]));
  assert.ok(coreFunctions.has('askConfirm') && coreFunctions.has('renderTaskSettingsPage'));
  const findings = [];
  for (const [name] of servedList()) {
    if (!name.endsWith('.js') || ['static/app.js', 'bridge.js'].includes(name)) continue;
    for (const m of servedText(name).matchAll(/(?:\bwindow\.(\w+)|(?:^|[;{}])\s*(\w+))\s*=(?!=)/gm)) {
      if (coreFunctions.has(m[1] || m[2])) findings.push(`${name}: ${m[0].trim()}`);
    }
  }
  assert.deepEqual(findings, []);
});

test('one owner per concern: the PIN entry points are the settings centre\'s, the stored preferences the shared reader\'s', () => {
  const pinOwners = [];
  const preferenceKeyOwners = [];
  for (const [name] of servedList()) {
    if (!name.endsWith('.js')) continue;
    const source = servedText(name);
    if (/\b(?:window\.)?(?:setupPin|showPinLock|showQuorvelPinLockV130)\s*=(?!=)|^(?:async )?function (?:setupPin|showPinLock)\(/m.test(source)) pinOwners.push(name);
    if (/['"]quorvelPreferencesV12[89]['"]/.test(source)) preferenceKeyOwners.push(name);
  }
  assert.deepEqual(pinOwners, ['static/settings-center.js']);
  assert.deepEqual(preferenceKeyOwners, ['static/i18n.js']);
  // …and in that script once, in the shared reader (the localization module reads through it).
  assert.equal(servedText('static/i18n.js').match(/'quorvelPreferencesV129'/g).length, 1);
  assert.match(servedText('static/i18n.js'), /^\/\* preferences\.js — the one reader and writer/, 'the shared reader opens the first script');
});

test('one owner per concern: plural rules live only in the localization module', () => {
  const owners = servedList().filter(([name]) => name.endsWith('.js') && /Intl\.PluralRules/.test(servedText(name))).map(([name]) => name);
  assert.deepEqual(owners, ['static/i18n.js']);
});

test('no feature module guards a core function with typeof: the core always loads first', () => {
  const core = servedText('static/app.js');
  const coreFunctions = new Set([...core.matchAll(/^(?:async )?function (\w+)\(/gm)].map((m) => m[1]));
  const findings = [];
  for (const [name] of servedList()) {
    if (!name.endsWith('.js') || ['static/app.js', 'bridge.js', 'static/i18n.js', 'static/save-worker.js', 'static/canonical-json.js'].includes(name)) continue;
    for (const m of servedText(name).matchAll(/typeof (\w+) === 'function'/g)) if (coreFunctions.has(m[1])) findings.push(`${name}: ${m[1]}`);
  }
  assert.deepEqual(findings, []);
});
