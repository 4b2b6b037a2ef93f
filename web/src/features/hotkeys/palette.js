  /* ---- layers: palette and help ---- */

  var palette = null;   // { dialog, input, list, empty, matches, selected, returnFocus }
  var help = null;      // { dialog, recording, returnFocus }

  function layers() { return window.quorvelLayers || null; }
  function showLayer(dialog, layer) {
    document.body.appendChild(dialog);
    try {
      if (typeof dialog.showModal === 'function') dialog.showModal();
      else dialog.setAttribute('open', '');
    } catch (error) { dialog.setAttribute('open', ''); } // not attached or already open
    if (layers()) layers().push(layer);
  }
  function removeLayer(dialog, layer) {
    if (!dialog) return;
    if (layers() && layer) layers().remove(layer);
    try { if (dialog.open && typeof dialog.close === 'function') dialog.close(); } catch (error) { /* already closed */ }
    if (dialog.parentNode) dialog.parentNode.removeChild(dialog);
  }
  function restoreFocus(el) {
    if (el && el.isConnected && typeof el.focus === 'function') {
      try { el.focus(); } catch (error) { /* the element cannot take the focus any more */ }
    }
  }
  // A press of the mouse on the dimmed area (the dialog box itself, outside its panel) closes it
  // through its own path, as Escape does.
  function closeOnBackdrop(dialog, layer) {
    dialog.addEventListener('mousedown', function (event) {
      if (event.target !== dialog) return;
      if (layers()) layers().request(layer, 'backdrop'); else layer.close('backdrop');
    });
  }
  function layerDialog(className, labelId) {
    var dialog = document.createElement('dialog');
    dialog.className = 'qv-hotkeys-layer ' + className;
    dialog.setAttribute('aria-labelledby', labelId);
    return dialog;
  }

  function normalizeText(text) {
    return String(text == null ? '' : text).toLowerCase()
      .replace(/[«»"'`.,:;!?()[\]{}]/g, ' ')
      .replace(/\s+/g, ' ')
      .trim();
  }
  // Text typed with the other keyboard layout: the same keys on ЙЦУКЕН and on QWERTY.
  var LATIN_KEYS = 'qwertyuiop[]asdfghjkl;\'zxcvbnm,.`';
  var CYRILLIC_KEYS = 'йцукенгшщзхъфывапролджэячсмитьбюё';
  function otherLayout(text) {
    return Array.from(String(text || '').toLowerCase()).map(function (ch) {
      var latin = LATIN_KEYS.indexOf(ch);
      if (latin >= 0) return CYRILLIC_KEYS.charAt(latin);
      var cyrillic = CYRILLIC_KEYS.indexOf(ch);
      return cyrillic >= 0 ? LATIN_KEYS.charAt(cyrillic) : ch;
    }).join('');
  }
  // Everything a command can be found by, in both languages whatever the interface shows.
  function searchText(c) {
    var english = (ENGLISH[c.title] || '') + ' ' + (ENGLISH[c.hint] || '');
    return normalizeText(c.title + ' ' + c.hint + ' ' + english + ' ' + c.words).replace(/ё/g, 'е');
  }
  // Commands whose text in either language contains the query, as typed or as typed on the
  // other layout ("vtczw" is "месяц"), in table order.
  function matchCommands(query) {
    var q = normalizeText(query).replace(/ё/g, 'е');
    var swapped = normalizeText(otherLayout(query)).replace(/ё/g, 'е');
    return COMMANDS.filter(function (c) {
      if (!q) return true;
      var text = searchText(c);
      return text.indexOf(q) >= 0 || (!!swapped && text.indexOf(swapped) >= 0);
    });
  }

  // Opening the palette clears every layer first; a layer with typed work asks, and if the user
  // goes back to it the palette does not open.
  function openPalette() {
    var returnFocus = palette ? palette.returnFocus : document.activeElement;
    if (!documentLoaded()) return false;
    var opened = false;
    clearLayers(function (cleared) {
      if (cleared) opened = showPalette(returnFocus);
    });
    return opened;
  }
  function showPalette(returnFocus) {
    if (!documentLoaded()) return false;
    var dialog = layerDialog('qv-palette', 'qvPaletteTitle');
    dialog.innerHTML =
      '<div class="qv-palette-panel">' +
        '<h2 id="qvPaletteTitle" class="qv-visually-hidden">' + esc(shown('Командная панель')) + '</h2>' +
        '<div class="qv-palette-search">' +
          '<span class="qv-palette-mark" aria-hidden="true">⌘</span>' +
          '<input type="text" class="qv-palette-input" autocomplete="off" spellcheck="false" role="combobox" aria-expanded="true" aria-autocomplete="list" aria-controls="qvPaletteList"' +
          ' placeholder="' + esc(shown('Введите команду…')) + '" aria-label="' + esc(shown('Поиск команды')) + '">' +
          '<kbd class="qv-palette-esc">Esc</kbd>' +
        '</div>' +
        '<ul id="qvPaletteList" class="qv-palette-list" role="listbox" aria-label="' + esc(shown('Список команд')) + '"></ul>' +
        '<p class="qv-palette-empty" role="status" hidden>' + esc(shown('Команда не найдена')) + '</p>' +
        '<div class="qv-palette-foot" aria-hidden="true">' +
          '<span><kbd>↑</kbd><kbd>↓</kbd> ' + esc(shown('выбор')) + '</span>' +
          '<span><kbd>Enter</kbd> ' + esc(shown('выполнить')) + '</span>' +
        '</div>' +
      '</div>';
    palette = {
      dialog: dialog,
      input: dialog.querySelector('.qv-palette-input'),
      list: dialog.querySelector('.qv-palette-list'),
      empty: dialog.querySelector('.qv-palette-empty'),
      matches: [],
      selected: 0,
      returnFocus: returnFocus,
      layer: { id: 'palette', element: dialog, close: function () { closePalette(); return true; } }
    };
    closeOnBackdrop(dialog, palette.layer);
    palette.input.addEventListener('input', function () { filterPalette(); });
    dialog.addEventListener('keydown', onPaletteKey);
    palette.list.addEventListener('click', function (event) {
      var row = event.target && event.target.closest ? event.target.closest('[data-command]') : null;
      if (row) runCommand(row.getAttribute('data-command'));
    });
    filterPalette();
    showLayer(dialog, palette.layer);
    palette.input.focus();
    return true;
  }
  function filterPalette() {
    if (!palette) return;
    palette.matches = matchCommands(palette.input.value);
    palette.selected = 0;
    drawPaletteRows();
  }
  function drawPaletteRows() {
    var p = palette;
    p.list.innerHTML = p.matches.map(function (c, index) {
      var on = index === p.selected;
      return '<li id="qvPaletteItem-' + esc(c.id) + '" class="qv-palette-item' + (on ? ' selected' : '') + '" role="option" aria-selected="' + on + '" data-command="' + esc(c.id) + '">' +
        '<span class="qv-palette-text"><b>' + esc(shown(c.title)) + '</b><small>' + esc(shown(c.hint)) + '</small></span>' +
        '<kbd class="qv-palette-combo">' + esc(bindings[c.id] || '') + '</kbd></li>';
    }).join('');
    var none = p.matches.length === 0;
    p.list.hidden = none;
    p.empty.hidden = !none;
    p.input.setAttribute('aria-expanded', String(!none));
    if (none) p.input.removeAttribute('aria-activedescendant');
    else {
      var current = p.matches[p.selected];
      p.input.setAttribute('aria-activedescendant', 'qvPaletteItem-' + current.id);
      var row = p.list.children[p.selected];
      if (row && typeof row.scrollIntoView === 'function') row.scrollIntoView({ block: 'nearest' });
    }
  }
  // On the whole palette, so the keys work wherever its focus went; Tab keeps the focus in the
  // search field, the palette's one control.
  function onPaletteKey(event) {
    if (!palette || event.isComposing) return;
    if (event.key === 'Tab') {
      event.preventDefault();
      palette.input.focus();
      return;
    }
    var count = palette.matches.length;
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      if (!count) return;
      var step = event.key === 'ArrowDown' ? 1 : -1;
      palette.selected = Math.min(count - 1, Math.max(0, palette.selected + step));
      drawPaletteRows();
    } else if (event.key === 'Enter' && !event.ctrlKey && !event.metaKey && !event.altKey && !event.shiftKey) {
      event.preventDefault();
      if (count) runCommand(palette.matches[palette.selected].id);
    }
  }
  function closePalette() {
    if (!palette) return false;
    var p = palette;
    palette = null;
    removeLayer(p.dialog, p.layer);
    restoreFocus(p.returnFocus);
    return true;
  }
  function runCommand(id) {
    closePalette();
    var command = null;
    for (var i = 0; i < COMMANDS.length; i++) if (COMMANDS[i].id === id) command = COMMANDS[i];
    if (command && command.run) { if (documentLoaded()) command.run(); return; }
    runAction(id);
  }

