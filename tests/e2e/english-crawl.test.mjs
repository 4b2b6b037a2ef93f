// The whole interface in English, in the real window (the real host, Debian's Chromium): with the
// English preference every view and every layer is opened, and no Russian interface text may be
// visible — text nodes, placeholders, tooltips, accessible names, the window title, and every
// dialog and toast as it appears (recorded by a mutation observer in the page). The user's data is
// Latin and Greek nonsense, so whatever Cyrillic remains is interface text. Layers of modules that
// are not part of this build are opened when their entry points exist.
import { test, before, after } from 'node:test';
import { buildDocument } from '../fixtures/generate.mjs';
import { startApp } from './lib/host.mjs';

const SYLLABLES = ['zor', 'vak', 'lim', 'thra', 'quen', 'bix', 'dol', 'pyr', 'mex', 'sul', 'gat', 'rho', 'phi', 'nex', 'tor', 'wim'];
const GREEK = ['Θάλμος', 'Κυρβίς', 'Ξενάρ', 'Ωμέλη', 'Φράντος', 'Δελτίν'];
const CYRILLIC = /[\u0400-\u04FF]/;

// The generated document with every user text replaced by nonsense that no dictionary holds.
function nonsenseDocument() {
  const doc = buildDocument({ tasks: 10, days: 60, goals: 6, seed: 5 });
  const names = new Map();
  const fake = (text) => {
    if (!names.has(text)) {
      const i = names.size;
      names.set(text, i % 5 === 4 ? GREEK[i % GREEK.length] + ' ' + i
        : SYLLABLES[i % 16][0].toUpperCase() + SYLLABLES[i % 16].slice(1) + SYLLABLES[(i * 7 + 3) % 16] + (i > 15 ? ' ' + i : ''));
    }
    return names.get(text);
  };
  const fix = (item, keys) => { for (const key of keys) if (typeof item[key] === 'string' && CYRILLIC.test(item[key])) item[key] = fake(item[key]); };
  doc.settings.groupOrder = (doc.settings.groupOrder || []).map(fake);
  doc.settings.onboardingV140Done = true;
  doc.habits.forEach((task) => fix(task, ['title', 'category', 'note']));
  doc.goals.forEach((goal) => { fix(goal, ['title', 'unit', 'note']); (goal.milestones || []).forEach((step) => fix(step, ['title'])); });
  doc.money.forEach((item) => fix(item, ['title', 'category', 'note']));
  for (const list of Object.values(doc.extraTodos || {})) list.forEach((item) => fix(item, ['title']));
  doc.actionHistory.forEach((entry) => { if (typeof entry.title === 'string') entry.title = entry.title.replace(/«([^»]*)»/g, (m, name) => '«' + fake(name) + '»'); });
  return doc;
}

// In the page: what shows Cyrillic outside the user's text, each with its place.
function installRecorder() {
  const cyrillic = /[\u0400-\u04FF]/;
  const found = new Map();
  const userText = (el) => el.closest('[translate="no"], textarea, [contenteditable]:not([contenteditable="false"]), script, style');
  const hidden = (el) => {
    for (let node = el; node && node.nodeType === 1; node = node.parentElement) {
      if (node.hidden) return true;
      const style = getComputedStyle(node);
      if (style.display === 'none' || style.visibility === 'hidden') return true;
    }
    return false;
  };
  const place = (el) => {
    const parts = [];
    for (let node = el; node && node.nodeType === 1 && parts.length < 4; node = node.parentElement) {
      parts.unshift(node.tagName.toLowerCase() + (node.id ? '#' + node.id : '') + (node.classList.length ? '.' + [...node.classList].slice(0, 2).join('.') : ''));
    }
    return parts.join(' > ');
  };
  const note = (layer, text, where) => {
    const key = text + ' @ ' + where;
    if (!found.has(key)) found.set(key, { layer, text, where: where + (window.__crawlBy ? ' (' + window.__crawlBy + ')' : '') });
  };
  window.__crawlLayer = 'start';
  window.__crawlScan = (root = document.body) => {
    // Toasts and dialogs are recorded at the moment they show, before a timer hides them again.
    if (!root || root.nodeType !== 1) return;
    // What the next paint shows: a change made since the last frame is translated before it.
    window.quorvelI18n.translate();
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);
    for (let node = walker.currentNode; node; node = walker.nextNode()) {
      if (node.nodeType === 3) {
        const parent = node.parentElement;
        if (parent && cyrillic.test(node.data) && !userText(parent) && !hidden(parent)) note(window.__crawlLayer, node.data.trim(), place(parent));
        continue;
      }
      if (userText(node)) continue;
      for (const name of ['placeholder', 'title', 'aria-label']) {
        const value = node.getAttribute(name);
        // A field's tooltip repeating its value shows what the user typed (or a stored default).
        if (name === 'title' && /^(INPUT|TEXTAREA)$/.test(node.tagName) && value === node.value) continue;
        if (value && cyrillic.test(value) && !hidden(node)) note(window.__crawlLayer, `${name}="${value}"`, place(node));
      }
    }
    if (cyrillic.test(document.title)) note(window.__crawlLayer, 'document.title=' + document.title, 'head');
  };
  // Recorded after the localisation's frame: a new text is translated on the frame after it shows.
  new MutationObserver((records) => {
    const roots = new Set();
    for (const record of records) {
      const target = record.target.nodeType === 1 ? record.target : record.target.parentElement;
      if (target && target.closest('#toast, dialog, [role="dialog"], [role="alertdialog"], .toast')) roots.add(target.closest('#toast, dialog, [role="dialog"], [role="alertdialog"], .toast'));
    }
    if (roots.size) requestAnimationFrame(() => requestAnimationFrame(() => { window.__crawlBy = 'as it appeared'; roots.forEach((root) => window.__crawlScan(root)); window.__crawlBy = ''; }));
  }).observe(document.documentElement, { subtree: true, childList: true, characterData: true, attributes: true, attributeFilter: ['open', 'class'] });
  window.__crawlFound = () => [...found.values()];
}

