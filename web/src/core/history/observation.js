/* User-event observation: the safety net for changes made without a save request. */
var EVENT_REASONS = [
  ['[data-goal-delete]', 'goal-delete'], ['[data-goal-edit]', 'goal-edit'], ['.milestone', 'goal-milestone'],
  ['.task-delete', 'task-delete'], ['.task-disable', 'task-disable'], ['.task-restore', 'task-restore'],
  ['.extra-delete, .extra-setting-delete', 'extra-delete'], ['[data-money-delete]', 'money-delete'],
  ['.check, .cell', 'task-check'], ['#pageAddTaskRow', 'task-add'], ['#addGroupBtn', 'group-add']
];
function inferEventReason(target) {
  var element = target && target.nodeType === 1 ? target : target && target.parentElement;
  if (!element || typeof element.closest !== 'function') return 'change';
  for (var i = 0; i < EVENT_REASONS.length; i++) if (element.closest(EVENT_REASONS[i][0])) return EVENT_REASONS[i][1];
  if (/^(INPUT|TEXTAREA|SELECT)$/.test(element.tagName)) return 'field-edit';
  return 'change';
}
function observeUserEvent(event) {
  historyV499.lastEventReason = inferEventReason(event.target);
  if (historyV499.eventTimer) clearTimeout(historyV499.eventTimer);
  historyV499.eventTimer = setTimeout(function () {
    historyV499.eventTimer = null;
    if (!state || !historyV499.ready) return;
    var reason = historyV499.lastEventReason || 'detected-change';
    if (!saveWorker()) {
      if (domainFingerprint(state) !== historyV499.fingerprint) queueCommit(reason);
      return;
    }
    // A save already asked for records whatever changed by then.
    if (saveEngineV499.debounceTimer) return;
    domainFingerprintSoon().then(function (fingerprint) {
      if (state && historyV499.ready && fingerprint !== historyV499.fingerprint) queueCommit(reason);
    }, reportQuietly);
  }, event.type === 'input' ? 260 : 60);
}
function installHistoryObservation() {
  ['click', 'change', 'input', 'submit', 'pointerup'].forEach(function (type) {
    document.addEventListener(type, observeUserEvent, false);
  });
}
function initHistoryLayer() {
  ensureSaveIndicator();
  if (historyV499.ready) return true;
  if (!state) return false;
  ensureActionHistoryArray();
  takeHistoryBaseline();
  setIndicatorFromDocument();
  return true;
}

