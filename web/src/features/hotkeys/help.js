  function helpRowsHtml() {
    return ACTIONS.map(function (a) {
      var recording = help && help.recording === a.id;
      var combo = bindings[a.id];
      var text = recording ? shown(TEXT.recording) : combo || shown(TEXT.unassigned);
      return '<li class="qv-help-row" data-action="' + esc(a.id) + '">' +
        '<span id="qvHelpLabel-' + esc(a.id) + '" class="qv-help-label">' + esc(shown(a.label)) + '</span>' +
        '<button type="button" class="qv-help-combo' + (recording ? ' recording' : '') + (combo ? '' : ' unassigned') + '"' +
        ' data-hotkey-record="' + esc(a.id) + '" aria-describedby="qvHelpLabel-' + esc(a.id) + '" aria-pressed="' + !!recording + '">' +
        esc(text) + '</button></li>';
    }).join('');
  }
  function openHelp() {
    var returnFocus = help ? help.returnFocus : palette ? palette.returnFocus : document.activeElement;
    closePalette();
    closeHelp();
    if (!documentLoaded()) return false;
    var dialog = layerDialog('qv-help', 'qvHelpTitle');
    dialog.innerHTML =
      '<div class="qv-help-panel">' +
        '<div class="qv-help-head">' +
          '<div><small class="qv-help-kicker">' + esc(shown('Быстрое управление')) + '</small>' +
          '<h2 id="qvHelpTitle">' + esc(shown('Горячие клавиши')) + '</h2>' +
          '<p>' + esc(shown('Нажмите на сочетание, чтобы переназначить его.')) + '</p></div>' +
          '<button type="button" class="icon-btn qv-help-close" data-help-close aria-label="' + esc(shown('Закрыть')) + '">×</button>' +
        '</div>' +
        '<ul class="qv-help-list"></ul>' +
        '<div class="qv-help-message" role="status" aria-live="polite"></div>' +
        '<div class="qv-help-foot">' +
          '<button type="button" class="ghost" data-help-reset>' + esc(shown('Вернуть стандартные')) + '</button>' +
          '<button type="button" class="primary" data-help-done>' + esc(shown('Готово')) + '</button>' +
        '</div>' +
      '</div>';
    help = { dialog: dialog, recording: null, pending: null, message: '', returnFocus: returnFocus };
    // Escape while a binding is being recorded ends the recording and keeps the old binding.
    help.layer = { id: 'help', element: dialog, close: function (reason) {
      if (help && reason === 'escape' && (help.recording || help.pending)) {
        help.recording = null;
        help.pending = null;
        help.message = '';
        drawHelpRows();
        drawHelpMessage();
        return false;
      }
      closeHelp();
      return true;
    } };
    drawHelpRows();
    closeOnBackdrop(dialog, help.layer);
    dialog.addEventListener('click', onHelpClick);
    showLayer(dialog, help.layer);
    var first = dialog.querySelector('.qv-help-combo');
    if (first) first.focus();
    return true;
  }
  // The line under the list: a refusal, or the question before a combination changes hands.
  function drawHelpMessage() {
    if (!help) return;
    var box = help.dialog.querySelector('.qv-help-message');
    if (!box) return;
    var ask = help.pending;
    box.innerHTML = ask
      ? '<p>' + esc(shown(takenText(ask.combo, labelOf(ask.other)))) + '</p>' +
        '<div class="qv-help-ask"><button type="button" class="ghost" data-help-keep>' + esc(shown(TEXT.keep)) + '</button>' +
        '<button type="button" class="primary" data-help-move>' + esc(shown(TEXT.move)) + '</button></div>'
      : help.message ? '<p>' + esc(shown(help.message)) + '</p>' : '';
    box.classList.toggle('asking', !!ask);
    if (ask) { var move = box.querySelector('[data-help-move]'); if (move) move.focus(); }
  }
  function drawHelpRows() {
    if (!help) return;
    var list = help.dialog.querySelector('.qv-help-list');
    var focused = document.activeElement && list.contains(document.activeElement) ? document.activeElement.getAttribute('data-hotkey-record') : null;
    list.innerHTML = helpRowsHtml();
    if (focused) {
      var again = list.querySelector('[data-hotkey-record="' + focused + '"]');
      if (again) again.focus();
    }
  }
  function onHelpClick(event) {
    var target = event.target && event.target.closest ? event.target.closest('button') : null;
    if (!target || !help) return;
    if (target.hasAttribute('data-help-move') && help.pending) {
      var ask = help.pending;
      help.pending = null;
      assign(ask.action, ask.combo);
      drawHelpRows();
      drawHelpMessage();
      var moved = help.dialog.querySelector('[data-hotkey-record="' + ask.action + '"]');
      if (moved) moved.focus();
    } else if (target.hasAttribute('data-help-keep') && help.pending) {
      var kept = help.pending.action;
      help.pending = null;
      drawHelpMessage();
      var back = help.dialog.querySelector('[data-hotkey-record="' + kept + '"]');
      if (back) back.focus();
    } else if (target.hasAttribute('data-hotkey-record')) {
      help.recording = target.getAttribute('data-hotkey-record');
      help.pending = null;
      help.message = '';
      drawHelpRows();
      drawHelpMessage();
    } else if (target.hasAttribute('data-help-reset')) {
      resetBindings();
      var returnFocus = help.returnFocus;
      openHelp();
      if (help) help.returnFocus = returnFocus;
    } else if (target.hasAttribute('data-help-done') || target.hasAttribute('data-help-close')) {
      closeHelp();
    }
  }
  function closeHelp() {
    if (!help) return false;
    var h = help;
    help = null;
    removeLayer(h.dialog, h.layer);
    restoreFocus(h.returnFocus);
    return true;
  }
  // An editing or moving key alone (Shift does not count) would stop doing its own work.
  function editingKeyAlone(event, combo) {
    if (event.ctrlKey || event.metaKey || event.altKey) return false;
    return EDITING_KEYS.indexOf(combo.split('+').pop()) >= 0;
  }
  function record(event) {
    var combo = combinationOf(event);
    help.message = '';
    if (event.key === 'Escape') help.recording = null;
    else if (!combo) return; // a modifier alone: keep waiting
    else if (editingKeyAlone(event, combo)) {
      help.message = TEXT.editingKey; // still recording: another press may follow
      drawHelpMessage();
      return;
    } else {
      var action = help.recording;
      var other = actionFor(combo);
      help.recording = null;
      if (other && other !== action) help.pending = { action: action, combo: combo, other: other };
      else assign(action, combo);
    }
    drawHelpRows();
    drawHelpMessage();
  }

  // Every open layer, each through its own close path; done(false) when one stays.
  function clearLayers(done) {
    if (layers()) { layers().clear(done); return; }
    closePalette();
    closeHelp();
    done(true);
  }
  // The quick task dialog takes the shell dialog's place only once what it shows may go.
  function inShellDialog(open) {
    var owner = layers();
    var current = owner ? owner.find('modal') : null;
    if (!current) { open(); return; }
    owner.replace(current, function (gone) { if (gone) open(); });
  }

