/* ===================================================================================== */
/* 12b. Today view                                                                       */
/* ===================================================================================== */

/* Today: the day's score, today's tasks by group with a tick each, the focus list and today's
   extra todos, plus the quick task dialog. Everything is drawn from the document on each render;
   handlers look tasks and items up by id at click time, so a stale row does nothing. */

var todayCollator = typeof Intl !== 'undefined' && Intl.Collator ? new Intl.Collator('ru') : null;
function compareRu(a, b) {
  var x = asText(a), y = asText(b);
  return todayCollator ? todayCollator.compare(x, y) : x.localeCompare(y, 'ru');
}

function priorityReason(task, percent) {
  if (storedWeightOf(task) >= 4 && percent < 70) return 'ключевая';
  if (percent < 40) return 'просадка';
  return 'вес ' + normalizeWeight(task);
}

// Rates are looked up through an optional cache, so one render computes each task's rate once.
function todayPriority(rates) {
  var day = todayKey();
  var entries = activeHabitsOn(day).filter(function (task) { return !isDone(day, task.id); }).map(function (task) {
    var id = asText(task.id);
    var percent = rates && hasOwn(rates, id) ? rates[id] : habitPercent(id, 7);
    return {
      id: id, title: task.title, weight: normalizeWeight(task), color: normalizeTaskColor(task.color),
      percent: percent, reason: priorityReason(task, percent)
    };
  });
  entries.sort(function (a, b) { return b.weight - a.weight || a.percent - b.percent || compareRu(a.title, b.title); });
  return entries.slice(0, 3);
}

function extraTodosFor(day) {
  var key = validDate(day) ? day : todayKey();
  var map = state && state.extraTodos;
  return isPlainObject(map) && hasOwn(map, key) && Array.isArray(map[key]) ? map[key] : [];
}
// An extra todo by day and id, with its list and place; looked up at click and confirmation
// time, so a stale row or a document replaced meanwhile finds nothing to change.
function findExtraTodo(day, id) {
  var key = asText(id);
  var list = extraTodosFor(day);
  for (var i = 0; i < list.length; i++) if (list[i] && asText(list[i].id) === key) return { list: list, index: i, item: list[i], id: key };
  return null;
}
// A day whose last extra todo goes keeps no empty list.
function removeExtraTodo(day, id) {
  var found = findExtraTodo(day, id);
  if (!found) return false;
  found.list.splice(found.index, 1);
  if (!found.list.length && isPlainObject(state.extraTodos)) delete state.extraTodos[validDate(day) ? day : todayKey()];
  return true;
}
// Heaviest first, then by title: the order of Today's panel and of the tasks page.
function sortedExtraTodos(day) {
  return extraTodosFor(day).filter(isPlainObject).slice().sort(function (a, b) {
    return extraTodoWeight(b.weight) - extraTodoWeight(a.weight) || compareRu(a.title, b.title);
  });
}

function dayCardHtml(result) {
  var level = result.level;
  var heading = level.title;
  if (result.percent < 75 && result.toStrong > 0) heading += ' • следующий ориентир: ' + result.toStrong;
  return '<section class="card today-main-card">' +
    '<div class="card-head"><h2>Сила дня</h2><span class="pill ' + escapeAttr(level.pill) + '">' + escapeHtml(level.title) + '</span></div>' +
    '<div class="today-score">' +
    '<div class="ring ' + escapeAttr(level.cls) + '" style="--p:' + result.percent + '" role="img" aria-label="' + result.percent + '%"><span>' + result.percent + '%</span></div>' +
    '<div class="today-score-copy"><h3 class="today-level-title">' + escapeHtml(heading) + '</h3>' +
    '<details class="score-explanation"><summary>Как считается процент</summary>' +
    '<p>Выполненный вес задач делится на весь запланированный вес дня. Важные задачи влияют сильнее мелких.</p></details>' +
    '</div></div></section>';
}

function focusNowPanel(entries) {
  var list = Array.isArray(entries) ? entries : [];
  if (!list.length) return '<div class="empty mini-empty">Нет незакрытых задач</div>';
  return '<div class="focus-v499-clean-list">' + list.map(function (entry, index) {
    return '<div class="focus-v499-clean-item' + (index === 0 ? ' main' : '') + '" style="--task-color:' + taskColorHex(entry.color) + '">' +
      '<span class="focus-v499-num" aria-hidden="true">' + (index + 1) + '</span>' +
      '<div class="focus-v499-copy"><b' + (entry.title ? ' translate="no"' : '') + '>' + escapeHtml(entry.title || 'Задача') + '</b><small>' + escapeHtml(entry.reason || 'Приоритет по весу и прогрессу') + '</small></div>' +
      '<span class="focus-v499-rate">' + escapeHtml(entry.percent) + '%</span></div>';
  }).join('') + '</div>';
}

