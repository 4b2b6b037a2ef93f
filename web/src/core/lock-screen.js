/* ===================================================================================== */
/* 13. PIN lock screen                                                                   */
/* ===================================================================================== */

var PURGED_STORAGE_KEYS = ['quorvel:lastState', 'quorvel:lastState:stamp'];
var PURGED_STORAGE_PREFIXES = ['quorvel:backups:', 'quorvel:backup-meta:', 'quorvel:undoStack:'];
function purgeSensitiveBrowserStorage() {
  try {
    var storage = window.localStorage;
    if (!storage) return;
    var doomed = [];
    for (var i = 0; i < storage.length; i++) {
      var key = storage.key(i);
      if (key === null) continue;
      if (PURGED_STORAGE_KEYS.indexOf(key) >= 0 || PURGED_STORAGE_PREFIXES.some(function (p) { return key.indexOf(p) === 0; })) doomed.push(key);
    }
    doomed.forEach(function (key) { try { storage.removeItem(key); } catch (error) { /* ignored */ } });
  } catch (error) { /* storage unavailable */ }
}

function preparePinSupport() {
  showToast('Закрепление: приложение обновляет меню Пуск при запуске. Перезапусти Quorvel, если ярлык не появился.');
}

// Every PIN request of the page goes through these two: the lock screen reads the answer as it
// comes ({ ok, data }); the settings centre wants the host's refusal as an error.
async function postPinRequest(body) {
  var answer = await hostRequest('/api/pin', { body: body, timeoutMs: 15000 });
  return { ok: answer.ok, data: isPlainObject(answer.data) ? answer.data : {} };
}
function pinRequest(body) {
  return hostJson('/api/pin', { body: body, timeoutMs: 15000, fallback: 'Операция защиты не выполнена' });
}
function reloadPage() { window.location.reload(); }

function renderBackendSecurityLock() {
  if (document.querySelector('.pin-lock-v128')) return;
  document.body.classList.add('qv-pin-locked-v130');
  var overlay = document.createElement('div');
  overlay.className = 'pin-lock-v128';
  overlay.innerHTML =
    '<section class="pin-lock-card-v130" role="dialog" aria-modal="true" aria-labelledby="pinLockTitleV130">' +
    '<img class="pin-lock-icon-v130" src="static/icon.svg" alt="">' +
    '<div class="pin-kicker-v130">🔒 Защищённый вход</div>' +
    '<h1 id="pinLockTitleV130">Введите PIN-код</h1>' +
    '<p class="muted">Данные зашифрованы и не загружены до разблокировки.</p>' +
    '<input class="pin-entry-v130" type="password" inputmode="numeric" maxlength="12" autocomplete="off" placeholder="••••" aria-label="PIN-код">' +
    '<button type="button" class="pin-open-v130 primary">Открыть Quorvel</button>' +
    '<small class="pin-error-v130" role="alert"></small>' +
    '<button type="button" class="pin-forgot-v130 link-btn" aria-expanded="false">🔑 Забыли PIN? Сбросить</button>' +
    '<div class="pin-recovery-v130" hidden>' +
    '<b>Сброс PIN-кода</b>' +
    '<p class="muted">Введите резервный код. PIN будет отключён, а задачи и остальные данные останутся на месте.</p>' +
    '<input class="pin-recovery-input-v130" type="text" autocomplete="off" spellcheck="false" placeholder="XXXXXX-XXXXXX-XXXXXX-XXXXXX" aria-label="Резервный код">' +
    '<div class="pin-recovery-actions-v130">' +
    '<button type="button" class="pin-recovery-cancel-v130 ghost">Отмена</button>' +
    '<button type="button" class="pin-recovery-confirm-v130 danger">Сбросить PIN</button>' +
    '</div>' +
    '<small class="pin-recovery-error-v130" role="alert"></small>' +
    '</div></section>';
  document.body.appendChild(overlay);

  var pinField = $('.pin-entry-v130', overlay);
  var openButton = $('.pin-open-v130', overlay);
  var errorLine = $('.pin-error-v130', overlay);
  var forgot = $('.pin-forgot-v130', overlay);
  var recovery = $('.pin-recovery-v130', overlay);
  var recoveryField = $('.pin-recovery-input-v130', overlay);
  var recoveryError = $('.pin-recovery-error-v130', overlay);
  var recoveryConfirm = $('.pin-recovery-confirm-v130', overlay);

  pinField.addEventListener('input', function () {
    var digits = pinField.value.replace(/\D+/g, '').slice(0, 12);
    if (pinField.value !== digits) pinField.value = digits;
    errorLine.textContent = '';
  });
  pinField.addEventListener('keydown', function (event) {
    if (event.key === 'Enter') { event.preventDefault(); unlock(); }
  });
  openButton.addEventListener('click', unlock);

  async function unlock() {
    if (openButton.disabled) return;
    openButton.disabled = true;
    errorLine.textContent = '';
    var outcome;
    try {
      outcome = await postPinRequest({ action: 'unlock', pin: pinField.value.replace(/\D+/g, '').slice(0, 12) });
    } catch (error) {
      outcome = null;
    }
    if (outcome && outcome.ok) { reloadPage(); return; }
    if (!outcome) errorLine.textContent = 'Не удалось проверить PIN-код';
    else {
      var wait = Number(outcome.data.retryAfter);
      errorLine.textContent = isFinite(wait) && wait > 0 ? 'Слишком много попыток. Повторите через ' + Math.ceil(wait) + ' сек.' : 'Неверный PIN-код';
    }
    pinField.value = '';
    openButton.disabled = false;
    pinField.focus();
  }

  forgot.addEventListener('click', function () {
    recovery.hidden = false;
    forgot.setAttribute('aria-expanded', 'true');
    pinField.disabled = true;
    openButton.disabled = true;
    recoveryField.focus();
  });
  $('.pin-recovery-cancel-v130', overlay).addEventListener('click', function () {
    recovery.hidden = true;
    forgot.setAttribute('aria-expanded', 'false');
    pinField.disabled = false;
    openButton.disabled = false;
    pinField.focus();
  });
  recoveryField.addEventListener('input', function () {
    var clean = recoveryField.value.toUpperCase().replace(/[^A-Z0-9-]+/g, '').slice(0, 27);
    if (recoveryField.value !== clean) recoveryField.value = clean;
    recoveryError.textContent = '';
  });
  recoveryField.addEventListener('keydown', function (event) {
    if (event.key === 'Enter') { event.preventDefault(); recover(); }
  });
  recoveryConfirm.addEventListener('click', recover);

  async function recover() {
    if (recoveryConfirm.disabled) return;
    recoveryConfirm.disabled = true;
    recoveryError.textContent = '';
    var outcome;
    try {
      outcome = await postPinRequest({ action: 'recover', recovery: recoveryField.value });
    } catch (error) {
      outcome = null;
    }
    recoveryConfirm.disabled = false;
    if (outcome && outcome.ok) { reloadPage(); return; }
    recoveryError.textContent = outcome ? 'Резервный код не подходит' : 'Не удалось проверить резервный код';
  }

  pinField.focus();
}

