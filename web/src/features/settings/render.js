  /* ---------------------------------------------------------------- rendering */

  function layoutHtml(active, content) {
    return '<div class="settings-center-v129 view-fade">' + navHtml(active) +
      '<div class="settings-main-v129" data-settings-section="' + active + '">' + content + '</div></div>';
  }

  // Every section comes from the core's registry: the centre's own below, the core's "tasks" and
  // "saves" (or the module that took the place of one), personalization's "appearance".
  // The tab variable the centre last set. Code written for the old tab strip still opens the
  // tasks or saves section by setting the variable before a render.
  var hostedTab = typeof qvSettingsTabV497 === 'string' ? qvSettingsTabV497 : 'tasks';
  function renderSettingsCenter() {
    var box = document.getElementById('view');
    if (!box) return;
    if (qvSettingsTabV497 !== hostedTab && (qvSettingsTabV497 === 'tasks' || qvSettingsTabV497 === 'saves')) {
      prefs.active = qvSettingsTabV497;
      savePreferences();
    }
    var active = sectionId(current().active);
    if (active === 'tasks' || active === 'saves') qvSettingsTabV497 = hostedTab = active;
    document.body.classList.add('qv-settings-open-v130');
    var section = settingsSection(active);
    box.innerHTML = layoutHtml(active, section ? section.html() : '');
    bindSettingsSection(active, box.querySelector('.settings-main-v129'));
    bindCenter(box);
  }

  function openSection(id) {
    prefs.active = sectionId(id);
    savePreferences();
    // An explicit choice wins over whatever an older caller left in the tab variable.
    if (typeof qvSettingsTabV497 === 'string') hostedTab = qvSettingsTabV497;
    if (typeof view !== 'undefined' && view !== 'tasks') view = 'tasks';
    scrollTop();
    render();
  }
  function scrollTop() {
    try { window.scrollTo(0, 0); } catch (error) { /* jsdom and old engines */ }
    var again = function () { try { window.scrollTo(0, 0); } catch (error) { /* see above */ } };
    if (typeof window.requestAnimationFrame === 'function') window.requestAnimationFrame(again);
  }

