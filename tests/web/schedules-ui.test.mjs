// Weekly schedules, daily targets and day notes in the interface: choosing them where tasks are
// made (tasks page, quick dialog) and edited (the schedule dialog, from today on), Today's due and
// skipped tasks with bonus ticks, week counts, amounts and notes, the notes timeline, refusals
// that keep what was typed, and both languages — on the real page scripts in jsdom.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, smallDocument, plain, settle } from './helpers/harness.mjs';

// Wednesday 19 June 2024, local noon.
const NOW = new Date(2024, 5, 19, 12, 0, 0).getTime();
const TODAY = '2024-06-19';

function habit(id, title, extra = {}) {
  return { id, title, category: 'Дом', weight: 2, color: 'default', startDate: '2024-06-01', createdAt: '2024-06-01T08:00:00.000Z', active: true, ...extra };
}
function doc(habits, extra = {}) {
  return smallDocument({ habits, checks: {}, settings: { startDate: '2024-06-01', firstLaunchDate: '2024-06-01', groupOrder: ['Дом'], onboardingV140Done: true }, ...extra });
}
async function open(document) { return openPage({ stored: document, now: NOW, settle: 3000 }); }
function today(page) { page.window.view = 'today'; page.window.render(); }
function tasksPage(page) { page.window.openQuorvelSettingsGroupV129('tasks'); }
function change(page, el, value) {
  if (value !== undefined) el.value = value;
  el.dispatchEvent(new page.window.Event('change', { bubbles: true }));
}
function type(page, el, value) {
  el.value = value;
  el.dispatchEvent(new page.window.Event('input', { bubbles: true }));
}
const text = (el) => el.textContent.replace(/\s+/g, ' ').trim();
const toast = (page) => page.$('#toast').textContent;
function todayRow(page, id) { return page.$$('#view .habit-item').find((row) => row.dataset.habit === id); }
function taskRow(page, id) { return page.$$('#tasksV40List .task-row').find((row) => row.dataset.id === id); }
// Fills the schedule fields of one place (`prefix`) the way a user does: kind, then its part.
function chooseSchedule(page, prefix, kind, value) {
  change(page, page.$('#' + prefix + 'Kind'), kind);
  if (kind === 'weekdays') for (const d of value) page.click('#' + prefix + 'Day' + d);
  if (kind === 'perWeek') type(page, page.$('#' + prefix + 'Times'), String(value));
  if (kind === 'everyDays') type(page, page.$('#' + prefix + 'Every'), String(value));
}
function chooseTarget(page, prefix, amount, unit, mode = 'atLeast') {
  change(page, page.$('#' + prefix + 'Mode'), mode);
  type(page, page.$('#' + prefix + 'Amount'), amount);
  type(page, page.$('#' + prefix + 'Unit'), unit);
}
const added = (page) => plain(page.state.habits.slice(3));

