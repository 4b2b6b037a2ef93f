  /* ---------------------------------------------------------------- start at sign-in */

  // The switch shows what the system will really do; the stored preference only mirrors it.
  async function refreshAutostartSwitch(center) {
    var field = center.querySelector('[data-pref="startup"]');
    if (!field) return;
    try {
      var answer = await hostJson('/api/system', { body: { action: 'autostart-status' }, timeoutMs: 4000 });
      if (typeof answer.enabled !== 'boolean') return;
      if (field.isConnected && !field.disabled) field.checked = answer.enabled;
      if (prefs.startup !== answer.enabled) { prefs.startup = answer.enabled; savePreferences(); }
    } catch (error) { /* the switch keeps the stored value */ }
  }
  async function switchAutostart(field) {
    var wanted = field.checked;
    field.disabled = true;
    try {
      await hostJson('/api/system', { body: { action: 'autostart', enabled: wanted }, timeoutMs: 8000 });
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
      await hostJson('/api/system', { body: { action: 'open', target: 'data' }, timeoutMs: 8000 });
    } catch (error) {
      toast('Не удалось открыть папку');
    }
  }

