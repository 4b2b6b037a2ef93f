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
    if (!quorvelApiBase()) return 'refused';
    try {
      var response = await hostRequest('/api/system', { body: { action: 'notify', title: title, message: message }, timeoutMs: HOST_WAIT_MS });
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

