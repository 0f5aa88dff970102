// The page's figures, on demand (after ./dev web build):
//   node bench/page_bench.mjs [ENGINE...]   (chromium webkit firefox by default)
// The site's and quizroom.html's sizes, raw and gzipped; Chromium's start
// notice from navigation; then in each engine, each figure beside a page
// that does the least such a wait needs, measured in the same run:
// - busy time of the page's main thread over 10 s windows while a name
//   entry waits, at a turn's prompt and during a countdown, read from /proc
//   (the thread's CPU time and its wake-ups, the voluntary context
//   switches, and the whole content process's CPU time) of the engine's
//   content process, and in Chromium also from its own metrics
//   (TaskDuration); WebKit on an Xvfb display, the others headless;
// - key to drawn echo and to the next frame;
// - the content process's memory after one game and after five.

import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import * as s from '../tests/browser/support.mjs';

const WINDOW = 10000;
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const kB = (bytes) => (bytes / 1000).toFixed(0) + ' kB';
const MB = (kilobytes) => (kilobytes / 1024).toFixed(0) + ' MiB';
const TICK = 100;  // clock ticks a second in /proc (USER_HZ)

// ---- /proc: the engine's content processes, below this one.

function processes() {
  const all = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      const command = readFileSync(`/proc/${name}/cmdline`, 'utf8').split('\0').join(' ');
      all.push({ pid: Number(name), parent, command });
    } catch {
      // ended meanwhile
    }
  }
  return all;
}

// Chromium rewrites a renderer's command line into one string: match words.
const IS_CONTENT = {
  chromium: (line) => / --type=renderer /.test(line) && !/--top-chrome-webui|--extension-process/.test(line),
  firefox: (line) => / -contentproc /.test(line) && / tab\s*$/.test(line),
  webkit: (line) => /WebKitWebProcess/.test(line.split(' ')[0]),
};

function contentProcesses(engine) {
  const all = processes();
  const mine = new Set([process.pid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const p of all) {
      if (!mine.has(p.pid) && mine.has(p.parent)) {
        mine.add(p.pid);
        grew = true;
      }
    }
  }
  return all.filter((p) => mine.has(p.pid) && IS_CONTENT[engine](p.command)).map((p) => p.pid);
}

const ticksOf = (stat) => {
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return Number(fields[11]) + Number(fields[12]);
};

// The main thread's CPU ticks and wake-ups, the whole process's ticks (its
// painting and compositing threads too) and its RSS in kB.
function sample(pid) {
  try {
    const ticks = ticksOf(readFileSync(`/proc/${pid}/task/${pid}/stat`, 'utf8'));
    const processTicks = ticksOf(readFileSync(`/proc/${pid}/stat`, 'utf8'));
    const status = readFileSync(`/proc/${pid}/task/${pid}/status`, 'utf8');
    const rss = readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmRSS:\s+(\d+)/);
    return {
      ticks,
      processTicks,
      wakeups: Number(status.match(/voluntary_ctxt_switches:\s+(\d+)/)[1]),
      rss: rss ? Number(rss[1]) : 0,
    };
  } catch {
    return null;
  }
}

// Over a window: the busiest content process's main thread (the page's
// own; the others sleep), with Chromium's TaskDuration beside.
async function busy(engine, page, milliseconds = WINDOW) {
  const pids = contentProcesses(engine.name);
  const before = new Map(pids.map((pid) => [pid, sample(pid)]));
  let cdp = null;
  let taskBefore = 0;
  const task = async () => (await cdp.send('Performance.getMetrics')).metrics
    .find((m) => m.name === 'TaskDuration').value;
  if (engine.name === 'chromium') {
    cdp = await page.page.context().newCDPSession(page.page);
    await cdp.send('Performance.enable');
    taskBefore = await task();
  }
  await page.waitForTimeout(milliseconds);
  let best = { percent: 0, wakeups: 0, whole: 0 };
  const share = (ticks) => (ticks * 100 * 1000) / (TICK * milliseconds);
  for (const pid of pids) {
    const [a, b] = [before.get(pid), sample(pid)];
    if (!a || !b) continue;
    const percent = share(b.ticks - a.ticks);
    const whole = share(b.processTicks - a.processTicks);
    const wakeups = ((b.wakeups - a.wakeups) * 1000) / milliseconds;
    if (whole > best.whole || (whole === best.whole && wakeups > best.wakeups)) {
      best = { percent, wakeups, whole };
    }
  }
  if (cdp) best.task = (((await task()) - taskBefore) * 1000 * 100) / milliseconds;
  return best;
}

