  /* ---------------------------------------------------------------- collapsing */

  function setToggle(button, collapsed) {
    button.setAttribute('aria-expanded', String(!collapsed));
    button.setAttribute('aria-label', collapsed ? 'Развернуть карточку' : 'Свернуть карточку');
    button.title = collapsed ? 'Развернуть' : 'Свернуть';
    button.querySelector('.analytics-toggle-text-v140').textContent = collapsed ? 'Развернуть' : 'Свернуть';
  }
  // Every card gets its key by position and a toggle at the end of its title row.
  function decorateCards(root) {
    $$('.analytics-card-v140', root).forEach(function (card, i) {
      var key = CARD_KEYS[i];
      if (!key) return;
      card.dataset.analyticsCard = key;
      var collapsed = ui.collapsed[key] === true;
      card.classList.toggle('is-collapsed', collapsed);
      var button = document.createElement('button');
      button.type = 'button';
      button.className = 'ghost analytics-toggle-v140';
      button.dataset.analyticsToggle = key;
      button.setAttribute('aria-controls', 'analyticsBody-' + key);
      button.innerHTML = '<span class="analytics-toggle-arrow-v140" aria-hidden="true"></span><span class="analytics-toggle-text-v140"></span>';
      setToggle(button, collapsed);
      $('.analytics-card-head-v140', card).appendChild(button);
    });
  }
  function toggleCard(button) {
    var key = button.dataset.analyticsToggle;
    var card = button.closest('.analytics-card-v140');
    if (CARD_KEYS.indexOf(key) < 0 || !card) return;
    var collapsed = !ui.collapsed[key];
    if (collapsed) ui.collapsed[key] = true; else delete ui.collapsed[key];
    writeStored(COLLAPSED_KEY, JSON.stringify(ui.collapsed));
    card.classList.toggle('is-collapsed', collapsed);
    setToggle(button, collapsed);
  }

  /* ---------------------------------------------------------------- rendering and handlers */

  // Re-renders through the shell and puts keyboard focus back on the control that had it.
  function rerender(focusSelector) {
    render();
    var target = focusSelector ? $(focusSelector) : null;
    if (target && !target.disabled) target.focus({ preventScroll: true });
    return target;
  }
  function choosePeriod(days) {
    if (!PERIODS.some(function (p) { return p.days === days; })) return;
    ui.period = days;
    ui.page = 1;
    writeStored(PERIOD_KEY, String(days));
    rerender('[data-analytics-period="' + days + '"]');
  }
  // A page of the task table changes nothing the model was built from, so only that card's body is
  // drawn again, from the model of the last render.
  function redrawTaskPage(stay) {
    var body = $('#analyticsBody-tasks');
    if (!shownModel || !body || !body.isConnected) return rerender(stay);
    body.innerHTML = tasksHtml(shownModel);
    var target = $(stay);
    if (target && !target.disabled) target.focus({ preventScroll: true });
    return target;
  }
  function movePage(step) {
    ui.page += step;
    var stay = '[data-analytics-page="' + step + '"]';
    if (!redrawTaskPage(stay) || $(stay).disabled) {
      var other = $('[data-analytics-page="' + (-step) + '"]');
      if (other && !other.disabled) other.focus({ preventScroll: true });
    }
    var card = $('.analytics-card-v140[data-analytics-card="tasks"]');
    if (card && typeof card.scrollIntoView === 'function') card.scrollIntoView({ behavior: 'smooth', block: 'center' });
  }
  function onDashboardClick(event) {
    var target = event.target && event.target.closest ? event.target.closest('button') : null;
    if (!target || target.disabled) return;
    if (target.dataset.analyticsPeriod !== undefined) choosePeriod(Number(target.dataset.analyticsPeriod));
    else if (target.dataset.analyticsPage !== undefined) movePage(Number(target.dataset.analyticsPage) < 0 ? -1 : 1);
    else if (target.dataset.analyticsToggle !== undefined) toggleCard(target);
  }

  var shownModel = null;
  function renderFullAnalytics() {
    var box = $('#view');
    if (!box || !state) return;
    shownModel = buildModel(ui.period);
    box.innerHTML = dashboardHtml(shownModel);
    var root = $('.analytics-dashboard-v140', box);
    decorateCards(root);
    root.addEventListener('click', onDashboardClick);
  }

  registerView('analytics', renderFullAnalytics);
  window.renderFullAnalyticsV140 = renderFullAnalytics;
  window.analyticsModelV140 = function (period) { return buildModel(period === undefined ? ui.period : period); };
  if (state && view === 'analytics') render();
})();
