/* app.js — the Quorvel client core.

   What it adds: the state document and its repairs, the load and save engine (verified
   checkpoints to the local host), the shell (navigation, titles, side summary, dialog, toasts,
   watchdogs), the progress model, the PIN lock screen and the action history.

   How it works: one classic script; every function and the globals `state`, `view` and
   `categoryFilter` live in the page's shared global scope. Feature modules load after this file
   and extend it by wrapping globals (`render`, `renderToday`, `askConfirm`, …); the core therefore
   always calls those functions through their global names.

   Sections, in order:
     1. Constants and shell globals
     2. DOM and text helpers
     3. Dates and day keys
     4. Tasks, groups, colours and weights
     5. Goals and money rules used by normalisation
     6. State document: defaults, ids, normalisation
     7. Progress model and switches
     8. Local API and client-side copies
     9. Save engine (commits, checkpoints, leaving path, indicator)
    10. Action history and undo
    11. Shell: render, navigation, dialog, toasts, side summary
    12. Views owned by later features (placeholders)
    13. PIN lock screen
    14. Start sequence, watchdogs and heartbeat
*/
'use strict';

