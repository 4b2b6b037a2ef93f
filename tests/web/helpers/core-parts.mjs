// The client core's section files (web/app/, in the order of web/app/parts.txt) joined into the
// script the page loads as static/app.js: the same bytes the build embeds in the host.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const coreDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../web/app');

// The section file names, in order.
export function coreParts() {
  return fs.readFileSync(path.join(coreDir, 'parts.txt'), 'utf8').split('\n')
    .map((line) => line.trim()).filter((line) => line && !line.startsWith('#'));
}

// The joined core script.
export function coreScript() {
  return coreParts().map((part) => fs.readFileSync(path.join(coreDir, part), 'utf8')).join('');
}
