/* app.js — the Quorvel client core.

   What it adds: the state document and its repairs, the load and save engine (verified
   checkpoints to the local host), the shell (navigation, titles, side summary, dialog, toasts,
   watchdogs), the progress model, the PIN lock screen and the action history.

   How it works: one classic script; every function and the globals `state`, `view` and
   `categoryFilter` live in the page's shared global scope. Feature modules load after this file
   and extend it by wrapping globals (`render`, `renderToday`, `askConfirm`, …); the core therefore
   always calls those functions through their global names.

   Sections, in order:
     1. Constants and shell globals
     2. DOM and text helpers
     3. Dates and day keys
     4. Tasks, groups, colours and weights
     5. Goals and money rules used by normalisation
     6. State document: defaults, ids, normalisation
     7. Progress model and switches
     8. Local API and client-side copies
     9. Save engine (commits, checkpoints, leaving path, indicator)
    10. Action history and undo
    11. Shell: render, navigation, dialog, toasts, side summary
    12. Views owned by later features (placeholders)
    13. PIN lock screen
    14. Start sequence, watchdogs and heartbeat
*/
'use strict';

/* ===================================================================================== */
/* 1. Constants and shell globals                                                        */
/* ===================================================================================== */

var APP_VERSION = 188;
var APP_DISPLAY_VERSION = 'v1.0.4 • Quorvel';
var APP_WINDOW_TITLE = 'Quorvel — 1.0.4';

var state = null;
var view = 'today';
var categoryFilter = 'Все';
// Tab of the task-settings page ("tasks" or "saves"); the settings centre sets it.
var qvSettingsTabV497 = 'tasks';

var QV_MAX_BACKUPS = 14;
var CORE_STARTED_AT = Date.now();
var PAGE_LOAD_DATE = new Date();

var REVISION_KEYS = ['saveRevision', 'revision', '__saveRev', '__qvRevision', '__qvUserRevision', '__qvActionRevision'];
var SAVE_TIME_KEYS = ['updatedAt', 'savedAt', '__qvSavedAt', '__qvActionSavedAt'];
// Members that say when or how a copy was saved, not what it holds.
var SAVE_META_KEYS = ['version', 'updatedAt', 'savedAt', 'modifiedAt', '__qvSavedAt', '__qvSavedFingerprint',
  'saveRevision', 'revision', '__saveRev', '__qvRevision', '__qvUserRevision', '__qvActionRevision',
  '__qvActionSavedAt', '__qvActionFingerprint'];
var REMOVED_TOP_MEMBERS = ['dayList', 'dayLists'];
var REMOVED_SETTINGS_MEMBERS = ['dayList', 'dayListSettings'];

var navItems = [
  { id: 'today', icon: '☀️', label: 'Сегодня' },
  { id: 'month', icon: '🗓️', label: 'Месяц' },
  { id: 'analytics', icon: '📊', label: 'Аналитика' },
  { id: 'goals', icon: '🎯', label: 'Цели' },
  { id: 'work', icon: '💰', label: 'Финансы' }
];
var VIEW_META = {
  today: { title: 'Что сделать сегодня', eyebrow: '', renderer: 'renderToday' },
  month: { title: 'Матрица месяца', eyebrow: 'Живая таблица', renderer: 'renderMonth' },
  analytics: { title: 'Аналитика', eyebrow: 'Сегодня • 7 дней • месяц • группы', renderer: 'renderAnalytics' },
  goals: { title: 'Цели', eyebrow: 'Цели • план • прогресс', renderer: 'renderGoals' },
  work: { title: 'Финансы', eyebrow: 'Деньги • доходы • расходы', renderer: 'renderWork' },
  tasks: { title: 'Настройки', eyebrow: 'Управление приложением', renderer: 'renderTaskSettingsPage' }
};
var VIEW_IDS = ['today', 'month', 'analytics', 'goals', 'work', 'tasks'];

window.APP_VERSION = APP_VERSION;
window.APP_DISPLAY_VERSION = APP_DISPLAY_VERSION;

/* ===================================================================================== */
/* 2. DOM and text helpers                                                               */
/* ===================================================================================== */

function $(selector, root) { return (root || document).querySelector(selector); }
function $$(selector, root) { return Array.from((root || document).querySelectorAll(selector)); }
function wait(ms) { return new Promise(function (resolve) { setTimeout(resolve, ms); }); }