const shown = (b) => `main thread ${b.percent.toFixed(2)} % of a core, ${b.wakeups.toFixed(1)} wake-ups/s, ` +
  `whole process ${b.whole.toFixed(2)} %` +
  (b.task !== undefined ? `, TaskDuration ${b.task.toFixed(2)} %` : '');

// The largest content process's memory.
const memory = (engine) => Math.max(0, ...contentProcesses(engine.name).map((pid) => sample(pid)?.rss || 0));

// Notes each key and the first drawing after it, and the frame after that.
const instrument = () => {
  window.echoes = [];
  let pending = null;
  document.addEventListener('keydown', (event) => { pending = { key: event.timeStamp }; }, true);
  const fill = CanvasRenderingContext2D.prototype.fillText;
  CanvasRenderingContext2D.prototype.fillText = function (...args) {
    if (pending && pending.drawn === undefined) {
      const echo = pending;
      echo.drawn = performance.now();
      requestAnimationFrame(() => { echo.frame = performance.now(); window.echoes.push(echo); });
      pending = null;
    }
    return fill.apply(this, args);
  };
};

// A bank opened through the page's chooser as a person would pick it: the
// game starts afresh with it.
const openBank = (page, name, content) => page.evaluate(([file, text]) => {
  const chooser = document.getElementById('bank');
  const chosen = new DataTransfer();
  chosen.items.add(new File([text], file, { type: 'text/plain' }));
  chooser.files = chosen.files;
  chooser.dispatchEvent(new Event('change'));
}, [name, content]);

async function confirm(page, row, column) {
  await s.shows(page, row, column, 'SI ES CORRECTO PULSE S, SI NO, N');
  await s.cursorHidden(page);
  await page.keyboard.type('s');
}

async function measure(engine, url, sound, least) {
  const page = await engine.open(url + (sound ? '' : '?mute'));
  await s.startGame(page);
  await page.evaluate(instrument);
  await s.passTitle(page);
  await s.editingAt(page, 22, 39);
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await confirm(page, 17, 9);
  await s.editingAt(page, 22, 35);
  await page.waitForTimeout(500);
  const entry = await busy(engine, page);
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
  await confirm(page, 17, 9);
  await s.shows(page, 9, 9, 'ESCRIBA EL TIEMPO ELEGIDO');
  await s.editingAt(page, 22, 39);
  await page.keyboard.type('60');
  await page.keyboard.press('Enter');
  await confirm(page, 17, 9);
  await s.editingAt(page, 22, 39);
  await page.keyboard.type('15');
  await page.keyboard.press('Enter');
  await confirm(page, 17, 8);
  await s.eventually(page, 'summary confirmed', async () => {
    await page.keyboard.type('s');
    await page.waitForTimeout(100);
    return (await s.text(page, 23, 23, s.PROMPT.length)) === s.PROMPT;
  }, 20);
  await page.waitForTimeout(500);
  const prompt = await busy(engine, page);
  await page.keyboard.press(' ');
  await s.editingAt(page, 21, 30);
  const countdown = await busy(engine, page);
  const label = `${engine.name}, ${sound ? 'with sound' : 'muted'}`;
  console.log(`${label}: name entry waiting: ${shown(entry)} (still page ${shown(least.still)})`);
  console.log(`${label}: turn prompt: ${shown(prompt)} (still page ${shown(least.still)})`);
  console.log(`${label}: countdown: ${shown(countdown)} (page ticking a tenth ${shown(least.ticking)})`);
  const drawn = echoes.map((e) => e.drawn - e.key);
  const framed = echoes.map((e) => e.frame - e.key);
  console.log(`${label}: key to echo drawn: median ${median(drawn).toFixed(1)} ms, worst ${Math.max(...drawn).toFixed(1)} ms; to the next frame: median ${median(framed).toFixed(1)} ms, worst ${Math.max(...framed).toFixed(1)} ms (${echoes.length} keys)`);
  await page.close();
}

