var MODAL_VARIANT_CLASSES = ['task-modal', 'goal-modal', 'goal-modal-v491', 'goal-modal-v492', 'goal-modal-v493', 'goal-modal-v494'];
// The shell dialog as a layer. Its owner of the moment may hold it open (`guardModal`); its
// typed work is what differs from the fields as they were when it opened.
var modalLayer = {
  id: 'modal',
  element: null,
  guard: null,
  baseline: '',
  close: function (reason) {
    if (modalLayer.guard && reason !== 'program') {
      var allowed = false;
      try { allowed = modalLayer.guard(reason) !== false; } catch (error) { allowed = false; }
      if (!allowed) return false;
    }
    closeModal();
    return true;
  },
  unsaved: function () { return !!modalLayer.element && modalFieldsText(modalLayer.element) !== modalLayer.baseline; }
};
function modalFieldsText(modal) {
  return $$('#modalBody input, #modalBody textarea, #modalBody select', modal).map(function (field) {
    var type = asText(field.type).toLowerCase();
    if (['button', 'submit', 'reset', 'hidden', 'file', 'image'].indexOf(type) >= 0) return '';
    return type === 'checkbox' || type === 'radio' ? String(field.checked) : field.value;
  }).join('\u0000');
}
// `guard(reason)` returns false to keep the dialog open when the user would close it (Escape, the
// backdrop, a close button, another layer); the owner's own closeModal() always closes. Cleared
// by closeModal.
function guardModal(guard) { modalLayer.guard = typeof guard === 'function' ? guard : null; }
function requestModalClose(reason) { return requestLayerClose(modalLayer, reason); }
// Everything a dialog may have changed on the shared controls goes back, so the next dialog
// opens with a working OK, Cancel and ×.
function resetModalControls() {
  var form = document.getElementById('modalForm');
  if (form) form.onsubmit = null;
  var submit = document.getElementById('modalSubmit');
  if (submit) { submit.textContent = 'Сохранить'; submit.className = 'primary'; submit.disabled = false; submit.hidden = false; }
  var cancel = document.getElementById('modalCancel');
  if (cancel) { cancel.textContent = 'Отмена'; cancel.hidden = false; cancel.disabled = false; }
  var close = document.getElementById('modalClose');
  if (close) { close.hidden = false; close.disabled = false; }
  modalLayer.guard = null;
}
function closeModal() {
  resetModalControls();
  dropLayer(modalLayer);
  var modal = document.getElementById('modal');
  if (!modal) return;
  MODAL_VARIANT_CLASSES.forEach(function (c) { modal.classList.remove(c); });
  if (isModalOpen(modal)) {
    if (typeof modal.close === 'function') modal.close();
    modal.removeAttribute('open');
  }
}
function isModalOpen(modal) { return !!modal && (modal.open === true || modal.hasAttribute('open')); }
function openModalDialog() {
  var modal = document.getElementById('modal');
  if (!modal) return;
  modalLayer.element = modal;
  if (!isModalOpen(modal)) {
    try {
      if (typeof modal.showModal === 'function') modal.showModal();
      else modal.setAttribute('open', '');
    } catch (error) { modal.setAttribute('open', ''); } // not attached or already open
  }
  modalLayer.baseline = modalFieldsText(modal);
  pushLayer(modalLayer);
}
// `danger: true` given explicitly is the one mark of a dangerous confirmation (a deletion the
// user may switch off asking for, in the settings); the default only styles the button. The
// confirm policy (setConfirmPolicy) decides whether such a question is asked at all.
function askConfirm(options) {
  var o = options || {};
  if (confirmSkipped(o)) {
    if (typeof o.onOk === 'function') o.onOk();
    return;
  }
  var modal = document.getElementById('modal');
  if (!modal) return;
  MODAL_VARIANT_CLASSES.forEach(function (c) { modal.classList.remove(c); });
  $('#modalTitle').textContent = o.title === undefined ? 'Подтверждение' : asText(o.title);
  $('#modalBody').innerHTML = '<div class="confirm-box"><p>' + escapeHtml(o.message === undefined ? '' : o.message) + '</p></div>';
  var submit = $('#modalSubmit');
  submit.textContent = o.okText === undefined ? 'Удалить' : asText(o.okText);
  submit.className = o.danger === false ? 'primary' : 'danger';
  $('#modalCancel').textContent = o.cancelText === undefined ? 'Отмена' : asText(o.cancelText);
  $('#modalForm').onsubmit = function (event) {
    if (event) event.preventDefault();
    closeModal();
    if (typeof o.onOk === 'function') o.onOk();
  };
  openModalDialog();
}

