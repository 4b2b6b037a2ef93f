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

