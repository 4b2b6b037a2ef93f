// A heat cell's tooltip: the date in the interface locale, then the day's state.
function heatCellTip(key) {
  if (isQuorvelDayDisabled(key)) return formatDateShort(key) + ': день отключён, не считается';
  if (isFuture(key)) return formatDateShort(key) + ': будущий день, не считается';
  var p = dayProgress(key);
  return formatDateShort(key) + ': ' + p.percent + '% • ' + p.level.title;
}
function heatmap(year, month) {
  var today = todayKey();
  var cells = monthDates(year, month).map(function (key) {
    // The class alone colours the cell: the style sheet maps each level (and a disabled or
    // future day) to its role tokens, so a theme can restyle the heat map.
    var classes = ['heat-cell'];
    var tip = heatCellTip(key);
    if (isQuorvelDayDisabled(key)) classes.push('day-disabled');
    else if (isFuture(key)) classes.push('future');
    else classes.push(heatLevelClass(dayProgress(key).percent, false));
    if (key === today) classes.push('today');
    return '<div class="' + classes.join(' ') + '" data-date="' + key + '" title="' + escapeAttr(tip) + '">' +
      '<span>' + Number(key.slice(8)) + '</span></div>';
  });
  return '<div class="heatmap heatmap-v483">' + cells.join('') + '</div>';
}
function currentHeatmap() {
  var now = new Date();
  return heatmap(now.getFullYear(), now.getMonth() + 1);
}
function legendSamples(withPercent) {
  return HEAT_BANDS.map(function (band) {
    return '<span><i class="heat-sample ' + band.cls + '"></i>' + band.label + (withPercent ? '%' : '') + '</span>';
  }).join('');
}
function heatmapLegend() { return '<div class="heat-help"><div class="heat-legend">' + legendSamples(true) + '</div></div>'; }
function compactLegend() { return '<div class="compact-legend">' + legendSamples(false) + '</div>'; }

// Weighted percentage per group over the given days, counted by the progress model: a task-day
// counts when the model counts it (due, or not due with something earned) and earns its weight
// times its credit, so schedules and partial amounts reach the bars as they reach the day
// percentages. Disabled whole days are left out, and so are groups with nothing planned.
function categoryBars(days) {
  var counted = (Array.isArray(days) ? days : []).filter(function (day) { return validDate(day) && !isQuorvelDayDisabled(day); });
  var tasks = activeHabits();
  // The model's batch reader: the same answers as taskDayStatus, each task's members read once.
  var credits = taskDayCredits(tasks, counted);
  // Groups in the order they first occur among the tasks; a Map, as a group may be named "constructor".
  var sums = new Map();
  tasks.forEach(function (task, t) {
    var name = taskGroupName(task);
    var sum = sums.get(name);
    if (!sum) { sum = { planned: 0, done: 0 }; sums.set(name, sum); }
    var weight = normalizeWeight(task);
    for (var d = 0; d < counted.length; d++) {
      var credit = credits[d * tasks.length + t];
      if (credit < 0) continue;
      sum.planned += weight;
      sum.done += weight * credit;
    }
  });
  var rows = [];
  sums.forEach(function (sum, name) {
    // Partial amounts make fractions; a hair of float noise must not move a rounding.
    if (sum.planned > 0) rows.push({ name: name, percent: percentOf(Math.round(sum.done * 10000) / 10000, sum.planned) });
  });
  if (!rows.length) return '<div class="empty">Нет данных за выбранный период</div>';
  return '<div class="bars">' + rows.map(function (row) {
    return '<div class="bar-row ' + percentTone(row.percent) + '">' +
      '<span class="bar-name" translate="no">' + escapeHtml(row.name) + '</span>' +
      '<div class="progress-line"><i style="width:' + row.percent + '%"></i></div>' +
      '<b>' + row.percent + '%</b></div>';
  }).join('') + '</div>';
}

