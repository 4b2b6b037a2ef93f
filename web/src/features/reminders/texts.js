  var TEXTS = {
    ru: {
      title: 'Quorvel: время для главного',
      withTask: function (title) { return '«' + title + '». Начните хотя бы на 5 минут.'; },
      private: 'Одна главная задача ждёт вашего внимания.',
      testTitle: 'Quorvel: проверка',
      testMessage: 'Уведомления работают. Следующее придёт только по вашим правилам.'
    },
    en: {
      title: 'Quorvel: time for your priority',
      withTask: function (title) { return '«' + title + '». Start with just 5 minutes.'; },
      private: 'One priority task needs your attention.',
      testTitle: 'Quorvel: test',
      testMessage: 'Notifications work. The next one will follow your rules.'
    }
  };
  var REFUSED_TICK = 'Не удалось отметить: задача удалена, на паузе или день отключён';

  if (window.quorvelI18n && typeof window.quorvelI18n.extend === 'function') {
    window.quorvelI18n.extend({
      entries: {
        'Закрыть': 'Close',
        'ФОКУС НА СЕЙЧАС': 'FOCUS NOW',
        'Достаточно начать с пяти минут. Продолжать необязательно.': 'Five minutes is enough to start. You can stop after that.',
        '▶ Начать 5 минут': '▶ Start 5 minutes',
        '✓ Выполнено': '✓ Done',
        'Через 10 минут': 'In 10 minutes',
        'На сегодня хватит': 'Enough for today',
        'Пять минут — только начните': 'Five minutes — just start',
        'Задача выполнена': 'Task done',
        'Напомню через 10 минут': 'I will remind you in 10 minutes',
        'Напоминаний сегодня больше не будет': 'No more reminders today',
        'Напоминание': 'Reminder',
        'ПРОВЕРКА УВЕДОМЛЕНИЯ': 'NOTIFICATION TEST',
        'Пример главной задачи': 'Notification preview',
        'Так будет выглядеть напоминание внутри Quorvel.': 'This is how a reminder appears inside Quorvel.',
        'Понятно': 'Got it',
        'Уведомление Windows отправлено': 'Windows notification sent',
        'Показан пример в приложении — Windows не ответила': 'In-app preview shown; Windows notification failed',
        'Проверяю…': 'Checking…',
        'Спокойный фокус': 'Calm focus',
        'Уведомления': 'Notifications',
        'Только выбранные окна, тихие часы и понятная проверка.': 'Only the windows you choose, quiet hours and a clear test.',
        'Уведомления включены': 'Notifications on',
        'Уведомления выключены': 'Notifications off',
        'Включите их ниже, когда будете готовы': 'Turn them on below when you are ready',
        'окна не выбраны': 'no windows chosen',
        'Главная задача': 'Main task',
        'Включить уведомления': 'Turn on notifications',
        'Quorvel напомнит только о главной незакрытой задаче.': 'Quorvel reminds you only of the main open task.',
        'Утро': 'Morning',
        'День': 'Day',
        'Вечер': 'Evening',
        'Напомнить в': 'Remind at',
        'Показывать название задачи': 'Show the task title',
        'Выключите, если содержимое уведомлений должно быть приватным.': 'Turn off to keep notifications private.',
        'Тишина и лимиты': 'Quiet and limits',
        'Не беспокоить с': 'Do not disturb from',
        'До': 'Until',
        'Максимум в день': 'Maximum per day',
        'Проверить уведомление': 'Test notification',
        'Показать новый вид и проверить уведомление Windows.': 'Show the new reminder and test the Windows notification.',
        'Показать': 'Show',
        [REFUSED_TICK]: 'Could not mark it: the task was deleted or paused, or the day is switched off'
      },
      patterns: [
        [/^(\d+)\/(\d+) сегодня$/, '$1/$2 today'],
        [/^Напомню в (\d\d:\d\d)$/, 'I will remind you at $1'],
        [/^(утро|день|вечер) в (\d\d:\d\d)$/, function (match, label, time) {
          return { 'утро': 'morning', 'день': 'day', 'вечер': 'evening' }[label] + ' at ' + time;
        }]
      ]
    });
  }