let app, page;
const pageProblems = [];
before(async () => {
  app = await startApp();
  page = app.page;
  page.on('console', (message) => { if (message.type() === 'warning' || message.type() === 'error') pageProblems.push(message.text()); });
  page.on('pageerror', (error) => pageProblems.push(error.message));
  await page.waitForFunction(() => window.state && !document.querySelector('#app').classList.contains('loading'), null, { timeout: 60000 });
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.evaluate((doc) => {
    localStorage.setItem('quorvelPreferencesV129', JSON.stringify({ language: 'en' }));
    window.quorvelI18n.setLanguage('en');
    state = doc; normalizeState(); render();
  }, nonsenseDocument());
  await page.evaluate(installRecorder);
});
after(async () => { await app?.cleanup(); });

// Each layer: a name and how to show it, from the page's globals.
const LAYERS = [
  ['Today', () => { view = 'today'; render(); }],
  ['Month', () => { view = 'month'; render(); }],
  ['Month, previous month', () => { view = 'month'; render(); document.querySelector('#prevMonth')?.click(); }],
  ['Analytics', () => { view = 'analytics'; render(); }],
  ...['7', '30', '90', '365', 'all'].map((period) => [`Analytics ${period}`, new Function(`view = 'analytics'; render(); document.querySelector('[data-analytics-period="${period}"]')?.click();`)]),
  ['Goals', () => { view = 'goals'; render(); }],
  ['Finance', () => { view = 'work'; render(); }],
  ...['overview', 'operations', 'plan', 'budgets', 'goal'].map((tab) => [`Finance ${tab}`, new Function(`view = 'work'; render(); document.querySelector('[data-fin-tab="${tab}"]')?.click();`)]),
  ['Settings', () => { view = 'tasks'; render(); }],
  ['Tasks page', () => { view = 'tasks'; window.qvSettingsTabV497 = 'tasks'; render(); }],
  ['Saves page', () => { view = 'tasks'; window.qvSettingsTabV497 = 'saves'; render(); }],
  ['quick task dialog', () => { view = 'today'; render(); openQuickTaskV155(); }],
  ['new goal dialog', () => { view = 'goals'; render(); openGoalModal(); }],
  ...[0, 1, 2, 3, 4, 5].map((i) => [`goal dialog ${i}`, new Function(`view = 'goals'; render(); if (state.goals[${i}]) openGoalModal(state.goals[${i}].id);`)]),
  ['new income dialog', () => { view = 'work'; render(); openMoneyModalV127(null, 'Доход'); }],
  ['new expense dialog', () => { view = 'work'; render(); openMoneyModalV127(null, 'Расход'); }],
  ['transaction dialog', () => { view = 'work'; render(); openMoneyModalV127(state.money[0].id); }],
  ['budget dialog', () => { view = 'work'; render(); openBudgetModalV127(); }],
  ['savings goal dialog', () => { view = 'work'; render(); openFinanceGoalModalV127(); }],
  ['delete task confirmation', () => { view = 'tasks'; window.qvSettingsTabV497 = 'tasks'; render(); document.querySelector('.task-delete')?.click(); }],
  ['delete goal confirmation', () => { view = 'goals'; render(); document.querySelector('[data-goal-delete]')?.click(); }],
  ['delete transaction confirmation', () => { view = 'work'; render(); document.querySelector('[data-fin-tab="operations"]')?.click(); document.querySelector('[data-money-delete]')?.click(); }],
  ['clear history confirmation', () => { view = 'tasks'; window.qvSettingsTabV497 = 'saves'; render(); [...document.querySelectorAll('button')].find((b) => /Clear history|Очистить историю/.test(b.textContent))?.click(); }],
  ['toast after ticking a task', () => { view = 'today'; render(); document.querySelector('.habit-item button, .habit-item')?.click(); }],
  ['toast after turning off a day', () => { view = 'month'; render(); document.querySelector('.matrix .day-head')?.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true })); }],
  ['save indicator', () => { view = 'today'; render(); saveNow('crawl'); }],
  ['error card', () => { view = 'today'; renderErrorCard('Не удалось открыть данные', new Error('crawl'), false); }],
  ['first-run guide', () => { window.quorvelGrowthV140.openOnboarding(); }],
  ['feedback form', () => { window.quorvelFeedbackV1432.open(); }],
  ['PIN lock screen', () => { renderBackendSecurityLock(); }],
  ['PIN recovery', () => { renderBackendSecurityLock(); document.querySelector('.pin-forgot-v130')?.click(); }],
  // Later modules, when present.
  ...['home', 'general', 'notifications', 'screen', 'tasks', 'saves', 'hotkeys', 'appearance', 'finance', 'data', 'about']
    .map((section) => [`settings section ${section}`, new Function(`if (typeof window.openQuorvelSettingsGroupV129 === 'function') { view = 'tasks'; render(); window.openQuorvelSettingsGroupV129('${section}'); }`)]),
  ['layout editor', () => { if (typeof window.openArrowLayoutEditorV122 === 'function') { view = 'today'; render(); window.openArrowLayoutEditorV122(); } }],
  ['command palette', () => { if (window.quorvelHotkeys && typeof window.quorvelHotkeys.openPalette === 'function') window.quorvelHotkeys.openPalette(); }],
  ['hotkeys help', () => { if (window.quorvelHotkeys && typeof window.quorvelHotkeys.openHelp === 'function') window.quorvelHotkeys.openHelp(); }],
  ['reminder box', () => {
    const reminders = window.quorvelNotificationsV137;
    if (reminders && typeof reminders.tick === 'function') { try { reminders.tick({ force: true }); } catch (error) { /* no reminder due */ } }
  }],
];

