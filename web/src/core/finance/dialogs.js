/* ---- dialogs ---- */

function openFinanceDialog(title, submitText, bodyHtml, onSubmit, focusId) {
  var modal = $('#modal'), form = $('#modalForm');
  if (!modal || !form || !state) return false;
  MODAL_VARIANT_CLASSES.forEach(function (c) { modal.classList.remove(c); });
  $('#modalTitle').textContent = title;
  $('#modalBody').innerHTML = bodyHtml;
  var submit = $('#modalSubmit');
  submit.textContent = submitText;
  submit.className = 'primary';
  $('#modalCancel').textContent = 'Отмена';
  // The toasts are the validation: a refused dialog stays open with what was typed.
  form.onsubmit = function (event) {
    if (event) event.preventDefault();
    onSubmit();
  };
  openModalDialog();
  var field = document.getElementById(focusId);
  if (field) field.focus();
  return true;
}
function fieldValue(id) { var el = document.getElementById(id); return el ? el.value : ''; }
function moneyField(id, label, value, placeholder) {
  return '<div class="field"><label for="' + id + '">' + escapeHtml(label) + '</label>' +
    '<input id="' + id + '" inputmode="decimal" autocomplete="off" placeholder="' + escapeAttr(placeholder) + '" value="' + escapeAttr(value) + '"></div>';
}
// An amount as the user would type it back: the interface's decimal mark, no grouping.
function moneyInputText(value) {
  var n = Number(value);
  if (!isFinite(n) || n === 0) return '';
  var minor = amountMinor(n);
  var cents = minor % 100n;
  var text = String(minor / 100n) + (cents ? '.' + String(cents).padStart(2, '0').replace(/0$/, '') : '');
  return financeLanguage() === 'en' ? text : text.replace('.', ',');
}

