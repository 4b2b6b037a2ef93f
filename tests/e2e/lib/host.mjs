// Starts the real host binary for end-to-end tests. Every run gets a temporary HOME (so a fresh data
// folder), no LOCALAPPDATA, no display, and its own XDG_RUNTIME_DIR (so its own single-instance
// lock and browser profiles, whatever else runs on the machine).
//
// Two ways to start it:
//   startHost()  the host with a stand-in browser (stand-in-browser.mjs) that only trades the launch
//                secret for the cookie and loads the bridge script: for tests of the host's API.
//                Returns { home, child, exited, baseURL, credentials(), api(), stop(), cleanup() }.
//   startApp()   the host with Debian's Chromium, headless, attached over CDP with playwright-core:
//                for tests of the client in its real window. Returns { home, child, exited, baseURL,
//                browser, page, profile, log(), stop(), cleanup() }.
// Lower-level helpers: makeHome, dataFolderOf, runtimeFolderOf, windowSessionsOf, startupLog,
// waitForLog, spawnHost, request, chromiumArguments, processesUsing, launchAddressOf,
// profileOfLastAttempt.
import { spawn } from 'node:child_process';
import http from 'node:http';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../../..');
export const hostBinary = process.env.QUORVEL_HOST_BINARY || path.join(root, 'build', 'quorvel');
export const standInBrowser = path.join(here, 'stand-in-browser.mjs');
export const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

export function makeHome() {
  return mkdtempSync(path.join(tmpdir(), 'quorvel-e2e-'));
}

export function dataFolderOf(home) {
  return path.join(home, '.quorvel');
}

// The run's XDG_RUNTIME_DIR: the instance lock and Quorvel/WindowSessions live here.
export function runtimeFolderOf(home) {
  return path.join(home, 'runtime');
}

export function windowSessionsOf(home) {
  return path.join(runtimeFolderOf(home), 'Quorvel', 'WindowSessions');
}

// The browser profile folders that exist right now.
export function profileFolders(home) {
  const folder = windowSessionsOf(home);
  return existsSync(folder) ? readdirSync(folder).map((name) => path.join(folder, name)) : [];
}

export function startupLog(home) {
  const file = path.join(dataFolderOf(home), 'Logs', 'startup.log');
  return existsSync(file) ? readFileSync(file, 'utf8') : '';
}

// Waits until `predicate(log)` holds or the time runs out; returns the log. With `child`, a host
// that ended before that fails the wait at once.
export async function waitForLog(home, predicate, timeoutMs = 10000, child = null) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const log = startupLog(home);
    if (predicate(log)) return log;
    if (child && (child.exitCode !== null || child.signalCode !== null)) {
      throw new Error(`the host ended (${child.exitCode ?? child.signalCode}) first; startup log:\n${log}`);
    }
    if (Date.now() > deadline) throw new Error(`startup log did not reach the expected state:\n${log}`);
    await sleep(25);
  }
}

