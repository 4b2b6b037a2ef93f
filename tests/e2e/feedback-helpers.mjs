// Helpers shared by the feedback and first-run guide end-to-end tests: a stand-in feedback
// service on 127.0.0.1, the screenshot folder and sizes.
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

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

// Where the end-to-end tests put their screenshots.
export const screenshotFolder = process.env.QUORVEL_SCREENSHOTS || path.join(root, 'build', 'screenshots');
export const SCREEN_SIZES = [{ width: 1280, height: 900 }, { width: 390, height: 844 }];
