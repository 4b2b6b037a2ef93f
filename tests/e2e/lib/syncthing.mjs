// Runs Debian's Syncthing for end-to-end tests of sync through a shared folder: N instances on
// this machine, each with its own home and its own folder under one temporary root, that know each
// other by device id at static loopback addresses and share one folder. Nothing leaves the machine:
// global and local discovery, relays, NAT traversal, usage and crash reporting and upgrades are off,
// and every address is on 127.0.0.1 with a port free at the start.
//
//   const sync = await startSyncthing({ count: 2 });
//   sync.folderPath(0)                   the shared folder of instance 0 (give it to a Quorvel host)
//   await sync.waitConnected()           every instance connected to every other one
//   await sync.pause() / sync.resume()   cut the instances off from each other ("offline") and back
//   await sync.waitForFile(1, 'Quorvel/x.qvsync', { bytes })   a file arriving on instance 1
//   await sync.waitInSync()              every instance idle with nothing left to pull
//   sync.conflictCopies()                the conflict copies Syncthing made, on any instance
//   await sync.stop()                    ends every instance it started and removes the root
//
// stop() is safe to call twice and after a failed start; an instance still running when the test
// process ends (also by a signal) is killed then, so no Syncthing outlives its test.
// Syncthing's own log of instance i: sync.log(i); its REST API: sync.api(i, route, init).
import { execFile, spawn } from 'node:child_process';
import { closeSync, existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { randomBytes } from 'node:crypto';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';
import { request } from './host.mjs';

export const syncthingBinary = process.env.SYNCTHING || 'syncthing';
export const sharedFolderId = 'quorvel-e2e';

// The installed Syncthing's version line, or null when it cannot be started here.
export async function syncthingVersion() {
  try {
    const { stdout } = await promisify(execFile)(syncthingBinary, ['--version'], { encoding: 'utf8' });
    return stdout.trim();
  } catch {
    return null;
  }
}

// Every instance this process started and has not seen end, for the last-resort kill when the
// test process ends: normally, or by a signal (the runner's time-out, Ctrl+C), which is then
// raised again so the process still ends the way it was asked to. Syncthing runs as a monitor
// process and the syncing process it starts, so each instance gets a process group of its own and
// the whole group is ended.
const running = new Set();
const roots = new Set();
function killGroup(child) {
  try { process.kill(-child.pid, 'SIGKILL'); } catch { /* gone already */ }
}
function killRunning() {
  for (const child of running) killGroup(child);
  for (const root of roots) rmSync(root, { recursive: true, force: true });
}
process.on('exit', killRunning);
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.once(signal, () => {
    killRunning();
    process.kill(process.pid, signal);
  });
}

// `count` loopback ports that were free a moment ago, all different (held open together while
// they are picked, so the system never hands out one twice).
async function freePorts(count) {
  const servers = [];
  try {
    for (let index = 0; index < count; index += 1) {
      const server = net.createServer();
      await new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(0, '127.0.0.1', resolve);
      });
      servers.push(server);
    }
    return servers.map((server) => server.address().port);
  } finally {
    await Promise.all(servers.map((server) => new Promise((resolve) => server.close(resolve))));
  }
}

const escapeXML = (text) => String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

