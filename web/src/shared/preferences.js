/* preferences.js — the one reader and writer of the interface preferences in browser storage
   (key "quorvelPreferencesV129"; the older "quorvelPreferencesV128" is read while the new one is
   absent). Joined at the start of the first script, so the localization module, the core and
   every feature module read the same thing the same way. Uses no registry.

   `window.quorvelInterfacePreferences`:
     key, oldKey          the storage keys
     text(source)         the stored text (the new key, else the old one) or null
     parse(text)          the stored object, or null for nothing, unreadable JSON or a non-object
     read(source)         parse(text(source))
     write(object)        stores the whole object at once; returns the text written
   `source` is browser storage by default, or a plain object of stored texts by key (the page's
   entries kept in a backup). Nothing here throws: blocked storage reads as nothing stored. What
   the values mean, their defaults and their ranges belong to the settings centre. */
(function () {
  'use strict';
  if (window.quorvelInterfacePreferences) return;

  var KEY = 'quorvelPreferencesV129';
  var OLD_KEY = 'quorvelPreferencesV128';

  function storedAt(source, key) {
    try {
      if (source && typeof source.getItem !== 'function') {
        return Object.prototype.hasOwnProperty.call(source, key) && typeof source[key] === 'string' ? source[key] : null;
      }
      var storage = source || window.localStorage;
      var value = storage ? storage.getItem(key) : null;
      return typeof value === 'string' ? value : null;
    } catch (error) {
      return null;
    }
  }
  function text(source) {
    var value = storedAt(source, KEY);
    return value === null ? storedAt(source, OLD_KEY) : value;
  }
  function parse(value) {
    if (typeof value !== 'string' || !value) return null;
    try {
      var parsed = JSON.parse(value);
      return parsed && typeof parsed === 'object' && !Array.isArray(parsed) ? parsed : null;
    } catch (error) {
      return null;
    }
  }
  function write(object) {
    var value = JSON.stringify(object && typeof object === 'object' ? object : {});
    try { window.localStorage.setItem(KEY, value); } catch (error) { /* kept by the caller for this run */ }
    return value;
  }

  window.quorvelInterfacePreferences = {
    key: KEY,
    oldKey: OLD_KEY,
    text: text,
    parse: parse,
    read: function (source) { return parse(text(source)); },
    write: write
  };
})();
