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
   Starts its periodic check through the core's onReady hook. Installed once; wraps no core
   function. */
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
  var SNOOZE_MS = 10 * 60 * 1000;
  var SAVE_REASON = 'notifications-v137';
  // The host waits up to 4 s for the system's verdict; the page waits a little longer.
  var HOST_WAIT_MS = 8000;

