// The feedback dialog in the real window of the real host, with a stand-in feedback service on
// 127.0.0.1 (QUORVEL_FEEDBACK_URL): a delivered report, a report queued while the service is down
// and delivered at the next start, a report kept when no service is configured, a host refusal
// shown as worded, the fourth report of a day, the axe-core check and screenshots at two sizes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { dataFolderOf, makeHome, startApp, startHost } from './lib/host.mjs';
import { seriousAxeFindings } from './lib/axe.mjs';
import { SCREEN_SIZES as SIZES, screenshotFolder as shots, startService } from './feedback-helpers.mjs';


const REPORT = {
  subject: 'Пропадают отметки',
  steps: 'Отметить задачу на Сегодня и перезапустить',
  expected: 'Отметка остаётся',
  actual: 'Отметка исчезает',
  name: 'Мария',
  contact: 'maria@example.org',
};

// A fresh data folder opens the first-run guide; these tests pass it step by step.
async function openApp(env) {
  const app = await startApp({ env, firstRunGuide: true });
  try {
    await app.page.waitForSelector('.onboarding-v140', { timeout: 20000 });
    for (let step = 0; step < 3; step += 1) await app.page.click('[data-onboarding-skip]');
    await app.page.waitForSelector('.onboarding-v140', { state: 'detached' });
    return app;
  } catch (error) {
    await app.cleanup();
    throw error;
  }
}
async function openForm(page) {
  await page.evaluate(() => window.quorvelFeedbackV1432.open());
  await page.waitForSelector('#feedbackDialogV1432[open] form.feedback-form-v1432');
}
async function fillForm(page, values = REPORT) {
  for (const [key, value] of Object.entries(values)) await page.fill(`[data-feedback-${key}]`, value);
}
async function sendForm(page) {
  await page.click('[data-feedback-submit]');
  await page.waitForFunction(() => document.querySelector('[data-feedback-done]') || document.querySelector('[data-feedback-error]')?.textContent);
  return page.evaluate(() => {
    const done = document.querySelector('[data-feedback-done]');
    if (!done) return { error: document.querySelector('[data-feedback-error]').textContent };
    return { ticket: done.querySelector('b').textContent, texts: [...done.querySelectorAll('p')].map((p) => p.textContent) };
  });
}
const pendingFiles = (home) => {
  const folder = path.join(dataFolderOf(home), 'Feedback', 'Pending');
  return existsSync(folder) ? readdirSync(folder) : [];
};

test('a delivered report: ticket, count, Escape keeps the draft, axe and screenshots', async () => {
  const service = await startService();
  const app = await openApp({ QUORVEL_FEEDBACK_URL: service.address });
  try {
    const { page } = app;
    await page.evaluate(() => {
      const label = document.createElement('span');
      label.setAttribute('data-feedback-remaining', '');
      label.id = 'feedbackLabelProbe';
      document.querySelector('.sidebar-bottom').appendChild(label);
      render();
    });
    assert.equal(await page.textContent('#feedbackLabelProbe'), '3/3');
    mkdirSync(shots, { recursive: true });
    await openForm(page);
    await fillForm(page, { subject: REPORT.subject, steps: REPORT.steps });
    for (const size of SIZES) {
      await page.setViewportSize(size);
      await sleep(200);
      assert.deepEqual(await seriousAxeFindings(page, { include: '#feedbackDialogV1432' }), [], `axe at ${size.width}`);
      await page.screenshot({ path: path.join(shots, `feedback-form-${size.width}x${size.height}.png`) });
    }
    await page.keyboard.press('Escape');
    await page.waitForSelector('#feedbackDialogV1432', { state: 'hidden' });
    await openForm(page);
    assert.equal(await page.inputValue('[data-feedback-subject]'), REPORT.subject, 'Escape keeps the draft');
    await fillForm(page);
    const sent = await sendForm(page);
    assert.match(sent.ticket, /^QV-[0-9A-F]{12}$/);
    assert.ok(sent.texts.includes('Отзыв доставлен разработчику.'), sent.texts.join(' | '));
    assert.equal(await page.textContent('#feedbackLabelProbe'), '2/3');
    assert.equal(service.received.length, 1);
    assert.equal(service.received[0].body.ticket, sent.ticket);
    assert.equal(service.received[0].body.subject, REPORT.subject);
    await page.screenshot({ path: path.join(shots, `feedback-done-${SIZES[1].width}x${SIZES[1].height}.png`) });
    await page.setViewportSize(SIZES[0]);
    assert.deepEqual(await seriousAxeFindings(page, { include: '#feedbackDialogV1432' }), [], 'axe on the confirmation');
  } finally {
    await app.cleanup();
    await service.close();
  }
});

