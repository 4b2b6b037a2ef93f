  /* ---------------------------------------------------------------- small helpers */

  function esc(value) { return typeof escapeHtml === 'function' ? escapeHtml(value) : String(value).replace(/[&<>"']/g, function (c) { return '&#' + c.charCodeAt(0) + ';'; }); }
  function toast(text) { if (typeof showToast === 'function') showToast(text); }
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
  function apiBase() { return typeof quorvelApiBase === 'function' ? quorvelApiBase() : ''; }

  // One POST to the host; the answer's JSON, or an Error carrying the host's own text.
  async function postJson(path, body, options) {
    var base = apiBase();
    if (!base) throw new Error('Локальный API недоступен');
    var o = options || {};
    var response = await fetchWithTimeoutV499(base + path, {
      method: 'POST', cache: 'no-store', body: typeof body === 'string' ? body : JSON.stringify(body),
      headers: Object.assign({ 'Content-Type': 'application/json' }, o.headers || {})
    }, o.timeout || 15000);
    var text = '';
    try { text = await response.text(); } catch (error) { text = ''; }
    var data = null;
    try { data = JSON.parse(text); } catch (error) { data = null; }
    if (!response.ok || (isPlainObject(data) && data.ok === false)) {
      var message = isPlainObject(data) ? (data.error || data.reason || '') : text.trim();
      var failure = new Error(message || o.fallback || ('HTTP ' + response.status));
      failure.status = response.status;
      throw failure;
    }
    return isPlainObject(data) ? data : {};
  }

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

