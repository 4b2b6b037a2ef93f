function guidedEmptyV154(options) {
  var o = options || {};
  var action = o.action === undefined ? 'tasks' : asText(o.action);
  return '<div class="guided-empty-v154" data-empty-kind="' + escapeAttr(action) + '">' +
    '<div class="guided-empty-icon-v154" aria-hidden="true">' + escapeHtml(o.icon === undefined ? '✨' : o.icon) + '</div>' +
    '<div class="guided-empty-copy-v154"><h3>' + escapeHtml(o.title) + '</h3><p>' + escapeHtml(o.text) + '</p></div>' +
    '<div class="guided-empty-actions-v154"><button type="button" class="primary" data-empty-action="' + escapeAttr(action) + '">' +
    escapeHtml(o.primary === undefined ? 'Добавить' : o.primary) + '</button>' +
    (o.secondary ? '<span>' + escapeHtml(o.secondary) + '</span>' : '') + '</div></div>';
}
function onEmptyStateAction(event) {
  var target = event.target && event.target.closest ? event.target.closest('[data-empty-action]') : null;
  if (!target) return;
  var action = target.dataset.emptyAction;
  if (action === 'tasks') {
    if (typeof window.openQuickTaskV155 === 'function') window.openQuickTaskV155();
    else openTasksSettings();
  } else if (action === 'goal') {
    if (typeof window.openGoalModal === 'function') window.openGoalModal();
    else { view = 'goals'; render(); }
  } else if (action === 'income') {
    if (typeof window.openMoneyModalV127 === 'function') window.openMoneyModalV127(null, 'Доход');
    else { view = 'work'; render(); }
  }
}

// The Today eyebrow is written in the interface locale of the moment, so it follows a language change.
function eyebrowText() {
  if (view !== 'today') return VIEW_META[view].eyebrow;
  var d = new Date();
  try { return cap(d.toLocaleDateString(currentLocale(), { weekday: 'long', day: 'numeric', month: 'long' })); } catch (error) { return 'Сегодня'; }
}

function renderSideSummary() {
  var box = document.getElementById('sideSummary');
  if (!box || !state) return;
  var today = todayKey();
  var day = dayProgress(today);
  var week = avgLastDays(7);
  var first = day.excluded
    ? '<div class="mini-kpi day-disabled-kpi"><b>⏸</b><span>День выкл.</span></div>'
    : '<div class="mini-kpi ' + day.level.cls + '"><b>' + day.percent + '%</b><span>' + escapeHtml(day.level.short) + '</span></div>';
  box.innerHTML = '<div class="side-kpi">' + first +
    '<div class="mini-kpi ' + percentTone(week) + '"><b>' + week + '%</b><span>7 дней</span></div>' +
    '<div class="mini-kpi"><b>' + streakStrong() + '</b><span>Серия</span></div>' +
    '<div class="mini-kpi"><b>' + Math.max(0, day.total - day.done) + '</b><span>Осталось</span></div>' +
    '</div>';
}

