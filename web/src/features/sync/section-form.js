
  /* ---------------------------------------------------------------- setting sync up */

  var busy = { connect: false, pick: false, syncNow: false, again: false, disconnect: false };
  // The last refusal of the set-up form and of the passphrase form: { parts, field }.
  var formError = null;
  var againError = null;

  // A name the other computers will recognise until the user gives a better one.
  function proposedDeviceName() {
    var agent = navigator.userAgentData && navigator.userAgentData.platform;
    var platform = asText(agent || navigator.platform).toLowerCase();
    var text = /win/.test(platform) ? 'Компьютер с Windows' : /mac/.test(platform) ? 'Компьютер с macOS'
      : /linux/.test(platform) ? 'Компьютер с Linux' : 'Мой компьютер';
    return proposedText(text);
  }

  function errorHtml(id, error) {
    return '<div class="qv-sync-error" id="' + id + '" role="alert">' +
      (error ? '<span aria-hidden="true">⚠️</span> <p>' + partsHtml(error.parts) + '</p>' : '') + '</div>';
  }
  function fieldAttributes(id, error, described) {
    var ids = (described || []).slice();
    var invalid = !!error && error.field === id;
    if (invalid) ids.push(error.errorId);
    return ' id="' + id + '"' + (ids.length ? ' aria-describedby="' + ids.join(' ') + '"' : '') + (invalid ? ' aria-invalid="true"' : '');
  }

  function formHtml() {
    var error = formError ? { parts: formError.parts, field: formError.field, errorId: 'qvSyncFormError' } : null;
    var folder = draftValue('qvSyncFolder', '');
    var name = draftValue('qvSyncName', proposedDeviceName());
    var pending = busy.connect;
    return '<form class="card settings-panel-v129 qv-sync-form" id="qvSyncForm" novalidate' + (pending ? ' aria-busy="true"' : '') + '>' +
      '<h3>📁 Подключение</h3>' +
      '<div class="qv-sync-field"><label for="qvSyncFolder">Папка синхронизации</label>' +
      '<div class="qv-sync-folder-row"><input type="text" autocomplete="off" spellcheck="false" translate="no"' +
      fieldAttributes('qvSyncFolder', error, ['qvSyncFolderHint']) + ' value="' + esc(folder) + '">' +
      '<button type="button" class="ghost" id="qvSyncPick" data-sync-action="pick"' + (busy.pick ? ' aria-disabled="true" aria-busy="true"' : '') + '>Выбрать папку…</button></div>' +
      '<small id="qvSyncFolderHint">Папка, которую держат одинаковой Syncthing, OneDrive, Dropbox или сетевой диск. Quorvel создаст в ней папку «Quorvel».</small></div>' +
      '<div class="qv-sync-field"><label for="qvSyncPass">Пароль синхронизации</label>' +
      '<input type="password" autocomplete="new-password" spellcheck="false"' + fieldAttributes('qvSyncPass', error, ['qvSyncStrength', 'qvSyncPassHint']) + '>' +
      '<div class="qv-sync-strength" id="qvSyncStrength" data-level="0" aria-live="polite">' + strengthInner('') + '</div>' +
      '<small id="qvSyncPassHint">Один и тот же на всех компьютерах. Пароль не хранится в открытом виде: если забудете его, задайте новый на всех компьютерах.</small></div>' +
      '<div class="qv-sync-field"><label for="qvSyncPass2">Пароль ещё раз</label>' +
      '<input type="password" autocomplete="new-password" spellcheck="false"' + fieldAttributes('qvSyncPass2', error) + '></div>' +
      '<div class="qv-sync-field"><label for="qvSyncName">Имя этого компьютера</label>' +
      '<input type="text" autocomplete="off" translate="no"' + fieldAttributes('qvSyncName', error, ['qvSyncNameHint']) + ' value="' + esc(name) + '">' +
      '<small id="qvSyncNameHint">Так его увидят другие компьютеры, например «Ноутбук» или «Работа».</small></div>' +
      errorHtml('qvSyncFormError', error) +
      '<div class="qv-sync-actions"><button type="submit" class="primary" id="qvSyncConnect"' + (pending ? ' aria-disabled="true"' : '') + '>' +
      (pending ? 'Подключение…' : 'Подключить') + '</button></div></form>';
  }

  // What the page can tell before asking the host; the host checks the same again.
  function checkForm(values) {
    if (!values.folder) return { parts: ['Укажите папку синхронизации: выберите её или введите путь.'], field: 'qvSyncFolder' };
    if (codePoints(values.pass) < MIN_PASSPHRASE) return { parts: problemParts('weak-passphrase'), field: 'qvSyncPass' };
    if (byteLength(values.pass) > MAX_PASSPHRASE_BYTES) return { parts: ['Пароль слишком длинный: не больше 1024 байт.'], field: 'qvSyncPass' };
    if (values.pass2 !== undefined && values.pass !== values.pass2) return { parts: ['Пароли не совпадают. Введите один и тот же пароль дважды.'], field: 'qvSyncPass2' };
    if (values.name !== undefined) {
      var length = codePoints(values.name);
      if (!length || length > MAX_NAME || /[\u0000-\u001F\u007F]/.test(values.name)) return { parts: problemParts('invalid-device-name'), field: 'qvSyncName' };
    }
    return null;
  }
  function fieldFor(code, passField) {
    if (code === 'folder-not-found' || code === 'folder-unavailable' || code === 'picker-unavailable') return 'qvSyncFolder';
    if (code === 'weak-passphrase' || code === 'wrong-passphrase' || code === 'passphrase-needed') return passField;
    if (code === 'invalid-device-name') return 'qvSyncName';
    return null;
  }
  function focusField(id) {
    var field = id && document.getElementById(id);
    if (field) { try { field.focus(); } catch (error) { /* gone meanwhile */ } }
  }
  function fieldValue(pane, id) {
    var field = pane.querySelector('#' + id);
    return field ? field.value : '';
  }
  // The passphrase leaves the page's fields as soon as it is on its way.
  function clearSecrets(pane) {
    SECRET_FIELDS.forEach(function (id) {
      var field = pane.querySelector('#' + id);
      if (field) field.value = '';
      delete drafts[id];
    });
  }

  function connect(pane) {
    if (busy.connect) return;
    var values = {
      folder: fieldValue(pane, 'qvSyncFolder').trim(),
      pass: fieldValue(pane, 'qvSyncPass'),
      pass2: fieldValue(pane, 'qvSyncPass2'),
      name: fieldValue(pane, 'qvSyncName').trim()
    };
    var problem = checkForm(values);
    if (problem) {
      formError = problem;
      redrawPane();
      focusField(problem.field);
      return;
    }
    formError = null;
    busy.connect = true;
    clearSecrets(pane);
    drafts.qvSyncFolder = values.folder;
    drafts.qvSyncName = values.name;
    redrawPane();
    var sync = engine();
    sync.configure({ folder: values.folder, passphrase: values.pass, deviceName: values.name }).then(function (answer) {
      busy.connect = false;
      if (sync.needsJoinChoice(answer)) openJoinDialog(answer);
      else startRounds(null);
      redrawPane();
    }, function (error) {
      busy.connect = false;
      var code = asText(error && error.code);
      formError = { parts: errorParts(error), field: fieldFor(code, 'qvSyncPass') };
      redrawPane();
      focusField(formError.field);
    });
  }

  function startRounds(choice) {
    showToast('Синхронизация подключена');
    engine().begin(choice).then(redrawPane, function (error) {
      showToast(partsText(errorParts(error)));
      redrawPane();
    });
  }

  // The desktop's folder dialog; closing it is no error. The dialog waits for the user, so the
  // request does too.
  var PICK_WAIT_MS = 60 * 60 * 1000;
  function pickFolder() {
    if (busy.pick) return;
    busy.pick = true;
    redrawPane();
    hostJson('/api/sync', { body: { action: 'pick-folder' }, timeoutMs: PICK_WAIT_MS }).then(function (answer) {
      busy.pick = false;
      var chosen = answer.cancelled === true ? '' : asText(answer.folder);
      var field = document.getElementById('qvSyncFolder');
      if (chosen) {
        if (field) field.value = chosen;
        drafts.qvSyncFolder = chosen;
        if (formError && formError.field === 'qvSyncFolder') formError = null;
      }
      redrawPane();
      if (chosen) focusField('qvSyncPass');
    }, function (error) {
      busy.pick = false;
      var code = asText(error && error.data && error.data.code);
      formError = { parts: problemParts(code || 'picker-unavailable', '', error && error.message), field: 'qvSyncFolder' };
      redrawPane();
      focusField('qvSyncFolder');
    });
  }

  function bindForm(pane) {
    var form = pane.querySelector('#qvSyncForm');
    if (!form) return;
    form.addEventListener('submit', function (event) {
      event.preventDefault();
      connect(pane);
    });
    var pick = pane.querySelector('[data-sync-action="pick"]');
    if (pick) pick.addEventListener('click', pickFolder);
    var pass = pane.querySelector('#qvSyncPass');
    var meter = pane.querySelector('#qvSyncStrength');
    if (pass && meter) pass.addEventListener('input', function () { updateStrength(meter, pass.value); });
  }
