// Quorvel.exe end to end under Wine, in Debian's Chromium: the scenarios of the Linux end-to-end
// tests on the Windows build. One app serves the scenarios in file order (each leaves the app as it
// found it); a restart and the window's closing come last. Each test asks for a running app
// (running()) and makes what it checks itself, so one slow or failed start on a busy machine fails
// one test, not the ones after it. What Wine cannot run is skipped by name with the reason
// (README, "Windows end to end under Wine").
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { dataFolderOf, makeHome, profileFolders, request, startupLog } from '../e2e/lib/host.mjs';
import { startService } from '../e2e/feedback-helpers.mjs';
import { releaseHome, startWinApp, wine, windowsBinary, windowsPath } from './lib/wine.mjs';

const home = makeHome();
let app = null;
const alive = (run) => run && run.browser && run.child.exitCode === null && run.child.signalCode === null;
// The app of the scenarios: the one running, or a new one on the same data folder when a test
// before ended it or could not start it.
async function running(options = {}) {
  if (alive(app)) return app;
  if (app) await app.stop().catch(() => {});
  app = null;
  app = await startWinApp({ home, ...options });
  return app;
}
before(async () => { await running(); });
after(async () => {
  if (app) await app.cleanup();
  releaseHome();
  rmSync(home, { recursive: true, force: true });
});

const header = Buffer.from('QVDPAPI1\0', 'latin1');
const dataFile = (name) => path.join(dataFolderOf(home), 'Data', name);
const json = { 'Content-Type': 'application/json' };

// One request to the running app with its token (as the page's wrapper adds it).
function api(route, { method = 'GET', headers = {}, body } = {}) {
  return request(`${app.baseURL}${route}`, { method, headers: { 'X-Quorvel-Token': app.token, ...headers }, body });
}
const post = (route, body) => api(route, { method: 'POST', headers: json, body: JSON.stringify(body) });

// Adds a task in the page and waits for the client's own save to be confirmed by the host.
async function addTask(title) {
  await app.page.evaluate(async (name) => {
    state.habits.push({ id: uniqueId('habit'), title: name, category: 'Проверка', weight: 3, color: 'lagoon',
      startDate: todayKey(), createdAt: new Date().toISOString(), active: true });
    render();
    await saveCriticalV499('task-add');
  }, title);
  await app.page.waitForFunction(() => /Сохранено/.test(document.querySelector('.save-indicator-v499')?.textContent || ''),
    null, { timeout: 15000 });
}

async function storedTitles() {
  const answer = await api('/api/state');
  assert.equal(answer.status, 200);
  return (await answer.json()).state.habits.map((habit) => habit.title);
}

function assertProtected(file, secret) {
  const bytes = readFileSync(file);
  assert.deepEqual(bytes.subarray(0, 9), header, `${path.basename(file)} begins with the protected-file header`);
  assert.ok(bytes.length > 64, `${path.basename(file)} holds a blob`);
  for (const encoding of ['utf8', 'utf16le']) {
    assert.equal(bytes.indexOf(Buffer.from(secret, encoding)), -1, `${path.basename(file)} shows no ${encoding} plain text`);
  }
}

test('Quorvel.exe starts, confirms its window and serves the page, the bridge and the guard', async () => {
  await running();
  const log = startupLog(home);
  assert.match(log, / server ready at http:\/\/127\.0\.0\.1:\d+\n/);
  assert.match(log, / browser attempt: Z:\\.*wine-browser\.mjs profile=C:\\users\\[^\\]+\\Temp\\Quorvel\\WindowSessions\\run-0-\d+ url=http:\/\/127\.0\.0\.1:\d+\/\?launch_token=&launch=\d+\n/);
  assert.match(log, / UI heartbeat confirmed via Z:\\.*wine-browser\.mjs\n.* UI window confirmed\n/);
  assert.equal(await app.page.title(), 'Quorvel — 1.0.4');
  assert.ok(await app.page.evaluate(() => typeof window.__QUORVEL_API_TOKEN === 'string' && !!document.querySelector('#view')));

  const host = new URL(app.baseURL).host;
  const refusals = [
    { name: 'no token', route: '/api/state', headers: {}, status: 401, text: 'unauthorized\n' },
    { name: 'wrong token', route: '/api/state', headers: { 'X-Quorvel-Token': 'f'.repeat(64) }, status: 401, text: 'unauthorized\n' },
    { name: 'localhost as host', route: '/api/state', headers: { 'X-Quorvel-Token': app.token, Host: host.replace('127.0.0.1', 'localhost') }, status: 403, text: 'forbidden host\n' },
    { name: 'another origin', route: '/api/state', headers: { 'X-Quorvel-Token': app.token, Origin: 'http://example.org' }, status: 403, text: 'forbidden origin\n' },
    { name: 'bridge without the launch cookie', route: '/bridge.js', headers: {}, status: 403, text: 'forbidden\n' },
  ];
  for (const refusal of refusals) {
    const answer = await request(`${app.baseURL}${refusal.route}`, { headers: refusal.headers });
    assert.equal(answer.status, refusal.status, refusal.name);
    assert.equal(await answer.text(), refusal.text, refusal.name);
  }
});

