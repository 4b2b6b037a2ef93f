
  /* ---------------------------------------------------------------- the save indicator's line */

  // Under the save state: running, the last successful round with whom and when, or a paused or
  // failed round in a few words (the tooltip and the section say the rest; a click opens it).
  function indicatorNote() {
    var snap = snapshot();
    if (!snap.configured || snap.phase === 'off') return null;
    if (snap.phase === 'syncing') return { tone: 'busy', html: '<span>Синхронизация…</span>', title: 'Синхронизация…' };
    var last = isPlainObject(snap.last) ? snap.last : null;
    if (snap.phase === 'paused' || snap.phase === 'error' || (last && !last.ok)) {
      var lead = snap.phase === 'paused' ? 'Синхронизация приостановлена:' : 'Синхронизация не удалась:';
      var code = last ? asText(last.code) : '';
      return {
        tone: 'error',
        html: '<span>' + esc(lead) + '</span> <span>' + esc(shortProblem(code)) + '</span>',
        title: partsText(problemParts(code, '', last ? asText(last.error) : '')),
        section: SECTION_ID
      };
    }
    var at = snap.lastSyncAt || (last && last.at);
    if (!at) return { tone: 'ok', html: '<span>Синхронизация включена</span>', title: 'Синхронизация включена' };
    var peer = asText(snap.lastPeerName);
    var head = peer ? '<span>Синхронизировано с</span> ' + userText(peer) : '<span>Синхронизировано</span>';
    return {
      tone: 'ok',
      html: head + ' <span aria-hidden="true">·</span> ' + whenHtml(at),
      title: (peer ? 'Синхронизировано с ' + peer : 'Синхронизировано') + ' · ' + agoText(at)
    };
  }
  registerSaveIndicatorNote(indicatorNote);

  // Relative times age: once a minute they are written again where they stand, without a redraw.
  var AGE_EVERY_MS = 30000;
  function ageTimes() {
    if (!snapshot().configured) return;
    refreshSaveIndicatorNote();
    $$('[data-sync-at]').forEach(function (element) {
      var text = agoText(element.getAttribute('data-sync-at'));
      if (text && element.textContent !== text) element.textContent = text;
    });
  }
  setInterval(ageTimes, AGE_EVERY_MS);

  function onSyncChange() {
    refreshSaveIndicatorNote();
    redrawPane();
  }
  var sync = engine();
  if (sync) sync.subscribe(onSyncChange);
})();
