/* sync-merge.js — the merge engine of sync between devices: pure functions over state documents,
   shared by the page and the save worker (importScripts). No DOM, no host calls; it adds one
   global, `quorvelSyncMerge`, and uses no registry of the core.

   A document is cut into elements (docs/sync.md lists them): a key such as `habit/<id>/title` or
   `check/<day>/<task id>` and the canonical JSON text of its value. Each element carries a hybrid
   logical clock [wall ms, counter, device id] of its last change; a removal the user made is a
   tombstone (a version without a value). Per key the newest version wins, so the merge is
   commutative, associative and idempotent.

   elementsOf(doc)                 → Map key → canonical JSON text
   documentFrom(elements, base, o) → a document of those elements on `base`'s own members
                                     (version, revisions, history, currentMonth, PIN …);
                                     o.startDate: the tracker start to write
   tick(clock, now), receive(clock, remote, now), compare(a, b)   the clocks
   stamp(meta, previousDoc, savedDoc, {deviceId, now, userReason, today}) → meta of savedDoc
   merge(local, peers, {today})    replicas {document, meta} → {document, meta, changed, conflicts}
   versionsOf(doc, meta)           → Map key → {t: text or null, c: clock, held}

   Meta (compact, it travels in every device file):
   {format: 1, devices: [id…], clocks: [[wall, counter, device index]…],
    runs: [clock index, count, …] over the sorted keys of elementsOf(document),
    held: {key: [clock index, text]}  versions not in the document (their task is deleted, or
          their day lies outside the tracked days here), kept so they can come back,
    gone: {key: clock index} tombstones, seen: {device id: [wall, counter]}, hlc: [wall, counter]}
   Clock index -1 is clock 0: a fresh default document's elements, which never win. */
