  /* ---------------------------------------------------------------- PIN */

  /* The host's PIN refusals are short English codes; the page says each in its own words (and the
     dictionary below in English). Anything else, a storage failure included, is the general text. */
  var PIN_ERRORS = {
    'PIN must contain 4 to 12 digits': 'PIN должен содержать 4–12 цифр',
    'PIN must contain digits only': 'PIN должен состоять только из цифр',
    'unlock first': 'Сначала разблокируйте Quorvel PIN-кодом',
    'invalid recovery code': 'Неверный резервный код',
    'PIN required': 'Quorvel заблокирован: введите PIN-код',
    'Неверный PIN-код': 'Неверный PIN-код'
  };
  function pinError(error) {
    var text = String((error && error.message) || '').trim();
    return hasOwnKey(PIN_ERRORS, text) ? PIN_ERRORS[text] : 'Операция защиты не выполнена';
  }
  function hasOwnKey(object, key) { return Object.prototype.hasOwnProperty.call(object, key); }

  function setupPin() {
    var enabled = pinEnabled();
    var modal = document.getElementById('modal');
    if (!modal) return;
    closeModal();
    document.getElementById('modalTitle').textContent = enabled ? 'Настроить PIN-код' : 'Установить PIN-код';
    document.getElementById('modalBody').innerHTML =
      '<div class="settings-pin-v129"><p class="muted">PIN проверяется защищённым модулем Windows. После сохранения перепишите резервный код — без него забытый PIN восстановить нельзя.</p>' +
      '<label>Новый PIN-код<input type="password" id="qvPinNew" inputmode="numeric" maxlength="12" autocomplete="new-password" placeholder="4–12 цифр"></label>' +
      '<label>Повторите PIN-код<input type="password" id="qvPinRepeat" inputmode="numeric" maxlength="12" autocomplete="new-password" placeholder="Ещё раз"></label>' +
      (enabled ? '<button type="button" class="danger" id="qvPinDisable">Отключить PIN-код</button>' : '') + '</div>';
    var submit = document.getElementById('modalSubmit');
    submit.textContent = 'Сохранить';
    submit.className = 'primary';
    // The shared dialog may come from a layer that left its buttons changed.
    submit.disabled = false;
    var cancel = document.getElementById('modalCancel');
    cancel.textContent = 'Отмена';
    cancel.hidden = false;
    var close = document.getElementById('modalClose');
    if (close) close.hidden = false;
    document.getElementById('modalForm').onsubmit = function (event) {
      if (event) event.preventDefault();
      submitPin(submit);
    };
    var disable = document.getElementById('qvPinDisable');
    if (disable) disable.addEventListener('click', function () { disablePin(disable, 'PIN-код отключён'); });
    openModalDialog();
    var first = document.getElementById('qvPinNew');
    if (first) first.focus();
  }

  async function submitPin(submit) {
    var pin = document.getElementById('qvPinNew').value;
    var repeat = document.getElementById('qvPinRepeat').value;
    if (!/^\d{4,12}$/.test(pin)) { toast('PIN должен содержать 4–12 цифр'); return; }
    if (pin !== repeat) { toast('PIN-коды не совпадают'); return; }
    submit.disabled = true;
    var answer;
    try {
      answer = await pinRequest({ action: 'setup', pin: pin });
    } catch (error) {
      toast(pinError(error));
      return;
    } finally {
      submit.disabled = false;
    }
    window.__QUORVEL_PIN_ENABLED = true;
    closeModal();
    render();
    showRecoveryCode(String(answer.recoveryCode || ''));
    toast('PIN-код включён');
  }

  async function disablePin(button, doneText) {
    if (button) button.disabled = true;
    try {
      await pinRequest({ action: 'disable' });
      window.__QUORVEL_PIN_ENABLED = false;
      closeModal();
      toast(doneText);
      render();
    } catch (error) {
      toast(pinError(error));
    } finally {
      if (button) button.disabled = false;
    }
  }

  function confirmPinReset() {
    askConfirm({
      title: 'Сбросить PIN-код?',
      message: 'PIN будет отключён. Задачи, цели, финансы и настройки останутся на месте.',
      okText: 'Сбросить PIN',
      danger: true,
      onOk: function () { disablePin(null, 'PIN-код сброшен'); }
    });
  }

  // The code is shown once, in the page's own dialog: selectable, with a copy button, and it
  // closes only after the user says the code is kept.
  function showRecoveryCode(code) {
    var modal = document.getElementById('modal');
    if (!modal) return;
    document.getElementById('modalTitle').textContent = 'Резервный код';
    document.getElementById('modalBody').innerHTML =
      '<div class="settings-recovery-v129"><p>Сохраните резервный код в надёжном месте:</p>' +
      '<output class="settings-recovery-code-v129" id="qvRecoveryCode" translate="no" tabindex="0">' + esc(code) + '</output>' +
      '<button type="button" class="ghost" id="qvRecoveryCopy">📋 Скопировать</button>' +
      '<p class="muted">Он показывается только один раз.</p>' +
      '<label class="settings-recovery-ack-v129"><input type="checkbox" id="qvRecoverySaved"> Я сохранил(а) резервный код</label></div>';
    var submit = document.getElementById('modalSubmit');
    var cancel = document.getElementById('modalCancel');
    var close = document.getElementById('modalClose');
    submit.textContent = 'Готово';
    submit.className = 'primary';
    submit.disabled = true;
    cancel.hidden = true;
    if (close) close.hidden = true;
    modal.classList.add('settings-recovery-modal-v129');
    var ack = document.getElementById('qvRecoverySaved');
    ack.addEventListener('change', function () { submit.disabled = !ack.checked; });
    document.getElementById('qvRecoveryCopy').addEventListener('click', function () { copyText(code); });
    document.getElementById('modalForm').onsubmit = function (event) {
      if (event) event.preventDefault();
      if (!ack.checked) return;
      finishRecoveryDialog();
    };
    openModalDialog();
    guardRecoveryDialog(ack);
  }
  function finishRecoveryDialog() {
    var modal = document.getElementById('modal');
    modal.classList.remove('settings-recovery-modal-v129');
    document.getElementById('modalSubmit').disabled = false;
    document.getElementById('modalCancel').hidden = false;
    var close = document.getElementById('modalClose');
    if (close) close.hidden = false;
    closeModal();
  }
  // Escape, the backdrop and another layer go through the shell's close path, which asks this
  // guard: until the code is marked as kept the dialog stays; the shell clears the class on close.
  function guardRecoveryDialog(ack) {
    if (typeof MODAL_VARIANT_CLASSES !== 'undefined' && MODAL_VARIANT_CLASSES.indexOf('settings-recovery-modal-v129') < 0) {
      MODAL_VARIANT_CLASSES.push('settings-recovery-modal-v129');
    }
    guardModal(function () { return ack.checked; });
  }
  async function copyText(text) {
    try {
      await navigator.clipboard.writeText(text);
      toast('Код скопирован');
      return;
    } catch (error) { /* no clipboard access: select it for the user */ }
    var node = document.getElementById('qvRecoveryCode');
    try {
      var range = document.createRange();
      range.selectNodeContents(node);
      var selection = window.getSelection();
      selection.removeAllRanges();
      selection.addRange(range);
      toast(document.execCommand('copy') ? 'Код скопирован' : 'Выделите код и скопируйте его');
    } catch (error) {
      toast('Выделите код и скопируйте его');
    }
  }

  // A change not yet confirmed would meet the lock gate and be lost, so the save comes first.
  async function showPinLock() {
    if (!pinEnabled()) return;
    var saved = await saveImmediately('before-lock');
    if (!saved) { toast('Изменения ещё не сохранены — блокировка отменена'); return; }
    try {
      await pinRequest({ action: 'lock' });
      reloadPage();
    } catch (error) {
      toast(pinError(error));
    }
  }

