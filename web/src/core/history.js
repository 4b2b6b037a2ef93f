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
  snapshotText: null,
  basePieces: null,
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
  historyV499.snapshotText = null;
  historyV499.basePieces = null;
  historyV499.fingerprint = domainFingerprint(state);
  historyV499.ready = true;
  historyV499.pendingEntry = null;
  return true;
}
/* The baseline from a copy the save worker prepared: its domain fingerprint, and its members as
   JSON text (see documentPieces), read back into the snapshot in a task of its own rather than
   copied from the document in the commit's. */
function takeHistoryBaselineFrom(fingerprint, pieces) {
  var text = '{';
  var first = true;
  for (var i = 0; i < pieces.keys.length; i++) {
    if (DOMAIN_SKIP_TOP.indexOf(pieces.keys[i]) >= 0 || pieces.texts[i] === null) continue;
    if (first) first = false; else text += ',';
    text += JSON.stringify(pieces.keys[i]) + ':' + pieces.texts[i];
  }
  historyV499.snapshot = null;
  historyV499.snapshotText = text + '}';
  historyV499.basePieces = { fingerprint: fingerprint, pieces: pieces };
  historyV499.fingerprint = fingerprint;
  historyV499.ready = true;
  historyV499.pendingEntry = null;
  setTimeout(baselineSnapshot, 0);
  return true;
}
function baselineSnapshot() {
  if (historyV499.snapshotText !== null && historyV499.snapshotText !== undefined) {
    historyV499.snapshot = JSON.parse(historyV499.snapshotText);
    historyV499.snapshotText = null;
  }
  return historyV499.snapshot;
}

/* Recording inside a commit: names the change against the baseline and keeps an undo point
   for deletions and renames. Returns the new entry, or null when nothing was recorded.
   `fingerprint`: the document's domain fingerprint when the caller has it already. */
function recordHistoryChange(reason, fingerprint) {
  if (!state || !historyV499.ready) return null;
  if (fingerprint === undefined) fingerprint = domainFingerprint(state);
  if (fingerprint === historyV499.fingerprint) return null;
  // The baseline snapshot is private and never mutated (a new baseline replaces it), and the
  // labels only read; so neither side needs another copy of the whole document here.
  var before = baselineSnapshot() || {};
  var after = state;
  if (isViewOnlyChange(before, after)) return null;
  if (historyV499.suppressOnce) { historyV499.suppressOnce = false; return null; }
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

/* Looking around is not a change: parts of the document that only keep what is shown (an open
   tab, a chosen period) are saved with it but make no entry and keep the undo stack. A part is
   a path in the document, a function that reduces its value to the data in it (undefined when
   there is none) and one that carries what is shown from the current value into the value an
   undo restores, so an undo does not move the user elsewhere. */
var VIEW_ONLY_PARTS = [];
function registerViewOnlyPart(path, reduce, carry) { VIEW_ONLY_PARTS.push({ path: path, reduce: reduce, carry: carry }); }
function carryViewOnlyParts(current, restored) {
  VIEW_ONLY_PARTS.forEach(function (part) {
    var holder = restored;
    for (var i = 0; i < part.path.length - 1; i++) {
      if (!isPlainObject(holder[part.path[i]]) || !hasOwn(holder, part.path[i])) return;
      holder = holder[part.path[i]];
    }
    var leaf = part.path[part.path.length - 1];
    var value = part.carry(valueAtPath(current, part.path), hasOwn(holder, leaf) ? holder[leaf] : undefined);
    if (value !== undefined) holder[leaf] = value;
  });
}
function valueAtPath(doc, path) {
  var value = doc;
  for (var i = 0; i < path.length; i++) {
    if (!isPlainObject(value) || !hasOwn(value, path[i])) return undefined;
    value = value[path[i]];
  }
  return value;
}
// A shallow copy of the document with every view-only part reduced; the document is not touched.
function withDataPartsOnly(doc) {
  var copy = Object.assign({}, doc);
  VIEW_ONLY_PARTS.forEach(function (part) {
    var holder = copy;
    for (var i = 0; i < part.path.length - 1; i++) {
      if (!isPlainObject(holder[part.path[i]]) || !hasOwn(holder, part.path[i])) return;
      holder = holder[part.path[i]] = Object.assign({}, holder[part.path[i]]);
    }
    var leaf = part.path[part.path.length - 1];
    var reduced = part.reduce(hasOwn(holder, leaf) ? holder[leaf] : undefined);
    if (reduced === undefined) delete holder[leaf]; else holder[leaf] = reduced;
  });
  return copy;
}
function isViewOnlyChange(before, after) {
  var touched = VIEW_ONLY_PARTS.some(function (part) { return !same(valueAtPath(before, part.path), valueAtPath(after, part.path)); });
  return touched && domainFingerprint(withDataPartsOnly(before)) === domainFingerprint(withDataPartsOnly(after));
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
  // Completing a planned payment rewrites its date too: one slip of "✓" must be reversible.
  if (/delete|remove|rename|money-complete/.test(r) || /удален|удалён|переименован/.test(t)) return true;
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
  if (state) carryViewOnlyParts(state, restored);
  state = restored;
  historyV499.suppressOnce = true;
  normalizeState();
  // Modules that keep something read from the document (its look, its layout) read it again.
  window.dispatchEvent(new Event('quorvel-document-replaced'));
  render();
  setSaveIndicator('saving', 'Сохранение отмены…');
  var ok = await writeCheckpoint('undo');
  if (ok) {
    takeHistoryBaseline();
    // The undo's own checkpoint is confirmed, so there is nothing left to keep out of the
    // history: the next real change must be recorded.
    historyV499.suppressOnce = false;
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
    '<div class="action-history-list-v499" tabindex="0" role="region" aria-label="История действий">' + (rows || '<div class="empty mini-empty">История появится после первого изменения.</div>') + '</div>' +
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
    var reason = historyV499.lastEventReason || 'detected-change';
    if (!saveWorker()) {
      if (domainFingerprint(state) !== historyV499.fingerprint) queueCommit(reason);
      return;
    }
    // A save already asked for records whatever changed by then.
    if (saveEngineV499.debounceTimer) return;
    domainFingerprintSoon().then(function (fingerprint) {
      if (state && historyV499.ready && fingerprint !== historyV499.fingerprint) queueCommit(reason);
    }, reportQuietly);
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

