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
  // Bookkeeping, not data (no history entry, see setup.js), but saved at once: it is set when the
  // document opens, and a startup baseline taken after it would otherwise keep it from the host
  // until the user's next change.
  function markDoneQuietly() {
    state.settings.onboardingV140Done = true;
    state.settings.onboardingCompletedAtV140 = new Date().toISOString();
    saveCriticalV499('onboarding-complete');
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
  // "Повторить первый запуск" in the settings centre's "О программе".
  registerSettingsRow('about', {
    html: function () {
      return '<button type="button" id="restartOnboardingV140" class="setting-row-v129 setting-action-v129">' +
        '<span class="setting-icon-v129" aria-hidden="true">🚀</span>' +
        '<span class="setting-copy-v129"><b>Повторить первый запуск</b><small>Создать группу, задачи и цель за три шага.</small></span>' +
        '<span class="setting-action-label-v129">Открыть <b aria-hidden="true">→</b></span></button>';
    },
    bind: function (root) {
      var row = root.querySelector('#restartOnboardingV140');
      if (row) row.addEventListener('click', function () { openOnboarding(true); });
    }
  });

  // Once the document is open, however long the start takes (a locked start never opens it).
  function watchStart() {
    onReady(function () {
      if (!stateReady()) return;
      openOnboarding(false);
    });
  }

  try {
    if (window.quorvelI18n && typeof window.quorvelI18n.extend === 'function') {
      window.quorvelI18n.extend({ entries: { 'Закрыть': 'Close' } });
    }
    window.quorvelGrowthV140 = { openOnboarding: openOnboarding, track: track };
    watchStart();
  } catch (error) {
    if (window.console && console.warn) console.warn('[quorvel] first-run guide', error);
  }
})();
