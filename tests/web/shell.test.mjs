// Shell: start sequence, navigation, rendering failures, dialog, toasts, side summary,
// error reporting, heartbeat, save indicator, and the PIN lock screen.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, smallDocument, plain } from './helpers/harness.mjs';


describe('start and navigation', () => {
  test('the shell opens in Russian with the navigation, titles and version label', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    assert.equal(page.document.title, 'Quorvel — 1.0.4');
    assert.equal(page.$('.brand-subtitle').textContent, 'v1.0.4 • Quorvel');
    assert.equal(page.$('#app').classList.contains('loading'), false);
    assert.equal(page.$('#pageTitle').textContent, 'Что сделать сегодня');
    assert.equal(page.$('#eyebrow').textContent, 'Суббота, 15 июня');
    const buttons = page.$$('#nav button');
    assert.deepEqual(buttons.map((b) => [b.dataset.view, b.getAttribute('aria-label'), b.querySelector('span').textContent, b.querySelector('b').textContent]), [
      ['today', 'Сегодня', '☀️', 'Сегодня'], ['month', 'Месяц', '🗓️', 'Месяц'], ['analytics', 'Аналитика', '📊', 'Аналитика'],
      ['goals', 'Цели', '🎯', 'Цели'], ['work', 'Финансы', '💰', 'Финансы']
    ]);
    assert.ok(buttons[0].classList.contains('active'));
    assert.equal(page.$('.sidebar-bottom').firstElementChild.id, 'saveIndicatorV499');
    assert.equal(page.window.APP_VERSION, 188);
    assert.equal(page.window.APP_DISPLAY_VERSION, 'v1.0.4 • Quorvel');
    page.close();
  });

  test('titles and eyebrows of every view', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    const table = [
      ['month', 'Матрица месяца', 'Живая таблица'], ['analytics', 'Аналитика', 'Сегодня • 7 дней • месяц • группы'],
      ['goals', 'Цели', 'Цели • план • прогресс'], ['work', 'Финансы', 'Деньги • доходы • расходы']
    ];
    for (const [id, title, eyebrow] of table) {
      page.click(`#nav [data-view="${id}"]`);
      assert.equal(page.window.view, id);
      assert.equal(page.$('#pageTitle').textContent, title);
      assert.equal(page.$('#eyebrow').textContent, eyebrow);
      assert.ok(page.$(`#nav [data-view="${id}"]`).classList.contains('active'));
    }
    page.click('#btnTasksSettings');
    assert.equal(page.window.view, 'tasks');
    assert.equal(page.$('#pageTitle').textContent, 'Настройки');
    assert.equal(page.$('#eyebrow').textContent, 'Управление приложением');
    page.close();
  });

  test('switching to Month jumps to the current month, staying on Month does not', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    page.click('#nav [data-view="goals"]');
    page.window.state.currentMonth = '2024-01';
    page.click('#nav [data-view="month"]');
    assert.equal(page.state.currentMonth, '2024-06');
    assert.equal(page.window.__quorvelFocusCurrentDayV170, true);
    page.window.__quorvelFocusCurrentDayV170 = false;
    page.window.state.currentMonth = '2024-02';
    page.click('#nav [data-view="month"]');
    assert.equal(page.state.currentMonth, '2024-02');
    assert.equal(page.window.__quorvelFocusCurrentDayV170, false);
    page.close();
  });

  test('an unknown view renders Today; unknown data-view values are ignored', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    page.window.view = 'daylist';
    page.window.render();
    assert.equal(page.window.view, 'today');
    assert.equal(page.$('#pageTitle').textContent, 'Что сделать сегодня');
    page.$('#view').insertAdjacentHTML('beforeend', '<button type="button" data-view="bogus" id="bogus">x</button>');
    page.click('#bogus');
    assert.equal(page.window.view, 'today');
    page.close();
  });

  test('a failing renderer shows the error card whose buttons lead to Today and the settings', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    page.eval(`window.renderGoals = function () { throw new Error('<сломано>'); };`);
    page.click('#nav [data-view="goals"]');
    assert.equal(page.$('#view h2').textContent, 'Раздел не открылся');
    assert.equal(page.$('#view p.muted').textContent, '<сломано>');
    assert.equal(page.$('#view').innerHTML.includes('<сломано>'), false);
    page.click('#view [data-view="tasks"]');
    assert.equal(page.window.view, 'tasks');
    assert.equal(page.$('#pageTitle').textContent, 'Настройки');
    page.click('#nav [data-view="goals"]');
    page.click('#view button.primary[data-view="today"]');
    assert.equal(page.window.view, 'today');
    assert.equal(page.$('#pageTitle').textContent, 'Что сделать сегодня');
    page.close();
  });

  test('a document that cannot be normalised is not opened and not overwritten', async () => {
    const broken = smallDocument({ habits: { not: 'a list' } });
    const page = await openPage({ stored: broken, settle: 8000 });
    assert.equal(page.$('#view h2').textContent, 'Не удалось открыть приложение');
    assert.equal(page.$('#view p').textContent, 's.habits.filter is not a function');
    assert.equal(page.state, null);
    assert.equal(page.api.statePosts().length, 0);
    assert.equal(page.$('#app').classList.contains('loading'), false);
    page.close();
  });

  test('the side summary: level, 7-day tone, streak, open tasks; a disabled today', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    const cards = page.$$('#sideSummary .side-kpi .mini-kpi');
    assert.deepEqual(cards.map((c) => [c.querySelector('b').textContent, c.querySelector('span').textContent]), [
      ['63%', 'Хороший темп'], ['22%', '7 дней'], ['0', 'Серия'], ['2', 'Осталось']
    ]);
    assert.ok(cards[0].classList.contains('sage'));
    assert.ok(cards[1].classList.contains('terracotta'));
    page.window.state.disabledDays = page.window.JSON.parse('["2024-06-15"]');
    page.window.renderSideSummary();
    const first = page.$('#sideSummary .mini-kpi');
    assert.ok(first.classList.contains('day-disabled-kpi'));
    assert.equal(first.textContent, '⏸День выкл.');
    page.close();
  });

  test('the watchdogs stay quiet on a healthy page; the periodic save is free when nothing changed', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 30000 });
    assert.equal(page.api.statePosts().length, 0);
    assert.equal(page.$('#toast').classList.contains('show'), false);
    assert.equal(page.clock.errors.length, 0);
    page.close();
  });
});

