// Localization benchmarks in Debian's Chromium on the heavy-user document (60 tasks × 3 years):
// translating the Month view into English after a render, a pass that finds nothing to change,
// and switching the language (Russian → English and back, the whole page at once): with the
// core's re-render held back (on Month the view's locale texts are still written in place, which
// is all its switch needs), the whole switch as the change event's listeners make it, and that
// whole switch until the next frame is painted (the browser restyles the whole page for the new
// html[lang] then, unless a read of the layout forced it earlier).
//
//   node bench/web/i18n.bench.mjs [--rounds N] [--host build/quorvel]
import { buildDocument } from '../../tests/fixtures/generate.mjs';
import { summary, openPage, launchChromium, ensureWebSocket, option, report as reportLine } from './lib.mjs';

const hostBinary = option('--host');
const ROUNDS = Number(option('--rounds', 20));
const TARGETS = { translate: 10, switch: 50 };
const report = (name, s, target) => reportLine(name, s, { target, width: 54 });

if (hostBinary) await ensureWebSocket();
const doc = buildDocument({ tasks: 60, days: 1095, seed: 11, history: 100 });
const browser = await launchChromium();
try {
  const opened = await openPage(browser, doc, hostBinary);
  const page = opened.page;
  page.on('pageerror', (error) => console.error('page error:', error.message));
  try {
    await page.waitForTimeout(3500);
    await page.evaluate(() => { categoryFilter = 'Все'; view = 'month'; render(); });
    await page.waitForTimeout(300);

    const figures = await page.evaluate(async (rounds) => {
      const i18n = window.quorvelI18n;
      const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      const translate = [], idle = [], toEnglish = [], toRussian = [], passEnglish = [], passRussian = [];
      const paintedEnglish = [], paintedRussian = [];
      // The switch as the user sees it: the call, then the next frame styled, laid out and painted.
      const timedWhole = async (language, sync, painted) => {
        const started = performance.now();
        i18n.setLanguage(language);
        sync.push(performance.now() - started);
        await frame();
        painted.push(performance.now() - started);
        await frame();
      };
      const coreRender = window.render;
      const timedSwitch = (language) => {
        window.render = () => {};
        const t = performance.now();
        i18n.setLanguage(language);
        const spent = performance.now() - t;
        window.render = coreRender;
        return spent;
      };
      i18n.setLanguage('en');
      await frame();
      for (let i = 0; i < rounds; i++) {
        render();                       // fresh Russian nodes, as after any change
        let t = performance.now();
        i18n.translate();
        translate.push(performance.now() - t);
        t = performance.now();
        i18n.translate();
        idle.push(performance.now() - t);
        await frame();
      }
      for (let i = 0; i < rounds; i++) {
        passRussian.push(timedSwitch('ru'));
        passEnglish.push(timedSwitch('en'));
        await frame();
        await timedWhole('ru', toRussian, paintedRussian);
        await timedWhole('en', toEnglish, paintedEnglish);
      }
      i18n.setLanguage('ru');
      const cells = document.querySelectorAll('#view *').length;
      return { translate, idle, toEnglish, toRussian, passEnglish, passRussian, paintedEnglish, paintedRussian, cells };
    }, ROUNDS);
    console.log(`Month view, ${figures.cells} elements, ${ROUNDS} rounds`);
    report('translate Month into English after a render', summary(figures.translate), TARGETS.translate);
    report('translate pass with nothing to change', summary(figures.idle), TARGETS.translate);
    report('switch to English: the page translated', summary(figures.passEnglish), TARGETS.switch);
    report('switch to Russian: the page restored', summary(figures.passRussian), TARGETS.switch);
    report('switch to English with the re-render', summary(figures.toEnglish), TARGETS.switch);
    report('switch to Russian with the re-render', summary(figures.toRussian), TARGETS.switch);
    report('switch to English until the next frame is painted', summary(figures.paintedEnglish));
    report('switch to Russian until the next frame is painted', summary(figures.paintedRussian));
  } finally {
    await opened.close();
  }
} finally {
  await browser.close();
}
