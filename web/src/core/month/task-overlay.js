// Frozen task column: a copy of the first column that the style sheets keep at the wrap's
// left edge while the days scroll under it.
var monthOverlayObserver = null;
function installMonthTaskOverlay() {
  // The sizes of the previous overlay are applied up front: a redraw of the same rows then
  // needs no second layout of the table once the real sizes are read.
  var previous = $('.month-task-overlay-v145');
  var lastWidth = previous ? previous.style.width : '';
  var lastHeights = previous ? Array.from(previous.children).map(function (child) { return child.style.height; }) : [];
  $$('.month-task-overlay-v145').forEach(function (old) { old.remove(); });
  if (monthOverlayObserver) { monthOverlayObserver.disconnect(); monthOverlayObserver = null; }
  var wrap = $('.matrix-wrap');
  var table = wrap && $('table.matrix', wrap);
  if (!table) return;
  var headCell = $('thead tr > :first-child', table);
  var sources = (headCell ? [headCell] : []).concat($$('tbody tr', table).map(function (row) { return row.firstElementChild; }).filter(Boolean));
  var overlay = document.createElement('div');
  overlay.className = 'month-task-overlay-v145';
  overlay.setAttribute('aria-hidden', 'true');
  var copies = sources.map(function (source, index) {
    var copy = document.createElement('div');
    copy.className = index === 0 && source === headCell ? 'month-task-overlay-head-v145' : 'month-task-overlay-row-v145';
    copy.innerHTML = source.innerHTML;
    if (lastHeights.length === sources.length) copy.style.height = lastHeights[index];
    var color = source.parentElement && source.parentElement.style.getPropertyValue('--task-color');
    if (color) copy.style.setProperty('--task-color', color);
    overlay.appendChild(copy);
    return copy;
  });
  if (lastWidth) overlay.style.width = lastWidth;
  wrap.insertBefore(overlay, wrap.firstChild);
  var setSize = function (element, property, value) {
    var text = Math.max(1, value) + 'px';
    if (element.style[property] !== text) element.style[property] = text;
  };
  // All sizes are read before any is written: a write between two reads would lay the whole
  // table out again for every row.
  var sync = function () {
    if (!overlay.isConnected) return;
    var width = headCell ? headCell.getBoundingClientRect().width : 0;
    var heights = sources.map(function (source) { return source.getBoundingClientRect().height; });
    if (headCell) setSize(overlay, 'width', width);
    heights.forEach(function (height, index) { setSize(copies[index], 'height', height); });
  };
  sync();
  requestAnimationFrame(sync);
  if (typeof ResizeObserver === 'function') {
    // Resizing inside the observer's own callback would re-trigger it; the next frame is soon enough.
    monthOverlayObserver = new ResizeObserver(function () { requestAnimationFrame(sync); });
    monthOverlayObserver.observe(table);
  }
}

/* ---- end of month view ---- */

