  /* --------------------------------------------------------------------------------- */
  /* Preference and language                                                            */
  /* --------------------------------------------------------------------------------- */

  function normalizePreference(value) {
    return value === 'ru' || value === 'en' || value === 'system' ? value : 'system';
  }
  // Read once at start; the settings centre hands every later change to setLanguage.
  function readStoredPreference() {
    var stored = window.quorvelInterfacePreferences.read();
    return normalizePreference(stored ? stored.language : null);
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

