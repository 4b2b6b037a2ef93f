// A small loopback server that speaks the host's client-facing protocol well enough for
// benchmarks: the page and its assets from web/, a generated /bridge.js that embeds the stored
// document, and /api/state with the host's revision-and-time arbitration (stored in memory,
// answered byte for byte inside the envelope), plus /api/heartbeat.
//
// It is a stand-in for measuring the client, not a substitute for the end-to-end tests against
// the real host binary.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { servedBytes } from '../../tests/web/helpers/served.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const webRoot = path.join(root, 'web');
const TYPES = { '.html': 'text/html; charset=utf-8', '.css': 'text/css; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.svg': 'image/svg+xml' };

function saveMeta(doc) {
  if (!doc || typeof doc !== 'object' || Array.isArray(doc)) return { revision: 0, savedAt: 0 };
  const revision = Math.max(0, ...['__qvActionRevision', '__qvUserRevision', 'saveRevision', 'revision', '__saveRev', '__qvRevision']
    .map((k) => (typeof doc[k] === 'number' ? Math.trunc(doc[k]) : typeof doc[k] === 'string' ? parseInt(doc[k].trim(), 10) || 0 : 0)));
  const savedAt = Math.max(0, ...['__qvActionSavedAt', '__qvSavedAt', 'savedAt', 'updatedAt', 'modifiedAt']
    .map((k) => (typeof doc[k] === 'string' && doc[k].trim() ? Date.parse(doc[k]) || 0 : 0)));
  return { revision, savedAt };
}

export async function startStandinHost({ stored = null } = {}) {
  let storedText = stored === null ? null : typeof stored === 'string' ? stored : JSON.stringify(stored);
  const stats = { posts: 0, gets: 0 };
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const send = (status, type, body) => { res.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-store' }); res.end(body); };
    if (url.pathname === '/api/state') {
      if (req.method === 'GET') {
        stats.gets++;
        return send(200, 'application/json; charset=utf-8', storedText === null ? '{"ok":true,"state":null}\n' : '{"ok":true,"state":' + storedText + '}');
      }
      if (req.method === 'POST') {
        const chunks = [];
        req.on('data', (c) => chunks.push(c));
        req.on('end', () => {
          stats.posts++;
          const text = Buffer.concat(chunks).toString('utf8');
          let incoming;
          try { incoming = JSON.parse(text); } catch { return send(400, 'text/plain; charset=utf-8', 'некорректный JSON\n'); }
          if (storedText !== null) {
            const s = saveMeta(JSON.parse(storedText)), i = saveMeta(incoming);
            const newer = i.revision !== s.revision ? i.revision > s.revision : (s.savedAt <= 0 && i.savedAt <= 0) || i.savedAt >= s.savedAt;
            if (!newer) return send(200, 'application/json; charset=utf-8', '{"ok":true,"stale":true}\n');
          }
          storedText = text;
          send(200, 'application/json; charset=utf-8', '{"ok":true}\n');
        });
        return undefined;
      }
      return send(405, 'text/plain; charset=utf-8', 'method not allowed\n');
    }
    if (url.pathname === '/api/heartbeat' || url.pathname === '/api/window-closing') {
      req.resume();
      return send(200, 'application/json; charset=utf-8', '{"ok":true}\n');
    }
    if (url.pathname === '/bridge.js') {
      const origin = 'http://' + req.headers.host;
      const script = [
        'window.__QUORVEL_BOOT_STATE=' + (storedText === null ? 'null' : storedText) + ';',
        'window.__QUORVEL_SECURITY_LOCKED=false;',
        'window.__QUORVEL_PIN_ENABLED=false;',
        'window.__QUORVEL_RUNTIME=' + JSON.stringify({ version: 'v1.0.4', productVersion: '1.0.4', appVersion: '1.0.4', productName: 'Quorvel', windowTitle: 'Quorvel — 1.0.4', baseURL: origin }) + ';',
        'window.__QUORVEL_API_TOKEN="bench";',
        'window.__QUORVEL_API_BASE=window.location.origin;'
      ].join('\n');
      return send(200, 'application/javascript; charset=utf-8', script);
    }
    const rel = url.pathname === '/' ? 'index.html' : path.normalize(decodeURIComponent(url.pathname)).replace(/^[/\\]+/, '');
    const bytes = servedBytes(rel.split(path.sep).join('/'));
    if (bytes === null) return send(404, 'text/plain', '404 page not found\n');
    return send(200, TYPES[path.extname(rel)] || 'application/octet-stream', bytes);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    baseURL: `http://127.0.0.1:${port}`,
    stats,
    stored: () => (storedText === null ? null : JSON.parse(storedText)),
    storedSize: () => (storedText === null ? 0 : storedText.length),
    close: () => new Promise((resolve) => server.close(resolve))
  };
}
