// Reminders on a fake clock: when a check delivers (windows, quiet hours, maximum, snooze, the
// main open task), what the host is asked and what happens when it refuses or fails, the box's
// quick actions (including a box left open past midnight), the history left alone by the
// bookkeeping, the stored record's normalization and the settings block.
import { test, describe, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { settle, plain } from './helpers/harness.mjs';
import { openAt, at, reminders, config, box, check, press, toastText, jump } from './helpers/notifications.mjs';

const ON = { enabled: true };
let page;
afterEach(() => { if (page) page.close(); page = null; });

describe('when a check delivers', () => {
  const cases = [
    { name: 'the day window at 13:59 is not due', time: at(13, 59), cfg: ON, windows: [] },
    { name: 'the day window at 14:00 is due', time: at(14, 0), cfg: ON, windows: ['day'] },
    { name: 'quiet hours 22:00–08:00 block at 23:30', time: at(23, 30), cfg: ON, windows: [] },
    { name: 'quiet hours 22:00–08:00 block at 07:59', time: at(7, 59), cfg: { ...ON, morningEnabled: true, morning: '07:00' }, windows: [] },
    { name: 'quiet hours end at 08:00', time: at(8, 0), cfg: { ...ON, morningEnabled: true, morning: '07:00' }, windows: ['morning'] },
    { name: 'equal quiet start and end never block', time: at(23, 30), cfg: { ...ON, quietStart: '23:00', quietEnd: '23:00' }, windows: ['day', 'evening'] },
    { name: 'reminders off deliver nothing', time: at(14, 0), cfg: { enabled: false }, windows: [] },
    { name: 'a window switched off is skipped', time: at(15, 0), cfg: { ...ON, dayEnabled: false }, windows: [] },
    { name: 'a window already delivered today is not repeated', time: at(15, 0), cfg: { ...ON, sentDate: '2024-06-15', sentWindows: ['day'], sentCount: 1 }, windows: ['day'] },
    { name: 'counters of an earlier day start again', time: at(15, 0), cfg: { ...ON, sentDate: '2024-06-14', sentWindows: ['day', 'evening'], sentCount: 2 }, windows: ['day'] },
    { name: 'a snooze still running holds every window', time: at(15, 0), cfg: { ...ON, sentDate: '2024-06-15', snoozeUntil: at(15, 5) }, windows: [] }
  ];
  for (const c of cases) {
    test(c.name, async () => {
      page = await openAt(c.time, c.cfg);
      assert.deepEqual(config(page).sentWindows, c.windows);
      // One notification at most: windows passed unsent are folded into the current one.
      const delivered = c.cfg.sentDate === '2024-06-15' || !c.windows.length ? 0 : 1;
      assert.equal(page.api.notices().length, delivered);
      assert.equal(!!box(page), delivered > 0);
    });
  }

  // The 14:00 reminder is not delivered six hours late, nor two reminders 30 s apart: the missed
  // window is folded into the evening one.
  test('opened at 20:00 for the first time, the missed day window folds into one evening reminder', async () => {
    page = await openAt(at(20, 0), { ...ON, maxPerDay: 3 });
    assert.deepEqual(config(page).sentWindows, ['day', 'evening']);
    assert.equal(config(page).sentCount, 1);
    assert.equal(config(page).window, 'evening');
    await jump(page, 30000);
    await jump(page, 30000);
    assert.equal(page.api.notices().length, 1);
  });

  test('at 15:00 the day window is current and the evening one comes at its time', async () => {
    page = await openAt(at(15, 0), { ...ON, morningEnabled: true, maxPerDay: 3 });
    assert.deepEqual(config(page).sentWindows, ['morning', 'day'], 'the morning folded into the day');
    await jump(page, 4 * 3600000);
    assert.deepEqual(config(page).sentWindows, ['morning', 'day', 'evening']);
    assert.equal(page.api.notices().length, 2);
  });

  test('the daily maximum stops further windows', async () => {
    page = await openAt(at(15, 0), { ...ON, maxPerDay: 1 });
    await jump(page, 5 * 3600000);
    await jump(page, 60000);
    assert.deepEqual(config(page).sentWindows, ['day']);
    assert.equal(page.api.notices().length, 1);
  });

  test('with no open task nothing is delivered and nothing recorded', async () => {
    page = await openAt(at(14, 0), ON, { extra: { checks: { '2024-06-15': { habit_a: true, habit_b: true, habit_c: true } } } });
    await check(page);
    assert.equal(page.api.notices().length, 0);
    assert.equal(page.state.settings.notificationsV137.sentCount, undefined);
  });

  test('the first check after midnight resets the counters, and the morning window comes again', async () => {
    page = await openAt(at(23, 59), { ...ON, morningEnabled: true, morning: '00:00', quietStart: '00:00', quietEnd: '00:00', maxPerDay: 1 });
    assert.deepEqual(config(page).sentWindows, ['morning', 'day', 'evening']);
    await jump(page, 60000);
    assert.equal(config(page).sentDate, '2024-06-16');
    assert.deepEqual(config(page).sentWindows, ['morning']);
    assert.equal(page.api.notices().length, 2);
  });
});

describe('the host and the texts', () => {
  test('the notification asks the host with the Russian texts, or the private message', async () => {
    page = await openAt(at(14, 0), ON);
    assert.deepEqual(page.api.notices(), [{ action: 'notify', title: 'Quorvel: время для главного', message: '«Чтение». Начните хотя бы на 5 минут.' }]);
    page.close();
    page = await openAt(at(14, 0), { ...ON, showTaskText: false });
    assert.equal(page.api.notices()[0].message, 'Одна главная задача ждёт вашего внимания.');
    assert.equal(box(page).querySelector('.qv-reminder-title-v137').textContent, 'Чтение');
  });

  test('in English the system notification speaks English', async () => {
    page = await openAt(at(13, 0), ON);
    page.window.quorvelI18n = { getLanguage: () => 'en' };
    await jump(page, 60 * 60000);
    assert.deepEqual(page.api.notices()[0], { action: 'notify', title: 'Quorvel: time for your priority', message: '«Чтение». Start with just 5 minutes.' });
  });

  test('a long task title is shortened inside its quotes to the host\'s 240 characters; the box shows it whole', async () => {
    const title = 'Дочитать '.repeat(40).trim();
    page = await openAt(at(14, 0), ON, { extra: { habits: [{ id: 'long', title, category: 'Тело', weight: 5, startDate: '2024-06-01', active: true }] } });
    const [notice] = page.api.notices();
    const length = (text) => Array.from(text.trim()).length;
    assert.ok(length(notice.title) <= 80);
    assert.equal(length(notice.message), 240);
    assert.match(notice.message, /^«Дочитать .*…»\. Начните хотя бы на 5 минут\.$/);
    assert.equal(box(page).querySelector('.qv-reminder-title-v137').textContent, title);
    assert.equal(config(page).sentCount, 1);
  });

  // Only a notification the system showed is a delivery: a failure or refusal shows no box,
  // counts nothing, and the next check asks again until the host shows it.
  for (const failure of [500, 400, 'network']) {
    test(`a failure (${failure}) shows and records nothing, and the next check asks again`, async () => {
      page = await openAt(at(14, 0), ON, { systemStatus: failure });
      assert.equal(box(page), null);
      assert.equal(config(page).sentCount, 0);
      assert.deepEqual(config(page).sentWindows, []);
      await jump(page, 30000);
      assert.equal(page.api.notices().length, 2, 'asked again at the next check');
      assert.equal(config(page).sentCount, 0);
      page.api.systemStatus = 200;
      await jump(page, 30000);
      await jump(page, 60000);
      assert.equal(page.api.notices().length, 3, 'no more once the host showed it');
      assert.equal(config(page).sentCount, 1);
      assert.deepEqual(config(page).sentWindows, ['day']);
      assert.ok(box(page));
    });
  }
});

describe('the box\'s quick actions', () => {
  test('"Начать 5 минут" opens Today and closes the box', async () => {
    page = await openAt(at(14, 0), ON);
    page.eval("view = 'goals'; render();");
    await press(page, 'start');
    assert.equal(page.eval('view'), 'today');
    assert.equal(box(page), null);
    assert.equal(toastText(page), 'Пять минут — только начните');
  });

  test('"Выполнено" ticks the box\'s own task and day, even after midnight', async () => {
    page = await openAt(at(23, 50), { ...ON, quietStart: '00:00', quietEnd: '00:00' });
    assert.ok(box(page));
    await jump(page, 20 * 60000);
    assert.equal(page.eval('todayKey()'), '2024-06-16');
    await press(page, 'done');
    assert.equal(page.state.checks['2024-06-15'].habit_b, true);
    assert.equal(page.state.checks['2024-06-16'], undefined);
    assert.equal(box(page), null);
    assert.equal(toastText(page), 'Задача выполнена');
  });

  const refusals = [
    { name: 'deleted', change: "state.habits = state.habits.filter(function (h) { return h.id !== 'habit_b'; });" },
    { name: 'paused', change: "habitById('habit_b').disabledFrom = '2024-06-15';" },
    { name: 'on a switched-off day', change: "state.disabledDays = ['2024-06-15'];" }
  ];
  for (const r of refusals) {
    test(`"Выполнено" on a task ${r.name} meanwhile ticks nothing and says so`, async () => {
      page = await openAt(at(14, 0), ON);
      page.eval(r.change);
      await press(page, 'done');
      assert.equal(page.state.checks['2024-06-15'].habit_b, undefined);
      assert.equal(toastText(page), 'Не удалось отметить: задача удалена, на паузе или день отключён');
      assert.ok(box(page), 'the box stays for another choice');
    });
  }

  test('"Через 10 минут" brings the reminder back after ten minutes', async () => {
    page = await openAt(at(14, 0), { ...ON, maxPerDay: 3 });
    await press(page, 'snooze');
    assert.equal(toastText(page), 'Напомню через 10 минут');
    assert.equal(box(page), null);
    await jump(page, 9 * 60000);
    assert.equal(page.api.notices().length, 1);
    await jump(page, 60000);
    assert.equal(page.api.notices().length, 2);
    assert.ok(box(page));
  });

  // A snooze at 21:55 with quiet hours from 22:00 keeps its promise when they end, and says when.
  test('a snooze running into quiet hours comes back when they end, the next morning', async () => {
    page = await openAt(at(21, 55), { ...ON, eveningEnabled: true, maxPerDay: 3 });
    assert.equal(page.api.notices().length, 1);
    await press(page, 'snooze');
    assert.equal(toastText(page), 'Напомню в 08:00');
    await jump(page, 10 * 60000);
    await jump(page, 60 * 60000);
    assert.equal(page.api.notices().length, 1, 'nothing in quiet hours');
    await jump(page, at(7, 59, 16) - page.clock.now());
    assert.equal(page.api.notices().length, 1);
    await jump(page, 60000);
    assert.equal(page.api.notices().length, 2, 'the owed reminder at 08:00');
    assert.ok(box(page));
    assert.equal(config(page).sentDate, '2024-06-16');
    assert.equal(config(page).sentCount, 0, 'owed from yesterday, not counted again today');
    assert.equal(config(page).snoozedWindow, '');
    await jump(page, 60000);
    assert.equal(page.api.notices().length, 2, 'once');
  });

  test('at the daily maximum a snoozed reminder still comes back, without counting again', async () => {
    page = await openAt(at(14, 0), { ...ON, maxPerDay: 1 });
    await press(page, 'snooze');
    await jump(page, 10 * 60000 + 1000);
    assert.equal(page.api.notices().length, 2);
    assert.ok(box(page));
    assert.deepEqual([config(page).sentCount, config(page).sentWindows, config(page).snoozedWindow], [1, ['day'], '']);
    await jump(page, 6 * 60 * 60000);
    assert.equal(page.api.notices().length, 2, 'the evening window stays within the maximum');
  });

  test('"На сегодня хватит" after the day window keeps the evening silent', async () => {
    page = await openAt(at(14, 0), { ...ON, maxPerDay: 3 });
    await press(page, 'enough');
    assert.equal(box(page), null);
    assert.deepEqual(config(page).sentWindows, ['morning', 'day', 'evening']);
    await jump(page, 6 * 60 * 60000);
    assert.equal(page.api.notices().length, 1);
  });

  test('a new box replaces the old one', async () => {
    page = await openAt(at(20, 0), { ...ON, maxPerDay: 3 });
    await jump(page, 30000);
    assert.equal(page.$$('.qv-reminder-v137').length, 1);
  });
});

describe('the history', () => {
  test('deliveries and snoozes record no entry and keep the undo of a deletion', async () => {
    page = await openAt(at(13, 59), { ...ON, maxPerDay: 3 });
    page.eval("state.habits = state.habits.filter(function (h) { return h.id !== 'habit_c'; });");
    await settle(page, page.window.saveCriticalV499('task-delete'));
    const entries = page.state.actionHistory.length;
    assert.equal(page.eval('historyV499.undoStack.length'), 1);

    await jump(page, 60000);
    assert.ok(box(page));
    await press(page, 'snooze');
    await jump(page, 11 * 60000);
    assert.ok(page.api.statePosts().length >= 4, 'the bookkeeping was saved');
    assert.equal(page.state.actionHistory.length, entries);
    assert.equal(page.eval('historyV499.undoStack.length'), 1);

    assert.equal(await settle(page, page.window.undoLatestActionV499()), true);
    assert.ok(page.state.habits.some((h) => h.id === 'habit_c'));
    assert.equal(config(page).sentCount, 1, 'the undo keeps today\'s deliveries');
  });

  test('a change of the settings is a change of data', async () => {
    page = await openAt(at(10, 0), ON);
    const entries = page.state.actionHistory.length;
    page.state.settings.notificationsV137.maxPerDay = 3;
    await settle(page, page.window.saveCriticalV499('notifications-v137'));
    assert.equal(page.state.actionHistory.length, entries + 1);
  });
});

describe('the stored record', () => {
  const normalize = (value) => plain(reminders(page).normalize(value));
  test('is normalized on every read', async () => {
    page = await openAt(at(10, 0), { enabled: false });
    const cases = [
      [{}, { maxPerDay: 2, window: 'evening', morning: '09:00', sentWindows: [] }],
      [{ maxPerDay: 5 }, { maxPerDay: 3 }],
      [{ maxPerDay: 0 }, { maxPerDay: 3 }],
      [{ maxPerDay: 'много' }, { maxPerDay: 3 }],
      [{ maxPerDay: -4 }, { maxPerDay: 1 }],
      [{ maxPerDay: '1.6' }, { maxPerDay: 2 }],
      [{ morning: '24:00', day: '9:00', evening: 1900, quietStart: '22:00 ' }, { morning: '09:00', day: '14:00', evening: '19:00', quietStart: '22:00' }],
      [{ window: 'night' }, { window: 'evening' }],
      [{ sentWindow: 'day' }, { sentWindow: 'day', sentWindows: ['day'] }],
      [{ sentWindow: 'day', sentWindows: ['night', 'evening', 'evening'] }, { sentWindows: ['evening'] }],
      [{ enabled: 'yes', showTaskText: 0 }, { enabled: false, showTaskText: true }],
      [{ snoozeUntil: 'soon', sentCount: -2, sentDate: '2024-13-01' }, { snoozeUntil: 0, sentCount: 0, sentDate: '' }]
    ];
    for (const [input, expected] of cases) {
      const out = normalize(input);
      for (const [key, value] of Object.entries(expected)) assert.deepEqual(out[key], value, `${JSON.stringify(input)} → ${key}`);
    }
    const parsed = JSON.parse('{"__proto__": {"enabled": true}, "constructor": 1, "extra": 2}');
    const out = normalize(parsed);
    assert.equal(out.enabled, false);
    assert.deepEqual(Object.keys(out).sort(), Object.keys(normalize({})).sort());
  });
});

describe('the settings block', () => {
  function mount() {
    const pane = page.document.createElement('div');
    pane.className = 'settings-main-v129';
    pane.setAttribute('data-settings-section', 'notifications');
    pane.innerHTML = reminders(page).settingsHtml();
    page.document.body.appendChild(pane);
    reminders(page).bindSettings();
    return pane;
  }
  function change(selector, value) {
    const input = page.$(selector);
    if (input.type === 'checkbox') input.checked = value; else input.value = value;
    input.dispatchEvent(new page.window.Event('change', { bubbles: true }));
    return input;
  }
  const strip = () => page.$('[data-notify-status]').textContent.replace(/\s+/g, ' ').trim();

  test('the status strip follows the switches and today\'s count', async () => {
    page = await openAt(at(10, 0), { enabled: false, sentDate: '2024-06-14', sentCount: 2 });
    mount();
    assert.equal(strip(), '🔕Уведомления выключеныВключите их ниже, когда будете готовы0/2 сегодня');
    change('[data-notify-field="enabled"]', true);
    assert.equal(strip(), '🔔Уведомления включеныдень в 14:00 · вечер в 19:000/2 сегодня');
    change('[data-notify-field="dayEnabled"]', false);
    change('[data-notify-field="eveningEnabled"]', false);
    assert.match(strip(), /окна не выбраны/);
    assert.equal(page.state.settings.notificationsV137.enabled, true);
  });

  test('fields store and show the normalized value, and each change is saved', async () => {
    page = await openAt(at(10, 0), { enabled: false });
    mount();
    const posts = page.api.statePosts().length;
    const rows = [['maxPerDay', '5', 3, '3'], ['maxPerDay', '0', 3, '3'], ['maxPerDay', '1', 1, '1'], ['quietStart', '', '22:00', '22:00'], ['evening', '21:30', '21:30', '21:30']];
    for (const [field, typed, stored, shown] of rows) {
      const input = change(`[data-notify-field="${field}"]`, typed);
      assert.equal(page.state.settings.notificationsV137[field], stored, `${field} ${typed}`);
      assert.equal(input.value, shown);
    }
    await page.tick(500);
    assert.ok(page.api.statePosts().length > posts);
    assert.equal(page.api.stored.settings.notificationsV137.evening, '21:30');
  });

  for (const [status, message] of [[200, 'Уведомление Windows отправлено'], [500, 'Показан пример в приложении — Windows не ответила']]) {
    test(`the test shows the preview box and reports the host's answer (${status}), recording nothing`, async () => {
      page = await openAt(at(10, 0), { enabled: false }, { systemStatus: status });
      mount();
      page.api.getDelay = 0;
      const before = JSON.stringify(page.state);
      page.click('[data-notify-test]');
      const button = page.$('[data-notify-test]');
      assert.equal(button.disabled, true);
      assert.equal(page.$('[data-notify-test-label]').textContent, 'Проверяю…');
      await page.tick(100);
      assert.equal(button.disabled, false);
      assert.equal(page.$('[data-notify-test-label]').textContent, 'Показать');
      assert.deepEqual(page.api.notices(), [{ action: 'notify', title: 'Quorvel: проверка', message: 'Уведомления работают. Следующее придёт только по вашим правилам.' }]);
      assert.equal(box(page).querySelector('.qv-reminder-kicker-v137').textContent, 'ПРОВЕРКА УВЕДОМЛЕНИЯ');
      assert.equal(toastText(page), message);
      await press(page, 'close');
      assert.equal(box(page), null);
      assert.equal(JSON.stringify(page.state), before);
    });
  }

  test('a replaced document redraws the block from its own record and drops a box about a task it lacks', async () => {
    page = await openAt(at(14, 0), ON);
    assert.ok(box(page));
    mount();
    page.eval("state = JSON.parse(JSON.stringify(state)); state.habits = []; state.settings.notificationsV137 = { enabled: false, maxPerDay: 1 };");
    page.window.dispatchEvent(new page.window.Event('quorvel-document-replaced'));
    assert.equal(box(page), null);
    assert.equal(page.$('[data-notify-field="enabled"]').checked, false);
    assert.equal(page.$('[data-notify-field="maxPerDay"]').value, '1');
    change('[data-notify-field="maxPerDay"]', '2');
    assert.equal(page.state.settings.notificationsV137.maxPerDay, 2, 'the redrawn block is bound');
  });
});
