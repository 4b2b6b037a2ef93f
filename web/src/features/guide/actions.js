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

