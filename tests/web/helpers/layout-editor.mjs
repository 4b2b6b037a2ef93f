// Helpers shared by the Today and layout-editor client tests.

// Records the save requests of the page (reason per kind) and still lets them run.
export function spySaves(page) {
  const calls = [];
  for (const name of ['saveNow', 'saveImmediately', 'saveCriticalV499', 'saveCheckpointV496']) {
    const original = page.window[name];
    page.window[name] = (reason) => { calls.push([name, reason]); return original(reason); };
  }
  return calls;
}
