// The localisation module in the real page (jsdom): which language a preference resolves to, how a
// text is translated, what the page translation leaves alone (the user's data), attributes, the
// way back to Russian, the change event, and the core views' user text in English.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { openPage, smallDocument, plain } from './helpers/harness.mjs';

const PREFS = 'quorvelPreferencesV129';
const withLanguage = (language) => ({ [PREFS]: JSON.stringify({ language }) });

describe('the language a preference resolves to', () => {
  test('stored preference and browser language', async () => {
    const cases = [
      // [stored preferences text or null, browser language, preference, resolved]
      [JSON.stringify({ language: 'system' }), 'ru-RU', 'system', 'ru'],
      [JSON.stringify({ language: 'system' }), 'en-US', 'system', 'en'],
      [JSON.stringify({ language: 'system' }), 'de-DE', 'system', 'en'],
      [JSON.stringify({ language: 'system' }), '', 'system', 'ru'],
      [null, 'ru-RU', 'system', 'ru'],
      [null, 'en-GB', 'system', 'en'],
      ['{not json', 'en-US', 'system', 'en'],
      ['{not json', 'ru', 'system', 'ru'],
      [JSON.stringify({ language: 'en' }), 'ru-RU', 'en', 'en'],
      [JSON.stringify({ language: 'ru' }), 'en-US', 'ru', 'ru'],
      [JSON.stringify({ language: 'fr' }), 'ru-RU', 'system', 'ru'],
      [JSON.stringify({ language: 42 }), 'en-US', 'system', 'en'],
      [JSON.stringify(['en']), 'ru-RU', 'system', 'ru'],
    ];
    for (const [stored, browserLanguage, preference, resolved] of cases) {
      const page = await openPage({ stored: smallDocument(), browserLanguage, storage: stored === null ? {} : { [PREFS]: stored } });
      const i18n = page.window.quorvelI18n;
      const label = `${stored} with ${JSON.stringify(browserLanguage)}`;
      assert.equal(i18n.getPreference(), preference, label);
      assert.equal(i18n.getLanguage(), resolved, label);
      assert.equal(page.document.documentElement.lang, resolved, label);
      page.close();
    }
  });

  test('setLanguage takes an invalid value as "system" and the module installs once', async () => {
    const page = await openPage({ stored: smallDocument(), browserLanguage: 'de-DE', storage: withLanguage('ru') });
    const i18n = page.window.quorvelI18n;
    assert.equal(i18n.setLanguage('klingon'), 'en');
    assert.equal(i18n.getPreference(), 'system');
    page.eval(require_i18n());
    assert.equal(page.window.quorvelI18n, i18n, 'a second load keeps the first module');
    page.close();
  });
});

// The module's own source, for the second-load check.
import fs from 'node:fs';
import path from 'node:path';
import { repoRoot } from './helpers/harness.mjs';
import { servedText } from './helpers/served.mjs';
function require_i18n() { return servedText('static/i18n.js'); }

