/* ===================================================================================== */
/* 12a. Tasks and groups: colours, picker, groups, the tasks page                        */
/* ===================================================================================== */

// "1 задача", "3 задачи", "5 задач": the Russian forms; the English comes from the localisation module.
function taskCountText(count) {
  return pluralText('ru', count, { one: 'задача', few: 'задачи', many: 'задач', other: 'задачи' });
}

/* Colour picker: one markup for every dialog and row. The palette is a list of buttons, so the
   picker works from the keyboard as it does by mouse; the chosen key lives in a hidden input that
   the dialogs and rows read and listen to. */
function colorChoiceButtonsHtml(selected) {
  return TASK_COLORS.map(function (entry) {
    return '<button type="button" class="color-choice' + (entry.key === selected ? ' active' : '') + '" data-color-choice="' + entry.key + '"' +
      ' title="' + escapeAttr(entry.label) + '" aria-label="' + escapeAttr(entry.label) + '" role="option" aria-selected="' + (entry.key === selected) + '"' +
      ' tabindex="' + (entry.key === selected ? '0' : '-1') + '" style="--choice-color:' + entry.color + '"></button>';
  }).join('');
}
function colorToggleName(prefix, key) { return (prefix || 'Цвет') + ': ' + taskColorLabel(key); }
function colorPickerMarkup(outerClasses, dataField, labelText, inputId, inputClass, selected) {
  var key = normalizeTaskColor(selected);
  var hex = taskColorHex(key);
  var pickerId = uniqueId('colorfield');
  var inputAttrs = (inputId ? ' id="' + escapeAttr(inputId) + '"' : '') + ' class="' + escapeAttr(inputClass) + '"';
  var namePrefix = labelText || 'Цвет';
  // The label points at the toggle: a label of the hidden input could not be clicked or read.
  return '<div class="' + outerClasses + '" data-color-field="' + escapeAttr(dataField) + '" data-picker-id="' + escapeAttr(pickerId) + '"' +
    ' style="--selected-color:' + hex + ';--task-color:' + hex + '">' +
    (labelText ? '<label for="' + escapeAttr(pickerId) + '-toggle">' + escapeHtml(labelText) + '</label>' : '') +
    '<button type="button" id="' + escapeAttr(pickerId) + '-toggle" class="color-picker-toggle" aria-expanded="false" aria-haspopup="listbox"' +
    ' data-color-name="' + escapeAttr(namePrefix) + '" aria-label="' + escapeAttr(colorToggleName(namePrefix, key)) + '" style="--selected-color:' + hex + '">' +
    '<span class="color-select-swatch" aria-hidden="true" style="--selected-color:' + hex + '"></span>' +
    '<b class="color-picker-label">' + escapeHtml(taskColorLabel(key)) + '</b><span class="color-picker-caret" aria-hidden="true">⌄</span></button>' +
    '<input type="hidden"' + inputAttrs + ' value="' + key + '" data-color="' + key + '">' +
    '<div class="color-palette collapsed" role="listbox" aria-label="Выбор цвета">' + colorChoiceButtonsHtml(key) + '</div></div>';
}
function colorPickerFieldHtml(options) {
  var o = options || {};
  var inputClass = o.inputClass || 'color-value-input';
  var classes = 'field color-field color-picker-field' + (o.compact ? ' compact-color-picker' : '');
  return colorPickerMarkup(classes, o.id || inputClass, o.label, o.id, inputClass, o.selected);
}
function colorSelectField(id, label, selected) {
  return colorPickerFieldHtml({ id: id, label: label, selected: selected, inputClass: 'color-value-input' });
}
function inlineColorPickerHtml(inputClass, selected) {
  return colorPickerMarkup('inline-color-select color-field color-picker-field compact-color-picker', inputClass, '', '', inputClass, selected);
}

