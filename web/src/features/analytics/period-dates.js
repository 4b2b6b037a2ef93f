  // Counts before nouns ("7 дней", "7 days") are the core's countText and countWord, by the
  // localization module's one plural rule; dates and month names follow the same language.
  function displayLanguage() {
    var i18n = window.quorvelI18n;
    return i18n && i18n.getLanguage() === 'en' ? 'en' : 'ru';
  }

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