describe('translating one text', () => {
  test('entries, the emoji prefix, patterns and plural forms', async () => {
    const page = await openPage({ stored: smallDocument(), storage: withLanguage('en') });
    const t = page.window.quorvelI18n.translateText;
    const cases = [
      ['Сила дня', 'Day score'],
      ['  Сумма, ₽ ', '  Amount, ₽ '],
      ['⚙️ Настройки', '⚙️ Settings'],
      ['📌 Закрепить', '📌 Pin window'],
      ['Доходы · Этот месяц', 'Income · This month'],
      ['45% от доходов', '45% of income'],
      ['30% расходов', '30% of expenses'],
      ['12 завершённых операций', '12 completed transactions'],
      ['1 завершённая операция', '1 completed transaction'],
      ['3 завершённые операции', '3 completed transactions'],
      ['Ожидается: +5 000 ₽', 'Expected: +5 000 ₽'],
      ['Среда, 17 июля', 'Wednesday, July 17'],
      ['1 задача', '1 task'], ['3 задачи', '3 tasks'], ['25 задач', '25 tasks'],
      ['1 день', '1 day'], ['5 дней', '5 days'],
      ['Сохранено • 12:00:05 PM', 'Saved • 12:00:05 PM'],
      ['Стандарт⌄', 'Standard⌄'],
      ['Точно удалить задачу «Чтение» и её отметки?', 'Delete the task “Чтение” and its ticks?'],
      ['В группе «Утро» есть 1 задача. Перенести её в «Другое»?', 'The group “Утро” has 1 task. Move it to “Other”?'],
      ['В группе «Другое» есть 21 задача. Перенести их в «Без группы»?', 'The group “Other” has 21 tasks. Move them to “No group”?'],
      ['• вес 5 • главное', '• weight 5 • main'], ['Утро • вес 2 • обычное', 'Утро • weight 2 • normal'],
      ['Утро: готово', 'Утро: done'], ['Сегодня: снято', 'Сегодня: unticked'],
      ['Выполнена задача «Зарядка»', 'Task done: “Зарядка”'],
      ['Текст, которого нет в словаре', 'Текст, которого нет в словаре'],
      ['', ''],
      ['Quorvel', 'Quorvel'],
    ];
    for (const [source, english] of cases) assert.equal(t(source), english, JSON.stringify(source));
    page.close();
  });

  test('extend adds entries and patterns and translates what is already shown', async () => {
    const page = await openPage({ stored: smallDocument(), storage: withLanguage('en') });
    const { document, window } = page;
    const box = document.createElement('div');
    box.innerHTML = '<b>Модуль загружен</b><i>Осталось 3 напоминания</i>';
    document.body.append(box);
    window.quorvelI18n.translate();
    assert.equal(box.textContent, 'Модуль загруженОсталось 3 напоминания');
    page.eval(`quorvelI18n.extend({ entries: { 'Модуль загружен': 'Module loaded', __proto__: null },
      patterns: [[/^Осталось (\\d+) напоминани[яей]$/, (m, n) => n + ' reminders left'], ['not a rule'], null] })`);
    window.quorvelI18n.translate();
    assert.equal(box.textContent, 'Module loaded3 reminders left');
    page.close();
  });
});

describe('counts before nouns', () => {
  const COUNTS = [1, 2, 5, 11, 21, 22];
  // [noun, Russian forms for COUNTS, English forms for COUNTS]
  const NOUNS = [
    ['goal', ['цель', 'цели', 'целей', 'целей', 'цель', 'цели'], ['goal', 'goals', 'goals', 'goals', 'goals', 'goals']],
    ['step', ['этап', 'этапа', 'этапов', 'этапов', 'этап', 'этапа'], ['step', 'steps', 'steps', 'steps', 'steps', 'steps']],
    ['day', ['день', 'дня', 'дней', 'дней', 'день', 'дня'], ['day', 'days', 'days', 'days', 'days', 'days']],
    ['task', ['задача', 'задачи', 'задач', 'задач', 'задача', 'задачи'], ['task', 'tasks', 'tasks', 'tasks', 'tasks', 'tasks']],
    ['active', ['активная', 'активные', 'активных', 'активных', 'активная', 'активные'], ['active', 'active', 'active', 'active', 'active', 'active']],
  ];

  test('every noun at 1, 2, 5, 11, 21 and 22 in both languages, and a fraction', async () => {
    const page = await openPage({ stored: smallDocument(), storage: withLanguage('ru') });
    const i18n = page.window.quorvelI18n;
    for (const [language, column] of [['ru', 1], ['en', 2]]) {
      i18n.setLanguage(language);
      for (const row of NOUNS) {
        COUNTS.forEach((n, i) => assert.equal(i18n.countText(n, row[0]), n + ' ' + row[column][i], `${language} ${row[0]} ${n}`));
      }
    }
    i18n.setLanguage('ru');
    assert.equal(i18n.countText(1.5, 'day'), '1.5 дня');
    i18n.setLanguage('en');
    assert.equal(i18n.countText(1.5, 'day'), '1.5 days');
    page.close();
  });

  test('goal labels and the Goals figures count by the rule, with units the app proposed in either language', async () => {
    const page = await openPage({ stored: smallDocument(), storage: withLanguage('ru') });
    const w = page.window;
    const steps = (n) => Array.from({ length: n }, (x, i) => ({ id: 's' + i, title: 'Дом ' + i, done: i === 0 }));
    for (const [language, expected] of [
      ['ru', ['1/1 этап', '1/2 этапа', '1/5 этапов', '1/11 этапов', '1/21 этап', '1/22 этапа']],
      ['en', ['1/1 step', '1/2 steps', '1/5 steps', '1/11 steps', '1/21 steps', '1/22 steps']],
    ]) {
      w.quorvelI18n.setLanguage(language);
      COUNTS.forEach((n, i) => assert.equal(w.goalProgress({ kind: 'milestones', milestones: steps(n), unit: 'этапов' }).label, expected[i], `${language} ${n}`));
    }
    const units = [
      // [stored unit, language, label for a 0-day streak of 2, label for a counter of 21]
      ['дней', 'ru', '0/2 дня'], ['days', 'ru', '0/2 дня'], ['дней', 'en', '0/2 days'], ['км', 'en', '0/2 км'],
    ];
    for (const [unit, language, label] of units) {
      w.quorvelI18n.setLanguage(language);
      assert.equal(w.goalProgress({ kind: 'streak', target: 2, unit, linkedHabit: '' }).label, label, `${unit} in ${language}`);
    }
    w.quorvelI18n.setLanguage('en');
    assert.equal(w.goalProgress({ kind: 'counter', target: 21, progress: 1, unit: 'ед.' }).label, '1/21 units');
    assert.equal(w.goalDefaultUnit('streak'), 'days', 'the proposed unit is in English');
    w.quorvelI18n.setLanguage('ru');
    assert.equal(w.goalDefaultUnit('counter'), 'ед.');
    for (const [count, language, figure] of [[1, 'en', '1goal'], [21, 'en', '21goals'], [21, 'ru', '21цель'], [22, 'ru', '22цели'], [11, 'ru', '11целей']]) {
      w.quorvelI18n.setLanguage(language);
      w.state.goals = Array.from({ length: count }, (x, i) => ({ id: 'g' + i, title: 'Цель ' + i, kind: 'progress', progress: 10 }));
      w.normalizeState();
      w.view = 'goals'; w.render();
      assert.equal(page.document.querySelector('.goals-v420-stat').textContent, figure, `${count} in ${language}`);
    }
    page.close();
  });
});

