/* Redraws keep the keyboard where it was: the same control of the same row, found again by
   the row's task id or group name. */
function focusedControlKey() {
  var el = document.activeElement;
  if (!el || !el.closest) return null;
  var row = el.closest('[data-id], .group-settings-row[data-group]');
  var control = ['task-title-input', 'task-cat-input', 'task-weight-input', 'task-disable', 'task-restore', 'color-picker-toggle',
    'group-name-input', 'group-up', 'group-down', 'group-delete'].filter(function (c) { return el.classList.contains(c); })[0];
  if (!row || !control) return el.id ? { id: el.id } : null;
  return row.hasAttribute('data-id') && !row.classList.contains('group-settings-row')
    ? { attr: 'data-id', value: row.getAttribute('data-id'), control: control, hidden: row.classList.contains('hidden-task-row') }
    : { attr: 'data-group', value: row.getAttribute('data-group'), control: control };
}
function restoreFocus(key, fallbackControls) {
  if (!key) return;
  if (key.id) { var byId = document.getElementById(key.id); if (byId) byId.focus(); return; }
  var rows = $$('[' + key.attr + ']', $('#view')).filter(function (row) {
    return row.getAttribute(key.attr) === key.value && (key.attr !== 'data-group' || row.classList.contains('group-settings-row'));
  });
  var row = rows.filter(function (r) { return r.classList.contains('hidden-task-row') === !!key.hidden; })[0] || rows[0];
  if (!row) return;
  var controls = [key.control].concat(fallbackControls || []);
  for (var i = 0; i < controls.length; i++) {
    var el = row.querySelector('.' + controls[i]);
    if (el && !el.disabled) { el.focus(); return; }
  }
}
function keepingFocus(action, fallbackControls) {
  var key = focusedControlKey();
  action();
  restoreFocus(key, fallbackControls);
}
// After a row is removed, the keyboard moves on to the row that took its place (or the one before
// it), else to the page's add field, unless the focus already went somewhere on purpose.
function neighbourOf(rowSelector, attr, value) {
  var rows = $$(rowSelector, $('#view'));
  var at = -1;
  rows.forEach(function (row, index) { if (at < 0 && row.getAttribute(attr) === value) at = index; });
  var next = at < 0 ? null : rows[at + 1] || rows[at - 1];
  return next ? next.getAttribute(attr) : null;
}
function focusAfterRemoval(attr, neighbour, control, fallbackId) {
  var active = document.activeElement;
  if (active && active !== document.body && active.isConnected) return;
  if (neighbour !== null) restoreFocus({ attr: attr, value: neighbour, control: control, hidden: false }, []);
  active = document.activeElement;
  if (!active || active === document.body || !active.isConnected) {
    var field = document.getElementById(fallbackId);
    if (field) field.focus();
  }
}
function refreshTaskPageStats() {
  var stats = taskPageStats();
  $$('.tasks-v40-hero [data-stat]').forEach(function (el) { el.textContent = String(stats[el.getAttribute('data-stat')]); });
}
