/* ===================================================================================== */
/* 8. Local API and client-side copies                                                   */
/* ===================================================================================== */

function quorvelApiBase() {
  var base = asText(window.__QUORVEL_API_BASE);
  if (!base) {
    var runtime = window.__QUORVEL_RUNTIME;
    base = asText(runtime && runtime.baseURL);
  }
  return base.replace(/\/+$/, '');
}

function fetchWithTimeoutV499(url, options, timeout) {
  var limit = timeout === undefined ? 1200 : timeout;
  var controller = new AbortController();
  var timer = setTimeout(function () { controller.abort(); }, limit);
  var init = Object.assign({}, options || {}, { signal: controller.signal });
  return Promise.resolve().then(function () { return fetch(url, init); }).finally(function () { clearTimeout(timer); });
}

// The one way the page asks its host. Resolves { ok, status, data, text } for any answer (data:
// the parsed JSON or null); rejects only when there is no answer, with `noAnswer` set and a
// message in the interface's words. options: method (POST when a body is given), body (text or a
// value sent as JSON), headers, timeoutMs.
var HOST_UNAVAILABLE_TEXT = 'Локальный API недоступен';
var HOST_NO_ANSWER_TEXT = 'Нет ответа от приложения';
async function hostRequest(path, options) {
  var o = options || {};
  var base = quorvelApiBase();
  if (!base) throw Object.assign(new Error(HOST_UNAVAILABLE_TEXT), { noAnswer: true });
  var hasBody = o.body !== undefined;
  var method = asText(o.method || (hasBody ? 'POST' : 'GET')).toUpperCase();
  var init = { method: method, cache: 'no-store', headers: Object.assign({}, o.headers || {}) };
  if (hasBody) {
    init.body = typeof o.body === 'string' ? o.body : JSON.stringify(o.body);
    if (!init.headers['Content-Type']) init.headers['Content-Type'] = 'application/json';
  }
  var response;
  try {
    response = await fetchWithTimeoutV499(base + path, init, o.timeoutMs || (method === 'POST' ? 2500 : 900));
  } catch (error) {
    throw Object.assign(new Error(HOST_NO_ANSWER_TEXT), { noAnswer: true, cause: error });
  }
  var text = '';
  try { text = await response.text(); } catch (error) { text = ''; }
  var data = null;
  try { data = text ? JSON.parse(text) : null; } catch (error) { data = null; }
  return { ok: response.ok, status: response.status, data: data, text: text };
}
// The host's JSON answer; a refusal (an HTTP error or `ok: false`) rejects with the host's own
// words (its `error` or `reason`, else its text, else options.fallback), `status` and `data`.
async function hostJson(path, options) {
  var o = options || {};
  var answer = await hostRequest(path, o);
  var data = answer.data;
  if (!answer.ok || (isPlainObject(data) && data.ok === false)) {
    var message = isPlainObject(data) ? asText(data.error || data.reason || '') : answer.text.trim();
    throw Object.assign(new Error(message || o.fallback || ('HTTP ' + answer.status)), { status: answer.status, data: data });
  }
  return isPlainObject(data) ? data : {};
}

// The saves' requests: the answer's JSON (or text); an HTTP error rejects with the host's text.
async function apiAnswer(path, options) {
  var answer = await hostRequest(path, options);
  if (!answer.ok) throw new Error(answer.text.trim() || 'HTTP ' + answer.status);
  return answer;
}
async function apiJson(path, options) {
  var answer = await apiAnswer(path, options);
  if (answer.data === null) throw new Error('Ответ приложения не читается');
  return answer.data;
}
async function apiText(path, options) {
  var o = Object.assign({}, options || {});
  if (!o.timeoutMs) o.timeoutMs = 1200;
  return (await apiAnswer(path, o)).text;
}

/* Client-side copies live only as long as the page. */
var localBackupsV499 = [];
function qvMaxBackups() {
  var raw = state && state.settings ? state.settings.maximumSavesV153 : undefined;
  var n = Number(raw);
  if (raw === undefined || raw === null || raw === '' || !isFinite(n)) return QV_MAX_BACKUPS;
  return clamp(roundHalfUp(n), 3, 100);
}
function readLocalBackups() {
  return localBackupsV499.filter(function (b) { return b && b.id && b.body; }).slice(0, qvMaxBackups());
}
function writeLocalBackups(list) {
  localBackupsV499 = (Array.isArray(list) ? list : []).slice(0, qvMaxBackups());
}
// `built`: the body is a checkpoint the page has just written as JSON, so it is not read again.
function addLocalBackup(body, reason, built) {
  var text = asText(body);
  if (!text) return null;
  if (built !== true) { try { JSON.parse(text); } catch (error) { return null; } }
  var createdAt = new Date().toISOString();
  var copy = {
    id: 'local-' + createdAt.replace(/[:.]/g, '-') + '-' + randomHex(6),
    createdAt: createdAt,
    size: text.length,
    source: 'local',
    reason: reason === undefined ? 'manual' : asText(reason),
    body: text
  };
  var list = localBackupsV499.filter(function (b) { return b && b.body !== text; });
  list.unshift(copy);
  localBackupsV499 = list.slice(0, qvMaxBackups());
  return copy;
}
var mirrorBodyV499 = '';
function mirrorStateLocally(body) {
  var text = asText(body);
  if (!text) return false;
  mirrorBodyV499 = text;
  return true;
}
function loadMirroredState() {
  if (!mirrorBodyV499) return null;
  try {
    var parsed = JSON.parse(mirrorBodyV499);
    return isPlainObject(parsed) ? parsed : null;
  } catch (error) { return null; }
}

function downloadTextFile(body, fileName, type) {
  var blob = new Blob([asText(body)], { type: type || 'application/json;charset=utf-8' });
  var url = URL.createObjectURL(blob);
  var link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.style.display = 'none';
  document.body.appendChild(link);
  try { link.click(); } finally {
    link.remove();
    setTimeout(function () { try { URL.revokeObjectURL(url); } catch (error) { /* already gone */ } }, 1500);
  }
}
function backupFileName(prefix) {
  var d = new Date();
  var stamp = iso(d) + '_' + pad(d.getHours()) + '-' + pad(d.getMinutes()) + '-' + pad(d.getSeconds());
  return (prefix === undefined ? 'quorvel-backup' : asText(prefix)) + '-v487-' + stamp + '.json';
}
function backupReadableTime(timestamp) {
  if (timestamp === null || timestamp === undefined || timestamp === '') return 'без даты';
  var d = new Date(timestamp);
  if (isNaN(d.getTime())) return asText(timestamp);
  try {
    return d.toLocaleString(currentLocale(), { day: '2-digit', month: '2-digit', year: 'numeric', hour: '2-digit', minute: '2-digit' });
  } catch (error) { return asText(timestamp); }
}
function backupSizeLabel(size) {
  var n = Number(size) || 0;
  if (n < 1024) return n + ' Б';
  if (n < 1048576) return Math.round(n / 1024) + ' КБ';
  return (n / 1048576).toFixed(1) + ' МБ';
}
function validateImportedState(object) {
  if (!isPlainObject(object)) throw new Error('Файл не похож на данные Quorvel');
  ['habits', 'goals', 'money'].forEach(function (k) { if (!Array.isArray(object[k])) object[k] = []; });
  ['checks', 'extraTodos', 'settings'].forEach(function (k) { if (!isPlainObject(object[k])) object[k] = {}; });
  return object;
}

