  /* ---------------------------------------------------------------- resets */

  function confirmLayoutReset() {
    askConfirm({
      title: 'Сбросить раскладку?',
      message: 'Карточки экрана «Сегодня» вернутся к стандартному расположению.',
      okText: 'Сбросить',
      onOk: function () {
        if (!state) return;
        if (!isPlainObject(state.settings)) state.settings = {};
        state.settings.arrowLayoutV122 = null;
        render();
        saveImmediately('layout-reset');
        toast('Раскладка сброшена');
      }
    });
  }

  function confirmPreferencesReset() {
    askConfirm({
      title: 'Сбросить настройки?',
      message: 'Оформление и поведение вернутся к стандартным. Ваши данные останутся на месте.',
      okText: 'Сбросить',
      onOk: resetPreferences
    });
  }
  // Start at sign-in is the system's own setting: the stored mirror keeps its value.
  function resetPreferences() {
    var startup = prefs.startup;
    prefs = normalizePreferences({ active: 'data', startup: startup });
    savePreferences();
    var look = window.quorvelPersonalizationV131;
    if (hasFunction(look, 'reset')) {
      try { look.reset(); } catch (error) { reportQuietlySafe(error); }
    }
    applyPreferences();
    render();
    toast('Настройки сброшены');
  }

