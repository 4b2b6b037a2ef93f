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

function addedCount(beforeList, afterList) {
  var had = itemKeyMap(beforeList);
  var count = 0;
  itemKeyMap(afterList).forEach(function (item, key) { if (!had.has(key)) count++; });
  return count;
}
// The name of a budget the change removed without making another (a rename makes one).
function removedBudget(before, after) {
  var budgets = function (doc) {
    var f = doc && doc.settings && doc.settings.finance;
    return f && isPlainObject(f.budgets) ? f.budgets : {};
  };
  var b = budgets(before), a = budgets(after);
  var gone = Object.keys(b).filter(function (name) { return !hasOwn(a, name); });
  var made = Object.keys(a).filter(function (name) { return !hasOwn(b, name); });
  return gone.length && !made.length ? gone[0] : null;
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
  if (money.added && r === 'finance-import') return 'Импорт выписки: ' + operationsCountRu(addedCount(before.money, after.money));
  var budget = removedBudget(before, after);
  if (budget !== null) return 'Удалён бюджет «' + budget + '»';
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