// The whole configuration of one instance. Written before its first start, so not one connection
// to a discovery server, relay or router is ever tried.
function configXML(instance, instances, { version, rescanIntervalS, watcherDelayS }) {
  const device = (other) => [
    `  <device id="${other.deviceId}" name="quorvel-e2e-${other.index}" compression="metadata" introducer="false">`,
    `    <address>${other === instance ? 'dynamic' : `tcp://127.0.0.1:${other.listenPort}`}</address>`,
    '    <paused>false</paused>',
    '    <autoAcceptFolders>false</autoAcceptFolders>',
    '  </device>',
  ].join('\n');
  return `<configuration version="${version}">
  <folder id="${sharedFolderId}" label="Quorvel" path="${escapeXML(instance.folder)}" type="sendreceive" rescanIntervalS="${rescanIntervalS}" fsWatcherEnabled="true" fsWatcherDelayS="${watcherDelayS}" ignorePerms="false" autoNormalize="true">
    <filesystemType>basic</filesystemType>
${instances.map((other) => `    <device id="${other.deviceId}" introducedBy=""></device>`).join('\n')}
    <minDiskFree unit="%">0</minDiskFree>
    <paused>false</paused>
    <markerName>.stfolder</markerName>
    <maxConflicts>10</maxConflicts>
  </folder>
${instances.map(device).join('\n')}
  <gui enabled="true" tls="false" debugging="false">
    <address>127.0.0.1:${instance.guiPort}</address>
    <apikey>${instance.apiKey}</apikey>
    <theme>default</theme>
  </gui>
  <options>
    <listenAddress>tcp://127.0.0.1:${instance.listenPort}</listenAddress>
    <globalAnnounceEnabled>false</globalAnnounceEnabled>
    <localAnnounceEnabled>false</localAnnounceEnabled>
    <relaysEnabled>false</relaysEnabled>
    <natEnabled>false</natEnabled>
    <announceLANAddresses>false</announceLANAddresses>
    <startBrowser>false</startBrowser>
    <urAccepted>-1</urAccepted>
    <urSeen>3</urSeen>
    <crashReportingEnabled>false</crashReportingEnabled>
    <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
    <reconnectionIntervalS>2</reconnectionIntervalS>
    <minHomeDiskFree unit="%">0</minHomeDiskFree>
    <setLowPriority>false</setLowPriority>
  </options>
</configuration>
`;
}

// Makes an instance's keys with Syncthing's own generator and reads back its device id and the
// configuration version this Syncthing writes.
async function generate(instance) {
  await promisify(execFile)(syncthingBinary, ['generate', `--home=${instance.home}`, '--no-default-folder', '--skip-port-probing'],
    { env: instanceEnvironment(instance) });
  const generated = readFileSync(path.join(instance.home, 'config.xml'), 'utf8');
  const deviceId = /<device id="([A-Z0-9-]{50,})"/.exec(generated)?.[1];
  const version = /<configuration version="(\d+)"/.exec(generated)?.[1];
  if (!deviceId || !version) throw new Error(`syncthing generate wrote no device id or version:\n${generated}`);
  instance.deviceId = deviceId;
  return Number(version);
}

function instanceEnvironment(instance) {
  return {
    ...process.env,
    HOME: instance.root,
    STNOUPGRADE: '1',
    STNORESTART: '1',
    STNODEFAULTFOLDER: '1',
    // Proxies of the test's environment must not take the loopback connections elsewhere.
    all_proxy: '', ALL_PROXY: '', http_proxy: '', HTTP_PROXY: '', https_proxy: '', HTTPS_PROXY: '',
  };
}

function logOf(instance) {
  return existsSync(instance.logFile) ? readFileSync(instance.logFile, 'utf8') : '';
}

async function until(what, probe, timeoutMs, { interval = 100, log = () => '' } = {}) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      last = await probe();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out after ${timeoutMs / 1000} s waiting for ${what}${last instanceof Error ? ` (${last.message})` : ''}\n${log()}`);
    }
    await sleep(interval);
  }
}

// One REST call to an instance; resolves to the parsed JSON answer (or the text when not JSON).
async function rest(instance, route, { method = 'GET', body } = {}) {
  const headers = { 'X-API-Key': instance.apiKey };
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  const answer = await request(`http://127.0.0.1:${instance.guiPort}${route}`, {
    method, headers, body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await answer.text();
  if (!answer.ok) throw new Error(`${method} ${route} on instance ${instance.index}: ${answer.status} ${text}`);
  try { return JSON.parse(text); } catch { return text; }
}

function spawnInstance(instance) {
  const output = openSync(instance.logFile, 'a');
  const child = spawn(syncthingBinary, [
    'serve', `--home=${instance.home}`, '--no-browser', '--no-restart', '--no-upgrade', '--no-default-folder',
  ], { env: instanceEnvironment(instance), stdio: ['ignore', output, output], detached: true });
  closeSync(output);
  running.add(child);
  instance.child = child;
  instance.exited = new Promise((resolve) => child.on('exit', (code, signal) => {
    running.delete(child);
    resolve({ code, signal });
  }));
}

