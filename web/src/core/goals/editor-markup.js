/* ---- the goal dialog ---- */

var GOAL_KIND_CARDS = [
  { kind: 'milestones', title: 'Этапы', text: 'Чек\u2011лист шагов. Прогресс идёт по закрытым пунктам.' },
  { kind: 'progress', title: 'Прогресс %', text: 'Ручной процент проекта. Отображается в карточке цели.' },
  { kind: 'linked', title: 'От задачи', text: 'Берёт стабильность ежедневной задачи за 7 дней.' },
  { kind: 'streak', title: 'Серия', text: 'Считает реальные дни выполнения связанной задачи.' },
  { kind: 'counter', title: 'Количество', text: 'Для денег, слов, часов: сейчас / цель.' }
];
var GOAL_QUICK_MODAL_CLASSES = ['quick-capture-modal-v156', 'quick-task-modal-v155', 'quick-task-modal-v157'];
// Which fields each kind shows; the style sheets hide the others by the dialog's data-goal-kind.
var GOAL_FIELD_KINDS = {
  milestones: 'milestones', linked: 'linked streak', target: 'milestones streak counter',
  unit: 'milestones streak counter', progress: 'progress counter'
};
// Units that another kind filled in by itself; a streak or counter replaces them with its own.
var GOAL_STREAK_FOREIGN_UNITS = ['', '%', 'этапов', 'ед.', 'steps', 'units'];
var GOAL_COUNTER_FOREIGN_UNITS = ['', '%', 'этапов', 'дней', 'steps', 'days'];

function goalFieldHtml(key, id, label, control, hint) {
  var kinds = GOAL_FIELD_KINDS[key];
  return '<div class="field goal-field-v493 goal-field-' + key + '-v493"' + (kinds ? ' data-goal-for="' + kinds + '"' : '') + '>' +
    '<label for="' + id + '">' + escapeHtml(label) + '</label>' + control +
    (hint ? '<small class="field-hint goal-hint-v493" id="' + id + 'Hint">' + escapeHtml(hint) + '</small>' : '') + '</div>';
}
function goalKindCardsHtml(kind) {
  return '<fieldset class="goal-kinds-v493"><legend>Механика цели</legend><div class="goal-kind-grid-v493">' +
    GOAL_KIND_CARDS.map(function (card) {
      var checked = card.kind === kind;
      return '<label class="goal-kind-card-v493' + (checked ? ' active' : '') + '" data-kind="' + card.kind + '">' +
        '<input type="radio" name="goalKindChoice" value="' + card.kind + '"' + (checked ? ' checked' : '') + '>' +
        '<b>' + escapeHtml(card.title) + '</b><small>' + escapeHtml(card.text) + '</small></label>';
    }).join('') + '</div></fieldset>' +
    '<select id="goalKind" hidden aria-hidden="true" tabindex="-1">' + GOAL_KIND_CARDS.map(function (card) {
      return '<option value="' + card.kind + '"' + (card.kind === kind ? ' selected' : '') + '>' + escapeHtml(card.title) + '</option>';
    }).join('') + '</select>';
}
function goalLinkedOptions(selected) {
  return '<option value="">Без связи</option>' + activeHabits().map(function (task) {
    var id = asText(task.id);
    return '<option value="' + escapeAttr(id) + '"' + (id === selected ? ' selected' : '') + ' translate="no">' + escapeHtml(task.title) + '</option>';
  }).join('');
}
function goalInputValue(value) {
  var n = goalNumber(value);
  return isNaN(n) ? '' : String(n);
}

function goalEditorHtml(goal, kind, color) {
  var g = goal || {};
  var target = goal ? g.target : (kind === 'streak' ? 30 : 100);
  var unit = goal ? asText(g.unit) : '';
  if (!unit) unit = goalDefaultUnit(kind === 'streak' || kind === 'counter' ? kind : 'progress');
  return '<div class="goal-editor-v493" style="--goal-color:' + taskColorHex(color) + '">' +
    goalFieldHtml('title', 'goalTitle', 'Название цели',
      '<input id="goalTitle" type="text" required aria-required="true" autocomplete="off" placeholder="Например: выпустить приложение" value="' + escapeAttr(g.title || '') + '">') +
    colorPickerFieldHtml({ id: 'goalColor', label: 'Цвет цели', selected: color }) +
    goalKindCardsHtml(kind) +
    goalFieldHtml('milestones', 'goalMilestones', 'Этапы цели',
      '<textarea id="goalMilestones" rows="4" aria-describedby="goalMilestonesHint" placeholder="[ ] Первый шаг&#10;[ ] Второй шаг&#10;[x] Уже готовый шаг">' +
      escapeHtml(milestonesToText(g.milestones)) + '</textarea>',
      'Каждая строка — отдельный этап. Можно отмечать: [x] готово.') +
    goalFieldHtml('linked', 'goalLinked', 'Связанная ежедневная задача',
      '<select id="goalLinked" aria-describedby="goalLinkedHint">' + goalLinkedOptions(asText(g.linkedHabit)) + '</select>',
      'Нужно для режимов «От задачи» и «Серия».') +
    '<div class="goal-grid-v493">' +
    goalFieldHtml('target', 'goalTarget', 'Цель', '<input id="goalTarget" type="number" min="0" step="any" inputmode="decimal" value="' + escapeAttr(goalInputValue(target)) + '">') +
    goalFieldHtml('unit', 'goalUnit', 'Единица', '<input id="goalUnit" type="text" autocomplete="off" placeholder="дней, ₽, %, этапов" value="' + escapeAttr(unit) + '">') +
    goalFieldHtml('progress', 'goalProgress', 'Текущее значение', '<input id="goalProgress" type="number" min="0" step="1" inputmode="decimal" value="' + escapeAttr(goalInputValue(goal ? g.progress : 0) || '0') + '">') +
    '</div><div class="goal-grid-v493 goal-dates-v493">' +
    goalFieldHtml('start', 'goalStart', 'Старт', '<input id="goalStart" type="date" value="' + escapeAttr(validDate(g.start) ? g.start : todayKey()) + '">') +
    goalFieldHtml('deadline', 'goalDeadline', 'Дедлайн', '<input id="goalDeadline" type="date" value="' + escapeAttr(validDate(g.deadline) ? g.deadline : '') + '">') +
    '</div></div>';
}

