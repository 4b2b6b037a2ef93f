  /* ---- markup ---- */

  function brandHtml() {
    return '<aside class="onboarding-brand-v140"><div class="onboarding-logo-v140" aria-hidden="true">✓</div>' +
      '<p class="onboarding-version-v140">Quorvel 1.0.4</p>' +
      '<h2 class="onboarding-brand-title-v140">Ваш трекер —<br>с ваших правил</h2>' +
      '<p>Три коротких шага без шаблонов и навязанных привычек.</p>' +
      '<ul><li>Каждый шаг можно пропустить</li><li>Созданное сохраняется сразу</li><li>Всё можно изменить позже</li></ul></aside>';
  }
  function progressHtml() {
    var label = 'Шаг ' + (guide.step + 1) + ' из ' + STEPS;
    var segments = '';
    for (var i = 0; i < STEPS; i++) segments += '<span class="' + (i <= guide.step ? 'filled' : '') + '"></span>';
    return '<div class="onboarding-progress-v140" role="progressbar" aria-valuemin="1" aria-valuemax="' + STEPS +
      '" aria-valuenow="' + (guide.step + 1) + '" aria-label="' + esc(label) + '">' + segments + '</div>' +
      '<p class="onboarding-step-label-v140">' + esc(label) + '</p>';
  }
  function headHtml(kicker, title, text) {
    return '<p class="onboarding-kicker-v140">' + esc(kicker) + '</p><h3 id="onboardingV140Title">' + esc(title) + '</h3><p class="onboarding-text-v140">' + esc(text) + '</p>';
  }
  function groupExampleHtml() {
    var typed = guide.group.trim();
    var icon = catIcon(typed || 'Учёба');
    return '<span class="onboarding-example-icon-v140" aria-hidden="true">' + esc(icon) + '</span>' +
      '<span><b' + (typed ? ' translate="no"' : '') + '>' + esc(typed || 'Учёба') + '</b>' +
      '<small>Здесь появятся задачи этого направления</small></span>';
  }
  function groupStepHtml() {
    return headHtml('ШАГ 1 · ГРУППА', 'Соберите первое направление', 'Группа объединяет задачи одной области — например «Учёба», «Здоровье» или «Проект».') +
      '<label class="onboarding-field-v140" for="onboardingGroupV140"><span>Название группы</span>' +
      '<input id="onboardingGroupV140" type="text" maxlength="48" placeholder="Например: Учёба" autocomplete="off" translate="no" value="' + esc(guide.group) + '"></label>' +
      '<div class="onboarding-example-v140" data-onboarding-example>' + groupExampleHtml() + '</div>';
  }
  function weightOptionsHtml(weight) {
    return weightOptions(weight);
  }
  function entryHtml(entry, index) {
    var number = index + 1;
    var swatches = COLOR_KEYS.map(function (key) {
      var active = key === entry.color;
      return '<button type="button" class="onboarding-swatch-v140' + (active ? ' active' : '') + '" data-onboarding-color="' + key +
        '" data-entry="' + index + '" style="--swatch:' + swatchColor(key) + '" aria-pressed="' + active + '" aria-label="' + esc(colorLabel(key)) + '" title="' + esc(colorLabel(key)) + '"></button>';
    }).join('');
    return '<div class="onboarding-entry-v140" data-entry="' + index + '" style="--task-color:' + swatchColor(entry.color) + '">' +
      '<span class="onboarding-entry-number-v140" aria-hidden="true">' + number + '</span>' +
      '<label class="onboarding-field-v140"><span>Название</span><input type="text" maxlength="80" data-onboarding-title="' + index +
      '" placeholder="Например: читать 20 минут" autocomplete="off" translate="no" value="' + esc(entry.title) + '"></label>' +
      '<label class="onboarding-field-v140 onboarding-weight-v140"><span>Приоритет</span><select data-onboarding-weight="' + index + '">' + weightOptionsHtml(entry.weight) + '</select></label>' +
      '<div class="onboarding-swatches-v140" role="group" aria-label="Цвет задачи">' + swatches + '</div>' +
      (guide.entries.length > 1 ? '<button type="button" class="onboarding-remove-v140" data-onboarding-remove="' + index + '" aria-label="Убрать задачу ' + number + '">×</button>' : '') +
      '</div>';
  }
  function tasksStepHtml() {
    return headHtml('ШАГ 2 · ЗАДАЧИ', 'Добавьте первые действия', 'Оставьте только то, что действительно хотите отмечать каждый день. Можно добавить несколько задач.') +
      '<div class="onboarding-entries-v140">' + guide.entries.map(entryHtml).join('') + '</div>' +
      '<button type="button" class="ghost onboarding-add-v140" data-onboarding-add>+ Добавить ещё задачу</button>';
  }
  function goalById(id) {
    var goals = state && Array.isArray(state.goals) ? state.goals : [];
    for (var i = 0; i < goals.length; i++) if (goals[i] && String(goals[i].id) === String(id)) return goals[i];
    return null;
  }
  function goalCardHtml() {
    var goal = guide.goalId ? goalById(guide.goalId) : null;
    var inner = goal
      ? '<span class="onboarding-goal-mark-v140">0%</span><small>ЦЕЛЬ СОЗДАНА</small><b translate="no">' + esc(goal.title) + '</b>' +
        (goal.deadline ? '<span>Дедлайн · ' + esc(formatDateShort(goal.deadline)) + '</span>' : '')
      : '<span class="onboarding-goal-mark-v140" aria-hidden="true">+</span><small>ШАГ 3 · ЦЕЛЬ</small><b>Создайте первую цель</b>' +
        '<span>Нажмите левой или правой кнопкой — откроется полный редактор</span>';
    return '<button type="button" class="onboarding-goal-card-v140" data-onboarding-goal>' + inner + '<em>Открыть редактор →</em></button>';
  }
  function goalStepHtml() {
    return headHtml('ШАГ 3 · ЦЕЛЬ', 'Задайте направление движения', 'Предпросмотр открывает тот же полный редактор, который используется в разделе «Цели».') +
      goalCardHtml() + '<p class="onboarding-hint-v140">После сохранения цель сразу появится в приложении</p>';
  }
  function closeHtml() {
    return '<button type="button" class="onboarding-close-v140" data-onboarding-close aria-label="' + esc(CLOSE_LABEL) + '" title="' + esc(CLOSE_LABEL) + '">×</button>';
  }
  function actionsHtml() {
    var last = guide.step === STEPS - 1;
    return '<div class="onboarding-actions-v140"><button type="button" class="ghost" data-onboarding-skip>Пропустить шаг</button>' +
      (guide.step >= 1 ? '<button type="button" class="ghost" data-onboarding-back>Назад</button>' : '') +
      '<button type="button" class="primary" data-onboarding-next>' + (last ? 'Открыть Quorvel' : 'Продолжить') + '</button></div>';
  }
  function stepHtml() {
    return [groupStepHtml, tasksStepHtml, goalStepHtml][guide.step]();
  }

  /* ---- drawing ---- */

  function drawStep() {
    var root = overlay();
    if (!root || !guide) return;
    var card = root.querySelector('.onboarding-card-v140');
    card.innerHTML = brandHtml() + '<div class="onboarding-main-v140">' + closeHtml() + progressHtml() +
      '<div class="onboarding-step-v140" data-step="' + guide.step + '">' + stepHtml() + '</div>' + actionsHtml() + '</div>';
    var first = card.querySelector('.onboarding-step-v140 input, .onboarding-step-v140 [data-onboarding-goal]');
    if (first) first.focus();
  }
  // Only the page behind the overlay is made inert; the goal dialog stays usable.
  function setPageInert(on) {
    var app = document.getElementById('app');
    if (!app) return;
    if (on) app.setAttribute('inert', ''); else app.removeAttribute('inert');
  }