describe('creating tasks with a schedule and a target', () => {
  test('the tasks page adds a Mon/Wed/Fri task, a 3-a-week task and an "8 стаканов" task', async () => {
    const page = await open(smallDocument());
    tasksPage(page);
    // Only the chosen kind's part is shown; the days run Monday first in Russian.
    change(page, page.$('#pageNewTaskKind'), 'weekdays');
    assert.deepEqual(page.$$('.new-task-box [data-schedule-part]').map((p) => [p.dataset.schedulePart, p.hidden]),
      [['weekdays', false], ['perWeek', true], ['everyDays', true]]);
    assert.deepEqual(page.$$('.new-task-box .schedule-day').map(text), ['Пн', 'Вт', 'Ср', 'Чт', 'Пт', 'Сб', 'Вс']);
    type(page, page.$('#pageNewTaskTitle'), 'Английский');
    for (const d of [1, 3, 5]) page.click('#pageNewTaskDay' + d);
    page.click('#pageAddTaskRow');
    assert.equal(toast(page), 'Задача добавлена');

    type(page, page.$('#pageNewTaskTitle'), 'Спортзал');
    chooseSchedule(page, 'pageNewTask', 'perWeek', 3);
    page.click('#pageAddTaskRow');

    type(page, page.$('#pageNewTaskTitle'), 'Вода');
    chooseTarget(page, 'pageNewTask', '8', 'стаканов');
    page.click('#pageAddTaskRow');

    assert.deepEqual(added(page).map((t) => [t.title, t.schedule, t.target, t.startDate, 'scheduleHistory' in t]), [
      ['Английский', { kind: 'weekdays', days: [1, 3, 5] }, undefined, TODAY, false],
      ['Спортзал', { kind: 'perWeek', times: 3 }, undefined, TODAY, false],
      ['Вода', undefined, { amount: 8, unit: 'стаканов', mode: 'atLeast' }, TODAY, false]
    ]);
    // The rows say how often and the target.
    const faces = added(page).map((t) => text(taskRow(page, t.id).querySelector('.task-schedule')));
    assert.deepEqual(faces, ['📅 Пн, Ср, Пт', '📅 3 раза в неделю', '📅 Каждый день не меньше 8 стаканов']);
    page.close();
  });

  test('the quick dialog takes "every N days" from today and an "at most" target with decimals', async () => {
    const page = await open(smallDocument());
    page.window.openQuickTaskV155();
    type(page, page.$('#quickTaskTitleV157'), 'Кофе');
    chooseSchedule(page, 'quickTask', 'everyDays', 3);
    chooseTarget(page, 'quickTask', '2,5', 'чашки', 'atMost');
    page.click('#modalSubmit');
    assert.equal(page.$('#modal').hasAttribute('open'), false);
    assert.deepEqual([added(page)[0].schedule, added(page)[0].target],
      [{ kind: 'everyDays', every: 3, from: TODAY }, { amount: 2.5, unit: 'чашки', mode: 'atMost' }]);
    page.close();
  });

  // Each refusal names the problem, adds nothing and keeps everything typed.
  const refusals = [
    { name: 'an amount with three decimals', fill: (p, x) => chooseTarget(p, x, '1234567,891', 'мл'), toast: 'Количество — число больше нуля, не больше двух знаков после запятой', field: 'Amount', keep: ['Amount', '1234567,891'] },
    { name: 'a zero amount', fill: (p, x) => chooseTarget(p, x, '0', 'мл'), toast: 'Количество — число больше нуля, не больше двух знаков после запятой', field: 'Amount', keep: ['Amount', '0'] },
    { name: 'a unit without an amount', fill: (p, x) => chooseTarget(p, x, '', 'стаканов'), toast: 'Укажите количество для цели или сотрите единицу', field: 'Amount', keep: ['Unit', 'стаканов'] },
    { name: '7 times a week', fill: (p, x) => chooseSchedule(p, x, 'perWeek', 7), toast: 'Раз в неделю — целое число от 1 до 6', field: 'Times', keep: ['Times', '7'] },
    { name: 'every 1 day', fill: (p, x) => chooseSchedule(p, x, 'everyDays', 1), toast: 'Каждые N дней — целое число от 2 до 365', field: 'Every', keep: ['Every', '1'] },
    { name: 'weekdays with no day', fill: (p, x) => chooseSchedule(p, x, 'weekdays', []), toast: 'Выберите хотя бы один день недели', field: 'Day1', keep: ['Kind', 'weekdays'] }
  ];
  for (const c of refusals) {
    test('refused on the tasks page and in the quick dialog: ' + c.name, async () => {
      const page = await open(smallDocument());
      tasksPage(page);
      type(page, page.$('#pageNewTaskTitle'), 'Молоко');
      c.fill(page, 'pageNewTask');
      page.click('#pageAddTaskRow');
      assert.equal(toast(page), c.toast);
      assert.equal(page.state.habits.length, 3);
      assert.equal(page.document.activeElement, page.$('#pageNewTask' + c.field));
      assert.equal(page.$('#pageNewTaskTitle').value, 'Молоко');
      assert.equal(page.$('#pageNewTask' + c.keep[0]).value, c.keep[1]);
      assert.equal(page.$('details.new-task-schedule').open, true, 'the fields are shown');

      page.window.openQuickTaskV155();
      type(page, page.$('#quickTaskTitleV157'), 'Молоко');
      c.fill(page, 'quickTask');
      page.click('#modalSubmit');
      assert.equal(toast(page), c.toast);
      assert.ok(page.$('#modal').hasAttribute('open'), 'the dialog stays');
      assert.equal(page.$('#quickTask' + c.keep[0]).value, c.keep[1]);
      assert.equal(page.state.habits.length, 3);
      page.close();
    });
  }

  test('a redraw of the tasks page keeps the schedule being chosen', async () => {
    const page = await open(smallDocument());
    tasksPage(page);
    page.$('details.new-task-schedule').open = true;
    page.$('details.new-task-schedule').dispatchEvent(new page.window.Event('toggle'));
    chooseSchedule(page, 'pageNewTask', 'weekdays', [2, 4]);
    type(page, page.$('#pageNewTaskAmount'), '1,5');
    page.window.render();
    assert.equal(page.$('#pageNewTaskKind').value, 'weekdays');
    assert.deepEqual([1, 2, 3, 4].map((d) => page.$('#pageNewTaskDay' + d).checked), [false, true, false, true]);
    assert.equal(page.$('#pageNewTaskAmount').value, '1,5');
    assert.equal(page.$('.new-task-box [data-schedule-part="weekdays"]').hidden, false);
    page.close();
  });
});

