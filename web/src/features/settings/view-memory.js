  /* ---------------------------------------------------------------- remembering the view */

  function rememberView(event) {
    if (!current().restoreView) return;
    var target = event.target && event.target.closest ? event.target.closest('[data-view]') : null;
    var id = target && target.getAttribute('data-view');
    if (!id || id === 'tasks') return;
    try { window.localStorage.setItem(LAST_VIEW_KEY, id); } catch (error) { /* not remembered */ }
  }
  // Once the document is open (a locked start never is).
  function restoreLastView() {
    if (!current().restoreView || !state) return;
    var stored = storedText(LAST_VIEW_KEY);
    if (stored === null) stored = storedText(OLD_LAST_VIEW_KEY);
    if (RESTORABLE_VIEWS.indexOf(stored) < 0 || stored === view) return;
    view = stored;
    markNav();
    render();
  }

