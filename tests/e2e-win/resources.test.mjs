// The Windows executable's own make-up: a GUI program (no console window), no compiler runtime
// DLLs to carry beside it, the application icon twice and the version record, and no manifest.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readPE, resource } from './lib/pe.mjs';
import { windowsBinary } from './lib/wine.mjs';

const RT_ICON = 3;
const RT_GROUP_ICON = 14;
const RT_VERSION = 16;
const RT_MANIFEST = 24;
const image = readPE(windowsBinary);

test('Quorvel.exe is a GUI program that needs only system DLLs', () => {
  assert.equal(image.subsystem, 2, 'IMAGE_SUBSYSTEM_WINDOWS_GUI');
  const foreign = image.imports.filter((name) => !/^(api-ms-win-[a-z0-9-]+|[a-z0-9_]+)\.dll$/i.test(name)
    || /^lib|mingw|pthread|gcc|stdc\+\+/i.test(name));
  assert.deepEqual(foreign, [], `imports: ${image.imports.join(', ')}`);
  assert.ok(image.imports.some((name) => /^kernel32\.dll$/i.test(name)));
  assert.equal(image.resources.get(RT_MANIFEST), undefined, 'no manifest: it runs with the rights of its user');
});

test('icon groups 1 and 32512 each hold the seven sizes at 32 bits per pixel', () => {
  for (const group of [1, 32512]) {
    const directory = resource(image, RT_GROUP_ICON, group);
    assert.ok(directory, `icon group ${group}`);
    const count = directory.readUInt16LE(4);
    const entries = Array.from({ length: count }, (_, index) => {
      const at = 6 + index * 14;
      return { side: directory[at] || 256, bits: directory.readUInt16LE(at + 6), id: directory.readUInt16LE(at + 12) };
    });
    assert.deepEqual(entries.map((entry) => entry.side), [16, 24, 32, 48, 64, 128, 256], `group ${group}`);
    for (const entry of entries) {
      assert.equal(entry.bits, 32, `group ${group}, ${entry.side} px`);
      assert.ok(resource(image, RT_ICON, entry.id)?.length > 0, `group ${group}: icon image ${entry.id} is present`);
    }
  }
});

test('the version record says 1.0.4.0 and names the product', () => {
  const record = resource(image, RT_VERSION, 1);
  assert.ok(record, 'a version record');
  const fixed = record.indexOf(Buffer.from([0xbd, 0x04, 0xef, 0xfe]));
  assert.ok(fixed > 0, 'VS_FIXEDFILEINFO');
  const version = (at) => [record.readUInt16LE(at + 2), record.readUInt16LE(at), record.readUInt16LE(at + 6), record.readUInt16LE(at + 4)].join('.');
  assert.equal(version(fixed + 8), '1.0.4.0', 'file version');
  assert.equal(version(fixed + 16), '1.0.4.0', 'product version');
  const text = record.toString('utf16le');
  for (const [name, value] of [['FileDescription', 'Quorvel для Windows'], ['InternalName', 'Quorvel'],
    ['OriginalFilename', 'Quorvel.exe'], ['ProductName', 'Quorvel']]) {
    assert.match(text, new RegExp(`${name}\\0+${value.replace('.', '\\.')}\\0`), name);
  }
});
