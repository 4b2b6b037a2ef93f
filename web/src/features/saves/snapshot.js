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
    // An amount or a note entered since the copy belongs with the ticks of that time.
    ['values', 'taskNotes'].forEach(function (member) { keepLaterEntries(next, current, snapshot, member, tasks); });
  }
  function keepLaterEntries(next, current, snapshot, member, tasks) {
    var mine = current && current[member];
    if (!isPlainObject(mine)) return;
    var theirs = isPlainObject(snapshot && snapshot[member]) ? snapshot[member] : {};
    var today = todayKey();
    Object.keys(mine).forEach(function (day) {
      var entries = mine[day];
      if (!validDate(day) || day > today || !isPlainObject(entries)) return;
      var had = isPlainObject(theirs[day]) ? theirs[day] : {};
      Object.keys(entries).forEach(function (id) {
        if (hasOwn(had, id) || !tasks[id]) return;
        if (!isPlainObject(next[member])) next[member] = {};
        if (!isPlainObject(next[member][day])) next[member][day] = {};
        next[member][day][id] = entries[id];
      });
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