// Back to a clean page between layers: no dialog, no lock screen, no module overlay.
function reset() {
  try { closeModal(); } catch (error) { /* none open */ }
  document.querySelectorAll('.pin-lock-v128, .onboarding-v140, .feedback-v1432, [data-crawl-overlay]').forEach((el) => el.remove());
  document.body.classList.remove('qv-pin-locked-v130');
  document.getElementById('app')?.removeAttribute('inert');
  document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
}

test('no Russian interface text is visible in English on any view, layer, dialog or toast', async () => {
  for (const [name, show] of LAYERS) {
    await page.evaluate(reset);
    await page.evaluate((layer) => { window.__crawlLayer = layer; }, name);
    await page.evaluate(show).catch((error) => { throw new Error(`${name}: ${error.message}`); });
    // Time for delayed layers and toasts, then the scan right after the translation's frame: a text
    // the page changed a moment ago is translated on the next frame, not at once.
    await page.waitForTimeout(300);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => { window.__crawlScan(); resolve(); }))));
  }
  await page.waitForTimeout(500);
  const found = await page.evaluate(() => window.__crawlFound());
  const report = found.map((f) => `  [${f.layer}] ${JSON.stringify(f.text)} at ${f.where}`);
  if (pageProblems.length) report.push('page problems:', ...pageProblems.map((text) => '  ' + text.slice(0, 400)));
  if (report.length) throw new Error(`Russian interface text in English (${report.length}):\n${report.join('\n')}`);
});
