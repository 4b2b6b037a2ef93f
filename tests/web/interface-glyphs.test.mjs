// Every character the interface draws must exist in the fonts the setup installs (DejaVu and the
// colour emoji font): a missing glyph shows as an empty box. The fullwidth forms (U+FF01–U+FF5E,
// such as "＋") are in neither, so the interface's files must not use them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { repoRoot } from './helpers/harness.mjs';

function interfaceFiles(folder) {
  return fs.readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) return entry.name === 'notes' ? [] : interfaceFiles(full);
    return /\.(js|html|css)$/.test(entry.name) ? [full] : [];
  });
}

test('the interface uses no fullwidth forms, which no installed font draws', () => {
  const found = [];
  for (const file of interfaceFiles(path.join(repoRoot, 'web'))) {
    fs.readFileSync(file, 'utf8').split('\n').forEach((line, index) => {
      for (const match of line.matchAll(/[\uFF01-\uFF5E]/g)) {
        found.push(`${path.relative(repoRoot, file)}:${index + 1} U+${match[0].codePointAt(0).toString(16).toUpperCase()}`);
      }
    });
  }
  assert.deepEqual(found, []);
});
