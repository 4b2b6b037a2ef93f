/* ---- markup ---- */

// Always the Russian forms by Russian rules; the English comes from the localisation module.
function completedOperationsText(count) {
  return pluralText('ru', count, { one: 'завершённая операция', few: 'завершённые операции', many: 'завершённых операций', other: 'завершённой операции' });
}
function userText(text) { return '<span translate="no">' + escapeHtml(text) + '</span>'; }
function categoryHtml(name) { return name === FINANCE_NO_CATEGORY ? escapeHtml(name) : userText(name); }
function financeHeadHtml(kicker, title, extra) {
  return '<div class="card-head finance-head-v127"><div><span class="finance-kicker-v127">' + escapeHtml(kicker) + '</span>' +
    '<h2>' + escapeHtml(title) + '</h2></div>' + (extra || '') + '</div>';
}

function financeRowHtml(item) {
  var expense = moneyType(item) === MONEY_EXPENSE;
  var planned = !isCompleted(item);
  var id = escapeAttr(item.id);
  var due = moneyDue(item);
  var meta = categoryHtml(moneyCategoryName(item)) + (due ? ' • ' + escapeHtml(formatDateShort(due)) : '');
  return '<div class="finance-row-v127 ' + (expense ? 'expense' : 'income') + (planned ? ' planned' : '') + '" data-money-id="' + id + '">' +
    '<span class="finance-row-icon-v127" aria-hidden="true">' + (expense ? '↘' : '↗') + '</span>' +
    '<div class="finance-row-main-v127"><b translate="no">' + escapeHtml(item.title) + '</b><small>' + meta + '</small>' +
    (item.note ? '<small class="finance-row-note-v127" translate="no">' + escapeHtml(item.note) + '</small>' : '') + '</div>' +
    (planned ? '<span class="finance-tag-v127">Запланировано</span>' : '') +
    '<b class="finance-amount-v127">' + (expense ? '-' : '+') + escapeHtml(financeRubV127(moneyAmount(item))) + '</b>' +
    '<div class="finance-row-actions-v127">' +
    (planned ? '<button type="button" class="icon-btn" data-fin-complete="' + id + '" title="Отметить выполненной" aria-label="Отметить выполненной">✓</button>' : '') +
    '<button type="button" class="icon-btn" data-money-edit="' + id + '" title="Изменить" aria-label="Изменить">✎</button>' +
    '<button type="button" class="icon-btn" data-money-delete="' + id + '" title="Удалить" aria-label="Удалить">×</button>' +
    '</div></div>';
}
/* Long lists: the first rows are drawn with the view and the rest follow in batches right after,
   each in a task of its own, so a tab with hundreds of operations appears at once and the page
   keeps answering. A batch goes where its placeholder stands; a redraw drops the placeholders,
   and with them whatever of the old list was still to come. */
var FINANCE_FIRST_ROWS = 60;
var FINANCE_ROW_BATCH = 60;
var financeRowsLater = { next: 0, lists: {}, timer: null };
function financeRowsHtml(items, emptyText) {
  if (!items.length) return '<div class="empty mini-empty">' + escapeHtml(emptyText) + '</div>';
  if (items.length <= FINANCE_FIRST_ROWS) return items.map(financeRowHtml).join('');
  var key = String(++financeRowsLater.next);
  financeRowsLater.lists[key] = items.slice(FINANCE_FIRST_ROWS);
  return items.slice(0, FINANCE_FIRST_ROWS).map(financeRowHtml).join('') + '<div class="finance-rows-later-v127" data-fin-later="' + key + '" hidden></div>';
}
function scheduleFinanceRows() {
  if (financeRowsLater.timer === null) financeRowsLater.timer = setTimeout(drawFinanceRowsLater, 0);
}
function drawFinanceRowsLater() {
  financeRowsLater.timer = null;
  var mark = document.querySelector('[data-fin-later]');
  var lists = financeRowsLater.lists;
  if (!mark) { financeRowsLater.lists = {}; return; }
  var key = mark.getAttribute('data-fin-later');
  var rest = lists[key] || [];
  withPinnedPreferences(function () { mark.insertAdjacentHTML('beforebegin', rest.slice(0, FINANCE_ROW_BATCH).map(financeRowHtml).join('')); });
  if (rest.length > FINANCE_ROW_BATCH) lists[key] = rest.slice(FINANCE_ROW_BATCH);
  else { delete lists[key]; mark.parentNode.removeChild(mark); }
  // Lists whose placeholder a redraw removed are forgotten.
  Object.keys(lists).forEach(function (k) { if (!document.querySelector('[data-fin-later="' + k + '"]')) delete lists[k]; });
  if (document.querySelector('[data-fin-later]')) scheduleFinanceRows();
}
// The operations panel's list under the search text and type filter.
function filterOperations(items, query, type) {
  var q = asText(query).trim().toLowerCase();
  return items.filter(function (item) {
    if (type && type !== 'all' && moneyType(item) !== type) return false;
    if (!q) return true;
    return (asText(item.title) + ' ' + asText(item.category) + ' ' + asText(item.note)).toLowerCase().indexOf(q) >= 0;
  });
}