describe('translating the page', () => {
  // A fixture with interface text next to every kind of user text.
  const FIXTURE = `
    <h2 id="fxTitle" title="Закрыть" aria-label="Удалить">Сохранить</h2>
    <input id="fxInput" placeholder="Поиск" value="Сохранить">
    <input id="fxTitled" value="Готово" title="Готово">
    <input id="fxRadio" type="radio" value="Доход" title="Доход">
    <textarea id="fxArea">[ ] Учёба</textarea>
    <div id="fxUser" translate="no" title="Утро"><b>Утро</b> <span>Еда</span></div>
    <div id="fxEditable" contenteditable="true">Дом</div>
    <select id="fxSelect"><option>Еда</option><option value="income">Доход</option></select>
    <span id="fxCounter">Осталось</span>
    <input id="fxUserField" translate="no" placeholder="Поиск" aria-label="Удалить" value="Еда">
    <textarea id="fxUserArea" translate="no" placeholder="Описание" title="Описание"></textarea>
    <input id="fxUserTitled" translate="no" placeholder="Поиск" value="Дом" title="Дом">
    <div id="fxGroups" translate="no"><span>Другое</span> <span>Еда</span></div>
    <select id="fxGroupSelect" translate="no"><option>Другое</option></select>`;

  async function fixturePage(language = 'en') {
    const page = await openPage({ stored: smallDocument(), storage: withLanguage('ru') });
    const holder = page.document.createElement('section');
    holder.id = 'fx';
    holder.innerHTML = FIXTURE;
    page.document.body.append(holder);
    page.window.quorvelI18n.setLanguage(language);
    page.window.quorvelI18n.translate();   // the frame after the render the change asked for
    return page;
  }

  test('the user text, form values, text areas and editable content stay as they are', async () => {
    const page = await fixturePage('en');
    const $ = (s) => page.document.querySelector(s);
    assert.equal($('#fxTitle').textContent, 'Save');
    assert.equal($('#fxTitle').title, 'Close');
    assert.equal($('#fxTitle').getAttribute('aria-label'), 'Delete');
    assert.equal($('#fxInput').placeholder, 'Search');
    assert.equal($('#fxInput').value, 'Сохранить');
    assert.equal($('#fxTitled').title, 'Готово', 'a tooltip repeating the field value is the user text');
    assert.equal($('#fxRadio').title, 'Income', 'a choice box carries the page\'s own value');
    assert.equal($('#fxRadio').value, 'Доход');
    assert.equal($('#fxArea').value, '[ ] Учёба');
    assert.equal($('#fxUser').textContent, 'Утро Еда');
    assert.equal($('#fxUser').title, 'Утро');
    assert.equal($('#fxEditable').textContent, 'Дом');
    assert.equal($('#fxSelect').options[0].textContent, 'Еда', 'an option without a value submits its text');
    assert.equal($('#fxSelect').options[0].value, 'Еда');
    assert.equal($('#fxSelect').options[1].textContent, 'Income');
    assert.equal($('#fxSelect').options[1].value, 'income');
    page.close();
  });

  test('in user fields the placeholder, tooltip and name are interface text; the app\'s own group name is translated', async () => {
    const page = await fixturePage('en');
    const $ = (s) => page.document.querySelector(s);
    const cases = [
      // [selector, attribute, English, Russian]
      ['#fxUserField', 'placeholder', 'Search', 'Поиск'],
      ['#fxUserField', 'aria-label', 'Delete', 'Удалить'],
      ['#fxUserArea', 'placeholder', 'Description', 'Описание'],
      ['#fxUserArea', 'title', 'Description', 'Описание'],
      ['#fxUserTitled', 'placeholder', 'Search', 'Поиск'],
      ['#fxUserTitled', 'title', 'Дом', 'Дом'],
    ];
    for (const [selector, name, english] of cases) assert.equal($(selector).getAttribute(name), english, `${selector} ${name}`);
    assert.equal($('#fxUserField').value, 'Еда');
    assert.equal($('#fxUserTitled').value, 'Дом');
    assert.equal($('#fxGroups').textContent, 'Other Еда', 'the default group is the app\'s word; the user\'s "Еда" stays');
    assert.equal($('#fxGroupSelect').options[0].textContent, 'Другое', 'an option\'s text is its submitted value');
    page.window.quorvelI18n.setLanguage('ru');
    for (const [selector, name, , russian] of cases) assert.equal($(selector).getAttribute(name), russian, `${selector} ${name} in Russian`);
    assert.equal($('#fxGroups').textContent, 'Другое Еда');
    page.close();
  });

  test('back to Russian restores every text, and a text changed in English keeps its new form', async () => {
    const page = await fixturePage('ru');
    page.eval('hardenDynamicLayout()');   // the tooltips every render adds
    const before = page.document.querySelector('#fx').innerHTML;
    const i18n = page.window.quorvelI18n;
    i18n.setLanguage('en');
    assert.equal(page.document.querySelector('#fxCounter').textContent, 'Left');
    // The page rewrites a text while English is shown.
    page.document.querySelector('#fxCounter').textContent = 'Серия';
    i18n.translate();
    assert.equal(page.document.querySelector('#fxCounter').textContent, 'Streak');
    i18n.setLanguage('ru');
    assert.equal(page.document.querySelector('#fxCounter').textContent, 'Серия');
    page.document.querySelector('#fxCounter').textContent = 'Осталось';
    assert.equal(page.document.querySelector('#fx').innerHTML, before);
    page.close();
  });

  test('a pass that finds nothing to change writes nothing', async () => {
    const page = await fixturePage('en');
    const records = [];
    const observer = new page.window.MutationObserver((list) => records.push(...list));
    observer.observe(page.document.documentElement, { subtree: true, childList: true, characterData: true, attributes: true });
    page.window.quorvelI18n.translate();
    page.window.quorvelI18n.setLanguage('en');
    await sleep(0);
    assert.deepEqual(records.map((r) => r.type + ' ' + (r.target.id || r.target.nodeName)), []);
    observer.disconnect();
    page.close();
  });

  test('a render is translated on the next frame, once', async () => {
    const page = await openPage({ stored: smallDocument(), storage: withLanguage('en') });
    const i18n = page.window.quorvelI18n;
    let passes = 0;
    const original = i18n.translate;
    page.document.body.insertAdjacentHTML('beforeend', '<p id="late">Готово</p>');
    page.document.body.insertAdjacentHTML('beforeend', '<p id="later">Назад</p>');
    // Count the frame's passes through the title it writes.
    const titleObserver = new page.window.MutationObserver(() => { passes += 1; });
    titleObserver.observe(page.document.querySelector('#late'), { characterData: true, subtree: true, childList: true });
    for (let i = 0; i < 20 && page.document.querySelector('#later').textContent !== 'Back'; i++) await sleep(20);
    assert.equal(page.document.querySelector('#late').textContent, 'Done');
    assert.equal(page.document.querySelector('#later').textContent, 'Back');
    await sleep(60);
    assert.equal(passes, 1, 'one write, and no pass caused by the translation itself');
    assert.equal(i18n.translate, original);
    titleObserver.disconnect();
    page.close();
  });
});