describe('editing a schedule from today on', () => {
  // A daily task ticked every day from 3 June to 18 June, one other task never ticked.
  function ticked() {
    const checks = {};
    for (let d = 3; d <= 18; d++) checks['2024-06-' + String(d).padStart(2, '0')] = { read: true };
    return doc([habit('read', 'Чтение'), habit('walk', 'Прогулка')], { checks });
  }

  test('daily → Mon/Wed/Fri: earlier days keep their percentages; the edit is one history entry', async () => {
    const page = await open(ticked());
    const w = page.window;
    const days = Array.from({ length: 18 }, (_, i) => '2024-06-' + String(i + 1).padStart(2, '0'));
    const before = days.map((d) => w.dayProgress(d).percent);
    tasksPage(page);
    page.click(taskRow(page, 'read').querySelector('.task-schedule'));
    assert.equal(page.$('#modalTitle').textContent, 'Расписание и цель');
    assert.equal(page.$('#editTaskKind').value, 'daily');
    chooseSchedule(page, 'editTask', 'weekdays', [1, 3, 5]);
    page.click('#modalSubmit');
    assert.equal(toast(page), 'Расписание сохранено');
    const task = plain(page.state.habits[0]);
    assert.deepEqual([task.schedule, task.scheduleHistory], [{ kind: 'weekdays', days: [1, 3, 5] }, [{ until: '2024-06-18', schedule: { kind: 'daily' } }]]);
    assert.deepEqual(days.map((d) => w.dayProgress(d).percent), before, 'earlier days unchanged');
    assert.equal(text(taskRow(page, 'read').querySelector('.task-schedule')), '📅 Пн, Ср, Пт');
    // Thursday is not due any more; Wednesday (today) is.
    assert.equal(w.taskDayStatus('read', '2024-06-20').due, false);
    assert.equal(w.taskDayStatus('read', TODAY).due, true);

    // One entry in the action history, like any other task edit.
    await settle(page, w.persistState());
    assert.deepEqual(plain(page.state.actionHistory).map((e) => [e.title, e.reason]), [['Изменена задача', 'task-schedule']]);
    page.close();
  });

  test('a bad edit keeps the dialog open with what was typed; an unchanged one writes nothing', async () => {
    const page = await open(ticked());
    tasksPage(page);
    page.click(taskRow(page, 'read').querySelector('.task-schedule'));
    chooseTarget(page, 'editTask', '8,125', 'стаканов');
    page.click('#modalSubmit');
    assert.equal(toast(page), 'Количество — число больше нуля, не больше двух знаков после запятой');
    assert.ok(page.$('#modal').hasAttribute('open'));
    assert.equal(page.$('#editTaskAmount').value, '8,125');
    assert.equal('target' in page.state.habits[0], false);
    type(page, page.$('#editTaskAmount'), '');
    type(page, page.$('#editTaskUnit'), '');
    page.click('#modalSubmit');
    assert.equal(page.$('#modal').hasAttribute('open'), false);
    assert.equal('scheduleHistory' in page.state.habits[0], false, 'nothing to keep');
    page.close();
  });
});

