/* ---- preferences ---- */

var FINANCE_PREFERENCE_KEYS = ['quorvelPreferencesV129', 'quorvelPreferencesV128'];
var financePrefsCache = { raw: null, value: null };
// While one view is drawn the preferences cannot change: read them once, not once per item.
var financePrefsPinned = null;
function withPinnedPreferences(draw) {
  var outer = financePrefsPinned;
  financePrefsPinned = financePreferencesV127();
  try { return draw(); } finally { financePrefsPinned = outer; }
}
function storedPreferencesText() {
  try {
    var storage = window.localStorage;
    for (var i = 0; i < FINANCE_PREFERENCE_KEYS.length; i++) {
      var text = storage.getItem(FINANCE_PREFERENCE_KEYS[i]);
      if (text !== null) return text;
    }
  } catch (error) { /* storage blocked: defaults */ }
  return '';
}
function readFinancePreferences(source) {
  var p = isPlainObject(source) ? source : {};
  var start = Math.round(Number(p.financeStart));
  var currency = typeof p.currency === 'string' && p.currency.trim() ? p.currency.trim() : 'RUB';
  return {
    currency: currency,
    decimals: p.decimals === true,
    financeStart: isFinite(start) ? clamp(start, 1, 28) : 1,
    hideMoney: p.hideMoney === true,
    confirmDelete: p.confirmDelete !== false
  };
}
// The four display preferences (and the delete confirmation), with their defaults. Read on
// every formatted amount, so the parsed text is cached until it changes.
function financePreferencesV127() {
  if (financePrefsPinned) return financePrefsPinned;
  if (typeof window.quorvelPreferencesV129 === 'function') {
    try { return readFinancePreferences(window.quorvelPreferencesV129()); } catch (error) { /* fall back to storage */ }
  }
  var raw = storedPreferencesText();
  if (financePrefsCache.value && financePrefsCache.raw === raw) return financePrefsCache.value;
  var parsed = null;
  try { parsed = raw ? JSON.parse(raw) : null; } catch (error) { parsed = null; }
  financePrefsCache = { raw: raw, value: readFinancePreferences(parsed) };
  return financePrefsCache.value;
}

