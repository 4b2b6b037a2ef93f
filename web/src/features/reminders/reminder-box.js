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

  function toast(text) { showToast(text); }
  function redraw() { render(); }

  function startFive() {
    if (typeof view !== 'undefined') view = 'today';
    markNav();
    redraw();
    closeBox();
    toast('Пять минут — только начните');
  }

  // Ticks the box's own task on the box's own day, so a box left open past midnight ticks the
  // day it was about; a task deleted, paused or not scheduled that day is refused and said so.
  function markDone(box) {
    var scheduled = activeHabitsOn(box.day).some(function (task) {
      return String(task.id) === box.taskId;
    });
    var ticked = scheduled && setCheck(box.day, box.taskId, true);
    if (!ticked) { toast(REFUSED_TICK); return; }
    redraw();
    closeBox();
    saveImmediately(SAVE_REASON);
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

