/* app.js — the Quorvel client core.

   What it adds: the state document and its repairs, the load and save engine (verified
   checkpoints to the local host), the shell (navigation, titles, side summary, dialog, toasts,
   watchdogs), the progress model, the tasks page, the Today, Month, Goals and Finance views, the
   PIN lock screen and the action history.

   How it works: one classic script; every function and the globals `state`, `view` and
   `categoryFilter` live in the page's shared global scope. Feature modules load after this file
   and join it through the registries in shell/extensions.js (`registerView`, `afterRender`,
   `onReady`), `registerViewOnlyPart` (history) and `quorvelI18n.extend` (dictionaries);
   broadcasts are window events.

   Source: the build joins the files listed under static/app.js in web/src/served.txt, byte for
   byte; docs/client.md is the map of them.
*/
'use strict';

