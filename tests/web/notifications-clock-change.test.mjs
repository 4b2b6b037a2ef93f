// Reminders on the day the clocks go forward in Berlin (31 March 2024, 02:00 → 03:00): windows
// and quiet hours follow the wall clock, not the time elapsed since midnight.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { openAt, config } from './helpers/notifications.mjs';

// After the harness's own zone is set: Node applies a new TZ at once.
process.env.TZ = 'Europe/Berlin';

const march31 = (hours, minutes) => new Date(2024, 2, 31, hours, minutes, 0).getTime();
// The tasks of the shared small document start in June; these start before the day.
const habits = [
  { id: 'run', title: 'Бег', category: 'Тело', weight: 3, startDate: '2024-03-01', active: true }
];
const extra = { habits, checks: {}, settings: { startDate: '2024-03-01', firstLaunchDate: '2024-03-01', groupOrder: ['Тело'], onboardingV140Done: true } };

let page;
afterEach(() => { if (page) page.close(); page = null; });

test('the zone really changes its offset that day', () => {
  assert.equal(new Date(march31(14, 0)).getTimezoneOffset(), -120);
  assert.equal(new Date(march31(1, 0)).getTimezoneOffset(), -60);
});

const cases = [
  { name: 'the day window at 13:59 is not due', time: march31(13, 59), cfg: {}, windows: [] },
  { name: 'the day window at 14:00 is due', time: march31(14, 0), cfg: {}, windows: ['day'] },
  { name: 'quiet hours until 08:00 still hold at 07:59', time: march31(7, 59), cfg: { morningEnabled: true, morning: '07:00' }, windows: [] },
  { name: 'quiet hours end at 08:00', time: march31(8, 0), cfg: { morningEnabled: true, morning: '07:00' }, windows: ['morning'] }
];
for (const c of cases) {
  test(c.name, async () => {
    page = await openAt(c.time, { enabled: true, ...c.cfg }, { extra });
    assert.equal(page.eval('todayKey()'), '2024-03-31');
    assert.deepEqual(config(page).sentWindows, c.windows);
  });
}