function colorPickerInput(field) { return field ? field.querySelector('input[type="hidden"]') : null; }
function syncColorPickerField(field) {
  var input = colorPickerInput(field);
  if (!input) return;
  var key = normalizeTaskColor(input.value || input.getAttribute('data-color'));
  var hex = taskColorHex(key);
  input.value = key;
  input.setAttribute('data-color', key);
  field.style.setProperty('--selected-color', hex);
  field.style.setProperty('--task-color', hex);
  $$('.color-picker-toggle, .color-select-swatch', field).forEach(function (el) { el.style.setProperty('--selected-color', hex); });
  var label = field.querySelector('.color-picker-label');
  if (label) label.textContent = taskColorLabel(key);
  var toggle = field.querySelector('.color-picker-toggle');
  if (toggle) toggle.setAttribute('aria-label', colorToggleName(toggle.getAttribute('data-color-name'), key));
  $$('.color-choice', field).forEach(function (choice) {
    var on = choice.getAttribute('data-color-choice') === key;
    choice.classList.toggle('active', on);
    choice.setAttribute('aria-selected', String(on));
    choice.tabIndex = on ? 0 : -1;
  });
}
function setColorPickerOpen(field, open) {
  field.classList.toggle('open', open);
  var toggle = field.querySelector('.color-picker-toggle');
  if (toggle) toggle.setAttribute('aria-expanded', String(open));
  var palette = field.querySelector('.color-palette');
  if (!palette) return;
  palette.classList.toggle('collapsed', !open);
  palette.classList.remove('flip-start', 'flip-end');
  if (!open) return;
  // A palette that would leave the window opens towards the other side.
  var box = palette.getBoundingClientRect();
  var width = document.documentElement.clientWidth || window.innerWidth || 0;
  if (box.width && box.left < 4) palette.classList.add('flip-start');
  else if (box.width && width && box.right > width - 4) palette.classList.add('flip-end');
}
function closeAllColorPickers(except) {
  $$('.color-picker-field.open').forEach(function (field) { if (field !== except) setColorPickerOpen(field, false); });
}
// Re-syncs pickers: a picker, an element inside one, a container of pickers or a selector.
function bindColorSelectPreview(target) {
  var found = typeof target === 'string' ? $$(target) : (target ? [target] : []);
  var fields = [];
  found.forEach(function (el) {
    if (!el || !el.classList) return;
    var field = el.classList.contains('color-picker-field') ? el : (el.closest && el.closest('.color-picker-field'));
    if (field) fields.push(field);
    else fields = fields.concat($$('.color-picker-field', el));
  });
  fields.forEach(function (field) {
    syncColorPickerField(field);
    field.setAttribute('data-color-bound', '1');
  });
}
function chooseColor(field, key) {
  var input = colorPickerInput(field);
  if (!input) return;
  input.value = normalizeTaskColor(key);
  input.setAttribute('data-color', input.value);
  syncColorPickerField(field);
  setColorPickerOpen(field, false);
  input.dispatchEvent(new Event('input', { bubbles: true }));
  input.dispatchEvent(new Event('change', { bubbles: true }));
}
function focusActiveChoice(field) {
  var active = field.querySelector('.color-choice.active') || field.querySelector('.color-choice');
  if (active) active.focus();
}
// Capture phase, so the rows and dialogs around a picker never see its clicks.
function onColorPickerClick(event) {
  var target = event.target && event.target.closest ? event.target : null;
  var field = target && target.closest('.color-picker-field');
  var toggle = target && target.closest('.color-picker-toggle');
  var choice = target && target.closest('.color-choice[data-color-choice]');
  if (field && (toggle || choice)) {
    event.preventDefault();
    event.stopPropagation();
    if (toggle) {
      var open = !field.classList.contains('open');
      closeAllColorPickers(field);
      setColorPickerOpen(field, open);
      // From the keyboard (no pointer, detail 0) the focus goes into the palette.
      if (open && event.detail === 0) focusActiveChoice(field);
    } else {
      chooseColor(field, choice.getAttribute('data-color-choice'));
      var back = field.querySelector('.color-picker-toggle');
      if (back && field.isConnected) back.focus();
    }
    return;
  }
  closeAllColorPickers(field || null);
}
// Arrow keys walk the open palette (Home and End jump to its ends); Escape closes it and hands
// focus back to its toggle; an arrow on a closed toggle opens it.
function onColorPickerKey(event) {
  var field = event.target && event.target.closest ? event.target.closest('.color-picker-field') : null;
  if (!field) return;
  var toggle = field.querySelector('.color-picker-toggle');
  if (!field.classList.contains('open')) {
    if (event.target === toggle && (event.key === 'ArrowDown' || event.key === 'ArrowUp')) {
      event.preventDefault();
      closeAllColorPickers(field);
      setColorPickerOpen(field, true);
      focusActiveChoice(field);
    }
    return;
  }
  if (event.key === 'Escape') {
    event.preventDefault();
    event.stopPropagation();
    setColorPickerOpen(field, false);
    if (toggle) toggle.focus();
    return;
  }
  var choices = $$('.color-choice', field);
  var at = choices.indexOf(document.activeElement);
  var next = null;
  if (event.key === 'Home') next = choices[0];
  else if (event.key === 'End') next = choices[choices.length - 1];
  else {
    var step = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }[event.key];
    if (!step) return;
    next = choices[(at < 0 ? 0 : at + step + choices.length) % choices.length];
  }
  if (next) { event.preventDefault(); next.focus(); }
}
// Tabbing out of an open picker closes it, so no palette stays open behind the focus.
function onColorPickerFocusOut(event) {
  var field = event.target && event.target.closest ? event.target.closest('.color-picker-field.open') : null;
  if (!field) return;
  var next = event.relatedTarget;
  if (next && field.contains(next)) return;
  if (!next) return; // focus left the page or went to nothing: a later click decides
  setColorPickerOpen(field, false);
}
function installColorPickers() {
  if (installColorPickers.done) return;
  installColorPickers.done = true;
  document.addEventListener('click', onColorPickerClick, true);
  document.addEventListener('keydown', onColorPickerKey, true);
  document.addEventListener('focusout', onColorPickerFocusOut, true);
}
installColorPickers.done = false;

