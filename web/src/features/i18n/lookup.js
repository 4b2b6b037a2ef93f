/* i18n.js: the interface in English, translated in place from the Russian the client renders.
 *
 * Loaded before every other script. Creates window.quorvelI18n once:
 *   setLanguage(preference)  "system" | "ru" | "en"; translates at once, fires
 *                            "quorvel-language-change" (detail { selected, language }) on a real change
 *   getLanguage()            the resolved language, "ru" or "en"
 *   getPreference()          the preference as stored
 *   translate(root)          translates a subtree now (default the body)
 *   translateText(text)      the English of one interface text (unchanged when there is none)
 *   setAttribute(element, name, source)  writes an interface attribute from its Russian source in
 *                            the language shown, as a pass would leave it (no write back and forth)
 *   countWord(n, noun) / countText(n, noun)  a counted noun (goal, step, day, task…) in the
 *                            interface language by its plural rule: "1 step", "21 этап", "5 дней"
 *   extend({ entries, patterns })  modules register the English of their own texts
 *
 * How it works: every text node and every placeholder/title/aria-label remembers its Russian source;
 * in English the translation of the source is written, in Russian the source itself, and only when
 * the value differs. A mutation observer schedules one pass per animation frame. The user's own text
 * is never touched: nothing inside translate="no", no text area, no editable content, no form value.
 * The English wording follows i18n-glossary.md beside this file.
 */
