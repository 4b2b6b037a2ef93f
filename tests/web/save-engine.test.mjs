// Load and save engine: choosing the startup copy, verified checkpoints with growing
// revisions, retries and refusals, the leaving path, client-side copies and export.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, smallDocument, blobText, FakeApi, plain, settle, KEEPALIVE_LIMIT_BYTES } from './helpers/harness.mjs';

const REV_KEYS = ['saveRevision', 'revision', '__saveRev', '__qvRevision', '__qvUserRevision', '__qvActionRevision'];

function withRevision(doc, revision, stamp, marker) {
  const out = { ...doc, notes: [marker] };
  for (const k of REV_KEYS) out[k] = revision;
  out.updatedAt = out.savedAt = stamp;
  return out;
}
const revisionOfBody = (body) => JSON.parse(body).saveRevision;
function addTask(page, id, title = 'Новая') {
  page.eval(`state.habits.push({ id: ${JSON.stringify(id)}, title: ${JSON.stringify(title)}, category: 'Дом', weight: 2, color: 'default', startDate: '2024-06-15', createdAt: new Date().toISOString(), active: true });`);
}

describe('choosing the startup copy', () => {
  const base = smallDocument();
  const cases = [
    { name: 'higher revision wins whatever the stamps', boot: withRevision(base, 500, '2024-06-01T00:00:00.000Z', 'boot'), api: withRevision(base, 400, '2024-06-14T00:00:00.000Z', 'api'), expect: 'boot' },
    { name: 'equal revisions and stamps: the API copy wins', boot: withRevision(base, 500, '2024-06-14T00:00:00.000Z', 'boot'), api: withRevision(base, 500, '2024-06-14T00:00:00.000Z', 'api'), expect: 'api' },
    { name: 'equal revisions: the later stamp wins', boot: withRevision(base, 500, '2024-06-14T10:00:00.000Z', 'boot'), api: withRevision(base, 500, '2024-06-14T00:00:00.000Z', 'api'), expect: 'boot' },
    { name: 'an API answer after 900 ms is left out', boot: withRevision(base, 500, '2024-06-14T00:00:00.000Z', 'boot'), api: withRevision(base, 900, '2024-06-14T00:00:00.000Z', 'api'), getDelay: 1000, expect: 'boot' },
    { name: 'a refusing API leaves the boot copy', boot: withRevision(base, 500, '2024-06-14T00:00:00.000Z', 'boot'), api: 'fail', expect: 'boot' },
    { name: 'no boot copy: the API copy', boot: null, api: withRevision(base, 3, '2024-06-14T00:00:00.000Z', 'api'), expect: 'api' },
    { name: 'revisions given as text count as numbers', boot: { ...withRevision(base, 0, '2024-06-14T00:00:00.000Z', 'boot'), saveRevision: '700' }, api: withRevision(base, 600, '2024-06-14T00:00:00.000Z', 'api'), expect: 'boot' }
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const api = new FakeApi({ stored: c.api === 'fail' ? null : c.api });
      if (c.api === 'fail') api.answer = function (method, p, body) {
        if (p === '/api/state' && method === 'GET') return { status: 500, text: 'broken\n' };
        return FakeApi.prototype.answer.call(this, method, p, body);
      };
      api.getDelay = c.getDelay || 0;
      const page = await openPage({ api, boot: c.boot, settle: 1200 });
      assert.deepEqual(plain(page.state.notes), [c.expect]);
      page.close();
    });
  }

  test('without an API base no request is made and the boot copy opens', async () => {
    const page = await openPage({ stored: withRevision(base, 5, '2024-06-14T00:00:00.000Z', 'boot'), apiBase: '', settle: 1000 });
    assert.deepEqual(plain(page.state.notes), ['boot']);
    assert.equal(page.api.requests.length, 0);
    page.close();
  });

  test('with nothing stored the default document opens and is not rewritten without a change', async () => {
    const page = await openPage({ stored: null, settle: 6000 });
    assert.equal(page.state.version, 188);
    assert.equal(page.state.settings.startDate, '2024-06-15');
    assert.equal(page.api.statePosts().length, 0);
    assert.equal(page.$('#view .guided-empty-v154 h3').textContent, 'Начните с одной задачи');
    page.close();
  });
});

