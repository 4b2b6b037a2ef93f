  // Weekly schedules and measurable targets in the Month matrix and the Goals advice. Registered
  // by start.js (addEntries/addPatterns). The user's units and notes pass through untranslated.
  var SCHEDULES_MONTH_ENTRIES = [
    ['Не по расписанию. ПКМ — заранее включить задачу на эту дату', 'Not scheduled. Right-click to turn the task on for this date in advance'],
    ['Не по расписанию. ЛКМ — отметить сверх плана. ПКМ — включить задачу на этот день', 'Not scheduled. Click to tick as a bonus. Right-click to turn the task on for this day'],
    ['Не по расписанию, выполнено сверх плана. ЛКМ — снять отметку. ПКМ — включить задачу на этот день', 'Not scheduled, done as a bonus. Click to untick. Right-click to turn the task on for this day']
  ];
  // "2,5" in Russian, "2.5" in English.
  function scheduleAmountEn(text) { return text.replace(',', '.'); }
  // A measurable task's line: "5 из 8 стаканов", "1 из не более 2 чашек", "Количество не записано, норма: 8 стаканов".
  var SCHEDULE_AMOUNT = /^(?:(\d+(?:,\d+)?) из |Количество не записано, норма: )(не более )?(\d+(?:,\d+)?)((?: [^\n]*)?)$/;
  function scheduleAmountLineEn(line) {
    var m = SCHEDULE_AMOUNT.exec(line);
    if (!m) return line;
    var limit = (m[2] ? 'at most ' : '') + scheduleAmountEn(m[3]) + m[4];
    return m[1] !== undefined ? scheduleAmountEn(m[1]) + ' of ' + limit : 'No amount recorded, target: ' + limit;
  }
  var SCHEDULES_MONTH_PATTERNS = [
    // A Month cell's tooltip: its state, then the amount line of a measurable task, then the
    // day's note (the user's text, kept as written, over as many lines as it has).
    [/^([^\n]+)\n((?:\d+(?:,\d+)? из |Количество не записано, норма: )[^\n]*)(?:\nЗаметка: ([\s\S]*))?$/, function (m, state, amount, note) {
      return fragment(state) + '\n' + scheduleAmountLineEn(amount) + (note === undefined ? '' : '\nNote: ' + note);
    }],
    [/^([^\n]+)\nЗаметка: ([\s\S]*)$/, function (m, state, note) { return fragment(state) + '\nNote: ' + note; }],
    [/^Сегодня «(.*)» не по расписанию\. Осталось (.+); отметка сверх плана тоже засчитается\.$/, 'Today “$1” is not scheduled. $2 left; a bonus tick counts too.'],
    [/^Сегодня «(.*)» не по расписанию: держи темп в дни по расписанию\.$/, 'Today “$1” is not scheduled: keep the pace on its scheduled days.']
  ];

