  /* ---- status ---- */

  // "1 мин" at least; minutes are rounded up before they are split into hours, so 3,599 s is "1 ч".
  function retryText(seconds) {
    var ms = Math.max(60000, (Number(seconds) || 0) * 1000);
    var totalMinutes = Math.ceil(ms / 60000);
    var hours = Math.floor(totalMinutes / 60);
    var minutes = totalMinutes % 60;
    if (hours < 1) return minutes + ' мин';
    return minutes ? hours + ' ч ' + minutes + ' мин' : hours + ' ч';
  }
  function labelText() { return status.remaining === null ? 'Проверить' : status.remaining + '/' + LIMIT; }
  function updateLabels() {
    document.querySelectorAll('[data-feedback-remaining]').forEach(function (element) {
      var text = labelText();
      if (element.textContent !== text) element.textContent = text;
    });
  }
  function setStatus(remaining, retryAfterSeconds) {
    var count = Number(remaining);
    status.remaining = remaining === null || remaining === undefined || !isFinite(count) ? null : Math.min(LIMIT, Math.max(0, Math.floor(count)));
    status.retryAfterSeconds = Math.max(0, Number(retryAfterSeconds) || 0);
    updateLabels();
  }
  function copyStatus() { return { remaining: status.remaining, retryAfterSeconds: status.retryAfterSeconds }; }

  function refreshStatus() {
    return hostJson('/api/feedback', { timeoutMs: 5000 }).then(function (answer) {
      setStatus(answer && answer.remaining, answer && answer.retryAfterSeconds);
      return copyStatus();
    }, function () {
      setStatus(null, 0);
      return copyStatus();
    });
  }

