// The verifying read after a save: the host's answer is recognised as our own body only when it
// holds exactly its bytes, wherever they differ and however the arrays lie in their buffers.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, smallDocument } from './helpers/harness.mjs';

const HEAD = '{"ok":true,"state":';

test('an answer holds our body only byte for byte', async () => {
  const page = await openPage({ stored: smallDocument(), settle: 0 });
  const holds = page.window.answerHoldsBody;
  const encode = (text) => new page.window.TextEncoder().encode(text);
  const wrap = (body) => { const a = new Uint8Array(HEAD.length + body.length + 1); a.set(encode(HEAD)); a.set(body, HEAD.length); a[a.length - 1] = 0x7d; return a; };
  for (const size of [0, 3, 4096 * 4 - 1, 4096 * 4, 4096 * 4 + 5, 250003]) {
    const body = encode(Array.from({ length: size }, (_, i) => 'абвгд{}"xyz'[i % 11]).join('').slice(0, size));
    const answer = wrap(body);
    assert.equal(holds(answer, body), true, size + ': the same bytes');
    // The body as a view at an odd offset of a larger buffer, as a transferred array may be.
    const shifted = new Uint8Array(body.length + 3);
    shifted.set(body, 1);
    assert.equal(holds(answer, shifted.subarray(1, body.length + 1)), true, size + ': at an odd offset');
    for (const at of [0, body.length >> 1, body.length - 1]) {
      if (at < 0 || at >= body.length) continue;
      const other = answer.slice();
      other[HEAD.length + at] ^= 0x20;
      assert.equal(holds(other, body), false, size + ': a byte differs at ' + at);
    }
    assert.equal(holds(answer.subarray(0, answer.length - 1), body), false, size + ': shorter');
    const tail = answer.slice(); tail[tail.length - 1] = 0x20;
    assert.equal(holds(tail, body), false, size + ': not closed');
    const head = answer.slice(); head[2] = 0x4f;
    assert.equal(holds(head, body), false, size + ': another envelope');
  }
  page.close();
});
