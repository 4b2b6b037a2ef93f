/* The sync interface's English. */
(function () {
  'use strict';
})();
