  /* ------------------------------------------------------------------ apply and take back */

  function setApplied(record) {
    applied = copyRecord(record);
    readFrom = currentDocument();
    persist(applied);
    applyRecord(applied);
  }

  function applyDraft() {
    var previous = copyRecord(applied);
    setApplied(draft);
    draft = copyRecord(applied);
    draftTouched = false;
    refreshPreview();
    showRevertBox(previous);
  }

  function closeRevertBox() {
    if (!revert) return;
    clearInterval(revert.timer);
    if (revert.box.parentNode) revert.box.parentNode.removeChild(revert.box);
    revert = null;
  }

  // One box at a time: a newer apply replaces the older box and its countdown, and its revert
  // goes back to the look just before the newest apply.
  function showRevertBox(previous) {
    closeRevertBox();
    var box = document.createElement('div');
    box.id = BOX_ID;
    box.className = 'pz-revert-v131';
    box.setAttribute('role', 'group');
    box.setAttribute('aria-labelledby', BOX_ID + 'Title');
    box.innerHTML = '<span class="pz-revert-icon-v131" aria-hidden="true">🎨</span>' +
      '<div class="pz-revert-copy-v131"><b id="' + BOX_ID + 'Title">Оставить это оформление?</b><small data-pz-countdown></small></div>' +
      '<div class="pz-revert-actions-v131"><button type="button" class="ghost" data-pz-revert="back">Вернуть</button>' +
      '<button type="button" class="primary" data-pz-revert="keep">Оставить</button></div>';
    document.body.appendChild(box);
    var current = { box: box, timer: null, seconds: REVERT_SECONDS, previous: previous };
    revert = current;
    var countdown = box.querySelector('[data-pz-countdown]');
    var showSeconds = function () { countdown.textContent = 'Возврат через ' + current.seconds + ' сек.'; };
    showSeconds();
    current.timer = setInterval(function () {
      if (revert !== current) return;
      current.seconds -= 1;
      if (current.seconds <= 0) takeBack();
      else showSeconds();
    }, 1000);
    box.addEventListener('click', function (event) {
      var button = event.target.closest('[data-pz-revert]');
      if (!button || revert !== current) return;
      if (button.getAttribute('data-pz-revert') === 'keep') {
        closeRevertBox();
        toast('Оформление сохранено');
      } else {
        takeBack();
      }
    });
  }

  function takeBack() {
    if (!revert) return;
    var previous = revert.previous;
    closeRevertBox();
    setApplied(previous);
    redrawMountedPage();
    toast('Предыдущее оформление возвращено');
  }

  function toast(message) { showToast(message); }

