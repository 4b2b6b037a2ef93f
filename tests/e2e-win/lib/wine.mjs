// Runs build-win/Quorvel.exe under Wine with the end-to-end helpers of the Linux tests
// (tests/e2e/lib/host.mjs). One Wine prefix serves the whole run ($WINEPREFIX, else
// build-win/wineprefix, made by scripts/wine-prefix.sh). Wine sets %LOCALAPPDATA% and %TEMP% itself,
// so a test's fresh folders come in through the prefix instead: its Local\Quorvel and
// Temp\Quorvel are links into the test's home (adoptHome), where dataFolderOf(home) and
// windowSessionsOf(home) look, and the Linux helpers read them unchanged.
//   startWinHost(options)  startHost under Wine with the API stand-in browser
//   startWinApp(options)   startApp under Wine with Debian's Chromium, attached over CDP
//   stopWinRun(run)        ends a run as its window's closing would (the Windows build takes no
//                          termination signal as a request to stop)
import { execFile } from 'node:child_process';
import { existsSync, lstatSync, mkdirSync, rmSync, symlinkSync } from 'node:fs';
import { userInfo } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';
import { fileURLToPath } from 'node:url';
import {
  chromiumArguments, dataFolderOf, makeHome, request, runtimeFolderOf, startApp, startHost,
} from '../../e2e/lib/host.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../../..');
export const windowsBinary = process.env.QUORVEL_WINDOWS_BINARY || path.join(root, 'build-win', 'Quorvel.exe');
export const prefix = process.env.WINEPREFIX || path.join(root, 'build-win', 'wineprefix');
export const wineBrowser = path.join(here, 'wine-browser.mjs');
const userProfile = path.join(prefix, 'drive_c', 'users', userInfo().username);
export const roamingFolder = path.join(userProfile, 'AppData', 'Roaming');
const prefixDataFolder = path.join(userProfile, 'AppData', 'Local', 'Quorvel');
const prefixTempFolder = path.join(userProfile, 'Temp', 'Quorvel');

// No Mono or Gecko prompts, no Linux menu entries for the shortcuts the host makes, no Wine chatter.
export const wineEnvironment = {
  WINEPREFIX: prefix,
  WINEDEBUG: '-all',
  WINEDLLOVERRIDES: 'mscoree,mshtml=;winemenubuilder.exe=d',
};

// The Windows form of a Linux path, on Wine's Z: drive (the root of the Linux file system).
export function windowsPath(linuxPath) {
  return `Z:${path.resolve(linuxPath).replaceAll('/', '\\')}`;
}

function linkInto(link, target) {
  mkdirSync(target, { recursive: true, mode: 0o700 });
  mkdirSync(path.dirname(link), { recursive: true });
  try {
    if (lstatSync(link).isSymbolicLink()) rmSync(link);
    else rmSync(link, { recursive: true, force: true });
  } catch { /* nothing there yet */ }
  symlinkSync(target, link);
}

// Makes the prefix's %LOCALAPPDATA%\Quorvel and %TEMP%\Quorvel the test home's data folder and
// runtime folder. One home at a time owns the prefix, as tests run one after another.
export function adoptHome(home) {
  linkInto(prefixDataFolder, dataFolderOf(home));
  linkInto(prefixTempFolder, path.join(runtimeFolderOf(home), 'Quorvel'));
  return home;
}

// Takes the links away again, so no later user of the prefix writes into a removed home.
export function releaseHome() {
  for (const link of [prefixDataFolder, prefixTempFolder]) {
    try {
      if (lstatSync(link).isSymbolicLink()) rmSync(link);
    } catch { /* not there */ }
  }
}

// Options of startHost/startApp/spawnHost for the Windows build (or `binary`) on `home`; `browser`
// is "stand-in" or "chromium" (see wine-browser.mjs).
export function winOptions({ home = makeHome(), env = {}, browser = 'stand-in', binary = windowsBinary, ...rest } = {}) {
  if (!prefixReady()) throw new Error(`the Wine prefix ${prefix} is not ready: run scripts/wine-prefix.sh (make test-win-e2e does)`);
  adoptHome(home);
  return {
    ...rest,
    home,
    command: ['wine', binary],
    env: {
      ...wineEnvironment,
      QUORVEL_BROWSER: windowsPath(wineBrowser),
      QUORVEL_WINE_BROWSER: browser,
      QUORVEL_BROWSER_EXTRA_ARGS: browser === 'chromium' ? chromiumArguments() : undefined,
      ...env,
    },
  };
}

// Ends the run through its window-closing notice and waits for the host to finish its clean-up;
// a host that does not end in time is killed.
export async function stopWinRun(run, { graceMs = 15000 } = {}) {
  if (run.child.exitCode === null && run.child.signalCode === null) {
    try {
      const token = run.token ?? (await run.credentials(2000)).token;
      await request(`${run.baseURL}/api/window-closing`, {
        method: 'POST', headers: { 'X-Quorvel-Token': token, 'Content-Type': 'application/json' }, body: '{}',
      });
    } catch { /* the host is gone or never served */ }
    const ended = await Promise.race([run.exited.then(() => true), sleep(graceMs).then(() => false)]);
    if (!ended) run.child.kill('SIGKILL');
  }
  return run.exited;
}

function finishWith(run, stopBrowser = async () => {}) {
  const home = run.home;
  run.stop = async () => {
    await stopBrowser();
    return stopWinRun(run);
  };
  run.cleanup = async () => {
    await run.stop();
    releaseHome();
    rmSync(home, { recursive: true, force: true });
  };
  return run;
}

export async function startWinHost(options = {}) {
  return finishWith(await startHost(winOptions(options)));
}

export async function startWinApp(options = {}) {
  const app = await startApp({ timeoutMs: 60000, ...winOptions({ ...options, browser: 'chromium' }) });
  app.token = await app.page.evaluate(() => window.__QUORVEL_API_TOKEN);
  // Playwright only lets go of a browser it attached to; Browser.close ends Chromium itself.
  return finishWith(app, async () => {
    if (!app.browser) return;
    await app.browser.newBrowserCDPSession().then((session) => session.send('Browser.close')).catch(() => {});
    await app.browser.close().catch(() => {});
    app.browser = null;
  });
}

// A command of the prefix, e.g. wine('reg', 'query', key): resolves to { code, stdout }.
export async function wine(...args) {
  try {
    const { stdout } = await promisify(execFile)('wine', args, { env: { ...process.env, ...wineEnvironment }, encoding: 'utf8' });
    return { code: 0, stdout };
  } catch (error) {
    return { code: error.code ?? 1, stdout: error.stdout ?? '' };
  }
}

// Made, and with the profile's Desktop inside the prefix rather than linked to the Linux home.
export function prefixReady() {
  return existsSync(path.join(prefix, 'system.reg')) && !lstatSync(path.join(userProfile, 'Desktop')).isSymbolicLink();
}
