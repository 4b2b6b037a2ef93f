  /* ----------------------------------------------------------------------------------- */
  /* Dialogs                                                                              */
  /* ----------------------------------------------------------------------------------- */

  if (typeof MODAL_VARIANT_CLASSES !== 'undefined' && Array.isArray(MODAL_VARIANT_CLASSES)) MODAL_VARIANT_CLASSES.push('saves-modal-v150');
  var dialogSeq = 0;
  // Opens the shared dialog with this module's content; returns a token that tells later whether
  // the dialog still shows it.
  function openSavesDialog(titleHtml, bodyHtml, okText, cancelText) {
    var modal = document.getElementById('modal');
    if (!modal) return 0;
    closeModal();
    modal.classList.add('saves-modal-v150');
    $('#modalTitle').innerHTML = titleHtml;
    $('#modalBody').innerHTML = bodyHtml;
    var submit = $('#modalSubmit');
    submit.textContent = okText;
    submit.className = 'primary';
    submit.disabled = false;
    $('#modalCancel').textContent = cancelText || 'Отмена';
    openModalDialog();
    modal.dataset.savesDialog = String(++dialogSeq);
    return dialogSeq;
  }
  function dialogStillOpen(token) {
    var modal = document.getElementById('modal');
    return !!modal && isModalOpen(modal) && modal.dataset.savesDialog === String(token) && modal.classList.contains('saves-modal-v150');
  }

  function openCheckpointDialog() {
    var token = openSavesDialog(escapeHtml('Новая контрольная точка'),
      '<div class="saves-v150-dialog"><div class="field"><label for="checkpointNameV150">Название</label>' +
      '<input id="checkpointNameV150" maxlength="80" autocomplete="off" translate="no" aria-required="true" placeholder="Например: до изменения расписания"></div>' +
      '<label class="saves-v150-check"><input type="checkbox" id="checkpointPinnedV150" checked> <span>📌 Закрепить и не удалять автоматически</span></label>' +
      '<p class="muted">Сохранятся задачи, отметки, цели, финансы и настройки. Текущая работа приложения не прервётся.</p></div>',
      'Создать');
    if (!token) return;
    var name = $('#checkpointNameV150');
    if (name) name.focus();
    $('#modalForm').onsubmit = async function (event) {
      if (event) event.preventDefault();
      var field = $('#checkpointNameV150');
      var title = field ? field.value.trim() : '';
      if (!title) {
        showToast('Введите название контрольной точки');
        if (field) field.focus();
        return;
      }
      var submit = $('#modalSubmit');
      submit.disabled = true;
      var result = await createCheckpoint('checkpoint', { name: title, pinned: !!($('#checkpointPinnedV150') || {}).checked });
      submit.disabled = false;
      if (quorvelApiBase() && !result.lasting) {
        // The page holds a copy, but the host wrote no file: saying "created" would be untrue.
        showToast('Не удалось записать контрольную точку на диск: ' + result.error);
        refreshSaves();
        return;
      }
      if (dialogStillOpen(token)) closeModal();
      await refreshSaves();
      showToast(result.lasting ? 'Контрольная точка создана' : 'Контрольная точка создана только в профиле приложения');
    };
  }

  /* What a restore adds and removes, section by section, compared by id (ticks by day and task):
     a net figure would hide a removal behind an addition. */
  function idsOf(list) {
    var out = Object.create(null);
    (Array.isArray(list) ? list : []).forEach(function (item, index) {
      if (isPlainObject(item)) out[asText(item.id) || '#' + index] = item;
    });
    return out;
  }
  function keyDifference(before, after) {
    var added = Object.keys(after).filter(function (k) { return !(k in before); });
    var removed = Object.keys(before).filter(function (k) { return !(k in after); });
    return { added: added, removed: removed };
  }
  function tickMap(doc) {
    var out = Object.create(null);
    tickKeys(doc).forEach(function (key) { out[key] = true; });
    return out;
  }
  // Recorded amounts and notes by "day/task id", with what a lost one is shown as.
  function dayEntries(member) {
    var out = Object.create(null);
    if (!isPlainObject(member)) return out;
    Object.keys(member).forEach(function (day) {
      if (isPlainObject(member[day])) Object.keys(member[day]).forEach(function (id) { out[day + '/' + id] = member[day][id]; });
    });
    return out;
  }
  function restoreChanges(before, after) {
    var tasksBefore = idsOf(before.habits), tasksAfter = idsOf(after.habits);
    var titleOf = function (id) {
      var task = tasksBefore[id] || tasksAfter[id];
      return task ? asText(task.title).trim() || 'Без названия' : id;
    };
    var changes = {
      tasks: keyDifference(tasksBefore, tasksAfter),
      checks: keyDifference(tickMap(before), tickMap(after)),
      goals: keyDifference(idsOf(before.goals), idsOf(after.goals)),
      money: keyDifference(idsOf(before.money), idsOf(after.money))
    };
    changes.lostTasks = changes.tasks.removed.map(titleOf).sort(function (x, y) { return x.localeCompare(y, 'ru'); });
    var byDayAndTitle = function (x, y) { return x.day < y.day ? -1 : x.day > y.day ? 1 : x.title.localeCompare(y.title, 'ru'); };
    var lost = function (removed, shown) {
      return removed.map(function (key) { return { day: key.slice(0, 10), title: titleOf(key.slice(11)), shown: shown ? shown[key] : '' }; }).sort(byDayAndTitle);
    };
    changes.lostTicks = lost(changes.checks.removed);
    // A tick can stay while its amount or note goes: those are named apart.
    var valuesBefore = dayEntries(before.values), notesBefore = dayEntries(before.taskNotes);
    changes.lostValues = lost(keyDifference(valuesBefore, dayEntries(after.values)).removed, valuesBefore);
    changes.lostNotes = lost(keyDifference(notesBefore, dayEntries(after.taskNotes)).removed, notesBefore);
    return changes;
  }
  var LOST_SHOWN = 20;
  function tileHtml(kind, count, change) {
    return '<div class="saves-v150-tile"><b>' + countText(count, kind) + '</b><small>(+' + change.added.length + ' / −' + change.removed.length + ')</small></div>';
  }
  function lostListHtml(title, items) {
    if (!items.length) return '';
    var more = items.length - LOST_SHOWN;
    return '<div class="saves-v150-lost"><b>' + escapeHtml(title) + '</b><ul>' + items.slice(0, LOST_SHOWN).map(function (item) { return '<li>' + item + '</li>'; }).join('') +
      '</ul>' + (more > 0 ? '<small>' + escapeHtml('…и ещё ' + more) + '</small>' : '') + '</div>';
  }
  // "14.06.2024 — Вода: 5,5": the amount or note is the user's own text.
  function dayTitleHtml(item, detail) {
    var short = detail.length > 60 ? detail.slice(0, 59) + '…' : detail;
    return '<span>' + escapeHtml(formatDateShort(item.day)) + '</span> — <span translate="no">' + escapeHtml(item.title) + '</span>: <span translate="no">' + escapeHtml(short) + '</span>';
  }
  function factsHtml(snapshot, parts, options) { return factsHtmlOf(restoredDocument(snapshot, parts, options)); }
  function factsHtmlOf(after) {
    var then = summary(after);
    var changes = restoreChanges(state, after);
    var lostTasks = changes.lostTasks.map(function (title) { return '<span translate="no">' + escapeHtml(title) + '</span>'; });
    var lostTicks = changes.lostTicks.map(function (tick) {
      return '<span>' + escapeHtml(formatDateShort(tick.day)) + '</span> — <span translate="no">' + escapeHtml(tick.title) + '</span>';
    });
    return '<div class="saves-v150-tiles">' + tileHtml('tasks', then.tasks, changes.tasks) + tileHtml('checks', then.checks, changes.checks) +
      tileHtml('goals', then.goals, changes.goals) + tileHtml('money', then.money, changes.money) + '</div>' +
      lostListHtml('Исчезнут задачи:', lostTasks) + lostListHtml('Исчезнут отметки:', lostTicks) +
      lostListHtml('Исчезнут количества:', changes.lostValues.map(function (item) { return dayTitleHtml(item, amountText(item.shown)); })) +
      lostListHtml('Исчезнут заметки:', changes.lostNotes.map(function (item) { return dayTitleHtml(item, asText(item.shown)); }));
  }
  async function openPreview(entry, parsed) {
    var snapshot = parsed || null;
    try {
      if (!snapshot) snapshot = parseSnapshot(await readEntryBody(entry));
    } catch (error) {
      var message = ownMessage(error, 'файл не читается');
      showToast(entry.source === 'import' ? IMPORT_FAILED + ': ' + message : (cap(message) || 'Не удалось открыть копию'));
      return;
    }
    try {
      showPreview(entry, snapshot);
    } catch (error) {
      showToast(asText(error && error.message) || 'Не удалось открыть копию');
    }
  }
  // A small document is counted at once; a large one in slices, its tiles filled when done (a
  // later choice wins over an earlier count still under way).
  var LARGE_ITEMS = 20000;
  var factsSeq = 0;
  function showFacts(snapshot, parts, options, token) {
    var facts = $('#restoreFactsV150');
    var seq = ++factsSeq;
    if (!facts) return;
    if (itemsOf(snapshot) + itemsOf(state) < LARGE_ITEMS) { facts.innerHTML = factsHtml(snapshot, parts, options); return; }
    facts.setAttribute('aria-busy', 'true');
    facts.innerHTML = '<p class="muted">' + escapeHtml('Подсчёт изменений…') + '</p>';
    restoredDocumentSliced(snapshot, parts, options, sliceWork(1, null)).then(function (after) {
      if (seq !== factsSeq || !dialogStillOpen(token)) return;
      facts.innerHTML = factsHtmlOf(after);
      facts.removeAttribute('aria-busy');
    }).catch(function (error) {
      showToast(asText(error && error.message) || 'Не удалось открыть копию');
    });
  }
  function previewChoice() {
    var body = $('#modalBody');
    var whole = $('#restoreWholeV150');
    var keep = $('#restoreKeepLaterV150');
    return {
      parts: $$('[data-restore-part]', body).filter(function (b) { return b.checked; }).map(function (b) { return b.getAttribute('data-restore-part'); }),
      options: { whole: !!(whole && whole.checked), keepLater: !!(keep && keep.checked) }
    };
  }
  function showPreview(entry, snapshot) {
    var skipped = snapshot[SKIPPED_MEMBER] || null;
    delete snapshot[SKIPPED_MEMBER];
    var body = '<div class="saves-v150-dialog saves-v150-preview">' +
      '<p class="saves-v150-when">Копия от <span>' + escapeHtml(backupReadableTime(entry.createdAt)) + '</span></p>' +
      '<div id="restoreFactsV150"></div>' + skippedHtml(skipped) +
      '<p class="muted">Выберите, какие данные вернуть. Перед восстановлением текущая версия сохранится в закреплённой копии.</p>' +
      '<fieldset class="saves-v150-parts"><legend>Разделы</legend>' + PARTS.map(function (p) {
        return '<label class="saves-v150-check"><input type="checkbox" data-restore-part="' + p.id + '" checked> <span>' + p.label + '</span></label>';
      }).join('') + '</fieldset>' +
      '<label class="saves-v150-check"><input type="checkbox" id="restoreKeepLaterV150"> <span>Сохранить отметки, сделанные после этой копии</span></label>' +
      '<label class="saves-v150-check"><input type="checkbox" id="restoreWholeV150"> <span>♻️ Вернуть всё целиком: заметки, историю действий и настройки интерфейса</span></label>' +
      '<div class="saves-v150-warning" id="restoreWarningV150" role="alert" hidden></div></div>';
    var token = openSavesDialog(labelHtml(entry), body, 'Восстановить выбранное');
    if (!token) return;
    showFacts(snapshot, ALL_PARTS, {}, token);
    var confirmedEmpty = '';
    var onChoice = function () {
      confirmedEmpty = '';
      var choice = previewChoice();
      var whole = choice.options.whole;
      $$('[data-restore-part]', $('#modalBody')).forEach(function (box) { if (whole) box.checked = true; box.disabled = whole; });
      var warning = $('#restoreWarningV150');
      if (warning) { warning.hidden = true; warning.innerHTML = ''; }
      var submit = $('#modalSubmit');
      submit.textContent = whole ? 'Восстановить всё' : 'Восстановить выбранное';
      submit.className = 'primary';
      showFacts(snapshot, whole ? ALL_PARTS : choice.parts, choice.options, token);
    };
    $$('#modalBody input[type="checkbox"]').forEach(function (box) { box.addEventListener('change', onChoice); });
    $('#modalForm').onsubmit = async function (event) {
      if (event) event.preventDefault();
      // The work gives the page turns: a second submit meanwhile must not start another restore.
      if (restoreRunning) return;
      var choice = previewChoice();
      var parts = choice.options.whole ? ALL_PARTS : choice.parts;
      if (!parts.length) { showToast('Выберите хотя бы один раздел'); return; }
      restoreRunning = true;
      try {
        var prepared = await prepareRestore(snapshot, parts, token, choice.options);
        var emptied = sectionsEmptied(snapshot, parts, choice.options, prepared.restored);
        // A section that would be left empty is restored only after a second, explicit yes.
        if (emptied.length && confirmedEmpty !== emptied.join(',')) {
          prepared.enable();
          confirmedEmpty = emptied.join(',');
          if (dialogStillOpen(token)) showEmptyWarning(emptied);
          return;
        }
        await restoreSelected(snapshot, parts, token, choice.options, prepared);
      } finally {
        restoreRunning = false;
      }
    };
  }
  function showEmptyWarning(emptied) {
    var warning = $('#restoreWarningV150');
    var names = PARTS.filter(function (p) { return emptied.indexOf(p.id) >= 0; }).map(function (p) { return '<li>' + p.name + '</li>'; }).join('');
    warning.innerHTML = '<p><b>Эти разделы станут пустыми:</b></p><ul>' + names + '</ul>' +
      '<p>Сейчас в них есть данные. Восстановить всё равно?</p>';
    warning.hidden = false;
    var submit = $('#modalSubmit');
    submit.textContent = 'Да, оставить пустыми';
    submit.className = 'danger';
    submit.focus();
  }

