/* ---- preferences ---- */

var financePrefsCache = { raw: null, value: null };
// While one view is drawn the preferences cannot change: read them once, not once per item.
var financePrefsPinned = null;
function withPinnedPreferences(draw) {
  var outer = financePrefsPinned;
  financePrefsPinned = financePreferencesV127();
  try { return draw(); } finally { financePrefsPinned = outer; }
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
// The four display preferences (and the delete confirmation), with their defaults, from the one
// reader of the stored preferences (the settings centre writes through the same place). Read on
// every formatted amount, so the parsed text is cached until it changes.
function financePreferencesV127() {
  if (financePrefsPinned) return financePrefsPinned;
  var shared = window.quorvelInterfacePreferences;
  var raw = shared.text();
  if (financePrefsCache.value && financePrefsCache.raw === raw) return financePrefsCache.value;
  financePrefsCache = { raw: raw, value: readFinancePreferences(shared.parse(raw)) };
  return financePrefsCache.value;
}