function extraTodosPanel(day) {
  var key = validDate(day) ? day : todayKey();
  var items = sortedExtraTodos(key);
  var list = items.length ? items.map(function (item) {
    var done = !!item.done;
    var label = done ? 'Снять' : 'Готово';
    var titleId = nextTodayTitleId();
    return '<div class="extra-todo' + (done ? ' done' : '') + '" style="--task-color:' + taskColorHex(item.color) + '" data-id="' + escapeAttr(item.id) + '">' +
      '<button type="button" class="extra-check' + (done ? ' done' : '') + '" aria-pressed="' + done + '" aria-label="' + label + '" aria-describedby="' + titleId + '" title="' + label + '">' + (done ? '✓' : '') + '</button>' +
      '<div class="extra-todo-main"><span class="extra-todo-title" id="' + titleId + '" translate="no">' + escapeHtml(item.title) + '</span><small>разовое • вес ' + extraTodoWeight(item.weight) + '</small></div>' +
      '<button type="button" class="extra-delete" aria-label="Удалить" aria-describedby="' + titleId + '" title="Удалить">×</button></div>';
  }).join('') : '<div class="extra-empty">Доп. дел на сегодня нет</div>';
  return '<div class="extra-todos-v493 extra-todos-v497 extra-todos-v499" data-date="' + escapeAttr(key) + '"><div class="extra-todos-list">' + list + '</div></div>';
}

function disabledDayBannerHtml() {
  return '<div class="card disabled-day-banner" role="status"><div class="disabled-day-copy"><b>Сегодняшний день отключён</b>' +
    '<p>Основные задачи и этот день исключены из аналитики. Включить его можно ПКМ по дате в разделе «Месяц».</p></div>' +
    '<button type="button" id="enableTodayV101" class="ghost">Включить день</button></div>';
}

function renderToday() {
  var box = document.getElementById('view');
  if (!box || !state) return;
  var today = todayKey();
  var rates = {};
  activeHabitsOn(today).forEach(function (task) { rates[asText(task.id)] = habitPercent(task.id, 7); });
  var banner = isQuorvelDayDisabled(today) ? disabledDayBannerHtml() : '';
  box.innerHTML = banner + '<div class="today-layout">' +
    '<section class="left-stack">' + dayCardHtml(dayProgress(today)) + taskCardHtml(today, rates) + '</section>' +
    '<aside class="right-stack">' +
    '<section class="card focus-card focus-v419-card"><div class="card-head compact-head"><h2>Фокус сейчас</h2></div>' + focusNowPanel(todayPriority(rates)) + '</section>' +
    '<section class="card extra-todos-card"><div class="card-head compact-head"><h2>Доп. дела</h2></div>' + extraTodosPanel(today) + '</section>' +
    '</aside></div>';
  bindHabitItems();
  bindExtraTodos();
  var enable = document.getElementById('enableTodayV101');
  if (enable) enable.addEventListener('click', enableTodayFromBanner);
}

// A redraw replaces the buttons; a keyboard user keeps the focus on the same row's control.
function refocusAfterRender(selector, matches) {
  var target = $$(selector).filter(matches)[0];
  if (target) target.focus();
}

function bindExtraTodos() {
  $$('#view .extra-todos-v497').forEach(function (panel) {
    var day = panel.getAttribute('data-date');
    $$('.extra-check', panel).forEach(function (button) {
      button.addEventListener('click', function (event) { onExtraCheck(event, day); });
    });
    $$('.extra-delete', panel).forEach(function (button) {
      button.addEventListener('click', function (event) { onExtraDelete(event, day); });
    });
  });
}
function extraItemFor(event, day) {
  var row = event.currentTarget.closest('.extra-todo');
  return row ? findExtraTodo(day, row.getAttribute('data-id')) : null;
}
function onExtraCheck(event, day) {
  event.preventDefault();
  var found = extraItemFor(event, day);
  if (!found) return;
  var hadFocus = document.activeElement === event.currentTarget;
  found.item.done = !found.item.done;
  saveCheckpointV496('extra-toggle');
  render();
  if (hadFocus) {
    refocusAfterRender('#view .extra-todo .extra-check', function (button) { return button.closest('.extra-todo').getAttribute('data-id') === found.id; });
  }
}
function onExtraDelete(event, day) {
  event.preventDefault();
  var found = extraItemFor(event, day);
  if (!found) return;
  askConfirm({
    title: 'Удалить доп. дело?',
    message: 'Точно удалить «' + (found.item.title || 'доп. дело') + '»?',
    okText: 'Удалить',
    danger: true,
    onOk: function () {
      if (!removeExtraTodo(day, found.id)) return;
      render();
      saveImmediately('extra-delete');
    }
  });
}

function enableTodayFromBanner() {
  if (!state) return;
  var today = todayKey();
  // The switch refuses days before the tracker start; a day stored as disabled there (a clock
  // set back) must still be switchable on, or the banner could never go away.
  if (setDayDisabled(today, false) === undefined && Array.isArray(state.disabledDays)) {
    state.disabledDays = state.disabledDays.filter(function (d) { return d !== today; });
  }
  saveCriticalV499('day-enable');
  render();
  showToast('Сегодняшний день включён');
}

/* Quick task dialog: a title, optionally a schedule and target; the rest defaults (group
   "Другое", weight 2). */
