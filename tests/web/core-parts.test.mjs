// The client core's section files: every file is listed once, the served script's header names
// every part, and strict mode covers the whole joined script.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import vm from 'node:vm';
import { coreDir, coreParts, coreScript } from './helpers/core-parts.mjs';

test('every section file is listed exactly once and the header names each of them', () => {
  const parts = coreParts();
  const files = fs.readdirSync(coreDir).filter((name) => name.endsWith('.js')).sort();
  assert.deepEqual([...parts].sort(), files);
  assert.equal(new Set(parts).size, parts.length);
  assert.equal(parts[0], 'header.js');
  const header = coreScript().slice(0, coreScript().indexOf('*/'));
  assert.deepEqual(parts.filter((part) => !header.includes(part)), []);
});

test('the joined script runs in strict mode from its first statement', () => {
  const script = coreScript();
  assert.match(script, /^\/\*[\s\S]*?\*\/\s*'use strict';/);
  assert.equal(script.split("'use strict';").length, 2);
  // Assigning an undeclared name throws only under strict mode.
  const probe = script.slice(0, script.indexOf("'use strict';") + 13) + '\nundeclaredProbe = 1;';
  assert.throws(() => vm.runInNewContext(probe), /not defined/);
});
