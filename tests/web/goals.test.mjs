// Goals: progress of every kind, risk and advice, the automatic colour, the step text, the
// Goals view and its cards, ticking steps, deleting, and the goal dialog with its validation and
// what it stores per kind. The page's "today" is 2024-06-15 (harness clock).
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, smallDocument, plain, settle } from './helpers/harness.mjs';

const TODAY = '2024-06-15';

function goal(id, extra = {}) {
  return { id, title: 'Цель ' + id, kind: 'progress', color: 'sun', start: '2024-06-01', deadline: '', target: 100, unit: '%', linkedHabit: '', progress: 0, milestones: [], ...extra };
}
function steps(...doneFlags) {
  return doneFlags.map((done, i) => ({ id: 's' + (i + 1), title: 'Шаг ' + (i + 1), done }));
}
function days(from, to) {
  const out = [];
  for (let d = new Date(from + 'T12:00:00Z'); d.toISOString().slice(0, 10) <= to; d.setUTCDate(d.getUTCDate() + 1)) out.push(d.toISOString().slice(0, 10));
  return out;
}
function ticks(dayList, id) { return Object.fromEntries(dayList.map((d) => [d, { [id]: true }])); }
// Loads a document straight into `state`, without normalisation.
function load(page, doc) {
  page.window.state = page.window.JSON.parse(JSON.stringify(smallDocument({ checks: {}, ...doc })));
  return page.window;
}

describe('kinds, progress and labels', () => {
  let page;
  before(async () => { page = await openPage({ stored: smallDocument(), settle: 1000 }); });
  after(() => page.close());

  test('kind aliases and labels', () => {
    const w = page.window;
    const cases = [
      ['milestones', 'milestones'], [' Steps ', 'milestones'], ['STEP', 'milestones'], ['stage', 'milestones'], ['stages', 'milestones'], ['checklist', 'milestones'],
      ['progress', 'progress'], ['manual', 'progress'], ['percent', 'progress'], ['percentage', 'progress'], ['PCT', 'progress'],
      ['linked', 'linked'], ['habit', 'linked'], ['task', 'linked'], ['linkedHabit', 'linked'],
      ['streak', 'streak'], ['counter', 'counter'], ['amount', 'counter'], ['count', 'counter'],
      ['', 'milestones'], ['whatever', 'milestones'], [null, 'milestones'], ['__proto__', 'milestones']
    ];
    for (const [stored, kind] of cases) assert.equal(w.normalizeGoalKind(stored), kind, String(stored));
    assert.deepEqual(['steps', 'manual', 'habit', 'streak', 'amount'].map((k) => w.goalKindLabel(k)),
      ['Чек\u2011лист', 'Прогресс %', 'От задачи', 'Серия дней', 'Количество']);
  });

  const week = days('2024-06-09', TODAY);
  const cases = [
    { name: 'milestones, 1 of 4 done', goal: { kind: 'milestones', milestones: steps(true, false, false, false), target: 4 }, percent: 25, label: '1/4 этапа' },
    { name: 'milestones without steps use the target', goal: { kind: 'milestones', milestones: [], target: 3 }, percent: 0, label: '0/3 этапа' },
    { name: 'milestones without steps or target', goal: { kind: 'milestones', milestones: [], target: 0 }, percent: 0, label: '0/1 этап' },
    { name: 'milestones, 2 of 3 rounds half up', goal: { kind: 'stages', milestones: steps(true, true, false) }, percent: 67, label: '2/3 этапа' },
    { name: 'milestones all done', goal: { kind: 'milestones', milestones: steps(true, true) }, percent: 100, label: '2/2 этапа' },
    { name: 'manual percentage rounds half up', goal: { kind: 'progress', progress: 37.5 }, percent: 38, label: '38%' },
    { name: 'manual percentage above 100', goal: { kind: 'manual', progress: 150 }, percent: 100, label: '100%' },
    { name: 'manual percentage below 0', goal: { kind: 'progress', progress: -5 }, percent: 0, label: '0%' },
    { name: 'linked: 7-day rate of the task', goal: { kind: 'linked', linkedHabit: 'habit_a' }, checks: ticks(week.slice(0, 4), 'habit_a'), percent: 57, label: '57% за 7 дней' },
    { name: 'linked task deleted', goal: { kind: 'linked', linkedHabit: 'habit_gone' }, checks: ticks(week, 'habit_gone'), percent: 0, label: 'задача не выбрана' },
    { name: 'linked without a link', goal: { kind: 'habit', linkedHabit: '' }, percent: 0, label: 'задача не выбрана' },
    {
      name: 'streak: 12 ticked days with gaps since the start',
      goal: { kind: 'streak', linkedHabit: 'habit_a', target: 30, unit: 'дней', start: '2024-06-02' },
      checks: { ...ticks(['2024-06-01'], 'habit_a'), ...ticks(days('2024-06-02', TODAY).filter((d, i) => i % 7 !== 3), 'habit_a'), '2024-06-16': { habit_a: true } },
      percent: 40, label: '12/30 дней'
    },
    { name: 'streak without target or unit', goal: { kind: 'streak', linkedHabit: 'habit_a', target: 0, unit: '' }, checks: ticks(days('2024-06-01', '2024-06-03'), 'habit_a'), percent: 10, label: '3/30 дней' },
    { name: 'streak without a link', goal: { kind: 'streak', linkedHabit: '', target: 10, unit: '' }, percent: 0, label: '0/10 дней' },
    { name: 'streak never counts before the tracker start', goal: { kind: 'streak', linkedHabit: 'habit_a', target: 10, unit: '', start: '2024-05-01' }, checks: ticks(['2024-05-20', '2024-06-01'], 'habit_a'), percent: 10, label: '1/10 дней' },
    { name: 'counter 250 of 1000 ₽', goal: { kind: 'counter', progress: 250, target: 1000, unit: '₽' }, percent: 25, label: '250/1000 ₽' },
    { name: 'counter defaults', goal: { kind: 'amount', progress: -3, target: '', unit: '' }, percent: 0, label: '0/100 ед.' },
    { name: 'counter above the target', goal: { kind: 'count', progress: 0.1 + 0.2 + 200, target: 100, unit: 'ч' }, percent: 100, label: '200.3/100 ч' }
  ];
  for (const c of cases) {
    test(c.name, () => {
      const w = load(page, { checks: c.checks || {} });
      const g = goal('g', c.goal);
      const p = plain(w.goalProgress(g));
      assert.equal(p.percent, c.percent);
      assert.equal(p.label, c.label);
      assert.deepEqual(p.components.map((x) => [x.percent, x.label]), [[c.percent, c.label]]);
      assert.deepEqual(plain(w.goalComponents(g)), p.components);
    });
  }

  test('goalLinkedPercent is the 7-day rate, 0 without a link or task', () => {
    const w = load(page, { checks: ticks(week.slice(-2), 'habit_b') });
    assert.equal(w.goalLinkedPercent(goal('g', { linkedHabit: 'habit_b' })), 29);
    assert.equal(w.goalLinkedPercent(goal('g', { linkedHabit: '' })), 0);
    assert.equal(w.goalLinkedPercent(goal('g', { linkedHabit: 'nope' })), 0);
  });
});

