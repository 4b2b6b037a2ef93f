/* The settings section "Синхронизация" and the save indicator's sync state. */
(function () {
  'use strict';
})();
