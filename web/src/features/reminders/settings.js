  /* ------------------------------------------------------------------ the test */

  var testing = false;
  async function runTest(button) {
    if (testing) return;
    testing = true;
    var label = button ? button.querySelector('[data-notify-test-label]') : null;
    var before = label ? label.textContent : '';
    if (button) button.disabled = true;
    if (label) label.textContent = 'Проверяю…';
    var t = TEXTS[language()];
    var outcome = await askHost(t.testTitle, t.testMessage);
    if (button) button.disabled = false;
    if (label) label.textContent = before;
    testing = false;
    showPreviewBox();
    toast(outcome === 'sent' ? 'Уведомление Windows отправлено' : 'Показан пример в приложении — Windows не ответила');
  }

  /* ------------------------------------------------------------------ settings block */

  function attr(value) { return escapeAttr(value); }
  function switchRow(field, icon, title, note, checked) {
    return '<label class="qv-notify-switch-v137"><span class="qv-notify-icon-v137" aria-hidden="true">' + icon + '</span>' +
      '<span class="qv-notify-copy-v137"><b>' + title + '</b><small>' + note + '</small></span>' +
      '<input type="checkbox" role="switch" data-notify-field="' + field + '"' + (checked ? ' checked' : '') + '></label>';
  }
  function windowTile(w, config) {
    var on = config[w.id + 'Enabled'];
    var labelId = 'qvNotifyLabel-' + w.id, atId = 'qvNotifyAt-' + w.id;
    return '<div class="qv-notify-tile-v137' + (on ? ' on' : '') + '">' +
      '<label class="qv-notify-tile-head-v137"><input type="checkbox" data-notify-field="' + w.id + 'Enabled"' + (on ? ' checked' : '') + '>' +
      '<span aria-hidden="true">' + w.icon + '</span><b id="' + labelId + '">' + w.label + '</b></label>' +
      '<span class="qv-notify-at-v137" id="' + atId + '">Напомнить в</span>' +
      '<input type="time" data-notify-field="' + w.id + '" value="' + attr(config[w.id]) + '" aria-labelledby="' + labelId + ' ' + atId + '"></div>';
  }
  function statusHtml(config) {
    var today = dayKeyOf(new Date());
    var count = config.sentDate === today ? config.sentCount : 0;
    var head, detail;
    if (config.enabled) {
      var on = WINDOWS.filter(function (w) { return config[w.id + 'Enabled']; });
      head = '<span class="qv-notify-status-icon-v137" aria-hidden="true">🔔</span><b>Уведомления включены</b>';
      detail = on.length
        ? on.map(function (w) { return '<span>' + w.label.toLowerCase() + ' в ' + escapeHtml(config[w.id]) + '</span>'; }).join(' · ')
        : '<span>окна не выбраны</span>';
    } else {
      head = '<span class="qv-notify-status-icon-v137" aria-hidden="true">🔕</span><b>Уведомления выключены</b>';
      detail = '<span>Включите их ниже, когда будете готовы</span>';
    }
    return '<div class="qv-notify-status-v137' + (config.enabled ? ' on' : '') + '" data-notify-status>' +
      '<div class="qv-notify-status-main-v137">' + head + '<small>' + detail + '</small></div>' +
      '<span class="qv-notify-count-v137">' + count + '/' + config.maxPerDay + ' сегодня</span></div>';
  }

  function settingsHtml() {
    var config = getConfig();
    return '<div class="qv-notify-settings-v137" data-notifications-v137>' +
      '<header class="qv-notify-header-v137"><span class="qv-notify-header-icon-v137" aria-hidden="true">🔔</span><div>' +
      '<span class="qv-notify-kicker-v137">Спокойный фокус</span><h2>Уведомления</h2>' +
      '<p>Только выбранные окна, тихие часы и понятная проверка.</p></div></header>' +
      statusHtml(config) +
      '<section class="qv-notify-panel-v137" aria-labelledby="qvNotifyMainHeadV137"><h3 id="qvNotifyMainHeadV137"><span aria-hidden="true">⚡</span> Главная задача</h3>' +
      switchRow('enabled', '🔔', 'Включить уведомления', 'Quorvel напомнит только о главной незакрытой задаче.', config.enabled) +
      '<div class="qv-notify-tiles-v137">' + WINDOWS.map(function (w) { return windowTile(w, config); }).join('') + '</div>' +
      switchRow('showTaskText', '👁️', 'Показывать название задачи', 'Выключите, если содержимое уведомлений должно быть приватным.', config.showTaskText) +
      '</section>' +
      '<section class="qv-notify-panel-v137" aria-labelledby="qvNotifyQuietHeadV137"><h3 id="qvNotifyQuietHeadV137"><span aria-hidden="true">🌙</span> Тишина и лимиты</h3>' +
      '<div class="qv-notify-fields-v137">' +
      '<label>Не беспокоить с<input type="time" data-notify-field="quietStart" value="' + attr(config.quietStart) + '"></label>' +
      '<label>До<input type="time" data-notify-field="quietEnd" value="' + attr(config.quietEnd) + '"></label>' +
      '<label>Максимум в день<input type="number" min="1" max="3" step="1" data-notify-field="maxPerDay" value="' + config.maxPerDay + '"></label>' +
      '</div>' +
      '<button type="button" class="qv-notify-action-v137" data-notify-test><span class="qv-notify-icon-v137" aria-hidden="true">🧪</span>' +
      '<span class="qv-notify-copy-v137"><b>Проверить уведомление</b><small>Показать новый вид и проверить уведомление Windows.</small></span>' +
      '<span class="qv-notify-go-v137"><span data-notify-test-label>Показать</span> <span aria-hidden="true">→</span></span></button>' +
      '</section></div>';
  }

  function settingsRoot() { return document.querySelector('[data-notifications-v137]'); }

  function bindSettings() {
    var root = settingsRoot();
    if (!root || root.__qvBound) return;
    root.__qvBound = true;
    root.addEventListener('change', onSettingChange);
    root.addEventListener('click', function (event) {
      var button = event.target && event.target.closest ? event.target.closest('[data-notify-test]') : null;
      if (button) runTest(button);
    });
  }

  // Writes the control's value, normalized, and shows the normalized value back in the field.
  function onSettingChange(event) {
    var input = event.target;
    var field = input && input.getAttribute ? input.getAttribute('data-notify-field') : null;
    if (!field || !hasField(field) || typeof state === 'undefined' || !state) return;
    var config = getConfig();
    config[field] = input.type === 'checkbox' ? input.checked : input.value;
    var normalized = normalize(config);
    if (input.type !== 'checkbox') input.value = String(normalized[field]);
    writeConfig(normalized);
    save();
    refreshStatus();
    var tile = input.closest('.qv-notify-tile-v137');
    if (tile && input.type === 'checkbox') tile.classList.toggle('on', input.checked);
  }
  function hasField(field) {
    return BOOLEAN_FIELDS.indexOf(field) >= 0 || TIME_FIELDS.indexOf(field) >= 0 || field === 'maxPerDay';
  }
  // Only the status strip is redrawn, so the control the user just used keeps the focus.
  function refreshStatus() {
    var strip = document.querySelector('[data-notifications-v137] [data-notify-status]');
    if (strip) strip.outerHTML = statusHtml(getConfig());
  }
  function redrawSettings() {
    var root = settingsRoot();
    if (!root) return;
    var holder = document.createElement('div');
    holder.innerHTML = settingsHtml();
    root.replaceWith(holder.firstChild);
    bindSettings();
  }

