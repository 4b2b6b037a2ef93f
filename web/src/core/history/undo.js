function isUndoableChange(before, after, reason, title) {
  var r = asText(reason).toLowerCase();
  var t = asText(title).toLowerCase();
  // Completing a planned payment rewrites its date too: one slip of "✓" must be reversible.
  // A whole statement import is one change, and one undo takes it back.
  if (/delete|remove|rename|money-complete|finance-import/.test(r) || /удален|удалён|переименован/.test(t)) return true;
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
  announceDocumentReplaced('undo');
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

