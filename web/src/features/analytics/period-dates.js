  /* ---------------------------------------------------------------- counts before nouns */

  var PLURAL_FORMS = {
    day: { ru: { one: 'день', few: 'дня', many: 'дней' }, en: { one: 'day', other: 'days' } },
    group: { ru: { one: 'группа', few: 'группы', many: 'групп' }, en: { one: 'group', other: 'groups' } },
    active: { ru: { one: 'активная', few: 'активные', many: 'активных' }, en: { one: 'active', other: 'active' } }
  };
  var pluralRules = {};
  function displayLanguage() {
    return /^en\b/i.test(document.documentElement.getAttribute('lang') || '') ? 'en' : 'ru';
  }
  // The word for `count` in the display language: "1 день", "3 дня", "5 дней"; "1 day", "2 days".
  function countWord(count, noun) {
    var language = displayLanguage();
    if (!pluralRules[language]) pluralRules[language] = new Intl.PluralRules(language === 'en' ? 'en-US' : 'ru-RU');
    var forms = PLURAL_FORMS[noun][language];
    var category = pluralRules[language].select(count);
    return forms[category] || forms.many || forms.other;
  }
  function countText(count, noun) { return count + ' ' + countWord(count, noun); }

  /* ---------------------------------------------------------------- dates of a period */

  // What every day test of one render needs, read from the document once. Day keys compare as
  // text, which orders them by date.
  function dayContext() {
    return {
      today: todayKey(),
      start: trackerStart(),
      disabledDays: new Set(Array.isArray(state.disabledDays) ? state.disabledDays : []),
      checks: state.checks,
      enabled: state.enabledTaskDays,
      disabled: state.disabledTaskDays
    };
  }
  // Not in the future, not before the tracker start, not a disabled whole day.
  function isEligible(ctx, day) {
    return day <= ctx.today && day >= ctx.start && !ctx.disabledDays.has(day);
  }
  function periodDates(ctx, period) {
    var days = period === 0 ? allTrackedDays() : lastNDays(period);
    return days.filter(function (day) { return isEligible(ctx, day); });
  }
  // As many eligible days as `dates` holds, just before them, oldest first; pre-start and
  // disabled days are skipped rather than counted.
  function previousDates(ctx, dates, period) {
    if (period === 0 || !dates.length) return [];
    var wanted = dates.length;
    var limit = 4 * wanted + 366;
    var out = [];
    var day = dates[0];
    for (var step = 0; step < limit && out.length < wanted; step++) {
      day = addDays(day, -1);
      if (day < ctx.start) break;
      if (isEligible(ctx, day)) out.push(day);
    }
    return out.reverse();
  }

