// The served scripts and style sheets are joined from the source files listed in
// web/src/served.txt: every source is listed once, every file the page loads is served, and the
// joined bytes are exactly the recorded ones (scripts/served-digests.mjs records them; moving or
// splitting sources never changes them).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { createHash } from 'node:crypto';
import { coreScript, servedBytes, servedList, srcRoot, webRoot } from './helpers/served.mjs';

const recorded = JSON.parse(fs.readFileSync(new URL('./fixtures/served-digests.json', import.meta.url), 'utf8'));

function sourceFiles(dir = srcRoot) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(full);
    return /\.(js|css)$/.test(entry.name) ? [path.relative(srcRoot, full).split(path.sep).join('/')] : [];
  });
}

test('every source file is joined into exactly one served file, and every listed source exists', () => {
  const listed = servedList().flatMap(([, parts]) => parts);
  assert.deepEqual([...listed].sort(), sourceFiles().sort());
  assert.equal(new Set(listed).size, listed.length);
  const names = servedList().map(([name]) => name);
  assert.equal(new Set(names).size, names.length);
  for (const [name, parts] of servedList()) assert.ok(parts.length > 0, `${name} has sources`);
});

test('every script and style sheet the page loads is a served file, and nothing else is', () => {
  const html = fs.readFileSync(path.join(webRoot, 'index.html'), 'utf8');
  const loaded = [...html.matchAll(/(?:src|href)="((?:static\/)?[\w.-]+\.(?:js|css))(?:\?[^"]*)?"/g)].map((m) => m[1]);
  const served = servedList().map(([name]) => name);
  // The workers are started from their addresses (the save worker by the core, the sync worker
  // by the sync feature), not by the page.
  assert.deepEqual([...loaded, 'static/save-worker.js', 'static/sync-worker.js'].sort(), [...served].sort());
  for (const name of served) assert.equal(fs.existsSync(path.join(webRoot, name)), false, `${name} exists only as sources`);
});

test('the joined files are exactly the recorded bytes', () => {
  const actual = {};
  for (const [name] of servedList()) actual[name] = createHash('sha256').update(servedBytes(name)).digest('hex');
  assert.deepEqual(actual, recorded);
});

test('the joined core runs in strict mode from its first statement', () => {
  const script = coreScript();
  assert.match(script, /^\/\*[\s\S]*?\*\/\s*'use strict';/);
  assert.equal(script.split("'use strict';").length, 2);
  // Assigning an undeclared name throws only under strict mode.
  const probe = script.slice(0, script.indexOf("'use strict';") + 13) + '\nundeclaredProbe = 1;';
  assert.throws(() => vm.runInNewContext(probe), /not defined/);
});
