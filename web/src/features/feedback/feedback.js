/* feedback-v1432.js — the feedback dialog: a detailed problem report or suggestion sent to the host.

   What it adds: `window.quorvelFeedbackV1432` with `open()`, `refreshStatus()` → status and
   `remaining()` → the cached count of reports left in the host's 24-hour window (null while
   unknown). Every element carrying `data-feedback-remaining` shows that count ("2/3") or
   "Проверить"; the settings centre's "Отзывы" row is one of them and opens the dialog.

   How it works: one `dialog` (#feedbackDialogV1432) is made on first use and reused. The form is
   drawn at each opening from a draft that lives as long as the page, so a click on the backdrop
   or Escape loses nothing typed; a successful send clears it. Nothing typed or pasted is cut: near
   a field's limit a counter shows the length, and a text over it is refused at sending with the
   field's message, the focus on the field. Lengths are counted in code points, as the host counts
   them. The host (`/api/feedback`) applies the binding rules; its messages are shown as they
   come. A send outlives the dialog: closed while sending, the dialog shows the outcome when it is
   opened again. The optional reporting hook is `quorvelGrowthV140.track`.

   Wraps `render`, so labels drawn by any view show the cached count. Installed once. */
(function () {
  'use strict';
  if (window.__qvFeedbackV1432) return;
  window.__qvFeedbackV1432 = true;

  var LIMIT = 3;
  var CATEGORIES = [
    ['Ошибка', '🐞 Ошибка'], ['Предложение', '💡 Предложение'], ['Непонятный интерфейс', '🧭 Непонятный интерфейс'],
    ['Производительность', '⚡ Производительность'], ['Другое', '💬 Другое']
  ];
  var FREQUENCIES = ['Всегда', 'Часто', 'Иногда', 'Один раз', 'Не применимо'];
  // Text fields: draft key, attribute, label, control, code-point limit, placeholder, extras.
  var TEXT_FIELDS = [
    { key: 'subject', label: 'Короткий заголовок *', wide: true, max: 120, placeholder: 'Например: месяц открывается не на текущей дате' },
    { key: 'steps', label: 'Что вы делали перед проблемой? *', wide: true, area: true, max: 2500, placeholder: '1. Открыл вкладку…\n2. Нажал…\n3. После этого…' },
    { key: 'expected', label: 'Что ожидали увидеть? *', area: true, max: 1200, placeholder: 'Опишите правильное поведение' },
    { key: 'actual', label: 'Что произошло фактически? *', area: true, max: 2000, placeholder: 'Опишите результат, ошибку или зависание' },
    { key: 'occurred', label: 'Когда это произошло?', type: 'datetime-local' },
    { key: 'name', label: 'Ваше имя *', max: 80, autocomplete: 'name', placeholder: 'Как к вам обращаться' },
    { key: 'contact', label: 'Email или Telegram *', wide: true, max: 200, autocomplete: 'email', placeholder: 'Чтобы уточнить детали и сообщить о решении' }
  ];
  // Checked before sending, in this order: the first failure is shown and nothing is sent.
  var MINIMUMS = [
    ['subject', 5, 'Добавьте понятный заголовок — минимум 5 символов.'],
    ['steps', 15, 'Опишите последовательность действий — минимум 15 символов.'],
    ['expected', 5, 'Опишите ожидаемый результат.'],
    ['actual', 5, 'Опишите фактический результат.'],
    ['name', 2, 'Укажите имя.'],
    ['contact', 5, 'Укажите email или Telegram.']
  ];
  // Above the limit, at sending: the host's own message for the field.
  var MAXIMUM_TEXTS = {
    subject: 'Кратко опишите проблему: от 5 до 120 символов.',
    steps: 'Опишите шаги воспроизведения: от 15 до 2500 символов.',
    expected: 'Опишите ожидаемый результат: от 5 до 1200 символов.',
    actual: 'Опишите фактический результат: от 5 до 2000 символов.',
    name: 'Укажите имя: от 2 до 80 символов.',
    contact: 'Укажите email или Telegram для уточняющих вопросов.'
  };
  // The counter shows from this share of the limit on.
  var COUNTER_FROM = 0.8;
  var OPEN_FOCUS_DELAY = 40;
  var NO_CONNECTION = 'Не удалось связаться с Quorvel. Проверьте, что приложение запущено, и отправьте ещё раз.';
  var SENDING = 'Отправляем…';

  if (window.quorvelI18n && typeof window.quorvelI18n.extend === 'function') {
    try {
      window.quorvelI18n.extend({
        entries: {
          'Кратко опишите проблему: от 5 до 120 символов.': 'Describe the problem briefly: 5 to 120 characters.',
          'Опишите шаги воспроизведения: от 15 до 2500 символов.': 'Describe the steps: 15 to 2500 characters.',
          'Опишите ожидаемый результат: от 5 до 1200 символов.': 'Describe the expected result: 5 to 1200 characters.',
          'Опишите фактический результат: от 5 до 2000 символов.': 'Describe the actual result: 5 to 2000 characters.',
          'Укажите имя: от 2 до 80 символов.': 'Enter your name: 2 to 80 characters.',
          'Укажите email или Telegram для уточняющих вопросов.': 'Enter an email or Telegram for follow-up questions.',
          'Не удалось связаться с Quorvel. Проверьте, что приложение запущено, и отправьте ещё раз.': 'Could not reach Quorvel. Check that the app is running and send again.',
          'Не удалось прочитать форму.': 'The form could not be read.',
          'Не удалось отправить отзыв.': 'Could not send the feedback.',
          'Отправляем…': 'Sending…'
        },
        patterns: [[/^(\d+) \/ (\d+)$/, '$1 / $2']]
      });
    } catch (error) { /* the form stays in Russian */ }
  }

  var status = { remaining: null, retryAfterSeconds: 0 };
  var draft = emptyDraft();
  var sending = false;
  // The outcome of a send that ended while the dialog was closed, shown at the next opening:
  // { answer } for an accepted report, { error } for a refusal.
  var unseen = null;

  function emptyDraft() {
    return { category: CATEGORIES[0][0], frequency: FREQUENCIES[0], subject: '', steps: '', expected: '', actual: '', occurred: '', name: '', contact: '' };
  }
  function esc(value) { return escapeHtml(value); }
  // Code points, the unit the host counts in (an emoji is one, not two).
  function codePoints(text) { return Array.from(String(text || '')).length; }
  // A lone surrogate (half an emoji, from a clipboard) cannot be read by the host as JSON.
  function wellFormed(text) { return typeof text.toWellFormed === 'function' ? text.toWellFormed() : text; }
  // Empty when the page has no host to talk to (opened from disk): then nothing is requested.
  function apiAddress(route) {
    var base = typeof quorvelApiBase === 'function' ? quorvelApiBase() : String(window.__QUORVEL_API_BASE || '');
    return base ? base + route : '';
  }
  function track(name, properties) {
    var growth = window.quorvelGrowthV140;
    if (!growth || typeof growth.track !== 'function') return;
    try { growth.track(name, properties); } catch (error) { /* reporting never disturbs the form */ }
  }

  /* ---- status ---- */

  // "1 мин" at least; minutes are rounded up before they are split into hours, so 3,599 s is "1 ч".
  function retryText(seconds) {
    var ms = Math.max(60000, (Number(seconds) || 0) * 1000);
    var totalMinutes = Math.ceil(ms / 60000);
    var hours = Math.floor(totalMinutes / 60);
    var minutes = totalMinutes % 60;
    if (hours < 1) return minutes + ' мин';
    return minutes ? hours + ' ч ' + minutes + ' мин' : hours + ' ч';
  }
  function labelText() { return status.remaining === null ? 'Проверить' : status.remaining + '/' + LIMIT; }
  function updateLabels() {
    document.querySelectorAll('[data-feedback-remaining]').forEach(function (element) {
      var text = labelText();
      if (element.textContent !== text) element.textContent = text;
    });
  }
  function setStatus(remaining, retryAfterSeconds) {
    var count = Number(remaining);
    status.remaining = remaining === null || remaining === undefined || !isFinite(count) ? null : Math.min(LIMIT, Math.max(0, Math.floor(count)));
    status.retryAfterSeconds = Math.max(0, Number(retryAfterSeconds) || 0);
    updateLabels();
  }
  function copyStatus() { return { remaining: status.remaining, retryAfterSeconds: status.retryAfterSeconds }; }

  function refreshStatus() {
    return Promise.resolve().then(function () {
      var address = apiAddress('/api/feedback');
      if (!address) throw new Error('no local API');
      return fetch(address, { method: 'GET', cache: 'no-store' });
    }).then(function (response) {
      if (!response || !response.ok) throw new Error('feedback status ' + (response && response.status));
      return response.json();
    }).then(function (answer) {
      setStatus(answer && answer.remaining, answer && answer.retryAfterSeconds);
      return copyStatus();
    }, function () {
      setStatus(null, 0);
      return copyStatus();
    });
  }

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

  /* ---- dialog ---- */

  function dialogElement() {
    var dialog = document.getElementById('feedbackDialogV1432');
    if (dialog) return dialog;
    dialog = document.createElement('dialog');
    dialog.id = 'feedbackDialogV1432';
    dialog.className = 'feedback-dialog-v1432';
    dialog.setAttribute('aria-labelledby', 'feedbackV1432Title');
    document.body.appendChild(dialog);
    dialog.addEventListener('click', function (event) {
      if (event.target === dialog) { close(); return; }
      var closer = event.target && event.target.closest ? event.target.closest('[data-feedback-close]') : null;
      if (closer) close();
    });
    // Every keystroke lands in the draft, so any way of closing keeps it.
    dialog.addEventListener('input', rememberField);
    dialog.addEventListener('change', rememberField);
    dialog.addEventListener('submit', function (event) { event.preventDefault(); send(); });
    return dialog;
  }
  function isOpen(dialog) { return !!dialog && (dialog.open === true || dialog.hasAttribute('open')); }
  // A layer of the shell's layer owner; closing never loses the draft, so it never asks.
  var layer = { id: 'feedback', element: null, close: function () { close(); return true; } };
  function showDialog(dialog) {
    if (isOpen(dialog)) return;
    try {
      if (typeof dialog.showModal === 'function') dialog.showModal();
      else dialog.setAttribute('open', '');
    } catch (error) { dialog.setAttribute('open', ''); }
    layer.element = dialog;
    if (window.quorvelLayers) window.quorvelLayers.push(layer);
  }
  function close() {
    var dialog = document.getElementById('feedbackDialogV1432');
    if (window.quorvelLayers) window.quorvelLayers.remove(layer);
    if (!isOpen(dialog)) return;
    if (typeof dialog.close === 'function') dialog.close();
    dialog.removeAttribute('open');
  }
  function fieldKey(element) {
    var keys = ['category', 'frequency'].concat(TEXT_FIELDS.map(function (f) { return f.key; }));
    for (var i = 0; i < keys.length; i++) if (element.hasAttribute('data-feedback-' + keys[i])) return keys[i];
    return '';
  }
  function rememberField(event) {
    var element = event.target;
    if (!element || typeof element.hasAttribute !== 'function') return;
    var key = fieldKey(element);
    if (!key) return;
    draft[key] = element.value;
    var form = element.closest ? element.closest('form.feedback-form-v1432') : null;
    if (form) updateCounter(form, key);
  }
  function drawForm(dialog) {
    dialog.innerHTML = formHtml();
    var form = dialog.querySelector('form.feedback-form-v1432');
    TEXT_FIELDS.forEach(function (field) { updateCounter(form, field.key); });
    return form;
  }
  function open() {
    var dialog = dialogElement();
    showDialog(dialog);
    dialog.innerHTML = placeholderHtml();
    return refreshStatus().then(function () {
      if (!isOpen(dialog)) return;
      if (unseen && unseen.answer) { showConfirmation(dialog, unseen.answer); unseen = null; return; }
      var form = drawForm(dialog);
      if (unseen && unseen.error) { form.querySelector('[data-feedback-error]').textContent = unseen.error; unseen = null; }
      setTimeout(function () {
        var subject = dialog.querySelector('[data-feedback-subject]');
        if (subject && isOpen(dialog)) subject.focus();
      }, OPEN_FOCUS_DELAY);
    }).then(function () { track('feedback_opened'); });
  }

  /* ---- sending ---- */

  function collect(form) {
    var value = function (key) { var el = form.querySelector('[data-feedback-' + key + ']'); return el ? wellFormed(String(el.value)) : ''; };
    return {
      category: value('category'), frequency: value('frequency'),
      subject: value('subject').trim(), steps: value('steps').trim(), expected: value('expected').trim(),
      actual: value('actual').trim(), occurredAt: value('occurred'), name: value('name').trim(), contact: value('contact').trim()
    };
  }
  // The first broken rule in the form's order: { key, message }, or null. A field is checked for
  // its minimum, then for its maximum.
  function firstProblem(report) {
    for (var i = 0; i < MINIMUMS.length; i++) {
      var key = MINIMUMS[i][0];
      var length = codePoints(report[key]);
      if (length < MINIMUMS[i][1]) return { key: key, message: MINIMUMS[i][2] };
      if (length > fieldOf(key).max) return { key: key, message: MAXIMUM_TEXTS[key] };
    }
    return null;
  }
  function showProblem(form, problem) {
    var errorLine = form.querySelector('[data-feedback-error]');
    errorLine.textContent = problem.message;
    markField(form, problem.key, problem.message);
    var control = form.querySelector('[data-feedback-' + problem.key + ']');
    if (!control) return;
    control.focus();
    if (typeof control.scrollIntoView === 'function') control.scrollIntoView({ block: 'center' });
  }
  // The dialog's form of the moment (it is drawn again at each opening), or null.
  function currentForm() {
    var dialog = document.getElementById('feedbackDialogV1432');
    return isOpen(dialog) ? dialog.querySelector('form.feedback-form-v1432') : null;
  }
  function showConfirmation(dialog, answer) {
    dialog.innerHTML = confirmationHtml(answer);
    var done = dialog.querySelector('[data-feedback-done] .primary');
    if (done) done.focus();
  }
  function showLimitBox(form) {
    var box = form.querySelector('[data-feedback-limit]');
    if (box) box.outerHTML = limitBoxHtml();
  }
  function refusalText(response, answer) {
    if (response.status === 429 && answer && answer.retryAfterSeconds !== undefined) {
      return 'Лимит исчерпан. Повторите через ' + Math.max(1, Math.ceil((Number(answer.retryAfterSeconds) || 0) / 3600)) + ' ч.';
    }
    return answer && typeof answer.error === 'string' && answer.error ? answer.error : 'Не удалось отправить отзыв.';
  }
  function send() {
    var dialog = document.getElementById('feedbackDialogV1432');
    var form = dialog && dialog.querySelector('form.feedback-form-v1432');
    if (!form || sending) return Promise.resolve(false);
    var button = form.querySelector('[data-feedback-submit]');
    if (button && button.disabled) return Promise.resolve(false);
    var report = collect(form);
    clearMarks(form);
    var problem = firstProblem(report);
    if (problem) { showProblem(form, problem); return Promise.resolve(false); }
    sending = true;
    unseen = null;
    button.disabled = true;
    button.textContent = SENDING;
    form.querySelector('[data-feedback-error]').textContent = '';
    var response = null;
    return Promise.resolve().then(function () {
      var address = apiAddress('/api/feedback');
      if (!address) throw new Error(NO_CONNECTION);
      return fetch(address, { method: 'POST', cache: 'no-store', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(report) })
        .catch(function () { throw new Error(NO_CONNECTION); });
    }).then(function (reply) {
      response = reply;
      return reply.json().catch(function () { return null; });
    }).then(function (parsed) {
      var answer = parsed && typeof parsed === 'object' ? parsed : {};
      if (!response.ok) {
        if (response.status === 429 && answer.retryAfterSeconds !== undefined) setStatus(0, answer.retryAfterSeconds);
        throw new Error(refusalText(response, answer));
      }
      setStatus(answer.remaining === undefined ? 0 : answer.remaining, 0);
      draft = emptyDraft();
      sending = false;
      track('feedback_submitted', { category: CATEGORIES.map(function (c) { return c[0]; }).indexOf(report.category) });
      // Closed while sending: the ticket waits for the next opening.
      if (currentForm()) showConfirmation(dialog, answer); else unseen = { answer: answer };
      return true;
    }).catch(function (error) {
      sending = false;
      var message = (error && error.message) || 'Не удалось отправить отзыв.';
      var now = currentForm();
      if (!now) { unseen = { error: message }; return false; }
      showLimitBox(now);
      now.querySelector('[data-feedback-error]').textContent = message;
      var again = now.querySelector('[data-feedback-submit]');
      again.textContent = 'Отправить отзыв';
      again.disabled = status.remaining === 0;
      return false;
    }).finally(function () { sending = false; });
  }

  /* ---- install ---- */

  try {
    var launcher = document.getElementById('feedbackLaunchV1432');
    if (launcher && launcher.parentNode) launcher.parentNode.removeChild(launcher);
    if (typeof render === 'function') {
      var previousRender = render;
      render = function () {
        var result = previousRender.apply(this, arguments);
        updateLabels();
        return result;
      };
      window.render = render;
    }
    window.quorvelFeedbackV1432 = {
      open: open,
      refreshStatus: refreshStatus,
      remaining: function () { return status.remaining; }
    };
    updateLabels();
    refreshStatus();
  } catch (error) {
    if (window.console && console.warn) console.warn('[quorvel] feedback form', error);
  }
})();