describe('checkpoints', () => {
  test('a loaded document is never rewritten until its content changes', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 12000 });
    assert.equal(page.api.statePosts().length, 0);
    page.close();
  });

  test('a document without save members opens; its first change gets the current time as revision', async () => {
    const doc = smallDocument();
    for (const k of [...REV_KEYS, 'updatedAt', 'savedAt']) delete doc[k];
    const page = await openPage({ stored: doc, settle: 4000 });
    addTask(page, 'habit_new');
    const before = page.clock.now();
    const ok = await settle(page, page.window.saveCriticalV499('task-add'));
    assert.equal(ok, true);
    const posts = page.api.statePosts();
    assert.equal(posts.length, 1);
    const body = JSON.parse(posts[0].body);
    assert.equal(body.saveRevision, before);
    for (const k of REV_KEYS) assert.equal(body[k], before);
    assert.equal(body.__qvSavedFingerprint, body.__qvActionFingerprint);
    assert.equal(body.updatedAt, new Date(before).toISOString());
    assert.equal(page.api.stored.habits.length, 4);
    page.close();
  });

  test('save revisions grow strictly across failed passes and the recovery', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 4000 });
    page.api.postStatus = 500;
    addTask(page, 'habit_x');
    const failed = await settle(page, page.window.saveCriticalV499('task-add'));
    assert.equal(failed, false);
    page.api.postStatus = null;
    page.eval(`state.habits[0].title = 'Зарядка утром';`);
    assert.equal(await settle(page, page.window.saveCriticalV499('task-rename')), true);
    const revisions = page.api.statePosts().map((r) => revisionOfBody(r.body));
    const distinct = [...new Set(revisions)];
    assert.ok(distinct.length >= 9, 'one revision per pass');
    for (let i = 1; i < distinct.length; i++) assert.ok(distinct[i] > distinct[i - 1], 'revision ' + i + ' grows');
    // attempts of one pass resend the same revision
    assert.equal(revisions[0], revisions[1]);
    assert.equal(revisions[1], revisions[2]);
    assert.equal(page.api.stored.habits[0].title, 'Зарядка утром');
    page.close();
  });

  test('a stale answer counts as saved', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 4000 });
    const newer = withRevision(smallDocument(), 9e12, '2030-01-01T00:00:00.000Z', 'host-newer');
    page.api.storedText = JSON.stringify(newer);
    addTask(page, 'habit_y');
    assert.equal(await settle(page, page.window.saveCriticalV499('task-add')), true);
    assert.deepEqual(page.api.stored.notes, ['host-newer']);
    const indicator = page.$('#saveIndicatorV499');
    assert.ok(indicator.classList.contains('saved'));
    assert.match(indicator.textContent, /^Сохранено • \d\d:\d\d:\d\d$/);
    page.close();
  });

  test('409 on every attempt: 8 passes of 3 attempts, the commit fails, the indicator says so', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 4000 });
    page.api.postStatus = 409;
    addTask(page, 'habit_z');
    const startCount = page.api.statePosts().length;
    let postsAtEnd = -1, indicatorAtEnd = null;
    const commit = page.window.saveCriticalV499('task-add');
    commit.then(() => {
      postsAtEnd = page.api.statePosts().length;
      const el = page.$('#saveIndicatorV499');
      indicatorAtEnd = { error: el.classList.contains('error'), text: el.textContent, title: el.title };
    });
    assert.equal(await settle(page, commit), false);
    const posts = page.api.statePosts().slice(startCount, postsAtEnd);
    assert.equal(posts.length, 24);
    assert.equal(new Set(posts.map((r) => revisionOfBody(r.body))).size, 8);
    assert.equal(indicatorAtEnd.error, true);
    assert.equal(indicatorAtEnd.text, 'Файл не сохранён');
    assert.match(indicatorAtEnd.title, /state\.json не подтвердил запись/);
    // the periodic persist retries once the host accepts again
    page.api.postStatus = null;
    await page.tick(6000);
    assert.equal(page.api.stored.habits.length, 4);
    assert.ok(page.$('#saveIndicatorV499').classList.contains('saved'));
    page.close();
  });

  test('the verifying answer is recognised as our copy byte for byte, or read for its revision', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 4000 });
    const w = page.window;
    const bytes = (text) => new TextEncoder().encode(text);
    const body = '{"title":"Зарядка ✓","saveRevision":5}';
    const cases = [
      ['our body in the envelope', '{"ok":true,"state":' + body + '}', true],
      ['one character changed, same length', '{"ok":true,"state":' + body.replace('5', '6') + '}', false],
      ['a Cyrillic letter changed', '{"ok":true,"state":' + body.replace('З', 'Ж') + '}', false],
      ['closing brace missing', '{"ok":true,"state":' + body, false],
      ['another envelope', '{"ok":false,"state":' + body + '}', false],
      ['a line feed after it', '{"ok":true,"state":' + body + '}\n', false],
    ];
    for (const [name, answer, expected] of cases) assert.equal(w.answerHoldsBody(bytes(answer), bytes(body)), expected, name);
    page.close();
  });

  test('a verification that reads an older copy retries at once', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 4000 });
    page.api.acceptState = () => ({ status: 200, body: { ok: true } }); // says saved, keeps the old copy
    addTask(page, 'habit_v');
    const commit = page.window.saveStateToApi(JSON.stringify({ ...smallDocument(), saveRevision: 9e12 }));
    const ok = await settle(page, commit);
    assert.equal(ok, false);
    const posts = page.api.statePosts();
    assert.equal(posts.length, 3);
    assert.equal(new Set(posts.map((p) => p.at)).size, 1, 'no pause between attempts');
    page.close();
  });

  test('a host slower than 1400 ms fails each pass at the cap', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 4000 });
    page.api.postDelay = 5000;
    addTask(page, 'habit_slow');
    const started = page.clock.now();
    let endedAt = 0;
    const commit = page.window.saveCriticalV499('task-add');
    commit.then(() => { endedAt = page.clock.now(); });
    assert.equal(await settle(page, commit, 60000, 20), false);
    assert.ok(endedAt - started >= 8 * 1400 && endedAt - started < 8 * 1400 + 200, 'elapsed ' + (endedAt - started));
    page.close();
  });

  test('typing a title and typing the old one back within the debounce writes nothing', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 4000 });
    page.eval(`state.habits[0].title = 'Другое'; saveNow('task-title');`);
    await page.tick(100);
    page.eval(`state.habits[0].title = 'Зарядка'; saveNow('task-title');`);
    await page.tick(3000);
    assert.equal(page.api.statePosts().length, 0);
    assert.equal(page.state.actionHistory.length, 0);
    page.close();
  });

  test('without an API base every checkpoint fails and the indicator shows the file error', async () => {
    const page = await openPage({ stored: smallDocument(), apiBase: '', settle: 4000 });
    addTask(page, 'habit_n');
    assert.equal(await settle(page, page.window.saveCriticalV499('task-add')), false);
    assert.equal(page.$('#saveIndicatorV499').textContent, 'Файл не сохранён');
    assert.ok(page.window.loadMirroredState().habits.some((h) => h.id === 'habit_n'), 'the mirror holds the change');
    page.close();
  });
});

