  // Tasks: weekly schedules and daily targets where tasks are made and edited, Today's skipped
  // tasks, amounts and day notes, and a task's notes timeline.
  var SCHEDULES_EDIT_TODAY_ENTRIES = [
    ['Расписание', 'Schedule'], ['Расписание задачи', 'Task schedule'], ['Расписание и цель', 'Schedule and target'], ['Каждый день', 'Every day'],
    ['По дням недели', 'On weekdays'], ['N раз в неделю', 'N times a week'], ['Каждые N дней', 'Every N days'],
    ['Дни недели', 'Days of the week'], ['Раз в неделю (1–6)', 'Times a week (1–6)'], ['Каждые сколько дней (2–365)', 'Every how many days (2–365)'],
    ['Цель на день', 'Daily target'], ['Цель задачи', 'Task target'], ['не меньше', 'at least'], ['не больше', 'at most'], ['без цели', 'no target'],
    ['Например: мл', 'For example: ml'], ['цель:', 'target:'],
    ['Выберите хотя бы один день недели', 'Choose at least one day of the week'],
    ['Раз в неделю — целое число от 1 до 6', 'Times a week: a whole number from 1 to 6'],
    ['Каждые N дней — целое число от 2 до 365', 'Every N days: a whole number from 2 to 365'],
    ['Укажите количество для цели или сотрите единицу', 'Enter the target amount or clear the unit'],
    ['Количество — число больше нуля, не больше двух знаков после запятой', 'The amount is a number above zero with at most two decimals'],
    ['Изменения действуют с сегодняшнего дня; прошлые дни остаются посчитанными по прежним правилам.', 'Changes apply from today; earlier days stay counted by the earlier rules.'],
    ['Расписание сохранено', 'Schedule saved'],
    ['Заметка за день', 'Note for the day'], ['Заметка за день (есть)', 'Note for the day (written)'], ['Заметка', 'Note'],
    ['Заметка длиннее 2000 символов — сократите её', 'The note is over 2,000 characters — shorten it'],
    ['Заметку за этот день сохранить нельзя', 'A note cannot be saved for this day'],
    ['Заметка сохранена', 'Note saved'], ['Заметка удалена', 'Note deleted'], ['Заметка пустая — ничего не сохранено', 'The note is empty — nothing saved'],
    ['Заметки задачи', 'Task notes'], ['Заметок пока нет', 'No notes yet'],
    ['Не по расписанию сегодня', 'Not due today'], ['Отметка здесь — бонус: задача войдёт в сегодняшний день.', 'A tick here is a bonus: the task joins today.'],
    ['Сегодня по расписанию задач нет', 'Nothing is due today'],
    ['Задачи ниже можно отметить как бонус — они добавятся к сегодняшнему дню.', 'You can tick the tasks below as a bonus — they join today.'],
    ['Количество за день', 'Amount for the day'], ['Сколько за день', 'How much today'], ['Меньше на 1', 'One less'], ['Больше на 1', 'One more'],
    ['Введите число не больше двух знаков после запятой, например 1,5', 'Enter a number with at most two decimals, for example 1.5'],
    ['Количество за этот день записать нельзя', 'An amount cannot be recorded for this day']
  ];
  var SCHEDULES_EDIT_TODAY_PATTERNS = [
    [/^(\d+)\/(\d+) на этой неделе$/, '$1/$2 this week'],
    [/^1 раз в неделю$/, 'Once a week'],
    [/^(\d+) раза? в неделю$/, '$1 times a week'],
    [/^Кажд(?:ый|ые) (\d+) (?:день|дня|дней)$/, 'Every $1 days']
  ];