// Memory: the game, then four more started by opening a bank, each
// through to its title.
async function games(engine, url, bare) {
  const bank = readFileSync(join(s.fixtures, 'bank15.txt'), 'utf8');
  const page = await engine.open(url + '?mute');
  await s.startGame(page);
  await s.shows(page, 6, 34, 'PARA EMPEZAR', 40);
  const one = memory(engine);
  for (let game = 2; game <= 5; game++) {
    await openBank(page, 'bank15.txt', bank);
    await s.shows(page, 14, 33, 'P R E S E N T A', 20);
    await s.shows(page, 6, 34, 'PARA EMPEZAR', 40);
  }
  await page.waitForTimeout(3000);
  const five = memory(engine);
  console.log(`${engine.name}: content process memory (RSS): bare page ${MB(bare)}, after one game ${MB(one)}, after five ${MB(five)}`);
  await page.close();
}

const STILL = '<canvas width=1000 height=700></canvas>';
const TICKING = `<canvas width=1000 height=700></canvas><script>
  const g = document.querySelector('canvas').getContext('2d'); let n = 0;
  setInterval(() => { g.fillStyle = '#000'; g.fillRect(0, 0, 60, 30); g.fillStyle = '#ff5';
    g.font = '20px monospace'; g.fillText((20 - n++ / 10).toFixed(1), 0, 20); }, 100);</script>`;

function sizes() {
  const files = readdirSync(s.site).filter((name) => name !== 'quizroom.html');
  let raw = 0;
  let zipped = 0;
  for (const name of files) {
    const bytes = readFileSync(join(s.site, name));
    raw += bytes.length;
    zipped += gzipSync(bytes, { level: 9 }).length;
  }
  const single = readFileSync(join(s.site, 'quizroom.html'));
  console.log(`site: ${kB(raw)} raw, ${kB(zipped)} gzipped file by file (${files.join(', ')})`);
  console.log(`quizroom.html: ${kB(single.length)} raw, ${kB(gzipSync(single, { level: 9 }).length)} gzipped`);
}

const engines = process.argv.slice(2).length ? process.argv.slice(2) : ['chromium', 'webkit', 'firefox'];
sizes();
for (const name of engines) {
  await s.runIn(async ({ engine, url }) => {
    if (name === 'chromium') {
      const notices = [];
      for (let i = 0; i < 5; i++) {
        const page = await engine.open(url + '?mute');
        await page.page.waitForFunction(() => performance.getEntriesByName('quizroom-notice').length > 0);
        notices.push(await page.evaluate(() => performance.getEntriesByName('quizroom-notice')[0].startTime));
        await page.close();
      }
      console.log(`chromium: start notice shown: median ${median(notices).toFixed(0)} ms from navigation (${notices.map((n) => n.toFixed(0)).join(', ')})`);
    }
    // The least: a still canvas, and one that draws four characters ten
    // times a second, as a countdown must; served as the game is.
    const least = {};
    for (const [what, html] of [['still', STILL], ['ticking', TICKING]]) {
      const page = await engine.open(`data:text/html,${encodeURIComponent(html)}`);
      await page.waitForTimeout(1000);
      least[what] = await busy(engine, page);
      if (what === 'still') least.memory = memory(engine);
      await page.close();
    }
    for (const sound of [false, true]) await measure(engine, url, sound, least);
    await games(engine, url, least.memory);
  }, name);
}