describe('dialog, toasts and markup helpers', () => {
  test('toast timings', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    const cases = [['Задача добавлена', 1050], ['Введите название задачи', 2800], ['Не удалось сохранить', 2800], ['Данные открыты в безопасном режиме', 2800], ['Резервный код не подходит', 2800], ['Готово', 1050]];
    for (const [message, ms] of cases) {
      page.window.showToast(message);
      const toast = page.$('#toast');
      assert.equal(toast.textContent, message);
      await page.tick(ms - 1);
      assert.ok(toast.classList.contains('show'), message + ' still shown');
      await page.tick(1);
      assert.equal(toast.classList.contains('show'), false, message + ' hidden');
    }
    page.window.showToast('Введите сумму');
    await page.tick(1000);
    page.window.showToast('Сохранено');
    await page.tick(1049);
    assert.equal(page.$('#toast').textContent, 'Сохранено');
    assert.ok(page.$('#toast').classList.contains('show'));
    page.close();
  });

  test('askConfirm fills the dialog and runs onOk after closing; closeModal resets it', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    let ran = 0;
    const modal = page.$('#modal');
    modal.classList.add('goal-modal-v493', 'task-modal');
    page.window.askConfirm({ message: '<b>удалить?</b>', onOk: () => { ran++; } });
    assert.equal(page.$('#modalTitle').textContent, 'Подтверждение');
    assert.equal(page.$('#modalBody .confirm-box p').textContent, '<b>удалить?</b>');
    assert.equal(page.$('#modalSubmit').textContent, 'Удалить');
    assert.equal(page.$('#modalSubmit').className, 'danger');
    assert.equal(modal.classList.contains('goal-modal-v493'), false);
    assert.ok(modal.hasAttribute('open'));
    page.$('#modalForm').dispatchEvent(new page.window.Event('submit', { cancelable: true }));
    assert.equal(ran, 1);
    assert.equal(modal.hasAttribute('open'), false);
    assert.equal(page.$('#modalSubmit').textContent, 'Сохранить');
    assert.equal(page.$('#modalSubmit').className, 'primary');
    page.window.askConfirm({ title: 'T', okText: 'Да', cancelText: 'Нет', danger: false, onOk: () => { ran++; } });
    assert.equal(page.$('#modalSubmit').className, 'primary');
    assert.equal(page.$('#modalCancel').textContent, 'Нет');
    page.click('#modalCancel');
    assert.equal(modal.hasAttribute('open'), false);
    assert.equal(page.$('#modalCancel').textContent, 'Отмена');
    assert.equal(page.$('#modalForm').onsubmit, null);
    assert.equal(ran, 1);
    page.close();
  });

  // A dialog that was busy (OK disabled) or holding the user (no Cancel, no ×) when it went, by
  // whichever way, leaves the next dialog with a working OK, Cancel and ×.
  test('every way of closing leaves the next dialog working', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    const modal = page.$('#modal');
    const escape = () => page.document.activeElement.dispatchEvent(new page.window.KeyboardEvent('keydown', { key: 'Escape', code: 'Escape', bubbles: true, cancelable: true }));
    const ways = [
      ['Escape', escape],
      ['the backdrop', () => modal.dispatchEvent(new page.window.MouseEvent('click', { bubbles: true }))],
      ['the ×', () => page.click('#modalClose')],
      ['the owner, after its work (a restore)', () => page.window.closeModal()],
      ['the browser (a dialog form of its own)', () => { modal.removeAttribute('open'); modal.dispatchEvent(new page.window.Event('close')); }]
    ];
    for (const [way, close] of ways) {
      page.window.askConfirm({ title: 'Занято', message: 'Идёт восстановление', onOk: () => {} });
      page.$('#modalSubmit').disabled = true;
      page.$('#modalCancel').hidden = true;
      page.$('#modalClose').hidden = true;
      close();
      assert.equal(modal.hasAttribute('open'), false, way + ' closed it');
      page.window.askConfirm({ title: 'Сбросить PIN-код?', okText: 'Сбросить PIN', onOk: () => {} });
      assert.equal(page.$('#modalSubmit').disabled, false, way + ': OK works');
      assert.equal(page.$('#modalCancel').hidden, false, way + ': Cancel is there');
      assert.equal(page.$('#modalClose').hidden, false, way + ': × is there');
      page.window.closeModal();
    }
    page.close();
  });

  test('a guarded dialog stays on Escape, the backdrop and the ×; its owner closes it', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    const modal = page.$('#modal');
    let kept = false;
    page.window.askConfirm({ title: 'Резервный код', onOk: () => {} });
    page.window.guardModal(() => kept);
    page.document.body.dispatchEvent(new page.window.KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
    modal.dispatchEvent(new page.window.MouseEvent('click', { bubbles: true }));
    page.click('#modalClose');
    page.window.quorvelLayers.clear();
    assert.ok(modal.hasAttribute('open'), 'still open');
    kept = true;
    page.document.body.dispatchEvent(new page.window.KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
    assert.equal(modal.hasAttribute('open'), false);
    page.window.askConfirm({ title: 'Ещё раз', onOk: () => {} });
    page.window.guardModal(() => false);
    page.window.closeModal();
    assert.equal(modal.hasAttribute('open'), false, 'the owner always closes');
    page.window.askConfirm({ title: 'Без охраны', onOk: () => {} });
    page.click('#modalClose');
    assert.equal(modal.hasAttribute('open'), false, 'closeModal took the guard away');
    page.close();
  });

  test('the empty-state card escapes every text and opens its action', async () => {
    const page = await openPage({ stored: null, settle: 1000 });
    const html = page.window.guidedEmptyV154({ title: '<x>', text: '"y"', primary: 'Добавить <b>', action: 'goal', secondary: 'или позже' });
    const box = page.document.createElement('div');
    box.innerHTML = html;
    const card = box.firstElementChild;
    assert.equal(card.className, 'guided-empty-v154');
    assert.equal(card.dataset.emptyKind, 'goal');
    assert.equal(card.querySelector('.guided-empty-icon-v154').textContent, '✨');
    assert.equal(card.querySelector('.guided-empty-icon-v154').getAttribute('aria-hidden'), 'true');
    assert.equal(card.querySelector('h3').textContent, '<x>');
    assert.equal(card.querySelector('p').textContent, '"y"');
    assert.equal(card.querySelector('button[data-empty-action="goal"]').textContent, 'Добавить <b>');
    assert.equal(card.querySelector('.guided-empty-actions-v154 span').textContent, 'или позже');
    // With no task at all, the "tasks" action opens the quick task dialog.
    page.click('#view [data-empty-action="tasks"]');
    assert.ok(page.$('#modal').classList.contains('quick-task-modal-v157'));
    assert.ok(page.$('#quickTaskTitleV157'));
    page.close();
  });

  test('hardenDynamicLayout marks rows and gives controls their tooltips', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    page.$('#view').innerHTML = '<div class="task-row"></div><div class="habit-item"></div><button> Отметить </button><button title="свой">x</button><button><span aria-hidden="true">🏠</span><span><b>Общие</b><small>Запуск</small></span></button><button><span aria-hidden="true">✓</span> Готово</button><input value="abc"><input placeholder="Поиск"><textarea></textarea>';
    page.window.hardenDynamicLayout();
    assert.ok(page.$('.task-row').classList.contains('safe-layout-row'));
    assert.ok(page.$('.habit-item').classList.contains('safe-layout-row'));
    const buttons = page.$$('#view button');
    // a label glued from several texts gets none: as one string it could not be translated
    assert.deepEqual(buttons.map((b) => b.title), ['Отметить', 'свой', '', '✓ Готово']);
    assert.deepEqual(page.$$('#view input, #view textarea').map((f) => f.title), ['abc', 'Поиск', '']);
    page.close();
  });

  test('a button\'s tooltip follows its text; a dialog relabelled for a confirmation keeps no stale tooltip', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    const w = page.window;
    w.openQuickTaskV155();
    w.hardenDynamicLayout();
    assert.equal(page.$('#modalSubmit').title, 'Добавить задачу');
    for (const okText of ['Удалить всё', 'Удалить', 'Создать', 'Восстановить выбранное']) {
      w.closeModal();
      w.askConfirm({ title: 'Удалить все данные?', okText, onOk: () => {} });
      await new Promise((resolve) => setTimeout(resolve, 0));
      assert.equal(page.$('#modalSubmit').title, okText, okText);
    }
    page.$('#modalSubmit').disabled = true;
    w.closeModal();
    assert.equal(page.$('#modalSubmit').disabled, false, 'the next dialog gets a button it can press');
    page.$('#modalSubmit').textContent = 'Сохранить';
    await new Promise((resolve) => setTimeout(resolve, 0));
    assert.equal(page.$('#modalSubmit').title, 'Сохранить');
    page.$('#view').innerHTML = '<button title="свой">Открыть</button>';
    w.hardenDynamicLayout();
    page.$('#view button').textContent = 'Закрыть';
    w.hardenDynamicLayout();
    assert.equal(page.$('#view button').title, 'свой', 'a tooltip of its own stays');
    page.close();
  });

  test('typed PINs and passwords never become tooltips', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    const fields = [
      ['<input type="password" placeholder="••••">', '••••'],
      ['<input type="PASSWORD">', ''],
      ['<input data-sensitive>', ''],
      ['<input autocomplete="one-time-code">', ''],
      ['<input autocomplete="new-password">', '']
    ];
    page.$('#view').innerHTML = fields.map(([html]) => html).join('');
    page.$$('#view input').forEach((field) => { field.value = '4821'; });
    page.window.hardenDynamicLayout();
    assert.deepEqual(page.$$('#view input').map((f) => f.title), fields.map(([, tip]) => tip));
    page.close();
  });
});

