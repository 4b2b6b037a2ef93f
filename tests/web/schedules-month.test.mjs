// Weekly schedules, measurable targets and day notes where the Month view, the Goals advice and a
// selective restore meet them: days a schedule skips, partial amounts, note markers and their
// tooltips in both languages, the group bars counted by the model, the task-day switch on a day
// the schedule skips through the real right click and keys, and values and notes coming back with
// the tasks from a backup.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, smallDocument, plain, showMonthOf } from './helpers/harness.mjs';
import { SavesApi } from './helpers/saves-api.mjs';

// "Today" of the harness: Saturday 15 June 2024. Monday 10 June starts its week.
const MON = '2024-06-10', TUE = '2024-06-11', WED = '2024-06-12', THU = '2024-06-13', FRI = '2024-06-14', SAT = '2024-06-15';
const OPEN_TIP = 'ЛКМ — отметить выполнение. ПКМ — отключить задачу только на этот день';
const OPEN_TIP_EN = 'Click to tick. Right-click to turn off the task for this day only';

function task(id, title, extra = {}) {
  return { id, title, category: 'Дом', weight: 1, color: 'default', startDate: '2024-06-01', createdAt: '2024-06-01T08:00:00.000Z', active: true, ...extra };
}
const WATER = { amount: 8, unit: 'стаканов', mode: 'atLeast' };
const COFFEE = { amount: 2, unit: 'чашек кофе', mode: 'atMost' };
// Titles that are also dictionary words, so a translation pass that touched them would show.
const TASKS = [
  task('mwf', 'Зарядка', { schedule: { kind: 'weekdays', days: [1, 3, 5] } }),
  task('w3', 'Бег', { schedule: { kind: 'perWeek', times: 3 }, category: 'Спорт' }),
  task('water', 'Вода', { target: WATER }),
  task('coffee', 'Кофе', { target: COFFEE }),
  task('read', 'Задача')
];
const NOTE = 'Пробежка <b>в парке</b> & "дождь" 🌧\nвторая строка';

let page;
before(async () => { page = await openPage({ stored: smallDocument(), settle: 4000 }); });
after(() => page.close());

function showMonth(doc, month) {
  page.window.quorvelI18n.setLanguage('ru');
  return showMonthOf(page, { habits: TASKS, ...doc }, month);
}
// The views write counts in the interface language, so English draws anew before the pass.
function english(w) {
  w.quorvelI18n.setLanguage('en');
  w.render();
  w.quorvelI18n.translate(page.document.body);
}
const cell = (day, id) => page.$(`.matrix .cell[data-date="${day}"][data-habit="${id}"]`);
const classesOf = (el) => [...el.classList].filter((c) => c !== 'cell').sort().join(' ');
const fillOf = (el) => el.style.getPropertyValue('--fill');
function rightClick(el) {
  return el.dispatchEvent(new page.window.MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2 }));
}
function key(el, keyName, shiftKey = false) {
  el.dispatchEvent(new page.window.KeyboardEvent('keydown', { key: keyName, shiftKey, bubbles: true, cancelable: true }));
  el.dispatchEvent(new page.window.KeyboardEvent('keyup', { key: keyName, shiftKey, bubbles: true, cancelable: true }));
}

