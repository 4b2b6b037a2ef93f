// The whole interface in English, in the real window (the real host, Debian's Chromium): with the
// English preference every view and every layer is opened, and no Russian interface text may be
// visible — text nodes, placeholders, tooltips, accessible names, proposed field values, the window
// title, and every dialog and toast as it appears (recorded by a mutation observer in the page).
// The user's data is Russian where it is also a dictionary word ("Утро", "Работа", "Еда", "Дом",
// "Сегодня", "Цель"): it must stay exactly as typed, and only those words may remain Cyrillic. The
// page makes its own defaults (a quick task, a new goal, a savings goal), ticks go through the real
// control, every finance period is walked, a copy is restored, all data is wiped, a load is
// recorded from its first frame, and a locked start is read.
import { test, before, after } from 'node:test';
import { buildDocument } from '../fixtures/generate.mjs';
import { startApp } from './lib/host.mjs';

const SYLLABLES = ['zor', 'vak', 'lim', 'thra', 'quen', 'bix', 'dol', 'pyr', 'mex', 'sul', 'gat', 'rho', 'phi', 'nex', 'tor', 'wim'];
const GREEK = ['Θάλμος', 'Κυρβίς', 'Ξενάρ', 'Ωμέλη', 'Φράντος', 'Δελτίν'];
const CYRILLIC = /[\u0400-\u04FF]/;
// The user's Russian words: each has an entry in the interface dictionary, so a translator that
// reaches into user text would turn it into English.
const USER_WORDS = ['Утро', 'Работа', 'Еда', 'Дом', 'Сегодня', 'Цель'];
// Fixture texts that become the user's Russian words; everything else Cyrillic becomes nonsense.
const AS_USER_WORD = { 'Утро': 'Утро', 'Тело': 'Дом', 'Учёба': 'Работа', 'Работа': 'Работа', 'Фриланс': 'Работа', 'Подарки': 'Работа', 'Еда': 'Еда', 'Транспорт': 'Еда', 'Подписки': 'Дом', 'Развлечения': 'Дом', 'Дом': 'Дом' };

