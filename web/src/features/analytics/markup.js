  /* ---------------------------------------------------------------- markup */

  function signed(value) { return (value > 0 ? '+' : '') + value; }
  function changeClass(value) {
    return value > CHANGE_STEP ? 'rising' : value < -CHANGE_STEP ? 'falling' : 'flat';
  }
  // The day level a figure or point is coloured by: its class maps to the level's role tokens in
  // the style sheet (the same bands as percentColorHex, which reads the rounded value).
  function levelTone(value) { return percentTone(safePercent(value)); }
  function percentValue(value) {
    return '<b class="analytics-kpi-value-v140 ' + levelTone(value) + '">' + value + '%</b>';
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
    return '<span class="analytics-marker-v140 ' + levelTone(value) + '" tabindex="0" role="img" title="' + tip + '" aria-label="' + tip + '" data-tip="' + tip + '"' +
      ' style="left:' + (point.x / 10) + '%;--analytics-y:' + (point.y / CHART_HEIGHT).toFixed(5) + '"></span>';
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
      return '<div class="bar-row ' + percentTone(percent) + (counted ? ' analytics-bar-counted-v140' : '') + '">' +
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

