  /* ------------------------------------------------------------------ markup */

  function esc(value) {
    return String(value).replace(/[&<>"'`]/g, function (c) { return '&#' + c.charCodeAt(0) + ';'; });
  }

  function choiceButtons(field, options) {
    return '<div class="pz-choices-v131" role="group">' + options.map(function (option) {
      var active = draft[field] === option[0];
      return '<button type="button" class="pz-choice-v131' + (active ? ' active' : '') + '" data-pz-field="' + field + '" data-pz-value="' + option[0] + '" aria-pressed="' + active + '">' + esc(option[1]) + '</button>';
    }).join('') + '</div>';
  }
  function borderCards() {
    return '<div class="pz-border-cards-v131" role="group" aria-label="Граница карточки">' + [
      ['none', 'Без рамки', 'Чистый вид'], ['thin', 'Тонкая', 'Мягкое разделение'], ['strong', 'Выразительная', 'Максимум контраста']
    ].map(function (option) {
      var active = draft.border === option[0];
      return '<button type="button" class="pz-border-card-v131' + (active ? ' active' : '') + '" data-pz-field="border" data-pz-value="' + option[0] + '" aria-pressed="' + active + '">' +
        '<span class="pz-edge-sample-v131" data-edge="' + option[0] + '" aria-hidden="true"></span>' +
        '<b>' + esc(option[1]) + '</b><small>' + esc(option[2]) + '</small>' +
        '<span class="pz-check-v131" aria-hidden="true">✓</span></button>';
    }).join('') + '</div>';
  }
  function rangeRow(field, label, unit) {
    var range = RANGES[field];
    var id = 'pzRange-' + field;
    return '<div class="pz-row-v131"><label for="' + id + '">' + esc(label) + '</label>' +
      '<div class="pz-range-v131"><input type="range" id="' + id + '" data-pz-field="' + field + '" min="' + range.min + '" max="' + range.max + '" step="' + range.step + '" value="' + draft[field] + '">' +
      '<output for="' + id + '" data-pz-readout="' + field + '">' + draft[field] + unit + '</output></div></div>';
  }
  function selectRow(field, label, options) {
    var id = 'pzSelect-' + field;
    return '<div class="pz-row-v131"><label for="' + id + '">' + esc(label) + '</label>' +
      '<select id="' + id + '" data-pz-field="' + field + '">' + options.map(function (option) {
        return '<option value="' + option[0] + '"' + (draft[field] === option[0] ? ' selected' : '') + '>' + esc(option[1]) + '</option>';
      }).join('') + '</select></div>';
  }
  function schemeButtons() {
    return '<div class="pz-schemes-v131">' + SCHEMES.map(function (scheme) {
      var active = draft.scheme === scheme.id;
      var c = scheme.colors;
      return '<button type="button" class="pz-scheme-v131' + (active ? ' active' : '') + '" data-pz-scheme="' + scheme.id + '" aria-pressed="' + active + '">' +
        '<span class="pz-swatches-v131" aria-hidden="true">' + [c.background, c.card, c.accent, c.text].map(function (hex) {
          return '<i style="background:' + hex + '"></i>';
        }).join('') + '</span>' +
        '<b>' + esc(scheme.label) + '</b><small>' + esc(scheme.description) + '</small>' +
        '<span class="pz-badge-v131">' + (scheme.mode === 'dark' ? 'Тёмная' : 'Светлая') + '</span></button>';
    }).join('') + '</div>';
  }

  function statusHtml() {
    return '<b>' + (draftTouched ? 'Черновик изменён' : 'Черновик') + '</b><span>Изменения пока только в превью</span>';
  }

  // The miniature Today screen, drawn only from the draft (already normalised, so every value in
  // the style attribute is one of ours).
  function previewHtml() {
    var d = normalize(draft);
    var edge = d.border === 'none' ? 'transparent' : d.border === 'strong' ? mixOver(d.accent, d.text, 0.68) : mixOver(d.text, d.card, 0.24);
    var font = d.fontFamily === 'georgia' ? 'Georgia, serif' : d.fontFamily === 'arial' ? 'Arial, sans-serif' : '"Segoe UI", sans-serif';
    var style = [
      '--pv-accent:' + legible(d.accent, [d.card, d.background, '#ffffff']), '--pv-bg:' + d.background, '--pv-card:' + d.card, '--pv-ink:' + d.text,
      '--pv-muted:' + legible(mix(d.text, 'white', 0.46), [d.card, d.background]),
      '--pv-radius:' + d.radius + 'px', '--pv-edge:' + edge, '--pv-edge-width:' + (d.border === 'strong' ? 2 : 1) + 'px',
      '--pv-font:' + font, '--pv-size:' + d.fontSize / 100, '--pv-heading:' + d.headingScale / 100
    ].join(';');
    return '<div class="pz-preview-screen-v131" style="' + esc(style) + '" data-shadow="' + d.shadow + '">' +
      '<div class="pz-pv-side-v131"><b>📋 Quorvel</b>' +
      '<span class="active">☀️ Сегодня</span><span>🗓️ Месяц</span><span>🎯 Цели</span>' +
      '<small>39% · 7 дней</small></div>' +
      '<div class="pz-pv-main-v131"><small class="pz-pv-eyebrow-v131">ВТОРНИК, 21 ИЮЛЯ</small>' +
      '<strong class="pz-pv-title-v131">Что сделать сегодня</strong>' +
      '<div class="pz-pv-card-v131 pz-pv-ring-card-v131"><span class="pz-pv-ring-v131">64%</span><span><b>Сила дня</b><small>Хороший темп</small></span></div>' +
      '<div class="pz-pv-card-v131 pz-pv-task-v131"><span aria-hidden="true">✅</span><span><b>Главная задача</b><small>Сосредоточьтесь на одном действии</small></span><em>86%</em></div>' +
      '<div class="pz-pv-card-v131 pz-pv-task-v131"><span aria-hidden="true">📚</span><span><b>Чтение вечером</b><small>Учёба · вес 5</small></span><em>43%</em></div>' +
      '<span class="pz-pv-button-v131">Добавить задачу</span></div></div>';
  }
  // `fraction` of colour a laid over colour b.
  function mixOver(a, b, fraction) {
    var x = channels(a), y = channels(b);
    return toHex(x.map(function (v, i) { return Math.round(v * fraction + y[i] * (1 - fraction)); }));
  }

  function pageHtml() {
    return '<div class="' + PAGE_CLASS + '">' +
      '<header class="pz-head-v131"><div><span class="pz-kicker-v131">🎨 НОВОЕ ОФОРМЛЕНИЕ</span><h2>Персонализация</h2>' +
      '<p>Соберите стиль приложения и проверьте его до применения.</p></div>' +
      '<div class="pz-status-v131" data-pz-status>' + statusHtml() + '</div></header>' +
      '<div class="pz-layout-v131"><div class="pz-controls-v131">' +
      '<section class="pz-section-v131"><h3>🎯 Цветовые гаммы</h3><p class="pz-note-v131">Восемь разных характеров с отдельными цветами фона, карточек, действий и статусов.</p>' + schemeButtons() + '</section>' +
      '<section class="pz-section-v131"><h3>🧱 Карточки</h3>' +
      '<div class="pz-row-v131"><span class="pz-label-v131" id="pzShadowLabel">Тень</span>' + choiceButtons('shadow', [['none', 'Без теней'], ['soft', 'Лёгкие'], ['deep', 'Объёмные']]).replace('role="group"', 'role="group" aria-labelledby="pzShadowLabel"') + '</div>' +
      '<div class="pz-row-v131"><span class="pz-label-v131">Граница карточки</span>' + borderCards() + '</div>' +
      rangeRow('radius', 'Скругление', ' px') +
      '<div class="pz-row-v131"><span class="pz-label-v131" id="pzDensityLabel">Размер карточек</span>' + choiceButtons('density', [['compact', 'Компактно'], ['normal', 'Обычно'], ['spacious', 'Просторно']]).replace('role="group"', 'role="group" aria-labelledby="pzDensityLabel"') + '</div>' +
      '</section>' +
      '<section class="pz-section-v131"><h3>🔤 Текст</h3>' +
      rangeRow('fontSize', 'Размер текста', '%') + rangeRow('headingScale', 'Размер заголовков', '%') +
      selectRow('fontFamily', 'Шрифт', [['system', 'Стандартный'], ['segoe', 'Segoe UI'], ['arial', 'Arial'], ['georgia', 'Georgia']]) +
      '</section>' +
      '<section class="pz-section-v131"><h3>🧭 Интерфейс</h3>' +
      selectRow('mode', 'Тема', [['light', 'Светлая'], ['dark', 'Тёмная'], ['system', 'Как в системе']]) +
      selectRow('iconMode', 'Значки', [['emoji', 'Эмодзи'], ['mono', 'Строгие'], ['text', 'Только текст']]) +
      selectRow('sidebarMode', 'Боковая панель', [['full', 'Обычная'], ['compact', 'Компактная']]) +
      '<div class="pz-row-v131 pz-check-row-v131"><label for="pzSidebarStats"><input type="checkbox" id="pzSidebarStats" data-pz-field="sidebarStats"' + (draft.sidebarStats ? ' checked' : '') + '> Показывать показатели прогресса</label></div>' +
      selectRow('animation', 'Анимации', [['none', 'Выключены'], ['calm', 'Спокойные'], ['lively', 'Живые']]) +
      '</section>' +
      '<div class="pz-actions-v131"><button type="button" class="ghost" data-pz-action="reset-draft">Сбросить черновик</button>' +
      '<button type="button" class="primary" data-pz-action="apply">Применить оформление</button></div>' +
      '</div>' +
      '<aside class="pz-preview-v131" aria-label="Живое превью"><div class="pz-preview-head-v131"><span><b>Живое превью</b><small>Экран «Сегодня»</small></span><span aria-hidden="true">👁️</span></div>' +
      '<div data-pz-preview>' + previewHtml() + '</div></aside>' +
      '</div></div>';
  }

