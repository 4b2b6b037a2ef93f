  /* ---------------------------------------------------------------- rendering */

  function layoutHtml(active, content) {
    return '<div class="settings-center-v129 view-fade">' + navHtml(active) +
      '<div class="settings-main-v129" data-settings-section="' + active + '">' + content + '</div></div>';
  }

  // The tasks page of the core draws into #view; its content moves into the right pane without
  // the tab strip (the section list chooses between tasks and saves now).
  function renderHostedPage(box, active) {
    qvSettingsTabV497 = hostedTab = active;
    renderTaskSettingsPage();
    // The page put the keyboard back where it was; moving its nodes would drop that.
    var focused = document.activeElement && box.contains(document.activeElement) ? document.activeElement : null;
    var caret = focused && typeof focused.selectionStart === 'number' ? [focused.selectionStart, focused.selectionEnd] : null;
    var fragment = document.createDocumentFragment();
    while (box.firstChild) fragment.appendChild(box.firstChild);
    Array.prototype.forEach.call(fragment.querySelectorAll('.settings-tabs-v497'), function (tabs) { tabs.remove(); });
    box.innerHTML = layoutHtml(active, '');
    box.querySelector('.settings-main-v129').appendChild(fragment);
    if (focused && focused.isConnected) {
      try {
        focused.focus({ preventScroll: true });
        if (caret) focused.setSelectionRange(caret[0], caret[1]);
      } catch (error) { /* not a text field after all */ }
    }
  }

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
    document.body.classList.add('qv-settings-open-v130');
    if (active === 'tasks' || active === 'saves') {
      renderHostedPage(box, active);
    } else {
      box.innerHTML = layoutHtml(active, BUILDERS[active]());
    }
    bindCenter(box, active);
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

