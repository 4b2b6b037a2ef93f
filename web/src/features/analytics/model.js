  /* ---------------------------------------------------------------- one pass over the days */

  // A task's own schedule, read once per render: its start and its switch-off.
  function taskSchedule(task) {
    return { task: task, id: asText(task.id), start: habitStartDate(task), from: validDate(task.disabledFrom) ? task.disabledFrom : '' };
  }
  // Whether a task counts on an eligible day: the progress model's schedule (an explicit enable
  // wins; otherwise neither before its start nor switched off), with the day's explicit lists
  // looked up once for all tasks.
  function countsOn(schedule, day, enabledIds, disabledIds) {
    if (listHasId(enabledIds, schedule.id)) return true;
    if (day < schedule.start || listHasId(disabledIds, schedule.id)) return false;
    if (schedule.from && day >= schedule.from) return false;
    return !inDisabledPeriod(schedule.task, day);
  }

  // Walks `dates` (eligible days) once, task by task. Returns each date's day percent (what
  // `dayProgress` gives) and, per task, its available and done days. A day's ticks are read by
  // walking its own few members rather than asking it about every task.
  function tallyDates(ctx, schedules, weights, dates) {
    var perTask = schedules.map(function () { return { available: 0, done: 0 }; });
    var percents = new Array(dates.length);
    // Whether any task counted on the day: a day without counted weight is no data, not 0 %.
    var weighted = new Array(dates.length);
    var tasksById = new Map();
    schedules.forEach(function (schedule, t) {
      if (!tasksById.has(schedule.id)) tasksById.set(schedule.id, []);
      tasksById.get(schedule.id).push(t);
    });
    var ticked = new Uint8Array(schedules.length);
    for (var d = 0; d < dates.length; d++) {
      var day = dates[d];
      var ticks = hasOwn(ctx.checks, day) ? ctx.checks[day] : null;
      ticked.fill(0);
      if (ticks) {
        Object.keys(ticks).forEach(function (id) {
          if (ticks[id] && tasksById.has(id)) tasksById.get(id).forEach(function (t) { ticked[t] = 1; });
        });
      }
      var enabledIds = explicitTaskDayList(ctx.enabled, day);
      var disabledIds = explicitTaskDayList(ctx.disabled, day);
      var totalWeight = 0, doneWeight = 0;
      for (var t = 0; t < schedules.length; t++) {
        if (!countsOn(schedules[t], day, enabledIds, disabledIds)) continue;
        totalWeight += weights[t];
        perTask[t].available++;
        if (ticked[t]) {
          doneWeight += weights[t];
          perTask[t].done++;
        }
      }
      percents[d] = totalWeight > 0 ? percentOf(doneWeight, totalWeight) : 0;
      weighted[d] = totalWeight > 0;
    }
    return { percents: percents, weighted: weighted, perTask: perTask };
  }

  function ratio(part, whole) { return whole > 0 ? percentOf(part, whole) : 0; }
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
      var percent = ratio(now.done, now.available);
      var previousPercent = ratio(before.done, before.available);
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
      sums[name].done += weights[i] * tally.perTask[i].done;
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
    var schedules = tasks.map(taskSchedule);
    var weights = tasks.map(normalizeWeight);
    var current = tallyDates(ctx, schedules, weights, dates);
    var previous = tallyDates(ctx, schedules, weights, before);
    var values = current.percents;
    var hasPrevious = before.length > 0;
    var known = new Map();
    before.forEach(function (day, i) { known.set(day, previous.percents[i]); });
    dates.forEach(function (day, i) { known.set(day, values[i]); });

    var rows = taskRows(tasks, weights, current, previous, hasPrevious);
    var completions = 0, opportunities = 0;
    rows.forEach(function (row) { completions += row.completed; opportunities += row.total; });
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
      completionPercent: ratio(completions, opportunities),
      today: known.has(today) ? known.get(today) : dayProgress(today).percent
    };
  }