function userDocument() {
  const doc = buildDocument({ tasks: 10, days: 60, goals: 6, seed: 5 });
  const names = new Map();
  const fake = (text) => {
    if (AS_USER_WORD[text]) return AS_USER_WORD[text];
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
  doc.habits[0].title = 'Сегодня';
  doc.goals.forEach((goal) => { fix(goal, ['title', 'unit', 'note']); (goal.milestones || []).forEach((step) => fix(step, ['title'])); });
  doc.goals[0].title = 'Цель';
  doc.money.forEach((item) => fix(item, ['title', 'category', 'note']));
  for (const list of Object.values(doc.extraTodos || {})) list.forEach((item) => fix(item, ['title']));
  doc.actionHistory.forEach((entry) => { if (typeof entry.title === 'string') entry.title = entry.title.replace(/«([^»]*)»/g, (m, name) => '«' + fake(name) + '»'); });
  return doc;
}

// In the page: what shows Cyrillic outside the user's text, each with its place. The user's own
// words are taken out of a text before it is looked at; what is left is interface text. Inside
// the user's text (translate="no", text areas, editable content) the placeholder, tooltip and
// accessible name are still interface text; only the content and the value are the user's.
function installRecorder(userWords) {
  const cyrillic = /[\u0400-\u04FF]/;
  const words = new RegExp('(?<![\\u0400-\\u04FF])(' + userWords.join('|') + ')(?![\\u0400-\\u04FF])', 'gi');
  const interfaceText = (text) => cyrillic.test(String(text).replace(words, ''));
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
    if (!root || root.nodeType !== 1) return;
    // What the next paint shows: a change made since the last frame is translated before it.
    if (window.quorvelI18n) window.quorvelI18n.translate();
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);
    for (let node = walker.currentNode; node; node = walker.nextNode()) {
      if (node.nodeType === 3) {
        const parent = node.parentElement;
        if (parent && interfaceText(node.data) && !userText(parent) && !hidden(parent)) note(window.__crawlLayer, node.data.trim(), place(parent));
        continue;
      }
      if (hidden(node)) continue;
      const field = /^(INPUT|TEXTAREA|SELECT)$/.test(node.tagName);
      for (const name of ['placeholder', 'title', 'aria-label']) {
        const value = node.getAttribute(name);
        if (!value || !interfaceText(value)) continue;
        // A tooltip repeating a field's value shows what is in the field, looked at below.
        if (name === 'title' && field && value === node.value) continue;
        // Outside fields, a user text element's tooltip and name may repeat the user's text.
        if (name !== 'placeholder' && !field && userText(node)) continue;
        note(window.__crawlLayer, `${name}="${value}"`, place(node));
      }
      // A value the page proposes in a text field (a default unit, a default name) is interface text.
      if (node.tagName === 'INPUT' && /^(text|search|)$/.test(node.type) && interfaceText(node.value)) note(window.__crawlLayer, `value="${node.value}"`, place(node));
    }
    if (cyrillic.test(document.title)) note(window.__crawlLayer, 'document.title=' + document.title, 'head');
  };
  // Recorded after the localisation's frame: a new text is translated on the frame after it shows.
  new MutationObserver((records) => {
    const roots = new Set();
    const layerSelector = '#toast, dialog, [role="dialog"], [role="alertdialog"], .toast';
    for (const record of records) {
      const target = record.target.nodeType === 1 ? record.target : record.target.parentElement;
      if (target && target.closest(layerSelector)) roots.add(target.closest(layerSelector));
    }
    if (roots.size) requestAnimationFrame(() => requestAnimationFrame(() => { window.__crawlBy = 'as it appeared'; roots.forEach((root) => window.__crawlScan(root)); window.__crawlBy = ''; }));
  }).observe(document.documentElement, { subtree: true, childList: true, characterData: true, attributes: true, attributeFilter: ['open', 'class'] });
  window.__crawlFound = () => [...found.values()];
}

// Installed before the page's own scripts on every load: at each rendering step before a paint
// (a resize observer's callback runs after the frame's animation callbacks, right before it is
// painted), the visible Cyrillic outside user text is recorded, until the page has settled.
function installFirstFrameRecorder(userWords) {
  const cyrillic = /[\u0400-\u04FF]/;
  const words = new RegExp('(?<![\\u0400-\\u04FF])(' + userWords.join('|') + ')(?![\\u0400-\\u04FF])', 'gi');
  const seen = window.__firstFrames = [];
  const started = performance.now();
  const scan = () => {
    const body = document.body;
    if (!body || performance.now() - started > 4000) return;
    // Not painted yet: the page keeps itself transparent until its first translation.
    if (getComputedStyle(body).opacity === '0') return;
    const walker = document.createTreeWalker(body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const parent = node.parentElement;
      if (!parent || !cyrillic.test(node.data.replace(words, '')) || parent.closest('[translate="no"], textarea, script, style')) continue;
      if (!parent.checkVisibility() || getComputedStyle(parent).visibility === 'hidden') continue;
      const text = node.data.trim();
      if (!seen.includes(text)) seen.push(text);
    }
  };
  const observer = new ResizeObserver(scan);
  const watch = () => {
    observer.observe(document.documentElement);
    if (document.body) observer.observe(document.body);
    else requestAnimationFrame(watch);
  };
  if (document.documentElement) watch();
  else document.addEventListener('readystatechange', watch, { once: true });
  // Each frame, not only when a size changes: a frame that only swaps texts is painted as well.
  const everyFrame = () => { if (performance.now() - started < 4000) { observer.disconnect(); watch(); requestAnimationFrame(everyFrame); } };
  requestAnimationFrame(everyFrame);
}

