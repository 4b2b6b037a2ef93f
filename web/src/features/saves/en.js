  /* ----------------------------------------------------------------------------------- */
  /* English                                                                              */
  /* ----------------------------------------------------------------------------------- */

  var IMPORT_DETAILS = {
    'файл не читается как JSON': 'the file is not valid JSON',
    'это не данные Quorvel': 'this is not Quorvel data',
    'в файле нет задач, отметок и настроек Quorvel': 'it holds no Quorvel tasks, checks or settings',
    'файл не читается': 'the file cannot be read',
    'в файле слишком глубокая вложенность': 'the file is nested too deeply'
  };
  function englishDetail(text) {
    if (IMPORT_DETAILS[text]) return IMPORT_DETAILS[text];
    var heavy = /^файл весит ([\d.,\s]+) МБ, а приложение хранит данные до ([\d.,\s]+) МБ$/.exec(text);
    if (heavy) return 'the file is ' + heavy[1] + ' MB, and the app keeps data up to ' + heavy[2] + ' MB';
    var damaged = /^повреждён раздел (\w+)$/.exec(text);
    return damaged ? 'the ' + damaged[1] + ' section is damaged' : text;
  }
  function englishCount(match, n, noun) {
    var stem = Object.keys(EN_FORMS).filter(function (s) { return noun.indexOf(s) === 0; })[0];
    var forms = EN_FORMS[stem];
    return pluralText('en', Number(n), { one: forms[0], other: forms[1] });
  }
  if (window.quorvelI18n && typeof window.quorvelI18n.extend === 'function') {
    try {
      window.quorvelI18n.extend({
        entries: {
          '💾 СОХРАНЕНИЯ 2.0': '💾 SAVES 2.0',
          'Машина времени': 'Time machine',
          'Понятные контрольные точки, проверка защиты и безопасное восстановление.': 'Clear checkpoints, a protection check and safe restores.',
          '+ Контрольная точка': '+ Checkpoint',
          'Экспорт JSON': 'Export JSON',
          'Импорт': 'Import',
          'Импорт:': 'Import:',
          '🕰️ Контрольные точки': '🕰️ Checkpoints',
          'Как защищены данные': 'How your data is protected',
          'Сразу': 'At once',
          'Изменения записываются автоматически.': 'Changes are saved automatically.',
          'Перед заменой': 'Before replacing',
          'Создаётся страховочная копия.': 'A safety copy is made.',
          'Без удаления': 'Never deleted',
          'Закреплённые точки не входят в выбранный лимит.': 'Pinned checkpoints do not count towards the limit.',
          '🗂️ Максимум сохранений': '🗂️ Maximum saves',
          'От 3 до 100 незакреплённых копий': '3 to 100 unpinned copies',
          'Основной файл исправен': 'Main file is healthy',
          'Нужна проверка файла': 'Main file needs a check',
          'state.json читается и обновляется': 'state.json reads and updates',
          'state.json не подтверждён': 'state.json is not confirmed',
          'Страховка готова': 'Fallback copy is ready',
          'Страховка создаётся': 'Fallback copy is being made',
          'Резервный .bak и профиль приложения': 'The .bak copy and the app profile',
          'Состояние файла неизвестно': 'Main file state unknown',
          'Состояние страховки неизвестно': 'Fallback copy state unknown',
          'Нет связи с приложением': 'No connection to the app',
          'Список копий не получен': 'The list of copies did not arrive',
          'Неизвестно': 'Unknown',
          'ещё не создана': 'none yet',
          'Последняя файловая копия': 'Latest file copy',
          'Контрольных точек пока нет. Создайте первую перед важным изменением.': 'No checkpoints yet. Create one before an important change.',
          'Автоматическая копия': 'Automatic copy',
          'До восстановления': 'Before restore',
          'До импорта': 'Before import',
          'Ручная копия': 'Manual copy',
          'закреплено': 'pinned',
          'на диске': 'on disk',
          'в профиле': 'in the app profile',
          'Открепить': 'Unpin',
          'Не удалять автоматически': 'Never delete automatically',
          'Закреплено': 'Pinned',
          'Закрепить': 'Pin',
          'Скачать': 'Download',
          'Открыть': 'Open',
          'Новая контрольная точка': 'New checkpoint',
          'Название': 'Name',
          'Например: до изменения расписания': 'For example: before the schedule change',
          '📌 Закрепить и не удалять автоматически': '📌 Pin and never delete automatically',
          'Сохранятся задачи, отметки, цели, финансы и настройки. Текущая работа приложения не прервётся.': 'Tasks, checks, goals, finances and settings are saved. The app keeps working meanwhile.',
          'Создать': 'Create',
          'Отмена': 'Cancel',
          'Введите название контрольной точки': 'Enter a name for the checkpoint',
          'Контрольная точка создана': 'Checkpoint created',
          'Контрольная точка создана только в профиле приложения': 'Checkpoint created in the app profile only',
          'Контрольная точка закреплена': 'Checkpoint pinned',
          'Контрольная точка откреплена': 'Checkpoint unpinned',
          'Не удалось изменить закрепление': 'Could not change the pin',
          'Не удалось скачать копию': 'Could not download the copy',
          'Не удалось открыть копию': 'Could not open the copy',
          'Копия не найдена': 'Copy not found',
          'Выберите, какие данные вернуть. Перед восстановлением текущая версия сохранится автоматически.': 'Choose what to bring back. The current version is saved automatically before the restore.',
          'Разделы': 'Sections',
          '✅ Задачи и отметки': '✅ Tasks and checks',
          '🎯 Цели': '🎯 Goals',
          '💰 Финансы': '💰 Finances',
          '🎨 Настройки': '🎨 Settings',
          'Задачи и отметки': 'Tasks and checks',
          'Цели': 'Goals',
          'Финансы': 'Finances',
          'Настройки': 'Settings',
          'Восстановить выбранное': 'Restore selected',
          'Выберите хотя бы один раздел': 'Choose at least one section',
          'Эти разделы станут пустыми:': 'These sections will be left empty:',
          'Сейчас в них есть данные. Восстановить всё равно?': 'They hold data now. Restore anyway?',
          'Да, оставить пустыми': 'Yes, leave them empty',
          'Не удалось подтвердить восстановление — прежние данные возвращены': 'The restore was not confirmed; your previous data is back',
          'Выбранные данные восстановлены': 'Selected data restored',
          'Удалить лишние копии?': 'Delete surplus copies?',
          'Копии сверх нового лимита будут удалены. Закреплённые останутся.': 'Copies over the new limit will be deleted. Pinned ones stay.',
          'Удалить копии': 'Delete copies',
          'Не удалось изменить лимит сохранений': 'Could not change the saves limit',
          'Нет данных': 'No data',
          'Перед удалением всех данных': 'Before deleting all data',
          'Копия от': 'Copy of',
          'Исчезнут задачи:': 'Tasks that will disappear:',
          'Исчезнут отметки:': 'Checks that will disappear:',
          'Исчезнут количества:': 'Amounts that will disappear:',
          'Исчезнут заметки:': 'Notes that will disappear:',
          'Выберите, какие данные вернуть. Перед восстановлением текущая версия сохранится в закреплённой копии.': 'Choose what to bring back. The current version is kept in a pinned copy before the restore.',
          'Сохранить отметки, сделанные после этой копии': 'Keep ticks made after this copy',
          '♻️ Вернуть всё целиком: заметки, историю действий и настройки интерфейса': '♻️ Bring back everything: notes, action history and interface settings',
          'Восстановить всё': 'Restore everything',
          'Восстановление…': 'Restoring…',
          'Подсчёт изменений…': 'Counting the changes…',
          'Пропущены повреждённые записи (не объект или id не текст):': 'Damaged records were skipped (not an object, or an id that is not text):',
          'Выбранные данные восстановлены. Прежняя версия — в закреплённой копии «До восстановления».': 'Selected data restored. The previous version is in the pinned copy “Before restore”.',
          'Все данные восстановлены. Прежняя версия — в закреплённой копии «До восстановления».': 'All data restored. The previous version is in the pinned copy “Before restore”.'
        },
        patterns: [
          [/^Восстановление… (\d+) %$/, function (m, n) { return 'Restoring… ' + n + '%'; }],
          [/^(\d+) (задач[аи]?|отмет(?:ка|ки|ок)|цел(?:ь|и|ей)|операци(?:я|и|й)|копи(?:я|и|й))$/, englishCount],
          [/^(\d+(?:[.,]\d)?) (Б|КБ|МБ)$/, function (m, n, unit) { return n + ' ' + ({ 'Б': 'B', 'КБ': 'KB', 'МБ': 'MB' })[unit]; }],
          [/^Лимит сохранений: (\d+)$/, function (m, n) { return 'Saves limit: ' + n; }],
          [/^Незакреплённых копий сверх лимита: (\d+)\. Они будут удалены, закреплённые останутся\.$/,
            function (m, n) { return 'Unpinned copies over the limit: ' + n + '. They will be deleted; pinned ones stay.'; }],
          [/^Перед обновлением (\d+) → (\d+)$/, 'Before the update $1 → $2'],
          [/^…и ещё (\d+)$/, '…and $1 more'],
          [/^(задачи|цели|операции|дела дня): (\d+)$/, function (m, what, n) { return ({ 'задачи': 'tasks', 'цели': 'goals', 'операции': 'transactions', 'дела дня': 'one-off todos' })[what] + ': ' + n; }],
          [/^Восстановление отменено: данных слишком много для сохранения — ([\d.,\s]+) МБ при пределе ([\d.,\s]+) МБ\. Снимите часть разделов\.$/,
            'Restore cancelled: too much data to save — $1 MB with a limit of $2 MB. Untick some sections.'],
          [/^Импорт: ([\s\S]*)$/, function (m, name) { return 'Import: ' + name; }],
          [/^Файл JSON не подходит: ([\s\S]*)$/, function (m, detail) { return 'Unsuitable JSON file: ' + englishDetail(detail); }],
          [/^Не удалось записать контрольную точку на диск: ([\s\S]*)$/, function (m, why) { return 'Could not write the checkpoint to disk: ' + why; }],
          [/^Не удалось создать копию «До восстановления», восстановление отменено: ([\s\S]*)$/,
            function (m, why) { return 'Could not make the “Before restore” copy, so nothing was restored: ' + why; }]
        ]
      });
    } catch (error) { reportQuietly(error); }
  }

