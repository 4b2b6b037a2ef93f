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

// What each make target installs before it runs, asked of scripts/setup.sh --print on a machine
// whose installed packages and programs on PATH the case sets (a stand-in dpkg-query answers).
const setup = path.join(root, 'scripts', 'setup.sh');
function groupsOf(target) {
  const recipe = execFileSync('make', ['-n', '-s', target], { cwd: root, encoding: 'utf8' });
  return [...recipe.matchAll(/scripts\/setup\.sh ([^\n;&|]*)/g)].flatMap((m) => m[1].trim().split(/\s+/));
}
function missingFor(groups, { installed = [], programs = [], env = {} } = {}) {
  const bin = mkdtempSync(path.join(tmpdir(), 'quorvel-setup-'));
  try {
    writeFileSync(path.join(bin, 'dpkg-query'), [
      '#!/bin/bash',
      'for name in $QUORVEL_TEST_INSTALLED; do [[ "$name" == "${!#}" ]] && { printf "install ok installed"; exit 0; }; done',
      'exit 1', ''].join('\n'), { mode: 0o755 });
    for (const program of programs) writeFileSync(path.join(bin, program), '#!/bin/bash\n', { mode: 0o755 });
    const printed = execFileSync('/bin/bash', [setup, '--print', ...groups], {
      env: { PATH: bin, QUORVEL_TEST_INSTALLED: installed.join(' '), ...env }, encoding: 'utf8',
    });
    return printed.split('\n').filter(Boolean);
  } finally {
    rmSync(bin, { recursive: true, force: true });
  }
}

test('make run installs Chromium only when no browser the host looks for is there, and a notifier', () => {
  const groups = groupsOf('run');
  assert.ok(groups.includes('build') && groups.includes('run'), groups.join(' '));
  const elsewhere = mkdtempSync(path.join(tmpdir(), 'quorvel-browser-'));
  const ownBrowser = path.join(elsewhere, 'vivaldi');
  writeFileSync(ownBrowser, '#!/bin/bash\n', { mode: 0o755 });
  const cases = [
    { name: 'a fresh desktop with Firefox only', programs: ['firefox'], chromium: true },
    { name: 'Google Chrome installed', programs: ['google-chrome'], chromium: false },
    { name: 'Chromium under its Ubuntu name', programs: ['chromium-browser'], chromium: false },
    { name: 'Microsoft Edge installed', programs: ['microsoft-edge'], chromium: false },
    { name: 'QUORVEL_BROWSER names a browser elsewhere', env: { QUORVEL_BROWSER: ownBrowser }, chromium: false },
    { name: 'QUORVEL_BROWSER names a file that is not there', env: { QUORVEL_BROWSER: path.join(elsewhere, 'gone') }, chromium: true },
  ];
  try {
    for (const c of cases) {
      const missing = missingFor(groups, c);
      assert.equal(missing.includes('chromium'), c.chromium, `${c.name}: ${missing.join(' ')}`);
      for (const wanted of ['libnotify-bin', 'fonts-noto-color-emoji', 'g++']) assert.ok(missing.includes(wanted), `${c.name}: ${wanted}`);
    }
  } finally {
    rmSync(elsewhere, { recursive: true, force: true });
  }
  assert.deepEqual(missingFor(groups, { installed: missingFor(groups), programs: ['chromium'] }), [], 'nothing twice');
});

// The host tests start Xvfb and call xdg-user-dir; the browser tests need Chromium and the emoji
// font (without it the views' icons are empty boxes).
test('every test target installs the tools its tests start before it runs them', () => {
  const needs = {
    'test-host': ['xvfb', 'xauth', 'xdg-user-dirs', 'googletest'],
    'test-e2e': ['chromium', 'xvfb', 'fonts-noto-color-emoji', 'nodejs', 'syncthing'],
    'test-win': ['wine', 'mingw-w64'],
    'test-win-e2e': ['chromium', 'wine', 'zip', 'unzip', 'nodejs'],
  };
  for (const [target, packages] of Object.entries(needs)) {
    const missing = missingFor(groupsOf(target), { programs: [] });
    for (const name of packages) assert.ok(missing.includes(name), `${target} installs ${name}: ${missing.join(' ')}`);
  }
});
