/* ---- Schedule and target fields ---- */

/* The fields that choose how often a task is due and, optionally, its daily target; shared by
   the tasks page's add box, the quick task dialog and the schedule dialog. The core's own markup
   and readers (no registry): each place names its fields by a prefix, so ids never collide. */

var SCHEDULE_KINDS = [['daily', 'Каждый день'], ['weekdays', 'По дням недели'], ['perWeek', 'N раз в неделю'], ['everyDays', 'Каждые N дней']];
var WEEKDAY_SHORT = { 1: 'Пн', 2: 'Вт', 3: 'Ср', 4: 'Чт', 5: 'Пт', 6: 'Сб', 7: 'Вс' };

// ISO weekdays in the order the interface's locale starts its week: Sunday first in English.
function localeWeekdays() {
  return currentLocale() === 'en-US' ? [7, 1, 2, 3, 4, 5, 6] : [1, 2, 3, 4, 5, 6, 7];
}
// Amounts as the locale writes them ("1,5" in Russian), without grouping so a field can take
// them back.
function amountText(value) {
  var n = Number(value);
  if (!isFinite(n)) return '';
  var text = String(Math.round(n * 100) / 100);
  return currentLocale() === 'en-US' ? text : text.replace('.', ',');
}
// A typed amount: digits with "," or "." and up to two decimals; spaces between digit groups are
// allowed. NaN for anything else.
function parseAmountText(text) {
  var clean = asText(text).replace(/[\s\u00a0\u202f]/g, '').replace(',', '.');
  if (!/^\d+(\.\d{1,2})?$/.test(clean)) return NaN;
  return Number(clean);
}
function wholeNumberIn(text, low, high) {
  var clean = asText(text).trim();
  if (!/^\d+$/.test(clean)) return NaN;
  var n = Number(clean);
  return n >= low && n <= high ? n : NaN;
}

/* `rules` = { schedule, target } to show (a new task: nothing). */
function scheduleFieldsHtml(prefix, rules) {
  var schedule = rules && rules.schedule ? rules.schedule : { kind: 'daily' };
  var target = rules && rules.target ? rules.target : null;
  var kind = schedule.kind;
  var days = kind === 'weekdays' && Array.isArray(schedule.days) ? schedule.days : [];
  var options = SCHEDULE_KINDS.map(function (pair) {
    return '<option value="' + pair[0] + '"' + (pair[0] === kind ? ' selected' : '') + '>' + pair[1] + '</option>';
  }).join('');
  var toggles = localeWeekdays().map(function (d) {
    return '<label class="schedule-day"><input type="checkbox" id="' + prefix + 'Day' + d + '" class="schedule-day-input" value="' + d + '"' +
      (days.indexOf(d) >= 0 ? ' checked' : '') + '><span>' + WEEKDAY_SHORT[d] + '</span></label>';
  }).join('');
  var times = kind === 'perWeek' ? schedule.times : 3;
  var every = kind === 'everyDays' ? schedule.every : 2;
  var mode = target && target.mode === 'atMost' ? 'atMost' : 'atLeast';
  return '<div class="schedule-fields" data-prefix="' + prefix + '">' +
    '<div class="field"><label for="' + prefix + 'Kind">Расписание</label><select id="' + prefix + 'Kind" class="schedule-kind">' + options + '</select></div>' +
    '<div class="schedule-days" role="group" aria-label="Дни недели" data-schedule-part="weekdays">' + toggles + '</div>' +
    '<div class="field" data-schedule-part="perWeek"><label for="' + prefix + 'Times">Раз в неделю (1–6)</label>' +
    '<input id="' + prefix + 'Times" type="number" min="1" max="6" step="1" inputmode="numeric" value="' + escapeAttr(times) + '"></div>' +
    '<div class="field" data-schedule-part="everyDays"><label for="' + prefix + 'Every">Каждые сколько дней (2–365)</label>' +
    '<input id="' + prefix + 'Every" type="number" min="2" max="365" step="1" inputmode="numeric" value="' + escapeAttr(every) + '"></div>' +
    '<div class="target-fields" role="group" aria-label="Цель задачи">' +
    '<div class="field"><label for="' + prefix + 'Mode">Цель на день</label><select id="' + prefix + 'Mode" class="target-mode">' +
    '<option value="atLeast"' + (mode === 'atLeast' ? ' selected' : '') + '>не меньше</option>' +
    '<option value="atMost"' + (mode === 'atMost' ? ' selected' : '') + '>не больше</option></select></div>' +
    '<div class="field"><label for="' + prefix + 'Amount">Количество</label>' +
    '<input id="' + prefix + 'Amount" type="text" inputmode="decimal" autocomplete="off" placeholder="без цели" value="' + (target ? escapeAttr(amountText(target.amount)) : '') + '"></div>' +
    '<div class="field"><label for="' + prefix + 'Unit">Единица</label>' +
    '<input id="' + prefix + 'Unit" type="text" autocomplete="off" placeholder="Например: мл" value="' + (target ? escapeAttr(asText(target.unit)) : '') + '"></div>' +
    '</div></div>';
}
// The ids a redraw of the tasks page keeps as typed.
function scheduleFieldIds(prefix) {
  var ids = [prefix + 'Kind', prefix + 'Times', prefix + 'Every', prefix + 'Mode', prefix + 'Amount', prefix + 'Unit'];
  for (var d = 1; d <= 7; d++) ids.push(prefix + 'Day' + d);
  return ids;
}
// Shows only the part of the chosen kind.
function syncScheduleFields(root) {
  $$('.schedule-fields', root).forEach(function (box) {
    var kind = $('.schedule-kind', box);
    $$('[data-schedule-part]', box).forEach(function (part) { part.hidden = !kind || part.getAttribute('data-schedule-part') !== kind.value; });
  });
}

