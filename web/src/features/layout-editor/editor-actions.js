  function onEditorClick(event) {
    if (!editor) return;
    var target = event.target.closest ? event.target.closest('[data-editor-action]') : null;
    var action = target ? target.getAttribute('data-editor-action') : '';
    if (editor.menuOpen && action !== 'presets' && action !== 'preset' && !(event.target.closest && event.target.closest('.arrow-preset-menu-v122'))) {
      editor.menuOpen = false;
      redraw();
    }
    if (!target || target.disabled) return;
    var row = target.closest('[data-unit]');
    var key = row ? row.getAttribute('data-unit') : '';
    var member = target.getAttribute('data-member') || '';
    runAction(action, key, member, target);
  }

  function runAction(action, key, member, target) {
    var layout = editor.layout;
    var hadFocus = target && document.activeElement === target;
    var changed = true;
    var focusKey = key;
    switch (action) {
      case 'cancel': closeEditor(); return;
      case 'save': saveEditor(); return;
      case 'presets': editor.menuOpen = !editor.menuOpen; redraw(); return;
      case 'preset': {
        var preset = presetOf(target.getAttribute('data-preset'));
        if (!preset) return;
        editor.layout = presetLayout(preset.id);
        editor.candidate = null;
        editor.menuOpen = false;
        editor.status = 'Применён пресет «' + preset.label + '»';
        redraw();
        var picker = editorRoot().querySelector('[data-editor-action="presets"]');
        if (picker && hadFocus) picker.focus();
        return;
      }
      case 'reset':
        editor.layout = defaultLayout();
        editor.candidate = null;
        editor.menuOpen = false;
        editor.status = STATUS_RESET;
        redraw();
        return;
      case 'up': changed = moveUnit(layout, key, -1); break;
      case 'down': changed = moveUnit(layout, key, 1); break;
      case 'size-up': changed = stepSize(layout, key, 1); break;
      case 'size-down': changed = stepSize(layout, key, -1); break;
      case 'visibility': changed = toggleVisibility(layout, key); break;
      case 'pair': editor.candidate = editor.candidate === key ? null : key; break;
      case 'join': {
        var result = joinBlocks(layout, member || editor.candidate, key);
        if (!result.ok) { toast(result.error); return; }
        editor.candidate = null;
        focusKey = result.group.members[0];
        break;
      }
      case 'tab-left': changed = moveTab(layout, member, -1); break;
      case 'tab-right': changed = moveTab(layout, member, 1); break;
      case 'split': changed = splitGroup(layout, key); break;
      default: return;
    }
    if (!changed) return;
    redraw();
    if (hadFocus) refocus(action, focusKey, member);
  }

  // Keeps Tab inside the editor while it covers the page.
  function onEditorKeydown(event) {
    if (event.key !== 'Tab') return;
    var root = editorRoot();
    var focusable = Array.prototype.filter.call(root.querySelectorAll('button, [href], input, select, textarea, [tabindex]:not([tabindex="-1"])'), function (el) {
      return !el.disabled && !el.closest('[hidden]');
    });
    if (!focusable.length) return;
    var first = focusable[0], last = focusable[focusable.length - 1];
    if (event.shiftKey && (document.activeElement === first || !root.contains(document.activeElement))) { event.preventDefault(); last.focus(); }
    else if (!event.shiftKey && (document.activeElement === last || !root.contains(document.activeElement))) { event.preventDefault(); first.focus(); }
  }

  // The editor as a layer of the shell's layer owner: Escape closes an open preset menu first,
  // then the editor (discarding, as its back arrow does); before another layer replaces it, a
  // changed working copy makes the owner ask.
  function editorLayer(root) {
    return {
      id: 'layout-editor',
      element: root,
      close: function (reason) {
        if (!editor) return true;
        if (reason === 'escape' && editor.menuOpen) {
          editor.menuOpen = false;
          redraw();
          var picker = editorRoot() && editorRoot().querySelector('[data-editor-action="presets"]');
          if (picker) picker.focus();
          return false;
        }
        closeEditor();
        return true;
      },
      unsaved: function () { return !!editor && JSON.stringify(editor.layout) !== editor.saved; }
    };
  }

  function openEditor() {
    var old = editorRoot();
    if (old) old.remove();
    var opener = editor && editor.opener;
    var layout = normalizeLayout(storedLayout());
    editor = {
      layout: layout,
      saved: JSON.stringify(layout),
      candidate: null,
      menuOpen: false,
      status: STATUS_UNSAVED,
      opener: opener || document.activeElement
    };
    var root = document.createElement('div');
    root.id = EDITOR_ID;
    root.className = 'arrow-editor-v122';
    root.setAttribute('role', 'dialog');
    root.setAttribute('aria-modal', 'true');
    root.setAttribute('aria-labelledby', 'arrowEditorTitleV122');
    root.innerHTML = shellHtml();
    root.addEventListener('click', onEditorClick);
    root.addEventListener('keydown', onEditorKeydown);
    document.body.appendChild(root);
    document.body.classList.add(BODY_OPEN_CLASS);
    editor.layer = editorLayer(root);
    if (window.quorvelLayers) window.quorvelLayers.push(editor.layer);
    redraw();
    var back = root.querySelector('[data-editor-action="cancel"]');
    if (back) back.focus();
  }

  function closeEditor() {
    var root = editorRoot();
    if (root) root.remove();
    document.body.classList.remove(BODY_OPEN_CLASS);
    if (editor && editor.layer && window.quorvelLayers) window.quorvelLayers.remove(editor.layer);
    var opener = editor && editor.opener;
    editor = null;
    if (opener && opener.isConnected && typeof opener.focus === 'function') opener.focus();
    else {
      var button = document.querySelector('[data-arrow-editor-open]');
      if (button) button.focus();
    }
  }

  function saveEditor() {
    if (!documentLoaded()) { toast('Не удалось сохранить раскладку'); return; }
    if (!isObject(state.settings)) state.settings = {};
    state.settings.arrowLayoutV122 = copyLayout(editor.layout);
    var save = saveCriticalV499;
    if (save) {
      try { Promise.resolve(save(SAVE_REASON)).catch(function () { /* the save indicator reports it */ }); } catch (error) { /* the save indicator reports it */ }
    }
    closeEditor();
    render();
    toast('Раскладка сохранена');
  }

