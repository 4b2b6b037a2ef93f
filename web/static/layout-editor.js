/* layout-editor.js: feature module, installed once; arrives with the feature that owns it. */