describe('risk and advice', () => {
  let page;
  before(async () => { page = await openPage({ stored: smallDocument(), settle: 1000 }); });
  after(() => page.close());

  const risks = [
    { name: 'closed', goal: { progress: 100, deadline: '2024-06-01' }, risk: ['low', 'Готово', 'Цель закрыта.'] },
    { name: 'no deadline, 35 %', goal: { progress: 35 }, risk: ['low', 'Без дедлайна', 'Добавь дедлайн, чтобы видеть темп.'] },
    { name: 'no deadline, 34 %', goal: { progress: 34 }, risk: ['medium', 'Без дедлайна', 'Добавь дедлайн, чтобы видеть темп.'] },
    { name: 'invalid deadline counts as none', goal: { progress: 10, deadline: '2024-02-30' }, risk: ['medium', 'Без дедлайна', 'Добавь дедлайн, чтобы видеть темп.'] },
    { name: 'deadline passed', goal: { progress: 90, deadline: '2024-06-14' }, risk: ['high', 'Просрочено', 'Дедлайн уже прошёл. Нужен новый план.'] },
    { name: '60 % at 80 % of the time', goal: { progress: 60, start: '2024-06-07', deadline: '2024-06-17' }, risk: ['high', 'Риск высокий', 'По плану должно быть около 80%.'] },
    { name: '75 % at 80 % of the time', goal: { progress: 75, start: '2024-06-07', deadline: '2024-06-17' }, risk: ['medium', 'Нужен темп', 'Ты чуть ниже плана: ориентир 80%.'] },
    { name: '70 % is exactly 10 below', goal: { progress: 70, start: '2024-06-07', deadline: '2024-06-17' }, risk: ['medium', 'Нужен темп', 'Ты чуть ниже плана: ориентир 80%.'] },
    { name: 'on plan', goal: { progress: 80, start: '2024-06-07', deadline: '2024-06-17' }, risk: ['low', 'В плане', 'Темп нормальный. Держи регулярность.'] },
    { name: 'deadline today, started today', goal: { progress: 0, start: TODAY, deadline: TODAY }, risk: ['low', 'В плане', 'Темп нормальный. Держи регулярность.'] },
    { name: 'start in the future', goal: { progress: 0, start: '2024-06-20', deadline: '2024-06-30' }, risk: ['low', 'В плане', 'Темп нормальный. Держи регулярность.'] },
    { name: 'without a start the period begins today', goal: { progress: 0, start: '', deadline: '2024-06-30' }, risk: ['low', 'В плане', 'Темп нормальный. Держи регулярность.'] }
  ];
  for (const c of risks) {
    test('risk: ' + c.name, () => {
      const w = load(page, {});
      const r = plain(w.goalRisk(goal('g', c.goal)));
      assert.deepEqual([r.cls, r.text, r.note], c.risk);
    });
  }

  test('goalRisks lists every goal with its progress and risk', () => {
    const w = load(page, { goals: [goal('a', { progress: 100 }), goal('b', { progress: 10, deadline: '2024-06-01' })] });
    const list = plain(w.goalRisks());
    assert.deepEqual(list.map((x) => [x.goal.id, x.progress.percent, x.risk.text]), [['a', 100, 'Готово'], ['b', 10, 'Просрочено']]);
  });

  const advice = [
    { name: 'streak, not ticked today', goal: { kind: 'streak', linkedHabit: 'habit_b', target: 10, unit: 'дней' }, checks: ticks(['2024-06-10', '2024-06-11'], 'habit_b'),
      text: 'Сегодня закрой «Чтение». Осталось 8 дней; цель считается только по фактическим отметкам.' },
    { name: 'streak, ticked today', goal: { kind: 'streak', linkedHabit: 'habit_b', target: 0, unit: '' }, checks: ticks([TODAY], 'habit_b'),
      text: 'Сегодняшняя отметка есть. Осталось 29 дней; завтра повтори «Чтение».' },
    { name: 'streak reached', goal: { kind: 'streak', linkedHabit: 'habit_b', target: 2, unit: 'раз' }, checks: ticks(['2024-06-10', '2024-06-11', TODAY], 'habit_b'),
      text: 'Цель закрыта: 3/2 раз. Поддерживай привычку, чтобы не потерять форму.' },
    { name: 'all steps done', goal: { kind: 'milestones', milestones: steps(true, true), linkedHabit: 'habit_b' },
      text: 'Все этапы закрыты. Проверь результат, зафиксируй выводы и поставь следующую цель только после проверки.' },
    { name: 'linked task ticked today', goal: { kind: 'linked', linkedHabit: 'habit_b' }, checks: ticks([TODAY], 'habit_b'),
      text: 'Связанная задача сегодня выполнена. Держи темп ещё 2–3 дня.' },
    { name: 'linked task open today', goal: { kind: 'counter', linkedHabit: 'habit_b', milestones: steps(true, false) },
      text: 'Сегодня начни со связанной задачи «Чтение».' },
    { name: 'streak whose task is gone', goal: { kind: 'streak', linkedHabit: 'gone', progress: 0 }, text: 'Сделай следующий маленький шаг и обнови прогресс цели.' },
    { name: 'closed without a task', goal: { kind: 'progress', progress: 100 }, text: 'Цель закрыта.' },
    { name: 'open without a task', goal: { kind: 'progress', progress: 40 }, text: 'Сделай следующий маленький шаг и обнови прогресс цели.' }
  ];
  for (const c of advice) {
    test('advice: ' + c.name, () => {
      const w = load(page, { checks: c.checks || {} });
      assert.equal(w.goalAdvice(goal('g', c.goal)), c.text);
    });
  }
});

