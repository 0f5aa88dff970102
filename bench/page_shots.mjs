// Screenshots of the page for people to look at, on demand:
//   node bench/page_shots.mjs [OUTDIR] [ENGINE...]   (after ./dev web build)
// One game in each engine (chromium, firefox, webkit by default), each of
// its screens taken at a phone's portrait (375x667) and landscape
// (667x375) window, a tablet's (800x1280), a laptop's (1366x768) and
// 1920x1080; then in Chromium a narrow phone and a tall one in device
// emulation (touch, their pixel ratio), tapped and typed on.

import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { devices } from 'playwright-core';
import * as s from '../tests/browser/support.mjs';

const [outArgument, ...engineArguments] = process.argv.slice(2);
const out = resolve(outArgument || 'build-web/page-shots');
const engines = engineArguments.length ? engineArguments : s.ENGINES;
const SIZES = {
  'phone-portrait': { width: 375, height: 667 },
  'phone-landscape': { width: 667, height: 375 },
  tablet: { width: 800, height: 1280 },
  laptop: { width: 1366, height: 768 },
  desktop: { width: 1920, height: 1080 },
};
mkdirSync(out, { recursive: true });

async function everySize(page, name) {
  for (const [label, size] of Object.entries(SIZES)) {
    let taken = label;
    try {
      await page.setViewportSize(size);
    } catch (error) {
      // A browser whose window cannot be that small: the nearest it gives.
      const got = await page.viewportSize();
      taken = `${label}-${got.width}x${got.height}`;
      if (name === 'notice') console.log(`${page.engine}, ${label}: ${error.message}`);
    }
    await page.waitForTimeout(200);
    await page.screenshot({ path: join(out, `${page.engine}-${taken}-${name}.png`) });
  }
  await page.setViewportSize(s.VIEWPORT);
}

async function game(engine, url) {
  const bank = await s.readSource(join(s.fixtures, 'bank15.txt'));
  const page = await engine.open(url + '?mute');
  await everySize(page, 'notice');
  await s.startGame(page);
  await s.chooseFiles(page, join(s.fixtures, 'bank15.txt'));
  await s.shows(page, 6, 34, 'PARA EMPEZAR', 40);
  await everySize(page, 'title');
  await s.passTitle(page);
  await everySize(page, 'setup');
  await s.setUp(page, ['ana']);
  for (let turn = 1; turn <= 15; turn++) {
    await s.shows(page, 23, 23, s.PROMPT, 20);
    await page.keyboard.press(' ');
    await s.editingAt(page, 21, 30);
    const answer = bank.get(await s.questionShown(page));
    await page.keyboard.type(turn === 3 ? 'ZZZZ' : answer.toLowerCase());
    if (turn === 1) await everySize(page, 'turn');
    await page.keyboard.press('Enter');
    if (turn === 3) {
      await page.waitForTimeout(2500);
      await everySize(page, 'wrong-answer');
    }
    await s.eventually(page, 'the turn over', async () =>
      (await s.text(page, 23, 23, s.PROMPT.length)) === s.PROMPT ||
      (await s.text(page, 24, 25, s.CONTINUE.length)) === s.CONTINUE, 30);
  }
  await s.shows(page, 24, 25, s.CONTINUE);
  await page.waitForTimeout(500);
  await everySize(page, 'results');
  await page.close();
}

// Touch in Chromium's device emulation: tap to start, type, the Intro
// button for Enter.
async function phones(url) {
  const browser = await s.launch();
  try {
    for (const [label, device] of [['narrow', devices['iPhone SE']], ['tall', devices['Pixel 7']]]) {
      const phone = await s.openPage(browser, url + '?mute', { ...device });
      await phone.screenshot({ path: join(out, `chromium-touch-${label}-notice.png`) });
      await phone.tap('#screen');
      await phone.evaluate(() => window.quizroom.ready);
      await s.shows(phone, 6, 34, 'PARA EMPEZAR', 40);
      await phone.screenshot({ path: join(out, `chromium-touch-${label}-title.png`) });
      await phone.tap('#screen');  // the keyboard comes up; Intro passes the title
      await phone.tap('#touch button[data-key="Enter"]');
      await s.shows(phone, 7, 9, 'PUEDEN PARTICIPAR HASTA 4 JUGADORES O EQUIPOS.');
      await s.editingAt(phone, 22, 39);
      await phone.keyboard.type('1');
      await phone.tap('#touch button[data-key="Enter"]');
      await s.shows(phone, 17, 9, 'SI ES CORRECTO PULSE S, SI NO, N');
      await phone.screenshot({ path: join(out, `chromium-touch-${label}-setup.png`) });
      await phone.context().close();
    }
  } finally {
    await browser.close();
  }
}

for (const name of engines) {
  await s.runIn(async ({ engine, url }) => {
    await game(engine, url);
    if (name === 'chromium') await phones(url);
  }, name);
}
console.log('screenshots in ' + out);
