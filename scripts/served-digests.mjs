#!/usr/bin/env node
// Records the SHA-256 of every joined served file in tests/web/fixtures/served-digests.json.
// Moving or splitting source files never changes them; a change that alters what the page gets
// runs this on purpose, so the diff shows which served files it touched.
import fs from 'node:fs';
import path from 'node:path';
import { createHash } from 'node:crypto';
import { fileURLToPath } from 'node:url';
import { servedBytes, servedList } from '../tests/web/helpers/served.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const digests = {};
for (const [name] of [...servedList()].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))) {
  digests[name] = createHash('sha256').update(servedBytes(name)).digest('hex');
}
fs.writeFileSync(path.join(root, 'tests/web/fixtures/served-digests.json'), JSON.stringify(digests, null, 2) + '\n');
