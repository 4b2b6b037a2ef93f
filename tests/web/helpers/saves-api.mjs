// A fake local API that also answers the backup routes (/api/backups, /api/backup) the way the
// host does, for the saves panel's tests. Extends the shared FakeApi of harness.mjs.
import { FakeApi } from './harness.mjs';

export class SavesApi extends FakeApi {
  constructor(options = {}) {
    super(options);
    this.backups = [];            // { id, createdAt, size, source, name, reason, pinned, body }
    this.maximum = 14;
    this.listStatus = null;       // a number forces that status on GET /api/backups
    this.backupPostStatus = null; // a number forces that status on POST /api/backup (create)
    this.health = { stateOK: true, fallbackOK: true };
    this.seq = 0;
  }
  addBackup(doc, extra = {}) {
    const body = typeof doc === 'string' ? doc : JSON.stringify(doc, null, 2);
    const n = ++this.seq;
    const entry = { id: `backup-2024-06-${String(10 + n).padStart(2, '0')}-120000.000-manual.json`, createdAt: `2024-06-${String(10 + n).padStart(2, '0')}T12:00:00+03:00`, size: body.length, source: 'file', reason: 'checkpoint', body, ...extra };
    this.backups.unshift(entry);
    return entry;
  }
  listing() {
    const backups = this.backups.map(({ body, ...info }) => info);
    const pinned = backups.filter((b) => b.pinned).length;
    const last = backups.map((b) => b.createdAt).sort().at(-1) || '';
    return { ok: true, backups, maximumSaves: this.maximum, health: { ...this.health, backupCount: backups.length, pinnedCount: pinned, lastBackupAt: last } };
  }
  prune() {
    const unpinned = this.backups.filter((b) => !b.pinned);
    const drop = new Set(unpinned.slice(this.maximum).map((b) => b.id));
    this.backups = this.backups.filter((b) => !drop.has(b.id));
  }
  fetch(input, init = {}) {
    this.lastUrl = new URL(String(input), 'http://127.0.0.1:38117');
    return super.fetch(input, init);
  }
  answer(method, pathName, bodyText) {
    const query = this.lastUrl.searchParams;
    const json = (body, status = 200) => ({ status, text: JSON.stringify(body) + '\n' });
    if (pathName === '/api/backups' && method === 'GET') {
      if (this.listStatus !== null) return { status: this.listStatus, text: 'listing failed\n' };
      return json(this.listing());
    }
    if (pathName === '/api/backups' && method === 'POST') {
      const n = Number(JSON.parse(bodyText || '{}').maximumSaves) || 0;
      this.maximum = Math.min(100, Math.max(3, n));
      this.prune();
      return json({ ok: true, maximumSaves: this.maximum });
    }
    if (pathName === '/api/backup' && method === 'GET') {
      const found = this.backups.find((b) => b.id === query.get('id'));
      return found ? { status: 200, text: found.body } : { status: 404, text: 'backup not found\n' };
    }
    if (pathName === '/api/backup' && method === 'POST' && query.get('action') === 'pin') {
      const found = this.backups.find((b) => b.id === query.get('id'));
      if (!found) return { status: 404, text: 'backup not found\n' };
      found.pinned = query.get('pinned') === '1';
      return json({ ok: true, id: found.id, pinned: found.pinned });
    }
    if (pathName === '/api/backup' && method === 'POST') {
      if (this.backupPostStatus !== null) return { status: this.backupPostStatus, text: 'disk full\n' };
      const entry = this.addBackup(bodyText, {
        name: (query.get('name') || '').trim().slice(0, 80), pinned: query.get('pinned') === '1',
        reason: query.get('reason') === 'pre-restore' ? 'pre-restore' : 'checkpoint'
      });
      this.prune();
      return json({ ok: true, id: entry.id });
    }
    return super.answer(method, pathName, bodyText);
  }
}
