function render() {
  try {
    if (state) deleteRemovedMembers(state);
    if (VIEW_IDS.indexOf(view) < 0) view = 'today';
    markNav();
    var app = document.getElementById('app');
    if (app) {
      app.classList.remove('loading');
      app.dataset.qvView = view;
    }
    var meta = VIEW_META[view];
    var title = document.getElementById('pageTitle');
    if (title) title.textContent = meta.title;
    var eyebrow = document.getElementById('eyebrow');
    if (eyebrow) eyebrow.textContent = eyebrowText();
    setVersionLabel();
    renderSideSummary();
    // Only a newly opened view fades in; redraws of the same view (after every change and the
    // layout repairs) would otherwise flash.
    var box = document.getElementById('view');
    if (box) box.classList.toggle('view-enter', shellV499.lastRenderedView !== view);
    shellV499.lastRenderedView = view;
    var renderer = viewRenderer(view);
    if (typeof renderer !== 'function') throw new Error('Раздел недоступен');
    renderer();
    markNav();
    hardenDynamicLayout();
    $$('[data-view="daylist"]').forEach(function (el) { el.remove(); });
  } catch (error) {
    renderErrorCard('Раздел не открылся', error, true);
  }
  runAfterRender(view);
}
function renderErrorCard(heading, error, withButtons) {
  try {
    var app = document.getElementById('app');
    if (app) app.classList.remove('loading');
    var box = document.getElementById('view');
    if (box) {
      box.innerHTML = '<section class="card error-card-v499"><h2>' + escapeHtml(heading) + '</h2>' +
        '<p class="muted">' + escapeHtml(error && error.message ? error.message : asText(error)) + '</p>' +
        (withButtons ? '<div class="error-card-actions-v499"><button type="button" class="primary" data-view="today">Открыть Сегодня</button>' +
          '<button type="button" class="ghost" data-view="tasks">Открыть настройки</button></div>' : '') +
        '</section>';
    }
    markNav();
  } catch (inner) { reportQuietly(inner); }
}

