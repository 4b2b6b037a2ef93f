  /* ---- dialog ---- */

  function dialogElement() {
    var dialog = document.getElementById('feedbackDialogV1432');
    if (dialog) return dialog;
    dialog = document.createElement('dialog');
    dialog.id = 'feedbackDialogV1432';
    dialog.className = 'feedback-dialog-v1432';
    dialog.setAttribute('aria-labelledby', 'feedbackV1432Title');
    document.body.appendChild(dialog);
    dialog.addEventListener('click', function (event) {
      if (event.target === dialog) { close(); return; }
      var closer = event.target && event.target.closest ? event.target.closest('[data-feedback-close]') : null;
      if (closer) close();
    });
    // Every keystroke lands in the draft, so any way of closing keeps it.
    dialog.addEventListener('input', rememberField);
    dialog.addEventListener('change', rememberField);
    dialog.addEventListener('submit', function (event) { event.preventDefault(); send(); });
    return dialog;
  }
  function isOpen(dialog) { return !!dialog && (dialog.open === true || dialog.hasAttribute('open')); }
  // A layer of the shell's layer owner; closing never loses the draft, so it never asks.
  var layer = { id: 'feedback', element: null, close: function () { close(); return true; } };
  function showDialog(dialog) {
    if (isOpen(dialog)) return;
    try {
      if (typeof dialog.showModal === 'function') dialog.showModal();
      else dialog.setAttribute('open', '');
    } catch (error) { dialog.setAttribute('open', ''); }
    layer.element = dialog;
    if (window.quorvelLayers) window.quorvelLayers.push(layer);
  }
  function close() {
    var dialog = document.getElementById('feedbackDialogV1432');
    if (window.quorvelLayers) window.quorvelLayers.remove(layer);
    if (!isOpen(dialog)) return;
    if (typeof dialog.close === 'function') dialog.close();
    dialog.removeAttribute('open');
  }
  function fieldKey(element) {
    var keys = ['category', 'frequency'].concat(TEXT_FIELDS.map(function (f) { return f.key; }));
    for (var i = 0; i < keys.length; i++) if (element.hasAttribute('data-feedback-' + keys[i])) return keys[i];
    return '';
  }
  function rememberField(event) {
    var element = event.target;
    if (!element || typeof element.hasAttribute !== 'function') return;
    var key = fieldKey(element);
    if (!key) return;
    draft[key] = element.value;
    var form = element.closest ? element.closest('form.feedback-form-v1432') : null;
    if (form) updateCounter(form, key);
  }
  function drawForm(dialog) {
    dialog.innerHTML = formHtml();
    var form = dialog.querySelector('form.feedback-form-v1432');
    TEXT_FIELDS.forEach(function (field) { updateCounter(form, field.key); });
    return form;
  }
  function open() {
    var dialog = dialogElement();
    showDialog(dialog);
    dialog.innerHTML = placeholderHtml();
    return refreshStatus().then(function () {
      if (!isOpen(dialog)) return;
      if (unseen && unseen.answer) { showConfirmation(dialog, unseen.answer); unseen = null; return; }
      var form = drawForm(dialog);
      if (unseen && unseen.error) { form.querySelector('[data-feedback-error]').textContent = unseen.error; unseen = null; }
      setTimeout(function () {
        var subject = dialog.querySelector('[data-feedback-subject]');
        if (subject && isOpen(dialog)) subject.focus();
      }, OPEN_FOCUS_DELAY);
    }).then(function () { track('feedback_opened'); });
  }