describe('leaving the page', () => {
  test('closing 100 ms after a tick sends one new revision by beacon and keep-alive', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 4000 });
    const committedBefore = page.window.saveEngineV499.committedRevision;
    page.eval(`setCheck('2024-06-15', 'habit_b', true); saveNow('task-check');`);
    await page.tick(100);
    page.window.dispatchEvent(new page.window.Event('pagehide'));
    assert.equal(page.api.beacons.length, 1);
    const beacon = page.api.beacons[0];
    assert.equal(new URL(beacon.url).pathname, '/api/state');
    assert.equal(beacon.data.type, 'application/json');
    const keepalive = page.api.statePosts().filter((r) => r.keepalive);
    assert.equal(keepalive.length, 1);
    const body = blobText(beacon.data);
    assert.equal(keepalive[0].body, body);
    const sent = JSON.parse(body);
    assert.ok(sent.saveRevision > committedBefore);
    assert.deepEqual(sent.checks['2024-06-15'], { habit_a: true, habit_b: true });
    assert.equal(page.window.readLocalBackups()[0].reason, 'last-action-close');
    // the change is now committed: a second leave event sends nothing
    page.window.dispatchEvent(new page.window.Event('beforeunload'));
    assert.equal(page.api.beacons.length, 1);
    // a page that lives on (hidden, not closed) then records the history entry, which is new content
    await page.tick(1000);
    const later = page.api.statePosts().slice(1);
    assert.equal(later.length, 1);
    assert.equal(later[0].keepalive, false);
    assert.equal(JSON.parse(later[0].body).actionHistory[0].title, 'Выполнена задача «Чтение»');
    page.close();
  });

  test('leaving without a change sends nothing', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 4000 });
    page.window.dispatchEvent(new page.window.Event('pagehide'));
    assert.equal(page.api.beacons.length, 0);
    assert.equal(page.api.statePosts().length, 0);
    page.close();
  });

  test('a document above the beacon limit goes out as a plain request, and stays pending if that fails', async () => {
    const page = await openPage({ stored: smallDocument({ notes: ['x'.repeat(70000)] }), settle: 4000 });
    page.api.postStatus = 500;
    page.eval(`setCheck('2024-06-15', 'habit_b', true);`);
    page.window.dispatchEvent(new page.window.Event('pagehide'));
    const posts = page.api.statePosts();
    assert.equal(page.api.beacons.length, 0);
    assert.equal(posts.filter((r) => r.keepalive).length, 0);
    assert.equal(posts.filter((r) => !r.keepalive).length, 1);
    await page.tick(10);
    assert.equal(page.window.saveEngineV499.lastFileOk, false);
    page.api.postStatus = null;
    await page.tick(6000);
    assert.equal(page.api.stored.checks['2024-06-15'].habit_b, true);
    page.close();
  });
});

