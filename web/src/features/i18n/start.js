  addEntries(FIXED_ENTRIES);
  addPatterns(FIXED_PATTERNS);
  addEntries(FINANCE_ANALYTICS_ENTRIES);
  addPatterns(FINANCE_ANALYTICS_PATTERNS);
  addEntries(FINANCE_MORE_ENTRIES);
  addPatterns(FINANCE_MORE_PATTERNS);
  addEntries(SCHEDULES_MONTH_ENTRIES);
  addPatterns(SCHEDULES_MONTH_PATTERNS);
  addEntries(SCHEDULES_EDIT_TODAY_ENTRIES);
  addPatterns(SCHEDULES_EDIT_TODAY_PATTERNS);
  addEntries(CORE_ENTRIES);
  addPatterns(CORE_PATTERNS);

  // The page stays unpainted (class "qv-first-pass" on the root, see style.css) until the language
  // is known and what is there has been translated: no Russian frame before an English page.
  function firstPass() {
    translate(document.body);
    if (document.documentElement) document.documentElement.classList.remove('qv-first-pass');
  }

  // The bridge hands back the host's copy of the preferences after this script has read storage.
  // The whole skeleton has been parsed by then (the scripts close the body), so it is translated
  // and shown at once; what the core draws next is translated on the frame it appears.
  window.addEventListener('quorvel-preferences-restored', function (event) {
    var detail = event && event.detail;
    if (detail && typeof detail.language === 'string' && normalizePreference(detail.language) !== preference) setLanguage(detail.language);
    firstPass();
  });

  // Watching starts at once, so renders during parsing are caught; without a bridge (the page
  // opened from disk) the first pass runs once the document has been parsed.
  startObserver();
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', firstPass, { once: true });
  else firstPass();
}());
