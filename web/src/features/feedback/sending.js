  /* ---- sending ---- */

  function collect(form) {
    var value = function (key) { var el = form.querySelector('[data-feedback-' + key + ']'); return el ? wellFormed(String(el.value)) : ''; };
    return {
      category: value('category'), frequency: value('frequency'),
      subject: value('subject').trim(), steps: value('steps').trim(), expected: value('expected').trim(),
      actual: value('actual').trim(), occurredAt: value('occurred'), name: value('name').trim(), contact: value('contact').trim()
    };
  }
  // The first broken rule in the form's order: { key, message }, or null. A field is checked for
  // its minimum, then for its maximum.
  function firstProblem(report) {
    for (var i = 0; i < MINIMUMS.length; i++) {
      var key = MINIMUMS[i][0];
      var length = codePoints(report[key]);
      if (length < MINIMUMS[i][1]) return { key: key, message: MINIMUMS[i][2] };
      if (length > fieldOf(key).max) return { key: key, message: MAXIMUM_TEXTS[key] };
    }
    return null;
  }
  function showProblem(form, problem) {
    var errorLine = form.querySelector('[data-feedback-error]');
    errorLine.textContent = problem.message;
    markField(form, problem.key, problem.message);
    var control = form.querySelector('[data-feedback-' + problem.key + ']');
    if (!control) return;
    control.focus();
    if (typeof control.scrollIntoView === 'function') control.scrollIntoView({ block: 'center' });
  }
  // The dialog's form of the moment (it is drawn again at each opening), or null.
  function currentForm() {
    var dialog = document.getElementById('feedbackDialogV1432');
    return isOpen(dialog) ? dialog.querySelector('form.feedback-form-v1432') : null;
  }
  function showConfirmation(dialog, answer) {
    dialog.innerHTML = confirmationHtml(answer);
    var done = dialog.querySelector('[data-feedback-done] .primary');
    if (done) done.focus();
  }
  function showLimitBox(form) {
    var box = form.querySelector('[data-feedback-limit]');
    if (box) box.outerHTML = limitBoxHtml();
  }
  function refusalText(response, answer) {
    if (response.status === 429 && answer && answer.retryAfterSeconds !== undefined) {
      return 'Лимит исчерпан. Повторите через ' + Math.max(1, Math.ceil((Number(answer.retryAfterSeconds) || 0) / 3600)) + ' ч.';
    }
    return answer && typeof answer.error === 'string' && answer.error ? answer.error : 'Не удалось отправить отзыв.';
  }
  function send() {
    var dialog = document.getElementById('feedbackDialogV1432');
    var form = dialog && dialog.querySelector('form.feedback-form-v1432');
    if (!form || sending) return Promise.resolve(false);
    var button = form.querySelector('[data-feedback-submit]');
    if (button && button.disabled) return Promise.resolve(false);
    var report = collect(form);
    clearMarks(form);
    var problem = firstProblem(report);
    if (problem) { showProblem(form, problem); return Promise.resolve(false); }
    sending = true;
    unseen = null;
    button.disabled = true;
    button.textContent = SENDING;
    form.querySelector('[data-feedback-error]').textContent = '';
    var response = null;
    return hostRequest('/api/feedback', { body: report, timeoutMs: 60000 }).catch(function () {
      throw new Error(NO_CONNECTION);
    }).then(function (reply) {
      response = reply;
      var answer = reply.data && typeof reply.data === 'object' ? reply.data : {};
      if (!response.ok) {
        if (response.status === 429 && answer.retryAfterSeconds !== undefined) setStatus(0, answer.retryAfterSeconds);
        throw new Error(refusalText(response, answer));
      }
      setStatus(answer.remaining === undefined ? 0 : answer.remaining, 0);
      draft = emptyDraft();
      sending = false;
      track('feedback_submitted', { category: CATEGORIES.map(function (c) { return c[0]; }).indexOf(report.category) });
      // Closed while sending: the ticket waits for the next opening.
      if (currentForm()) showConfirmation(dialog, answer); else unseen = { answer: answer };
      return true;
    }).catch(function (error) {
      sending = false;
      var message = (error && error.message) || 'Не удалось отправить отзыв.';
      var now = currentForm();
      if (!now) { unseen = { error: message }; return false; }
      showLimitBox(now);
      now.querySelector('[data-feedback-error]').textContent = message;
      var again = now.querySelector('[data-feedback-submit]');
      again.textContent = 'Отправить отзыв';
      again.disabled = status.remaining === 0;
      return false;
    }).finally(function () { sending = false; });
  }

  /* ---- install ---- */

  try {
    var launcher = document.getElementById('feedbackLaunchV1432');
    if (launcher && launcher.parentNode) launcher.parentNode.removeChild(launcher);
    afterRender(updateLabels);
    window.quorvelFeedbackV1432 = {
      open: open,
      refreshStatus: refreshStatus,
      remaining: function () { return status.remaining; }
    };
    updateLabels();
    refreshStatus();
  } catch (error) {
    if (window.console && console.warn) console.warn('[quorvel] feedback form', error);
  }
})();