describe('step text', () => {
  let page;
  before(async () => { page = await openPage({ stored: smallDocument(), settle: 1000 }); });
  after(() => page.close());

  test('markers, blank lines and empty titles', () => {
    const text = '[x] Один\n[X]Два\n\n  [х] Три  \n[Х] Четыре\n[✓] Пять\n[ ] Шесть\nСемь\n[ ]\n[x]   \n[y] Восемь\n[] Девять\r\n  \t\n[x Десять';
    const parsed = plain(page.window.parseMilestones(text, []));
    assert.deepEqual(parsed.map((s) => [s.title, s.done]), [
      ['Один', true], ['Два', true], ['Три', true], ['Четыре', true], ['Пять', true], ['Шесть', false], ['Семь', false],
      ['Этап 8', false], ['Этап 9', true], ['[y] Восемь', false], ['[] Девять', false], ['[x Десять', false]
    ]);
    assert.ok(parsed.every((s) => /^ms_\d+_/.test(s.id)), 'new steps get "ms_<line>_…" ids');
    assert.equal(new Set(parsed.map((s) => s.id)).size, parsed.length);
    assert.deepEqual(plain(page.window.parseMilestones('', [])), []);
  });

  test('round trip keeps ids and done states; a renamed step gets a new id', () => {
    const w = page.window;
    const old = [{ id: 'a', title: 'Черновик', done: true }, { id: 'b', title: 'Правки', done: false }, { id: 'c', title: 'Публикация', done: false }];
    const text = w.milestonesToText(old);
    assert.equal(text, '[x] Черновик\n[ ] Правки\n[ ] Публикация');
    assert.deepEqual(plain(w.parseMilestones(text, old)), old);
    const edited = plain(w.parseMilestones('[ ] Черновик\n[x] Правки v2\n[x] Публикация', old));
    assert.deepEqual(edited.map((s) => [s.id === 'a', s.done]), [[true, false], [false, true], [false, true]]);
    assert.equal(edited[2].id, 'c');
    assert.notEqual(edited[1].id, 'b');
  });

  test('two steps with the same title each keep one old id', () => {
    const old = [{ id: 'a', title: 'Повтор', done: false }, { id: 'b', title: 'Повтор', done: true }];
    const parsed = plain(page.window.parseMilestones('[ ] Повтор\n[x] Повтор\n[ ] Повтор', old));
    assert.deepEqual(parsed.slice(0, 2).map((s) => s.id), ['a', 'b']);
    assert.ok(!['a', 'b'].includes(parsed[2].id));
  });
});

