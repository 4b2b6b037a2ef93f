/* growth-v140.js — the first-run guide: three steps over the whole window that create a first
   group, the first daily tasks and a first goal, and the product events the client reports.

   What it adds: `window.quorvelGrowthV140` with `openOnboarding(force)` and `track(name,
   properties)`. On a start whose document lacks `settings.onboardingV140Done` the guide opens by
   itself; the settings centre's About section gets a row "Повторить первый запуск" that opens it
   again on demand. `track` appends a product event through `/api/events`; the feedback form
   calls it as its reporting hook.

   How it works: the guide keeps its own small state (step, group name, task entries, the goal it
   made) and draws the overlay from it; every confirmed step changes `state` through the core's
   group, id and save functions at once, so a window closed mid-way keeps what was confirmed. The
   goal step hides the overlay and opens the core's goal dialog (`openGoalModal`), then returns
   when that dialog closes. The guide is a layer of the shell's layer owner: Escape and its "×"
   close it, and what was reached and typed stays in memory, so opening it again resumes there.
   It never opens by itself over a document that already holds tasks or ticks: such a document
   gets the done flag instead. Nothing here wraps a core function; it only calls them. Installed
   once; a failure leaves the page working without the guide. */
(function () {
  'use strict';
  if (window.__qvGrowthV140) return;
  window.__qvGrowthV140 = true;

  var COLOR_KEYS = ['default', 'forest', 'foam', 'sun', 'terra', 'twilight', 'lagoon'];
  var FALLBACK_SWATCH = '#78977d';
  var STEPS = 3;
  var START_POLL_MS = 200;
  var START_POLL_LIMIT_MS = 20000;
  var RESERVED_GROUP_TEXT = 'Название «доп» занято доп. задачами';
  var EVENT_NAMES = ['onboarding_started', 'onboarding_completed', 'onboarding_skipped', 'feedback_opened', 'feedback_submitted'];

  var guide = null;
  // The guide closed before its end, kept for the next opening in this page's life.
  var paused = null;
  var CLOSE_LABEL = 'Закрыть';

  /* ---- small helpers ---- */

  function esc(value) { return escapeHtml(value); }
  function swatchColor(key) {
    if (typeof TASK_COLORS === 'undefined' || !Array.isArray(TASK_COLORS)) return FALLBACK_SWATCH;
    for (var i = 0; i < TASK_COLORS.length; i++) if (TASK_COLORS[i] && TASK_COLORS[i].key === key) return TASK_COLORS[i].color;
    return FALLBACK_SWATCH;
  }
  function colorLabel(key) { return typeof taskColorLabel === 'function' ? taskColorLabel(key) : key; }
  function isReservedGroup(name) {
    if (typeof isExtraGroupName === 'function') return isExtraGroupName(name);
    return String(name || '').trim().toLowerCase() === 'доп';
  }
  function reservedGroupText() { return typeof EXTRA_GROUP_TAKEN === 'string' ? EXTRA_GROUP_TAKEN : RESERVED_GROUP_TEXT; }
  function toast(message) { if (typeof showToast === 'function') showToast(message); }
  function stateReady() { return typeof state !== 'undefined' && !!state && typeof state === 'object' && !!state.settings && typeof state.settings === 'object'; }
  // Empty when the page has no host to talk to (opened from disk): then nothing is reported.
  function apiAddress(route) {
    var base = typeof quorvelApiBase === 'function' ? quorvelApiBase() : String(window.__QUORVEL_API_BASE || '');
    return base ? base + route : '';
  }
  function overlay() { return document.querySelector('.onboarding-v140'); }
  function clampWeight(value) {
    var weight = parseInt(value, 10);
    return isNaN(weight) ? 2 : Math.min(5, Math.max(1, weight));
  }

  /* ---- product events ---- */

  // Fire and forget: the log is the host's business, and a failure is never the user's.
  function track(name, properties) {
    var event = String(name || '').trim().toLowerCase();
    var address = apiAddress('/api/events');
    if (EVENT_NAMES.indexOf(event) < 0 || !address) return Promise.resolve(false);
    var body = { name: event };
    if (properties && typeof properties === 'object') body.properties = properties;
    return Promise.resolve().then(function () {
      return fetch(address, { method: 'POST', cache: 'no-store', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
    }).then(function (response) { return !!(response && response.ok); }, function () { return false; });
  }

  /* ---- saving ---- */

  function persist(reason) {
    try {
      if (typeof normalizeState === 'function') normalizeState();
      if (typeof render === 'function') render();
      var save = typeof saveCriticalV499 === 'function' ? saveCriticalV499 : typeof saveImmediately === 'function' ? saveImmediately : null;
      if (save) return Promise.resolve(save(reason)).catch(function () { return false; });
    } catch (error) { /* the guide never breaks the page */ }
    return Promise.resolve(false);
  }
  // The done flag and its time are bookkeeping, not the user's data: a commit that only sets them
  // records no history entry and keeps the undo stack, and an undo never brings the guide back.
  if (typeof registerViewOnlyPart === 'function') {
    var keepCurrent = function (current) { return current; };
    var noData = function () { return undefined; };
    registerViewOnlyPart(['settings', 'onboardingV140Done'], noData, keepCurrent);
    registerViewOnlyPart(['settings', 'onboardingCompletedAtV140'], noData, keepCurrent);
  }

  /* ---- markup ---- */

  function brandHtml() {
    return '<aside class="onboarding-brand-v140"><div class="onboarding-logo-v140" aria-hidden="true">✓</div>' +
      '<p class="onboarding-version-v140">Quorvel 1.0.4</p>' +
      '<h2 class="onboarding-brand-title-v140">Ваш трекер —<br>с ваших правил</h2>' +
      '<p>Три коротких шага без шаблонов и навязанных привычек.</p>' +
      '<ul><li>Каждый шаг можно пропустить</li><li>Созданное сохраняется сразу</li><li>Всё можно изменить позже</li></ul></aside>';
  }
  function progressHtml() {
    var label = 'Шаг ' + (guide.step + 1) + ' из ' + STEPS;
    var segments = '';
    for (var i = 0; i < STEPS; i++) segments += '<span class="' + (i <= guide.step ? 'filled' : '') + '"></span>';
    return '<div class="onboarding-progress-v140" role="progressbar" aria-valuemin="1" aria-valuemax="' + STEPS +
      '" aria-valuenow="' + (guide.step + 1) + '" aria-label="' + esc(label) + '">' + segments + '</div>' +
      '<p class="onboarding-step-label-v140">' + esc(label) + '</p>';
  }
  function headHtml(kicker, title, text) {
    return '<p class="onboarding-kicker-v140">' + esc(kicker) + '</p><h3 id="onboardingV140Title">' + esc(title) + '</h3><p class="onboarding-text-v140">' + esc(text) + '</p>';
  }
  function groupExampleHtml() {
    var typed = guide.group.trim();
    var icon = typeof catIcon === 'function' ? catIcon(typed || 'Учёба') : '✨';
    return '<span class="onboarding-example-icon-v140" aria-hidden="true">' + esc(icon) + '</span>' +
      '<span><b' + (typed ? ' translate="no"' : '') + '>' + esc(typed || 'Учёба') + '</b>' +
      '<small>Здесь появятся задачи этого направления</small></span>';
  }
  function groupStepHtml() {
    return headHtml('ШАГ 1 · ГРУППА', 'Соберите первое направление', 'Группа объединяет задачи одной области — например «Учёба», «Здоровье» или «Проект».') +
      '<label class="onboarding-field-v140" for="onboardingGroupV140"><span>Название группы</span>' +
      '<input id="onboardingGroupV140" type="text" maxlength="48" placeholder="Например: Учёба" autocomplete="off" translate="no" value="' + esc(guide.group) + '"></label>' +
      '<div class="onboarding-example-v140" data-onboarding-example>' + groupExampleHtml() + '</div>';
  }
  function weightOptionsHtml(weight) {
    if (typeof weightOptions === 'function') return weightOptions(weight);
    var html = '';
    for (var w = 1; w <= 5; w++) html += '<option value="' + w + '"' + (w === weight ? ' selected' : '') + '>' + w + '</option>';
    return html;
  }
  function entryHtml(entry, index) {
    var number = index + 1;
    var swatches = COLOR_KEYS.map(function (key) {
      var active = key === entry.color;
      return '<button type="button" class="onboarding-swatch-v140' + (active ? ' active' : '') + '" data-onboarding-color="' + key +
        '" data-entry="' + index + '" style="--swatch:' + swatchColor(key) + '" aria-pressed="' + active + '" aria-label="' + esc(colorLabel(key)) + '" title="' + esc(colorLabel(key)) + '"></button>';
    }).join('');
    return '<div class="onboarding-entry-v140" data-entry="' + index + '" style="--task-color:' + swatchColor(entry.color) + '">' +
      '<span class="onboarding-entry-number-v140" aria-hidden="true">' + number + '</span>' +
      '<label class="onboarding-field-v140"><span>Название</span><input type="text" maxlength="80" data-onboarding-title="' + index +
      '" placeholder="Например: читать 20 минут" autocomplete="off" translate="no" value="' + esc(entry.title) + '"></label>' +
      '<label class="onboarding-field-v140 onboarding-weight-v140"><span>Приоритет</span><select data-onboarding-weight="' + index + '">' + weightOptionsHtml(entry.weight) + '</select></label>' +
      '<div class="onboarding-swatches-v140" role="group" aria-label="Цвет задачи">' + swatches + '</div>' +
      (guide.entries.length > 1 ? '<button type="button" class="onboarding-remove-v140" data-onboarding-remove="' + index + '" aria-label="Убрать задачу ' + number + '">×</button>' : '') +
      '</div>';
  }
  function tasksStepHtml() {
    return headHtml('ШАГ 2 · ЗАДАЧИ', 'Добавьте первые действия', 'Оставьте только то, что действительно хотите отмечать каждый день. Можно добавить несколько задач.') +
      '<div class="onboarding-entries-v140">' + guide.entries.map(entryHtml).join('') + '</div>' +
      '<button type="button" class="ghost onboarding-add-v140" data-onboarding-add>+ Добавить ещё задачу</button>';
  }
  function goalById(id) {
    var goals = state && Array.isArray(state.goals) ? state.goals : [];
    for (var i = 0; i < goals.length; i++) if (goals[i] && String(goals[i].id) === String(id)) return goals[i];
    return null;
  }
  function goalCardHtml() {
    var goal = guide.goalId ? goalById(guide.goalId) : null;
    var inner = goal
      ? '<span class="onboarding-goal-mark-v140">0%</span><small>ЦЕЛЬ СОЗДАНА</small><b translate="no">' + esc(goal.title) + '</b>' +
        (goal.deadline ? '<span>Дедлайн · ' + esc(formatDateShort(goal.deadline)) + '</span>' : '')
      : '<span class="onboarding-goal-mark-v140" aria-hidden="true">+</span><small>ШАГ 3 · ЦЕЛЬ</small><b>Создайте первую цель</b>' +
        '<span>Нажмите левой или правой кнопкой — откроется полный редактор</span>';
    return '<button type="button" class="onboarding-goal-card-v140" data-onboarding-goal>' + inner + '<em>Открыть редактор →</em></button>';
  }
  function goalStepHtml() {
    return headHtml('ШАГ 3 · ЦЕЛЬ', 'Задайте направление движения', 'Предпросмотр открывает тот же полный редактор, который используется в разделе «Цели».') +
      goalCardHtml() + '<p class="onboarding-hint-v140">После сохранения цель сразу появится в приложении</p>';
  }
  function closeHtml() {
    return '<button type="button" class="onboarding-close-v140" data-onboarding-close aria-label="' + esc(CLOSE_LABEL) + '" title="' + esc(CLOSE_LABEL) + '">×</button>';
  }
  function actionsHtml() {
    var last = guide.step === STEPS - 1;
    return '<div class="onboarding-actions-v140"><button type="button" class="ghost" data-onboarding-skip>Пропустить шаг</button>' +
      (guide.step >= 1 ? '<button type="button" class="ghost" data-onboarding-back>Назад</button>' : '') +
      '<button type="button" class="primary" data-onboarding-next>' + (last ? 'Открыть Quorvel' : 'Продолжить') + '</button></div>';
  }
  function stepHtml() {
    return [groupStepHtml, tasksStepHtml, goalStepHtml][guide.step]();
  }

  /* ---- drawing ---- */

  function drawStep() {
    var root = overlay();
    if (!root || !guide) return;
    var card = root.querySelector('.onboarding-card-v140');
    card.innerHTML = brandHtml() + '<div class="onboarding-main-v140">' + closeHtml() + progressHtml() +
      '<div class="onboarding-step-v140" data-step="' + guide.step + '">' + stepHtml() + '</div>' + actionsHtml() + '</div>';
    var first = card.querySelector('.onboarding-step-v140 input, .onboarding-step-v140 [data-onboarding-goal]');
    if (first) first.focus();
  }
  // Only the page behind the overlay is made inert; the goal dialog stays usable.
  function setPageInert(on) {
    var app = document.getElementById('app');
    if (!app) return;
    if (on) app.setAttribute('inert', ''); else app.removeAttribute('inert');
  }

  /* ---- collecting and committing ---- */

  function collect() {
    var root = overlay();
    if (!root) return;
    if (guide.step === 0) {
      var field = root.querySelector('#onboardingGroupV140');
      if (field) guide.group = field.value.trim();
    } else if (guide.step === 1) {
      guide.entries.forEach(function (entry, index) {
        var title = root.querySelector('[data-onboarding-title="' + index + '"]');
        var weight = root.querySelector('[data-onboarding-weight="' + index + '"]');
        if (title) entry.title = title.value.trim();
        if (weight) entry.weight = clampWeight(weight.value);
      });
    }
  }
  // A group the guide made and the user renamed or emptied on coming back is taken away again,
  // as long as no task uses it.
  function dropLeftoverGroup() {
    var made = guide.madeGroup;
    if (!made || made === guide.group) return;
    guide.madeGroup = '';
    var used = (Array.isArray(state.habits) ? state.habits : []).some(function (habit) { return habit && habit.category === made; });
    var order = state.settings && Array.isArray(state.settings.groupOrder) ? state.settings.groupOrder : null;
    if (used || !order || order.indexOf(made) < 0) return;
    state.settings.groupOrder = order.filter(function (name) { return name !== made; });
  }
  function commitGroup() {
    dropLeftoverGroup();
    if (!guide.group) {
      if (guide.groupCreated) { guide.groupCreated = false; persist('onboarding-group'); }
      return true;
    }
    if (isReservedGroup(guide.group)) {
      toast(reservedGroupText());
      var field = document.getElementById('onboardingGroupV140');
      if (field) field.focus();
      return false;
    }
    var existed = state.settings && Array.isArray(state.settings.groupOrder) && state.settings.groupOrder.indexOf(guide.group.trim()) >= 0;
    guide.group = typeof ensureGroup === 'function' ? ensureGroup(guide.group) : guide.group;
    if (!existed) guide.madeGroup = guide.group;
    guide.groupCreated = true;
    persist('onboarding-group');
    return true;
  }
  function taskCategory() {
    if (guide.group) return guide.group;
    var groups = typeof allGroupNames === 'function' ? allGroupNames() : [];
    return groups[0] || 'Другое';
  }
  function commitTasks() {
    if (!Array.isArray(state.habits)) state.habits = [];
    var taken = {};
    state.habits.forEach(function (habit) { if (habit) taken[String(habit.title || '').trim().toLowerCase()] = true; });
    var category = taskCategory();
    var added = 0;
    guide.entries.forEach(function (entry) {
      var key = entry.title.toLowerCase();
      if (!entry.title || taken[key]) return;
      taken[key] = true;
      state.habits.push({
        id: typeof uniqueId === 'function' ? uniqueId('habit') : 'habit_' + Date.now().toString(36) + '_' + added,
        title: entry.title, category: category, weight: entry.weight,
        color: typeof normalizeTaskColor === 'function' ? normalizeTaskColor(entry.color) : entry.color,
        startDate: typeof todayKey === 'function' ? todayKey() : new Date().toISOString().slice(0, 10),
        createdAt: new Date().toISOString(), active: true
      });
      added += 1;
    });
    if (added) {
      guide.tasksAdded += added;
      persist('onboarding-tasks');
    }
    return true;
  }

  /* ---- actions ---- */

  function next() {
    collect();
    var committed = guide.step === 0 ? commitGroup() : guide.step === 1 ? commitTasks() : true;
    if (!committed) return;
    if (guide.step === STEPS - 1) { finish(false); return; }
    guide.step += 1;
    drawStep();
  }
  function skip() {
    guide.skips += 1;
    if (guide.step === STEPS - 1) { finish(true); return; }
    guide.step += 1;
    drawStep();
  }
  function back() {
    collect();
    if (guide.step > 0) guide.step -= 1;
    drawStep();
  }
  function finish(skipped) {
    var summary = { group_created: !!guide.groupCreated, tasks_added: guide.tasksAdded, goal_created: !!guide.goalId, steps_skipped: guide.skips };
    state.settings.onboardingV140Done = true;
    state.settings.onboardingCompletedAtV140 = new Date().toISOString();
    persist('onboarding-complete');
    removeOverlay();
    guide = null;
    paused = null;
    toast(skipped ? 'Первый запуск завершён' : 'Quorvel готов к работе');
    track(skipped ? 'onboarding_skipped' : 'onboarding_completed', summary);
  }
  function addEntry() {
    collect();
    guide.entries.push({ title: '', color: COLOR_KEYS[guide.entries.length % COLOR_KEYS.length], weight: 2 });
    drawStep();
    var fields = overlay().querySelectorAll('[data-onboarding-title]');
    if (fields.length) fields[fields.length - 1].focus();
  }
  function removeEntry(index) {
    collect();
    if (guide.entries.length > 1) guide.entries.splice(index, 1);
    drawStep();
  }
  function chooseColor(index, key) {
    collect();
    if (guide.entries[index] && COLOR_KEYS.indexOf(key) >= 0) guide.entries[index].color = key;
    drawStep();
    var chosen = overlay().querySelector('[data-onboarding-color="' + key + '"][data-entry="' + index + '"]');
    if (chosen) chosen.focus();
  }

  // Hides the guide, opens the core's goal dialog, and comes back when it closes; the first goal
  // that was not there before becomes the guide's goal.
  function openGoalEditor() {
    var modal = document.getElementById('modal');
    var root = overlay();
    if (!modal || !root || typeof openGoalModal !== 'function') return;
    var before = {};
    (Array.isArray(state.goals) ? state.goals : []).forEach(function (goal) { if (goal) before[String(goal.id)] = true; });
    root.hidden = true;
    setPageInert(false);
    var goal = guide.goalId && goalById(guide.goalId) ? guide.goalId : undefined;
    openGoalModal(goal);
    var watcher = new MutationObserver(function () {
      if (modal.hasAttribute('open')) return;
      watcher.disconnect();
      if (!guide || overlay() !== root) return;
      var goals = Array.isArray(state.goals) ? state.goals : [];
      for (var i = 0; i < goals.length; i++) {
        if (goals[i] && !before[String(goals[i].id)]) { guide.goalId = String(goals[i].id); break; }
      }
      root.hidden = false;
      setPageInert(true);
      drawStep();
    });
    if (modal.hasAttribute('open')) watcher.observe(modal, { attributes: true, attributeFilter: ['open'] });
    else { root.hidden = false; setPageInert(true); }
  }

  function removeOverlay() {
    var root = overlay();
    if (layer && window.quorvelLayers) window.quorvelLayers.remove(layer);
    layer = null;
    if (root && root.parentNode) root.parentNode.removeChild(root);
    setPageInert(false);
  }
  // Escape and "×": the guide goes, keeping the step and what was typed for the next opening.
  function closeGuide() {
    if (!guide) return true;
    collect();
    paused = guide;
    guide = null;
    removeOverlay();
    return true;
  }
  var layer = null;

  function onClick(event) {
    var target = event.target && event.target.closest ? event.target : null;
    if (!target || !guide) return;
    var hit = function (selector) { return target.closest(selector); };
    var color = hit('[data-onboarding-color]');
    if (hit('[data-onboarding-close]')) closeGuide();
    else if (hit('[data-onboarding-next]')) next();
    else if (hit('[data-onboarding-skip]')) skip();
    else if (hit('[data-onboarding-back]')) back();
    else if (hit('[data-onboarding-add]')) addEntry();
    else if (hit('[data-onboarding-remove]')) removeEntry(Number(hit('[data-onboarding-remove]').getAttribute('data-onboarding-remove')));
    else if (color) chooseColor(Number(color.getAttribute('data-entry')), color.getAttribute('data-onboarding-color'));
    else if (hit('[data-onboarding-goal]')) openGoalEditor();
  }
  function onContextMenu(event) {
    if (!guide || !event.target.closest || !event.target.closest('[data-onboarding-goal]')) return;
    event.preventDefault();
    openGoalEditor();
  }
  // Enter in a field of the step goes on, as "Продолжить" does.
  function onKeyDown(event) {
    if (!guide || event.key !== 'Enter' || event.isComposing || event.shiftKey || event.ctrlKey || event.altKey || event.metaKey) return;
    var field = event.target;
    if (!field || field.tagName !== 'INPUT' || !field.closest('.onboarding-step-v140')) return;
    event.preventDefault();
    next();
  }
  function onInput(event) {
    if (!guide || !event.target || event.target.id !== 'onboardingGroupV140') return;
    guide.group = event.target.value;
    var example = overlay().querySelector('[data-onboarding-example]');
    if (example) example.innerHTML = groupExampleHtml();
  }

  /* ---- opening ---- */

  // A document that already holds the user's tasks or ticks is past its first run.
  function hasData() {
    var habits = Array.isArray(state.habits) ? state.habits : [];
    if (habits.some(function (habit) { return habit && typeof habit === 'object'; })) return true;
    var checks = state.checks && typeof state.checks === 'object' ? state.checks : {};
    return Object.keys(checks).some(function (day) {
      var ticks = checks[day];
      return ticks && typeof ticks === 'object' && Object.keys(ticks).some(function (id) { return ticks[id] === true; });
    });
  }
  // Bookkeeping only: the next save of the page carries it, no save of its own is asked for.
  function markDoneQuietly() {
    state.settings.onboardingV140Done = true;
    state.settings.onboardingCompletedAtV140 = new Date().toISOString();
  }

  function openOnboarding(force) {
    if (!stateReady() || overlay()) return false;
    if (!force && state.settings.onboardingV140Done) return false;
    if (!force && hasData()) { markDoneQuietly(); return false; }
    guide = paused || { step: 0, group: '', entries: [{ title: '', color: 'default', weight: 2 }], goalId: '', skips: 0, tasksAdded: 0, groupCreated: false, madeGroup: '' };
    var resumed = !!paused;
    paused = null;
    var root = document.createElement('div');
    root.className = 'onboarding-v140 onboarding-v104';
    root.setAttribute('role', 'dialog');
    root.setAttribute('aria-modal', 'true');
    root.setAttribute('aria-labelledby', 'onboardingV140Title');
    root.innerHTML = '<section class="onboarding-card-v140"></section>';
    root.addEventListener('click', onClick);
    root.addEventListener('contextmenu', onContextMenu);
    root.addEventListener('input', onInput);
    root.addEventListener('keydown', onKeyDown);
    document.body.appendChild(root);
    layer = { id: 'first-run-guide', element: root, close: closeGuide };
    if (window.quorvelLayers) window.quorvelLayers.push(layer);
    setPageInert(true);
    drawStep();
    if (!resumed) track('onboarding_started', { forced: !!force });
    return true;
  }

  // The About section's row that opens the guide again; the settings centre draws that section.
  function ensureRestartRow() {
    var about = document.querySelector('.settings-about-v129');
    if (!about || document.getElementById('restartOnboardingV140')) return;
    var row = document.createElement('button');
    row.type = 'button';
    row.id = 'restartOnboardingV140';
    row.className = 'setting-row-v129 setting-action-v129';
    row.innerHTML = '<span class="setting-icon-v129" aria-hidden="true">🚀</span>' +
      '<span class="setting-copy-v129"><b>Повторить первый запуск</b><small>Создать группу, задачи и цель за три шага.</small></span>' +
      '<span class="setting-action-label-v129">Открыть <b aria-hidden="true">→</b></span>';
    row.addEventListener('click', function () { openOnboarding(true); });
    about.appendChild(row);
  }

  function watchStart() {
    var started = Date.now();
    var timer = setInterval(function () {
      if (stateReady()) {
        clearInterval(timer);
        ensureRestartRow();
        openOnboarding(false);
      } else if (Date.now() - started >= START_POLL_LIMIT_MS) {
        clearInterval(timer);
      }
    }, START_POLL_MS);
  }

  try {
    if (window.quorvelI18n && typeof window.quorvelI18n.extend === 'function') {
      window.quorvelI18n.extend({ entries: { 'Закрыть': 'Close' } });
    }
    window.quorvelGrowthV140 = { openOnboarding: openOnboarding, track: track };
    if (typeof MutationObserver === 'function') {
      new MutationObserver(ensureRestartRow).observe(document.documentElement, { childList: true, subtree: true });
    }
    watchStart();
  } catch (error) {
    if (window.console && console.warn) console.warn('[quorvel] first-run guide', error);
  }
})();