var QUICK_TASK_CLASS = 'quick-task-modal-v157';
function quickTaskBodyHtml() {
  return '<div class="quick-task-v157">' +
    '<div class="quick-task-lead-v157"><span class="quick-task-sign-v157" aria-hidden="true">+</span>' +
    '<div><b>Одна задача — одно понятное действие</b><p>Подробности можно настроить позже.</p></div></div>' +
    '<div class="field"><label for="quickTaskTitleV157">Название</label>' +
    '<input id="quickTaskTitleV157" type="text" required autocomplete="off" placeholder="Например: читать 20 минут"></div>' +
    '<div class="quick-task-defaults-v157"><span class="pill">📁 Другое</span><span class="pill">● Обычная</span>' +
    '<span class="pill quick-task-color-chip-v157" style="--task-color:' + taskColorHex('default') + '"><span class="quick-task-color-dot-v157" aria-hidden="true">●</span> Стандартный цвет</span></div>' +
    '<details class="quick-task-more"><summary>Расписание и цель</summary>' + scheduleFieldsHtml('quickTask', null) + '</details>' +
    '<button type="button" class="ghost quick-task-full-v157">Открыть полную настройку</button>' +
    '</div>';
}
function nextFrame(fn) {
  if (typeof window.requestAnimationFrame === 'function') window.requestAnimationFrame(fn); else setTimeout(fn, 16);
}
// The class belongs to this dialog only: whichever way the dialog closes, it goes.
function watchQuickTaskClose(modal) {
  if (watchQuickTaskClose.observer) watchQuickTaskClose.observer.disconnect();
  if (typeof MutationObserver !== 'function') return;
  var observer = new MutationObserver(function () {
    if (isModalOpen(modal)) return;
    modal.classList.remove(QUICK_TASK_CLASS);
    observer.disconnect();
    if (watchQuickTaskClose.observer === observer) watchQuickTaskClose.observer = null;
  });
  observer.observe(modal, { attributes: true, attributeFilter: ['open'] });
  watchQuickTaskClose.observer = observer;
}
watchQuickTaskClose.observer = null;
function closeQuickTask() {
  closeModal();
  var modal = document.getElementById('modal');
  if (modal) modal.classList.remove(QUICK_TASK_CLASS);
}
// The tasks page: through the settings centre's section when it is there, else the page itself.
function openTaskSettingsSection() {
  if (typeof window.openQuorvelSettingsGroupV129 === 'function') {
    window.openQuorvelSettingsGroupV129('tasks');
  } else {
    qvSettingsTabV497 = 'tasks';
    view = 'tasks';
    render();
  }
}
function openQuickTaskV155() {
  var modal = document.getElementById('modal');
  if (!modal || !state) return;
  modal.className = 'modal ' + QUICK_TASK_CLASS;
  modal.removeAttribute('data-goal-kind');
  $('#modalTitle').textContent = 'Быстро добавить';
  $('#modalBody').innerHTML = quickTaskBodyHtml();
  var submit = $('#modalSubmit');
  submit.textContent = 'Добавить задачу';
  submit.className = 'primary';
  $('#modalCancel').textContent = 'Отмена';
  var field = $('#quickTaskTitleV157');
  var body = $('#modalBody');
  syncScheduleFields(body);
  $('.schedule-kind', body).addEventListener('change', function () { syncScheduleFields(body); });
  // An empty field stops the form before submit; the toast explains it instead of the browser.
  field.addEventListener('invalid', function (event) {
    event.preventDefault();
    showToast('Напишите название задачи');
    field.focus();
  });
  $('.quick-task-full-v157').addEventListener('click', function () {
    closeQuickTask();
    openTaskSettingsSection();
    nextFrame(function () {
      nextFrame(function () {
        var target = document.getElementById('pageNewTaskTitle');
        if (!target) return;
        if (typeof target.scrollIntoView === 'function') target.scrollIntoView({ block: 'center' });
        target.focus();
      });
    });
  });
  $('#modalForm').onsubmit = function (event) {
    if (event) event.preventDefault();
    var title = field.value.trim();
    if (!title) {
      showToast('Напишите название задачи');
      field.focus();
      return;
    }
    if (!state) return;
    var rules = readScheduleFields('quickTask', todayKey(), null);
    if (rules.error) {
      $('.quick-task-more', body).open = true;
      showToast(rules.error);
      if (rules.field) rules.field.focus();
      return;
    }
    if (!Array.isArray(state.habits)) state.habits = [];
    var category = ensureGroup('Другое');
    state.habits.push(withRules({
      id: uniqueId('habit'), title: title, category: category, weight: 2,
      color: 'default', startDate: todayKey(), createdAt: new Date().toISOString(), active: true
    }, rules));
    closeQuickTask();
    saveImmediately('task-add');
    render();
    showToast('Задача добавлена');
  };
  openModalDialog();
  watchQuickTaskClose(modal);
  nextFrame(function () { if (document.getElementById('quickTaskTitleV157') === field) field.focus(); });
}
window.openQuickTaskV155 = openQuickTaskV155;
window.todayPriority = todayPriority;

/* ---- end of today view ---- */

