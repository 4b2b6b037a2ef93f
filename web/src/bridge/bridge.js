/* Bridge, page half: keeps the interface preferences across restarts.

   Served two ways. The host's generated /bridge.js carries this file after the statements that set
   the boot document, the lock flags, the API token, window.__QUORVEL_PREFERENCES (the stored entries,
   or null) and window.__QUORVEL_LANGUAGE (the stored language, or null), and before the lifecycle
   script. Opened straight from disk, the page gets this file alone: it then only makes sure that
   window.__QUORVEL_BOOT_STATE exists, and does nothing else (no token, nothing to restore).

   Why: every run has a new browser profile and a new port, so the page's origin and its storage
   are new at every start. The host keeps a copy of the storage entries that hold interface choices
   (/api/preferences), and this script hands them back before any client script reads storage.

   Mirrored: keys of window.localStorage that begin with "quorvel" but not with "quorvel:", i.e. the
   interface preferences (quorvelPreferencesV129, V128), the last view (quorvelLastViewV129, V128),
   the hotkeys (quorvelHotkeysV127), the analytics period and collapsed cards
   (quorvelAnalyticsPeriodV140, quorvelAnalyticsCollapsedV140) and the personalization mirror
   (quorvelPersonalizationV131). Not mirrored: the "quorvel:" keys (older in-page copies of the
   document, backups and undo snapshots, which the core purges at start: the user's data never goes
   into the preferences file, and the host refuses those keys too), sessionStorage, other keys.
   Feature modules keep using localStorage.setItem / removeItem / clear: those three are watched;
   writing a key as a property of localStorage is not.

   Restore: unlocked, the host's entries replace the page's mirrored keys at once (the host is the
   truth; a key it lacks was removed). Changes an earlier page of this run could not confirm (it
   reloaded or locked first) are kept in sessionStorage ("quorvelUnsentPreferencesV1") and go on top
   and out again, so a reload never loses a change to a slower request.

   Sending: changes are coalesced for 150 ms and sent as one POST; a failure is retried with growing
   pauses; a refusal for good (400: over the host's limits) is dropped. When the window closes or
   reloads, what is still unconfirmed goes out with a keep-alive request (a beacon when fetch
   throws); the token is added by the lifecycle script's fetch and beacon wrappers. The route does
   not refresh the heartbeat, so this last request never cancels the window's closing notice.

   Locked (PIN): the host gives no entries and answers 423 on the route, so this script neither
   restores nor mirrors anything; unsent changes wait in sessionStorage for the unlocked reload.
   Only the stored language (one of "system", "ru", "en") reaches a locked page, so the lock
   screen shows in the chosen language.

   Contract with the localization script (i18n.js runs before this one and reads its preference
   from storage once, when storage is still empty): once storage holds the host's entries, this
   script (1) calls window.quorvelI18n.setLanguage(language) when a language is stored and differs
   from window.quorvelI18n.getPreference(), and (2) dispatches the window event
   "quorvel-preferences-restored" with detail { language, locked }; a localization script that is
   not ready for (1) re-reads its preference on (2). Either way the page is in the stored language
   before the client core's first render. */
window.__QUORVEL_BOOT_STATE = window.__QUORVEL_BOOT_STATE || null;

