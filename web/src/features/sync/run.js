/* sync.js — sync through a shared folder (docs/sync.md): the rounds and the save-queue wiring. */
(function () {
  'use strict';
})();
