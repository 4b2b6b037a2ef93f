// Reminders in the real window of the real host: at a faked time of day the client asks the host
// for a system notification, which reaches notify-send (a stand-in on PATH records its arguments),
// and shows its box; "✓ Выполнено" then ticks the task in the host's copy. The box and the
// settings block pass axe, and screenshots of the box are taken at 1280×900 and 390×844.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';
import { makeHome, startApp } from './lib/host.mjs';
import { hostState } from './lib/views.mjs';
import { assertNoSeriousAxeFindings } from './lib/axe.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const fixtures = path.join(here, 'fixtures');
const shots = process.env.QUORVEL_SCREENSHOTS || path.join(process.env.TMPDIR || '/tmp', 'quorvel-reminders-shots');

async function until(what, probe, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(150);
  }
}
const recorded = (file) => (existsSync(file) ? readFileSync(file, 'utf8').trim().split('\n').filter(Boolean).map((line) => JSON.parse(line)) : []);

// The settings centre's pane for the section, or a stand-in of the same shape while it is absent.
async function openSettingsBlock(page) {
  await page.evaluate(() => {
    if (typeof window.openQuorvelSettingsGroupV129 === 'function') {
      view = 'tasks';
      render();
      window.openQuorvelSettingsGroupV129('notifications');
    }
    if (document.querySelector('[data-notifications-v137]')) return;
    const pane = document.createElement('div');
    pane.className = 'settings-main-v129 card';
    pane.setAttribute('data-settings-section', 'notifications');
    pane.innerHTML = window.quorvelNotificationsV137.settingsHtml();
    // Beside the view, not in it: the shell redraws the view on its own timers.
    const shown = document.querySelector('#view');
    shown.hidden = true;
    shown.after(pane);
    window.quorvelNotificationsV137.bindSettings();
  });
  await page.waitForSelector('[data-notifications-v137]');
}

test('a reminder at a faked time reaches notify-send, shows its box, and its tick reaches the host', async () => {
  const home = makeHome();
  const record = path.join(home, 'notify-send.jsonl');
  const app = await startApp({ home, env: { PATH: `${fixtures}:${process.env.PATH}`, QUORVEL_NOTIFY_RECORD: record } });
  try {
    const { page } = app;
    await page.waitForFunction(() => window.state && window.quorvelNotificationsV137 && !document.querySelector('#app').classList.contains('loading'), null, { timeout: 20000 });
    const now = await page.evaluate(() => Date.now());
    const fourteen = new Date(now);
    fourteen.setHours(14, 0, 0, 0);
    // The same local day as the host's run, at 14:00: the day window is due, quiet hours are not.
    await page.clock.setFixedTime(fourteen);
    const day = await page.evaluate(async () => {
      const today = todayKey();
      state.habits.push({ id: 'walk', title: 'Вечерняя прогулка', category: 'Другое', weight: 3, color: 'default', startDate: today, createdAt: new Date().toISOString(), active: true });
      state.settings.notificationsV137 = { enabled: true };
      render();
      await saveCriticalV499('task-add');
      return today;
    });
    assert.equal(await page.evaluate(() => window.quorvelNotificationsV137.tick()), 'delivered');

    const calls = await until('the stand-in notify-send', () => recorded(record).length && recorded(record));
    assert.deepEqual(calls, [['--app-name=Quorvel', '--expire-time=7000', '--', 'Quorvel: время для главного', '«Вечерняя прогулка». Начните хотя бы на 5 минут.']]);
    await page.waitForSelector('#qvReminderV137');
    assert.equal(await page.textContent('#qvReminderV137 .qv-reminder-title-v137'), 'Вечерняя прогулка');
    const stored = await until('the delivery in the host\'s copy', async () => {
      const doc = await hostState(page);
      return doc && doc.settings.notificationsV137 && doc.settings.notificationsV137.sentCount === 1 && doc;
    });
    assert.deepEqual(stored.settings.notificationsV137.sentWindows, ['day']);
    assert.deepEqual(stored.actionHistory.filter((entry) => entry.reason === 'notifications-v137'), [], 'the delivery made no history entry');

    await assertNoSeriousAxeFindings(page, 'reminder box', { include: '#qvReminderV137' });
    mkdirSync(shots, { recursive: true });
    for (const [width, height] of [[1280, 900], [390, 844]]) {
      await page.setViewportSize({ width, height });
      await sleep(300);
      const boxRect = await page.evaluate(() => document.querySelector('#qvReminderV137').getBoundingClientRect().toJSON());
      assert.ok(boxRect.right <= width - 16 && boxRect.left >= 16 && boxRect.bottom <= height - 16, `the box stays inside ${width}×${height}: ${JSON.stringify(boxRect)}`);
      await page.screenshot({ path: path.join(shots, `reminder-box-${width}x${height}.png`) });
    }
    await page.setViewportSize({ width: 1280, height: 900 });

    await page.click('#qvReminderV137 [data-reminder-action="done"]');
    await page.waitForSelector('#qvReminderV137', { state: 'detached' });
    const ticked = await until('the tick in the host\'s copy', async () => {
      const doc = await hostState(page);
      return doc && doc.checks && doc.checks[day] && doc.checks[day].walk === true && doc;
    });
    assert.equal(ticked.checks[day].walk, true);

    await openSettingsBlock(page);
    await assertNoSeriousAxeFindings(page, 'reminder settings', { include: '[data-notifications-v137]' });
    await page.screenshot({ path: path.join(shots, 'reminder-settings-1280x900.png'), fullPage: true });
    await page.setViewportSize({ width: 390, height: 844 });
    await page.screenshot({ path: path.join(shots, 'reminder-settings-390x844.png'), fullPage: true });
    await page.setViewportSize({ width: 1280, height: 900 });
    await page.click('[data-notify-test]');
    await page.waitForSelector('#qvReminderV137.preview');
    await assertNoSeriousAxeFindings(page, 'preview box', { include: '#qvReminderV137' });
    await until('the test notification', () => recorded(record).length === 2);
    assert.equal(recorded(record)[1][3], 'Quorvel: проверка');
  } finally {
    await app.stop();
    rmSync(home, { recursive: true, force: true });
  }
});

