  /* ------------------------------------------------------------------ the page */

  function mountedPage() { return document.querySelector(PANE_SELECTOR + ' .' + PAGE_CLASS); }

  // The settings section "appearance". Leaving the section discards an unapplied draft; a
  // render that redraws the section in place (a save finishing, the host's preferences arriving)
  // keeps it, so a choice is not lost between picking and applying. The markup is asked for while
  // the previous drawing is still in the page, so whether the page was showing can be seen.
  function sectionHtml() {
    if (refreshFromDocument(false) || !mountedPage()) {
      draft = copyRecord(applied);
      draftTouched = false;
    }
    return pageHtml();
  }
  function bindSection(pane) {
    bindPage(pane.querySelector('.' + PAGE_CLASS));
  }
  function redrawPage() {
    var page = mountedPage();
    if (!page) return;
    var scroller = page.querySelector('.pz-controls-v131');
    var holder = document.createElement('div');
    holder.innerHTML = pageHtml();
    var fresh = holder.firstChild;
    page.parentNode.replaceChild(fresh, page);
    bindPage(fresh);
    if (scroller && fresh.querySelector('.pz-controls-v131')) fresh.querySelector('.pz-controls-v131').scrollTop = scroller.scrollTop;
  }
  // After the applied record changed behind the page (revert, reset, a replaced document).
  function redrawMountedPage() {
    if (!mountedPage()) return;
    draft = copyRecord(applied);
    draftTouched = false;
    redrawPage();
  }
  function refreshPreview() {
    var page = mountedPage();
    if (!page) return;
    var preview = page.querySelector('[data-pz-preview]');
    if (preview) preview.innerHTML = previewHtml();
    var status = page.querySelector('[data-pz-status]');
    if (status) status.innerHTML = statusHtml();
  }

  function editDraft(field, value) {
    var next = copyRecord(draft);
    next[field] = value;
    next.preset = 'custom';
    draft = normalize(next);
    draftTouched = true;
  }

  function bindPage(page) {
    if (!page) return;
    page.addEventListener('click', function (event) {
      var target = event.target.closest('button');
      if (!target || !page.contains(target)) return;
      if (target.hasAttribute('data-pz-scheme')) {
        chooseScheme(target.getAttribute('data-pz-scheme'));
      } else if (target.hasAttribute('data-pz-field')) {
        var field = target.getAttribute('data-pz-field');
        editDraft(field, target.getAttribute('data-pz-value'));
        page.querySelectorAll('button[data-pz-field="' + field + '"]').forEach(function (button) {
          var active = button === target;
          button.classList.toggle('active', active);
          button.setAttribute('aria-pressed', String(active));
        });
        refreshPreview();
      } else if (target.getAttribute('data-pz-action') === 'reset-draft') {
        draft = copyRecord(applied);
        draftTouched = false;
        redrawPage();
      } else if (target.getAttribute('data-pz-action') === 'apply') {
        applyDraft();
      }
    });
    var onField = function (event) {
      var input = event.target;
      var field = input && input.getAttribute && input.getAttribute('data-pz-field');
      if (!field || input.tagName === 'BUTTON') return;
      if (input.type === 'range' && event.type === 'change') return;
      if (input.type !== 'range' && event.type === 'input') return;
      var value = input.type === 'checkbox' ? input.checked : input.type === 'range' ? Number(input.value) : input.value;
      editDraft(field, value);
      var readout = page.querySelector('[data-pz-readout="' + field + '"]');
      if (readout) readout.textContent = draft[field] + (field === 'radius' ? ' px' : '%');
      refreshPreview();
    };
    page.addEventListener('input', onField);
    page.addEventListener('change', onField);
  }

  function chooseScheme(id) {
    var scheme = SCHEMES.filter(function (s) { return s.id === id; })[0];
    if (!scheme) return;
    var next = copyRecord(draft);
    COLOR_FIELDS.forEach(function (field) { next[field] = scheme.colors[field]; });
    // The light or dark theme is a choice of its own: picking colours keeps it.
    if (scheme.mode === 'dark') next.mode = 'dark';
    next.scheme = scheme.id;
    next.preset = 'custom';
    draft = normalize(next);
    draftTouched = true;
    redrawPage();
  }