describe('error reporting, heartbeat and the save indicator', () => {
  test('uncaught errors and rejections become toasts, local-API network failures do not', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    const w = page.window;
    w.dispatchEvent(new w.ErrorEvent('error', { message: 'x is not defined' }));
    assert.equal(page.$('#toast').textContent, 'Ошибка интерфейса: x is not defined');
    page.$('#toast').textContent = '';
    w.dispatchEvent(new w.ErrorEvent('error', { message: 'ResizeObserver loop completed with undelivered notifications.' }));
    assert.equal(page.$('#toast').textContent, '', 'a resize observer notice is not an error');
    const rejection = (reason) => { const e = new w.Event('unhandledrejection'); e.reason = reason; w.dispatchEvent(e); };
    rejection(new Error('плохие данные'));
    assert.equal(page.$('#toast').textContent, 'Ошибка данных: плохие данные');
    rejection(undefined);
    assert.equal(page.$('#toast').textContent, 'Ошибка данных: неизвестно');
    for (const quiet of ['Failed to fetch', 'NetworkError when attempting to fetch resource.', 'Load failed', 'Локальный API недоступен']) {
      page.$('#toast').textContent = '';
      rejection(new TypeError(quiet));
      assert.equal(page.$('#toast').textContent, '', quiet);
    }
    page.close();
  });

  test('a heartbeat right away and every 3 s', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 0 });
    await page.tick(9000);
    const beats = page.api.requests.filter((r) => r.path === '/api/heartbeat').map((r) => r.at - page.api.requests[0].at);
    assert.deepEqual(beats, [0, 3000, 6000, 9000]);
    page.close();
  });

  test('the indicator: first state from the document, a click retries in error, otherwise opens the saves', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 150 });
    const indicator = page.$('#saveIndicatorV499');
    assert.ok(indicator.classList.contains('saved'));
    assert.equal(indicator.textContent, 'Сохранено • 21:00');
    await page.tick(1000);
    assert.equal(indicator.querySelector('i').textContent, '');
    page.api.postStatus = 500;
    page.eval(`setCheck('2024-06-15', 'habit_c', true);`);
    let errorShown = false;
    page.window.saveCriticalV499('task-check').then(() => { errorShown = indicator.classList.contains('error'); });
    await page.tick(4100);
    assert.ok(errorShown);
    for (let i = 0; i < 200 && !indicator.classList.contains('error'); i++) await page.tick(50);
    assert.ok(indicator.classList.contains('error'));
    page.api.postStatus = null;
    page.click(indicator);
    assert.equal(indicator.textContent, 'Повторная проверка…');
    await page.tick(1000);
    assert.ok(indicator.classList.contains('saved'));
    assert.match(indicator.textContent, /^Сохранено • \d\d:\d\d:\d\d$/);
    assert.equal(indicator.title, 'Локальное зеркало и файл state.json подтверждены.');
    page.click(indicator);
    assert.equal(page.window.view, 'tasks');
    assert.equal(page.window.qvSettingsTabV497, 'saves');
    assert.ok(page.$('#view .action-history-card-v499'));
    page.close();
  });
});

