/* analytics-dashboard-v140.js — the analytics view: a read-only dashboard over the tracked days.

   What it adds: the renderer of the view `analytics` (registered with registerView in
   place of the core's placeholder `renderAnalytics`, and published as `window.renderFullAnalyticsV140`): a period selector (7, 30,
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

   Used by: the shell's `render()` through the view registry. Installed once (flag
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

