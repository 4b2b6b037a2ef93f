  /* ---------------------------------------------------------------- start at sign-in */

  // The switch shows what the system will really do; the stored preference only mirrors it.
  async function refreshAutostartSwitch(center) {
    var field = center.querySelector('[data-pref="startup"]');
    if (!field) return;
    try {
      var answer = await postJson('/api/system', { action: 'autostart-status' }, { timeout: 4000 });
      if (typeof answer.enabled !== 'boolean') return;
      if (field.isConnected && !field.disabled) field.checked = answer.enabled;
      if (prefs.startup !== answer.enabled) { prefs.startup = answer.enabled; savePreferences(); }
    } catch (error) { /* the switch keeps the stored value */ }
  }
  async function switchAutostart(field) {
    var wanted = field.checked;
    field.disabled = true;
    try {
      await postJson('/api/system', { action: 'autostart', enabled: wanted }, { timeout: 8000 });
      prefs.startup = wanted;
      savePreferences();
      toast(wanted ? 'Автозапуск включён' : 'Автозапуск выключен');
    } catch (error) {
      field.checked = !wanted;
      toast('Не удалось изменить автозапуск');
    } finally {
      field.disabled = false;
    }
  }

  async function openDataFolder() {
    try {
      await postJson('/api/system', { action: 'open', target: 'data' }, { timeout: 8000 });
    } catch (error) {
      toast('Не удалось открыть папку');
    }
  }

