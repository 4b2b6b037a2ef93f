/* ===================================================================================== */
/* 11. Shell: render, navigation, dialog, toasts, side summary                           */
/* ===================================================================================== */

function reportQuietly(error) {
  if (window.console && console.warn) console.warn('[quorvel]', error);
}

function setVersionLabel() {
  $$('.brand-subtitle').forEach(function (el) { if (el.textContent !== APP_DISPLAY_VERSION) el.textContent = APP_DISPLAY_VERSION; });
  var english = false;
  try { english = !!(window.quorvelI18n && window.quorvelI18n.getLanguage && window.quorvelI18n.getLanguage() === 'en'); } catch (error) { english = false; }
  // The localisation module owns the English title; the form stays "Quorvel — <version>".
  if (!english && document.title !== APP_WINDOW_TITLE) document.title = APP_WINDOW_TITLE;
}

function renderNav() {
  var nav = document.getElementById('nav');
  if (!nav) return;
  nav.hidden = false;
  nav.style.display = 'grid';
  nav.innerHTML = navItems.map(function (item) {
    return '<button type="button" data-view="' + escapeAttr(item.id) + '" aria-label="' + escapeAttr(item.label) + '">' +
      '<span>' + escapeHtml(item.icon) + '</span><b>' + escapeHtml(item.label) + '</b></button>';
  }).join('');
  markNav();
}
function markNav() {
  $$('#nav [data-view]').forEach(function (button) {
    button.type = 'button';
    button.classList.toggle('active', button.dataset.view === view);
    if (button.dataset.view === view) button.setAttribute('aria-current', 'page'); else button.removeAttribute('aria-current');
  });
  var settings = document.getElementById('btnTasksSettings');
  if (settings) settings.classList.toggle('active', view === 'tasks');
}
function ensureTabsReadyV499Stable() {
  var nav = document.getElementById('nav');
  if (!nav) return;
  if (!nav.querySelector('[data-view]')) renderNav();
  nav.hidden = false;
  if (nav.style.display === 'none') nav.style.display = 'grid';
  markNav();
}

function showToast(message) {
  var toast = document.getElementById('toast');
  if (!toast) return;
  var text = asText(message);
  toast.textContent = text;
  toast.classList.add('show');
  if (showToast.timer) clearTimeout(showToast.timer);
  var lasting = /ошиб|не удалось|выбери|введите|укажи|дедлайн|безопасном режиме|не подходит/i.test(text);
  showToast.timer = setTimeout(function () {
    showToast.timer = null;
    toast.classList.remove('show');
  }, lasting ? 2800 : 1050);
}
showToast.timer = null;

