/* ===================================================================================== */
/* 12. Views owned by later features (placeholders until those features arrive)          */
/* ===================================================================================== */

function placeholderCard(icon, title, text) {
  return '<section class="card view-placeholder-v499">' +
    '<div class="view-placeholder-icon-v499" aria-hidden="true">' + escapeHtml(icon) + '</div>' +
    '<div><h2>' + escapeHtml(title) + '</h2><p class="muted">' + escapeHtml(text) + '</p></div></section>';
}
function renderAnalytics() {
  $('#view').innerHTML = '<div class="view-fade">' + placeholderCard('📊', 'Аналитика', 'Графики и итоги по периодам появятся здесь.') + '</div>';
}