describe('automatic goal colour', () => {
  test('five goals created through the dialog without choosing a colour', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 4000 });
    const colours = [];
    for (let i = 0; i < 5; i++) {
      page.window.openGoalModal();
      colours.push(page.$('#goalColor').value);
      page.$('#goalTitle').value = 'Цель ' + (i + 1);
      page.click('#modalSubmit');
    }
    assert.deepEqual(colours, ['stone', 'indigo', 'cocoa', 'olive', 'cranberry']);
    assert.deepEqual(plain(page.state.goals).map((g) => g.color), colours);
    page.close();
  });

  test('a linked task with a colour gives its colour; normalisation fills missing colours', async () => {
    const page = await openPage({ stored: smallDocument({ goals: [goal('a', { color: '', linkedHabit: 'habit_b' }), goal('b', { color: '' })] }), settle: 1000 });
    const w = page.window;
    assert.equal(w.goalAutoColor({ linkedHabit: 'habit_a' }, 0), 'forest');
    assert.deepEqual(plain(page.state.goals).map((g) => g.color), ['sun', 'indigo']);
    assert.equal(w.goalColorKey({ color: '', linkedHabit: 'habit_a' }), 'forest');
    assert.equal(w.goalColorKey({ color: 'GRAY' }), 'stone');
    assert.equal(w.goalColorKey({}), 'default');
    page.close();
  });
});

describe('the Goals view', () => {
  test('hero figures, cards in stored order and what each card shows', async () => {
    const doc = smallDocument({
      goals: [
        goal('g1', { title: 'Книга <b>', kind: 'milestones', target: 4, unit: 'этапов', deadline: '2024-07-01', color: 'rose',
          milestones: [{ id: 'm1', title: 'Глава 1', done: true }, { id: 'm2', title: 'Глава <2>', done: false }, { id: 'm3', title: 'Глава 3', done: false }, { id: 'm4', title: 'Глава 4', done: false }] }),
        goal('g2', { title: 'Проект', progress: 100 }),
        goal('g3', { title: 'Копилка', kind: 'counter', progress: 250, target: 1000, unit: '₽' })
      ]
    });
    const page = await openPage({ stored: doc, settle: 1000 });
    page.click('#nav [data-view="goals"]');
    const section = page.$('#view > section');
    assert.equal(section.className, 'goals-v420 goals-v422 goals-v431');
    const hero = section.querySelector('.goals-v420-hero');
    assert.equal(hero.className, 'goals-v420-hero card goals-v422-hero goals-v459-hero');
    assert.equal(hero.querySelector('small').textContent, 'Карта направлений');
    assert.equal(hero.querySelector('h2').textContent, 'Цели и движение');
    assert.deepEqual([...hero.querySelectorAll('.goals-v420-stat')].map((s) => s.textContent), ['3цели', '50%среднее', '2активные', '1готова']);
    const add = page.$('#addGoal');
    assert.equal(add.textContent, '+ Новая цель');
    assert.equal(add.className, 'primary');
    assert.ok(add.hasAttribute('data-goal-create'));

    const cards = page.$$('.goals-v420-list article.goal-card-v159');
    assert.deepEqual(cards.map((c) => c.dataset.goalId), ['g1', 'g2', 'g3']);
    const [book, project, savings] = cards;
    assert.match(book.getAttribute('style'), /--goal-color:#c66b8f;--goal-progress:25%/);
    assert.equal(book.querySelector('.goal-title-v159 small').textContent, 'Чек\u2011лист');
    assert.equal(book.querySelector('h3').textContent, 'Книга <b>');
    assert.equal(book.querySelector('.goal-deadline-v159').textContent, 'Дедлайн01.07.2024');
    assert.equal(book.querySelector('.goal-ring-v159').textContent, '25%выполнено');
    assert.equal(book.querySelector('.goal-progress-label-v159').textContent, '1/4 этапа');
    assert.equal(book.querySelector('.goal-plan-head-v159').textContent, 'Этапы1 из 4');
    const stepButtons = [...book.querySelectorAll('button.milestone.goal-step-v159')];
    assert.deepEqual(stepButtons.map((b) => [b.dataset.goal, b.dataset.ms, b.title, b.classList.contains('done'), b.textContent]),
      [['g1', 'm1', 'Глава 1', true, '✓Глава 1'], ['g1', 'm2', 'Глава <2>', false, '2Глава <2>'], ['g1', 'm3', 'Глава 3', false, '3Глава 3'], ['g1', 'm4', 'Глава 4', false, '4Глава 4']]);
    assert.equal(book.querySelector('.goal-next-v159').textContent, 'Следующий шагГлава <2>');
    assert.equal(book.querySelector('.goal-bar-v159 i').style.width, '25%');
    assert.equal(book.querySelector('.goal-status-v159').textContent, 'Активная цель');
    assert.equal(book.querySelector('[data-goal-edit]').textContent, 'Изменить');
    assert.equal(book.querySelector('[data-goal-edit]').className, 'ghost');
    assert.equal(book.querySelector('[data-goal-delete]').className, 'danger');

    assert.equal(project.querySelector('.goal-deadline-v159 b').textContent, 'Без дедлайна');
    assert.equal(project.querySelector('.goal-ring-v159').textContent, '100%готово');
    assert.equal(project.querySelector('.goal-plan-head-v159').textContent, 'План движенияБез лишних полей');
    assert.equal(project.querySelector('.goal-plan-note-v159').textContent, '↗Ручной прогресс Этапов пока нет — процент можно менять через кнопку «Изменить».');
    assert.equal(project.querySelector('.goal-next-v159 p').textContent, 'Цель закрыта.');
    assert.equal(project.querySelector('.goal-status-v159').textContent, 'Цель завершена');
    assert.equal(savings.querySelector('.goal-progress-label-v159').textContent, '250/1000 ₽');
    assert.equal(page.$$('#view b, #view img, #view script').filter((el) => el.closest('h3')).length, 0, 'titles stay text');
    page.close();
  });

  test('without goals: the empty card', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    page.click('#nav [data-view="goals"]');
    const empty = page.$('.goals-v420-list > div');
    assert.equal(empty.className, 'card goals-v420-empty guided-empty-v154 goals-empty-v154 goals-empty-v103');
    assert.equal(empty.querySelector('.guided-empty-icon-v154').textContent, '🎯');
    assert.equal(empty.querySelector('small').textContent, 'ПЕРВОЕ НАПРАВЛЕНИЕ');
    assert.equal(empty.querySelector('h3').textContent, 'Превратите намерение в понятный маршрут');
    assert.equal(empty.querySelector('p').textContent, 'Задайте результат, срок и несколько следующих шагов. Quorvel соберёт прогресс в одной спокойной карточке.');
    assert.deepEqual([...empty.querySelectorAll('li')].map((li) => li.textContent), ['1Опишите результат', '2Добавьте шаги', '3Отмечайте движение']);
    const button = empty.querySelector('button[data-goal-create]');
    assert.equal(button.textContent, 'Создать первую цель');
    assert.equal(button.className, 'primary');
    assert.deepEqual([...page.$$('.goals-v420-stat b')].map((b) => b.textContent), ['0', '0%', '0', '0']);
    page.close();
  });
});

