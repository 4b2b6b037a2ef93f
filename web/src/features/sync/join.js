
  /* ---------------------------------------------------------------- joining a folder with data */

  // The folder already holds other computers' data and this one has its own: the user decides
  // whose data leads. "Merge" is preselected because it drops nothing; taking the folder's data
  // first keeps this computer's in a pinned backup. Closing the dialog undoes the set-up, so sync
  // is never left configured without a choice.
  MODAL_VARIANT_CLASSES.push('qv-sync-join-modal');
  var JOIN_CHOICES = [
    { value: 'merge', title: 'Объединить с моими', text: 'Задачи, отметки и записи этого компьютера объединятся с данными из папки и попадут на другие компьютеры.' },
    { value: 'folder', title: 'Взять данные из папки', text: 'Данные этого компьютера заменятся данными из папки. Перед этим они сохранятся в закреплённой копии «Перед синхронизацией» в разделе «Сохранения».' }
  ];
  function joinDialogHtml(answer) {
    var names = listOf(answer && answer.devices).map(function (device) {
      return '<li>' + userText(asText(device.name) || asText(device.deviceId).slice(0, 8), 'b') + '</li>';
    }).join('');
    return '<div class="qv-sync-join">' +
      '<p>В этой папке уже синхронизируются другие компьютеры:</p><ul class="qv-sync-join-devices">' + names + '</ul>' +
      '<fieldset class="qv-sync-choices"><legend>Что сделать с данными этого компьютера?</legend>' +
      JOIN_CHOICES.map(function (choice, index) {
        var id = 'qvSyncJoin-' + choice.value;
        return '<label class="qv-sync-choice" for="' + id + '"><input type="radio" name="qvSyncJoin" id="' + id + '" value="' + choice.value + '"' +
          (index === 0 ? ' checked' : '') + ' aria-describedby="' + id + '-text">' +
          '<span><b>' + esc(choice.title) + '</b><small id="' + id + '-text">' + esc(choice.text) + '</small></span></label>';
      }).join('') + '</fieldset></div>';
  }
  function chosenJoin() {
    var checked = document.querySelector('#modalBody input[name="qvSyncJoin"]:checked');
    return checked && checked.value === 'folder' ? 'folder' : 'merge';
  }
  function choiceTitle(value) {
    return JOIN_CHOICES.filter(function (choice) { return choice.value === value; })[0].title;
  }
  function openJoinDialog(answer) {
    var modal = document.getElementById('modal');
    if (!modal) { startRounds('merge'); return; }
    closeModal();
    modal.classList.add('qv-sync-join-modal');
    $('#modalTitle').textContent = 'В папке уже есть данные';
    $('#modalBody').innerHTML = joinDialogHtml(answer);
    var submit = $('#modalSubmit');
    submit.textContent = choiceTitle('merge');
    submit.className = 'primary';
    $('#modalCancel').textContent = 'Отмена';
    $$('#modalBody input[name="qvSyncJoin"]').forEach(function (radio) {
      radio.addEventListener('change', function () { $('#modalSubmit').textContent = choiceTitle(chosenJoin()); });
    });
    $('#modalForm').onsubmit = function (event) {
      if (event) event.preventDefault();
      var choice = chosenJoin();
      closeModal();
      startRounds(choice);
    };
    openModalDialog();
    // Escape, the backdrop, × and "Отмена" all end here; the own submit closes without asking.
    guardModal(function () {
      cancelJoin();
      return true;
    });
    var first = document.getElementById('qvSyncJoin-merge');
    if (first) first.focus();
  }
  function cancelJoin() {
    engine().disconnect().then(function () {
      showToast('Подключение отменено: синхронизация не включена');
      redrawPane();
    }, function (error) {
      showToast(partsText(errorParts(error)));
      redrawPane();
    });
  }
