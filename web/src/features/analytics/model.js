  /* ---------------------------------------------------------------- one pass over the days */

  // Walks `dates` (eligible days) once with the progress model's credit of each task on each
  // day, so every view counts alike (weekly schedules, bonus ticks, partial amounts). Returns
  // each date's day percent (what `dayProgress` gives) and, per task, the days it counted on
  // (`available`), the days it earned its whole weight (`done`) and the weight share earned in
  // all (`earned`, partial amounts in part).
  function tallyDates(tasks, weights, dates) {
    var perTask = tasks.map(function () { return { available: 0, done: 0, earned: 0 }; });
    var percents = new Array(dates.length);
    // Whether any task counted on the day: a day without counted weight is no data, not 0 %.
    var weighted = new Array(dates.length);
    var credits = taskDayCredits(tasks, dates);
    var count = tasks.length;
    for (var d = 0; d < dates.length; d++) {
      var totalWeight = 0, doneWeight = 0;
      for (var t = 0; t < count; t++) {
        var credit = credits[d * count + t];
        if (credit < 0) continue;
        var tally = perTask[t];
        totalWeight += weights[t];
        doneWeight += weights[t] * credit;
        tally.available++;
        tally.earned += credit;
        if (credit >= 1) tally.done++;
      }
      percents[d] = totalWeight > 0 ? percentOf(Math.round(doneWeight * 10000) / 10000, totalWeight) : 0;
      weighted[d] = totalWeight > 0;
    }
    return { percents: percents, weighted: weighted, perTask: perTask };
  }

  function ratio(part, whole) { return whole > 0 ? percentOf(Math.round(part * 10000) / 10000, whole) : 0; }
  // The percents of the days that carried weight.
  function dataValues(tally) { return tally.percents.filter(function (v, i) { return tally.weighted[i]; }); }
  function mean(values) {
    if (!values.length) return 0;
    var sum = 0;
    for (var i = 0; i < values.length; i++) sum += values[i];
    return roundHalfUp(sum / values.length);
  }

  /* ---------------------------------------------------------------- model pieces */

  function taskRows(tasks, weights, current, previous, hasPrevious) {
    var rows = [];
    tasks.forEach(function (task, i) {
      var now = current.perTask[i];
      if (!now.available) return;
      var before = previous.perTask[i];
      var percent = ratio(now.earned, now.available);
      var previousPercent = ratio(before.earned, before.available);
      rows.push({
        id: asText(task.id), title: asText(task.title), category: task.category || 'Другое',
        color: normalizeTaskColor(task.color), weight: weights[i], completed: now.done, total: now.available,
        percent: percent, previousPercent: previousPercent,
        // No comparison without a previous stretch in which the task could count.
        change: hasPrevious && before.available ? percent - previousPercent : null
      });
    });
    return rows.sort(function (a, b) { return b.percent - a.percent; });
  }

  // Group percents over the dates behind `tally`, lowest first, in the order in which the
  // groups first occur among the counted tasks.
  function categoryStats(tasks, weights, tally) {
    var order = [];
    var sums = Object.create(null);
    tasks.forEach(function (task, i) {
      var name = task.category || 'Другое';
      if (!sums[name]) { sums[name] = { total: 0, done: 0 }; order.push(name); }
      sums[name].total += weights[i] * tally.perTask[i].available;
      sums[name].done += weights[i] * tally.perTask[i].earned;
    });
    return order.filter(function (name) { return sums[name].total > 0; }).map(function (name) {
      return { name: name, percent: ratio(sums[name].done, sums[name].total), totalWeight: sums[name].total, doneWeight: sums[name].done };
    }).sort(function (a, b) { return a.percent - b.percent; });
  }

  function weekdayRows(dates, values, weighted) {
    var sums = [0, 0, 0, 0, 0, 0, 0], counts = [0, 0, 0, 0, 0, 0, 0];
    for (var i = 0; i < dates.length; i++) {
      if (!weighted[i]) continue;
      var weekday = parseDate(dates[i]).getDay();
      sums[weekday] += values[i];
      counts[weekday]++;
    }
    return WEEKDAY_NAMES.map(function (name, i) {
      return { name: name, percent: counts[i] ? roundHalfUp(sums[i] / counts[i]) : 0, count: counts[i] };
    });
  }

  function qualityLevels(values) {
    return QUALITY_LEVELS.map(function (level) {
      var count = values.filter(function (v) { return v >= level.min && v <= level.max; }).length;
      return { label: level.label, percent: ratio(count, values.length), count: count, color: level.color };
    });
  }

  function longestRun(values) {
    var best = 0, run = 0;
    values.forEach(function (v) { run = v >= STRONG_PERCENT ? run + 1 : 0; best = Math.max(best, run); });
    return best;
  }
  // Strong days counted back from the latest eligible day; percents already worked out for this
  // render are reused, older days are asked of the progress model.
  function currentStreak(ctx, known) {
    var day = ctx.today;
    var streak = 0;
    for (var step = 0; step < 3661 && day >= ctx.start; step++, day = addDays(day, -1)) {
      if (!isEligible(ctx, day)) continue;
      var percent = known.has(day) ? known.get(day) : dayProgress(day).percent;
      if (percent < STRONG_PERCENT) break;
      streak++;
    }
    return streak;
  }

  function buildModel(period) {
    var ctx = dayContext();
    var dates = periodDates(ctx, period);
    var before = previousDates(ctx, dates, period);
    var tasks = activeHabits();
    var weights = tasks.map(normalizeWeight);
    var current = tallyDates(tasks, weights, dates);
    var previous = tallyDates(tasks, weights, before);
    var values = current.percents;
    var hasPrevious = before.length > 0;
    var known = new Map();
    before.forEach(function (day, i) { known.set(day, previous.percents[i]); });
    dates.forEach(function (day, i) { known.set(day, values[i]); });

    var rows = taskRows(tasks, weights, current, previous, hasPrevious);
    var completions = 0, opportunities = 0, earned = 0;
    rows.forEach(function (row) { completions += row.completed; opportunities += row.total; });
    current.perTask.forEach(function (tally) { earned += tally.earned; });
    var groups = categoryStats(tasks, weights, current).sort(function (a, b) { return b.percent - a.percent; });
    var currentData = dataValues(current), previousData = dataValues(previous);
    var average = mean(currentData);
    var previousAverage = mean(previousData);
    var streak = currentStreak(ctx, known);
    var today = ctx.today;
    var strongDays = values.filter(function (v) { return v >= STRONG_PERCENT; }).length;
    return {
      period: period,
      dates: dates,
      values: values,
      weighted: current.weighted,
      previousDates: before,
      tasks: rows,
      groups: groups,
      weekdays: weekdayRows(dates, values, current.weighted),
      levels: qualityLevels(values),
      // The record covers the run going on now even when it began before the period.
      streaks: { current: streak, longest: Math.max(longestRun(values), streak) },
      average: average,
      previousAverage: previousAverage,
      // A stretch whose days carried no weight has no average to compare.
      delta: currentData.length && previousData.length ? average - previousAverage : null,
      strongDays: strongDays,
      strongShare: ratio(strongDays, dates.length),
      completions: completions,
      opportunities: opportunities,
      completionPercent: ratio(earned, opportunities),
      today: known.has(today) ? known.get(today) : dayProgress(today).percent
    };
  }

