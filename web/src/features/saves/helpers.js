/* saves-v150.js — the saves panel: how the data is protected, named and pinned checkpoints,
   backups downloaded, previewed and restored section by section, a JSON file imported, and how
   many unpinned copies the host keeps.

   What it adds: the settings section "saves" (registerSettingsSection, in the place of the
   core's own, which shows only the action history): this panel followed by the core's action
   history card. Publishes `createBackupNow`, `getBackupEntries`, `refreshBackupList` and
   `window.quorvelSavesV150` with `createCheckpoint(reason, { name, pinned })` →
   { text, lasting, id, error } and `refresh()`. Also uses registerViewOnlyPart (the kept
   maximum), replaceDocument and the core's host client.

   How it works: the host's /api/backups and /api/backup hold the copies; without the local API
   the page's own copies are listed. A restore keeps a lasting "До восстановления" copy first,
   and a restore the host does not confirm puts the previous document back. A restore or import
   that replaced the document dispatches `quorvel-document-replaced` on window. The maximum is
   written into the document only when the user changes it (a view-only part of the history):
   opening the panel is no change. Installed once (window.__quorvelSavesV150). */
(function () {
  'use strict';
  if (window.__quorvelSavesV150) return;
  window.__quorvelSavesV150 = true;

  var saves = {
    entries: [],
    health: null,
    listing: 'none',     // 'ok' (host answered), 'failed' (host did not), 'none' (no local API)
    listed: false,       // the host's answer held a list (its folder was readable)
    maximum: 14,
    loadSeq: 0
  };

  var PARTS = [
    { id: 'tasks', label: '✅ Задачи и отметки', name: 'Задачи и отметки' },
    { id: 'goals', label: '🎯 Цели', name: 'Цели' },
    { id: 'money', label: '💰 Финансы', name: 'Финансы' },
    { id: 'settings', label: '🎨 Настройки', name: 'Настройки' }
  ];
  var ALL_PARTS = PARTS.map(function (p) { return p.id; });
  // What belongs to the tasks besides the tasks themselves (whose schedules, targets and their
  // history travel inside each task): their ticks, recorded amounts and day notes, one-off todos
  // and the day and task-day switches, so every tick of a backup counts as it did there.
  var TASK_MEMBERS = ['habits', 'checks', 'values', 'taskNotes', 'extraTodos', 'disabledDays', 'disabledTaskDays', 'enabledTaskDays'];
  var DOCUMENT_MEMBERS = { habits: 'array', goals: 'array', money: 'array', checks: 'object', extraTodos: 'object', settings: 'object' };
  var UNSAFE_KEYS = { __proto__: true, constructor: true, prototype: true };
  var IMPORT_FAILED = 'Файл JSON не подходит';
  // The member of a pinned copy taken before "Удалить все данные" that holds the page's kept
  // preferences; it never enters the open document.
  var PREFERENCES_MEMBER = '__qvPreferences';
  // The largest document body the host stores (20 MiB). A save carries the document and two
  // fingerprints of about its own size, so the document itself may be a third of it.
  var HOST_DOCUMENT_LIMIT = 20 * 1024 * 1024;
  var SAVE_COPIES = 3;
  function megabytes(bytes) { return (Math.round(bytes / 104857.6) / 10).toLocaleString(currentLocale()); }
  function tooLargeText(bytes) {
    return 'файл весит ' + megabytes(bytes) + ' МБ, а приложение хранит данные до ' + megabytes(HOST_DOCUMENT_LIMIT) + ' МБ';
  }
  // Our own words for a failure: an engine's message (a stack overflow, an allocation failure) is
  // neither in the interface language nor something the user can act on.
  function ownMessage(error, fallback) {
    return error instanceof Error && error.constructor === Error && error.message ? error.message : fallback;
  }

  /* ----------------------------------------------------------------------------------- */
  /* Pure helpers                                                                         */
  /* ----------------------------------------------------------------------------------- */

  function normalizeMaximumSaves(value) {
    var n = typeof value === 'string' && !value.trim() ? 0 : Number(value);
    if (!isFinite(n) || n === 0) return 14;
    return clamp(roundHalfUp(n), 3, 100);
  }
  function lengthOf(list) { return Array.isArray(list) ? list.length : 0; }
  function summary(doc) {
    var d = isPlainObject(doc) ? doc : {};
    var checks = 0, extras = 0;
    if (isPlainObject(d.checks)) {
      Object.keys(d.checks).forEach(function (day) {
        var ticks = d.checks[day];
        if (isPlainObject(ticks)) Object.keys(ticks).forEach(function (id) { if (ticks[id]) checks++; });
      });
    }
    if (isPlainObject(d.extraTodos)) Object.keys(d.extraTodos).forEach(function (day) { extras += lengthOf(d.extraTodos[day]); });
    return { tasks: lengthOf(d.habits), checks: checks, goals: lengthOf(d.goals), money: lengthOf(d.money), extras: extras };
  }
  function isAutoEntry(entry) { return entry.reason === 'auto' || asText(entry.id).indexOf('-auto.') >= 0; }
  /* Copies the app names itself: their names are interface text and are translated where they
     are shown; a name the user typed is shown as typed. Copies stored before the reason marked
     them are recognised by the name the app gave. */
  var PRE_RESTORE_NAME = 'До восстановления';
  var PRE_WIPE_NAME = 'Перед удалением всех данных';
  var PRE_UPDATE_NAME = /^Перед обновлением \d+ → \d+$/;
  function appNamed(entry) {
    var name = asText(entry.name);
    if (name === PRE_RESTORE_NAME || name === PRE_WIPE_NAME) return true;
    return PRE_UPDATE_NAME.test(name) && (entry.reason === 'pre-update' || !entry.reason);
  }
  function reasonLabel(entry) {
    if (asText(entry.name).trim()) return asText(entry.name);
    if (isAutoEntry(entry)) return 'Автоматическая копия';
    if (entry.reason === 'pre-restore') return PRE_RESTORE_NAME;
    if (entry.reason === 'pre-wipe') return PRE_WIPE_NAME;
    if (entry.reason === 'pre-import') return 'До импорта';
    return 'Ручная копия';
  }
  // The label as markup: a name is the user's own text and is never translated.
  function labelHtml(entry) {
    var named = !!asText(entry.name).trim();
    if (named && entry.source === 'import' && asText(entry.name).indexOf('Импорт: ') === 0) {
      return 'Импорт: <span translate="no">' + escapeHtml(asText(entry.name).slice(8)) + '</span>';
    }
    if (named && appNamed(entry)) return escapeHtml(entry.name);
    return named ? '<span translate="no">' + escapeHtml(entry.name) + '</span>' : escapeHtml(reasonLabel(entry));
  }

  var RU_FORMS = {
    tasks: ['задача', 'задачи', 'задач'], checks: ['отметка', 'отметки', 'отметок'], goals: ['цель', 'цели', 'целей'],
    money: ['операция', 'операции', 'операций'], copies: ['копия', 'копии', 'копий']
  };
  var EN_FORMS = {
    'задач': ['task', 'tasks'], 'отмет': ['check', 'checks'], 'цел': ['goal', 'goals'], 'операци': ['transaction', 'transactions'], 'копи': ['copy', 'copies']
  };
  // Russian, translated whole by the patterns in en.js.
  function countText(n, kind) {
    var forms = RU_FORMS[kind];
    return pluralText('ru', n, { one: forms[0], few: forms[1], many: forms[2], other: forms[2] });
  }
  function signed(n) { return (n >= 0 ? '+' : '−') + Math.abs(n); }

  // A copy of parsed JSON without the keys that would reach an object's prototype when merged.
  function withoutUnsafeKeys(value) {
    if (Array.isArray(value)) return value.map(withoutUnsafeKeys);
    if (!isPlainObject(value)) return value;
    var out = {};
    Object.keys(value).forEach(function (key) { if (!UNSAFE_KEYS[key]) out[key] = withoutUnsafeKeys(value[key]); });
    return out;
  }
  // Nesting deeper than the host accepts; found without parsing, so a hostile file cannot exhaust
  // the stack of the parser or of the copies made after it.
  var MAXIMUM_DEPTH = 1000;
  function tooDeep(text) { return scanDepth(text, text.length, { at: 0, depth: 0, inString: false }); }
  // Scans up to `to` from where `scan` stopped, so a long text can be scanned in slices.
  function scanDepth(text, to, scan) {
    var depth = scan.depth, inString = scan.inString, i;
    for (i = scan.at; i < to; i++) {
      var c = text.charCodeAt(i);
      if (inString) {
        if (c === 92) i++;
        else if (c === 34) inString = false;
      } else if (c === 34) inString = true;
      else if (c === 123 || c === 91) { if (++depth > MAXIMUM_DEPTH) return true; }
      else if (c === 125 || c === 93) depth--;
    }
    scan.at = i; scan.depth = depth; scan.inString = inString;
    return false;
  }
  var SCAN_CHUNK = 1 << 20;
  // Records that are not objects, or whose id is not text, would come in as junk ("[object
  // Object]", untitled zero incomes): they are left out and counted for the preview.
  var RECORD_SECTIONS = ['habits', 'goals', 'money'];
  var SKIPPED_MEMBER = '__qvSkippedRecords';
  function usableRecord(item) {
    if (!isPlainObject(item)) return false;
    var id = item.id;
    return (typeof id === 'string' && id.trim() !== '') || (typeof id === 'number' && isFinite(id));
  }
  function withoutBadRecords(doc) {
    var skipped = {};
    RECORD_SECTIONS.forEach(function (key) {
      if (!Array.isArray(doc[key])) return;
      var kept = doc[key].filter(usableRecord);
      if (kept.length !== doc[key].length) skipped[key] = doc[key].length - kept.length;
      doc[key] = kept;
    });
    if (isPlainObject(doc.extraTodos)) {
      Object.keys(doc.extraTodos).forEach(function (day) {
        var list = doc.extraTodos[day];
        if (!Array.isArray(list)) return;
        var kept = list.filter(isPlainObject);
        if (kept.length !== list.length) skipped.extraTodos = (skipped.extraTodos || 0) + list.length - kept.length;
        doc.extraTodos[day] = kept;
      });
    }
    return skipped;
  }
  var SKIPPED_NAMES = { habits: 'задачи', goals: 'цели', money: 'операции', extraTodos: 'дела дня' };
  function skippedHtml(skipped) {
    if (!skipped || !Object.keys(skipped).length) return '';
    return '<div class="saves-v150-skipped" role="note"><b>Пропущены повреждённые записи (не объект или id не текст):</b><ul>' +
      Object.keys(skipped).map(function (key) { return '<li>' + escapeHtml(SKIPPED_NAMES[key] + ': ' + skipped[key]) + '</li>'; }).join('') + '</ul></div>';
  }