test('a save is stored protected for the Windows user, with its .bak copy and the daily backup', async () => {
  await running();
  await addTask('Зарядка под Wine');
  assertProtected(dataFile('state.json'), 'Зарядка под Wine');
  await addTask('Вечерняя прогулка');
  assert.deepEqual((await storedTitles()).slice(-2), ['Зарядка под Wine', 'Вечерняя прогулка']);
  assertProtected(dataFile('state.json'), 'Вечерняя прогулка');
  assertProtected(dataFile('state.json.bak'), 'Зарядка под Wine');
  const backups = path.join(dataFolderOf(home), 'Backups');
  const daily = readdirSync(backups).filter((name) => /^backup-\d{4}-\d\d-\d\d-auto\.json$/.test(name));
  assert.equal(daily.length, 1, readdirSync(backups).join(', '));
  assertProtected(path.join(backups, daily[0]), 'Вечерняя прогулка');
  assert.deepEqual(readdirSync(dataFolderOf(home) + '/Data').filter((name) => name.endsWith('.tmp')), [], 'no temporary file is left');
});

test('the backups API creates, pins and restores a backup', async () => {
  await running();
  await addTask('Растяжка под Wine');
  const document = (await (await api('/api/state')).json()).state;
  const created = await api('/api/backup?name=%D0%9F%D0%B5%D1%80%D0%B5%D0%B4%20Wine', { method: 'POST', headers: json, body: JSON.stringify(document) });
  assert.equal(created.status, 200);
  const { id } = await created.json();
  assert.match(id, /^backup-\d{4}-\d\d-\d\d-\d{6}\.\d{3}-manual\.json$/);
  assertProtected(path.join(dataFolderOf(home), 'Backups', id), 'Растяжка под Wine');

  const pinned = await api(`/api/backup?action=pin&id=${encodeURIComponent(id)}&pinned=1`, { method: 'POST', headers: json, body: '{}' });
  assert.deepEqual(await pinned.json(), { id, ok: true, pinned: true });
  const listing = await (await api('/api/backups')).json();
  const entry = listing.backups.find((backup) => backup.id === id);
  assert.ok(entry && entry.pinned && entry.name === 'Перед Wine', JSON.stringify(listing));

  await addTask('Лишняя задача');
  // The page restores as the saves panel does: the backup's document becomes the state and is saved.
  await app.page.evaluate(async (backupId) => {
    const answer = await fetch(`/api/backup?id=${encodeURIComponent(backupId)}`, { cache: 'no-store' });
    state = await answer.json();
    render();
    await saveCriticalV499('backup-restore');
  }, id);
  await app.page.waitForFunction(() => /Сохранено/.test(document.querySelector('.save-indicator-v499')?.textContent || ''));
  const titles = await storedTitles();
  assert.ok(!titles.includes('Лишняя задача') && titles.includes('Растяжка под Wine'), titles.join(', '));
});

const problemReport = (subject) => ({ category: 'Ошибка', subject, steps: 'Отметить задачу и перезапустить',
  expected: 'Отметка остаётся', actual: 'Отметка исчезает', frequency: 'Всегда', occurredAt: '2026-12-14T09:15',
  name: 'Мария', contact: 'maria@example.org' });

test('a problem report waits in the queue when no feedback service is set', async () => {
  await running();
  const answer = await post('/api/feedback', problemReport('Пропадают отметки'));
  assert.equal(answer.status, 200);
  const body = await answer.json();
  assert.equal(body.delivered, false);
  assert.equal(body.queued, true);
  const pending = path.join(dataFolderOf(home), 'Feedback', 'Pending');
  assert.deepEqual(readdirSync(pending).filter((name) => name.includes(body.ticket.toLowerCase())).length, 1, readdirSync(pending).join(', '));
});

