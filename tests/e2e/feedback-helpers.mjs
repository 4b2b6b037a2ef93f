// Helpers shared by the feedback and first-run guide end-to-end tests: a stand-in feedback
// service on 127.0.0.1 and the axe-core check of one part of the page.
import http from 'node:http';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const axeScript = path.join(root, 'node_modules', 'axe-core', 'axe.min.js');

// A stand-in feedback service that records every POST it gets ({ method, url, type, body }) and
// answers `status`.
export async function startService(status = 200) {
  const received = [];
  const server = http.createServer((request, response) => {
    const chunks = [];
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => {
      received.push({ method: request.method, url: request.url, type: request.headers['content-type'],
        body: JSON.parse(Buffer.concat(chunks).toString('utf8')) });
      response.writeHead(status, { 'Content-Type': 'application/json' }).end('{}');
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { received, address: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((resolve) => server.close(resolve)) };
}

// The serious and critical findings of axe-core inside `selector`. The page's policy refuses
// injected script tags; an evaluation from the debugger is not subject to it.
export async function axeFindings(page, selector) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(readFileSync(axeScript, 'utf8'));
  return page.evaluate(async (context) => {
    const result = await window.axe.run(context, { resultTypes: ['violations'] });
    return result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  }, selector);
}

// Where the end-to-end tests put their screenshots.
export const screenshotFolder = process.env.QUORVEL_SCREENSHOTS || path.join(root, 'build', 'screenshots');
export const SCREEN_SIZES = [{ width: 1280, height: 900 }, { width: 390, height: 844 }];
