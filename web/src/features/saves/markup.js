  /* ----------------------------------------------------------------------------------- */
  /* Markup                                                                               */
  /* ----------------------------------------------------------------------------------- */

  function panelHtml() {
    return '<section class="saves-v150" aria-labelledby="savesTitleV150">' +
      '<header class="card saves-v150-hero"><div class="saves-v150-hero-copy">' +
      '<small class="saves-v150-eyebrow">💾 СОХРАНЕНИЯ 2.0</small><h2 id="savesTitleV150">Машина времени</h2>' +
      '<p>Понятные контрольные точки, проверка защиты и безопасное восстановление.</p></div>' +
      '<div class="saves-v150-actions">' +
      '<button type="button" id="saveCheckpointV150" class="primary">+ Контрольная точка</button>' +
      '<button type="button" id="saveExportV150" class="ghost">Экспорт JSON</button>' +
      '<button type="button" id="saveImportV150" class="ghost">Импорт</button>' +
      '<input type="file" id="saveImportInputV150" accept="application/json,.json" hidden aria-hidden="true" tabindex="-1">' +
      '</div></header>' +
      '<div id="saveHealthV150" class="saves-v150-health">' + healthHtml() + '</div>' +
      '<div class="saves-v150-main">' +
      '<section class="card saves-v150-timeline-card" aria-labelledby="saveTimelineTitleV150">' +
      '<div class="saves-v150-timeline-head"><h3 id="saveTimelineTitleV150">🕰️ Контрольные точки</h3>' +
      '<span id="saveCountV150" class="saves-v150-count">' + pluralCopies(saves.entries.length) + '</span></div>' +
      '<div id="saveTimelineV150" class="saves-v150-timeline">' + timelineHtml() + '</div></section>' +
      '<aside class="card saves-v150-guide" aria-labelledby="saveGuideTitleV150"><h3 id="saveGuideTitleV150">Как защищены данные</h3><ul>' +
      guideItem('⚡', 'Сразу', 'Изменения записываются автоматически.') +
      guideItem('🛡️', 'Перед заменой', 'Создаётся страховочная копия.') +
      guideItem('📌', 'Без удаления', 'Закреплённые точки не входят в выбранный лимит.') +
      '</ul><div class="saves-v150-maximum"><label for="maximumSavesV153">🗂️ Максимум сохранений</label>' +
      '<small id="maximumSavesHintV150">От 3 до 100 незакреплённых копий</small>' +
      '<input type="number" id="maximumSavesV153" min="3" max="100" step="1" inputmode="numeric" value="' + saves.maximum + '" aria-describedby="maximumSavesHintV150">' +
      '</div></aside></div></section>';
  }
  function guideItem(icon, title, text) {
    return '<li><span aria-hidden="true">' + icon + '</span><div><b>' + title + '</b><small>' + text + '</small></div></li>';
  }
  function healthCard(kind, icon, title, line) {
    return '<article class="save-health-v150' + (kind ? ' ' + kind : '') + '"><span class="save-health-icon-v150" aria-hidden="true">' + icon + '</span>' +
      '<div><b>' + escapeHtml(title) + '</b><small>' + escapeHtml(line) + '</small></div></article>';
  }
  /* Fine, warning or unknown: without an answer from the host nothing is known about its files. */
  function healthHtml() {
    var h = saves.health;
    var why = saves.listing === 'none' ? 'Нет связи с приложением' : 'Список копий не получен';
    var cards = [];
    if (!h) {
      cards.push(healthCard('unknown', '❔', 'Состояние файла неизвестно', why));
      cards.push(healthCard('unknown', '❔', 'Состояние страховки неизвестно', why));
    } else {
      cards.push(h.stateOK ? healthCard('', '✅', 'Основной файл исправен', 'state.json читается и обновляется')
        : healthCard('warn', '⚠️', 'Нужна проверка файла', 'state.json не подтверждён'));
      cards.push(h.fallbackOK ? healthCard('', '🛡️', 'Страховка готова', 'Резервный .bak и профиль приложения')
        : healthCard('warn', '🟡', 'Страховка создаётся', 'Резервный .bak и профиль приложения'));
    }
    if (h && saves.listed) {
      var last = asText(h.lastBackupAt);
      cards.push(healthCard('', '🕒', last ? backupReadableTime(last) : 'ещё не создана', 'Последняя файловая копия'));
    } else {
      cards.push(healthCard('unknown', '❔', 'Неизвестно', 'Последняя файловая копия'));
    }
    return cards.join('') + copyFailureHtml();
  }
  /* An automatic copy the host could not write (its health block's `copyFailure`, present until a
     copy is written again): the save itself stood, so this is a warning under the cards, not an
     error. The host names the cause as "no-space", "no-access" or "other". */
  var COPY_FAILURE_CAUSES = { 'no-space': 'нет места на диске', 'no-access': 'нет доступа к папке с данными' };
  function copyFailureHtml() {
    var failure = saves.health && saves.health.copyFailure;
    if (!isPlainObject(failure)) return '';
    var copy = failure.copy === 'fallback' ? 'Страховочная копия state.json.bak не записана' : 'Автоматическая копия за сегодня не записана';
    var cause = Object.prototype.hasOwnProperty.call(COPY_FAILURE_CAUSES, failure.cause) ? COPY_FAILURE_CAUSES[failure.cause] : 'ошибка записи на диск';
    return healthCard('warn save-copy-failure-v150', '⚠️', copy + ': ' + cause, 'Данные сохранены; копия будет записана при следующем сохранении');
  }
  if (window.quorvelI18n && typeof window.quorvelI18n.extend === 'function') {
    try {
      window.quorvelI18n.extend({
        entries: { 'Данные сохранены; копия будет записана при следующем сохранении': 'Your data is saved; the copy will be written at the next save' },
        patterns: [[/^(Автоматическая копия за сегодня|Страховочная копия state\.json\.bak) не записана: (нет места на диске|нет доступа к папке с данными|ошибка записи на диск)$/,
          function (m, copy, cause) {
            return (copy.indexOf('state.json.bak') >= 0 ? 'The state.json.bak fallback copy was not written: ' : 'Today\'s automatic copy was not written: ') +
              ({ 'нет места на диске': 'the disk is full', 'нет доступа к папке с данными': 'no access to the data folder' }[cause] || 'a disk write error');
          }]]
      });
    } catch (error) { reportQuietly(error); }
  }
  function timelineHtml() {
    if (!saves.entries.length) return '<p class="empty mini-empty">Контрольных точек пока нет. Создайте первую перед важным изменением.</p>';
    return saves.entries.map(rowHtml).join('');
  }
  function rowHtml(entry) {
    var auto = isAutoEntry(entry);
    var icon = entry.pinned ? '📌' : auto ? '🕒' : '💾';
    return '<article class="save-point-v150' + (entry.pinned ? ' pinned' : '') + (auto ? ' auto' : '') + '" data-save-id="' + escapeAttr(entry.id) +
      '" data-save-source="' + escapeAttr(entry.source) + '">' +
      '<span class="save-point-icon-v150" aria-hidden="true">' + icon + '</span>' +
      '<div class="save-point-copy-v150"><b>' + labelHtml(entry) + '</b>' + (entry.pinned ? ' <small class="save-point-flag-v150">закреплено</small>' : '') +
      '<small class="save-point-meta-v150"><span>' + escapeHtml(backupReadableTime(entry.createdAt)) + '</span> • <span>' +
      escapeHtml(backupSizeLabel(entry.size)) + '</span> • <span>' + (entry.source === 'file' ? 'на диске' : 'в профиле') + '</span></small></div>' +
      '<div class="save-point-actions-v150">' +
      '<button type="button" class="ghost save-pin-v150' + (entry.pinned ? ' active' : '') + '" aria-pressed="' + !!entry.pinned + '" title="' +
      (entry.pinned ? 'Открепить' : 'Не удалять автоматически') + '">' + (entry.pinned ? 'Закреплено' : 'Закрепить') + '</button>' +
      '<button type="button" class="ghost save-download-v150">Скачать</button>' +
      '<button type="button" class="primary save-preview-open-v150">Открыть</button></div></article>';
  }

  // The section: the panel, then the core's action history card (its undo and clear buttons).
  function savesSectionHtml() {
    return '<div class="view-fade settings-v497-page saves-v497-page"><section class="settings-save-tab-v497">' +
      panelHtml() + actionHistoryPanelHtml() + '</section></div>';
  }