function escapeHtml(value) {
  if (value === null || value === undefined) return '';
  return String(value).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
    .replace(/'/g, '&#039;').replace(/"/g, '&quot;');
}
function escapeAttr(value) { return escapeHtml(value).replace(/`/g, '&#096;'); }
// A value as a quoted string for an attribute selector, whatever characters it holds.
function cssString(value) {
  var text = asText(value);
  return '"' + (window.CSS && typeof CSS.escape === 'function' ? CSS.escape(text) : text.replace(/["\\]/g, '\\$&')) + '"';
}

function cap(text) {
  var s = String(text === null || text === undefined ? '' : text);
  return s ? s.charAt(0).toUpperCase() + s.slice(1) : s;
}

function hasOwn(object, key) { return object !== null && typeof object === 'object' && Object.prototype.hasOwnProperty.call(object, key); }
function isPlainObject(value) { return value !== null && typeof value === 'object' && !Array.isArray(value); }
function asText(value) { return value === null || value === undefined ? '' : String(value); }
function deepCopy(value) { return value === undefined ? undefined : JSON.parse(JSON.stringify(value)); }
function roundHalfUp(x) { return Math.floor(x + 0.5); }
function clamp(x, lo, hi) { return Math.min(hi, Math.max(lo, x)); }
function randomBase36(length) { return Math.random().toString(36).slice(2, 2 + length); }
function randomHex(length) {
  var out = '';
  while (out.length < length) out += Math.floor(Math.random() * 16).toString(16);
  return out;
}

/* Canonical JSON: object members sorted by name at every depth, the names in `skip` left out
   everywhere. Written by hand because it runs on every commit and user event over the whole
   document; it produces the same text as JSON.stringify over a key-sorted copy. String
   concatenation and a cache of quoted member names (task ids and day keys repeat thousands of
   times) keep it close to the cost of a plain JSON.stringify. */
var quotedKeyCache = new Map();
function quotedKey(key) {
  var quoted = quotedKeyCache.get(key);
  if (quoted === undefined) {
    quoted = JSON.stringify(key) + ':';
    if (quotedKeyCache.size >= 50000) quotedKeyCache.clear();
    quotedKeyCache.set(key, quoted);
  }
  return quoted;
}
function canonicalJson(value, skip) {
  return canonicalText(value, skip || null);
}
function canonicalText(value, skip) {
  if (value === null) return 'null';
  var type = typeof value;
  if (type === 'string') return JSON.stringify(value);
  if (type === 'number') return isFinite(value) ? String(value) : 'null';
  if (type === 'boolean') return value ? 'true' : 'false';
  if (type !== 'object') return 'null';
  if (typeof value.toJSON === 'function') return canonicalText(value.toJSON(), skip);
  var text;
  if (Array.isArray(value)) {
    text = '[';
    for (var i = 0; i < value.length; i++) {
      if (i) text += ',';
      var item = value[i];
      text += item === undefined || typeof item === 'function' || typeof item === 'symbol' ? 'null' : canonicalText(item, skip);
    }
    return text + ']';
  }
  var keys = Object.keys(value).sort();
  text = '{';
  var first = true;
  for (var k = 0; k < keys.length; k++) {
    var key = keys[k];
    if (skip !== null && skip[key] === true) continue;
    var member = value[key];
    if (member === undefined || typeof member === 'function' || typeof member === 'symbol') continue;
    if (first) first = false; else text += ',';
    text += quotedKey(key);
    text += member === true ? 'true' : canonicalText(member, skip);
  }
  return text + '}';
}
function skipSet(names) {
  var set = Object.create(null);
  names.forEach(function (name) { set[name] = true; });
  return set;
}

/* ===================================================================================== */
/* 3. Dates and day keys                                                                 */
/* ===================================================================================== */

function pad(n) { return String(n).padStart(2, '0'); }
function localDate(year, monthIndex, day) {
  var d = new Date(year, monthIndex, day);
  if (year >= 0 && year < 100) d.setFullYear(year, monthIndex, day);
  return d;
}
function iso(date) {
  var d = date instanceof Date ? date : new Date(date);
  return String(d.getFullYear()).padStart(4, '0') + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate());
}
function ym(date) {
  var d = date instanceof Date ? date : new Date(date);
  return String(d.getFullYear()).padStart(4, '0') + '-' + pad(d.getMonth() + 1);
}
function todayKey() { return iso(new Date()); }
function isLeapYear(year) { return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0; }
function daysInMonth(year, month) {
  var m = Number(month);
  if (m === 2) return isLeapYear(Number(year)) ? 29 : 28;
  return [4, 6, 9, 11].indexOf(m) >= 0 ? 30 : 31;
}
var DAY_KEY_RE = /^(\d{4})-(\d{2})-(\d{2})$/;
var MONTH_KEY_RE = /^(\d{4})-(\d{2})$/;
function validDate(text) {
  if (typeof text !== 'string') return false;
  var m = DAY_KEY_RE.exec(text);
  if (!m) return false;
  var year = +m[1], month = +m[2], day = +m[3];
  return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}
function validMonth(text) {
  if (typeof text !== 'string') return false;
  var m = MONTH_KEY_RE.exec(text);
  return !!m && +m[1] >= 1 && +m[2] >= 1 && +m[2] <= 12;
}
function datePart(text) {
  var head = asText(text).slice(0, 10);
  return validDate(head) ? head : '';
}
function normalizeMonthKey(value) {
  var key = validMonth(value) ? value : ym(new Date());
  var start = state && state.settings && state.settings.startDate;
  if (validDate(start) && key < start.slice(0, 7)) key = start.slice(0, 7);
  return key;
}
function trackerStart() {
  var start = state && state.settings && state.settings.startDate;
  return validDate(start) ? start : iso(PAGE_LOAD_DATE);
}
function isBeforeStart(day) { return String(day) < trackerStart(); }
function parseDate(day) {
  var m = DAY_KEY_RE.exec(asText(day));
  if (!m) return new Date(NaN);
  return localDate(+m[1], +m[2] - 1, +m[3]);
}
function stripTime(date) {
  var d = date instanceof Date ? date : new Date(date);
  return localDate(d.getFullYear(), d.getMonth(), d.getDate());
}
function isFuture(day) {
  if (validDate(day)) return day > todayKey();
  return parseDate(day).getTime() > stripTime(new Date()).getTime();
}
function isToday(year, month, day) {
  return String(year).padStart(4, '0') + '-' + pad(month) + '-' + pad(day) === todayKey();
}
function addDays(dayKeyValue, delta) {
  var d = parseDate(dayKeyValue);
  return iso(localDate(d.getFullYear(), d.getMonth(), d.getDate() + delta));
}
function lastNDays(n) {
  var count = Math.max(0, Math.floor(Number(n) || 0));
  var now = new Date();
  var start = trackerStart();
  var out = [];
  for (var i = count - 1; i >= 0; i--) {
    var key = iso(localDate(now.getFullYear(), now.getMonth(), now.getDate() - i));
    if (key >= start) out.push(key);
  }
  return out;
}
function visibleMonthDays(year, month) {
  var start = trackerStart();
  var out = [];
  for (var d = 1; d <= daysInMonth(year, month); d++) {
    if (String(year).padStart(4, '0') + '-' + pad(month) + '-' + pad(d) >= start) out.push(d);
  }
  return out;
}
function monthDates(year, month) {
  return visibleMonthDays(year, month).map(function (d) { return String(year).padStart(4, '0') + '-' + pad(month) + '-' + pad(d); });
}
function daysLeft(day) {
  var diff = parseDate(day).getTime() - stripTime(new Date()).getTime();
  return Math.ceil(diff / 86400000);
}
function currentLocale() {
  try {
    var i18n = window.quorvelI18n;
    if (i18n && typeof i18n.getLanguage === 'function' && i18n.getLanguage() === 'en') return 'en-US';
  } catch (error) { /* the localisation module is optional */ }
  return 'ru-RU';
}
// Building a locale's date formatter is costly; views format many dates per render.
var dateFormatters = {};
function dateFormatter(locale, options) {
  var key = locale + JSON.stringify(options);
  if (!dateFormatters[key]) dateFormatters[key] = new Intl.DateTimeFormat(locale, options);
  return dateFormatters[key];
}
function formatDateShort(day) {
  var d = parseDate(day);
  if (isNaN(d.getTime())) return asText(day);
  return dateFormatter(currentLocale(), { day: '2-digit', month: '2-digit', year: 'numeric' }).format(d);
}

/* ===================================================================================== */
/* 4. Tasks, groups, colours and weights                                                 */
/* ===================================================================================== */

var TASK_COLORS = [
  { key: 'default', label: 'Стандарт', color: '#78977d' },
  { key: 'stone', label: 'Серый', color: '#8a8d83' },
  { key: 'forest', label: 'Глубокий лес', color: '#176342' },
  { key: 'foam', label: 'Морская пена', color: '#43aaa9' },
  { key: 'sun', label: 'Солнечный', color: '#e6b93e' },
  { key: 'terra', label: 'Терракота', color: '#c96f3f' },
  { key: 'rose', label: 'Пыльная роза', color: '#c66b8f' },
  { key: 'twilight', label: 'Сумерки', color: '#6b62b8' },
  { key: 'graphite', label: 'Графит', color: '#3f4a47' },
  { key: 'lagoon', label: 'Лагуна', color: '#2f8fbd' },
  { key: 'cranberry', label: 'Клюква', color: '#a6415f' },
  { key: 'olive', label: 'Олива', color: '#6f7f3a' },
  { key: 'cocoa', label: 'Какао', color: '#8a6042' },
  { key: 'indigo', label: 'Индиго', color: '#4e5aa8' }
];
var TASK_COLOR_ALIASES = {
  green: 'default', standart: 'default', standard: 'default',
  grey: 'stone', gray: 'stone', silver: 'stone',
  blue: 'foam',
  amber: 'sun', yellow: 'sun', gold: 'sun',
  orange: 'terra', red: 'rose',
  violet: 'twilight', lavender: 'twilight', lavanda: 'twilight',
  dark: 'graphite', moss: 'forest',
  'mo\u0445': 'forest', 'm\u043e\u0445': 'forest',
  lagoon: 'lagoon', cranberry: 'cranberry', olive: 'olive', cocoa: 'cocoa', indigo: 'indigo'
};
function taskColorEntry(key) {
  for (var i = 0; i < TASK_COLORS.length; i++) if (TASK_COLORS[i].key === key) return TASK_COLORS[i];
  return null;
}
function normalizeTaskColor(value) {
  var key = (value === null || value === undefined ? 'default' : String(value)).toLowerCase();
  if (hasOwn(TASK_COLOR_ALIASES, key)) key = TASK_COLOR_ALIASES[key];
  return taskColorEntry(key) ? key : 'default';
}
function taskColorHex(value) { var e = taskColorEntry(normalizeTaskColor(value)); return e ? e.color : '#78977d'; }
function taskColorLabel(value) { var e = taskColorEntry(normalizeTaskColor(value)); return e ? e.label : 'Стандарт'; }

var WEIGHT_LABELS = { 1: 'бытовое', 2: 'обычное', 3: 'важное', 4: 'ключевое', 5: 'главное' };
function weightLabel(value) {
  var w = Number(value);
  if (isNaN(w)) w = 1;
  if (w >= 5) return 'главное';
  if (w === 4 || w === 3 || w === 2) return WEIGHT_LABELS[w];
  return 'бытовое';
}
function weightOptions(selected) {
  var chosen = selected === undefined || selected === null || selected === '' || isNaN(Number(selected)) ? 1 : clamp(roundHalfUp(Number(selected)), 1, 5);
  var html = '';
  for (var w = 1; w <= 5; w++) {
    html += '<option value="' + w + '"' + (w === chosen ? ' selected' : '') + '>' + w + ' — ' + escapeHtml(WEIGHT_LABELS[w]) + '</option>';
  }
  return html;
}

/* Weight rule: stored weight when usable, else derived from the title of old sample tasks. */
function normalizeWeight(task) {
  var raw = task ? Number(task.weight) : NaN;
  if (isFinite(raw) && raw >= 1) {
    var w = clamp(roundHalfUp(raw), 1, 5);
    var id = task.id;
    if (id === 'english') w = Math.max(w, 5);
    else if (id === 'abs') w = Math.max(w, 4);
    else if (id === 'encyclopedia') w = Math.max(w, 3);
    return w;
  }
  var title = asText(task && task.title).toLowerCase();
  if (title.indexOf('программ') >= 0) return 5;
  if (title.indexOf('англ. язык') >= 0 || title === 'английский') return 5;
  if (title.indexOf('спорт') >= 0 || title.indexOf('пресс') >= 0) return 4;
  if (title.indexOf('англ. слова') >= 0 || title.indexOf('энциклоп') >= 0) return 3;
  if (['чтение', 'списывание', 'жонглирование', 'слова русские'].some(function (w) { return title.indexOf(w) >= 0; })) return 2;
  return 1;
}
function extraTodoWeight(value) {
  var w = Number(value);
  return isFinite(w) ? clamp(roundHalfUp(w), 1, 5) : 1;
}

function isExtraGroupName(name) { return asText(name).trim().toLowerCase() === 'доп'; }
function habitList() { return state && Array.isArray(state.habits) ? state.habits : []; }
function activeHabits() {
  return habitList().filter(function (h) { return h && h.active !== false && !isExtraGroupName(h.category); });
}
function habitById(id) {
  var key = asText(id);
  var list = habitList();
  for (var i = 0; i < list.length; i++) if (list[i] && asText(list[i].id) === key) return list[i];
  return undefined;
}
function groupHabits(tasks) {
  // No prototype: a group may be called "__proto__" or "constructor" like any other name.
  var groups = Object.create(null);
  (tasks || []).forEach(function (task) {
    var name = task.category || 'Другое';
    if (!hasOwn(groups, name)) groups[name] = [];
    groups[name].push(task);
  });
  Object.keys(groups).forEach(function (name) {
    groups[name].sort(function (a, b) {
      return normalizeWeight(b) - normalizeWeight(a) || asText(a.title).localeCompare(asText(b.title), 'ru');
    });
  });
  return groups;
}
function cleanGroupNames(names) {
  var seen = Object.create(null);
  var out = [];
  names.forEach(function (raw) {
    if (raw === null || raw === undefined) return;
    var name = String(raw).trim();
    if (!name || isExtraGroupName(name) || seen[name]) return;
    seen[name] = true;
    out.push(name);
  });
  return out;
}
function mergeGroupOrder(order) {
  var given = Array.isArray(order) ? order.slice() : [];
  habitList().forEach(function (h) { if (h) given.push(h.category ? h.category : 'Другое'); });
  return cleanGroupNames(given);
}
function getGroupOrder() {
  if (!state) return [];
  if (!isPlainObject(state.settings)) state.settings = {};
  state.settings.groupOrder = mergeGroupOrder(state.settings.groupOrder);
  return state.settings.groupOrder;
}
function orderedGroups(names) {
  var unique = cleanGroupNames(names || []);
  var order = state && state.settings && Array.isArray(state.settings.groupOrder) ? cleanGroupNames(state.settings.groupOrder) : [];
  var inOrder = order.filter(function (n) { return unique.indexOf(n) >= 0; });
  var rest = unique.filter(function (n) { return inOrder.indexOf(n) < 0; }).sort(function (a, b) { return a.localeCompare(b, 'ru'); });
  return inOrder.concat(rest);
}
function allGroupNames() {
  var order = state && state.settings && Array.isArray(state.settings.groupOrder) ? state.settings.groupOrder : [];
  var names = order.concat(habitList().filter(function (h) { return h && !isExtraGroupName(h.category); })
    .map(function (h) { return h.category || 'Другое'; }));
  return orderedGroups(names);
}
function ensureGroup(name) {
  var clean = asText(name).trim() || 'Другое';
  if (!state) return clean;
  if (!isPlainObject(state.settings)) state.settings = {};
  if (!Array.isArray(state.settings.groupOrder)) state.settings.groupOrder = [];
  if (state.settings.groupOrder.indexOf(clean) < 0) state.settings.groupOrder.push(clean);
  return clean;
}
var GROUP_ICONS = { 'Утро': '🌅', 'Учёба': '📚', 'Тело': '💪', 'Дом': '🏠', 'Проекты': '🧩' };
var GROUP_ICON_CYCLE = ['✨', '🚀', '⚡', '🌟', '🧠', '🔥', '💎', '🎯', '🪄', '🌈', '🛡️', '🧭'];
function catIcon(name) {
  var text = asText(name);
  if (hasOwn(GROUP_ICONS, text)) return GROUP_ICONS[text];
  if (!text) return '✨';
  var sum = 0;
  for (var ch of text) sum = (sum + ch.codePointAt(0)) % 9973;
  return GROUP_ICON_CYCLE[sum % 12];
}
window.catIcon = catIcon;
function openTasksSettings() { view = 'tasks'; render(); }

/* ===================================================================================== */
/* 5. Goals and money rules used by normalisation                                        */
/* ===================================================================================== */

var GOAL_KIND_ALIASES = {
  milestones: 'milestones', steps: 'milestones', step: 'milestones', stage: 'milestones', stages: 'milestones', checklist: 'milestones',
  progress: 'progress', manual: 'progress', percent: 'progress', percentage: 'progress', pct: 'progress',
  linked: 'linked', habit: 'linked', task: 'linked', linkedhabit: 'linked',
  streak: 'streak',
  counter: 'counter', amount: 'counter', count: 'counter'
};
var GOAL_KIND_LABELS = { milestones: 'Чек\u2011лист', progress: 'Прогресс %', linked: 'От задачи', streak: 'Серия дней', counter: 'Количество' };
function normalizeGoalKind(kind) {
  var key = asText(kind).trim().toLowerCase();
  return hasOwn(GOAL_KIND_ALIASES, key) ? GOAL_KIND_ALIASES[key] : 'milestones';
}
function goalKindLabel(kind) { return GOAL_KIND_LABELS[normalizeGoalKind(kind)]; }
function goalDefaultUnit(kind) {
  return { streak: 'дней', counter: 'ед.', milestones: 'этапов' }[kind] || '%';
}

/* Automatic goal colour: the linked task's colour, else the least used palette key, preferring
   a key other than the last goal's. Among equals the position (0-based index among the 13 keys
   plus the goal's position, modulo 13) walks backwards through the table, so a row of new goals
   gets stone, indigo, cocoa, olive, cranberry … rather than neighbouring shades. */
function goalAutoColor(goal, position) {
  var linked = goal && goal.linkedHabit ? habitById(goal.linkedHabit) : null;
  if (linked && linked.color) return normalizeTaskColor(linked.color);
  var goals = state && Array.isArray(state.goals) ? state.goals : [];
  var keys = TASK_COLORS.filter(function (c) { return c.key !== 'default'; }).map(function (c) { return c.key; });
  var counts = {};
  keys.forEach(function (k) { counts[k] = 0; });
  goals.forEach(function (g) {
    if (!g || !g.color) return;
    var k = normalizeTaskColor(g.color);
    if (hasOwn(counts, k)) counts[k]++;
  });
  var lastGoal = goals.length ? goals[goals.length - 1] : null;
  var lastKey = lastGoal && lastGoal.color ? normalizeTaskColor(lastGoal.color) : '';
  var pos = Math.max(0, Math.floor(Number(position) || 0));
  var ranked = keys.map(function (k, i) {
    return { key: k, count: counts[k], isLast: k === lastKey ? 1 : 0, shift: (i + pos) % keys.length };
  });
  ranked.sort(function (a, b) { return a.count - b.count || a.isLast - b.isLast || a.shift - b.shift; });
  return ranked[0].key;
}
function goalColorKey(goal) {
  if (goal && goal.color) return normalizeTaskColor(goal.color);
  var linked = goal && goal.linkedHabit ? habitById(goal.linkedHabit) : null;
  if (linked && linked.color) return normalizeTaskColor(linked.color);
  return 'default';
}
function goalColorHex(goal) { return taskColorHex(goalColorKey(goal)); }

function normalizeMilestones(list) {
  var steps = Array.isArray(list) ? list : [];
  var used = Object.create(null);
  var out = [];
  steps.forEach(function (step, index) {
    if (step === null || step === undefined) return;
    var source = isPlainObject(step) ? step : { title: step };
    var id = asText(source.id).trim();
    if (!id || used[id]) id = uniqueId('ms_' + index);
    used[id] = true;
    out.push({ id: id, title: asText(source.title).trim() || 'Этап ' + (out.length + 1), done: !!source.done });
  });
  return out;
}
function normalizeGoals(list) {
  var goals = Array.isArray(list) ? list : [];
  var used = Object.create(null);
  var out = [];
  goals.forEach(function (goal, i) {
    if (!isPlainObject(goal)) return;
    // Spread defines members one by one, so a "__proto__" key from parsed JSON stays plain data.
    var g = { ...goal };
    var id = asText(goal.id).trim();
    if (!id || used[id]) id = uniqueId('goal_' + i);
    used[id] = true;
    g.id = id;
    var hasSteps = Array.isArray(goal.milestones) && goal.milestones.length > 0;
    var kind = asText(goal.kind).trim() ? normalizeGoalKind(goal.kind) : (hasSteps ? 'milestones' : 'progress');
    g.kind = kind;
    var linked = goal.linkedHabit ? habitById(goal.linkedHabit) : null;
    var colour = goal.color || (linked && linked.color) || goalAutoColor(goal, i);
    g.color = normalizeTaskColor(colour);
    g.title = asText(goal.title).trim() || 'Без названия';
    g.start = validDate(goal.start) ? goal.start : todayKey();
    g.deadline = validDate(goal.deadline) ? goal.deadline : '';
    g.milestones = normalizeMilestones(goal.milestones);
    var target = Number(goal.target);
    if (!(typeof goal.target !== 'boolean' && goal.target !== null && goal.target !== '' && isFinite(target) && target !== 0)) {
      target = kind === 'streak' ? 30 : kind === 'milestones' ? Math.max(1, g.milestones.length) : 100;
    }
    g.target = kind === 'milestones' ? Math.max(1, target) : Math.max(0, target);
    g.unit = asText(goal.unit).trim() || goalDefaultUnit(kind);
    g.linkedHabit = goal.linkedHabit ? asText(goal.linkedHabit) : '';
    var progress = Number(goal.progress);
    if (kind === 'counter') g.progress = isFinite(progress) && progress > 0 ? progress : 0;
    else g.progress = isFinite(progress) && goal.progress !== null && goal.progress !== '' ? clamp(roundHalfUp(progress), 0, 100) : 0;
    out.push(g);
  });
  return out;
}

function moneyAmount(item) {
  var n = Number(item && item.amount);
  return isFinite(n) ? Math.abs(n) : 0;
}
function normalizeMoney(list) {
  if (!Array.isArray(list)) return [];
  var out = [];
  list.forEach(function (item, i) {
    var m = isPlainObject(item) ? item : {};
    out.push({
      id: asText(m.id).trim() || uniqueId('money_' + i),
      title: asText(m.title).trim() || 'Без названия',
      type: m.type === 'Расход' ? 'Расход' : 'Доход',
      amount: moneyAmount(m),
      category: asText(m.category).trim() || 'Проекты',
      due: m.due ? asText(m.due) : '',
      note: m.note ? asText(m.note) : '',
      status: m.status === 'planned' ? 'planned' : 'completed'
    });
  });
  return out;
}

/* ===================================================================================== */
/* 6. State document: defaults, ids, normalisation                                       */
/* ===================================================================================== */

function uniqueId(prefix) {
  return asText(prefix) + '_' + Date.now().toString(36) + '_' + randomBase36(6);
}

function defaultClientState() {
  var now = new Date();
  var today = iso(now);
  return {
    version: APP_VERSION,
    createdAt: now.toISOString(),
    updatedAt: now.toISOString(),
    currentMonth: ym(now),
    settings: { startDate: today, firstLaunchDate: today, groupOrder: [] },
    checks: {},
    habits: [],
    goals: [],
    money: [],
    extraTodos: {},
    notes: []
  };
}

var SAMPLE_TASK_IDS = ['nightstand', 'wake_700', 'shower'];
function isOldSampleTask(task) {
  if (!task) return false;
  if (SAMPLE_TASK_IDS.indexOf(asText(task.id)) >= 0) return true;
  var title = asText(task.title).trim().toLowerCase();
  return title === 'тумба' || title === 'душ' || title.indexOf('проснуться') === 0;
}

function legacyStart(task) {
  var created = datePart(task && task.createdAt);
  if (created && created < todayKey()) return created;
  return trackerStart();
}
function habitStartDate(task) {
  return task && validDate(task.startDate) ? task.startDate : legacyStart(task);
}

function normalizeTaskRecord(task, index, missingId) {
  if (!asText(task.id)) task.id = missingId(index);
  else if (typeof task.id !== 'string') task.id = String(task.id);
  task.title = asText(task.title).trim() || 'Без названия';
  task.category = asText(task.category).trim() || 'Другое';
  task.weight = normalizeWeight(task);
  task.color = normalizeTaskColor(task.color);
  if (!validDate(task.startDate)) task.startDate = legacyStart(task);
  if (!task.createdAt) task.createdAt = new Date().toISOString();
  task.active = task.active !== false;
}

function normalizeExtraTodos(source) {
  var out = {};
  if (!isPlainObject(source)) return out;
  Object.keys(source).forEach(function (day) {
    var list = source[day];
    if (!DAY_KEY_RE.test(day) || !Array.isArray(list)) return;
    var items = [];
    list.forEach(function (item, index) {
      if (!isPlainObject(item)) return;
      var title = asText(item.title).trim();
      if (!title) return;
      items.push({
        id: asText(item.id) || uniqueId('extra_' + index),
        title: title,
        done: !!item.done,
        weight: extraTodoWeight(item.weight),
        color: normalizeTaskColor(item.color),
        createdAt: item.createdAt || new Date().toISOString()
      });
    });
    if (items.length) out[day] = items;
  });
  return out;
}

function explicitTaskDayList(map, day) {
  var list = map && hasOwn(map, day) ? map[day] : null;
  return Array.isArray(list) ? list : null;
}
function listHasId(list, id) {
  if (!list) return false;
  for (var i = 0; i < list.length; i++) if (asText(list[i]) === id) return true;
  return false;
}

/* Checks cleanup: ticks outside the tracked range or of tasks that can never count go away;
   ticks on switched-off days stay so they count again once the day is switched back on. */
function cleanupChecks(doc) {
  var checks = doc.checks;
  if (!isPlainObject(checks)) return;
  var start = validDate(doc.settings && doc.settings.startDate) ? doc.settings.startDate : iso(PAGE_LOAD_DATE);
  var today = todayKey();
  var tasks = Object.create(null);
  (Array.isArray(doc.habits) ? doc.habits : []).forEach(function (h) {
    if (!h) return;
    var id = asText(h.id);
    if (!id) return;
    var counted = h.active !== false && !isExtraGroupName(h.category);
    var taskStart = validDate(h.startDate) ? h.startDate : legacyStartFor(h, start, today);
    tasks[id] = { counted: counted, start: taskStart };
  });
  var enabled = doc.enabledTaskDays;
  Object.keys(checks).forEach(function (day) {
    var before = day < start;
    var future = validDate(day) ? day > today : parseDate(day).getTime() > stripTime(new Date()).getTime();
    var ticks = checks[day];
    if (before || future || !isPlainObject(ticks)) { delete checks[day]; return; }
    var enabledList = null, enabledRead = false;
    var keys = Object.keys(ticks);
    for (var i = 0; i < keys.length; i++) {
      var id = keys[i];
      var info = tasks[id];
      var keep = !!info && info.counted;
      if (keep && day < info.start) {
        if (!enabledRead) { enabledList = explicitTaskDayList(enabled, day); enabledRead = true; }
        keep = listHasId(enabledList, id);
      }
      if (!keep) delete ticks[id];
    }
    if (!Object.keys(ticks).length) delete checks[day];
  });
}
function legacyStartFor(task, start, today) {
  var created = datePart(task.createdAt);
  return created && created < today ? created : start;
}

function mergeDisabledPeriods(list) {
  var periods = [];
  (Array.isArray(list) ? list : []).forEach(function (p) {
    if (!p || typeof p !== 'object') return;
    var from = asText(p.from), to = asText(p.to);
    if (!validDate(from) || !validDate(to) || to < from) return;
    periods.push({ from: from, to: to });
  });
  periods.sort(function (a, b) { return a.from < b.from ? -1 : a.from > b.from ? 1 : a.to < b.to ? -1 : a.to > b.to ? 1 : 0; });
  var merged = [];
  periods.forEach(function (p) {
    var last = merged[merged.length - 1];
    if (last && (p.from <= last.to || p.from === addDays(last.to, 1))) {
      if (p.to > last.to) last.to = p.to;
    } else merged.push({ from: p.from, to: p.to });
  });
  return merged;
}
function normalizeSwitchOffHistory(task) {
  var source = [task.disabledPeriods, task.disabledHistory, task.offPeriods].filter(function (v) {
    return Array.isArray(v) && v.length > 0;
  })[0];
  task.disabledPeriods = mergeDisabledPeriods(source || []);
  delete task.disabledHistory;
  delete task.offPeriods;
  task.disabledFrom = validDate(task.disabledFrom) ? task.disabledFrom : '';
}

function normalizeDayList(value) {
  var raw = [];
  if (isPlainObject(value)) raw = Object.keys(value).filter(function (k) { return !!value[k]; });
  else if (Array.isArray(value)) raw = value;
  var seen = Object.create(null);
  var out = [];
  raw.forEach(function (v) {
    var key = asText(v).slice(0, 10);
    if (validDate(key) && !seen[key]) { seen[key] = true; out.push(key); }
  });
  return out.sort();
}
function normalizeTaskDayMap(value, objectsAllowed, taskIds) {
  var out = {};
  if (!isPlainObject(value)) return out;
  Object.keys(value).forEach(function (rawDay) {
    var day = rawDay.slice(0, 10);
    if (!validDate(day)) return;
    var entry = value[rawDay];
    var ids = [];
    if (Array.isArray(entry)) ids = entry;
    else if (objectsAllowed && isPlainObject(entry)) ids = Object.keys(entry).filter(function (k) { return !!entry[k]; });
    var merged = out[day] || [];
    ids.forEach(function (id) {
      var clean = asText(id).trim();
      if (!clean || merged.indexOf(clean) >= 0) return;
      if (taskIds && !taskIds[clean]) return;
      merged.push(clean);
    });
    if (merged.length) out[day] = merged.sort();
  });
  return out;
}

var HOME_BLOCKS = ['progress', 'tasks', 'focus', 'extras'];
function normalizeHomeLayout(layout) {
  var source = isPlainObject(layout) ? layout : {};
  var order = cleanKnownIds(source.order);
  HOME_BLOCKS.forEach(function (id) { if (order.indexOf(id) < 0) order.push(id); });
  var hidden = cleanKnownIds(source.hidden);
  if (hidden.length === HOME_BLOCKS.length) hidden = hidden.filter(function (id) { return id !== 'tasks'; });
  return {
    order: order,
    hidden: hidden,
    compact: source.compact === true,
    // Spread, not Object.assign: a "__proto__" key from parsed JSON must stay plain data.
    sizes: isPlainObject(source.sizes) ? { ...source.sizes } : {}
  };
}
function cleanKnownIds(list) {
  var out = [];
  (Array.isArray(list) ? list : []).forEach(function (id) {
    if (HOME_BLOCKS.indexOf(id) >= 0 && out.indexOf(id) < 0) out.push(id);
  });
  return out;
}

function deleteRemovedMembers(doc) {
  if (!doc) return;
  REMOVED_TOP_MEMBERS.forEach(function (k) { delete doc[k]; });
  if (isPlainObject(doc.settings)) REMOVED_SETTINGS_MEMBERS.forEach(function (k) { delete doc.settings[k]; });
}

/* Steps 12–15 of the full normalisation; the save normalisation runs them too. */
function normalizeSwitchesAndLayout(doc) {
  (Array.isArray(doc.habits) ? doc.habits : []).forEach(function (h) { if (h) normalizeSwitchOffHistory(h); });
  doc.disabledDays = normalizeDayList(doc.disabledDays);
  var ids = null;
  if (Array.isArray(doc.habits) && doc.habits.length) {
    ids = Object.create(null);
    doc.habits.forEach(function (h) { if (h) ids[asText(h.id).trim()] = true; });
  }
  doc.disabledTaskDays = normalizeTaskDayMap(doc.disabledTaskDays, true, ids);
  doc.enabledTaskDays = normalizeTaskDayMap(doc.enabledTaskDays, false, ids);
  if (!isPlainObject(doc.settings)) doc.settings = {};
  doc.settings.homeLayout = normalizeHomeLayout(doc.settings.homeLayout);
}

function normalizeState() {
  var s = state;
  if (!s) return;
  // 1. containers
  if (!s.checks) s.checks = {};
  if (!s.habits) s.habits = [];
  if (!s.goals) s.goals = [];
  if (!s.money) s.money = [];
  if (!s.extraTodos) s.extraTodos = {};
  if (!s.notes) s.notes = [];
  if (!s.settings) s.settings = {};
  // 2. tracker start, first launch, group order
  if (!validDate(s.settings.startDate)) s.settings.startDate = datePart(s.createdAt) || iso(PAGE_LOAD_DATE);
  if (!s.settings.firstLaunchDate) s.settings.firstLaunchDate = s.settings.startDate;
  if (!s.settings.groupOrder) s.settings.groupOrder = [];
  s.settings.groupOrder = mergeGroupOrder(s.settings.groupOrder);
  // 3. month shown by the Month view
  s.currentMonth = normalizeMonthKey(s.currentMonth);
  // 4. old sample tasks and their ticks
  var removed = [];
  s.habits = s.habits.filter(function (h) {
    if (isOldSampleTask(h)) { removed.push(asText(h.id)); return false; }
    return true;
  });
  if (removed.length && isPlainObject(s.checks)) {
    Object.keys(s.checks).forEach(function (day) {
      var ticks = s.checks[day];
      if (!isPlainObject(ticks)) return;
      removed.forEach(function (id) { delete ticks[id]; });
      if (!Object.keys(ticks).length) delete s.checks[day];
    });
  }
  s.settings.groupOrder = mergeGroupOrder(s.settings.groupOrder);
  // 5. every task
  s.habits = s.habits.filter(function (h) { return isPlainObject(h); });
  s.habits.forEach(function (h, i) { normalizeTaskRecord(h, i, function (index) { return 'habit_' + index; }); });
  s.settings.groupOrder = mergeGroupOrder(s.settings.groupOrder);
  // 6–8. money, extra todos, goals
  s.money = normalizeMoney(s.money);
  s.extraTodos = normalizeExtraTodos(s.extraTodos);
  s.goals = normalizeGoals(s.goals);
  // 9. ticks before the start, then the cleanup
  if (isPlainObject(s.checks)) {
    var start = s.settings.startDate;
    Object.keys(s.checks).forEach(function (day) { if (day < start) delete s.checks[day]; });
  }
  cleanupChecks(s);
  // 10–11. version, removed members
  s.version = APP_VERSION;
  deleteRemovedMembers(s);
  // 12–15. switch-off history, disabled days and task-days, old home layout
  normalizeSwitchesAndLayout(s);
}

/* Core save normalisation: what every checkpoint runs before it is fingerprinted. */
function coreSaveNormalize(doc) {
  var s = doc || state;
  if (!s) return;
  if (!s.checks) s.checks = {};
  if (!s.habits) s.habits = [];
  if (!s.goals) s.goals = [];
  if (!s.money) s.money = [];
  if (!s.extraTodos) s.extraTodos = {};
  if (!s.settings) s.settings = {};
  var previous = state;
  state = s;
  try {
    s.settings.groupOrder = mergeGroupOrder(s.settings.groupOrder);
    s.habits = s.habits.filter(function (h) { return isPlainObject(h); });
    s.habits.forEach(function (h, i) { normalizeTaskRecord(h, i, function (index) { return uniqueId('habit_' + index); }); });
    s.money = normalizeMoney(s.money);
    s.extraTodos = normalizeExtraTodos(s.extraTodos);
    s.goals = normalizeGoals(s.goals);
    cleanupChecks(s);
    s.version = APP_VERSION;
  } finally {
    state = previous;
  }
}

function prepareStateForSave() {
  if (!state) return;
  deleteRemovedMembers(state);
  normalizeSwitchesAndLayout(state);
  coreSaveNormalize(state);
}

/* ===================================================================================== */
/* 7. Progress model and switches                                                        */
/* ===================================================================================== */

var LEVELS = [
  { min: 100, key: 'complete', cls: 'emerald', title: 'День завершён', short: 'Готово', description: '100%: весь запланированный вес закрыт.' },
  { min: 80, key: 'almost', cls: 'green', title: 'Почти готово', short: 'Почти готово', description: '80–99%: остался последний небольшой шаг.' },
  { min: 60, key: 'steady', cls: 'sage', title: 'Хороший темп', short: 'Хороший темп', description: '60–79%: основная часть дня уже сделана.' },
  { min: 40, key: 'moving', cls: 'amber', title: 'Набирает ход', short: 'Набирает ход', description: '40–59%: прогресс устойчиво движется вперёд.' },
  { min: 20, key: 'impulse', cls: 'terracotta', title: 'Начальный импульс', short: 'Импульс', description: '20–39%: день начат, выберите следующий посильный шаг.' },
  { min: -Infinity, key: 'start', cls: 'neutral', title: 'Ещё не начато', short: 'Начало', description: '0–19%: достаточно выполнить одну важную задачу, чтобы начать.' }
];
function dayLevel(percentage) {
  var p = Number(percentage);
  if (isNaN(p)) p = 0;
  for (var i = 0; i < LEVELS.length; i++) {
    if (p >= LEVELS[i].min) {
      var l = LEVELS[i];
      return { key: l.key, cls: l.cls, pill: l.cls, title: l.title, short: l.short, description: l.description };
    }
  }
  return null;
}
function percentTone(percentage) { return dayLevel(percentage).cls; }
var pillTone = percentTone;
var progressTone = percentTone;
function safePercent(value) {
  var n = Number(value);
  if (!isFinite(n)) return 0;
  return clamp(roundHalfUp(n), 0, 100);
}
function percentColorHex(value) {
  var p = safePercent(value);
  if (p >= 100) return '#3f7658';
  if (p >= 80) return '#47745a';
  if (p >= 60) return '#6f9278';
  if (p >= 40) return '#c08a3e';
  if (p >= 20) return '#b66a54';
  return '#737970';
}
function percentTextColor(value) {
  var p = safePercent(value);
  return p >= 40 && p <= 79 ? '#1f2923' : '#fffdf8';
}

function isDone(day, taskId) {
  var checks = state && state.checks;
  var ticks = hasOwn(checks, day) ? checks[day] : null;
  return !!(ticks && hasOwn(ticks, asText(taskId)) && ticks[asText(taskId)]);
}
function taskIdOf(taskOrId) { return asText(taskOrId && typeof taskOrId === 'object' ? taskOrId.id : taskOrId); }
function isQuorvelDayDisabled(day) {
  var list = state && state.disabledDays;
  return Array.isArray(list) && list.indexOf(day) >= 0;
}
function isQuorvelTaskDisabledOnDate(taskOrId, day) {
  return listHasId(explicitTaskDayList(state && state.disabledTaskDays, day), taskIdOf(taskOrId));
}
function isQuorvelTaskEnabledOnDate(taskOrId, day) {
  return listHasId(explicitTaskDayList(state && state.enabledTaskDays, day), taskIdOf(taskOrId));
}
window.isQuorvelDayDisabled = isQuorvelDayDisabled;
window.isQuorvelTaskDisabledOnDate = isQuorvelTaskDisabledOnDate;
window.isQuorvelTaskEnabledOnDate = isQuorvelTaskEnabledOnDate;

function inDisabledPeriod(task, day) {
  var periods = task.disabledPeriods;
  if (!Array.isArray(periods)) return false;
  for (var i = 0; i < periods.length; i++) {
    var p = periods[i];
    if (p && day >= p.from && day <= p.to) return true;
  }
  return false;
}
// Exclusion by the task's own schedule, without the explicit task-day lists.
function scheduleExcludes(task, day) {
  if (day < habitStartDate(task)) return true;
  if (validDate(task.disabledFrom) && day >= task.disabledFrom) return true;
  return inDisabledPeriod(task, day);
}
function isHabitBeforeStart(task, day) {
  if (!task || !validDate(day)) return false;
  if (isQuorvelTaskEnabledOnDate(task, day)) return false;
  return day < habitStartDate(task);
}
function isHabitDisabledOn(task, day) {
  if (!task || !validDate(day)) return false;
  if (isQuorvelTaskEnabledOnDate(task, day)) return false;
  if (isQuorvelTaskDisabledOnDate(task, day)) return true;
  if (validDate(task.disabledFrom) && day >= task.disabledFrom) return true;
  return inDisabledPeriod(task, day);
}
function activeHabitsOn(day) {
  if (!validDate(day) || isQuorvelDayDisabled(day)) return [];
  return activeHabits().filter(function (task) {
    return !isHabitBeforeStart(task, day) && !isHabitDisabledOn(task, day);
  });
}

function setCheck(day, taskId, value) {
  if (!state) return false;
  var id = asText(taskId);
  if (isQuorvelTaskDisabledOnDate(id, day) || isQuorvelDayDisabled(day)) return false;
  if (!validDate(day) || isBeforeStart(day) || isFuture(day)) return false;
  var task = habitById(id);
  if (task && (isHabitBeforeStart(task, day) || isHabitDisabledOn(task, day))) return false;
  if (!isPlainObject(state.checks)) state.checks = {};
  if (value) {
    if (!isPlainObject(state.checks[day])) state.checks[day] = {};
    state.checks[day][id] = true;
  } else if (hasOwn(state.checks, day) && isPlainObject(state.checks[day])) {
    delete state.checks[day][id];
    if (!Object.keys(state.checks[day]).length) delete state.checks[day];
  }
  return true;
}

function emptyDayResult(excluded) {
  return { total: 0, done: 0, remaining: 0, totalWeight: 0, doneWeight: 0, percent: 0, toStrong: 0, level: dayLevel(0), excluded: excluded };
}
function dayProgress(day) {
  if (isQuorvelDayDisabled(day)) return emptyDayResult(true);
  var tasks = activeHabitsOn(day);
  var ticks = state && hasOwn(state.checks, day) ? state.checks[day] : null;
  var total = tasks.length, done = 0, totalWeight = 0, doneWeight = 0;
  var open = [];
  tasks.forEach(function (task) {
    var w = normalizeWeight(task);
    totalWeight += w;
    if (ticks && hasOwn(ticks, task.id) && ticks[task.id]) { done++; doneWeight += w; } else open.push(w);
  });
  var percent = 0;
  if (totalWeight > 0 && validDate(day) && !isFuture(day) && !isBeforeStart(day)) percent = roundHalfUp(doneWeight / totalWeight * 100);
  var target = Math.ceil(totalWeight * 0.75);
  var missing = Math.max(0, target - doneWeight);
  var toStrong = 0;
  if (missing > 0) {
    open.sort(function (a, b) { return b - a; });
    var sum = 0;
    for (var i = 0; i < open.length && sum < missing; i++) { sum += open[i]; toStrong++; }
    toStrong = Math.max(1, toStrong);
  }
  return {
    total: total, done: done, remaining: total - done, totalWeight: totalWeight, doneWeight: doneWeight,
    percent: percent, toStrong: toStrong, level: dayLevel(percent), excluded: false
  };
}

function habitRateOver(taskId, days, skipBeforeTracker) {
  var id = asText(taskId);
  var task = habitById(id);
  var counted = 0, ticked = 0;
  var start = trackerStart();
  days.forEach(function (day) {
    if (!validDate(day) || isFuture(day) || isQuorvelDayDisabled(day)) return;
    if (skipBeforeTracker && day < start) return;
    if (task && (isHabitBeforeStart(task, day) || isHabitDisabledOn(task, day))) return;
    counted++;
    if (isDone(day, id)) ticked++;
  });
  return counted ? roundHalfUp(ticked / counted * 100) : 0;
}
function habitPercent(taskId, n) { return habitRateOver(taskId, lastNDays(n), false); }
function habitPercentForDates(taskId, days) { return habitRateOver(taskId, Array.isArray(days) ? days : [], true); }

function countedDays(days) {
  return days.filter(function (day) { return !isFuture(day) && !isQuorvelDayDisabled(day); });
}
function avgLastDays(n) {
  var days = countedDays(lastNDays(n));
  if (!days.length) return 0;
  var sum = 0;
  days.forEach(function (day) { sum += dayProgress(day).percent; });
  return roundHalfUp(sum / days.length);
}
function strongDaysLast(n) {
  return countedDays(lastNDays(n)).filter(function (day) { return dayProgress(day).percent >= 80; }).length;
}
function streakStrong() {
  var days = lastNDays(365);
  var streak = 0;
  for (var i = days.length - 1; i >= 0; i--) {
    var day = days[i];
    if (isFuture(day) || isQuorvelDayDisabled(day)) continue;
    if (dayProgress(day).percent >= 75) streak++;
    else break;
  }
  return streak;
}
function forecastMonth() {
  var now = new Date();
  var days = countedDays(monthDates(now.getFullYear(), now.getMonth() + 1));
  if (!days.length) return { percent: 0 };
  var sum = 0;
  days.forEach(function (day) { sum += dayProgress(day).percent; });
  return { percent: roundHalfUp(sum / days.length) };
}
function allTrackedDays() {
  var start = parseDate(trackerStart());
  var today = stripTime(new Date());
  var span = Math.round((today.getTime() - start.getTime()) / 86400000) + 1;
  if (!(span > 0)) return [];
  return countedDays(lastNDays(Math.min(span, 3661)));
}
function rankedHabits(n, direction) {
  return activeHabits().map(function (h) {
    return { id: h.id, title: h.title, percent: habitPercent(h.id, n) };
  }).sort(function (a, b) { return direction * (a.percent - b.percent); });
}
function weakHabits(n) { return rankedHabits(n, 1); }
function strongHabits(n) { return rankedHabits(n, -1); }

/* Whole-day switch (used by the Month view). */
function setDayDisabled(day, disabled) {
  if (!state || !validDate(day) || isBeforeStart(day)) return undefined;
  var list = Array.isArray(state.disabledDays) ? state.disabledDays.filter(function (d) { return d !== day; }) : [];
  if (disabled) list.push(day);
  state.disabledDays = Array.from(new Set(list)).sort();
  return !!disabled;
}
function toggleDayDisabled(day) {
  if (!state || !validDate(day) || isBeforeStart(day)) return undefined;
  return setDayDisabled(day, !isQuorvelDayDisabled(day));
}

function taskDayListEdit(mapName, day, id, present) {
  if (!isPlainObject(state[mapName])) state[mapName] = {};
  var map = state[mapName];
  var list = Array.isArray(map[day]) ? map[day].map(asText).filter(function (x) { return x !== id; }) : [];
  if (present) list.push(id);
  list = Array.from(new Set(list)).sort();
  if (list.length) map[day] = list; else delete map[day];
}
/* Task-day switch: true = the task no longer counts on the day, false = it counts again. */
function toggleTaskDay(taskOrId, day) {
  var task = habitById(taskIdOf(taskOrId));
  if (!state || !task || !validDate(day)) return undefined;
  var id = asText(task.id);
  var disabledExplicitly = isQuorvelTaskDisabledOnDate(id, day);
  var enabledExplicitly = isQuorvelTaskEnabledOnDate(id, day);
  var bySchedule = scheduleExcludes(task, day);
  var excluded = disabledExplicitly || (bySchedule && !enabledExplicitly);
  if (excluded) {
    taskDayListEdit('disabledTaskDays', day, id, false);
    taskDayListEdit('enabledTaskDays', day, id, bySchedule);
    return false;
  }
  taskDayListEdit('enabledTaskDays', day, id, false);
  taskDayListEdit('disabledTaskDays', day, id, true);
  return true;
}

/* Task switch-off: from today on, or back on; closed stretches become disabled periods. */
function disableHabit(id) {
  var task = habitById(id);
  if (!task) return;
  normalizeSwitchOffHistory(task);
  var today = todayKey();
  if (validDate(task.disabledFrom) && today >= task.disabledFrom) {
    switchHabitOn(task);
    saveCriticalV499('habit-enable');
    renderSideSummary();
    render();
    showToast('Задача снова включена');
    return;
  }
  task.disabledFrom = today;
  task.active = true;
  saveCriticalV499('habit-disable');
  renderSideSummary();
  render();
  showToast('Задача выключена с сегодняшнего дня');
}
function switchHabitOn(task) {
  normalizeSwitchOffHistory(task);
  var yesterday = addDays(todayKey(), -1);
  if (validDate(task.disabledFrom) && yesterday >= task.disabledFrom) {
    task.disabledPeriods = mergeDisabledPeriods(task.disabledPeriods.concat([{ from: task.disabledFrom, to: yesterday }]));
  }
  task.disabledFrom = '';
  task.active = true;
}

/* ===================================================================================== */
/* 8. Local API and client-side copies                                                   */
/* ===================================================================================== */

function quorvelApiBase() {
  var base = asText(window.__QUORVEL_API_BASE);
  if (!base) {
    var runtime = window.__QUORVEL_RUNTIME;
    base = asText(runtime && runtime.baseURL);
  }
  return base.replace(/\/+$/, '');
}

function fetchWithTimeoutV499(url, options, timeout) {
  var limit = timeout === undefined ? 1200 : timeout;
  var controller = new AbortController();
  var timer = setTimeout(function () { controller.abort(); }, limit);
  var init = Object.assign({}, options || {}, { signal: controller.signal });
  return Promise.resolve().then(function () { return fetch(url, init); }).finally(function () { clearTimeout(timer); });
}

function apiRequestInit(options, json) {
  var init = Object.assign({}, options || {});
  delete init.timeoutMs;
  if (json) init.headers = Object.assign({}, init.headers || {}, { 'Content-Type': 'application/json' });
  return init;
}
async function apiFailure(response) {
  var text = '';
  try { text = (await response.text()).trim(); } catch (error) { text = ''; }
  return new Error(text || 'HTTP ' + response.status);
}
async function apiJson(path, options) {
  var base = quorvelApiBase();
  if (!base) throw new Error('Локальный API недоступен');
  var opts = options || {};
  var method = asText(opts.method || 'GET').toUpperCase();
  var timeout = opts.timeoutMs || (method === 'POST' ? 2500 : 900);
  var response = await fetchWithTimeoutV499(base + path, apiRequestInit(opts, true), timeout);
  if (!response.ok) throw await apiFailure(response);
  return response.json();
}
async function apiText(path, options) {
  var base = quorvelApiBase();
  if (!base) throw new Error('Локальный API недоступен');
  var opts = options || {};
  var response = await fetchWithTimeoutV499(base + path, apiRequestInit(opts, false), opts.timeoutMs || 1200);
  if (!response.ok) throw await apiFailure(response);
  return response.text();
}

/* Client-side copies live only as long as the page. */
var localBackupsV499 = [];
function qvMaxBackups() {
  var raw = state && state.settings ? state.settings.maximumSavesV153 : undefined;
  var n = Number(raw);
  if (raw === undefined || raw === null || raw === '' || !isFinite(n)) return QV_MAX_BACKUPS;
  return clamp(roundHalfUp(n), 3, 100);
}
function readLocalBackups() {
  return localBackupsV499.filter(function (b) { return b && b.id && b.body; }).slice(0, qvMaxBackups());
}
function writeLocalBackups(list) {
  localBackupsV499 = (Array.isArray(list) ? list : []).slice(0, qvMaxBackups());
}
function addLocalBackup(body, reason) {
  var text = asText(body);
  if (!text) return null;
  try { JSON.parse(text); } catch (error) { return null; }
  var createdAt = new Date().toISOString();
  var copy = {
    id: 'local-' + createdAt.replace(/[:.]/g, '-') + '-' + randomHex(6),
    createdAt: createdAt,
    size: text.length,
    source: 'local',
    reason: reason === undefined ? 'manual' : asText(reason),
    body: text
  };
  var list = localBackupsV499.filter(function (b) { return b && b.body !== text; });
  list.unshift(copy);
  localBackupsV499 = list.slice(0, qvMaxBackups());
  return copy;
}
var mirrorBodyV499 = '';
function mirrorStateLocally(body) {
  var text = asText(body);
  if (!text) return false;
  mirrorBodyV499 = text;
  return true;
}
function loadMirroredState() {
  if (!mirrorBodyV499) return null;
  try {
    var parsed = JSON.parse(mirrorBodyV499);
    return isPlainObject(parsed) ? parsed : null;
  } catch (error) { return null; }
}

function downloadTextFile(body, fileName) {
  var blob = new Blob([asText(body)], { type: 'application/json;charset=utf-8' });
  var url = URL.createObjectURL(blob);
  var link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.style.display = 'none';
  document.body.appendChild(link);
  try { link.click(); } finally {
    link.remove();
    setTimeout(function () { try { URL.revokeObjectURL(url); } catch (error) { /* already gone */ } }, 1500);
  }
}
function backupFileName(prefix) {
  var d = new Date();
  var stamp = iso(d) + '_' + pad(d.getHours()) + '-' + pad(d.getMinutes()) + '-' + pad(d.getSeconds());
  return (prefix === undefined ? 'quorvel-backup' : asText(prefix)) + '-v487-' + stamp + '.json';
}
function backupReadableTime(timestamp) {
  if (timestamp === null || timestamp === undefined || timestamp === '') return 'без даты';
  var d = new Date(timestamp);
  if (isNaN(d.getTime())) return asText(timestamp);
  try {
    return d.toLocaleString(currentLocale(), { day: '2-digit', month: '2-digit', year: 'numeric', hour: '2-digit', minute: '2-digit' });
  } catch (error) { return asText(timestamp); }
}
function backupSizeLabel(size) {
  var n = Number(size) || 0;
  if (n < 1024) return n + ' Б';
  if (n < 1048576) return Math.round(n / 1024) + ' КБ';
  return (n / 1048576).toFixed(1) + ' МБ';
}
function validateImportedState(object) {
  if (!isPlainObject(object)) throw new Error('Файл не похож на данные Quorvel');
  ['habits', 'goals', 'money'].forEach(function (k) { if (!Array.isArray(object[k])) object[k] = []; });
  ['checks', 'extraTodos', 'settings'].forEach(function (k) { if (!isPlainObject(object[k])) object[k] = {}; });
  return object;
}

/* ===================================================================================== */
/* 9. Save engine (commits, checkpoints, leaving path, indicator)                        */
/* ===================================================================================== */

var FINGERPRINT_SKIP = skipSet(SAVE_META_KEYS);
var saveEngineV499 = {
  committedFingerprint: '',
  committedRevision: 0,
  committedBody: '',
  lastFileOk: null,
  lastMirrorOk: null,
  commitQueue: Promise.resolve(true),
  writeQueue: Promise.resolve(true),
  debounceTimer: null,
  lastAutoBackupDay: '',
  lastQueuedWriteAt: 0
};

function contentFingerprint(doc) {
  try { return canonicalJson(doc, FINGERPRINT_SKIP); } catch (error) { return String(Date.now()); }
}
function numericRevision(value) {
  var n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() ? Number(value) : NaN;
  return isFinite(n) ? Math.floor(n) : 0;
}
// Revision of a copy as the startup choice and the verification read it.
function documentRevision(doc) {
  if (!isPlainObject(doc)) return 0;
  return Math.max(0, numericRevision(doc.saveRevision), numericRevision(doc.revision), numericRevision(doc.__saveRev), numericRevision(doc.__qvRevision));
}
function highestRevision(doc) {
  if (!isPlainObject(doc)) return 0;
  var best = 0;
  REVISION_KEYS.forEach(function (k) { best = Math.max(best, numericRevision(doc[k])); });
  return best;
}
function nextSaveRevision() {
  return Math.max(Date.now(), highestRevision(state) + 1, saveEngineV499.committedRevision + 1);
}
/* Stamps the document as a checkpoint and returns its body. */
function stampCheckpoint(fingerprint) {
  var revision = nextSaveRevision();
  var now = new Date().toISOString();
  SAVE_TIME_KEYS.forEach(function (k) { state[k] = now; });
  state.__qvSavedFingerprint = fingerprint;
  state.__qvActionFingerprint = fingerprint;
  REVISION_KEYS.forEach(function (k) { state[k] = revision; });
  return { body: checkpointBody(state, fingerprint), revision: revision, fingerprint: fingerprint };
}
/* The same text as JSON.stringify(doc), built member by member so that the fingerprint, a long
   text full of quotation marks that both fingerprint members carry, is escaped only once. */
function checkpointBody(doc, fingerprint) {
  var escaped = null;
  var text = '{';
  var first = true;
  var keys = Object.keys(doc);
  for (var i = 0; i < keys.length; i++) {
    var key = keys[i];
    var member = doc[key];
    var value;
    if (member === fingerprint && (key === '__qvSavedFingerprint' || key === '__qvActionFingerprint')) {
      if (escaped === null) escaped = JSON.stringify(fingerprint);
      value = escaped;
    } else {
      value = JSON.stringify(member);
    }
    if (value === undefined) continue;
    if (first) first = false; else text += ',';
    text += JSON.stringify(key) + ':' + value;
  }
  return text + '}';
}
function rememberAutoBackup(body) {
  var today = todayKey();
  if (saveEngineV499.lastAutoBackupDay === today) return;
  if (addLocalBackup(body, 'auto')) saveEngineV499.lastAutoBackupDay = today;
}

async function saveStateToApi(body, expectedRevision) {
  var base = quorvelApiBase();
  var text = asText(body);
  if (!base || !text) return false;
  var expected = expectedRevision;
  if (expected === undefined) {
    try { expected = documentRevision(JSON.parse(text)); } catch (error) { expected = 0; }
  }
  // The body goes out as UTF-8 bytes made once; the same bytes then recognise our copy in the
  // verifying answer without turning megabytes of answer back into text on the page's thread.
  var bytes = new TextEncoder().encode(text);
  var url = base + '/api/state';
  for (var attempt = 0; attempt < 3; attempt++) {
    var verdict = await saveAttempt(url, bytes, expected, attempt);
    if (verdict === 'saved') return true;
    if (verdict === 'failed' && attempt < 2) await wait(150 + 200 * attempt);
  }
  return false;
}
async function saveAttempt(url, bytes, expected, attempt) {
  try {
    var response = await fetchWithTimeoutV499(url, {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: bytes, cache: 'no-store'
    }, 1800 + 600 * attempt);
    if (!response.ok) return 'failed';
    var check = await fetchWithTimeoutV499(url, { method: 'GET', cache: 'no-store' }, 900);
    if (!check.ok) return 'saved';
    if (expected === 0) return 'saved';
    var answer = new Uint8Array(await check.arrayBuffer());
    // The host echoes the stored bytes inside its envelope; our own body back means saved.
    var stored = answerHoldsBody(answer, bytes) ? expected : documentRevision((JSON.parse(new TextDecoder().decode(answer)) || {}).state);
    return stored >= expected ? 'saved' : 'older';
  } catch (error) {
    return 'failed';
  }
}
var STATE_ANSWER_HEAD = null;
function answerHoldsBody(answer, body) {
  var head = STATE_ANSWER_HEAD || (STATE_ANSWER_HEAD = new TextEncoder().encode('{"ok":true,"state":'));
  if (answer.length !== head.length + body.length + 1 || answer[answer.length - 1] !== 0x7d) return false;
  for (var i = 0; i < head.length; i++) if (answer[i] !== head[i]) return false;
  for (var j = 0; j < body.length; j++) if (answer[head.length + j] !== body[j]) return false;
  return true;
}
function sendWithCap(body, revision) {
  return new Promise(function (resolve) {
    var settled = false;
    var timer = setTimeout(function () { if (!settled) { settled = true; resolve(false); } }, 1400);
    saveStateToApi(body, revision).then(function (ok) {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      resolve(!!ok);
    }, function () {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      resolve(false);
    });
  });
}

function writeCheckpoint(reason) {
  saveEngineV499.lastQueuedWriteAt = Date.now();
  var run = function () { return checkpointPasses(reason); };
  var result = saveEngineV499.writeQueue.then(run, run);
  saveEngineV499.writeQueue = result.catch(function () { return false; });
  return result.catch(function () { return false; });
}
async function checkpointPasses(reason) {
  var result = false;
  for (var pass = 0; pass < 8; pass++) {
    if (!state) return false;
    coreSaveNormalize(state);
    var fingerprint = contentFingerprint(state);
    if (saveEngineV499.committedFingerprint && fingerprint === saveEngineV499.committedFingerprint) return true;
    var checkpoint = stampCheckpoint(fingerprint);
    var mirrored = mirrorStateLocally(checkpoint.body);
    rememberAutoBackup(checkpoint.body);
    var saved = await sendWithCap(checkpoint.body, checkpoint.revision);
    saveEngineV499.lastFileOk = saved;
    saveEngineV499.lastMirrorOk = mirrored;
    if (saved) {
      saveEngineV499.committedFingerprint = fingerprint;
      saveEngineV499.committedRevision = checkpoint.revision;
      saveEngineV499.committedBody = checkpoint.body;
    }
    result = saved;
    if (!state) break;
    coreSaveNormalize(state);
    if (contentFingerprint(state) === saveEngineV499.committedFingerprint) break;
  }
  return result;
}

function queueCommit(reason) {
  var why = reason === undefined ? 'edit' : asText(reason);
  var run = function () { return runCommit(why); };
  var result = saveEngineV499.commitQueue.then(run, run).catch(function (error) {
    reportQuietly(error);
    return false;
  });
  saveEngineV499.commitQueue = result;
  return result;
}
async function runCommit(reason) {
  if (!state) return false;
  if (!historyV499.ready) {
    ensureActionHistoryArray();
    takeHistoryBaseline();
    setSaveIndicator('saving', 'Сохранение…');
    var first = await writeCheckpoint(reason);
    setIndicatorFromResult();
    return first;
  }
  var entry = recordHistoryChange(reason);
  setSaveIndicator('saving', 'Сохранение…');
  var ok = await writeCheckpoint(reason);
  if (ok) {
    takeHistoryBaseline();
    if (entry && entry.undoable) showUndoNotice(entry);
  }
  setIndicatorFromResult();
  return ok;
}

function cancelDebounce() {
  if (saveEngineV499.debounceTimer) clearTimeout(saveEngineV499.debounceTimer);
  saveEngineV499.debounceTimer = null;
}
function saveNow(reason) {
  var why = reason === undefined ? 'edit' : reason;
  cancelDebounce();
  saveEngineV499.debounceTimer = setTimeout(function () {
    saveEngineV499.debounceTimer = null;
    queueCommit(why);
  }, 180);
}
function saveImmediately(reason) { cancelDebounce(); return queueCommit(reason === undefined ? 'immediate' : reason); }
function saveCriticalV499(reason) { cancelDebounce(); return queueCommit(reason === undefined ? 'critical' : reason); }
function saveCheckpointV496(reason) { cancelDebounce(); return queueCommit(reason === undefined ? 'checkpoint' : reason); }
function persistState() { cancelDebounce(); return queueCommit('persist'); }

/* Startup baseline: the loaded document is not rewritten until its content changes. */
function takeStartupBaseline() {
  if (!state || saveEngineV499.committedFingerprint) return false;
  if (saveEngineV499.lastQueuedWriteAt && Date.now() - saveEngineV499.lastQueuedWriteAt < 500) return false;
  try {
    coreSaveNormalize(state);
    saveEngineV499.committedFingerprint = contentFingerprint(state);
    saveEngineV499.committedRevision = highestRevision(state);
    saveEngineV499.committedBody = JSON.stringify(state);
    return true;
  } catch (error) {
    return false;
  }
}

function loadBestState() {
  var candidates = [];
  var mirror = loadMirroredState();
  if (mirror) candidates.push({ doc: mirror, rank: 4 });
  var boot = window.__QUORVEL_BOOT_STATE;
  if (isPlainObject(boot)) {
    try { candidates.push({ doc: deepCopy(boot), rank: 2 }); } catch (error) { /* not copyable: skip */ }
  }
  return fetchApiCandidate().then(function (api) {
    if (api) candidates.push({ doc: api, rank: 3 });
    if (!candidates.length) return null;
    candidates.forEach(function (c) { c.revision = documentRevision(c.doc); c.stamp = documentStamp(c.doc); });
    candidates.sort(compareCandidates);
    return deepCopy(candidates[0].doc);
  });
}
function fetchApiCandidate() {
  var base = quorvelApiBase();
  if (!base) return Promise.resolve(null);
  return new Promise(function (resolve) {
    var done = false;
    var finish = function (value) { if (!done) { done = true; clearTimeout(timer); resolve(value); } };
    var timer = setTimeout(function () { finish(null); }, 900);
    fetchWithTimeoutV499(base + '/api/state', { method: 'GET', cache: 'no-store' }, 900)
      .then(function (response) { return response.ok ? response.json() : null; })
      .then(function (data) { finish(data && isPlainObject(data.state) ? data.state : null); })
      .catch(function () { finish(null); });
  });
}
function documentStamp(doc) {
  var best = 0;
  ['updatedAt', 'savedAt', 'modifiedAt', 'createdAt'].forEach(function (k) {
    var t = typeof doc[k] === 'string' ? Date.parse(doc[k]) : NaN;
    if (isFinite(t) && t > best) best = t;
  });
  return best;
}
var SIZE_SKIP = ['updatedAt', 'savedAt', 'modifiedAt', 'saveRevision', 'revision', '__saveRev', '__qvRevision', 'version'];
function documentContentSize(doc) {
  var copy = {};
  Object.keys(doc).forEach(function (k) { if (SIZE_SKIP.indexOf(k) < 0) copy[k] = doc[k]; });
  try { return JSON.stringify(copy).length; } catch (error) { return 0; }
}
function compareCandidates(a, b) {
  if (a.revision !== b.revision) return b.revision - a.revision;
  if (a.stamp !== b.stamp) return b.stamp - a.stamp;
  if (a.rank !== b.rank) return b.rank - a.rank;
  return documentContentSize(b.doc) - documentContentSize(a.doc);
}

/* Leaving the page: the unconfirmed change goes out by beacon and keep-alive request. */
function flushStateOnLeave() {
  if (!state) return;
  try {
    coreSaveNormalize(state);
    var fingerprint = contentFingerprint(state);
    if (saveEngineV499.committedFingerprint && fingerprint === saveEngineV499.committedFingerprint) return;
    var checkpoint = stampCheckpoint(fingerprint);
    mirrorStateLocally(checkpoint.body);
    var previous = { fingerprint: saveEngineV499.committedFingerprint, revision: saveEngineV499.committedRevision, body: saveEngineV499.committedBody };
    saveEngineV499.committedFingerprint = fingerprint;
    saveEngineV499.committedRevision = checkpoint.revision;
    saveEngineV499.committedBody = checkpoint.body;
    // Send before the in-page copy: the page may be torn down any moment now.
    sendOnLeave(checkpoint.body, previous);
    addLocalBackup(checkpoint.body, 'last-action-close');
  } catch (error) { /* leaving must never throw */ }
}
function sendOnLeave(body, previous) {
  var base = quorvelApiBase();
  if (!base) return;
  var url = base + '/api/state';
  try {
    if (navigator.sendBeacon) navigator.sendBeacon(url, new Blob([body], { type: 'application/json' }));
  } catch (error) { /* beacon refused: the keep-alive request may still go */ }
  try {
    fetch(url, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: body, keepalive: true, cache: 'no-store' })
      .catch(function () {});
  } catch (error) { /* keep-alive refused synchronously */ }
  // Browsers cap beacons and keep-alive bodies at 64 KiB; a larger document would be lost,
  // so it also goes out as a plain request, and stays unconfirmed if that fails.
  if (body.length > 60000) {
    fetch(url, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: body, cache: 'no-store' })
      .then(function (r) { if (!r.ok) throw new Error('HTTP ' + r.status); })
      .catch(function () {
        if (saveEngineV499.committedBody !== body) return;
        saveEngineV499.committedFingerprint = previous.fingerprint;
        saveEngineV499.committedRevision = Math.max(previous.revision, saveEngineV499.committedRevision);
        saveEngineV499.committedBody = previous.body;
        saveEngineV499.lastFileOk = false;
      });
  }
}

/* Export: the document as a file, also sent to the host, without a new revision. */
function downloadCurrentJson() {
  if (!state) return;
  prepareStateForSave();
  var body = JSON.stringify(state, null, 2);
  mirrorStateLocally(body);
  addLocalBackup(body, 'export');
  saveStateToApi(body).then(function (ok) { if (ok) saveEngineV499.lastFileOk = true; }, function () {});
  downloadTextFile(body, backupFileName('quorvel-data'));
  showToast('JSON экспортирован');
}

/* Save indicator at the bottom of the sidebar. */
var INDICATOR_DEFAULTS = { idle: 'Готово к сохранению', saving: 'Сохранение…', saved: 'Сохранено', error: 'Ошибка сохранения' };
function ensureSaveIndicator() {
  var button = document.getElementById('saveIndicatorV499');
  if (!button) {
    button = document.createElement('button');
    button.type = 'button';
    button.id = 'saveIndicatorV499';
    button.className = 'save-indicator-v499 idle';
    button.innerHTML = '<i></i><span></span>';
    button.querySelector('span').textContent = 'Проверка сохранения…';
    button.title = 'Открыть сохранения и историю действий';
    button.addEventListener('click', onSaveIndicatorClick);
  }
  var bottom = document.querySelector('.sidebar-bottom');
  var parent = bottom || document.querySelector('.sidebar');
  if (parent) {
    if (bottom && bottom.firstElementChild !== button) bottom.insertBefore(button, bottom.firstChild);
    else if (!bottom && parent.lastElementChild !== button) parent.appendChild(button);
  }
  return button;
}
function setSaveIndicator(kind, text, detail) {
  var button = ensureSaveIndicator();
  var label = text || INDICATOR_DEFAULTS[kind] || '';
  button.classList.remove('idle', 'saving', 'saved', 'error');
  button.classList.add(kind);
  button.dataset.state = kind;
  var span = button.querySelector('span');
  if (span) span.textContent = label;
  button.title = detail || label;
}
function timeLabel(date, withSeconds) {
  var options = { hour: '2-digit', minute: '2-digit' };
  if (withSeconds) options.second = '2-digit';
  try { return date.toLocaleTimeString(currentLocale(), options); } catch (error) { return date.toISOString().slice(11, withSeconds ? 19 : 16); }
}
function setIndicatorFromResult() {
  var now = timeLabel(new Date(), true);
  if (saveEngineV499.lastFileOk) {
    setSaveIndicator('saved', 'Сохранено • ' + now, 'Локальное зеркало и файл state.json подтверждены.');
  } else if (saveEngineV499.lastMirrorOk) {
    setSaveIndicator('error', 'Файл не сохранён', 'Временная копия создана, но state.json не подтвердил запись. Не закрывайте приложение и нажмите эту плашку для повторной проверки.');
  } else if (saveEngineV499.lastFileOk === null && saveEngineV499.lastMirrorOk === null) {
    // Nothing was ever written in this page: the loaded copy is the confirmed one.
    setSaveIndicator('saved', 'Сохранено • ' + now, 'Локальное зеркало и файл state.json подтверждены.');
  } else {
    setSaveIndicator('error', 'Не удалось сохранить', 'Ни временная копия, ни state.json не подтвердили запись.');
  }
}
function setIndicatorFromDocument() {
  var stamp = state && (state.savedAt || state.updatedAt);
  var d = stamp ? new Date(stamp) : null;
  if (d && !isNaN(d.getTime())) setSaveIndicator('saved', 'Сохранено • ' + timeLabel(d, false));
  else setSaveIndicator('saved', 'Готово к сохранению');
}
function onSaveIndicatorClick(event) {
  if (event) event.preventDefault();
  var button = ensureSaveIndicator();
  if (button.classList.contains('error')) {
    setSaveIndicator('saving', 'Повторная проверка…');
    persistState();
    return;
  }
  qvSettingsTabV497 = 'saves';
  view = 'tasks';
  if (typeof window.openQuorvelSettingsGroupV129 === 'function') {
    try { window.openQuorvelSettingsGroupV129('saves'); } catch (error) { render(); }
  } else {
    render();
  }
}

/* ===================================================================================== */
/* 10. Action history and undo                                                           */
/* ===================================================================================== */

var HISTORY_LIMIT = 100;
var UNDO_LIMIT = 12;
var DOMAIN_SKIP_TOP = SAVE_META_KEYS.concat(['actionHistory']);
var DOMAIN_FINGERPRINT_SKIP = skipSet(DOMAIN_SKIP_TOP.concat(['createdAt']));
var historyV499 = {
  ready: false,
  snapshot: null,
  fingerprint: '',
  undoStack: [],
  suppressOnce: false,
  pendingEntry: null,
  lastEventReason: '',
  eventTimer: null,
  noticeTimer: null
};

function domainSnapshot(doc) {
  var copy = {};
  Object.keys(doc || {}).forEach(function (k) { if (DOMAIN_SKIP_TOP.indexOf(k) < 0) copy[k] = doc[k]; });
  return deepCopy(copy);
}
function domainFingerprint(doc) {
  try { return canonicalJson(doc, DOMAIN_FINGERPRINT_SKIP); } catch (error) { return String(Date.now()); }
}
function ensureActionHistoryArray() {
  if (!state) return [];
  if (!Array.isArray(state.actionHistory)) state.actionHistory = [];
  else if (state.actionHistory.some(function (e) { return !isPlainObject(e); })) state.actionHistory = state.actionHistory.filter(isPlainObject);
  return state.actionHistory;
}
function takeHistoryBaseline() {
  if (!state) return false;
  historyV499.snapshot = domainSnapshot(state);
  historyV499.fingerprint = domainFingerprint(state);
  historyV499.ready = true;
  historyV499.pendingEntry = null;
  return true;
}

/* Recording inside a commit: names the change against the baseline and keeps an undo point
   for deletions and renames. Returns the new entry, or null when nothing was recorded. */
function recordHistoryChange(reason) {
  if (!state || !historyV499.ready) return null;
  var fingerprint = domainFingerprint(state);
  if (fingerprint === historyV499.fingerprint) return null;
  if (historyV499.suppressOnce) { historyV499.suppressOnce = false; return null; }
  // The baseline snapshot is private and never mutated (a new baseline replaces it), and the
  // labels only read; so neither side needs another copy of the whole document here.
  var before = historyV499.snapshot || {};
  var after = state;
  var why = asText(reason);
  var title = historyLabel(why, before, after);
  var undoable = isUndoableChange(before, after, why, title);
  var now = Date.now();
  // While checkpoints fail the baseline stays, so every retry names the same change again;
  // refresh the pending entry instead of filling the history with copies of it.
  var pending = historyV499.pendingEntry;
  var list0 = Array.isArray(state.actionHistory) ? state.actionHistory[0] : null;
  if (pending && list0 && list0.id === pending.id && list0.title === title) {
    list0.at = new Date(now).toISOString();
    return list0;
  }
  var entry = { id: 'act-' + now + '-' + randomHex(6), at: new Date(now).toISOString(), title: title, reason: why, undoable: undoable };
  if (undoable) {
    historyV499.undoStack.unshift({ id: entry.id, title: title, at: entry.at, snapshot: before });
    historyV499.undoStack = historyV499.undoStack.slice(0, UNDO_LIMIT);
  } else {
    historyV499.undoStack = [];
    hideUndoNotice();
  }
  var list = ensureActionHistoryArray();
  list.unshift(entry);
  if (list.length > HISTORY_LIMIT) list.length = HISTORY_LIMIT;
  historyV499.pendingEntry = entry;
  return entry;
}

function itemKeyMap(list) {
  var map = new Map();
  (Array.isArray(list) ? list : []).forEach(function (item, index) {
    var id = item && item.id !== undefined && item.id !== null && item.id !== '' ? 'id:' + asText(item.id) : 'pos:' + index;
    if (!map.has(id)) map.set(id, item);
  });
  return map;
}
function titleOf(item) { return asText(item && item.title) || 'Без названия'; }
function firstAddedRemoved(beforeList, afterList) {
  var b = itemKeyMap(beforeList), a = itemKeyMap(afterList);
  var added = null, removed = null;
  a.forEach(function (item, key) { if (!added && !b.has(key)) added = item || {}; });
  b.forEach(function (item, key) { if (!removed && !a.has(key)) removed = item || {}; });
  return { added: added, removed: removed };
}
function same(a, b) { return canonicalJson(a === undefined ? null : a) === canonicalJson(b === undefined ? null : b); }
function moneyTitle(item) { return asText(item && item.title) || asText(item && item.category) || 'Без названия'; }

function firstTickChange(before, after) {
  var bc = isPlainObject(before.checks) ? before.checks : {};
  var ac = isPlainObject(after.checks) ? after.checks : {};
  var days = Object.keys(bc);
  Object.keys(ac).forEach(function (d) { if (!hasOwn(bc, d)) days.push(d); });
  for (var i = 0; i < days.length; i++) {
    var day = days[i];
    var bt = isPlainObject(bc[day]) ? bc[day] : {};
    var at = isPlainObject(ac[day]) ? ac[day] : {};
    var ids = Object.keys(bt);
    Object.keys(at).forEach(function (id) { if (!hasOwn(bt, id)) ids.push(id); });
    for (var j = 0; j < ids.length; j++) {
      var id = ids[j];
      if (!!bt[id] !== !!at[id]) return { id: id, ticked: !!at[id] };
    }
  }
  return null;
}
function findById(list, id) {
  return (Array.isArray(list) ? list : []).find(function (x) { return x && asText(x.id) === id; });
}

function historyLabel(reason, before, after) {
  var r = asText(reason).toLowerCase();
  var tasks = firstAddedRemoved(before.habits, after.habits);
  if (tasks.added) return 'Добавлена задача «' + titleOf(tasks.added) + '»';
  if (tasks.removed) return 'Удалена задача «' + titleOf(tasks.removed) + '»';
  var goals = firstAddedRemoved(before.goals, after.goals);
  if (goals.added) return 'Добавлена цель «' + titleOf(goals.added) + '»';
  if (goals.removed) return 'Удалена цель «' + titleOf(goals.removed) + '»';
  var money = firstAddedRemoved(before.money, after.money);
  if (money.added) return 'Добавлена операция «' + moneyTitle(money.added) + '»';
  if (money.removed) return 'Удалена операция «' + moneyTitle(money.removed) + '»';
  var tick = firstTickChange(before, after);
  if (tick) {
    var task = findById(after.habits, tick.id) || findById(before.habits, tick.id);
    return (tick.ticked ? 'Выполнена' : 'Снята') + ' задача «' + (asText(task && task.title) || 'задача') + '»';
  }
  var taskLabel = changedTaskLabel(before.habits, after.habits);
  if (taskLabel) return taskLabel;
  var bGoals = itemKeyMap(before.goals), aGoals = itemKeyMap(after.goals);
  var goalLabel = null;
  bGoals.forEach(function (goal, key) {
    if (goalLabel || !aGoals.has(key)) return;
    var now = aGoals.get(key);
    if (same(goal, now)) return;
    var stepsDiffer = !same(goal && goal.milestones, now && now.milestones);
    goalLabel = (stepsDiffer && r.indexOf('milestone') >= 0 ? 'Обновлён этап цели «' : 'Изменена цель «') + titleOf(now) + '»';
  });
  if (goalLabel) return goalLabel;
  var bOrder = before.settings && before.settings.groupOrder, aOrder = after.settings && after.settings.groupOrder;
  if (!same(bOrder, aOrder)) {
    if (r.indexOf('delete') >= 0) return 'Удалена группа задач';
    if (r.indexOf('rename') >= 0) return 'Переименована группа задач';
    return 'Изменены группы задач';
  }
  if (!same(before.extraTodos, after.extraTodos)) {
    if (r.indexOf('delete') >= 0) return 'Удалено дополнительное дело';
    if (r.indexOf('toggle') >= 0) return 'Изменён статус дополнительного дела';
    return 'Изменено дополнительное дело';
  }
  if (!same(before.money, after.money)) return 'Изменена денежная операция';
  if (r.indexOf('restore') >= 0 || r.indexOf('import') >= 0) return 'Восстановлены данные';
  if (r.indexOf('goal') >= 0) return 'Изменена цель';
  if (r.indexOf('task') >= 0 || r.indexOf('habit') >= 0) return 'Изменена задача';
  if (r.indexOf('group') >= 0) return 'Изменена группа';
  return 'Изменены данные';
}
function changedTaskLabel(beforeList, afterList) {
  var b = itemKeyMap(beforeList), a = itemKeyMap(afterList);
  var label = null;
  b.forEach(function (old, key) {
    if (label || !a.has(key)) return;
    var now = a.get(key) || {};
    old = old || {};
    var title = titleOf(now);
    if ((old.active !== false) !== (now.active !== false) || asText(old.disabledFrom) !== asText(now.disabledFrom)) {
      var on = now.active !== false && !now.disabledFrom;
      label = (on ? 'Включена' : 'Выключена') + ' задача «' + title + '»';
    } else if (asText(old.title) !== asText(now.title)) {
      label = 'Переименована задача: «' + titleOf(old) + '» → «' + title + '»';
    } else if (asText(old.category) !== asText(now.category)) {
      label = 'Изменена группа задачи «' + title + '»';
    } else if (Number(old.weight) !== Number(now.weight) && !(isNaN(old.weight) && isNaN(now.weight))) {
      label = 'Изменён вес задачи «' + title + '»';
    } else if (asText(old.color) !== asText(now.color)) {
      label = 'Изменён цвет задачи «' + title + '»';
    }
  });
  return label;
}

function isUndoableChange(before, after, reason, title) {
  var r = asText(reason).toLowerCase();
  var t = asText(title).toLowerCase();
  if (/delete|remove|rename/.test(r) || /удален|удалён|переименован/.test(t)) return true;
  var lists = ['habits', 'goals', 'money'];
  for (var i = 0; i < lists.length; i++) {
    var b = itemKeyMap(before[lists[i]]), a = itemKeyMap(after[lists[i]]);
    var hit = false;
    b.forEach(function (item, key) {
      if (hit) return;
      if (!a.has(key)) { hit = true; return; }
      if (asText(item && item.title) !== asText(a.get(key) && a.get(key).title)) hit = true;
    });
    if (hit) return true;
  }
  var bGoals = itemKeyMap(before.goals), aGoals = itemKeyMap(after.goals);
  var lostStep = false;
  bGoals.forEach(function (goal, key) {
    if (lostStep || !aGoals.has(key)) return;
    var nowSteps = itemKeyMap(aGoals.get(key) && aGoals.get(key).milestones);
    itemKeyMap(goal && goal.milestones).forEach(function (step, stepKey) {
      if (!nowSteps.has(stepKey) || asText(step && step.title) !== asText(nowSteps.get(stepKey) && nowSteps.get(stepKey).title)) lostStep = true;
    });
  });
  if (lostStep) return true;
  var bOrder = cleanGroupNames((before.settings && before.settings.groupOrder) || []);
  var aOrder = cleanGroupNames((after.settings && after.settings.groupOrder) || []);
  var missing = bOrder.filter(function (n) { return aOrder.indexOf(n) < 0; });
  var added = aOrder.filter(function (n) { return bOrder.indexOf(n) < 0; });
  if (missing.length && (!added.length || bOrder.length === aOrder.length)) return true;
  var bx = isPlainObject(before.extraTodos) ? before.extraTodos : {};
  var ax = isPlainObject(after.extraTodos) ? after.extraTodos : {};
  var extraHit = Object.keys(bx).some(function (day) {
    var now = itemKeyMap(ax[day]);
    var gone = false;
    itemKeyMap(bx[day]).forEach(function (item, key) {
      if (!now.has(key) || asText(item && item.title) !== asText(now.get(key) && now.get(key).title)) gone = true;
    });
    return gone;
  });
  return extraHit;
}

async function undoLatestAction(expectedId) {
  var stack = historyV499.undoStack;
  if (!stack.length) { showToast('Нет удалений или переименований для отмены'); return false; }
  var point = stack[0];
  if (expectedId !== undefined && expectedId !== null && expectedId !== '' && asText(expectedId) !== point.id) {
    showToast('После этого уже было другое изменение');
    return false;
  }
  var restored;
  try { restored = deepCopy(point.snapshot); } catch (error) { restored = null; }
  if (!isPlainObject(restored)) { showToast('Не удалось восстановить действие'); return false; }
  stack.shift();
  var previousHistory = state && Array.isArray(state.actionHistory) ? state.actionHistory.filter(isPlainObject) : [];
  var now = Date.now();
  var undoEntry = { id: 'undo-' + now, at: new Date(now).toISOString(), title: 'Отменено: ' + point.title, reason: 'undo' };
  restored.actionHistory = [undoEntry].concat(previousHistory).slice(0, HISTORY_LIMIT);
  state = restored;
  historyV499.suppressOnce = true;
  normalizeState();
  render();
  setSaveIndicator('saving', 'Сохранение отмены…');
  var ok = await writeCheckpoint('undo');
  if (ok) {
    takeHistoryBaseline();
    showToast('Действие отменено');
    hideUndoNotice();
  }
  setIndicatorFromResult();
  return ok;
}
window.undoLatestActionV499 = undoLatestAction;

function showUndoNotice(entry) {
  var box = document.getElementById('undoToastV499');
  if (!box) {
    box = document.createElement('div');
    box.id = 'undoToastV499';
    box.className = 'undo-toast-v499';
    box.setAttribute('aria-live', 'polite');
    box.innerHTML = '<span></span><button type="button">Отменить</button>';
    box.querySelector('button').addEventListener('click', function () {
      var id = box.dataset.entryId;
      hideUndoNotice();
      undoLatestAction(id);
    });
    document.body.appendChild(box);
  }
  box.querySelector('span').textContent = entry.title;
  box.dataset.entryId = entry.id;
  box.classList.add('show');
  if (historyV499.noticeTimer) clearTimeout(historyV499.noticeTimer);
  historyV499.noticeTimer = setTimeout(hideUndoNotice, 3500);
}
function hideUndoNotice() {
  if (historyV499.noticeTimer) clearTimeout(historyV499.noticeTimer);
  historyV499.noticeTimer = null;
  var box = document.getElementById('undoToastV499');
  if (box) box.classList.remove('show');
}

function historyTimeLabel(at) {
  var d = new Date(at);
  if (!at || isNaN(d.getTime())) return '';
  try {
    return d.toLocaleString(currentLocale(), { day: '2-digit', month: '2-digit', hour: '2-digit', minute: '2-digit', second: '2-digit' });
  } catch (error) { return ''; }
}
function actionHistoryPanelHtml() {
  var entries = state && Array.isArray(state.actionHistory) ? state.actionHistory.filter(isPlainObject) : [];
  var rows = entries.map(function (entry, index) {
    var sign = asText(entry.reason).indexOf('undo') >= 0 ? '↶' : '✓';
    return '<div class="action-history-row-v499' + (index === 0 ? ' latest' : '') + '">' +
      '<span class="action-history-sign-v499" aria-hidden="true">' + sign + '</span>' +
      '<span class="action-history-copy-v499"><b>' + escapeHtml(entry.title || 'Изменены данные') + '</b>' +
      '<small>' + escapeHtml(historyTimeLabel(entry.at)) + (index === 0 ? ' • последнее' : '') + '</small></span></div>';
  }).join('');
  return '<section class="card action-history-card-v499">' +
    '<div class="action-history-head-v499"><div><h3>История действий</h3>' +
    '<p class="muted">Последние ' + HISTORY_LIMIT + ' изменений. Откат доступен только для удалений и переименований.</p></div>' +
    '<div class="action-history-actions-v499">' +
    '<button type="button" id="undoLatestHistoryV499" class="ghost"' + (historyV499.undoStack.length ? '' : ' disabled') + '>Отменить удаление / переименование</button>' +
    '<button type="button" id="clearActionHistoryV499" class="ghost"' + (entries.length ? '' : ' disabled') + '>Очистить историю</button>' +
    '</div></div>' +
    '<div class="action-history-list-v499">' + (rows || '<div class="empty mini-empty">История появится после первого изменения.</div>') + '</div>' +
    '</section>';
}
function bindActionHistoryPanel(root) {
  var scope = root || document;
  var undo = $('#undoLatestHistoryV499', scope);
  if (undo && !undo.dataset.bound) {
    undo.dataset.bound = '1';
    undo.addEventListener('click', function () { undoLatestAction(); });
  }
  var clear = $('#clearActionHistoryV499', scope);
  if (clear && !clear.dataset.bound) {
    clear.dataset.bound = '1';
    clear.addEventListener('click', function () {
      askConfirm({
        title: 'Очистить историю действий?',
        message: 'Сами задачи, цели и прогресс останутся без изменений.',
        okText: 'Очистить',
        danger: true,
        onOk: clearActionHistory
      });
    });
  }
}
async function clearActionHistory() {
  if (!state) return false;
  state.actionHistory = [];
  setSaveIndicator('saving', 'Сохранение…');
  var ok = await writeCheckpoint('history-clear');
  setIndicatorFromResult();
  render();
  showToast('История очищена');
  return ok;
}

/* User-event observation: the safety net for changes made without a save request. */
var EVENT_REASONS = [
  ['[data-goal-delete]', 'goal-delete'], ['[data-goal-edit]', 'goal-edit'], ['.milestone', 'goal-milestone'],
  ['.task-delete', 'task-delete'], ['.task-disable', 'task-disable'], ['.task-restore', 'task-restore'],
  ['.extra-delete, .extra-setting-delete', 'extra-delete'], ['[data-money-delete]', 'money-delete'],
  ['.check, .cell', 'task-check'], ['#pageAddTaskRow', 'task-add'], ['#addGroupBtn', 'group-add']
];
function inferEventReason(target) {
  var element = target && target.nodeType === 1 ? target : target && target.parentElement;
  if (!element || typeof element.closest !== 'function') return 'change';
  for (var i = 0; i < EVENT_REASONS.length; i++) if (element.closest(EVENT_REASONS[i][0])) return EVENT_REASONS[i][1];
  if (/^(INPUT|TEXTAREA|SELECT)$/.test(element.tagName)) return 'field-edit';
  return 'change';
}
function observeUserEvent(event) {
  historyV499.lastEventReason = inferEventReason(event.target);
  if (historyV499.eventTimer) clearTimeout(historyV499.eventTimer);
  historyV499.eventTimer = setTimeout(function () {
    historyV499.eventTimer = null;
    if (!state || !historyV499.ready) return;
    if (domainFingerprint(state) === historyV499.fingerprint) return;
    queueCommit(historyV499.lastEventReason || 'detected-change');
  }, event.type === 'input' ? 260 : 60);
}
function installHistoryObservation() {
  ['click', 'change', 'input', 'submit', 'pointerup'].forEach(function (type) {
    document.addEventListener(type, observeUserEvent, false);
  });
}
function initHistoryLayer() {
  ensureSaveIndicator();
  if (historyV499.ready) return true;
  if (!state) return false;
  ensureActionHistoryArray();
  takeHistoryBaseline();
  setIndicatorFromDocument();
  return true;
}

/* ===================================================================================== */
/* 11. Shell: render, navigation, dialog, toasts, side summary                           */
/* ===================================================================================== */

function reportQuietly(error) {
  if (window.console && console.warn) console.warn('[quorvel]', error);
}

function setVersionLabel() {
  $$('.brand-subtitle').forEach(function (el) { if (el.textContent !== APP_DISPLAY_VERSION) el.textContent = APP_DISPLAY_VERSION; });
  var english = false;
  try { english = !!(window.quorvelI18n && window.quorvelI18n.getLanguage && window.quorvelI18n.getLanguage() === 'en'); } catch (error) { english = false; }
  // The localisation module owns the English title; the form stays "Quorvel — <version>".
  if (!english && document.title !== APP_WINDOW_TITLE) document.title = APP_WINDOW_TITLE;
}

function renderNav() {
  var nav = document.getElementById('nav');
  if (!nav) return;
  nav.hidden = false;
  nav.style.display = 'grid';
  nav.innerHTML = navItems.map(function (item) {
    return '<button type="button" data-view="' + escapeAttr(item.id) + '" aria-label="' + escapeAttr(item.label) + '">' +
      '<span>' + escapeHtml(item.icon) + '</span><b>' + escapeHtml(item.label) + '</b></button>';
  }).join('');
  markNav();
}
function markNav() {
  $$('#nav [data-view]').forEach(function (button) {
    button.type = 'button';
    button.classList.toggle('active', button.dataset.view === view);
    if (button.dataset.view === view) button.setAttribute('aria-current', 'page'); else button.removeAttribute('aria-current');
  });
  var settings = document.getElementById('btnTasksSettings');
  if (settings) settings.classList.toggle('active', view === 'tasks');
}
function ensureTabsReadyV499Stable() {
  var nav = document.getElementById('nav');
  if (!nav) return;
  if (!nav.querySelector('[data-view]')) renderNav();
  nav.hidden = false;
  if (nav.style.display === 'none') nav.style.display = 'grid';
  markNav();
}

function showToast(message) {
  var toast = document.getElementById('toast');
  if (!toast) return;
  var text = asText(message);
  toast.textContent = text;
  toast.classList.add('show');
  if (showToast.timer) clearTimeout(showToast.timer);
  var lasting = /ошиб|не удалось|выбери|введите|укажи|дедлайн|безопасном режиме|не подходит/i.test(text);
  showToast.timer = setTimeout(function () {
    showToast.timer = null;
    toast.classList.remove('show');
  }, lasting ? 2800 : 1050);
}
showToast.timer = null;

var MODAL_VARIANT_CLASSES = ['task-modal', 'goal-modal', 'goal-modal-v491', 'goal-modal-v492', 'goal-modal-v493', 'goal-modal-v494'];
function closeModal() {
  var form = document.getElementById('modalForm');
  if (form) form.onsubmit = null;
  var submit = document.getElementById('modalSubmit');
  if (submit) { submit.textContent = 'Сохранить'; submit.className = 'primary'; }
  var cancel = document.getElementById('modalCancel');
  if (cancel) cancel.textContent = 'Отмена';
  var modal = document.getElementById('modal');
  if (!modal) return;
  MODAL_VARIANT_CLASSES.forEach(function (c) { modal.classList.remove(c); });
  if (isModalOpen(modal)) {
    if (typeof modal.close === 'function') modal.close();
    modal.removeAttribute('open');
  }
}
function isModalOpen(modal) { return !!modal && (modal.open === true || modal.hasAttribute('open')); }
function openModalDialog() {
  var modal = document.getElementById('modal');
  if (!modal || isModalOpen(modal)) return;
  try {
    if (typeof modal.showModal === 'function') { modal.showModal(); return; }
  } catch (error) { /* not attached or already open: fall back to the attribute */ }
  modal.setAttribute('open', '');
}
function askConfirm(options) {
  var o = options || {};
  var modal = document.getElementById('modal');
  if (!modal) return;
  MODAL_VARIANT_CLASSES.forEach(function (c) { modal.classList.remove(c); });
  $('#modalTitle').textContent = o.title === undefined ? 'Подтверждение' : asText(o.title);
  $('#modalBody').innerHTML = '<div class="confirm-box"><p>' + escapeHtml(o.message === undefined ? '' : o.message) + '</p></div>';
  var submit = $('#modalSubmit');
  submit.textContent = o.okText === undefined ? 'Удалить' : asText(o.okText);
  submit.className = o.danger === false ? 'primary' : 'danger';
  $('#modalCancel').textContent = o.cancelText === undefined ? 'Отмена' : asText(o.cancelText);
  $('#modalForm').onsubmit = function (event) {
    if (event) event.preventDefault();
    closeModal();
    if (typeof o.onOk === 'function') o.onOk();
  };
  openModalDialog();
}

function guidedEmptyV154(options) {
  var o = options || {};
  var action = o.action === undefined ? 'tasks' : asText(o.action);
  return '<div class="guided-empty-v154" data-empty-kind="' + escapeAttr(action) + '">' +
    '<div class="guided-empty-icon-v154" aria-hidden="true">' + escapeHtml(o.icon === undefined ? '✨' : o.icon) + '</div>' +
    '<div class="guided-empty-copy-v154"><h3>' + escapeHtml(o.title) + '</h3><p>' + escapeHtml(o.text) + '</p></div>' +
    '<div class="guided-empty-actions-v154"><button type="button" class="primary" data-empty-action="' + escapeAttr(action) + '">' +
    escapeHtml(o.primary === undefined ? 'Добавить' : o.primary) + '</button>' +
    (o.secondary ? '<span>' + escapeHtml(o.secondary) + '</span>' : '') + '</div></div>';
}
function onEmptyStateAction(event) {
  var target = event.target && event.target.closest ? event.target.closest('[data-empty-action]') : null;
  if (!target) return;
  var action = target.dataset.emptyAction;
  if (action === 'tasks') {
    if (typeof window.openQuickTaskV155 === 'function') window.openQuickTaskV155();
    else openTasksSettings();
  } else if (action === 'goal') {
    if (typeof window.openGoalModal === 'function') window.openGoalModal();
    else { view = 'goals'; render(); }
  } else if (action === 'income') {
    if (typeof window.openMoneyModalV127 === 'function') window.openMoneyModalV127(null, 'Доход');
    else { view = 'work'; render(); }
  }
}

// The Today eyebrow keeps the interface locale the page started with.
var eyebrowLocale = '';
function eyebrowText() {
  if (view !== 'today') return VIEW_META[view].eyebrow;
  var d = new Date();
  try { return cap(d.toLocaleDateString(eyebrowLocale || currentLocale(), { weekday: 'long', day: 'numeric', month: 'long' })); } catch (error) { return 'Сегодня'; }
}

function renderSideSummary() {
  var box = document.getElementById('sideSummary');
  if (!box || !state) return;
  var today = todayKey();
  var day = dayProgress(today);
  var week = avgLastDays(7);
  var first = day.excluded
    ? '<div class="mini-kpi day-disabled-kpi"><b>⏸</b><span>День выкл.</span></div>'
    : '<div class="mini-kpi ' + day.level.cls + '"><b>' + day.percent + '%</b><span>' + escapeHtml(day.level.short) + '</span></div>';
  box.innerHTML = '<div class="side-kpi">' + first +
    '<div class="mini-kpi ' + percentTone(week) + '"><b>' + week + '%</b><span>7 дней</span></div>' +
    '<div class="mini-kpi"><b>' + streakStrong() + '</b><span>Серия</span></div>' +
    '<div class="mini-kpi"><b>' + Math.max(0, day.total - day.done) + '</b><span>Осталось</span></div>' +
    '</div>';
}

var SAFE_ROW_SELECTOR = '.task-row, .extra-setting-row, .group-settings-row, .backup-row, .habit-item, .extra-todo, .focus-v419-item';
function hardenDynamicLayout() {
  $$(SAFE_ROW_SELECTOR).forEach(function (row) { row.classList.add('safe-layout-row'); });
  $$('button:not([title])').forEach(function (button) {
    var text = button.textContent.trim();
    if (text) button.title = text;
  });
  $$('input, textarea').forEach(function (field) {
    var tip = field.value || field.getAttribute('placeholder') || '';
    if (field.title !== tip) field.title = tip;
  });
  setVersionLabel();
}

function render() {
  try {
    if (state) deleteRemovedMembers(state);
    if (VIEW_IDS.indexOf(view) < 0) view = 'today';
    markNav();
    var app = document.getElementById('app');
    if (app) {
      app.classList.remove('loading');
      app.dataset.qvView = view;
    }
    var meta = VIEW_META[view];
    var title = document.getElementById('pageTitle');
    if (title) title.textContent = meta.title;
    var eyebrow = document.getElementById('eyebrow');
    if (eyebrow) eyebrow.textContent = eyebrowText();
    setVersionLabel();
    renderSideSummary();
    // Only a newly opened view fades in; redraws of the same view (after every change and the
    // layout repairs) would otherwise flash.
    var box = document.getElementById('view');
    if (box) box.classList.toggle('view-enter', shellV499.lastRenderedView !== view);
    shellV499.lastRenderedView = view;
    var renderer = window[meta.renderer];
    if (typeof renderer !== 'function') throw new Error('Раздел недоступен');
    renderer();
    markNav();
    hardenDynamicLayout();
    $$('[data-view="daylist"]').forEach(function (el) { el.remove(); });
  } catch (error) {
    renderErrorCard('Раздел не открылся', error, true);
  }
}
function renderErrorCard(heading, error, withButtons) {
  try {
    var app = document.getElementById('app');
    if (app) app.classList.remove('loading');
    var box = document.getElementById('view');
    if (box) {
      box.innerHTML = '<section class="card error-card-v499"><h2>' + escapeHtml(heading) + '</h2>' +
        '<p class="muted">' + escapeHtml(error && error.message ? error.message : asText(error)) + '</p>' +
        (withButtons ? '<div class="error-card-actions-v499"><button type="button" class="primary" data-view="today">Открыть Сегодня</button>' +
          '<button type="button" class="ghost" data-view="tasks">Открыть настройки</button></div>' : '') +
        '</section>';
    }
    markNav();
  } catch (inner) { reportQuietly(inner); }
}

function onNavigationClick(event) {
  var target = event.target && event.target.closest ? event.target.closest('[data-view]') : null;
  if (!target) return;
  event.preventDefault();
  event.stopPropagation();
  var next = target.dataset.view;
  if (VIEW_IDS.indexOf(next) < 0) return;
  if (next === 'month' && view !== 'month' && state) {
    state.currentMonth = ym(new Date());
    window.__quorvelFocusCurrentDayV170 = true;
  }
  view = next;
  markNav();
  render();
}

function bindGlobal() {
  if (bindGlobal.done) return;
  bindGlobal.done = true;
  var settings = document.getElementById('btnTasksSettings');
  if (settings) settings.addEventListener('click', function () { view = 'tasks'; markNav(); render(); });
  var pin = document.getElementById('btnPinSupport');
  if (pin) pin.addEventListener('click', function () { preparePinSupport(); });
  document.addEventListener('click', onNavigationClick, true);
  document.addEventListener('click', onEmptyStateAction, false);
  installColorPickers();
  var close = document.getElementById('modalClose');
  if (close) close.addEventListener('click', closeModal);
  var cancel = document.getElementById('modalCancel');
  if (cancel) cancel.addEventListener('click', closeModal);
  var modal = document.getElementById('modal');
  if (modal) {
    modal.addEventListener('click', function (event) { if (event.target === modal) closeModal(); });
    // Escape closes the dialog through the browser; keep the shell's reset in step with it.
    modal.addEventListener('cancel', function (event) { event.preventDefault(); closeModal(); });
  }
}
bindGlobal.done = false;

function installErrorReporting() {
  window.addEventListener('error', function (event) {
    var message = event && (event.message || (event.error && event.error.message));
    // Chromium reports a resize observer that leaves work for the next frame as an error; nothing
    // failed, so the user is not told of it.
    if (/^ResizeObserver loop/.test(asText(message))) return;
    showToast('Ошибка интерфейса: ' + (message || 'неизвестно'));
  });
  window.addEventListener('unhandledrejection', function (event) {
    var reason = event ? event.reason : undefined;
    var text = (reason && reason.message) || (reason !== undefined && reason !== null ? asText(reason) : '') || 'неизвестно';
    if (/failed to fetch|networkerror|load failed|локальный api/i.test(text)) return;
    showToast('Ошибка данных: ' + text);
  });
}

/* ===================================================================================== */
/* 12. Views owned by later features (placeholders until those features arrive)          */
/* ===================================================================================== */

function placeholderCard(icon, title, text) {
  return '<section class="card view-placeholder-v499">' +
    '<div class="view-placeholder-icon-v499" aria-hidden="true">' + escapeHtml(icon) + '</div>' +
    '<div><h2>' + escapeHtml(title) + '</h2><p class="muted">' + escapeHtml(text) + '</p></div></section>';
}
function renderAnalytics() {
  $('#view').innerHTML = '<div class="view-fade">' + placeholderCard('📊', 'Аналитика', 'Графики и итоги по периодам появятся здесь.') + '</div>';
}
function renderWork() {
  $('#view').innerHTML = '<div class="view-fade">' + placeholderCard('💰', 'Финансы', 'Доходы, расходы и бюджеты появятся здесь.') + '</div>';
}

/* ===================================================================================== */
/* 12a. Tasks and groups: colours, picker, groups, the tasks page                        */
/* ===================================================================================== */

/* Colour picker: one markup for every dialog and row. The palette is a list of buttons, so the
   picker works from the keyboard as it does by mouse; the chosen key lives in a hidden input that
   the dialogs and rows read and listen to. */
function colorChoiceButtonsHtml(selected) {
  return TASK_COLORS.map(function (entry) {
    return '<button type="button" class="color-choice' + (entry.key === selected ? ' active' : '') + '" data-color-choice="' + entry.key + '"' +
      ' title="' + escapeAttr(entry.label) + '" aria-label="' + escapeAttr(entry.label) + '" role="option" aria-selected="' + (entry.key === selected) + '"' +
      ' tabindex="' + (entry.key === selected ? '0' : '-1') + '" style="--choice-color:' + entry.color + '"></button>';
  }).join('');
}
function colorToggleName(prefix, key) { return (prefix || 'Цвет') + ': ' + taskColorLabel(key); }
function colorPickerMarkup(outerClasses, dataField, labelText, inputId, inputClass, selected) {
  var key = normalizeTaskColor(selected);
  var hex = taskColorHex(key);
  var pickerId = uniqueId('colorfield');
  var inputAttrs = (inputId ? ' id="' + escapeAttr(inputId) + '"' : '') + ' class="' + escapeAttr(inputClass) + '"';
  var namePrefix = labelText || 'Цвет';
  // The label points at the toggle: a label of the hidden input could not be clicked or read.
  return '<div class="' + outerClasses + '" data-color-field="' + escapeAttr(dataField) + '" data-picker-id="' + escapeAttr(pickerId) + '"' +
    ' style="--selected-color:' + hex + ';--task-color:' + hex + '">' +
    (labelText ? '<label for="' + escapeAttr(pickerId) + '-toggle">' + escapeHtml(labelText) + '</label>' : '') +
    '<button type="button" id="' + escapeAttr(pickerId) + '-toggle" class="color-picker-toggle" aria-expanded="false" aria-haspopup="listbox"' +
    ' data-color-name="' + escapeAttr(namePrefix) + '" aria-label="' + escapeAttr(colorToggleName(namePrefix, key)) + '" style="--selected-color:' + hex + '">' +
    '<span class="color-select-swatch" aria-hidden="true" style="--selected-color:' + hex + '"></span>' +
    '<b class="color-picker-label">' + escapeHtml(taskColorLabel(key)) + '</b><span class="color-picker-caret" aria-hidden="true">⌄</span></button>' +
    '<input type="hidden"' + inputAttrs + ' value="' + key + '" data-color="' + key + '">' +
    '<div class="color-palette collapsed" role="listbox" aria-label="Выбор цвета">' + colorChoiceButtonsHtml(key) + '</div></div>';
}
function colorPickerFieldHtml(options) {
  var o = options || {};
  var inputClass = o.inputClass || 'color-value-input';
  var classes = 'field color-field color-picker-field' + (o.compact ? ' compact-color-picker' : '');
  return colorPickerMarkup(classes, o.id || inputClass, o.label, o.id, inputClass, o.selected);
}
function colorSelectField(id, label, selected) {
  return colorPickerFieldHtml({ id: id, label: label, selected: selected, inputClass: 'color-value-input' });
}
function inlineColorPickerHtml(inputClass, selected) {
  return colorPickerMarkup('inline-color-select color-field color-picker-field compact-color-picker', inputClass, '', '', inputClass, selected);
}

function colorPickerInput(field) { return field ? field.querySelector('input[type="hidden"]') : null; }
function syncColorPickerField(field) {
  var input = colorPickerInput(field);
  if (!input) return;
  var key = normalizeTaskColor(input.value || input.getAttribute('data-color'));
  var hex = taskColorHex(key);
  input.value = key;
  input.setAttribute('data-color', key);
  field.style.setProperty('--selected-color', hex);
  field.style.setProperty('--task-color', hex);
  $$('.color-picker-toggle, .color-select-swatch', field).forEach(function (el) { el.style.setProperty('--selected-color', hex); });
  var label = field.querySelector('.color-picker-label');
  if (label) label.textContent = taskColorLabel(key);
  var toggle = field.querySelector('.color-picker-toggle');
  if (toggle) toggle.setAttribute('aria-label', colorToggleName(toggle.getAttribute('data-color-name'), key));
  $$('.color-choice', field).forEach(function (choice) {
    var on = choice.getAttribute('data-color-choice') === key;
    choice.classList.toggle('active', on);
    choice.setAttribute('aria-selected', String(on));
    choice.tabIndex = on ? 0 : -1;
  });
}
function setColorPickerOpen(field, open) {
  field.classList.toggle('open', open);
  var toggle = field.querySelector('.color-picker-toggle');
  if (toggle) toggle.setAttribute('aria-expanded', String(open));
  var palette = field.querySelector('.color-palette');
  if (!palette) return;
  palette.classList.toggle('collapsed', !open);
  palette.classList.remove('flip-start', 'flip-end');
  if (!open) return;
  // A palette that would leave the window opens towards the other side.
  var box = palette.getBoundingClientRect();
  var width = document.documentElement.clientWidth || window.innerWidth || 0;
  if (box.width && box.left < 4) palette.classList.add('flip-start');
  else if (box.width && width && box.right > width - 4) palette.classList.add('flip-end');
}
function closeAllColorPickers(except) {
  $$('.color-picker-field.open').forEach(function (field) { if (field !== except) setColorPickerOpen(field, false); });
}
// Re-syncs pickers: a picker, an element inside one, a container of pickers or a selector.
function bindColorSelectPreview(target) {
  var found = typeof target === 'string' ? $$(target) : (target ? [target] : []);
  var fields = [];
  found.forEach(function (el) {
    if (!el || !el.classList) return;
    var field = el.classList.contains('color-picker-field') ? el : (el.closest && el.closest('.color-picker-field'));
    if (field) fields.push(field);
    else fields = fields.concat($$('.color-picker-field', el));
  });
  fields.forEach(function (field) {
    syncColorPickerField(field);
    field.setAttribute('data-color-bound', '1');
  });
}
function chooseColor(field, key) {
  var input = colorPickerInput(field);
  if (!input) return;
  input.value = normalizeTaskColor(key);
  input.setAttribute('data-color', input.value);
  syncColorPickerField(field);
  setColorPickerOpen(field, false);
  input.dispatchEvent(new Event('input', { bubbles: true }));
  input.dispatchEvent(new Event('change', { bubbles: true }));
}
function focusActiveChoice(field) {
  var active = field.querySelector('.color-choice.active') || field.querySelector('.color-choice');
  if (active) active.focus();
}
// Capture phase, so the rows and dialogs around a picker never see its clicks.
function onColorPickerClick(event) {
  var target = event.target && event.target.closest ? event.target : null;
  var field = target && target.closest('.color-picker-field');
  var toggle = target && target.closest('.color-picker-toggle');
  var choice = target && target.closest('.color-choice[data-color-choice]');
  if (field && (toggle || choice)) {
    event.preventDefault();
    event.stopPropagation();
    if (toggle) {
      var open = !field.classList.contains('open');
      closeAllColorPickers(field);
      setColorPickerOpen(field, open);
      // From the keyboard (no pointer, detail 0) the focus goes into the palette.
      if (open && event.detail === 0) focusActiveChoice(field);
    } else {
      chooseColor(field, choice.getAttribute('data-color-choice'));
      var back = field.querySelector('.color-picker-toggle');
      if (back && field.isConnected) back.focus();
    }
    return;
  }
  closeAllColorPickers(field || null);
}
// Arrow keys walk the open palette (Home and End jump to its ends); Escape closes it and hands
// focus back to its toggle; an arrow on a closed toggle opens it.
function onColorPickerKey(event) {
  var field = event.target && event.target.closest ? event.target.closest('.color-picker-field') : null;
  if (!field) return;
  var toggle = field.querySelector('.color-picker-toggle');
  if (!field.classList.contains('open')) {
    if (event.target === toggle && (event.key === 'ArrowDown' || event.key === 'ArrowUp')) {
      event.preventDefault();
      closeAllColorPickers(field);
      setColorPickerOpen(field, true);
      focusActiveChoice(field);
    }
    return;
  }
  if (event.key === 'Escape') {
    event.preventDefault();
    event.stopPropagation();
    setColorPickerOpen(field, false);
    if (toggle) toggle.focus();
    return;
  }
  var choices = $$('.color-choice', field);
  var at = choices.indexOf(document.activeElement);
  var next = null;
  if (event.key === 'Home') next = choices[0];
  else if (event.key === 'End') next = choices[choices.length - 1];
  else {
    var step = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }[event.key];
    if (!step) return;
    next = choices[(at < 0 ? 0 : at + step + choices.length) % choices.length];
  }
  if (next) { event.preventDefault(); next.focus(); }
}
// Tabbing out of an open picker closes it, so no palette stays open behind the focus.
function onColorPickerFocusOut(event) {
  var field = event.target && event.target.closest ? event.target.closest('.color-picker-field.open') : null;
  if (!field) return;
  var next = event.relatedTarget;
  if (next && field.contains(next)) return;
  if (!next) return; // focus left the page or went to nothing: a later click decides
  setColorPickerOpen(field, false);
}
function installColorPickers() {
  if (installColorPickers.done) return;
  installColorPickers.done = true;
  document.addEventListener('click', onColorPickerClick, true);
  document.addEventListener('keydown', onColorPickerKey, true);
  document.addEventListener('focusout', onColorPickerFocusOut, true);
}
installColorPickers.done = false;

/* ---- The tasks page ---- */

var EXTRA_GROUP_TAKEN = 'Название «доп» занято доп. задачами';

function isTaskPausedToday(task) {
  return !!task && validDate(task.disabledFrom) && todayKey() >= task.disabledFrom;
}
// Hidden: an old switched-off task, or one switched off by its own switch-off (not by a
// single task-day of the Month view).
function isTaskHidden(task) {
  return !!task && !isExtraGroupName(task.category) && (task.active === false || isTaskPausedToday(task));
}
// The weight as stored (the hero's sum and the focus list read it), 1 when it is not a number.
function storedWeightOf(task) {
  var w = Number(task && task.weight);
  return isFinite(w) && task.weight !== null && task.weight !== '' ? w : 1;
}
function storedWeightSum(tasks) {
  return tasks.reduce(function (sum, task) { return sum + storedWeightOf(task); }, 0);
}
function taskPageStats() {
  var counted = activeHabits();
  return { active: counted.length, groups: allGroupNames().length, weight: storedWeightSum(counted) };
}
function groupOptionsHtml(names, selected) {
  return names.map(function (name) {
    return '<option value="' + escapeAttr(name) + '"' + (name === selected ? ' selected' : '') + '>' + escapeHtml(name) + '</option>';
  }).join('');
}
function withFallbackGroup(names, extra) {
  var out = names.slice();
  (extra || []).forEach(function (name) { if (name && out.indexOf(name) < 0) out.push(name); });
  return out;
}

function taskSettingsHeroHtml(heading) {
  var stats = taskPageStats();
  function stat(key, value, label) {
    return '<div class="tasks-v40-stat"><b data-stat="' + key + '">' + value + '</b><span>' + label + '</span></div>';
  }
  return '<section class="card tasks-v40-hero settings-v497-hero">' +
    '<div class="tasks-v40-hero-copy"><small>Настройки</small><h2>' + escapeHtml(heading) + '</h2></div>' +
    '<div class="tasks-v40-stats">' + stat('active', stats.active, 'активных') + stat('groups', stats.groups, 'групп') +
    stat('weight', stats.weight, 'общий вес') + '</div></section>';
}
function settingsTabsHtml() {
  function tab(id, label) {
    var on = qvSettingsTabV497 === id;
    return '<button type="button" class="' + (on ? 'primary' : 'ghost') + '" data-settings-tab="' + id + '" aria-pressed="' + on + '">' + label + '</button>';
  }
  return '<div class="settings-tabs-v497" role="group" aria-label="Раздел настроек">' + tab('tasks', 'Задачи') + tab('saves', 'Сохранения') + '</div>';
}

function newTaskBoxHtml() {
  var groups = withFallbackGroup(allGroupNames(), ['Другое']);
  return '<div class="new-task-box wide v40-new-task">' +
    '<div class="field new-task-title"><label for="pageNewTaskTitle">Новая задача</label>' +
    '<input id="pageNewTaskTitle" type="text" placeholder="Например: учёба" autocomplete="off"></div>' +
    '<div class="field"><label for="pageNewTaskGroup">Группа</label><select id="pageNewTaskGroup">' + groupOptionsHtml(groups, groups[0]) + '</select></div>' +
    '<div class="field"><label for="pageNewTaskWeight">Вес</label><select id="pageNewTaskWeight">' + weightOptions(2) + '</select></div>' +
    colorSelectField('pageNewTaskColor', 'Цвет', 'default') +
    '<button type="button" id="pageAddTaskRow" class="primary">Добавить</button></div>';
}
function pauseBadgeHtml() {
  return '<span class="pause-state-v126" title="Задача не участвует в расчётах">⏸ На паузе</span>';
}
// One task row. `hidden` rows (under "Скрытые задачи") offer "Вернуть" instead of the toggle.
function taskRowHtml(task, hidden, groupNames) {
  var paused = isTaskPausedToday(task);
  var category = task.category || 'Другое';
  var groups = withFallbackGroup(groupNames || allGroupNames(), [category, 'Другое']);
  var actions = hidden
    ? '<button type="button" class="ghost task-restore">Вернуть</button><button type="button" class="danger task-delete">Удалить</button>'
    : '<button type="button" class="ghost task-disable" title="' + (paused ? 'Включить' : 'Выключить') + '">' + (paused ? 'Вкл.' : 'Выкл.') + '</button>' +
      '<button type="button" class="danger task-delete">Удалить</button>';
  return '<div class="task-row ' + (hidden ? 'hidden-task-row' : 'task-row-v486') + (paused && !hidden ? ' is-disabled' : '') + '"' +
    ' style="--task-color:' + taskColorHex(task.color) + '" data-id="' + escapeAttr(task.id) + '">' +
    (paused && !hidden ? pauseBadgeHtml() : '') +
    '<input type="text" class="task-title-input" aria-label="Название задачи" value="' + escapeAttr(task.title) + '" autocomplete="off">' +
    '<select class="task-cat-input" aria-label="Группа задачи">' + groupOptionsHtml(groups, category) + '</select>' +
    '<select class="task-weight-input" aria-label="Вес задачи">' + weightOptions(normalizeWeight(task)) + '</select>' +
    inlineColorPickerHtml('task-color-input', task.color) +
    '<div class="task-settings-actions" role="group" aria-label="Настройка задачи">' + actions + '</div></div>';
}
function taskListHtml() {
  var counted = activeHabits();
  if (!counted.length) return '<div id="tasksV40List" class="tasks-v40-list"><div class="empty">Задач пока нет</div></div>';
  var groups = groupHabits(counted);
  var names = allGroupNames();
  var html = orderedGroups(Object.keys(groups)).map(function (name) {
    var tasks = groups[name];
    return '<div class="task-settings-group" data-group="' + escapeAttr(name) + '">' +
      '<div class="group-title"><span class="group-icon" aria-hidden="true">' + escapeHtml(catIcon(name)) + '</span>' +
      '<b>' + escapeHtml(name) + '</b><span class="pill">' + tasks.length + '</span></div>' +
      tasks.map(function (task) { return taskRowHtml(task, false, names); }).join('') + '</div>';
  }).join('');
  return '<div id="tasksV40List" class="tasks-v40-list">' + html + '</div>';
}

function extraSettingsHtml() {
  var day = todayKey();
  var rows = sortedExtraTodos(day).map(function (item) {
    return '<div class="extra-setting-row" style="--task-color:' + taskColorHex(item.color) + '" data-id="' + escapeAttr(item.id) + '" data-date="' + day + '">' +
      '<input type="text" class="extra-setting-title" aria-label="Название доп. задачи" value="' + escapeAttr(item.title) + '" autocomplete="off">' +
      '<span class="extra-setting-group">доп</span>' +
      '<select class="extra-setting-weight" aria-label="Вес доп. задачи">' + weightOptions(extraTodoWeight(item.weight)) + '</select>' +
      inlineColorPickerHtml('extra-setting-color', item.color) +
      '<button type="button" class="danger extra-setting-delete">Удалить</button></div>';
  }).join('');
  return '<section class="tasks-extra-settings">' +
    '<div class="tasks-extra-head"><h3>Доп. задачи</h3><span class="pill">группа: доп</span></div>' +
    '<div class="extra-settings-add" role="group" aria-label="Добавление дополнительной задачи">' +
    '<div class="field"><label for="settingsExtraTitle">Новая доп. задача</label>' +
    '<input id="settingsExtraTitle" type="text" placeholder="Например: позвонить" autocomplete="off"></div>' +
    '<div class="field"><label for="settingsExtraWeight">Вес</label><select id="settingsExtraWeight">' + weightOptions(1) + '</select></div>' +
    colorSelectField('settingsExtraColor', 'Цвет', 'default') +
    '<button type="button" id="settingsAddExtra" class="primary">Добавить</button></div>' +
    '<div id="extraSettingsList" class="extra-settings-list">' + (rows || '<div class="empty mini-empty">Доп. задач на сегодня нет</div>') + '</div>' +
    '</section>';
}
function hiddenTasksHtml() {
  var hidden = habitList().filter(isTaskHidden);
  if (!hidden.length) return '';
  var names = allGroupNames();
  return '<details class="hidden-tasks"' + (taskSettingsUi.hiddenOpen ? ' open' : '') + '><summary>Скрытые задачи: ' + hidden.length + '</summary>' +
    '<div class="hidden-tasks-list">' + hidden.map(function (task) { return taskRowHtml(task, true, names); }).join('') + '</div></details>';
}
function groupsCardHtml() {
  var names = allGroupNames();
  var counts = Object.create(null);
  habitList().forEach(function (task) {
    if (!task || task.active === false) return;
    var name = task.category || 'Другое';
    counts[name] = (counts[name] || 0) + 1;
  });
  var rows = names.map(function (name, index) {
    return '<div class="group-settings-row" data-group="' + escapeAttr(name) + '">' +
      '<span class="group-icon" aria-hidden="true">' + escapeHtml(catIcon(name)) + '</span>' +
      '<input type="text" class="group-name-input" aria-label="Название группы" value="' + escapeAttr(name) + '" autocomplete="off">' +
      '<span class="group-count">' + (counts[name] || 0) + ' задач</span>' +
      '<button type="button" class="ghost group-up" aria-label="Переместить выше"' + (index === 0 ? ' disabled' : '') + '>↑</button>' +
      '<button type="button" class="ghost group-down" aria-label="Переместить ниже"' + (index === names.length - 1 ? ' disabled' : '') + '>↓</button>' +
      '<button type="button" class="danger group-delete">Удалить</button></div>';
  }).join('');
  return '<section class="card groups-v40-card"><h2>Группы</h2>' +
    '<div class="group-add-row"><input id="newGroupName" type="text" placeholder="Новая группа" aria-label="Новая группа" autocomplete="off">' +
    '<button type="button" id="addGroupBtn" class="primary">Добавить</button></div>' +
    '<div id="groupsV40List" class="groups-v40-list">' + (rows || '<div class="empty">Групп пока нет</div>') + '</div></section>';
}

// Page-level memory that survives redraws: whether "Скрытые задачи" is unfolded, and which add
// box was just used (its fields start afresh).
var taskSettingsUi = { hiddenOpen: false, resetDraft: '' };

/* The shell redraws on its own too (start-up repairs, watchdogs, other modules): what the user
   is typing into the add boxes, and where the keyboard is, survive any redraw. */
var TASK_PAGE_DRAFT_FIELDS = {
  task: ['pageNewTaskTitle', 'pageNewTaskGroup', 'pageNewTaskWeight', 'pageNewTaskColor'],
  extra: ['settingsExtraTitle', 'settingsExtraWeight', 'settingsExtraColor'],
  group: ['newGroupName']
};
function captureTaskPageDraft(root) {
  var draft = { values: {}, focus: null, caret: null };
  var reset = taskSettingsUi.resetDraft;
  taskSettingsUi.resetDraft = '';
  if (!$('.tasks-v40-page', root)) return draft;
  Object.keys(TASK_PAGE_DRAFT_FIELDS).forEach(function (kind) {
    if (kind === reset) return;
    TASK_PAGE_DRAFT_FIELDS[kind].forEach(function (id) {
      var el = document.getElementById(id);
      // Only what the user changed: a preselection follows the new drawing.
      if (el && el.value !== el.qvDrawnValue) draft.values[id] = el.value;
    });
  });
  var active = document.activeElement;
  if (active && active !== document.body && root.contains(active)) {
    draft.focus = focusedControlKey();
    if (active.tagName === 'INPUT' && active.type === 'text') draft.caret = [active.selectionStart, active.selectionEnd];
  }
  return draft;
}
function applyTaskPageDraft(draft) {
  Object.keys(TASK_PAGE_DRAFT_FIELDS).forEach(function (kind) {
    TASK_PAGE_DRAFT_FIELDS[kind].forEach(function (id) {
      var el = document.getElementById(id);
      if (el) el.qvDrawnValue = el.value;
    });
  });
  Object.keys(draft.values).forEach(function (id) {
    var el = document.getElementById(id);
    var value = draft.values[id];
    if (!el || el.value === value) return;
    if (el.tagName === 'SELECT' && !$$('option', el).some(function (o) { return o.value === value; })) return;
    el.value = value;
    if (el.type === 'hidden') syncColorPickerField(el.closest('.color-picker-field'));
  });
  if (!draft.focus) return;
  restoreFocus(draft.focus, []);
  var active = document.activeElement;
  if (draft.caret && active && active.tagName === 'INPUT' && active.type === 'text') {
    try { active.setSelectionRange(draft.caret[0], draft.caret[1]); } catch (error) { /* not a text field after all */ }
  }
}

function renderTaskSettingsPage() {
  var root = $('#view');
  if (!root) return;
  if (qvSettingsTabV497 === 'saves') { renderSavesSettingsTab(root); return; }
  var draft = captureTaskPageDraft(root);
  root.innerHTML = '<div class="view-fade tasks-v40-page settings-v497-page">' + taskSettingsHeroHtml('Задачи') + settingsTabsHtml() +
    '<div class="tasks-v40-layout"><section class="card tasks-v40-main">' +
    '<div class="tasks-v40-main-head"><h2>Список задач</h2><small class="muted">Обычные задачи, группы, вес и цвет.</small></div>' +
    newTaskBoxHtml() + taskListHtml() + extraSettingsHtml() + hiddenTasksHtml() + '</section>' +
    groupsCardHtml() + '</div>' +
    // Undo of a deleted or renamed task is one step away from where it happened.
    actionHistoryPanelHtml() + '</div>';
  bindTaskSettingsPage($('.tasks-v40-page', root));
  bindActionHistoryPanel(root);
  applyTaskPageDraft(draft);
}
// The saves tab: its own panel arrives with the saves feature; until then the history card.
function renderSavesSettingsTab(root) {
  var hasSaves = typeof window.savesSettingsContentV497 === 'function';
  root.innerHTML = '<div class="view-fade settings-v497-page saves-v497-page">' + taskSettingsHeroHtml('Сохранения') + settingsTabsHtml() +
    (hasSaves ? window.savesSettingsContentV497() : actionHistoryPanelHtml()) + '</div>';
  var page = $('.settings-v497-page', root);
  bindSettingsTabs(page);
  if (hasSaves && typeof window.bindBackupManager === 'function') window.bindBackupManager(root);
  else bindActionHistoryPanel(root);
}
function bindSettingsTabs(page) {
  $$('[data-settings-tab]', page).forEach(function (button) {
    button.addEventListener('click', function () {
      qvSettingsTabV497 = button.getAttribute('data-settings-tab') === 'saves' ? 'saves' : 'tasks';
      render();
      var again = $('[data-settings-tab="' + qvSettingsTabV497 + '"]');
      if (again) again.focus();
    });
  });
}

/* Redraws keep the keyboard where it was: the same control of the same row, found again by
   the row's task id or group name. */
function focusedControlKey() {
  var el = document.activeElement;
  if (!el || !el.closest) return null;
  var row = el.closest('[data-id], .group-settings-row[data-group]');
  var control = ['task-title-input', 'task-cat-input', 'task-weight-input', 'task-disable', 'task-restore', 'color-picker-toggle',
    'group-name-input', 'group-up', 'group-down', 'group-delete'].filter(function (c) { return el.classList.contains(c); })[0];
  if (!row || !control) return el.id ? { id: el.id } : null;
  return row.hasAttribute('data-id') && !row.classList.contains('group-settings-row')
    ? { attr: 'data-id', value: row.getAttribute('data-id'), control: control, hidden: row.classList.contains('hidden-task-row') }
    : { attr: 'data-group', value: row.getAttribute('data-group'), control: control };
}
function restoreFocus(key, fallbackControls) {
  if (!key) return;
  if (key.id) { var byId = document.getElementById(key.id); if (byId) byId.focus(); return; }
  var rows = $$('[' + key.attr + ']', $('#view')).filter(function (row) {
    return row.getAttribute(key.attr) === key.value && (key.attr !== 'data-group' || row.classList.contains('group-settings-row'));
  });
  var row = rows.filter(function (r) { return r.classList.contains('hidden-task-row') === !!key.hidden; })[0] || rows[0];
  if (!row) return;
  var controls = [key.control].concat(fallbackControls || []);
  for (var i = 0; i < controls.length; i++) {
    var el = row.querySelector('.' + controls[i]);
    if (el && !el.disabled) { el.focus(); return; }
  }
}
function keepingFocus(action, fallbackControls) {
  var key = focusedControlKey();
  action();
  restoreFocus(key, fallbackControls);
}
// After a row is removed, the keyboard moves on to the row that took its place (or the one before
// it), else to the page's add field, unless the focus already went somewhere on purpose.
function neighbourOf(rowSelector, attr, value) {
  var rows = $$(rowSelector, $('#view'));
  var at = -1;
  rows.forEach(function (row, index) { if (at < 0 && row.getAttribute(attr) === value) at = index; });
  var next = at < 0 ? null : rows[at + 1] || rows[at - 1];
  return next ? next.getAttribute(attr) : null;
}
function focusAfterRemoval(attr, neighbour, control, fallbackId) {
  var active = document.activeElement;
  if (active && active !== document.body && active.isConnected) return;
  if (neighbour !== null) restoreFocus({ attr: attr, value: neighbour, control: control, hidden: false }, []);
  active = document.activeElement;
  if (!active || active === document.body || !active.isConnected) {
    var field = document.getElementById(fallbackId);
    if (field) field.focus();
  }
}
function refreshTaskPageStats() {
  var stats = taskPageStats();
  $$('.tasks-v40-hero [data-stat]').forEach(function (el) { el.textContent = String(stats[el.getAttribute('data-stat')]); });
}
function isEnterKey(event) { return event.key === 'Enter' && !event.isComposing && !event.shiftKey && !event.altKey && !event.ctrlKey && !event.metaKey; }

function bindTaskSettingsPage(page) {
  if (!page) return;
  bindSettingsTabs(page);
  var hidden = $('details.hidden-tasks', page);
  if (hidden) hidden.addEventListener('toggle', function () { taskSettingsUi.hiddenOpen = hidden.open; });
  page.addEventListener('click', onTaskPageClick);
  page.addEventListener('input', onTaskPageInput);
  page.addEventListener('change', onTaskPageChange);
  page.addEventListener('keydown', function (event) {
    if (!isEnterKey(event) || !event.target) return;
    var id = event.target.id;
    if (id === 'pageNewTaskTitle') { event.preventDefault(); addTaskFromPage(); }
    else if (id === 'newGroupName') { event.preventDefault(); addGroupFromPage(); }
    else if (id === 'settingsExtraTitle') { event.preventDefault(); addExtraFromPage(); }
    else if (event.target.classList.contains('group-name-input')) { event.preventDefault(); commitGroupRename(event.target, true); }
  });
  bindColorSelectPreview(page);
}
function rowOf(el, selector) { return el && el.closest ? el.closest(selector) : null; }
function onTaskPageClick(event) {
  var target = event.target && event.target.closest ? event.target.closest('button') : null;
  if (!target || target.disabled) return;
  if (target.id === 'pageAddTaskRow') { addTaskFromPage(); return; }
  if (target.id === 'addGroupBtn') { addGroupFromPage(); return; }
  if (target.id === 'settingsAddExtra') { addExtraFromPage(); return; }
  var taskRow = rowOf(target, '.task-row[data-id]');
  if (taskRow) {
    var id = taskRow.getAttribute('data-id');
    if (target.classList.contains('task-disable')) { if (habitById(id)) keepingFocus(function () { disableHabit(id); }, ['task-disable']); }
    else if (target.classList.contains('task-delete')) deleteHabit(id);
    return;
  }
  var extraRow = rowOf(target, '.extra-setting-row');
  if (extraRow && target.classList.contains('extra-setting-delete')) { deleteExtraTodo(extraRow.getAttribute('data-date'), extraRow.getAttribute('data-id')); return; }
  var groupRow = rowOf(target, '.group-settings-row');
  if (groupRow) {
    var name = groupRow.getAttribute('data-group');
    if (target.classList.contains('group-up')) keepingFocus(function () { moveGroup(name, -1); }, ['group-down']);
    else if (target.classList.contains('group-down')) keepingFocus(function () { moveGroup(name, 1); }, ['group-up']);
    else if (target.classList.contains('group-delete')) deleteGroup(name);
  }
}
function onTaskPageInput(event) {
  var el = event.target;
  if (!el || !el.classList || !state) return;
  if (el.classList.contains('task-title-input')) {
    var row = rowOf(el, '.task-row[data-id]');
    var task = row && habitById(row.getAttribute('data-id'));
    if (!task) return;
    task.title = el.value.trim() || 'Без названия';
    // The same task may stand in both lists (switched off today): keep the other field in step.
    $$('.task-row[data-id] .task-title-input').forEach(function (other) {
      if (other !== el && other.closest('.task-row').getAttribute('data-id') === asText(task.id)) other.value = el.value;
    });
    saveNow('task-title');
  } else if (el.classList.contains('extra-setting-title')) {
    var item = extraTodoOf(rowOf(el, '.extra-setting-row'));
    if (!item) return;
    item.title = el.value.trim() || 'Без названия';
    saveNow('extra-title');
  }
}
function onTaskPageChange(event) {
  var el = event.target;
  if (!el || !el.classList || !state) return;
  var taskRow = rowOf(el, '.task-row[data-id]');
  var task = taskRow && habitById(taskRow.getAttribute('data-id'));
  if (taskRow) {
    if (!task) return;
    if (el.classList.contains('task-cat-input')) {
      var group = el.value.trim() || 'Другое';
      if (isExtraGroupName(group)) { showToast(EXTRA_GROUP_TAKEN); el.value = task.category; return; }
      task.category = ensureGroup(group);
      saveNow('task-group');
      keepingFocus(render);
    } else if (el.classList.contains('task-weight-input')) {
      var w = Number(el.value);
      task.weight = isFinite(w) && el.value !== '' ? clamp(roundHalfUp(w), 1, 5) : 1;
      saveNow('task-weight');
      renderSideSummary();
      refreshTaskPageStats();
    } else if (el.classList.contains('task-color-input')) {
      task.color = normalizeTaskColor(el.value);
      taskRow.style.setProperty('--task-color', taskColorHex(task.color));
      syncColorPickerField(el.closest('.color-picker-field'));
      saveNow('task-color');
    }
    return;
  }
  var extraRow = rowOf(el, '.extra-setting-row');
  if (extraRow) {
    var item = extraTodoOf(extraRow);
    if (!item) return;
    if (el.classList.contains('extra-setting-weight')) {
      item.weight = extraTodoWeight(el.value);
      saveNow('extra-weight');
    } else if (el.classList.contains('extra-setting-color')) {
      item.color = normalizeTaskColor(el.value);
      extraRow.style.setProperty('--task-color', taskColorHex(item.color));
      syncColorPickerField(el.closest('.color-picker-field'));
      saveNow('extra-color');
    }
    return;
  }
  if (el.classList.contains('group-name-input')) commitGroupRename(el, false);
}
/* A group name is committed by Enter (the focus stays in the renamed field) or by leaving the
   field; then the redraw waits until the focus has landed, and keeps it on the same control of
   whichever row it went to. */
function commitGroupRename(input, fromEnter) {
  var row = rowOf(input, '.group-settings-row');
  if (!row || row.getAttribute('data-committed') === '1') return;
  row.setAttribute('data-committed', '1');
  var from = row.getAttribute('data-group');
  var to = input.value.trim();
  var run = function () {
    var key = fromEnter ? { attr: 'data-group', value: from, control: 'group-name-input' } : focusedControlKey();
    renameGroup(from, to);
    if (key && key.attr === 'data-group' && key.value === from && to && allGroupNames().indexOf(to) >= 0) key.value = to;
    restoreFocus(key, ['group-name-input']);
  };
  if (fromEnter) run(); else setTimeout(run, 0);
}

/* ---- Page actions ---- */

// The add boxes: a refusal keeps the text and hands the keyboard back to the box; an addition
// saves, redraws with that box emptied and focuses it for the next entry.
function refuseAdd(field, message) {
  showToast(message);
  if (field) field.focus();
}
function finishAdd(fieldSelector, draft, reason, message) {
  taskSettingsUi.resetDraft = draft;
  saveCriticalV499(reason);
  showToast(message);
  render();
  var again = $(fieldSelector);
  if (again) again.focus();
}
function addTaskFromPage() {
  if (!state) return;
  var field = $('#pageNewTaskTitle');
  var title = field ? field.value.trim() : '';
  if (!title) { refuseAdd(field, 'Введите название задачи'); return; }
  var groupField = $('#pageNewTaskGroup');
  var group = (groupField ? groupField.value : '').trim() || 'Другое';
  if (isExtraGroupName(group)) { showToast(EXTRA_GROUP_TAKEN); return; }
  var weightField = $('#pageNewTaskWeight');
  var weight = Number(weightField ? weightField.value : NaN);
  var colorField = $('#pageNewTaskColor');
  if (!Array.isArray(state.habits)) state.habits = [];
  state.habits.push({
    id: uniqueId('habit'),
    title: title,
    category: ensureGroup(group),
    weight: isFinite(weight) ? clamp(roundHalfUp(weight), 1, 5) : 1,
    color: normalizeTaskColor(colorField ? colorField.value : 'default'),
    startDate: todayKey(),
    createdAt: new Date().toISOString(),
    active: true
  });
  field.value = '';
  finishAdd('#pageNewTaskTitle', 'task', 'task-add', 'Задача добавлена');
}
function addGroupFromPage() {
  if (!state) return;
  var field = $('#newGroupName');
  var name = field ? field.value.trim() : '';
  if (!name) { refuseAdd(field, 'Введите название группы'); return; }
  if (isExtraGroupName(name)) { refuseAdd(field, EXTRA_GROUP_TAKEN); return; }
  if (allGroupNames().indexOf(name) >= 0) { refuseAdd(field, 'Группа «' + name + '» уже есть'); return; }
  ensureGroup(name);
  finishAdd('#newGroupName', 'group', 'group-add', 'Группа добавлена');
}
function addExtraFromPage() {
  if (!state) return;
  var field = $('#settingsExtraTitle');
  var title = field ? field.value.trim() : '';
  if (!title) { refuseAdd(field, 'Введите доп. задачу'); return; }
  var weightField = $('#settingsExtraWeight');
  var colorField = $('#settingsExtraColor');
  if (!isPlainObject(state.extraTodos)) state.extraTodos = {};
  var day = todayKey();
  if (!Array.isArray(state.extraTodos[day])) state.extraTodos[day] = [];
  state.extraTodos[day].push({
    id: uniqueId('extra'),
    title: title,
    done: false,
    weight: extraTodoWeight(weightField ? weightField.value : 1),
    color: normalizeTaskColor(colorField ? colorField.value : 'default'),
    createdAt: new Date().toISOString()
  });
  field.value = '';
  finishAdd('#settingsExtraTitle', 'extra', 'extra-add', 'Доп. задача добавлена');
}
function extraTodoOf(row) {
  var found = row ? findExtraTodo(row.getAttribute('data-date'), row.getAttribute('data-id')) : null;
  return found ? found.item : null;
}
function deleteExtraTodo(day, id) {
  var found = findExtraTodo(day, id);
  if (!found) return;
  askConfirm({
    title: 'Удалить доп. задачу?',
    message: 'Точно удалить «' + (found.item.title || 'доп. задачу') + '»?',
    okText: 'Удалить',
    danger: true,
    onOk: function () {
      if (!removeExtraTodo(day, id)) return;
      render();
      focusAfterRemoval('data-id', null, '', 'settingsExtraTitle');
      saveCriticalV499('extra-delete');
      showToast('Доп. задача удалена');
    }
  });
}

function deleteHabit(id) {
  var task = habitById(id);
  if (!task) return;
  askConfirm({
    title: 'Удалить задачу?',
    message: 'Точно удалить задачу «' + task.title + '» и её отметки?',
    okText: 'Удалить',
    danger: true,
    onOk: function () {
      // Looked up again: an undo meanwhile may have replaced the document.
      var current = habitById(id);
      if (!current || !Array.isArray(state.habits)) return;
      state.habits.splice(state.habits.indexOf(current), 1);
      var key = asText(current.id);
      if (isPlainObject(state.checks)) {
        Object.keys(state.checks).forEach(function (day) {
          var ticks = state.checks[day];
          if (!isPlainObject(ticks)) return;
          delete ticks[key];
          if (!Object.keys(ticks).length) delete state.checks[day];
        });
      }
      var neighbour = neighbourOf('#tasksV40List .task-row[data-id]', 'data-id', key);
      saveCriticalV499('task-delete');
      render();
      focusAfterRemoval('data-id', neighbour, 'task-delete', 'pageNewTaskTitle');
      showToast('Задача удалена');
    }
  });
}
// "Вернуть" runs before any other click handler, so no row or page handler sees the click.
function onTaskRestoreClick(event) {
  var button = event.target && event.target.closest ? event.target.closest('.task-restore') : null;
  if (!button) return;
  event.preventDefault();
  event.stopPropagation();
  var row = button.closest('[data-id]');
  var task = row && habitById(row.getAttribute('data-id'));
  if (!task) return;
  switchHabitOn(task);
  saveCriticalV499('habit-restore-enable');
  render();
  restoreFocus({ attr: 'data-id', value: asText(task.id), control: 'task-disable', hidden: false }, ['task-title-input']);
  showToast('Задача снова включена');
}
function installTaskRestore() {
  if (installTaskRestore.done) return;
  installTaskRestore.done = true;
  document.addEventListener('click', onTaskRestoreClick, true);
}
installTaskRestore.done = false;
installTaskRestore();

function renameGroup(oldName, newName) {
  var from = asText(oldName).trim();
  var to = asText(newName).trim();
  if (!state || !from || !to || to === from || allGroupNames().indexOf(from) < 0) { render(); return; }
  if (isExtraGroupName(to)) { showToast(EXTRA_GROUP_TAKEN); render(); return; }
  if (!isPlainObject(state.settings)) state.settings = {};
  var order = Array.isArray(state.settings.groupOrder) ? state.settings.groupOrder : [];
  state.settings.groupOrder = cleanGroupNames(order.map(function (name) { return asText(name).trim() === from ? to : name; }));
  habitList().forEach(function (task) {
    if (task && (asText(task.category).trim() || 'Другое') === from) task.category = to;
  });
  saveNow('group-rename');
  showToast('Группа переименована');
  render();
}
function moveGroup(name, direction) {
  if (!state) return;
  var list = allGroupNames();
  var at = list.indexOf(asText(name).trim());
  var to = at + (direction < 0 ? -1 : 1);
  if (at < 0 || to < 0 || to >= list.length) return;
  var swap = list[to];
  list[to] = list[at];
  list[at] = swap;
  if (!isPlainObject(state.settings)) state.settings = {};
  state.settings.groupOrder = list;
  saveNow('group-move');
  render();
}
function deleteGroup(name) {
  var group = asText(name).trim();
  if (!state || !group || allGroupNames().indexOf(group) < 0) return;
  var tasksOf = function () { return habitList().filter(function (task) { return task && (asText(task.category).trim() || 'Другое') === group; }); };
  var count = tasksOf().length;
  var fallback = group === 'Другое' ? 'Без группы' : 'Другое';
  askConfirm({
    title: 'Удалить группу?',
    message: count > 0
      ? 'В группе «' + group + '» есть ' + count + ' задач. Перенести их в «' + fallback + '»?'
      : 'Удалить группу «' + group + '»?',
    okText: count > 0 ? 'Перенести' : 'Удалить',
    danger: count === 0,
    onOk: function () {
      if (!state) return;
      // Tasks added to the group since the question was asked move too.
      var moving = tasksOf();
      moving.forEach(function (task) { task.category = fallback; });
      if (!isPlainObject(state.settings)) state.settings = {};
      var order = Array.isArray(state.settings.groupOrder) ? state.settings.groupOrder : [];
      state.settings.groupOrder = order.filter(function (item) { return asText(item).trim() !== group; });
      if (moving.length) ensureGroup(fallback);
      var neighbour = neighbourOf('#groupsV40List .group-settings-row', 'data-group', group);
      saveCriticalV499('group-delete');
      showToast('Группа удалена');
      render();
      focusAfterRemoval('data-group', neighbour, 'group-delete', 'newGroupName');
    }
  });
}

/* ---- end of tasks and groups ---- */

/* ===================================================================================== */
/* 12b. Today view                                                                       */
/* ===================================================================================== */

/* Today: the day's score, today's tasks by group with a tick each, the focus list and today's
   extra todos, plus the quick task dialog. Everything is drawn from the document on each render;
   handlers look tasks and items up by id at click time, so a stale row does nothing. */

var todayCollator = typeof Intl !== 'undefined' && Intl.Collator ? new Intl.Collator('ru') : null;
function compareRu(a, b) {
  var x = asText(a), y = asText(b);
  return todayCollator ? todayCollator.compare(x, y) : x.localeCompare(y, 'ru');
}

function priorityReason(task, percent) {
  if (storedWeightOf(task) >= 4 && percent < 70) return 'ключевая';
  if (percent < 40) return 'просадка';
  return 'вес ' + normalizeWeight(task);
}

// Rates are looked up through an optional cache, so one render computes each task's rate once.
function todayPriority(rates) {
  var day = todayKey();
  var entries = activeHabitsOn(day).filter(function (task) { return !isDone(day, task.id); }).map(function (task) {
    var id = asText(task.id);
    var percent = rates && hasOwn(rates, id) ? rates[id] : habitPercent(id, 7);
    return {
      id: id, title: task.title, weight: normalizeWeight(task), color: normalizeTaskColor(task.color),
      percent: percent, reason: priorityReason(task, percent)
    };
  });
  entries.sort(function (a, b) { return b.weight - a.weight || a.percent - b.percent || compareRu(a.title, b.title); });
  return entries.slice(0, 3);
}

function extraTodosFor(day) {
  var key = validDate(day) ? day : todayKey();
  var map = state && state.extraTodos;
  return isPlainObject(map) && hasOwn(map, key) && Array.isArray(map[key]) ? map[key] : [];
}
// An extra todo by day and id, with its list and place; looked up at click and confirmation
// time, so a stale row or a document replaced meanwhile finds nothing to change.
function findExtraTodo(day, id) {
  var key = asText(id);
  var list = extraTodosFor(day);
  for (var i = 0; i < list.length; i++) if (list[i] && asText(list[i].id) === key) return { list: list, index: i, item: list[i], id: key };
  return null;
}
// A day whose last extra todo goes keeps no empty list.
function removeExtraTodo(day, id) {
  var found = findExtraTodo(day, id);
  if (!found) return false;
  found.list.splice(found.index, 1);
  if (!found.list.length && isPlainObject(state.extraTodos)) delete state.extraTodos[validDate(day) ? day : todayKey()];
  return true;
}
// Heaviest first, then by title: the order of Today's panel and of the tasks page.
function sortedExtraTodos(day) {
  return extraTodosFor(day).filter(isPlainObject).slice().sort(function (a, b) {
    return extraTodoWeight(b.weight) - extraTodoWeight(a.weight) || compareRu(a.title, b.title);
  });
}

function dayCardHtml(result) {
  var level = result.level;
  var heading = level.title;
  if (result.percent < 75 && result.toStrong > 0) heading += ' • следующий ориентир: ' + result.toStrong;
  return '<section class="card today-main-card">' +
    '<div class="card-head"><h2>Сила дня</h2><span class="pill ' + escapeAttr(level.pill) + '">' + escapeHtml(level.title) + '</span></div>' +
    '<div class="today-score">' +
    '<div class="ring ' + escapeAttr(level.cls) + '" style="--p:' + result.percent + '" role="img" aria-label="' + result.percent + '%"><span>' + result.percent + '%</span></div>' +
    '<div class="today-score-copy"><h3 class="today-level-title">' + escapeHtml(heading) + '</h3>' +
    '<details class="score-explanation"><summary>Как считается процент</summary>' +
    '<p>Выполненный вес задач делится на весь запланированный вес дня. Важные задачи влияют сильнее мелких.</p></details>' +
    '</div></div></section>';
}

// Ids that tie each tick to its row's title, so a screen reader says which task it ticks.
var todayTitleSeq = 0;
function nextTodayTitleId() { todayTitleSeq += 1; return 'qvTodayTitle' + todayTitleSeq; }

function habitItem(task, day, rate) {
  var id = asText(task.id);
  var titleId = nextTodayTitleId();
  var done = isDone(day, id);
  var percent = rate === undefined ? habitPercent(id, 7) : rate;
  var weight = normalizeWeight(task);
  var label = done ? 'Снять' : 'Отметить';
  return '<div class="habit-item' + (done ? ' done' : '') + '" style="--task-color:' + taskColorHex(task.color) + '"' +
    ' data-habit="' + escapeAttr(id) + '" data-date="' + escapeAttr(day) + '">' +
    '<div class="habit-left">' +
    '<button type="button" class="check' + (done ? ' done' : '') + '" aria-pressed="' + done + '" aria-label="' + label + '" aria-describedby="' + titleId + '" title="' + label + '">' +
    (done ? '✓' : '') + '</button>' +
    '<div class="habit-copy"><div class="habit-title" id="' + titleId + '">' + escapeHtml(task.title) + '</div>' +
    '<div class="habit-meta">' + escapeHtml(task.category || 'Другое') + ' • вес ' + weight + ' • ' + escapeHtml(weightLabel(weight)) + '</div></div>' +
    '</div>' +
    '<span class="pill habit-rate ' + percentTone(percent) + '">' + percent + '% / 7д</span></div>';
}

function taskCardHtml(day, rates) {
  var head = '<div class="card-head"><h2>Задачи по блокам</h2><span class="pill blue">Настройка: слева снизу</span></div>';
  var tasks = activeHabitsOn(day);
  if (!tasks.length) {
    var any = habitList().length > 0;
    return '<section class="card today-tasks-card">' + head + guidedEmptyV154(any
      ? { icon: '✅', title: 'Все задачи выключены', text: 'Включите нужную задачу в настройках — она сразу появится здесь и в месяце.', primary: 'Настроить задачи', action: 'tasks' }
      : { icon: '✅', title: 'Начните с одной задачи', text: 'Добавьте небольшое действие, которое хотите отмечать каждый день.', primary: 'Добавить задачу', action: 'tasks' }) + '</section>';
  }
  var groups = groupHabits(tasks);
  var names = orderedGroups(Object.keys(groups));
  // A group name that the ordering would not list (stray spaces) still shows its tasks.
  Object.keys(groups).forEach(function (name) { if (names.indexOf(name) < 0) names.push(name); });
  var html = '';
  names.forEach(function (name) {
    var list = groups[name];
    if (!list || !list.length) return;
    html += '<div class="habit-group"><div class="group-title">' + escapeHtml(catIcon(name)) + ' ' + escapeHtml(name) + '</div>' +
      list.map(function (task) { return habitItem(task, day, rates[asText(task.id)]); }).join('') + '</div>';
  });
  return '<section class="card today-tasks-card">' + head + '<div class="today-list">' + html + '</div></section>';
}

function focusNowPanel(entries) {
  var list = Array.isArray(entries) ? entries : [];
  if (!list.length) return '<div class="empty mini-empty">Нет незакрытых задач</div>';
  return '<div class="focus-v499-clean-list">' + list.map(function (entry, index) {
    return '<div class="focus-v499-clean-item' + (index === 0 ? ' main' : '') + '" style="--task-color:' + taskColorHex(entry.color) + '">' +
      '<span class="focus-v499-num" aria-hidden="true">' + (index + 1) + '</span>' +
      '<div class="focus-v499-copy"><b>' + escapeHtml(entry.title || 'Задача') + '</b><small>' + escapeHtml(entry.reason || 'Приоритет по весу и прогрессу') + '</small></div>' +
      '<span class="focus-v499-rate">' + escapeHtml(entry.percent) + '%</span></div>';
  }).join('') + '</div>';
}

function extraTodosPanel(day) {
  var key = validDate(day) ? day : todayKey();
  var items = sortedExtraTodos(key);
  var list = items.length ? items.map(function (item) {
    var done = !!item.done;
    var label = done ? 'Снять' : 'Готово';
    var titleId = nextTodayTitleId();
    return '<div class="extra-todo' + (done ? ' done' : '') + '" style="--task-color:' + taskColorHex(item.color) + '" data-id="' + escapeAttr(item.id) + '">' +
      '<button type="button" class="extra-check' + (done ? ' done' : '') + '" aria-pressed="' + done + '" aria-label="' + label + '" aria-describedby="' + titleId + '" title="' + label + '">' + (done ? '✓' : '') + '</button>' +
      '<div class="extra-todo-main"><span class="extra-todo-title" id="' + titleId + '">' + escapeHtml(item.title) + '</span><small>разовое • вес ' + extraTodoWeight(item.weight) + '</small></div>' +
      '<button type="button" class="extra-delete" aria-label="Удалить" aria-describedby="' + titleId + '" title="Удалить">×</button></div>';
  }).join('') : '<div class="extra-empty">Доп. дел на сегодня нет</div>';
  return '<div class="extra-todos-v493 extra-todos-v497 extra-todos-v499" data-date="' + escapeAttr(key) + '"><div class="extra-todos-list">' + list + '</div></div>';
}

function disabledDayBannerHtml() {
  return '<div class="card disabled-day-banner" role="status"><div class="disabled-day-copy"><b>Сегодняшний день отключён</b>' +
    '<p>Основные задачи и этот день исключены из аналитики. Включить его можно ПКМ по дате в разделе «Месяц».</p></div>' +
    '<button type="button" id="enableTodayV101" class="ghost">Включить день</button></div>';
}

function renderToday() {
  var box = document.getElementById('view');
  if (!box || !state) return;
  var today = todayKey();
  var rates = {};
  activeHabitsOn(today).forEach(function (task) { rates[asText(task.id)] = habitPercent(task.id, 7); });
  var banner = isQuorvelDayDisabled(today) ? disabledDayBannerHtml() : '';
  box.innerHTML = banner + '<div class="today-layout">' +
    '<section class="left-stack">' + dayCardHtml(dayProgress(today)) + taskCardHtml(today, rates) + '</section>' +
    '<aside class="right-stack">' +
    '<section class="card focus-card focus-v419-card"><div class="card-head compact-head"><h2>Фокус сейчас</h2></div>' + focusNowPanel(todayPriority(rates)) + '</section>' +
    '<section class="card extra-todos-card"><div class="card-head compact-head"><h2>Доп. дела</h2></div>' + extraTodosPanel(today) + '</section>' +
    '</aside></div>';
  bindHabitItems();
  bindExtraTodos();
  var enable = document.getElementById('enableTodayV101');
  if (enable) enable.addEventListener('click', enableTodayFromBanner);
}

// A redraw replaces the buttons; a keyboard user keeps the focus on the same row's control.
function refocusAfterRender(selector, matches) {
  var target = $$(selector).filter(matches)[0];
  if (target) target.focus();
}

function bindHabitItems() {
  $$('#view .habit-item .check').forEach(function (button) {
    button.addEventListener('click', onHabitCheckClick);
  });
}
function onHabitCheckClick(event) {
  event.preventDefault();
  event.stopPropagation();
  var row = event.currentTarget.closest('.habit-item');
  if (!row || !state) return;
  var id = row.getAttribute('data-habit');
  var day = row.getAttribute('data-date');
  var task = habitById(id);
  if (!task) return;
  var hadFocus = document.activeElement === event.currentTarget;
  var next = !isDone(day, id);
  setCheck(day, id, next);
  showToast((task.title || 'Задача') + ': ' + (next ? 'готово' : 'снято'));
  render();
  saveImmediately('task-check');
  if (hadFocus) {
    refocusAfterRender('#view .habit-item .check', function (button) {
      var r = button.closest('.habit-item');
      return r.getAttribute('data-habit') === id && r.getAttribute('data-date') === day;
    });
  }
}

function bindExtraTodos() {
  $$('#view .extra-todos-v497').forEach(function (panel) {
    var day = panel.getAttribute('data-date');
    $$('.extra-check', panel).forEach(function (button) {
      button.addEventListener('click', function (event) { onExtraCheck(event, day); });
    });
    $$('.extra-delete', panel).forEach(function (button) {
      button.addEventListener('click', function (event) { onExtraDelete(event, day); });
    });
  });
}
function extraItemFor(event, day) {
  var row = event.currentTarget.closest('.extra-todo');
  return row ? findExtraTodo(day, row.getAttribute('data-id')) : null;
}
function onExtraCheck(event, day) {
  event.preventDefault();
  var found = extraItemFor(event, day);
  if (!found) return;
  var hadFocus = document.activeElement === event.currentTarget;
  found.item.done = !found.item.done;
  saveCheckpointV496('extra-toggle');
  render();
  if (hadFocus) {
    refocusAfterRender('#view .extra-todo .extra-check', function (button) { return button.closest('.extra-todo').getAttribute('data-id') === found.id; });
  }
}
function onExtraDelete(event, day) {
  event.preventDefault();
  var found = extraItemFor(event, day);
  if (!found) return;
  askConfirm({
    title: 'Удалить доп. дело?',
    message: 'Точно удалить «' + (found.item.title || 'доп. дело') + '»?',
    okText: 'Удалить',
    danger: true,
    onOk: function () {
      if (!removeExtraTodo(day, found.id)) return;
      render();
      saveImmediately('extra-delete');
    }
  });
}

function enableTodayFromBanner() {
  if (!state) return;
  var today = todayKey();
  // The switch refuses days before the tracker start; a day stored as disabled there (a clock
  // set back) must still be switchable on, or the banner could never go away.
  if (setDayDisabled(today, false) === undefined && Array.isArray(state.disabledDays)) {
    state.disabledDays = state.disabledDays.filter(function (d) { return d !== today; });
  }
  saveCriticalV499('day-enable');
  render();
  showToast('Сегодняшний день включён');
}

/* Quick task dialog: one title, everything else defaults (group "Другое", weight 2). */
var QUICK_TASK_CLASS = 'quick-task-modal-v157';
function quickTaskBodyHtml() {
  return '<div class="quick-task-v157">' +
    '<div class="quick-task-lead-v157"><span class="quick-task-sign-v157" aria-hidden="true">＋</span>' +
    '<div><b>Одна задача — одно понятное действие</b><p>Подробности можно настроить позже.</p></div></div>' +
    '<div class="field"><label for="quickTaskTitleV157">Название</label>' +
    '<input id="quickTaskTitleV157" type="text" required autocomplete="off" placeholder="Например: читать 20 минут"></div>' +
    '<div class="quick-task-defaults-v157"><span class="pill">📁 Другое</span><span class="pill">● Обычная</span>' +
    '<span class="pill quick-task-color-chip-v157" style="--task-color:' + taskColorHex('default') + '">● Стандартный цвет</span></div>' +
    '<button type="button" class="ghost quick-task-full-v157">Открыть полную настройку</button>' +
    '</div>';
}
function nextFrame(fn) {
  if (typeof window.requestAnimationFrame === 'function') window.requestAnimationFrame(fn); else setTimeout(fn, 16);
}
// The class belongs to this dialog only: whichever way the dialog closes, it goes.
function watchQuickTaskClose(modal) {
  if (watchQuickTaskClose.observer) watchQuickTaskClose.observer.disconnect();
  if (typeof MutationObserver !== 'function') return;
  var observer = new MutationObserver(function () {
    if (isModalOpen(modal)) return;
    modal.classList.remove(QUICK_TASK_CLASS);
    observer.disconnect();
    if (watchQuickTaskClose.observer === observer) watchQuickTaskClose.observer = null;
  });
  observer.observe(modal, { attributes: true, attributeFilter: ['open'] });
  watchQuickTaskClose.observer = observer;
}
watchQuickTaskClose.observer = null;
function closeQuickTask() {
  closeModal();
  var modal = document.getElementById('modal');
  if (modal) modal.classList.remove(QUICK_TASK_CLASS);
}
function openQuickTaskV155() {
  var modal = document.getElementById('modal');
  if (!modal || !state) return;
  modal.className = 'modal ' + QUICK_TASK_CLASS;
  modal.removeAttribute('data-goal-kind');
  $('#modalTitle').textContent = 'Быстро добавить';
  $('#modalBody').innerHTML = quickTaskBodyHtml();
  var submit = $('#modalSubmit');
  submit.textContent = 'Добавить задачу';
  submit.className = 'primary';
  $('#modalCancel').textContent = 'Отмена';
  var field = $('#quickTaskTitleV157');
  // An empty field stops the form before submit; the toast explains it instead of the browser.
  field.addEventListener('invalid', function (event) {
    event.preventDefault();
    showToast('Напишите название задачи');
    field.focus();
  });
  $('.quick-task-full-v157').addEventListener('click', function () {
    closeQuickTask();
    if (typeof window.openQuorvelSettingsGroupV129 === 'function') {
      window.openQuorvelSettingsGroupV129('tasks');
    } else {
      qvSettingsTabV497 = 'tasks';
      view = 'tasks';
      render();
    }
    nextFrame(function () {
      nextFrame(function () {
        var target = document.getElementById('pageNewTaskTitle');
        if (!target) return;
        if (typeof target.scrollIntoView === 'function') target.scrollIntoView({ block: 'center' });
        target.focus();
      });
    });
  });
  $('#modalForm').onsubmit = function (event) {
    if (event) event.preventDefault();
    var title = field.value.trim();
    if (!title) {
      showToast('Напишите название задачи');
      field.focus();
      return;
    }
    if (!state) return;
    if (!Array.isArray(state.habits)) state.habits = [];
    var category = ensureGroup('Другое');
    state.habits.push({
      id: uniqueId('habit'), title: title, category: category, weight: 2,
      color: 'default', startDate: todayKey(), createdAt: new Date().toISOString(), active: true
    });
    closeQuickTask();
    saveImmediately('task-add');
    render();
    showToast('Задача добавлена');
  };
  openModalDialog();
  watchQuickTaskClose(modal);
  nextFrame(function () { if (document.getElementById('quickTaskTitleV157') === field) field.focus(); });
}
window.openQuickTaskV155 = openQuickTaskV155;
window.todayPriority = todayPriority;

/* ---- end of today view ---- */

/* ===================================================================================== */
/* 12c. Month view                                                                       */
/* ===================================================================================== */

/* The month as a matrix of counted tasks by days. Every click edits the document through the
   progress model's switches, then redraws the whole view with `renderMonthKeepingPositionV131`,
   which puts the horizontally scrolled matrix (and keyboard focus) back where they were. The
   heat map, its legends and `categoryBars` are shared with the analytics. */

var MONTH_HINT = 'ЛКМ по клетке — отметить задачу. ПКМ по клетке — отключить только эту задачу. ПКМ по дате — отключить весь день.';
var HEAT_BANDS = [
  { cls: 'lv0', label: '0–19' }, { cls: 'lv1', label: '20–39' }, { cls: 'lv2', label: '40–59' },
  { cls: 'lv3', label: '60–79' }, { cls: 'lv4', label: '80–99' }, { cls: 'lv5', label: '100' }
];
// Intl formatters are costly to build; one per locale and style is enough.
function monthDayKey(year, month, day) { return String(year).padStart(4, '0') + '-' + pad(month) + '-' + pad(day); }
function monthOfState() {
  var key = normalizeMonthKey(state && state.currentMonth);
  return { key: key, year: +key.slice(0, 4), month: +key.slice(5, 7) };
}
function monthTitle(year, month) {
  try { return cap(dateFormatter(currentLocale(), { month: 'long', year: 'numeric' }).format(localDate(year, month - 1, 1))); } catch (error) { return monthDayKey(year, month, 1).slice(0, 7); }
}
function shortWeekday(day) {
  try { return cap(dateFormatter(currentLocale(), { weekday: 'short' }).format(parseDate(day)).replace(/\./g, '')); } catch (error) { return ''; }
}

function heatLevelClass(percentage, future) {
  if (future) return 'future';
  var p = safePercent(percentage);
  if (p >= 100) return 'lv5';
  if (p >= 80) return 'lv4';
  if (p >= 60) return 'lv3';
  if (p >= 40) return 'lv2';
  if (p >= 20) return 'lv1';
  return 'lv0';
}

function shiftMonth(delta) {
  if (!state) return;
  var current = monthOfState();
  var index = current.year * 12 + (current.month - 1) + Math.trunc(Number(delta) || 0);
  var first = trackerStart().slice(0, 7);
  var next = String(Math.floor(index / 12)).padStart(4, '0') + '-' + pad(index % 12 + 1);
  if (next < first) next = first;
  state.currentMonth = next;
  render();
  saveNow('month-shift');
}

// The group filter: "Все" plus the groups of the counted tasks; a filter whose group is gone
// falls back to "Все".
function monthFilterEntries() {
  var names = activeHabits().map(function (h) { return h.category || 'Другое'; });
  return ['Все'].concat(orderedGroups(names));
}
function monthRows() {
  if (categoryFilter !== 'Все' && allGroupNames().indexOf(categoryFilter) < 0) categoryFilter = 'Все';
  return activeHabits().filter(function (h) { return categoryFilter === 'Все' || (h.category || 'Другое') === categoryFilter; });
}

// What a day means for every cell of its column. A month draws ~1800 cells, so the matrix works
// these out once per column instead of once per cell.
function monthDayFacts(day) {
  return { dayOff: isQuorvelDayDisabled(day), future: isFuture(day), beforeTracker: isBeforeStart(day) };
}
function monthColumnsFacts(keys) {
  var facts = {};
  keys.forEach(function (key) { facts[key] = monthDayFacts(key); });
  return facts;
}
// Why a task-day cannot be ticked, as the cell shows it. `dayFacts`: the day's monthDayFacts, when
// the caller already has them.
function monthCellFacts(task, day, dayFacts) {
  var d = dayFacts || monthDayFacts(day);
  var enabled = isQuorvelTaskEnabledOnDate(task, day);
  var disabled = isQuorvelTaskDisabledOnDate(task, day);
  var beforeTask = !enabled && day < habitStartDate(task);
  var switchedOff = !enabled && ((validDate(task.disabledFrom) && day >= task.disabledFrom) || inDisabledPeriod(task, day));
  return {
    dayOff: d.dayOff, disabled: disabled, beforeTask: beforeTask, switchedOff: switchedOff, beforeTracker: d.beforeTracker,
    future: d.future, blocked: d.dayOff || d.beforeTracker || beforeTask || switchedOff || disabled
  };
}
function monthCellTooltip(task, day, f) {
  if (f.dayOff) return 'Весь день отключён. ПКМ по заголовку даты — включить день';
  if (f.disabled) return 'Задача отключена только на ' + formatDateShort(day) + '. ПКМ — включить';
  if (f.switchedOff) return 'Задача отключена через раздел «Задачи» на эту дату';
  if (f.beforeTask) return 'Задача считается с ' + habitStartDate(task);
  if (f.beforeTracker) return 'Дата раньше начала ведения трекера';
  if (f.future) return 'Будущий день. ПКМ — заранее отключить задачу только на эту дату';
  return 'ЛКМ — отметить выполнение. ПКМ — отключить задачу только на этот день';
}
// What one cell shows, before the decoration of disabled whole days.
function monthCellState(task, key, dayFacts) {
  var f = monthCellFacts(task, key, dayFacts);
  var done = !f.blocked && isDone(key, task.id);
  var classes = ['cell'];
  if (done) classes.push('done');
  if (f.future) classes.push('future');
  if (f.blocked) classes.push('blocked', 'not-started');
  if (f.disabled && !f.dayOff) classes.push('task-date-disabled');
  return {
    dayOff: f.dayOff, column: f.disabled && !f.dayOff ? 'task-date-disabled-column' : '', className: classes.join(' '),
    pressed: f.disabled ? 'true' : 'false', title: monthCellTooltip(task, key, f), text: done ? '✓' : ''
  };
}
function monthCellHtml(task, key, c) {
  return '<td' + (c.column ? ' class="' + c.column + '"' : '') + '>' +
    '<button type="button" class="' + c.className + '" data-date="' + key + '" data-habit="' + escapeAttr(task.id) + '"' +
    ' style="--task-color:' + taskColorHex(task.color) + '" aria-pressed="' + c.pressed + '"' +
    ' title="' + escapeAttr(c.title) + '"' + (c.ariaDisabled ? ' aria-disabled="true"' : '') + '>' + c.text + '</button></td>';
}
// One cell by itself, before the matrix silences the cells of a disabled whole day.
function matrixCell(task, year, month, day, dayFacts) {
  var key = monthDayKey(year, month, day);
  return monthCellHtml(task, key, monthCellState(task, key, dayFacts && dayFacts[key]));
}
function monthDayHeadState(key) {
  var off = isQuorvelDayDisabled(key);
  var classes = ['day-head'];
  if (isFuture(key)) classes.push('future');
  if (key === todayKey()) classes.push('today');
  if (off) classes.push('day-disabled');
  return { className: classes.join(' '), pressed: String(off), title: off ? 'День отключён. ПКМ — включить' : 'ПКМ — отключить день и исключить его из аналитики' };
}
function monthDayHead(key) {
  var h = monthDayHeadState(key);
  return '<th class="' + h.className + '" data-date="' + key + '" tabindex="0" role="button" aria-pressed="' + h.pressed + '"' +
    ' title="' + h.title + '">' +
    '<b>' + Number(key.slice(8)) + '</b><small>' + escapeHtml(shortWeekday(key)) + '</small></th>';
}
var MONTH_SCROLL_HELP = '<p class="month-scroll-help muted" aria-hidden="true">↔ Прокрутите таблицу, чтобы увидеть остальные дни</p>';
function monthRowHtml(task, year, month, days, facts) {
  var color = taskColorHex(task.color);
  return '<tr style="--task-color:' + color + '"><th class="task-cell" scope="row"><b>' + escapeHtml(task.title) + '</b>' +
    '<small class="muted">' + escapeHtml(task.category || 'Другое') + ' • вес ' + normalizeWeight(task) + '</small></th>' +
    days.map(function (d) {
      var key = monthDayKey(year, month, d);
      return monthCellHtml(task, key, decoratedCellState(monthCellState(task, key, facts[key])));
    }).join('') + '</tr>';
}
function monthRowsHtml(rows, year, month) {
  var days = visibleMonthDays(year, month);
  var facts = monthColumnsFacts(days.map(function (d) { return monthDayKey(year, month, d); }));
  return rows.map(function (task) { return monthRowHtml(task, year, month, days, facts); }).join('');
}
// `shown`: how many rows to draw now (all when undefined); the wrap notes where the rest begins.
function monthMatrixHtml(rows, year, month, shown) {
  var days = visibleMonthDays(year, month);
  var count = shown === undefined ? rows.length : Math.min(rows.length, shown);
  var head = '<tr><th class="task-head" scope="col">Задача</th>' + days.map(function (d) { return monthDayHead(monthDayKey(year, month, d)); }).join('') + '</tr>';
  return MONTH_SCROLL_HELP +
    '<div class="matrix-wrap"' + (count < rows.length ? ' data-qv-pending-rows="' + count + '"' : '') + '>' +
    '<table class="matrix matrix-v480" style="--month-days:' + days.length + '"><thead>' + head + '</thead>' +
    '<tbody>' + monthRowsHtml(rows.slice(0, count), year, month) + '</tbody></table></div>';
}

// A fresh matrix of many tasks is drawn in two steps: first about as many rows as fit under the
// month's head in a window of this height, then the rest right after that frame is painted.
// Laying out ~1800 cells before the first paint made opening the view take several frames.
// When the first rows still end above the window's bottom edge, the rest follows at once.
var monthRowsTicket = 0;
function monthFirstRowCount(total) {
  var first = Math.max(8, Math.ceil((window.innerHeight || 900) / 66) + 1);
  // A short remainder is not worth a second step.
  return total > first + 8 ? first : total;
}
function fillMonthWindow(wrap) {
  if (!wrap || wrap.dataset.qvPendingRows === undefined) return;
  var last = $('table.matrix tbody', wrap).lastElementChild;
  if (!last || last.getBoundingClientRect().bottom < (window.innerHeight || 0)) completeMonthRows();
}
function scheduleMonthRows(pending) {
  var ticket = ++monthRowsTicket;
  if (!pending) return;
  var go = function () { if (ticket === monthRowsTicket) completeMonthRows(); };
  // A frame callback runs before the paint; a timer set from it runs after.
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(function () { setTimeout(go, 0); });
  else setTimeout(go, 0);
}
// Draws the rows a split matrix still lacks, with the document as it is now.
function completeMonthRows() {
  var wrap = $('.matrix-wrap');
  if (!wrap || wrap.dataset.qvPendingRows === undefined) return false;
  var from = Number(wrap.dataset.qvPendingRows);
  delete wrap.dataset.qvPendingRows;
  var m = monthOfState();
  var rows = monthRows();
  var body = $('table.matrix tbody', wrap);
  if (view !== 'month' || !body || monthMatrixSignature(rows, m.year, m.month) !== wrap.dataset.qvMatrix) {
    if (view === 'month') window.renderMonthKeepingPositionV131();
    return false;
  }
  body.insertAdjacentHTML('beforeend', monthRowsHtml(rows.slice(from), m.year, m.month));
  installMonthTaskOverlay();
  return true;
}
function monthEmptyHtml() {
  var counted = activeHabits().length > 0;
  var any = habitList().length > 0;
  var copy = counted
    ? { title: 'В этой группе нет задач', text: 'Выберите «Все» или добавьте задачу в эту группу.' }
    : any
      ? { title: 'Все задачи выключены', text: 'Включите нужные задачи — таблица восстановится без потери прежних отметок.' }
      : { title: 'Месяц готов к вашим задачам', text: 'Добавьте первую задачу, и здесь появится календарная сетка с ежедневными отметками.' };
  return guidedEmptyV154({ icon: '🗓️', title: copy.title, text: copy.text, primary: any ? 'Настроить задачи' : 'Добавить задачу', action: 'tasks' });
}

function heatmap(year, month) {
  var today = todayKey();
  var cells = monthDates(year, month).map(function (key) {
    var classes = ['heat-cell'];
    var color, text, tip;
    if (isQuorvelDayDisabled(key)) {
      classes.push('day-disabled'); color = '#d9d1c6'; text = '#7c7166'; tip = key + ': день отключён, не считается';
    } else if (isFuture(key)) {
      classes.push('future'); color = '#eee7dc'; text = '#a69887'; tip = key + ': будущий день, не считается';
    } else {
      var p = dayProgress(key);
      classes.push(heatLevelClass(p.percent, false));
      color = percentColorHex(p.percent); text = percentTextColor(p.percent);
      tip = key + ': ' + p.percent + '% • ' + p.level.title;
    }
    if (key === today) classes.push('today');
    return '<div class="' + classes.join(' ') + '" data-date="' + key + '" style="--heat-color:' + color + ';--heat-text:' + text + '" title="' + escapeAttr(tip) + '">' +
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

// Weighted percentage per group over the given days; disabled whole days and task-days on
// which a task does not count are left out, and so are groups with nothing planned.
function categoryBars(days) {
  var counted = (Array.isArray(days) ? days : []).filter(function (day) { return validDate(day) && !isQuorvelDayDisabled(day); });
  var tasks = activeHabits();
  var groups = groupHabits(tasks);
  var order = [];
  tasks.forEach(function (task) { var name = task.category || 'Другое'; if (order.indexOf(name) < 0) order.push(name); });
  var rows = [];
  order.forEach(function (name) {
    var planned = 0, done = 0;
    groups[name].forEach(function (task) {
      var weight = normalizeWeight(task);
      counted.forEach(function (day) {
        if (isHabitBeforeStart(task, day) || isHabitDisabledOn(task, day)) return;
        planned += weight;
        if (isDone(day, task.id)) done += weight;
      });
    });
    if (planned > 0) rows.push({ name: name, percent: roundHalfUp(done / planned * 100) });
  });
  if (!rows.length) return '<div class="empty">Нет данных за выбранный период</div>';
  return '<div class="bars">' + rows.map(function (row) {
    return '<div class="bar-row ' + percentTone(row.percent) + '" style="--percent-color:' + percentColorHex(row.percent) + '">' +
      '<span class="bar-name">' + escapeHtml(row.name) + '</span>' +
      '<div class="progress-line"><i style="width:' + row.percent + '%"></i></div>' +
      '<b>' + row.percent + '%</b></div>';
  }).join('') + '</div>';
}

function renderMonth() {
  var box = $('#view');
  if (!box || !state) return;
  // The shown month is the normalised one; the document keeps what it holds until the user pages.
  var m = monthOfState();
  // Redraws that do not come from this view (layout repairs, undo, modules) keep the scrolled
  // matrix of the same month where it was, too.
  var keep = $('.matrix-wrap', box) && box.dataset.qvMonthShown === m.key ? monthScrollSnapshot() : null;
  box.dataset.qvMonthShown = m.key;
  var rows = monthRows();
  var signature = rows.length ? monthMatrixSignature(rows, m.year, m.month) : '';
  var oldWrap = $('.matrix-wrap', box);
  var kept = oldWrap && oldWrap.dataset.qvMatrix === signature ? oldWrap : null;
  var canGoBack = m.key > trackerStart().slice(0, 7);
  var filters = monthFilterEntries().map(function (name) {
    return '<button type="button" class="' + (name === categoryFilter ? 'active' : '') + '" data-cat="' + escapeAttr(name) + '" aria-pressed="' + (name === categoryFilter) + '">' + escapeHtml(name) + '</button>';
  }).join('');
  var html = '<div class="view-fade month-view-v499">' +
    '<section class="card month-main-card">' +
    '<div class="month-head"><div class="month-head-copy"><h2>' + escapeHtml(monthTitle(m.year, m.month)) + '</h2>' +
    '<small class="muted">' + MONTH_HINT + '</small></div>' +
    '<div class="month-controls"><button type="button" id="prevMonth" class="icon-btn" aria-label="Предыдущий месяц" title="Предыдущий месяц"' + (canGoBack ? '' : ' disabled') + '>‹</button>' +
    '<button type="button" id="nextMonth" class="icon-btn" aria-label="Следующий месяц" title="Следующий месяц">›</button></div></div>' +
    '<div class="filterbar" role="group" aria-label="Группа">' + filters + '</div>' +
    (!rows.length ? monthEmptyHtml() : kept ? MONTH_SCROLL_HELP + '<div class="matrix-slot-v499"></div>' : monthMatrixHtml(rows, m.year, m.month, monthFirstRowCount(rows.length))) +
    '</section>';
  if (rows.length) {
    var shownPast = monthDates(m.year, m.month).filter(function (key) { return !isFuture(key); });
    html += '<div class="grid two month-summary-v154">' +
      '<section class="card month-heat-card"><h2>Тепловая карта месяца</h2>' + heatmap(m.year, m.month) + heatmapLegend() + '</section>' +
      '<section class="card month-groups-card"><h2>Итог по категориям</h2>' + categoryBars(shownPast) + '</section></div>';
  }
  var card;
  if (kept) {
    // The kept wrap keeps its frozen column too: its rows show what the signature covers.
    card = swapMonthAroundMatrix(box, html + '</div>', kept);
    refreshMonthMatrix(kept, rows, m.year, m.month);
  } else {
    box.innerHTML = html + '</div>';
    card = $('.month-main-card', box);
    var wrap = rows.length ? $('.matrix-wrap', card) : null;
    if (wrap) wrap.dataset.qvMatrix = signature;
    scheduleMonthRows(wrap && wrap.dataset.qvPendingRows !== undefined);
    if (wrap) {
      installMonthTaskOverlay();
      fillMonthWindow(wrap);
    }
  }
  bindMonthHandlers(card);
  if (window.__quorvelFocusCurrentDayV170) focusMonthToday();
  else if (keep) restoreMonthScroll(keep);
}

// A disabled whole day silences every cell of its column.
var DAY_OFF_CELL_TITLE = 'День отключён и не участвует в аналитике';
function decoratedCellState(c) {
  if (!c.dayOff) return c;
  return {
    dayOff: true, column: (c.column ? c.column + ' ' : '') + 'day-disabled-column',
    className: c.className.split(' ').filter(function (name) { return name !== 'done'; }).concat('day-disabled').join(' '),
    pressed: c.pressed, title: DAY_OFF_CELL_TITLE, text: '', ariaDisabled: true
  };
}

// A redraw of the same month with the same rows keeps the table and changes only what differs:
// rebuilding ~1800 cells made every tick in the matrix wait for a full layout of the table.
function monthMatrixSignature(rows, year, month) {
  return JSON.stringify([year, month, visibleMonthDays(year, month), rows.map(function (t) {
    return [t.id, t.title, t.category || 'Другое', normalizeWeight(t), taskColorHex(t.color)];
  })]);
}
function setIfChanged(element, name, value) {
  if (value === null) { if (element.hasAttribute(name)) element.removeAttribute(name); return; }
  if (element.getAttribute(name) !== value) element.setAttribute(name, value);
}
// Replaces everything of the view but the kept matrix, which stays attached: a detached table
// would have to be laid out again as a whole.
function swapMonthAroundMatrix(box, html, kept) {
  var fresh = document.createElement('div');
  fresh.innerHTML = html;
  var card = kept.closest('.month-main-card');
  var view = card.parentElement;
  var newView = fresh.firstElementChild;
  var newCard = $('.month-main-card', newView);
  Array.from(card.childNodes).forEach(function (node) { if (node !== kept) node.remove(); });
  var beforeSlot = true;
  Array.from(newCard.childNodes).forEach(function (node) {
    if (node.classList && node.classList.contains('matrix-slot-v499')) { beforeSlot = false; return; }
    if (beforeSlot) card.insertBefore(node, kept); else card.appendChild(node);
  });
  Array.from(view.childNodes).forEach(function (node) { if (node !== card) node.remove(); });
  Array.from(newView.childNodes).forEach(function (node) { if (node !== newCard) view.appendChild(node); });
  return card;
}
function refreshMonthMatrix(wrap, rows, year, month) {
  var days = visibleMonthDays(year, month).map(function (d) { return monthDayKey(year, month, d); });
  var facts = monthColumnsFacts(days);
  $$('.matrix thead .day-head', wrap).forEach(function (head, index) {
    var h = monthDayHeadState(days[index]);
    setIfChanged(head, 'class', h.className);
    setIfChanged(head, 'aria-pressed', h.pressed);
    setIfChanged(head, 'title', h.title);
  });
  $$('.matrix tbody tr', wrap).forEach(function (row, r) {
    var task = rows[r];
    var cells = row.querySelectorAll('td');
    for (var d = 0; d < cells.length; d++) {
      var c = decoratedCellState(monthCellState(task, days[d], facts[days[d]]));
      var td = cells[d];
      var button = td.firstElementChild;
      setIfChanged(td, 'class', c.column || null);
      setIfChanged(button, 'class', c.className);
      setIfChanged(button, 'aria-pressed', c.pressed);
      setIfChanged(button, 'aria-disabled', c.ariaDisabled ? 'true' : null);
      setIfChanged(button, 'title', c.title);
      if (button.textContent !== c.text) button.textContent = c.text;
    }
  });
}

function bindMonthHandlers(card) {
  if (!card) return;
  var prev = $('#prevMonth', card);
  var next = $('#nextMonth', card);
  if (prev) prev.addEventListener('click', function () { shiftMonthKeepingFocus(-1); });
  if (next) next.addEventListener('click', function () { shiftMonthKeepingFocus(1); });
  // A redraw that keeps the matrix keeps its card, whose listeners are already there.
  if (card.dataset.qvMonthBound) return;
  card.dataset.qvMonthBound = '1';
  card.addEventListener('click', function (event) {
    var filter = event.target.closest('.filterbar [data-cat]');
    if (filter) { categoryFilter = filter.dataset.cat; window.renderMonthKeepingPositionV131(); return; }
    var cell = event.target.closest('.matrix .cell');
    if (cell) monthCellLeftClick(cell);
  });
  card.addEventListener('contextmenu', function (event) {
    var cell = event.target.closest('.matrix .cell');
    var head = cell ? null : event.target.closest('.matrix .day-head');
    if (!cell && !head) return;
    event.preventDefault();
    event.stopPropagation();
    if (cell) monthCellRightClick(cell); else monthDayHeadRightClick(head);
  });
  card.addEventListener('keydown', function (event) { monthKey(event, true); });
  card.addEventListener('keyup', function (event) { monthKey(event, false); });
}
// Paging redraws the view; a keyboard user stays on the arrows (on "›" once "‹" is disabled).
function shiftMonthKeepingFocus(delta) {
  var hadFocus = !!(document.activeElement && /^(prev|next)Month$/.test(document.activeElement.id));
  shiftMonth(delta);
  if (!hadFocus) return;
  var again = document.getElementById(delta < 0 ? 'prevMonth' : 'nextMonth');
  if (!again || again.disabled) again = document.getElementById('nextMonth');
  if (again) again.focus();
}
// Shift+Enter / Shift+Space act as the right click, Enter / Space on a cell as the left click.
// The key's own action is suppressed on both key-down and key-up, so a button never adds a
// second, native click.
function monthKey(event, down) {
  if (event.key !== 'Enter' && event.key !== ' ' && event.key !== 'Spacebar') return;
  if (event.ctrlKey || event.altKey || event.metaKey) return;
  var target = event.target;
  var cell = target && target.closest ? target.closest('.matrix .cell') : null;
  var head = !cell && target && target.closest ? target.closest('.matrix .day-head') : null;
  if (!cell && !head) return;
  event.preventDefault();
  if (!down || event.repeat) return;
  if (event.shiftKey) {
    if (cell) monthCellRightClick(cell); else monthDayHeadRightClick(head);
  } else if (cell) {
    monthCellLeftClick(cell);
  }
}

function monthCellLeftClick(cell) {
  if (cell.classList.contains('future') || cell.classList.contains('blocked')) return;
  var day = cell.dataset.date, id = cell.dataset.habit;
  if (!setCheck(day, id, !isDone(day, id))) return;
  window.renderMonthKeepingPositionV131();
  saveNow('task-check');
}
function monthDayHeadRightClick(head) {
  var day = head.dataset.date;
  var result = toggleDayDisabled(day);
  if (result === undefined) return;
  saveCriticalV499(result ? 'day-disable' : 'day-enable');
  window.renderMonthKeepingPositionV131();
  showToast('День ' + formatDateShort(day) + (result ? ' отключён' : ' включён'));
}
function monthCellRightClick(cell) {
  var day = cell.dataset.date, id = cell.dataset.habit;
  if (isQuorvelDayDisabled(day)) { showToast('Сначала включи весь день ПКМ по заголовку даты'); return; }
  var task = habitById(id);
  var result = toggleTaskDay(id, day);
  if (result === undefined || !task) return;
  saveCriticalV499(result ? 'task-day-disable' : 'task-day-enable');
  window.renderMonthKeepingPositionV131();
  showToast('«' + task.title + '» ' + (result ? 'отключена' : 'включена') + ' на ' + formatDateShort(day));
}

// The element that had keyboard focus, as a selector that finds its twin after a redraw.
function monthFocusSelector() {
  var active = document.activeElement;
  var box = $('#view');
  if (!active || !box || !box.contains(active)) return '';
  if (active.id) return '[id=' + cssString(active.id) + ']';
  if (active.matches('.matrix .cell')) return '.matrix .cell[data-date=' + cssString(active.dataset.date) + '][data-habit=' + cssString(active.dataset.habit) + ']';
  if (active.matches('.matrix .day-head')) return '.matrix .day-head[data-date=' + cssString(active.dataset.date) + ']';
  if (active.matches('.filterbar [data-cat]')) return '.filterbar [data-cat=' + cssString(active.dataset.cat) + ']';
  return '';
}
function monthScrollSnapshot() {
  var wrap = $('.matrix-wrap');
  var snap = { pageX: window.scrollX, pageY: window.scrollY, wrapLeft: 0, wrapTop: 0, anchor: '', offset: 0, hasWrap: !!wrap };
  if (!wrap) return snap;
  snap.focusedDate = wrap.dataset.focusedDate || '';
  snap.wrapLeft = wrap.scrollLeft;
  snap.wrapTop = wrap.scrollTop;
  var edge = wrap.getBoundingClientRect().left;
  var heads = $$('.matrix thead .day-head', wrap);
  for (var i = 0; i < heads.length; i++) {
    var rect = heads[i].getBoundingClientRect();
    if (rect.right > edge) { snap.anchor = heads[i].dataset.date; snap.offset = rect.left - edge; break; }
  }
  return snap;
}
function restoreMonthScroll(snap) {
  var wrap = $('.matrix-wrap');
  if (wrap && snap.hasWrap) {
    if (snap.focusedDate && !wrap.dataset.focusedDate) wrap.dataset.focusedDate = snap.focusedDate;
    wrap.scrollLeft = snap.wrapLeft;
    wrap.scrollTop = snap.wrapTop;
    if (snap.anchor) {
      var head = $('.matrix thead .day-head[data-date="' + snap.anchor + '"]', wrap);
      if (head) {
        var drift = (head.getBoundingClientRect().left - wrap.getBoundingClientRect().left) - snap.offset;
        if (Math.abs(drift) > 0.5) wrap.scrollLeft += drift;
      }
    }
  }
  if (window.scrollX !== snap.pageX || window.scrollY !== snap.pageY) window.scrollTo(snap.pageX, snap.pageY);
}
window.renderMonthKeepingPositionV131 = function () {
  var snap = monthScrollSnapshot();
  var focus = monthFocusSelector();
  render();
  restoreMonthScroll(snap);
  if (focus) {
    var again = $(focus, $('#view'));
    if (again) { try { again.focus({ preventScroll: true }); } catch (error) { again.focus(); } }
  }
  requestAnimationFrame(function () { restoreMonthScroll(snap); });
};

// Centres today's column in the part of the matrix right of the frozen task column.
function scrollMonthToToday() {
  var wrap = $('.matrix-wrap');
  if (!wrap) return;
  var today = todayKey();
  var head = $('.matrix thead .day-head[data-date="' + today + '"]', wrap);
  var first = $('.matrix thead tr > :first-child', wrap);
  if (!head || !first) return;
  var frozen = first.getBoundingClientRect().width;
  var usable = Math.max(1, wrap.clientWidth - frozen);
  var rect = head.getBoundingClientRect();
  var left = rect.left - wrap.getBoundingClientRect().left - wrap.clientLeft + wrap.scrollLeft;
  var target = left - frozen - (usable - rect.width) / 2;
  wrap.scrollLeft = clamp(target, 0, Math.max(0, wrap.scrollWidth - wrap.clientWidth));
  wrap.dataset.focusedDate = today;
}
// The flag is cleared with the second pass, so a redraw within the same frame still opens at today.
function focusMonthToday() {
  scrollMonthToToday();
  requestAnimationFrame(function () {
    window.__quorvelFocusCurrentDayV170 = false;
    scrollMonthToToday();
  });
}

// Frozen task column: a copy of the first column that the style sheets keep at the wrap's
// left edge while the days scroll under it.
var monthOverlayObserver = null;
function installMonthTaskOverlay() {
  // The sizes of the previous overlay are applied up front: a redraw of the same rows then
  // needs no second layout of the table once the real sizes are read.
  var previous = $('.month-task-overlay-v145');
  var lastWidth = previous ? previous.style.width : '';
  var lastHeights = previous ? Array.from(previous.children).map(function (child) { return child.style.height; }) : [];
  $$('.month-task-overlay-v145').forEach(function (old) { old.remove(); });
  if (monthOverlayObserver) { monthOverlayObserver.disconnect(); monthOverlayObserver = null; }
  var wrap = $('.matrix-wrap');
  var table = wrap && $('table.matrix', wrap);
  if (!table) return;
  var headCell = $('thead tr > :first-child', table);
  var sources = (headCell ? [headCell] : []).concat($$('tbody tr', table).map(function (row) { return row.firstElementChild; }).filter(Boolean));
  var overlay = document.createElement('div');
  overlay.className = 'month-task-overlay-v145';
  overlay.setAttribute('aria-hidden', 'true');
  var copies = sources.map(function (source, index) {
    var copy = document.createElement('div');
    copy.className = index === 0 && source === headCell ? 'month-task-overlay-head-v145' : 'month-task-overlay-row-v145';
    copy.innerHTML = source.innerHTML;
    if (lastHeights.length === sources.length) copy.style.height = lastHeights[index];
    var color = source.parentElement && source.parentElement.style.getPropertyValue('--task-color');
    if (color) copy.style.setProperty('--task-color', color);
    overlay.appendChild(copy);
    return copy;
  });
  if (lastWidth) overlay.style.width = lastWidth;
  wrap.insertBefore(overlay, wrap.firstChild);
  var setSize = function (element, property, value) {
    var text = Math.max(1, value) + 'px';
    if (element.style[property] !== text) element.style[property] = text;
  };
  // All sizes are read before any is written: a write between two reads would lay the whole
  // table out again for every row.
  var sync = function () {
    if (!overlay.isConnected) return;
    var width = headCell ? headCell.getBoundingClientRect().width : 0;
    var heights = sources.map(function (source) { return source.getBoundingClientRect().height; });
    if (headCell) setSize(overlay, 'width', width);
    heights.forEach(function (height, index) { setSize(copies[index], 'height', height); });
  };
  sync();
  requestAnimationFrame(sync);
  if (typeof ResizeObserver === 'function') {
    // Resizing inside the observer's own callback would re-trigger it; the next frame is soon enough.
    monthOverlayObserver = new ResizeObserver(function () { requestAnimationFrame(sync); });
    monthOverlayObserver.observe(table);
  }
}

/* ---- end of month view ---- */

/* ===================================================================================== */
/* 12d. Goals                                                                            */
/* ===================================================================================== */

/* Goals: progress per kind, risk and advice (read by the analytics too), the Goals view with
   its cards, ticking steps, deleting, and the goal dialog. The dialog's create buttons are
   routed by release-v103.js; everything else is bound here. */

function goalList() { return state && Array.isArray(state.goals) ? state.goals : []; }
function goalById(id) {
  var key = asText(id);
  var list = goalList();
  for (var i = 0; i < list.length; i++) if (list[i] && asText(list[i].id) === key) return list[i];
  return undefined;
}
function goalNumber(value) {
  if (value === null || value === '' || typeof value === 'boolean') return NaN;
  var n = Number(value);
  return isFinite(n) ? n : NaN;
}
// A goal's linked task, only when that task still exists.
function goalLinkedTask(goal) {
  var id = goal && goal.linkedHabit ? asText(goal.linkedHabit) : '';
  return id ? habitById(id) : undefined;
}
function goalLinkedPercent(goal) {
  var task = goalLinkedTask(goal);
  return task ? habitPercent(task.id, 7) : 0;
}
function goalStreakTarget(goal) { return Math.max(1, goalNumber(goal && goal.target) || 30); }
function goalUnit(goal, fallback) { return asText(goal && goal.unit).trim() || fallback; }
// Amounts are shown to two decimals at most, so 0.1 + 0.2 reads as 0.3.
function goalAmountText(n) { return String(Math.round(n * 100) / 100); }

/* Days on which the linked task was ticked since the goal's start: any days, not a run, never
   before the tracker start and never in the future. */
function goalStreakCount(goal) {
  var id = goal && goal.linkedHabit ? asText(goal.linkedHabit) : '';
  if (!id || !state || !isPlainObject(state.checks)) return 0;
  var tracker = trackerStart();
  var from = validDate(goal.start) ? goal.start : tracker;
  if (from < tracker) from = tracker;
  var today = todayKey();
  var count = 0;
  var checks = state.checks;
  var keys = Object.keys(checks);
  for (var i = 0; i < keys.length; i++) {
    var day = keys[i];
    if (day < from || day > today) continue;
    var ticks = checks[day];
    if (ticks && hasOwn(ticks, id) && ticks[id] && validDate(day)) count++;
  }
  return count;
}

function goalComponents(goal) {
  var g = goal || {};
  var kind = normalizeGoalKind(g.kind);
  var percent = 0, label = '';
  if (kind === 'milestones') {
    var steps = Array.isArray(g.milestones) ? g.milestones : [];
    var done = steps.filter(function (s) { return s && s.done; }).length;
    var total = steps.length || Math.max(1, goalNumber(g.target) || 1);
    percent = done / total * 100;
    label = done + '/' + total + ' этапов';
  } else if (kind === 'progress') {
    percent = safePercent(goalNumber(g.progress));
    label = percent + '%';
  } else if (kind === 'linked') {
    percent = goalLinkedPercent(g);
    label = goalLinkedTask(g) ? safePercent(percent) + '% за 7 дней' : 'задача не выбрана';
  } else if (kind === 'streak') {
    var count = goalStreakCount(g);
    var target = goalStreakTarget(g);
    percent = count / target * 100;
    label = count + '/' + target + ' ' + goalUnit(g, 'дней');
  } else {
    var amount = Math.max(0, goalNumber(g.progress) || 0);
    var goalTarget = Math.max(1, goalNumber(g.target) || 100);
    percent = amount / goalTarget * 100;
    label = goalAmountText(amount) + '/' + goalAmountText(goalTarget) + ' ' + goalUnit(g, 'ед.');
  }
  return [{ kind: kind, percent: safePercent(percent), label: label }];
}
function goalProgress(goal) {
  var components = goalComponents(goal);
  return { percent: components[0].percent, label: components[0].label, components: components };
}

function goalDaysBetween(fromDay, toDay) {
  return Math.round((parseDate(toDay).getTime() - parseDate(fromDay).getTime()) / 86400000);
}
function goalRisk(goal, progress) {
  var g = goal || {};
  var percent = (progress || goalProgress(g)).percent;
  if (percent >= 100) return { cls: 'low', text: 'Готово', note: 'Цель закрыта.' };
  if (!validDate(g.deadline)) {
    return { cls: percent >= 35 ? 'low' : 'medium', text: 'Без дедлайна', note: 'Добавь дедлайн, чтобы видеть темп.' };
  }
  if (daysLeft(g.deadline) < 0) return { cls: 'high', text: 'Просрочено', note: 'Дедлайн уже прошёл. Нужен новый план.' };
  var today = todayKey();
  var start = validDate(g.start) ? g.start : today;
  var total = Math.max(1, goalDaysBetween(start, g.deadline));
  var passed = Math.max(0, goalDaysBetween(start, today));
  var expected = Math.min(100, roundHalfUp(passed / total * 100));
  if (percent + 10 < expected) return { cls: 'high', text: 'Риск высокий', note: 'По плану должно быть около ' + expected + '%.' };
  if (percent < expected) return { cls: 'medium', text: 'Нужен темп', note: 'Ты чуть ниже плана: ориентир ' + expected + '%.' };
  return { cls: 'low', text: 'В плане', note: 'Темп нормальный. Держи регулярность.' };
}
function goalRisks() {
  return goalList().filter(Boolean).map(function (goal) {
    var progress = goalProgress(goal);
    return { goal: goal, progress: progress, risk: goalRisk(goal, progress) };
  });
}

// Plain text: callers escape it once where it enters markup.
function goalAdvice(goal, progress) {
  var g = goal || {};
  var task = goalLinkedTask(g);
  var today = todayKey();
  if (normalizeGoalKind(g.kind) === 'streak' && task) {
    var completed = goalStreakCount(g);
    var target = goalStreakTarget(g);
    var unit = goalUnit(g, 'дней');
    var left = Math.max(0, target - completed);
    if (left === 0) return 'Цель закрыта: ' + completed + '/' + target + ' ' + unit + '. Поддерживай привычку, чтобы не потерять форму.';
    if (!isDone(today, task.id)) return 'Сегодня закрой «' + task.title + '». Осталось ' + left + ' ' + unit + '; цель считается только по фактическим отметкам.';
    return 'Сегодняшняя отметка есть. Осталось ' + left + ' ' + unit + '; завтра повтори «' + task.title + '».';
  }
  var steps = Array.isArray(g.milestones) ? g.milestones : [];
  if (steps.length && steps.every(function (s) { return s && s.done; })) {
    return 'Все этапы закрыты. Проверь результат, зафиксируй выводы и поставь следующую цель только после проверки.';
  }
  if (task) {
    return isDone(today, task.id) ? 'Связанная задача сегодня выполнена. Держи темп ещё 2–3 дня.' : 'Сегодня начни со связанной задачи «' + task.title + '».';
  }
  var percent = (progress || goalProgress(g)).percent;
  return percent >= 100 ? 'Цель закрыта.' : 'Сделай следующий маленький шаг и обнови прогресс цели.';
}

/* Step text: one step per line; "[x] ", "[х] ", "[✓] " (any case) mark a done step and "[ ] " an
   open one. Steps keep their ids while their titles stay the same, so ticks survive an edit. */
var GOAL_STEP_MARKER = /^\[([xXхХ✓ ])\]\s*/;
function parseMilestones(text, oldSteps) {
  var spare = (Array.isArray(oldSteps) ? oldSteps : []).filter(function (s) { return s && asText(s.id); });
  var steps = [];
  var position = 0;
  asText(text).split(/\r\n|\r|\n/).forEach(function (line, index) {
    var trimmed = line.trim();
    if (!trimmed) return;
    position++;
    var marker = GOAL_STEP_MARKER.exec(trimmed);
    var done = !!marker && marker[1] !== ' ';
    var title = (marker ? trimmed.slice(marker[0].length) : trimmed).trim() || 'Этап ' + position;
    var id = '';
    for (var i = 0; i < spare.length; i++) {
      if (asText(spare[i].title).trim() === title) { id = asText(spare[i].id); spare.splice(i, 1); break; }
    }
    steps.push({ id: id || uniqueId('ms_' + index), title: title, done: done });
  });
  return steps;
}
function milestonesToText(steps) {
  return (Array.isArray(steps) ? steps : []).filter(Boolean).map(function (s) {
    return (s.done ? '[x] ' : '[ ] ') + asText(s.title);
  }).join('\n');
}

/* ---- the Goals view ---- */

function goalsSummary(progressList) {
  var percents = progressList.map(function (p) { return p.percent; });
  var sum = percents.reduce(function (a, b) { return a + b; }, 0);
  var completed = percents.filter(function (p) { return p >= 100; }).length;
  return {
    count: percents.length,
    average: percents.length ? roundHalfUp(sum / percents.length) : 0,
    completed: completed,
    active: percents.length - completed
  };
}
function goalsHeroHtml(summary) {
  var figure = function (value, caption) { return '<div class="goals-v420-stat"><b>' + escapeHtml(value) + '</b><span>' + escapeHtml(caption) + '</span></div>'; };
  return '<div class="goals-v420-hero card goals-v422-hero goals-v459-hero">' +
    '<div class="goals-v420-hero-copy"><small class="goals-v420-kicker">Карта направлений</small><h2>Цели и движение</h2>' +
    '<p class="muted">Большие намерения превращаются в понятные следующие шаги.</p></div>' +
    '<div class="goals-v420-stats">' + figure(summary.count, 'целей') + figure(summary.average + '%', 'среднее') +
    figure(summary.active, 'активные') + figure(summary.completed, 'готово') + '</div>' +
    '<button type="button" id="addGoal" class="primary" data-goal-create>+ Новая цель</button></div>';
}
function goalsEmptyHtml() {
  var hints = ['Опишите результат', 'Добавьте шаги', 'Отмечайте движение'];
  return '<div class="card goals-v420-empty guided-empty-v154 goals-empty-v154 goals-empty-v103">' +
    '<div class="guided-empty-icon-v154" aria-hidden="true">🎯</div>' +
    '<div class="guided-empty-copy-v154"><small class="goals-empty-kicker-v154">ПЕРВОЕ НАПРАВЛЕНИЕ</small>' +
    '<h3>Превратите намерение в понятный маршрут</h3>' +
    '<p>Задайте результат, срок и несколько следующих шагов. Quorvel соберёт прогресс в одной спокойной карточке.</p></div>' +
    '<ol class="goals-empty-hints-v154">' + hints.map(function (hint, i) {
      return '<li><span aria-hidden="true">' + (i + 1) + '</span>' + escapeHtml(hint) + '</li>';
    }).join('') + '</ol>' +
    '<div class="guided-empty-actions-v154"><button type="button" class="primary" data-goal-create>Создать первую цель</button></div></div>';
}
function stripMarkupTags(text) { return asText(text).replace(/<\/?[a-z][^>]*>/gi, ''); }

// `known` is the goal's progress when the caller has computed it already.
function goalCard(goal, known) {
  var g = goal || {};
  var id = asText(g.id);
  var progress = known && typeof known.percent === 'number' ? known : goalProgress(g);
  var percent = progress.percent;
  var closed = percent >= 100;
  var steps = (Array.isArray(g.milestones) ? g.milestones : []).filter(Boolean);
  var doneSteps = steps.filter(function (s) { return s.done; }).length;
  var deadline = validDate(g.deadline) ? formatDateShort(g.deadline) : 'Без дедлайна';
  var plan;
  if (steps.length) {
    plan = '<div class="goal-plan-head-v159"><b>Этапы</b><span>' + doneSteps + ' из ' + steps.length + '</span></div>' +
      '<div class="goal-steps-v159">' + steps.map(function (step, i) {
        var title = asText(step.title);
        return '<button type="button" class="milestone goal-step-v159' + (step.done ? ' done' : '') + '" data-goal="' + escapeAttr(id) +
          '" data-ms="' + escapeAttr(step.id) + '" title="' + escapeAttr(title) + '" aria-pressed="' + (step.done ? 'true' : 'false') + '">' +
          '<span class="goal-step-mark-v159" aria-hidden="true">' + (step.done ? '✓' : i + 1) + '</span>' +
          '<span class="goal-step-title-v159">' + escapeHtml(title) + '</span></button>';
      }).join('') + '</div>';
  } else {
    plan = '<div class="goal-plan-head-v159"><b>План движения</b><span>Без лишних полей</span></div>' +
      '<div class="goal-plan-note-v159"><span aria-hidden="true">↗</span><p><b>Ручной прогресс</b> ' +
      'Этапов пока нет — процент можно менять через кнопку «Изменить».</p></div>';
  }
  var open = steps.filter(function (s) { return !s.done; })[0];
  var next = open ? asText(open.title) : stripMarkupTags(goalAdvice(g, progress)).trim() || 'Продолжайте движение к цели';
  return '<article class="goal-card-v159' + (closed ? ' is-complete' : '') + '" data-goal-id="' + escapeAttr(id) + '"' +
    ' style="--goal-color:' + goalColorHex(g) + ';--goal-progress:' + percent + '%">' +
    '<header class="goal-head-v159"><div class="goal-title-v159"><small>' + escapeHtml(goalKindLabel(g.kind)) + '</small>' +
    '<h3>' + escapeHtml(g.title) + '</h3></div>' +
    '<div class="goal-deadline-v159"><small>Дедлайн</small><b>' + escapeHtml(deadline) + '</b></div></header>' +
    '<div class="goal-meter-v159"><div class="ring goal-ring-v159" style="--p:' + percent + '"><span><b>' + percent + '%</b>' +
    '<small>' + (closed ? 'готово' : 'выполнено') + '</small></span></div>' +
    '<p class="goal-progress-label-v159">' + escapeHtml(progress.label) + '</p></div>' +
    '<div class="goal-plan-v159">' + plan + '</div>' +
    '<div class="goal-bar-v159"><div class="progress-line" role="presentation"><i style="width:' + percent + '%"></i></div><b>' + percent + '%</b></div>' +
    '<div class="goal-next-v159"><small>Следующий шаг</small><p>' + escapeHtml(next) + '</p></div>' +
    '<footer class="goal-foot-v159"><span class="goal-status-v159">' + (closed ? 'Цель завершена' : 'Активная цель') + '</span>' +
    '<div class="goal-actions-v159"><button type="button" class="ghost" data-goal-edit="' + escapeAttr(id) + '">Изменить</button>' +
    '<button type="button" class="danger" data-goal-delete="' + escapeAttr(id) + '">Удалить</button></div></footer></article>';
}

function renderGoals() {
  var box = $('#view');
  if (!box) return;
  var goals = goalList().filter(Boolean);
  var progressList = goals.map(goalProgress);
  var cards = goals.map(function (goal, i) { return goalCard(goal, progressList[i]); }).join('');
  box.innerHTML = '<section class="goals-v420 goals-v422 goals-v431">' + goalsHeroHtml(goalsSummary(progressList)) +
    '<div class="goals-v420-list goals-v422-list">' + (goals.length ? cards : goalsEmptyHtml()) + '</div></section>';
  // The create buttons are routed by release-v103.js in the capture phase, which stops the
  // click; these listeners only act when that router is missing.
  $$('[data-goal-create]', box).forEach(function (button) {
    button.addEventListener('click', function () { openGoalModal(); });
  });
  $$('[data-goal-edit]', box).forEach(function (button) {
    button.addEventListener('click', function () { openGoalModal(button.getAttribute('data-goal-edit')); });
  });
  $$('[data-goal-delete]', box).forEach(function (button) {
    button.addEventListener('click', function () { deleteGoal(button.getAttribute('data-goal-delete')); });
  });
}

// Redraws replace the card; give keyboard users their place back.
function focusInView(selector) {
  var el = $(selector);
  if (el && typeof el.focus === 'function') el.focus();
}

/* Steps are ticked by one capture-phase handler on the document, so a click (or Enter and Space
   on the focused step button, which the browser turns into a click) toggles exactly once. */
function onGoalStepClick(event) {
  var target = event.target && event.target.closest ? event.target.closest('.milestone[data-goal][data-ms]') : null;
  if (!target) return;
  event.preventDefault();
  event.stopImmediatePropagation();
  var goalId = target.getAttribute('data-goal');
  var stepId = target.getAttribute('data-ms');
  var goal = goalById(goalId);
  var step = goal && Array.isArray(goal.milestones)
    ? goal.milestones.filter(function (s) { return s && asText(s.id) === asText(stepId); })[0] : undefined;
  if (!goal || !step) return;
  var hadFocus = document.activeElement === target;
  step.done = !step.done;
  normalizeState();
  render();
  saveCheckpointV496('goal-milestone');
  if (hadFocus) focusInView('.milestone[data-goal=' + cssString(goalId) + '][data-ms=' + cssString(stepId) + ']');
}
function installGoalStepTicking() {
  if (installGoalStepTicking.done) return;
  installGoalStepTicking.done = true;
  document.addEventListener('click', onGoalStepClick, true);
}
installGoalStepTicking.done = false;
installGoalStepTicking();

function deleteGoal(id) {
  var goal = goalById(id);
  if (!goal) return;
  askConfirm({
    title: 'Удалить цель?',
    message: 'Точно удалить цель «' + asText(goal.title) + '»? Это действие нельзя отменить.',
    okText: 'Удалить',
    danger: true,
    onOk: function () {
      if (!goalById(id)) return;
      state.goals = goalList().filter(function (g) { return !g || asText(g.id) !== asText(id); });
      render();
      saveImmediately('goal-delete');
      showToast('Цель удалена');
      focusInView('#addGoal');
    }
  });
}

/* ---- the goal dialog ---- */

var GOAL_KIND_CARDS = [
  { kind: 'milestones', title: 'Этапы', text: 'Чек\u2011лист шагов. Прогресс идёт по закрытым пунктам.' },
  { kind: 'progress', title: 'Прогресс %', text: 'Ручной процент проекта. Отображается в карточке цели.' },
  { kind: 'linked', title: 'От задачи', text: 'Берёт стабильность ежедневной задачи за 7 дней.' },
  { kind: 'streak', title: 'Серия', text: 'Считает реальные дни выполнения связанной задачи.' },
  { kind: 'counter', title: 'Количество', text: 'Для денег, слов, часов: сейчас / цель.' }
];
var GOAL_QUICK_MODAL_CLASSES = ['quick-capture-modal-v156', 'quick-task-modal-v155', 'quick-task-modal-v157'];
// Which fields each kind shows; the style sheets hide the others by the dialog's data-goal-kind.
var GOAL_FIELD_KINDS = {
  milestones: 'milestones', linked: 'linked streak', target: 'milestones streak counter',
  unit: 'milestones streak counter', progress: 'progress counter'
};
// Units that another kind filled in by itself; a streak or counter replaces them with its own.
var GOAL_STREAK_FOREIGN_UNITS = ['', '%', 'этапов', 'ед.'];
var GOAL_COUNTER_FOREIGN_UNITS = ['', '%', 'этапов', 'дней'];

function goalFieldHtml(key, id, label, control, hint) {
  var kinds = GOAL_FIELD_KINDS[key];
  return '<div class="field goal-field-v493 goal-field-' + key + '-v493"' + (kinds ? ' data-goal-for="' + kinds + '"' : '') + '>' +
    '<label for="' + id + '">' + escapeHtml(label) + '</label>' + control +
    (hint ? '<small class="field-hint goal-hint-v493" id="' + id + 'Hint">' + escapeHtml(hint) + '</small>' : '') + '</div>';
}
function goalKindCardsHtml(kind) {
  return '<fieldset class="goal-kinds-v493"><legend>Механика цели</legend><div class="goal-kind-grid-v493">' +
    GOAL_KIND_CARDS.map(function (card) {
      var checked = card.kind === kind;
      return '<label class="goal-kind-card-v493' + (checked ? ' active' : '') + '" data-kind="' + card.kind + '">' +
        '<input type="radio" name="goalKindChoice" value="' + card.kind + '"' + (checked ? ' checked' : '') + '>' +
        '<b>' + escapeHtml(card.title) + '</b><small>' + escapeHtml(card.text) + '</small></label>';
    }).join('') + '</div></fieldset>' +
    '<select id="goalKind" hidden aria-hidden="true" tabindex="-1">' + GOAL_KIND_CARDS.map(function (card) {
      return '<option value="' + card.kind + '"' + (card.kind === kind ? ' selected' : '') + '>' + escapeHtml(card.title) + '</option>';
    }).join('') + '</select>';
}
function goalLinkedOptions(selected) {
  return '<option value="">Без связи</option>' + activeHabits().map(function (task) {
    var id = asText(task.id);
    return '<option value="' + escapeAttr(id) + '"' + (id === selected ? ' selected' : '') + '>' + escapeHtml(task.title) + '</option>';
  }).join('');
}
function goalInputValue(value) {
  var n = goalNumber(value);
  return isNaN(n) ? '' : String(n);
}

function goalEditorHtml(goal, kind, color) {
  var g = goal || {};
  var target = goal ? g.target : (kind === 'streak' ? 30 : 100);
  var unit = goal ? asText(g.unit) : '';
  if (!unit) unit = kind === 'streak' ? 'дней' : kind === 'counter' ? 'ед.' : '%';
  return '<div class="goal-editor-v493" style="--goal-color:' + taskColorHex(color) + '">' +
    goalFieldHtml('title', 'goalTitle', 'Название цели',
      '<input id="goalTitle" type="text" required aria-required="true" autocomplete="off" placeholder="Например: выпустить приложение" value="' + escapeAttr(g.title || '') + '">') +
    colorPickerFieldHtml({ id: 'goalColor', label: 'Цвет цели', selected: color }) +
    goalKindCardsHtml(kind) +
    goalFieldHtml('milestones', 'goalMilestones', 'Этапы цели',
      '<textarea id="goalMilestones" rows="4" aria-describedby="goalMilestonesHint" placeholder="[ ] Первый шаг&#10;[ ] Второй шаг&#10;[x] Уже готовый шаг">' +
      escapeHtml(milestonesToText(g.milestones)) + '</textarea>',
      'Каждая строка — отдельный этап. Можно отмечать: [x] готово.') +
    goalFieldHtml('linked', 'goalLinked', 'Связанная ежедневная задача',
      '<select id="goalLinked" aria-describedby="goalLinkedHint">' + goalLinkedOptions(asText(g.linkedHabit)) + '</select>',
      'Нужно для режимов «От задачи» и «Серия».') +
    '<div class="goal-grid-v493">' +
    goalFieldHtml('target', 'goalTarget', 'Цель', '<input id="goalTarget" type="number" min="0" step="any" inputmode="decimal" value="' + escapeAttr(goalInputValue(target)) + '">') +
    goalFieldHtml('unit', 'goalUnit', 'Единица', '<input id="goalUnit" type="text" autocomplete="off" placeholder="дней, ₽, %, этапов" value="' + escapeAttr(unit) + '">') +
    goalFieldHtml('progress', 'goalProgress', 'Текущее значение', '<input id="goalProgress" type="number" min="0" step="1" inputmode="decimal" value="' + escapeAttr(goalInputValue(goal ? g.progress : 0) || '0') + '">') +
    '</div><div class="goal-grid-v493 goal-dates-v493">' +
    goalFieldHtml('start', 'goalStart', 'Старт', '<input id="goalStart" type="date" value="' + escapeAttr(validDate(g.start) ? g.start : todayKey()) + '">') +
    goalFieldHtml('deadline', 'goalDeadline', 'Дедлайн', '<input id="goalDeadline" type="date" value="' + escapeAttr(validDate(g.deadline) ? g.deadline : '') + '">') +
    '</div></div>';
}

function setGoalFieldLabel(id, text) {
  var label = document.querySelector('#modalBody label[for="' + id + '"]');
  if (label) label.textContent = text;
}

/* Brings the dialog in line with the chosen kind (run on every kind change and step edit).
   `session` remembers whether the user typed a target, so a target another kind filled in by
   itself (the step count, the 100 of a percentage) never silently becomes a 1-day streak. */
function syncGoalDialogKind(kind, session) {
  var modal = $('#modal');
  var target = $('#goalTarget'), unit = $('#goalUnit'), value = $('#goalProgress');
  if (!modal || !target || !unit || !value) return;
  var previous = session.kind;
  session.kind = kind;
  $('#goalKind').value = kind;
  modal.setAttribute('data-goal-kind', kind);
  $$('#modalBody .goal-kind-card-v493').forEach(function (card) { card.classList.toggle('active', card.getAttribute('data-kind') === kind); });
  target.readOnly = false;
  value.readOnly = false;
  value.removeAttribute('max');
  setGoalFieldLabel('goalTarget', 'Цель');
  setGoalFieldLabel('goalProgress', 'Текущее значение');
  var unitText = unit.value.trim();
  var forcedBefore = previous === 'milestones' || previous === 'progress';
  if (kind === 'milestones') {
    target.value = String(Math.max(1, parseMilestones($('#goalMilestones').value, []).length));
    target.readOnly = true;
    unit.value = 'этапов';
    setGoalFieldLabel('goalTarget', 'Этапов в плане');
  } else if (kind === 'progress') {
    target.value = '100';
    target.readOnly = true;
    unit.value = '%';
    value.max = '100';
    setGoalFieldLabel('goalTarget', 'Максимум');
    setGoalFieldLabel('goalProgress', 'Прогресс, %');
  } else if (kind === 'linked') {
    if (forcedBefore && !session.targetTyped) target.value = String(session.ownKind === 'linked' ? session.ownTarget : 100);
    unit.value = '%';
    setGoalFieldLabel('goalTarget', 'Стабильность');
  } else if (kind === 'streak') {
    if (forcedBefore && !session.targetTyped) target.value = String(session.ownKind === 'streak' ? session.ownTarget : 30);
    if (GOAL_STREAK_FOREIGN_UNITS.indexOf(unitText) >= 0) unit.value = 'дней';
    setGoalFieldLabel('goalTarget', 'Сколько дней нужно');
  } else if (kind === 'counter') {
    if (forcedBefore && !session.targetTyped) target.value = String(session.ownKind === 'counter' ? session.ownTarget : 100);
    if (GOAL_COUNTER_FOREIGN_UNITS.indexOf(unitText) >= 0) unit.value = 'ед.';
    setGoalFieldLabel('goalTarget', 'Итоговая цель');
    setGoalFieldLabel('goalProgress', 'Сейчас выполнено');
  }
}

function goalDialogKind() {
  var checked = $('#modalBody input[name="goalKindChoice"]:checked');
  return normalizeGoalKind(checked ? checked.value : ($('#goalKind') ? $('#goalKind').value : 'milestones'));
}
function goalFieldNumber(selector) {
  var el = $(selector);
  return el ? goalNumber(asText(el.value).trim().replace(',', '.')) : NaN;
}

// Returns the problem of the dialog's values as the toast text and the field to focus, or null.
function goalDialogProblem(kind) {
  var title = asText($('#goalTitle').value).trim();
  if (!title) return { text: 'Введите название цели', field: '#goalTitle' };
  var start = validDate($('#goalStart').value) ? $('#goalStart').value : todayKey();
  var deadline = validDate($('#goalDeadline').value) ? $('#goalDeadline').value : '';
  if (deadline && deadline < start) return { text: 'Дедлайн не может быть раньше старта', field: '#goalDeadline' };
  if ((kind === 'linked' || kind === 'streak') && !habitById($('#goalLinked').value)) return { text: 'Выбери связанную задачу', field: '#goalLinked' };
  if (kind === 'counter' && !(goalFieldNumber('#goalTarget') > 0)) return { text: 'Укажи итоговую цель', field: '#goalTarget' };
  return null;
}

function submitGoalDialog(editingId) {
  var kind = goalDialogKind();
  var problem = goalDialogProblem(kind);
  if (problem) {
    showToast(problem.text);
    focusInView(problem.field);
    return;
  }
  var goal = editingId ? goalById(editingId) : undefined;
  var isNew = !goal;
  if (isNew) goal = { id: uniqueId('goal'), milestones: [] };
  var steps = parseMilestones($('#goalMilestones').value, goal.milestones);
  var targetValue = goalFieldNumber('#goalTarget');
  var currentValue = goalFieldNumber('#goalProgress');
  goal.title = asText($('#goalTitle').value).trim();
  goal.color = normalizeTaskColor($('#goalColor').value);
  goal.kind = kind;
  goal.start = validDate($('#goalStart').value) ? $('#goalStart').value : todayKey();
  goal.deadline = validDate($('#goalDeadline').value) ? $('#goalDeadline').value : '';
  goal.target = kind === 'milestones' ? Math.max(1, steps.length) : kind === 'progress' ? 100 : Math.max(0, targetValue || 0);
  goal.unit = kind === 'milestones' ? 'этапов' : kind === 'progress' ? '%' : asText($('#goalUnit').value).trim() || goalDefaultUnit(kind);
  goal.linkedHabit = kind === 'linked' || kind === 'streak' ? asText($('#goalLinked').value) : '';
  goal.progress = kind === 'counter' ? Math.max(0, currentValue || 0) : clamp(roundHalfUp(currentValue || 0), 0, 100);
  goal.milestones = steps;
  if (isNew) {
    if (!Array.isArray(state.goals)) state.goals = [];
    state.goals.push(goal);
  }
  closeModal();
  normalizeState();
  render();
  saveImmediately(isNew ? 'goal-add' : 'goal-edit');
  showToast(isNew ? 'Цель добавлена' : 'Цель обновлена');
  if (view === 'goals') focusInView('[data-goal-edit=' + cssString(goal.id) + ']');
}
var goalDialogValidation = { active: false, original: false };
// The close event comes a task later; a goal dialog opened again meanwhile keeps its settings.
function onGoalDialogClose() {
  var modal = $('#modal');
  var form = $('#modalForm');
  if (!modal || (modal.classList.contains('goal-modal-v494') && isModalOpen(modal))) return;
  if (form && goalDialogValidation.active) form.noValidate = goalDialogValidation.original;
  goalDialogValidation.active = false;
  modal.removeAttribute('data-goal-kind');
}
function installGoalDialogClose(modal) {
  if (installGoalDialogClose.done) return;
  installGoalDialogClose.done = true;
  modal.addEventListener('close', onGoalDialogClose);
}
installGoalDialogClose.done = false;

function openGoalModal(id) {
  var modal = $('#modal');
  var form = $('#modalForm');
  if (!modal || !form || !state) return;
  // Called as a listener it receives an event; only a text or number is a goal id.
  var goalId = typeof id === 'string' || typeof id === 'number' ? asText(id) : '';
  var goal = goalId ? goalById(goalId) : undefined;
  GOAL_QUICK_MODAL_CLASSES.concat(['task-modal', 'goal-modal-v491', 'goal-modal-v492']).forEach(function (c) { modal.classList.remove(c); });
  modal.classList.add('goal-modal', 'goal-modal-v493', 'goal-modal-v494');
  var color = goal && goal.color ? normalizeTaskColor(goal.color) : goalAutoColor(goal || {}, goalList().length);
  var kind = goal ? normalizeGoalKind(goal.kind) : 'milestones';
  modal.setAttribute('data-goal-kind', kind);
  $('#modalTitle').textContent = goal ? 'Изменить цель' : 'Новая цель';
  $('#modalBody').innerHTML = goalEditorHtml(goal, kind, color);
  var submit = $('#modalSubmit');
  submit.textContent = goal ? 'Сохранить' : 'Добавить';
  submit.className = 'primary';
  $('#modalCancel').textContent = 'Отмена';

  var session = { kind: '', targetTyped: false, ownKind: kind, ownTarget: goal ? goalNumber(goal.target) || 0 : 0 };
  syncGoalDialogKind(kind, session);
  var body = $('#modalBody');
  $$('input[name="goalKindChoice"]', body).forEach(function (radio) {
    radio.addEventListener('change', function () { if (radio.checked) syncGoalDialogKind(normalizeGoalKind(radio.value), session); });
  });
  $('#goalMilestones').addEventListener('input', function () { syncGoalDialogKind(goalDialogKind(), session); });
  $('#goalTarget').addEventListener('input', function () { session.targetTyped = true; });
  var recolour = function () { $('.goal-editor-v493', body).style.setProperty('--goal-color', taskColorHex($('#goalColor').value)); };
  $('#goalColor').addEventListener('input', recolour);
  $('#goalColor').addEventListener('change', recolour);

  // The toasts of the submit handler are the dialog's validation; the browser's own bubbles
  // would stop the submit first (and silently, for a field the chosen kind hides). The shared
  // form gets its own setting back when the dialog closes.
  if (!goalDialogValidation.active) {
    goalDialogValidation.active = true;
    goalDialogValidation.original = form.noValidate;
  }
  form.noValidate = true;
  installGoalDialogClose(modal);
  form.onsubmit = function (event) {
    if (event) event.preventDefault();
    submitGoalDialog(goal ? goalId : '');
  };
  openModalDialog();
  focusInView('#goalTitle');
}

/* ---- end of goals ---- */

/* ===================================================================================== */
/* 13. PIN lock screen                                                                   */
/* ===================================================================================== */

var PURGED_STORAGE_KEYS = ['quorvel:lastState', 'quorvel:lastState:stamp'];
var PURGED_STORAGE_PREFIXES = ['quorvel:backups:', 'quorvel:backup-meta:', 'quorvel:undoStack:'];
function purgeSensitiveBrowserStorage() {
  try {
    var storage = window.localStorage;
    if (!storage) return;
    var doomed = [];
    for (var i = 0; i < storage.length; i++) {
      var key = storage.key(i);
      if (key === null) continue;
      if (PURGED_STORAGE_KEYS.indexOf(key) >= 0 || PURGED_STORAGE_PREFIXES.some(function (p) { return key.indexOf(p) === 0; })) doomed.push(key);
    }
    doomed.forEach(function (key) { try { storage.removeItem(key); } catch (error) { /* ignored */ } });
  } catch (error) { /* storage unavailable */ }
}

function preparePinSupport() {
  showToast('Закрепление: приложение обновляет меню Пуск при запуске. Перезапусти Quorvel, если ярлык не появился.');
}

async function postPinRequest(body) {
  var base = quorvelApiBase();
  if (!base) throw new Error('Локальный API недоступен');
  var response = await fetchWithTimeoutV499(base + '/api/pin', {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body), cache: 'no-store'
  }, 15000);
  var data = {};
  try { data = await response.json(); } catch (error) { data = {}; }
  return { ok: response.ok, data: isPlainObject(data) ? data : {} };
}
function reloadPage() { window.location.reload(); }

function renderBackendSecurityLock() {
  if (document.querySelector('.pin-lock-v128')) return;
  document.body.classList.add('qv-pin-locked-v130');
  var overlay = document.createElement('div');
  overlay.className = 'pin-lock-v128';
  overlay.innerHTML =
    '<section class="pin-lock-card-v130" role="dialog" aria-modal="true" aria-labelledby="pinLockTitleV130">' +
    '<img class="pin-lock-icon-v130" src="static/icon.svg" alt="">' +
    '<div class="pin-kicker-v130">🔒 Защищённый вход</div>' +
    '<h1 id="pinLockTitleV130">Введите PIN-код</h1>' +
    '<p class="muted">Данные зашифрованы и не загружены до разблокировки.</p>' +
    '<input class="pin-entry-v130" type="password" inputmode="numeric" maxlength="12" autocomplete="off" placeholder="••••" aria-label="PIN-код">' +
    '<button type="button" class="pin-open-v130 primary">Открыть Quorvel</button>' +
    '<small class="pin-error-v130" role="alert"></small>' +
    '<button type="button" class="pin-forgot-v130 link-btn" aria-expanded="false">🔑 Забыли PIN? Сбросить</button>' +
    '<div class="pin-recovery-v130" hidden>' +
    '<b>Сброс PIN-кода</b>' +
    '<p class="muted">Введите резервный код. PIN будет отключён, а задачи и остальные данные останутся на месте.</p>' +
    '<input class="pin-recovery-input-v130" type="text" autocomplete="off" spellcheck="false" placeholder="XXXXXX-XXXXXX-XXXXXX-XXXXXX" aria-label="Резервный код">' +
    '<div class="pin-recovery-actions-v130">' +
    '<button type="button" class="pin-recovery-cancel-v130 ghost">Отмена</button>' +
    '<button type="button" class="pin-recovery-confirm-v130 danger">Сбросить PIN</button>' +
    '</div>' +
    '<small class="pin-recovery-error-v130" role="alert"></small>' +
    '</div></section>';
  document.body.appendChild(overlay);

  var pinField = $('.pin-entry-v130', overlay);
  var openButton = $('.pin-open-v130', overlay);
  var errorLine = $('.pin-error-v130', overlay);
  var forgot = $('.pin-forgot-v130', overlay);
  var recovery = $('.pin-recovery-v130', overlay);
  var recoveryField = $('.pin-recovery-input-v130', overlay);
  var recoveryError = $('.pin-recovery-error-v130', overlay);
  var recoveryConfirm = $('.pin-recovery-confirm-v130', overlay);

  pinField.addEventListener('input', function () {
    var digits = pinField.value.replace(/\D+/g, '').slice(0, 12);
    if (pinField.value !== digits) pinField.value = digits;
    errorLine.textContent = '';
  });
  pinField.addEventListener('keydown', function (event) {
    if (event.key === 'Enter') { event.preventDefault(); unlock(); }
  });
  openButton.addEventListener('click', unlock);

  async function unlock() {
    if (openButton.disabled) return;
    openButton.disabled = true;
    errorLine.textContent = '';
    var outcome;
    try {
      outcome = await postPinRequest({ action: 'unlock', pin: pinField.value.replace(/\D+/g, '').slice(0, 12) });
    } catch (error) {
      outcome = null;
    }
    if (outcome && outcome.ok) { reloadPage(); return; }
    if (!outcome) errorLine.textContent = 'Не удалось проверить PIN-код';
    else {
      var wait = Number(outcome.data.retryAfter);
      errorLine.textContent = isFinite(wait) && wait > 0 ? 'Слишком много попыток. Повторите через ' + Math.ceil(wait) + ' сек.' : 'Неверный PIN-код';
    }
    pinField.value = '';
    openButton.disabled = false;
    pinField.focus();
  }

  forgot.addEventListener('click', function () {
    recovery.hidden = false;
    forgot.setAttribute('aria-expanded', 'true');
    pinField.disabled = true;
    openButton.disabled = true;
    recoveryField.focus();
  });
  $('.pin-recovery-cancel-v130', overlay).addEventListener('click', function () {
    recovery.hidden = true;
    forgot.setAttribute('aria-expanded', 'false');
    pinField.disabled = false;
    openButton.disabled = false;
    pinField.focus();
  });
  recoveryField.addEventListener('input', function () {
    var clean = recoveryField.value.toUpperCase().replace(/[^A-Z0-9-]+/g, '').slice(0, 27);
    if (recoveryField.value !== clean) recoveryField.value = clean;
    recoveryError.textContent = '';
  });
  recoveryField.addEventListener('keydown', function (event) {
    if (event.key === 'Enter') { event.preventDefault(); recover(); }
  });
  recoveryConfirm.addEventListener('click', recover);

  async function recover() {
    if (recoveryConfirm.disabled) return;
    recoveryConfirm.disabled = true;
    recoveryError.textContent = '';
    var outcome;
    try {
      outcome = await postPinRequest({ action: 'recover', recovery: recoveryField.value });
    } catch (error) {
      outcome = null;
    }
    recoveryConfirm.disabled = false;
    if (outcome && outcome.ok) { reloadPage(); return; }
    recoveryError.textContent = outcome ? 'Резервный код не подходит' : 'Не удалось проверить резервный код';
  }

  pinField.focus();
}

/* ===================================================================================== */
/* 14. Start sequence, watchdogs and heartbeat                                           */
/* ===================================================================================== */

var shellV499 = { locked: false, started: false, layoutSize: null, layoutTimer: null, lastRenderedView: '' };

// Timing marks for benchmarks and the browser's performance panel; never required.
function markPerformance(name) {
  try { if (window.performance && performance.mark) performance.mark(name); } catch (error) { /* unsupported */ }
}
function isLockedStart() { return window.__QUORVEL_SECURITY_LOCKED === true; }
function removeLoading() {
  var app = document.getElementById('app');
  if (app) app.classList.remove('loading');
}
function fallbackDocument() {
  var mirror = loadMirroredState();
  if (mirror) return mirror;
  var boot = window.__QUORVEL_BOOT_STATE;
  if (isPlainObject(boot)) return deepCopy(boot);
  return defaultClientState();
}

async function init() {
  if (shellV499.started) return;
  shellV499.started = true;
  eyebrowLocale = currentLocale();
  purgeSensitiveBrowserStorage();
  setVersionLabel();
  bindGlobal();
  renderNav();
  if (isLockedStart()) {
    shellV499.locked = true;
    removeLoading();
    renderBackendSecurityLock();
    return;
  }
  try {
    var loaded = await loadBestState();
    state = loaded || defaultClientState();
    normalizeState();
    removeLoading();
    markPerformance('qv:first-render-start');
    render();
    markPerformance('qv:first-render-end');
    saveNow();
  } catch (firstError) {
    try {
      removeLoading();
      state = fallbackDocument();
      normalizeState();
      render();
      showToast('Данные открыты в безопасном режиме');
      saveNow();
    } catch (secondError) {
      state = null;
      renderErrorCard('Не удалось открыть данные', firstError, false);
    }
  }
}

/* Layout repair: keeps the shell full-width and redraws a page that came up broken. */
function layoutLooksBroken() {
  var width = window.innerWidth || 0;
  var nav = document.getElementById('nav');
  if (!nav || !nav.querySelector('[data-view]')) return true;
  if (width <= 900) return false;
  var app = document.getElementById('app');
  var box = document.getElementById('view');
  var appWidth = app ? app.getBoundingClientRect().width : 0;
  var viewWidth = box ? box.getBoundingClientRect().width : 0;
  return appWidth < width * 0.92 || viewWidth < (width - 320) * 0.72;
}
function repairLayout(force) {
  if (shellV499.locked) return;
  try {
    [document.documentElement, document.body, $('#app'), $('.main'), $('#view')].forEach(function (el) {
      if (!el) return;
      el.style.maxWidth = 'none';
      el.style.minWidth = '0';
      if (el.id !== 'view') el.style.width = '100%';
    });
    var app = $('#app');
    if (app) app.style.minHeight = '100vh';
    ensureTabsReadyV499Stable();
    setVersionLabel();
    removeLoading();
    if (!state) return;
    var modal = document.getElementById('modal');
    if (isModalOpen(modal)) { hardenDynamicLayout(); return; }
    if (force || layoutLooksBroken()) render();
  } catch (error) { reportQuietly(error); }
  shellV499.layoutSize = { w: window.innerWidth, h: window.innerHeight };
}
function scheduleLayoutRepair(delay, force) {
  if (shellV499.layoutTimer) clearTimeout(shellV499.layoutTimer);
  shellV499.layoutTimer = setTimeout(function () { shellV499.layoutTimer = null; repairLayout(force); }, delay);
}
function onResizeForLayout() {
  var last = shellV499.layoutSize;
  var changed = !last || Math.abs(window.innerWidth - last.w) > 8 || Math.abs(window.innerHeight - last.h) > 8;
  scheduleLayoutRepair(120, changed);
}

function openWatchdog() {
  if (shellV499.locked) return;
  var app = document.getElementById('app');
  var box = document.getElementById('view');
  if (!(app && app.classList.contains('loading')) && state && box && box.innerHTML.trim()) return;
  try {
    state = fallbackDocument();
    normalizeState();
    removeLoading();
    render();
    saveNow();
    showToast('Открыто после безопасной загрузки');
  } catch (error) {
    // A document that cannot be repaired must not stay in memory: later renders would show
    // it as empty and saves could never be built from it.
    state = null;
    removeLoading();
    renderErrorCard('Не удалось открыть приложение', error, false);
  }
}
function stableWatchdog() {
  if (shellV499.locked) return;
  var app = document.getElementById('app');
  var box = document.getElementById('view');
  var nav = document.getElementById('nav');
  var broken = (app && app.classList.contains('loading')) || !(box && box.innerHTML.trim()) || !(nav && nav.querySelector('[data-view]'));
  if (!broken) return;
  try {
    state = state || fallbackDocument();
    normalizeState();
    if (VIEW_IDS.indexOf(view) < 0) view = 'today';
    render();
    saveNow();
  } catch (error) {
    state = null;
    removeLoading();
    renderNav();
  }
}

function sendClientHeartbeat() {
  var base = quorvelApiBase();
  if (!base) return;
  try {
    fetch(base + '/api/heartbeat', { method: 'POST', cache: 'no-store' }).catch(function () {});
  } catch (error) { /* ignored: the host only needs some sign of life */ }
}

function periodicTick() {
  if (shellV499.locked) return;
  ensureTabsReadyV499Stable();
  // A pending debounced save already carries the user's reason; let it run.
  if (state && !saveEngineV499.debounceTimer) persistState();
}

function whenDomReady(callback) {
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', callback, { once: true });
  else setTimeout(callback, 0);
}

function startClientCore() {
  init().catch(reportQuietly);
  installErrorReporting();
  installHistoryObservation();

  // Heartbeat: right away and every 3 s, locked or not.
  sendClientHeartbeat();
  setInterval(sendClientHeartbeat, 3000);

  // Leaving the page sends the last unconfirmed change.
  window.addEventListener('beforeunload', flushStateOnLeave);
  window.addEventListener('pagehide', flushStateOnLeave);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') flushStateOnLeave();
    else scheduleLayoutRepair(80, false);
  });
  window.addEventListener('focus', function () { scheduleLayoutRepair(80, false); });
  window.addEventListener('resize', onResizeForLayout);
  window.addEventListener('orientationchange', function () { scheduleLayoutRepair(180, true); });

  // Startup baseline and the first sync.
  [120, 700, 1600, 3200].forEach(function (ms) { setTimeout(takeStartupBaseline, ms); });
  setTimeout(function () { if (state && !shellV499.locked) saveCheckpointV496('startup-sync'); }, 700);

  // Watchdogs and layout repair.
  setTimeout(openWatchdog, 2500);
  setTimeout(stableWatchdog, 1400);
  setInterval(periodicTick, 5000);
  [[80, true], [300, true], [900, true], [1800, false], [3200, false]].forEach(function (step) {
    setTimeout(function () { repairLayout(step[1]); }, step[0]);
  });
  setInterval(function () { repairLayout(false); }, 4000);

  // History layer and save indicator.
  [700, 1600, 3200].forEach(function (ms) { setTimeout(initHistoryLayer, ms); });
  whenDomReady(function () {
    if (!shellV499.locked) { removeLoading(); markNav(); }
    setVersionLabel();
    setTimeout(takeStartupBaseline, 120);
    setTimeout(function retry() {
      if (shellV499.locked) { ensureSaveIndicator(); return; }
      if (!initHistoryLayer()) setTimeout(retry, 250);
    }, 100);
  });
}

startClientCore();
