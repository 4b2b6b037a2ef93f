#!/usr/bin/env node
// A stand-in for the browser, for end-to-end tests that need the host's API but no page. The host
// starts it like a browser (QUORVEL_BROWSER); it does what the page does first: opens the --app
// address (following the private launch page on Linux), trades the launch secret for the session
// cookie, loads /bridge.js (the host's first sign of life) and takes the API token from it. It writes {baseURL, token, cookie, pid} as JSON to
// $QUORVEL_STAND_IN_REPORT, then waits until it is ended or the host that started it is gone.
import { renameSync, writeFileSync } from 'node:fs';
import { launchAddressOf } from './host.mjs';

const app = process.argv.find((argument) => argument.startsWith('--app='))?.slice('--app='.length);
if (!app) process.exit(2);
const address = launchAddressOf(app);
const baseURL = address.origin;
const parent = process.ppid;

async function main() {
  const launch = await fetch(address, { redirect: 'manual' });
  const cookie = (launch.headers.get('set-cookie') || '').split(';')[0];
  if (launch.status !== 303 || !cookie.startsWith('qv_session=')) process.exit(3);
  const bridge = await fetch(`${baseURL}/bridge.js`, { headers: { Cookie: cookie } });
  const script = await bridge.text();
  const token = /window\.__QUORVEL_API_TOKEN=("[0-9a-f]+")/.exec(script)?.[1];
  if (bridge.status !== 200 || !token) process.exit(4);
  const report = process.env.QUORVEL_STAND_IN_REPORT;
  if (report) {
    writeFileSync(`${report}.tmp`, JSON.stringify({ baseURL, token: JSON.parse(token), cookie, pid: process.pid }));
    renameSync(`${report}.tmp`, report);
  }
}

process.on('SIGTERM', () => process.exit(0));
// A host that was killed cannot end us: leave once we have been handed to another parent.
setInterval(() => { if (process.ppid !== parent) process.exit(0); }, 200);
main().catch(() => process.exit(5));
