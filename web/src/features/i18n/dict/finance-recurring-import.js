  // Finance: repeating operations, budgets that carry over or go, and the bank statement import.
  var FINANCE_MORE_ENTRIES = [
    ['Повторять', 'Repeat'], ['Не повторять', 'Do not repeat'], ['Каждую неделю', 'Every week'],
    ['Каждый месяц', 'Every month'], ['Каждый год', 'Every year'], ['Повторять до', 'Repeat until'],
    ['Только эту операцию', 'Only this transaction'], ['Эту и следующие', 'This one and the later ones'],
    ['Укажите дату — от неё считается повтор', 'Choose a date — the repeat counts from it'],
    ['Дата окончания повтора раньше даты операции', 'The repeat ends before the transaction’s date'],
    ['Переносить остаток', 'Carry over the remainder'],
    ['Остаток прошлого месяца добавится к лимиту, перерасход — вычтется.', 'What is left from last month is added to the limit; overspending is taken off it.'],
    ['Удалить бюджет', 'Delete budget'], ['Удалить бюджет?', 'Delete the budget?'], ['Бюджет удалён', 'Budget deleted'],
    ['Импорт выписки', 'Import statement'], ['Импортировать', 'Import'], ['Читаю выписку…', 'Reading the statement…'],
    ['Кодировка', 'Encoding'], ['Разделитель', 'Separator'], ['Точка с запятой', 'Semicolon'], ['Запятая', 'Comma'],
    ['Табуляция', 'Tab'], ['Точка', 'Point'], ['Формат даты', 'Date format'], ['Десятичный знак', 'Decimal mark'],
    ['Сумма', 'Amount'], ['Списание', 'Debit'], ['Зачисление', 'Credit'], ['Поменять знак', 'Flip the sign'],
    ['Строка заголовка', 'Header row'], ['Без заголовка', 'No header'], ['Импорт', 'Import'], ['Тип', 'Type'], ['Проверка', 'Check'], ['Новая', 'New'], ['Уже импортирована', 'Already imported'],
    ['Похоже на', 'Looks like'], ['Нет даты', 'No date'], ['Нет суммы', 'No amount'], ['Сумма равна нулю', 'The amount is zero'],
    ['Нечего импортировать', 'Nothing to import'], ['В файле нет строк', 'The file has no rows'],
    ['Файл больше 5 МБ — разделите выписку на части', 'The file is over 5 MB — split the statement into parts'],
    ['В файле больше 20 000 строк — разделите выписку на части', 'The file has over 20,000 rows — split the statement into parts'],
    ['Не найдены столбцы даты и суммы — укажите их', 'No date and amount columns found — choose them']
  ];
  var FINANCE_MORE_PATTERNS = [
    [/^Читаю выписку… (\d+)%$/, 'Reading the statement… $1%'],
    [/^Столбец (\d+)$/, 'Column $1'],
    [/^Строка (\d+)$/, 'Row $1'],
    [/^Импортировать строку (\d+)$/, 'Import row $1'],
    [/^Не читается дата «(.*)»$/, 'Unreadable date “$1”'],
    [/^Не читается сумма «(.*)»$/, 'Unreadable amount “$1”'],
    [/^Будет добавлено: (\d+) операц(?:ия|ии|ий)$/, function (m, n) { return 'To be added: ' + englishCount('transaction', 'transactions')(m, n); }],
    [/^Похожи на уже внесённые: (\d+)$/, 'Like ones already entered: $1'],
    [/^Уже импортированы: (\d+)$/, 'Imported before: $1'],
    [/^Не прочитаны: (\d+)$/, 'Unreadable: $1'],
    [/^Импортировано: (\d+) операц(?:ия|ии|ий)$/, function (m, n) { return 'Imported: ' + englishCount('transaction', 'transactions')(m, n); }],
    [/^Импорт выписки: (\d+) операц(?:ия|ии|ий)$/, function (m, n) { return 'Statement import: ' + englishCount('transaction', 'transactions')(m, n); }],
    [/^Удалить лимит «(.*)»\? Операции останутся\.$/, 'Delete the limit “$1”? The transactions stay.'],
    [/^Удалён бюджет «(.*)»$/, 'Budget deleted: “$1”'],
    [/^Перенос с прошлого месяца: (.*)$/, 'Carried over from last month: $1']
  ];

