/* sync-merge-engine.js — second piece of static/sync-merge.js (it continues the function opened
   in sync-merge.js): the compact meta, stamping at a confirmed save, and the merge itself. */
  function seenBy(seen, clock) {
    if (isZero(clock)) return true;
    var s = seen[clock[2]];
    return !!s && (s[0] > clock[0] || (s[0] === clock[0] && s[1] >= clock[1]));
  }
  function pairOf(v) { return Array.isArray(v) && isFinite(v[0]) && isFinite(v[1]) ? [Number(v[0]), Number(v[1])] : null; }

  /* ---- meta: versions in, versions out ---- */

  function seenOf(meta) {
    var out = Object.create(null);
    if (meta && plain(meta.seen)) safeKeys(meta.seen).forEach(function (id) { var p = pairOf(meta.seen[id]); if (p) out[id] = p; });
    return out;
  }
  function versionsOf(doc, meta) {
    var elements = elementsOf(doc);
    var keys = Array.from(elements.keys()); // in key order already
    var versions = new Map();
    var m = plain(meta) && meta.format === 1 ? meta : null;
    var devices = m && Array.isArray(m.devices) ? m.devices : [];
    var table = (m && Array.isArray(m.clocks) ? m.clocks : []).map(function (c) {
      return Array.isArray(c) && isFinite(c[0]) && isFinite(c[1]) && typeof devices[c[2]] === 'string' ? [Number(c[0]), Number(c[1]), devices[c[2]]] : ZERO;
    });
    var clockAt = function (index) { return index >= 0 && index < table.length ? table[index] : ZERO; };
    var runs = m && Array.isArray(m.runs) ? m.runs : [];
    var total = 0;
    for (var r = 1; r < runs.length; r += 2) total += runs[r] > 0 ? runs[r] : 0;
    // Clocks written for another document than this one cannot be matched: then everything in
    // it counts as never stamped, which loses to every stamped version.
    var fits = total === keys.length;
    var run = 0, left = fits && runs.length ? runs[1] : 0;
    for (var i = 0; i < keys.length; i++) {
      while (fits && left <= 0 && run + 2 < runs.length) { run += 2; left = runs[run + 1]; }
      versions.set(keys[i], { t: elements.get(keys[i]), c: fits ? clockAt(runs[run]) : ZERO, held: false });
      left--;
    }
    if (m && plain(m.held)) safeKeys(m.held).forEach(function (k) {
      var h = m.held[k];
      if (!versions.has(k) && Array.isArray(h) && typeof h[1] === 'string') versions.set(k, { t: h[1], c: clockAt(h[0]), held: true });
    });
    if (m && plain(m.gone)) safeKeys(m.gone).forEach(function (k) {
      if (!versions.has(k)) versions.set(k, { t: null, c: clockAt(m.gone[k]), held: false });
    });
    return { versions: versions, elements: elements, keys: keys, seen: seenOf(m), hlc: m ? pairOf(m.hlc) || [0, 0] : [0, 0] };
  }
  // `keys`: the sorted keys of the document's elements, whose clocks go in runs.
  function pack(versions, keys, hlc, seen) {
    var devices = [], deviceIndex = Object.create(null), clocks = [], clockIndex = Object.create(null);
    // Versions stamped together share one clock array: looking it up by identity first spares
    // building its name for each of tens of thousands of elements.
    var lastClock = null, lastIndex = -1;
    var indexOf = function (c) {
      if (c === lastClock) return lastIndex;
      lastClock = c;
      lastIndex = nameIndex(c);
      return lastIndex;
    };
    var nameIndex = function (c) {
      if (isZero(c)) return -1;
      var name = c[0] + ',' + c[1] + ',' + c[2];
      if (clockIndex[name] === undefined) {
        if (deviceIndex[c[2]] === undefined) { deviceIndex[c[2]] = devices.length; devices.push(c[2]); }
        clockIndex[name] = clocks.length;
        clocks.push([c[0], c[1], deviceIndex[c[2]]]);
      }
      return clockIndex[name];
    };
    var runs = [], last = -2, aside = [];
    for (var i = 0; i < keys.length; i++) {
      var ci = indexOf(versions.get(keys[i]).c);
      if (ci === last) runs[runs.length - 1]++;
      else { runs.push(ci, 1); last = ci; }
    }
    versions.forEach(function (v, k) { if (v.t === null || v.held) aside.push(k); });
    var held = {}, gone = {};
    aside.sort().forEach(function (k) {
      var v = versions.get(k);
      if (v.t === null) gone[k] = indexOf(v.c);
      else held[k] = [indexOf(v.c), v.t];
    });
    var seenOut = {};
    Object.keys(seen).sort().forEach(function (id) { seenOut[id] = seen[id]; });
    return { format: 1, devices: devices, clocks: clocks, runs: runs, held: held, gone: gone, seen: seenOut, hlc: hlc };
  }

  /* ---- stamping ---- */

  // The record a field belongs to: an edit of a field is also a sign of life of its task or goal,
  // so an edit newer than a deletion on another device brings the record back.
  function parentOf(key) {
    if (key.lastIndexOf('habit/', 0) !== 0 && key.lastIndexOf('goal/', 0) !== 0) return '';
    var p = key.split('/');
    return p.length > 2 ? p[0] + '/' + p[1] : '';
  }
  // The record an element cannot live without: its task or goal, and for a task-day's tick,
  // amount, note or switch, the task.
  function ownerOf(key) {
    var parent = parentOf(key);
    if (parent) return parent;
    var p = key.split('/');
    return p.length > 2 && (p[0] === 'check' || p[0] === 'taskValue' || p[0] === 'taskDayOff' || p[0] === 'taskDayOn') ? 'habit/' + p[2] : '';
  }
  function dayOf(key) {
    if (key.lastIndexOf('check/', 0) !== 0 && key.lastIndexOf('taskValue/', 0) !== 0) return '';
    return key.split('/')[1];
  }
  function startOf(doc) {
    var s = plain(doc) && plain(doc.settings) ? doc.settings.startDate : '';
    return validDay(s) ? s : '';
  }

  // options.previous: the versions of previousDoc as an earlier stamp or merge left them in
  // options.keep / result.read (a replica kept between rounds), which spares reading it again;
  // options.keep: an object that gets `read`, the versions of savedDoc, for the next call.
  function stamp(meta, previousDoc, savedDoc, options) {
    var opts = options || {};
    var prev = opts.previous && opts.previous.versions instanceof Map ? copyRead(opts.previous, false) : versionsOf(previousDoc, meta);
    var current = elementsOf(savedDoc);
    var keys = Array.from(current.keys());
    var clock = null;
    var stampClock = function () {
      if (!clock) { var t = tick(prev.hlc, opts.now); clock = [t[0], t[1], String(opts.deviceId || '')]; }
      return clock;
    };
    var out = new Map(), bumped = [];
    keys.forEach(function (k) {
      var v = prev.versions.get(k), text = current.get(k);
      if (v && v.t === text) { out.set(k, v.held ? { t: text, c: v.c, held: false } : v); return; }
      out.set(k, { t: text, c: stampClock(), held: false });
      var parent = parentOf(k);
      if (parent) bumped.push(parent);
    });
    bumped.forEach(function (k) { var v = out.get(k); if (v && v.c !== clock) out.set(k, { t: v.t, c: clock, held: false }); });
    var start = startOf(savedDoc), today = validDay(opts.today) ? opts.today : '';
    prev.versions.forEach(function (v, k) {
      if (out.has(k)) return;
      if (v.t === null || v.held) { out.set(k, v); return; }
      // What went with its task or goal is kept aside, not deleted: the record's own tombstone
      // decides, and a newer edit elsewhere brings the record back whole.
      var owner = ownerOf(k);
      if (owner && !current.has(owner)) { out.set(k, { t: v.t, c: v.c, held: true }); return; }
      // Ticks that normalisation drops as lying ahead or before the start are no deletions.
      var day = dayOf(k);
      var dropped = day && ((today && day > today) || (start && day < start));
      if (opts.userReason === true && !dropped) out.set(k, { t: null, c: stampClock(), held: false });
    });
    var seen = prev.seen;
    if (clock) seen[clock[2]] = maxPair(seen[clock[2]], [clock[0], clock[1]]);
    var hlc = clock ? [clock[0], clock[1]] : prev.hlc;
    if (opts.keep && typeof opts.keep === 'object') opts.keep.read = { versions: out, elements: current, keys: keys, seen: copySeen(seen), hlc: hlc };
    return pack(out, keys, hlc, seen);
  }
  function copySeen(seen) {
    var out = Object.create(null);
    Object.keys(seen).forEach(function (id) { out[id] = seen[id]; });
    return out;
  }
  // A kept read is never changed in place: the maps are copied only where a caller writes.
  // A merge leaves its elements out (a stamp, the usual next step, does not need them); they are
  // the shown versions' texts, under the document's keys.
  function copyRead(read, withElements) {
    var elements = read.elements;
    if (!elements && withElements) {
      elements = new Map();
      for (var i = 0; i < read.keys.length; i++) elements.set(read.keys[i], read.versions.get(read.keys[i]).t);
    }
    return { versions: read.versions, elements: elements, keys: read.keys, seen: copySeen(read.seen), hlc: read.hlc };
  }

  /* ---- merge ---- */

  // Which live versions the document shows: fields of a record that exists, and day values of a
  // task-day whose tick the core's normalisation keeps. The rest is held in meta.
  function shownTest(versions, start, today) {
    var textOf = function (k) { var v = versions.get(k); return v && v.t !== null ? v.t : null; };
    var taskInfo = Object.create(null);
    var task = function (encodedId) {
      if (taskInfo[encodedId] !== undefined) return taskInfo[encodedId];
      var base = 'habit/' + encodedId, info = null;
      if (textOf(base) !== null) {
        var read = function (field) { var t = textOf(base + '/' + field); try { return t === null ? undefined : JSON.parse(t); } catch (e) { return undefined; } };
        var category = String(read('category') || '').trim().toLowerCase();
        info = { counted: read('active') !== false && category !== 'доп', start: validDay(read('startDate')) ? read('startDate') : '' };
      }
      taskInfo[encodedId] = info;
      return info;
    };
    return function (key) {
      var cut = key.indexOf('/');
      var kind = cut < 0 ? key : key.slice(0, cut);
      if (kind === 'habit' || kind === 'goal') {
        var parent = parentOf(key);
        return !parent || textOf(parent) !== null;
      }
      if (kind !== 'check' && kind !== 'taskValue' && kind !== 'taskDayOff' && kind !== 'taskDayOn') return true;
      var second = key.indexOf('/', cut + 1), third = key.indexOf('/', second + 1);
      var day = key.slice(cut + 1, second), id = key.slice(second + 1, third < 0 ? key.length : third);
      if (kind === 'taskDayOff' || kind === 'taskDayOn') return !!task(id);
      var info = task(id);
      if (!info || !info.counted || !validDay(day) || (start && day < start) || (today && day > today)) return false;
      return !info.start || day >= info.start || textOf('taskDayOn/' + day + '/' + id) !== null;
    };
  }

  function merge(local, peers, options) {
    var opts = options || {};
    // local.read: the versions of local.document kept from an earlier stamp or merge.
    var replicas = [local].concat(Array.isArray(peers) ? peers : []).filter(function (r) { return plain(r) && plain(r.document); })
      .map(function (r) {
        var read = r === local && plain(local.read) && local.read.versions instanceof Map ? copyRead(local.read, true) : versionsOf(r.document, r.meta);
        read.document = r.document;
        return read;
      });
    if (!replicas.length) throw new Error('merge needs a document');
    var mine = replicas[0];
    var winners = new Map(mine.versions), contested = new Set();
    var hlc = [0, 0], seen = Object.create(null), start = '';
    replicas.forEach(function (r) {
      if (r !== mine) r.versions.forEach(function (v, k) {
        var w = winners.get(k);
        if (!w) { winners.set(k, v); return; }
        if (w.t !== v.t) contested.add(k);
        if (newer(v, w)) winners.set(k, v);
      });
      hlc = maxPair(hlc, r.hlc);
      Object.keys(r.seen).forEach(function (id) { seen[id] = maxPair(seen[id], r.seen[id]); });
      var s = startOf(r.document);
      if (s && (!start || s < start)) start = s;
    });
    var shown = shownTest(winners, start, validDay(opts.today) ? opts.today : '');
    var shownKeys = [], regrouped = [];
    winners.forEach(function (v, k) {
      if (v.t === null) return;
      var show = shown(k);
      if (show) shownKeys.push(k);
      if (v.held === show) regrouped.push(k);
    });
    var conflicts = conflictsOf(replicas, winners, Array.from(contested).sort());
    var versions = winners;
    regrouped.forEach(function (k) { var v = versions.get(k); versions.set(k, { t: v.t, c: v.c, held: !v.held }); });
    shownKeys.sort();
    var textOf = function (k) { return versions.get(k).t; };
    var document = buildDocument(shownKeys, textOf, mine.document, start ? { startDate: start } : {});
    // Orders name only what is shown, with what they left out appended: the element is what the
    // document holds.
    var reorder = function (key, list) {
      var v = versions.get(key), text = canon(list.map(function (r) { return r.id; }));
      if (v && !v.held && v.t !== text) versions.set(key, { t: text, c: v.c, held: false });
    };
    reorder('habitOrder', document.habits);
    reorder('goalOrder', document.goals);
    document.goals.forEach(function (g) { if (Array.isArray(g.milestones)) reorder('goal/' + enc(g.id) + '/msOrder', g.milestones); });
    var changed = start !== startOf(mine.document) || shownKeys.length !== mine.elements.size;
    for (var i = 0; !changed && i < shownKeys.length; i++) changed = mine.elements.get(shownKeys[i]) !== textOf(shownKeys[i]);
    return {
      document: document,
      meta: pack(versions, shownKeys, hlc, seen),
      changed: changed,
      conflicts: conflicts,
      // The versions of `document`, to hand back as local.read or options.previous next time.
      read: { versions: versions, elements: null, keys: shownKeys, seen: copySeen(seen), hlc: hlc }
    };
  }

  // Versions that lost to a version whose writer had not seen them, while their own holder had
  // not seen the winner either: both sides changed the element since they last met.
  function conflictsOf(replicas, winners, keys) {
    var out = [], listed = Object.create(null);
    keys.forEach(function (k) {
      var w = winners.get(k);
      var holders = replicas.filter(function (r) { var v = r.versions.get(k); return v && v.t === w.t && compare(v.c, w.c) === 0; });
      replicas.forEach(function (r) {
        var v = r.versions.get(k);
        if (!v || v.t === w.t || seenBy(r.seen, w.c)) return;
        if (holders.some(function (h) { return seenBy(h.seen, v.c); })) return;
        var name = k + '\n' + v.c.join(',') + '\n' + v.t;
        if (listed[name]) return;
        listed[name] = true;
        out.push({ key: k, deleted: v.t === null, value: v.t === null ? null : parse(v.t), clock: v.c, winner: w.c, winnerDeleted: w.t === null });
      });
    });
    return out;
  }

  root.quorvelSyncMerge = Object.freeze({
    elementsOf: elementsOf,
    documentFrom: documentFrom,
    versionsOf: versionsOf,
    tick: tick,
    receive: receive,
    compare: compare,
    stamp: stamp,
    merge: merge,
    canonicalValue: canon
  });
})(typeof self !== 'undefined' ? self : globalThis);
