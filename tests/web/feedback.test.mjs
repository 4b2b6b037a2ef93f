// The feedback dialog against a fake /api/feedback: the status labels, the limit box and its
// waiting time, the checks made before sending, one request per click, the confirmation for each
// way a report can end, refusals shown as the host words them, and the draft kept across closing.
import { test, describe, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, smallDocument, FakeApi } from './helpers/harness.mjs';

const DONE = { onboardingV140Done: true };

// The harness's fake host plus /api/feedback and /api/events.
class FeedbackApi extends FakeApi {
  constructor(options) {
    super(options);
    this.quota = { status: 200, body: { ok: true, limit: 3, remaining: 3, retryAfterSeconds: 0 } };
    this.onSubmit = () => ({ status: 200, body: { ok: true, ticket: 'QV-1A2B3C4D5E6F', delivered: true, queued: false, remaining: 2, retryAtNextStart: false, localCopy: '/home/u/.quorvel/Feedback/x.json' } });
  }
  posts() { return this.requests.filter((r) => r.method === 'POST' && r.path === '/api/feedback'); }
  events() { return this.requests.filter((r) => r.path === '/api/events').map((r) => JSON.parse(r.body)); }
  reply(result) {
    if (result === 'network') return { network: true };
    return { status: result.status, text: typeof result.body === 'string' ? result.body : JSON.stringify(result.body) + '\n', delay: result.delay };
  }
  answer(method, pathName, bodyText) {
    if (pathName === '/api/feedback') return this.reply(method === 'GET' ? this.quota : this.onSubmit(JSON.parse(bodyText)));
    if (pathName === '/api/events') return { status: 200, text: '{"ok":true}\n' };
    return super.answer(method, pathName, bodyText);
  }
}

async function openWith(api) {
  const page = await openPage({ api, stored: null, boot: smallDocument({ settings: { ...smallDocument().settings, ...DONE } }), settle: 600 });
  return page;
}
async function openDialog(page) {
  page.window.quorvelFeedbackV1432.open();
  await page.tick(100);
  return page.$('#feedbackDialogV1432');
}
const VALID = { subject: 'Пропадают отметки', steps: 'Отметить задачу и перезапустить', expected: 'Отметка остаётся', actual: 'Отметка исчезает', name: 'Мария', contact: 'maria@example.org' };
function fill(page, values) {
  for (const [key, value] of Object.entries(values)) page.type(`[data-feedback-${key}]`, value);
}
const errorLine = (page) => page.$('[data-feedback-error]').textContent;

describe('status labels and the limit box', () => {
  let api, page;
  beforeEach(() => { api = new FeedbackApi({ stored: null }); });
  afterEach(() => page.close());

  test('labels show "Проверить" until a count is known, then the count of 3', async () => {
    api.quota = 'network';
    page = await openWith(api);
    const label = page.document.createElement('span');
    label.setAttribute('data-feedback-remaining', '');
    page.$('.sidebar-bottom').appendChild(label);
    page.window.render();
    assert.equal(label.textContent, 'Проверить');
    assert.equal(page.window.quorvelFeedbackV1432.remaining(), null);

    api.quota = { status: 200, body: { ok: true, limit: 3, remaining: 2, retryAfterSeconds: 0 } };
    const status = await page.window.quorvelFeedbackV1432.refreshStatus();
    assert.deepEqual({ ...status }, { remaining: 2, retryAfterSeconds: 0 });
    assert.equal(label.textContent, '2/3');

    api.quota = { status: 500, body: { ok: false, error: 'Не удалось проверить лимит отправок.' } };
    await page.window.quorvelFeedbackV1432.refreshStatus();
    assert.equal(label.textContent, 'Проверить');
  });

  test('an unreachable host still lets the user send', async () => {
    api.quota = 'network';
    page = await openWith(api);
    const dialog = await openDialog(page);
    assert.match(dialog.querySelector('.feedback-limit-v1432').textContent, /^Не удалось проверить лимит/);
    assert.equal(page.$('[data-feedback-submit]').disabled, false);
    assert.equal(page.document.activeElement, page.$('[data-feedback-subject]'));
  });

  test('with no report left the box shows the wait, rounded up to whole minutes before splitting', async () => {
    page = await openWith(api);
    const cases = [[30, '1 мин'], [90, '2 мин'], [3599, '1 ч'], [3600, '1 ч'], [5400, '1 ч 30 мин'], [86399, '24 ч']];
    for (const [seconds, text] of cases) {
      api.quota = { status: 200, body: { ok: true, limit: 3, remaining: 0, retryAfterSeconds: seconds } };
      const dialog = await openDialog(page);
      const box = dialog.querySelector('.feedback-limit-v1432');
      assert.ok(box.classList.contains('blocked'));
      assert.equal(box.textContent, `Лимит исчерпанСледующая отправка через ${text}.`, String(seconds));
      assert.equal(page.$('[data-feedback-submit]').disabled, true);
    }
  });
});

