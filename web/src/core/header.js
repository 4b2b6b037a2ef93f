/* app.js — the Quorvel client core.

   What it adds: the state document and its repairs, the load and save engine (verified
   checkpoints to the local host), the shell (navigation, titles, side summary, dialog, toasts,
   watchdogs), the progress model, the tasks page, the Today, Month, Goals and Finance views, the
   PIN lock screen and the action history.

   How it works: one classic script; every function and the globals `state`, `view` and
   `categoryFilter` live in the page's shared global scope. Feature modules load after this file
   and extend it by wrapping globals (`render`, `renderToday`, `askConfirm`, …); the core therefore
   always calls those functions through their global names.

   Source: the build joins the files of web/app/ in the order of web/app/parts.txt, byte for byte:
     header.js             this note and strict mode for the whole script
     constants.js          1. Constants and shell globals
     dom-text.js           2. DOM and text helpers
     dates.js              3. Dates and day keys
     language.js           3b. Interface language: counts before nouns, proposed values
     tasks-groups.js       4. Tasks, groups, colours and weights
     goals-money-rules.js  5. Goals and money rules used by normalisation
     state-document.js     6. State document: defaults, ids, normalisation
     progress.js           7. Progress model and switches
     local-api.js          8. Local API and client-side copies
     save-engine.js        9. Save engine (commits, checkpoints, leaving path, indicator)
     history.js           10. Action history and undo
     shell.js             11. Shell: render, navigation, dialog, toasts, side summary
     later-views.js       12. Views owned by later features (placeholders)
     tasks-page.js        12a. Tasks and groups: colours, picker, groups, the tasks page
     today-view.js        12b. Today view
     month-view.js        12c. Month view
     goals-view.js        12d. Goals
     finance.js           12e. Finance: operations, plan, budgets, savings goal and periods
     lock-screen.js       13. PIN lock screen
     start.js             14. Start sequence, watchdogs and heartbeat
*/
'use strict';

