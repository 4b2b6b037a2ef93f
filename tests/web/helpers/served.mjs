// The client's served files as the build makes them: each one listed in web/src/served.txt is
// its source files joined in order, byte for byte; any other is read from web/ as it is.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const webRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../web');
export const srcRoot = path.join(webRoot, 'src');

// [served name, [source paths relative to web/src]] in the list's order.
export function servedList() {
  const list = [];
  for (const line of fs.readFileSync(path.join(srcRoot, 'served.txt'), 'utf8').split('\n')) {
    if (!line.trim() || line.startsWith('#')) continue;
    if (line.startsWith('  ')) list[list.length - 1][1].push(line.trim());
    else list.push([line.trim(), []]);
  }
  return list;
}

// The bytes of a served file (a path relative to web/, e.g. "static/app.js"), or null.
export function servedBytes(relative) {
  const entry = servedList().find(([name]) => name === relative);
  if (entry) return Buffer.concat(entry[1].map((part) => fs.readFileSync(path.join(srcRoot, part))));
  const file = path.join(webRoot, relative);
  if (!file.startsWith(webRoot + path.sep) || file.startsWith(srcRoot + path.sep)) return null;
  return fs.existsSync(file) && fs.statSync(file).isFile() ? fs.readFileSync(file) : null;
}

export function servedText(relative) {
  const bytes = servedBytes(relative);
  if (bytes === null) throw new Error(`${relative} is not a served file`);
  return bytes.toString('utf8');
}

// The client core: the script the page loads as static/app.js, and its source files.
export function coreParts() { return servedList().find(([name]) => name === 'static/app.js')[1]; }
export function coreScript() { return servedText('static/app.js'); }