describe('the change event', () => {
  test('fires once per real change, with the preference and the language', async () => {
    const page = await openPage({ stored: smallDocument(), browserLanguage: 'en-US', storage: withLanguage('ru') });
    const events = [];
    page.window.addEventListener('quorvel-language-change', (e) => events.push({ ...e.detail }));
    const i18n = page.window.quorvelI18n;
    i18n.setLanguage('ru');
    i18n.setLanguage('en');
    i18n.setLanguage('en');
    i18n.setLanguage('system');   // same language, new preference
    i18n.setLanguage('system');
    i18n.setLanguage('ru');
    assert.deepEqual(events, [
      { selected: 'en', language: 'en' },
      { selected: 'system', language: 'en' },
      { selected: 'ru', language: 'ru' },
    ]);
    page.close();
  });

  test('a listener that renders and sets the language again does not loop', async () => {
    const page = await openPage({ stored: smallDocument(), storage: withLanguage('ru'), settle: 500 });
    let renders = 0;
    // Like the settings centre: every render hands the language over again.
    page.eval(`afterRender(function () { quorvelI18n.setLanguage(quorvelI18n.getPreference()); })`);
    page.window.addEventListener('quorvel-language-change', () => { renders += 1; });
    page.window.quorvelI18n.setLanguage('en');
    await page.tick(100);
    assert.equal(renders, 1);
    page.close();
  });

  // Month keeps its matrix (and the frozen column copied from it) across redraws of the same rows.
  test('a switch is finished when the call returns, and shows what a fresh render shows', async () => {
    for (const [from, to] of [['ru', 'en'], ['en', 'ru']]) {
      const page = await openPage({ stored: smallDocument(), storage: withLanguage(from), settle: 500 });
      const { window } = page;
      window.eval("view = 'month'; render();");
      await page.tick(200);
      // Interface text the page shows: text outside the user's own, and the translated attributes.
      const shown = () => {
        const parts = [];
        const walker = page.document.createTreeWalker(page.$('#view'), window.NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          if (!node.parentElement.closest('[translate="no"]') && node.data.trim()) parts.push(node.data.trim());
        }
        page.$('#view').querySelectorAll('[title], [aria-label], [placeholder]').forEach((el) => {
          ['title', 'aria-label', 'placeholder'].forEach((name) => { if (el.hasAttribute(name)) parts.push(el.getAttribute(name)); });
        });
        return parts;
      };
      let langSeen = null;
      window.addEventListener('quorvel-language-change', () => { langSeen = page.document.documentElement.lang; });

      window.quorvelI18n.setLanguage(to);
      const switched = shown();
      assert.equal(langSeen, to, `${from} → ${to}: the listeners draw with the new html[lang]`);
      if (to === 'en') {
        // The rows name their group beside the weight; the group is the user's.
        const groups = window.eval('allGroupNames()');
        const interfaceText = (text) => groups.reduce((rest, name) => rest.split(name).join(''), text);
        assert.deepEqual(switched.filter((text) => /[а-яё]/i.test(interfaceText(text))), [], 'no Russian left without a frame');
      }
      window.eval("document.getElementById('view').innerHTML = ''; render();");
      await page.tick(200);
      window.quorvelI18n.translate();   // the pass the next frame makes
      assert.deepEqual(switched, shown(), `${from} → ${to}: as a fresh render`);
      page.close();
    }
  });

  test('a tick on Month in English writes its tooltips in English only, and Russian comes back', async () => {
    const page = await openPage({ stored: smallDocument(), storage: withLanguage('en'), settle: 500 });
    const { window } = page;
    window.eval("view = 'month'; render();");
    await page.tick(200);
    window.quorvelI18n.translate();
    const table = page.$('.matrix');
    const written = [];
    const observer = new window.MutationObserver((list) => written.push(...list));
    observer.observe(table, { subtree: true, attributes: true, attributeFilter: ['title'] });
    const today = window.eval('todayKey()');
    const cell = () => page.$(`.matrix .cell[data-date="${today}"][data-habit="habit_c"]`);
    cell().click();
    written.push(...observer.takeRecords());
    observer.disconnect();
    assert.equal(page.$('.matrix'), table, 'the matrix is kept');
    assert.equal(window.eval("isDone(todayKey(), 'habit_c')"), true);
    const russian = written.map((r) => r.target.getAttribute('title')).filter((t) => /[а-яё]/i.test(t));
    assert.deepEqual(russian, [], 'no Russian tooltip written, not even for a moment');
    const english = cell().getAttribute('title');
    window.quorvelI18n.translate();
    assert.equal(cell().getAttribute('title'), english, 'a later pass leaves it');
    window.quorvelI18n.setLanguage('ru');
    assert.match(cell().getAttribute('title'), /[а-яё]/i);
    assert.equal(cell().getAttribute('title'), window.eval(`monthCellTooltip(state.habits.find((t) => t.id === 'habit_c'), todayKey(), monthCellFacts(state.habits.find((t) => t.id === 'habit_c'), todayKey(), monthColumnsFacts([todayKey()])[todayKey()]))`));
    page.close();
  });

  test('the save indicator\'s time is written again in the new locale', async () => {
    const page = await openPage({ stored: smallDocument(), storage: withLanguage('ru'), settle: 500 });
    page.window.saveImmediately('indicator-test');
    await page.tick(3000);
    const russian = page.$('#saveIndicatorV499 span').textContent;
    assert.match(russian, /^Сохранено • \d\d:\d\d:\d\d$/);
    page.window.quorvelI18n.setLanguage('en');
    page.window.quorvelI18n.translate();
    const english = page.$('#saveIndicatorV499 span').textContent;
    assert.match(english, /^Saved • \d\d:\d\d:\d\d [AP]M$/);
    const [h, m, s] = russian.slice(-8).split(':').map(Number);
    const [eh, em, es] = english.slice(8, 16).split(':').map(Number);
    assert.deepEqual([eh % 12, em, es], [h % 12, m, s], 'the same moment');
    page.close();
  });

  test('the Today date line follows the language without a restart', async () => {
    const page = await openPage({ stored: smallDocument(), storage: withLanguage('ru'), settle: 500 });
    assert.equal(page.$('#eyebrow').textContent, 'Суббота, 15 июня');
    page.window.quorvelI18n.setLanguage('en');
    await page.tick(50);
    assert.equal(page.$('#eyebrow').textContent, 'Saturday, June 15');
    page.window.quorvelI18n.setLanguage('ru');
    await page.tick(50);
    assert.equal(page.$('#eyebrow').textContent, 'Суббота, 15 июня');
    page.close();
  });
});

