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

  var coreAskConfirm = window.askConfirm;
  window.askConfirm = askConfirm = function (options) {
    var o = options || {};
    if (o.danger === true && current().confirmDelete === false) {
      if (typeof o.onOk === 'function') o.onOk();
      return;
    }
    return coreAskConfirm.apply(this, arguments);
  };

