#!/usr/bin/env node
// Start-up time of the host: from spawning the executable to its "UI window confirmed" log line.
//
//   node bench/startup/startup.mjs [runs]        (QUORVEL_HOST_BINARY, CHROMIUM as in the e2e tests)
//
// Two series, each of `runs` starts (default 9), reported as medians:
//   chromium  the real thing: Debian's headless Chromium opens the page and its bridge script.
//   instant   an instant stand-in browser (a shell script with curl) that trades the launch secret
//             and fetches the bridge script, timing itself. Its own time is subtracted, which
//             leaves the host's share: process start, server start, readiness probe, starting the
//             browser process and noticing its first sign of life.
// The browser's share of a real start is the chromium median minus the host's share.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync, chmodSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const hostBinary = process.env.QUORVEL_HOST_BINARY || path.join(root, 'build', 'quorvel');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const runs = Number(process.argv[2] || 9);
const chromiumArgs = '--headless=new --no-sandbox --disable-gpu --disable-quic --no-first-run ' +
  '--disable-background-networking --disable-component-update --disable-sync';

// Writes the instant browser: it records when it started and when the bridge script arrived.
function instantBrowser(folder) {
  const file = path.join(folder, 'instant-browser');
  writeFileSync(file, `#!/bin/sh
start=$(date +%s%N)
for argument in "$@"; do case "$argument" in --app=*) address="\${argument#--app=}";; esac; done
# Linux: the host opens a private page that forwards to the launch address.
case "$address" in file://*) address=$(sed -n 's/.*location.replace("\\([^"]*\\)").*/\\1/p' "\${address#file://}");; esac
base=$(printf '%s' "$address" | sed 's#^\\(http://[^/]*\\).*#\\1#')
curl -s -o /dev/null -c "$QV_BENCH/jar" "$address"
curl -s -o /dev/null -b "$QV_BENCH/jar" "$base/bridge.js"
end=$(date +%s%N)
echo "$start $end" > "$QV_BENCH/instant.times"
exec sleep 3600
`);
  chmodSync(file, 0o755);
  return file;
}

async function oneStart(browser, extraArgs) {
  const home = mkdtempSync(path.join(tmpdir(), 'quorvel-bench-'));
  const runtime = path.join(home, 'runtime');
  mkdirSync(runtime, { mode: 0o700 });
  const log = path.join(home, '.quorvel', 'Logs', 'startup.log');
  const env = { ...process.env, HOME: home, XDG_RUNTIME_DIR: runtime, DISPLAY: '', QUORVEL_BROWSER: browser,
    QUORVEL_BROWSER_EXTRA_ARGS: extraArgs, QV_BENCH: home };
  delete env.LOCALAPPDATA;
  const started = process.hrtime.bigint();
  const child = spawn(hostBinary, [], { env, stdio: 'ignore' });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  let confirmedAt = null;
  while (confirmedAt === null) {
    if (child.exitCode !== null) throw new Error(`the host ended:\n${existsSync(log) ? readFileSync(log, 'utf8') : ''}`);
    if (existsSync(log) && readFileSync(log, 'utf8').includes('UI window confirmed')) confirmedAt = process.hrtime.bigint();
    else await sleep(1);
  }
  const total = Number(confirmedAt - started) / 1e6;
  let inBrowser = null;
  const times = path.join(home, 'instant.times');
  // The stand-in writes its times after the answer it got, so just after the host's log line.
  for (let wait = 0; browser !== chromium && wait < 2000 && !existsSync(times); wait += 1) await sleep(1);
  if (existsSync(times)) {
    const [start, end] = readFileSync(times, 'utf8').trim().split(' ').map(BigInt);
    inBrowser = Number(end - start) / 1e6;
  }
  child.kill('SIGTERM');
  await exited;
  rmSync(home, { recursive: true, force: true });
  return { total, inBrowser };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const scratch = mkdtempSync(path.join(tmpdir(), 'quorvel-bench-bin-'));
try {
  const instant = instantBrowser(scratch);
  const hostShares = [];
  const instantTotals = [];
  for (let run = 0; run < runs; run += 1) {
    const { total, inBrowser } = await oneStart(instant, '');
    instantTotals.push(total);
    hostShares.push(total - inBrowser);
  }
  const chromiumTotals = [];
  for (let run = 0; run < runs; run += 1) chromiumTotals.push((await oneStart(chromium, chromiumArgs)).total);

  const hostShare = median(hostShares);
  const real = median(chromiumTotals);
  const format = (value) => `${value.toFixed(1)} ms`;
  console.log(`runs per series:                       ${runs}`);
  console.log(`start to "UI window confirmed", Chromium: median ${format(real)} (min ${format(Math.min(...chromiumTotals))}, max ${format(Math.max(...chromiumTotals))})`);
  console.log(`same with the instant stand-in browser:   median ${format(median(instantTotals))}`);
  console.log(`host's share (stand-in's own time taken out): median ${format(hostShare)} (${(100 * hostShare / real).toFixed(1)} % of the Chromium start)`);
  console.log(`browser's share of the Chromium start:   ${format(real - hostShare)}`);
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
