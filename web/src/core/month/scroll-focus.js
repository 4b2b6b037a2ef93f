// The element that had keyboard focus, as a selector that finds its twin after a redraw.
function monthFocusSelector() {
  var active = document.activeElement;
  var box = $('#view');
  if (!active || !box || !box.contains(active)) return '';
  if (active.id) return '[id=' + cssString(active.id) + ']';
  if (active.matches('.matrix .cell')) return '.matrix .cell[data-date=' + cssString(active.dataset.date) + '][data-habit=' + cssString(active.dataset.habit) + ']';
  if (active.matches('.matrix .day-head')) return '.matrix .day-head[data-date=' + cssString(active.dataset.date) + ']';
  if (active.matches('.filterbar [data-cat]')) return '.filterbar [data-cat=' + cssString(active.dataset.cat) + ']';
  return '';
}
function monthScrollSnapshot() {
  var wrap = $('.matrix-wrap');
  var snap = { pageX: window.scrollX, pageY: window.scrollY, wrapLeft: 0, wrapTop: 0, anchor: '', offset: 0, hasWrap: !!wrap };
  if (!wrap) return snap;
  snap.focusedDate = wrap.dataset.focusedDate || '';
  snap.wrapLeft = wrap.scrollLeft;
  snap.wrapTop = wrap.scrollTop;
  var edge = wrap.getBoundingClientRect().left;
  var heads = $$('.matrix thead .day-head', wrap);
  for (var i = 0; i < heads.length; i++) {
    var rect = heads[i].getBoundingClientRect();
    if (rect.right > edge) { snap.anchor = heads[i].dataset.date; snap.offset = rect.left - edge; break; }
  }
  return snap;
}
function restoreMonthScroll(snap) {
  var wrap = $('.matrix-wrap');
  if (wrap && snap.hasWrap) {
    if (snap.focusedDate && !wrap.dataset.focusedDate) wrap.dataset.focusedDate = snap.focusedDate;
    wrap.scrollLeft = snap.wrapLeft;
    wrap.scrollTop = snap.wrapTop;
    if (snap.anchor) {
      var head = $('.matrix thead .day-head[data-date="' + snap.anchor + '"]', wrap);
      if (head) {
        var drift = (head.getBoundingClientRect().left - wrap.getBoundingClientRect().left) - snap.offset;
        if (Math.abs(drift) > 0.5) wrap.scrollLeft += drift;
      }
    }
  }
  if (window.scrollX !== snap.pageX || window.scrollY !== snap.pageY) window.scrollTo(snap.pageX, snap.pageY);
}
// While set, renderMonth leaves the scroll position to its caller.
var monthPositionKeptByCaller = false;
// The position is put back once, before the next frame is drawn: measuring the redrawn page at
// once (and again after the rest of the render) laid the whole matrix out twice more per tick.
window.renderMonthKeepingPositionV131 = function () {
  var snap = monthScrollSnapshot();
  var focus = monthFocusSelector();
  monthPositionKeptByCaller = true;
  try { render(); } finally { monthPositionKeptByCaller = false; }
  if (focus) {
    var again = $(focus, $('#view'));
    if (again) { try { again.focus({ preventScroll: true }); } catch (error) { again.focus(); } }
  }
  requestAnimationFrame(function () { restoreMonthScroll(snap); });
};

// Centres today's column in the part of the matrix right of the frozen task column.
function scrollMonthToToday() {
  var wrap = $('.matrix-wrap');
  if (!wrap) return;
  var today = todayKey();
  var head = $('.matrix thead .day-head[data-date="' + today + '"]', wrap);
  var first = $('.matrix thead tr > :first-child', wrap);
  if (!head || !first) return;
  var frozen = first.getBoundingClientRect().width;
  var usable = Math.max(1, wrap.clientWidth - frozen);
  var rect = head.getBoundingClientRect();
  var left = rect.left - wrap.getBoundingClientRect().left - wrap.clientLeft + wrap.scrollLeft;
  var target = left - frozen - (usable - rect.width) / 2;
  wrap.scrollLeft = clamp(target, 0, Math.max(0, wrap.scrollWidth - wrap.clientWidth));
  wrap.dataset.focusedDate = today;
}
// The flag is cleared with the second pass, so a redraw within the same frame still opens at today.
function focusMonthToday() {
  scrollMonthToToday();
  requestAnimationFrame(function () {
    window.__quorvelFocusCurrentDayV170 = false;
    scrollMonthToToday();
  });
}