/* Reads the fields: { schedule, target } (schedule null = every day, target null = none), or
   { error, field } with the message to show and the field to focus. `rules` are the task's
   rules in force, so an unchanged "every N days" keeps the day it counts from. */
function readScheduleFields(prefix, day, rules) {
  var byId = function (suffix) { return document.getElementById(prefix + suffix); };
  var kindField = byId('Kind');
  var kind = kindField ? kindField.value : 'daily';
  var schedule = null;
  if (kind === 'weekdays') {
    var days = [];
    for (var d = 1; d <= 7; d++) { var box = byId('Day' + d); if (box && box.checked) days.push(d); }
    if (!days.length) return { error: 'Выберите хотя бы один день недели', field: byId('Day' + localeWeekdays()[0]) };
    schedule = { kind: 'weekdays', days: days };
  } else if (kind === 'perWeek') {
    var times = wholeNumberIn(byId('Times') && byId('Times').value, 1, 6);
    if (times !== times) return { error: 'Раз в неделю — целое число от 1 до 6', field: byId('Times') };
    schedule = { kind: 'perWeek', times: times };
  } else if (kind === 'everyDays') {
    var every = wholeNumberIn(byId('Every') && byId('Every').value, 2, 365);
    if (every !== every) return { error: 'Каждые N дней — целое число от 2 до 365', field: byId('Every') };
    var old = rules && rules.schedule;
    var from = old && old.kind === 'everyDays' && old.every === every && validDate(old.from) ? old.from : day;
    schedule = { kind: 'everyDays', every: every, from: from };
  }
  var amountField = byId('Amount');
  var unitField = byId('Unit');
  var amountTyped = amountField ? amountField.value.trim() : '';
  var unit = unitField ? unitField.value.trim() : '';
  if (!amountTyped) {
    if (unit) return { error: 'Укажите количество для цели или сотрите единицу', field: amountField };
    return { schedule: schedule, target: null };
  }
  var amount = parseAmountText(amountTyped);
  if (!(amount > 0) || amount >= AMOUNT_LIMIT) return { error: 'Количество — число больше нуля, не больше двух знаков после запятой', field: amountField };
  var modeField = byId('Mode');
  var target = { amount: amount, unit: unit, mode: modeField && modeField.value === 'atMost' ? 'atMost' : 'atLeast' };
  if (!unit) delete target.unit;
  return { schedule: schedule, target: target };
}

/* ---- Summaries ---- */

// A schedule in words, as markup (the weekday names stay separate texts to be translated).
function scheduleSummaryHtml(schedule) {
  var kind = schedule && schedule.kind;
  if (kind === 'weekdays' && Array.isArray(schedule.days)) {
    return localeWeekdays().filter(function (d) { return schedule.days.indexOf(d) >= 0; })
      .map(function (d) { return '<span>' + WEEKDAY_SHORT[d] + '</span>'; }).join(', ');
  }
  if (kind === 'perWeek') return escapeHtml(pluralText('ru', Number(schedule.times), { one: 'раз', few: 'раза', many: 'раз', other: 'раза' }) + ' в неделю');
  if (kind === 'everyDays') {
    var n = Number(schedule.every);
    var each = n % 10 === 1 && n % 100 !== 11 ? 'Каждый ' : 'Каждые ';
    return escapeHtml(each + pluralText('ru', n, { one: 'день', few: 'дня', many: 'дней', other: 'дня' }));
  }
  return 'Каждый день';
}
// "не меньше 8 стаканов": the unit is the user's text.
function targetSummaryHtml(target) {
  if (!target) return '';
  return '<span>' + (target.mode === 'atMost' ? 'не больше' : 'не меньше') + '</span> ' + escapeHtml(amountText(target.amount)) +
    (target.unit ? ' <span translate="no">' + escapeHtml(target.unit) + '</span>' : '');
}
function sameRules(a, b) {
  return canonicalJson(a.schedule || null) === canonicalJson(b.schedule || null) && canonicalJson(a.target || null) === canonicalJson(b.target || null);
}

/* ---- end of schedule and target fields ---- */