// With notifiers that fail, the host answers only after they ran and says so: the test button
// says the system message failed, and a due reminder shows no box and is not counted.
test('failing notifiers: the test says so, and a reminder is neither shown nor counted', async () => {
  const home = makeHome();
  const failing = path.join(home, 'failing-notifiers');
  mkdirSync(failing, { recursive: true });
  for (const name of ['notify-send', 'zenity', 'xmessage']) {
    writeFileSync(path.join(failing, name), '#!/bin/sh\nexit 1\n');
    chmodSync(path.join(failing, name), 0o755);
  }
  const app = await startApp({ home, env: { PATH: `${failing}:${process.env.PATH}` } });
  try {
    const { page } = app;
    await page.waitForFunction(() => window.state && window.quorvelNotificationsV137 && !document.querySelector('#app').classList.contains('loading'), null, { timeout: 20000 });
    const fourteen = new Date(await page.evaluate(() => Date.now()));
    fourteen.setHours(14, 0, 0, 0);
    await page.clock.setFixedTime(fourteen);
    await page.evaluate(async () => {
      state.habits.push({ id: 'water', title: 'Полить цветы', category: 'Дом', weight: 3, color: 'default', startDate: todayKey(), createdAt: new Date().toISOString(), active: true });
      state.settings.notificationsV137 = { enabled: true };
      render();
      await saveCriticalV499('task-add');
    });
    assert.equal(await page.evaluate(() => window.quorvelNotificationsV137.tick()), 'failed');
    assert.equal(await page.$('#qvReminderV137'), null, 'no box for a reminder the system did not show');
    assert.equal(await page.evaluate(() => window.quorvelNotificationsV137.getConfig().sentCount), 0);

    await openSettingsBlock(page);
    await page.click('[data-notify-test]');
    await page.waitForFunction(() => /Windows не ответила/.test(document.querySelector('#toast').textContent), null, { timeout: 15000 });
    const answer = await page.evaluate(async () => {
      const response = await fetch('/api/system', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ action: 'notify', title: 'Quorvel', message: 'Проверка' }) });
      return { status: response.status, text: await response.text() };
    });
    assert.deepEqual(answer, { status: 500, text: 'notification not shown: notify-send: exit status 1; zenity: exit status 1; xmessage: exit status 1\n' });
  } finally {
    await app.stop();
    rmSync(home, { recursive: true, force: true });
  }
});
