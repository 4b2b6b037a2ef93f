/* saves-v150.js — the saves panel: how the data is protected, named and pinned checkpoints,
   backups downloaded, previewed and restored section by section, a JSON file imported, and how
   many unpinned copies the host keeps.

   What it adds: replaces the core's `createBackupNow`, `getBackupEntries`,
   `savesSettingsContentV497`, `refreshBackupList` and `bindBackupManager` (the tasks page draws
   its saves tab with the last two); publishes `window.quorvelSavesV150` with
   `createCheckpoint(reason, { name, pinned })` → { text, lasting, id, error } and `refresh()`.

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

  var previousContent = typeof window.savesSettingsContentV497 === 'function' ? window.savesSettingsContentV497 : null;
  var previousBinder = typeof window.bindBackupManager === 'function' ? window.bindBackupManager : null;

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
  // What belongs to the tasks besides the tasks themselves: their ticks, one-off todos and the
  // day and task-day switches, so every tick of a backup counts as it did there.
  var TASK_MEMBERS = ['habits', 'checks', 'extraTodos', 'disabledDays', 'disabledTaskDays', 'enabledTaskDays'];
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
  var pluralRules = {};
  function pluralCategory(locale, n) {
    if (!pluralRules[locale]) pluralRules[locale] = new Intl.PluralRules(locale);
    return pluralRules[locale].select(n);
  }
  function countText(n, kind) {
    var forms = RU_FORMS[kind];
    var category = pluralCategory('ru-RU', n);
    return n + ' ' + forms[category === 'one' ? 0 : category === 'few' ? 1 : 2];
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
  /* Parses a backup or an imported file and refuses what is not recognisably a document of this
     app: restoring such a file with every section ticked would empty the tracker. The records it
     leaves out are counted in the snapshot's member SKIPPED_MEMBER, which the preview takes away. */
  function parseSnapshot(text) {
    var source = asText(text);
    if (tooDeep(source)) throw new Error('в файле слишком глубокая вложенность');
    return snapshotOf(parsedDocument(source), withoutUnsafeKeys);
  }
  // parseSnapshot() for a large file: the scan and the copy in slices (the parse is one step).
  async function parseSnapshotSliced(text, work) {
    var source = asText(text);
    var scan = { at: 0, depth: 0, inString: false };
    while (scan.at < source.length) {
      if (scanDepth(source, Math.min(source.length, scan.at + SCAN_CHUNK), scan)) throw new Error('в файле слишком глубокая вложенность');
      await work.pace(0);
    }
    var doc = parsedDocument(source);
    checkDocument(doc);
    await work.pace(0);
    var clean = {};
    var keys = Object.keys(doc);
    for (var k = 0; k < keys.length; k++) {
      var key = keys[k], member = doc[key];
      if (UNSAFE_KEYS[key]) continue;
      if (Array.isArray(member) && member.length > ARRAY_CHUNK) {
        var list = [];
        for (var i = 0; i < member.length; i += ARRAY_CHUNK) {
          Array.prototype.push.apply(list, member.slice(i, i + ARRAY_CHUNK).map(withoutUnsafeKeys));
          await work.pace(0);
        }
        clean[key] = list;
      } else if (isPlainObject(member) && Object.keys(member).length > KEYS_CHUNK) {
        var inner = Object.keys(member), copy = {};
        for (var j = 0; j < inner.length; j += KEYS_CHUNK) {
          inner.slice(j, j + KEYS_CHUNK).forEach(function (name) { if (!UNSAFE_KEYS[name]) copy[name] = withoutUnsafeKeys(member[name]); });
          await work.pace(0);
        }
        clean[key] = copy;
      } else {
        clean[key] = withoutUnsafeKeys(member);
      }
    }
    return snapshotOf(doc, function () { return clean; });
  }
  function parsedDocument(source) {
    try { return JSON.parse(source); } catch (error) { throw new Error('файл не читается как JSON'); }
  }
  function snapshotOf(doc, cleaned) {
    checkDocument(doc);
    var snapshot = validateImportedState(cleaned(doc));
    var skipped = withoutBadRecords(snapshot);
    if (Object.keys(skipped).length) Object.defineProperty(snapshot, SKIPPED_MEMBER, { value: skipped, configurable: true, enumerable: false });
    return snapshot;
  }
  function checkDocument(doc) {
    if (!isPlainObject(doc)) throw new Error('это не данные Quorvel');
    var damaged = Object.keys(DOCUMENT_MEMBERS).filter(function (key) {
      if (!hasOwn(doc, key) || doc[key] === null) return false;
      return DOCUMENT_MEMBERS[key] === 'array' ? !Array.isArray(doc[key]) : !isPlainObject(doc[key]);
    });
    if (damaged.length) throw new Error('повреждён раздел ' + damaged[0]);
    if (!Array.isArray(doc.habits) || !(isPlainObject(doc.checks) || isPlainObject(doc.settings))) {
      throw new Error('в файле нет задач, отметок и настроек Quorvel');
    }
  }

  function trackerStartOf(doc) {
    var start = doc && doc.settings && doc.settings.startDate;
    return validDate(start) ? start : datePart(doc && doc.createdAt);
  }
  // Every tick of a document as "day|task id", on days that can hold one.
  function tickKeys(doc) {
    var out = [];
    var checks = doc && doc.checks;
    if (!isPlainObject(checks)) return out;
    var today = todayKey();
    Object.keys(checks).forEach(function (day) {
      var ticks = checks[day];
      if (!validDate(day) || day > today || !isPlainObject(ticks)) return;
      Object.keys(ticks).forEach(function (id) { if (ticks[id]) out.push(day + '|' + id); });
    });
    return out;
  }
  /* No tick a restore brings may be dropped by the normalisation that follows it: a task starts no
     later than its earliest tick (an older document's task without a start would otherwise start
     on its creation day), and the tracker no later than the earliest tick of all. */
  function startsCoverTicks(doc) {
    var earliest = Object.create(null);
    var first = '';
    tickKeys(doc).forEach(function (key) {
      var day = key.slice(0, 10), id = key.slice(11);
      if (!earliest[id] || day < earliest[id]) earliest[id] = day;
    });
    (Array.isArray(doc.habits) ? doc.habits : []).forEach(function (task) {
      if (!isPlainObject(task)) return;
      var day = earliest[asText(task.id)];
      if (!day) return;
      if (!first || day < first) first = day;
      var start = validDate(task.startDate) ? task.startDate : datePart(task.createdAt);
      if (!start || day < start) task.startDate = day;
      else if (!validDate(task.startDate)) task.startDate = start;
    });
    if (first && (!validDate(doc.settings.startDate) || first < doc.settings.startDate)) doc.settings.startDate = first;
  }
  // A document with tasks or ticks has been set up: the first-run guide must not cover it.
  function keepFirstRunDone(doc, current) {
    if (doc.settings.onboardingV140Done === true) return;
    if (!lengthOf(doc.habits) && !tickKeys(doc).length) return;
    doc.settings.onboardingV140Done = true;
    var at = current && current.settings && current.settings.onboardingCompletedAtV140;
    doc.settings.onboardingCompletedAtV140 = at || new Date().toISOString();
  }
  // The settings of the snapshot, with the current legacy PIN and maximum (the maximum lives in the
  // host's own file; a document brought back does not change it).
  function settingsFrom(snap, currentSettings) {
    var pin = currentSettings.securityPinV130;
    var maximum = currentSettings.maximumSavesV153;
    var settings = isPlainObject(snap.settings) ? snap.settings : {};
    delete settings.securityPinV130;
    delete settings.maximumSavesV153;
    if (pin) settings.securityPinV130 = pin;
    if (maximum !== undefined) settings.maximumSavesV153 = maximum;
    return settings;
  }
  // Ticks of the current document that the snapshot lacks, for tasks the result still has.
  function keepLaterTicks(next, current, snapshot) {
    var had = Object.create(null);
    tickKeys(snapshot).forEach(function (key) { had[key] = true; });
    var tasks = Object.create(null);
    (Array.isArray(next.habits) ? next.habits : []).forEach(function (h) { if (isPlainObject(h)) tasks[asText(h.id)] = true; });
    if (!isPlainObject(next.checks)) next.checks = {};
    tickKeys(current).forEach(function (key) {
      var day = key.slice(0, 10), id = key.slice(11);
      if (had[key] || !tasks[id]) return;
      if (!isPlainObject(next.checks[day])) next.checks[day] = {};
      next.checks[day][id] = true;
    });
  }
  /* The current document with the chosen sections of the snapshot; neither argument changes.
     `options.keepLater` keeps the ticks made since the copy; `options.whole` brings back the whole
     document (every member, notes and history included) instead of sections. */
  function mergeSelected(current, snapshot, parts, options) {
    var o = options || {};
    return mergeCopies(current, snapshot, deepCopy(snapshot), o.whole ? null : deepCopy(current), parts, o);
  }
  // The merge itself, on copies made beforehand (`mine` is the current document's, unused for a
  // whole-document restore): the copies are the slow part, and may be made in slices.
  function mergeCopies(current, snapshot, snap, mine, parts, o) {
    delete snap[PREFERENCES_MEMBER];
    var next;
    if (o.whole) {
      var currentSettings = isPlainObject(current.settings) ? current.settings : {};
      next = snap;
      next.settings = settingsFrom(snap, currentSettings);
      parts = ALL_PARTS;
    } else {
      next = mine;
      var chosen = function (id) { return parts.indexOf(id) >= 0; };
      if (!isPlainObject(next.settings)) next.settings = {};
      if (chosen('settings')) next.settings = settingsFrom(snap, next.settings);
      if (chosen('tasks')) {
        TASK_MEMBERS.forEach(function (key) {
          if (hasOwn(snap, key)) next[key] = snap[key]; else delete next[key];
        });
        var order = snap.settings && snap.settings.groupOrder;
        next.settings.groupOrder = Array.isArray(order) ? order : [];
      }
      if (chosen('goals')) next.goals = snap.goals;
      if (chosen('money')) next.money = snap.money;
    }
    if (!isPlainObject(next.settings)) next.settings = {};
    if (o.keepLater && parts.indexOf('tasks') >= 0) keepLaterTicks(next, current, snapshot);
    // Normalisation drops ticks before the tracker start: the earlier start keeps the ticks of
    // both documents.
    if (parts.indexOf('tasks') >= 0 || parts.indexOf('settings') >= 0) {
      var start = [trackerStartOf(current), trackerStartOf(snapshot)].filter(Boolean).sort()[0];
      if (start) next.settings.startDate = start;
    }
    startsCoverTicks(next);
    keepFirstRunDone(next, current);
    return next;
  }
  // Runs the core's full normalisation on a document other than the open one.
  function normalizedDocument(doc) {
    var open = state;
    state = doc;
    try { normalizeState(); return state; } finally { state = open; }
  }
  function restoredDocument(snapshot, parts, options) { return normalizedDocument(mergeSelected(state, snapshot, parts, options)); }

  /* A large document takes seconds to copy, merge and check; done in one task it froze the
     window. The work runs in slices that give the page back between them, and says how far it
     got once it has taken longer than a second. */
  var SLICE_MS = 40;
  var PROGRESS_AFTER_MS = 1000;
  var ARRAY_CHUNK = 1000;
  var KEYS_CHUNK = 200;
  // The next turn of the page's event loop: a message, which browsers do not delay the way they
  // delay nested zero timeouts; a timeout where there is no MessageChannel.
  var nextTurn = (function () {
    if (typeof MessageChannel !== 'function') return function () { return new Promise(function (resolve) { setTimeout(resolve, 0); }); };
    var channel = new MessageChannel();
    var waiting = [];
    channel.port1.onmessage = function () { var go = waiting.shift(); if (go) go(); };
    return function () { return new Promise(function (resolve) { waiting.push(resolve); channel.port2.postMessage(0); }); };
  })();
  function monotonicNow() {
    return window.performance && typeof window.performance.now === 'function' ? window.performance.now() : Date.now();
  }
  // How many records a document holds at its second level: the unit the work is counted in.
  function itemsOf(doc) {
    var n = 0;
    if (!isPlainObject(doc)) return 1;
    Object.keys(doc).forEach(function (key) {
      var member = doc[key];
      n += Array.isArray(member) ? member.length : isPlainObject(member) ? Object.keys(member).length : 1;
    });
    return Math.max(1, n);
  }
  function sliceWork(total, onProgress) {
    var work = { total: Math.max(1, total), done: 0, started: monotonicNow(), since: monotonicNow(), shown: -1 };
    // Counts `units` done and, when the slice has used its time, gives the page a turn.
    work.pace = async function (units) {
      work.done += units || 0;
      var now = monotonicNow();
      if (now - work.since < SLICE_MS) return;
      var percent = Math.min(99, Math.floor(work.done * 100 / work.total));
      if (onProgress && now - work.started >= PROGRESS_AFTER_MS && percent !== work.shown) { work.shown = percent; onProgress(percent); }
      await nextTurn();
      work.since = monotonicNow();
    };
    return work;
  }
  function putMember(out, key, value) {
    if (key === '__proto__') Object.defineProperty(out, key, { value: value, enumerable: true, writable: true, configurable: true });
    else out[key] = value;
  }
  // The same as deepCopy(doc), made a few hundred records at a time.
  async function copySliced(doc, work) {
    if (!isPlainObject(doc) || typeof doc.toJSON === 'function') return deepCopy(doc);
    var out = {};
    var keys = Object.keys(doc);
    for (var k = 0; k < keys.length; k++) {
      var member = doc[keys[k]];
      var kind = typeof member;
      if (member === undefined || kind === 'function' || kind === 'symbol') continue;
      if (Array.isArray(member) && member.length > ARRAY_CHUNK) {
        var list = [];
        for (var i = 0; i < member.length; i += ARRAY_CHUNK) {
          var part = member.slice(i, i + ARRAY_CHUNK);
          Array.prototype.push.apply(list, deepCopy(part));
          await work.pace(part.length);
        }
        putMember(out, keys[k], list);
      } else if (isPlainObject(member) && typeof member.toJSON !== 'function' && Object.keys(member).length > KEYS_CHUNK) {
        var inner = Object.keys(member), copy = {};
        for (var j = 0; j < inner.length; j += KEYS_CHUNK) {
          var some = {};
          inner.slice(j, j + KEYS_CHUNK).forEach(function (key) { putMember(some, key, member[key]); });
          var copied = deepCopy(some);
          Object.keys(copied).forEach(function (key) { putMember(copy, key, copied[key]); });
          await work.pace(Math.min(KEYS_CHUNK, inner.length - j));
        }
        putMember(out, keys[k], copy);
      } else {
        putMember(out, keys[k], deepCopy(member));
        await work.pace(Array.isArray(member) ? member.length : isPlainObject(member) ? Object.keys(member).length : 1);
      }
    }
    return out;
  }
  // restoredDocument(), with the copies made in slices; the core's normalisation is one step.
  async function restoredDocumentSliced(snapshot, parts, options, work) {
    var o = options || {};
    var current = state;
    var snap = await copySliced(snapshot, work);
    var mine = null;
    if (o.whole) await work.pace(itemsOf(current)); else mine = await copySliced(current, work);
    var next = mergeCopies(current, snapshot, snap, mine, parts, o);
    await work.pace(0);
    next = normalizedDocument(next);
    await work.pace(itemsOf(snapshot));
    return next;
  }

  function sectionHasData(id, doc, raw) {
    var s = summary(doc);
    if (id === 'tasks') return s.tasks + s.checks + s.extras > 0;
    if (id === 'goals') return s.goals > 0;
    if (id === 'money') return s.money > 0;
    var settings = raw ? raw.settings : doc.settings;
    return isPlainObject(settings) && Object.keys(settings).length > 0;
  }
  // The chosen sections that hold data now and would hold none after the restore.
  function sectionsEmptied(snapshot, parts, options, restored) {
    var after = restored || restoredDocument(snapshot, parts, options);
    return parts.filter(function (id) {
      if (!sectionHasData(id, state, null)) return false;
      return id === 'settings' ? !sectionHasData(id, after, snapshot) : !sectionHasData(id, after, null);
    });
  }

  function announceReplaced(reason) {
    try { window.dispatchEvent(new CustomEvent('quorvel-document-replaced', { detail: { reason: reason } })); } catch (error) { reportQuietly(error); }
  }
  function pluralCopies(n) { return countText(n, 'copies'); }

  /* ----------------------------------------------------------------------------------- */
  /* Copies                                                                               */
  /* ----------------------------------------------------------------------------------- */

  /* A copy of the open document: kept in the page at once and, with the local API, written by the
     host. `lasting` tells whether the host confirmed its file. */
  async function createCheckpoint(reason, options) {
    var why = reason === undefined ? 'manual' : asText(reason);
    var o = options || {};
    if (!state) return { text: null, lasting: false, id: '', error: 'Нет данных' };
    var text = JSON.stringify(preparedStateCopy(), null, 2);
    mirrorStateLocally(text);
    var local = addLocalBackup(text, why);
    if (local) {
      local.name = asText(o.name).trim().slice(0, 80);
      local.pinned = !!o.pinned;
      local.reason = why;
    }
    if (!quorvelApiBase()) return { text: text, lasting: false, id: '', error: 'Локальный API недоступен' };
    var query = [];
    if (asText(o.name).trim()) query.push('name=' + encodeURIComponent(asText(o.name).trim()));
    if (o.pinned) query.push('pinned=1');
    if (why === 'pre-restore') query.push('reason=pre-restore');
    try {
      var answer = await apiJson('/api/backup' + (query.length ? '?' + query.join('&') : ''), { method: 'POST', body: text, timeoutMs: 3500 });
      var id = answer && answer.ok && answer.id ? asText(answer.id) : '';
      return { text: text, lasting: !!id, id: id, error: id ? '' : 'нет ответа' };
    } catch (error) {
      return { text: text, lasting: false, id: '', error: asText(error && error.message) || 'нет ответа' };
    }
  }
  // The text of the copy, or null when there is no document or the host was there and did not
  // write it: a caller must not go on as if a lasting copy existed.
  async function createBackupNow(reason, options) {
    var result = await createCheckpoint(reason, options);
    if (result.text === null) return null;
    return quorvelApiBase() && !result.lasting ? null : result.text;
  }

  function localEntries() {
    return readLocalBackups().map(function (b) {
      return { id: b.id, createdAt: b.createdAt, size: b.size, source: 'local', reason: b.reason || 'manual', name: b.name || '', pinned: !!b.pinned };
    });
  }
  function entryTime(entry) {
    var t = Date.parse(asText(entry.createdAt));
    return isFinite(t) ? t : 0;
  }
  // Newest first; the host writes local times with an offset and the page UTC times, so the
  // instants are compared, and the texts only break ties.
  function sortEntries(list) {
    return list.sort(function (a, b) {
      return (entryTime(b) - entryTime(a)) || asText(b.createdAt).localeCompare(asText(a.createdAt));
    });
  }
  // The maximum as the document carries it for the page's own list; no save is asked for.
  function mirrorMaximum(n) {
    if (!state) return;
    if (!isPlainObject(state.settings)) state.settings = {};
    if (state.settings.maximumSavesV153 !== n) state.settings.maximumSavesV153 = n;
  }
  async function loadSaveData() {
    var seq = ++saves.loadSeq;
    var result = { entries: [], health: null, listing: 'none', listed: false, maximum: saves.maximum };
    if (quorvelApiBase()) {
      try {
        var data = await apiJson('/api/backups', { timeoutMs: 1600 });
        result.listing = 'ok';
        result.listed = Array.isArray(data && data.backups);
        result.entries = (result.listed ? data.backups : []).filter(isPlainObject).map(function (b) {
          return Object.assign({}, b, { source: 'file' });
        });
        result.health = isPlainObject(data && data.health) ? data.health : null;
        result.maximum = normalizeMaximumSaves(data && data.maximumSaves);
      } catch (error) {
        result.listing = 'failed';
      }
    }
    if (result.listing !== 'ok') result.entries = localEntries();
    sortEntries(result.entries);
    if (seq !== saves.loadSeq) return saves.entries;
    saves.entries = result.entries;
    saves.health = result.health;
    saves.listing = result.listing;
    saves.listed = result.listed;
    saves.maximum = result.maximum;
    // Only shown: opening the panel is no change, so the host's value is not written into the
    // document here (the user's own change of the maximum writes it).
    return saves.entries;
  }
  async function getBackupEntries() { return loadSaveData(); }

  async function readEntryBody(entry) {
    if (entry.source === 'import') return entry.body;
    if (entry.source === 'local') {
      var copy = readLocalBackups().filter(function (b) { return b.id === entry.id; })[0];
      if (!copy || !copy.body) throw new Error('Копия не найдена');
      return copy.body;
    }
    return apiText('/api/backup?id=' + encodeURIComponent(entry.id), { timeoutMs: 2200 });
  }
  function entryById(id) { return saves.entries.filter(function (e) { return e.id === id; })[0] || null; }

  /* ----------------------------------------------------------------------------------- */
  /* Markup                                                                               */
  /* ----------------------------------------------------------------------------------- */

  function panelHtml() {
    return '<section class="saves-v150" aria-labelledby="savesTitleV150">' +
      '<header class="card saves-v150-hero"><div class="saves-v150-hero-copy">' +
      '<small class="saves-v150-eyebrow">💾 СОХРАНЕНИЯ 2.0</small><h2 id="savesTitleV150">Машина времени</h2>' +
      '<p>Понятные контрольные точки, проверка защиты и безопасное восстановление.</p></div>' +
      '<div class="saves-v150-actions">' +
      '<button type="button" id="saveCheckpointV150" class="primary">+ Контрольная точка</button>' +
      '<button type="button" id="saveExportV150" class="ghost">Экспорт JSON</button>' +
      '<button type="button" id="saveImportV150" class="ghost">Импорт</button>' +
      '<input type="file" id="saveImportInputV150" accept="application/json,.json" hidden aria-hidden="true" tabindex="-1">' +
      '</div></header>' +
      '<div id="saveHealthV150" class="saves-v150-health">' + healthHtml() + '</div>' +
      '<div class="saves-v150-main">' +
      '<section class="card saves-v150-timeline-card" aria-labelledby="saveTimelineTitleV150">' +
      '<div class="saves-v150-timeline-head"><h3 id="saveTimelineTitleV150">🕰️ Контрольные точки</h3>' +
      '<span id="saveCountV150" class="saves-v150-count">' + pluralCopies(saves.entries.length) + '</span></div>' +
      '<div id="saveTimelineV150" class="saves-v150-timeline">' + timelineHtml() + '</div></section>' +
      '<aside class="card saves-v150-guide" aria-labelledby="saveGuideTitleV150"><h3 id="saveGuideTitleV150">Как защищены данные</h3><ul>' +
      guideItem('⚡', 'Сразу', 'Изменения записываются автоматически.') +
      guideItem('🛡️', 'Перед заменой', 'Создаётся страховочная копия.') +
      guideItem('📌', 'Без удаления', 'Закреплённые точки не входят в выбранный лимит.') +
      '</ul><div class="saves-v150-maximum"><label for="maximumSavesV153">🗂️ Максимум сохранений</label>' +
      '<small id="maximumSavesHintV150">От 3 до 100 незакреплённых копий</small>' +
      '<input type="number" id="maximumSavesV153" min="3" max="100" step="1" inputmode="numeric" value="' + saves.maximum + '" aria-describedby="maximumSavesHintV150">' +
      '</div></aside></div></section>';
  }
  function guideItem(icon, title, text) {
    return '<li><span aria-hidden="true">' + icon + '</span><div><b>' + title + '</b><small>' + text + '</small></div></li>';
  }
  function healthCard(kind, icon, title, line) {
    return '<article class="save-health-v150' + (kind ? ' ' + kind : '') + '"><span class="save-health-icon-v150" aria-hidden="true">' + icon + '</span>' +
      '<div><b>' + escapeHtml(title) + '</b><small>' + escapeHtml(line) + '</small></div></article>';
  }
  /* Fine, warning or unknown: without an answer from the host nothing is known about its files. */
  function healthHtml() {
    var h = saves.health;
    var why = saves.listing === 'none' ? 'Нет связи с приложением' : 'Список копий не получен';
    var cards = [];
    if (!h) {
      cards.push(healthCard('unknown', '❔', 'Состояние файла неизвестно', why));
      cards.push(healthCard('unknown', '❔', 'Состояние страховки неизвестно', why));
    } else {
      cards.push(h.stateOK ? healthCard('', '✅', 'Основной файл исправен', 'state.json читается и обновляется')
        : healthCard('warn', '⚠️', 'Нужна проверка файла', 'state.json не подтверждён'));
      cards.push(h.fallbackOK ? healthCard('', '🛡️', 'Страховка готова', 'Резервный .bak и профиль приложения')
        : healthCard('warn', '🟡', 'Страховка создаётся', 'Резервный .bak и профиль приложения'));
    }
    if (h && saves.listed) {
      var last = asText(h.lastBackupAt);
      cards.push(healthCard('', '🕒', last ? backupReadableTime(last) : 'ещё не создана', 'Последняя файловая копия'));
    } else {
      cards.push(healthCard('unknown', '❔', 'Неизвестно', 'Последняя файловая копия'));
    }
    return cards.join('') + copyFailureHtml();
  }
  /* An automatic copy the host could not write (its health block's `copyFailure`, present until a
     copy is written again): the save itself stood, so this is a warning under the cards, not an
     error. The host names the cause as "no-space", "no-access" or "other". */
  var COPY_FAILURE_CAUSES = { 'no-space': 'нет места на диске', 'no-access': 'нет доступа к папке с данными' };
  function copyFailureHtml() {
    var failure = saves.health && saves.health.copyFailure;
    if (!isPlainObject(failure)) return '';
    var copy = failure.copy === 'fallback' ? 'Страховочная копия state.json.bak не записана' : 'Автоматическая копия за сегодня не записана';
    var cause = Object.prototype.hasOwnProperty.call(COPY_FAILURE_CAUSES, failure.cause) ? COPY_FAILURE_CAUSES[failure.cause] : 'ошибка записи на диск';
    return healthCard('warn save-copy-failure-v150', '⚠️', copy + ': ' + cause, 'Данные сохранены; копия будет записана при следующем сохранении');
  }
  if (window.quorvelI18n && typeof window.quorvelI18n.extend === 'function') {
    try {
      window.quorvelI18n.extend({
        entries: { 'Данные сохранены; копия будет записана при следующем сохранении': 'Your data is saved; the copy will be written at the next save' },
        patterns: [[/^(Автоматическая копия за сегодня|Страховочная копия state\.json\.bak) не записана: (нет места на диске|нет доступа к папке с данными|ошибка записи на диск)$/,
          function (m, copy, cause) {
            return (copy.indexOf('state.json.bak') >= 0 ? 'The state.json.bak fallback copy was not written: ' : 'Today\'s automatic copy was not written: ') +
              ({ 'нет места на диске': 'the disk is full', 'нет доступа к папке с данными': 'no access to the data folder' }[cause] || 'a disk write error');
          }]]
      });
    } catch (error) { reportQuietly(error); }
  }
  function timelineHtml() {
    if (!saves.entries.length) return '<p class="empty mini-empty">Контрольных точек пока нет. Создайте первую перед важным изменением.</p>';
    return saves.entries.map(rowHtml).join('');
  }
  function rowHtml(entry) {
    var auto = isAutoEntry(entry);
    var icon = entry.pinned ? '📌' : auto ? '🕒' : '💾';
    return '<article class="save-point-v150' + (entry.pinned ? ' pinned' : '') + (auto ? ' auto' : '') + '" data-save-id="' + escapeAttr(entry.id) +
      '" data-save-source="' + escapeAttr(entry.source) + '">' +
      '<span class="save-point-icon-v150" aria-hidden="true">' + icon + '</span>' +
      '<div class="save-point-copy-v150"><b>' + labelHtml(entry) + '</b>' + (entry.pinned ? ' <small class="save-point-flag-v150">закреплено</small>' : '') +
      '<small class="save-point-meta-v150"><span>' + escapeHtml(backupReadableTime(entry.createdAt)) + '</span> • <span>' +
      escapeHtml(backupSizeLabel(entry.size)) + '</span> • <span>' + (entry.source === 'file' ? 'на диске' : 'в профиле') + '</span></small></div>' +
      '<div class="save-point-actions-v150">' +
      '<button type="button" class="ghost save-pin-v150' + (entry.pinned ? ' active' : '') + '" aria-pressed="' + !!entry.pinned + '" title="' +
      (entry.pinned ? 'Открепить' : 'Не удалять автоматически') + '">' + (entry.pinned ? 'Закреплено' : 'Закрепить') + '</button>' +
      '<button type="button" class="ghost save-download-v150">Скачать</button>' +
      '<button type="button" class="primary save-preview-open-v150">Открыть</button></div></article>';
  }

  function savesSettingsContentV497() {
    var history = '';
    if (previousContent) {
      var holder = document.createElement('div');
      holder.innerHTML = previousContent();
      var card = holder.querySelector('.action-history-card-v499');
      history = card ? card.outerHTML : '';
    }
    if (!history && typeof actionHistoryPanelHtml === 'function') history = actionHistoryPanelHtml();
    return '<section class="settings-save-tab-v497">' + panelHtml() + history + '</section>';
  }

  /* ----------------------------------------------------------------------------------- */
  /* Panel                                                                                */
  /* ----------------------------------------------------------------------------------- */

  function panel() { return document.querySelector('.saves-v150'); }
  function drawPanelParts() {
    var root = panel();
    if (!root) return;
    var health = root.querySelector('#saveHealthV150');
    if (health) health.innerHTML = healthHtml();
    var timeline = root.querySelector('#saveTimelineV150');
    if (timeline) timeline.innerHTML = timelineHtml();
    var count = root.querySelector('#saveCountV150');
    if (count) count.textContent = pluralCopies(saves.entries.length);
    var field = root.querySelector('#maximumSavesV153');
    if (field && document.activeElement !== field && !field.disabled) field.value = String(saves.maximum);
  }
  // Never rejects: a refresh runs in the background of every redraw of the page.
  async function refreshSaves() {
    try {
      await loadSaveData();
      drawPanelParts();
    } catch (error) {
      reportQuietly(error);
    }
    return saves.entries;
  }

  function bindBackupManager(root) {
    if (previousBinder) {
      try { previousBinder(root); } catch (error) { reportQuietly(error); }
    } else if (typeof bindActionHistoryPanel === 'function') {
      bindActionHistoryPanel(root || document);
    }
    var section = panel();
    if (!section) return;
    var page = section.closest('.settings-v497-page');
    if (page) {
      $$(':scope > .settings-v497-hero', page).forEach(function (el) { el.remove(); });
      // Without the settings centre the tab strip is the only way back to the tasks page.
      if (typeof window.openQuorvelSettingsGroupV129 === 'function') $$(':scope > .settings-tabs-v497', page).forEach(function (el) { el.remove(); });
    }
    if (section.dataset.bound !== '1') {
      section.dataset.bound = '1';
      bindPanel(section);
    }
    drawPanelParts();
    refreshSaves();
  }
  function bindPanel(section) {
    section.querySelector('#saveCheckpointV150').addEventListener('click', openCheckpointDialog);
    section.querySelector('#saveExportV150').addEventListener('click', function () { downloadCurrentJson(); });
    var input = section.querySelector('#saveImportInputV150');
    section.querySelector('#saveImportV150').addEventListener('click', function () { input.click(); });
    input.addEventListener('change', function () {
      var file = input.files && input.files[0];
      if (file) importFile(file).finally(function () { input.value = ''; });
    });
    section.querySelector('#saveTimelineV150').addEventListener('click', onTimelineClick);
    var field = section.querySelector('#maximumSavesV153');
    field.addEventListener('keydown', function (event) {
      if (event.key === 'Enter') { event.preventDefault(); commitMaximum(field); }
    });
    field.addEventListener('blur', function () { commitMaximum(field); });
    // Spinner steps and arrow keys fire "change" while the field has focus: only the value the
    // user leaves the field with (or confirms with Enter) is applied.
    field.addEventListener('change', function () { if (document.activeElement !== field) commitMaximum(field); });
  }
  function onTimelineClick(event) {
    var button = event.target && event.target.closest ? event.target.closest('button') : null;
    var row = button ? button.closest('.save-point-v150') : null;
    if (!row) return;
    var entry = entryById(row.getAttribute('data-save-id'));
    if (!entry) return;
    if (button.classList.contains('save-pin-v150')) togglePin(entry);
    else if (button.classList.contains('save-download-v150')) downloadEntry(entry);
    else if (button.classList.contains('save-preview-open-v150')) openPreview(entry);
  }

  async function togglePin(entry) {
    var pinned = !entry.pinned;
    try {
      if (entry.source === 'local') {
        var copy = readLocalBackups().filter(function (b) { return b.id === entry.id; })[0];
        if (!copy) throw new Error('Копия не найдена');
        copy.pinned = pinned;
      } else {
        await apiJson('/api/backup?action=pin&id=' + encodeURIComponent(entry.id) + '&pinned=' + (pinned ? '1' : '0'), { method: 'POST', body: '{}' });
      }
      await refreshSaves();
      showToast(pinned ? 'Контрольная точка закреплена' : 'Контрольная точка откреплена');
    } catch (error) {
      showToast('Не удалось изменить закрепление');
    }
  }
  async function downloadEntry(entry) {
    try {
      var body = await readEntryBody(entry);
      downloadTextFile(body, backupFileName('quorvel-checkpoint'));
    } catch (error) {
      showToast('Не удалось скачать копию');
    }
  }

  /* ----------------------------------------------------------------------------------- */
  /* Dialogs                                                                              */
  /* ----------------------------------------------------------------------------------- */

  if (typeof MODAL_VARIANT_CLASSES !== 'undefined' && Array.isArray(MODAL_VARIANT_CLASSES)) MODAL_VARIANT_CLASSES.push('saves-modal-v150');
  var dialogSeq = 0;
  // Opens the shared dialog with this module's content; returns a token that tells later whether
  // the dialog still shows it.
  function openSavesDialog(titleHtml, bodyHtml, okText, cancelText) {
    var modal = document.getElementById('modal');
    if (!modal) return 0;
    closeModal();
    modal.classList.add('saves-modal-v150');
    $('#modalTitle').innerHTML = titleHtml;
    $('#modalBody').innerHTML = bodyHtml;
    var submit = $('#modalSubmit');
    submit.textContent = okText;
    submit.className = 'primary';
    submit.disabled = false;
    $('#modalCancel').textContent = cancelText || 'Отмена';
    openModalDialog();
    modal.dataset.savesDialog = String(++dialogSeq);
    return dialogSeq;
  }
  function dialogStillOpen(token) {
    var modal = document.getElementById('modal');
    return !!modal && isModalOpen(modal) && modal.dataset.savesDialog === String(token) && modal.classList.contains('saves-modal-v150');
  }

  function openCheckpointDialog() {
    var token = openSavesDialog(escapeHtml('Новая контрольная точка'),
      '<div class="saves-v150-dialog"><div class="field"><label for="checkpointNameV150">Название</label>' +
      '<input id="checkpointNameV150" maxlength="80" autocomplete="off" translate="no" aria-required="true" placeholder="Например: до изменения расписания"></div>' +
      '<label class="saves-v150-check"><input type="checkbox" id="checkpointPinnedV150" checked> <span>📌 Закрепить и не удалять автоматически</span></label>' +
      '<p class="muted">Сохранятся задачи, отметки, цели, финансы и настройки. Текущая работа приложения не прервётся.</p></div>',
      'Создать');
    if (!token) return;
    var name = $('#checkpointNameV150');
    if (name) name.focus();
    $('#modalForm').onsubmit = async function (event) {
      if (event) event.preventDefault();
      var field = $('#checkpointNameV150');
      var title = field ? field.value.trim() : '';
      if (!title) {
        showToast('Введите название контрольной точки');
        if (field) field.focus();
        return;
      }
      var submit = $('#modalSubmit');
      submit.disabled = true;
      var result = await createCheckpoint('checkpoint', { name: title, pinned: !!($('#checkpointPinnedV150') || {}).checked });
      submit.disabled = false;
      if (quorvelApiBase() && !result.lasting) {
        // The page holds a copy, but the host wrote no file: saying "created" would be untrue.
        showToast('Не удалось записать контрольную точку на диск: ' + result.error);
        refreshSaves();
        return;
      }
      if (dialogStillOpen(token)) closeModal();
      await refreshSaves();
      showToast(result.lasting ? 'Контрольная точка создана' : 'Контрольная точка создана только в профиле приложения');
    };
  }

  /* What a restore adds and removes, section by section, compared by id (ticks by day and task):
     a net figure would hide a removal behind an addition. */
  function idsOf(list) {
    var out = Object.create(null);
    (Array.isArray(list) ? list : []).forEach(function (item, index) {
      if (isPlainObject(item)) out[asText(item.id) || '#' + index] = item;
    });
    return out;
  }
  function keyDifference(before, after) {
    var added = Object.keys(after).filter(function (k) { return !(k in before); });
    var removed = Object.keys(before).filter(function (k) { return !(k in after); });
    return { added: added, removed: removed };
  }
  function tickMap(doc) {
    var out = Object.create(null);
    tickKeys(doc).forEach(function (key) { out[key] = true; });
    return out;
  }
  function restoreChanges(before, after) {
    var tasksBefore = idsOf(before.habits), tasksAfter = idsOf(after.habits);
    var titleOf = function (id) {
      var task = tasksBefore[id] || tasksAfter[id];
      return task ? asText(task.title).trim() || 'Без названия' : id;
    };
    var changes = {
      tasks: keyDifference(tasksBefore, tasksAfter),
      checks: keyDifference(tickMap(before), tickMap(after)),
      goals: keyDifference(idsOf(before.goals), idsOf(after.goals)),
      money: keyDifference(idsOf(before.money), idsOf(after.money))
    };
    changes.lostTasks = changes.tasks.removed.map(titleOf).sort(function (x, y) { return x.localeCompare(y, 'ru'); });
    changes.lostTicks = changes.checks.removed.map(function (key) { return { day: key.slice(0, 10), title: titleOf(key.slice(11)) }; })
      .sort(function (x, y) { return x.day < y.day ? -1 : x.day > y.day ? 1 : x.title.localeCompare(y.title, 'ru'); });
    return changes;
  }
  var LOST_SHOWN = 20;
  function tileHtml(kind, count, change) {
    return '<div class="saves-v150-tile"><b>' + countText(count, kind) + '</b><small>(+' + change.added.length + ' / −' + change.removed.length + ')</small></div>';
  }
  function lostListHtml(title, items) {
    if (!items.length) return '';
    var more = items.length - LOST_SHOWN;
    return '<div class="saves-v150-lost"><b>' + escapeHtml(title) + '</b><ul>' + items.slice(0, LOST_SHOWN).map(function (item) { return '<li>' + item + '</li>'; }).join('') +
      '</ul>' + (more > 0 ? '<small>' + escapeHtml('…и ещё ' + more) + '</small>' : '') + '</div>';
  }
  function factsHtml(snapshot, parts, options) { return factsHtmlOf(restoredDocument(snapshot, parts, options)); }
  function factsHtmlOf(after) {
    var then = summary(after);
    var changes = restoreChanges(state, after);
    var lostTasks = changes.lostTasks.map(function (title) { return '<span translate="no">' + escapeHtml(title) + '</span>'; });
    var lostTicks = changes.lostTicks.map(function (tick) {
      return '<span>' + escapeHtml(formatDateShort(tick.day)) + '</span> — <span translate="no">' + escapeHtml(tick.title) + '</span>';
    });
    return '<div class="saves-v150-tiles">' + tileHtml('tasks', then.tasks, changes.tasks) + tileHtml('checks', then.checks, changes.checks) +
      tileHtml('goals', then.goals, changes.goals) + tileHtml('money', then.money, changes.money) + '</div>' +
      lostListHtml('Исчезнут задачи:', lostTasks) + lostListHtml('Исчезнут отметки:', lostTicks);
  }
  async function openPreview(entry, parsed) {
    var snapshot = parsed || null;
    try {
      if (!snapshot) snapshot = parseSnapshot(await readEntryBody(entry));
    } catch (error) {
      var message = ownMessage(error, 'файл не читается');
      showToast(entry.source === 'import' ? IMPORT_FAILED + ': ' + message : (cap(message) || 'Не удалось открыть копию'));
      return;
    }
    try {
      showPreview(entry, snapshot);
    } catch (error) {
      showToast(asText(error && error.message) || 'Не удалось открыть копию');
    }
  }
  // A small document is counted at once; a large one in slices, its tiles filled when done (a
  // later choice wins over an earlier count still under way).
  var LARGE_ITEMS = 20000;
  var factsSeq = 0;
  function showFacts(snapshot, parts, options, token) {
    var facts = $('#restoreFactsV150');
    var seq = ++factsSeq;
    if (!facts) return;
    if (itemsOf(snapshot) + itemsOf(state) < LARGE_ITEMS) { facts.innerHTML = factsHtml(snapshot, parts, options); return; }
    facts.setAttribute('aria-busy', 'true');
    facts.innerHTML = '<p class="muted">' + escapeHtml('Подсчёт изменений…') + '</p>';
    restoredDocumentSliced(snapshot, parts, options, sliceWork(1, null)).then(function (after) {
      if (seq !== factsSeq || !dialogStillOpen(token)) return;
      facts.innerHTML = factsHtmlOf(after);
      facts.removeAttribute('aria-busy');
    }).catch(function (error) {
      showToast(asText(error && error.message) || 'Не удалось открыть копию');
    });
  }
  function previewChoice() {
    var body = $('#modalBody');
    var whole = $('#restoreWholeV150');
    var keep = $('#restoreKeepLaterV150');
    return {
      parts: $$('[data-restore-part]', body).filter(function (b) { return b.checked; }).map(function (b) { return b.getAttribute('data-restore-part'); }),
      options: { whole: !!(whole && whole.checked), keepLater: !!(keep && keep.checked) }
    };
  }
  function showPreview(entry, snapshot) {
    var skipped = snapshot[SKIPPED_MEMBER] || null;
    delete snapshot[SKIPPED_MEMBER];
    var body = '<div class="saves-v150-dialog saves-v150-preview">' +
      '<p class="saves-v150-when">Копия от <span>' + escapeHtml(backupReadableTime(entry.createdAt)) + '</span></p>' +
      '<div id="restoreFactsV150"></div>' + skippedHtml(skipped) +
      '<p class="muted">Выберите, какие данные вернуть. Перед восстановлением текущая версия сохранится в закреплённой копии.</p>' +
      '<fieldset class="saves-v150-parts"><legend>Разделы</legend>' + PARTS.map(function (p) {
        return '<label class="saves-v150-check"><input type="checkbox" data-restore-part="' + p.id + '" checked> <span>' + p.label + '</span></label>';
      }).join('') + '</fieldset>' +
      '<label class="saves-v150-check"><input type="checkbox" id="restoreKeepLaterV150"> <span>Сохранить отметки, сделанные после этой копии</span></label>' +
      '<label class="saves-v150-check"><input type="checkbox" id="restoreWholeV150"> <span>♻️ Вернуть всё целиком: заметки, историю действий и настройки интерфейса</span></label>' +
      '<div class="saves-v150-warning" id="restoreWarningV150" role="alert" hidden></div></div>';
    var token = openSavesDialog(labelHtml(entry), body, 'Восстановить выбранное');
    if (!token) return;
    showFacts(snapshot, ALL_PARTS, {}, token);
    var confirmedEmpty = '';
    var onChoice = function () {
      confirmedEmpty = '';
      var choice = previewChoice();
      var whole = choice.options.whole;
      $$('[data-restore-part]', $('#modalBody')).forEach(function (box) { if (whole) box.checked = true; box.disabled = whole; });
      var warning = $('#restoreWarningV150');
      if (warning) { warning.hidden = true; warning.innerHTML = ''; }
      var submit = $('#modalSubmit');
      submit.textContent = whole ? 'Восстановить всё' : 'Восстановить выбранное';
      submit.className = 'primary';
      showFacts(snapshot, whole ? ALL_PARTS : choice.parts, choice.options, token);
    };
    $$('#modalBody input[type="checkbox"]').forEach(function (box) { box.addEventListener('change', onChoice); });
    $('#modalForm').onsubmit = async function (event) {
      if (event) event.preventDefault();
      // The work gives the page turns: a second submit meanwhile must not start another restore.
      if (restoreRunning) return;
      var choice = previewChoice();
      var parts = choice.options.whole ? ALL_PARTS : choice.parts;
      if (!parts.length) { showToast('Выберите хотя бы один раздел'); return; }
      restoreRunning = true;
      try {
        var prepared = await prepareRestore(snapshot, parts, token, choice.options);
        var emptied = sectionsEmptied(snapshot, parts, choice.options, prepared.restored);
        // A section that would be left empty is restored only after a second, explicit yes.
        if (emptied.length && confirmedEmpty !== emptied.join(',')) {
          prepared.enable();
          confirmedEmpty = emptied.join(',');
          if (dialogStillOpen(token)) showEmptyWarning(emptied);
          return;
        }
        await restoreSelected(snapshot, parts, token, choice.options, prepared);
      } finally {
        restoreRunning = false;
      }
    };
  }
  function showEmptyWarning(emptied) {
    var warning = $('#restoreWarningV150');
    var names = PARTS.filter(function (p) { return emptied.indexOf(p.id) >= 0; }).map(function (p) { return '<li>' + p.name + '</li>'; }).join('');
    warning.innerHTML = '<p><b>Эти разделы станут пустыми:</b></p><ul>' + names + '</ul>' +
      '<p>Сейчас в них есть данные. Восстановить всё равно?</p>';
    warning.hidden = false;
    var submit = $('#modalSubmit');
    submit.textContent = 'Да, оставить пустыми';
    submit.className = 'danger';
    submit.focus();
  }

  /* Restores the chosen sections (or the whole document). Refused without a lasting copy of the
     current document, which is pinned: pruning must never delete the only record of what the
     restore replaced. When the host does not confirm the save, the previous document is put back. */
  var restoreRunning = false;
  // Disables the button and builds the restored document in slices; the button shows the share
  // done once the work passes a second.
  async function prepareRestore(snapshot, parts, token, options) {
    var submit = $('#modalSubmit');
    var label = submit.textContent;
    submit.disabled = true;
    // A heavy document takes seconds to copy and save: the button says the work is under way.
    submit.textContent = 'Восстановление…';
    var work = sliceWork(2 * itemsOf(snapshot) + 3 * itemsOf(state), function (percent) {
      if (dialogStillOpen(token)) submit.textContent = 'Восстановление… ' + percent + ' %';
    });
    // The choices stay as they were taken until the work ends.
    var boxes = $$('#modalBody input').filter(function (box) { return !box.disabled; });
    boxes.forEach(function (box) { box.disabled = true; });
    var enable = function () {
      if (!dialogStillOpen(token)) return;
      boxes.forEach(function (box) { box.disabled = false; });
      submit.disabled = false;
      submit.textContent = label;
    };
    try {
      // One turn first, so the page can show the disabled button before the work starts.
      await nextTurn();
      return { restored: await restoredDocumentSliced(snapshot, parts, options, work), work: work, enable: enable };
    } catch (error) {
      enable();
      throw error;
    }
  }
  async function restoreSelected(snapshot, parts, token, options, prepared) {
    var o = options || {};
    if (!prepared) prepared = await prepareRestore(snapshot, parts, token, o);
    var submit = $('#modalSubmit');
    var enable = prepared.enable;
    var restored = prepared.restored;
    var size = new TextEncoder().encode(JSON.stringify(restored)).length * SAVE_COPIES;
    await prepared.work.pace(itemsOf(restored));
    if (size > HOST_DOCUMENT_LIMIT) {
      enable();
      showToast('Восстановление отменено: данных слишком много для сохранения — ' + megabytes(size) + ' МБ при пределе ' + megabytes(HOST_DOCUMENT_LIMIT) + ' МБ. Снимите часть разделов.');
      return false;
    }
    var copy = await createCheckpoint('pre-restore', { name: PRE_RESTORE_NAME, pinned: true });
    if (!copy.lasting) {
      enable();
      showToast('Не удалось создать копию «До восстановления», восстановление отменено: ' + copy.error);
      refreshSaves();
      return false;
    }
    var previous = await copySliced(state, prepared.work);
    var undoBefore = historyV499.undoStack.slice();
    state = restored;
    var ok = false;
    try { ok = await saveCriticalV499('restore-selected'); } catch (error) { ok = false; }
    if (!ok) {
      putBack(previous, undoBefore);
      enable();
      showToast('Не удалось подтвердить восстановление — прежние данные возвращены');
      return false;
    }
    if (o.whole) restorePreferences(snapshot[PREFERENCES_MEMBER]);
    // The shared dialog's button is left as the next dialog expects to find it.
    submit.disabled = false;
    if (dialogStillOpen(token)) closeModal();
    announceReplaced('restore');
    render();
    showToast((o.whole ? 'Все данные восстановлены' : 'Выбранные данные восстановлены') + '. Прежняя версия — в закреплённой копии «До восстановления».');
    return true;
  }
  // The interface preferences a pre-wipe copy holds, put back where the page keeps them (the
  // bridge passes each change on to the host).
  function restorePreferences(entries) {
    if (!isPlainObject(entries)) return;
    Object.keys(entries).forEach(function (key) {
      if (key.indexOf('quorvel') !== 0 || key.charAt(7) === ':' || typeof entries[key] !== 'string') return;
      try { window.localStorage.setItem(key, entries[key]); } catch (error) { reportQuietly(error); }
    });
    var language = null;
    try { language = JSON.parse(entries.quorvelPreferencesV129 || entries.quorvelPreferencesV128 || 'null').language || null; } catch (error) { language = null; }
    try { window.dispatchEvent(new CustomEvent('quorvel-preferences-restored', { detail: { language: language, locked: false } })); } catch (error) { reportQuietly(error); }
  }
  function putBack(previous, undoBefore) {
    state = previous;
    historyV499.undoStack = undoBefore;
    historyV499.pendingEntry = null;
    hideUndoNotice();
    mirrorStateLocally(JSON.stringify(state));
    forgetCommittedCheckpoint();
    announceReplaced('restore-undone');
    render();
  }

  function readFileText(file) {
    if (typeof file.text === 'function') return file.text();
    return new Promise(function (resolve, reject) {
      var reader = new FileReader();
      reader.onload = function () { resolve(asText(reader.result)); };
      reader.onerror = function () { reject(reader.error || new Error('файл не читается')); };
      reader.readAsText(file);
    });
  }
  async function importFile(file) {
    var text, snapshot;
    // Refused before it is read: parsing a file the host would never store froze the window.
    if (file.size > HOST_DOCUMENT_LIMIT) {
      showToast(IMPORT_FAILED + ': ' + tooLargeText(file.size));
      return false;
    }
    try {
      text = await readFileText(file);
      snapshot = await parseSnapshotSliced(text, sliceWork(1, null));
    } catch (error) {
      showToast(IMPORT_FAILED + ': ' + ownMessage(error, 'файл не читается'));
      return false;
    }
    var now = Date.now();
    var entry = {
      id: 'import-' + now, source: 'import', name: 'Импорт: ' + asText(file.name), createdAt: new Date(now).toISOString(),
      size: text.length, reason: 'import', body: text
    };
    await openPreview(entry, snapshot);
    return true;
  }

  /* ----------------------------------------------------------------------------------- */
  /* The maximum                                                                          */
  /* ----------------------------------------------------------------------------------- */

  // How many copies the new maximum would delete at once (null when unknown).
  function copiesDeletedBy(n) {
    if (saves.listing === 'ok') {
      if (!saves.listed) return null;
      var unpinned = saves.entries.filter(function (e) { return e.source === 'file' && !e.pinned; }).length;
      return Math.max(0, unpinned - n);
    }
    if (saves.listing === 'failed') return n < saves.maximum ? null : 0;
    return Math.max(0, readLocalBackups().length - n);
  }
  var maximumAsking = false;
  function commitMaximum(field) {
    if (!field || field.disabled || maximumAsking) return;
    var n = normalizeMaximumSaves(field.value);
    field.value = String(n);
    if (n === saves.maximum) return;
    var deleted = copiesDeletedBy(n);
    if (deleted === 0) { applyMaximum(field, n); return; }
    // Nothing changes until the user agrees; the field shows the kept value meanwhile.
    field.value = String(saves.maximum);
    maximumAsking = true;
    askConfirm({
      title: 'Удалить лишние копии?',
      message: deleted === null ? 'Копии сверх нового лимита будут удалены. Закреплённые останутся.'
        : 'Незакреплённых копий сверх лимита: ' + deleted + '. Они будут удалены, закреплённые останутся.',
      okText: 'Удалить копии',
      danger: true,
      onOk: function () { field.value = String(n); applyMaximum(field, n); }
    });
    setTimeout(function () { maximumAsking = false; }, 0);
  }
  async function applyMaximum(field, n) {
    field.disabled = true;
    try {
      if (quorvelApiBase()) {
        var answer = await apiJson('/api/backups', { method: 'POST', body: JSON.stringify({ maximumSaves: n }), timeoutMs: 2500 });
        saves.maximum = normalizeMaximumSaves(answer && answer.maximumSaves);
      } else {
        saves.maximum = n;
      }
      mirrorMaximum(saves.maximum);
      writeLocalBackups(readLocalBackups());
      saveCriticalV499('maximum-saves-v153');
      field.disabled = false;
      await refreshSaves();
      showToast('Лимит сохранений: ' + saves.maximum);
      return true;
    } catch (error) {
      field.value = String(saves.maximum);
      showToast('Не удалось изменить лимит сохранений');
      return false;
    } finally {
      field.disabled = false;
      if (document.activeElement !== field) field.value = String(saves.maximum);
    }
  }

  // The maximum is mirrored from the host's own file: keeping it current is bookkeeping, not a
  // change of the user's data, and an undo keeps the value the host has.
  if (typeof registerViewOnlyPart === 'function') {
    registerViewOnlyPart(['settings', 'maximumSavesV153'], function () { return undefined; }, function (current) { return current; });
  }

  /* ----------------------------------------------------------------------------------- */
  /* English                                                                              */
  /* ----------------------------------------------------------------------------------- */

  var IMPORT_DETAILS = {
    'файл не читается как JSON': 'the file is not valid JSON',
    'это не данные Quorvel': 'this is not Quorvel data',
    'в файле нет задач, отметок и настроек Quorvel': 'it holds no Quorvel tasks, checks or settings',
    'файл не читается': 'the file cannot be read',
    'в файле слишком глубокая вложенность': 'the file is nested too deeply'
  };
  function englishDetail(text) {
    if (IMPORT_DETAILS[text]) return IMPORT_DETAILS[text];
    var heavy = /^файл весит ([\d.,\s]+) МБ, а приложение хранит данные до ([\d.,\s]+) МБ$/.exec(text);
    if (heavy) return 'the file is ' + heavy[1] + ' MB, and the app keeps data up to ' + heavy[2] + ' MB';
    var damaged = /^повреждён раздел (\w+)$/.exec(text);
    return damaged ? 'the ' + damaged[1] + ' section is damaged' : text;
  }
  function englishCount(match, n, noun) {
    var stem = Object.keys(EN_FORMS).filter(function (s) { return noun.indexOf(s) === 0; })[0];
    var forms = EN_FORMS[stem];
    return n + ' ' + (pluralCategory('en-US', Number(n)) === 'one' ? forms[0] : forms[1]);
  }
  if (window.quorvelI18n && typeof window.quorvelI18n.extend === 'function') {
    try {
      window.quorvelI18n.extend({
        entries: {
          '💾 СОХРАНЕНИЯ 2.0': '💾 SAVES 2.0',
          'Машина времени': 'Time machine',
          'Понятные контрольные точки, проверка защиты и безопасное восстановление.': 'Clear checkpoints, a protection check and safe restores.',
          '+ Контрольная точка': '+ Checkpoint',
          'Экспорт JSON': 'Export JSON',
          'Импорт': 'Import',
          'Импорт:': 'Import:',
          '🕰️ Контрольные точки': '🕰️ Checkpoints',
          'Как защищены данные': 'How your data is protected',
          'Сразу': 'At once',
          'Изменения записываются автоматически.': 'Changes are saved automatically.',
          'Перед заменой': 'Before replacing',
          'Создаётся страховочная копия.': 'A safety copy is made.',
          'Без удаления': 'Never deleted',
          'Закреплённые точки не входят в выбранный лимит.': 'Pinned checkpoints do not count towards the limit.',
          '🗂️ Максимум сохранений': '🗂️ Maximum saves',
          'От 3 до 100 незакреплённых копий': '3 to 100 unpinned copies',
          'Основной файл исправен': 'Main file is healthy',
          'Нужна проверка файла': 'Main file needs a check',
          'state.json читается и обновляется': 'state.json reads and updates',
          'state.json не подтверждён': 'state.json is not confirmed',
          'Страховка готова': 'Fallback copy is ready',
          'Страховка создаётся': 'Fallback copy is being made',
          'Резервный .bak и профиль приложения': 'The .bak copy and the app profile',
          'Состояние файла неизвестно': 'Main file state unknown',
          'Состояние страховки неизвестно': 'Fallback copy state unknown',
          'Нет связи с приложением': 'No connection to the app',
          'Список копий не получен': 'The list of copies did not arrive',
          'Неизвестно': 'Unknown',
          'ещё не создана': 'none yet',
          'Последняя файловая копия': 'Latest file copy',
          'Контрольных точек пока нет. Создайте первую перед важным изменением.': 'No checkpoints yet. Create one before an important change.',
          'Автоматическая копия': 'Automatic copy',
          'До восстановления': 'Before restore',
          'До импорта': 'Before import',
          'Ручная копия': 'Manual copy',
          'закреплено': 'pinned',
          'на диске': 'on disk',
          'в профиле': 'in the app profile',
          'Открепить': 'Unpin',
          'Не удалять автоматически': 'Never delete automatically',
          'Закреплено': 'Pinned',
          'Закрепить': 'Pin',
          'Скачать': 'Download',
          'Открыть': 'Open',
          'Новая контрольная точка': 'New checkpoint',
          'Название': 'Name',
          'Например: до изменения расписания': 'For example: before the schedule change',
          '📌 Закрепить и не удалять автоматически': '📌 Pin and never delete automatically',
          'Сохранятся задачи, отметки, цели, финансы и настройки. Текущая работа приложения не прервётся.': 'Tasks, checks, goals, finances and settings are saved. The app keeps working meanwhile.',
          'Создать': 'Create',
          'Отмена': 'Cancel',
          'Введите название контрольной точки': 'Enter a name for the checkpoint',
          'Контрольная точка создана': 'Checkpoint created',
          'Контрольная точка создана только в профиле приложения': 'Checkpoint created in the app profile only',
          'Контрольная точка закреплена': 'Checkpoint pinned',
          'Контрольная точка откреплена': 'Checkpoint unpinned',
          'Не удалось изменить закрепление': 'Could not change the pin',
          'Не удалось скачать копию': 'Could not download the copy',
          'Не удалось открыть копию': 'Could not open the copy',
          'Копия не найдена': 'Copy not found',
          'Выберите, какие данные вернуть. Перед восстановлением текущая версия сохранится автоматически.': 'Choose what to bring back. The current version is saved automatically before the restore.',
          'Разделы': 'Sections',
          '✅ Задачи и отметки': '✅ Tasks and checks',
          '🎯 Цели': '🎯 Goals',
          '💰 Финансы': '💰 Finances',
          '🎨 Настройки': '🎨 Settings',
          'Задачи и отметки': 'Tasks and checks',
          'Цели': 'Goals',
          'Финансы': 'Finances',
          'Настройки': 'Settings',
          'Восстановить выбранное': 'Restore selected',
          'Выберите хотя бы один раздел': 'Choose at least one section',
          'Эти разделы станут пустыми:': 'These sections will be left empty:',
          'Сейчас в них есть данные. Восстановить всё равно?': 'They hold data now. Restore anyway?',
          'Да, оставить пустыми': 'Yes, leave them empty',
          'Не удалось подтвердить восстановление — прежние данные возвращены': 'The restore was not confirmed; your previous data is back',
          'Выбранные данные восстановлены': 'Selected data restored',
          'Удалить лишние копии?': 'Delete surplus copies?',
          'Копии сверх нового лимита будут удалены. Закреплённые останутся.': 'Copies over the new limit will be deleted. Pinned ones stay.',
          'Удалить копии': 'Delete copies',
          'Не удалось изменить лимит сохранений': 'Could not change the saves limit',
          'Нет данных': 'No data',
          'Перед удалением всех данных': 'Before deleting all data',
          'Копия от': 'Copy of',
          'Исчезнут задачи:': 'Tasks that will disappear:',
          'Исчезнут отметки:': 'Checks that will disappear:',
          'Выберите, какие данные вернуть. Перед восстановлением текущая версия сохранится в закреплённой копии.': 'Choose what to bring back. The current version is kept in a pinned copy before the restore.',
          'Сохранить отметки, сделанные после этой копии': 'Keep ticks made after this copy',
          '♻️ Вернуть всё целиком: заметки, историю действий и настройки интерфейса': '♻️ Bring back everything: notes, action history and interface settings',
          'Восстановить всё': 'Restore everything',
          'Восстановление…': 'Restoring…',
          'Подсчёт изменений…': 'Counting the changes…',
          'Пропущены повреждённые записи (не объект или id не текст):': 'Damaged records were skipped (not an object, or an id that is not text):',
          'Выбранные данные восстановлены. Прежняя версия — в закреплённой копии «До восстановления».': 'Selected data restored. The previous version is in the pinned copy “Before restore”.',
          'Все данные восстановлены. Прежняя версия — в закреплённой копии «До восстановления».': 'All data restored. The previous version is in the pinned copy “Before restore”.'
        },
        patterns: [
          [/^Восстановление… (\d+) %$/, function (m, n) { return 'Restoring… ' + n + '%'; }],
          [/^(\d+) (задач[аи]?|отмет(?:ка|ки|ок)|цел(?:ь|и|ей)|операци(?:я|и|й)|копи(?:я|и|й))$/, englishCount],
          [/^(\d+(?:[.,]\d)?) (Б|КБ|МБ)$/, function (m, n, unit) { return n + ' ' + ({ 'Б': 'B', 'КБ': 'KB', 'МБ': 'MB' })[unit]; }],
          [/^Лимит сохранений: (\d+)$/, function (m, n) { return 'Saves limit: ' + n; }],
          [/^Незакреплённых копий сверх лимита: (\d+)\. Они будут удалены, закреплённые останутся\.$/,
            function (m, n) { return 'Unpinned copies over the limit: ' + n + '. They will be deleted; pinned ones stay.'; }],
          [/^Перед обновлением (\d+) → (\d+)$/, 'Before the update $1 → $2'],
          [/^…и ещё (\d+)$/, '…and $1 more'],
          [/^(задачи|цели|операции|дела дня): (\d+)$/, function (m, what, n) { return ({ 'задачи': 'tasks', 'цели': 'goals', 'операции': 'transactions', 'дела дня': 'one-off todos' })[what] + ': ' + n; }],
          [/^Восстановление отменено: данных слишком много для сохранения — ([\d.,\s]+) МБ при пределе ([\d.,\s]+) МБ\. Снимите часть разделов\.$/,
            'Restore cancelled: too much data to save — $1 MB with a limit of $2 MB. Untick some sections.'],
          [/^Импорт: ([\s\S]*)$/, function (m, name) { return 'Import: ' + name; }],
          [/^Файл JSON не подходит: ([\s\S]*)$/, function (m, detail) { return 'Unsuitable JSON file: ' + englishDetail(detail); }],
          [/^Не удалось записать контрольную точку на диск: ([\s\S]*)$/, function (m, why) { return 'Could not write the checkpoint to disk: ' + why; }],
          [/^Не удалось создать копию «До восстановления», восстановление отменено: ([\s\S]*)$/,
            function (m, why) { return 'Could not make the “Before restore” copy, so nothing was restored: ' + why; }]
        ]
      });
    } catch (error) { reportQuietly(error); }
  }

  /* ----------------------------------------------------------------------------------- */
  /* Install                                                                              */
  /* ----------------------------------------------------------------------------------- */

  window.createBackupNow = createBackupNow;
  window.getBackupEntries = getBackupEntries;
  window.savesSettingsContentV497 = savesSettingsContentV497;
  window.refreshBackupList = refreshSaves;
  window.bindBackupManager = bindBackupManager;
  window.quorvelSavesV150 = {
    createCheckpoint: createCheckpoint,
    refresh: refreshSaves,
    normalizeMaximumSaves: normalizeMaximumSaves,
    summary: summary,
    reasonLabel: reasonLabel,
    parseSnapshot: parseSnapshot,
    mergeSelected: mergeSelected,
    restoredDocument: restoredDocument,
    sectionsEmptied: sectionsEmptied,
    importFile: importFile,
    cache: saves
  };
  // Dates and counts are drawn in the interface language.
  window.addEventListener('quorvel-language-change', drawPanelParts);
})();
