// The saves panel says when the host could not write an automatic copy (its health block's
// copyFailure): which copy and why, in both languages, and nothing once a copy is written again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, smallDocument } from './helpers/harness.mjs';
import { SavesApi } from './helpers/saves-api.mjs';

const at = '2024-06-15T09:15:00+03:00';
async function openSaves(api, storage = {}) {
  const page = await openPage({ api, storage, settle: 4000 });
  page.eval("qvSettingsTabV497 = 'saves'; view = 'tasks'; render();");
  await page.tick(300);
  return page;
}
const failureCard = (page) => page.$('#saveHealthV150 .save-copy-failure-v150');
const textOf = (card) => [card.querySelector('b').textContent, card.querySelector('small').textContent];

test('a failed copy is named with its cause until the host reports a copy written again', async () => {
  const cases = [
    { failure: { copy: 'daily', cause: 'no-space' }, title: 'Автоматическая копия за сегодня не записана: нет места на диске' },
    { failure: { copy: 'fallback', cause: 'no-access' }, title: 'Страховочная копия state.json.bak не записана: нет доступа к папке с данными' },
    { failure: { copy: 'daily', cause: 'other' }, title: 'Автоматическая копия за сегодня не записана: ошибка записи на диск' },
    { failure: { copy: 'daily', cause: 'constructor' }, title: 'Автоматическая копия за сегодня не записана: ошибка записи на диск' },
  ];
  for (const c of cases) {
    const api = new SavesApi({ stored: smallDocument() });
    api.health = { stateOK: true, fallbackOK: true, copyFailure: { ...c.failure, error: 'write …: No space left on device', at } };
    const page = await openSaves(api);
    try {
      const card = failureCard(page);
      assert.ok(card, c.title);
      assert.deepEqual(textOf(card), [c.title, 'Данные сохранены; копия будет записана при следующем сохранении']);
      assert.ok(card.classList.contains('warn'));
      assert.equal(page.$$('#saveHealthV150 .save-health-v150').length, 4, 'the three cards stay');

      delete api.health.copyFailure;
      await page.window.quorvelSavesV150.refresh();
      assert.equal(failureCard(page), null, `${c.title}: gone once a copy was written`);
    } finally { page.close(); }
  }
});

test('in English the failed copy reads in English', async () => {
  const api = new SavesApi({ stored: smallDocument() });
  api.health = { stateOK: true, fallbackOK: true, copyFailure: { copy: 'fallback', cause: 'no-space', error: 'x', at } };
  const page = await openSaves(api, { quorvelPreferencesV129: JSON.stringify({ language: 'en' }) });
  try {
    await page.tick(100);
    assert.deepEqual(textOf(failureCard(page)),
      ['The state.json.bak fallback copy was not written: the disk is full', 'Your data is saved; the copy will be written at the next save']);
  } finally { page.close(); }
});
