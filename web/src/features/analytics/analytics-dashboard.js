/* analytics-dashboard-v140.js — the analytics view: a read-only dashboard over the tracked days.

   What it adds: the renderer of the view `analytics` (replacing the core's placeholder
   `renderAnalytics`, and published as `window.renderFullAnalyticsV140`): a period selector (7, 30,
   90, 365 days, all time), six KPI cards, the daily trend line, weekday averages, the day-quality
   donut, group percentages, this month's heat map and a paged table of every task with its change
   against the previous stretch. Cards collapse and expand. Nothing here writes the state document;
   the period and the collapsed cards live in browser storage (`quorvelAnalyticsPeriodV140`,
   `quorvelAnalyticsCollapsedV140`).

   How it works: every render builds the whole model from `state` with the progress model's
   rules. Each date is walked once, task by task; that one pass yields the day percents (for the
   KPIs, the trend, the weekdays, the donut and the streaks) and each task's available and done
   days (for the task table, the completion figure and the groups), so no card recounts a day.
   Tasks switched off for good (`active` false) are left out: their ticks are removed on load, so
   their days could only read as misses. A day on which no task counted is no data: it is not
   averaged in as 0 %, and a change against a stretch without such data is shown as "—" rather
   than as the whole percent.

   Used by: the shell's `render()` through `window.renderAnalytics`. Installed once (flag
   `__qvAnalyticsDashboardV140`); when the analytics view is already open on load it renders at
   once. Tests reach the model through `window.analyticsModelV140(period)`. */
