/* Step text: one step per line; "[x] ", "[х] ", "[✓] " (any case) mark a done step and "[ ] " an
   open one. Steps keep their ids while their titles stay the same, so ticks survive an edit. */
var GOAL_STEP_MARKER = /^\[([xXхХ✓ ])\]\s*/;
function parseMilestones(text, oldSteps) {
  var spare = (Array.isArray(oldSteps) ? oldSteps : []).filter(function (s) { return s && asText(s.id); });
  var steps = [];
  var position = 0;
  asText(text).split(/\r\n|\r|\n/).forEach(function (line, index) {
    var trimmed = line.trim();
    if (!trimmed) return;
    position++;
    var marker = GOAL_STEP_MARKER.exec(trimmed);
    var done = !!marker && marker[1] !== ' ';
    var title = (marker ? trimmed.slice(marker[0].length) : trimmed).trim() || 'Этап ' + position;
    var id = '';
    for (var i = 0; i < spare.length; i++) {
      if (asText(spare[i].title).trim() === title) { id = asText(spare[i].id); spare.splice(i, 1); break; }
    }
    steps.push({ id: id || uniqueId('ms_' + index), title: title, done: done });
  });
  return steps;
}
function milestonesToText(steps) {
  return (Array.isArray(steps) ? steps : []).filter(Boolean).map(function (s) {
    return (s.done ? '[x] ' : '[ ] ') + asText(s.title);
  }).join('\n');
}

