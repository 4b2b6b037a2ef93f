// Shared by the reminder tests: a fake host that also answers /api/system, and a page opened at a
// chosen local time with a reminder configuration in its document.
import { openPage, smallDocument, FakeApi, settle, plain } from './harness.mjs';

export class NotifyApi extends FakeApi {
  constructor(options) {
    super(options);
    this.systemStatus = 200;   // the status of every /api/system answer; 'network' for no answer
  }
  notices() { return this.requests.filter((r) => r.path === '/api/system').map((r) => JSON.parse(r.body)); }
  answer(method, pathName, bodyText) {
    if (pathName !== '/api/system') return super.answer(method, pathName, bodyText);
    if (this.systemStatus === 'network') return { network: true };
    const status = this.systemStatus;
    return { status, text: status === 200 ? '{"ok":true}' : status === 400 ? 'invalid notification\n' : 'notifier failed\n' };
  }
}

// A document whose main open task on 15 June 2024 is "Чтение" (habit_b), with `config` as the
// reminder record and `extra` merged over the document.
export function reminderDocument(config, extra = {}) {
  const doc = smallDocument(extra);
  doc.settings = { ...doc.settings, notificationsV137: config };
  return doc;
}

export const at = (hours, minutes, day = 15, month = 5, year = 2024) => new Date(year, month, day, hours, minutes, 0).getTime();

// Opens the page at `now`; the module's first check has run when this returns.
export async function openAt(now, config, { extra = {}, systemStatus = 200 } = {}) {
  const api = new NotifyApi({ stored: reminderDocument(config, extra) });
  api.systemStatus = systemStatus;
  const page = await openPage({ api, now, settle: 600 });
  return page;
}

export const reminders = (page) => page.window.quorvelNotificationsV137;
export const config = (page) => plain(page.window.quorvelNotificationsV137.getConfig());
export const box = (page) => page.$('#qvReminderV137');
export const check = (page) => settle(page, reminders(page).tick());
export async function press(page, action) {
  page.click(`#qvReminderV137 [data-reminder-action="${action}"]`);
  await page.tick(300);
}
export const toastText = (page) => page.$('#toast').textContent;
// Moves the page's clock `ms` ahead as a machine waking from sleep does: every timer due meanwhile
// runs once, at the new time (so one reminder check runs). Ticking through hours of the page's
// periodic timers would take minutes.
export async function jump(page, ms) {
  const target = page.clock.now() + ms;
  for (const timer of page.clock.timers.values()) {
    if (timer.at <= target) timer.at = target;
  }
  await page.tick(ms);
  await page.tick(300);
}