(function () {
  'use strict';
  if (window.__qvAnalyticsDashboardV140) return;
  window.__qvAnalyticsDashboardV140 = true;

  var PERIOD_KEY = 'quorvelAnalyticsPeriodV140';
  var COLLAPSED_KEY = 'quorvelAnalyticsCollapsedV140';
  var PERIODS = [
    { days: 7, label: '7 дней' }, { days: 30, label: '30 дней' }, { days: 90, label: '90 дней' },
    { days: 365, label: 'Год' }, { days: 0, label: 'Всё время' }
  ];
  var CARD_KEYS = ['trend', 'weekdays', 'quality', 'groups', 'calendar', 'tasks'];
  var TASKS_PER_PAGE = 6;
  var STRONG_PERCENT = 80;
  var CHANGE_STEP = 2;
  var WEEKDAY_NAMES = ['Вс', 'Пн', 'Вт', 'Ср', 'Чт', 'Пт', 'Сб'];
  var QUALITY_LEVELS = [
    { label: '80–100%', min: 80, max: 100, color: 'var(--chart-strong)' },
    { label: '60–79%', min: 60, max: 79, color: 'var(--chart-good)' },
    { label: '40–59%', min: 40, max: 59, color: 'var(--chart-medium)' },
    { label: '0–39%', min: 0, max: 39, color: 'var(--chart-weak)' }
  ];
  var CHART_WIDTH = 1000;
  var CHART_HEIGHT = 220;
  var CHART_MARKERS = 30;
  // Longer stretches are drawn as weekly, and beyond about a year as monthly, averages, so that
  // every point carries a readable marker and the axis can name months, quarters or years.
  var DAILY_POINTS_MAX = 120;
  var WEEKLY_POINTS_MAX = 400;

  /* ---------------------------------------------------------------- stored preferences */

  function readStored(key) {
    try { return window.localStorage.getItem(key); } catch (error) { return null; }
  }
  function writeStored(key, value) {
    try { window.localStorage.setItem(key, value); } catch (error) { /* storage off: the choice lasts for the page */ }
  }
  // An absent key reads as 0, so a first visit opens on all time; anything else unknown is 30.
  function readPeriod() {
    var value = Number(readStored(PERIOD_KEY));
    return PERIODS.some(function (p) { return p.days === value; }) ? value : 30;
  }
  // Only the known card keys are taken over, so a stored "__proto__" cannot reach the map.
  function readCollapsed() {
    var out = {};
    var parsed;
    try { parsed = JSON.parse(readStored(COLLAPSED_KEY)); } catch (error) { return out; }
    if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) return out;
    CARD_KEYS.forEach(function (key) {
      if (Object.prototype.hasOwnProperty.call(parsed, key) && parsed[key] === true) out[key] = true;
    });
    return out;
  }

  var ui = { period: readPeriod(), page: 1, collapsed: readCollapsed() };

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

  /* ---------------------------------------------------------------- markup */

  function signed(value) { return (value > 0 ? '+' : '') + value; }
  function changeClass(value) {
    return value > CHANGE_STEP ? 'rising' : value < -CHANGE_STEP ? 'falling' : 'flat';
  }
  function percentValue(value) {
    return '<b class="analytics-kpi-value-v140" style="color:' + percentColorHex(value) + '">' + value + '%</b>';
  }

  function headerHtml() {
    var buttons = PERIODS.map(function (p) {
      var active = p.days === ui.period;
      return '<button type="button" class="' + (active ? 'active' : '') + '" data-analytics-period="' + p.days + '" aria-pressed="' + active + '">' + p.label + '</button>';
    }).join('');
    return '<header class="card analytics-hero-v140">' +
      '<div class="analytics-brand-v140" aria-hidden="true"><img src="static/icon.svg" alt=""></div>' +
      '<div class="analytics-hero-copy-v140"><div class="analytics-kicker-v140">ПОЛНАЯ АНАЛИТИКА</div>' +
      '<h2>Пульс вашей системы</h2><p class="muted">Все данные · одна ясная картина</p></div>' +
      '<div class="analytics-periods-v140" role="group">' + buttons + '</div></header>';
  }

  function kpiHtml(label, edge, valueHtml, note, extraClass) {
    return '<div class="analytics-kpi-v140' + (extraClass ? ' ' + extraClass : '') + '" style="--analytics-edge:var(' + edge + ')">' +
      '<span class="analytics-kpi-label-v140">' + label + '</span>' + valueHtml +
      '<small class="analytics-kpi-note-v140">' + note + '</small></div>';
  }
  function kpisHtml(m) {
    var allTime = m.period === 0;
    var change = m.delta === null
      ? '<b class="analytics-kpi-value-v140">—</b>'
      : '<b class="analytics-kpi-value-v140 analytics-change-v140 ' + (m.delta > 0 ? 'rising' : m.delta < 0 ? 'falling' : 'flat') + '">' + signed(m.delta) + ' п.п.</b>';
    return '<div class="analytics-kpis-v140">' +
      kpiHtml('Сегодня', '--qv-info', percentValue(m.today), 'текущий день') +
      kpiHtml('Среднее', '--qv-accent', percentValue(m.average), allTime ? 'всё время' : countText(m.period, 'day')) +
      kpiHtml('Выполнение задач', '--qv-success', percentValue(m.completionPercent), m.completions + ' из ' + m.opportunities) +
      kpiHtml('Сильные дни', '--qv-warning', '<b class="analytics-kpi-value-v140">' + m.strongDays + '</b>', m.strongShare + '% периода') +
      // Not "Серия": the sidebar's streak counts days at 75 % and more, this one days at 80 % and more.
      kpiHtml('Сильных дней подряд', '--qv-info', '<b class="analytics-kpi-value-v140">' + m.streaks.current + '</b>', 'рекорд: ' + m.streaks.longest) +
      kpiHtml('Изменение', '--qv-danger', change, 'к прошлому периоду') +
      '</div>';
  }

  function cardHtml(key, edge, kicker, title, side, body, wide) {
    return '<section class="card analytics-card-v140' + (wide ? ' analytics-wide-v140' : '') + '" data-analytics-card="' + key + '" style="--analytics-edge:var(' + edge + ')">' +
      '<div class="analytics-card-head-v140"><div class="analytics-card-titles-v140"><div class="analytics-kicker-v140">' + kicker + '</div>' +
      '<h3>' + title + '</h3></div>' + (side ? '<div class="analytics-card-side-v140">' + side + '</div>' : '') + '</div>' +
      '<div class="analytics-card-body-v140" id="analyticsBody-' + key + '">' + body + '</div></section>';
  }

  function chartPoint(value, i, n) {
    return { x: (i / (n - 1) * CHART_WIDTH).toFixed(1), y: (CHART_HEIGHT - value / 100 * CHART_HEIGHT).toFixed(1) };
  }
  function mondayOf(day) { return addDays(day, -((parseDate(day).getDay() + 6) % 7)); }
  // Weekly or monthly stretches of the selected dates, each with the average of its days that
  // carried weight (null when none did).
  function trendBuckets(m, unit) {
    var buckets = [];
    m.dates.forEach(function (day, i) {
      var key = unit === 'week' ? mondayOf(day) : day.slice(0, 7);
      var last = buckets[buckets.length - 1];
      if (!last || last.key !== key) buckets.push(last = { key: key, from: day, to: day, sum: 0, count: 0 });
      last.to = day;
      if (m.weighted[i]) { last.sum += m.values[i]; last.count++; }
    });
    return buckets.map(function (b) { return { key: b.key, from: b.from, to: b.to, value: b.count ? roundHalfUp(b.sum / b.count) : null }; });
  }
  var monthNames = {};
  function monthName(monthIndex) {
    var language = displayLanguage();
    if (!monthNames[language]) {
      var format = new Intl.DateTimeFormat(language === 'en' ? 'en-US' : 'ru-RU', { month: 'short' });
      monthNames[language] = Array.from({ length: 12 }, function (x, i) { return format.format(new Date(2024, i, 15)); });
    }
    return monthNames[language][monthIndex];
  }
  // Date-axis labels: months for weekly points; quarters, or years over three years, for monthly.
  // A label too close to the next one (the stretch's first, partial month) gives way to it.
  function axisLabels(buckets, unit) {
    var byQuarter = unit === 'month' && buckets.length <= 36;
    var marks = [];
    buckets.forEach(function (b, i) {
      var year = b.from.slice(0, 4), month = Number(b.from.slice(5, 7)) - 1;
      var mark = unit === 'week' ? b.from.slice(0, 7) : byQuarter ? year + '-' + Math.floor(month / 3) : year;
      if (!marks.length || marks[marks.length - 1].mark !== mark) marks.push({ index: i, year: year, month: month, mark: mark });
    });
    var minGap = Math.max(2, Math.ceil(buckets.length / 16));
    marks = marks.filter(function (m, i) { return i === marks.length - 1 || marks[i + 1].index - m.index >= minGap; });
    return marks.map(function (m, i) {
      var quarter = Math.floor(m.month / 3) + 1;
      var text = unit === 'week' ? monthName(m.month) + (m.month === 0 || i === 0 ? ' ' + m.year : '')
        : byQuarter ? (displayLanguage() === 'en' ? 'Q' + quarter + ' ' + m.year : quarter + ' кв. ' + m.year)
        : m.year;
      return { index: m.index, text: text };
    });
  }
  function markerHtml(point, tip, value) {
    return '<span class="analytics-marker-v140" tabindex="0" role="img" title="' + tip + '" aria-label="' + tip + '" data-tip="' + tip + '"' +
      ' style="left:' + (point.x / 10) + '%;--analytics-y:' + (point.y / CHART_HEIGHT).toFixed(5) + ';--analytics-marker:' + percentColorHex(value) + '"></span>';
  }
  function chartHtml(points, markers, xAxis, note) {
    var line = points.map(function (p, i) { return (i ? 'L' : 'M') + p.x + ' ' + p.y; }).join(' ');
    var area = 'M' + points[0].x + ' ' + CHART_HEIGHT + ' ' + points.map(function (p) { return 'L' + p.x + ' ' + p.y; }).join(' ') +
      ' L' + points[points.length - 1].x + ' ' + CHART_HEIGHT + ' Z';
    var grid = '';
    for (var g = 0; g < 5; g++) {
      var y = g * CHART_HEIGHT / 4;
      grid += '<line x1="0" y1="' + y + '" x2="' + CHART_WIDTH + '" y2="' + y + '"></line>';
    }
    return '<div class="analytics-chart-v140' + (xAxis ? ' analytics-chart-dated-v140' : '') + '">' +
      '<div class="analytics-axis-v140" aria-hidden="true"><span>100%</span><span>75%</span><span>50%</span><span>25%</span><span>0%</span></div>' +
      '<div class="analytics-plot-v140"><svg viewBox="0 0 ' + CHART_WIDTH + ' ' + CHART_HEIGHT + '" preserveAspectRatio="none" role="img" aria-label="Динамика процентов">' +
      '<g class="analytics-grid-v140">' + grid + '</g><path class="analytics-area-v140" d="' + area + '"></path>' +
      '<path class="analytics-line-v140" d="' + line + '"></path></svg>' + markers + '</div>' + (xAxis || '') + '</div>' +
      (note ? '<p class="analytics-chart-note-v140 muted">' + note + '</p>' : '');
  }
  function dailyTrendHtml(m) {
    var n = m.values.length;
    var points = m.values.map(function (v, i) { return chartPoint(v, i, n); });
    var every = n <= 31 ? 1 : Math.ceil(n / CHART_MARKERS);
    var markers = '';
    for (var i = 0; i < n; i++) {
      if (i % every !== 0 && i !== n - 1) continue;
      markers += markerHtml(points[i], m.dates[i] + ': ' + m.values[i] + '%', m.values[i]);
    }
    return chartHtml(points, markers, '', '');
  }
  function groupedTrendHtml(m, unit) {
    var buckets = trendBuckets(m, unit);
    var count = buckets.length;
    var points = [], markers = '';
    buckets.forEach(function (b, i) {
      if (b.value === null) return;
      var point = chartPoint(b.value, i, Math.max(2, count));
      points.push(point);
      markers += markerHtml(point, b.from + ' – ' + b.to + ': ' + b.value + '%', b.value);
    });
    if (points.length < 2) return '<div class="empty mini-empty">Для графика нужно минимум два дня</div>';
    var marks = axisLabels(buckets, unit);
    var labels = marks.map(function (label) {
      var at = label.index / Math.max(1, count - 1) * 100;
      var edge = at === 0 ? ' class="start"' : at > 96 ? ' class="end"' : '';
      return '<span' + edge + ' style="left:' + at.toFixed(2) + '%">' + escapeHtml(label.text) + '</span>';
    }).join('');
    var note = unit === 'week' ? 'Точки — средний процент за неделю' : 'Точки — средний процент за месяц';
    // Many labels thin out on a narrow window (the style sheet keeps every third).
    var dense = marks.length > 6 ? ' analytics-xaxis-dense-v140' : '';
    return chartHtml(points, markers, '<div class="analytics-xaxis-v140' + dense + '" aria-hidden="true">' + labels + '</div>', note);
  }
  function trendHtml(m) {
    var n = m.values.length;
    if (n < 2) return '<div class="empty mini-empty">Для графика нужно минимум два дня</div>';
    if (n <= DAILY_POINTS_MAX) return dailyTrendHtml(m);
    return groupedTrendHtml(m, n <= WEEKLY_POINTS_MAX ? 'week' : 'month');
  }

  // Horizontal bars; `userText` marks names that are the user's own (group names).
  function barsHtml(rows, userText) {
    if (!rows.length) return '<div class="empty mini-empty">Нет данных</div>';
    return '<div class="bars analytics-bars-v140">' + rows.map(function (row) {
      var percent = Math.max(0, Math.min(100, row.percent));
      var counted = typeof row.count === 'number';
      return '<div class="bar-row ' + percentTone(percent) + (counted ? ' analytics-bar-counted-v140' : '') + '" style="--percent-color:' + percentColorHex(percent) + '">' +
        '<span class="bar-name"' + (userText ? ' translate="no"' : '') + '>' + escapeHtml(row.name) + '</span>' +
        '<div class="progress-line" aria-hidden="true"><i style="width:' + percent + '%"></i></div>' +
        '<b>' + percent + '%</b>' + (counted ? '<small>' + countText(row.count, 'day') + '</small>' : '') + '</div>';
    }).join('') + '</div>';
  }

  function donutGradient(levels) {
    var at = 0;
    var stops = [];
    levels.forEach(function (level) {
      if (level.percent <= 0 || at >= 100) return;
      var end = Math.min(100, at + level.percent);
      stops.push(level.color + ' ' + at + '% ' + end + '%');
      at = end;
    });
    if (!stops.length) return 'var(--line)';
    if (at < 100) stops.push('color-mix(in srgb, var(--line) 65%, transparent) ' + at + '% 100%');
    return 'conic-gradient(' + stops.join(', ') + ')';
  }
  function qualityHtml(m) {
    var shown = m.levels.filter(function (level) { return level.percent > 0; });
    var legend = shown.map(function (level) {
      return '<li><i style="background:' + level.color + '"></i><span>' + level.label + '</span><b>' + level.percent + '%</b></li>';
    }).join('');
    var days = m.dates.length;
    return '<div class="analytics-quality-v140"><div class="analytics-donut-v140" style="background:' + donutGradient(m.levels) + '">' +
      '<div class="analytics-donut-center-v140"><b>' + days + '</b><span>' + countWord(days, 'day') + '</span></div></div>' +
      (legend ? '<ul class="analytics-legend-v140">' + legend + '</ul>' : '') + '</div>';
  }

  function changeHtml(row, allTime) {
    if (allTime || row.change === null) return '<span class="analytics-change-v140 flat">—</span>';
    return '<span class="analytics-change-v140 ' + changeClass(row.change) + '">' + signed(row.change) + ' п.п.</span>';
  }
  function taskRowHtml(row, allTime) {
    return '<li class="analytics-task-row-v140" style="--task-color:' + taskColorHex(row.color) + '">' +
      '<div class="analytics-task-main-v140"><b class="analytics-task-title-v140" translate="no">' + escapeHtml(row.title) + '</b>' +
      '<small><span translate="no">' + escapeHtml(row.category) + '</span> · вес ' + row.weight + '</small></div>' +
      '<div class="analytics-task-meter-v140"><div class="progress-line" aria-hidden="true"><i style="width:' + row.percent + '%"></i></div>' +
      '<small>' + row.completed + '/' + row.total + '</small></div>' +
      '<b class="analytics-task-percent-v140">' + row.percent + '%</b>' + changeHtml(row, allTime) + '</li>';
  }
  function pageCount(rows) { return Math.max(1, Math.ceil(rows.length / TASKS_PER_PAGE)); }
  function tasksHtml(m) {
    if (!m.tasks.length) return '<div class="empty mini-empty">Нет активных задач за период</div>';
    var pages = pageCount(m.tasks);
    ui.page = Math.max(1, Math.min(ui.page, pages));
    var shown = m.tasks.slice((ui.page - 1) * TASKS_PER_PAGE, ui.page * TASKS_PER_PAGE);
    var html = '<ul class="analytics-task-list-v140">' + shown.map(function (row) { return taskRowHtml(row, m.period === 0); }).join('') + '</ul>';
    if (pages > 1) {
      html += '<div class="analytics-pager-v140">' +
        '<button type="button" class="ghost" data-analytics-page="-1" aria-label="Предыдущая страница" title="Предыдущая страница"' + (ui.page <= 1 ? ' disabled' : '') + '>←</button>' +
        '<span>' + ui.page + ' / ' + pages + '</span>' +
        '<button type="button" class="ghost" data-analytics-page="1" aria-label="Следующая страница" title="Следующая страница"' + (ui.page >= pages ? ' disabled' : '') + '>→</button></div>';
    }
    return html;
  }

  function dashboardHtml(m) {
    return '<div class="view-fade analytics-dashboard-v140">' + headerHtml() + kpisHtml(m) +
      cardHtml('trend', '--qv-info', '📈 ДИНАМИКА', 'Процент выполнения по дням', m.average + '%', trendHtml(m), true) +
      '<div class="analytics-pair-v140">' +
      cardHtml('weekdays', '--qv-info', '📅 ДНИ НЕДЕЛИ', 'Средний результат', '', barsHtml(m.weekdays, false)) +
      cardHtml('quality', '--qv-warning', '◔ КАЧЕСТВО ДНЕЙ', 'Распределение результатов', '', qualityHtml(m)) +
      '</div><div class="analytics-pair-v140">' +
      cardHtml('groups', '--qv-accent', '🧩 ГРУППЫ', 'Процент выполнения', countText(m.groups.length, 'group'), barsHtml(m.groups, true)) +
      cardHtml('calendar', '--qv-success', '🗓 КАЛЕНДАРЬ', 'Тепловая карта месяца', '', currentHeatmap() + compactLegend()) +
      '</div>' +
      cardHtml('tasks', '--qv-info', '✅ ВСЕ ЗАДАЧИ', 'Выполнения, проценты и изменение', countText(m.tasks.length, 'active'), tasksHtml(m), true) +
      '</div>';
  }

  /* ---------------------------------------------------------------- collapsing */

  function setToggle(button, collapsed) {
    button.setAttribute('aria-expanded', String(!collapsed));
    button.setAttribute('aria-label', collapsed ? 'Развернуть карточку' : 'Свернуть карточку');
    button.title = collapsed ? 'Развернуть' : 'Свернуть';
    button.querySelector('.analytics-toggle-text-v140').textContent = collapsed ? 'Развернуть' : 'Свернуть';
  }
  // Every card gets its key by position and a toggle at the end of its title row.
  function decorateCards(root) {
    $$('.analytics-card-v140', root).forEach(function (card, i) {
      var key = CARD_KEYS[i];
      if (!key) return;
      card.dataset.analyticsCard = key;
      var collapsed = ui.collapsed[key] === true;
      card.classList.toggle('is-collapsed', collapsed);
      var button = document.createElement('button');
      button.type = 'button';
      button.className = 'ghost analytics-toggle-v140';
      button.dataset.analyticsToggle = key;
      button.setAttribute('aria-controls', 'analyticsBody-' + key);
      button.innerHTML = '<span class="analytics-toggle-arrow-v140" aria-hidden="true"></span><span class="analytics-toggle-text-v140"></span>';
      setToggle(button, collapsed);
      $('.analytics-card-head-v140', card).appendChild(button);
    });
  }
  function toggleCard(button) {
    var key = button.dataset.analyticsToggle;
    var card = button.closest('.analytics-card-v140');
    if (CARD_KEYS.indexOf(key) < 0 || !card) return;
    var collapsed = !ui.collapsed[key];
    if (collapsed) ui.collapsed[key] = true; else delete ui.collapsed[key];
    writeStored(COLLAPSED_KEY, JSON.stringify(ui.collapsed));
    card.classList.toggle('is-collapsed', collapsed);
    setToggle(button, collapsed);
  }

  /* ---------------------------------------------------------------- rendering and handlers */

  // Re-renders through the shell and puts keyboard focus back on the control that had it.
  function rerender(focusSelector) {
    render();
    var target = focusSelector ? $(focusSelector) : null;
    if (target && !target.disabled) target.focus({ preventScroll: true });
    return target;
  }
  function choosePeriod(days) {
    if (!PERIODS.some(function (p) { return p.days === days; })) return;
    ui.period = days;
    ui.page = 1;
    writeStored(PERIOD_KEY, String(days));
    rerender('[data-analytics-period="' + days + '"]');
  }
  // A page of the task table changes nothing the model was built from, so only that card's body is
  // drawn again, from the model of the last render.
  function redrawTaskPage(stay) {
    var body = $('#analyticsBody-tasks');
    if (!shownModel || !body || !body.isConnected) return rerender(stay);
    body.innerHTML = tasksHtml(shownModel);
    var target = $(stay);
    if (target && !target.disabled) target.focus({ preventScroll: true });
    return target;
  }
  function movePage(step) {
    ui.page += step;
    var stay = '[data-analytics-page="' + step + '"]';
    if (!redrawTaskPage(stay) || $(stay).disabled) {
      var other = $('[data-analytics-page="' + (-step) + '"]');
      if (other && !other.disabled) other.focus({ preventScroll: true });
    }
    var card = $('.analytics-card-v140[data-analytics-card="tasks"]');
    if (card && typeof card.scrollIntoView === 'function') card.scrollIntoView({ behavior: 'smooth', block: 'center' });
  }
  function onDashboardClick(event) {
    var target = event.target && event.target.closest ? event.target.closest('button') : null;
    if (!target || target.disabled) return;
    if (target.dataset.analyticsPeriod !== undefined) choosePeriod(Number(target.dataset.analyticsPeriod));
    else if (target.dataset.analyticsPage !== undefined) movePage(Number(target.dataset.analyticsPage) < 0 ? -1 : 1);
    else if (target.dataset.analyticsToggle !== undefined) toggleCard(target);
  }

  var shownModel = null;
  function renderFullAnalytics() {
    var box = $('#view');
    if (!box || !state) return;
    shownModel = buildModel(ui.period);
    box.innerHTML = dashboardHtml(shownModel);
    var root = $('.analytics-dashboard-v140', box);
    decorateCards(root);
    root.addEventListener('click', onDashboardClick);
  }

  window.renderAnalytics = renderFullAnalytics;
  window.renderFullAnalyticsV140 = renderFullAnalytics;
  window.analyticsModelV140 = function (period) { return buildModel(period === undefined ? ui.period : period); };
  if (state && view === 'analytics') render();
})();