describe('sending', () => {
  let api, page;
  beforeEach(async () => { api = new FeedbackApi({ stored: null }); page = await openWith(api); });
  afterEach(() => page.close());

  test('every broken field is refused in the form, in order, without a request', async () => {
    await openDialog(page);
    const cases = [
      [{ subject: ' Сбой ' }, 'Добавьте понятный заголовок — минимум 5 символов.'],
      // Three emoji are six UTF-16 units but three characters for the host.
      [{ subject: '🐞🐞🐞' }, 'Добавьте понятный заголовок — минимум 5 символов.'],
      [{ steps: 'Открыл месяц' }, 'Опишите последовательность действий — минимум 15 символов.'],
      [{ expected: 'ок' }, 'Опишите ожидаемый результат.'],
      [{ actual: '    ' }, 'Опишите фактический результат.'],
      [{ name: 'Я' }, 'Укажите имя.'],
      [{ contact: '@me' }, 'Укажите email или Telegram.'],
      [{ subject: '', contact: '' }, 'Добавьте понятный заголовок — минимум 5 символов.']
    ];
    for (const [broken, message] of cases) {
      fill(page, { ...VALID, ...broken });
      page.click('[data-feedback-submit]');
      await page.tick(10);
      assert.equal(errorLine(page), message, JSON.stringify(broken));
    }
    assert.equal(api.posts().length, 0);
  });

  test('a double click sends one report; the body is what the host expects', async () => {
    await openDialog(page);
    fill(page, { ...VALID, subject: '  🐞🐞🐞🐞🐞  ', occurred: '2026-12-14T09:15' });
    page.$('[data-feedback-category]').value = 'Производительность';
    page.click('[data-feedback-submit]');
    page.click('[data-feedback-submit]');
    await page.tick(50);
    assert.equal(api.posts().length, 1);
    assert.deepEqual(JSON.parse(api.posts()[0].body), {
      category: 'Производительность', frequency: 'Всегда', subject: '🐞🐞🐞🐞🐞', steps: VALID.steps, expected: VALID.expected,
      actual: VALID.actual, occurredAt: '2026-12-14T09:15', name: 'Мария', contact: 'maria@example.org'
    });
    assert.deepEqual(api.events().map((e) => e.name), ['feedback_opened', 'feedback_submitted']);
    assert.deepEqual(api.events()[1].properties, { category: 3 });
  });

  // Pasted text is never cut: near the limit a counter shows the length in code points (an emoji
  // is one), and over it the field's own message refuses the send with the focus on the field.
  test('a long paste is kept whole, counted, and refused with the field\'s message', async () => {
    await openDialog(page);
    fill(page, VALID);
    const steps = 'Открыл вкладку «Месяц», нажал на день 🗓️ и ждал. '.repeat(60);
    page.type('[data-feedback-steps]', steps);
    const field = page.$('[data-feedback-steps]');
    assert.equal(field.value, steps, 'nothing was cut');
    const counter = page.$('[data-feedback-count="steps"]');
    assert.equal(counter.hidden, false);
    assert.equal(counter.textContent, [...steps.trim()].length + ' / 2500');
    assert.ok(counter.classList.contains('over'));
    page.click('[data-feedback-submit]');
    await page.tick(50);
    assert.equal(api.posts().length, 0, 'nothing was sent');
    assert.equal(errorLine(page), 'Опишите шаги воспроизведения: от 15 до 2500 символов.');
    assert.equal(page.document.activeElement, field);
    assert.equal(field.getAttribute('aria-invalid'), 'true');
    assert.equal(page.$('[data-feedback-note="steps"]').textContent, 'Опишите шаги воспроизведения: от 15 до 2500 символов.');

    page.type('[data-feedback-steps]', '🐞'.repeat(2500));
    assert.equal(counter.textContent, '2500 / 2500');
    assert.equal(counter.classList.contains('over'), false);
    assert.equal(field.hasAttribute('aria-invalid'), false);
    page.type('[data-feedback-subject]', 'Я'.repeat(90));
    assert.equal(page.$('[data-feedback-count="subject"]').hidden, true, 'far from the limit no counter');
    page.click('[data-feedback-submit]');
    await page.tick(50);
    assert.equal(api.posts().length, 1);
    assert.equal([...JSON.parse(api.posts()[0].body).steps].length, 2500);
  });

  test('a field too short gets the focus, aria-invalid and its message', async () => {
    await openDialog(page);
    fill(page, { ...VALID, expected: 'Да' });
    page.$('[data-feedback-submit]').focus();
    page.click('[data-feedback-submit]');
    await page.tick(50);
    const field = page.$('[data-feedback-expected]');
    assert.equal(page.document.activeElement, field);
    assert.equal(field.getAttribute('aria-invalid'), 'true');
    assert.equal(page.$('[data-feedback-note="expected"]').textContent, 'Опишите ожидаемый результат.');
    assert.equal(page.$$('[aria-invalid]').length, 1);
  });

  test('closed while sending, the dialog shows the ticket when it is opened again', async () => {
    api.onSubmit = () => ({ status: 200, delay: 500, body: { ok: true, ticket: 'QV-0A1B2C3D4E5F', delivered: false, queued: true, retryAtNextStart: true, remaining: 2 } });
    await openDialog(page);
    fill(page, VALID);
    page.click('[data-feedback-submit]');
    await page.tick(10);
    page.click('[data-feedback-close]');
    assert.equal(page.$('#feedbackDialogV1432').hasAttribute('open'), false);
    await page.tick(100);
    page.window.quorvelFeedbackV1432.open();
    await page.tick(20);
    const again = page.$('[data-feedback-submit]');
    assert.ok(again && again.disabled, 'still sending: the form says so');
    assert.equal(again.textContent, 'Отправляем…');
    await page.tick(600);
    const done = page.$('[data-feedback-done]');
    assert.ok(done, 'the confirmation replaced the form');
    assert.match(done.textContent, /QV-0A1B2C3D4E5F/);
    assert.match(done.textContent, /будет отправлен автоматически при следующем запуске/);

    page.click('[data-feedback-close]');
    api.onSubmit = () => ({ status: 200, delay: 300, body: { ok: true, ticket: 'QV-FFFFFFFFFFFF', delivered: true, queued: false, remaining: 1 } });
    await openDialog(page);
    fill(page, VALID);
    page.click('[data-feedback-submit]');
    await page.tick(10);
    page.click('[data-feedback-close]');
    await page.tick(400);
    await openDialog(page);
    assert.match(page.$('[data-feedback-done]').textContent, /QV-FFFFFFFFFFFF/);
  });

  const outcomes = [
    { name: 'delivered', answer: { delivered: true, queued: false }, text: 'Отзыв доставлен разработчику.' },
    { name: 'queued for the next start', answer: { delivered: false, queued: true, retryAtNextStart: true }, text: 'Отзыв сохранён на компьютере и будет отправлен автоматически при следующем запуске.' },
    { name: 'queued by an older host', answer: { delivered: false, queued: true }, text: 'Отзыв сохранён на компьютере и будет отправлен автоматически при следующем запуске.' },
    { name: 'kept with no service', answer: { delivered: false, queued: true, retryAtNextStart: false, localCopy: '/home/u/.quorvel/Feedback/20261214-091523-qv-1a2b3c4d5e6f.json' },
      text: 'Отзыв сохранён только на этом компьютере: адрес службы отзывов не настроен, поэтому сам он не отправится.', file: '/home/u/.quorvel/Feedback/20261214-091523-qv-1a2b3c4d5e6f.json' }
  ];
  for (const outcome of outcomes) {
    test(`the confirmation of a report ${outcome.name}`, async () => {
      const label = page.document.createElement('b');
      label.setAttribute('data-feedback-remaining', '');
      page.document.body.appendChild(label);
      api.onSubmit = () => ({ status: 200, body: { ok: true, ticket: 'QV-1A2B3C4D5E6F', remaining: 1, ...outcome.answer } });
      await openDialog(page);
      fill(page, VALID);
      page.click('[data-feedback-submit]');
      await page.tick(50);
      const done = page.$('[data-feedback-done]');
      assert.equal(done.querySelector('h2').textContent, 'Отзыв принят');
      assert.equal(done.querySelector('b').textContent, 'QV-1A2B3C4D5E6F');
      const texts = [...done.querySelectorAll('p')].map((p) => p.textContent);
      assert.ok(texts.includes(outcome.text), texts.join(' | '));
      if (outcome.file) assert.equal(done.querySelector('code').textContent, outcome.file);
      assert.ok(texts.includes('Осталось отправок за текущие 24 часа: 1'));
      assert.equal(label.textContent, '1/3');
      assert.equal(page.window.quorvelFeedbackV1432.remaining(), 1);
      page.click(done.querySelector('.primary'));
      assert.equal(page.$('#feedbackDialogV1432').hasAttribute('open'), false);
      await openDialog(page);
      assert.equal(page.$('[data-feedback-subject]').value, '', 'a sent report leaves no draft');
    });
  }

  test('a 429 answer asks to wait whole hours and refreshes the count and the wait', async () => {
    const label = page.document.createElement('b');
    label.setAttribute('data-feedback-remaining', '');
    page.document.body.appendChild(label);
    api.onSubmit = () => ({ status: 429, body: { ok: false, error: 'Доступно не более 3 обращений за 24 часа.', retryAfterSeconds: 5400 } });
    await openDialog(page);
    fill(page, VALID);
    page.click('[data-feedback-submit]');
    await page.tick(50);
    assert.equal(errorLine(page), 'Лимит исчерпан. Повторите через 2 ч.');
    assert.equal(label.textContent, '0/3');
    assert.equal(page.$('.feedback-limit-v1432').textContent, 'Лимит исчерпанСледующая отправка через 1 ч 30 мин.');
    const button = page.$('[data-feedback-submit]');
    assert.equal(button.textContent, 'Отправить отзыв');
    assert.equal(button.disabled, true);
  });

  const refusals = [
    { name: 'a host message', reply: { status: 400, body: { ok: false, error: 'Укажите имя: от 2 до 80 символов.' } }, text: 'Укажите имя: от 2 до 80 символов.' },
    { name: 'an answer without a message', reply: { status: 502, body: 'bad gateway' }, text: 'Не удалось отправить отзыв.' },
    { name: 'a network failure', reply: 'network', text: 'Не удалось связаться с Quorvel. Проверьте, что приложение запущено, и отправьте ещё раз.' }
  ];
  for (const refusal of refusals) {
    test(`${refusal.name} is shown and the report can be sent again`, async () => {
      api.onSubmit = () => refusal.reply;
      await openDialog(page);
      fill(page, VALID);
      page.click('[data-feedback-submit]');
      await page.tick(50);
      assert.equal(errorLine(page), refusal.text);
      const button = page.$('[data-feedback-submit]');
      assert.equal(button.textContent, 'Отправить отзыв');
      assert.equal(button.disabled, false);
      assert.equal(page.$('[data-feedback-subject]').value, VALID.subject);
    });
  }

  test('a click on the backdrop closes the dialog and keeps the draft for the next opening', async () => {
    await openDialog(page);
    fill(page, { subject: 'Черновик отзыва', steps: 'Шаги, которые я уже описал' });
    page.$('[data-feedback-frequency]').value = 'Часто';
    page.$('[data-feedback-frequency]').dispatchEvent(new page.window.Event('change', { bubbles: true }));
    page.click('#feedbackDialogV1432');
    assert.equal(page.$('#feedbackDialogV1432').hasAttribute('open'), false);
    await openDialog(page);
    assert.equal(page.$('[data-feedback-subject]').value, 'Черновик отзыва');
    assert.equal(page.$('[data-feedback-steps]').value, 'Шаги, которые я уже описал');
    assert.equal(page.$('[data-feedback-frequency]').value, 'Часто');
    assert.equal(page.$$('#feedbackDialogV1432').length, 1);
  });
});