// While amounts are hidden, a figure takes keyboard focus so that focus can reveal it as hover does.
function revealFocusAttr() { return financePreferencesV127().hideMoney ? ' tabindex="0"' : ''; }
function financeKpisHtml(totals, period) {
  var positive = totals.balance >= 0n;
  var card = function (kind, caption, value, note) {
    return '<article class="card finance-kpi-v127 ' + kind + '"><span>' + escapeHtml(caption) + '</span>' +
      '<b class="finance-kpi-value-v127" style="--finance-chars:' + Math.max(10, value.length) + '"' + revealFocusAttr() + '>' + escapeHtml(value) + '</b>' +
      '<small>' + escapeHtml(note) + '</small></article>';
  };
  return '<section class="finance-kpis-v127">' +
    card('income', 'Доходы · ' + financePeriodCaption(period), '+' + moneyText(totals.income), completedOperationsText(totals.count)) +
    card('expense', 'Расходы', MINUS_SIGN + moneyText(totals.expense), expenseShareText(totals) + ' от доходов') +
    card(positive ? 'balance' : 'expense', 'Баланс', (positive ? '+' : MINUS_SIGN) + moneyText(positive ? totals.balance : -totals.balance),
      positive ? 'Положительный результат' : 'Расходы выше доходов') +
    card('free', 'Свободные деньги', moneyText(positive ? totals.balance : 0n), 'После учтённых расходов') +
    '</section>';
}
function operationsPanelHtml() {
  var typeOptions = [['all', 'Все типы'], [MONEY_INCOME, 'Доход'], [MONEY_EXPENSE, 'Расход']].map(function (o) {
    return '<option value="' + escapeAttr(o[0]) + '">' + escapeHtml(o[1]) + '</option>';
  }).join('');
  return '<section class="card finance-panel-v127 finance-operations-v127">' +
    financeHeadHtml('История', 'Операции', '<div class="finance-head-actions-v127"><button type="button" class="ghost" id="financeImportV127">Импорт выписки</button>' +
      '<button type="button" class="ghost" id="financeExportV127">Экспорт CSV</button></div>') +
    '<div class="finance-filters-v127">' +
    '<input type="search" id="financeSearchV127" placeholder="Поиск" aria-label="Поиск" autocomplete="off">' +
    '<select id="financeTypeV127" aria-label="Тип операции">' + typeOptions + '</select></div>' +
    '<div class="finance-rows-v127" id="financeRowsV127"></div></section>';
}
function categoriesPanelHtml(items) {
  var groups = financeCategoriesV127(items);
  var rows = groups.map(function (g) {
    return '<div class="finance-cat-v127"><div class="finance-cat-line-v127"><b>' + categoryHtml(g.name) + '</b>' +
      '<span class="finance-cat-figures-v127"' + revealFocusAttr() + '><small>' + g.share + '% расходов</small> <b>' + escapeHtml(moneyText(g.minor)) + '</b></span></div>' +
      '<div class="progress-line"><i style="width:' + g.share + '%"></i></div></div>';
  }).join('');
  return '<section class="card finance-panel-v127">' + financeHeadHtml('Структура расходов', 'Категории') +
    '<div class="finance-categories-v127">' + (rows || '<div class="empty mini-empty">Пока нет данных за выбранный период.</div>') + '</div></section>';
}
function forecastCardHtml(items) {
  var incomeMinor = 0n, expenseMinor = 0n, count = 0;
  items.forEach(function (item) {
    if (isCompleted(item)) return;
    count++;
    if (moneyType(item) === MONEY_EXPENSE) expenseMinor += itemMinor(item);
    else incomeMinor += itemMinor(item);
  });
  return '<section class="card finance-panel-v127 finance-forecast-v127"><span class="finance-kicker-v127">Ближайшие операции</span>' +
    '<b class="finance-forecast-count-v127">' + count + '</b>' +
    '<p>Ожидается: +' + escapeHtml(moneyText(incomeMinor)) + '<br>Запланировано: ' + MINUS_SIGN +
    escapeHtml(moneyText(expenseMinor)) + '</p>' +
    '<button type="button" class="ghost" data-fin-tab="plan">Открыть план</button></section>';
}
function planHtml() {
  var today = todayKey();
  var planned = sortMoneyByDate(moneyList().filter(function (item) { return !isCompleted(item); }), true);
  var overdue = planned.filter(function (item) { return moneyDue(item) !== '' && moneyDue(item) < today; });
  var upcoming = planned.filter(function (item) { return moneyDue(item) === '' || moneyDue(item) >= today; });
  var panel = function (kicker, title, list, badge, empty) {
    return '<section class="card finance-panel-v127">' +
      financeHeadHtml(kicker, title, '<span class="pill ' + badge + '">' + list.length + '</span>') +
      '<div class="finance-rows-v127">' + financeRowsHtml(list, empty) + '</div></section>';
  };
  return '<div class="finance-plan-v127">' +
    panel('Требуют внимания', 'Просрочено', overdue, 'red', 'Просроченных операций нет — отлично.') +
    panel('Прогноз', 'Предстоящие платежи', upcoming, 'neutral', 'Добавьте будущий доход или платёж.') + '</div>';
}
function budgetsHtml() {
  var rows = financeBudgetRowsV127().map(function (row) {
    var limited = row.baseMinor > 0n;
    var carry = row.carries ? '<small class="finance-budget-carry-v127">Перенос с прошлого месяца: ' +
      (row.carryMinor < 0n ? MINUS_SIGN : '+') + escapeHtml(moneyText(row.carryMinor < 0n ? -row.carryMinor : row.carryMinor)) + '</small>' : '';
    return '<button type="button" class="finance-budget-v127' + (row.over ? ' over' : '') + '" data-budget-edit="' + escapeAttr(row.name) + '">' +
      '<span class="finance-budget-line-v127"><b>' + categoryHtml(row.name) + '</b>' +
      '<span>' + (!limited ? 'Задать лимит' : row.over ? 'перерасход ' + escapeHtml(moneyText(row.overMinor))
        : escapeHtml(moneyText(row.leftMinor)) + ' осталось') + '</span></span>' +
      '<small>' + (limited ? escapeHtml(moneyText(row.spentMinor) + ' из ' + moneyText(row.limitMinor))
        : 'Потрачено ' + escapeHtml(moneyText(row.spentMinor)) + ' • лимит не задан') + '</small>' + carry +
      '<span class="progress-line"><i style="width:' + row.width + '%"></i></span></button>';
  }).join('');
  return '<section class="card finance-panel-v127 finance-budgets-v127">' +
    financeHeadHtml('Контроль без давления', 'Бюджеты месяца', '<button type="button" class="ghost" id="addBudgetV127">+ Лимит</button>') +
    '<div class="finance-budget-grid-v127">' + (rows || '<div class="empty mini-empty">Создайте первый лимит — например, на еду или развлечения.</div>') + '</div></section>';
}
function goalCardHtml() {
  var g = financeGoalProgressV127();
  var amounts = g.targetMinor > 0n ? escapeHtml(moneyText(g.currentMinor) + ' из ' + moneyText(g.targetMinor))
    : 'Укажите сумму и начните формировать накопления.';
  return '<section class="card finance-goal-v127"><div class="finance-goal-copy-v127"><span class="finance-kicker-v127">Накопления</span>' +
    '<h2>' + (g.title ? userText(g.title) : 'Финансовая цель') + '</h2><p>' + amounts + '</p>' +
    '<div class="progress-line"><i style="width:' + g.percent + '%"></i></div><small>' + g.percent + '% выполнено</small></div>' +
    '<div class="finance-goal-ring-v127" style="--goal:' + (g.percent * 3.6) + 'deg" role="img" aria-label="' + g.percent + '%"><b>' + g.percent + '%</b></div>' +
    '<button type="button" class="primary" id="editFinanceGoalV127">Настроить цель</button></section>';
}
function financeBarHtml(attribute, items, active, label) {
  return '<div class="finance-bar-v127" role="group" aria-label="' + escapeAttr(label) + '">' + items.map(function (item) {
    var on = item.id === active;
    return '<button type="button" ' + attribute + '="' + item.id + '" class="' + (on ? 'active' : '') + '" aria-pressed="' + on + '">' + escapeHtml(item.label) + '</button>';
  }).join('') + '</div>';
}

