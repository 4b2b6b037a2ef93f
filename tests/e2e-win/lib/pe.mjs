// A small reader of the parts of a PE executable the tests check: the subsystem, the DLLs it
// imports and its resource tree (type → name → language → bytes).
import { readFileSync } from 'node:fs';

export function readPE(file) {
  const bytes = readFileSync(file);
  if (bytes.toString('latin1', 0, 2) !== 'MZ') throw new Error(`${file}: no MZ header`);
  const pe = bytes.readUInt32LE(0x3c);
  if (bytes.toString('latin1', pe, pe + 4) !== 'PE\0\0') throw new Error(`${file}: no PE header`);
  const sectionCount = bytes.readUInt16LE(pe + 6);
  const optional = pe + 24;
  const optionalSize = bytes.readUInt16LE(pe + 20);
  if (bytes.readUInt16LE(optional) !== 0x20b) throw new Error(`${file}: not a 64-bit image`);
  const directory = (index) => ({ rva: bytes.readUInt32LE(optional + 112 + index * 8), size: bytes.readUInt32LE(optional + 116 + index * 8) });
  const sections = Array.from({ length: sectionCount }, (_, index) => {
    const at = optional + optionalSize + index * 40;
    return { rva: bytes.readUInt32LE(at + 12), size: Math.max(bytes.readUInt32LE(at + 8), bytes.readUInt32LE(at + 16)), raw: bytes.readUInt32LE(at + 20) };
  });
  const offset = (rva) => {
    const section = sections.find((s) => rva >= s.rva && rva < s.rva + s.size);
    if (!section) throw new Error(`${file}: address 0x${rva.toString(16)} lies in no section`);
    return rva - section.rva + section.raw;
  };
  const cString = (at) => bytes.toString('latin1', at, bytes.indexOf(0, at));

  const imports = [];
  const importTable = directory(1);
  for (let at = offset(importTable.rva); importTable.rva && bytes.readUInt32LE(at + 12); at += 20) {
    imports.push(cString(offset(bytes.readUInt32LE(at + 12))));
  }

  const resourceTable = directory(2);
  const base = resourceTable.rva ? offset(resourceTable.rva) : 0;
  function tree(at, depth) {
    const named = bytes.readUInt16LE(at + 12);
    const ids = bytes.readUInt16LE(at + 14);
    const result = new Map();
    for (let index = 0; index < named + ids; index += 1) {
      const entry = at + 16 + index * 8;
      const name = bytes.readUInt32LE(entry);
      const target = bytes.readUInt32LE(entry + 4);
      const key = name & 0x80000000
        ? bytes.toString('utf16le', base + (name & 0x7fffffff) + 2, base + (name & 0x7fffffff) + 2 + 2 * bytes.readUInt16LE(base + (name & 0x7fffffff)))
        : name;
      if (target & 0x80000000) {
        result.set(key, tree(base + (target & 0x7fffffff), depth + 1));
      } else {
        const data = base + target;
        const start = offset(bytes.readUInt32LE(data));
        result.set(key, bytes.subarray(start, start + bytes.readUInt32LE(data + 4)));
      }
    }
    return result;
  }
  return {
    subsystem: bytes.readUInt16LE(optional + 68),
    imports,
    resources: resourceTable.rva ? tree(base, 0) : new Map(),
  };
}

// The one language's bytes of a resource (type id, name id), or undefined.
export function resource(image, type, name) {
  const languages = image.resources.get(type)?.get(name);
  return languages ? [...languages.values()][0] : undefined;
}