describe('leaving the page near the 64 KiB limit', () => {
  // Cyrillic text is two bytes a character: a body under 64 k characters can be over 64 KiB.
  async function leaveWithNote(noteLength) {
    const page = await openPage({ stored: smallDocument({ notes: ['ж'.repeat(noteLength)] }), settle: 4000 });
    page.eval(`setCheck('2024-06-15', 'habit_b', true);`);
    page.window.dispatchEvent(new page.window.Event('pagehide'));
    const posts = page.api.statePosts();
    const body = page.api.beacons.length ? blobText(page.api.beacons[0].data) : posts[posts.length - 1].body;
    return { page, posts, bytes: Buffer.byteLength(body, 'utf8'), characters: body.length };
  }

  test('a Russian document just over the limit goes by plain request; just under, by beacon', async () => {
    // The note may appear more than once in a body: measure what one character costs.
    const probes = [await leaveWithNote(0), await leaveWithNote(100)];
    probes.forEach((probe) => probe.page.close());
    const perCharacter = (probes[1].bytes - probes[0].bytes) / 100;
    const room = Math.floor((KEEPALIVE_LIMIT_BYTES - probes[0].bytes) / perCharacter);
    for (const [label, noteLength, over] of [['just over', room + 4, true], ['just under', room - 4, false]]) {
      const { page, posts, bytes, characters } = await leaveWithNote(noteLength);
      assert.ok(Math.abs(bytes - KEEPALIVE_LIMIT_BYTES) < 64 && characters < 60000, `${label}: ${bytes} bytes, ${characters} characters`);
      assert.equal(bytes > KEEPALIVE_LIMIT_BYTES, over, label);
      assert.equal(page.api.beacons.length, over ? 0 : 1, label + ': beacons');
      assert.equal(posts.filter((r) => r.keepalive).length, over ? 0 : 1, label + ': keep-alive requests');
      assert.equal(posts.filter((r) => !r.keepalive).length, over ? 1 : 0, label + ': plain requests');
      await page.tick(10);
      assert.equal(page.api.stored.checks['2024-06-15'].habit_b, true, label + ': the host has the change');
      page.close();
    }
  });

  test('a beacon the browser does not queue is followed by a plain request', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 4000 });
    page.api.beaconRefused = true;
    page.eval(`setCheck('2024-06-15', 'habit_b', true);`);
    page.window.dispatchEvent(new page.window.Event('pagehide'));
    const posts = page.api.statePosts();
    assert.equal(posts.filter((r) => r.keepalive).length, 1);
    assert.equal(posts.filter((r) => !r.keepalive).length, 1);
    page.close();
  });
});