describe('Month cells of scheduled and measurable tasks', () => {
  const doc = {
    checks: { [TUE]: { mwf: true }, [THU]: { water: true } },
    values: { [MON]: { water: 5, coffee: 3 }, [TUE]: { water: 2.25 }, [THU]: { water: 8.5 }, [FRI]: { coffee: 1 } },
    taskNotes: { [TUE]: { water: 'Мало пил 💧' }, [WED]: { read: NOTE }, '2024-06-05': { read: 'Скрыта' } },
    disabledTaskDays: { '2024-06-05': ['read'] }
  };
  // [name, day, task, classes, fill, text, Russian tooltip, English tooltip]
  const cases = [
    ['a scheduled day left open is a plain open cell', WED, 'mwf', '', '', '', OPEN_TIP, OPEN_TIP_EN],
    ['a day the schedule skips', THU, 'mwf', 'not-due', '', '',
      'Не по расписанию. ЛКМ — отметить сверх плана. ПКМ — включить задачу на этот день',
      'Not scheduled. Click to tick as a bonus. Right-click to turn the task on for this day'],
    ['a bonus tick on a day the schedule skips shows as done', TUE, 'mwf', 'done not-due', '', '✓',
      'Не по расписанию, выполнено сверх плана. ЛКМ — снять отметку. ПКМ — включить задачу на этот день',
      'Not scheduled, done as a bonus. Click to untick. Right-click to turn the task on for this day'],
    ['a future day the schedule skips', '2024-06-18', 'mwf', 'future not-due', '', '',
      'Не по расписанию. ПКМ — заранее включить задачу на эту дату',
      'Not scheduled. Right-click to turn the task on for this date in advance'],
    ['5 of 8: five eighths filled', MON, 'water', 'partial', '0.625', '', OPEN_TIP + '\n5 из 8 стаканов', OPEN_TIP_EN + '\n5 of 8 стаканов'],
    ['a decimal amount with a note', TUE, 'water', 'has-note partial', '0.281', '',
      OPEN_TIP + '\n2,25 из 8 стаканов\nЗаметка: Мало пил 💧', OPEN_TIP_EN + '\n2.25 of 8 стаканов\nNote: Мало пил 💧'],
    ['target met: done, no fill', THU, 'water', 'done', '', '✓', OPEN_TIP + '\n8,5 из 8 стаканов', OPEN_TIP_EN + '\n8.5 of 8 стаканов'],
    ['no amount yet', WED, 'water', '', '', '', OPEN_TIP + '\nКоличество не записано, норма: 8 стаканов', OPEN_TIP_EN + '\nNo amount recorded, target: 8 стаканов'],
    ['over an "at most" limit earns nothing', MON, 'coffee', '', '', '', OPEN_TIP + '\n3 из не более 2 чашек кофе', OPEN_TIP_EN + '\n3 of at most 2 чашек кофе'],
    ['within the limit is done, with or without a tick', FRI, 'coffee', 'done', '', '✓', OPEN_TIP + '\n1 из не более 2 чашек кофе', OPEN_TIP_EN + '\n1 of at most 2 чашек кофе'],
    ['a note of several lines, markup and emoji', WED, 'read', 'has-note', '', '', OPEN_TIP + '\nЗаметка: ' + NOTE, OPEN_TIP_EN + '\nNote: ' + NOTE],
    ['a note on a task-day switched off is not shown', '2024-06-05', 'read', 'blocked not-started task-date-disabled', '', '',
      'Задача отключена только на 05.06.2024. ПКМ — включить', 'Task turned off for 06/05/2024 only. Right-click to turn it on'],
    ['a future day of a measurable task has no amount line', '2024-06-20', 'water', 'future', '', '',
      'Будущий день. ПКМ — заранее отключить задачу только на эту дату', 'A future day. Right-click to turn off the task for this date in advance']
  ];

  test('classes, fill, mark and tooltip in Russian and English', () => {
    const w = showMonth(doc);
    for (const [name, day, id, classes, fill, text, ru] of cases) {
      const el = cell(day, id);
      assert.equal(classesOf(el), classes, name);
      assert.equal(fillOf(el), fill, name);
      assert.equal(el.textContent, text, name);
      assert.equal(el.title, ru, name);
      assert.match(el.getAttribute('style'), /^--task-color:#[0-9a-f]{6}/, name);
    }
    assert.equal(page.$$('.matrix b, .matrix img').filter((el) => el.closest('.cell')).length, 0, 'the note is text, not markup');
    english(w);
    for (const [name, day, id, , , , , en] of cases) assert.equal(cell(day, id).title, en, name);
    // A redraw in English (a tick elsewhere) keeps the cells in English.
    page.click(cell(MON, 'read'));
    assert.equal(cell(MON, 'water').title, OPEN_TIP_EN + '\n5 of 8 стаканов');
    assert.equal(cell(TUE, 'water').title, OPEN_TIP_EN + '\n2.25 of 8 стаканов\nNote: Мало пил 💧');
    w.quorvelI18n.setLanguage('ru');
  });

  test('an amount recorded while the month is shown refreshes the kept table as a fresh drawing would show it', () => {
    const w = showMonth(doc);
    const table = page.$('.matrix');
    assert.equal(w.setTaskValue(WED, 'water', 6), true);
    assert.equal(w.setTaskNote(WED, 'water', 'Вечером 🌙'), true);
    assert.equal(w.setTaskValue(MON, 'water', 8), true);
    w.render();
    assert.equal(page.$('.matrix'), table, 'the table is kept');
    assert.equal(classesOf(cell(WED, 'water')), 'has-note partial');
    assert.equal(fillOf(cell(WED, 'water')), '0.75');
    assert.equal(cell(WED, 'water').title, OPEN_TIP + '\n6 из 8 стаканов\nЗаметка: Вечером 🌙');
    assert.equal(classesOf(cell(MON, 'water')), 'done');
    assert.equal(fillOf(cell(MON, 'water')), '');
    const refreshed = page.$('.matrix').outerHTML;
    page.$('.matrix-wrap').dataset.qvMatrix = '';
    w.render();
    assert.equal(page.$('.matrix').outerHTML, refreshed);
  });
});

describe('the task-day switch and ticks on a day the schedule skips, through the real controls', () => {
  test('right click enables the day: the cell turns into a due one, the day counts the task, the toast says so', () => {
    const w = showMonth({});
    assert.equal(w.dayProgress(THU).total, 3, 'Thursday: water, coffee and the daily task; perWeek has days left');
    assert.equal(rightClick(cell(THU, 'mwf')), false, 'the browser menu is suppressed');
    assert.deepEqual(plain(w.state.enabledTaskDays), { [THU]: ['mwf'] });
    assert.equal(classesOf(cell(THU, 'mwf')), '');
    assert.equal(cell(THU, 'mwf').title, OPEN_TIP);
    assert.equal(w.dayProgress(THU).total, 4);
    assert.equal(page.$('#toast').textContent, '«Зарядка» включена на 13.06.2024');
    // The history can undo it: it is a change of data.
    assert.equal(w.taskDayStatus('mwf', THU).due, true);
  });

  test('Shift+Enter does the same from the keyboard, Enter ticks a skipped day as a bonus', () => {
    const w = showMonth({});
    cell(THU, 'mwf').focus();
    key(cell(THU, 'mwf'), 'Enter', true);
    assert.deepEqual(plain(w.state.enabledTaskDays), { [THU]: ['mwf'] });
    assert.equal(classesOf(cell(THU, 'mwf')), '');
    key(cell(SAT, 'mwf'), 'Enter');
    assert.deepEqual(plain(w.state.checks), { [SAT]: { mwf: true } });
    assert.equal(classesOf(cell(SAT, 'mwf')), 'done not-due');
    assert.equal(cell(SAT, 'mwf').textContent, '✓');
    const today = w.dayProgress(SAT);
    assert.equal(today.total, 5, 'the bonus joins the four tasks due');
    assert.equal(today.done, 1);
    key(cell(SAT, 'mwf'), 'Enter');
    assert.deepEqual(plain(w.state.checks), {});
    assert.equal(classesOf(cell(SAT, 'mwf')), 'not-due');
  });
});

test('a click on a cell done by an "at most" amount alone unticks it and drops the amount', () => {
  const w = showMonth({ values: { [FRI]: { coffee: 1 } } });
  assert.equal(classesOf(cell(FRI, 'coffee')), 'done');
  page.click(cell(FRI, 'coffee'));
  assert.deepEqual(plain(w.state.values), {});
  assert.deepEqual(plain(w.state.checks), {});
  assert.equal(classesOf(cell(FRI, 'coffee')), '');
  assert.equal(cell(FRI, 'coffee').title, OPEN_TIP + '\nКоличество не записано, норма: не более 2 чашек кофе');
});

describe('group bars count through the progress model', () => {
  const week = [MON, TUE, WED, THU, FRI, SAT];
  const ticks = (days, id) => Object.fromEntries(days.map((d) => [d, { [id]: true }]));
  // [name, tasks, document, expected rows]
  const cases = [
    ['Mon/Wed/Fri counts only its days (2 of 3, not 2 of 6)', [TASKS[0]], { checks: ticks([MON, WED], 'mwf') }, [['Дом', 67]]],
    ['a bonus tick joins the days: 3 of 4', [TASKS[0]], { checks: ticks([MON, WED, SAT], 'mwf') }, [['Дом', 75]]],
    ['3 a week done by Wednesday: 100 %', [TASKS[1]], { checks: ticks([MON, TUE, WED], 'w3') }, [['Спорт', 100]]],
    ['3 a week ticked on Saturday only: Friday is a miss, Thursday is not', [TASKS[1]], { checks: ticks([SAT], 'w3') }, [['Спорт', 50]]],
    ['partial amounts in part: 4 of 8, then 8, then nothing on four days', [TASKS[2]], { values: { [MON]: { water: 4 }, [TUE]: { water: 8 } }, checks: ticks([TUE], 'water') }, [['Дом', 25]]],
    ['a group named like an object member', [task('c', 'Задача', { category: 'constructor' })], { checks: ticks([MON], 'c') }, [['constructor', 17]]]
  ];
  for (const [name, tasks, extra, rows] of cases) {
    test(name, () => {
      const w = showMonth({ habits: tasks, ...extra });
      const box = page.document.createElement('div');
      box.innerHTML = w.categoryBars(week);
      const shown = [...box.querySelectorAll('.bar-row')].map((r) => [r.querySelector('.bar-name').textContent, Number.parseInt(r.querySelector('b').textContent, 10)]);
      assert.deepEqual(shown, rows);
    });
  }

  test('the Month summary shows the same bars, and each day of one task agrees with the day view', () => {
    const w = showMonth({ habits: [TASKS[1]], checks: ticks([SAT], 'w3') });
    assert.equal(page.$('.month-summary-v154 .bar-row b').textContent, w.categoryBars(w.monthDates(2024, 6).filter((d) => d <= SAT)).match(/<b>(\d+%)<\/b>/)[1]);
    for (const day of week) {
      const status = w.taskDayStatus('w3', day);
      assert.equal(w.dayProgress(day).total, status.counts ? 1 : 0, day);
    }
  });
});

describe('Goals advice for a task the schedule skips today', () => {
  const goal = (extra) => ({ id: 'g', title: 'Форма', kind: 'streak', color: 'sun', start: '2024-06-01', deadline: '', target: 30, unit: 'дней', linkedHabit: 'mwf', progress: 0, milestones: [], ...extra });
  function showGoals(doc) {
    const w = showMonth(doc);
    w.view = 'goals';
    w.render();
    return w;
  }
  const next = () => page.$('.goal-next-v159 p').textContent;
  // [name, goal, document, Russian, English]
  const cases = [
    ['streak, not due today: no "close it today"', goal(), { checks: ticks2([MON, WED], 'mwf') },
      'Сегодня «Зарядка» не по расписанию. Осталось 28 дней; отметка сверх плана тоже засчитается.',
      'Today “Зарядка” is not scheduled. 28 days left; a bonus tick counts too.'],
    ['streak, enabled today: due again', goal(), { enabledTaskDays: { [SAT]: ['mwf'] } },
      'Сегодня закрой «Зарядка». Осталось 30 дней; цель считается только по фактическим отметкам.',
      'Today, finish “Зарядка”. 30 days left; the goal counts only actual ticks.'],
    ['streak of an everyday task', goal({ linkedHabit: 'read' }), {},
      'Сегодня закрой «Задача». Осталось 30 дней; цель считается только по фактическим отметкам.',
      'Today, finish “Задача”. 30 days left; the goal counts only actual ticks.'],
    ['linked, not due today', goal({ kind: 'linked' }), {},
      'Сегодня «Зарядка» не по расписанию: держи темп в дни по расписанию.',
      'Today “Зарядка” is not scheduled: keep the pace on its scheduled days.'],
    ['streak ticked today, the schedule skips tomorrow: the next scheduled day, not "tomorrow"', goal(), { checks: ticks2([SAT], 'mwf') },
      'Сегодняшняя отметка есть. Осталось 29 дней; следующий раз по расписанию — понедельник, 17 июня, «Зарядка».',
      'Today is ticked. 29 days left; next time on the schedule: Monday, June 17, “Зарядка”.'],
    ['streak ticked today, enabled tomorrow: tomorrow', goal(), { checks: ticks2([SAT], 'mwf'), enabledTaskDays: { '2024-06-16': ['mwf'] } },
      'Сегодняшняя отметка есть. Осталось 29 дней; завтра повтори «Зарядка».', null],
    ['streak of a 3-a-week task whose quota is met', goal({ linkedHabit: 'w3' }), { checks: ticks2([MON, WED, SAT], 'w3') },
      'Сегодняшняя отметка есть. Осталось 27 дней; норма недели по «Бег» выполнена, следующая отметка — на новой неделе.',
      'Today is ticked. 27 days left; this week’s quota of “Бег” is met, the next tick is due next week.'],
    ['streak of a 3-a-week task one short: tomorrow', goal({ linkedHabit: 'w3' }), { checks: ticks2([WED, SAT], 'w3') },
      'Сегодняшняя отметка есть. Осталось 28 дней; завтра повтори «Бег».', null],
    ['linked, bonus tick today', goal({ kind: 'linked' }), { checks: ticks2([SAT], 'mwf') },
      'Связанная задача сегодня выполнена. Держи темп ещё 2–3 дня.', null]
  ];
  function ticks2(days, id) { return Object.fromEntries(days.map((d) => [d, { [id]: true }])); }
  for (const [name, g, doc, ru, en] of cases) {
    test(name, () => {
      const w = showGoals({ goals: [g], ...doc });
      assert.equal(next(), ru);
      if (en) {
        english(w);
        assert.equal(next(), en);
        w.quorvelI18n.setLanguage('ru');
      }
    });
  }

  test('a linked goal rates a 3-a-week task done by Wednesday at 100 %, not 43 %', () => {
    // Started on Monday, so the seven days hold no Sunday of a week before it.
    const w = showGoals({ habits: [{ ...TASKS[1], startDate: MON }], goals: [goal({ kind: 'linked', linkedHabit: 'w3' })], checks: ticks2([MON, TUE, WED], 'w3') });
    assert.equal(w.goalProgress(w.state.goals[0]).percent, 100);
    assert.equal(page.$('.goal-progress-label-v159').textContent, '100% за 7 дней');
  });
});

describe('a selective restore brings amounts and notes with the tasks', () => {
  const toast = (p) => p.$('#toast').textContent;
  async function openSaves(api) {
    const p = await openPage({ api, settle: 4000 });
    p.eval("qvSettingsTabV497 = 'saves'; view = 'tasks'; render();");
    await p.tick(300);
    return p;
  }
  async function submitModal(p) {
    p.$('#modalForm').dispatchEvent(new p.window.Event('submit', { cancelable: true }));
    await p.tick(3000);
  }
  const water = task('water', 'Вода', { target: WATER, scheduleHistory: [{ until: '2024-06-05', schedule: { kind: 'daily' } }], schedule: { kind: 'weekdays', days: [1, 3, 5] } });
  // The copy: amounts on Monday and Wednesday, a note on Monday. Since then the amounts were
  // changed, a note written on Friday and the task made daily without a target.
  const copy = () => smallDocument({
    habits: [water], checks: { [WED]: { water: true } },
    values: { [MON]: { water: 3.5 }, [WED]: { water: 8 } }, taskNotes: { [MON]: { water: 'Забыл бутылку 🧴' } }
  });
  const now = () => smallDocument({
    habits: [task('water', 'Вода')], checks: { [MON]: { water: true } },
    values: {}, taskNotes: { [FRI]: { water: 'Позже' } }
  });
  function chooseOnlyTasks(p) {
    for (const box of p.$$('#modalBody [data-restore-part]')) {
      const tasks = box.getAttribute('data-restore-part') === 'tasks';
      if (box.checked !== tasks) { box.checked = tasks; box.dispatchEvent(new p.window.Event('change', { bubbles: true })); }
    }
  }

  test('tasks and checks chosen: schedule, target, history, amounts and notes come back; the document is saved with them', async () => {
    const api = new SavesApi({ stored: now() });
    const entry = api.addBackup(copy(), { name: 'C1' });
    const p = await openSaves(api);
    try {
      p.click(p.$$('.save-point-v150').find((r) => r.dataset.saveId === entry.id).querySelector('.save-preview-open-v150'));
      await p.tick(200);
      chooseOnlyTasks(p);
      await submitModal(p);
      assert.equal(toast(p), 'Выбранные данные восстановлены. Прежняя версия — в закреплённой копии «До восстановления».');
      const s = plain(p.window.state);
      assert.deepEqual(s.values, { [MON]: { water: 3.5 }, [WED]: { water: 8 } });
      assert.deepEqual(s.taskNotes, { [MON]: { water: 'Забыл бутылку 🧴' } });
      assert.deepEqual(s.habits[0].schedule, { kind: 'weekdays', days: [1, 3, 5] });
      assert.deepEqual(s.habits[0].target, WATER);
      assert.deepEqual(s.habits[0].scheduleHistory, [{ until: '2024-06-05', schedule: { kind: 'daily' } }]);
      assert.equal(p.window.taskDayStatus('water', MON).credit, 0.4375);
      assert.deepEqual(api.stored.values, s.values, 'the host has them');
      assert.deepEqual(api.stored.taskNotes, s.taskNotes);
    } finally { p.close(); }
  });

  test('"keep ticks made after this copy" keeps the later note with the later tick, and the copy wins where both have one', async () => {
    const later = now();
    later.values = { [MON]: { water: 9 } };
    const api = new SavesApi({ stored: later });
    const entry = api.addBackup(copy(), { name: 'C1' });
    const p = await openSaves(api);
    try {
      p.click(p.$$('.save-point-v150').find((r) => r.dataset.saveId === entry.id).querySelector('.save-preview-open-v150'));
      await p.tick(200);
      chooseOnlyTasks(p);
      const keep = p.$('#restoreKeepLaterV150');
      keep.checked = true;
      keep.dispatchEvent(new p.window.Event('change'));
      await submitModal(p);
      const s = plain(p.window.state);
      assert.deepEqual(s.checks, { [MON]: { water: true }, [WED]: { water: true } });
      assert.deepEqual(s.values, { [MON]: { water: 3.5 }, [WED]: { water: 8 } });
      assert.deepEqual(s.taskNotes, { [MON]: { water: 'Забыл бутылку 🧴' }, [FRI]: { water: 'Позже' } });
    } finally { p.close(); }
  });
});
