// A typed PIN or password never becomes a tooltip: password fields, fields marked
// data-sensitive and fields whose autocomplete names a password or one-time code.
function isSensitiveField(field) {
  var type = asText(field.getAttribute('type')).toLowerCase();
  var autocomplete = asText(field.getAttribute('autocomplete')).toLowerCase();
  return type === 'password' || field.hasAttribute('data-sensitive') || /password|one-time-code/.test(autocomplete);
}
// How many separate pieces of visible text an element holds (icons hidden from readers aside).
function textPieces(element) {
  var count = 0;
  Array.prototype.forEach.call(element.childNodes, function (node) {
    if (node.nodeType === 3) { if (node.data.trim()) count += 1; }
    else if (node.nodeType === 1 && node.getAttribute('aria-hidden') !== 'true') count += textPieces(node);
  });
  return count;
}
var SAFE_ROW_SELECTOR = '.task-row, .extra-setting-row, .group-settings-row, .backup-row, .habit-item, .extra-todo, .focus-v419-item';
// A button without a tooltip of its own shows its text as one, and keeps following its text: a
// dialog's submit button relabelled "Delete" must not keep the tooltip "Save".
function syncAutoTooltip(button) {
  var text = button.textContent.trim();
  // A tooltip that mixes the user's text with interface text could be translated as neither,
  // and one glued from several labels (a tile's title, note and arrow) reads as no text at all.
  var fits = text && !button.querySelector('[translate="no"]') && textPieces(button) === 1;
  if (fits) {
    if (button.getAttribute('title') !== text) button.title = text;
    button.setAttribute('data-qv-auto-title', '');
  } else if (button.hasAttribute('data-qv-auto-title')) {
    button.removeAttribute('title');
    button.removeAttribute('data-qv-auto-title');
  }
}
function watchDialogButtonTooltips() {
  var actions = document.querySelector('#modal .modal-actions');
  if (!actions || typeof MutationObserver !== 'function') return;
  new MutationObserver(function () {
    $$('button[data-qv-auto-title]', actions).forEach(syncAutoTooltip);
  }).observe(actions, { childList: true, characterData: true, subtree: true });
}

function hardenDynamicLayout() {
  $$(SAFE_ROW_SELECTOR).forEach(function (row) { row.classList.add('safe-layout-row'); });
  $$('button:not([title]), button[data-qv-auto-title]').forEach(syncAutoTooltip);
  $$('input, textarea').forEach(function (field) {
    var tip = (isSensitiveField(field) ? '' : field.value) || field.getAttribute('placeholder') || '';
    if (field.title !== tip) field.title = tip;
  });
  setVersionLabel();
}

