/* ---- Schedule, day note and notes timeline dialogs ---- */

/* Three dialogs in the shell modal (its layer handles Escape, the backdrop and the discard
   question): a task's schedule and target, edited from today on through `editTaskSchedule`; the
   note of one task on one day through `setTaskNote`; and a task's notes, newest first. The core's
   own (no registry); the tasks page and Today open them. */

// A class of the dialog for one opening: it goes whichever way the dialog closes.
function modalClassUntilClose(modal, cls) {
  modal.className = 'modal ' + cls;
  if (typeof MutationObserver !== 'function') return;
  var observer = new MutationObserver(function () {
    if (isModalOpen(modal)) return;
    modal.classList.remove(cls);
    observer.disconnect();
  });
  observer.observe(modal, { attributes: true, attributeFilter: ['open'] });
}
function openShellDialog(cls, title, bodyHtml, okText) {
  var modal = document.getElementById('modal');
  if (!modal) return null;
  modal.removeAttribute('data-goal-kind');
  $('#modalTitle').textContent = title;
  $('#modalBody').innerHTML = bodyHtml;
  var submit = $('#modalSubmit');
  submit.textContent = okText || 'Сохранить';
  submit.className = 'primary';
  submit.hidden = !okText;
  $('#modalCancel').textContent = okText ? 'Отмена' : 'Закрыть';
  modalClassUntilClose(modal, cls);
  return modal;
}
function refuseInDialog(message, field) {
  showToast(message);
  if (field && typeof field.focus === 'function') field.focus();
}

/* ---- Schedule and target of a task ---- */

function openTaskScheduleDialog(taskId) {
  var task = habitById(taskId);
  if (!task || !state) return;
  var id = asText(task.id);
  var today = todayKey();
  var rules = taskRulesOn(task, today);
  var modal = openShellDialog('task-schedule-modal', 'Расписание и цель',
    '<div class="task-dialog-copy"><b translate="no">' + escapeHtml(task.title) + '</b>' +
    '<p>Изменения действуют с сегодняшнего дня; прошлые дни остаются посчитанными по прежним правилам.</p></div>' +
    scheduleFieldsHtml('editTask', rules), 'Сохранить');
  if (!modal) return;
  var body = $('#modalBody');
  syncScheduleFields(body);
  $('.schedule-kind', body).addEventListener('change', function () { syncScheduleFields(body); });
  $('#modalForm').onsubmit = function (event) {
    if (event) event.preventDefault();
    var current = habitById(id);
    if (!current) { closeModal(); return; }
    var read = readScheduleFields('editTask', today, taskRulesOn(current, today));
    if (read.error) { refuseInDialog(read.error, read.field); return; }
    if (sameRules(read, taskRulesOn(current, today))) { closeModal(); return; }
    editTaskSchedule(current, read.schedule, read.target, today);
    closeModal();
    saveCriticalV499('task-schedule');
    render();
    showToast('Расписание сохранено');
  };
  openModalDialog();
  var first = $('#editTaskKind');
  if (first) first.focus();
}

/* ---- The note of a task on a day ---- */

function characterCount(text) { return Array.from(text).length; }
function openTaskNoteDialog(day, taskId) {
  var task = habitById(taskId);
  if (!task || !state) return;
  var id = asText(task.id);
  var note = taskNote(day, id);
  var modal = openShellDialog('task-note-modal', 'Заметка за день',
    '<div class="task-dialog-copy"><b translate="no">' + escapeHtml(task.title) + '</b><p>' + escapeHtml(formatDateShort(day)) + '</p></div>' +
    '<div class="field"><label for="taskNoteText">Заметка</label>' +
    '<textarea id="taskNoteText" rows="5" autocomplete="off" aria-describedby="taskNoteCount"></textarea></div>' +
    '<small id="taskNoteCount" class="task-note-count"></small>', 'Сохранить');
  if (!modal) return;
  var field = $('#taskNoteText');
  field.value = note;
  var counter = $('#taskNoteCount');
  var count = function () {
    var n = characterCount(field.value);
    counter.textContent = n + ' / ' + TASK_NOTE_LIMIT;
    counter.classList.toggle('over', n > TASK_NOTE_LIMIT);
  };
  field.addEventListener('input', count);
  count();
  $('#modalForm').onsubmit = function (event) {
    if (event) event.preventDefault();
    if (characterCount(field.value) > TASK_NOTE_LIMIT) { refuseInDialog('Заметка длиннее 2000 символов — сократите её', field); return; }
    var had = !!taskNote(day, id);
    if (!setTaskNote(day, id, field.value)) { refuseInDialog('Заметку за этот день сохранить нельзя', field); return; }
    closeModal();
    saveImmediately('task-note');
    render();
    showToast(field.value.trim() ? 'Заметка сохранена' : had ? 'Заметка удалена' : 'Заметка пустая — ничего не сохранено');
  };
  openModalDialog();
  field.focus();
}

/* ---- A task's notes, newest first ---- */

function taskNotesNewestFirst(taskId) {
  var id = asText(taskId);
  var notes = state && isPlainObject(state.taskNotes) ? state.taskNotes : {};
  return Object.keys(notes).filter(function (day) {
    return validDate(day) && isPlainObject(notes[day]) && typeof notes[day][id] === 'string' && notes[day][id].trim();
  }).sort().reverse().map(function (day) { return { day: day, text: notes[day][id] }; });
}
function formatDayLong(day) {
  var d = parseDate(day);
  if (isNaN(d.getTime())) return asText(day);
  return dateFormatter(currentLocale(), { weekday: 'short', day: 'numeric', month: 'long', year: 'numeric' }).format(d);
}
function openTaskNotesTimeline(taskId) {
  var task = habitById(taskId);
  if (!task || !state) return;
  var list = taskNotesNewestFirst(task.id);
  var items = list.map(function (entry) {
    return '<li class="note-timeline-item"><time datetime="' + escapeAttr(entry.day) + '" translate="no">' + escapeHtml(formatDayLong(entry.day)) + '</time>' +
      '<p translate="no">' + escapeHtml(entry.text) + '</p></li>';
  }).join('');
  var modal = openShellDialog('task-notes-modal', 'Заметки задачи',
    '<div class="task-dialog-copy"><b translate="no">' + escapeHtml(task.title) + '</b></div>' +
    (items ? '<ol class="note-timeline">' + items + '</ol>' : '<div class="empty mini-empty">Заметок пока нет</div>'), '');
  if (!modal) return;
  $('#modalForm').onsubmit = function (event) { if (event) event.preventDefault(); closeModal(); };
  openModalDialog();
  var cancel = $('#modalCancel');
  if (cancel) cancel.focus();
}

/* ---- end of schedule dialogs ---- */