describe('ticking steps, deleting and the create router', () => {
  test('one click toggles a step once, saves with "goal-milestone" and no other handler sees it', async () => {
    const doc = smallDocument({ goals: [goal('g1', { title: 'Книга', kind: 'milestones', target: 2, milestones: [{ id: 'm1', title: 'A', done: false }, { id: 7, title: 'B', done: false }] })] });
    const page = await openPage({ stored: doc, settle: 4000 });
    page.click('#nav [data-view="goals"]');
    let seen = 0;
    page.document.addEventListener('click', () => { seen++; });
    page.$('[data-ms="m1"]').addEventListener('click', () => { seen++; });
    const posts = page.api.statePosts().length;
    page.click(page.$('[data-ms="m1"] .goal-step-title-v159'));
    assert.deepEqual(plain(page.state.goals[0].milestones).map((s) => s.done), [true, false]);
    assert.equal(seen, 0);
    assert.ok(page.$('[data-ms="m1"]').classList.contains('done'), 'redrawn');
    await page.tick(3000);
    assert.ok(page.api.statePosts().length > posts, 'saved');
    const stored = page.api.stored;
    assert.equal(stored.goals[0].milestones[0].done, true);
    assert.equal(stored.actionHistory[0].reason, 'goal-milestone');
    assert.equal(stored.actionHistory[0].title, 'Обновлён этап цели «Книга»');

    page.click('[data-ms="7"]');
    page.click('[data-ms="7"]');
    page.click('[data-ms="m1"]');
    assert.deepEqual(plain(page.state.goals[0].milestones).map((s) => s.done), [false, false]);
    page.$('[data-ms="m1"]').setAttribute('data-ms', 'missing');
    page.click('[data-ms="missing"]');
    assert.deepEqual(plain(page.state.goals[0].milestones).map((s) => s.done), [false, false]);
    page.close();
  });

  test('ids with quotes and angle brackets stay data: steps tick, edit and delete find their goal', async () => {
    const odd = 'g"<1>\'';
    const doc = smallDocument({ goals: [goal(odd, { title: 'Странная', kind: 'milestones', target: 1, milestones: [{ id: 's"1\'<', title: 'Шаг', done: false }] })] });
    const page = await openPage({ stored: doc, settle: 1000 });
    page.click('#nav [data-view="goals"]');
    const step = page.$('.milestone');
    assert.equal(step.dataset.goal, odd);
    step.focus();
    page.click(step);
    assert.equal(page.state.goals[0].milestones[0].done, true);
    assert.equal(page.document.activeElement && page.document.activeElement.dataset.ms, 's"1\'<', 'focus comes back to the step');
    page.click(page.$('[data-goal-edit]'));
    assert.equal(page.$('#goalTitle').value, 'Странная');
    page.window.closeModal();
    page.click(page.$('[data-goal-delete]'));
    assert.equal(page.$('#modalBody p').textContent, 'Точно удалить цель «Странная»? Это действие нельзя отменить.');
    page.close();
  });

  test('deleting asks first, then removes the goal and saves at once', async () => {
    const page = await openPage({ stored: smallDocument({ goals: [goal('g1', { title: 'Первая' }), goal('g2', { title: 'Вторая' })] }), settle: 4000 });
    page.click('#nav [data-view="goals"]');
    page.click('[data-goal-delete="g1"]');
    assert.equal(page.$('#modalTitle').textContent, 'Удалить цель?');
    assert.equal(page.$('#modalBody p').textContent, 'Точно удалить цель «Первая»? Это действие нельзя отменить.');
    assert.equal(page.$('#modalSubmit').textContent, 'Удалить');
    assert.equal(page.$('#modalSubmit').className, 'danger');
    page.click('#modalCancel');
    assert.equal(page.state.goals.length, 2);
    page.click('[data-goal-delete="g1"]');
    page.$('#modalForm').dispatchEvent(new page.window.Event('submit', { cancelable: true }));
    assert.deepEqual(plain(page.state.goals).map((g) => g.id), ['g2']);
    assert.equal(page.$('#toast').textContent, 'Цель удалена');
    assert.deepEqual(page.$$('article.goal-card-v159').map((a) => a.dataset.goalId), ['g2']);
    await page.tick(500);
    assert.deepEqual(page.api.stored.goals.map((g) => g.id), ['g2']);
    assert.equal(page.api.stored.actionHistory[0].title, 'Удалена цель «Первая»');
    page.close();
  });

  test('a click inside a data-goal-create element opens a clean goal dialog once', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    const modal = page.$('#modal');
    modal.classList.add('quick-capture-modal-v156', 'quick-task-modal-v155', 'quick-task-modal-v157', 'task-modal');
    page.$('#view').innerHTML = '<div class="card"><button type="button" data-goal-create><span>Цель</span></button></div>';
    let seen = 0;
    page.document.addEventListener('click', () => { seen++; }, true);
    let opened = 0;
    const original = page.window.openGoalModal;
    page.window.openGoalModal = (...args) => { opened++; return original(...args); };
    page.click('#view [data-goal-create] span');
    page.window.openGoalModal = original;
    assert.equal(opened, 1);
    assert.equal(seen, 0);
    assert.deepEqual([...modal.classList].sort(), ['goal-modal', 'goal-modal-v493', 'goal-modal-v494', 'modal']);
    assert.equal(modal.getAttribute('data-goal-kind'), 'milestones');
    assert.equal(page.$('#modalTitle').textContent, 'Новая цель');
    assert.equal(page.$('#modalSubmit').textContent, 'Добавить');
    assert.ok(modal.hasAttribute('open'));
    page.close();
  });
});

