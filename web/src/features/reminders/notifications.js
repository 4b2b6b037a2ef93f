/* notifications.js — reminders toward the day's main open task.

   What it adds: `window.quorvelNotificationsV137` with `settingsHtml()` and `bindSettings()` (the
   settings centre's "notifications" section), `tick()` → one check (a promise), `getConfig()` → a
   normalized copy of the configuration and `normalize(record)`.

   How it works: the configuration and the day's delivery bookkeeping live in
   `settings.notificationsV137` of the document. Every 30 s a check looks for the first attention
   window (morning, day, evening) whose time has come and that was not delivered today, outside
   quiet hours, below the daily maximum and after any snooze; the main open task is the first entry
   of `todayPriority()`. A delivery asks the host for a system notification; the host answers once
   the system has shown it or failed to. Only a shown notification counts: then the in-page box
   with quick actions appears and the window is recorded. A failure or a refusal shows and records
   nothing, and the next check asks again.

   Times of day are compared as local hours and minutes, so a day with a clock change keeps its
   windows. The bookkeeping is registered with the history as view-only: a delivery or a snooze
   makes no history entry and keeps the undo stack. A snoozed reminder's repeat is not counted
   again toward the daily maximum (`snoozedWindow` remembers which one is owed, `snoozedDate` its
   day). A snooze that would end in quiet hours ends with them instead, even the next morning, and
   the toast names that time. A window whose time passed while the page was closed is folded into
   the window now current: one notification, both recorded, none delivered late.

   Listens to `quorvel-document-replaced` to redraw its settings block from the new document.
   Installed once; wraps no core function. */
