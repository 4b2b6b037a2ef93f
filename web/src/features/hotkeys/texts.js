  var TEXT = {
    unassigned: 'Не назначено',
    recording: 'Нажмите клавиши…',
    saveFailed: 'Не удалось сохранить сочетания клавиш',
    editingKey: 'Эта клавиша нужна для ввода и перемещения. Добавьте Ctrl или Alt.',
    move: 'Переназначить',
    keep: 'Оставить как было'
  };
  function takenText(combo, label) { return combo + ' уже назначено: «' + label + '». Переназначить сюда? У «' + label + '» сочетания не будет.'; }

  // The English of every fixed text the palette and the help show. The layers draw it themselves
  // in English mode (and again on a change of language), and the palette matches it.
  var ENGLISH = {
    'Открыть «Сегодня»': 'Open Today',
    'Открыть «Месяц»': 'Open Month',
    'Открыть месяц': 'Open month',
    'Открыть аналитику': 'Open analytics',
    'Открыть цели': 'Open goals',
    'Открыть финансы': 'Open finance',
    'Новая задача': 'New task',
    'Новая доп. задача': 'New extra to-do',
    'Сохранить форму': 'Submit form',
    'Справка по клавишам': 'Shortcut help',
    'Командная панель': 'Command palette',
    'Задачи и фокус': 'Tasks and focus',
    'Матрица выполнения': 'Completion matrix',
    'Прогресс и закономерности': 'Progress and patterns',
    'Планы и этапы': 'Plans and milestones',
    'Доходы, расходы и бюджеты': 'Income, expenses and budgets',
    'Создать задачу': 'Create task',
    'Добавить регулярную задачу': 'Add a recurring task',
    'Создать доп. задачу': 'Create extra to-do',
    'Разовое дело на сегодня': 'One-off todo for today',
    'Горячие клавиши': 'Keyboard shortcuts',
    'Посмотреть и переназначить': 'View and reassign',
    'Открыть настройки': 'Open settings', 'Все разделы настроек': 'Every settings section',
    'Настройки: общие': 'Settings: general', 'Запуск и поведение': 'Start and behaviour',
    'Настройки: уведомления': 'Settings: notifications', 'Окна внимания и тихие часы': 'Focus windows and quiet hours',
    'Настройки: экран': 'Settings: screen', 'Карточки главного экрана': 'Cards of the main screen',
    'Настроить экран': 'Customize screen', 'Порядок и размер карточек «Сегодня»': 'Order and size of the Today cards',
    'Настройки: задачи': 'Settings: tasks', 'Список и группы задач': 'Task list and groups',
    'Сохранения и бэкапы': 'Saves and backups', 'Контрольные точки, импорт и восстановление': 'Checkpoints, import and restore',
    'Экспорт данных': 'Export data', 'Скачать все данные в JSON': 'Download all data as JSON',
    'Настройки: клавиши': 'Settings: hotkeys', 'Быстрые команды': 'Quick commands',
    'Оформление и тема': 'Appearance and theme', 'Тема, цвет и текст': 'Theme, colour and text',
    'Настройки: финансы': 'Settings: finance', 'Валюта и приватность': 'Currency and privacy',
    'Настройки: данные': 'Settings: data', 'Файлы и защита': 'Files and protection',
    'Заблокировать': 'Lock', 'Закрыть приложение PIN-кодом': 'Close the app with the PIN',
    'Сменить язык': 'Switch language', 'Русский ↔ English': 'Russian ↔ English',
    'Отправить отзыв': 'Send feedback', 'Сообщить о проблеме или предложить идею': 'Report a problem or suggest an idea',
    'О приложении': 'About', 'Версия, отзывы и ссылки': 'Version, feedback and links',
    'Введите команду…': 'Type a command…',
    'Поиск команды': 'Search commands',
    'Список команд': 'Commands',
    'Команда не найдена': 'No command found',
    'выбор': 'select',
    'выполнить': 'run',
    'Быстрое управление': 'Quick control',
    'Нажмите на сочетание, чтобы переназначить его.': 'Click a shortcut to reassign it.',
    'Закрыть': 'Close',
    'Не назначено': 'Not assigned',
    'Нажмите клавиши…': 'Press keys…',
    'Вернуть стандартные': 'Restore defaults',
    'Готово': 'Done',
    'Не удалось сохранить сочетания клавиш': 'Could not save the shortcuts',
    'Эта клавиша нужна для ввода и перемещения. Добавьте Ctrl или Alt.': 'This key is needed for typing and moving around. Add Ctrl or Alt.',
    'Переназначить': 'Reassign',
    'Оставить как было': 'Keep as it was'
  };
  var ENGLISH_PATTERNS = [[/^(.+) уже назначено: «(.+)»\. Переназначить сюда\? У «(.+)» сочетания не будет\.$/, function (match, combo, label) {
    var name = ENGLISH[label] || label;
    return combo + ' is taken by “' + name + '”. Reassign it here? “' + name + '” will have no shortcut.';
  }]];
  if (window.quorvelI18n && typeof window.quorvelI18n.extend === 'function') {
    try { window.quorvelI18n.extend({ entries: ENGLISH, patterns: ENGLISH_PATTERNS }); } catch (error) { /* the page stays in Russian */ }
  }