describe('Today with schedules, amounts and notes', () => {
  // Wednesday: "Английский" Mon/Wed/Fri is due; "Бассейн" Tue/Thu is not; "Спортзал" 3 a week
  // ticked on Monday; "Вода" at least 8 стаканов.
  function week() {
    return doc([
      habit('eng', 'Английский', { schedule: { kind: 'weekdays', days: [1, 3, 5] } }),
      habit('pool', 'Бассейн', { schedule: { kind: 'weekdays', days: [2, 4] } }),
      habit('gym', 'Спортзал', { schedule: { kind: 'perWeek', times: 3 } }),
      habit('water', 'Вода', { target: { amount: 8, unit: 'стаканов', mode: 'atLeast' } })
    ], { checks: { '2024-06-17': { gym: true } } });
  }

  test('due tasks first; a skipped one under the disclosure takes a bonus tick that counts today', async () => {
    const page = await open(week());
    today(page);
    const main = page.$$('#view .today-tasks-card > .today-list .habit-item').map((r) => r.dataset.habit);
    assert.deepEqual(main.sort(), ['eng', 'water']);
    const details = page.$('details.not-due-tasks');
    assert.equal(details.open, false);
    assert.deepEqual([...details.querySelectorAll('.habit-item')].map((r) => r.dataset.habit).sort(), ['gym', 'pool']);
    assert.equal(text(details.querySelector('summary')), 'Не по расписанию сегодня 2');
    assert.equal(text(todayRow(page, 'gym').querySelector('.habit-week')), '1/3 на этой неделе');
    const before = page.window.dayProgress(TODAY);
    details.open = true;
    details.dispatchEvent(new page.window.Event('toggle'));
    page.click(todayRow(page, 'pool').querySelector('.check'));
    const after = page.window.dayProgress(TODAY);
    assert.deepEqual([after.total, after.done], [before.total + 1, before.done + 1]);
    assert.equal(page.state.checks[TODAY].pool, true);
    assert.equal(page.$('details.not-due-tasks').open, true, 'stays unfolded after the redraw');
    assert.ok(todayRow(page, 'pool').classList.contains('done'));
    assert.equal(page.$('.today-main-card .ring').getAttribute('aria-label'), after.percent + '%');
    // A bonus tick on the weekly task counts toward its week.
    page.click(todayRow(page, 'gym').querySelector('.check'));
    assert.equal(text(todayRow(page, 'gym').querySelector('.habit-week')), '2/3 на этой неделе');
    page.close();
  });

  test('amounts: + and −, typed "1,5", a full target ticks; bad text stays with a toast', async () => {
    const page = await open(week());
    today(page);
    const input = () => todayRow(page, 'water').querySelector('.measure-input');
    assert.equal(text(todayRow(page, 'water').querySelector('.measure-target')), 'цель: не меньше 8 стаканов');
    assert.equal(todayRow(page, 'water').querySelector('.measure-target [translate="no"]').textContent, 'стаканов');
    assert.equal(input().getAttribute('inputmode'), 'decimal');
    assert.equal(todayRow(page, 'water').querySelector('.measure-minus').disabled, true);
    for (let i = 0; i < 3; i++) page.click(todayRow(page, 'water').querySelector('.measure-plus'));
    assert.equal(page.state.values[TODAY].water, 3);
    assert.equal(input().value, '3');
    const steps = [
      ['1,5', 1.5, '1,5', false],
      ['8', 8, '8', true],
      ['7.25', 7.25, '7,25', false]
    ];
    for (const [typed, stored, shown, tick] of steps) {
      change(page, input(), typed);
      assert.equal(page.state.values[TODAY].water, stored, typed);
      assert.equal(input().value, shown);
      assert.equal(page.window.isDone(TODAY, 'water'), tick, typed);
    }
    assert.equal(page.window.taskDayStatus('water', TODAY).credit, 7.25 / 8);
    page.click(todayRow(page, 'water').querySelector('.measure-minus'));
    assert.equal(page.state.values[TODAY].water, 6.25);
    for (const bad of ['1,555', 'много', '-2', '🥛']) {
      change(page, input(), bad);
      assert.equal(toast(page), 'Введите число не больше двух знаков после запятой, например 1,5', bad);
      assert.equal(input().value, bad, 'the typed text stays');
      assert.equal(page.state.values[TODAY].water, 6.25);
    }
    change(page, input(), '');
    assert.equal(page.state.values && page.state.values[TODAY] && page.state.values[TODAY].water, undefined, 'emptied: no amount');
    page.close();
  });

  test('a note with Russian text and emoji is saved, marked and escaped; over 2,000 characters is refused', async () => {
    const page = await open(week());
    today(page);
    page.click(todayRow(page, 'eng').querySelector('.habit-note'));
    assert.equal(page.$('#modalTitle').textContent, 'Заметка за день');
    const note = 'Выучил слова «мир» и «лук» 🎉 <b>10</b>';
    type(page, page.$('#taskNoteText'), note);
    page.click('#modalSubmit');
    assert.equal(page.state.taskNotes[TODAY].eng, note);
    assert.equal(toast(page), 'Заметка сохранена');
    assert.ok(todayRow(page, 'eng').querySelector('.habit-note').classList.contains('has-note'));

    page.click(todayRow(page, 'eng').querySelector('.habit-note'));
    assert.equal(page.$('#taskNoteText').value, note, 'opens with the saved note');
    const long = '🙂'.repeat(2001);
    type(page, page.$('#taskNoteText'), long);
    assert.equal(page.$('#taskNoteCount').textContent, '2001 / 2000');
    page.click('#modalSubmit');
    assert.equal(toast(page), 'Заметка длиннее 2000 символов — сократите её');
    assert.ok(page.$('#modal').hasAttribute('open'));
    assert.equal(page.$('#taskNoteText').value, long);
    assert.equal(page.state.taskNotes[TODAY].eng, note);
    // Exactly 2,000 emoji (4,000 code units) is within the limit.
    type(page, page.$('#taskNoteText'), '🙂'.repeat(2000));
    page.click('#modalSubmit');
    assert.equal(Array.from(page.state.taskNotes[TODAY].eng).length, 2000);
    page.close();
  });

  test('nothing due today but tasks there: says so, not "all tasks are off"', async () => {
    const page = await open(doc([habit('pool', 'Бассейн', { schedule: { kind: 'weekdays', days: [2, 4] } })]));
    today(page);
    assert.equal(text(page.$('.today-tasks-card .guided-empty-v154 h3')), 'Сегодня по расписанию задач нет');
    assert.ok(page.$('details.not-due-tasks'));
    assert.equal(page.document.body.textContent.includes('Все задачи выключены'), false);
    page.close();
  });
});