const runKey = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run';
async function runValue() {
  const { code, stdout } = await wine('reg', 'query', runKey, '/v', 'Quorvel');
  return code === 0 ? /Quorvel\s+REG_SZ\s+(.*)\r?\n/.exec(stdout)?.[1] ?? null : null;
}

test('the start-at-sign-in switch writes and removes the Run value', async () => {
  await running();
  const exe = `"${windowsPath(windowsBinary)}"`;
  for (const enabled of [true, true, false, false]) {
    const answer = await post('/api/system', { action: 'autostart', enabled });
    assert.equal(answer.status, 200, `enabled=${enabled}`);
    assert.equal(await answer.text(), '{"ok":true}');
    assert.equal(await runValue(), enabled ? exe : null, `enabled=${enabled}`);
  }
});

test('a system message request is answered at once, and a bad one is refused', async () => {
  await running();
  const cases = [
    { body: { action: 'notify', title: 'Quorvel', message: 'Пора отметить задачи' }, status: 200, text: '{"ok":true}' },
    { body: { action: 'notify', title: 'Я'.repeat(80), message: 'Текст' }, status: 200, text: '{"ok":true}' },
    { body: { action: 'notify', title: 'Я'.repeat(81), message: 'Текст' }, status: 400, text: 'invalid notification\n' },
    { body: { action: 'notify', title: '   ', message: 'Текст' }, status: 400, text: 'invalid notification\n' },
    { body: { action: 'reboot' }, status: 400, text: 'unsupported action\n' },
  ];
  for (const c of cases) {
    const answer = await post('/api/system', c.body);
    assert.equal(answer.status, c.status, JSON.stringify(c.body).slice(0, 60));
    assert.equal(await answer.text(), c.text);
  }
});

test.skip('opening the data folder in Explorer — Wine: Explorer has no display in the test run, and whether it shows the folder is not observable');
test.skip('error boxes of a failed start — Wine: no display for MessageBoxW in the test run; the texts are covered by the host tests and the Linux runs');

test('a restart reads the document back from the protected files and relays the queued report', async () => {
  await running();
  await addTask('Перезапуск под Wine');
  const queued = await (await post('/api/feedback', problemReport('Отчёт до перезапуска'))).json();
  assert.equal(queued.queued, true);
  await app.stop();
  const service = await startService();
  try {
    await running({ env: { QUORVEL_FEEDBACK_URL: service.address } });
    const titles = await app.page.evaluate(() => state.habits.map((habit) => habit.title));
    assert.ok(titles.includes('Перезапуск под Wine'), titles.join(', '));

    // Sent through WinHTTP by the relay at start.
    const pending = path.join(dataFolderOf(home), 'Feedback', 'Pending');
    const relayed = () => service.received.find((report) => report.body.subject === 'Отчёт до перезапуска');
    for (const deadline = Date.now() + 30000; !relayed() && Date.now() < deadline;) await sleep(100);
    assert.ok(relayed(), JSON.stringify(service.received.map((report) => report.body.subject)));
    assert.equal(relayed().url, '/v1/feedback');
    for (const deadline = Date.now() + 10000; readdirSync(pending).length > 0 && Date.now() < deadline;) await sleep(100);
    assert.deepEqual(readdirSync(pending), [], 'the queue is empty');
  } finally {
    await service.close();
  }
});

test('closing the window ends the host and removes its profile', async () => {
  await running();
  const profile = app.profile;
  assert.ok(existsSync(profile));
  // The closing notice is armed one second after the page was shown, and the page may have been
  // shown just now (the test before restarts the app).
  await app.page.waitForFunction(() => window.state, null, { timeout: 30000 });
  await sleep(1100);
  await app.page.close({ runBeforeUnload: true });
  const ended = await Promise.race([app.exited, sleep(15000).then(() => null)]);
  assert.ok(ended, 'the host ended');
  assert.equal(ended.code, 0);
  assert.match(startupLog(home), / client lifecycle ended\n$/);
  assert.ok(!existsSync(profile), 'the profile folder is gone');
  assert.deepEqual(profileFolders(home), []);
  app.browser = null;
});

test.skip('the host ends the browser\'s process tree — Wine: a Linux Chromium started through Wine has no Windows process for taskkill to end; the harness\'s stand-in ends it when the host has gone');
