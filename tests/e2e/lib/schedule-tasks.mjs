// The three kinds of scheduled task the schedule tests make, each through its real form: a
// Mon/Wed/Fri task from the quick dialog (`beforeSubmit(page)` runs with the dialog filled in), then
// a 3-a-week task and an "8 стаканов" task from the tasks page, which stays open afterwards.
export async function addScheduledTasks(page, { weekdays = 'Английский', perWeek = 'Спортзал', measured = 'Вода', beforeSubmit = async () => {} } = {}) {
  await page.click('.today-tasks-card [data-empty-action="tasks"]');
  await page.waitForSelector('#modal[open] #quickTaskTitleV157');
  await page.fill('#quickTaskTitleV157', weekdays);
  await page.click('.quick-task-more > summary');
  await page.selectOption('#quickTaskKind', 'weekdays');
  for (const day of ['Пн', 'Ср', 'Пт']) await page.click(`.quick-task-more .schedule-day:has-text("${day}")`);
  await beforeSubmit(page);
  await page.click('#modalSubmit');
  await page.waitForSelector('#modal:not([open])', { state: 'attached' });

  await page.click('#btnTasksSettings');
  await page.click('.settings-nav-v129 [data-settings-open="tasks"]');
  await page.waitForSelector('#tasksV40List');
  await page.fill('#pageNewTaskTitle', perWeek);
  await page.click('details.new-task-schedule > summary');
  await page.selectOption('#pageNewTaskKind', 'perWeek');
  await page.fill('#pageNewTaskTimes', '3');
  await page.click('#pageAddTaskRow');
  await page.waitForSelector('#tasksV40List .task-row .task-schedule:has-text("3 раза в неделю")');
  await page.fill('#pageNewTaskTitle', measured);
  await page.selectOption('#pageNewTaskKind', 'daily');
  await page.fill('#pageNewTaskAmount', '8');
  await page.fill('#pageNewTaskUnit', 'стаканов');
  await page.click('#pageAddTaskRow');
  await page.waitForSelector('#tasksV40List .task-row .task-schedule:has-text("не меньше 8 стаканов")');
}
