/* Save indicator at the bottom of the sidebar. */
var INDICATOR_DEFAULTS = { idle: 'Готово к сохранению', saving: 'Сохранение…', saved: 'Сохранено', error: 'Ошибка сохранения' };
function ensureSaveIndicator() {
  var button = document.getElementById('saveIndicatorV499');
  if (!button) {
    button = document.createElement('button');
    button.type = 'button';
    button.id = 'saveIndicatorV499';
    button.className = 'save-indicator-v499 idle';
    button.innerHTML = '<i></i><span></span>';
    button.querySelector('span').textContent = 'Проверка сохранения…';
    button.title = 'Открыть сохранения и историю действий';
    button.addEventListener('click', onSaveIndicatorClick);
  }
  var bottom = document.querySelector('.sidebar-bottom');
  var parent = bottom || document.querySelector('.sidebar');
  if (parent) {
    if (bottom && bottom.firstElementChild !== button) bottom.insertBefore(button, bottom.firstChild);
    else if (!bottom && parent.lastElementChild !== button) parent.appendChild(button);
  }
  return button;
}
function setSaveIndicator(kind, text, detail) {
  var button = ensureSaveIndicator();
  var label = text || INDICATOR_DEFAULTS[kind] || '';
  button.classList.remove('idle', 'saving', 'saved', 'error');
  button.classList.add(kind);
  button.dataset.state = kind;
  var span = button.querySelector('span');
  if (span) span.textContent = label;
  button.title = detail || label;
  refreshSaveIndicatorNote();
}
// One feature may add a line under the save state (sync: its last round). `note()` answers null
// or { tone: 'ok' | 'busy' | 'error', html (escaped by the feature), title, section (the settings
// section a click opens) }. A later registration replaces the earlier; null removes it. The save
// state stays first: a failed save is never hidden behind the note.
var saveIndicatorNote = null;
function registerSaveIndicatorNote(note) {
  if (note !== null && typeof note !== 'function') throw new TypeError('registerSaveIndicatorNote needs a function or null');
  saveIndicatorNote = note;
  refreshSaveIndicatorNote();
}
function currentSaveIndicatorNote() {
  if (!saveIndicatorNote) return null;
  try {
    var note = saveIndicatorNote();
    return isPlainObject(note) && asText(note.html) ? note : null;
  } catch (error) { reportQuietly(error); return null; }
}
// Draws the note again; the feature calls it when what it shows changes.
function refreshSaveIndicatorNote() {
  var button = document.getElementById('saveIndicatorV499');
  if (!button) return;
  var note = currentSaveIndicatorNote();
  var line = button.querySelector('.save-indicator-note');
  if (!note) {
    if (line) line.remove();
    delete button.dataset.noteSection;
    return;
  }
  if (!line) {
    line = document.createElement('small');
    line.className = 'save-indicator-note';
    button.appendChild(line);
  }
  var html = asText(note.html);
  if (line.__qvHtml !== html) { line.innerHTML = html; line.__qvHtml = html; }
  line.dataset.tone = ['ok', 'busy', 'error'].indexOf(note.tone) >= 0 ? note.tone : 'ok';
  if (note.title) line.title = asText(note.title); else line.removeAttribute('title');
  if (note.section) button.dataset.noteSection = asText(note.section); else delete button.dataset.noteSection;
}
function timeLabel(date, withSeconds) {
  var options = { hour: '2-digit', minute: '2-digit' };
  if (withSeconds) options.second = '2-digit';
  try { return date.toLocaleTimeString(currentLocale(), options); } catch (error) { return date.toISOString().slice(11, withSeconds ? 19 : 16); }
}
// The moment the indicator last reported a confirmed save, so a change of language can rewrite
// that time in the new locale.
var savedIndicatorAt = null;
function setIndicatorFromResult() {
  savedIndicatorAt = new Date();
  var now = timeLabel(savedIndicatorAt, true);
  if (saveEngineV499.lastFileOk) {
    setSaveIndicator('saved', 'Сохранено • ' + now, 'Локальное зеркало и файл state.json подтверждены.');
  } else if (saveEngineV499.lastMirrorOk) {
    setSaveIndicator('error', 'Файл не сохранён', 'Временная копия создана, но state.json не подтвердил запись. Не закрывайте приложение и нажмите эту плашку для повторной проверки.');
  } else if (saveEngineV499.lastFileOk === null && saveEngineV499.lastMirrorOk === null) {
    // Nothing was ever written in this page: the loaded copy is the confirmed one.
    setSaveIndicator('saved', 'Сохранено • ' + now, 'Локальное зеркало и файл state.json подтверждены.');
  } else {
    setSaveIndicator('error', 'Не удалось сохранить', 'Ни временная копия, ни state.json не подтвердили запись.');
  }
}
function relabelSaveIndicator() {
  var button = document.getElementById('saveIndicatorV499');
  if (!button || button.dataset.state !== 'saved' || !savedIndicatorAt) return;
  setSaveIndicator('saved', 'Сохранено • ' + timeLabel(savedIndicatorAt, true), 'Локальное зеркало и файл state.json подтверждены.');
}
function setIndicatorFromDocument() {
  var stamp = state && (state.savedAt || state.updatedAt);
  var d = stamp ? new Date(stamp) : null;
  if (d && !isNaN(d.getTime())) setSaveIndicator('saved', 'Сохранено • ' + timeLabel(d, false));
  else setSaveIndicator('saved', 'Готово к сохранению');
}
function onSaveIndicatorClick(event) {
  if (event) event.preventDefault();
  var button = ensureSaveIndicator();
  if (button.classList.contains('error')) {
    setSaveIndicator('saving', 'Повторная проверка…');
    persistState();
    return;
  }
  // A note that asks for something (sync paused, a passphrase to enter) leads to its own section.
  var section = button.dataset.noteSection || 'saves';
  qvSettingsTabV497 = 'saves';
  view = 'tasks';
  if (typeof window.openQuorvelSettingsGroupV129 === 'function') {
    try { window.openQuorvelSettingsGroupV129(section); } catch (error) { render(); }
  } else {
    render();
  }
}

