/* i18n.js: the interface in English, translated in place from the Russian the client renders.
 *
 * Loaded before every other script. Creates window.quorvelI18n once:
 *   setLanguage(preference)  "system" | "ru" | "en"; translates at once, fires
 *                            "quorvel-language-change" (detail { selected, language }) on a real change
 *   getLanguage()            the resolved language, "ru" or "en"
 *   getPreference()          the preference as stored
 *   translate(root)          translates a subtree now (default the body)
 *   translateText(text)      the English of one interface text (unchanged when there is none)
 *   setAttribute(element, name, source)  writes an interface attribute from its Russian source in
 *                            the language shown, as a pass would leave it (no write back and forth)
 *   countWord(n, noun) / countText(n, noun)  a counted noun (goal, step, day, task…) in the
 *                            interface language by its plural rule: "1 step", "21 этап", "5 дней"
 *   extend({ entries, patterns })  modules register the English of their own texts
 *
 * How it works: every text node and every placeholder/title/aria-label remembers its Russian source;
 * in English the translation of the source is written, in Russian the source itself, and only when
 * the value differs. A mutation observer schedules one pass per animation frame. The user's own text
 * is never touched: nothing inside translate="no", no text area, no editable content, no form value.
 * The English wording follows i18n-glossary.md beside this file.
 */
