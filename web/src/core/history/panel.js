function historyTimeLabel(at) {
  var d = new Date(at);
  if (!at || isNaN(d.getTime())) return '';
  try {
    return d.toLocaleString(currentLocale(), { day: '2-digit', month: '2-digit', hour: '2-digit', minute: '2-digit', second: '2-digit' });
  } catch (error) { return ''; }
}
function actionHistoryPanelHtml() {
  var entries = state && Array.isArray(state.actionHistory) ? state.actionHistory.filter(isPlainObject) : [];
  var rows = entries.map(function (entry, index) {
    var sign = asText(entry.reason).indexOf('undo') >= 0 ? '↶' : '✓';
    return '<div class="action-history-row-v499' + (index === 0 ? ' latest' : '') + '">' +
      '<span class="action-history-sign-v499" aria-hidden="true">' + sign + '</span>' +
      '<span class="action-history-copy-v499"><b>' + escapeHtml(entry.title || 'Изменены данные') + '</b>' +
      '<small>' + escapeHtml(historyTimeLabel(entry.at)) + (index === 0 ? ' • последнее' : '') + '</small></span></div>';
  }).join('');
  return '<section class="card action-history-card-v499">' +
    '<div class="action-history-head-v499"><div><h3>История действий</h3>' +
    '<p class="muted">Последние ' + HISTORY_LIMIT + ' изменений. Откат доступен только для удалений и переименований.</p></div>' +
    '<div class="action-history-actions-v499">' +
    '<button type="button" id="undoLatestHistoryV499" class="ghost"' + (historyV499.undoStack.length ? '' : ' disabled') + '>Отменить удаление / переименование</button>' +
    '<button type="button" id="clearActionHistoryV499" class="ghost"' + (entries.length ? '' : ' disabled') + '>Очистить историю</button>' +
    '</div></div>' +
    '<div class="action-history-list-v499" tabindex="0" role="region" aria-label="История действий">' + (rows || '<div class="empty mini-empty">История появится после первого изменения.</div>') + '</div>' +
    '</section>';
}
function bindActionHistoryPanel(root) {
  var scope = root || document;
  var undo = $('#undoLatestHistoryV499', scope);
  if (undo && !undo.dataset.bound) {
    undo.dataset.bound = '1';
    undo.addEventListener('click', function () { undoLatestAction(); });
  }
  var clear = $('#clearActionHistoryV499', scope);
  if (clear && !clear.dataset.bound) {
    clear.dataset.bound = '1';
    clear.addEventListener('click', function () {
      askConfirm({
        title: 'Очистить историю действий?',
        message: 'Сами задачи, цели и прогресс останутся без изменений.',
        okText: 'Очистить',
        danger: true,
        onOk: clearActionHistory
      });
    });
  }
}
async function clearActionHistory() {
  if (!state) return false;
  state.actionHistory = [];
  setSaveIndicator('saving', 'Сохранение…');
  var ok = await writeCheckpoint('history-clear');
  setIndicatorFromResult();
  render();
  showToast('История очищена');
  return ok;
}