describe('a task\'s notes as a timeline', () => {
  test('newest first, user text escaped and left untranslated; none yet says so', async () => {
    const notes = { '2024-06-03': { eng: 'Первый урок 📚' }, '2024-06-18': { eng: 'Слова: «мир», «лук» <i>x</i>' }, '2024-06-10': { eng: 'Устал', pool: 'чужая' } };
    const page = await open(doc([habit('eng', 'Английский'), habit('pool', 'Бассейн')], { taskNotes: notes }));
    tasksPage(page);
    page.click(taskRow(page, 'eng').querySelector('.task-notes'));
    assert.equal(page.$('#modalTitle').textContent, 'Заметки задачи');
    const items = page.$$('.note-timeline-item');
    assert.deepEqual(items.map((li) => li.querySelector('time').getAttribute('datetime')), ['2024-06-18', '2024-06-10', '2024-06-03']);
    assert.deepEqual(items.map((li) => li.querySelector('p').textContent), ['Слова: «мир», «лук» <i>x</i>', 'Устал', 'Первый урок 📚']);
    assert.ok(items.every((li) => li.querySelector('p').getAttribute('translate') === 'no'));
    assert.equal(page.$('.note-timeline i'), null);
    assert.equal(page.$('#modalSubmit').hidden, true);
    page.click('#modalCancel');
    assert.equal(page.$('#modal').hasAttribute('open'), false);
    page.click(taskRow(page, 'pool').querySelector('.task-notes'));
    assert.equal(page.$$('.note-timeline-item').length, 1);
    page.close();
  });
});