let app, page;
const pageProblems = [];
function watchProblems(target) {
  target.on('console', (message) => { if (message.type() === 'warning' || message.type() === 'error') pageProblems.push(message.text()); });
  target.on('pageerror', (error) => pageProblems.push(error.message));
}
before(async () => {
  app = await startApp();
  page = app.page;
  page.setDefaultTimeout(8000);
  watchProblems(page);
  await page.waitForFunction(() => window.state && !document.querySelector('#app').classList.contains('loading'), null, { timeout: 60000 });
  await page.setViewportSize({ width: 1280, height: 900 });
  // English chosen the way the settings store it: the host keeps the copy a locked start reads.
  await page.evaluate((doc) => {
    localStorage.setItem('quorvelPreferencesV129', JSON.stringify({ language: 'en' }));
    window.quorvelI18n.setLanguage('en');
    state = doc; normalizeState(); render(); saveImmediately('crawl-fixture');
  }, userDocument());
  await page.evaluate(installRecorder, USER_WORDS);
});
after(async () => { await app?.cleanup(); });

const settings = (section) => new Function(`view = 'tasks'; render(); if (typeof window.openQuorvelSettingsGroupV129 === 'function') window.openQuorvelSettingsGroupV129('${section}');`);
const clickAll = (selector) => async () => {
  const count = await page.locator(selector).count();
  for (let i = 0; i < count; i++) {
    await page.locator(selector).nth(i).click({ timeout: 5000 });
    await scanAfterFrames();
  }
};

