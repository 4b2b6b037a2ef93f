// Starts the real host binary for end-to-end tests: a temporary HOME (so a fresh data folder),
// no LOCALAPPDATA, and helpers to read its startup log and stop it.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const hostBinary = process.env.QUORVEL_HOST_BINARY || path.join(root, 'build', 'quorvel');

export function makeHome() {
  return mkdtempSync(path.join(tmpdir(), 'quorvel-e2e-'));
}

export function dataFolderOf(home) {
  return path.join(home, '.quorvel');
}

export function startupLog(home) {
  const file = path.join(dataFolderOf(home), 'Logs', 'startup.log');
  return existsSync(file) ? readFileSync(file, 'utf8') : '';
}

// Waits until `predicate(log)` holds or the time runs out; returns the log.
export async function waitForLog(home, predicate, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const log = startupLog(home);
    if (predicate(log)) return log;
    if (Date.now() > deadline) throw new Error(`startup log did not reach the expected state:\n${log}`);
    await sleep(25);
  }
}

// Spawns the host. `env` entries override the inherited environment; a value of undefined removes
// the variable. Without a display the host cannot show error boxes, so none can block a test.
export function spawnHost({ home = makeHome(), env = {} } = {}) {
  const childEnv = { ...process.env, HOME: home, DISPLAY: '', WAYLAND_DISPLAY: '' };
  delete childEnv.LOCALAPPDATA;
  for (const [name, value] of Object.entries(env)) {
    if (value === undefined) delete childEnv[name];
    else childEnv[name] = value;
  }
  const child = spawn(hostBinary, [], { env: childEnv, stdio: ['ignore', 'pipe', 'pipe'] });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return { home, child, exited };
}

// Spawns the host and waits for "server ready at <url>"; returns the run with its base URL.
export async function startHost(options = {}) {
  const run = spawnHost(options);
  const log = await waitForLog(run.home, (text) => /server ready at (http:\/\/\S+)/.test(text));
  run.baseURL = log.match(/server ready at (http:\/\/\S+)/)[1];
  run.stop = async () => {
    if (run.child.exitCode === null && run.child.signalCode === null) run.child.kill('SIGTERM');
    return run.exited;
  };
  run.cleanup = async () => {
    await run.stop();
    rmSync(run.home, { recursive: true, force: true });
  };
  return run;
}
