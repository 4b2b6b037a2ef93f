// The sync feature's running half in the jsdom page: a shared folder of device files, a fake host
// answering /api/sync the way host/sync/sync_api.cpp does (over the saves' fake backup routes),
// and a Worker that runs the real worker scripts (static/save-worker.js, static/sync-worker.js)
// in contexts of their own, delivering messages on the page's clock.
import vm from 'node:vm';
import { SavesApi } from './saves-api.mjs';
import { servedText } from './served.mjs';
import { openPage, settle } from './harness.mjs';

// The folder the sync tool keeps equal on every computer: device id → the file's record.
export class SharedFolder {
  constructor() { this.files = new Map(); this.failures = []; }
  file(id) { return this.files.get(id) || null; }
  write(id, name, payload, at = '2024-06-15T09:00:00.000Z') {
    const sequence = (this.files.get(id)?.sequence || 0) + 1;
    this.files.set(id, { deviceId: id, name, sequence, publishedAt: at, payload: JSON.parse(JSON.stringify(payload)) });
    return sequence;
  }
}

export class SyncHost extends SavesApi {
  constructor({ folder = new SharedFolder(), deviceId = 'a'.repeat(32), deviceName = 'Ноутбук', configured = true, ...options } = {}) {
    super(options);
    Object.assign(this, { folder, deviceId, deviceName, configured });
    this.renewTo = '';        // set: the next read or publish answers deviceIdChanged with this id
  }
  syncCalls(action) { return this.requests.filter((r) => r.path === '/api/sync' && r.method === 'POST' && JSON.parse(r.body).action === action); }
  published() { return this.folder.file(this.deviceId)?.payload || null; }
  renewal() {
    if (!this.renewTo) return false;
    this.deviceId = this.renewTo;
    this.renewTo = '';
    return true;
  }
  answer(method, pathName, bodyText) {
    if (pathName !== '/api/sync') return super.answer(method, pathName, bodyText);
    const json = (body, status = 200) => ({ status, text: JSON.stringify(body) + '\n' });
    const refuse = (status, code, error) => json({ ok: false, code, error }, status);
    const devices = () => [...this.folder.files.values()].filter((f) => f.deviceId !== this.deviceId)
      .map(({ deviceId, name, sequence, publishedAt }) => ({ deviceId, name, sequence, publishedAt }));
    if (method === 'GET') {
      // Answered on the page's clock, so a test's Worker is in place before the start asks for one.
      return { delay: 20, ...json({ ok: true, configured: this.configured, folder: this.configured ? '/home/user/Sync' : '', deviceId: this.configured ? this.deviceId : '',
        deviceName: this.configured ? this.deviceName : '', sequence: this.folder.file(this.deviceId)?.sequence || 0, publishedAt: '', devices: this.configured ? devices() : [] }) };
    }
    const body = JSON.parse(bodyText);
    if (body.action === 'configure') {
      this.configured = true;
      this.deviceName = body.deviceName;
      return json({ ok: true, deviceId: this.deviceId, devices: devices(), unreadable: [] });
    }
    if (!this.configured) return refuse(409, 'not-configured', 'sync is not set up');
    if (body.action === 'own') {
      const own = this.folder.file(this.deviceId);
      return json({ ok: true, deviceId: this.deviceId, deviceIdChanged: false, sequence: own?.sequence || 0, payload: own ? own.payload : null });
    }
    if (body.action === 'publish') {
      const changed = this.renewal();
      const sequence = this.folder.write(this.deviceId, this.deviceName, body.payload, new Date(this.clock.now()).toISOString());
      return json({ ok: true, deviceId: this.deviceId, sequence, publishedAt: new Date(this.clock.now()).toISOString(), deviceIdChanged: changed });
    }
    if (body.action === 'read') {
      const changed = this.renewal();
      const known = body.known || {};
      const failing = new Set(this.folder.failures.map((f) => f.deviceId));
      const peers = [...this.folder.files.values()].filter((f) => f.deviceId !== this.deviceId && !failing.has(f.deviceId) && f.sequence > (known[f.deviceId] || 0));
      return json({ ok: true, deviceId: this.deviceId, deviceIdChanged: changed, peers, failures: this.folder.failures });
    }
    if (body.action === 'disconnect') { this.configured = false; return json({ ok: true }); }
    return refuse(400, 'unsupported-action', 'unsupported action');
  }
}

// A message as a port delivers it: copied (a Blob goes by reference).
function messageCopy(data) {
  const { blob, ...rest } = data;
  const copy = structuredClone(rest);
  if (blob !== undefined) copy.blob = blob;
  return copy;
}
function workerScope(url, post, Blob) {
  const context = vm.createContext({ TextEncoder, Blob, __post: post });
  context.importScripts = (...names) => { for (const name of names) vm.runInContext(servedText('static/' + name), context, { filename: name }); };
  vm.runInContext('function WorkerGlobalScope() {} var self = new WorkerGlobalScope(); self.postMessage = function (data) { __post(data); };', context);
  vm.runInContext(servedText(url), context, { filename: url });
  return context;
}
// `control.hold`: operations of the sync worker that wait for control.release() (a merge the
// user's edit overtakes).
export function installWorkers(window, clock) {
  const control = { created: [], hold: new Set(), held: [], release() { control.held.splice(0).forEach((run) => run()); } };
  window.Worker = class {
    constructor(url) {
      control.created.push(String(url));
      this.scope = workerScope(String(url), (data) => clock.setTimeout(() => this.onmessage && this.onmessage({ data: messageCopy(data) }), 0), window.Blob);
    }
    postMessage(data) {
      const copy = messageCopy(data);
      const run = () => this.scope.self.onmessage({ data: copy });
      if (control.hold.has(copy.op)) control.held.push(() => clock.setTimeout(run, 0)); else clock.setTimeout(run, 0);
    }
    terminate() { this.terminated = true; }
  };
  return control;
}

// A page with the sync feature against `host`; the workers are there before the core starts.
export async function openSyncPage({ host, stored, now, settleMs = 4000, boot } = {}) {
  if (stored !== undefined) host.storedText = stored === null ? null : JSON.stringify(stored);
  const page = await openPage({ api: host, now, boot: boot === undefined ? 'stored' : boot, settle: 0 });
  page.workers = installWorkers(page.window, page.clock);
  await page.tick(settleMs);
  return page;
}

export const sync = (page) => page.window.quorvelSync;
export const snapshotOf = (page) => JSON.parse(JSON.stringify(sync(page).snapshot()));
export function syncNow(page) { return settle(page, sync(page).syncNow()); }