test('a report queued while the service is down is delivered at the next start', async () => {
  const service = await startService();
  const down = await startService();
  await down.close();
  const home = makeHome();
  try {
    const app = await startApp({ home, env: { QUORVEL_FEEDBACK_URL: down.address }, firstRunGuide: true });
    let ticket;
    try {
      await app.page.waitForSelector('.onboarding-v140', { timeout: 20000 });
      for (let step = 0; step < 3; step += 1) await app.page.click('[data-onboarding-skip]');
      await openForm(app.page);
      await fillForm(app.page);
      const sent = await sendForm(app.page);
      ticket = sent.ticket;
      assert.ok(sent.texts.includes('Отзыв сохранён на компьютере и будет отправлен автоматически при следующем запуске.'), sent.texts.join(' | '));
      assert.deepEqual(pendingFiles(home), [`${ticket.toLowerCase()}.json`]);
    } finally {
      await app.stop();
    }
    const next = await startHost({ home, env: { QUORVEL_FEEDBACK_URL: service.address } });
    try {
      const deadline = Date.now() + 20000;
      while (pendingFiles(home).length > 0) {
        assert.ok(Date.now() < deadline, 'the queue is emptied');
        await sleep(50);
      }
      assert.deepEqual(service.received.map((r) => r.body.ticket), [ticket]);
    } finally {
      await next.stop();
    }
  } finally {
    await service.close();
    rmSync(home, { recursive: true, force: true });
  }
});

test('without a service: the truthful local text, a host refusal as worded, and the fourth report', async () => {
  const app = await openApp({ QUORVEL_FEEDBACK_URL: undefined });
  try {
    const { page } = app;
    await openForm(page);
    await fillForm(page);
    // A category the host does not know passes the form and is refused by the host.
    await page.evaluate(() => {
      const select = document.querySelector('[data-feedback-category]');
      select.insertAdjacentHTML('beforeend', '<option value="Жалоба">Жалоба</option>');
      select.value = 'Жалоба';
    });
    assert.deepEqual(await sendForm(page), { error: 'Выберите тип обращения.' });
    await page.selectOption('[data-feedback-category]', 'Предложение');
    const kept = await sendForm(page);
    assert.ok(kept.texts.includes('Отзыв сохранён только на этом компьютере: адрес службы отзывов не настроен, поэтому сам он не отправится.'), kept.texts.join(' | '));
    const file = await page.textContent('[data-feedback-done] code');
    assert.equal(path.dirname(file), path.join(dataFolderOf(app.home), 'Feedback'));
    assert.ok(existsSync(file));
    assert.match(path.basename(file), new RegExp(`-${kept.ticket.toLowerCase()}\\.json$`));
    assert.deepEqual(pendingFiles(app.home), [`${kept.ticket.toLowerCase()}.json`]);

    await openForm(page);
    await fillForm(page);
    assert.ok((await sendForm(page)).ticket);
    // The form opens with one report left; another report uses it up before this one is sent.
    await openForm(page);
    assert.equal(await page.textContent('.feedback-limit-v1432 b'), 'Осталось отправок: 1 из 3');
    const other = await page.evaluate(async (report) => (await fetch('/api/feedback', {
      method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ ...report, category: 'Другое', frequency: 'Иногда', occurredAt: '' }),
    })).status, REPORT);
    assert.equal(other, 200);
    await fillForm(page);
    assert.deepEqual(await sendForm(page), { error: 'Лимит исчерпан. Повторите через 24 ч.' });
    assert.match(await page.textContent('.feedback-limit-v1432.blocked'), /^Лимит исчерпанСледующая отправка через (24 ч|23 ч \d+ мин)\.$/);
    assert.equal(await page.isDisabled('[data-feedback-submit]'), true);
  } finally {
    await app.cleanup();
  }
});