function defaultMoneyCategory(type) { return proposedText(type === MONEY_EXPENSE ? 'Покупки' : 'Работа'); }
function openMoneyModalV127(id, forcedType) {
  var item = typeof id === 'string' || typeof id === 'number' ? moneyById(id) : undefined;
  var forced = forcedType === MONEY_INCOME || forcedType === MONEY_EXPENSE ? forcedType : '';
  var type = forced || (item ? moneyType(item) : MONEY_INCOME);
  var sign = financeCurrencySign(financePreferencesV127().currency);
  var status = item && !isCompleted(item) ? 'planned' : 'completed';
  var radio = function (value, label) {
    return '<label class="finance-type-v127"><input type="radio" name="finType" value="' + value + '"' + (type === value ? ' checked' : '') + '>' +
      '<span>' + escapeHtml(label) + '</span></label>';
  };
  var body = '<div class="finance-dialog-v127">' +
    '<div class="finance-type-switch-v127" role="radiogroup" aria-label="Тип операции">' + radio(MONEY_INCOME, '↗ Доход') + radio(MONEY_EXPENSE, '↘ Расход') + '</div>' +
    '<div class="field"><label for="moneyAmount">' + escapeHtml('Сумма, ' + sign) + '</label>' +
    '<input id="moneyAmount" inputmode="decimal" autocomplete="off" aria-required="true" placeholder="0" value="' + escapeAttr(item ? moneyInputText(moneyAmount(item)) : '') + '"></div>' +
    '<div class="field"><label for="moneyTitle">Название</label>' +
    '<input id="moneyTitle" aria-required="true" autocomplete="off" placeholder="Например: оплата проекта" value="' + escapeAttr(item ? item.title : '') + '" translate="no"></div>' +
    '<div class="finance-dialog-pair-v127">' +
    '<div class="field"><label for="moneyCat">Категория</label><input id="moneyCat" list="financeCatsV127" autocomplete="off" value="' +
    escapeAttr(item ? item.category : defaultMoneyCategory(type)) + '" translate="no">' +
    '<datalist id="financeCatsV127">' + FINANCE_CATEGORY_SUGGESTIONS.map(function (c) { return '<option value="' + escapeAttr(proposedText(c)) + '"></option>'; }).join('') + '</datalist></div>' +
    '<div class="field"><label for="moneyDue">Дата</label><input id="moneyDue" type="date" value="' + escapeAttr(item && validDate(item.due) ? item.due : todayKey()) + '"></div></div>' +
    '<div class="field"><label for="moneyStatus">Состояние</label><select id="moneyStatus">' +
    '<option value="completed"' + (status === 'completed' ? ' selected' : '') + '>Получено / оплачено</option>' +
    '<option value="planned"' + (status === 'planned' ? ' selected' : '') + '>Запланировано</option></select></div>' +
    repeatFieldsHtml(item) +
    '<div class="field"><label for="moneyNote">Комментарий</label><textarea id="moneyNote" rows="2" placeholder="Необязательно" translate="no">' +
    escapeHtml(item ? item.note : '') + '</textarea></div></div>';
  var title = item ? 'Изменить операцию' : forced === MONEY_EXPENSE ? 'Новый расход' : 'Новый доход';
  if (!openFinanceDialog(title, item ? 'Сохранить' : 'Добавить', body, function () { submitMoneyDialog(item ? asText(item.id) : ''); }, 'moneyAmount')) return;
  bindRepeatFields();
  // A new operation's category follows the type until the user types one of their own.
  if (!item) {
    $$('input[name="finType"]').forEach(function (input) {
      input.addEventListener('change', function () {
        var cat = $('#moneyCat');
        var other = defaultMoneyCategory(input.value === MONEY_EXPENSE ? MONEY_INCOME : MONEY_EXPENSE);
        if (input.checked && cat && cat.value === other) cat.value = defaultMoneyCategory(input.value);
      });
    });
  }
}
function submitMoneyDialog(id) {
  var amountText = fieldValue('moneyAmount');
  var amount = parseMoneyInput(amountText);
  if (!amountText.trim() || !isFinite(amount)) { showToast('Введите сумму'); return; }
  var title = fieldValue('moneyTitle').trim();
  if (!title) { showToast('Введите название'); return; }
  var checked = $('input[name="finType"]:checked');
  var existing = id ? moneyById(id) : null;
  var due = validDate(fieldValue('moneyDue')) ? fieldValue('moneyDue') : '';
  var repeat = readRepeatFields(due);
  if (repeat.error) { showToast(repeat.error); return; }
  var originalDue = existing ? moneyDue(existing) : due;
  var item = existing || { id: uniqueId('money') };
  item.type = checked && checked.value === MONEY_EXPENSE ? MONEY_EXPENSE : MONEY_INCOME;
  item.amount = amount;
  item.title = title;
  item.category = fieldValue('moneyCat').trim() || FINANCE_NO_CATEGORY;
  item.due = due;
  item.status = fieldValue('moneyStatus') === 'planned' ? 'planned' : 'completed';
  item.note = fieldValue('moneyNote').trim();
  if (!existing) {
    if (!Array.isArray(state.money)) state.money = [];
    state.money.push(item);
  }
  applyRepeat(item, repeat, originalDue);
  closeModal();
  render();
  saveImmediately(existing ? 'money-edit' : 'money-add');
  showToast(existing ? 'Операция обновлена' : 'Операция добавлена');
}