describe('the core views in English', () => {
  // The user's names are dictionary keys on purpose: shown translated, they would read as English.
  const userWords = {
    'Утро': 'Morning', 'Английский': 'English', 'Еда': 'Food', 'Дом': 'Home', 'Учёба': 'Study', 'Работа': 'Work',
    'Лаванда': 'Lavender', 'Небо': 'Sky', 'Обложка': 'Cover', 'Архив': 'Archive', 'Шрифт': 'Font',
  };
  const doc = () => smallDocument({
    settings: { startDate: '2024-06-01', firstLaunchDate: '2024-06-01', groupOrder: ['Утро', 'Лаванда'], onboardingV140Done: true },
    checks: { '2024-06-15': { habit_a: true } },
    habits: [
      { id: 'habit_a', title: 'Английский', category: 'Утро', weight: 5, color: 'forest', startDate: '2024-06-01', createdAt: '2024-06-01T08:00:00.000Z', active: true },
      { id: 'habit_b', title: 'Небо', category: 'Лаванда', weight: 2, color: 'sun', startDate: '2024-06-01', createdAt: '2024-06-01T08:00:00.000Z', active: true },
    ],
    goals: [
      { id: 'g1', title: 'Обложка', kind: 'milestones', milestones: [{ id: 'm1', title: 'Учёба', done: false }, { id: 'm2', title: 'Архив', done: true }], createdAt: '2024-06-01T08:00:00.000Z' },
      { id: 'g2', title: 'Шрифт', kind: 'linked', linkedHabit: 'habit_a', target: 30, createdAt: '2024-06-01T08:00:00.000Z' },
    ],
    money: [
      { id: 'mo1', type: 'Расход', title: 'Дом', category: 'Еда', amount: 500, due: '2024-06-10', status: 'done', note: 'Работа' },
      { id: 'mo2', type: 'Доход', title: 'Работа', category: 'Работа', amount: 5000, due: '2024-06-12', status: 'done' },
    ],
    extraTodos: { '2024-06-15': [{ id: 'x1', title: 'Учёба', weight: 1, done: false }] },
  });
  const SCREENS = [
    ['Today', "view='today'; render();"],
    ['Month', "view='month'; render();"],
    ['Analytics', "view='analytics'; render();"],
    ['Goals', "view='goals'; render();"],
    ['Finance', "view='work'; render();"],
    ['Tasks page', "openQuorvelSettingsGroupV129('tasks');"],
    ['goal dialog', "view='goals'; render(); openGoalModal('g1');"],
    ['linked goal dialog', "view='goals'; render(); openGoalModal('g2');"],
    ['money dialog', "view='work'; render(); openMoneyModalV127('mo1');"],
  ];

  test('no user name is shown in English on any view or dialog', async () => {
    const page = await openPage({ stored: doc(), storage: withLanguage('en'), settle: 500 });
    const englishWord = new RegExp('(^|[^A-Za-z])(' + Object.values(userWords).join('|') + ')([^A-Za-z]|$)');
    for (const [name, show] of SCREENS) {
      page.eval('closeModal();' + show);
      await page.tick(100);
      page.window.quorvelI18n.translate();
      const leaks = page.eval(`(() => {
        const re = ${englishWord}, out = [];
        const scope = document.querySelector('#modal[open]') || document.querySelector('.settings-main-v129') || document.querySelector('#view');
        const walker = document.createTreeWalker(scope, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
        for (let n = walker.currentNode; n; n = walker.nextNode()) {
          if (n.nodeType === 3) { if (re.test(n.data) && !/Focus now|Graphite/.test(n.data)) out.push(n.parentElement.outerHTML.slice(0, 160)); continue; }
          for (const a of ['title', 'aria-label']) if (re.test(n.getAttribute(a) || '')) out.push(a + ' of ' + n.outerHTML.slice(0, 160));
        }
        return out;
      })()`);
      assert.deepEqual(plain(leaks), [], `${name}: user text shown in English`);
    }
    page.close();
  });

  test('a goal step edited in English keeps its Russian text', async () => {
    const page = await openPage({ stored: doc(), storage: withLanguage('en'), settle: 500 });
    page.eval("view='goals'; render(); openGoalModal('g1');");
    await page.tick(100);
    page.window.quorvelI18n.translate();
    const area = page.$('#goalMilestones');
    assert.match(area.value, /\[ \] Учёба/);
    area.value = area.value + '\n[ ] Еда';
    page.click('#modalSubmit');
    await page.tick(100);
    const goal = page.state.goals.find((g) => g.id === 'g1');
    assert.deepEqual(plain(goal.milestones.map((m) => m.title)), ['Учёба', 'Архив', 'Еда']);
    assert.equal(goal.title, 'Обложка');
    page.close();
  });
});

