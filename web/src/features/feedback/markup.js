  /* ---- markup ---- */

  function limitBoxHtml() {
    var count = status.remaining;
    var title, text;
    if (count === null) {
      title = 'Не удалось проверить лимит';
      text = 'Проверьте подключение и откройте форму повторно.';
    } else if (count === 0) {
      title = 'Лимит исчерпан';
      text = 'Следующая отправка через ' + retryText(status.retryAfterSeconds) + '.';
    } else {
      title = 'Осталось отправок: ' + count + ' из ' + LIMIT;
      text = 'Лимит обновляется отдельно для каждой отправки через 24 часа.';
    }
    return '<div class="feedback-limit-v1432' + (count === 0 ? ' blocked' : '') + '" data-feedback-limit>' +
      '<b>' + esc(title) + '</b><span>' + esc(text) + '</span></div>';
  }
  function selectHtml(key, label, options, chosen) {
    var id = 'feedbackV1432-' + key;
    return '<label class="feedback-field-v1432" for="' + id + '"><span>' + esc(label) + '</span>' +
      '<select id="' + id + '" data-feedback-' + key + '>' + options.map(function (o) {
        return '<option value="' + esc(o[0]) + '"' + (o[0] === chosen ? ' selected' : '') + '>' + esc(o[1]) + '</option>';
      }).join('') + '</select></label>';
  }
  function textFieldHtml(field) {
    var id = 'feedbackV1432-' + field.key;
    var attrs = ' id="' + id + '" data-feedback-' + field.key + (field.max ? ' data-max="' + field.max + '"' : '') +
      (field.placeholder ? ' placeholder="' + esc(field.placeholder) + '"' : '') +
      (field.autocomplete ? ' autocomplete="' + field.autocomplete + '"' : '');
    var value = draft[field.key] || '';
    var note = field.max ? ' aria-describedby="' + id + '-count ' + id + '-note"' : '';
    var control = field.area
      ? '<textarea' + attrs + note + ' rows="' + (field.wide ? 4 : 3) + '" translate="no">' + esc(value) + '</textarea>'
      : '<input type="' + (field.type || 'text') + '"' + attrs + note + ' value="' + esc(value) + '" translate="no">';
    var extras = field.max
      ? '<small class="feedback-count-v1432" id="' + id + '-count" data-feedback-count="' + field.key + '" hidden></small>' +
        '<small class="feedback-note-v1432" id="' + id + '-note" data-feedback-note="' + field.key + '" hidden></small>'
      : '';
    return '<label class="feedback-field-v1432' + (field.wide ? ' wide' : '') + '" for="' + id + '"><span>' + esc(field.label) + '</span>' + control + extras + '</label>';
  }
  function fieldOf(key) { for (var i = 0; i < TEXT_FIELDS.length; i++) if (TEXT_FIELDS[i].key === key) return TEXT_FIELDS[i]; return null; }
  // The counter appears near the limit and stays while the text is over it.
  function updateCounter(form, key) {
    var field = fieldOf(key);
    var counter = form.querySelector('[data-feedback-count="' + key + '"]');
    if (!field || !field.max || !counter) return;
    var length = codePoints(String(draft[key] || '').trim());
    var over = length > field.max;
    counter.hidden = length < Math.ceil(field.max * COUNTER_FROM);
    counter.textContent = length + ' / ' + field.max;
    counter.classList.toggle('over', over);
    if (!over) markField(form, key, '');
  }
  // A field's own message under it, and `aria-invalid` while it holds one.
  function markField(form, key, message) {
    var control = form.querySelector('[data-feedback-' + key + ']');
    var note = form.querySelector('[data-feedback-note="' + key + '"]');
    if (control) { if (message) control.setAttribute('aria-invalid', 'true'); else control.removeAttribute('aria-invalid'); }
    if (note) { note.textContent = message; note.hidden = !message; }
  }
  function clearMarks(form) {
    TEXT_FIELDS.forEach(function (field) { if (field.max) markField(form, field.key, ''); });
  }
  function headerHtml() {
    return '<header class="feedback-head-v1432"><div><small>💬 Связь с разработчиком</small>' +
      '<h2 id="feedbackV1432Title">Подробный отзыв</h2>' +
      '<p>Чем точнее данные, тем быстрее можно воспроизвести и исправить проблему.</p></div>' +
      '<button type="button" class="feedback-close-v1432" data-feedback-close aria-label="Закрыть">×</button></header>';
  }
  function formHtml() {
    var blocked = status.remaining === 0;
    return '<form class="feedback-form-v1432" novalidate>' + headerHtml() + limitBoxHtml() +
      '<div class="feedback-grid-v1432">' +
      selectHtml('category', 'Тип обращения *', CATEGORIES, draft.category) +
      selectHtml('frequency', 'Как часто? *', FREQUENCIES.map(function (f) { return [f, f]; }), draft.frequency) +
      TEXT_FIELDS.map(textFieldHtml).join('') + '</div>' +
      '<p class="feedback-error-v1432" data-feedback-error role="alert"></p>' +
      '<div class="feedback-actions-v1432"><button type="button" class="ghost" data-feedback-close>Отмена</button>' +
      '<button type="submit" class="primary" data-feedback-submit' + (blocked || sending ? ' disabled' : '') + '>' + (sending ? SENDING : 'Отправить отзыв') + '</button></div></form>';
  }
  function deliveryHtml(answer) {
    if (answer.delivered === true) return '<p>Отзыв доставлен разработчику.</p>';
    // An older host does not say; then a later start is the Part's promise and may hold.
    if (answer.retryAtNextStart !== false) return '<p>Отзыв сохранён на компьютере и будет отправлен автоматически при следующем запуске.</p>';
    var where = typeof answer.localCopy === 'string' && answer.localCopy
      ? '<p class="feedback-path-v1432">Файл: <code translate="no">' + esc(answer.localCopy) + '</code></p>'
      : '<p class="feedback-path-v1432">Файл лежит в папке данных Quorvel, в разделе Feedback.</p>';
    return '<p>Отзыв сохранён только на этом компьютере: адрес службы отзывов не настроен, поэтому сам он не отправится.</p>' + where;
  }
  function confirmationHtml(answer) {
    return '<div class="feedback-done-v1432" data-feedback-done><div class="feedback-done-mark-v1432" aria-hidden="true">✓</div>' +
      '<h2 id="feedbackV1432Title">Отзыв принят</h2>' +
      '<p>Номер обращения: <b translate="no">' + esc(answer.ticket) + '</b></p>' + deliveryHtml(answer) +
      '<p><small>Осталось отправок за текущие 24 часа: ' + esc(status.remaining === null ? 0 : status.remaining) + '</small></p>' +
      '<div class="feedback-actions-v1432"><button type="button" class="primary" data-feedback-close>Готово</button></div></div>';
  }
  function placeholderHtml() {
    return '<div class="feedback-form-v1432 feedback-loading-v1432" aria-busy="true">' +
      '<h2 id="feedbackV1432Title">Проверяем доступные отправки</h2><p>…</p></div>';
  }

