import { buildDocument } from '../../tests/fixtures/generate.mjs';
const d = buildDocument({ tasks: 60, days: 1095, seed: 11, history: 100 });
const SKIP = Object.create(null); for (const k of ['version','updatedAt','savedAt','modifiedAt','__qvSavedAt','__qvSavedFingerprint','saveRevision','revision','__saveRev','__qvRevision','__qvUserRevision','__qvActionRevision','__qvActionSavedAt','__qvActionFingerprint']) SKIP[k]=true;
const RE = /^[A-Za-z0-9_\-.:$ ]*$/;
function A(v){const p=[];a(v,p);return p.join('');}
function a(value, out){ if(value===null){out.push('null');return;} const t=typeof value; if(t==='string'){out.push(JSON.stringify(value));return;} if(t==='number'){out.push(isFinite(value)?String(value):'null');return;} if(t==='boolean'){out.push(value?'true':'false');return;} if(Array.isArray(value)){out.push('[');for(let i=0;i<value.length;i++){if(i)out.push(',');a(value[i],out);}out.push(']');return;} const keys=Object.keys(value).sort(); out.push('{'); let f=true; for(const k of keys){ if(SKIP[k]===true)continue; const m=value[k]; if(m===undefined)continue; if(!f)out.push(','); f=false; out.push(RE.test(k)?'"'+k+'":':JSON.stringify(k)+':'); if(m===true)out.push('true'); else a(m,out);} out.push('}'); }
const cache = new Map();
function quoteKey(k){ let q=cache.get(k); if(q===undefined){ q=JSON.stringify(k)+':'; if(cache.size<50000) cache.set(k,q);} return q; }
function B(v){ return b(v); }
function b(value){ if(value===null)return 'null'; const t=typeof value; if(t==='string')return JSON.stringify(value); if(t==='number')return isFinite(value)?String(value):'null'; if(t==='boolean')return value?'true':'false'; if(Array.isArray(value)){let s='[';for(let i=0;i<value.length;i++){if(i)s+=',';s+=b(value[i]);}return s+']';} const keys=Object.keys(value).sort(); let s='{'; let f=true; for(let i=0;i<keys.length;i++){ const k=keys[i]; if(SKIP[k]===true)continue; const m=value[k]; if(m===undefined)continue; if(f)f=false; else s+=','; s+=quoteKey(k); s+= m===true?'true':b(m);} return s+'}'; }
function C(v){ return JSON.stringify(v, function(k, val){ if (SKIP[k]===true) return undefined; if (val && typeof val==='object' && !Array.isArray(val)){ const o={}; for (const key of Object.keys(val).sort()) o[key]=val[key]; return o;} return val; }); }
const fns={A,B,C};
for (const n of Object.keys(fns)) fns[n](d);
console.log(A(d)===B(d), A(d)===C(d), A(d).length);
for (let round=0; round<3; round++) for (const [n,f] of Object.entries(fns)) { const ts=[]; for(let i=0;i<15;i++){const t=performance.now(); f(d); ts.push(performance.now()-t);} ts.sort((x,y)=>x-y); console.log(n, ts[7].toFixed(1)); }
const ts=[]; for(let i=0;i<15;i++){const t=performance.now(); JSON.stringify(d); ts.push(performance.now()-t);} ts.sort((x,y)=>x-y); console.log('stringify', ts[7].toFixed(1));
