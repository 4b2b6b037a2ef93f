/* ---- the view ---- */

// What the operations panel lists in the current render; the search re-filters it.
var financeViewV127 = { operations: [] };

function renderWork() { withPinnedPreferences(drawWork); }
function drawWork() {
  var box = $('#view');
  if (!box || !state) return;
  var cfg = financeConfigV127();
  var prefs = financePreferencesV127();
  document.body.classList.toggle('qv-hide-money-v129', prefs.hideMoney);
  var tab = cfg.tab, period = cfg.period;
  var items = financePeriodItems(period);
  var sorted = sortMoneyByDate(items, false);
  financeViewV127.operations = [];
  var empty = !moneyList().length && tab === 'overview';
  var content;
  if (empty) {
    content = guidedEmptyV154({ icon: '💰', title: 'Добавьте первую операцию',
      text: 'Начните с дохода или расхода — баланс, категории и история рассчитаются автоматически.',
      primary: 'Добавить доход', action: 'income', secondary: 'Расход можно добавить кнопкой вверху' });
  } else if (tab === 'overview') {
    financeViewV127.operations = sorted;
    content = '<div class="finance-overview-v127">' + operationsPanelHtml() +
      '<div class="finance-side-v127">' + categoriesPanelHtml(items) + forecastCardHtml(items) + '</div></div>';
  } else if (tab === 'operations') {
    financeViewV127.operations = sorted;
    content = operationsPanelHtml();
  } else if (tab === 'plan') {
    content = planHtml();
  } else if (tab === 'budgets') {
    content = budgetsHtml();
  } else {
    content = goalCardHtml();
  }
  box.innerHTML = '<div class="finance-v127">' +
    '<section class="card finance-hero-v127"><div><span class="finance-kicker-v127">Личный финансовый центр</span>' +
    '<p>Деньги под контролем — без сложной бухгалтерии.</p></div><div class="finance-hero-actions-v127">' +
    '<button type="button" class="primary" id="addIncomeV127">↗ Добавить доход</button>' +
    '<button type="button" class="ghost" id="addExpenseV127">↘ Добавить расход</button></div></section>' +
    '<div class="finance-command-v127">' + financeBarHtml('data-fin-tab', FINANCE_TABS, tab, 'Разделы') +
    financeBarHtml('data-fin-period', FINANCE_PERIODS, period, 'Период') + '</div>' +
    (empty ? '' : financeKpisHtml(financeTotals(items), period)) + content + '</div>';
  renderFinanceRows();
  bindWork(box.firstChild);
  scheduleFinanceRows();
}
function renderFinanceRows() { withPinnedPreferences(drawFinanceRows); }
function drawFinanceRows() {
  var list = $('#financeRowsV127');
  if (!list) return;
  var search = $('#financeSearchV127'), type = $('#financeTypeV127');
  var query = search ? search.value : '', kind = type ? type.value : 'all';
  var base = financeViewV127.operations;
  var shown = filterOperations(base, query, kind);
  var filtered = asText(query).trim() !== '' || kind !== 'all';
  list.innerHTML = financeRowsHtml(shown, base.length && filtered ? 'Ничего не найдено.' : 'Здесь появятся доходы и расходы.');
  scheduleFinanceRows();
}
function bindWork(root) {
  if (!root) return;
  root.addEventListener('click', onWorkClick);
  var search = $('#financeSearchV127', root), type = $('#financeTypeV127', root);
  if (search) search.addEventListener('input', renderFinanceRows);
  if (type) type.addEventListener('change', renderFinanceRows);
}
// One delegated handler for the whole view, so rows drawn by the search need no binding.
function onWorkClick(event) {
  var target = event.target && event.target.closest ? event.target.closest('button') : null;
  if (!target) return;
  var data = target.dataset;
  if (target.id === 'addIncomeV127') openMoneyModalV127(null, MONEY_INCOME);
  else if (target.id === 'addExpenseV127') openMoneyModalV127(null, MONEY_EXPENSE);
  else if (target.id === 'addBudgetV127') openBudgetModalV127('');
  else if (target.id === 'editFinanceGoalV127') openFinanceGoalModalV127();
  else if (target.id === 'financeExportV127') exportFinanceCsvV127();
  else if (target.id === 'financeImportV127') pickStatementFile();
  else if (data.finTab !== undefined) chooseFinanceView('tab', data.finTab);
  else if (data.finPeriod !== undefined) chooseFinanceView('period', data.finPeriod);
  else if (data.finComplete !== undefined) completeMoneyItem(data.finComplete);
  else if (data.moneyEdit !== undefined) openMoneyModalV127(data.moneyEdit);
  else if (data.moneyDelete !== undefined) deleteMoneyItem(data.moneyDelete);
  else if (data.budgetEdit !== undefined) openBudgetModalV127(data.budgetEdit);
}
function chooseFinanceView(key, value) {
  var cfg = financeConfigV127();
  if (cfg[key] === value) return;
  cfg[key] = value;
  render();
  saveNow('finance-view');
  var again = $('[data-fin-' + key + '=' + cssString(value) + ']');
  if (again) again.focus();
}

/* ---- changes ---- */

function completeMoneyItem(id) {
  var item = moneyById(id);
  if (!item) return;
  item.status = 'completed';
  item.due = todayKey();
  saveImmediately('money-complete');
  render();
  showToast('Операция выполнена');
}
function deleteMoneyItem(id) {
  var item = moneyById(id);
  if (!item) return;
  var remove = function () {
    if (!state) return;
    forgetRecurringDate(item);
    state.money = moneyList().filter(function (m) { return !m || asText(m.id) !== asText(id); });
    render();
    saveImmediately('money-delete');
    showToast('Операция удалена');
  };
  if (!financePreferencesV127().confirmDelete) { remove(); return; }
  askConfirm({ title: 'Удалить операцию?', message: 'Точно удалить операцию «' + asText(item.title) + '»?', okText: 'Удалить', danger: true, onOk: remove });
}

