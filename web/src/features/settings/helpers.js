  /* ---------------------------------------------------------------- small helpers */

  function esc(value) { return escapeHtml(value); }
  function toast(text) { showToast(text); }
  function hasFunction(object, name) { return !!object && typeof object[name] === 'function'; }
  function versionText() {
    var runtime = window.__QUORVEL_RUNTIME;
    var version = runtime && (runtime.appVersion || runtime.productVersion);
    if (version) return String(version);
    // Opened without the host: the client's own version.
    var own = /(\d+(?:\.\d+)+)/.exec(String(window.APP_DISPLAY_VERSION || ''));
    return own ? own[1] : '—';
  }
  function pinEnabled() { return window.__QUORVEL_PIN_ENABLED === true; }

  /* ---------------------------------------------------------------- confirmations */

  // "Спрашивать перед удалением" off: a question marked dangerous is not asked, its action runs.
  // Unmarked questions (resets, deleting everything) are always asked.
  setConfirmPolicy(function (options) {
    return !!options && options.danger === true && current().confirmDelete === false;
  });
