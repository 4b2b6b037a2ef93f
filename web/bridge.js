/* Stand-by bridge for opening the page straight from disk: the server answers /bridge.js with a
   generated script instead, so this only makes sure the boot-state global exists. */
window.__QUORVEL_BOOT_STATE = window.__QUORVEL_BOOT_STATE || null;
