// The heavy-user document with weekly schedules and measurable targets, for the Month and
// analytics benchmarks (`--schedules`): a third of the tasks on weekly schedules (Mon/Wed/Fri,
// 3 times a week and every 2 days in turn, a few with an earlier daily stretch in their
// history), a sixth measurable ("at least 8 стаканов" or "at most 2 чашек") with an amount on
// most of their days, and a note on some days. Deterministic: the same document every run.
//
//   import { withSchedules } from './schedules-fixture.mjs';
//   const doc = withSchedules(buildDocument({ tasks: 60, days: 1095, seed: 11 }));

const SCHEDULES = [
  { kind: 'weekdays', days: [1, 3, 5] },
  { kind: 'perWeek', times: 3 },
  (start) => ({ kind: 'everyDays', every: 2, from: start })
];

// A small stable hash, so a day's amount does not depend on the order of the loop.
function hash(text) {
  let h = 2166136261;
  for (let i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 16777619);
  return (h >>> 0) / 4294967296;
}

export function withSchedules(doc) {
  const days = Object.keys(doc.checks).sort();
  const values = {};
  const taskNotes = {};
  doc.habits.forEach((task, i) => {
    if (i % 3 === 0) {
      const pick = SCHEDULES[(i / 3) % SCHEDULES.length];
      task.schedule = typeof pick === 'function' ? pick(task.startDate) : { ...pick };
      // Every third scheduled task was daily for its first half year.
      if (i % 9 === 0) task.scheduleHistory = [{ until: days[Math.min(days.length - 1, 180)], schedule: { kind: 'daily' } }];
    }
    if (i % 6 === 1) {
      const atMost = i % 12 === 7;
      task.target = atMost ? { amount: 2, unit: 'чашек', mode: 'atMost' } : { amount: 8, unit: 'стаканов', mode: 'atLeast' };
      for (const day of days) {
        if (day < task.startDate) continue;
        const ticked = !!doc.checks[day][task.id];
        const r = hash(task.id + day);
        if (r < 0.15) continue;
        const amount = atMost ? (ticked ? Math.floor(r * 3) : 3 + Math.floor(r * 4)) : (ticked ? 8 + Math.floor(r * 3) : Math.floor(r * 8 * 100) / 100);
        (values[day] ||= {})[task.id] = amount;
      }
    }
    if (i % 5 === 0) {
      for (const day of days) {
        if (day >= task.startDate && doc.checks[day][task.id] && hash(day + task.id) < 0.1) (taskNotes[day] ||= {})[task.id] = 'Заметка дня: мир и порядок 🌿';
      }
    }
  });
  doc.values = values;
  doc.taskNotes = taskNotes;
  return doc;
}
