  /* ---- the editor ---- */

  var editor = null;   // { layout, candidate, menuOpen, status, opener }

  function editorRoot() { return document.getElementById(EDITOR_ID); }

  function headerHtml() {
    return '<header class="arrow-editor-head-v122">' +
      '<button type="button" class="icon-btn arrow-editor-back-v122" data-editor-action="cancel" aria-label="Закрыть" title="Закрыть">←</button>' +
      '<div class="arrow-editor-titles-v122"><h2 id="arrowEditorTitleV122">Настройка экрана</h2><p class="muted">Порядок слева — результат справа</p></div>' +
      '<div class="arrow-editor-actions-v122">' +
      '<div class="arrow-preset-picker-v122">' +
      '<button type="button" class="ghost arrow-preset-button-v122" data-editor-action="presets" aria-expanded="false" aria-controls="arrowPresetMenuV122">' +
      '<span aria-hidden="true">✦</span><span class="arrow-preset-copy-v122"><b>Пресеты</b><small>Готовая раскладка</small></span></button>' +
      '<div class="arrow-preset-menu-v122" id="arrowPresetMenuV122" hidden>' +
      '<div class="arrow-preset-menu-head-v122"><b>Выберите раскладку</b><small>Применение сразу видно в предпросмотре</small></div>' +
      PRESETS.map(function (preset) {
        return '<button type="button" class="arrow-preset-item-v122" data-editor-action="preset" data-preset="' + escapeAttr(preset.id) + '">' +
          '<span class="arrow-preset-icon-v122" aria-hidden="true">' + esc(preset.icon) + '</span>' +
          '<span class="arrow-preset-text-v122"><b>' + esc(preset.label) + '</b><small>' + esc(preset.description) + '</small></span>' +
          '<span aria-hidden="true">→</span></button>';
      }).join('') +
      '</div></div>' +
      '<button type="button" class="ghost" data-editor-action="reset">Сбросить</button>' +
      '<button type="button" class="primary" data-editor-action="save">Сохранить</button>' +
      '</div></header>';
  }

  function shellHtml() {
    return headerHtml() +
      '<div class="arrow-editor-body-v122">' +
      '<section class="arrow-editor-panel-v122 arrow-editor-blocks-v122" aria-labelledby="arrowBlocksTitleV122">' +
      '<div class="arrow-panel-head-v122"><h3 id="arrowBlocksTitleV122">Блоки</h3><p class="muted">Порядок и размер</p></div>' +
      '<p class="arrow-editor-status-v122" role="status" aria-live="polite"></p>' +
      '<ol class="arrow-rows-v122" aria-label="Список блоков"></ol></section>' +
      '<section class="arrow-editor-panel-v122 arrow-editor-preview-v122" aria-labelledby="arrowPreviewTitleV122">' +
      '<div class="arrow-panel-head-v122"><span class="arrow-kicker-v122">Живой предпросмотр</span><h3 id="arrowPreviewTitleV122">Экран «Сегодня»</h3><p class="muted">Автоматическая сетка</p></div>' +
      '<div class="arrow-preview-grid-v122"></div>' +
      '<p class="muted arrow-preview-note-v122">На узком окне карточки автоматически выстроятся в одну колонку.</p>' +
      '</section></div>';
  }

  function button(action, label, options) {
    var o = options || {};
    var attrs = ' data-editor-action="' + action + '"' + (o.member ? ' data-member="' + escapeAttr(o.member) + '"' : '') +
      (o.aria ? ' aria-label="' + escapeAttr(o.aria) + '" title="' + escapeAttr(o.aria) + '"' : '') +
      (o.describedBy ? ' aria-describedby="' + o.describedBy + '"' : '') + (o.disabled ? ' disabled' : '');
    return '<button type="button" class="' + (o.className || 'ghost') + '"' + attrs + '>' + esc(label) + '</button>';
  }

  function sizeControlHtml(unit, titleId) {
    return '<div class="arrow-size-control-v122" role="group" aria-label="Размер">' +
      button('size-down', '−', { aria: 'Предыдущий размер', describedBy: titleId, className: 'ghost arrow-icon-button-v122' }) +
      '<span class="arrow-size-label-v122">' + esc(SIZE_LABELS[unit.size]) + '</span>' +
      button('size-up', '+', { aria: 'Следующий размер', describedBy: titleId, className: 'ghost arrow-icon-button-v122' }) + '</div>';
  }

  function moveButtonsHtml(index, count, titleId) {
    return button('up', '↑', { aria: 'Переместить выше', describedBy: titleId, disabled: index === 0, className: 'ghost arrow-icon-button-v122' }) +
      button('down', '↓', { aria: 'Переместить ниже', describedBy: titleId, disabled: index === count - 1, className: 'ghost arrow-icon-button-v122' });
  }

  function pairButtonHtml(units, index, titleId) {
    var unit = units[index];
    var candidate = editor.candidate;
    if (candidate === unit.key) return button('pair', 'Отмена', { describedBy: titleId });
    var c = unitIndex(units, candidate);
    if (c >= 0 && Math.abs(c - index) === 1) return button('join', 'Объединить', { className: 'primary', describedBy: titleId });
    return button('pair', 'Во вкладку', { describedBy: titleId });
  }

  function rowHtml(units, index) {
    var unit = units[index];
    var titleId = 'arrowRowTitleV122_' + unit.key;
    var head = '<span class="arrow-row-pos-v122">' + (index + 1) + '</span>';
    var visibility = button('visibility', unit.hidden ? 'Показать' : 'Скрыть', { describedBy: titleId });
    var controls = moveButtonsHtml(index, units.length, titleId) + sizeControlHtml(unit, titleId);
    if (unit.kind === 'block') {
      var block = blockOf(unit.key);
      var pairing = editor.candidate === unit.key;
      return '<li class="arrow-row-v122' + (unit.hidden ? ' is-hidden' : '') + (pairing ? ' is-candidate' : '') + '" data-unit="' + escapeAttr(unit.key) + '">' + head +
        '<span class="arrow-row-icon-v122" aria-hidden="true">' + esc(block.icon) + '</span>' +
        '<div class="arrow-row-copy-v122"><b id="' + titleId + '">' + esc(block.title) + '</b>' +
        '<small>' + (unit.hidden ? 'Скрыт на главном экране' : 'Показывается на главном экране') + '</small>' +
        (pairing ? '<small class="arrow-row-hint-v122">Выберите соседний блок для объединения.</small>' : '') + '</div>' +
        '<div class="arrow-row-controls-v122">' + controls + pairButtonHtml(units, index, titleId) + visibility + '</div></li>';
    }
    var shorts = unit.members.map(function (id) { return blockOf(id).short; });
    var tabs = unit.members.map(function (id, i) {
      var tabTitle = 'arrowTabTitleV122_' + id;
      return '<span class="arrow-tab-chip-v122"><span id="' + tabTitle + '">' + esc(blockOf(id).short) + '</span>' +
        button('tab-left', '‹', { member: id, aria: 'Сдвинуть вкладку влево', describedBy: tabTitle, disabled: i === 0, className: 'ghost arrow-icon-button-v122' }) +
        button('tab-right', '›', { member: id, aria: 'Сдвинуть вкладку вправо', describedBy: tabTitle, disabled: i === unit.members.length - 1, className: 'ghost arrow-icon-button-v122' }) +
        '</span>';
    }).join('');
    return '<li class="arrow-row-v122 arrow-row-group-v122' + (unit.hidden ? ' is-hidden' : '') + '" data-unit="' + escapeAttr(unit.key) + '">' + head +
      '<span class="arrow-row-icon-v122" aria-hidden="true">▤</span>' +
      '<div class="arrow-row-copy-v122"><b id="' + titleId + '">Вкладки</b><small>' + joinedHtml(shorts) + '</small>' +
      '<div class="arrow-tab-chips-v122">' + tabs + '</div></div>' +
      '<div class="arrow-row-controls-v122">' + controls + button('split', 'Разделить', { describedBy: titleId }) + visibility + '</div></li>';
  }

  // Each fixed text in its own element, so the translation finds it whole.
  function joinedHtml(texts) {
    return texts.map(function (text) { return '<span>' + esc(text) + '</span>'; }).join(' · ');
  }
  function sizeNoteHtml(unit) {
    return '<small>' + joinedHtml(unit.hidden ? [SIZE_LABELS[unit.size], 'Скрыт'] : [SIZE_LABELS[unit.size]]) + '</small>';
  }

  function previewHtml(units) {
    return units.map(function (unit) {
      var cls = 'arrow-mini-v122 arrow-mini-' + unit.size + '-v122' + (unit.hidden ? ' is-hidden' : '');
      if (unit.kind === 'block') {
        var block = blockOf(unit.key);
        return '<div class="' + cls + '"><span class="arrow-mini-icon-v122" aria-hidden="true">' + esc(block.icon) + '</span>' +
          '<b>' + esc(block.title) + '</b>' + sizeNoteHtml(unit) + '</div>';
      }
      return '<div class="' + cls + ' arrow-mini-group-v122"><div class="arrow-mini-tabs-v122">' +
        unit.members.map(function (id, i) { return '<span' + (i === 0 ? ' class="active"' : '') + '>' + esc(blockOf(id).short) + '</span>'; }).join('') +
        '</div><span class="arrow-mini-icon-v122" aria-hidden="true">▤</span><b>Карточка с вкладками</b>' +
        sizeNoteHtml(unit) + '</div>';
    }).join('');
  }

  function redraw() {
    var root = editorRoot();
    if (!root || !editor) return;
    var units = unitsOf(editor.layout);
    if (editor.candidate && !units.some(function (u) { return u.key === editor.candidate && u.kind === 'block'; })) editor.candidate = null;
    root.querySelector('.arrow-rows-v122').innerHTML = units.map(function (unit, index) { return rowHtml(units, index); }).join('');
    root.querySelector('.arrow-preview-grid-v122').innerHTML = previewHtml(units);
    root.querySelector('.arrow-editor-status-v122').textContent = editor.status;
    var menu = root.querySelector('.arrow-preset-menu-v122');
    menu.hidden = !editor.menuOpen;
    root.querySelector('[data-editor-action="presets"]').setAttribute('aria-expanded', String(editor.menuOpen));
  }

  // A redraw replaces the row buttons; the keyboard focus goes back to the same control.
  function refocus(action, key, member) {
    var root = editorRoot();
    if (!root) return;
    var scope = member ? root : root.querySelector('[data-unit="' + cssEscape(key) + '"]');
    if (!scope) return;
    var pick = function (name) {
      return scope.querySelector('[data-editor-action="' + name + '"]' + (member ? '[data-member="' + cssEscape(member) + '"]' : '') + ':not([disabled])');
    };
    var fallback = { up: 'down', down: 'up', 'tab-left': 'tab-right', 'tab-right': 'tab-left', join: 'split', pair: 'pair', split: 'visibility' };
    var target = pick(action) || (fallback[action] && pick(fallback[action])) || scope.querySelector('button:not([disabled])');
    if (target) target.focus();
  }
  function cssEscape(value) {
    return window.CSS && typeof window.CSS.escape === 'function' ? window.CSS.escape(value) : String(value).replace(/["\\]/g, '\\$&');
  }