describe('client-side copies and export', () => {
  test('the number of copies follows the stored maximum, clamped to 3–100', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    const w = page.window;
    for (const [setting, expected] of [[2, 3], [500, 100], ['x', 14], [undefined, 14], [7.6, 8]]) {
      w.writeLocalBackups([]);
      if (setting === undefined) delete w.state.settings.maximumSavesV153; else w.state.settings.maximumSavesV153 = setting;
      for (let i = 0; i < 120; i++) w.addLocalBackup(JSON.stringify({ n: i }), 'manual');
      assert.equal(w.readLocalBackups().length, expected, String(setting));
    }
    assert.equal(w.addLocalBackup('', 'manual'), null);
    assert.equal(w.addLocalBackup('{broken', 'manual'), null);
    page.close();
  });

  test('exporting twice keeps one copy, names the file and sends it without a new revision', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 4000 });
    const w = page.window;
    w.writeLocalBackups([]);
    const revision = page.state.saveRevision;
    w.downloadCurrentJson();
    w.downloadCurrentJson();
    await page.tick(2000);
    const copies = w.readLocalBackups();
    assert.equal(copies.length, 1);
    assert.equal(copies[0].reason, 'export');
    assert.match(copies[0].id, /^local-2024-06-15T09-00-04-000Z-[0-9a-f]{6}$/);
    assert.equal(copies[0].source, 'local');
    assert.equal(copies[0].size, copies[0].body.length);
    assert.equal(page.downloads.length, 2);
    assert.equal(page.downloads[0].name, 'quorvel-data-v487-2024-06-15_12-00-04.json');
    assert.match(blobText(page.downloads[0].blob), /^\{\n {2}"/);
    assert.equal(page.$('#toast').textContent, 'JSON экспортирован');
    for (const post of page.api.statePosts()) assert.equal(JSON.parse(post.body).saveRevision, revision);
    page.close();
  });
});

describe('local API helpers', () => {
  test('the host client: base, headers, timeouts and failures in the interface\'s words', async () => {
    const page = await openPage({ stored: smallDocument(), settle: 1000 });
    const w = page.window;
    const data = await w.apiJson('/api/state');
    assert.equal(data.ok, true);
    assert.equal(page.api.requests.at(-1).method, 'GET');
    // A body goes as JSON, whichever helper sends it.
    await w.hostRequest('/api/heartbeat', { body: { from: 'тест 🎯' } });
    assert.equal(page.api.requests.at(-1).headers['Content-Type'], 'application/json');
    assert.equal(page.api.requests.at(-1).body, '{"from":"тест 🎯"}');
    await assert.rejects(w.apiJson('/api/nothing'), /404 page not found/);
    // A refusal carries the host's own words and its status.
    await assert.rejects(w.hostJson('/api/nothing', { fallback: 'Не вышло' }), (error) => error.status === 404 && /404 page not found/.test(error.message));
    page.api.getDelay = 2000;
    const slow = w.apiText('/api/state');
    slow.catch(() => {});
    await page.tick(1300);
    await assert.rejects(slow, (error) => error.message === 'Нет ответа от приложения' && error.noAnswer === true && error.cause.name === 'AbortError');
    w.__QUORVEL_API_BASE = '';
    w.__QUORVEL_RUNTIME = {};
    await assert.rejects(w.apiJson('/api/state'), /Локальный API недоступен/);
    page.close();
  });
});