describe('the goal dialog', () => {
  let page;
  before(async () => { page = await openPage({ stored: smallDocument(), settle: 4000 }); });
  after(() => page.close());

  const chooseKind = (kind) => {
    const radio = page.$(`input[name="goalKindChoice"][value="${kind}"]`);
    radio.checked = true;
    radio.dispatchEvent(new page.window.Event('change', { bubbles: true }));
  };
  const fieldLabel = (id) => page.$(`#modalBody label[for="${id}"]`).textContent;

  test('fields and their defaults for a new goal', () => {
    page.window.openGoalModal();
    assert.equal(fieldLabel('goalTitle'), 'Название цели');
    assert.equal(page.$('#goalTitle').placeholder, 'Например: выпустить приложение');
    assert.ok(page.$('#goalTitle').required);
    // The picker's label names its toggle button, the control a user can reach.
    assert.equal(page.$('#modalBody [data-color-field="goalColor"] > label').textContent, 'Цвет цели');
    assert.equal(page.$('.goal-kinds-v493 legend').textContent, 'Механика цели');
    assert.deepEqual(page.$$('.goal-kind-card-v493').map((c) => [c.querySelector('input').value, c.querySelector('b').textContent, c.querySelector('small').textContent]), [
      ['milestones', 'Этапы', 'Чек\u2011лист шагов. Прогресс идёт по закрытым пунктам.'],
      ['progress', 'Прогресс %', 'Ручной процент проекта. Отображается в карточке цели.'],
      ['linked', 'От задачи', 'Берёт стабильность ежедневной задачи за 7 дней.'],
      ['streak', 'Серия', 'Считает реальные дни выполнения связанной задачи.'],
      ['counter', 'Количество', 'Для денег, слов, часов: сейчас / цель.']
    ]);
    assert.equal(page.$('input[name="goalKindChoice"]:checked').value, 'milestones');
    assert.equal(page.$('#goalKind').value, 'milestones');
    assert.equal(page.$('#goalMilestones').placeholder, '[ ] Первый шаг\n[ ] Второй шаг\n[x] Уже готовый шаг');
    assert.equal(page.$('#goalMilestonesHint').textContent, 'Каждая строка — отдельный этап. Можно отмечать: [x] готово.');
    assert.deepEqual(page.$$('#goalLinked option').map((o) => [o.value, o.textContent]), [['', 'Без связи'], ['habit_a', 'Зарядка'], ['habit_b', 'Чтение'], ['habit_c', 'Растяжка']]);
    assert.equal(page.$('#goalLinkedHint').textContent, 'Нужно для режимов «От задачи» и «Серия».');
    assert.equal(page.$('#goalUnit').placeholder, 'дней, ₽, %, этапов');
    assert.equal(page.$('#goalProgress').value, '0');
    assert.equal(page.$('#goalStart').value, TODAY);
    assert.equal(page.$('#goalDeadline').value, '');
    assert.deepEqual([fieldLabel('goalStart'), fieldLabel('goalDeadline')], ['Старт', 'Дедлайн']);
    page.window.closeModal();
  });

  test('each kind sets target, unit and labels; steps drive the target', () => {
    page.window.openGoalModal();
    const target = page.$('#goalTarget'), unit = page.$('#goalUnit'), value = page.$('#goalProgress');
    const snapshot = () => [page.$('#modal').getAttribute('data-goal-kind'), page.$('#goalKind').value, target.value, target.readOnly, unit.value, fieldLabel('goalTarget'), fieldLabel('goalProgress'), value.getAttribute('max')];
    assert.deepEqual(snapshot(), ['milestones', 'milestones', '1', true, 'этапов', 'Этапов в плане', 'Текущее значение', null]);
    page.type('#goalMilestones', '[x] a\n\n[ ] b\nc');
    assert.equal(target.value, '3');
    chooseKind('progress');
    assert.deepEqual(snapshot(), ['progress', 'progress', '100', true, '%', 'Максимум', 'Прогресс, %', '100']);
    chooseKind('streak');
    assert.deepEqual(snapshot(), ['streak', 'streak', '30', false, 'дней', 'Сколько дней нужно', 'Текущее значение', null]);
    page.type('#goalTarget', '45');
    unit.value = 'раз';
    chooseKind('linked');
    assert.deepEqual(snapshot(), ['linked', 'linked', '45', false, '%', 'Стабильность', 'Текущее значение', null]);
    chooseKind('counter');
    assert.deepEqual(snapshot(), ['counter', 'counter', '45', false, 'ед.', 'Итоговая цель', 'Сейчас выполнено', null]);
    unit.value = '₽';
    chooseKind('streak');
    assert.equal(unit.value, '₽', 'a unit the user typed stays');
    page.window.closeModal();
  });

  test('the colour choice recolours the editor block', () => {
    page.window.openGoalModal();
    page.click('#modalBody .color-picker-toggle');
    page.click('#modalBody .color-choice[data-color-choice="lagoon"]');
    assert.equal(page.$('#goalColor').value, 'lagoon');
    assert.equal(page.$('.goal-editor-v493').style.getPropertyValue('--goal-color'), '#2f8fbd');
    page.window.closeModal();
  });

  test('validation toasts come in order and keep the dialog open', () => {
    page.window.openGoalModal();
    const before = page.state.goals.length;
    const submit = () => { page.click('#modalSubmit'); return page.$('#toast').textContent; };
    page.$('#goalTitle').value = '   ';
    assert.equal(submit(), 'Введите название цели');
    assert.equal(page.document.activeElement, page.$('#goalTitle'));
    page.$('#goalTitle').value = 'Марафон';
    page.$('#goalStart').value = '2024-06-10';
    page.$('#goalDeadline').value = '2024-06-09';
    chooseKind('linked');
    assert.equal(submit(), 'Дедлайн не может быть раньше старта');
    page.$('#goalDeadline').value = '2024-06-10';
    assert.equal(submit(), 'Выбери связанную задачу');
    chooseKind('streak');
    assert.equal(submit(), 'Выбери связанную задачу');
    chooseKind('counter');
    page.$('#goalTarget').value = '0';
    assert.equal(submit(), 'Укажи итоговую цель');
    page.$('#goalTarget').value = '-4';
    assert.equal(submit(), 'Укажи итоговую цель');
    assert.equal(page.state.goals.length, before, 'nothing stored');
    assert.ok(page.$('#modal').hasAttribute('open'));
    assert.deepEqual([page.$('#goalTitle').value, page.$('#goalStart').value, page.$('#goalTarget').value, page.$('#modal').getAttribute('data-goal-kind')],
      ['Марафон', '2024-06-10', '-4', 'counter'], 'the entered values stay');
    page.$('#goalStart').value = '';
    page.$('#goalDeadline').value = '2024-06-14';
    assert.equal(submit(), 'Дедлайн не может быть раньше старта', 'an empty start means today');
    page.window.closeModal();
  });

  const kinds = [
    {
      kind: 'milestones', fill: { goalMilestones: '[x] Собрать\n\n[ ] Написать\n[ ]', goalTarget: '9', goalUnit: 'штук', goalLinked: 'habit_a', goalProgress: '140' },
      stored: { kind: 'milestones', target: 3, unit: 'этапов', linkedHabit: '', progress: 100, steps: [['Собрать', true], ['Написать', false], ['Этап 3', false]] }
    },
    {
      kind: 'progress', fill: { goalProgress: '37.5', goalLinked: 'habit_a' },
      stored: { kind: 'progress', target: 100, unit: '%', linkedHabit: '', progress: 38, steps: [] }
    },
    {
      kind: 'linked', fill: { goalLinked: 'habit_b' },
      stored: { kind: 'linked', target: 100, unit: '%', linkedHabit: 'habit_b', progress: 0, steps: [] }
    },
    {
      kind: 'streak', fill: { goalLinked: 'habit_a', goalTarget: '21', goalUnit: '  ' },
      stored: { kind: 'streak', target: 21, unit: 'дней', linkedHabit: 'habit_a', progress: 0, steps: [] }
    },
    {
      kind: 'counter', fill: { goalTarget: '150000', goalUnit: ' ₽ ', goalProgress: '2500.5', goalLinked: 'habit_b' },
      stored: { kind: 'counter', target: 150000, unit: '₽', linkedHabit: '', progress: 2500.5, steps: [] }
    }
  ];
  for (const c of kinds) {
    test('submit stores a ' + c.kind + ' goal', async () => {
      page.window.openGoalModal();
      chooseKind(c.kind);
      page.$('#goalTitle').value = '  Цель ' + c.kind + ' ';
      page.$('#goalStart').value = '2024-06-02';
      page.$('#goalDeadline').value = '2024-09-01';
      for (const [id, value] of Object.entries(c.fill)) page.$('#' + id).value = value;
      const count = page.state.goals.length;
      page.click('#modalSubmit');
      assert.equal(page.$('#toast').textContent, 'Цель добавлена');
      assert.equal(page.$('#modal').hasAttribute('open'), false);
      assert.equal(page.$('#modal').classList.contains('goal-modal-v494'), false);
      assert.equal(page.state.goals.length, count + 1);
      const g = plain(page.state.goals[count]);
      assert.match(g.id, /^goal_/);
      assert.deepEqual({ title: g.title, kind: g.kind, start: g.start, deadline: g.deadline, target: g.target, unit: g.unit, linkedHabit: g.linkedHabit, progress: g.progress, steps: g.milestones.map((s) => [s.title, s.done]) },
        { title: 'Цель ' + c.kind, start: '2024-06-02', deadline: '2024-09-01', ...c.stored });
      await page.tick(500);
      assert.deepEqual(page.api.stored.goals.map((x) => x.id), plain(page.state.goals).map((x) => x.id), 'saved at once');
    });
  }

  test('editing keeps step ids of unchanged titles and says "Цель обновлена"', async () => {
    const w = page.window;
    w.state.goals.push({ id: 'ge', title: 'Книга', kind: 'milestones', color: 'rose', start: '2024-06-01', deadline: '', target: 2, unit: 'этапов', linkedHabit: '', progress: 0, milestones: [{ id: 'k1', title: 'Глава 1', done: true }, { id: 'k2', title: 'Глава 2', done: false }] });
    w.openGoalModal('ge');
    assert.equal(page.$('#modalTitle').textContent, 'Изменить цель');
    assert.equal(page.$('#modalSubmit').textContent, 'Сохранить');
    assert.equal(page.$('#goalTitle').value, 'Книга');
    assert.equal(page.$('#goalColor').value, 'rose');
    assert.equal(page.$('#goalMilestones').value, '[x] Глава 1\n[ ] Глава 2');
    page.$('#goalMilestones').value = '[x] Глава 1\n[x] Глава 2\n[ ] Эпилог';
    page.click('#modalSubmit');
    assert.equal(page.$('#toast').textContent, 'Цель обновлена');
    const g = plain(w.state.goals.find((x) => x.id === 'ge'));
    assert.deepEqual(g.milestones.slice(0, 2), [{ id: 'k1', title: 'Глава 1', done: true }, { id: 'k2', title: 'Глава 2', done: true }]);
    assert.equal(g.target, 3);
    assert.equal(g.color, 'rose');
  });

  test('opening a goal and saving without an edit keeps its unit', () => {
    const w = page.window;
    const cases = [
      { kind: 'counter', unit: 'дней', target: 20 },
      { kind: 'streak', unit: 'ед.', target: 30, linkedHabit: 'habit_a' },
      { kind: 'counter', unit: '%', target: 50 },
      { kind: 'linked', unit: 'дней', target: 100, linkedHabit: 'habit_a' }
    ];
    for (const [i, c] of cases.entries()) {
      const id = 'gu' + i;
      w.state.goals.push({ id, title: 'Единица ' + i, color: 'sun', start: '2024-06-01', deadline: '', linkedHabit: '', progress: 3, milestones: [], ...c });
      w.openGoalModal(id);
      assert.equal(page.$('#goalUnit').value, c.unit, c.kind + ' shown');
      page.click('#modalSubmit');
      assert.equal(w.state.goals.find((x) => x.id === id).unit, c.unit, c.kind + ' saved');
    }
    // A real change of kind still brings the new kind's own unit.
    w.openGoalModal('gu0');
    const radio = page.$('input[name="goalKindChoice"][value="streak"]');
    radio.checked = true;
    radio.dispatchEvent(new w.Event('change', { bubbles: true }));
    assert.equal(page.$('#goalUnit').value, 'дней');
    w.closeModal();
  });

  test('a linked goal whose task was deleted needs a new task before saving', () => {
    const w = page.window;
    w.state.goals.push({ id: 'gl', title: 'Стабильность', kind: 'linked', color: 'sun', start: '2024-06-01', deadline: '', target: 100, unit: '%', linkedHabit: 'habit_deleted', progress: 0, milestones: [] });
    w.openGoalModal('gl');
    assert.equal(page.$('#goalLinked').value, '');
    page.click('#modalSubmit');
    assert.equal(page.$('#toast').textContent, 'Выбери связанную задачу');
    page.$('#goalLinked').value = 'habit_c';
    page.click('#modalSubmit');
    assert.equal(w.state.goals.find((x) => x.id === 'gl').linkedHabit, 'habit_c');
  });
});
