/* ===================================================================================== */
/* 12e. Finance: operations, plan, budgets, savings goal and periods                     */
/* ===================================================================================== */

/* The view `work`. Money lives in `state.money` and `state.settings.finance`; the money
   format, the financial month and the privacy blur follow the interface preferences, read
   from browser storage until the settings centre owns them. Sums are added in hundredths so
   long lists add up exactly. */

var MONEY_INCOME = 'Доход';
var MONEY_EXPENSE = 'Расход';
var FINANCE_TABS = [
  { id: 'overview', label: 'Обзор' }, { id: 'operations', label: 'Операции' }, { id: 'plan', label: 'План' },
  { id: 'budgets', label: 'Бюджеты' }, { id: 'goal', label: 'Цель' }
];
var FINANCE_PERIODS = [
  { id: 'week', label: 'Неделя', caption: 'Эта неделя' }, { id: 'month', label: 'Месяц', caption: 'Этот месяц' },
  { id: 'year', label: 'Год', caption: 'Этот год' }, { id: 'all', label: 'Всё время', caption: 'Всё время' }
];
var FINANCE_CURRENCY_SIGNS = { RUB: '₽', USD: '$', EUR: '€', KZT: '₸', BYN: 'Br' };
var FINANCE_CATEGORY_SUGGESTIONS = ['Работа', 'Фриланс', 'Еда', 'Транспорт', 'Подписки', 'Развлечения'];
var FINANCE_GOAL_DEFAULT_TITLE = 'Финансовая подушка';
var FINANCE_NO_CATEGORY = 'Без категории';
var MINUS_SIGN = '\u2212';

