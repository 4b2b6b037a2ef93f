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
// The group a task belongs to: its category without surrounding spaces (an imported file may
// carry them), or "Другое".
function taskGroupName(task) { return asText(task && task.category).trim() || 'Другое'; }
function groupHabits(tasks) {
  // No prototype: a group may be called "__proto__" or "constructor" like any other name.
  var groups = Object.create(null);
  (tasks || []).forEach(function (task) {
    var name = taskGroupName(task);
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
  habitList().forEach(function (h) { if (h) given.push(taskGroupName(h)); });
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
    .map(taskGroupName));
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