(function (root) {
  'use strict';

  var FORBIDDEN = Object.create(null);
  ['__proto__', 'constructor', 'prototype'].forEach(function (k) { FORBIDDEN[k] = true; });
  var ZERO = [0, 0, ''];
  // Members each device keeps for itself; everything else at the top level is data that merges,
  // and a member this version does not know stays this device's own.
  var MERGED_TOP = ['checks', 'values', 'taskNotes', 'habits', 'goals', 'money', 'extraTodos', 'notes',
    'disabledDays', 'disabledTaskDays', 'enabledTaskDays', 'settings'];
  // Settings that are not per-key data: the start merges as the earliest day, the PIN record and
  // the removed members never travel; finance's open tab and period are what this device shows.
  var OWN_SETTINGS = { startDate: true, securityPinV130: true, dayList: true, dayListSettings: true, groupOrder: true, finance: true };
  var OWN_FINANCE = { tab: true, period: true, budgets: true, budgetCarry: true, recurring: true };
  var DAY_RE = /^\d{4}-\d{2}-\d{2}$/;

  function own(o, k) { return Object.prototype.hasOwnProperty.call(o, k); }
  function plain(v) { return v !== null && typeof v === 'object' && !Array.isArray(v); }
  function safeKeys(o) { return Object.keys(o).filter(function (k) { return FORBIDDEN[k] !== true; }); }
  function validDay(text) {
    if (typeof text !== 'string' || !DAY_RE.test(text)) return false;
    var y = +text.slice(0, 4), m = +text.slice(5, 7), d = +text.slice(8, 10);
    var leap = y % 4 === 0 && (y % 100 !== 0 || y % 400 === 0);
    return y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= [31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m - 1];
  }

  // Canonical JSON of one element's value: members sorted, unsafe names left out.
  function canon(v) {
    if (v === true) return 'true';
    if (v === null || typeof v !== 'object') {
      if (typeof v === 'number') return isFinite(v) ? String(v) : 'null';
      return v === undefined || typeof v === 'function' ? 'null' : JSON.stringify(v);
    }
    if (Array.isArray(v)) return '[' + v.map(canon).join(',') + ']';
    var keys = safeKeys(v).filter(function (k) { return v[k] !== undefined && typeof v[k] !== 'function'; }).sort();
    return '{' + keys.map(function (k) { return JSON.stringify(k) + ':' + canon(v[k]); }).join(',') + '}';
  }
  function parse(text) { return text === 'true' ? true : JSON.parse(text); }
  // Key parts: "/" and "%" inside an id, a day or a name are escaped, so a key splits back.
  // Ids and days repeat thousands of times, so their escaped forms are kept.
  var encoded = new Map();
  function enc(part) {
    var text = String(part), out = encoded.get(text);
    if (out === undefined) {
      out = /[%/]/.test(text) ? text.replace(/%/g, '%25').replace(/\//g, '%2F') : text;
      if (encoded.size >= 50000) encoded.clear();
      encoded.set(text, out);
    }
    return out;
  }
  function dec(part) { return part.indexOf('%') < 0 ? part : part.replace(/%2F|%25/g, function (m) { return m === '%2F' ? '/' : '%'; }); }
  function splitKey(key) {
    var p = key.split('/');
    if (key.indexOf('%') >= 0) for (var i = 0; i < p.length; i++) p[i] = dec(p[i]);
    return p;
  }
  function usableId(id) { return typeof id === 'string' && id !== '' && FORBIDDEN[id] !== true; }

  /* ---- elements ---- */

  // Elements come out in the order of their keys (code units), one small sort per group of keys
  // sharing a prefix, so no caller sorts tens of thousands of keys. A prefix ends in "/" and parts
  // never hold "/", so sorted groups in sorted order give sorted keys.
  function emit(out, prefix, texts) {
    var names = Object.keys(texts).sort();
    var made = keysUnder(prefix);
    for (var i = 0; i < names.length; i++) {
      var key = made.get(names[i]);
      if (key === undefined) { key = prefix + names[i]; made.set(names[i], key); keyCount++; }
      out.set(key, texts[names[i]]);
    }
  }
  // Element keys are made again at every reading of a document; the same key text each time
  // spares building and hashing a new string at every map it goes through.
  var keyTexts = new Map(), keyCount = 0;
  function keysUnder(prefix) {
    if (keyCount >= 400000) { keyTexts.clear(); keyCount = 0; }
    var made = keyTexts.get(prefix);
    if (made === undefined) { made = new Map(); keyTexts.set(prefix, made); }
    return made;
  }
  function texts() { return Object.create(null); }
  // Records with ids and fields (tasks, goals, steps) into `into`; returns the ids in order.
  function records(into, list, fieldsOf) {
    var ids = [];
    if (!Array.isArray(list)) return ids;
    list.forEach(function (rec) {
      if (!plain(rec) || !usableId(rec.id)) return;
      var name = enc(rec.id);
      if (into[name] !== undefined) return;
      ids.push(rec.id);
      into[name] = 'true';
      fieldsOf(name, rec);
    });
    return ids;
  }
  function fields(into, name, rec, skip) {
    safeKeys(rec).forEach(function (k) {
      if (k !== 'id' && !(skip && skip[k]) && rec[k] !== undefined) into[name + '/' + enc(k)] = canon(rec[k]);
    });
  }
  function byId(into, list, prefix) {
    if (!Array.isArray(list)) return;
    list.forEach(function (item) {
      var name = plain(item) && usableId(item.id) ? (prefix || '') + enc(item.id) : '';
      if (name && into[name] === undefined) into[name] = canon(item);
    });
  }
  function idList(entry) {
    if (Array.isArray(entry)) return entry;
    return plain(entry) ? safeKeys(entry).filter(function (k) { return !!entry[k]; }) : [];
  }
  // Day → encoded day of a day map's usable entries, days in key order.
  function daysOf(maps) {
    var days = texts();
    maps.forEach(function (map) { if (plain(map)) safeKeys(map).forEach(function (day) { days[enc(day)] = day; }); });
    return Object.keys(days).sort().map(function (name) { return [name, days[name]]; });
  }

  function elementsOf(doc) {
    var out = new Map();
    if (!plain(doc)) return out;
    var s = plain(doc.settings) ? doc.settings : {};
    var f = plain(s.finance) ? s.finance : {};
    var t = texts();
    if (plain(f.budgets)) safeKeys(f.budgets).forEach(function (n) { t[enc(n)] = canon(f.budgets[n]); });
    emit(out, 'budget/', t);
    t = texts();
    if (plain(f.budgetCarry)) safeKeys(f.budgetCarry).forEach(function (n) { t[enc(n)] = canon(f.budgetCarry[n]); });
    emit(out, 'budgetCarry/', t);
    var checks = doc.checks;
    daysOf([checks]).forEach(function (day) {
      var ticks = checks[day[1]];
      if (!plain(ticks)) return;
      var d = texts();
      safeKeys(ticks).forEach(function (id) { if (ticks[id]) d[enc(id)] = canon(ticks[id]); });
      emit(out, 'check/' + day[0] + '/', d);
    });
    t = texts();
    idList(doc.disabledDays).forEach(function (day) { if (typeof day === 'string') t[enc(day)] = 'true'; });
    emit(out, 'dayOff/', t);
    t = texts();
    if (plain(doc.extraTodos)) safeKeys(doc.extraTodos).forEach(function (day) { byId(t, doc.extraTodos[day], enc(day) + '/'); });
    emit(out, 'extra/', t);
    t = texts();
    safeKeys(f).forEach(function (k) { if (!OWN_FINANCE[k] && f[k] !== undefined) t[enc(k)] = canon(f[k]); });
    emit(out, 'finance/', t);
    t = texts();
    var goalIds = records(t, doc.goals, function (name, g) {
      var steps = Array.isArray(g.milestones);
      fields(t, name, g, steps ? { milestones: true } : null);
      if (!steps) return;
      var st = texts();
      var stepIds = records(st, g.milestones, function (stepName, step) { st[stepName] = canon(step); });
      Object.keys(st).forEach(function (k) { t[name + '/ms/' + k] = st[k]; });
      t[name + '/msOrder'] = canon(stepIds);
    });
    emit(out, 'goal/', t);
    if (Array.isArray(doc.goals)) out.set('goalOrder', canon(goalIds));
    if (s.groupOrder !== undefined) out.set('groupOrder', canon(s.groupOrder));
    t = texts();
    var habitIds = records(t, doc.habits, function (name, h) { fields(t, name, h); });
    emit(out, 'habit/', t);
    if (Array.isArray(doc.habits)) out.set('habitOrder', canon(habitIds));
    t = texts();
    byId(t, doc.money);
    emit(out, 'money/', t);
    t = texts();
    byId(t, doc.notes);
    emit(out, 'note/', t);
    var rest = Array.isArray(doc.notes) ? doc.notes.filter(function (n) { return !(plain(n) && usableId(n.id)); }) : [];
    if (rest.length) out.set('notesRest', canon(rest));
    t = texts();
    byId(t, f.recurring);
    emit(out, 'series/', t);
    t = texts();
    safeKeys(s).forEach(function (k) { if (!OWN_SETTINGS[k] && s[k] !== undefined) t[enc(k)] = canon(s[k]); });
    emit(out, 'setting/', t);
    [['disabledTaskDays', 'taskDayOff/'], ['enabledTaskDays', 'taskDayOn/']].forEach(function (pair) {
      var map = doc[pair[0]], d = texts();
      if (plain(map)) safeKeys(map).forEach(function (day) {
        idList(map[day]).forEach(function (id) { if (usableId(id)) d[enc(day) + '/' + enc(id)] = 'true'; });
      });
      emit(out, pair[1], d);
    });
    var values = plain(doc.values) ? doc.values : {}, notes = plain(doc.taskNotes) ? doc.taskNotes : {};
    daysOf([values, notes]).forEach(function (day) {
      var d = texts();
      [[values, '/value'], [notes, '/note']].forEach(function (pair) {
        var byTask = own(pair[0], day[1]) ? pair[0][day[1]] : null;
        if (plain(byTask)) safeKeys(byTask).forEach(function (id) { if (byTask[id] !== undefined) d[enc(id) + pair[1]] = canon(byTask[id]); });
      });
      emit(out, 'taskValue/' + day[0] + '/', d);
    });
    return out;
  }

  /* ---- a document from elements ---- */

  function ordered(records, orderText) {
    var order = [];
    try { order = orderText ? JSON.parse(orderText) : []; } catch (e) { order = []; }
    var out = [], used = Object.create(null);
    (Array.isArray(order) ? order : []).forEach(function (id) {
      if (typeof id === 'string' && records.has(id) && !used[id]) { used[id] = true; out.push(records.get(id)); }
    });
    // What the order does not name (made on another device) follows in the order of ids.
    Array.from(records.keys()).sort().forEach(function (id) { if (!used[id]) out.push(records.get(id)); });
    return out;
  }
  function setIn(obj, key, value) {
    if (FORBIDDEN[key] !== true) Object.defineProperty(obj, key, { value: value, writable: true, enumerable: true, configurable: true });
  }
  // The container under `key`, made when missing; an unsafe name gets a container of its own
  // that no document holds, so nothing is ever written through it.
  function slot(obj, key, make) {
    if (FORBIDDEN[key] === true) return make();
    if (!own(obj, key)) setIn(obj, key, make());
    return obj[key];
  }

  function documentFrom(elements, base, options) {
    return buildDocument(Array.from(elements.keys()).sort(), function (key) { return elements.get(key); }, base, options);
  }
  // `keys`: the elements' keys, sorted; `textOf(key)`: an element's text.
  function buildDocument(keys, textOf, base, options) {
    var opts = options || {};
    var b = plain(base) ? base : {};
    var doc = {};
    safeKeys(b).forEach(function (k) { if (MERGED_TOP.indexOf(k) < 0) doc[k] = JSON.parse(JSON.stringify(b[k])); });
    var baseSettings = plain(b.settings) ? b.settings : {};
    var settings = {};
    var start = opts.startDate !== undefined ? opts.startDate : baseSettings.startDate;
    if (start !== undefined) settings.startDate = start;
    if (own(baseSettings, 'securityPinV130')) settings.securityPinV130 = baseSettings.securityPinV130;
    var habits = new Map(), goals = new Map(), steps = Object.create(null);
    var checks = {}, values = {}, notes = {}, extras = {}, money = [], noteList = [], series = [];
    var finance = null, dayOff = [], taskOff = {}, taskOn = {}, orders = Object.create(null), rest = null;
    var baseFinance = plain(baseSettings.finance) ? baseSettings.finance : null;
    var financeOf = function () {
      if (!finance) {
        finance = {};
        if (baseFinance) ['tab', 'period'].forEach(function (k) { if (own(baseFinance, k)) finance[k] = baseFinance[k]; });
      }
      return finance;
    };
    for (var i = 0; i < keys.length; i++) {
      var key = keys[i], text = textOf(key);
      if (key.charCodeAt(0) === 99 && key.lastIndexOf('check/', 0) === 0 && key.indexOf('%') < 0) {
        // Ticks are most of a document: read without splitting.
        var at = key.indexOf('/', 6);
        var tickId = key.slice(at + 1);
        if (FORBIDDEN[tickId] !== true) slot(checks, key.slice(6, at), Object)[tickId] = text === 'true' ? true : JSON.parse(text);
        continue;
      }
      var p = splitKey(key), kind = p[0];
      if (kind === 'habit' || kind === 'goal') {
        var map = kind === 'habit' ? habits : goals;
        if (p.length === 2) { if (!map.has(p[1])) map.set(p[1], { id: p[1] }); continue; }
        var rec = map.get(p[1]);
        if (!rec) continue; // a field without its record: the record is gone
        if (p.length === 3 && p[2] === 'msOrder') orders[p[1]] = text;
        else if (p.length === 4 && p[2] === 'ms') (steps[p[1]] || (steps[p[1]] = new Map())).set(p[3], parse(text));
        else if (p.length === 3) setIn(rec, p[2], parse(text));
      } else if (kind === 'check') setIn(slot(checks, p[1], Object), p[2], parse(text));
      else if (kind === 'taskValue') setIn(slot(p[3] === 'note' ? notes : values, p[1], Object), p[2], parse(text));
      else if (kind === 'extra') slot(extras, p[1], Array).push(parse(text));
      else if (kind === 'money') money.push(parse(text));
      else if (kind === 'note') noteList.push(parse(text));
      else if (kind === 'notesRest') rest = parse(text);
      else if (kind === 'dayOff') dayOff.push(p[1]);
      else if (kind === 'taskDayOff') slot(taskOff, p[1], Array).push(p[2]);
      else if (kind === 'taskDayOn') slot(taskOn, p[1], Array).push(p[2]);
      else if (kind === 'series') series.push(parse(text));
      else if (kind === 'budget') setIn(slot(financeOf(), 'budgets', Object), p[1], parse(text));
      else if (kind === 'budgetCarry') setIn(slot(financeOf(), 'budgetCarry', Object), p[1], parse(text));
      else if (kind === 'finance') setIn(financeOf(), p[1], parse(text));
      else if (kind === 'setting') setIn(settings, p[1], parse(text));
      else if (kind === 'groupOrder') settings.groupOrder = parse(text);
      else if (kind === 'habitOrder' || kind === 'goalOrder') orders[kind] = text;
    }
    goals.forEach(function (g, id) {
      if (steps[id] || orders[id]) g.milestones = ordered(steps[id] || new Map(), orders[id]);
    });
    doc.settings = settings;
    // This device's open finance tab and period stay, even when no finance data is left.
    if (baseFinance) financeOf();
    if (series.length) financeOf().recurring = series;
    if (finance) {
      if (!plain(finance.budgets)) finance.budgets = {};
      settings.finance = finance;
    }
    doc.checks = checks;
    doc.habits = ordered(habits, orders.habitOrder);
    doc.goals = ordered(goals, orders.goalOrder);
    doc.money = money;
    // Extras of a day in the order they were made; there is no order element for them.
    Object.keys(extras).forEach(function (day) {
      extras[day].sort(function (a, b) {
        var x = String(a.createdAt || ''), y = String(b.createdAt || '');
        return x < y ? -1 : x > y ? 1 : a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
      });
    });
    doc.extraTodos = extras;
    doc.notes = rest && Array.isArray(rest) ? noteList.concat(rest) : noteList;
    doc.disabledDays = dayOff;
    doc.disabledTaskDays = taskOff;
    doc.enabledTaskDays = taskOn;
    if (Object.keys(values).length) doc.values = values;
    if (Object.keys(notes).length) doc.taskNotes = notes;
    return doc;
  }

  /* ---- clocks ---- */

  function tick(clock, now) {
    var last = clock || ZERO;
    var wall = Math.max(Math.floor(Number(now) || 0), last[0]);
    return [wall, wall === last[0] ? last[1] + 1 : 0];
  }
  function receive(clock, remote, now) {
    var l = clock || ZERO, r = remote || ZERO;
    var wall = Math.max(l[0], r[0], Math.floor(Number(now) || 0));
    var counter = wall === l[0] && wall === r[0] ? Math.max(l[1], r[1]) + 1 : wall === l[0] ? l[1] + 1 : wall === r[0] ? r[1] + 1 : 0;
    return [wall, counter];
  }
  function compare(a, b) {
    var x = a || ZERO, y = b || ZERO;
    if (x[0] !== y[0]) return x[0] < y[0] ? -1 : 1;
    if (x[1] !== y[1]) return x[1] < y[1] ? -1 : 1;
    var dx = x[2] || '', dy = y[2] || '';
    return dx < dy ? -1 : dx > dy ? 1 : 0;
  }
  // Which of two versions wins: the newer clock; on one clock (two fresh documents both at 0)
  // the larger text, a tombstone counting as the smallest, so every device picks the same.
  function newer(a, b) {
    var c = compare(a.c, b.c);
    if (c !== 0) return c > 0;
    var x = a.t === null ? '' : a.t, y = b.t === null ? '' : b.t;
    return x > y;
  }
  function isZero(c) { return !c || (c[0] === 0 && c[1] === 0); }
  function maxPair(a, b) { return !b ? a : !a ? b : (a[0] > b[0] || (a[0] === b[0] && a[1] >= b[1])) ? a : b; }