(function () {
  'use strict';
  if (window.quorvelI18n) return;

  var PREFERENCES_KEY = 'quorvelPreferencesV129';
  var ATTRIBUTES = ['placeholder', 'title', 'aria-label'];
  var CYRILLIC = /[\u0400-\u04FF]/;
  // A run of characters that are neither letters nor digits: an emoji, an arrow, punctuation.
  var LEADING_RUN = /^[^0-9A-Za-z\u00C0-\u024F\u0400-\u04FF]+/;
  var TRAILING_RUN = /[^0-9A-Za-z\u00C0-\u024F\u0400-\u04FF]+$/;

  /* --------------------------------------------------------------------------------- */
  /* Dictionary                                                                         */
  /* --------------------------------------------------------------------------------- */

  // One lookup table for the fixed dictionary and every module's additions.
  var dictionary = new Map();
  var patterns = [];
  // Translations already worked out, by source text; cleared when the dictionary grows.
  var memo = new Map();

  // A module's additions never replace a text the dictionary already has: one English term for
  // one Russian text, whichever module shows it.
  function addEntries(entries, keepExisting) {
    if (!entries || typeof entries !== 'object') return;
    var pairs = Array.isArray(entries) ? entries : Object.keys(entries).map(function (key) { return [key, entries[key]]; });
    pairs.forEach(function (pair) {
      if (!Array.isArray(pair) || typeof pair[0] !== 'string' || (typeof pair[1] !== 'string' && typeof pair[1] !== 'function')) return;
      var key = pair[0].trim();
      if (key && !(keepExisting && dictionary.has(key))) dictionary.set(key, pair[1]);
    });
  }
  function addPatterns(list) {
    if (!Array.isArray(list)) return;
    list.forEach(function (rule) {
      if (!Array.isArray(rule) || !(rule[0] instanceof RegExp)) return;
      if (typeof rule[1] !== 'string' && typeof rule[1] !== 'function') return;
      patterns.push([rule[0], rule[1]]);
    });
  }

  /* --------------------------------------------------------------------------------- */
  /* Plural forms                                                                       */
  /* --------------------------------------------------------------------------------- */

  var pluralRules = {};
  function pluralCategory(language, count) {
    if (!pluralRules[language]) pluralRules[language] = new Intl.PluralRules(language === 'en' ? 'en-US' : 'ru-RU');
    return pluralRules[language].select(count);
  }
  // "5 tasks", "1 task": forms is { one, other } (English) or { one, few, many, other } (Russian).
  function plural(language, count, forms) {
    var number = Number(count);
    var form = forms[pluralCategory(language, number)] || forms.other;
    return String(count) + ' ' + form;
  }
  // Nouns counted on screen, in both languages. A count before a noun is written in the interface
  // language by the view (countText), so "1 goal", "2 цели", "21 цель" and "5 целей" each get
  // their form: a translated word could not know the number in front of it.
  var NOUNS = {
    goal: { ru: { one: 'цель', few: 'цели', many: 'целей' }, en: { one: 'goal', other: 'goals' } },
    active: { ru: { one: 'активная', few: 'активные', many: 'активных' }, en: { one: 'active', other: 'active' } },
    done: { ru: { one: 'готова', few: 'готовы', many: 'готово' }, en: { one: 'done', other: 'done' } },
    step: { ru: { one: 'этап', few: 'этапа', many: 'этапов' }, en: { one: 'step', other: 'steps' } },
    day: { ru: { one: 'день', few: 'дня', many: 'дней' }, en: { one: 'day', other: 'days' } },
    unit: { ru: { one: 'ед.', few: 'ед.', many: 'ед.' }, en: { one: 'unit', other: 'units' } },
    task: { ru: { one: 'задача', few: 'задачи', many: 'задач' }, en: { one: 'task', other: 'tasks' } },
    group: { ru: { one: 'группа', few: 'группы', many: 'групп' }, en: { one: 'group', other: 'groups' } }
  };
  // The word for `count` in the interface language ("этапа", "steps"); the noun's id if unknown.
  function countWord(count, noun) {
    var forms = NOUNS[noun] && NOUNS[noun][language === 'en' ? 'en' : 'ru'];
    if (!forms) return String(noun);
    var number = Math.abs(Number(count));
    // Fractions take the "other" form in both languages ("1,5 дня" reads as many as well).
    var category = isFinite(number) ? pluralCategory(language, number) : 'other';
    return forms[category] || (language === 'en' ? forms.other : forms.few && category === 'other' ? forms.few : forms.many);
  }
  function countText(count, noun) { return String(count) + ' ' + countWord(count, noun); }

  // The English count phrase for a pattern's replacement: english('task', 'tasks').
  function englishCount(one, many) {
    return function (match, count) { return plural('en', Number(count), { one: one, other: many }); };
  }

  /* --------------------------------------------------------------------------------- */
  /* Translating one text                                                               */
  /* --------------------------------------------------------------------------------- */

  function lookup(text) {
    var hit = dictionary.get(text);
    if (hit === undefined) return null;
    return typeof hit === 'function' ? String(hit(text)) : hit;
  }
  function applyPatterns(text) {
    var result = text;
    for (var i = 0; i < patterns.length; i++) {
      var rule = patterns[i];
      rule[0].lastIndex = 0;
      if (rule[0].test(result)) {
        rule[0].lastIndex = 0;
        result = result.replace(rule[0], rule[1]);
      }
    }
    return result;
  }
  // The English of a trimmed text, or the text itself when nothing matches.
  function translateTrimmed(text) {
    var whole = lookup(text);
    if (whole !== null) return whole;
    var lead = (LEADING_RUN.exec(text) || [''])[0];
    var rest = text.slice(lead.length);
    var trail = (TRAILING_RUN.exec(rest) || [''])[0];
    var core = rest.slice(0, rest.length - trail.length);
    if (!core) return text;
    if (lead) {
      var afterLead = lookup(rest);
      if (afterLead !== null) return lead + afterLead;
    }
    if (trail) {
      var inner = lookup(core);
      if (inner !== null) return lead + inner + trail;
    }
    var patterned = applyPatterns(text);
    if (patterned !== text) return patterned;
    return text;
  }
  // A piece of a longer text (a level, a colour name) in English.
  function fragment(text) { return translateTrimmed(String(text).trim()); }
  function translateText(value) {
    var text = String(value == null ? '' : value);
    var trimmed = text.trim();
    if (!trimmed) return text;
    var result = memo.get(trimmed);
    if (result === undefined) {
      result = CYRILLIC.test(trimmed) || dictionary.has(trimmed) ? translateTrimmed(trimmed) : trimmed;
      memo.set(trimmed, result);
    }
    if (result === trimmed) return text;
    var start = text.indexOf(trimmed);
    return text.slice(0, start) + result + text.slice(start + trimmed.length);
  }

  /* --------------------------------------------------------------------------------- */
  /* Preference and language                                                            */
  /* --------------------------------------------------------------------------------- */

  function normalizePreference(value) {
    return value === 'ru' || value === 'en' || value === 'system' ? value : 'system';
  }
  function readStoredPreference() {
    try {
      var raw = window.localStorage.getItem(PREFERENCES_KEY);
      if (!raw) return 'system';
      var parsed = JSON.parse(raw);
      return normalizePreference(parsed && typeof parsed === 'object' ? parsed.language : null);
    } catch (error) {
      return 'system';
    }
  }
  function browserLanguage() {
    var nav = window.navigator || {};
    return String(nav.language || (nav.languages && nav.languages[0]) || '');
  }
  function resolve(preference) {
    if (preference === 'en') return 'en';
    if (preference === 'system') {
      var tag = browserLanguage().toLowerCase();
      return !tag || tag.indexOf('ru') === 0 ? 'ru' : 'en';
    }
    return 'ru';
  }

  var preference = readStoredPreference();
  var language = resolve(preference);
  // Until English has been written once there is nothing to put back, so Russian passes are skipped.
  var everEnglish = false;

  /* --------------------------------------------------------------------------------- */
  /* Translating the page                                                               */
  /* --------------------------------------------------------------------------------- */

  var textMemory = new WeakMap();      // text node -> { source, written }
  var attributeMemory = new WeakMap(); // element -> { attribute name: { source, written } }

  // The value to show for `current`, remembering its source; null when nothing is to be written.
  function nextValue(record, current) {
    if (!record.known || current !== record.written) { record.source = current; record.known = true; }
    var wanted = language === 'en' ? translateText(record.source) : record.source;
    record.written = wanted;
    return wanted === current ? null : wanted;
  }

  // Elements whose content is the user's: never translated, nor anything inside them.
  function isUserContent(element) {
    var tag = element.tagName;
    if (tag === 'TEXTAREA' || tag === 'SCRIPT' || tag === 'STYLE' || tag === 'NOSCRIPT' || tag === 'TEMPLATE') return true;
    // An option without a value attribute submits its text: translating it would change the data.
    if (tag === 'OPTION' && !element.hasAttribute('value')) return true;
    var translateAttr = element.getAttribute('translate');
    if (translateAttr !== null && translateAttr.toLowerCase() === 'no') return true;
    var editable = element.getAttribute('contenteditable');
    return editable !== null && editable.toLowerCase() !== 'false';
  }
  // A field whose value the user typed (a choice box's value is the page's own word).
  // Names the app gives on its own and stores as they are (the group of a task without one): shown
  // among the user's names, they are still the app's words.
  var APP_NAMES = new Set(['Другое', 'Без группы', 'Финансовая подушка']);
  // A name inside a longer text: the app's own names in English, the user's as they are.
  function appName(name) { return APP_NAMES.has(name) ? fragment(name) : name; }
  var CHOICE_TYPES = { radio: true, checkbox: true, button: true, submit: true, reset: true, hidden: true, range: true, color: true };
  function isFormField(element) {
    if (element.tagName === 'TEXTAREA') return true;
    return element.tagName === 'INPUT' && !CHOICE_TYPES[String(element.type).toLowerCase()];
  }

  function attributeMemoryOf(element) {
    var memory = attributeMemory.get(element);
    if (!memory) { memory = {}; attributeMemory.set(element, memory); }
    return memory;
  }
  function translateAttributes(element) {
    if (!element.hasAttributes()) return;
    for (var i = 0; i < ATTRIBUTES.length; i++) translateAttributeNamed(element, ATTRIBUTES[i]);
  }
  function translateAttributeNamed(element, name) {
    var current = element.getAttribute(name);
    if (current === null) return;
    var memory = attributeMemory.get(element);
    var record = memory && memory[name];
    var repeatsValue = name === 'title' && isFormField(element) && current === element.value;
    if (!record) {
      if (!CYRILLIC.test(current)) return;
      // A field's tooltip may repeat what the user typed in it.
      if (repeatsValue) return;
      record = attributeMemoryOf(element)[name] = { known: false, source: '', written: '' };
    } else if (repeatsValue && current !== record.written) {
      return;
    }
    var next = nextValue(record, current);
    if (next !== null) element.setAttribute(name, next);
  }
  function translateTextNode(node) {
    var current = node.data;
    var record = textMemory.get(node);
    if (!record) {
      if (!CYRILLIC.test(current)) return;
      record = { known: false, source: '', written: '' };
      textMemory.set(node, record);
    }
    var next = nextValue(record, current);
    if (next !== null) node.data = next;
  }

  // Walks the subtree once: elements for their attributes, then their text. Inside the user's
  // content only interface parts are translated: a field's placeholder, tooltip and name, and a
  // name the app gave on its own; the user's text and values never.
  function walk(root) {
    if (!root) return;
    if (root.nodeType === 3) {
      var parent = root.parentElement;
      if (!parent || !insideUserContent(parent)) translateTextNode(root);
      else if (ownNameMayShow(parent)) translateOwnName(root);
      return;
    }
    if (root.nodeType !== 1 && root.nodeType !== 9) return;
    var start = root.nodeType === 9 ? root.documentElement : root;
    if (!start || isCodeElement(start)) return;
    var stack = [start];
    var userStack = [insideUserContent(start)];
    while (stack.length) {
      var element = stack.pop();
      var user = userStack.pop();
      if (user) translateFieldAttributes(element);
      else translateAttributes(element);
      var namesShown = user && ownNameMayShow(element);
      for (var child = element.lastChild; child; child = child.previousSibling) {
        if (child.nodeType === 3) {
          if (!user) translateTextNode(child);
          else if (namesShown) translateOwnName(child);
        } else if (child.nodeType === 1 && !isCodeElement(child)) {
          stack.push(child);
          userStack.push(user || isUserContent(child));
        }
      }
    }
  }
  function isCodeElement(element) {
    var tag = element.tagName;
    return tag === 'SCRIPT' || tag === 'STYLE' || tag === 'NOSCRIPT' || tag === 'TEMPLATE';
  }
  // A field's placeholder is interface text; so are its tooltip and accessible name, unless the
  // tooltip repeats what is in the field. Other user elements keep theirs (they may name the item).
  function translateFieldAttributes(element) {
    var tag = element.tagName;
    if (tag !== 'INPUT' && tag !== 'TEXTAREA' && tag !== 'SELECT') {
      translateAttributeNamed(element, 'placeholder');
      return;
    }
    for (var i = 0; i < ATTRIBUTES.length; i++) translateAttributeNamed(element, ATTRIBUTES[i]);
  }
  // Text shown inside user content where a whole text may be a name the app gave: not in a text
  // area, an option (its text is the submitted value) or editable content.
  function ownNameMayShow(element) {
    var tag = element.tagName;
    if (tag === 'TEXTAREA' || tag === 'OPTION') return false;
    var editable = element.closest && element.closest('[contenteditable]');
    return !editable || editable.getAttribute('contenteditable').toLowerCase() === 'false';
  }
  function translateOwnName(node) {
    var record = textMemory.get(node);
    if (!record && !APP_NAMES.has(node.data.trim())) return;
    if (record && node.data !== record.written && !APP_NAMES.has(node.data.trim())) { textMemory.delete(node); return; }
    translateTextNode(node);
  }
  function insideUserContent(element) {
    for (var node = element; node && node.nodeType === 1; node = node.parentElement) {
      if (isUserContent(node)) return true;
    }
    return false;
  }

  function appVersion() {
    var runtime = window.__QUORVEL_RUNTIME || {};
    return String(runtime.appVersion || runtime.productVersion || '1.0.4');
  }
  function applyDocumentLanguage() {
    var html = document.documentElement;
    if (html && html.getAttribute('lang') !== language) html.setAttribute('lang', language);
    var title = 'Quorvel — ' + appVersion();
    if (document.title !== title) document.title = title;
  }

  // A view that refreshes many attributes in place (the Month matrix's tooltips) writes what a
  // pass would leave: in English writing the Russian first made every refresh write them twice.
  function setSourcedAttribute(element, name, source) {
    var text = String(source == null ? '' : source);
    var wanted = text;
    if ((language === 'en' || everEnglish) && ATTRIBUTES.indexOf(name) >= 0 && CYRILLIC.test(text) && !insideUserContent(element)) {
      wanted = language === 'en' ? translateText(text) : text;
      attributeMemoryOf(element)[name] = { known: true, source: text, written: wanted };
    }
    if (element.getAttribute(name) !== wanted) element.setAttribute(name, wanted);
  }

  var observer = null;
  function translate(root) {
    var target = root || document.body;
    if (language === 'en') everEnglish = true;
    if (everEnglish) walk(target);
    applyDocumentLanguage();
    // Our own writes are not changes of the page; dropping their records keeps the observer quiet.
    // Only a whole-page pass may drop them: it has seen every other change as well.
    if (observer && target === document.body) observer.takeRecords();
  }

  /* --------------------------------------------------------------------------------- */
  /* Keeping up with rendering                                                          */
  /* --------------------------------------------------------------------------------- */

  var frameScheduled = false;
  // A hidden or starved window may hold its frames back for long; the timer makes sure a change is
  // translated anyway. Whichever comes first runs the pass, the other finds nothing scheduled.
  var FALLBACK_MS = 100;
  function runScheduled() {
    if (!frameScheduled) return;
    frameScheduled = false;
    try { translate(document.body); } catch (error) { if (window.console) console.warn('[quorvel i18n]', error); }
  }
  function schedule() {
    if (frameScheduled) return;
    frameScheduled = true;
    if (typeof window.requestAnimationFrame === 'function') window.requestAnimationFrame(runScheduled);
    setTimeout(runScheduled, FALLBACK_MS);
  }
  function startObserver() {
    if (observer || typeof window.MutationObserver !== 'function') return;
    observer = new MutationObserver(function () {
      if (language === 'en' || everEnglish) schedule();
    });
    observer.observe(document.documentElement, { childList: true, subtree: true, characterData: true, attributes: true, attributeFilter: ATTRIBUTES });
  }

  /* --------------------------------------------------------------------------------- */
  /* Public interface                                                                   */
  /* --------------------------------------------------------------------------------- */

  var switching = 0;
  function setLanguage(value) {
    var nextPreference = normalizePreference(value);
    var nextLanguage = resolve(nextPreference);
    var changed = nextPreference !== preference || nextLanguage !== language;
    preference = nextPreference;
    language = nextLanguage;
    if (!changed) {
      // Within a change the one pass after the listeners covers this call too.
      if (!switching) translate(document.body);
      return language;
    }
    // Back to Russian, the sources are put back before the listeners draw: a kept part of the page
    // (the Month matrix) then already shows what its redraw writes, and no second pass is needed.
    if (language !== 'en') translate(document.body);
    else applyDocumentLanguage();
    var event;
    try {
      event = new CustomEvent('quorvel-language-change', { detail: { selected: preference, language: language } });
    } catch (error) {
      event = document.createEvent('CustomEvent');
      event.initCustomEvent('quorvel-language-change', false, false, { selected: preference, language: language });
    }
    // Into English, the listeners draw the page again in the new locale first; one pass then
    // translates what they drew and the rest of the page, instead of translating the old page only
    // to see it replaced. What they draw in Russian needs no pass.
    switching += 1;
    try { window.dispatchEvent(event); } finally { switching -= 1; }
    if (language === 'en') translate(document.body);
    else if (observer) observer.takeRecords();
    return language;
  }

  function extend(addition) {
    if (!addition || typeof addition !== 'object') return;
    addEntries(addition.entries, true);
    addPatterns(addition.patterns);
    memo.clear();
    if (language === 'en' && document.body) schedule();
  }

  window.quorvelI18n = {
    setLanguage: setLanguage,
    getLanguage: function () { return language; },
    getPreference: function () { return preference; },
    translate: function (root) { translate(root || document.body); },
    translateText: function (text) { return language === 'en' ? translateText(text) : String(text == null ? '' : text); },
    setAttribute: setSourcedAttribute,
    plural: plural,
    // Every [Russian, English] pair with a fixed English text, for the glossary check.
    entries: function () {
      var list = [];
      dictionary.forEach(function (english, russian) { if (typeof english === 'string') list.push([russian, english]); });
      return list;
    },
    countWord: countWord,
    countText: countText,
    extend: extend
  };

  /* --------------------------------------------------------------------------------- */
  /* Fixed texts                                                                        */
  /* --------------------------------------------------------------------------------- */

  // The fixed dictionary: shell, Today, finance, settings, layout, personalization, saves,
  // reminders, first-run guide, about, calendar names, pause states, analytics, notes.
  var FIXED_ENTRIES = [
    ['v1.0.4 • Quorvel', 'v1.0.4 • Quorvel'], ['Quorvel', 'Quorvel'], ['v1.4.32 • Quorvel', 'v1.4.32 • Quorvel'],
    ['Разделы', 'Sections'], ['Сегодня', 'Today'], ['Месяц', 'Month'], ['Аналитика', 'Analytics'], ['Цели', 'Goals'],
    ['Финансы', 'Finance'], ['Настройки', 'Settings'], ['Закрепить', 'Pin'], ['📌 Закрепить', '📌 Pin window'], ['Файл не сохранён', 'File not saved'],
    ['Сохранено', 'Saved'], ['Загрузка…', 'Loading…'], ['Окно', 'Window'], ['Закрыть', 'Close'], ['Отмена', 'Cancel'],
    ['Сохранить', 'Save'], ['Удалить', 'Delete'], ['Добавить', 'Add'], ['Изменить', 'Edit'], ['Открыть', 'Open'],
    ['Перейти', 'Go'], ['Сбросить', 'Reset'], ['Назад', 'Back'], ['Готово', 'Done'], ['Поиск', 'Search'], ['Начало', 'Start'],
    ['7 дней', '7 days'], ['Серия', 'Streak'], ['Осталось', 'Left'], ['Что сделать сегодня', 'What to do today'],
    ['Настроить экран', 'Customize screen'], ['Сила дня', 'Day score'], ['Начало дня', 'Start of the day'],
    ['Как считается процент', 'How the percentage is counted'], ['Задачи по блокам', 'Tasks by group'],
    ['Фокус сейчас', 'Focus now'], ['Нет незакрытых задач', 'No open tasks'], ['Доп. дела', 'Extra to-dos'],
    ['Доп. дел на сегодня нет', 'No extra to-dos today'], ['Добавить задачу', 'Add task'], ['Новая задача', 'New task'],
    ['Главная задача', 'Main task'], ['Задача', 'Task'], ['Название', 'Name'], ['Описание', 'Description'], ['Цвет', 'Colour'],
    ['Вес', 'Weight'], ['Выполнено', 'Completed'], ['Не выполнено', 'Not completed'], ['Перенести на завтра', 'Move to tomorrow'],
    ['Настройка', 'Configuration'], ['Деньги • доходы • расходы', 'Money • income • expenses'],
    ['Личный финансовый центр', 'Personal finance centre'],
    ['Деньги под контролем — без сложной бухгалтерии.', 'Money under control, without complex bookkeeping.'],
    ['Добавить доход', 'Add income'], ['Добавить расход', 'Add expense'], ['Обзор', 'Overview'], ['Операции', 'Transactions'],
    ['План', 'Plan'], ['Бюджеты', 'Budgets'], ['Цель', 'Goal'], ['Неделя', 'Week'], ['Год', 'Year'], ['Всё время', 'All time'],
    ['Этот месяц', 'This month'], ['Доходы', 'Income'], ['Расходы', 'Expenses'], ['Баланс', 'Balance'],
    ['Свободные деньги', 'Available money'], ['Положительный результат', 'In the black'],
    ['Расходы выше доходов', 'Expenses exceed income'], ['После учтённых расходов', 'After recorded expenses'],
    ['История', 'History'], ['Все типы', 'All types'], ['Доход', 'Income'], ['Расход', 'Expense'],
    ['Структура расходов', 'Expense breakdown'], ['Категории', 'Categories'],
    ['Пока нет данных за выбранный период.', 'No data for the selected period yet.'],
    ['Здесь появятся доходы и расходы.', 'Income and expenses will appear here.'], ['Ближайшие операции', 'Upcoming transactions'],
    ['Ожидается', 'Expected'], ['Ожидается:', 'Expected:'], ['Запланировано', 'Planned'], ['Запланировано:', 'Planned:'],
    ['Открыть план', 'Open plan'], ['Новый расход', 'New expense'], ['Новый доход', 'New income'],
    ['Категория', 'Category'], ['Дата', 'Date'], ['Состояние', 'Status'], ['Комментарий', 'Comment'],
    ['Получено / оплачено', 'Received / paid'], ['Например: оплата проекта', 'For example: project payment'],
    ['Необязательно', 'Optional'], ['Покупки', 'Shopping'], ['Работа', 'Work'], ['Еда', 'Food'], ['Транспорт', 'Transport'],
    ['Подписки', 'Subscriptions'], ['Развлечения', 'Entertainment'], ['Без категории', 'Uncategorized'],
    ['завершённых операций', 'completed transactions'], ['от доходов', 'of income'], ['расходов', 'of expenses'],
    ['Настройте Quorvel под себя', 'Make Quorvel yours'], ['Центр управления', 'Control centre'],
    ['Только работающие параметры — понятно, спокойно и без технического шума.', 'Only settings that work: clear, calm and free of technical noise.'],
    ['Главная', 'Home'], ['Общие', 'General'], ['Экран', 'Screen'], ['Задачи', 'Tasks'], ['Клавиши', 'Keys'],
    ['Оформление', 'Appearance'], ['Данные', 'Data'], ['О приложении', 'About'], ['Сохраняется сразу', 'Saved instantly'],
    ['Изменения применяются автоматически', 'Changes apply automatically'], ['Запуск и поведение', 'Startup and behaviour'],
    ['Карточки главного экрана', 'Home screen cards'], ['Список и группы задач', 'Task list and groups'],
    ['Быстрые команды', 'Quick commands'], ['Цвет и текст', 'Colour and text'], ['Валюта и приватность', 'Currency and privacy'],
    ['Копии и защита', 'Backups and protection'], ['Начните с экрана', 'Start with the screen'],
    ['Расставьте карточки стрелками и сразу посмотрите результат в живом превью.', 'Arrange the cards with the arrows and see the result in the live preview.'],
    ['Поведение приложения', 'App behaviour'], ['Общие настройки', 'General settings'],
    ['Всё, что влияет на запуск и ежедневное использование.', 'Everything that affects startup and daily use.'],
    ['Язык', 'Language'], ['Запуск', 'Startup'], ['Запускать вместе с Windows', 'Start with Windows'],
    ['Quorvel откроется после входа в систему.', 'Quorvel opens after you sign in.'], ['Поведение', 'Behaviour'],
    ['Помнить последний раздел', 'Remember the last section'],
    ['При следующем запуске вернуться на предыдущий экран.', 'Return to the previous screen at the next start.'],
    ['Спрашивать перед удалением', 'Confirm before deleting'],
    ['Защищает задачи, цели и финансовые записи от случайного удаления.', 'Protects tasks, goals and finance records from accidental deletion.'],
    ['Язык интерфейса', 'Interface language'], ['Выберите язык приложения.', 'Choose the app language.'],
    ['Как в Windows', 'Same as Windows'], ['Русский', 'Russian'], ['Английский', 'English'], ['Главный экран', 'Home screen'],
    ['Экран «Сегодня»', 'The Today screen'],
    ['Соберите удобный порядок карточек с живым предпросмотром.', 'Put the cards in a handy order with a live preview.'],
    ['Конструктор экрана', 'Screen builder'], ['Карточки в нужном порядке', 'Cards in the order you want'],
    ['Открыть конструктор', 'Open builder'], ['Быстрые действия', 'Quick actions'], ['Посмотреть экран', 'View screen'],
    ['Вернуть стандартную раскладку', 'Restore the default layout'], ['Сбросить только расположение карточек.', 'Reset only the card layout.'],
    ['Горячие клавиши', 'Keyboard shortcuts'], ['Быстрый доступ', 'Quick access'],
    ['Команды, которые экономят клики и работают на русской и английской раскладке.', 'Commands that save clicks and work with both Russian and English keyboard layouts.'],
    ['Командная панель', 'Command palette'], ['Переход между разделами', 'Switch between sections'], ['Справка', 'Help'],
    ['Персонализация', 'Personalization'], ['Сделайте интерфейс комфортным для своих глаз.', 'Make the interface easy on your eyes.'],
    ['Проверенные цвета', 'Tested colours'], ['Только готовые сочетания с проверенной читаемостью.', 'Only ready-made combinations with tested readability.'],
    ['Карточки', 'Cards'], ['Тень', 'Shadow'], ['Без теней', 'No shadows'], ['Лёгкие', 'Light'], ['Объёмные', 'Deep'],
    ['Граница карточки', 'Card border'], ['Без рамки', 'No border'], ['Чистый вид', 'Clean view'], ['Тонкая', 'Thin'],
    ['Мягкое разделение', 'Soft separation'], ['Выразительная', 'Bold'], ['Максимум контраста', 'Maximum contrast'],
    ['Скругление', 'Corner radius'], ['Размер карточек', 'Card size'], ['Компактно', 'Compact'], ['Обычно', 'Normal'],
    ['Просторно', 'Spacious'], ['Текст', 'Text'], ['Размер текста', 'Text size'], ['Размер заголовков', 'Heading size'],
    ['Шрифт', 'Font'], ['Стандартный', 'Standard'], ['Интерфейс', 'Interface'], ['Значки', 'Icons'], ['Эмодзи', 'Emoji'],
    ['Строгие', 'Plain'], ['Только текст', 'Text only'], ['Боковая панель', 'Sidebar'], ['Обычная', 'Normal'],
    ['Компактная', 'Compact'], ['Показывать показатели прогресса', 'Show progress figures'], ['Анимации', 'Animations'],
    ['Выключены', 'Off'], ['Спокойные', 'Calm'], ['Живые', 'Lively'], ['Живое превью', 'Live preview'],
    ['Сбросить черновик', 'Reset draft'], ['Применить оформление', 'Apply appearance'], ['Оставить это оформление?', 'Keep this appearance?'],
    ['Вернуть', 'Revert'], ['Оставить', 'Keep'], ['Деньги', 'Money'],
    ['Настройки отображения сумм и расчётного периода.', 'How amounts are shown and the accounting period.'],
    ['Отображение', 'Display'], ['Основная валюта', 'Main currency'],
    ['Применяется ко всем суммам в финансовом разделе.', 'Applies to every amount in the finance section.'],
    ['Показывать копейки', 'Show cents'], ['Отображать две цифры после запятой.', 'Show two digits after the decimal point.'],
    ['Скрывать суммы', 'Hide amounts'], ['Суммы размыты, пока на них не наведён курсор.', 'Amounts stay blurred until you hover over them.'],
    ['Расчётный период', 'Accounting period'], ['Начало финансового месяца', 'Start of the financial month'],
    ['Введите день получения зарплаты: от 1 до 28.', 'Enter your payday: from 1 to 28.'], ['число', 'day'],
    ['Открыть финансовый центр', 'Open finance centre'], ['Доходы, расходы, категории и бюджеты.', 'Income, expenses, categories and budgets.'],
    ['Защита и перенос', 'Protection and transfer'], ['Резервные копии', 'Backups'],
    ['Создавайте копии и восстанавливайте данные.', 'Create backups and restore your data.'], ['Папка данных', 'Data folder'],
    ['Открыть папку с пользовательскими данными.', 'Open the folder with your data.'], ['Журнал запуска', 'Startup log'],
    ['Открыть технический журнал приложения.', 'Open the app’s technical log.'], ['PIN-код', 'PIN'],
    ['Защитить приложение при запуске.', 'Protect the app at startup.'], ['Заблокировать сейчас', 'Lock now'],
    ['Удалить все данные', 'Delete all data'], ['Личный центр внимания для Windows.', 'A personal attention centre for Windows.'],
    ['Версия', 'Version'], ['Проверить данные', 'Check data'],
    ['Запустить проверку структуры локальных данных.', 'Check the structure of the local data.'], ['YouTube-канал', 'YouTube channel'],
    ['Новости проекта и полезные материалы.', 'Project news and useful material.'], ['Уведомления', 'Notifications'],
    ['Импульс внимания', 'Attention impulse'], ['Спокойный фокус', 'Calm focus'],
    ['Только выбранные окна, тихие часы и понятная проверка.', 'Only the windows you choose, quiet hours and a clear test.'],
    ['Уведомления включены', 'Notifications on'], ['Уведомления выключены', 'Notifications off'],
    ['Включите их ниже, когда будете готовы', 'Turn them on below when you are ready'],
    ['Одно полезное напоминание вместо постоянного шума.', 'One useful reminder instead of constant noise.'],
    ['Включить уведомления', 'Turn on notifications'], ['Quorvel напомнит о главной незакрытой задаче.', 'Quorvel will remind you of the main open task.'],
    ['Quorvel напомнит только о главной незакрытой задаче.', 'Quorvel will remind you only of the main open task.'],
    ['Окно внимания', 'Attention window'], ['Когда лучше предложить начать задачу.', 'When to suggest starting a task.'],
    ['Утро', 'Morning'], ['День', 'Day'], ['Вечер', 'Evening'], ['Напомнить в', 'Remind at'],
    ['Показывать название задачи', 'Show the task name'],
    ['Выключите, если содержимое уведомлений должно быть приватным.', 'Turn off if notifications should keep their content private.'],
    ['Тишина и лимиты', 'Quiet hours and limits'], ['Не беспокоить с', 'Do not disturb from'], ['До', 'Until'],
    ['Максимум в день', 'Maximum per day'], ['Проверить уведомление', 'Test notification'],
    ['Показать новый вид и проверить уведомление Windows.', 'Show the new reminder and test the Windows notification.'],
    ['Отправить безопасное тестовое уведомление Windows.', 'Send a harmless test notification to Windows.'],
    ['Начните хотя бы на пять минут — продолжать необязательно.', 'Start for just five minutes; you need not go on.'],
    ['Начать 5 минут', 'Start 5 minutes'], ['Через 10 минут', 'In 10 minutes'], ['На сегодня хватит', 'Enough for today'],
    ['Окна внимания и тихие часы', 'Attention windows and quiet hours'], ['ПЕРВОЕ НАПРАВЛЕНИЕ', 'FIRST DIRECTION'],
    ['Превратите намерение в понятный маршрут', 'Turn an intention into a clear route'],
    ['Задайте результат, срок и несколько следующих шагов. Quorvel соберёт прогресс в одной спокойной карточке.', 'Set a result, a deadline and a few next steps. Quorvel gathers the progress in one calm card.'],
    ['Опишите результат', 'Describe the result'], ['Добавьте шаги', 'Add steps'], ['Отмечайте движение', 'Mark your progress'],
    ['Создать первую цель', 'Create your first goal'], ['Telegram-канал', 'Telegram channel'],
    ['Новости, обновления проекта и короткие советы.', 'News, project updates and short tips.'], ['Официальный сайт', 'Official website'],
    ['Описание, покупка и загрузка приложения.', 'About the app, purchase and download.'], ['Написать', 'Write'],
    ['С чего начнём?', 'Where shall we start?'],
    ['Выберите одну область. Это только стартовая точка — всё можно изменить позже.', 'Choose one area. It is only a starting point: you can change everything later.'],
    ['Оставьте посильное', 'Keep what is doable'],
    ['Выберите одну–три задачи, которые реально сможете отмечать каждый день.', 'Choose one to three tasks you can really tick off every day.'],
    ['Ваш первый экран собран', 'Your first screen is ready'],
    ['После запуска откроется «Сегодня». Начните с одной верхней задачи — этого достаточно.', 'After the start, Today opens. Begin with the top task: that is enough.'],
    ['Открыть Quorvel', 'Open Quorvel'], ['Начать с пустого экрана', 'Start with an empty screen'], ['Продолжить', 'Continue'],
    ['Понедельник', 'Monday'], ['Вторник', 'Tuesday'], ['Среда', 'Wednesday'], ['Четверг', 'Thursday'], ['Пятница', 'Friday'],
    ['Суббота', 'Saturday'], ['Воскресенье', 'Sunday'], ['Январь', 'January'], ['Февраль', 'February'], ['Март', 'March'],
    ['Апрель', 'April'], ['Май', 'May'], ['Июнь', 'June'], ['Июль', 'July'], ['Август', 'August'], ['Сентябрь', 'September'],
    ['Октябрь', 'October'], ['Ноябрь', 'November'], ['Декабрь', 'December'], ['Предыдущий месяц', 'Previous month'],
    ['Следующий месяц', 'Next month'], ['На паузе', 'Paused'], ['Пауза', 'Pause'], ['Не участвует в расчёте', 'Not counted'],
    ['Задача не участвует в расчётах', 'The task is not counted'], ['Цветовые гаммы', 'Colour schemes'],
    ['Восемь разных характеров с отдельными цветами фона, карточек, действий и статусов.', 'Eight distinct characters, each with its own colours for background, cards, actions and states.'],
    ['Северный воздух', 'Northern air'], ['Холодная и спокойная', 'Cool and calm'], ['Лён и чернила', 'Linen and ink'],
    ['Тёплая редакционная', 'Warm editorial'], ['Фьорд', 'Fjord'], ['Сине-зелёная глубина', 'Blue-green depth'],
    ['Тихий коралл', 'Quiet coral'], ['Тёплая и живая', 'Warm and lively'], ['Чистый графит', 'Pure graphite'],
    ['Строгая монохромная', 'Strict monochrome'], ['Ночной лес', 'Night forest'], ['Тёмная природная', 'Dark natural'],
    ['Северная ночь', 'Northern night'], ['Тёмная сине-серая', 'Dark blue-grey'], ['Сумерки', 'Twilight'],
    ['Тёмная сливовая', 'Dark plum'], ['ПОЛНАЯ АНАЛИТИКА', 'FULL ANALYTICS'],
    ['Все данные в цифрах и диаграммах', 'All data in figures and charts'],
    ['Задачи · дни · группы · цели · финансы', 'Tasks · days · groups · goals · finance'], ['30 дней', '30 days'],
    ['90 дней', '90 days'], ['Среднее', 'Average'], ['Выполнение задач', 'Task completion'], ['Сильные дни', 'Strong days'],
    ['Изменение', 'Change'], ['к прошлому периоду', 'vs previous period'], ['ДИНАМИКА', 'TREND'],
    ['Процент выполнения по дням', 'Completion by day'], ['ДНИ НЕДЕЛИ', 'WEEKDAYS'], ['Средний результат', 'Average result'],
    ['КАЧЕСТВО ДНЕЙ', 'DAY QUALITY'], ['Распределение результатов', 'Distribution of results'], ['ГРУППЫ', 'GROUPS'],
    ['Процент выполнения', 'Completion rate'], ['КАЛЕНДАРЬ', 'CALENDAR'], ['Тепловая карта месяца', 'Month heat map'],
    ['ВСЕ ЗАДАЧИ', 'ALL TASKS'], ['Выполнения, проценты и изменение', 'Completions, percentages and change'], ['ЦЕЛИ', 'GOALS'],
    ['Прогресс всех целей', 'Progress of all goals'], ['ДОПОЛНИТЕЛЬНЫЕ ДЕЛА', 'EXTRA TO-DOS'],
    ['Выполнение за период', 'Completion over the period'], ['ФИНАНСЫ', 'FINANCE'],
    ['Доходы, расходы и структура трат', 'Income, expenses and spending breakdown'], ['Пульс вашей системы', 'The pulse of your system'],
    ['Все данные · одна ясная картина', 'All data · one clear picture'], ['Свернуть', 'Collapse'], ['Развернуть', 'Expand'],
    ['Свернуть карточку', 'Collapse card'], ['Развернуть карточку', 'Expand card'], ['Предыдущая страница', 'Previous page'],
    ['Следующая страница', 'Next page'], ['Заметки', 'Notes'], ['Мысли • списки • идеи', 'Thoughts • lists • ideas'],
    ['Быстрая заметка', 'Quick note'], ['Заголовок', 'Title'], ['Список', 'List'], ['Запишите мысль…', 'Write a thought…'],
    ['Каждый пункт — с новой строки', 'One item per line'], ['Цвет заметки', 'Note colour'], ['Песок', 'Sand'],
    ['Шалфей', 'Sage'], ['Небо', 'Sky'], ['Лаванда', 'Lavender'], ['Роза', 'Rose'], ['Графит', 'Graphite'],
    ['Добавить заметку', 'Add note'], ['Поиск по заметкам', 'Search notes'], ['Архив', 'Archive'], ['Закреплённые', 'Pinned'],
    ['Все заметки', 'All notes'], ['Здесь появятся ваши заметки', 'Your notes will appear here'],
    ['Запишите мысль, список покупок или идею выше.', 'Write a thought, a shopping list or an idea above.'],
    ['Редактирование', 'Editing'], ['Заметка обновлена', 'Note updated'], ['Заметка добавлена', 'Note added'],
    ['Удалить заметку?', 'Delete note?'], ['Открепить', 'Unpin'], ['В архив', 'Archive'], ['Пункт списка', 'List item'],
    ['Добавить пункт', 'Add item'], ['Отметить всё', 'Check all'], ['Снять отметки', 'Uncheck all'], ['Перетащить', 'Drag'],
    ['Создать заметку', 'Create note'], ['Создать список', 'Create list'], ['Что хотите сохранить?', 'What do you want to keep?'],
    ['Обложка', 'Cover'], ['Без обложки', 'No cover'], ['Фокус', 'Focus'], ['Идеи', 'Ideas'], ['Учёба', 'Study'], ['Дом', 'Home']
  ];

  // Tried in order on a text without an entry; each replaces what it matches.
  var FIXED_PATTERNS = [
    [/^Доходы · /, 'Income · '],
    [/Этот месяц/g, 'This month'],
    [/^(\d+)% расходов$/, '$1% of expenses'],
    [/^(\d+)% от доходов$/, '$1% of income'],
    [/^(\d+) завершённых операций$/, '$1 completed transactions'],
    [/^Ожидается: /, 'Expected: '],
    [/^Запланировано: /, 'Planned: '],
    [/^Настройка: /, 'Configuration: '],
    [/Среда, (\d+) июля/gi, 'Wednesday, July $1']
  ];

  // The core views, dialogs, toasts and the existing modules (analytics, feedback, first-run guide).
  var CORE_ENTRIES = [
    // Shell, navigation, dialog, toasts, error cards, save indicator
    ['Настройка: слева снизу', 'Configuration: bottom left'], ['Матрица месяца', 'Month matrix'], ['Живая таблица', 'Live table'], ['Сегодня • 7 дней • месяц • группы', 'Today • 7 days • month • groups'],
    ['Цели • план • прогресс', 'Goals • plan • progress'], ['Управление приложением', 'App management'],
    ['Подтверждение', 'Confirmation'], ['Раздел не открылся', 'The section did not open'], ['Раздел недоступен', 'Section unavailable'],
    ['Открыть Сегодня', 'Open Today'], ['Открыть настройки', 'Open settings'], ['День выкл.', 'Day off'], ['неизвестно', 'unknown'],
    ['Данные открыты в безопасном режиме', 'Data opened in safe mode'], ['Не удалось открыть данные', 'Could not open the data'],
    ['Не удалось открыть приложение', 'Could not open the app'], ['Открыто после безопасной загрузки', 'Opened after a safe load'],
    ['Графики и итоги по периодам появятся здесь.', 'Charts and totals by period will appear here.'],
    ['JSON экспортирован', 'JSON exported'], ['Готово к сохранению', 'Ready to save'],
    ['Локальное зеркало и файл state.json подтверждены.', 'The local mirror and state.json are confirmed.'],
    ['Не удалось сохранить', 'Could not save'], ['Ни временная копия, ни state.json не подтвердили запись.', 'Neither the temporary copy nor state.json confirmed the write.'],
    ['Временная копия создана, но state.json не подтвердил запись. Не закрывайте приложение и нажмите эту плашку для повторной проверки.', 'A temporary copy was made, but state.json did not confirm the write. Keep the app open and click this badge to check again.'],
    ['Открыть сохранения и историю действий', 'Open saves and action history'], ['Ошибка сохранения', 'Save error'],
    ['Повторная проверка…', 'Checking again…'], ['Проверка сохранения…', 'Checking the save…'], ['Сохранение…', 'Saving…'],
    ['Локальный API недоступен', 'The local API is unavailable'], ['Файл не похож на данные Quorvel', 'The file does not look like Quorvel data'],
    ['без даты', 'no date'],
    // Progress levels and hints
    ['Ещё не начато', 'Not started yet'], ['Начальный импульс', 'Getting started'], ['Набирает ход', 'Gaining pace'],
    ['Хороший темп', 'Good pace'], ['Почти готово', 'Almost done'], ['День завершён', 'Day complete'], ['Импульс', 'Impulse'],
    ['0–19%: достаточно выполнить одну важную задачу, чтобы начать.', '0–19%: one important task is enough to get going.'],
    ['20–39%: день начат, выберите следующий посильный шаг.', '20–39%: the day has started; pick the next doable step.'],
    ['40–59%: прогресс устойчиво движется вперёд.', '40–59%: progress is moving steadily.'],
    ['60–79%: основная часть дня уже сделана.', '60–79%: most of the day is done.'],
    ['80–99%: остался последний небольшой шаг.', '80–99%: one last small step to go.'],
    ['100%: весь запланированный вес закрыт.', '100%: all the planned weight is done.'],
    ['Задача выключена с сегодняшнего дня', 'Task turned off from today'], ['Задача снова включена', 'Task turned on again'],
    // Today
    ['Выполненный вес задач делится на весь запланированный вес дня. Важные задачи влияют сильнее мелких.', 'The weight of the tasks done is divided by the day’s total planned weight. Important tasks count more than small ones.'],
    ['Сегодняшний день отключён', 'Today is turned off'],
    ['Основные задачи и этот день исключены из аналитики. Включить его можно ПКМ по дате в разделе «Месяц».', 'The main tasks and this day are left out of analytics. Turn it back on by right-clicking the date in Month.'],
    ['Включить день', 'Turn on the day'], ['Сегодняшний день включён', 'Today is turned on'], ['Отметить', 'Tick'], ['Снять', 'Untick'],
    ['ключевая', 'key'], ['просадка', 'slipping'], ['снято', 'unticked'], ['готово', 'done'], ['доп. дело', 'extra to-do'],
    ['Приоритет по весу и прогрессу', 'Priority by weight and progress'], ['Начните с одной задачи', 'Start with one task'],
    ['Добавьте небольшое действие, которое хотите отмечать каждый день.', 'Add a small action you want to tick off every day.'],
    ['Все задачи выключены', 'All tasks are turned off'], ['Настроить задачи', 'Set up tasks'],
    ['Включите нужную задачу в настройках — она сразу появится здесь и в месяце.', 'Turn on a task in the settings: it appears here and in Month at once.'],
    ['Удалить доп. дело?', 'Delete extra to-do?'], ['Быстро добавить', 'Quick add'], ['Одна задача — одно понятное действие', 'One task, one clear action'],
    ['Подробности можно настроить позже.', 'You can set the details later.'], ['Например: читать 20 минут', 'For example: read for 20 minutes'],
    ['Стандартный цвет', 'Standard colour'], ['Открыть полную настройку', 'Open full settings'], ['Напишите название задачи', 'Enter a task name'],
    ['Задача добавлена', 'Task added'], ['Отмечено', 'Ticked'],
    // Month
    ['ЛКМ по клетке — отметить задачу. ПКМ по клетке — отключить только эту задачу. ПКМ по дате — отключить весь день.', 'Click a cell to tick the task. Right-click a cell to turn off just that task. Right-click a date to turn off the whole day.'],
    ['Группа', 'Group'], ['Все', 'All'], ['↔ Прокрутите таблицу, чтобы увидеть остальные дни', '↔ Scroll the table to see the other days'],
    ['День отключён. ПКМ — включить', 'Day turned off. Right-click to turn it on'],
    ['ПКМ — отключить день и исключить его из аналитики', 'Right-click to turn off the day and leave it out of analytics'],
    ['День отключён и не участвует в аналитике', 'The day is turned off and left out of analytics'],
    ['ЛКМ — отметить выполнение. ПКМ — отключить задачу только на этот день', 'Click to tick. Right-click to turn off the task for this day only'],
    ['Будущий день. ПКМ — заранее отключить задачу только на эту дату', 'A future day. Right-click to turn off the task for this date in advance'],
    ['Задача отключена через раздел «Задачи» на эту дату', 'The task is turned off for this date in the task settings'],
    ['Весь день отключён. ПКМ по заголовку даты — включить день', 'The whole day is turned off. Right-click the date header to turn it on'],
    ['Дата раньше начала ведения трекера', 'The date is before tracking started'],
    ['Сначала включи весь день ПКМ по заголовку даты', 'First turn on the whole day by right-clicking the date header'],
    ['Итог по категориям', 'Totals by group'], ['Нет данных за выбранный период', 'No data for the selected period'],
    ['В этой группе нет задач', 'No tasks in this group'], ['Выберите «Все» или добавьте задачу в эту группу.', 'Choose “All” or add a task to this group.'],
    ['Месяц готов к вашим задачам', 'The month is ready for your tasks'],
    ['Добавьте первую задачу, и здесь появится календарная сетка с ежедневными отметками.', 'Add your first task, and a calendar grid with daily ticks appears here.'],
    ['Включите нужные задачи — таблица восстановится без потери прежних отметок.', 'Turn on the tasks you need: the table comes back with all earlier ticks.'],
    // Task settings
    ['Сохранения', 'Saves'], ['Раздел настроек', 'Settings section'], ['Список задач', 'Task list'],
    ['Обычные задачи, группы, вес и цвет.', 'Regular tasks, groups, weight and colour.'], ['Например: учёба', 'For example: study'],
    ['1 — бытовое', '1 — routine'], ['2 — обычное', '2 — normal'], ['3 — важное', '3 — important'], ['4 — ключевое', '4 — key'], ['5 — главное', '5 — main'],
    ['бытовое', 'routine'], ['обычное', 'normal'], ['важное', 'important'], ['ключевое', 'key'], ['главное', 'main'],
    ['Выбор цвета', 'Colour choice'], ['Стандарт', 'Standard'], ['Серый', 'Grey'], ['Глубокий лес', 'Deep forest'], ['Морская пена', 'Sea foam'],
    ['Солнечный', 'Sunny'], ['Терракота', 'Terracotta'], ['Пыльная роза', 'Dusty rose'], ['Лагуна', 'Lagoon'], ['Клюква', 'Cranberry'],
    ['Олива', 'Olive'], ['Какао', 'Cocoa'], ['Индиго', 'Indigo'],
    ['Название задачи', 'Task name'], ['Группа задачи', 'Task group'], ['Вес задачи', 'Task weight'], ['Настройка задачи', 'Task settings'],
    ['Включить', 'Turn on'], ['Выключить', 'Turn off'], ['Вкл.', 'On'], ['Выкл.', 'Off'], ['Доп. задачи', 'Extra to-dos'],
    ['группа: доп', 'group: extra'], ['доп', 'extra'], ['Добавление дополнительной задачи', 'Add an extra to-do'], ['Новая доп. задача', 'New extra to-do'],
    ['Например: позвонить', 'For example: make a call'], ['Название доп. задачи', 'Extra to-do name'], ['Вес доп. задачи', 'Extra to-do weight'],
    ['Доп. задач на сегодня нет', 'No extra to-dos today'], ['Скрытые задачи', 'Hidden tasks'], ['Группы', 'Groups'], ['Новая группа', 'New group'],
    ['Название группы', 'Group name'], ['Групп пока нет', 'No groups yet'], ['Задач пока нет', 'No tasks yet'],
    ['Переместить выше', 'Move up'], ['Переместить ниже', 'Move down'], ['активных', 'active'], ['групп', 'groups'], ['общий вес', 'total weight'],
    ['Без группы', 'No group'], ['Без названия', 'Untitled'], ['Введите доп. задачу', 'Enter an extra to-do'], ['Введите название группы', 'Enter a group name'],
    ['Введите название задачи', 'Enter a task name'], ['Группа добавлена', 'Group added'], ['Группа переименована', 'Group renamed'],
    ['Группа удалена', 'Group deleted'], ['Доп. задача добавлена', 'Extra to-do added'], ['Доп. задача удалена', 'Extra to-do deleted'],
    ['Задача удалена', 'Task deleted'], ['Название «доп» занято доп. задачами', 'The name “доп” is reserved for extra to-dos'],
    ['Перенести', 'Move'], ['Удалить группу?', 'Delete group?'], ['Удалить доп. задачу?', 'Delete extra to-do?'], ['Удалить задачу?', 'Delete task?'],
    // Action history
    ['История действий', 'Action history'], ['Отменить удаление / переименование', 'Undo delete / rename'], ['Очистить историю', 'Clear history'],
    ['История появится после первого изменения.', 'The history appears after the first change.'], ['Отменить', 'Undo'],
    ['Включена', 'On'], ['Выключена', 'Off'], ['Восстановлены данные', 'Data restored'], ['Действие отменено', 'Action undone'],
    ['Изменена группа', 'Group changed'], ['Изменена денежная операция', 'Transaction changed'], ['Изменена задача', 'Task changed'],
    ['Изменена цель', 'Goal changed'], ['Изменено дополнительное дело', 'Extra to-do changed'], ['Изменены группы задач', 'Task groups changed'],
    ['Изменены данные', 'Data changed'], ['Изменён статус дополнительного дела', 'Extra to-do status changed'], ['История очищена', 'History cleared'],
    ['Не удалось восстановить действие', 'Could not undo the action'], ['Нет удалений или переименований для отмены', 'No deletion or renaming to undo'],
    ['Очистить историю действий?', 'Clear the action history?'], ['Очистить', 'Clear'], ['Переименована группа задач', 'Task group renamed'],
    ['После этого уже было другое изменение', 'Another change has been made since'],
    ['Сами задачи, цели и прогресс останутся без изменений.', 'The tasks, goals and progress themselves stay unchanged.'],
    ['Снята', 'Unticked'], ['Выполнена', 'Done'], ['Сохранение отмены…', 'Saving the undo…'], ['Удалена группа задач', 'Task group deleted'],
    ['Удалено дополнительное дело', 'Extra to-do deleted'],
    // Goals
    ['Карта направлений', 'Map of directions'], ['Цели и движение', 'Goals and progress'],
    ['Большие намерения превращаются в понятные следующие шаги.', 'Big intentions become clear next steps.'],
    ['целей', 'goals'], ['среднее', 'average'], ['активные', 'active'], ['Новая цель', 'New goal'], ['Чек‑лист', 'Checklist'], ['Дедлайн', 'Deadline'],
    ['выполнено', 'done'], ['Этапы', 'Steps'], ['Следующий шаг', 'Next step'], ['Активная цель', 'Active goal'], ['Прогресс %', 'Progress %'],
    ['План движения', 'Plan of action'], ['Без лишних полей', 'No extra fields'],
    ['Этапов пока нет — процент можно менять через кнопку «Изменить».', 'No steps yet: change the percentage with the “Edit” button.'],
    ['Ручной прогресс', 'Manual progress'], ['Сделай следующий маленький шаг и обнови прогресс цели.', 'Take the next small step and update the goal’s progress.'],
    ['От задачи', 'From a task'], ['Серия дней', 'Day streak'], ['Цель завершена', 'Goal complete'], ['Количество', 'Quantity'],
    ['Без дедлайна', 'No deadline'], ['В плане', 'In plan'], ['Введите название цели', 'Enter a goal name'], ['Выбери связанную задачу', 'Choose a linked task'],
    ['Все этапы закрыты. Проверь результат, зафиксируй выводы и поставь следующую цель только после проверки.', 'All steps are done. Check the result, note what you learned, and set the next goal only after that.'],
    ['Дедлайн не может быть раньше старта', 'The deadline cannot be before the start'], ['Дедлайн уже прошёл. Нужен новый план.', 'The deadline has passed. A new plan is needed.'],
    ['Для денег, слов, часов: сейчас / цель.', 'For money, words, hours: now / target.'], ['Добавь дедлайн, чтобы видеть темп.', 'Add a deadline to see the pace.'],
    ['Единица', 'Unit'], ['Изменить цель', 'Edit goal'], ['Итоговая цель', 'Target'],
    ['Каждая строка — отдельный этап. Можно отмечать: [x] готово.', 'Each line is a step. Mark one done with [x].'],
    ['Максимум', 'Maximum'], ['Название цели', 'Goal name'], ['Нужен темп', 'Pace needed'],
    ['Нужно для режимов «От задачи» и «Серия».', 'Needed for the “From a task” and “Streak” modes.'], ['Прогресс, %', 'Progress, %'],
    ['Продолжайте движение к цели', 'Keep moving towards the goal'], ['Просрочено', 'Overdue'], ['Риск высокий', 'High risk'],
    ['Ручной процент проекта. Отображается в карточке цели.', 'A manual project percentage, shown on the goal card.'],
    ['Связанная ежедневная задача', 'Linked daily task'], ['Связанная задача сегодня выполнена. Держи темп ещё 2–3 дня.', 'The linked task is done today. Keep the pace for 2–3 more days.'],
    ['Сейчас выполнено', 'Done so far'], ['Сколько дней нужно', 'Days needed'], ['Стабильность', 'Consistency'], ['Старт', 'Start'],
    ['Считает реальные дни выполнения связанной задачи.', 'Counts the real days the linked task was done.'], ['Текущее значение', 'Current value'],
    ['Темп нормальный. Держи регулярность.', 'The pace is fine. Keep it regular.'], ['Удалить цель?', 'Delete goal?'], ['Укажи итоговую цель', 'Enter the target'],
    ['Цвет цели', 'Goal colour'], ['Цель добавлена', 'Goal added'], ['Цель закрыта.', 'Goal achieved.'], ['Цель обновлена', 'Goal updated'],
    ['Цель удалена', 'Goal deleted'], ['Чек‑лист шагов. Прогресс идёт по закрытым пунктам.', 'A checklist of steps. Progress follows the items done.'],
    ['Этапов в плане', 'Steps in the plan'], ['Этапы цели', 'Goal steps'], ['задача не выбрана', 'no task chosen'], ['Механика цели', 'How progress is measured'],
    ['Без связи', 'Not linked'], ['Например: выпустить приложение', 'For example: release an app'], ['дней, ₽, %, этапов', 'days, ₽, %, steps'],
    ['Берёт стабильность ежедневной задачи за 7 дней.', 'Takes the consistency of a daily task over 7 days.'],
    ['[ ] Первый шаг\n[ ] Второй шаг\n[x] Уже готовый шаг', '[ ] First step\n[ ] Second step\n[x] A step already done'],
    // Finance
    ['Период', 'Period'], ['Экспорт CSV', 'Export CSV'], ['CSV экспортирован', 'CSV exported'], ['Тип операции', 'Transaction type'],
    ['Отметить выполненной', 'Mark as done'], ['Накопления', 'Savings'], ['Настроить цель', 'Set goal'], ['+ Лимит', '+ Limit'],
    ['Создайте первый лимит — например, на еду или развлечения.', 'Create your first limit, for example for food or entertainment.'],
    ['Например: Еда', 'For example: Food'], ['Бюджет сохранён', 'Budget saved'], ['Бюджеты месяца', 'Budgets of the month'],
    ['Введите название', 'Enter a name'], ['Введите сумму', 'Enter an amount'], ['Введите суммы', 'Enter the amounts'],
    ['Добавьте будущий доход или платёж.', 'Add a future income or payment.'], ['Добавьте первую операцию', 'Add your first transaction'],
    ['Задать лимит', 'Set limit'], ['Изменить бюджет', 'Edit budget'], ['Изменить операцию', 'Edit transaction'], ['Контроль без давления', 'Control without pressure'],
    ['Начните с дохода или расхода — баланс, категории и история рассчитаются автоматически.', 'Start with an income or an expense: the balance, categories and history are worked out for you.'],
    ['Ничего не найдено.', 'Nothing found.'], ['Новый бюджет', 'New budget'], ['Операция выполнена', 'Transaction done'], ['Операция добавлена', 'Transaction added'],
    ['Операция обновлена', 'Transaction updated'], ['Операция удалена', 'Transaction deleted'], ['Предстоящие платежи', 'Upcoming payments'],
    ['Прогноз', 'Forecast'], ['Просроченных операций нет — отлично.', 'No overdue transactions. Well done.'],
    ['Расход можно добавить кнопкой вверху', 'Add an expense with the button at the top'], ['Требуют внимания', 'Need attention'],
    ['Удалить операцию?', 'Delete transaction?'], ['Укажите категорию и лимит', 'Enter a category and a limit'],
    ['Укажите сумму и начните формировать накопления.', 'Enter an amount and start building your savings.'], ['Финансовая подушка', 'Safety cushion'],
    ['Финансовая цель', 'Savings goal'], ['Фриланс', 'Freelance'], ['Цель сохранена', 'Goal saved'], ['Эта неделя', 'This week'], ['Этот год', 'This year'],
    ['Подарки', 'Gifts'], ['Другое', 'Other'],
    // PIN lock screen and pin support
    ['🔒 Защищённый вход', '🔒 Protected sign-in'], ['Защищённый вход', 'Protected sign-in'], ['Введите PIN-код', 'Enter your PIN'],
    ['Данные зашифрованы и не загружены до разблокировки.', 'The data is encrypted and is not loaded until you unlock.'],
    ['Забыли PIN? Сбросить', 'Forgot your PIN? Reset'], ['Сброс PIN-кода', 'Reset PIN'],
    ['Введите резервный код. PIN будет отключён, а задачи и остальные данные останутся на месте.', 'Enter the recovery code. The PIN will be turned off; your tasks and other data stay in place.'],
    ['Резервный код', 'Recovery code'], ['Сбросить PIN', 'Reset PIN'], ['Не удалось проверить PIN-код', 'Could not check the PIN'],
    ['Не удалось проверить резервный код', 'Could not check the recovery code'], ['Неверный PIN-код', 'Wrong PIN'], ['Резервный код не подходит', 'The recovery code does not match'],
    ['Закрепление: приложение обновляет меню Пуск при запуске. Перезапусти Quorvel, если ярлык не появился.', 'Pinning: the app updates the Start menu at startup. Restart Quorvel if the shortcut did not appear.'],
    // Analytics dashboard
    ['текущий день', 'current day'], ['всё время', 'all time'], ['Динамика процентов', 'Percentage trend'],
    ['Пн', 'Mon'], ['Вт', 'Tue'], ['Ср', 'Wed'], ['Чт', 'Thu'], ['Пт', 'Fri'], ['Сб', 'Sat'], ['Вс', 'Sun'],
    ['Для графика нужно минимум два дня', 'The chart needs at least two days'], ['Нет активных задач за период', 'No active tasks in the period'],
    ['Нет данных', 'No data'], ['активная', 'active'],
    // Feedback form
    ['Отзывы', 'Feedback'], ['Проверить', 'Check'], ['Отзыв принят', 'Feedback received'], ['Подробный отзыв', 'Detailed feedback'],
    ['Проверяем доступные отправки', 'Checking available sends'], ['Связь с разработчиком', 'Contact the developer'],
    ['Файл лежит в папке данных Quorvel, в разделе Feedback.', 'The file is in the Quorvel data folder, under Feedback.'], ['Файл:', 'File:'],
    ['Номер обращения:', 'Ticket number:'], ['Отзыв доставлен разработчику.', 'Your feedback reached the developer.'],
    ['Отзыв сохранён на компьютере и будет отправлен автоматически при следующем запуске.', 'Your feedback is saved on this computer and will be sent automatically at the next start.'],
    ['Отзыв сохранён только на этом компьютере: адрес службы отзывов не настроен, поэтому сам он не отправится.', 'Your feedback is saved on this computer only: no feedback service address is set, so it will not be sent.'],
    ['Чем точнее данные, тем быстрее можно воспроизвести и исправить проблему.', 'The more precise the details, the faster the problem can be reproduced and fixed.'],
    ['Отправить отзыв', 'Send feedback'], ['Email или Telegram *', 'Email or Telegram *'], ['Ваше имя *', 'Your name *'], ['Всегда', 'Always'],
    ['Добавьте понятный заголовок — минимум 5 символов.', 'Add a clear title of at least 5 characters.'], ['Иногда', 'Sometimes'],
    ['Как к вам обращаться', 'What to call you'], ['Как часто? *', 'How often? *'], ['Когда это произошло?', 'When did it happen?'],
    ['Короткий заголовок *', 'Short title *'], ['Лимит исчерпан', 'Limit reached'],
    ['Лимит обновляется отдельно для каждой отправки через 24 часа.', 'Each send frees up again 24 hours after it was made.'],
    ['Например: месяц открывается не на текущей дате', 'For example: the month does not open at the current date'], ['Не применимо', 'Not applicable'],
    ['Не удалось отправить отзыв.', 'Could not send the feedback.'], ['Не удалось проверить лимит', 'Could not check the limit'],
    ['Непонятный интерфейс', 'Confusing interface'], ['Один раз', 'Once'], ['Опишите ожидаемый результат.', 'Describe the expected result.'],
    ['Опишите последовательность действий — минимум 15 символов.', 'Describe the steps, at least 15 characters.'],
    ['Опишите правильное поведение', 'Describe the correct behaviour'], ['Опишите результат, ошибку или зависание', 'Describe the result, error or freeze'],
    ['Опишите фактический результат.', 'Describe what actually happened.'], ['Отправляем…', 'Sending…'], ['Ошибка', 'Bug'], ['Предложение', 'Suggestion'],
    ['Проверьте подключение и откройте форму повторно.', 'Check the connection and open the form again.'], ['Производительность', 'Performance'],
    ['Тип обращения *', 'Type of request *'], ['Укажите email или Telegram.', 'Enter an email or Telegram.'], ['Укажите имя.', 'Enter your name.'],
    ['Часто', 'Often'], ['Что вы делали перед проблемой? *', 'What did you do before the problem? *'], ['Что ожидали увидеть? *', 'What did you expect to see? *'],
    ['Что произошло фактически? *', 'What actually happened? *'], ['Чтобы уточнить детали и сообщить о решении', 'To ask for details and tell you about the fix'],
    ['1. Открыл вкладку…\n2. Нажал…\n3. После этого…', '1. I opened the tab…\n2. I clicked…\n3. After that…'],
    // First-run guide
    ['Повторить первый запуск', 'Repeat the first run'], ['Создать группу, задачи и цель за три шага.', 'Create a group, tasks and a goal in three steps.'],
    ['Ваш трекер —', 'Your tracker,'], ['с ваших правил', 'your rules'], ['Три коротких шага без шаблонов и навязанных привычек.', 'Three short steps, with no templates and no imposed habits.'],
    ['Каждый шаг можно пропустить', 'Every step can be skipped'], ['Созданное сохраняется сразу', 'What you create is saved at once'],
    ['Всё можно изменить позже', 'Everything can be changed later'], ['ШАГ 1 · ГРУППА', 'STEP 1 · GROUP'], ['ШАГ 2 · ЗАДАЧИ', 'STEP 2 · TASKS'],
    ['ШАГ 3 · ЦЕЛЬ', 'STEP 3 · GOAL'], ['Соберите первое направление', 'Set up your first direction'],
    ['Группа объединяет задачи одной области — например «Учёба», «Здоровье» или «Проект».', 'A group gathers the tasks of one area, for example “Study”, “Health” or “Project”.'],
    ['Здесь появятся задачи этого направления', 'The tasks of this direction will appear here'], ['Пропустить шаг', 'Skip step'],
    ['Например: Учёба', 'For example: Study'], ['Приоритет', 'Priority'], ['Добавить ещё задачу', 'Add another task'], ['Цвет задачи', 'Task colour'],
    ['Добавьте первые действия', 'Add your first actions'],
    ['Оставьте только то, что действительно хотите отмечать каждый день. Можно добавить несколько задач.', 'Keep only what you really want to tick off every day. You can add several tasks.'],
    ['Задайте направление движения', 'Set your direction'], ['Создайте первую цель', 'Create your first goal'], ['ЦЕЛЬ СОЗДАНА', 'GOAL CREATED'],
    ['Нажмите левой или правой кнопкой — откроется полный редактор', 'Click with either button to open the full editor'],
    ['Открыть редактор →', 'Open editor →'], ['После сохранения цель сразу появится в приложении', 'Once saved, the goal appears in the app at once'],
    ['Предпросмотр открывает тот же полный редактор, который используется в разделе «Цели».', 'The preview opens the same full editor that Goals uses.'],
    ['Quorvel готов к работе', 'Quorvel is ready'], ['Первый запуск завершён', 'First run complete'], ['Дедлайн ·', 'Deadline ·']
  ];

  // Texts with counts, times or the user's names inside.
  var CORE_PATTERNS = [
    // The save indicator: the time is already in the interface locale.
    [/^Сохранено • /, 'Saved • '],
    [/^Ошибка сохранения • /, 'Save error • '],
    [/^Ошибка интерфейса: /, 'Interface error: '],
    [/^Ошибка данных: /, 'Data error: '],
    // Weights and levels next to a task's group or name.
    [/^разовое • /, 'one-off • '],
    [/(^| )• вес (\d+)(?: • (бытовое|обычное|важное|ключевое|главное))?$/, function (m, space, weight, level) { return space + '• weight ' + weight + (level ? ' • ' + fragment(level) : ''); }],
    [/^(разовое • )?вес (\d+)$/, function (m, once, weight) { return (once ? 'one-off • ' : '') + 'weight ' + weight; }],
    [/^· вес (\d+)$/, '· weight $1'],
    [/^(\d+)% \/ 7д$/, '$1% / 7d'],
    [/^(.+) • следующий ориентир: (\d+)$/, function (m, level, next) { return fragment(level) + ' • next target: ' + next; }],
    // Month cells and toasts.
    [/^([\d./-]{8,10}): (\d+)% • (.+)$/, function (m, day, percent, level) { return day + ': ' + percent + '% • ' + fragment(level); }],
    [/: день отключён, не считается$/, ': day turned off, not counted'],
    [/: будущий день, не считается$/, ': future day, not counted'],
    [/^Задача отключена только на (.+)\. ПКМ — включить$/, 'Task turned off for $1 only. Right-click to turn it on'],
    [/^Задача считается с (.+)$/, 'The task counts from $1'],
    [/^День (.+) отключён$/, 'Day $1 turned off'],
    [/^День (.+) включён$/, 'Day $1 turned on'],
    [/^«(.*)» отключена на (.+)$/, '“$1” turned off on $2'],
    [/^«(.*)» включена на (.+)$/, '“$1” turned on on $2'],
    // Counts.
    [/^(\d+) из (\d+)$/, '$1 of $2'],
    [/^(\d+)\/(\d+) этапов$/, '$1/$2 steps'],
    [/^(\d+) задач(?:а|и)?$/, englishCount('task', 'tasks')],
    [/^(\d+) (?:день|дня|дней)$/, englishCount('day', 'days')],
    [/^(\d+) (?:группа|группы|групп)$/, englishCount('group', 'groups')],
    [/^(\d+) (?:активная|активные|активных)$/, '$1 active'],
    [/^(\d+) завершённ(?:ая|ые|ых|ой) операц(?:ия|ии|ий)$/, englishCount('completed transaction', 'completed transactions')],
    [/^(\d+)% за 7 дней$/, '$1% over 7 days'],
    [/^(\d+)% выполнено$/, '$1% done'],
    [/^(\d+)% периода$/, '$1% of the period'],
    [/^рекорд: (\d+)$/, 'record: $1'],
    [/^([+−-]?[\d.,]+) п\.п\.$/, '$1 pp'],
    [/^Скрытые задачи: (\d+)$/, 'Hidden tasks: $1'],
    [/^Шаг (\d+) из (\d+)$/, 'Step $1 of $2'],
    [/^Этап (\d+)$/, 'Step $1'],
    [/^Убрать задачу (\d+)$/, 'Remove task $1'],
    [/^Последние (\d+) изменений\. Откат доступен только для удалений и переименований\.$/, 'The last $1 changes. Only deletions and renamings can be undone.'],
    [/ • последнее$/, ' • latest'],
    [/^Слишком много попыток\. Повторите через (\d+) сек\.$/, 'Too many attempts. Try again in $1 s.'],
    // Amounts in finance.
    [/^(.+) осталось$/, '$1 left'],
    [/^Потрачено (.+) • лимит не задан$/, 'Spent $1 • no limit set'],
    [/^Сумма, (.+)$/, 'Amount, $1'],
    [/^Цель, (.+)$/, 'Target, $1'],
    [/^Лимит на месяц, (.+)$/, 'Monthly limit, $1'],
    [/^Уже накоплено, (.+)$/, 'Saved so far, $1'],
    [/^Ожидается: \+/, 'Expected: +'],
    // Colours.
    [/^Цвет: (.+)$/, function (m, name) { return 'Colour: ' + fragment(name); }],
    [/^Цвет цели: (.+)$/, function (m, name) { return 'Goal colour: ' + fragment(name); }],
    // Goal advice with the user's task or unit inside.
    [/^Сегодня начни со связанной задачи «(.*)»\.$/, 'Today, start with the linked task “$1”.'],
    [/^Сегодня закрой «(.*)»\. Осталось (.+); цель считается только по фактическим отметкам\.$/, 'Today, finish “$1”. $2 left; the goal counts only actual ticks.'],
    [/^Сегодняшняя отметка есть\. Осталось (.+); завтра повтори «(.*)»\.$/, 'Today is ticked. $1 left; repeat “$2” tomorrow.'],
    [/^Цель закрыта: (.+)\. Поддерживай привычку, чтобы не потерять форму\.$/, 'Goal achieved: $1. Keep the habit to stay in shape.'],
    [/^По плану должно быть около (\d+)%\.$/, 'The plan expects about $1%.'],
    [/^Ты чуть ниже плана: ориентир (\d+)%\.$/, 'You are slightly behind the plan: target $1%.'],
    // Confirmations and history entries naming the user's items.
    [/^Точно удалить операцию «(.*)»\?$/, 'Delete the transaction “$1”?'],
    [/^Точно удалить цель «(.*)»\? Это действие нельзя отменить\.$/, 'Delete the goal “$1”? This cannot be undone.'],
    [/^Точно удалить задачу «(.*)» и её отметки\?$/, 'Delete the task “$1” and its ticks?'],
    [/^Точно удалить «(.*)»\?$/, 'Delete “$1”?'],
    [/^В группе «(.*)» есть (\d+) задач[аи]?\. Перенести (?:их|её) в «(.*)»\?$/, function (m, group, count, target) { return 'The group “' + appName(group) + '” has ' + plural('en', Number(count), { one: 'task', other: 'tasks' }) + '. Move ' + (Number(count) === 1 ? 'it' : 'them') + ' to “' + appName(target) + '”?'; }],
    [/^Удалить группу «(.*)»\?$/, 'Delete the group “$1”?'],
    [/^Группа «(.*)» уже есть$/, 'The group “$1” already exists'],
    [/^Отменено: (.+)$/, function (m, what) { return 'Undone: ' + fragment(what); }],
    [/^(Выполнена|Снята|Включена|Выключена|Добавлена|Удалена) задача «(.*)»$/, function (m, what, title) {
      return { 'Выполнена': 'Task done', 'Снята': 'Task unticked', 'Включена': 'Task turned on', 'Выключена': 'Task turned off', 'Добавлена': 'Task added', 'Удалена': 'Task deleted' }[what] + ': “' + title + '”';
    }],
    // A tick's notice: the task's title as the user wrote it, then the interface's word.
    [/^(.+): готово$/, '$1: done'], [/^(.+): снято$/, '$1: unticked'],
    [/^(Добавлена|Удалена|Изменена) цель «(.*)»$/, function (m, what, title) { return { 'Добавлена': 'Goal added', 'Удалена': 'Goal deleted', 'Изменена': 'Goal changed' }[what] + ': “' + title + '”'; }],
    [/^Обновлён этап цели «(.*)»$/, 'Goal step updated: “$1”'],
    [/^(Добавлена|Удалена) операция «(.*)»$/, function (m, what, title) { return (what === 'Добавлена' ? 'Transaction added' : 'Transaction deleted') + ': “' + title + '”'; }],
    [/^Переименована задача: «(.*)» → «(.*)»$/, 'Task renamed: “$1” → “$2”'],
    [/^Изменена группа задачи «(.*)»$/, 'Task group changed: “$1”'],
    [/^Изменён вес задачи «(.*)»$/, 'Task weight changed: “$1”'],
    [/^Изменён цвет задачи «(.*)»$/, 'Task colour changed: “$1”'],
    // Feedback allowance and waits.
    [/^(\d+) мин$/, '$1 min'],
    [/^(\d+) ч(?: (\d+) мин)?$/, function (m, hours, minutes) { return hours + ' h' + (minutes ? ' ' + minutes + ' min' : ''); }],
    [/^Осталось отправок: (\d+) из (\d+)$/, 'Sends left: $1 of $2'],
    [/^Осталось отправок за текущие 24 часа: (\d+)$/, 'Sends left in the current 24 hours: $1'],
    [/^Следующая отправка через (.+)\.$/, function (m, wait) { return 'Next send in ' + fragment(wait) + '.'; }],
    [/^Лимит исчерпан\. Повторите через (\d+) ч\.$/, 'Limit reached. Try again in $1 h.']
  ];

  // Finance and analytics: the KPI captions of every period, money on both sides of "из"
  // (formatted amounts, not bare digits), the overspend of a budget, the analytics streak.
  var FINANCE_ANALYTICS_ENTRIES = [
    ['Доходы · Эта неделя', 'Income · This week'], ['Доходы · Этот месяц', 'Income · This month'],
    ['Доходы · Этот год', 'Income · This year'], ['Доходы · Всё время', 'Income · All time'],
    ['Сильных дней подряд', 'Strong days in a row'],
    ['Точки — средний процент за неделю', 'Each point is the average of a week'],
    ['Точки — средний процент за месяц', 'Each point is the average of a month']
  ];
  var FINANCE_MONEY = '[+\u2212-]?\\d[\\d.,\u00a0\u202f ]* [^\\s\\d]+';
  var FINANCE_ANALYTICS_PATTERNS = [
    [new RegExp('^(' + FINANCE_MONEY + ') из (' + FINANCE_MONEY + ')$'), '$1 of $2'],
    [new RegExp('^перерасход (' + FINANCE_MONEY + ')$'), 'over by $1']
  ];

  addEntries(FIXED_ENTRIES);
  addPatterns(FIXED_PATTERNS);
  addEntries(FINANCE_ANALYTICS_ENTRIES);
  addPatterns(FINANCE_ANALYTICS_PATTERNS);
  addEntries(CORE_ENTRIES);
  addPatterns(CORE_PATTERNS);

  // The page stays unpainted (class "qv-first-pass" on the root, see style.css) until the language
  // is known and what is there has been translated: no Russian frame before an English page.
  function firstPass() {
    translate(document.body);
    if (document.documentElement) document.documentElement.classList.remove('qv-first-pass');
  }

  // The bridge hands back the host's copy of the preferences after this script has read storage.
  // The whole skeleton has been parsed by then (the scripts close the body), so it is translated
  // and shown at once; what the core draws next is translated on the frame it appears.
  window.addEventListener('quorvel-preferences-restored', function (event) {
    var detail = event && event.detail;
    if (detail && typeof detail.language === 'string' && normalizePreference(detail.language) !== preference) setLanguage(detail.language);
    firstPass();
  });

  // Watching starts at once, so renders during parsing are caught; without a bridge (the page
  // opened from disk) the first pass runs once the document has been parsed.
  startObserver();
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', firstPass, { once: true });
  else firstPass();
}());
