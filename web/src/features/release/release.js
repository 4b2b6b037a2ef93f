/* release-v103.js — the goal-dialog router.

   What it adds: every click on (or inside) an element with `data-goal-create` opens the goal
   dialog of the core (`openGoalModal`) for a new goal, wherever the button stands: the Goals
   view, its empty card, or any module's card.

   How it works: one click listener in the capture phase, installed on the window so that it
   runs before every document-level handler. It stops the click (no other handler, no default
   action) and strips the quick-dialog classes from `#modal` first, so the goal dialog never
   inherits the look of a quick dialog opened before. Installed once; a failure leaves the
   page working (the Goals view binds its own buttons as a fallback). */
(function () {
  'use strict';
  if (window.__qvGoalCreateRouterV103) return;
  window.__qvGoalCreateRouterV103 = true;

  var QUICK_DIALOG_CLASSES = ['quick-capture-modal-v156', 'quick-task-modal-v155', 'quick-task-modal-v157'];

  // The element with data-goal-create that the click landed on or in, if any.
  function goalCreateTarget(event) {
    var node = event.target;
    if (node && node.nodeType !== 1) node = node.parentElement;
    return node && typeof node.closest === 'function' ? node.closest('[data-goal-create]') : null;
  }

  function onGoalCreateClick(event) {
    var trigger = goalCreateTarget(event);
    if (!trigger) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    try {
      var modal = document.getElementById('modal');
      if (modal) QUICK_DIALOG_CLASSES.forEach(function (name) { modal.classList.remove(name); });
      if (typeof window.openGoalModal === 'function') window.openGoalModal();
    } catch (error) {
      if (window.console && console.warn) console.warn('[quorvel] goal dialog', error);
    }
  }

  try {
    window.addEventListener('click', onGoalCreateClick, true);
  } catch (error) {
    window.__qvGoalCreateRouterV103 = false;
  }
})();