// The launch address behind the browser's --app= value: on Linux the host hands over a private
// page (file://…/launch.html) that forwards to it, so the secret is in no process's arguments.
export function launchAddressOf(app) {
  const opened = new URL(app);
  if (opened.protocol !== 'file:') return opened;
  const page = readFileSync(fileURLToPath(opened), 'utf8');
  return new URL(JSON.parse(/location\.replace\(("[^"]*")\)/.exec(page)[1]));
}

// Chromium's switches for a test run: headless (unless told otherwise), no sandbox (tests run as
// root), a Russian browser language (the interface language "Как в Windows" resolves from it), and
// none of the background connections this machine's closed network refuses. The
// debugging port is 0: Chromium picks one and names it in the profile's DevToolsActivePort file.
export function chromiumArguments({ headless = true } = {}) {
  return [
    ...(headless ? ['--headless=new'] : []),
    '--no-sandbox', '--accept-lang=ru-RU', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--remote-debugging-port=0',
  ].join(' ');
}

// Spawns the host. `env` entries override the defaults and the inherited environment; a value of
// undefined removes the variable. Without a display the host cannot show error boxes, so none can
// block a test. The browser defaults to the stand-in. `command` (the program and its first
// arguments) replaces the host binary, e.g. ['wine', 'Quorvel.exe'] for the Windows build.
export function spawnHost({ home = makeHome(), env = {}, command = [hostBinary] } = {}) {
  mkdirSync(runtimeFolderOf(home), { recursive: true, mode: 0o700 });
  const childEnv = {
    ...process.env,
    HOME: home,
    DISPLAY: '',
    WAYLAND_DISPLAY: '',
    XDG_RUNTIME_DIR: runtimeFolderOf(home),
    QUORVEL_BROWSER: standInBrowser,
    QUORVEL_STAND_IN_REPORT: path.join(home, 'stand-in-browser.json'),
  };
  delete childEnv.LOCALAPPDATA;
  delete childEnv.QUORVEL_BROWSER_EXTRA_ARGS;
  for (const [name, value] of Object.entries(env)) {
    if (value === undefined) delete childEnv[name];
    else childEnv[name] = value;
  }
  const child = spawn(command[0], command.slice(1), { env: childEnv, stdio: ['ignore', 'pipe', 'pipe'] });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  // Programs the host started may hold its output pipes long after it ended (under Wine, the
  // prefix's own services inherit them and live on), which would keep the test process from ever
  // ending. Once the host has gone and its last words are in, the pipes are let go.
  child.on('exit', () => {
    setTimeout(() => {
      child.stdout?.destroy();
      child.stderr?.destroy();
    }, 1000).unref();
  });
  return { home, child, exited };
}

// Asks the host to end (SIGTERM: it stops the server, ends the browser and removes its profile) and
// waits; a host that does not end within `graceMs` is killed.
async function stopHost(run, graceMs = 10000) {
  if (run.child.exitCode === null && run.child.signalCode === null) run.child.kill('SIGTERM');
  const ended = await Promise.race([run.exited.then(() => true), sleep(graceMs).then(() => false)]);
  if (!ended) run.child.kill('SIGKILL');
  return run.exited;
}

// One HTTP request on a connection of its own that is closed afterwards, so no idle keep-alive
// connection of the test holds the host's server open at its stop. Resolves to a fetch Response.
export function request(url, { method = 'GET', headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const outgoing = http.request(url, { method, agent: false, headers: { ...headers, Connection: 'close' } }, (incoming) => {
      const chunks = [];
      incoming.on('data', (chunk) => chunks.push(chunk));
      incoming.on('error', reject);
      incoming.on('end', () => {
        const responseHeaders = new Headers();
        for (const [name, value] of Object.entries(incoming.headers)) {
          for (const item of [].concat(value)) responseHeaders.append(name, item);
        }
        const content = Buffer.concat(chunks);
        resolve(new Response(content.length ? content : null, { status: incoming.statusCode, headers: responseHeaders }));
      });
    });
    outgoing.on('error', reject);
    if (body !== undefined) outgoing.write(body);
    outgoing.end();
  });
}

// Spawns the host and waits for "server ready at <url>"; returns the run with its base URL.
// A reused home keeps the lines of earlier runs, so waits count lines and addresses come from
// the last ready line.
const readyLines = (text) => [...text.matchAll(/server ready at (http:\/\/\S+)/g)];
const lastBaseURL = (text) => readyLines(text).at(-1)[1];
const countOf = (text, needle) => text.split(needle).length - 1;

// credentials() waits for the stand-in browser and returns { token, cookie }; api(path, init)
// sends one request to the host with the token header (see request()).
export async function startHost(options = {}) {
  const before = options.home ? readyLines(startupLog(options.home)).length : 0;
  const run = spawnHost(options);
  const log = await waitForLog(run.home, (text) => readyLines(text).length > before, 10000, run.child);
  run.baseURL = lastBaseURL(log);
  run.credentials = async (timeoutMs = 10000) => {
    const report = path.join(run.home, 'stand-in-browser.json');
    const deadline = Date.now() + timeoutMs;
    while (!existsSync(report)) {
      if (Date.now() > deadline) throw new Error(`the stand-in browser reported nothing:\n${startupLog(run.home)}`);
      await sleep(20);
    }
    const { token, cookie } = JSON.parse(readFileSync(report, 'utf8'));
    return { token, cookie };
  };
  run.api = async (route, { method = 'GET', headers = {}, body } = {}) => {
    const { token } = await run.credentials();
    return request(`${run.baseURL}${route}`, { method, headers: { ...headers, 'X-Quorvel-Token': token }, body });
  };
  run.stop = () => stopHost(run);
  run.cleanup = async () => {
    await run.stop();
    rmSync(run.home, { recursive: true, force: true });
  };
  return run;
}

// The processes whose command line names `text` (for example a profile folder): [{ pid, command }].
export function processesUsing(text) {
  const found = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const command = readFileSync(`/proc/${name}/cmdline`, 'utf8').split('\0').join(' ');
      const state = /\)\s+(\S)/.exec(readFileSync(`/proc/${name}/stat`, 'utf8'))?.[1];
      if (command.includes(text) && state !== 'Z') found.push({ pid: Number(name), command });
    } catch { /* the process ended meanwhile */ }
  }
  return found;
}

