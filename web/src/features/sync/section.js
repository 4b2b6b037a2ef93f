/* The settings section "Синхронизация" (registerSettingsSection) and the save indicator's sync
   line (registerSaveIndicatorNote).

   What it adds: setting sync up (folder through the desktop's dialog or typed, the passphrase
   twice with its strength, this computer's name), the joining choice when the folder already
   holds other computers' data, the devices seen with their last sync, the last result in words
   that say what to do, "Синхронизировать сейчас", "Отключить", and entering the passphrase again
   when the host asks for it. It drives only `window.quorvelSync` (run.js, loaded just before);
   the one host request of its own is the folder dialog (hostJson). The passphrase lives in its
   fields until it is sent; then the fields are emptied and nothing keeps it.

   One scope over section.js, section-form.js, join.js, section-status.js and indicator.js, which
   closes it; en.js holds the English. Installed once. */
(function () {
  'use strict';
  if (window.__qvSyncSectionV1) return;
  window.__qvSyncSectionV1 = true;

  var SECTION_ID = 'sync';
  var MIN_PASSPHRASE = 8;            // characters, as the host counts them (code points)
  var MAX_PASSPHRASE_BYTES = 1024;
  var MAX_NAME = 60;
  var OFF = { configured: false, folder: '', deviceId: '', deviceName: '', devices: [], phase: 'off', last: null, lastSyncAt: null, lastPeerName: '', failures: [] };

  // The page-side sync engine; a page without it (a test that leaves run.js out) shows sync as off.
  function engine() { return window.quorvelSync || null; }
  function snapshot() {
    var sync = engine();
    if (!sync) return OFF;
    var snap = null;
    try { snap = sync.snapshot(); } catch (error) { reportQuietly(error); }
    return isPlainObject(snap) ? snap : OFF;
  }
  function listOf(value) { return Array.isArray(value) ? value.filter(isPlainObject) : []; }

  function esc(value) { return escapeHtml(asText(value)); }
  function userText(value, tag) {
    var name = tag || 'span';
    return '<' + name + ' class="qv-sync-name" translate="no">' + esc(value) + '</' + name + '>';
  }

  /* ---------------------------------------------------------------- relative time */

  // "только что", "2 минуты назад", "3 часа назад", "5 дней назад": the count's form by the
  // Russian rule; en.js turns each into its English whole. A time ahead of this computer's clock
  // (the other computer's clock runs fast) reads as "just now".
  var AGO_FORMS = {
    minute: { one: 'минуту', few: 'минуты', many: 'минут' },
    hour: { one: 'час', few: 'часа', many: 'часов' },
    day: { one: 'день', few: 'дня', many: 'дней' }
  };
  function agoText(at, now) {
    var then = Date.parse(asText(at));
    if (!isFinite(then)) return '';
    var seconds = Math.max(0, ((now === undefined ? Date.now() : now) - then) / 1000);
    if (seconds < 45) return 'только что';
    var minutes = Math.max(1, Math.floor(seconds / 60));
    if (minutes < 60) return pluralText('ru', minutes, AGO_FORMS.minute) + ' назад';
    var hours = Math.floor(minutes / 60);
    if (hours < 24) return pluralText('ru', hours, AGO_FORMS.hour) + ' назад';
    return pluralText('ru', Math.floor(hours / 24), AGO_FORMS.day) + ' назад';
  }
  // A time that the minute timer keeps current (indicator.js).
  function whenHtml(at) {
    var text = agoText(at);
    if (!text) return '';
    return '<span class="qv-sync-when" data-sync-at="' + esc(at) + '">' + esc(text) + '</span>';
  }

  /* ---------------------------------------------------------------- messages by code */

  // What happened and what to do, by the host's or the engine's code. A message about one
  // computer names it: { parts: [text, {name}, text] }, so the name stays the user's own text.
  function about(name, lead, rest, alone) {
    return name ? [lead, { name: name }, rest] : [alone];
  }
  function problemParts(code, name, hostText) {
    switch (code) {
      case 'wrong-passphrase':
        return ['Пароль не совпадает с паролем других компьютеров этой папки. Введите тот же пароль, что и на них.'];
      case 'passphrase-needed':
        return ['В папке появился файл с новым ключом. Введите пароль синхронизации ещё раз.'];
      case 'newer-format':
        return about(name, 'Файл компьютера', 'записан более новой версией Quorvel. Обновите Quorvel на этом компьютере.',
          'Файл другого компьютера записан более новой версией Quorvel. Обновите Quorvel на этом компьютере.');
      case 'damaged-file':
      case 'truncated-file':
        return about(name, 'Файл компьютера', 'повреждён или ещё не скопирован полностью, поэтому пропущен. Обычно это проходит после следующей синхронизации того компьютера.',
          'Файл другого компьютера повреждён или ещё не скопирован полностью, поэтому пропущен.');
      case 'folder-unavailable':
      case 'folder-not-found':
        return ['Папка синхронизации недоступна. Проверьте, подключены ли диск или сетевая папка, и что путь указан верно.'];
      case 'not-configured':
        return ['Синхронизация на этом компьютере не настроена. Подключите папку заново.'];
      case 'stale-save':
        return ['Приложение отклонило объединённые данные как устаревшие. Нажмите «Синхронизировать сейчас»; если не поможет, перезапустите Quorvel.'];
      case 'unreadable-state':
        return ['Данные этого компьютера не прочитаны, поэтому объединение не выполняется. Перезапустите Quorvel; если не поможет, восстановите копию в разделе «Сохранения».'];
      case 'weak-passphrase':
        return ['Пароль слишком короткий: нужно не меньше 8 символов.'];
      case 'invalid-device-name':
        return ['Имя компьютера: от 1 до 60 символов, без служебных знаков.'];
      case 'picker-unavailable':
        return ['Окно выбора папки не открылось. Введите путь к папке вручную.'];
      default:
        // The host's or the page's own words when they are the user's language; else a plain one.
        return /[\u0400-\u04FF]/.test(asText(hostText)) ? [asText(hostText)] : ['Синхронизация не удалась. Попробуйте ещё раз.'];
    }
  }
  // The few words the save indicator has room for.
  var SHORT = {
    'wrong-passphrase': 'пароль не совпадает',
    'passphrase-needed': 'введите пароль ещё раз',
    'newer-format': 'обновите Quorvel',
    'damaged-file': 'файл другого компьютера пропущен',
    'truncated-file': 'файл другого компьютера пропущен',
    'folder-unavailable': 'папка недоступна',
    'folder-not-found': 'папка недоступна',
    'not-configured': 'подключите папку заново',
    'stale-save': 'сохранение отклонено',
    'unreadable-state': 'данные не прочитаны'
  };
  function shortProblem(code) { return SHORT[code] || 'откройте настройки синхронизации'; }
  function partsHtml(parts) {
    return parts.map(function (part) { return typeof part === 'string' ? '<span>' + esc(part) + '</span>' : userText(part.name, 'b'); }).join(' ');
  }
  function partsText(parts) {
    return parts.map(function (part) { return typeof part === 'string' ? part : part.name; }).join(' ');
  }
  function errorParts(error) {
    var e = error || {};
    return problemParts(asText(e.code), '', asText(e.message));
  }
  // Codes the user answers by typing the passphrase again.
  var PASSPHRASE_CODES = ['passphrase-needed', 'wrong-passphrase'];

  /* ---------------------------------------------------------------- passphrase strength */

  function codePoints(text) { return Array.from(asText(text)).length; }
  function byteLength(text) { return new TextEncoder().encode(asText(text)).length; }
  // Level 0 empty, 1 too short, 2–4 by length and the kinds of characters (lower and upper case
  // letters of any alphabet, digits, everything else).
  function passphraseStrength(text) {
    var length = codePoints(text);
    var kinds = [/\p{Ll}/u, /\p{Lu}/u, /\p{Nd}/u, /[^\p{L}\p{Nd}]/u].filter(function (re) { return re.test(text); }).length;
    var level = 0;
    if (length === 0) level = 0;
    else if (length < MIN_PASSPHRASE) level = 1;
    else {
      var points = kinds + (length >= 12 ? 1 : 0) + (length >= 16 ? 1 : 0);
      level = points <= 2 ? 2 : points <= 4 ? 3 : 4;
    }
    return { level: level, length: length, kinds: kinds };
  }
  var STRENGTH_TEXT = ['Не меньше 8 символов', 'Слишком короткий', 'Надёжность: средняя', 'Надёжность: хорошая', 'Надёжность: высокая'];
  var CHARACTER_FORMS = { one: 'символ', few: 'символа', many: 'символов' };
  function strengthInner(text) {
    var s = passphraseStrength(text);
    var hint = s.level >= 2 && s.level < 4 && s.kinds < 3 ? ' · <span>Добавьте цифры, заглавные буквы или знаки</span>' : '';
    return '<span class="qv-sync-strength-bar" aria-hidden="true"><i></i></span>' +
      '<small><span>' + esc(STRENGTH_TEXT[s.level]) + '</span>' + (s.length ? ' · <span>' + esc(pluralText('ru', s.length, CHARACTER_FORMS)) + '</span>' : '') + hint + '</small>';
  }

  /* ---------------------------------------------------------------- drafts across redraws */

  // What a redraw keeps: the typed fields, the focus and the caret. The passphrase fields are
  // put back into the new fields by bind and never into markup.
  var DRAFT_FIELDS = ['qvSyncFolder', 'qvSyncPass', 'qvSyncPass2', 'qvSyncName', 'qvSyncPassAgain'];
  var SECRET_FIELDS = ['qvSyncPass', 'qvSyncPass2', 'qvSyncPassAgain'];
  var drafts = {};
  var focusDraft = null;
  function currentPane() { return document.querySelector('.settings-main-v129[data-settings-section="' + SECTION_ID + '"]'); }
  function noteDrafts() {
    var pane = currentPane();
    if (!pane) { SECRET_FIELDS.forEach(function (id) { delete drafts[id]; }); focusDraft = null; return false; }
    DRAFT_FIELDS.forEach(function (id) {
      var field = pane.querySelector('#' + id);
      if (field) drafts[id] = field.value;
    });
    var active = document.activeElement;
    focusDraft = active && pane.contains(active) && active.id ? { id: active.id, start: active.selectionStart, end: active.selectionEnd } : null;
    return true;
  }
  function restoreDrafts(pane) {
    SECRET_FIELDS.forEach(function (id) {
      var field = pane.querySelector('#' + id);
      if (field && drafts[id]) field.value = drafts[id];
      delete drafts[id];
    });
    var meter = pane.querySelector('#qvSyncStrength');
    var pass = pane.querySelector('#qvSyncPass');
    if (meter && pass) updateStrength(meter, pass.value);
    var kept = focusDraft;
    focusDraft = null;
    if (!kept) return;
    var target = pane.querySelector('#' + kept.id);
    if (!target || target.disabled) return;
    try {
      target.focus();
      if (typeof kept.start === 'number' && typeof target.setSelectionRange === 'function') target.setSelectionRange(kept.start, kept.end);
    } catch (error) { /* a control that takes no caret */ }
  }
  function draftValue(id, fallback) { return Object.prototype.hasOwnProperty.call(drafts, id) ? drafts[id] : fallback; }
  function updateStrength(meter, text) {
    meter.dataset.level = String(passphraseStrength(text).level);
    meter.innerHTML = strengthInner(text);
  }