// Each layer: a name, how to show it from the page's globals (`show`), what a user does next with
// the real controls (`act`), and the user's words that must be on screen exactly as typed (`keeps`).
const LAYERS = [
  { name: 'Today', show: () => { view = 'today'; render(); }, keeps: ['Сегодня', 'Утро'] },
  { name: 'Month', show: () => { view = 'month'; render(); }, keeps: ['Сегодня'] },
  { name: 'Month, previous month', show: () => { view = 'month'; render(); document.querySelector('#prevMonth')?.click(); } },
  { name: 'Analytics', show: () => { view = 'analytics'; render(); } },
  ...['7', '30', '90', '365', 'all'].map((period) => ({ name: `Analytics ${period}`, show: new Function(`view = 'analytics'; render(); document.querySelector('[data-analytics-period="${period}"]')?.click();`) })),
  { name: 'Goals', show: () => { view = 'goals'; render(); }, keeps: ['Цель'] },
  { name: 'Finance', show: () => { view = 'work'; render(); } },
  ...['overview', 'operations', 'plan', 'budgets', 'goal'].map((tab) => ({ name: `Finance ${tab}`, show: new Function(`view = 'work'; render(); document.querySelector('[data-fin-tab="${tab}"]')?.click();`) })),
  { name: 'Finance, every period', show: () => { view = 'work'; render(); }, act: clickAll('#view [data-fin-period]') },
  { name: 'Finance operations', show: () => { view = 'work'; render(); document.querySelector('[data-fin-tab="operations"]')?.click(); }, keeps: ['Работа', 'Еда'] },
  { name: 'Settings', show: () => { view = 'tasks'; render(); } },
  { name: 'Tasks page', show: settings('tasks'), keeps: ['Утро', 'Дом'] },
  { name: 'Saves page', show: () => { view = 'tasks'; window.qvSettingsTabV497 = 'saves'; render(); } },
  { name: 'quick task dialog', show: () => { view = 'today'; render(); openQuickTaskV155(); } },
  { name: 'new goal dialog', show: () => { view = 'goals'; render(); openGoalModal(); } },
  ...[0, 1, 2, 3, 4, 5].map((i) => ({ name: `goal dialog ${i}`, show: new Function(`view = 'goals'; render(); if (state.goals[${i}]) openGoalModal(state.goals[${i}].id);`) })),
  { name: 'new income dialog', show: () => { view = 'work'; render(); openMoneyModalV127(null, 'Доход'); } },
  { name: 'new expense dialog', show: () => { view = 'work'; render(); openMoneyModalV127(null, 'Расход'); } },
  { name: 'transaction dialog', show: () => { view = 'work'; render(); openMoneyModalV127(state.money[0].id); } },
  { name: 'budget dialog', show: () => { view = 'work'; render(); openBudgetModalV127(); } },
  { name: 'savings goal dialog', show: () => { view = 'work'; render(); openFinanceGoalModalV127(); } },
  { name: 'delete task confirmation', show: () => { view = 'tasks'; window.qvSettingsTabV497 = 'tasks'; render(); document.querySelector('.task-delete')?.click(); } },
  { name: 'delete goal confirmation', show: () => { view = 'goals'; render(); document.querySelector('[data-goal-delete]')?.click(); } },
  { name: 'delete transaction confirmation', show: () => { view = 'work'; render(); document.querySelector('[data-fin-tab="operations"]')?.click(); document.querySelector('[data-money-delete]')?.click(); } },
  { name: 'clear history confirmation', show: () => { view = 'tasks'; window.qvSettingsTabV497 = 'saves'; render(); [...document.querySelectorAll('button')].find((b) => /Clear history|Очистить историю/.test(b.textContent))?.click(); } },
  { name: 'tick and untick a task with its control', show: () => { view = 'today'; render(); },
    act: async () => { for (let i = 0; i < 2; i++) { await page.locator('#view .habit-item .check').first().click(); await scanAfterFrames(); } } },
  { name: 'toast after turning off a day', show: () => { view = 'month'; render(); document.querySelector('.matrix .day-head')?.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true })); } },
  { name: 'save indicator', show: () => { view = 'today'; render(); saveNow('crawl'); } },
  { name: 'error card', show: () => { view = 'today'; renderErrorCard('Не удалось открыть данные', new Error('crawl'), false); } },
  { name: 'first-run guide', show: () => { window.quorvelGrowthV140.openOnboarding(); } },
  { name: 'feedback form', show: () => { window.quorvelFeedbackV1432.open(); } },
  { name: 'PIN lock screen', show: () => { renderBackendSecurityLock(); } },
  { name: 'PIN recovery', show: () => { renderBackendSecurityLock(); document.querySelector('.pin-forgot-v130')?.click(); } },
  ...['home', 'general', 'notifications', 'screen', 'tasks', 'saves', 'sync', 'hotkeys', 'appearance', 'finance', 'data', 'about']
    .map((section) => ({ name: `settings section ${section}`, show: settings(section) })),
  { name: 'layout editor', show: () => { if (typeof window.openArrowLayoutEditorV122 === 'function') { view = 'today'; render(); window.openArrowLayoutEditorV122(); } } },
  { name: 'command palette', show: () => { if (window.quorvelHotkeys && typeof window.quorvelHotkeys.openPalette === 'function') window.quorvelHotkeys.openPalette(); } },
  { name: 'hotkeys help', show: () => { if (window.quorvelHotkeys && typeof window.quorvelHotkeys.openHelp === 'function') window.quorvelHotkeys.openHelp(); } },
  { name: 'reminder box', show: () => {
    const reminders = window.quorvelNotificationsV137;
    if (reminders && typeof reminders.tick === 'function') { try { reminders.tick({ force: true }); } catch (error) { /* no reminder due */ } }
  } },
  // Defaults the page makes itself, accepted as a user would.
  { name: 'a quick task with the default group', show: () => { view = 'today'; render(); },
    act: async () => {
      await page.locator('[data-empty-action="tasks"], .quick-add-v155, #btnQuickTaskV155').first().click().catch(() => page.evaluate(() => openQuickTaskV155()));
      await page.fill('#quickTaskTitleV157', 'Еда');
      await page.click('#modalSubmit');
      await scanAfterFrames();
    }, keeps: ['Еда'] },
  ...['milestones', 'streak', 'counter'].map((kind) => ({ name: `a new ${kind} goal with the proposed unit`, show: () => { view = 'goals'; render(); openGoalModal(); },
    act: async () => {
      await page.click(`#modalBody .goal-kind-card-v493[data-kind="${kind}"]`);
      await page.fill('#goalTitle', 'Цель');
      await scanAfterFrames();
      if (kind === 'milestones') await page.locator('#goalMilestones, #modalBody textarea').first().fill('Дом\nРабота').catch(() => {});
      else await page.locator('#goalTarget').fill('2').catch(() => {});
      await page.click('#modalSubmit');
      await scanAfterFrames();
    } })),
  { name: 'the proposed savings goal, accepted', show: () => { view = 'work'; render(); openFinanceGoalModalV127(); },
    act: async () => { await page.click('#modalSubmit'); await page.evaluate(() => { view = 'work'; render(); }); await scanAfterFrames(); } },
  { name: 'a new expense with the proposed category', show: () => { view = 'work'; render(); openMoneyModalV127(null, 'Расход'); },
    act: async () => {
      await page.locator('#modalBody input[type="number"], #modalBody input[inputmode="decimal"]').first().fill('1234567.89');
      await page.click('#modalSubmit');
      await page.evaluate(() => { document.querySelector('[data-fin-tab="operations"]')?.click(); });
      await scanAfterFrames();
    } },
  { name: 'restore of a copy', show: settings('saves'),
    act: async () => {
      await page.evaluate(() => window.quorvelSavesV150.createCheckpoint('manual', { name: 'Дом', pinned: false }).then(() => window.quorvelSavesV150.refresh()));
      await scanAfterFrames();
      await page.locator('.save-preview-open-v150').first().click();
      await scanAfterFrames();
      await page.click('#modalSubmit');
      await page.waitForTimeout(800);
      await scanAfterFrames();
      await page.evaluate(() => { view = 'tasks'; window.qvSettingsTabV497 = 'saves'; render(); });
      await scanAfterFrames();
    } },
  // Last of the open page: wiping leaves the page's own new document, and the preferences go back
  // to "Как в Windows" — here an English system's, as for a user who works in English.
  { name: 'delete all data', show: settings('data'),
    act: async () => {
      await page.evaluate(() => {
        Object.defineProperty(Navigator.prototype, 'language', { configurable: true, get: () => 'en-US' });
        Object.defineProperty(Navigator.prototype, 'languages', { configurable: true, get: () => ['en-US', 'en'] });
      });
      await page.click('[data-settings-action="delete-all"]');
      await scanAfterFrames();
      await page.click('#modalSubmit');
      await page.waitForTimeout(1000);
      for (const shown of ['today', 'goals', 'work']) { await page.evaluate((id) => { view = id; render(); }, shown); await scanAfterFrames(); }
      // English chosen again, as the user would: the loads below read it from the host.
      await page.evaluate(() => { localStorage.setItem('quorvelPreferencesV129', JSON.stringify({ language: 'en' })); window.quorvelI18n.setLanguage('en'); });
      await page.waitForTimeout(1000);
    } },
];

