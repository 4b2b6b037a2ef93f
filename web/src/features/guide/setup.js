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
   gets the done flag instead. It opens through the core's onReady hook, adds its About row
   through registerSettingsRow, and wraps no core function. Installed once; a failure leaves the page working without the guide. */
(function () {
  'use strict';
  if (window.__qvGrowthV140) return;
  window.__qvGrowthV140 = true;

  var COLOR_KEYS = ['default', 'forest', 'foam', 'sun', 'terra', 'twilight', 'lagoon'];
  var FALLBACK_SWATCH = '#78977d';
  var STEPS = 3;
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
  function colorLabel(key) { return taskColorLabel(key); }
  function isReservedGroup(name) {
    return isExtraGroupName(name);
  }
  function reservedGroupText() { return typeof EXTRA_GROUP_TAKEN === 'string' ? EXTRA_GROUP_TAKEN : RESERVED_GROUP_TEXT; }
  function toast(message) { showToast(message); }
  function stateReady() { return typeof state !== 'undefined' && !!state && typeof state === 'object' && !!state.settings && typeof state.settings === 'object'; }
  function overlay() { return document.querySelector('.onboarding-v140'); }
  function clampWeight(value) {
    var weight = parseInt(value, 10);
    return isNaN(weight) ? 2 : Math.min(5, Math.max(1, weight));
  }

  /* ---- product events ---- */

  // Fire and forget: the log is the host's business, and a failure is never the user's.
  function track(name, properties) {
    var event = String(name || '').trim().toLowerCase();
    if (EVENT_NAMES.indexOf(event) < 0) return Promise.resolve(false);
    var body = { name: event };
    if (properties && typeof properties === 'object') body.properties = properties;
    return hostRequest('/api/events', { body: body, timeoutMs: 5000 })
      .then(function (answer) { return answer.ok; }, function () { return false; }); // no host: nothing logged
  }

  /* ---- saving ---- */

  function persist(reason) {
    try {
      normalizeState();
      render();
      var save = saveCriticalV499;
      if (save) return Promise.resolve(save(reason)).catch(function () { return false; });
    } catch (error) { /* the guide never breaks the page */ }
    return Promise.resolve(false);
  }
  // The done flag and its time are bookkeeping, not the user's data: a commit that only sets them
  // records no history entry and keeps the undo stack, and an undo never brings the guide back.
  var keepCurrent = function (current) { return current; };
  var noData = function () { return undefined; };
  registerViewOnlyPart(['settings', 'onboardingV140Done'], noData, keepCurrent);
  registerViewOnlyPart(['settings', 'onboardingCompletedAtV140'], noData, keepCurrent);