(function () {
  'use strict';
  if (window.quorvelI18n) return;

  var ATTRIBUTES = ['placeholder', 'title', 'aria-label'];
  var CYRILLIC = /[\u0400-\u04FF]/;
  // A run of characters that are neither letters nor digits: an emoji, an arrow, punctuation.
  var LEADING_RUN = /^[^0-9A-Za-z\u00C0-\u024F\u0400-\u04FF]+/;
  var TRAILING_RUN = /[^0-9A-Za-z\u00C0-\u024F\u0400-\u04FF]+$/;

  /* --------------------------------------------------------------------------------- */
  /* Dictionary                                                                         */
  /* --------------------------------------------------------------------------------- */

  // One lookup table for the fixed dictionary and every module's additions.
  var dictionary = new Map();
  var patterns = [];
  // Translations already worked out, by source text; cleared when the dictionary grows.
  var memo = new Map();

  // A module's additions never replace a text the dictionary already has: one English term for
  // one Russian text, whichever module shows it.
  function addEntries(entries, keepExisting) {
    if (!entries || typeof entries !== 'object') return;
    var pairs = Array.isArray(entries) ? entries : Object.keys(entries).map(function (key) { return [key, entries[key]]; });
    pairs.forEach(function (pair) {
      if (!Array.isArray(pair) || typeof pair[0] !== 'string' || (typeof pair[1] !== 'string' && typeof pair[1] !== 'function')) return;
      var key = pair[0].trim();
      if (key && !(keepExisting && dictionary.has(key))) dictionary.set(key, pair[1]);
    });
  }
  function addPatterns(list) {
    if (!Array.isArray(list)) return;
    list.forEach(function (rule) {
      if (!Array.isArray(rule) || !(rule[0] instanceof RegExp)) return;
      if (typeof rule[1] !== 'string' && typeof rule[1] !== 'function') return;
      patterns.push([rule[0], rule[1]]);
    });
  }

  /* --------------------------------------------------------------------------------- */
  /* Plural forms                                                                       */
  /* --------------------------------------------------------------------------------- */

  var pluralRules = {};
  function pluralCategory(language, count) {
    if (!pluralRules[language]) pluralRules[language] = new Intl.PluralRules(language === 'en' ? 'en-US' : 'ru-RU');
    return pluralRules[language].select(count);
  }
  // "5 tasks", "1 task": forms is { one, other } (English) or { one, few, many, other } (Russian).
  function plural(language, count, forms) {
    var number = Number(count);
    var form = forms[pluralCategory(language, number)] || forms.other;
    return String(count) + ' ' + form;
  }
  // Nouns counted on screen, in both languages. A count before a noun is written in the interface
  // language by the view (countText), so "1 goal", "2 цели", "21 цель" and "5 целей" each get
  // their form: a translated word could not know the number in front of it.
  var NOUNS = {
    goal: { ru: { one: 'цель', few: 'цели', many: 'целей' }, en: { one: 'goal', other: 'goals' } },
    active: { ru: { one: 'активная', few: 'активные', many: 'активных' }, en: { one: 'active', other: 'active' } },
    done: { ru: { one: 'готова', few: 'готовы', many: 'готово' }, en: { one: 'done', other: 'done' } },
    step: { ru: { one: 'этап', few: 'этапа', many: 'этапов' }, en: { one: 'step', other: 'steps' } },
    day: { ru: { one: 'день', few: 'дня', many: 'дней' }, en: { one: 'day', other: 'days' } },
    unit: { ru: { one: 'ед.', few: 'ед.', many: 'ед.' }, en: { one: 'unit', other: 'units' } },
    task: { ru: { one: 'задача', few: 'задачи', many: 'задач' }, en: { one: 'task', other: 'tasks' } },
    group: { ru: { one: 'группа', few: 'группы', many: 'групп' }, en: { one: 'group', other: 'groups' } }
  };
  // The word for `count` in the interface language ("этапа", "steps"); the noun's id if unknown.
  function countWord(count, noun) {
    var forms = NOUNS[noun] && NOUNS[noun][language === 'en' ? 'en' : 'ru'];
    if (!forms) return String(noun);
    var number = Math.abs(Number(count));
    // Fractions take the "other" form in both languages ("1,5 дня" reads as many as well).
    var category = isFinite(number) ? pluralCategory(language, number) : 'other';
    return forms[category] || (language === 'en' ? forms.other : forms.few && category === 'other' ? forms.few : forms.many);
  }
  function countText(count, noun) { return String(count) + ' ' + countWord(count, noun); }

  // The English count phrase for a pattern's replacement: english('task', 'tasks').
  function englishCount(one, many) {
    return function (match, count) { return plural('en', Number(count), { one: one, other: many }); };
  }

  /* --------------------------------------------------------------------------------- */
  /* Translating one text                                                               */
  /* --------------------------------------------------------------------------------- */

  function lookup(text) {
    var hit = dictionary.get(text);
    if (hit === undefined) return null;
    return typeof hit === 'function' ? String(hit(text)) : hit;
  }
  function applyPatterns(text) {
    var result = text;
    for (var i = 0; i < patterns.length; i++) {
      var rule = patterns[i];
      rule[0].lastIndex = 0;
      if (rule[0].test(result)) {
        rule[0].lastIndex = 0;
        result = result.replace(rule[0], rule[1]);
      }
    }
    return result;
  }
  // The English of a trimmed text, or the text itself when nothing matches.
  function translateTrimmed(text) {
    var whole = lookup(text);
    if (whole !== null) return whole;
    var lead = (LEADING_RUN.exec(text) || [''])[0];
    var rest = text.slice(lead.length);
    var trail = (TRAILING_RUN.exec(rest) || [''])[0];
    var core = rest.slice(0, rest.length - trail.length);
    if (!core) return text;
    if (lead) {
      var afterLead = lookup(rest);
      if (afterLead !== null) return lead + afterLead;
    }
    if (trail) {
      var inner = lookup(core);
      if (inner !== null) return lead + inner + trail;
    }
    var patterned = applyPatterns(text);
    if (patterned !== text) return patterned;
    return text;
  }
  // A piece of a longer text (a level, a colour name) in English.
  function fragment(text) { return translateTrimmed(String(text).trim()); }
  function translateText(value) {
    var text = String(value == null ? '' : value);
    var trimmed = text.trim();
    if (!trimmed) return text;
    var result = memo.get(trimmed);
    if (result === undefined) {
      result = CYRILLIC.test(trimmed) || dictionary.has(trimmed) ? translateTrimmed(trimmed) : trimmed;
      memo.set(trimmed, result);
    }
    if (result === trimmed) return text;
    var start = text.indexOf(trimmed);
    return text.slice(0, start) + result + text.slice(start + trimmed.length);
  }

