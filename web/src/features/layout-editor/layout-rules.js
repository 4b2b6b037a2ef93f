  /* ---- small helpers ---- */

  function isObject(value) { return value !== null && typeof value === 'object' && !Array.isArray(value); }
  function own(object, key) { return Object.prototype.hasOwnProperty.call(object, key); }
  function esc(value) { return escapeHtml(value); }
  function blockOf(id) { for (var i = 0; i < BLOCKS.length; i++) if (BLOCKS[i].id === id) return BLOCKS[i]; return null; }
  function presetOf(id) { for (var i = 0; i < PRESETS.length; i++) if (PRESETS[i].id === id) return PRESETS[i]; return null; }
  function isKnown(id) { return typeof id === 'string' && BLOCK_IDS.indexOf(id) >= 0; }
  function toast(message) { showToast(message); }
  function documentLoaded() { return typeof state !== 'undefined' && isObject(state); }
  function currentView() { return typeof view === 'undefined' ? '' : view; }
  function storedLayout() {
    return documentLoaded() && isObject(state.settings) ? state.settings.arrowLayoutV122 : null;
  }
  // Known ids in first-seen order, each once.
  function knownIds(list) {
    var out = [];
    (Array.isArray(list) ? list : []).forEach(function (id) { if (isKnown(id) && out.indexOf(id) < 0) out.push(id); });
    return out;
  }

  /* ---- the layout rules ---- */

  function presetLayout(id) {
    var preset = presetOf(id) || PRESETS[0];
    var sizes = {};
    BLOCK_IDS.forEach(function (block) { sizes[block] = preset.sizes[block]; });
    return { order: preset.order.slice(), sizes: sizes, hidden: preset.hidden.slice(), groups: [] };
  }
  function defaultLayout() { return presetLayout('balanced'); }

  // Whatever is stored (null, a hand-edited or older document) becomes a complete, consistent
  // layout; only plain values are copied, so parsed keys never reach a prototype.
  function normalizeLayout(raw) {
    if (!isObject(raw)) return defaultLayout();
    var order = knownIds(raw.order);
    BLOCK_IDS.forEach(function (id) { if (order.indexOf(id) < 0) order.push(id); });
    var stored = isObject(raw.sizes) ? raw.sizes : {};
    var balanced = PRESETS[0].sizes;
    var sizes = {};
    BLOCK_IDS.forEach(function (id) {
      var size = own(stored, id) ? stored[id] : null;
      sizes[id] = SIZES.indexOf(size) >= 0 ? size : (balanced[id] || 'half');
    });
    var hidden = knownIds(raw.hidden);
    if (hidden.length === BLOCK_IDS.length) hidden.splice(hidden.indexOf('tasks'), 1);
    var taken = [];
    var groups = [];
    (Array.isArray(raw.groups) ? raw.groups : []).forEach(function (group, index) {
      if (!isObject(group)) return;
      var members = knownIds(group.members).filter(function (id) { return taken.indexOf(id) < 0; });
      if (members.length < 2) return;
      taken = taken.concat(members);
      var id = typeof group.id === 'string' && group.id.trim() ? group.id
        : typeof group.id === 'number' && isFinite(group.id) ? String(group.id) : 'tabs_' + index;
      groups.push({ id: id, members: members, active: members.indexOf(group.active) >= 0 ? group.active : members[0] });
    });
    return { order: order, sizes: sizes, hidden: hidden, groups: groups };
  }

  function copyLayout(layout) { return JSON.parse(JSON.stringify(layout)); }

  // The rows of the editor and the cards of Today: a group stands at the place of its first member.
  function unitsOf(layout) {
    var groupIndex = {};
    layout.groups.forEach(function (group, index) { group.members.forEach(function (id) { groupIndex[id] = index; }); });
    var units = [];
    layout.order.forEach(function (id) {
      if (!own(groupIndex, id)) {
        units.push({ key: id, kind: 'block', members: [id], size: layout.sizes[id], hidden: layout.hidden.indexOf(id) >= 0 });
        return;
      }
      var group = layout.groups[groupIndex[id]];
      if (group.members[0] !== id) return;
      units.push({
        key: id, kind: 'group', group: group, members: group.members.slice(), size: layout.sizes[id],
        hidden: group.members.every(function (m) { return layout.hidden.indexOf(m) >= 0; })
      });
    });
    return units;
  }
  function unitIndex(units, key) {
    for (var i = 0; i < units.length; i++) if (units[i].key === key) return i;
    return -1;
  }
  function groupIndexOf(layout, member) {
    for (var i = 0; i < layout.groups.length; i++) if (layout.groups[i].members.indexOf(member) >= 0) return i;
    return -1;
  }
  function placeOf(layout, id) { return layout.order.indexOf(id); }

  // Up: before the previous unit's first member; down: after the next unit's last member.
  function moveUnit(layout, key, direction) {
    var units = unitsOf(layout);
    var index = unitIndex(units, key);
    var other = units[index + (direction < 0 ? -1 : 1)];
    if (index < 0 || !other) return false;
    var moving = layout.order.filter(function (id) { return units[index].members.indexOf(id) >= 0; });
    layout.order = layout.order.filter(function (id) { return moving.indexOf(id) < 0; });
    var places = other.members.map(function (id) { return placeOf(layout, id); });
    var at = direction < 0 ? Math.min.apply(null, places) : Math.max.apply(null, places) + 1;
    Array.prototype.splice.apply(layout.order, [at, 0].concat(moving));
    return true;
  }

  function unitByKey(layout, key) {
    var units = unitsOf(layout);
    return units[unitIndex(units, key)] || null;
  }

  function stepSize(layout, key, direction) {
    var unit = unitByKey(layout, key);
    if (!unit) return false;
    var next = SIZES[(SIZES.indexOf(unit.size) + (direction < 0 ? SIZES.length - 1 : 1)) % SIZES.length];
    unit.members.forEach(function (id) { layout.sizes[id] = next; });
    return true;
  }

  function toggleVisibility(layout, key) {
    var unit = unitByKey(layout, key);
    if (!unit) return false;
    if (unit.hidden) {
      layout.hidden = layout.hidden.filter(function (id) { return unit.members.indexOf(id) < 0; });
    } else {
      unit.members.forEach(function (id) { if (layout.hidden.indexOf(id) < 0) layout.hidden.push(id); });
    }
    // The screen is never left empty: the task list comes back.
    if (layout.hidden.length === BLOCK_IDS.length) layout.hidden = layout.hidden.filter(function (id) { return id !== 'tasks'; });
    return true;
  }

  // Joins two single blocks whose units stand next to each other; the upper one is shown first.
  function joinBlocks(layout, first, second, now) {
    var units = unitsOf(layout);
    var a = unitIndex(units, first), b = unitIndex(units, second);
    if (a < 0 || b < 0 || units[a].kind !== 'block' || units[b].kind !== 'block' || Math.abs(a - b) !== 1) {
      return { ok: false, error: NOT_NEIGHBOURS };
    }
    var upper = units[Math.min(a, b)].key, lower = units[Math.max(a, b)].key;
    var group = { id: 'tabs_' + (now === undefined ? Date.now() : now), members: [upper, lower], active: upper };
    layout.groups.push(group);
    return { ok: true, group: group };
  }

  // Swaps a tab with its neighbour, and the two blocks' places with it, so the card stays put.
  function moveTab(layout, member, direction) {
    var gi = groupIndexOf(layout, member);
    if (gi < 0) return false;
    var members = layout.groups[gi].members;
    var i = members.indexOf(member), j = i + (direction < 0 ? -1 : 1);
    if (j < 0 || j >= members.length) return false;
    var other = members[j];
    members[i] = other;
    members[j] = member;
    var p = placeOf(layout, member), q = placeOf(layout, other);
    layout.order[p] = other;
    layout.order[q] = member;
    return true;
  }

  function splitGroup(layout, key) {
    var gi = groupIndexOf(layout, key);
    if (gi < 0) return false;
    layout.groups.splice(gi, 1);
    return true;
  }

