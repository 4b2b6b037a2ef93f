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

   An afterRender hook keeps labels drawn by any view on the cached count. Installed once. */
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
  function track(name, properties) {
    var growth = window.quorvelGrowthV140;
    if (!growth || typeof growth.track !== 'function') return;
    try { growth.track(name, properties); } catch (error) { /* reporting never disturbs the form */ }
  }

