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
function formatDateShort(day) {
  var d = parseDate(day);
  if (isNaN(d.getTime())) return asText(day);
  return d.toLocaleDateString(currentLocale(), { day: '2-digit', month: '2-digit', year: 'numeric' });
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
  var chosen = selected === undefined ? 1 : Number(selected);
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
  var groups = {};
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
   a key other than the last goal's and shifting by position so consecutive goals differ. */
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
    return { key: k, count: counts[k], isLast: k === lastKey ? 1 : 0, shift: (i + 1 + pos) % 13 };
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
  var url = base + '/api/state';
  for (var attempt = 0; attempt < 3; attempt++) {
    var verdict = await saveAttempt(url, text, expected, attempt);
    if (verdict === 'saved') return true;
    if (verdict === 'failed' && attempt < 2) await wait(150 + 200 * attempt);
  }
  return false;
}
async function saveAttempt(url, body, expected, attempt) {
  try {
    var response = await fetchWithTimeoutV499(url, {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: body, cache: 'no-store'
    }, 1800 + 600 * attempt);
    if (!response.ok) return 'failed';
    var check = await fetchWithTimeoutV499(url, { method: 'GET', cache: 'no-store' }, 900);
    if (!check.ok) return 'saved';
    if (expected === 0) return 'saved';
    var answer = await check.text();
    // The host echoes the stored bytes inside its envelope; our own body back means saved.
    var stored = answer === '{"ok":true,"state":' + body + '}' ? expected : documentRevision((JSON.parse(answer) || {}).state);
    return stored >= expected ? 'saved' : 'older';
  } catch (error) {
    return 'failed';
  }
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

function renderTaskSettingsPage() {
  $('#view').innerHTML = '<div class="view-fade settings-v497-page">' +
    placeholderCard('⚙️', qvSettingsTabV497 === 'saves' ? 'Сохранения' : 'Настройки', 'Управление задачами, группами и сохранениями появится здесь.') +
    actionHistoryPanelHtml() + '</div>';
  bindActionHistoryPanel($('#view'));
}

/* ---- end of tasks and groups ---- */

/* ===================================================================================== */
/* 12b. Today view                                                                       */
/* ===================================================================================== */

function renderToday() {
  var day = dayProgress(todayKey());
  var ring = '<div class="ring ' + day.level.cls + '" style="--p:' + day.percent + '"><span>' + day.percent + '%</span></div>';
  var body = activeHabits().length
    ? '<section class="card today-summary-v499"><div class="card-head"><h2>Сила дня</h2><span class="pill ' + day.level.pill + '">' +
      escapeHtml(day.level.title) + '</span></div><div class="today-summary-body-v499">' + ring +
      '<div><h3>' + escapeHtml(day.level.title) + '</h3><p class="muted">' + escapeHtml(day.level.description) + '</p>' +
      '<div class="progress-line"><i style="width:' + day.percent + '%"></i></div></div></div></section>'
    : '<section class="card">' + guidedEmptyV154({ icon: '✅', title: 'Начните с одной задачи', text: 'Добавьте небольшое действие, которое хотите отмечать каждый день.', primary: 'Добавить задачу', action: 'tasks' }) + '</section>';
  $('#view').innerHTML = '<div class="view-fade">' + body + '</div>';
}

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
var monthFormatCache = {};
function monthFormatter(locale, options) {
  var key = locale + JSON.stringify(options);
  if (!monthFormatCache[key]) monthFormatCache[key] = new Intl.DateTimeFormat(locale, options);
  return monthFormatCache[key];
}
function monthDayKey(year, month, day) { return String(year).padStart(4, '0') + '-' + pad(month) + '-' + pad(day); }
function monthOfState() {
  var key = normalizeMonthKey(state && state.currentMonth);
  return { key: key, year: +key.slice(0, 4), month: +key.slice(5, 7) };
}
function monthTitle(year, month) {
  try { return cap(monthFormatter(currentLocale(), { month: 'long', year: 'numeric' }).format(localDate(year, month - 1, 1))); } catch (error) { return monthDayKey(year, month, 1).slice(0, 7); }
}
function shortWeekday(day) {
  try { return cap(monthFormatter(currentLocale(), { weekday: 'short' }).format(parseDate(day)).replace(/\./g, '')); } catch (error) { return ''; }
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

// Why a task-day cannot be ticked, as the cell shows it.
function monthCellFacts(task, day) {
  var dayOff = isQuorvelDayDisabled(day);
  var enabled = isQuorvelTaskEnabledOnDate(task, day);
  var disabled = isQuorvelTaskDisabledOnDate(task, day);
  var beforeTask = !enabled && day < habitStartDate(task);
  var switchedOff = !enabled && ((validDate(task.disabledFrom) && day >= task.disabledFrom) || inDisabledPeriod(task, day));
  var beforeTracker = isBeforeStart(day);
  return {
    dayOff: dayOff, disabled: disabled, beforeTask: beforeTask, switchedOff: switchedOff, beforeTracker: beforeTracker,
    future: isFuture(day), blocked: dayOff || beforeTracker || beforeTask || switchedOff || disabled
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
function matrixCell(task, year, month, day) {
  var key = monthDayKey(year, month, day);
  var f = monthCellFacts(task, key);
  var done = !f.blocked && isDone(key, task.id);
  var classes = ['cell'];
  if (done) classes.push('done');
  if (f.future) classes.push('future');
  if (f.blocked) classes.push('blocked', 'not-started');
  if (f.disabled && !f.dayOff) classes.push('task-date-disabled');
  return '<td' + (f.disabled && !f.dayOff ? ' class="task-date-disabled-column"' : '') + '>' +
    '<button type="button" class="' + classes.join(' ') + '" data-date="' + key + '" data-habit="' + escapeAttr(task.id) + '"' +
    ' style="--task-color:' + taskColorHex(task.color) + '" aria-pressed="' + (f.disabled ? 'true' : 'false') + '"' +
    ' title="' + escapeAttr(monthCellTooltip(task, key, f)) + '">' + (done ? '✓' : '') + '</button></td>';
}
function monthDayHead(key) {
  var off = isQuorvelDayDisabled(key);
  var classes = ['day-head'];
  if (isFuture(key)) classes.push('future');
  if (key === todayKey()) classes.push('today');
  if (off) classes.push('day-disabled');
  return '<th class="' + classes.join(' ') + '" data-date="' + key + '" tabindex="0" role="button" aria-pressed="' + off + '"' +
    ' title="' + (off ? 'День отключён. ПКМ — включить' : 'ПКМ — отключить день и исключить его из аналитики') + '">' +
    '<b>' + Number(key.slice(8)) + '</b><small>' + escapeHtml(shortWeekday(key)) + '</small></th>';
}
function monthMatrixHtml(rows, year, month) {
  var days = visibleMonthDays(year, month);
  var head = '<tr><th class="task-head" scope="col">Задача</th>' + days.map(function (d) { return monthDayHead(monthDayKey(year, month, d)); }).join('') + '</tr>';
  var body = rows.map(function (task) {
    var color = taskColorHex(task.color);
    return '<tr style="--task-color:' + color + '"><th class="task-cell" scope="row"><b>' + escapeHtml(task.title) + '</b>' +
      '<small class="muted">' + escapeHtml(task.category || 'Другое') + ' • вес ' + normalizeWeight(task) + '</small></th>' +
      days.map(function (d) { return matrixCell(task, year, month, d); }).join('') + '</tr>';
  }).join('');
  return '<p class="month-scroll-help muted" aria-hidden="true">↔ Прокрутите таблицу, чтобы увидеть остальные дни</p>' +
    '<div class="matrix-wrap"><table class="matrix matrix-v480"><thead>' + head + '</thead><tbody>' + body + '</tbody></table></div>';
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
    (rows.length ? monthMatrixHtml(rows, m.year, m.month) : monthEmptyHtml()) +
    '</section>';
  if (rows.length) {
    var shownPast = monthDates(m.year, m.month).filter(function (key) { return !isFuture(key); });
    html += '<div class="grid two month-summary-v154">' +
      '<section class="card month-heat-card"><h2>Тепловая карта месяца</h2>' + heatmap(m.year, m.month) + heatmapLegend() + '</section>' +
      '<section class="card month-groups-card"><h2>Итог по категориям</h2>' + categoryBars(shownPast) + '</section></div>';
  }
  box.innerHTML = html + '</div>';
  var card = $('.month-main-card', box);
  if (rows.length) {
    decorateDisabledMonthDays(card);
    installMonthTaskOverlay();
  }
  bindMonthHandlers(card);
  if (window.__quorvelFocusCurrentDayV170) focusMonthToday();
  else if (keep) restoreMonthScroll(keep);
}

// A disabled whole day silences every cell of its column.
function decorateDisabledMonthDays(card) {
  var disabled = Array.isArray(state.disabledDays) ? state.disabledDays : [];
  if (!card || !disabled.length) return;
  $$('.matrix thead .day-head.day-disabled', card).forEach(function (head) {
    $$('.matrix tbody .cell[data-date="' + head.dataset.date + '"]', card).forEach(function (cell) {
      cell.classList.add('day-disabled');
      cell.classList.remove('done');
      cell.textContent = '';
      cell.setAttribute('aria-disabled', 'true');
      cell.title = 'День отключён и не участвует в аналитике';
      if (cell.parentElement) cell.parentElement.classList.add('day-disabled-column');
    });
  });
}

function bindMonthHandlers(card) {
  if (!card) return;
  var prev = $('#prevMonth', card);
  var next = $('#nextMonth', card);
  if (prev) prev.addEventListener('click', function () { shiftMonthKeepingFocus(-1); });
  if (next) next.addEventListener('click', function () { shiftMonthKeepingFocus(1); });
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
  renderSideSummary();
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
  renderSideSummary();
  window.renderMonthKeepingPositionV131();
  showToast('«' + task.title + '» ' + (result ? 'отключена' : 'включена') + ' на ' + formatDateShort(day));
}

// The element that had keyboard focus, as a selector that finds its twin after a redraw.
function quotedSelectorValue(value) { return '"' + asText(value).replace(/["\\]/g, '\\$&') + '"'; }
function monthFocusSelector() {
  var active = document.activeElement;
  var box = $('#view');
  if (!active || !box || !box.contains(active)) return '';
  if (active.id) return '[id=' + quotedSelectorValue(active.id) + ']';
  if (active.matches('.matrix .cell')) return '.matrix .cell[data-date=' + quotedSelectorValue(active.dataset.date) + '][data-habit=' + quotedSelectorValue(active.dataset.habit) + ']';
  if (active.matches('.matrix .day-head')) return '.matrix .day-head[data-date=' + quotedSelectorValue(active.dataset.date) + ']';
  if (active.matches('.filterbar [data-cat]')) return '.filterbar [data-cat=' + quotedSelectorValue(active.dataset.cat) + ']';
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

function renderGoals() {
  $('#view').innerHTML = '<div class="view-fade">' + placeholderCard('🎯', 'Цели', 'Карточки целей и их этапы появятся здесь.') + '</div>';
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