describe('PIN lock screen', () => {
  async function lockedPage(storage) {
    return openPage({ stored: smallDocument(), boot: null, locked: true, storage, settle: 6000 });
  }

  test('a locked start shows only the lock screen and never asks for the document', async () => {
    const page = await lockedPage();
    assert.ok(page.document.body.classList.contains('qv-pin-locked-v130'));
    const overlay = page.$('.pin-lock-v128');
    assert.ok(overlay);
    assert.equal(overlay.querySelector('img').getAttribute('src'), 'static/icon.svg');
    assert.equal(overlay.querySelector('h1').textContent, 'Введите PIN-код');
    assert.match(overlay.textContent, /🔒 Защищённый вход/);
    assert.match(overlay.textContent, /Данные зашифрованы и не загружены до разблокировки\./);
    const field = overlay.querySelector('.pin-entry-v130');
    assert.deepEqual([field.type, field.inputMode || field.getAttribute('inputmode'), field.maxLength, field.autocomplete, field.placeholder, field.getAttribute('aria-label')], ['password', 'numeric', 12, 'off', '••••', 'PIN-код']);
    assert.equal(page.document.activeElement, field);
    assert.equal(page.state, null);
    assert.equal(page.$('#view').innerHTML, '');
    assert.equal(page.api.requests.some((r) => r.path === '/api/state'), false);
    assert.ok(page.api.requests.filter((r) => r.path === '/api/heartbeat').length >= 2);
    assert.equal(page.$('#app').classList.contains('loading'), false);
    page.close();
  });

  test('the PIN field keeps digits only, at most 12', async () => {
    const page = await lockedPage();
    page.type('.pin-entry-v130', '12a3-4 5678901234');
    assert.equal(page.$('.pin-entry-v130').value, '123456789012');
    page.close();
  });

  const unlockCases = [
    { name: 'a wrong PIN', reply: { status: 401, body: { ok: false, retryAfter: 0 } }, message: 'Неверный PIN-код' },
    { name: 'a lock-out of 30 s', reply: { status: 429, body: { ok: false, retryAfter: 30 } }, message: 'Слишком много попыток. Повторите через 30 сек.' },
    { name: 'an unreachable host', reply: 'network', message: 'Не удалось проверить PIN-код' }
  ];
  for (const c of unlockCases) {
    test(c.name + ' shows its message, empties the field and keeps the screen usable', async () => {
      const page = await lockedPage();
      const sent = [];
      page.api.pinHandler = (body) => { sent.push(body); return c.reply; };
      page.type('.pin-entry-v130', '1234');
      page.$('.pin-entry-v130').dispatchEvent(new page.window.KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
      await page.tick(10);
      assert.deepEqual(sent, [{ action: 'unlock', pin: '1234' }]);
      assert.equal(page.$('.pin-error-v130').textContent, c.message);
      assert.equal(page.$('.pin-entry-v130').value, '');
      assert.equal(page.$('.pin-open-v130').disabled, false);
      assert.equal(page.document.activeElement, page.$('.pin-entry-v130'));
      assert.equal(page.reloads.length, 0);
      page.type('.pin-entry-v130', '5');
      assert.equal(page.$('.pin-error-v130').textContent, '');
      page.close();
    });
  }

  test('the right PIN reloads the page', async () => {
    const page = await lockedPage();
    page.type('.pin-entry-v130', '2468');
    page.click('.pin-open-v130');
    await page.tick(10);
    assert.equal(page.reloads.length, 1);
    page.close();
  });

  test('recovery: open, cancel, clean the code, refusal and success', async () => {
    const page = await lockedPage();
    const forgot = page.$('.pin-forgot-v130');
    const block = page.$('.pin-recovery-v130');
    assert.equal(block.hidden, true);
    page.click(forgot);
    assert.equal(block.hidden, false);
    assert.equal(forgot.getAttribute('aria-expanded'), 'true');
    assert.equal(page.$('.pin-entry-v130').disabled, true);
    assert.equal(page.$('.pin-open-v130').disabled, true);
    assert.equal(page.document.activeElement, page.$('.pin-recovery-input-v130'));
    page.click('.pin-recovery-cancel-v130');
    assert.equal(block.hidden, true);
    assert.equal(forgot.getAttribute('aria-expanded'), 'false');
    assert.equal(page.$('.pin-open-v130').disabled, false);
    assert.equal(page.document.activeElement, page.$('.pin-entry-v130'));
    page.click(forgot);
    page.type('.pin-recovery-input-v130', 'ab12cd-ef_34 gh!-ijkl-mnop-qrst-uvwx-yz');
    assert.equal(page.$('.pin-recovery-input-v130').value, 'AB12CD-EF34GH-IJKL-MNOP-QRS');
    const sent = [];
    page.api.pinHandler = (body) => { sent.push(body); return { status: 403, body: { ok: false } }; };
    page.click('.pin-recovery-confirm-v130');
    await page.tick(10);
    assert.equal(page.$('.pin-recovery-error-v130').textContent, 'Резервный код не подходит');
    assert.equal(page.$('.pin-recovery-input-v130').value, 'AB12CD-EF34GH-IJKL-MNOP-QRS');
    assert.deepEqual(sent, [{ action: 'recover', recovery: 'AB12CD-EF34GH-IJKL-MNOP-QRS' }]);
    page.api.pinHandler = () => 'network';
    page.$('.pin-recovery-input-v130').dispatchEvent(new page.window.KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
    await page.tick(10);
    assert.equal(page.$('.pin-recovery-error-v130').textContent, 'Не удалось проверить резервный код');
    page.api.pinHandler = () => ({ status: 200, body: { ok: true } });
    page.click('.pin-recovery-confirm-v130');
    await page.tick(10);
    assert.equal(page.reloads.length, 1);
    page.close();
  });

  test('old browser-storage keys are purged at every start, locked or not', async () => {
    const storage = {
      'quorvel:lastState': '{}', 'quorvel:lastState:stamp': '1', 'quorvel:backups:1': 'x', 'quorvel:backup-meta:a': 'y',
      'quorvel:undoStack:z': 'z', quorvelPreferencesV129: '{"language":"ru"}', 'quorvel:lastStateX': 'keep'
    };
    for (const locked of [false, true]) {
      const page = await openPage({ stored: smallDocument(), locked, storage, settle: 100 });
      const keys = [];
      for (let i = 0; i < page.window.localStorage.length; i++) keys.push(page.window.localStorage.key(i));
      assert.deepEqual(keys.sort(), ['quorvel:lastStateX', 'quorvelPreferencesV129']);
      page.close();
    }
  });

  test('the pin-support button shows its notice', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    page.click('#btnPinSupport');
    assert.equal(page.$('#toast').textContent, 'Закрепление: приложение обновляет меню Пуск при запуске. Перезапусти Quorvel, если ярлык не появился.');
    page.close();
  });
});
