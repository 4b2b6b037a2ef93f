// What the client benchmarks share: Debian's Chromium, sample statistics, and the page opened
// either on the loopback stand-in of the host or in the window of the real host.
import { chromium } from 'playwright-core';
import { startStandinHost } from './standin-host.mjs';

export function launchChromium() {
  return chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
}

export function summary(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), p95: at(0.95), min: sorted[0], n: sorted.length };
}
export const fmt = (ms) => (ms >= 100 ? ms.toFixed(0) : ms.toFixed(2)) + ' ms';

// The page with `doc` loaded, at 1280×900. With `hostBinary` the real host opens its window and
// the document is saved through it first; otherwise the page talks to the stand-in host.
export async function openPage(browser, doc, hostBinary = null) {
  const ready = (page) => page.waitForFunction(() => window.state && !document.querySelector('#app').classList.contains('loading') && document.querySelector('#view').innerHTML, null, { timeout: 60000 });
  if (hostBinary) {
    process.env.QUORVEL_HOST_BINARY = hostBinary;
    const { startApp } = await import('../../tests/e2e/lib/host.mjs');
    const app = await startApp({ timeoutMs: 60000 });
    await ready(app.page);
    const ok = await app.page.evaluate((text) => saveStateToApi(text), JSON.stringify(doc));
    if (!ok) throw new Error('the host did not take the benchmark document');
    await app.page.reload();
    await ready(app.page);
    await app.page.setViewportSize({ width: 1280, height: 900 });
    return { page: app.page, close: () => app.cleanup() };
  }
  const host = await startStandinHost({ stored: doc });
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  await page.goto(host.baseURL + '/');
  await ready(page);
  return { page, close: async () => { await context.close(); await host.close(); } };
}