describe('the glossary', () => {
  test('every English text keeps to one term per concept and to the glossary\'s quotation marks', async () => {
    const glossary = fs.readFileSync(path.join(repoRoot, 'web/src/features/i18n/i18n-glossary.md'), 'utf8');
    const rows = glossary.split('\n').filter((line) => line.startsWith('| ') && !line.startsWith('| Russian'))
      .map((line) => line.split('|').slice(1, -1).map((cell) => cell.trim()));
    const never = rows.flatMap(([russian, english, avoid]) => avoid ? avoid.split(',').map((word) => [word.trim(), english]) : []);
    assert.ok(never.length >= 3, 'the glossary names words to avoid');
    const page = await openPage({ stored: smallDocument(), storage: withLanguage('en') });
    const i18n = page.window.quorvelI18n;
    const problems = [];
    for (const [russian, english] of i18n.entries()) {
      for (const [word, instead] of never) {
        const pattern = new RegExp('\\b' + word.replace(/[.*+?^${}()|[\]\\]/g, '\\$&') + '\\b(?! like)', 'i');
        if (pattern.test(english)) problems.push(`${russian} → ${english}: "${word}" (use "${instead}")`);
      }
      if (/[«»"]/.test(english)) problems.push(`${russian} → ${english}: quotation marks are “ ”`);
    }
    assert.deepEqual(problems, []);
    assert.equal(i18n.translateText('📌 Закрепить'), '📌 Pin window', 'the sidebar pins the window');
    page.close();
  });
});
