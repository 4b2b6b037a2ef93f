// Problem reports through the real host: delivery to a stand-in feedback service on 127.0.0.1, the
// queue while it is down, and the relay of the queue at the next start of the host.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { dataFolderOf, makeHome, startHost } from './lib/host.mjs';
import { startService } from './feedback-helpers.mjs';

const report = {
  category: 'Ошибка',
  subject: 'Пропадают отметки',
  steps: 'Отметить задачу на Сегодня и перезапустить',
  expected: 'Отметка остаётся',
  actual: 'Отметка исчезает',
  frequency: 'Всегда',
  occurredAt: '2026-12-14T09:15',
  name: 'Мария',
  contact: 'maria@example.org',
};

// An address where nothing listens.
async function deadAddress() {
  const service = await startService();
  await service.close();
  return service.address;
}

function submit(run) {
  return run.api('/api/feedback', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(report) });
}

const modeOf = (file) => statSync(file).mode & 0o777;
const pendingFolder = (home) => path.join(dataFolderOf(home), 'Feedback', 'Pending');
const pendingFiles = (home) => (existsSync(pendingFolder(home)) ? readdirSync(pendingFolder(home)) : []);

test('a report to a live service is delivered and leaves only the local copy', async () => {
  const service = await startService();
  const run = await startHost({ env: { QUORVEL_FEEDBACK_URL: `${service.address}/` } });
  try {
    const response = await submit(run);
    assert.equal(response.status, 200);
    assert.equal(response.headers.get('cache-control'), 'no-store');
    const answer = await response.json();
    assert.deepEqual({ ...answer, ticket: undefined, localCopy: undefined },
      { ok: true, ticket: undefined, delivered: true, queued: false, remaining: 2, retryAtNextStart: false, localCopy: undefined });
    assert.equal(service.received.length, 1);
    assert.equal(service.received[0].url, '/v1/feedback');
    assert.equal(service.received[0].type, 'application/json');
    assert.equal(service.received[0].body.ticket, answer.ticket);
    assert.deepEqual(Object.keys(service.received[0].body), ['ticket', 'clientId', 'createdAt', 'product', 'version',
      'category', 'subject', 'steps', 'expected', 'actual', 'frequency', 'occurredAt', 'name', 'contact']);
    const copies = readdirSync(path.join(dataFolderOf(run.home), 'Feedback')).filter((name) => name.endsWith('.json'));
    assert.equal(copies.length, 1);
    assert.match(copies[0], new RegExp(`^\\d{8}-\\d{6}-${answer.ticket.toLowerCase()}\\.json$`));
    assert.equal(answer.localCopy, path.join(dataFolderOf(run.home), 'Feedback', copies[0]));
    assert.deepEqual(pendingFiles(run.home), []);

    const quota = await (await run.api('/api/feedback')).json();
    assert.deepEqual(quota, { ok: true, limit: 3, remaining: 2, retryAfterSeconds: 0 });

    const data = path.join(dataFolderOf(run.home), 'Data');
    assert.equal(modeOf(path.join(dataFolderOf(run.home), 'Feedback')), 0o700);
    assert.equal(modeOf(path.join(dataFolderOf(run.home), 'Feedback', copies[0])), 0o600);
    assert.equal(modeOf(path.join(data, 'feedback-rate.json')), 0o600);
    assert.equal(modeOf(path.join(data, 'feedback-client-id.dat')), 0o600);
    assert.match(readFileSync(path.join(data, 'feedback-client-id.dat'), 'utf8'), /^[0-9a-f]{32}\n$/);
  } finally {
    await run.cleanup();
    await service.close();
  }
});

test('product events are appended to the local log only', async () => {
  const run = await startHost();
  try {
    const event = (body) => run.api('/api/events', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body });
    assert.equal((await event('{"name":" App_Open ","properties":{"first_run":true,"Bad":1}}')).status, 200);
    const refused = await event('{"name":"page_view"}');
    assert.equal(refused.status, 400);
    assert.equal(await refused.text(), 'unsupported event\n');
    const log = path.join(dataFolderOf(run.home), 'Data', 'product-events.ndjson');
    assert.equal(modeOf(log), 0o600);
    assert.match(readFileSync(log, 'utf8'),
      /^\{"at":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ","name":"app_open","properties":\{"first_run":true\},"version":"1\.0\.4"\}\n$/);
  } finally {
    await run.cleanup();
  }
});

test('reports queued while the service is down are relayed and deleted at the next start', async () => {
  const home = makeHome();
  const service = await startService();
  try {
    const offline = await startHost({ home, env: { QUORVEL_FEEDBACK_URL: await deadAddress() } });
    const tickets = [];
    try {
      for (let index = 0; index < 2; index += 1) {
        const answer = await (await submit(offline)).json();
        assert.equal(answer.delivered, false);
        assert.equal(answer.queued, true);
        assert.equal(answer.retryAtNextStart, true);
        tickets.push(answer.ticket);
      }
    } finally {
      await offline.stop();
    }
    assert.deepEqual(pendingFiles(home).sort(), tickets.map((ticket) => `${ticket.toLowerCase()}.json`).sort());
    const queued = JSON.parse(readFileSync(path.join(pendingFolder(home), `${tickets[0].toLowerCase()}.json`), 'utf8'));

    const online = await startHost({ home, env: { QUORVEL_FEEDBACK_URL: service.address } });
    try {
      const deadline = Date.now() + 20000;
      while (pendingFiles(home).length > 0) {
        assert.ok(Date.now() < deadline, 'the queue is emptied');
        await sleep(50);
      }
      assert.deepEqual(service.received.map((item) => item.body.ticket).sort(), [...tickets].sort());
      assert.deepEqual(service.received.find((item) => item.body.ticket === tickets[0]).body, queued);
    } finally {
      await online.stop();
    }
  } finally {
    await service.close();
    rmSync(home, { recursive: true, force: true });
  }
});
