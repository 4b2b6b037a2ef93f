  /* ------------------------------------------------------------------ configuration */

  function plainObject(value) { return value !== null && typeof value === 'object' && !Array.isArray(value); }
  function isWindowId(value) { return WINDOW_IDS.indexOf(value) >= 0; }
  function timeOrDefault(value, fallback) { return typeof value === 'string' && TIME_OF_DAY.test(value) ? value : fallback; }
  function minutesOf(time) {
    var m = TIME_OF_DAY.exec(time);
    return m ? Number(m[1]) * 60 + Number(m[2]) : 0;
  }
  // Local wall-clock minutes, not the time since midnight: on a clock-change day they differ.
  function minutesNow(date) { return date.getHours() * 60 + date.getMinutes(); }
  function dayKeyOf(date) { return iso(date); }
  function validDay(value) { return typeof value === 'string' && validDate(value); }

  function normalizeMax(value) {
    if (value === undefined) return DEFAULTS.maxPerDay;
    var n = Math.round(Number(value));
    if (!isFinite(n) || n === 0) return 3;
    return Math.min(3, Math.max(1, n));
  }

  // A fresh object of known members only, so nothing else a stored record carries gets through.
  function normalize(record) {
    var src = plainObject(record) ? record : {};
    var out = {};
    BOOLEAN_FIELDS.forEach(function (k) { out[k] = typeof src[k] === 'boolean' ? src[k] : DEFAULTS[k]; });
    TIME_FIELDS.forEach(function (k) { out[k] = timeOrDefault(src[k], DEFAULTS[k]); });
    out.maxPerDay = normalizeMax(src.maxPerDay);
    out.window = isWindowId(src.window) ? src.window : 'evening';
    var snooze = Number(src.snoozeUntil);
    out.snoozeUntil = isFinite(snooze) && snooze > 0 ? Math.round(snooze) : 0;
    out.sentDate = validDay(src.sentDate) ? src.sentDate : '';
    out.sentWindow = isWindowId(src.sentWindow) ? src.sentWindow : '';
    if (Array.isArray(src.sentWindows)) {
      out.sentWindows = WINDOW_IDS.filter(function (id) { return src.sentWindows.indexOf(id) >= 0; });
    } else {
      out.sentWindows = out.sentWindow ? [out.sentWindow] : [];
    }
    var count = Number(src.sentCount);
    out.sentCount = isFinite(count) && count > 0 ? Math.round(count) : 0;
    out.snoozedWindow = isWindowId(src.snoozedWindow) ? src.snoozedWindow : '';
    out.snoozedDate = out.snoozedWindow && validDay(src.snoozedDate) ? src.snoozedDate : '';
    return out;
  }

  function storedRecord() {
    return typeof state !== 'undefined' && state && plainObject(state.settings) ? state.settings.notificationsV137 : undefined;
  }
  function getConfig() { return normalize(storedRecord()); }
  function writeConfig(config) {
    if (typeof state === 'undefined' || !state) return false;
    if (!plainObject(state.settings)) state.settings = {};
    state.settings.notificationsV137 = normalize(config);
    return true;
  }
  function save() {
    return saveCriticalV499(SAVE_REASON);
  }

  // Counters that belong to an earlier day start again. A reminder owed from that day whose
  // snooze ends today (held over quiet hours) stays owed.
  function rollover(config, day) {
    if (config.sentDate === day) return config;
    var carried = config.snoozedWindow && config.snoozeUntil > 0 && dayKeyOf(new Date(config.snoozeUntil)) === day;
    if (carried) config.snoozedDate = config.snoozedDate || config.sentDate;
    config.sentDate = day;
    config.sentWindow = '';
    config.sentWindows = [];
    config.sentCount = 0;
    if (!carried) {
      config.snoozeUntil = 0;
      config.snoozedWindow = '';
      config.snoozedDate = '';
    }
    return config;
  }

  // The part of the record that is the user's choice; defaults alone are no data.
  function settingsPart(stored) {
    if (stored === undefined) return undefined;
    var chosen = normalize(stored);
    BOOKKEEPING.forEach(function (k) { delete chosen[k]; });
    var defaults = normalize({});
    BOOKKEEPING.forEach(function (k) { delete defaults[k]; });
    return JSON.stringify(chosen) === JSON.stringify(defaults) ? undefined : chosen;
  }
  // An undo restores the user's settings but keeps today's deliveries, so nothing comes twice.
  function carryBookkeeping(current, restored) {
    if (!plainObject(current) || !plainObject(restored)) return undefined;
    var now = normalize(current);
    var merged = normalize(restored);
    BOOKKEEPING.forEach(function (k) { merged[k] = now[k]; });
    return merged;
  }
  registerViewOnlyPart(['settings', 'notificationsV137'], settingsPart, carryBookkeeping);