(function () {
  'use strict';
  if (window.__qvNotificationsV137) return;
  window.__qvNotificationsV137 = true;

  var WINDOWS = [
    { id: 'morning', label: 'Утро', icon: '🌤️' },
    { id: 'day', label: 'День', icon: '☀️' },
    { id: 'evening', label: 'Вечер', icon: '🌙' }
  ];
  var WINDOW_IDS = WINDOWS.map(function (w) { return w.id; });
  var DEFAULTS = {
    enabled: false, taskEnabled: true,
    morningEnabled: false, dayEnabled: true, eveningEnabled: true,
    morning: '09:00', day: '14:00', evening: '19:00',
    quietStart: '22:00', quietEnd: '08:00',
    maxPerDay: 2, showTaskText: true, window: 'evening',
    snoozeUntil: 0, sentDate: '', sentWindow: '', sentWindows: [], sentCount: 0, snoozedWindow: '', snoozedDate: ''
  };
  var BOOLEAN_FIELDS = ['enabled', 'taskEnabled', 'morningEnabled', 'dayEnabled', 'eveningEnabled', 'showTaskText'];
  var TIME_FIELDS = ['morning', 'day', 'evening', 'quietStart', 'quietEnd'];
  // What a delivery or a snooze writes: kept out of the history and carried through an undo.
  var BOOKKEEPING = ['window', 'snoozeUntil', 'sentDate', 'sentWindow', 'sentWindows', 'sentCount', 'snoozedWindow', 'snoozedDate'];
  var TIME_OF_DAY = /^([01]\d|2[0-3]):([0-5]\d)$/;
  // The host's limits for a system notification, in code points after trimming.
  var TITLE_LIMIT = 80;
  var MESSAGE_LIMIT = 240;
  var CHECK_EVERY_MS = 30000;
  var LOAD_POLL_MS = 150;
  var SNOOZE_MS = 10 * 60 * 1000;
  var SAVE_REASON = 'notifications-v137';
  // The host waits up to 4 s for the system's verdict; the page waits a little longer.
  var HOST_WAIT_MS = 8000;

  var TEXTS = {
    ru: {
      title: 'Quorvel: время для главного',
      withTask: function (title) { return '«' + title + '». Начните хотя бы на 5 минут.'; },
      private: 'Одна главная задача ждёт вашего внимания.',
      testTitle: 'Quorvel: проверка',
      testMessage: 'Уведомления работают. Следующее придёт только по вашим правилам.'
    },
    en: {
      title: 'Quorvel: time for your priority',
      withTask: function (title) { return '«' + title + '». Start with just 5 minutes.'; },
      private: 'One priority task needs your attention.',
      testTitle: 'Quorvel: test',
      testMessage: 'Notifications work. The next one will follow your rules.'
    }
  };
  var REFUSED_TICK = 'Не удалось отметить: задача удалена, на паузе или день отключён';

  if (window.quorvelI18n && typeof window.quorvelI18n.extend === 'function') {
    window.quorvelI18n.extend({
      entries: {
        'Закрыть': 'Close',
        'ФОКУС НА СЕЙЧАС': 'FOCUS NOW',
        'Достаточно начать с пяти минут. Продолжать необязательно.': 'Five minutes is enough to start. You can stop after that.',
        '▶ Начать 5 минут': '▶ Start 5 minutes',
        '✓ Выполнено': '✓ Done',
        'Через 10 минут': 'In 10 minutes',
        'На сегодня хватит': 'Enough for today',
        'Пять минут — только начните': 'Five minutes — just start',
        'Задача выполнена': 'Task done',
        'Напомню через 10 минут': 'I will remind you in 10 minutes',
        'Напоминаний сегодня больше не будет': 'No more reminders today',
        'Напоминание': 'Reminder',
        'ПРОВЕРКА УВЕДОМЛЕНИЯ': 'NOTIFICATION TEST',
        'Пример главной задачи': 'Notification preview',
        'Так будет выглядеть напоминание внутри Quorvel.': 'This is how a reminder appears inside Quorvel.',
        'Понятно': 'Got it',
        'Уведомление Windows отправлено': 'Windows notification sent',
        'Показан пример в приложении — Windows не ответила': 'In-app preview shown; Windows notification failed',
        'Проверяю…': 'Checking…',
        'Спокойный фокус': 'Calm focus',
        'Уведомления': 'Notifications',
        'Только выбранные окна, тихие часы и понятная проверка.': 'Only the windows you choose, quiet hours and a clear test.',
        'Уведомления включены': 'Notifications on',
        'Уведомления выключены': 'Notifications off',
        'Включите их ниже, когда будете готовы': 'Turn them on below when you are ready',
        'окна не выбраны': 'no windows chosen',
        'Главная задача': 'Main task',
        'Включить уведомления': 'Turn on notifications',
        'Quorvel напомнит только о главной незакрытой задаче.': 'Quorvel reminds you only of the main open task.',
        'Утро': 'Morning',
        'День': 'Day',
        'Вечер': 'Evening',
        'Напомнить в': 'Remind at',
        'Показывать название задачи': 'Show the task title',
        'Выключите, если содержимое уведомлений должно быть приватным.': 'Turn off to keep notifications private.',
        'Тишина и лимиты': 'Quiet and limits',
        'Не беспокоить с': 'Do not disturb from',
        'До': 'Until',
        'Максимум в день': 'Maximum per day',
        'Проверить уведомление': 'Test notification',
        'Показать новый вид и проверить уведомление Windows.': 'Show the new reminder and test the Windows notification.',
        'Показать': 'Show',
        [REFUSED_TICK]: 'Could not mark it: the task was deleted or paused, or the day is switched off'
      },
      patterns: [
        [/^(\d+)\/(\d+) сегодня$/, '$1/$2 today'],
        [/^Напомню в (\d\d:\d\d)$/, 'I will remind you at $1'],
        [/^(утро|день|вечер) в (\d\d:\d\d)$/, function (match, label, time) {
          return { 'утро': 'morning', 'день': 'day', 'вечер': 'evening' }[label] + ' at ' + time;
        }]
      ]
    });
  }

  /* ------------------------------------------------------------------ configuration */

  function plainObject(value) { return value !== null && typeof value === 'object' && !Array.isArray(value); }
  function isWindowId(value) { return WINDOW_IDS.indexOf(value) >= 0; }
  function timeOrDefault(value, fallback) { return typeof value === 'string' && TIME_OF_DAY.test(value) ? value : fallback; }
  function minutesOf(time) {
    var m = TIME_OF_DAY.exec(time);
    return m ? Number(m[1]) * 60 + Number(m[2]) : 0;
  }
  // Local wall-clock minutes, not the time since midnight: on a clock-change day they differ.
  function minutesNow(date) { return date.getHours() * 60 + date.getMinutes(); }
  function dayKeyOf(date) { return typeof iso === 'function' ? iso(date) : date.toISOString().slice(0, 10); }
  function validDay(value) { return typeof value === 'string' && (typeof validDate === 'function' ? validDate(value) : /^\d{4}-\d{2}-\d{2}$/.test(value)); }

  function normalizeMax(value) {
    if (value === undefined) return DEFAULTS.maxPerDay;
    var n = Math.round(Number(value));
    if (!isFinite(n) || n === 0) return 3;
    return Math.min(3, Math.max(1, n));
  }

  // A fresh object of known members only, so nothing else a stored record carries gets through.
  function normalize(record) {
    var src = plainObject(record) ? record : {};
    var out = {};
    BOOLEAN_FIELDS.forEach(function (k) { out[k] = typeof src[k] === 'boolean' ? src[k] : DEFAULTS[k]; });
    TIME_FIELDS.forEach(function (k) { out[k] = timeOrDefault(src[k], DEFAULTS[k]); });
    out.maxPerDay = normalizeMax(src.maxPerDay);
    out.window = isWindowId(src.window) ? src.window : 'evening';
    var snooze = Number(src.snoozeUntil);
    out.snoozeUntil = isFinite(snooze) && snooze > 0 ? Math.round(snooze) : 0;
    out.sentDate = validDay(src.sentDate) ? src.sentDate : '';
    out.sentWindow = isWindowId(src.sentWindow) ? src.sentWindow : '';
    if (Array.isArray(src.sentWindows)) {
      out.sentWindows = WINDOW_IDS.filter(function (id) { return src.sentWindows.indexOf(id) >= 0; });
    } else {
      out.sentWindows = out.sentWindow ? [out.sentWindow] : [];
    }
    var count = Number(src.sentCount);
    out.sentCount = isFinite(count) && count > 0 ? Math.round(count) : 0;
    out.snoozedWindow = isWindowId(src.snoozedWindow) ? src.snoozedWindow : '';
    out.snoozedDate = out.snoozedWindow && validDay(src.snoozedDate) ? src.snoozedDate : '';
    return out;
  }

  function storedRecord() {
    return typeof state !== 'undefined' && state && plainObject(state.settings) ? state.settings.notificationsV137 : undefined;
  }
  function getConfig() { return normalize(storedRecord()); }
  function writeConfig(config) {
    if (typeof state === 'undefined' || !state) return false;
    if (!plainObject(state.settings)) state.settings = {};
    state.settings.notificationsV137 = normalize(config);
    return true;
  }
  function save() {
    if (typeof saveCriticalV499 === 'function') return saveCriticalV499(SAVE_REASON);
    return Promise.resolve(false);
  }

  // Counters that belong to an earlier day start again. A reminder owed from that day whose
  // snooze ends today (held over quiet hours) stays owed.
  function rollover(config, day) {
    if (config.sentDate === day) return config;
    var carried = config.snoozedWindow && config.snoozeUntil > 0 && dayKeyOf(new Date(config.snoozeUntil)) === day;
    if (carried) config.snoozedDate = config.snoozedDate || config.sentDate;
    config.sentDate = day;
    config.sentWindow = '';
    config.sentWindows = [];
    config.sentCount = 0;
    if (!carried) {
      config.snoozeUntil = 0;
      config.snoozedWindow = '';
      config.snoozedDate = '';
    }
    return config;
  }

  // The part of the record that is the user's choice; defaults alone are no data.
  function settingsPart(stored) {
    if (stored === undefined) return undefined;
    var chosen = normalize(stored);
    BOOKKEEPING.forEach(function (k) { delete chosen[k]; });
    var defaults = normalize({});
    BOOKKEEPING.forEach(function (k) { delete defaults[k]; });
    return JSON.stringify(chosen) === JSON.stringify(defaults) ? undefined : chosen;
  }
  // An undo restores the user's settings but keeps today's deliveries, so nothing comes twice.
  function carryBookkeeping(current, restored) {
    if (!plainObject(current) || !plainObject(restored)) return undefined;
    var now = normalize(current);
    var merged = normalize(restored);
    BOOKKEEPING.forEach(function (k) { merged[k] = now[k]; });
    return merged;
  }
  if (typeof registerViewOnlyPart === 'function') {
    registerViewOnlyPart(['settings', 'notificationsV137'], settingsPart, carryBookkeeping);
  }

  /* ------------------------------------------------------------------ the check */

  function inQuietHours(config, minutes) {
    var start = minutesOf(config.quietStart), end = minutesOf(config.quietEnd);
    if (start === end) return false;
    if (start < end) return minutes >= start && minutes < end;
    return minutes >= start || minutes < end;
  }
  // The window due now: the latest switched-on window whose time has come, when it was not
  // delivered today; earlier windows it passed unsent are folded into it (`folded`). `only`
  // limits the choice to one window (the snoozed one, owed even at the daily maximum).
  // { id, folded } or null.
  function dueWindow(config, minutes, only) {
    var started = WINDOW_IDS.filter(function (id) { return config[id + 'Enabled'] && minutes >= minutesOf(config[id]); });
    if (only) return started.indexOf(only) >= 0 && config.sentWindows.indexOf(only) < 0 ? { id: only, folded: [] } : null;
    var current = started[started.length - 1];
    if (!current || config.sentWindows.indexOf(current) >= 0) return null;
    return { id: current, folded: started.slice(0, -1).filter(function (id) { return config.sentWindows.indexOf(id) < 0; }) };
  }
  // The end of the quiet hours that hold `date`: today at their end, or tomorrow when they run
  // past midnight and `date` is before it.
  function quietEndAfter(config, date) {
    var end = minutesOf(config.quietEnd);
    var at = new Date(date.getFullYear(), date.getMonth(), date.getDate(), Math.floor(end / 60), end % 60, 0, 0);
    if (at.getTime() <= date.getTime()) at = new Date(date.getFullYear(), date.getMonth(), date.getDate() + 1, Math.floor(end / 60), end % 60, 0, 0);
    return at;
  }
  function mainTask() {
    if (typeof todayPriority !== 'function') return null;
    var list = todayPriority();
    return list && list.length ? list[0] : null;
  }

  function language() {
    var i18n = window.quorvelI18n;
    return i18n && typeof i18n.getLanguage === 'function' && i18n.getLanguage() === 'en' ? 'en' : 'ru';
  }
  function codePoints(text) { return Array.from(String(text)); }
  function clip(text, limit) {
    var points = codePoints(String(text).trim());
    return points.length <= limit ? points.join('') : points.slice(0, limit - 1).join('').trimEnd() + '…';
  }
  // The system notification's texts, shortened to what the host accepts: a long task title is cut
  // inside its quotes, so the message keeps its sense.
  function reminderTexts(taskTitle, showTitle) {
    var t = TEXTS[language()];
    var title = clip(t.title, TITLE_LIMIT);
    if (!showTitle) return { title: title, message: clip(t.private, MESSAGE_LIMIT) };
    var name = String(taskTitle || '').trim() || (language() === 'en' ? 'Task' : 'Задача');
    var room = MESSAGE_LIMIT - codePoints(t.withTask('')).length;
    if (codePoints(name).length > room) name = clip(name, room);
    return { title: title, message: clip(t.withTask(name), MESSAGE_LIMIT) };
  }

  // 'sent', 'refused' (400: the same texts will never pass) or 'failed' (worth another try).
  async function askHost(title, message) {
    var base = typeof quorvelApiBase === 'function' ? quorvelApiBase() : '';
    if (!base) return 'refused';
    var init = { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ action: 'notify', title: title, message: message }) };
    try {
      var response = typeof fetchWithTimeoutV499 === 'function'
        ? await fetchWithTimeoutV499(base + '/api/system', init, HOST_WAIT_MS)
        : await fetch(base + '/api/system', init);
      if (response.ok) return 'sent';
      return response.status === 400 ? 'refused' : 'failed';
    } catch (error) {
      return 'failed';
    }
  }

  var checking = null;
  function tick() {
    if (checking) return checking;
    checking = runCheck().catch(function () { return 'error'; }).finally(function () { checking = null; });
    return checking;
  }

  // Resolves to what the check did: 'delivered', 'retried' or why it stopped.
  async function runCheck() {
    if (typeof state === 'undefined' || !state) return 'no-document';
    var now = new Date();
    var day = dayKeyOf(now);
    var minutes = minutesNow(now);
    var config = rollover(getConfig(), day);
    if (!config.enabled || !config.taskEnabled) return 'off';
    if (inQuietHours(config, minutes)) return 'quiet';
    if (now.getTime() < config.snoozeUntil) return 'snoozed';
    var owed = config.snoozedWindow;
    // Owed from an earlier day (held over the night's quiet hours): it comes first, whatever the
    // windows of today say, and is not counted again.
    if (owed && config.snoozedDate && config.snoozedDate !== day) {
      var carriedTask = mainTask();
      if (!carriedTask) return 'no-task';
      return deliver(carriedTask, { id: '', folded: [] }, day, config.showTaskText);
    }
    var atMaximum = config.sentCount >= config.maxPerDay;
    if (atMaximum && !owed) return 'maximum';
    var due = dueWindow(config, minutes, atMaximum ? owed : '');
    if (!due) return 'no-window';
    var task = mainTask();
    if (!task) return 'no-task';
    return deliver(task, due, day, config.showTaskText);
  }

  // 'delivered' once the system showed it; 'failed' records nothing, so the next check tries again.
  // `due.id` empty: a reminder owed from an earlier day, recorded under no window of today.
  async function deliver(task, due, day, showTitle) {
    var texts = reminderTexts(task.title, showTitle);
    var outcome = await askHost(texts.title, texts.message);
    if (outcome !== 'sent') return 'failed';
    var config = rollover(getConfig(), day);
    var windowId = due.id;
    var repeat = !windowId || config.snoozedWindow === windowId;
    if (!repeat) config.sentCount += 1;
    config.snoozedWindow = '';
    config.snoozedDate = '';
    if (windowId) {
      config.window = windowId;
      config.sentWindow = windowId;
      due.folded.concat([windowId]).forEach(function (id) { if (config.sentWindows.indexOf(id) < 0) config.sentWindows.push(id); });
    }
    config.snoozeUntil = 0;
    writeConfig(config);
    showReminderBox({ day: day, taskId: String(task.id), title: task.title, windowId: windowId });
    refreshStatus();
    save();
    return 'delivered';
  }

  /* ------------------------------------------------------------------ the in-page box */

  var openBox = null;   // { day, taskId, title, windowId, element } or { preview: true, element }

  function boxHtml(kind, title) {
    var preview = kind === 'preview';
    var actions = preview
      ? '<button type="button" class="primary" data-reminder-action="close">Понятно</button>'
      : '<button type="button" class="primary" data-reminder-action="start">▶ Начать 5 минут</button>' +
        '<button type="button" class="ghost" data-reminder-action="done">✓ Выполнено</button>' +
        '<button type="button" class="ghost" data-reminder-action="snooze">Через 10 минут</button>' +
        '<button type="button" class="ghost" data-reminder-action="enough">На сегодня хватит</button>';
    var heading = preview
      ? '<strong class="qv-reminder-title-v137" id="qvReminderTitleV137">Пример главной задачи</strong>'
      : '<strong class="qv-reminder-title-v137" id="qvReminderTitleV137" translate="no">' + escapeHtml(title || 'Задача') + '</strong>';
    return '<button type="button" class="qv-reminder-close-v137" data-reminder-action="close" aria-label="Закрыть" title="Закрыть">×</button>' +
      '<div class="qv-reminder-head-v137"><span class="qv-reminder-mark-v137" aria-hidden="true">' + (preview ? '🔔' : '⚡') + '</span>' +
      '<span class="qv-reminder-kicker-v137">' + (preview ? 'ПРОВЕРКА УВЕДОМЛЕНИЯ' : 'ФОКУС НА СЕЙЧАС') + '</span></div>' +
      heading +
      '<p class="qv-reminder-text-v137">' + (preview ? 'Так будет выглядеть напоминание внутри Quorvel.' : 'Достаточно начать с пяти минут. Продолжать необязательно.') + '</p>' +
      '<div class="qv-reminder-actions-v137">' + actions + '</div>';
  }

  // One box at a time: a new one replaces the old.
  function mountBox(kind, title) {
    closeBox();
    var element = document.createElement('div');
    element.className = 'qv-reminder-v137' + (kind === 'preview' ? ' preview' : '');
    element.id = 'qvReminderV137';
    element.setAttribute('role', 'region');
    element.setAttribute('aria-labelledby', 'qvReminderTitleV137');
    element.innerHTML = boxHtml(kind, title);
    element.addEventListener('click', onBoxClick);
    document.body.appendChild(element);
    if (kind !== 'preview') announce(title || 'Задача');
    return element;
  }
  // Screen readers hear a new reminder without the focus being taken from the user's work.
  function announce(text) {
    var live = document.getElementById('qvReminderLiveV137');
    if (!live) {
      live = document.createElement('div');
      live.id = 'qvReminderLiveV137';
      live.className = 'qv-reminder-live-v137';
      live.setAttribute('role', 'status');
      live.setAttribute('translate', 'no');
      document.body.appendChild(live);
    }
    live.textContent = text;
  }
  function showReminderBox(box) {
    box.element = mountBox('reminder', box.title);
    openBox = box;
  }
  function showPreviewBox() {
    openBox = { preview: true, element: mountBox('preview') };
  }
  function closeBox() {
    if (openBox && openBox.element) openBox.element.remove();
    openBox = null;
  }

  function onBoxClick(event) {
    var button = event.target && event.target.closest ? event.target.closest('[data-reminder-action]') : null;
    var box = openBox;
    if (!button || !box || box.element !== event.currentTarget) return;
    var action = button.getAttribute('data-reminder-action');
    if (action === 'close' || box.preview) { closeBox(); return; }
    if (action === 'start') startFive();
    else if (action === 'done') markDone(box);
    else if (action === 'snooze') snooze(box);
    else if (action === 'enough') enoughForToday(box);
  }

  function toast(text) { if (typeof showToast === 'function') showToast(text); }
  function redraw() { if (typeof render === 'function') render(); }

  function startFive() {
    if (typeof view !== 'undefined') view = 'today';
    if (typeof markNav === 'function') markNav();
    redraw();
    closeBox();
    toast('Пять минут — только начните');
  }

  // Ticks the box's own task on the box's own day, so a box left open past midnight ticks the
  // day it was about; a task deleted, paused or not scheduled that day is refused and said so.
  function markDone(box) {
    var scheduled = typeof activeHabitsOn === 'function' && activeHabitsOn(box.day).some(function (task) {
      return String(task.id) === box.taskId;
    });
    var ticked = scheduled && typeof setCheck === 'function' && setCheck(box.day, box.taskId, true);
    if (!ticked) { toast(REFUSED_TICK); return; }
    redraw();
    closeBox();
    if (typeof saveImmediately === 'function') saveImmediately(SAVE_REASON);
    toast('Задача выполнена');
  }

  // The repeat after a snooze is owed, not new: it does not count toward the maximum again.
  // A snooze ending in quiet hours ends with them, and the toast says when that is.
  function snooze(box) {
    var now = new Date();
    var today = dayKeyOf(now);
    var config = rollover(getConfig(), today);
    var until = new Date(now.getTime() + SNOOZE_MS);
    var quiet = inQuietHours(config, minutesNow(until));
    if (quiet) until = quietEndAfter(config, until);
    config.snoozeUntil = until.getTime();
    if (box.day === today && box.windowId) {
      config.sentWindow = '';
      config.sentWindows = config.sentWindows.filter(function (id) { return id !== box.windowId; });
      config.snoozedWindow = box.windowId;
      config.snoozedDate = today;
    }
    writeConfig(config);
    closeBox();
    save();
    toast(quiet ? 'Напомню в ' + config.quietEnd : 'Напомню через 10 минут');
  }

  function enoughForToday(box) {
    var today = dayKeyOf(new Date());
    if (box.day === today) {
      var config = rollover(getConfig(), today);
      config.sentWindows = WINDOW_IDS.slice();
      config.snoozedWindow = '';
      writeConfig(config);
      save();
    }
    closeBox();
  }

  /* ------------------------------------------------------------------ the test */

  var testing = false;
  async function runTest(button) {
    if (testing) return;
    testing = true;
    var label = button ? button.querySelector('[data-notify-test-label]') : null;
    var before = label ? label.textContent : '';
    if (button) button.disabled = true;
    if (label) label.textContent = 'Проверяю…';
    var t = TEXTS[language()];
    var outcome = await askHost(t.testTitle, t.testMessage);
    if (button) button.disabled = false;
    if (label) label.textContent = before;
    testing = false;
    showPreviewBox();
    toast(outcome === 'sent' ? 'Уведомление Windows отправлено' : 'Показан пример в приложении — Windows не ответила');
  }

  /* ------------------------------------------------------------------ settings block */

  function attr(value) { return escapeAttr(value); }
  function switchRow(field, icon, title, note, checked) {
    return '<label class="qv-notify-switch-v137"><span class="qv-notify-icon-v137" aria-hidden="true">' + icon + '</span>' +
      '<span class="qv-notify-copy-v137"><b>' + title + '</b><small>' + note + '</small></span>' +
      '<input type="checkbox" role="switch" data-notify-field="' + field + '"' + (checked ? ' checked' : '') + '></label>';
  }
  function windowTile(w, config) {
    var on = config[w.id + 'Enabled'];
    var labelId = 'qvNotifyLabel-' + w.id, atId = 'qvNotifyAt-' + w.id;
    return '<div class="qv-notify-tile-v137' + (on ? ' on' : '') + '">' +
      '<label class="qv-notify-tile-head-v137"><input type="checkbox" data-notify-field="' + w.id + 'Enabled"' + (on ? ' checked' : '') + '>' +
      '<span aria-hidden="true">' + w.icon + '</span><b id="' + labelId + '">' + w.label + '</b></label>' +
      '<span class="qv-notify-at-v137" id="' + atId + '">Напомнить в</span>' +
      '<input type="time" data-notify-field="' + w.id + '" value="' + attr(config[w.id]) + '" aria-labelledby="' + labelId + ' ' + atId + '"></div>';
  }
  function statusHtml(config) {
    var today = dayKeyOf(new Date());
    var count = config.sentDate === today ? config.sentCount : 0;
    var head, detail;
    if (config.enabled) {
      var on = WINDOWS.filter(function (w) { return config[w.id + 'Enabled']; });
      head = '<span class="qv-notify-status-icon-v137" aria-hidden="true">🔔</span><b>Уведомления включены</b>';
      detail = on.length
        ? on.map(function (w) { return '<span>' + w.label.toLowerCase() + ' в ' + escapeHtml(config[w.id]) + '</span>'; }).join(' · ')
        : '<span>окна не выбраны</span>';
    } else {
      head = '<span class="qv-notify-status-icon-v137" aria-hidden="true">🔕</span><b>Уведомления выключены</b>';
      detail = '<span>Включите их ниже, когда будете готовы</span>';
    }
    return '<div class="qv-notify-status-v137' + (config.enabled ? ' on' : '') + '" data-notify-status>' +
      '<div class="qv-notify-status-main-v137">' + head + '<small>' + detail + '</small></div>' +
      '<span class="qv-notify-count-v137">' + count + '/' + config.maxPerDay + ' сегодня</span></div>';
  }

  function settingsHtml() {
    var config = getConfig();
    return '<div class="qv-notify-settings-v137" data-notifications-v137>' +
      '<header class="qv-notify-header-v137"><span class="qv-notify-header-icon-v137" aria-hidden="true">🔔</span><div>' +
      '<span class="qv-notify-kicker-v137">Спокойный фокус</span><h2>Уведомления</h2>' +
      '<p>Только выбранные окна, тихие часы и понятная проверка.</p></div></header>' +
      statusHtml(config) +
      '<section class="qv-notify-panel-v137" aria-labelledby="qvNotifyMainHeadV137"><h3 id="qvNotifyMainHeadV137"><span aria-hidden="true">⚡</span> Главная задача</h3>' +
      switchRow('enabled', '🔔', 'Включить уведомления', 'Quorvel напомнит только о главной незакрытой задаче.', config.enabled) +
      '<div class="qv-notify-tiles-v137">' + WINDOWS.map(function (w) { return windowTile(w, config); }).join('') + '</div>' +
      switchRow('showTaskText', '👁️', 'Показывать название задачи', 'Выключите, если содержимое уведомлений должно быть приватным.', config.showTaskText) +
      '</section>' +
      '<section class="qv-notify-panel-v137" aria-labelledby="qvNotifyQuietHeadV137"><h3 id="qvNotifyQuietHeadV137"><span aria-hidden="true">🌙</span> Тишина и лимиты</h3>' +
      '<div class="qv-notify-fields-v137">' +
      '<label>Не беспокоить с<input type="time" data-notify-field="quietStart" value="' + attr(config.quietStart) + '"></label>' +
      '<label>До<input type="time" data-notify-field="quietEnd" value="' + attr(config.quietEnd) + '"></label>' +
      '<label>Максимум в день<input type="number" min="1" max="3" step="1" data-notify-field="maxPerDay" value="' + config.maxPerDay + '"></label>' +
      '</div>' +
      '<button type="button" class="qv-notify-action-v137" data-notify-test><span class="qv-notify-icon-v137" aria-hidden="true">🧪</span>' +
      '<span class="qv-notify-copy-v137"><b>Проверить уведомление</b><small>Показать новый вид и проверить уведомление Windows.</small></span>' +
      '<span class="qv-notify-go-v137"><span data-notify-test-label>Показать</span> <span aria-hidden="true">→</span></span></button>' +
      '</section></div>';
  }

  function settingsRoot() { return document.querySelector('[data-notifications-v137]'); }

  function bindSettings() {
    var root = settingsRoot();
    if (!root || root.__qvBound) return;
    root.__qvBound = true;
    root.addEventListener('change', onSettingChange);
    root.addEventListener('click', function (event) {
      var button = event.target && event.target.closest ? event.target.closest('[data-notify-test]') : null;
      if (button) runTest(button);
    });
  }

  // Writes the control's value, normalized, and shows the normalized value back in the field.
  function onSettingChange(event) {
    var input = event.target;
    var field = input && input.getAttribute ? input.getAttribute('data-notify-field') : null;
    if (!field || !hasField(field) || typeof state === 'undefined' || !state) return;
    var config = getConfig();
    config[field] = input.type === 'checkbox' ? input.checked : input.value;
    var normalized = normalize(config);
    if (input.type !== 'checkbox') input.value = String(normalized[field]);
    writeConfig(normalized);
    save();
    refreshStatus();
    var tile = input.closest('.qv-notify-tile-v137');
    if (tile && input.type === 'checkbox') tile.classList.toggle('on', input.checked);
  }
  function hasField(field) {
    return BOOLEAN_FIELDS.indexOf(field) >= 0 || TIME_FIELDS.indexOf(field) >= 0 || field === 'maxPerDay';
  }
  // Only the status strip is redrawn, so the control the user just used keeps the focus.
  function refreshStatus() {
    var strip = document.querySelector('[data-notifications-v137] [data-notify-status]');
    if (strip) strip.outerHTML = statusHtml(getConfig());
  }
  function redrawSettings() {
    var root = settingsRoot();
    if (!root) return;
    var holder = document.createElement('div');
    holder.innerHTML = settingsHtml();
    root.replaceWith(holder.firstChild);
    bindSettings();
  }

  /* ------------------------------------------------------------------ start */

  window.quorvelNotificationsV137 = {
    settingsHtml: settingsHtml,
    bindSettings: bindSettings,
    tick: tick,
    getConfig: getConfig,
    normalize: normalize
  };

  // A replaced document brings its own configuration and tasks: the block is drawn from it, and
  // a reminder about a task it does not hold is taken away.
  window.addEventListener('quorvel-document-replaced', function () {
    redrawSettings();
    var box = openBox;
    if (box && !box.preview && !(typeof habitById === 'function' && habitById(box.taskId))) closeBox();
  });

  var loadTimer = setInterval(function () {
    if (typeof state === 'undefined' || !state) return;
    clearInterval(loadTimer);
    tick();
    setInterval(tick, CHECK_EVERY_MS);
  }, LOAD_POLL_MS);
})();