async function waitFor(what, probe, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// Starts the host with Debian's Chromium and attaches to its window over CDP. `headless: false`
// shows a real window (give `env.DISPLAY`). Waits for "UI window confirmed" and for the page.
// On a busy two-core machine a cold Chromium can take most of the host's 20 s limit, and its
// debugging port may refuse a first connection; the waits here are generous (a minute to attach)
// so that only a real failure fails a test.
// A fresh data folder opens the first-run guide over the page. Tests of other views mark it done in
// the page (it is saved with their next change) and take it away, so their clicks reach the view;
// the guide's own tests ask for it with { firstRunGuide: true }. The guide looks for a document
// every 200 ms, and the document it finds first may still be replaced by the copy the client
// chooses, so the flag is set once the client has drawn and the guide's look has been taken.
// A locked page has no document and no guide.
async function passFirstRunGuide(page) {
  const drawn = await page.waitForFunction(() => document.querySelector('.pin-lock-v128')
    || (window.state && window.state.settings && !document.querySelector('#app.loading')), null, { timeout: 20000 })
    .then(() => true, () => false);
  if (!drawn || await page.$('.pin-lock-v128')) return;
  await sleep(600);
  await page.evaluate(() => {
    state.settings.onboardingV140Done = true;
    const guide = document.querySelector('.onboarding-v140');
    if (!guide) return;
    guide.remove();
    document.getElementById('app')?.removeAttribute('inert');
  });
}

// The profile folder of the newest browser attempt in the log: after "UI window confirmed" that is
// the window's own, never one an earlier run left behind. The log names it as the host sees it
// (under Wine in its Windows form), so its last element is looked up in windowSessionsOf(home).
export function profileOfLastAttempt(home, log = startupLog(home)) {
  const attempt = [...log.matchAll(/ browser attempt: .*? profile=(.+?) url=/g)].at(-1);
  return attempt ? path.join(windowSessionsOf(home), attempt[1].split(/[\\/]/).at(-1)) : null;
}

// Attaches over CDP once the profile's DevToolsActivePort names a port that answers. Chromium
// writes the file when it listens, but on a loaded machine (and under Wine) a first connection can
// still be refused, so both the file and the connection are tried again until the deadline.
async function attachToBrowser(chromium, profile, child, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  const portFile = path.join(profile, 'DevToolsActivePort');
  let lastError = null;
  for (;;) {
    const port = existsSync(portFile) ? readFileSync(portFile, 'utf8').split('\n')[0].trim() : '';
    if (port) {
      try {
        return await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { timeout: Math.max(5000, deadline - Date.now()) });
      } catch (error) {
        lastError = error;
      }
    }
    if (child.exitCode !== null || child.signalCode !== null) throw new Error(`the host ended before its browser could be attached: ${lastError?.message ?? 'no debugging port'}`);
    if (Date.now() > deadline) {
      throw new Error(`the browser's debugging port did not answer within ${timeoutMs / 1000} s (${profile}): ${lastError?.message ?? 'no DevToolsActivePort file'}`);
    }
    await sleep(250);
  }
}

export async function startApp({ home = makeHome(), env = {}, headless = true, timeoutMs = 40000, attachTimeoutMs = 60000, firstRunGuide = false, command } = {}) {
  const { chromium } = await import('playwright-core');
  const confirmedBefore = countOf(startupLog(home), 'UI window confirmed');
  const run = spawnHost({
    home,
    command,
    env: { QUORVEL_BROWSER: chromiumPath, QUORVEL_BROWSER_EXTRA_ARGS: chromiumArguments({ headless }), ...env },
  });
  const app = { ...run, browser: null, page: null, profile: null, log: () => startupLog(home) };
  app.stop = async () => {
    if (app.browser) await app.browser.close().catch(() => {});
    app.browser = null;
    return stopHost(run);
  };
  app.cleanup = async () => {
    await app.stop();
    rmSync(home, { recursive: true, force: true });
  };
  try {
    const log = await waitForLog(home, (text) => countOf(text, 'UI window confirmed') > confirmedBefore, timeoutMs, run.child);
    app.baseURL = lastBaseURL(log);
    app.profile = profileOfLastAttempt(home, log);
    if (!app.profile) throw new Error(`the startup log names no browser profile:\n${log}`);
    app.browser = await attachToBrowser(chromium, app.profile, run.child, attachTimeoutMs);
    app.page = await waitFor('the page', () => app.browser.contexts().flatMap((c) => c.pages())
      .find((page) => page.url().startsWith(app.baseURL)), 30000);
    if (!firstRunGuide) await passFirstRunGuide(app.page);
    return app;
  } catch (error) {
    await app.cleanup();
    throw error;
  }
}
