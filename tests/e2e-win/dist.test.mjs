// The release archives of make dist: each unpacks to one folder with exactly its files, matches its
// SHA-256 sum, and its program starts once from there. The Windows one starts from a bare folder in
// a prefix that holds no MinGW runtime DLLs, so a start proves the executable carries its runtime.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startHost, waitForLog } from '../e2e/lib/host.mjs';
import { prefix, startWinHost } from './lib/wine.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const dist = path.join(root, 'dist');
const version = /kProductVersion = "([\d.]+)"/.exec(readFileSync(path.join(root, 'host', 'version.h'), 'utf8'))[1];
const archives = {
  windows: { name: `Quorvel-${version}-windows-x64.zip`, folder: `Quorvel-${version}-windows-x64`, files: ['Quorvel.exe', 'README.txt'] },
  linux: { name: `quorvel-${version}-linux-x64.tar.gz`, folder: `quorvel-${version}-linux-x64`, files: ['quorvel', 'quorvel.desktop', 'quorvel.svg'] },
};

function unpack(archive) {
  const into = mkdtempSync(path.join(tmpdir(), 'quorvel-dist-'));
  const file = path.join(dist, archive.name);
  if (file.endsWith('.zip')) execFileSync('unzip', ['-q', file, '-d', into]);
  else execFileSync('tar', ['-xzf', file, '-C', into]);
  assert.deepEqual(readdirSync(into), [archive.folder], archive.name);
  assert.deepEqual(readdirSync(path.join(into, archive.folder)).sort(), archive.files, archive.name);
  return { into, folder: path.join(into, archive.folder) };
}

test('SHA256SUMS holds the true sums of both archives', () => {
  const lines = readFileSync(path.join(dist, 'SHA256SUMS'), 'utf8').trim().split('\n');
  const sums = Object.fromEntries(lines.map((line) => line.split(/ {2}/).reverse()));
  assert.deepEqual(Object.keys(sums).sort(), [archives.windows.name, archives.linux.name].sort());
  for (const [name, sum] of Object.entries(sums)) {
    assert.equal(createHash('sha256').update(readFileSync(path.join(dist, name))).digest('hex'), sum, name);
  }
});

// Unpacks the archive, hands its folder to `body`, and removes it again.
async function withUnpacked(archive, body) {
  const { into, folder } = unpack(archive);
  try {
    await body(folder);
  } finally {
    rmSync(into, { recursive: true, force: true });
  }
}

// A started run of an unpacked host: its window is confirmed and its API answers; then it ends.
async function assertStartsOnce(run) {
  try {
    await waitForLog(run.home, (log) => log.includes(' UI window confirmed\n'), 30000, run.child);
    assert.equal((await run.api('/api/health')).status, 200);
  } finally {
    await run.cleanup();
  }
}

test('the Windows archive: Quorvel.exe and its read-me; it starts under Wine from the bare folder', () => withUnpacked(archives.windows, async (folder) => {
  const readme = readFileSync(path.join(folder, 'README.txt'), 'utf8');
  assert.ok(readme.includes(`Quorvel ${version}`) && readme.includes('%LOCALAPPDATA%\\Quorvel'), readme);
  assert.ok(readme.split('\n').slice(0, -1).every((line) => line.endsWith('\r')), 'Windows line ends');
  const runtimes = execFileSync('find', [prefix, '-iname', 'lib*.dll'], { encoding: 'utf8' }).trim();
  assert.equal(runtimes, '', 'the prefix holds no MinGW runtime DLLs');
  await assertStartsOnce(await startWinHost({ binary: path.join(folder, 'Quorvel.exe'), env: { WINEPATH: undefined } }));
}));

test('the Linux archive: the host, its .desktop file and icon; the host starts from there', () => withUnpacked(archives.linux, async (folder) => {
  assert.equal(statSync(path.join(folder, 'quorvel')).mode & 0o111, 0o111, 'the host is executable');
  const desktop = readFileSync(path.join(folder, 'quorvel.desktop'), 'utf8');
  for (const line of ['[Desktop Entry]', 'Type=Application', 'Name=Quorvel', 'Exec=quorvel', 'Icon=quorvel', 'Terminal=false']) {
    assert.ok(desktop.split('\n').includes(line), line);
  }
  assert.match(readFileSync(path.join(folder, 'quorvel.svg'), 'utf8'), /<svg[\s>]/);
  await assertStartsOnce(await startHost({ command: [path.join(folder, 'quorvel')] }));
}));
