  /* ---------------------------------------------------------------- markup builders */

  function headHtml(icon, kicker, title, text) {
    return '<header class="settings-head-v129"><span class="settings-head-icon-v129" aria-hidden="true">' + icon + '</span>' +
      '<div><small class="settings-kicker-v129">' + esc(kicker) + '</small><h2>' + esc(title) + '</h2>' +
      '<p class="muted">' + esc(text) + '</p></div></header>';
  }
  function panelHtml(title, rows) {
    return '<section class="card settings-panel-v129"><h3>' + esc(title) + '</h3><div class="settings-rows-v129">' + rows + '</div></section>';
  }
  function rowText(icon, title, note, titleExtra) {
    return '<span class="settings-row-icon-v129" aria-hidden="true">' + icon + '</span>' +
      '<span class="settings-row-text-v129"><b>' + esc(title) + (titleExtra || '') + '</b><small>' + esc(note) + '</small></span>';
  }
  function switchRow(key, icon, title, note) {
    var id = 'qvPref-' + key;
    return '<label class="settings-row-v129 settings-switch-v129" for="' + id + '">' + rowText(icon, title, note) +
      '<input type="checkbox" role="switch" id="' + id + '" data-pref="' + key + '"' + (prefs[key] === true ? ' checked' : '') + '>' +
      '<span class="settings-toggle-v129" aria-hidden="true"></span></label>';
  }
  function choiceRow(key, icon, title, note, options) {
    var id = 'qvPref-' + key;
    return '<div class="settings-row-v129 settings-choice-v129"><label for="' + id + '" class="settings-row-label-v129">' + rowText(icon, title, note) + '</label>' +
      '<select id="' + id + '" data-pref="' + key + '">' + options.map(function (option) {
        return '<option value="' + esc(option[0]) + '"' + (String(prefs[key]) === option[0] ? ' selected' : '') + '>' + esc(option[1]) + '</option>';
      }).join('') + '</select></div>';
  }
  function actionRow(action, icon, title, note, label, extra) {
    var e = extra || {};
    var disabled = e.missing ? ' disabled aria-disabled="true"' : '';
    return '<div class="settings-row-v129 settings-action-v129' + (e.danger ? ' settings-danger-v129' : '') + '">' +
      rowText(icon, title, e.missing ? e.missing : note, e.titleExtra) +
      '<button type="button" class="settings-go-v129' + (e.danger ? ' danger' : ' ghost') + '" data-settings-action="' + action + '"' +
      (e.feedback ? ' data-feedback-remaining' : '') + disabled + '>' + esc(label) + (e.feedback ? '' : ' →') + '</button></div>';
  }

  function navHtml(active) {
    return '<aside class="settings-nav-v129" aria-label="Разделы настроек">' +
      '<div class="settings-brand-v129"><span aria-hidden="true">⚙️</span><div><b>Настройки</b>' +
      '<small translate="no">Quorvel ' + esc(versionText()) + '</small></div></div>' +
      '<nav class="settings-list-v129">' + SECTIONS.map(function (s) {
        var on = s.id === active;
        return '<button type="button" class="settings-nav-item-v129' + (on ? ' active' : '') + '" data-settings-open="' + s.id + '"' +
          (on ? ' aria-current="page"' : '') + '><span aria-hidden="true">' + s.icon + '</span> ' + esc(s.title) + '</button>';
      }).join('') + '</nav></aside>';
  }

  function homeHtml() {
    var tiles = SECTIONS.filter(function (s) { return s.note; }).map(function (s) {
      return '<button type="button" class="settings-tile-v129" data-settings-open="' + s.id + '"><span class="settings-tile-icon-v129" aria-hidden="true">' + s.icon + '</span>' +
        '<span><b>' + esc(s.title) + '</b><small>' + esc(s.note) + '</small></span><span aria-hidden="true">→</span></button>';
    }).join('');
    return headHtml('✨', 'Центр управления', 'Настройте Quorvel под себя', 'Только работающие параметры — понятно, спокойно и без технического шума.') +
      '<section class="settings-dashboard-v129">' + tiles + '</section>' +
      '<section class="card settings-tip-v129"><span aria-hidden="true">💡</span><div><b>Начните с экрана</b>' +
      '<p class="muted">Расставьте карточки стрелками и сразу посмотрите результат в живом превью.</p></div>' +
      '<button type="button" class="primary" data-settings-open="screen">Настроить экран</button></section>';
  }

  function generalHtml() {
    return headHtml('🏠', 'Поведение приложения', 'Общие настройки', 'Всё, что влияет на запуск и ежедневное использование.') +
      panelHtml('🌐 Язык', choiceRow('language', '🌍', 'Язык интерфейса', 'Выберите язык приложения.',
        [['system', 'Как в Windows'], ['ru', 'Русский'], ['en', 'English']])) +
      panelHtml('🚀 Запуск', switchRow('startup', '🪟', 'Запускать вместе с Windows', 'Quorvel откроется после входа в систему.')) +
      panelHtml('🧭 Поведение', switchRow('restoreView', '↩️', 'Помнить последний раздел', 'При следующем запуске вернуться на предыдущий экран.') +
        switchRow('confirmDelete', '🗑️', 'Спрашивать перед удалением', 'Защищает задачи, цели и финансовые записи от случайного удаления.'));
  }

  // The reminders module brings its whole block, header included; the centre's own header stands
  // only while the module is missing (two "Уведомления" headings would stack otherwise).
  function notificationsHtml() {
    var module = window.quorvelNotificationsV137;
    if (hasFunction(module, 'settingsHtml')) {
      try {
        return module.settingsHtml();
      } catch (error) { reportQuietlySafe(error); }
    }
    return headHtml('🔔', 'Импульс внимания', 'Уведомления', 'Модуль уведомлений загружается…');
  }

  function screenHtml() {
    var editor = typeof window.openArrowLayoutEditorV122 === 'function';
    return headHtml('🧩', 'Главный экран', 'Экран «Сегодня»', 'Соберите удобный порядок карточек с живым предпросмотром.') +
      '<section class="card settings-feature-v129"><div class="settings-feature-art-v129" aria-hidden="true"><span>🧱</span><span>↕</span></div>' +
      '<div><small class="settings-kicker-v129">Конструктор экрана</small><h3>Карточки в нужном порядке</h3>' +
      '<p class="muted">Перемещайте блоки стрелками, меняйте размер и объединяйте их во вкладки. Результат виден сразу.</p>' +
      (editor ? '' : '<p class="settings-missing-v129">Конструктор экрана загружается…</p>') + '</div>' +
      '<button type="button" class="primary" data-settings-action="layout-editor"' + (editor ? '' : ' disabled aria-disabled="true"') + '>Открыть конструктор</button></section>' +
      panelHtml('⚡ Быстрые действия',
        actionRow('view-today', '👀', 'Посмотреть экран', 'Перейти к текущему экрану «Сегодня».', 'Посмотреть') +
        actionRow('layout-reset', '↺', 'Вернуть стандартную раскладку', 'Сбросить только расположение карточек.', 'Сбросить'));
  }

  // A combination as the cards show it ("Ctrl+K" → "Ctrl + K"); an unassigned one says so.
  function comboText(combo) { return combo ? String(combo).replace(/\+(?=.)/g, ' + ') : 'Не назначено'; }
  var SECTION_KEYS = ['today', 'month', 'analytics', 'goals', 'work'];
  // The cards show the user's own bindings when the hotkeys module is there, else the defaults.
  function hotkeyCards() {
    var hotkeys = window.quorvelHotkeys;
    var bound = null;
    try { bound = hasFunction(hotkeys, 'bindings') ? hotkeys.bindings() : null; } catch (error) { bound = null; }
    if (!isPlainObject(bound)) bound = { palette: 'Ctrl+K', newTask: 'Ctrl+N', help: 'Ctrl+/', today: 'Ctrl+1', month: 'Ctrl+2', analytics: 'Ctrl+3', goals: 'Ctrl+4', work: 'Ctrl+5' };
    var sections = SECTION_KEYS.map(function (id) { return bound[id] || ''; });
    var standard = sections.every(function (combo, index) { return combo === 'Ctrl+' + (index + 1); });
    return [
      [comboText(bound.palette), '🔎', 'Командная панель'],
      [comboText(bound.newTask), '➕', 'Новая задача'],
      [standard ? 'Ctrl + 1…5' : sections.map(comboText).join(' · '), '🧭', 'Переход по разделам'],
      ['F1' + (bound.help ? ' / ' + comboText(bound.help) : ''), '❓', 'Справка']
    ];
  }
  function hotkeysHtml() {
    var cards = hotkeyCards();
    var missing = window.quorvelHotkeys ? null : 'Модуль горячих клавиш загружается…';
    return headHtml('⌨️', 'Быстрый доступ', 'Горячие клавиши', 'Команды, которые экономят клики и работают на русской и английской раскладке.') +
      '<section class="settings-keys-v129">' + cards.map(function (c) {
        return '<div class="card settings-key-v129"><kbd>' + esc(c[0]) + '</kbd><span><span aria-hidden="true">' + c[1] + '</span> ' + esc(c[2]) + '</span></div>';
      }).join('') + '</section>' +
      panelHtml('🛠️ Управление',
        actionRow('hotkeys-help', '📖', 'Все сочетания', 'Открыть справку с полным списком клавиш.', 'Справка', { missing: missing }) +
        actionRow('hotkeys-palette', '⚡', 'Командная панель', 'Найти действие по названию без специальных символов.', 'Открыть', { missing: missing }));
  }

  // Shown until personalization takes the pane over (it replaces it whole when loaded).
  function appearanceHtml() {
    return headHtml('🎨', 'Персонализация', 'Оформление', 'Сделайте интерфейс комфортным для своих глаз.') +
      panelHtml('🖌️ Вид',
        choiceRow('theme', '🌓', 'Тема', 'Светлая, тёмная или как в системе.', [['light', 'Светлая'], ['dark', 'Тёмная'], ['system', 'Как в системе']]) +
        '<div class="settings-row-v129 settings-choice-v129"><label for="qvPref-accent" class="settings-row-label-v129">' + rowText('🎯', 'Акцентный цвет', 'Цвет кнопок и отметок.') + '</label>' +
        '<input type="color" id="qvPref-accent" data-pref="accent" value="' + esc(prefs.accent) + '"></div>' +
        '<div class="settings-row-v129 settings-choice-v129"><label for="qvPref-fontSize" class="settings-row-label-v129">' + rowText('🔠', 'Размер текста', 'От 90 до 120 процентов.') + '</label>' +
        '<span class="settings-range-v129"><input type="range" id="qvPref-fontSize" data-pref="fontSize" min="90" max="120" step="5" value="' + esc(prefs.fontSize) + '">' +
        '<output data-range-readout>' + esc(prefs.fontSize) + '%</output></span></div>' +
        switchRow('compact', '📏', 'Компактный вид', 'Меньше отступов в карточках.') +
        switchRow('reduceMotion', '🐢', 'Меньше движения', 'Без анимаций и плавной прокрутки.'));
  }

  function financeHtml() {
    return headHtml('💰', 'Деньги', 'Финансы', 'Настройки отображения сумм и расчётного периода.') +
      panelHtml('💳 Отображение',
        choiceRow('currency', '💱', 'Основная валюта', 'Применяется ко всем суммам в финансовом разделе.',
          [['RUB', 'Рубль (₽)'], ['USD', 'Доллар ($)'], ['EUR', 'Евро (€)'], ['KZT', 'Тенге (₸)'], ['BYN', 'Белорусский рубль (Br)']]) +
        switchRow('decimals', '🪙', 'Показывать копейки', 'Отображать две цифры после запятой.') +
        switchRow('hideMoney', '🙈', 'Скрывать суммы', 'Суммы размыты, пока на них не наведён курсор.')) +
      panelHtml('📅 Расчётный период',
        '<div class="settings-row-v129 settings-choice-v129"><label for="qvPref-financeStart" class="settings-row-label-v129">' +
        rowText('🗓️', 'Начало финансового месяца', 'Введите день получения зарплаты: от 1 до 28.') + '</label>' +
        '<span class="settings-number-v129"><input type="number" id="qvPref-financeStart" data-pref="financeStart" min="1" max="28" step="1" inputmode="numeric" value="' + esc(prefs.financeStart) + '">' +
        '<span>число</span></span></div>' +
        actionRow('view-finance', '📊', 'Открыть финансовый центр', 'Доходы, расходы, категории и бюджеты.', 'Перейти'));
  }

  function dataHtml() {
    var pin = pinEnabled();
    var protection = pin
      ? actionRow('pin-setup', '🔒', 'PIN-код включён', 'Запрашивается при каждом новом запуске приложения.', 'Настроить') +
        actionRow('pin-lock', '🚪', 'Заблокировать сейчас', 'Закрыть доступ и сразу проверить PIN-код.', 'Заблокировать') +
        actionRow('pin-reset', '↺', 'Сбросить PIN-код', 'Отключить текущий PIN без удаления задач и других данных.', 'Сбросить')
      : actionRow('pin-setup', '🔑', 'Установить PIN-код', 'Защитить открытие Quorvel.', 'Настроить');
    return headHtml('🛡️', 'Локальное хранение', 'Данные и защита', 'Файлы приложения и блокировка входа.') +
      panelHtml('📦 Данные', actionRow('open-data', '📁', 'Папка данных', 'Открыть локальные файлы Quorvel.', 'Открыть')) +
      panelHtml('🔐 Защита', protection +
        actionRow('preferences-reset', '🧹', 'Сбросить настройки интерфейса', 'Задачи, цели и финансы останутся на месте.', 'Сбросить') +
        actionRow('delete-all', '⚠️', 'Удалить все данные', 'Удалит задачи, цели, финансы и настройки; закреплённая копия останется в сохранениях.', 'Удалить', { danger: true }));
  }

  function aboutHtml() {
    var version = esc(versionText());
    var feedback = window.quorvelFeedbackV1432;
    var remaining = hasFunction(feedback, 'remaining') ? feedback.remaining() : null;
    var label = typeof remaining === 'number' && isFinite(remaining) ? remaining + '/3' : 'Проверить';
    return '<header class="settings-head-v129"><span class="settings-head-icon-v129" aria-hidden="true">ℹ️</span>' +
      '<div><small class="settings-kicker-v129" translate="no">Quorvel ' + version + '</small><h2>О приложении</h2>' +
      '<p class="muted">Личный центр внимания для Windows.</p></div></header>' +
      '<section class="card settings-about-v129"><img src="static/icon.svg" alt="" width="56" height="56">' +
      '<div><b translate="no">Quorvel</b><small>Версия ' + version + ' · Windows</small>' +
      '<p class="muted">Ваши пользовательские данные хранятся локально на этом компьютере.</p></div>' + settingsRowsHtml('about') + '</section>' +
      panelHtml('🔗 Связь',
        actionRow('feedback', '💬', 'Отзывы', 'Сообщить о проблеме или предложить улучшение.', label,
          { feedback: true, missing: hasFunction(feedback, 'open') ? null : 'Форма отзывов загружается…' }) +
        actionRow('link-telegram', '✈️', 'Telegram-канал', 'Новости, обновления проекта и короткие советы.', 'Открыть') +
        actionRow('link-youtube', '▶️', 'YouTube-канал', 'Видео о системе и возможностях Quorvel.', 'Открыть') +
        actionRow('link-support', '🛟', 'Поддержка', 'Поможем разобраться с приложением.', 'Написать',
          { titleExtra: ' <span class="settings-handle-v129" translate="no">' + esc(SUPPORT_HANDLE) + '</span>' }) +
        actionRow('link-site', '🌐', 'Официальный сайт', 'Описание, покупка и загрузка приложения.', 'Открыть'));
  }

  // The centre's own sections, registered with the core like everyone else's (the core brings
  // "tasks" and "saves"; personalization takes the place of "appearance").
  function bindNotifications(pane) {
    if (hasFunction(window.quorvelNotificationsV137, 'bindSettings')) window.quorvelNotificationsV137.bindSettings(pane);
  }
  [
    { id: 'home', html: homeHtml }, { id: 'general', html: generalHtml, bind: refreshAutostartSwitch },
    { id: 'notifications', html: notificationsHtml, bind: bindNotifications }, { id: 'screen', html: screenHtml },
    { id: 'hotkeys', html: hotkeysHtml }, { id: 'appearance', html: appearanceHtml }, { id: 'finance', html: financeHtml },
    { id: 'data', html: dataHtml }, { id: 'about', html: aboutHtml }
  ].forEach(registerSettingsSection);

