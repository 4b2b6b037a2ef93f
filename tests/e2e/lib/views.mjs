// Helpers of the end-to-end tests of the client's views: open the app on one view, and read the
// document the host has stored (through the page, so with its token).
import { startApp } from './host.mjs';

// The five views of the navigation, each as a name and how the page shows it (run in the page).
export const MAIN_VIEWS = [
  ['Today', () => { view = 'today'; render(); }],
  ['Month', () => { view = 'month'; render(); }],
  ['Analytics', () => { view = 'analytics'; render(); }],
  ['Goals', () => { view = 'goals'; render(); }],
  ['Finance', () => { view = 'work'; render(); }],
];

// Starts the app on `home`, waits for the client's first drawing, optionally sizes the window, then
// opens `view` from the sidebar and waits for `ready` (a selector). Returns the app of startApp.
export async function openView(home, view, ready, viewport = null) {
  const app = await startApp({ home });
  try {
    await app.page.waitForFunction(() => window.state && !document.querySelector('#app').classList.contains('loading'), null, { timeout: 20000 });
    if (viewport) await app.page.setViewportSize(viewport);
    await app.page.click(`#nav [data-view="${view}"]`);
    await app.page.waitForSelector(ready);
    return app;
  } catch (error) {
    await app.stop();
    throw error;
  }
}

// The document the host has stored now, or null when it has none or refuses.
export async function hostState(page) {
  return page.evaluate(async () => {
    const response = await fetch('/api/state', { cache: 'no-store' });
    return response.ok ? (await response.json()).state : null;
  });
}
