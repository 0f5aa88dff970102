// The page's figures, on demand (after ./dev web build):
//   node bench/page_bench.mjs
// Site size; the start notice's time from navigation; main-thread busy
// time over 10 s windows from Chromium's own metrics (TaskDuration) while
// a name entry waits and during a countdown, each beside a page that does
// the least such a wait needs, measured in the same run; requestAnimationFrame
// calls while nothing changes; key to drawn echo and to the next frame.

import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import * as s from '../tests/browser/support.mjs';

const WINDOW = 10000;
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const kB = (bytes) => (bytes / 1000).toFixed(0) + ' kB';

// Counts requestAnimationFrame calls; notes each key and the first drawing
// after it, and the frame after that drawing.
const instrument = () => {
  window.rafCalls = 0;
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => { window.rafCalls++; return raf(callback); };
  window.echoes = [];
  let pending = null;
  document.addEventListener('keydown', (event) => { pending = { key: event.timeStamp }; }, true);
  const fill = CanvasRenderingContext2D.prototype.fillText;
  CanvasRenderingContext2D.prototype.fillText = function (...args) {
    if (pending && pending.drawn === undefined) {
      const echo = pending;
      echo.drawn = performance.now();
      raf(() => { echo.frame = performance.now(); window.echoes.push(echo); });
      pending = null;
    }
    return fill.apply(this, args);
  };
};

async function busy(page, milliseconds = WINDOW) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const read = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value;
  };
  const rafBefore = await page.evaluate(() => window.rafCalls || 0);
  const before = await read();
  await page.waitForTimeout(milliseconds);
  const after = await read();
  const rafAfter = await page.evaluate(() => window.rafCalls || 0);
  return { percent: ((after - before) * 1000 * 100) / milliseconds, raf: rafAfter - rafBefore };
}

await s.run(async ({ browser, url }) => {
  const files = readdirSync(s.site).filter((name) => name !== 'quizroom.html');
  const siteBytes = files.reduce((sum, name) => sum + statSync(join(s.site, name)).size, 0);
  console.log(`site: ${kB(siteBytes)} (${files.join(', ')}); quizroom.html ${kB(statSync(join(s.site, 'quizroom.html')).size)}`);

  const notices = [];
  for (let i = 0; i < 5; i++) {
    const page = await s.openPage(browser, url + '?mute');
    await page.waitForFunction(() => performance.getEntriesByName('quizroom-notice').length > 0);
    notices.push(await page.evaluate(() => performance.getEntriesByName('quizroom-notice')[0].startTime));
    await page.context().close();
  }
  console.log(`start notice shown: median ${median(notices).toFixed(0)} ms from navigation (${notices.map((n) => n.toFixed(0)).join(', ')})`);

  // The least: a page with a still canvas, and one that draws four
  // characters ten times a second, as a countdown must.
  const blank = await s.openPage(browser, 'about:blank');
  await blank.setContent('<canvas width=1000 height=700></canvas>');
  const still = await busy(blank);
  await blank.setContent(`<canvas width=1000 height=700></canvas><script>
    const g = document.querySelector('canvas').getContext('2d'); let n = 0;
    setInterval(() => { g.fillStyle = '#000'; g.fillRect(0, 0, 60, 30); g.fillStyle = '#ff5';
      g.font = '20px monospace'; g.fillText((20 - n++ / 10).toFixed(1), 0, 20); }, 100);</script>`);
  const ticking = await busy(blank);
  await blank.context().close();

  for (const sound of [false, true]) {
    const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
    await context.addInitScript(instrument);
    const page = await context.newPage();
    await page.goto(url + (sound ? '' : '?mute'));
    await s.startGame(page);
    await s.passTitle(page);
    await s.editingAt(page, 22, 39);
    await page.keyboard.type('1');
    await page.keyboard.press('Enter');
    await s.shows(page, 17, 9, 'SI ES CORRECTO PULSE S, SI NO, N');
    await page.keyboard.type('s');
    await s.editingAt(page, 22, 35);
    await page.waitForTimeout(500);
    const idle = await busy(page);
    // Key to echo: ten letters, typed a third of a second apart.
    await page.evaluate(() => { window.echoes = []; });
    for (const letter of 'ABCDEFGHIJ') {
      await page.keyboard.press(letter);
      await page.waitForTimeout(300);
    }
    const echoes = await page.evaluate(() => window.echoes);
    for (let i = 0; i < 10; i++) await page.keyboard.press('Backspace');
    await page.keyboard.type('ana');
    await page.keyboard.press('Enter');
    await s.shows(page, 17, 9, 'SI ES CORRECTO PULSE S, SI NO, N');
    await page.keyboard.type('s');
    await s.shows(page, 9, 9, 'ESCRIBA EL TIEMPO ELEGIDO');
    await s.editingAt(page, 22, 39);
    await page.keyboard.type('60');
    await page.keyboard.press('Enter');
    await s.shows(page, 17, 9, 'SI ES CORRECTO PULSE S, SI NO, N');
    await page.keyboard.type('s');
    await s.editingAt(page, 22, 39);
    await page.keyboard.type('15');
    await page.keyboard.press('Enter');
    await s.shows(page, 17, 8, 'SI ES CORRECTO PULSE S, SI NO, N');
    await page.keyboard.type('s');
    await s.eventually(page, 'summary confirmed', async () => {
      await page.keyboard.type('s');
      await page.waitForTimeout(100);
      return (await s.text(page, 23, 23, s.PROMPT.length)) === s.PROMPT;
    }, 20);
    await page.keyboard.press(' ');
    await s.editingAt(page, 21, 30);
    const countdown = await busy(page);
    const label = sound ? 'with sound' : 'muted';
    console.log(`${label}: name entry waiting: busy ${idle.percent.toFixed(2)} % (still page ${still.percent.toFixed(2)} %), rAF calls ${idle.raf}`);
    console.log(`${label}: countdown: busy ${countdown.percent.toFixed(2)} % (page ticking a tenth ${ticking.percent.toFixed(2)} %), rAF calls ${countdown.raf}`);
    const drawn = echoes.map((e) => e.drawn - e.key);
    const framed = echoes.map((e) => e.frame - e.key);
    console.log(`${label}: key to echo drawn: median ${median(drawn).toFixed(1)} ms, worst ${Math.max(...drawn).toFixed(1)} ms; to the next frame: median ${median(framed).toFixed(1)} ms, worst ${Math.max(...framed).toFixed(1)} ms (${echoes.length} keys)`);
    await context.close();
  }
});
