// The style sheets read statically: each source sheet's rules with their declarations, and the
// start-up value of a token as the tokens sheet defines it (var() followed to the end). jsdom does
// not cascade custom properties, so the tests that check colours by token read them here.
import fs from 'node:fs';
import path from 'node:path';
import { servedList, srcRoot } from './served.mjs';

export const TOKENS_SHEET = 'styles/tokens/base-tokens.css';

// Every CSS source file listed for the served style sheets, in cascade order.
export function sheetSources() {
  return servedList().filter(([name]) => name.endsWith('.css')).flatMap(([, parts]) => parts);
}

// The rules of a CSS text: { selector, at, declarations: [[property, value]] }, at-rules (media,
// container) flattened with their prelude in `at`; keyframes are left out.
export function parseRules(css) {
  const text = css.replace(/\/\*[\s\S]*?\*\//g, '');
  const rules = [];
  let i = 0;
  function block(at) {
    while (i < text.length) {
      const open = text.indexOf('{', i);
      const close = text.indexOf('}', i);
      if (close >= 0 && (open < 0 || close < open)) { i = close + 1; return; }
      if (open < 0) { i = text.length; return; }
      const prelude = text.slice(i, open).trim();
      i = open + 1;
      if (prelude.startsWith('@keyframes')) { skip(); continue; }
      if (prelude.startsWith('@')) { block(prelude); continue; }
      const end = text.indexOf('}', i);
      const body = text.slice(i, end);
      i = end + 1;
      rules.push({ selector: prelude.replace(/\s+/g, ' '), at, declarations: declarations(body) });
    }
  }
  function skip() {
    let depth = 1;
    while (i < text.length && depth) { if (text[i] === '{') depth++; else if (text[i] === '}') depth--; i++; }
  }
  block('');
  return rules;
}

function declarations(body) {
  const out = [];
  let depth = 0, start = 0;
  for (let k = 0; k <= body.length; k++) {
    const c = body[k];
    if (c === '(') depth++;
    else if (c === ')') depth--;
    else if ((c === ';' && depth === 0) || k === body.length) {
      const piece = body.slice(start, k).trim();
      start = k + 1;
      const colon = piece.indexOf(':');
      if (colon > 0) out.push([piece.slice(0, colon).trim(), piece.slice(colon + 1).trim()]);
    }
  }
  return out;
}

export function sheetRules(source) {
  return parseRules(fs.readFileSync(path.join(srcRoot, source), 'utf8')).map((rule) => ({ ...rule, source }));
}

// The tokens sheet's two :root blocks: the scales first, then the roles.
export function tokenTiers() {
  const roots = sheetRules(TOKENS_SHEET).filter((rule) => rule.selector === ':root' && !rule.at);
  return { scales: new Map(roots[0].declarations), roles: new Map(roots[1].declarations) };
}

// A token's value with every var() replaced by the value it names, from `overrides` first (e.g.
// a theme block), then the roles and the scales of the tokens sheet.
export function resolveToken(value, overrides = new Map()) {
  const { scales, roles } = tokenTiers();
  const lookup = (name) => overrides.get(name) ?? roles.get(name) ?? scales.get(name);
  let out = value;
  for (let guard = 0; guard < 20 && /var\(/.test(out); guard++) {
    out = out.replace(/var\((--[\w-]+)(?:,\s*([^()]*))?\)/g, (whole, name, fallback) => {
      const found = lookup(name);
      if (found === undefined && fallback === undefined) throw new Error(`${name} is not defined`);
      return found ?? fallback;
    });
  }
  return out.trim().toLowerCase();
}

// The declarations of a selector in one sheet, as a map (later ones win).
export function declarationsOf(source, selector) {
  const found = sheetRules(source).filter((rule) => rule.selector === selector && !rule.at);
  if (!found.length) throw new Error(`${source} has no rule for ${selector}`);
  return new Map(found.flatMap((rule) => rule.declarations));
}
