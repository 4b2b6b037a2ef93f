// A fresh matrix of many tasks is drawn in two steps: first about as many rows as fit under the
// month's head in a window of this height, then the rest right after that frame is painted.
// Laying out ~1800 cells before the first paint made opening the view take several frames.
// When the first rows still end above the window's bottom edge, the rest follows at once.
var monthRowsTicket = 0;
function monthFirstRowCount(total) {
  var first = Math.max(8, Math.ceil((window.innerHeight || 900) / 66) + 1);
  // A short remainder is not worth a second step.
  return total > first + 8 ? first : total;
}
function fillMonthWindow(wrap) {
  if (!wrap || wrap.dataset.qvPendingRows === undefined) return;
  var last = $('table.matrix tbody', wrap).lastElementChild;
  if (!last || last.getBoundingClientRect().bottom < (window.innerHeight || 0)) completeMonthRows();
}
function scheduleMonthRows(pending) {
  var ticket = ++monthRowsTicket;
  if (!pending) return;
  var go = function () { if (ticket === monthRowsTicket) completeMonthRows(); };
  // A frame callback runs before the paint; a timer set from it runs after.
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(function () { setTimeout(go, 0); });
  else setTimeout(go, 0);
}
// Draws the rows a split matrix still lacks, with the document as it is now.
function completeMonthRows() {
  var wrap = $('.matrix-wrap');
  if (!wrap || wrap.dataset.qvPendingRows === undefined) return false;
  var from = Number(wrap.dataset.qvPendingRows);
  delete wrap.dataset.qvPendingRows;
  var m = monthOfState();
  var rows = monthRows();
  var body = $('table.matrix tbody', wrap);
  if (view !== 'month' || !body || monthMatrixSignature(rows, m.year, m.month) !== wrap.dataset.qvMatrix) {
    if (view === 'month') window.renderMonthKeepingPositionV131();
    return false;
  }
  body.insertAdjacentHTML('beforeend', monthRowsHtml(rows.slice(from), m.year, m.month));
  installMonthTaskOverlay();
  return true;
}
function monthEmptyHtml() {
  var counted = activeHabits().length > 0;
  var any = habitList().length > 0;
  var copy = counted
    ? { title: 'В этой группе нет задач', text: 'Выберите «Все» или добавьте задачу в эту группу.' }
    : any
      ? { title: 'Все задачи выключены', text: 'Включите нужные задачи — таблица восстановится без потери прежних отметок.' }
      : { title: 'Месяц готов к вашим задачам', text: 'Добавьте первую задачу, и здесь появится календарная сетка с ежедневными отметками.' };
  return guidedEmptyV154({ icon: '🗓️', title: copy.title, text: copy.text, primary: any ? 'Настроить задачи' : 'Добавить задачу', action: 'tasks' });
}