(function () {
  var token = window.__QUORVEL_API_TOKEN;
  if (typeof token !== 'string' || token === '' || window.__QUORVEL_PREFERENCE_MIRROR_INSTALLED === true) return;
  window.__QUORVEL_PREFERENCE_MIRROR_INSTALLED = true;

  var ROUTE = '/api/preferences';
  var JOURNAL_KEY = 'quorvelUnsentPreferencesV1';
  var COALESCE_MS = 150;
  var REQUEST_TIMEOUT_MS = 5000;
  var LONGEST_PAUSE_MS = 30000;
  var MAXIMUM_KEY_BYTES = 128;
  var MAXIMUM_VALUE_BYTES = 64 * 1024;
  var locked = window.__QUORVEL_SECURITY_LOCKED === true;
  var language = typeof window.__QUORVEL_LANGUAGE === 'string' ? window.__QUORVEL_LANGUAGE : null;

  var proto = window.Storage && window.Storage.prototype;
  var local = null;
  var session = null;
  try { local = window.localStorage; } catch (error) { /* storage switched off */ }
  try { session = window.sessionStorage; } catch (error) { /* storage switched off */ }
  var nativeGet = proto && proto.getItem;
  var nativeSet = proto && proto.setItem;
  var nativeRemove = proto && proto.removeItem;
  var nativeClear = proto && proto.clear;

  function isMirrored(key) {
    return typeof key === 'string' && key.indexOf('quorvel') === 0 && key.charAt(7) !== ':';
  }
  function hasOwn(object, key) { return Object.prototype.hasOwnProperty.call(object, key); }
  function utf8Bytes(text) {
    try { return new TextEncoder().encode(text).length; } catch (error) { return text.length * 3; }
  }

  // A change: clear everything first (or not), then set each entry (a text) or remove it (null).
  function emptyChange() { return { clear: false, entries: Object.create(null) }; }
  function isEmpty(change) { return !change.clear && Object.keys(change.entries).length === 0; }
  function merged(older, newer) {
    var result = { clear: newer.clear || older.clear, entries: Object.create(null) };
    if (!newer.clear) Object.keys(older.entries).forEach(function (key) { result.entries[key] = older.entries[key]; });
    Object.keys(newer.entries).forEach(function (key) { result.entries[key] = newer.entries[key]; });
    return result;
  }
  // Only what the host accepts; a bad stored journal counts as nothing.
  function changeFrom(value) {
    var change = emptyChange();
    if (!value || typeof value !== 'object') return change;
    change.clear = value.clear === true;
    var entries = value.entries && typeof value.entries === 'object' ? value.entries : {};
    Object.keys(entries).forEach(function (key) {
      var entry = entries[key];
      if (isMirrored(key) && (typeof entry === 'string' || entry === null)) change.entries[key] = entry;
    });
    return change;
  }

  function applyLocally(change) {
    if (!local) return;
    try {
      if (change.clear) {
        var keys = [];
        for (var i = 0; i < local.length; i++) if (isMirrored(local.key(i))) keys.push(local.key(i));
        keys.forEach(function (key) { nativeRemove.call(local, key); });
      }
      Object.keys(change.entries).forEach(function (key) {
        try {
          if (change.entries[key] === null) nativeRemove.call(local, key);
          else nativeSet.call(local, key, change.entries[key]);
        } catch (error) { /* over the browser's quota: the host still has it */ }
      });
    } catch (error) { /* storage unavailable */ }
  }

  // The host's entries replace the page's mirrored keys.
  function restore(entries) {
    var change = emptyChange();
    change.clear = true;
    Object.keys(entries).forEach(function (key) {
      if (isMirrored(key) && typeof entries[key] === 'string') change.entries[key] = entries[key];
    });
    applyLocally(change);
  }

  function announceLanguage() {
    try {
      var i18n = window.quorvelI18n;
      if (language && i18n && typeof i18n.setLanguage === 'function') {
        var current = typeof i18n.getPreference === 'function' ? i18n.getPreference() : null;
        if (current !== language) i18n.setLanguage(language);
      }
    } catch (error) { /* the page still works in its default language */ }
    try {
      window.dispatchEvent(new CustomEvent('quorvel-preferences-restored', { detail: { language: language, locked: locked } }));
    } catch (error) { /* no listeners can be told */ }
  }

  if (locked || !proto || !local) {
    announceLanguage();
    return;
  }

  var pending = emptyChange();
  var inflight = null;
  var timer = null;
  var failures = 0;
  var leaveSent = false;

  function unsent() { return merged(inflight || emptyChange(), pending); }
  function saveJournal() {
    if (!session) return;
    try {
      var all = unsent();
      if (isEmpty(all)) nativeRemove.call(session, JOURNAL_KEY);
      else nativeSet.call(session, JOURNAL_KEY, JSON.stringify(all));
    } catch (error) { /* a reload may then lose the newest change */ }
  }
  function readJournal() {
    try { return changeFrom(JSON.parse(session ? nativeGet.call(session, JOURNAL_KEY) : 'null')); } catch (error) { return emptyChange(); }
  }

  function schedule(delay) {
    if (timer !== null || inflight) return;
    timer = window.setTimeout(flush, delay);
  }
  function finish(batch, status) {
    inflight = null;
    // 2xx stored; 400 will never be stored (over the host's limits), so it is not sent again.
    var done = (status >= 200 && status < 300) || status === 400;
    if (status === 400 && window.console) console.warn('Quorvel: the host refused a preferences change');
    if (done) {
      failures = 0;
    } else {
      pending = merged(batch, pending);
      failures += 1;
    }
    saveJournal();
    // Locked: nothing goes through until the unlocked reload, which sends the journal.
    if (isEmpty(pending) || status === 423) return;
    schedule(failures ? Math.min(LONGEST_PAUSE_MS, 1000 * Math.pow(2, failures - 1)) : COALESCE_MS);
  }
  function flush() {
    timer = null;
    if (inflight || isEmpty(pending)) return;
    var batch = pending;
    inflight = batch;
    pending = emptyChange();
    var controller = typeof AbortController === 'function' ? new AbortController() : null;
    var stop = controller ? window.setTimeout(function () { controller.abort(); }, REQUEST_TIMEOUT_MS) : null;
    try {
      window.fetch(ROUTE, {
        method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(batch),
        cache: 'no-store', signal: controller ? controller.signal : undefined
      }).then(function (response) { return response.status; }, function () { return 0; }).then(function (status) {
        if (stop !== null) window.clearTimeout(stop);
        finish(batch, status);
      });
    } catch (error) {
      finish(batch, 0);
    }
  }

  function record(key, value) {
    // A value the host would refuse is dropped there as well, so no stale copy comes back later.
    if (value !== null && (utf8Bytes(value) > MAXIMUM_VALUE_BYTES)) value = null;
    if (utf8Bytes(key) > MAXIMUM_KEY_BYTES) return;
    pending.entries[key] = value;
    changed();
  }
  function recordClear() {
    pending = emptyChange();
    pending.clear = true;
    changed();
  }
  function changed() {
    leaveSent = false;
    saveJournal();
    schedule(COALESCE_MS);
  }

  // The last unconfirmed change, when the page goes away; kept in the journal in case it is a reload.
  function sendOnLeave() {
    var all = unsent();
    if (leaveSent || isEmpty(all)) return;
    leaveSent = true;
    var body = JSON.stringify(all);
    try {
      window.fetch(ROUTE, {
        method: 'POST', headers: { 'Content-Type': 'application/json' }, body: body, keepalive: true, cache: 'no-store'
      }).catch(function () {});
      return;
    } catch (error) { /* try the beacon */ }
    try {
      if (typeof navigator.sendBeacon === 'function') navigator.sendBeacon(ROUTE, new Blob([body], { type: 'application/json' }));
    } catch (error) { /* nothing more can be done while the page goes */ }
  }

  try {
    var restored = window.__QUORVEL_PREFERENCES;
    if (restored && typeof restored === 'object') restore(restored);
    var journal = readJournal();
    if (!isEmpty(journal)) {
      applyLocally(journal);
      pending = journal;
      schedule(0);
    }
  } catch (error) { /* the page starts with what storage holds */ }

  proto.setItem = function (key, value) {
    if (this !== local) return nativeSet.apply(this, arguments);
    var name = String(key);
    var before = isMirrored(name) ? nativeGet.call(this, name) : null;
    var result = nativeSet.apply(this, arguments);
    var text = String(value);
    if (isMirrored(name) && before !== text) record(name, text);
    return result;
  };
  proto.removeItem = function (key) {
    if (this !== local) return nativeRemove.apply(this, arguments);
    var name = String(key);
    var existed = isMirrored(name) && nativeGet.call(this, name) !== null;
    var result = nativeRemove.apply(this, arguments);
    if (existed) record(name, null);
    return result;
  };
  proto.clear = function () {
    if (this !== local) return nativeClear.apply(this, arguments);
    var result = nativeClear.apply(this, arguments);
    recordClear();
    return result;
  };

  window.addEventListener('beforeunload', sendOnLeave, true);
  window.addEventListener('pagehide', sendOnLeave, true);
  window.addEventListener('pageshow', function () { leaveSent = false; });
  announceLanguage();
})();