describe('both languages', () => {
  test('the new texts in English: days Sunday first, kinds, week count, target, summaries, refusals', async () => {
    const page = await open(doc([
      habit('eng', 'Английский', { schedule: { kind: 'weekdays', days: [1, 3, 5] } }),
      habit('gym', 'Спортзал', { schedule: { kind: 'perWeek', times: 3 } }),
      habit('water', 'Вода', { target: { amount: 8, unit: 'стаканов', mode: 'atLeast' } }),
      habit('tea', 'Чай', { schedule: { kind: 'everyDays', every: 21, from: '2024-06-01' } })
    ], { checks: { '2024-06-17': { gym: true } } }));
    const i18n = page.window.quorvelI18n;
    i18n.setLanguage('en');
    today(page);
    i18n.translate();
    assert.equal(text(todayRow(page, 'gym').querySelector('.habit-week')), '1/3 this week');
    assert.equal(text(todayRow(page, 'water').querySelector('.measure-target')), 'target: at least 8 стаканов');
    assert.equal(text(page.$('details.not-due-tasks summary')), 'Not due today 2');
    assert.equal(todayRow(page, 'water').querySelector('.habit-note').getAttribute('aria-label'), 'Note for the day');
    change(page, todayRow(page, 'water').querySelector('.measure-input'), '1.5');
    assert.equal(page.state.values[TODAY].water, 1.5);
    assert.equal(todayRow(page, 'water').querySelector('.measure-input').value, '1.5', 'English writes a point');

    tasksPage(page);
    i18n.translate();
    assert.deepEqual(page.$$('.new-task-box .schedule-day').map(text), ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat']);
    assert.deepEqual([...page.$('#pageNewTaskKind').options].map(text), ['Every day', 'On weekdays', 'N times a week', 'Every N days']);
    assert.deepEqual(['eng', 'gym', 'water', 'tea'].map((id) => text(taskRow(page, id).querySelector('.task-schedule'))),
      ['📅 Mon, Wed, Fri', '📅 3 times a week', '📅 Every day at least 8 стаканов', '📅 Every 21 days']);
    type(page, page.$('#pageNewTaskTitle'), 'Tea');
    chooseSchedule(page, 'pageNewTask', 'perWeek', 7);
    page.click('#pageAddTaskRow');
    i18n.translate();
    assert.equal(toast(page), 'Times a week: a whole number from 1 to 6');
    page.close();
  });

  test('Russian plural forms of the summaries', async () => {
    const page = await open(smallDocument());
    const w = page.window;
    const cases = [[{ kind: 'perWeek', times: 1 }, '1 раз в неделю'], [{ kind: 'perWeek', times: 2 }, '2 раза в неделю'], [{ kind: 'perWeek', times: 5 }, '5 раз в неделю'],
      [{ kind: 'everyDays', every: 2 }, 'Каждые 2 дня'], [{ kind: 'everyDays', every: 5 }, 'Каждые 5 дней'], [{ kind: 'everyDays', every: 21 }, 'Каждый 21 день'], [{ kind: 'everyDays', every: 11 }, 'Каждые 11 дней']];
    for (const [schedule, expected] of cases) assert.equal(w.scheduleSummaryHtml(schedule), expected);
    page.close();
  });
});
