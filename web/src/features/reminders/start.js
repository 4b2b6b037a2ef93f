  /* ------------------------------------------------------------------ start */

  window.quorvelNotificationsV137 = {
    settingsHtml: settingsHtml,
    bindSettings: bindSettings,
    tick: tick,
    getConfig: getConfig,
    normalize: normalize
  };

  // A replaced document brings its own configuration and tasks: the block is drawn from it, and
  // a reminder about a task it does not hold is taken away.
  window.addEventListener('quorvel-document-replaced', function () {
    redrawSettings();
    var box = openBox;
    if (box && !box.preview && !(habitById(box.taskId))) closeBox();
  });

  onReady(function () {
    tick();
    setInterval(tick, CHECK_EVERY_MS);
  });
})();