async function scanAfterFrames() {
  // Time for delayed layers and toasts, then the scan right after the translation's frame.
  await page.waitForTimeout(300);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => { window.__crawlScan(); resolve(); }))));
}

// Back to a clean page between layers: no dialog, no lock screen, no module overlay.
function reset() {
  try { closeModal(); } catch (error) { /* none open */ }
  document.querySelectorAll('dialog[open]').forEach((dialog) => dialog.close());
  document.querySelectorAll('.pin-lock-v128, .onboarding-v140, .feedback-v1432, [data-crawl-overlay]').forEach((el) => el.remove());
  document.body.classList.remove('qv-pin-locked-v130');
  document.getElementById('app')?.removeAttribute('inert');
  document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
}

test('no Russian interface text is visible in English on any view, layer, dialog or toast; the user\'s words stay as typed', async () => {
  const untouched = [];
  for (const layer of LAYERS) {
    await page.evaluate(reset);
    await page.evaluate((name) => { window.__crawlLayer = name; }, layer.name);
    await page.evaluate(layer.show).catch((error) => { throw new Error(`${layer.name}: ${error.message}`); });
    await scanAfterFrames();
    // A control that cannot be used is a finding of its own; the crawl goes on.
    if (layer.act) await layer.act().catch((error) => untouched.push(`  [${layer.name}] could not be done: ${error.message.split('\n').filter((line) => !/^\s*(-|\d+ ×)? ?(waiting|retrying|element is|scrolling|done scrolling|attempting)/.test(line.replace(/\x1b\[\d+m/g, ''))).slice(0, 3).join(' / ')}`));
    for (const word of layer.keeps || []) {
      const shown = await page.evaluate((w) => [...document.querySelectorAll('#view [translate="no"], #modal [translate="no"], #view input')]
        .some((el) => el.textContent.includes(w) || (el.tagName === 'INPUT' && el.value === w)), word);
      if (!shown) untouched.push(`  [${layer.name}] the user's "${word}" is not shown as typed`);
    }
  }
  await page.waitForTimeout(500);
  const found = await page.evaluate(() => window.__crawlFound());

  // A load, recorded from its first frame, then a locked start (the host keeps the English choice).
  await page.context().addInitScript(installFirstFrameRecorder, USER_WORDS);
  await page.reload();
  await page.waitForFunction(() => window.state && !document.querySelector('#app').classList.contains('loading'), null, { timeout: 60000 });
  await page.waitForTimeout(1500);
  const loadFrames = await page.evaluate(() => window.__firstFrames || []);
  found.push(...loadFrames.map((text) => ({ layer: 'first frames of a load', text, where: 'body' })));

  // A locked start: a PIN is set, the host is started again on the same data folder (a new
  // browser profile, so the page has nothing stored but what the host hands it).
  const problemsBeforeLock = pageProblems.length;
  const pin = await page.evaluate(async () => {
    const response = await fetch('/api/pin', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ action: 'setup', pin: '2468' }) });
    return response.status;
  });
  if (pin === 200) {
    await page.waitForTimeout(500);
    const home = app.home;
    await app.stop();
    app = await startApp({ home });
    page = app.page;
    watchProblems(page);
    await page.waitForSelector('.pin-lock-v128');
    await page.evaluate(installRecorder, USER_WORDS);
    await page.evaluate(() => { window.__crawlLayer = 'locked start'; });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => { window.__crawlScan(); resolve(); }))));
    const lang = await page.evaluate(() => [document.documentElement.lang, window.quorvelI18n.getPreference()]);
    if (lang[0] !== 'en') found.push({ layer: 'locked start', text: `language ${lang.join(' / ')}`, where: 'html' });
    await page.fill('.pin-entry-v130', '1111');
    await page.click('.pin-open-v130');
    await page.waitForFunction(() => document.querySelector('.pin-error-v130').textContent !== '');
    await page.evaluate(() => window.__crawlScan());
    found.push(...await page.evaluate(() => window.__crawlFound()));
    // And its first frames, on a reload of the locked page.
    await page.context().addInitScript(installFirstFrameRecorder, USER_WORDS);
    await page.reload();
    await page.waitForSelector('.pin-lock-v128');
    await page.waitForTimeout(1000);
    const lockFrames = await page.evaluate(() => window.__firstFrames || []);
    found.push(...lockFrames.map((text) => ({ layer: 'first frames of a locked start', text, where: 'body' })));
  } else {
    found.push({ layer: 'locked start', text: `PIN set-up answered ${pin}`, where: '/api/pin' });
  }
  // A locked page's refused data requests and the wrong PIN are expected there.
  const lockedProblems = pageProblems.splice(problemsBeforeLock).filter((text) => !/status of (423|401)/.test(text));
  pageProblems.push(...lockedProblems);

  const report = found.map((f) => `  [${f.layer}] ${JSON.stringify(f.text)} at ${f.where}`);
  report.push(...untouched);
  if (pageProblems.length) report.push('page problems:', ...pageProblems.map((text) => '  ' + text.slice(0, 400)));
  if (report.length) throw new Error(`Russian interface text in English (${report.length}):\n${report.join('\n')}`);
});
