  /* ---- collecting and committing ---- */

  function collect() {
    var root = overlay();
    if (!root) return;
    if (guide.step === 0) {
      var field = root.querySelector('#onboardingGroupV140');
      if (field) guide.group = field.value.trim();
    } else if (guide.step === 1) {
      guide.entries.forEach(function (entry, index) {
        var title = root.querySelector('[data-onboarding-title="' + index + '"]');
        var weight = root.querySelector('[data-onboarding-weight="' + index + '"]');
        if (title) entry.title = title.value.trim();
        if (weight) entry.weight = clampWeight(weight.value);
      });
    }
  }
  // A group the guide made and the user renamed or emptied on coming back is taken away again,
  // as long as no task uses it.
  function dropLeftoverGroup() {
    var made = guide.madeGroup;
    if (!made || made === guide.group) return;
    guide.madeGroup = '';
    var used = (Array.isArray(state.habits) ? state.habits : []).some(function (habit) { return habit && habit.category === made; });
    var order = state.settings && Array.isArray(state.settings.groupOrder) ? state.settings.groupOrder : null;
    if (used || !order || order.indexOf(made) < 0) return;
    state.settings.groupOrder = order.filter(function (name) { return name !== made; });
  }
  function commitGroup() {
    dropLeftoverGroup();
    if (!guide.group) {
      if (guide.groupCreated) { guide.groupCreated = false; persist('onboarding-group'); }
      return true;
    }
    if (isReservedGroup(guide.group)) {
      toast(reservedGroupText());
      var field = document.getElementById('onboardingGroupV140');
      if (field) field.focus();
      return false;
    }
    var existed = state.settings && Array.isArray(state.settings.groupOrder) && state.settings.groupOrder.indexOf(guide.group.trim()) >= 0;
    guide.group = ensureGroup(guide.group);
    if (!existed) guide.madeGroup = guide.group;
    guide.groupCreated = true;
    persist('onboarding-group');
    return true;
  }
  function taskCategory() {
    if (guide.group) return guide.group;
    var groups = allGroupNames();
    return groups[0] || 'Другое';
  }
  function commitTasks() {
    if (!Array.isArray(state.habits)) state.habits = [];
    var taken = {};
    state.habits.forEach(function (habit) { if (habit) taken[String(habit.title || '').trim().toLowerCase()] = true; });
    var category = taskCategory();
    var added = 0;
    guide.entries.forEach(function (entry) {
      var key = entry.title.toLowerCase();
      if (!entry.title || taken[key]) return;
      taken[key] = true;
      state.habits.push({
        id: uniqueId('habit'),
        title: entry.title, category: category, weight: entry.weight,
        color: normalizeTaskColor(entry.color),
        startDate: todayKey(),
        createdAt: new Date().toISOString(), active: true
      });
      added += 1;
    });
    if (added) {
      guide.tasksAdded += added;
      persist('onboarding-tasks');
    }
    return true;
  }

