/* saves-v150.js — the saves panel: how the data is protected, named and pinned checkpoints,
   backups downloaded, previewed and restored section by section, a JSON file imported, and how
   many unpinned copies the host keeps.

   What it adds: replaces the core's `createBackupNow`, `getBackupEntries`,
   `savesSettingsContentV497`, `refreshBackupList` and `bindBackupManager` (the tasks page draws
   its saves tab with the last two); publishes `window.quorvelSavesV150` with
   `createCheckpoint(reason, { name, pinned })` → { text, lasting, id, error } and `refresh()`.

   How it works: the host's /api/backups and /api/backup hold the copies; without the local API
   the page's own copies are listed. A restore keeps a lasting "До восстановления" copy first,
   and a restore the host does not confirm puts the previous document back. A restore or import
   that replaced the document dispatches `quorvel-document-replaced` on window. The maximum the
   panel mirrors into the document is registered as a view-only part: opening the panel is no
   change. Installed once (window.__quorvelSavesV150). */
(function () {
  'use strict';
  if (window.__quorvelSavesV150) return;
  window.__quorvelSavesV150 = true;

  var previousContent = typeof window.savesSettingsContentV497 === 'function' ? window.savesSettingsContentV497 : null;
  var previousBinder = typeof window.bindBackupManager === 'function' ? window.bindBackupManager : null;

  var saves = {
    entries: [],
    health: null,
    listing: 'none',     // 'ok' (host answered), 'failed' (host did not), 'none' (no local API)
    listed: false,       // the host's answer held a list (its folder was readable)
    maximum: 14,
    loadSeq: 0
  };

  var PARTS = [
    { id: 'tasks', label: '✅ Задачи и отметки', name: 'Задачи и отметки' },
    { id: 'goals', label: '🎯 Цели', name: 'Цели' },
    { id: 'money', label: '💰 Финансы', name: 'Финансы' },
    { id: 'settings', label: '🎨 Настройки', name: 'Настройки' }
  ];
  var ALL_PARTS = PARTS.map(function (p) { return p.id; });
  // What belongs to the tasks besides the tasks themselves: their ticks, one-off todos and the
  // day and task-day switches, so every tick of a backup counts as it did there.
  var TASK_MEMBERS = ['habits', 'checks', 'extraTodos', 'disabledDays', 'disabledTaskDays', 'enabledTaskDays'];
  var DOCUMENT_MEMBERS = { habits: 'array', goals: 'array', money: 'array', checks: 'object', extraTodos: 'object', settings: 'object' };
  var UNSAFE_KEYS = { __proto__: true, constructor: true, prototype: true };
  var IMPORT_FAILED = 'Файл JSON не подходит';

  /* ----------------------------------------------------------------------------------- */
  /* Pure helpers                                                                         */
  /* ----------------------------------------------------------------------------------- */

  function normalizeMaximumSaves(value) {
    var n = typeof value === 'string' && !value.trim() ? 0 : Number(value);
    if (!isFinite(n) || n === 0) return 14;
    return clamp(roundHalfUp(n), 3, 100);
  }
  function lengthOf(list) { return Array.isArray(list) ? list.length : 0; }
  function summary(doc) {
    var d = isPlainObject(doc) ? doc : {};
    var checks = 0, extras = 0;
    if (isPlainObject(d.checks)) {
      Object.keys(d.checks).forEach(function (day) {
        var ticks = d.checks[day];
        if (isPlainObject(ticks)) Object.keys(ticks).forEach(function (id) { if (ticks[id]) checks++; });
      });
    }
    if (isPlainObject(d.extraTodos)) Object.keys(d.extraTodos).forEach(function (day) { extras += lengthOf(d.extraTodos[day]); });
    return { tasks: lengthOf(d.habits), checks: checks, goals: lengthOf(d.goals), money: lengthOf(d.money), extras: extras };
  }
  function isAutoEntry(entry) { return entry.reason === 'auto' || asText(entry.id).indexOf('-auto.') >= 0; }
  function reasonLabel(entry) {
    if (asText(entry.name).trim()) return asText(entry.name);
    if (isAutoEntry(entry)) return 'Автоматическая копия';
    if (entry.reason === 'pre-restore') return 'До восстановления';
    if (entry.reason === 'pre-import') return 'До импорта';
    return 'Ручная копия';
  }
  // The label as markup: a name is the user's own text and is never translated.
  function labelHtml(entry) {
    var named = !!asText(entry.name).trim();
    if (named && entry.source === 'import' && asText(entry.name).indexOf('Импорт: ') === 0) {
      return 'Импорт: <span translate="no">' + escapeHtml(asText(entry.name).slice(8)) + '</span>';
    }
    return named ? '<span translate="no">' + escapeHtml(entry.name) + '</span>' : escapeHtml(reasonLabel(entry));
  }

  var RU_FORMS = {
    tasks: ['задача', 'задачи', 'задач'], checks: ['отметка', 'отметки', 'отметок'], goals: ['цель', 'цели', 'целей'],
    money: ['операция', 'операции', 'операций'], copies: ['копия', 'копии', 'копий']
  };
  var EN_FORMS = {
    'задач': ['task', 'tasks'], 'отмет': ['check', 'checks'], 'цел': ['goal', 'goals'], 'операци': ['transaction', 'transactions'], 'копи': ['copy', 'copies']
  };
  var pluralRules = {};
  function pluralCategory(locale, n) {
    if (!pluralRules[locale]) pluralRules[locale] = new Intl.PluralRules(locale);
    return pluralRules[locale].select(n);
  }
  function countText(n, kind) {
    var forms = RU_FORMS[kind];
    var category = pluralCategory('ru-RU', n);
    return n + ' ' + forms[category === 'one' ? 0 : category === 'few' ? 1 : 2];
  }
  function signed(n) { return (n >= 0 ? '+' : '−') + Math.abs(n); }

  // A copy of parsed JSON without the keys that would reach an object's prototype when merged.
  function withoutUnsafeKeys(value) {
    if (Array.isArray(value)) return value.map(withoutUnsafeKeys);
    if (!isPlainObject(value)) return value;
    var out = {};
    Object.keys(value).forEach(function (key) { if (!UNSAFE_KEYS[key]) out[key] = withoutUnsafeKeys(value[key]); });
    return out;
  }
  /* Parses a backup or an imported file and refuses what is not recognisably a document of this
     app: restoring such a file with every section ticked would empty the tracker. */
  function parseSnapshot(text) {
    var doc;
    try { doc = JSON.parse(asText(text)); } catch (error) { throw new Error('файл не читается как JSON'); }
    if (!isPlainObject(doc)) throw new Error('это не данные Quorvel');
    var damaged = Object.keys(DOCUMENT_MEMBERS).filter(function (key) {
      if (!hasOwn(doc, key) || doc[key] === null) return false;
      return DOCUMENT_MEMBERS[key] === 'array' ? !Array.isArray(doc[key]) : !isPlainObject(doc[key]);
    });
    if (damaged.length) throw new Error('повреждён раздел ' + damaged[0]);
    if (!Array.isArray(doc.habits) || !(isPlainObject(doc.checks) || isPlainObject(doc.settings))) {
      throw new Error('в файле нет задач, отметок и настроек Quorvel');
    }
    return validateImportedState(withoutUnsafeKeys(doc));
  }

  function trackerStartOf(doc) {
    var start = doc && doc.settings && doc.settings.startDate;
    return validDate(start) ? start : datePart(doc && doc.createdAt);
  }
  /* The current document with the chosen sections of the snapshot; neither argument changes. */
  function mergeSelected(current, snapshot, parts) {
    var next = deepCopy(current);
    var snap = deepCopy(snapshot);
    var chosen = function (id) { return parts.indexOf(id) >= 0; };
    if (!isPlainObject(next.settings)) next.settings = {};
    if (chosen('settings')) {
      var pin = next.settings.securityPinV130;
      // The maximum lives in the host's own file; a document brought back does not change it.
      var maximum = next.settings.maximumSavesV153;
      next.settings = isPlainObject(snap.settings) ? snap.settings : {};
      delete next.settings.securityPinV130;
      delete next.settings.maximumSavesV153;
      if (pin) next.settings.securityPinV130 = pin;
      if (maximum !== undefined) next.settings.maximumSavesV153 = maximum;
    }
    if (chosen('tasks')) {
      TASK_MEMBERS.forEach(function (key) {
        if (hasOwn(snap, key)) next[key] = snap[key]; else delete next[key];
      });
      var order = snap.settings && snap.settings.groupOrder;
      next.settings.groupOrder = Array.isArray(order) ? order : [];
    }
    if (chosen('goals')) next.goals = snap.goals;
    if (chosen('money')) next.money = snap.money;
    // Normalisation drops ticks before the tracker start: the earlier start keeps the ticks of
    // both documents.
    if (chosen('tasks') || chosen('settings')) {
      var start = [trackerStartOf(current), trackerStartOf(snapshot)].filter(Boolean).sort()[0];
      if (start) next.settings.startDate = start;
    }
    return next;
  }
  // Runs the core's full normalisation on a document other than the open one.
  function normalizedDocument(doc) {
    var open = state;
    state = doc;
    try { normalizeState(); return state; } finally { state = open; }
  }
  function restoredDocument(snapshot, parts) { return normalizedDocument(mergeSelected(state, snapshot, parts)); }

  function sectionHasData(id, doc, raw) {
    var s = summary(doc);
    if (id === 'tasks') return s.tasks + s.checks + s.extras > 0;
    if (id === 'goals') return s.goals > 0;
    if (id === 'money') return s.money > 0;
    var settings = raw ? raw.settings : doc.settings;
    return isPlainObject(settings) && Object.keys(settings).length > 0;
  }
  // The chosen sections that hold data now and would hold none after the restore.
  function sectionsEmptied(snapshot, parts) {
    var after = restoredDocument(snapshot, parts);
    return parts.filter(function (id) {
      if (!sectionHasData(id, state, null)) return false;
      return id === 'settings' ? !sectionHasData(id, after, snapshot) : !sectionHasData(id, after, null);
    });
  }

  function announceReplaced(reason) {
    try { window.dispatchEvent(new CustomEvent('quorvel-document-replaced', { detail: { reason: reason } })); } catch (error) { reportQuietly(error); }
  }
  function pluralCopies(n) { return countText(n, 'copies'); }

  /* ----------------------------------------------------------------------------------- */
  /* Copies                                                                               */
  /* ----------------------------------------------------------------------------------- */

  /* A copy of the open document: kept in the page at once and, with the local API, written by the
     host. `lasting` tells whether the host confirmed its file. */
  async function createCheckpoint(reason, options) {
    var why = reason === undefined ? 'manual' : asText(reason);
    var o = options || {};
    if (!state) return { text: null, lasting: false, id: '', error: 'Нет данных' };
    var text = JSON.stringify(preparedStateCopy(), null, 2);
    mirrorStateLocally(text);
    var local = addLocalBackup(text, why);
    if (local) {
      local.name = asText(o.name).trim().slice(0, 80);
      local.pinned = !!o.pinned;
      local.reason = why;
    }
    if (!quorvelApiBase()) return { text: text, lasting: false, id: '', error: 'Локальный API недоступен' };
    var query = [];
    if (asText(o.name).trim()) query.push('name=' + encodeURIComponent(asText(o.name).trim()));
    if (o.pinned) query.push('pinned=1');
    try {
      var answer = await apiJson('/api/backup' + (query.length ? '?' + query.join('&') : ''), { method: 'POST', body: text, timeoutMs: 3500 });
      var id = answer && answer.ok && answer.id ? asText(answer.id) : '';
      return { text: text, lasting: !!id, id: id, error: id ? '' : 'нет ответа' };
    } catch (error) {
      return { text: text, lasting: false, id: '', error: asText(error && error.message) || 'нет ответа' };
    }
  }
  // The text of the copy, or null when there is no document or the host was there and did not
  // write it: a caller must not go on as if a lasting copy existed.
  async function createBackupNow(reason, options) {
    var result = await createCheckpoint(reason, options);
    if (result.text === null) return null;
    return quorvelApiBase() && !result.lasting ? null : result.text;
  }

  function localEntries() {
    return readLocalBackups().map(function (b) {
      return { id: b.id, createdAt: b.createdAt, size: b.size, source: 'local', reason: b.reason || 'manual', name: b.name || '', pinned: !!b.pinned };
    });
  }
  function entryTime(entry) {
    var t = Date.parse(asText(entry.createdAt));
    return isFinite(t) ? t : 0;
  }
  // Newest first; the host writes local times with an offset and the page UTC times, so the
  // instants are compared, and the texts only break ties.
  function sortEntries(list) {
    return list.sort(function (a, b) {
      return (entryTime(b) - entryTime(a)) || asText(b.createdAt).localeCompare(asText(a.createdAt));
    });
  }
  // The maximum as the document carries it for the page's own list; no save is asked for.
  function mirrorMaximum(n) {
    if (!state) return;
    if (!isPlainObject(state.settings)) state.settings = {};
    if (state.settings.maximumSavesV153 !== n) state.settings.maximumSavesV153 = n;
  }
  async function loadSaveData() {
    var seq = ++saves.loadSeq;
    var result = { entries: [], health: null, listing: 'none', listed: false, maximum: saves.maximum };
    if (quorvelApiBase()) {
      try {
        var data = await apiJson('/api/backups', { timeoutMs: 1600 });
        result.listing = 'ok';
        result.listed = Array.isArray(data && data.backups);
        result.entries = (result.listed ? data.backups : []).filter(isPlainObject).map(function (b) {
          return Object.assign({}, b, { source: 'file' });
        });
        result.health = isPlainObject(data && data.health) ? data.health : null;
        result.maximum = normalizeMaximumSaves(data && data.maximumSaves);
      } catch (error) {
        result.listing = 'failed';
      }
    }
    if (result.listing !== 'ok') result.entries = localEntries();
    sortEntries(result.entries);
    if (seq !== saves.loadSeq) return saves.entries;
    saves.entries = result.entries;
    saves.health = result.health;
    saves.listing = result.listing;
    saves.listed = result.listed;
    saves.maximum = result.maximum;
    if (result.listing === 'ok') mirrorMaximum(saves.maximum);
    return saves.entries;
  }
  async function getBackupEntries() { return loadSaveData(); }

  async function readEntryBody(entry) {
    if (entry.source === 'import') return entry.body;
    if (entry.source === 'local') {
      var copy = readLocalBackups().filter(function (b) { return b.id === entry.id; })[0];
      if (!copy || !copy.body) throw new Error('Копия не найдена');
      return copy.body;
    }
    return apiText('/api/backup?id=' + encodeURIComponent(entry.id), { timeoutMs: 2200 });
  }
  function entryById(id) { return saves.entries.filter(function (e) { return e.id === id; })[0] || null; }

  /* ----------------------------------------------------------------------------------- */
  /* Markup                                                                               */
  /* ----------------------------------------------------------------------------------- */

  function panelHtml() {
    return '<section class="saves-v150" aria-labelledby="savesTitleV150">' +
      '<header class="card saves-v150-hero"><div class="saves-v150-hero-copy">' +
      '<small class="saves-v150-eyebrow">💾 СОХРАНЕНИЯ 2.0</small><h2 id="savesTitleV150">Машина времени</h2>' +
      '<p>Понятные контрольные точки, проверка защиты и безопасное восстановление.</p></div>' +
      '<div class="saves-v150-actions">' +
      '<button type="button" id="saveCheckpointV150" class="primary">＋ Контрольная точка</button>' +
      '<button type="button" id="saveExportV150" class="ghost">Экспорт JSON</button>' +
      '<button type="button" id="saveImportV150" class="ghost">Импорт</button>' +
      '<input type="file" id="saveImportInputV150" accept="application/json,.json" hidden aria-hidden="true" tabindex="-1">' +
      '</div></header>' +
      '<div id="saveHealthV150" class="saves-v150-health">' + healthHtml() + '</div>' +
      '<div class="saves-v150-main">' +
      '<section class="card saves-v150-timeline-card" aria-labelledby="saveTimelineTitleV150">' +
      '<div class="saves-v150-timeline-head"><h3 id="saveTimelineTitleV150">🕰️ Контрольные точки</h3>' +
      '<span id="saveCountV150" class="saves-v150-count">' + pluralCopies(saves.entries.length) + '</span></div>' +
      '<div id="saveTimelineV150" class="saves-v150-timeline">' + timelineHtml() + '</div></section>' +
      '<aside class="card saves-v150-guide" aria-labelledby="saveGuideTitleV150"><h3 id="saveGuideTitleV150">Как защищены данные</h3><ul>' +
      guideItem('⚡', 'Сразу', 'Изменения записываются автоматически.') +
      guideItem('🛡️', 'Перед заменой', 'Создаётся страховочная копия.') +
      guideItem('📌', 'Без удаления', 'Закреплённые точки не входят в выбранный лимит.') +
      '</ul><div class="saves-v150-maximum"><label for="maximumSavesV153">🗂️ Максимум сохранений</label>' +
      '<small id="maximumSavesHintV150">От 3 до 100 незакреплённых копий</small>' +
      '<input type="number" id="maximumSavesV153" min="3" max="100" step="1" inputmode="numeric" value="' + saves.maximum + '" aria-describedby="maximumSavesHintV150">' +
      '</div></aside></div></section>';
  }
  function guideItem(icon, title, text) {
    return '<li><span aria-hidden="true">' + icon + '</span><div><b>' + title + '</b><small>' + text + '</small></div></li>';
  }
  function healthCard(kind, icon, title, line) {
    return '<article class="save-health-v150' + (kind ? ' ' + kind : '') + '"><span class="save-health-icon-v150" aria-hidden="true">' + icon + '</span>' +
      '<div><b>' + escapeHtml(title) + '</b><small>' + escapeHtml(line) + '</small></div></article>';
  }
  /* Fine, warning or unknown: without an answer from the host nothing is known about its files. */
  function healthHtml() {
    var h = saves.health;
    var why = saves.listing === 'none' ? 'Нет связи с приложением' : 'Список копий не получен';
    var cards = [];
    if (!h) {
      cards.push(healthCard('unknown', '❔', 'Состояние файла неизвестно', why));
      cards.push(healthCard('unknown', '❔', 'Состояние страховки неизвестно', why));
    } else {
      cards.push(h.stateOK ? healthCard('', '✅', 'Основной файл исправен', 'state.json читается и обновляется')
        : healthCard('warn', '⚠️', 'Нужна проверка файла', 'state.json не подтверждён'));
      cards.push(h.fallbackOK ? healthCard('', '🛡️', 'Страховка готова', 'Резервный .bak и профиль приложения')
        : healthCard('warn', '🟡', 'Страховка создаётся', 'Резервный .bak и профиль приложения'));
    }
    if (h && saves.listed) {
      var last = asText(h.lastBackupAt);
      cards.push(healthCard('', '🕒', last ? backupReadableTime(last) : 'ещё не создана', 'Последняя файловая копия'));
    } else {
      cards.push(healthCard('unknown', '❔', 'Неизвестно', 'Последняя файловая копия'));
    }
    return cards.join('') + copyFailureHtml();
  }
  /* An automatic copy the host could not write (its health block's `copyFailure`, present until a
     copy is written again): the save itself stood, so this is a warning under the cards, not an
     error. The host names the cause as "no-space", "no-access" or "other". */
  var COPY_FAILURE_CAUSES = { 'no-space': 'нет места на диске', 'no-access': 'нет доступа к папке с данными' };
  function copyFailureHtml() {
    var failure = saves.health && saves.health.copyFailure;
    if (!isPlainObject(failure)) return '';
    var copy = failure.copy === 'fallback' ? 'Страховочная копия state.json.bak не записана' : 'Автоматическая копия за сегодня не записана';
    var cause = Object.prototype.hasOwnProperty.call(COPY_FAILURE_CAUSES, failure.cause) ? COPY_FAILURE_CAUSES[failure.cause] : 'ошибка записи на диск';
    return healthCard('warn save-copy-failure-v150', '⚠️', copy + ': ' + cause, 'Данные сохранены; копия будет записана при следующем сохранении');
  }
  if (window.quorvelI18n && typeof window.quorvelI18n.extend === 'function') {
    try {
      window.quorvelI18n.extend({
        entries: { 'Данные сохранены; копия будет записана при следующем сохранении': 'Your data is saved; the copy will be written at the next save' },
        patterns: [[/^(Автоматическая копия за сегодня|Страховочная копия state\.json\.bak) не записана: (нет места на диске|нет доступа к папке с данными|ошибка записи на диск)$/,
          function (m, copy, cause) {
            return (copy.indexOf('state.json.bak') >= 0 ? 'The state.json.bak fallback copy was not written: ' : 'Today\'s automatic copy was not written: ') +
              ({ 'нет места на диске': 'the disk is full', 'нет доступа к папке с данными': 'no access to the data folder' }[cause] || 'a disk write error');
          }]]
      });
    } catch (error) { reportQuietly(error); }
  }
  function timelineHtml() {
    if (!saves.entries.length) return '<p class="empty mini-empty">Контрольных точек пока нет. Создайте первую перед важным изменением.</p>';
    return saves.entries.map(rowHtml).join('');
  }
  function rowHtml(entry) {
    var auto = isAutoEntry(entry);
    var icon = entry.pinned ? '📌' : auto ? '🕒' : '💾';
    return '<article class="save-point-v150' + (entry.pinned ? ' pinned' : '') + (auto ? ' auto' : '') + '" data-save-id="' + escapeAttr(entry.id) +
      '" data-save-source="' + escapeAttr(entry.source) + '">' +
      '<span class="save-point-icon-v150" aria-hidden="true">' + icon + '</span>' +
      '<div class="save-point-copy-v150"><b>' + labelHtml(entry) + '</b>' + (entry.pinned ? ' <small class="save-point-flag-v150">закреплено</small>' : '') +
      '<small class="save-point-meta-v150"><span>' + escapeHtml(backupReadableTime(entry.createdAt)) + '</span> • <span>' +
      escapeHtml(backupSizeLabel(entry.size)) + '</span> • <span>' + (entry.source === 'file' ? 'на диске' : 'в профиле') + '</span></small></div>' +
      '<div class="save-point-actions-v150">' +
      '<button type="button" class="ghost save-pin-v150' + (entry.pinned ? ' active' : '') + '" aria-pressed="' + !!entry.pinned + '" title="' +
      (entry.pinned ? 'Открепить' : 'Не удалять автоматически') + '">' + (entry.pinned ? 'Закреплено' : 'Закрепить') + '</button>' +
      '<button type="button" class="ghost save-download-v150">Скачать</button>' +
      '<button type="button" class="primary save-preview-open-v150">Открыть</button></div></article>';
  }

  function savesSettingsContentV497() {
    var history = '';
    if (previousContent) {
      var holder = document.createElement('div');
      holder.innerHTML = previousContent();
      var card = holder.querySelector('.action-history-card-v499');
      history = card ? card.outerHTML : '';
    }
    if (!history && typeof actionHistoryPanelHtml === 'function') history = actionHistoryPanelHtml();
    return '<section class="settings-save-tab-v497">' + panelHtml() + history + '</section>';
  }

  /* ----------------------------------------------------------------------------------- */
  /* Panel                                                                                */
  /* ----------------------------------------------------------------------------------- */

  function panel() { return document.querySelector('.saves-v150'); }
  function drawPanelParts() {
    var root = panel();
    if (!root) return;
    var health = root.querySelector('#saveHealthV150');
    if (health) health.innerHTML = healthHtml();
    var timeline = root.querySelector('#saveTimelineV150');
    if (timeline) timeline.innerHTML = timelineHtml();
    var count = root.querySelector('#saveCountV150');
    if (count) count.textContent = pluralCopies(saves.entries.length);
    var field = root.querySelector('#maximumSavesV153');
    if (field && document.activeElement !== field && !field.disabled) field.value = String(saves.maximum);
  }
  // Never rejects: a refresh runs in the background of every redraw of the page.
  async function refreshSaves() {
    try {
      await loadSaveData();
      drawPanelParts();
    } catch (error) {
      reportQuietly(error);
    }
    return saves.entries;
  }

  function bindBackupManager(root) {
    if (previousBinder) {
      try { previousBinder(root); } catch (error) { reportQuietly(error); }
    } else if (typeof bindActionHistoryPanel === 'function') {
      bindActionHistoryPanel(root || document);
    }
    var section = panel();
    if (!section) return;
    var page = section.closest('.settings-v497-page');
    if (page) {
      $$(':scope > .settings-v497-hero', page).forEach(function (el) { el.remove(); });
      // Without the settings centre the tab strip is the only way back to the tasks page.
      if (typeof window.openQuorvelSettingsGroupV129 === 'function') $$(':scope > .settings-tabs-v497', page).forEach(function (el) { el.remove(); });
    }
    if (section.dataset.bound !== '1') {
      section.dataset.bound = '1';
      bindPanel(section);
    }
    drawPanelParts();
    refreshSaves();
  }
  function bindPanel(section) {
    section.querySelector('#saveCheckpointV150').addEventListener('click', openCheckpointDialog);
    section.querySelector('#saveExportV150').addEventListener('click', function () { downloadCurrentJson(); });
    var input = section.querySelector('#saveImportInputV150');
    section.querySelector('#saveImportV150').addEventListener('click', function () { input.click(); });
    input.addEventListener('change', function () {
      var file = input.files && input.files[0];
      if (file) importFile(file).finally(function () { input.value = ''; });
    });
    section.querySelector('#saveTimelineV150').addEventListener('click', onTimelineClick);
    var field = section.querySelector('#maximumSavesV153');
    field.addEventListener('keydown', function (event) {
      if (event.key === 'Enter') { event.preventDefault(); commitMaximum(field); }
    });
    field.addEventListener('blur', function () { commitMaximum(field); });
    // Spinner steps and arrow keys fire "change" while the field has focus: only the value the
    // user leaves the field with (or confirms with Enter) is applied.
    field.addEventListener('change', function () { if (document.activeElement !== field) commitMaximum(field); });
  }
  function onTimelineClick(event) {
    var button = event.target && event.target.closest ? event.target.closest('button') : null;
    var row = button ? button.closest('.save-point-v150') : null;
    if (!row) return;
    var entry = entryById(row.getAttribute('data-save-id'));
    if (!entry) return;
    if (button.classList.contains('save-pin-v150')) togglePin(entry);
    else if (button.classList.contains('save-download-v150')) downloadEntry(entry);
    else if (button.classList.contains('save-preview-open-v150')) openPreview(entry);
  }

  async function togglePin(entry) {
    var pinned = !entry.pinned;
    try {
      if (entry.source === 'local') {
        var copy = readLocalBackups().filter(function (b) { return b.id === entry.id; })[0];
        if (!copy) throw new Error('Копия не найдена');
        copy.pinned = pinned;
      } else {
        await apiJson('/api/backup?action=pin&id=' + encodeURIComponent(entry.id) + '&pinned=' + (pinned ? '1' : '0'), { method: 'POST', body: '{}' });
      }
      await refreshSaves();
      showToast(pinned ? 'Контрольная точка закреплена' : 'Контрольная точка откреплена');
    } catch (error) {
      showToast('Не удалось изменить закрепление');
    }
  }
  async function downloadEntry(entry) {
    try {
      var body = await readEntryBody(entry);
      downloadTextFile(body, backupFileName('quorvel-checkpoint'));
    } catch (error) {
      showToast('Не удалось скачать копию');
    }
  }

  /* ----------------------------------------------------------------------------------- */
  /* Dialogs                                                                              */
  /* ----------------------------------------------------------------------------------- */

  if (typeof MODAL_VARIANT_CLASSES !== 'undefined' && Array.isArray(MODAL_VARIANT_CLASSES)) MODAL_VARIANT_CLASSES.push('saves-modal-v150');
  var dialogSeq = 0;
  // Opens the shared dialog with this module's content; returns a token that tells later whether
  // the dialog still shows it.
  function openSavesDialog(titleHtml, bodyHtml, okText, cancelText) {
    var modal = document.getElementById('modal');
    if (!modal) return 0;
    closeModal();
    modal.classList.add('saves-modal-v150');
    $('#modalTitle').innerHTML = titleHtml;
    $('#modalBody').innerHTML = bodyHtml;
    var submit = $('#modalSubmit');
    submit.textContent = okText;
    submit.className = 'primary';
    submit.disabled = false;
    $('#modalCancel').textContent = cancelText || 'Отмена';
    openModalDialog();
    modal.dataset.savesDialog = String(++dialogSeq);
    return dialogSeq;
  }
  function dialogStillOpen(token) {
    var modal = document.getElementById('modal');
    return !!modal && isModalOpen(modal) && modal.dataset.savesDialog === String(token) && modal.classList.contains('saves-modal-v150');
  }

  function openCheckpointDialog() {
    var token = openSavesDialog(escapeHtml('Новая контрольная точка'),
      '<div class="saves-v150-dialog"><div class="field"><label for="checkpointNameV150">Название</label>' +
      '<input id="checkpointNameV150" maxlength="80" autocomplete="off" translate="no" aria-required="true" placeholder="Например: до изменения расписания"></div>' +
      '<label class="saves-v150-check"><input type="checkbox" id="checkpointPinnedV150" checked> <span>📌 Закрепить и не удалять автоматически</span></label>' +
      '<p class="muted">Сохранятся задачи, отметки, цели, финансы и настройки. Текущая работа приложения не прервётся.</p></div>',
      'Создать');
    if (!token) return;
    var name = $('#checkpointNameV150');
    if (name) name.focus();
    $('#modalForm').onsubmit = async function (event) {
      if (event) event.preventDefault();
      var field = $('#checkpointNameV150');
      var title = field ? field.value.trim() : '';
      if (!title) {
        showToast('Введите название контрольной точки');
        if (field) field.focus();
        return;
      }
      var submit = $('#modalSubmit');
      submit.disabled = true;
      var result = await createCheckpoint('checkpoint', { name: title, pinned: !!($('#checkpointPinnedV150') || {}).checked });
      submit.disabled = false;
      if (quorvelApiBase() && !result.lasting) {
        // The page holds a copy, but the host wrote no file: saying "created" would be untrue.
        showToast('Не удалось записать контрольную точку на диск: ' + result.error);
        refreshSaves();
        return;
      }
      if (dialogStillOpen(token)) closeModal();
      await refreshSaves();
      showToast(result.lasting ? 'Контрольная точка создана' : 'Контрольная точка создана только в профиле приложения');
    };
  }

  function tileHtml(kind, count, diff) {
    return '<div class="saves-v150-tile"><b>' + countText(count, kind) + '</b><small>(' + signed(diff) + ')</small></div>';
  }
  async function openPreview(entry) {
    var snapshot;
    try {
      snapshot = parseSnapshot(await readEntryBody(entry));
    } catch (error) {
      var message = asText(error && error.message);
      showToast(entry.source === 'import' ? IMPORT_FAILED + ': ' + message : (cap(message) || 'Не удалось открыть копию'));
      return;
    }
    try {
      showPreview(entry, snapshot);
    } catch (error) {
      showToast(asText(error && error.message) || 'Не удалось открыть копию');
    }
  }
  function showPreview(entry, snapshot) {
    var now = summary(state);
    // What the restore of every section would bring, so the counts shown are the ones restored.
    var then = summary(restoredDocument(snapshot, ALL_PARTS));
    var body = '<div class="saves-v150-dialog saves-v150-preview">' +
      '<div class="saves-v150-tiles">' + tileHtml('tasks', then.tasks, then.tasks - now.tasks) + tileHtml('checks', then.checks, then.checks - now.checks) +
      tileHtml('goals', then.goals, then.goals - now.goals) + tileHtml('money', then.money, then.money - now.money) + '</div>' +
      '<p class="muted">Выберите, какие данные вернуть. Перед восстановлением текущая версия сохранится автоматически.</p>' +
      '<fieldset class="saves-v150-parts"><legend>Разделы</legend>' + PARTS.map(function (p) {
        return '<label class="saves-v150-check"><input type="checkbox" data-restore-part="' + p.id + '" checked> <span>' + p.label + '</span></label>';
      }).join('') + '</fieldset>' +
      '<div class="saves-v150-warning" id="restoreWarningV150" role="alert" hidden></div></div>';
    var token = openSavesDialog(labelHtml(entry), body, 'Восстановить выбранное');
    if (!token) return;
    var confirmedEmpty = '';
    var resetSecondStep = function () {
      confirmedEmpty = '';
      var warning = $('#restoreWarningV150');
      if (warning) { warning.hidden = true; warning.innerHTML = ''; }
      var submit = $('#modalSubmit');
      submit.textContent = 'Восстановить выбранное';
      submit.className = 'primary';
    };
    $$('[data-restore-part]', $('#modalBody')).forEach(function (box) { box.addEventListener('change', resetSecondStep); });
    $('#modalForm').onsubmit = async function (event) {
      if (event) event.preventDefault();
      var parts = $$('[data-restore-part]', $('#modalBody')).filter(function (b) { return b.checked; }).map(function (b) { return b.getAttribute('data-restore-part'); });
      if (!parts.length) { showToast('Выберите хотя бы один раздел'); return; }
      var emptied = sectionsEmptied(snapshot, parts);
      // A section that would be left empty is restored only after a second, explicit yes.
      if (emptied.length && confirmedEmpty !== emptied.join(',')) {
        confirmedEmpty = emptied.join(',');
        showEmptyWarning(emptied);
        return;
      }
      await restoreSelected(snapshot, parts, token);
    };
  }
  function showEmptyWarning(emptied) {
    var warning = $('#restoreWarningV150');
    var names = PARTS.filter(function (p) { return emptied.indexOf(p.id) >= 0; }).map(function (p) { return '<li>' + p.name + '</li>'; }).join('');
    warning.innerHTML = '<p><b>Эти разделы станут пустыми:</b></p><ul>' + names + '</ul>' +
      '<p>Сейчас в них есть данные. Восстановить всё равно?</p>';
    warning.hidden = false;
    var submit = $('#modalSubmit');
    submit.textContent = 'Да, оставить пустыми';
    submit.className = 'danger';
    submit.focus();
  }

  /* Restores the chosen sections. Refused without a lasting copy of the current document; when
     the host does not confirm the save, the previous document is put back. */
  async function restoreSelected(snapshot, parts, token) {
    var submit = $('#modalSubmit');
    var enable = function () { if (dialogStillOpen(token)) submit.disabled = false; };
    submit.disabled = true;
    var copy = await createCheckpoint('pre-restore', { name: 'До восстановления', pinned: false });
    if (!copy.lasting) {
      enable();
      showToast('Не удалось создать копию «До восстановления», восстановление отменено: ' + copy.error);
      refreshSaves();
      return false;
    }
    var previous = deepCopy(state);
    var undoBefore = historyV499.undoStack.slice();
    state = restoredDocument(snapshot, parts);
    var ok = false;
    try { ok = await saveCriticalV499('restore-selected'); } catch (error) { ok = false; }
    if (!ok) {
      putBack(previous, undoBefore);
      enable();
      showToast('Не удалось подтвердить восстановление — прежние данные возвращены');
      return false;
    }
    if (dialogStillOpen(token)) closeModal();
    announceReplaced('restore');
    render();
    showToast('Выбранные данные восстановлены');
    return true;
  }
  function putBack(previous, undoBefore) {
    state = previous;
    historyV499.undoStack = undoBefore;
    historyV499.pendingEntry = null;
    hideUndoNotice();
    mirrorStateLocally(JSON.stringify(state));
    forgetCommittedCheckpoint();
    announceReplaced('restore-undone');
    render();
  }

  function readFileText(file) {
    if (typeof file.text === 'function') return file.text();
    return new Promise(function (resolve, reject) {
      var reader = new FileReader();
      reader.onload = function () { resolve(asText(reader.result)); };
      reader.onerror = function () { reject(reader.error || new Error('файл не читается')); };
      reader.readAsText(file);
    });
  }
  async function importFile(file) {
    var text;
    try {
      text = await readFileText(file);
      parseSnapshot(text);
    } catch (error) {
      showToast(IMPORT_FAILED + ': ' + asText(error && error.message));
      return false;
    }
    var now = Date.now();
    var entry = {
      id: 'import-' + now, source: 'import', name: 'Импорт: ' + asText(file.name), createdAt: new Date(now).toISOString(),
      size: text.length, reason: 'import', body: text
    };
    await openPreview(entry);
    return true;
  }

  /* ----------------------------------------------------------------------------------- */
  /* The maximum                                                                          */
  /* ----------------------------------------------------------------------------------- */

  // How many copies the new maximum would delete at once (null when unknown).
  function copiesDeletedBy(n) {
    if (saves.listing === 'ok') {
      if (!saves.listed) return null;
      var unpinned = saves.entries.filter(function (e) { return e.source === 'file' && !e.pinned; }).length;
      return Math.max(0, unpinned - n);
    }
    if (saves.listing === 'failed') return n < saves.maximum ? null : 0;
    return Math.max(0, readLocalBackups().length - n);
  }
  var maximumAsking = false;
  function commitMaximum(field) {
    if (!field || field.disabled || maximumAsking) return;
    var n = normalizeMaximumSaves(field.value);
    field.value = String(n);
    if (n === saves.maximum) return;
    var deleted = copiesDeletedBy(n);
    if (deleted === 0) { applyMaximum(field, n); return; }
    // Nothing changes until the user agrees; the field shows the kept value meanwhile.
    field.value = String(saves.maximum);
    maximumAsking = true;
    askConfirm({
      title: 'Удалить лишние копии?',
      message: deleted === null ? 'Копии сверх нового лимита будут удалены. Закреплённые останутся.'
        : 'Незакреплённых копий сверх лимита: ' + deleted + '. Они будут удалены, закреплённые останутся.',
      okText: 'Удалить копии',
      danger: true,
      onOk: function () { field.value = String(n); applyMaximum(field, n); }
    });
    setTimeout(function () { maximumAsking = false; }, 0);
  }
  async function applyMaximum(field, n) {
    field.disabled = true;
    try {
      if (quorvelApiBase()) {
        var answer = await apiJson('/api/backups', { method: 'POST', body: JSON.stringify({ maximumSaves: n }), timeoutMs: 2500 });
        saves.maximum = normalizeMaximumSaves(answer && answer.maximumSaves);
      } else {
        saves.maximum = n;
      }
      mirrorMaximum(saves.maximum);
      writeLocalBackups(readLocalBackups());
      saveCriticalV499('maximum-saves-v153');
      field.disabled = false;
      await refreshSaves();
      showToast('Лимит сохранений: ' + saves.maximum);
      return true;
    } catch (error) {
      field.value = String(saves.maximum);
      showToast('Не удалось изменить лимит сохранений');
      return false;
    } finally {
      field.disabled = false;
      if (document.activeElement !== field) field.value = String(saves.maximum);
    }
  }

  // The maximum is mirrored from the host's own file: keeping it current is bookkeeping, not a
  // change of the user's data, and an undo keeps the value the host has.
  if (typeof registerViewOnlyPart === 'function') {
    registerViewOnlyPart(['settings', 'maximumSavesV153'], function () { return undefined; }, function (current) { return current; });
  }

  /* ----------------------------------------------------------------------------------- */
  /* English                                                                              */
  /* ----------------------------------------------------------------------------------- */

  var IMPORT_DETAILS = {
    'файл не читается как JSON': 'the file is not valid JSON',
    'это не данные Quorvel': 'this is not Quorvel data',
    'в файле нет задач, отметок и настроек Quorvel': 'it holds no Quorvel tasks, checks or settings',
    'файл не читается': 'the file cannot be read'
  };
  function englishDetail(text) {
    if (IMPORT_DETAILS[text]) return IMPORT_DETAILS[text];
    var damaged = /^повреждён раздел (\w+)$/.exec(text);
    return damaged ? 'the ' + damaged[1] + ' section is damaged' : text;
  }
  function englishCount(match, n, noun) {
    var stem = Object.keys(EN_FORMS).filter(function (s) { return noun.indexOf(s) === 0; })[0];
    var forms = EN_FORMS[stem];
    return n + ' ' + (pluralCategory('en-US', Number(n)) === 'one' ? forms[0] : forms[1]);
  }
  if (window.quorvelI18n && typeof window.quorvelI18n.extend === 'function') {
    try {
      window.quorvelI18n.extend({
        entries: {
          '💾 СОХРАНЕНИЯ 2.0': '💾 SAVES 2.0',
          'Машина времени': 'Time machine',
          'Понятные контрольные точки, проверка защиты и безопасное восстановление.': 'Clear checkpoints, a protection check and safe restores.',
          '＋ Контрольная точка': '＋ Checkpoint',
          'Экспорт JSON': 'Export JSON',
          'Импорт': 'Import',
          'Импорт:': 'Import:',
          '🕰️ Контрольные точки': '🕰️ Checkpoints',
          'Как защищены данные': 'How your data is protected',
          'Сразу': 'At once',
          'Изменения записываются автоматически.': 'Changes are saved automatically.',
          'Перед заменой': 'Before replacing',
          'Создаётся страховочная копия.': 'A safety copy is made.',
          'Без удаления': 'Never deleted',
          'Закреплённые точки не входят в выбранный лимит.': 'Pinned checkpoints do not count towards the limit.',
          '🗂️ Максимум сохранений': '🗂️ Maximum saves',
          'От 3 до 100 незакреплённых копий': '3 to 100 unpinned copies',
          'Основной файл исправен': 'Main file is healthy',
          'Нужна проверка файла': 'Main file needs a check',
          'state.json читается и обновляется': 'state.json reads and updates',
          'state.json не подтверждён': 'state.json is not confirmed',
          'Страховка готова': 'Fallback copy is ready',
          'Страховка создаётся': 'Fallback copy is being made',
          'Резервный .bak и профиль приложения': 'The .bak copy and the app profile',
          'Состояние файла неизвестно': 'Main file state unknown',
          'Состояние страховки неизвестно': 'Fallback copy state unknown',
          'Нет связи с приложением': 'No connection to the app',
          'Список копий не получен': 'The list of copies did not arrive',
          'Неизвестно': 'Unknown',
          'ещё не создана': 'none yet',
          'Последняя файловая копия': 'Latest file copy',
          'Контрольных точек пока нет. Создайте первую перед важным изменением.': 'No checkpoints yet. Create one before an important change.',
          'Автоматическая копия': 'Automatic copy',
          'До восстановления': 'Before restore',
          'До импорта': 'Before import',
          'Ручная копия': 'Manual copy',
          'закреплено': 'pinned',
          'на диске': 'on disk',
          'в профиле': 'in the app profile',
          'Открепить': 'Unpin',
          'Не удалять автоматически': 'Never delete automatically',
          'Закреплено': 'Pinned',
          'Закрепить': 'Pin',
          'Скачать': 'Download',
          'Открыть': 'Open',
          'Новая контрольная точка': 'New checkpoint',
          'Название': 'Name',
          'Например: до изменения расписания': 'For example: before the schedule change',
          '📌 Закрепить и не удалять автоматически': '📌 Pin and never delete automatically',
          'Сохранятся задачи, отметки, цели, финансы и настройки. Текущая работа приложения не прервётся.': 'Tasks, checks, goals, finances and settings are saved. The app keeps working meanwhile.',
          'Создать': 'Create',
          'Отмена': 'Cancel',
          'Введите название контрольной точки': 'Enter a name for the checkpoint',
          'Контрольная точка создана': 'Checkpoint created',
          'Контрольная точка создана только в профиле приложения': 'Checkpoint created in the app profile only',
          'Контрольная точка закреплена': 'Checkpoint pinned',
          'Контрольная точка откреплена': 'Checkpoint unpinned',
          'Не удалось изменить закрепление': 'Could not change the pin',
          'Не удалось скачать копию': 'Could not download the copy',
          'Не удалось открыть копию': 'Could not open the copy',
          'Копия не найдена': 'Copy not found',
          'Выберите, какие данные вернуть. Перед восстановлением текущая версия сохранится автоматически.': 'Choose what to bring back. The current version is saved automatically before the restore.',
          'Разделы': 'Sections',
          '✅ Задачи и отметки': '✅ Tasks and checks',
          '🎯 Цели': '🎯 Goals',
          '💰 Финансы': '💰 Finances',
          '🎨 Настройки': '🎨 Settings',
          'Задачи и отметки': 'Tasks and checks',
          'Цели': 'Goals',
          'Финансы': 'Finances',
          'Настройки': 'Settings',
          'Восстановить выбранное': 'Restore selected',
          'Выберите хотя бы один раздел': 'Choose at least one section',
          'Эти разделы станут пустыми:': 'These sections will be left empty:',
          'Сейчас в них есть данные. Восстановить всё равно?': 'They hold data now. Restore anyway?',
          'Да, оставить пустыми': 'Yes, leave them empty',
          'Не удалось подтвердить восстановление — прежние данные возвращены': 'The restore was not confirmed; your previous data is back',
          'Выбранные данные восстановлены': 'Selected data restored',
          'Удалить лишние копии?': 'Delete surplus copies?',
          'Копии сверх нового лимита будут удалены. Закреплённые останутся.': 'Copies over the new limit will be deleted. Pinned ones stay.',
          'Удалить копии': 'Delete copies',
          'Не удалось изменить лимит сохранений': 'Could not change the saves limit',
          'Нет данных': 'No data'
        },
        patterns: [
          [/^(\d+) (задач[аи]?|отмет(?:ка|ки|ок)|цел(?:ь|и|ей)|операци(?:я|и|й)|копи(?:я|и|й))$/, englishCount],
          [/^(\d+(?:[.,]\d)?) (Б|КБ|МБ)$/, function (m, n, unit) { return n + ' ' + ({ 'Б': 'B', 'КБ': 'KB', 'МБ': 'MB' })[unit]; }],
          [/^Лимит сохранений: (\d+)$/, function (m, n) { return 'Saves limit: ' + n; }],
          [/^Незакреплённых копий сверх лимита: (\d+)\. Они будут удалены, закреплённые останутся\.$/,
            function (m, n) { return 'Unpinned copies over the limit: ' + n + '. They will be deleted; pinned ones stay.'; }],
          [/^Импорт: ([\s\S]*)$/, function (m, name) { return 'Import: ' + name; }],
          [/^Файл JSON не подходит: ([\s\S]*)$/, function (m, detail) { return 'Unsuitable JSON file: ' + englishDetail(detail); }],
          [/^Не удалось записать контрольную точку на диск: ([\s\S]*)$/, function (m, why) { return 'Could not write the checkpoint to disk: ' + why; }],
          [/^Не удалось создать копию «До восстановления», восстановление отменено: ([\s\S]*)$/,
            function (m, why) { return 'Could not make the "Before restore" copy, so nothing was restored: ' + why; }]
        ]
      });
    } catch (error) { reportQuietly(error); }
  }

  /* ----------------------------------------------------------------------------------- */
  /* Install                                                                              */
  /* ----------------------------------------------------------------------------------- */

  window.createBackupNow = createBackupNow;
  window.getBackupEntries = getBackupEntries;
  window.savesSettingsContentV497 = savesSettingsContentV497;
  window.refreshBackupList = refreshSaves;
  window.bindBackupManager = bindBackupManager;
  window.quorvelSavesV150 = {
    createCheckpoint: createCheckpoint,
    refresh: refreshSaves,
    normalizeMaximumSaves: normalizeMaximumSaves,
    summary: summary,
    reasonLabel: reasonLabel,
    parseSnapshot: parseSnapshot,
    mergeSelected: mergeSelected,
    restoredDocument: restoredDocument,
    sectionsEmptied: sectionsEmptied,
    importFile: importFile,
    cache: saves
  };
  // Dates and counts are drawn in the interface language.
  window.addEventListener('quorvel-language-change', drawPanelParts);
})();
