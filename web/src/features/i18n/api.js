  /* --------------------------------------------------------------------------------- */
  /* Public interface                                                                   */
  /* --------------------------------------------------------------------------------- */

  var switching = 0;
  function setLanguage(value) {
    var nextPreference = normalizePreference(value);
    var nextLanguage = resolve(nextPreference);
    var changed = nextPreference !== preference || nextLanguage !== language;
    preference = nextPreference;
    language = nextLanguage;
    if (!changed) {
      // Within a change the one pass after the listeners covers this call too.
      if (!switching) translate(document.body);
      return language;
    }
    // Back to Russian, the sources are put back before the listeners draw: a kept part of the page
    // (the Month matrix) then already shows what its redraw writes, and no second pass is needed.
    if (language !== 'en') translate(document.body);
    else applyDocumentLanguage();
    var event;
    try {
      event = new CustomEvent('quorvel-language-change', { detail: { selected: preference, language: language } });
    } catch (error) {
      event = document.createEvent('CustomEvent');
      event.initCustomEvent('quorvel-language-change', false, false, { selected: preference, language: language });
    }
    // Into English, the listeners draw the page again in the new locale first; one pass then
    // translates what they drew and the rest of the page, instead of translating the old page only
    // to see it replaced. What they draw in Russian needs no pass.
    switching += 1;
    try { window.dispatchEvent(event); } finally { switching -= 1; }
    if (language === 'en') translate(document.body);
    else if (observer) observer.takeRecords();
    return language;
  }

  function extend(addition) {
    if (!addition || typeof addition !== 'object') return;
    addEntries(addition.entries, true);
    addPatterns(addition.patterns);
    memo.clear();
    if (language === 'en' && document.body) schedule();
  }

  window.quorvelI18n = {
    setLanguage: setLanguage,
    getLanguage: function () { return language; },
    getPreference: function () { return preference; },
    translate: function (root) { translate(root || document.body); },
    translateText: function (text) { return language === 'en' ? translateText(text) : String(text == null ? '' : text); },
    setAttribute: setSourcedAttribute,
    plural: plural,
    // Every [Russian, English] pair with a fixed English text, for the glossary check.
    entries: function () {
      var list = [];
      dictionary.forEach(function (english, russian) { if (typeof english === 'string') list.push([russian, english]); });
      return list;
    },
    countWord: countWord,
    countText: countText,
    extend: extend
  };

