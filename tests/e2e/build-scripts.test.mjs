// The build scripts' own logic: the Windows build's cpp-httplib source comes from the machine's
// configured apt sources, read as their source-package twins, and the script names no host itself.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const script = path.join(root, 'scripts', 'fetch-httplib-source.sh');

test('the httplib source list is derived from the configured apt sources, one-line and deb822 alike', () => {
  const etc = mkdtempSync(path.join(tmpdir(), 'quorvel-apt-'));
  // A stanza's fields other than Types pass through unchanged.
  const debStanza = ['URIs: http://deb.example/debian', 'Suites: trixie trixie-updates', 'Components: main',
    'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'];
  try {
    mkdirSync(path.join(etc, 'sources.list.d'));
    writeFileSync(path.join(etc, 'sources.list'), [
      '# a comment naming deb http://example.invalid/commented',
      'deb [signed-by=/usr/share/keyrings/mirror.gpg] http://mirror.example/debian trixie main contrib',
      '  deb http://proxy.example:3142/debian trixie-updates main',
      'deb-src http://already.example/debian trixie main',
      '',
    ].join('\n'));
    writeFileSync(path.join(etc, 'sources.list.d', 'extra.list'), 'deb http://extra.example/debian sid main\n');
    writeFileSync(path.join(etc, 'sources.list.d', 'ignored.list.disabled'), 'deb http://ignored.example/ sid main\n');
    writeFileSync(path.join(etc, 'sources.list.d', 'debian.sources'), [
      'Types: deb',
      ...debStanza,
      '',
      'Types: deb-src',
      'URIs: http://only-sources.example/debian',
      'Suites: trixie',
      'Components: main',
      '',
      'Types: deb deb-src',
      'URIs: http://both.example/debian',
      'Suites: trixie-security',
      'Components: main',
      '',
    ].join('\n'));
    const printed = execFileSync(script, ['--print-sources'], { env: { ...process.env, APT_ETC_DIR: etc }, encoding: 'utf8' });
    assert.equal(printed, [
      'deb-src [signed-by=/usr/share/keyrings/mirror.gpg] http://mirror.example/debian trixie main contrib',
      'deb-src http://proxy.example:3142/debian trixie-updates main',
      'deb-src http://extra.example/debian sid main',
      'Types: deb-src',
      ...debStanza,
      '',
      'Types: deb-src',
      'URIs: http://both.example/debian',
      'Suites: trixie-security',
      'Components: main',
      '',
      '',
    ].join('\n'));
  } finally {
    rmSync(etc, { recursive: true, force: true });
  }
});

test('the build scripts name no package host or release of their own', () => {
  for (const name of ['fetch-httplib-source.sh', 'setup.sh']) {
    const text = readFileSync(path.join(root, 'scripts', name), 'utf8');
    assert.doesNotMatch(text, /\b[a-z]+:\/\/|\bdebian\.org\b|\b(bookworm|trixie|bullseye)\b/, name);
  }
});

// The views draw icons with emoji; without a colour emoji font they show as empty boxes.
test('setup installs the colour emoji font for make run and for the browser tests', () => {
  const text = readFileSync(path.join(root, 'scripts', 'setup.sh'), 'utf8');
  for (const group of ['build', 'browser']) {
    const packages = new RegExp(`\\[${group}\\]="([^"]*)"`).exec(text)?.[1] ?? '';
    assert.ok(packages.split(/\s+/).includes('fonts-noto-color-emoji'), `${group}: ${packages}`);
  }
});
