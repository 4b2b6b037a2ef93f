#!/usr/bin/env node
// The browser that Quorvel.exe starts under Wine in the Windows end-to-end tests (QUORVEL_BROWSER).
// Wine starts Linux programs, but a Linux Chromium cannot use the Windows profile path the host
// hands over, and the host cannot end a Linux process it started through Wine. So this stand-in
//   - maps --user-data-dir from its Windows form with winepath,
//   - starts, by $QUORVEL_WINE_BROWSER, Debian's Chromium ("chromium": the host's arguments, the
//     extra arguments included, go through as they are) or the API stand-in of the Linux tests
//     ("stand-in", the default: it trades the launch secret and reports the token),
//   - takes away the Unix-socket links Linux Chromium keeps in its profile (Singleton*): Wine's file
//     functions stall on them for a minute, so the host's removal of the profile would hang there,
//     which a Windows browser's profile never makes it do,
//   - ends that program once the host's server has stopped answering, as the host does on Windows.
// It ends with the program it started.
import { execFileSync, spawn } from 'node:child_process';
import { readdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const standIn = path.resolve(here, '../../e2e/lib/stand-in-browser.mjs');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const profileSwitch = '--user-data-dir=';

const unixPath = (windowsPath) => execFileSync('winepath', ['-u', windowsPath], { encoding: 'utf8' }).trim();
let profile = null;
const argumentsForLinux = process.argv.slice(2).map((argument) => {
  if (!argument.startsWith(profileSwitch)) return argument;
  profile = unixPath(argument.slice(profileSwitch.length));
  return profileSwitch + profile;
});
const app = argumentsForLinux.find((argument) => argument.startsWith('--app='))?.slice('--app='.length);
if (!app) process.exit(2);
const health = `${new URL(app).origin}/api/health`;

const [program, ...leading] = process.env.QUORVEL_WINE_BROWSER === 'chromium' ? [chromium] : [process.execPath, standIn];
const child = spawn(program, [...leading, ...argumentsForLinux], { stdio: 'ignore' });
child.on('exit', (code, signal) => process.exit(code ?? (signal ? 1 : 0)));
const end = () => { if (child.exitCode === null) child.kill('SIGTERM'); };
process.on('SIGTERM', end);

function removeSingletonLinks() {
  try {
    for (const name of readdirSync(profile)) if (name.startsWith('Singleton')) rmSync(path.join(profile, name), { force: true });
  } catch { /* no profile (yet, or any more) */ }
}

// Three refused probes in a row (about 0.6 s) mean the host has gone.
let refused = 0;
setInterval(async () => {
  if (profile) removeSingletonLinks();
  try {
    await fetch(health, { signal: AbortSignal.timeout(1000) });
    refused = 0;
  } catch {
    if (++refused >= 3) end();
  }
}, 200);
