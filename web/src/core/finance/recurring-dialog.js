/* ---- the operation dialog's repeat: "Повторять", its end, and which dates an edit changes ---- */

var REPEAT_CHOICES = [['', 'Не повторять'], ['week', 'Каждую неделю'], ['month', 'Каждый месяц'], ['year', 'Каждый год']];

function seriesOfItem(item) {
  var id = item && typeof item.recurringId === 'string' ? item.recurringId : '';
  return id ? readRecurringSeries(storedRecurring(id)) : null;
}
function repeatFieldsHtml(item) {
  var series = seriesOfItem(item);
  var every = series ? series.every : '';
  var options = REPEAT_CHOICES.map(function (c) {
    return '<option value="' + c[0] + '"' + (c[0] === every ? ' selected' : '') + '>' + escapeHtml(c[1]) + '</option>';
  }).join('');
  var scope = series ? '<fieldset class="finance-scope-v127"><legend>Изменить</legend>' +
    '<label><input type="radio" name="moneyScope" value="one" checked> <span>Только эту операцию</span></label>' +
    '<label><input type="radio" name="moneyScope" value="later"> <span>Эту и следующие</span></label></fieldset>' : '';
  return '<div class="finance-dialog-pair-v127">' +
    '<div class="field"><label for="moneyRepeat">Повторять</label><select id="moneyRepeat">' + options + '</select></div>' +
    '<div class="field"><label for="moneyRepeatUntil">Повторять до</label><input id="moneyRepeatUntil" type="date" value="' +
    escapeAttr(series ? series.until : '') + '"></div></div>' + scope;
}
// The repeat fields make sense only together with a date; an edit of one date leaves the series.
function bindRepeatFields() {
  var repeat = $('#moneyRepeat'), until = $('#moneyRepeatUntil');
  if (!repeat || !until) return;
  var sync = function () {
    var scope = $('input[name="moneyScope"]:checked');
    var onlyThis = !!scope && scope.value === 'one';
    repeat.disabled = onlyThis;
    until.disabled = onlyThis || repeat.value === '';
  };
  repeat.addEventListener('change', sync);
  $$('input[name="moneyScope"]').forEach(function (input) { input.addEventListener('change', sync); });
  sync();
}

// What the repeat fields ask for, or { error } with the toast to show.
function readRepeatFields(due) {
  var repeat = $('#moneyRepeat');
  var every = repeat && !repeat.disabled ? repeat.value : '';
  var scope = $('input[name="moneyScope"]:checked');
  var result = { every: RECURRING_EVERY.indexOf(every) >= 0 ? every : '', scope: scope ? scope.value : '', until: '' };
  if (!result.every) return result;
  if (!validDate(due)) return { error: 'Укажите дату — от неё считается повтор' };
  var until = fieldValue('moneyRepeatUntil');
  if (until && (!validDate(until) || until < due)) return { error: 'Дата окончания повтора раньше даты операции' };
  result.until = until || '';
  return result;
}
function seriesFieldsFor(item, repeat) {
  var due = item.due;
  return {
    title: item.title, type: item.type, amount: item.amount, category: item.category, note: item.note,
    every: repeat.every,
    day: repeat.every === 'week' ? isoWeekday(due) : Number(due.slice(8, 10)),
    month: repeat.every === 'year' ? Number(due.slice(5, 7)) : undefined,
    from: due, until: repeat.until
  };
}
// After the dialog wrote the item: starts, changes or ends its series as the user chose.
function applyRepeat(item, repeat, originalDue) {
  var today = todayKey();
  var series = seriesOfItem(item);
  if (series && repeat.scope === 'later') {
    var cut = validDate(item.due) && item.due < originalDue ? item.due : originalDue;
    var fields = repeat.every ? seriesFieldsFor(item, repeat) : null;
    if (fields) delete fields.from;
    changeRecurringFrom(series.id, fields, validDate(cut) ? cut : today, today, item);
  } else if (!series && repeat.every) {
    createRecurringSeries(seriesFieldsFor(item, repeat), today, item);
  }
}
// Removing one operation of a series: the series never makes that date again.
function forgetRecurringDate(item) {
  if (item && seriesOfItem(item)) skipRecurringDate(item.recurringId, recurringDateOf(item));
}
