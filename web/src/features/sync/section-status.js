
  /* ---------------------------------------------------------------- sync on: state and devices */

  function panel(title, body, extraClass) {
    return '<section class="card settings-panel-v129' + (extraClass ? ' ' + extraClass : '') + '"><h3>' + esc(title) + '</h3>' + body + '</section>';
  }

  // The last round in words: running, never yet, done (with whom and whether data changed) or
  // the problem and what to do about it.
  function lastResultHtml(snap) {
    var last = isPlainObject(snap.last) ? snap.last : null;
    if (snap.phase === 'syncing') return '<div class="qv-sync-result" data-tone="busy"><b>Синхронизация…</b></div>';
    if (!last) return '<div class="qv-sync-result" data-tone="idle"><b>Синхронизаций ещё не было</b></div>';
    if (last.ok && snap.phase !== 'paused') {
      var at = snap.lastSyncAt || last.at;
      var head = snap.lastPeerName ? '<span>Синхронизировано с</span> ' + userText(snap.lastPeerName, 'b') : '<span>Синхронизировано</span>';
      return '<div class="qv-sync-result" data-tone="ok"><span aria-hidden="true">✓</span> <div><p><b>' + head + '</b> ' + whenHtml(at) + '</p>' +
        '<small>' + (last.changed ? 'Данные обновлены.' : 'Новых изменений не было.') + '</small></div></div>';
    }
    var title = snap.phase === 'paused' ? 'Синхронизация приостановлена' : 'Синхронизация не удалась';
    return '<div class="qv-sync-result" data-tone="error"><span aria-hidden="true">⚠️</span> <div><p><b>' + title + '</b> ' + whenHtml(last.at) + '</p>' +
      '<p class="qv-sync-problem">' + partsHtml(problemParts(asText(last.code), asText(last.peerName), asText(last.error))) + '</p></div></div>';
  }

  function needsPassphrase(snap) {
    var codes = listOf(snap.failures).map(function (f) { return asText(f.code); });
    if (isPlainObject(snap.last) && !snap.last.ok) codes.push(asText(snap.last.code));
    return codes.filter(function (code) { return PASSPHRASE_CODES.indexOf(code) >= 0; })[0] || '';
  }
  // The state panel above already says what went wrong; this one says what to type.
  var AGAIN_TEXT = {
    'passphrase-needed': 'Введите пароль синхронизации, тот же, что на других компьютерах этой папки. Этот компьютер останется тем же устройством.',
    'wrong-passphrase': 'Введите пароль, которым пользуются другие компьютеры этой папки. Этот компьютер останется тем же устройством.'
  };
  function againHtml(code) {
    var error = againError ? { parts: againError.parts, field: againError.field, errorId: 'qvSyncAgainError' } : null;
    return '<form class="card settings-panel-v129 qv-sync-form qv-sync-again" id="qvSyncAgainForm" novalidate' + (busy.again ? ' aria-busy="true"' : '') + '>' +
      '<h3>🔑 Пароль синхронизации</h3><p class="qv-sync-problem">' + esc(AGAIN_TEXT[code]) + '</p>' +
      '<div class="qv-sync-field"><label for="qvSyncPassAgain">Пароль синхронизации</label>' +
      '<input type="password" autocomplete="current-password" spellcheck="false"' + fieldAttributes('qvSyncPassAgain', error) + '></div>' +
      errorHtml('qvSyncAgainError', error) +
      '<div class="qv-sync-actions"><button type="submit" class="primary" id="qvSyncAgainSubmit"' + (busy.again ? ' aria-disabled="true"' : '') + '>' +
      (busy.again ? 'Проверка…' : 'Продолжить') + '</button></div></form>';
  }

  function deviceRowHtml(device, failure, own) {
    var name = asText(device.name) || asText(device.deviceId).slice(0, 8);
    var seen = own ? '<span>Этот компьютер</span>'
      : device.publishedAt ? '<span>Последняя синхронизация:</span> ' + whenHtml(device.publishedAt) : '<span>Ещё не синхронизировался</span>';
    return '<li class="qv-sync-device' + (failure ? ' has-problem' : '') + '"><span class="qv-sync-device-icon" aria-hidden="true">' + (own ? '🖥️' : '💻') + '</span>' +
      '<div>' + userText(name, 'b') + '<small>' + seen + '</small>' +
      (failure ? '<p class="qv-sync-problem"><span aria-hidden="true">⚠️</span> ' + partsHtml(problemParts(asText(failure.code), name, asText(failure.error))) + '</p>' : '') +
      '</div></li>';
  }
  function devicesHtml(snap) {
    var failures = listOf(snap.failures);
    var failureOf = function (id) { return failures.filter(function (f) { return f.deviceId === id; })[0] || null; };
    var others = listOf(snap.devices).filter(function (d) { return d.deviceId !== snap.deviceId; });
    var listed = others.map(function (d) { return d.deviceId; });
    // A file skipped before its computer was ever read is listed by what the failure knows.
    var strays = failures.filter(function (f) { return listed.indexOf(f.deviceId) < 0 && f.deviceId !== snap.deviceId; });
    var rows = deviceRowHtml({ name: snap.deviceName, deviceId: snap.deviceId }, null, true) +
      others.map(function (d) { return deviceRowHtml(d, failureOf(d.deviceId), false); }).join('') +
      strays.map(function (f) { return deviceRowHtml({ name: f.name, deviceId: f.deviceId }, f, false); }).join('');
    var alone = others.length || strays.length ? '' :
      '<p class="muted qv-sync-alone">Других компьютеров в папке пока нет. Подключите второй компьютер к этой же папке с тем же паролем.</p>';
    return '<ul class="qv-sync-devices">' + rows + '</ul>' + alone;
  }

  function statusHtml(snap) {
    var running = busy.syncNow || snap.phase === 'syncing';
    var code = needsPassphrase(snap);
    return panel('🔄 Состояние', lastResultHtml(snap) +
      '<div class="qv-sync-actions"><button type="button" class="primary" id="qvSyncNow" data-sync-action="now"' + (running ? ' aria-disabled="true" aria-busy="true"' : '') + '>' +
      (running ? 'Синхронизация…' : 'Синхронизировать сейчас') + '</button>' +
      '<button type="button" class="ghost" id="qvSyncDisconnect" data-sync-action="disconnect"' + (busy.disconnect ? ' aria-disabled="true"' : '') + '>Отключить</button></div>', 'qv-sync-state') +
      (code ? againHtml(code) : '') +
      panel('📁 Папка', '<p class="qv-sync-folder" translate="no">' + esc(snap.folder) + '</p>') +
      panel('💻 Компьютеры', devicesHtml(snap));
  }

  function syncNow() {
    if (busy.syncNow || snapshot().phase === 'syncing') return;
    busy.syncNow = true;
    redrawPane();
    engine().syncNow().then(function (result) {
      busy.syncNow = false;
      if (result && result.ok) showToast(result.changed ? 'Синхронизировано: данные обновлены' : 'Синхронизировано: новых изменений нет');
      redrawPane();
    }, function (error) {
      busy.syncNow = false;
      showToast(partsText(errorParts(error)));
      redrawPane();
    });
  }

  function disconnect() {
    if (busy.disconnect) return;
    var snap = snapshot();
    askConfirm({
      title: 'Отключить синхронизацию?',
      message: 'Этот компьютер перестанет обмениваться изменениями с папкой. Его данные останутся на месте, а его файл останется в папке для других компьютеров.',
      okText: 'Отключить',
      onOk: function () {
        busy.disconnect = true;
        // Connecting again starts from what was set up (the form may show before the answer).
        drafts.qvSyncFolder = asText(snap.folder);
        drafts.qvSyncName = asText(snap.deviceName);
        formError = null;
        redrawPane();
        engine().disconnect().then(function () {
          busy.disconnect = false;
          showToast('Синхронизация отключена');
          redrawPane();
        }, function (error) {
          busy.disconnect = false;
          showToast(partsText(errorParts(error)));
          redrawPane();
        });
      }
    });
  }

  // Configuring again with the same folder and name keeps this computer's id and history.
  function enterAgain(pane) {
    if (busy.again) return;
    var snap = snapshot();
    var pass = fieldValue(pane, 'qvSyncPassAgain');
    var problem = checkForm({ folder: asText(snap.folder), pass: pass });
    if (problem) {
      againError = { parts: problem.parts, field: 'qvSyncPassAgain' };
      redrawPane();
      focusField('qvSyncPassAgain');
      return;
    }
    againError = null;
    busy.again = true;
    clearSecrets(pane);
    redrawPane();
    var sync = engine();
    sync.configure({ folder: asText(snap.folder), passphrase: pass, deviceName: asText(snap.deviceName) }).then(function () {
      busy.again = false;
      showToast('Пароль принят');
      sync.begin(null).then(redrawPane, function (error) { showToast(partsText(errorParts(error))); redrawPane(); });
      redrawPane();
    }, function (error) {
      busy.again = false;
      againError = { parts: errorParts(error), field: 'qvSyncPassAgain' };
      redrawPane();
      focusField('qvSyncPassAgain');
    });
  }

  function bindStatus(pane) {
    var now = pane.querySelector('[data-sync-action="now"]');
    if (now) now.addEventListener('click', syncNow);
    var off = pane.querySelector('[data-sync-action="disconnect"]');
    if (off) off.addEventListener('click', disconnect);
    var again = pane.querySelector('#qvSyncAgainForm');
    if (again) again.addEventListener('submit', function (event) { event.preventDefault(); enterAgain(pane); });
  }

  /* ---------------------------------------------------------------- the section */

  var refreshOnBind = false;
  function sectionHtml() {
    // Opening the section (not a redraw of it) asks for the devices anew.
    refreshOnBind = !noteDrafts();
    var snap = snapshot();
    var head = '<header class="settings-head-v129"><span class="settings-head-icon-v129" aria-hidden="true">🔄</span>' +
      '<div><small class="settings-kicker-v129">Два компьютера — один трекер</small><h2>Синхронизация</h2>' +
      '<p class="muted">Через папку, которую держат одинаковой Syncthing, OneDrive, Dropbox или сетевой диск. Данные в ней зашифрованы паролем синхронизации.</p></div></header>';
    var body = !engine() ? '<p class="card settings-panel-v129 muted">Синхронизация недоступна: её модуль не загрузился.</p>'
      : snap.configured ? statusHtml(snap) : formHtml();
    return '<div class="qv-sync-section" data-sync-phase="' + esc(snap.phase || 'off') + '">' + head + body + '</div>';
  }
  function bindSection(pane) {
    restoreDrafts(pane);
    bindForm(pane);
    bindStatus(pane);
    if (refreshOnBind && engine()) {
      refreshOnBind = false;
      engine().refresh().catch(reportQuietly);
    }
  }
  // Draws the open section again in place: the rest of the page and the settings list stay.
  function redrawPane() {
    var pane = currentPane();
    if (!pane) return;
    var html = sectionHtml();
    refreshOnBind = false;
    pane.innerHTML = html;
    bindSection(pane);
  }
  registerSettingsSection({ id: SECTION_ID, html: sectionHtml, bind: bindSection });