const alive = (instance) => instance.child && instance.child.exitCode === null && instance.child.signalCode === null;

// Asks an instance to shut down through its API and waits; one that does not end in time is killed.
async function stopInstance(instance, graceMs = 10000) {
  if (!alive(instance)) return;
  try {
    await rest(instance, '/rest/system/shutdown', { method: 'POST' });
  } catch {
    try { process.kill(-instance.child.pid, 'SIGTERM'); } catch { /* gone already */ }
  }
  const ended = await Promise.race([instance.exited.then(() => true), sleep(graceMs).then(() => false)]);
  if (!ended) {
    killGroup(instance.child);
    await instance.exited;
  }
  // The monitor ends after the process it watches; anything of the group still there goes now.
  killGroup(instance.child);
}

// Starts `count` instances sharing one folder. `rescanIntervalS` is the full rescan that backs up
// the file-system watcher, `watcherDelayS` how long the watcher gathers changes before a scan.
export async function startSyncthing({ count = 2, rescanIntervalS = 10, watcherDelayS = 1, startTimeoutMs = 30000 } = {}) {
  const root = mkdtempSync(path.join(tmpdir(), 'quorvel-syncthing-'));
  roots.add(root);
  const ports = await freePorts(count * 2);
  const instances = Array.from({ length: count }, (_, index) => {
    const instanceRoot = path.join(root, String(index));
    const instance = {
      index,
      root: instanceRoot,
      home: path.join(instanceRoot, 'home'),
      folder: path.join(instanceRoot, 'Синхронизация'),
      logFile: path.join(instanceRoot, 'syncthing.log'),
      guiPort: ports[index * 2],
      listenPort: ports[index * 2 + 1],
      apiKey: randomBytes(24).toString('hex'),
      deviceId: '',
      child: null,
      exited: Promise.resolve(),
    };
    // The folder marker Syncthing looks for before it syncs a folder.
    mkdirSync(path.join(instance.folder, '.stfolder'), { recursive: true });
    mkdirSync(instance.home, { recursive: true, mode: 0o700 });
    return instance;
  });

  const cluster = {
    root,
    instances,
    folderId: sharedFolderId,
    folderPath: (index) => instances[index].folder,
    deviceId: (index) => instances[index].deviceId,
    log: (index) => logOf(instances[index]),
    api: (index, route, init) => rest(instances[index], route, init),
  };
  const allLogs = () => instances.map((instance) => `--- syncthing ${instance.index}:\n${logOf(instance).slice(-4000)}`).join('\n');
  const eachPeer = async (instance, action) => {
    for (const peer of instances) if (peer !== instance) await action(peer);
  };
  const pick = (which) => (which === undefined ? instances : [].concat(which).map((index) => instances[index]));

  // Every instance connected to every other one (or, with `connected` false, to none).
  cluster.waitConnected = async ({ connected = true, timeoutMs = 30000 } = {}) => {
    await until(connected ? 'the instances to connect' : 'the instances to disconnect', async () => {
      for (const instance of instances) {
        const { connections } = await rest(instance, '/rest/system/connections');
        for (const other of instances) {
          if (other !== instance && Boolean(connections[other.deviceId]?.connected) !== connected) return false;
        }
      }
      return true;
    }, timeoutMs, { interval: 200, log: allLogs });
  };

  // Cuts instances off from their peers: by default every instance pauses every other device, as
  // computers that are offline; with `folder` the shared folder is paused instead (no scanning and
  // no syncing on those instances). resume() undoes either.
  cluster.pause = async ({ instances: which, folder = false } = {}) => {
    for (const instance of pick(which)) {
      if (folder) await rest(instance, `/rest/config/folders/${sharedFolderId}`, { method: 'PATCH', body: { paused: true } });
      else await eachPeer(instance, (peer) => rest(instance, `/rest/system/pause?device=${peer.deviceId}`, { method: 'POST' }));
    }
    if (!folder && which === undefined) await cluster.waitConnected({ connected: false });
  };
  cluster.resume = async ({ instances: which, folder = false } = {}) => {
    for (const instance of pick(which)) {
      if (folder) await rest(instance, `/rest/config/folders/${sharedFolderId}`, { method: 'PATCH', body: { paused: false } });
      else await eachPeer(instance, (peer) => rest(instance, `/rest/system/resume?device=${peer.deviceId}`, { method: 'POST' }));
    }
    if (!folder && which === undefined) await cluster.waitConnected();
  };

  // Asks an instance to scan the shared folder now rather than at its watcher's or timer's pace.
  cluster.scan = (index) => rest(instances[index], `/rest/db/scan?folder=${sharedFolderId}`, { method: 'POST' });

  // Waits until the file `relative` (inside the shared folder) exists on instance `index`, and
  // with `bytes` until it holds exactly those bytes; resolves to its bytes.
  cluster.waitForFile = (index, relative, { bytes, timeoutMs = 30000 } = {}) => {
    const file = path.join(instances[index].folder, relative);
    return until(`${relative} on instance ${index}`, () => {
      if (!existsSync(file)) return null;
      const content = readFileSync(file);
      return !bytes || content.equals(bytes) ? content : null;
    }, timeoutMs, { log: allLogs });
  };

  // Every instance idle with nothing left to pull and every peer at 100 %: the folders are equal.
  cluster.waitInSync = ({ timeoutMs = 30000 } = {}) => until('the folders to be in sync', async () => {
    for (const instance of instances) {
      const status = await rest(instance, `/rest/db/status?folder=${sharedFolderId}`);
      if (status.state !== 'idle' || status.needTotalItems !== 0) return false;
      for (const other of instances) {
        if (other === instance) continue;
        const completion = await rest(instance, `/rest/db/completion?folder=${sharedFolderId}&device=${other.deviceId}`);
        if (completion.completion !== 100) return false;
      }
    }
    return true;
  }, timeoutMs, { interval: 250, log: allLogs });

  // Paths (relative to each shared folder) of the conflict copies Syncthing made, on any instance.
  cluster.conflictCopies = () => instances.flatMap((instance) => walk(instance.folder)
    .filter((relative) => relative.includes('.sync-conflict-')).map((relative) => `${instance.index}: ${relative}`));

  let stopped = false;
  cluster.stop = async () => {
    if (stopped) return;
    stopped = true;
    await Promise.all(instances.map((instance) => stopInstance(instance)));
    rmSync(root, { recursive: true, force: true });
    roots.delete(root);
  };

  try {
    const versions = [];
    for (const instance of instances) versions.push(await generate(instance));
    for (const instance of instances) {
      writeFileSync(path.join(instance.home, 'config.xml'), configXML(instance, instances, { version: versions[instance.index], rescanIntervalS, watcherDelayS }), { mode: 0o600 });
    }
    for (const instance of instances) spawnInstance(instance);
    for (const instance of instances) {
      await until(`Syncthing ${instance.index} to answer`, async () => {
        if (!alive(instance)) throw new Error(`it ended (${instance.child.exitCode ?? instance.child.signalCode})`);
        return (await rest(instance, '/rest/system/ping')).ping === 'pong';
      }, startTimeoutMs, { interval: 200, log: () => logOf(instance) });
    }
    await cluster.waitConnected({ timeoutMs: startTimeoutMs });
  } catch (error) {
    await cluster.stop();
    throw error;
  }
  return cluster;
}

// Every file below `folder`, as paths relative to it (Syncthing's own marker folder left out).
function walk(folder, prefix = '') {
  if (!existsSync(folder)) return [];
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const relative = prefix ? `${prefix}/${entry.name}` : entry.name;
    if (entry.isDirectory()) return entry.name === '.stfolder' ? [] : walk(path.join(folder, entry.name), relative);
    return [relative];
  });
}
