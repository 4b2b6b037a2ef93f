  // Finance and analytics: the KPI captions of every period, money on both sides of "из"
  // (formatted amounts, not bare digits), the overspend of a budget, the analytics streak.
  var FINANCE_ANALYTICS_ENTRIES = [
    ['Доходы · Эта неделя', 'Income · This week'], ['Доходы · Этот месяц', 'Income · This month'],
    ['Доходы · Этот год', 'Income · This year'], ['Доходы · Всё время', 'Income · All time'],
    ['Сильных дней подряд', 'Strong days in a row'],
    ['Точки — средний процент за неделю', 'Each point is the average of a week'],
    ['Точки — средний процент за месяц', 'Each point is the average of a month']
  ];
  var FINANCE_MONEY = '[+\u2212-]?\\d[\\d.,\u00a0\u202f ]* [^\\s\\d]+';
  var FINANCE_ANALYTICS_PATTERNS = [
    [new RegExp('^(' + FINANCE_MONEY + ') из (' + FINANCE_MONEY + ')$'), '$1 of $2'],
    [new RegExp('^перерасход (' + FINANCE_MONEY + ')$'), 'over by $1']
  ];

