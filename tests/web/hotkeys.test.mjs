// Hotkeys: key combinations read by physical key on the Latin and the Cyrillic layout, actions and
// where they may act (text fields, dialogs), Escape's order of layers, F1, recording a binding in
// the help (conflicts, Escape, modifiers alone, defaults back), stored bindings that are unreadable
// or foreign, and the command palette (filter in Russian and in the displayed English, keys, mouse).
import { test, describe, before, after, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { JSDOM } from 'jsdom';
import { openPage, smallDocument, repoRoot } from './helpers/harness.mjs';
import { servedText } from './helpers/served.mjs';

const STORAGE_KEY = 'quorvelHotkeysV127';
const DEFAULTS = {
  today: 'Ctrl+1', month: 'Ctrl+2', analytics: 'Ctrl+3', goals: 'Ctrl+4', work: 'Ctrl+5',
  newTask: 'Ctrl+N', newExtra: 'Ctrl+Shift+N', save: 'Ctrl+Enter', help: 'Ctrl+/', palette: 'Ctrl+K'
};

async function start(options = {}) {
  const page = await openPage({ stored: smallDocument(), settle: 1500, ...options });
  // Frames follow the page's clock, so "two frames later" is reached by a tick.
  page.window.requestAnimationFrame = (fn) => page.clock.setTimeout(fn, 16);
  return page;
}
// The tasks page, as a user opens it: the settings centre's tasks section.
function openTasks(page) { page.window.openQuorvelSettingsGroupV129('tasks'); }
// Sends a key-down (and its key-up) to the focused element, like a real press; returns the event.
function press(page, init, target = page.document.activeElement || page.document.body) {
  const down = new page.window.KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(down);
  target.dispatchEvent(new page.window.KeyboardEvent('keyup', { bubbles: true, cancelable: true, ...init }));
  return down;
}
const ctrl = (key, code, more = {}) => ({ key, code, ctrlKey: true, ...more });
const modalOpen = (page) => page.$('#modal').hasAttribute('open');
const palette = (page) => page.$('dialog.qv-palette');
const help = (page) => page.$('dialog.qv-help');
const paletteTitles = (page) => page.$$('.qv-palette-item b').map((b) => b.textContent);
const comboButton = (page, id) => page.$(`[data-hotkey-record="${id}"]`);
const stored = (page) => JSON.parse(page.window.localStorage.getItem(STORAGE_KEY));

describe('key combination of a press', () => {
  let page;
  before(async () => { page = await start(); });
  after(() => page.close());

  const cases = [
    ['Latin letter with Ctrl', ctrl('n', 'KeyN'), 'Ctrl+N'],
    ['Cyrillic letter with Ctrl reads the physical key', ctrl('т', 'KeyN'), 'Ctrl+N'],
    ['Cyrillic with Ctrl and Shift', ctrl('Т', 'KeyN', { shiftKey: true }), 'Ctrl+Shift+N'],
    ['the system key counts as Ctrl', { key: 'k', code: 'KeyK', metaKey: true }, 'Ctrl+K'],
    ['Alt also reads the physical key', { key: 'ф', code: 'KeyA', altKey: true }, 'Alt+A'],
    ['all modifiers in their order', { key: 'Ö', code: 'KeyP', ctrlKey: true, altKey: true, shiftKey: true }, 'Ctrl+Alt+Shift+P'],
    ['digit with Shift gives the digit', ctrl('!', 'Digit1', { shiftKey: true }), 'Ctrl+Shift+1'],
    ['slash key on the Russian layout types a full stop', ctrl('.', 'Slash'), 'Ctrl+/'],
    ['bare Cyrillic letter reads the physical key', { key: 'т', code: 'KeyN' }, 'N'],
    ['bare Cyrillic with Shift reads the physical key', { key: 'Ф', code: 'KeyA', shiftKey: true }, 'Shift+A'],
    ['bare digit on the Russian layout', { key: '1', code: 'Digit1' }, '1'],
    ['bare Latin letter is upper-cased', { key: 'g', code: 'KeyG' }, 'G'],
    ['space bar', { key: ' ', code: 'Space' }, 'Space'],
    ['Ctrl and Enter', ctrl('Enter', 'Enter'), 'Ctrl+Enter'],
    ['function key', { key: 'F2', code: 'F2' }, 'F2'],
    ['a modifier alone gives nothing', { key: 'Control', code: 'ControlLeft', ctrlKey: true }, ''],
    ['Shift alone gives nothing', { key: 'Shift', code: 'ShiftLeft', shiftKey: true }, ''],
    ['a dead key gives nothing', { key: 'Dead', code: 'Quote' }, '']
  ];
  for (const [name, init, expected] of cases) {
    test(name, () => {
      const event = new page.window.KeyboardEvent('keydown', init);
      assert.equal(page.window.quorvelHotkeys.combinationOf(event), expected);
    });
  }
});

describe('actions', () => {
  let page;
  beforeEach(async () => { page = await start(); });
  afterEach(() => page.close());

  test('Ctrl+1…5 switch views, on either layout, and keep the key from the browser', async () => {
    for (const [digit, id] of [['2', 'month'], ['3', 'analytics'], ['4', 'goals'], ['5', 'work'], ['1', 'today']]) {
      const event = press(page, ctrl(digit, 'Digit' + digit));
      assert.equal(page.window.view, id);
      assert.ok(event.defaultPrevented, `Ctrl+${digit} swallowed`);
      assert.ok(page.$(`#nav [data-view="${id}"]`).classList.contains('active'));
    }
  });

  for (const [layout, key] of [['English', 'n'], ['Russian', 'т']]) {
    test(`Ctrl+N on the ${layout} layout opens the quick task dialog`, async () => {
      press(page, ctrl(key, 'KeyN'));
      assert.ok(modalOpen(page));
      assert.ok(page.$('#modal').classList.contains('quick-task-modal-v157'));
      assert.ok(page.$('#quickTaskTitleV157'));
    });
  }

  test('Ctrl+Shift+N opens the tasks section even when settings last showed saves, and focuses the extra-task title', async () => {
    page.window.qvSettingsTabV497 = 'saves';
    page.window.view = 'tasks';
    page.window.render();
    assert.equal(page.$('#settingsExtraTitle'), null, 'saves tab has no extra-task field');
    page.window.view = 'today';
    page.window.render();
    press(page, ctrl('Т', 'KeyN', { shiftKey: true }));
    assert.equal(page.window.view, 'tasks');
    assert.equal(page.window.qvSettingsTabV497, 'tasks');
    await page.tick(40);
    assert.equal(page.document.activeElement, page.$('#settingsExtraTitle'));
  });

  test('Ctrl+Shift+N goes through the settings centre when it is there', async () => {
    const opened = [];
    const real = page.window.openQuorvelSettingsGroupV129;
    page.window.openQuorvelSettingsGroupV129 = (id) => { opened.push(id); real(id); };
    press(page, ctrl('N', 'KeyN', { shiftKey: true }));
    assert.deepEqual(opened, ['tasks']);
    await page.tick(40);
    assert.equal(page.document.activeElement, page.$('#settingsExtraTitle'));
  });

  test('without the quick dialog, Ctrl+N opens the tasks page on its new-task field', async () => {
    page.window.openQuickTaskV155 = undefined;
    page.window.qvSettingsTabV497 = 'saves';
    press(page, ctrl('n', 'KeyN'));
    assert.equal(page.window.view, 'tasks');
    await page.tick(40);
    assert.equal(page.document.activeElement, page.$('#pageNewTaskTitle'));
  });

  test('Ctrl+Enter in the quick dialog\'s field submits it; Ctrl+1 there only types', async () => {
    press(page, ctrl('n', 'KeyN'));
    const field = page.$('#quickTaskTitleV157');
    field.focus();
    field.value = 'Бег';
    const typed = press(page, ctrl('1', 'Digit1'), field);
    assert.equal(typed.defaultPrevented, false);
    assert.equal(page.window.view, 'today');
    assert.ok(modalOpen(page));
    // With the help open over the dialog, Ctrl+Enter submits nothing behind it.
    page.window.quorvelHotkeys.openHelp();
    press(page, ctrl('Enter', 'Enter'));
    assert.ok(modalOpen(page));
    press(page, { key: 'Escape', code: 'Escape' });
    field.focus();
    press(page, ctrl('Enter', 'Enter'), field);
    assert.equal(modalOpen(page), false);
    assert.ok(page.state.habits.some((h) => h.title === 'Бег'));
  });

  test('Ctrl+Enter in the extra-task adder and in the new-task row presses their add buttons', async () => {
    openTasks(page);
    page.$('#settingsExtraTitle').focus();
    page.$('#settingsExtraTitle').value = 'Позвонить';
    press(page, ctrl('Enter', 'Enter'));
    const today = Object.values(page.state.extraTodos).flat();
    assert.ok(today.some((t) => t.title === 'Позвонить'));
    page.$('#pageNewTaskTitle').focus();
    page.$('#pageNewTaskTitle').value = 'Йога';
    press(page, ctrl('Enter', 'Enter'));
    assert.ok(page.state.habits.some((h) => h.title === 'Йога'));
  });

  test('typing keys never act inside fields; function keys and the field actions still do', async () => {
    page.close();
    page = await start({ storage: { [STORAGE_KEY]: JSON.stringify({ goals: 'G', month: 'Shift+M', analytics: 'Space', work: '7', help: 'F2', palette: 'P' }) } });
    openTasks(page);
    const field = page.$('#newGroupName');
    for (const init of [{ key: 'g', code: 'KeyG' }, { key: 'M', code: 'KeyM', shiftKey: true }, { key: ' ', code: 'Space' }, { key: '7', code: 'Digit7' }, { key: 'p', code: 'KeyP' }]) {
      field.focus();
      const event = press(page, init, field);
      assert.equal(event.defaultPrevented, false, `${init.key} reaches the field`);
      assert.equal(page.window.view, 'tasks');
      assert.equal(palette(page), null);
    }
    field.focus();
    press(page, { key: 'F2', code: 'F2' }, field);
    assert.ok(help(page), 'F2 opens the help from a field');
    press(page, { key: 'Escape', code: 'Escape' });
    // Outside a field the same bare keys act.
    page.document.activeElement.blur();
    press(page, { key: 'g', code: 'KeyG' });
    assert.equal(page.window.view, 'goals');
    press(page, { key: ' ', code: 'Space' });
    assert.equal(page.window.view, 'analytics');
  });

  test('a held key acts once', async () => {
    press(page, ctrl('n', 'KeyN'));
    page.window.closeModal();
    const repeat = press(page, ctrl('n', 'KeyN', { repeat: true }));
    assert.ok(repeat.defaultPrevented, 'kept from the browser');
    assert.equal(modalOpen(page), false);
  });

  test('F1 always opens the help, even when F1 is bound to another action', async () => {
    page.close();
    page = await start({ storage: { [STORAGE_KEY]: JSON.stringify({ month: 'F1' }) } });
    const event = press(page, { key: 'F1', code: 'F1' });
    assert.ok(event.defaultPrevented);
    assert.ok(help(page));
    assert.equal(page.window.view, 'today');
  });

  test('with no document loaded the keys do nothing', async () => {
    page.close();
    page = await start({ stored: null, locked: true });
    for (const init of [ctrl('2', 'Digit2'), ctrl('k', 'KeyK'), { key: 'F1', code: 'F1' }]) press(page, init);
    assert.equal(page.window.view, 'today');
    assert.equal(palette(page), null);
    assert.equal(help(page), null);
  });
});

describe('Escape', () => {
  let page;
  beforeEach(async () => { page = await start(); });
  afterEach(() => page.close());

  test('closes the topmost layer: palette, help, layout editor, dialog — one per press', async () => {
    page.window.openArrowLayoutEditorV122();
    press(page, ctrl('n', 'KeyN'));
    page.window.quorvelHotkeys.openHelp();
    assert.equal(page.window.quorvelHotkeys.openPalette(), true);
    assert.equal(help(page), null, 'opening the palette closed the help');
    assert.equal(page.$('#arrowEditorV122'), null, 'and the editor');
    assert.equal(modalOpen(page), false, 'and the dialog');
    press(page, { key: 'Escape', code: 'Escape' });
    assert.equal(palette(page), null);

    page.window.openArrowLayoutEditorV122();
    press(page, ctrl('n', 'KeyN'));
    page.window.quorvelHotkeys.openHelp();
    const steps = [() => help(page), () => modalOpen(page), () => page.$('#arrowEditorV122')];
    for (const open of steps) {
      assert.ok(open());
      const event = press(page, { key: 'Escape', code: 'Escape' });
      assert.ok(event.defaultPrevented);
      assert.ok(!open());
      assert.ok(steps.slice(steps.indexOf(open) + 1).every((below) => below()), 'the layers underneath stay');
    }
    const last = press(page, { key: 'Escape', code: 'Escape' });
    assert.equal(last.defaultPrevented, false, 'with nothing open Escape reaches the page');
  });

  test('an open colour palette in a dialog closes first, and the dialog only on the next press', async () => {
    press(page, ctrl('n', 'KeyN'));
    page.$('#modalBody').insertAdjacentHTML('beforeend', page.window.colorPickerFieldHtml({ id: 'hotkeysColor', label: 'Цвет', selected: 'default' }));
    page.click('#modalBody .color-picker-toggle');
    const field = page.$('#modalBody .color-picker-field');
    assert.ok(field.classList.contains('open'));
    field.querySelector('.color-choice').focus();
    press(page, { key: 'Escape', code: 'Escape' });
    assert.equal(field.classList.contains('open'), false);
    assert.ok(modalOpen(page), 'the dialog stays');
    press(page, { key: 'Escape', code: 'Escape' });
    assert.equal(modalOpen(page), false);
  });

  test('reaches the page unchanged when no layer is open', async () => {
    let seen = null;
    page.document.addEventListener('keydown', (event) => { seen = event.key; });
    const event = press(page, { key: 'Escape', code: 'Escape' });
    assert.equal(seen, 'Escape');
    assert.equal(event.defaultPrevented, false);
  });
});

describe('help and recording', () => {
  let page;
  beforeEach(async () => { page = await start(); });
  afterEach(() => page.close());

  test('lists every action with its combination in the help order', async () => {
    press(page, ctrl('/', 'Slash'));
    assert.ok(help(page));
    assert.equal(page.$('#qvHelpTitle').textContent, 'Горячие клавиши');
    const rows = page.$$('.qv-help-row').map((r) => [r.dataset.action, r.querySelector('.qv-help-label').textContent, r.querySelector('button').textContent]);
    assert.deepEqual(rows, [
      ['today', 'Открыть «Сегодня»', 'Ctrl+1'], ['month', 'Открыть «Месяц»', 'Ctrl+2'],
      ['analytics', 'Открыть аналитику', 'Ctrl+3'], ['goals', 'Открыть цели', 'Ctrl+4'],
      ['work', 'Открыть финансы', 'Ctrl+5'], ['newTask', 'Новая задача', 'Ctrl+N'],
      ['newExtra', 'Новая доп. задача', 'Ctrl+Shift+N'], ['save', 'Сохранить форму', 'Ctrl+Enter'],
      ['help', 'Справка по клавишам', 'Ctrl+/'], ['palette', 'Командная панель', 'Ctrl+K']
    ]);
  });

  test('Ctrl+1 given to finance leaves Today unassigned and no longer reacting', async () => {
    page.window.quorvelHotkeys.openHelp();
    page.click(comboButton(page, 'work'));
    assert.equal(comboButton(page, 'work').textContent, 'Нажмите клавиши…');
    assert.ok(comboButton(page, 'work').classList.contains('recording'));
    // Ctrl alone keeps waiting; the press is swallowed.
    const held = press(page, { key: 'Control', code: 'ControlLeft', ctrlKey: true });
    assert.ok(held.defaultPrevented);
    assert.ok(comboButton(page, 'work').classList.contains('recording'));
    const assigned = press(page, ctrl('1', 'Digit1'));
    assert.ok(assigned.defaultPrevented);
    assert.equal(page.window.view, 'today', 'recording does not run the old owner');
    // The help names the action that would lose its key and asks first.
    assert.equal(page.$('.qv-help-message p').textContent, 'Ctrl+1 уже назначено: «Открыть «Сегодня»». Переназначить сюда? У «Открыть «Сегодня»» сочетания не будет.');
    assert.equal(comboButton(page, 'today').textContent, 'Ctrl+1', 'nothing moved yet');
    page.click('[data-help-move]');
    assert.equal(comboButton(page, 'work').textContent, 'Ctrl+1');
    assert.equal(comboButton(page, 'today').textContent, 'Не назначено');
    assert.deepEqual(stored(page), { ...DEFAULTS, work: 'Ctrl+1', today: '' });
    page.click('[data-help-done]');
    assert.equal(help(page), null);
    page.window.view = 'month';
    press(page, ctrl('1', 'Digit1'));
    assert.equal(page.window.view, 'work');
  });

  test('keeping the old owner of a taken combination changes nothing', async () => {
    page.window.quorvelHotkeys.openHelp();
    page.click(comboButton(page, 'palette'));
    press(page, ctrl('т', 'KeyN'));
    assert.match(page.$('.qv-help-message p').textContent, /«Новая задача»/);
    page.click('[data-help-keep]');
    assert.equal(page.$('.qv-help-message').textContent, '');
    assert.equal(comboButton(page, 'palette').textContent, 'Ctrl+K');
    assert.equal(comboButton(page, 'newTask').textContent, 'Ctrl+N');
    assert.equal(page.window.localStorage.getItem(STORAGE_KEY), null, 'nothing saved');
  });

  // Keys that edit or move stay the page's unless Ctrl or Alt comes with them; recording goes on.
  const refused = [
    ['Backspace', { key: 'Backspace', code: 'Backspace' }], ['Delete', { key: 'Delete', code: 'Delete' }],
    ['Tab', { key: 'Tab', code: 'Tab' }], ['Shift+Tab', { key: 'Tab', code: 'Tab', shiftKey: true }],
    ['Enter', { key: 'Enter', code: 'Enter' }], ['Space', { key: ' ', code: 'Space' }],
    ['ArrowDown', { key: 'ArrowDown', code: 'ArrowDown' }], ['Shift+ArrowLeft', { key: 'ArrowLeft', code: 'ArrowLeft', shiftKey: true }],
    ['Home', { key: 'Home', code: 'Home' }], ['End', { key: 'End', code: 'End' }],
    ['PageUp', { key: 'PageUp', code: 'PageUp' }], ['PageDown', { key: 'PageDown', code: 'PageDown' }]
  ];
  test('editing and navigation keys alone are refused with a message; with Ctrl or Alt they are taken', async () => {
    page.window.quorvelHotkeys.openHelp();
    page.click(comboButton(page, 'palette'));
    for (const [name, init] of refused) {
      press(page, init);
      assert.equal(page.$('.qv-help-message p').textContent, 'Эта клавиша нужна для ввода и перемещения. Добавьте Ctrl или Alt.', name);
      assert.ok(comboButton(page, 'palette').classList.contains('recording'), name + ': still recording');
    }
    assert.equal(page.window.quorvelHotkeys.bindings().palette, 'Ctrl+K');
    press(page, { key: 'Backspace', code: 'Backspace', altKey: true });
    assert.equal(comboButton(page, 'palette').textContent, 'Alt+Backspace');
    assert.equal(page.$('.qv-help-message').textContent, '');
  });

  test('a bare letter binding fires on the Russian layout too, and never inside a text field', async () => {
    page.window.quorvelHotkeys.openHelp();
    page.click(comboButton(page, 'goals'));
    press(page, { key: 'a', code: 'KeyA' });
    assert.equal(comboButton(page, 'goals').textContent, 'A');
    page.click('[data-help-close]');
    press(page, { key: 'ф', code: 'KeyA' }, page.document.body);
    assert.equal(page.window.view, 'goals');
    page.window.view = 'today';
    page.window.render();
    press(page, ctrl('n', 'KeyN'));
    const field = page.$('#quickTaskTitleV157');
    field.focus();
    const typed = press(page, { key: 'ф', code: 'KeyA' });
    assert.equal(typed.defaultPrevented, false, 'the letter reaches the field');
    assert.equal(page.window.view, 'today');
  });

  test('Escape while recording keeps the old binding and the help open', async () => {
    page.window.quorvelHotkeys.openHelp();
    page.click(comboButton(page, 'newTask'));
    const event = press(page, { key: 'Escape', code: 'Escape' });
    assert.ok(event.defaultPrevented);
    assert.ok(help(page));
    assert.equal(comboButton(page, 'newTask').textContent, 'Ctrl+N');
    assert.equal(comboButton(page, 'newTask').classList.contains('recording'), false);
    assert.equal(page.window.localStorage.getItem(STORAGE_KEY), null, 'nothing saved');
  });

  test('a binding recorded on the Russian layout works on the English one', async () => {
    page.window.quorvelHotkeys.openHelp();
    page.click(comboButton(page, 'goals'));
    press(page, { key: 'п', code: 'KeyG', altKey: true });
    assert.equal(comboButton(page, 'goals').textContent, 'Alt+G');
    page.click('[data-help-close]');
    press(page, { key: 'g', code: 'KeyG', altKey: true });
    assert.equal(page.window.view, 'goals');
  });

  test('"Вернуть стандартные" restores and saves the defaults and shows the help again', async () => {
    page.close();
    page = await start({ storage: { [STORAGE_KEY]: JSON.stringify({ today: '', palette: 'Ctrl+P' }) } });
    page.window.quorvelHotkeys.openHelp();
    assert.equal(comboButton(page, 'today').textContent, 'Не назначено');
    page.click('[data-help-reset]');
    assert.ok(help(page));
    assert.equal(page.$$('dialog.qv-help').length, 1);
    assert.equal(comboButton(page, 'today').textContent, 'Ctrl+1');
    assert.deepEqual(stored(page), DEFAULTS);
  });

  test('a press on the dimmed area outside the box stops recording and closes the help', async () => {
    page.window.quorvelHotkeys.openHelp();
    page.click(comboButton(page, 'save'));
    help(page).dispatchEvent(new page.window.MouseEvent('mousedown', { bubbles: true }));
    assert.equal(help(page), null);
    press(page, ctrl('2', 'Digit2'));
    assert.equal(page.window.view, 'month', 'keys act again');
    assert.equal(page.window.quorvelHotkeys.bindings().save, 'Ctrl+Enter');
  });

  test('a binding that cannot be stored still works and says it was not kept', async () => {
    page.window.quorvelHotkeys.openHelp();
    page.click(comboButton(page, 'month'));
    const storage = page.window.localStorage;
    const original = storage.setItem;
    Object.getPrototypeOf(storage).setItem = () => { throw new Error('QuotaExceededError'); };
    try { press(page, ctrl('m', 'KeyM', { altKey: true })); } finally { Object.getPrototypeOf(storage).setItem = original; }
    assert.equal(page.$('#toast').textContent, 'Не удалось сохранить сочетания клавиш');
    page.click('[data-help-done]');
    press(page, ctrl('m', 'KeyM', { altKey: true }));
    assert.equal(page.window.view, 'month');
  });
});

describe('stored bindings', () => {
  const cases = [
    ['unreadable JSON gives the defaults', '{"today":', DEFAULTS],
    ['a list gives the defaults', '["Ctrl+9"]', DEFAULTS],
    ['stored values overlay the defaults', '{"today":"Ctrl+9","help":""}', { ...DEFAULTS, today: 'Ctrl+9', help: '' }],
    ['unknown ids, non-text values and prototype keys are ignored',
      '{"__proto__":{"today":"X"},"constructor":"Y","rogue":"Ctrl+1","month":5,"goals":null}', DEFAULTS]
  ];
  for (const [name, raw, expected] of cases) {
    test(name, async () => {
      const page = await start({ storage: { [STORAGE_KEY]: raw } });
      try {
        assert.deepEqual({ ...page.window.quorvelHotkeys.bindings() }, expected);
        assert.equal(Object.prototype.hasOwnProperty.call(page.window.quorvelHotkeys.bindings(), 'rogue'), false);
      } finally { page.close(); }
    });
  }
});

describe('command palette', () => {
  let page;
  beforeEach(async () => { page = await start(); });
  afterEach(() => page.close());
  const search = (query) => page.type('.qv-palette-input', query);

  test('Ctrl+K opens it with the search field focused and all commands in order with their keys', async () => {
    press(page, ctrl('л', 'KeyK'));
    assert.ok(palette(page));
    assert.equal(page.document.activeElement, page.$('.qv-palette-input'));
    assert.equal(page.$('.qv-palette-input').placeholder, 'Введите команду…');
    assert.equal(page.$('.qv-palette-input').getAttribute('aria-label'), 'Поиск команды');
    assert.deepEqual(paletteTitles(page), ['Открыть «Сегодня»', 'Открыть месяц', 'Открыть аналитику', 'Открыть цели',
      'Открыть финансы', 'Создать задачу', 'Создать доп. задачу', 'Горячие клавиши',
      'Открыть настройки', 'Настройки: общие', 'Настройки: уведомления', 'Настройки: экран', 'Настроить экран',
      'Настройки: задачи', 'Сохранения и бэкапы', 'Экспорт данных', 'Настройки: клавиши', 'Оформление и тема',
      'Настройки: финансы', 'Настройки: данные', 'Заблокировать', 'Сменить язык', 'Отправить отзыв', 'О приложении']);
    assert.deepEqual(page.$$('.qv-palette-combo').map((k) => k.textContent).slice(0, 9), ['Ctrl+1', 'Ctrl+2', 'Ctrl+3', 'Ctrl+4', 'Ctrl+5', 'Ctrl+N', 'Ctrl+Shift+N', 'Ctrl+/', '']);
    assert.ok(page.$('.qv-palette-item').classList.contains('selected'));
  });

  const filters = [
    ['by a word of the title', 'аналит', ['Открыть аналитику']],
    ['by the hint', 'бюджет', ['Открыть финансы']],
    ['ignoring case, guillemets and punctuation', '  «ФИНАНСЫ»!  ', ['Открыть финансы', 'Настройки: финансы']],
    ['in title and hint alike', 'сегодня', ['Открыть «Сегодня»', 'Создать доп. задачу', 'Настроить экран']],
    ['with collapsed spaces', 'доп.   задачу', ['Создать доп. задачу']],
    ['a query matching several keeps the table order', 'создать', ['Создать задачу', 'Создать доп. задачу']]
  ];
  for (const [name, query, expected] of filters) {
    test(`filters ${name}`, async () => {
      page.window.quorvelHotkeys.openPalette();
      search(query);
      assert.deepEqual(paletteTitles(page), expected);
      assert.ok(page.$('.qv-palette-item').classList.contains('selected'), 'the first row is selected');
    });
  }

  test('no match says so and Enter then does nothing', async () => {
    page.window.quorvelHotkeys.openPalette();
    search('zzz');
    assert.deepEqual(paletteTitles(page), []);
    assert.equal(page.$('.qv-palette-empty').hidden, false);
    assert.equal(page.$('.qv-palette-empty').textContent, 'Команда не найдена');
    press(page, { key: 'Enter', code: 'Enter' });
    assert.ok(palette(page));
    assert.equal(page.window.view, 'today');
  });

  test('in English it finds commands by the displayed name and still by the Russian one', async () => {
    page.window.quorvelI18n = { getLanguage: () => 'en' };
    page.window.quorvelHotkeys.openPalette();
    assert.equal(page.$('.qv-palette-input').placeholder, 'Type a command…');
    search('finance');
    assert.deepEqual(paletteTitles(page), ['Open finance', 'Settings: finance']);
    search('SHORTCUTS');
    assert.deepEqual(paletteTitles(page), ['Keyboard shortcuts']);
    search('финансы');
    assert.deepEqual(paletteTitles(page), ['Open finance', 'Settings: finance']);
    search('income budgets');
    assert.deepEqual(paletteTitles(page), [], 'words must stand together, as in the text');
    search('expenses and budgets');
    assert.deepEqual(paletteTitles(page), ['Open finance']);
  });

  test('a change of language redraws the open palette and help in the new language', async () => {
    let language = 'ru';
    page.window.quorvelI18n = { getLanguage: () => language };
    page.window.quorvelHotkeys.openPalette();
    search('цели');
    language = 'en';
    page.window.dispatchEvent(new page.window.CustomEvent('quorvel-language-change', { detail: { language } }));
    assert.deepEqual(paletteTitles(page), ['Open goals'], 'the query is kept');
    assert.equal(page.$('.qv-palette-input').value, 'цели');
    page.window.quorvelHotkeys.openHelp();
    page.click(comboButton(page, 'today'));
    language = 'ru';
    page.window.dispatchEvent(new page.window.CustomEvent('quorvel-language-change', { detail: { language } }));
    assert.equal(page.$('#qvHelpTitle').textContent, 'Горячие клавиши');
    assert.equal(comboButton(page, 'today').textContent, 'Нажмите клавиши…', 'recording goes on');
  });

  test('arrows move the selection within the list and Enter runs the selected command, closing the palette', async () => {
    page.window.quorvelHotkeys.openPalette();
    search('открыть');
    const selected = () => page.$('.qv-palette-item.selected b').textContent;
    press(page, { key: 'ArrowUp', code: 'ArrowUp' });
    assert.equal(selected(), 'Открыть «Сегодня»', 'stays at the top');
    for (let i = 0; i < 7; i++) press(page, { key: 'ArrowDown', code: 'ArrowDown' });
    assert.equal(selected(), 'Открыть настройки', 'stops at the end');
    press(page, { key: 'ArrowUp', code: 'ArrowUp' });
    press(page, { key: 'ArrowUp', code: 'ArrowUp' });
    assert.equal(page.$('.qv-palette-input').getAttribute('aria-activedescendant'), 'qvPaletteItem-goals');
    press(page, { key: 'Enter', code: 'Enter' });
    assert.equal(palette(page), null);
    assert.equal(page.window.view, 'goals');
  });

  // Every place and action of the app, by its Russian or English name in either interface
  // language, and by text typed on the wrong layout.
  const finds = [
    ['ru', 'настройки', 'Открыть настройки'], ['ru', 'справка', 'Горячие клавиши'], ['ru', 'экран', 'Настройки: экран'],
    ['ru', 'отзыв', 'Отправить отзыв'], ['ru', 'уведомления', 'Настройки: уведомления'], ['ru', 'vtczw', 'Открыть месяц'],
    ['ru', 'settings', 'Открыть настройки'], ['ru', 'backup', 'Сохранения и бэкапы'], ['ru', 'тема', 'Оформление и тема'],
    ['ru', 'экспорт', 'Экспорт данных'], ['ru', 'блокировка', 'Заблокировать'], ['ru', 'язык', 'Сменить язык'],
    ['ru', 'ьщтер', 'Открыть месяц'],
    ['en', 'feedback', 'Send feedback'], ['en', 'отзыв', 'Send feedback'], ['en', 'ыуеештпы', 'Open settings'],
    ['en', 'theme', 'Appearance and theme'], ['en', 'lock', 'Lock'], ['en', 'layout', 'Customize screen']
  ];
  for (const [language, query, first] of finds) {
    test(`in the ${language} interface "${query}" finds "${first}"`, async () => {
      page.window.quorvelI18n = { getLanguage: () => language };
      page.window.quorvelHotkeys.openPalette();
      search(query);
      assert.equal(paletteTitles(page)[0], first, paletteTitles(page).join(', '));
    });
  }

  test('after Tab the arrows and Enter still work; a found command runs', async () => {
    page.window.quorvelHotkeys.openPalette();
    search('отзыв');
    press(page, { key: 'Tab', code: 'Tab' });
    assert.equal(page.document.activeElement, page.$('.qv-palette-input'), 'the focus stays in the palette');
    page.window.quorvelHotkeys.close();
    page.window.quorvelHotkeys.openPalette();
    search('настройки');
    page.$('.qv-palette-list').focus();
    press(page, { key: 'ArrowDown', code: 'ArrowDown' }, palette(page));
    assert.equal(page.$('.qv-palette-item.selected b').textContent, 'Настройки: общие');
    press(page, { key: 'Enter', code: 'Enter' }, palette(page));
    assert.equal(palette(page), null);
    assert.equal(page.window.view, 'tasks');
    assert.equal(page.$('.settings-main-v129').getAttribute('data-settings-section'), 'general');
  });

  test('"раскладка" opens the layout editor, "отзыв" the feedback form', async () => {
    page.window.quorvelHotkeys.openPalette();
    search('раскладка');
    press(page, { key: 'Enter', code: 'Enter' });
    assert.ok(page.$('#arrowEditorV122'));
    page.window.quorvelHotkeys.openPalette();
    assert.equal(page.$('#arrowEditorV122'), null, 'the palette closed the unchanged editor');
    search('отзыв');
    press(page, { key: 'Enter', code: 'Enter' });
    assert.ok(page.$('#feedbackDialogV1432[open]'));
    await page.tick(200);
  });

  test('a click runs that row\'s command; the help command opens the help', async () => {
    page.window.quorvelHotkeys.openPalette();
    page.click(page.$('[data-command="help"] b'));
    assert.equal(palette(page), null);
    assert.ok(help(page));
  });

  test('a press on the dimmed area closes it and gives the focus back', async () => {
    openTasks(page);
    const field = page.$('#newGroupName');
    field.focus();
    press(page, ctrl('k', 'KeyK'), field);
    assert.ok(palette(page), 'Ctrl+K acts inside a field');
    palette(page).dispatchEvent(new page.window.MouseEvent('mousedown', { bubbles: true }));
    assert.equal(palette(page), null);
    assert.equal(page.document.activeElement, field);
  });

  test('openPalette opens the palette whatever Ctrl+K now holds', async () => {
    page.close();
    page = await start({ storage: { [STORAGE_KEY]: JSON.stringify({ palette: 'Ctrl+P', newTask: 'Ctrl+K' }) } });
    assert.equal(page.window.quorvelHotkeys.openPalette(), true);
    assert.ok(palette(page));
    assert.equal(modalOpen(page), false, 'the action now on Ctrl+K did not run');
    page.window.quorvelHotkeys.close();
    press(page, ctrl('k', 'KeyK'));
    assert.ok(modalOpen(page), 'Ctrl+K now opens the quick dialog');
    assert.equal(palette(page), null);
  });

  test('an unassigned command shows no keys', async () => {
    page.close();
    page = await start({ storage: { [STORAGE_KEY]: JSON.stringify({ month: '' }) } });
    page.window.quorvelHotkeys.openPalette();
    assert.equal(page.$('[data-command="month"] .qv-palette-combo').textContent, '');
  });
});

// Every fixed text the two layers show has an English entry registered with the localization.
test('palette and help register the English of every text they show', () => {
  const source = servedText('static/hotkeys.js');
  const dom = new JSDOM('<!doctype html><body></body>', { runScripts: 'outside-only' });
  const { window } = dom;
  let entries = null;
  window.quorvelI18n = { extend: (x) => { entries = x.entries; } };
  window.state = {};
  // The core's text helpers, which the module uses as the page gives them.
  window.eval(fs.readFileSync(path.join(repoRoot, 'web/src/core/dom-text.js'), 'utf8'));
  window.eval(source);
  assert.ok(entries, 'extend was called');
  const texts = new Set();
  const collect = (root) => {
    const walker = window.document.createTreeWalker(root, window.NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) if (n.data.trim()) texts.add(n.data.trim());
    root.querySelectorAll('[placeholder], [aria-label]').forEach((el) => {
      for (const name of ['placeholder', 'aria-label']) if (el.getAttribute(name)) texts.add(el.getAttribute(name));
    });
  };
  window.quorvelHotkeys.openPalette();
  window.document.querySelector('.qv-palette-input').value = 'zzz';
  window.document.querySelector('.qv-palette-input').dispatchEvent(new window.Event('input'));
  window.document.querySelector('.qv-palette-input').value = '';
  window.document.querySelector('.qv-palette-input').dispatchEvent(new window.Event('input'));
  collect(window.document.body);
  window.quorvelHotkeys.openHelp();
  window.document.querySelector('[data-hotkey-record="today"]').click();
  collect(window.document.body);
  const symbols = /^(?:[⌘×↑↓]|Esc|Enter|Ctrl\+.+)$/;
  const missing = [...texts].filter((t) => !symbols.test(t) && !(t in entries));
  assert.deepEqual(missing, []);
  window.close();
});

describe('layers with typed work', () => {
  let page;
  beforeEach(async () => { page = await start(); });
  afterEach(() => page.close());
  const ask = (page) => page.$('dialog.qv-layer-ask');
  const type = (page, selector, text) => {
    const field = page.$(selector);
    field.value = text;
    field.dispatchEvent(new page.window.Event('input', { bubbles: true }));
  };

  test('Ctrl+K over a quick task with text asks; going back keeps the text, closing opens the palette', async () => {
    press(page, ctrl('n', 'KeyN'));
    type(page, '#quickTaskTitleV157', 'Полить цветы');
    press(page, ctrl('л', 'KeyK'));
    assert.ok(ask(page), 'the user is asked');
    assert.equal(palette(page), null);
    page.click('dialog.qv-layer-ask [data-layer-keep]');
    assert.equal(ask(page), null);
    assert.ok(modalOpen(page));
    assert.equal(page.$('#quickTaskTitleV157').value, 'Полить цветы');

    press(page, ctrl('k', 'KeyK'));
    press(page, { key: 'Escape', code: 'Escape' });
    assert.equal(ask(page), null, 'Escape answers the question with "go back"');
    assert.equal(page.$('#quickTaskTitleV157').value, 'Полить цветы');

    press(page, ctrl('k', 'KeyK'));
    page.click('dialog.qv-layer-ask [data-layer-discard]');
    assert.equal(modalOpen(page), false);
    assert.ok(palette(page), 'the palette opens once the dialog is closed');
  });

  test('Ctrl+K over an empty quick task opens the palette without a question', async () => {
    press(page, ctrl('n', 'KeyN'));
    press(page, ctrl('k', 'KeyK'));
    assert.equal(ask(page), null);
    assert.equal(modalOpen(page), false);
    assert.ok(palette(page));
  });

  test('the layout editor with a moved card asks before the palette replaces it', async () => {
    page.window.openArrowLayoutEditorV122();
    page.click('#arrowEditorV122 [data-editor-action="down"]');
    press(page, ctrl('k', 'KeyK'));
    assert.ok(ask(page));
    page.click('dialog.qv-layer-ask [data-layer-keep]');
    assert.ok(page.$('#arrowEditorV122'), 'the editor and its change stay');
    assert.equal(page.$('#arrowEditorV122 .arrow-editor-status-v122').textContent, 'Изменения ещё не сохранены');
    assert.notEqual(page.$$('#arrowEditorV122 [data-unit]')[0].getAttribute('data-unit'), 'progress');
  });

  test('Escape in the preset menu closes the menu, not the editor', async () => {
    page.window.openArrowLayoutEditorV122();
    page.click('#arrowEditorV122 [data-editor-action="presets"]');
    assert.equal(page.$('#arrowPresetMenuV122').hidden, false);
    press(page, { key: 'Escape', code: 'Escape' });
    assert.equal(page.$('#arrowPresetMenuV122').hidden, true);
    assert.ok(page.$('#arrowEditorV122'));
    press(page, { key: 'Escape', code: 'Escape' });
    assert.equal(page.$('#arrowEditorV122'), null);
  });

  test('Ctrl+N over a shell dialog with typed text asks before replacing it', async () => {
    page.window.openArrowLayoutEditorV122();
    press(page, ctrl('n', 'KeyN'));
    type(page, '#quickTaskTitleV157', 'Читать 20 минут 📚');
    page.$('#modalSubmit').focus();
    press(page, ctrl('т', 'KeyN'));
    assert.ok(ask(page));
    page.click('dialog.qv-layer-ask [data-layer-keep]');
    assert.equal(page.$('#quickTaskTitleV157').value, 'Читать 20 минут 📚');
    assert.ok(page.$('#arrowEditorV122'), 'the editor underneath was never touched');
  });
});
