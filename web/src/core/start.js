/* ===================================================================================== */
/* 14. Start sequence, watchdogs and heartbeat                                           */
/* ===================================================================================== */

var shellV499 = { locked: false, started: false, layoutSize: null, layoutTimer: null, lastRenderedView: '' };

// Timing marks for benchmarks and the browser's performance panel; never required.
function markPerformance(name) {
  try { if (window.performance && performance.mark) performance.mark(name); } catch (error) { /* unsupported */ }
}
function isLockedStart() { return window.__QUORVEL_SECURITY_LOCKED === true; }
function removeLoading() {
  var app = document.getElementById('app');
  if (app) app.classList.remove('loading');
}
function fallbackDocument() {
  var mirror = loadMirroredState();
  if (mirror) return mirror;
  var boot = window.__QUORVEL_BOOT_STATE;
  if (isPlainObject(boot)) return deepCopy(boot);
  return defaultClientState();
}

async function init() {
  if (shellV499.started) return;
  shellV499.started = true;
  purgeSensitiveBrowserStorage();
  setVersionLabel();
  bindGlobal();
  renderNav();
  if (isLockedStart()) {
    shellV499.locked = true;
    removeLoading();
    renderBackendSecurityLock();
    return;
  }
  try {
    var loaded = await loadBestState();
    state = loaded || defaultClientState();
    normalizeState();
    startRecurringOperations();
    removeLoading();
    markPerformance('qv:first-render-start');
    render();
    markPerformance('qv:first-render-end');
    markCoreReady();
    saveNow();
  } catch (firstError) {
    try {
      removeLoading();
      state = fallbackDocument();
      normalizeState();
      startRecurringOperations();
      render();
      showToast('Данные открыты в безопасном режиме');
      markCoreReady();
      saveNow();
    } catch (secondError) {
      state = null;
      renderErrorCard('Не удалось открыть данные', firstError, false);
    }
  }
}

/* Layout repair: keeps the shell full-width and redraws a page that came up broken. */
function layoutLooksBroken() {
  var width = window.innerWidth || 0;
  var nav = document.getElementById('nav');
  if (!nav || !nav.querySelector('[data-view]')) return true;
  if (width <= 900) return false;
  var app = document.getElementById('app');
  var box = document.getElementById('view');
  var appWidth = app ? app.getBoundingClientRect().width : 0;
  var viewWidth = box ? box.getBoundingClientRect().width : 0;
  return appWidth < width * 0.92 || viewWidth < (width - 320) * 0.72;
}
function repairLayout(force) {
  if (shellV499.locked) return;
  try {
    [document.documentElement, document.body, $('#app'), $('.main'), $('#view')].forEach(function (el) {
      if (!el) return;
      el.style.maxWidth = 'none';
      el.style.minWidth = '0';
      if (el.id !== 'view') el.style.width = '100%';
    });
    var app = $('#app');
    if (app) app.style.minHeight = '100vh';
    ensureTabsReadyV499Stable();
    setVersionLabel();
    removeLoading();
    if (!state) return;
    var modal = document.getElementById('modal');
    if (isModalOpen(modal)) { hardenDynamicLayout(); return; }
    if (force || layoutLooksBroken()) render();
  } catch (error) { reportQuietly(error); }
  shellV499.layoutSize = { w: window.innerWidth, h: window.innerHeight };
}
function scheduleLayoutRepair(delay, force) {
  if (shellV499.layoutTimer) clearTimeout(shellV499.layoutTimer);
  shellV499.layoutTimer = setTimeout(function () { shellV499.layoutTimer = null; repairLayout(force); }, delay);
}
function onResizeForLayout() {
  var last = shellV499.layoutSize;
  var changed = !last || Math.abs(window.innerWidth - last.w) > 8 || Math.abs(window.innerHeight - last.h) > 8;
  scheduleLayoutRepair(120, changed);
}

function openWatchdog() {
  if (shellV499.locked) return;
  var app = document.getElementById('app');
  var box = document.getElementById('view');
  if (!(app && app.classList.contains('loading')) && state && box && box.innerHTML.trim()) return;
  try {
    state = fallbackDocument();
    normalizeState();
    removeLoading();
    render();
    saveNow();
    showToast('Открыто после безопасной загрузки');
  } catch (error) {
    // A document that cannot be repaired must not stay in memory: later renders would show
    // it as empty and saves could never be built from it.
    state = null;
    removeLoading();
    renderErrorCard('Не удалось открыть приложение', error, false);
  }
}
function stableWatchdog() {
  if (shellV499.locked) return;
  var app = document.getElementById('app');
  var box = document.getElementById('view');
  var nav = document.getElementById('nav');
  var broken = (app && app.classList.contains('loading')) || !(box && box.innerHTML.trim()) || !(nav && nav.querySelector('[data-view]'));
  if (!broken) return;
  try {
    state = state || fallbackDocument();
    normalizeState();
    if (VIEW_IDS.indexOf(view) < 0) view = 'today';
    render();
    saveNow();
  } catch (error) {
    state = null;
    removeLoading();
    renderNav();
  }
}

function sendClientHeartbeat() {
  var base = quorvelApiBase();
  if (!base) return;
  try {
    fetch(base + '/api/heartbeat', { method: 'POST', cache: 'no-store' }).catch(function () {});
  } catch (error) { /* ignored: the host only needs some sign of life */ }
}

function periodicTick() {
  if (shellV499.locked) return;
  ensureTabsReadyV499Stable();
  // A pending debounced save already carries the user's reason; let it run.
  if (state && !saveEngineV499.debounceTimer) persistState();
}

function whenDomReady(callback) {
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', callback, { once: true });
  else setTimeout(callback, 0);
}

function startClientCore() {
  init().catch(reportQuietly);
  installErrorReporting();
  installHistoryObservation();

  // Heartbeat: right away and every 3 s, locked or not.
  sendClientHeartbeat();
  setInterval(sendClientHeartbeat, 3000);

  // Leaving the page sends the last unconfirmed change.
  window.addEventListener('beforeunload', flushStateOnLeave);
  window.addEventListener('pagehide', flushStateOnLeave);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') flushStateOnLeave();
    else scheduleLayoutRepair(80, false);
  });
  window.addEventListener('focus', function () { scheduleLayoutRepair(80, false); });
  window.addEventListener('resize', onResizeForLayout);
  window.addEventListener('orientationchange', function () { scheduleLayoutRepair(180, true); });

  // Startup baseline and the first sync.
  [120, 700, 1600, 3200].forEach(function (ms) { setTimeout(takeStartupBaseline, ms); });
  setTimeout(function () { if (state && !shellV499.locked) saveCheckpointV496('startup-sync'); }, 700);

  // Watchdogs and layout repair.
  setTimeout(openWatchdog, 2500);
  setTimeout(stableWatchdog, 1400);
  setInterval(periodicTick, 5000);
  [[80, true], [300, true], [900, true], [1800, false], [3200, false]].forEach(function (step) {
    setTimeout(function () { repairLayout(step[1]); }, step[0]);
  });
  setInterval(function () { repairLayout(false); }, 4000);

  // History layer and save indicator.
  [700, 1600, 3200].forEach(function (ms) { setTimeout(initHistoryLayer, ms); });
  whenDomReady(function () {
    if (!shellV499.locked) { removeLoading(); markNav(); }
    setVersionLabel();
    setTimeout(takeStartupBaseline, 120);
    setTimeout(function retry() {
      if (shellV499.locked) { ensureSaveIndicator(); return; }
      if (!initHistoryLayer()) setTimeout(retry, 250);
    }, 100);
  });
}

startClientCore();