function openBudgetModalV127(name) {
  var budgets = financeConfigV127().budgets;
  var original = asText(name);
  var exists = original !== '' && hasOwn(budgets, original);
  var sign = financeCurrencySign(financePreferencesV127().currency);
  var body = '<div class="finance-dialog-v127">' +
    '<div class="field"><label for="budgetNameV127">Категория</label><input id="budgetNameV127" autocomplete="off" placeholder="Например: Еда" value="' +
    escapeAttr(original) + '" translate="no"></div>' +
    moneyField('budgetLimitV127', 'Лимит на месяц, ' + sign, exists ? moneyInputText(budgetLimit(budgets, original)) : '', '15000') +
    '<label class="finance-check-v127"><input type="checkbox" id="budgetCarryV127"' + (exists && budgetCarries(original) ? ' checked' : '') + '>' +
    '<span>Переносить остаток</span></label>' +
    '<small class="muted">Остаток прошлого месяца добавится к лимиту, перерасход — вычтется.</small>' +
    (exists ? '<button type="button" class="ghost danger-text" id="budgetDeleteV127">Удалить бюджет</button>' : '') + '</div>';
  if (!openFinanceDialog(exists ? 'Изменить бюджет' : 'Новый бюджет', 'Сохранить', body, function () { submitBudgetDialog(original); },
    original ? 'budgetLimitV127' : 'budgetNameV127')) return;
  var remove = document.getElementById('budgetDeleteV127');
  if (remove) remove.addEventListener('click', function () { deleteBudget(original); });
}
// The operations stay; only the limit (and its place and carry-over) goes. Undo brings it back.
function deleteBudget(name) {
  var drop = function () {
    var cfg = financeConfigV127();
    if (!hasOwn(cfg.budgets, name)) return;
    delete cfg.budgets[name];
    if (Array.isArray(cfg.budgetOrder)) cfg.budgetOrder = cfg.budgetOrder.filter(function (key) { return key !== name; });
    setBudgetCarry(name, false);
    closeModal();
    saveImmediately('finance-budget-delete');
    render();
    showToast('Бюджет удалён');
  };
  askConfirm({ title: 'Удалить бюджет?', message: 'Удалить лимит «' + name + '»? Операции останутся.', okText: 'Удалить', danger: true, onOk: drop });
}
function submitBudgetDialog(original) {
  var name = fieldValue('budgetNameV127').trim();
  var limit = parseMoneyInput(fieldValue('budgetLimitV127'));
  if (!name || !isFinite(limit)) { showToast('Укажите категорию и лимит'); return; }
  var budgets = financeConfigV127().budgets;
  var renamed = original !== '' && original !== name && hasOwn(budgets, original);
  var cfg = financeConfigV127();
  cfg.budgetOrder = nextBudgetOrder(budgets, renamed ? original : '', name);
  var carry = !!($('#budgetCarryV127') && $('#budgetCarryV127').checked);
  if (renamed) { delete budgets[original]; setBudgetCarry(original, false); }
  setBudget(budgets, name, limit);
  setBudgetCarry(name, carry);
  closeModal();
  saveImmediately(renamed ? 'finance-budget-rename' : 'finance-budget');
  render();
  showToast('Бюджет сохранён');
}

function openFinanceGoalModalV127() {
  var goal = financeConfigV127().goal;
  var sign = financeCurrencySign(financePreferencesV127().currency);
  var body = '<div class="finance-dialog-v127">' +
    '<div class="field"><label for="finGoalTitleV127">Название</label><input id="finGoalTitleV127" autocomplete="off" value="' +
    escapeAttr(goal.title === FINANCE_GOAL_DEFAULT_TITLE ? proposedText(goal.title) : goal.title) + '" translate="no"></div><div class="finance-dialog-pair-v127">' +
    moneyField('finGoalTargetV127', 'Цель, ' + sign, moneyInputText(goal.target), '0') +
    moneyField('finGoalCurrentV127', 'Уже накоплено, ' + sign, moneyInputText(goal.current), '0') + '</div></div>';
  openFinanceDialog('Финансовая цель', 'Сохранить', body, submitFinanceGoalDialog, 'finGoalTitleV127');
}
function submitFinanceGoalDialog() {
  var target = parseMoneyInput(fieldValue('finGoalTargetV127'));
  var current = parseMoneyInput(fieldValue('finGoalCurrentV127'));
  if (!isFinite(target) || !isFinite(current)) { showToast('Введите суммы'); return; }
  var cfg = financeConfigV127();
  cfg.goal = { title: fieldValue('finGoalTitleV127').trim() || 'Финансовая цель', target: target, current: current };
  closeModal();
  saveImmediately('finance-savings');
  render();
  showToast('Цель сохранена');
}

