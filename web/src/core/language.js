/* ===================================================================================== */
/* 3b. Interface language: counts before nouns, values the app proposes                  */
/* ===================================================================================== */

// "1 цель", "2 цели", "5 целей"; "1 goal", "2 goals": the plural rule and the forms live in the
// localization module, so every view counts the same way in both languages. Views re-render on a
// language change, so a count is always written in the language shown.
function countWord(count, noun) {
  var i18n = window.quorvelI18n;
  if (i18n && typeof i18n.countWord === 'function') return i18n.countWord(count, noun);
  return String(noun);
}
function countText(count, noun) { return String(count) + ' ' + countWord(count, noun); }
// "3 задачи" by the same plural rule, for a count inside a text written in Russian and translated
// whole (its English pattern expects the Russian word): forms { one, few, many, other }.
function pluralText(language, count, forms) {
  var i18n = window.quorvelI18n;
  if (i18n && typeof i18n.plural === 'function') return i18n.plural(language, count, forms);
  return String(count) + ' ' + (forms.many || forms.other);
}

// A value the app proposes in a field (a default category, a default name) is written in the
// interface language: what the user accepts is stored as they saw it.
function proposedText(text) {
  var i18n = window.quorvelI18n;
  if (i18n && typeof i18n.translateText === 'function') return i18n.translateText(text);
  return String(text);
}

/* ---- end of interface language ---- */
