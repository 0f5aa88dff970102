// Screenshots of the page for people to look at, on demand:
//   node bench/page_shots.mjs [OUTDIR]   (after ./dev web build)
// One game at a laptop's window (1366x768) with each screen taken there and
// again at a tablet's (800x1280); then a narrow phone and a tall one in
// device emulation (touch, their pixel ratio), tapped and typed on.

import { join, resolve } from 'node:path';
import { devices } from 'playwright-core';
import * as s from '../tests/browser/support.mjs';

const out = resolve(process.argv[2] || 'build-web/page-shots');
const sizes = { laptop: { width: 1366, height: 768 }, tablet: { width: 800, height: 1280 } };

async function both(page, name) {
  for (const [label, size] of Object.entries(sizes)) {
    await page.setViewportSize(size);
    await page.waitForTimeout(150);
    await page.screenshot({ path: join(out, `${label}-${name}.png`) });
  }
  await page.setViewportSize(sizes.laptop);
}

await s.run(async ({ browser, url }) => {
  const bank = await s.readSource(join(s.fixtures, 'bank15.txt'));
  const page = await s.openPage(browser, url + '?mute');
  await both(page, 'notice');
  await s.startGame(page);
  await s.openBank(page, join(s.fixtures, 'bank15.txt'));
  await s.shows(page, 6, 34, 'PARA EMPEZAR', 40);
  await both(page, 'title');
  await s.passTitle(page);
  await s.setUp(page, ['ana']);
  for (let turn = 1; turn <= 15; turn++) {
    await s.shows(page, 23, 23, s.PROMPT, 20);
    await page.keyboard.press(' ');
    await s.editingAt(page, 21, 30);
    const answer = bank.get(await s.questionShown(page));
    await page.keyboard.type(turn === 3 ? 'ZZZZ' : answer.toLowerCase());
    if (turn === 1) await both(page, 'turn');
    await page.keyboard.press('Enter');
    if (turn === 3) {
      await page.waitForTimeout(2500);
      await both(page, 'wrong-answer');
    }
    await s.eventually(page, 'the turn over', async () =>
      (await s.text(page, 23, 23, s.PROMPT.length)) === s.PROMPT ||
      (await s.text(page, 24, 25, s.CONTINUE.length)) === s.CONTINUE, 30);
  }
  await s.shows(page, 24, 25, s.CONTINUE);
  await page.waitForTimeout(500);
  await both(page, 'results');

  // Touch: tap to start, type, the Intro button for Enter.
  for (const [label, device] of [['narrow', devices['iPhone SE']], ['tall', devices['Pixel 7']]]) {
    const phone = await s.openPage(browser, url + '?mute', { ...device });
    await phone.screenshot({ path: join(out, `${label}-notice.png`) });
    await phone.tap('#screen');
    await phone.evaluate(() => window.quizroom.ready);
    await s.shows(phone, 6, 34, 'PARA EMPEZAR', 40);
    await phone.screenshot({ path: join(out, `${label}-title.png`) });
    await phone.tap('#screen');  // the keyboard comes up; Intro passes the title
    await phone.tap('#touch button[data-key="Enter"]');
    await s.shows(phone, 7, 9, 'PUEDEN PARTICIPAR HASTA 4 JUGADORES O EQUIPOS.');
    await s.editingAt(phone, 22, 39);
    await phone.keyboard.type('1');
    await phone.tap('#touch button[data-key="Enter"]');
    await s.shows(phone, 17, 9, 'SI ES CORRECTO PULSE S, SI NO, N');
    await phone.screenshot({ path: join(out, `${label}-setup.png`) });
    await phone.context().close();
  }
  console.log('screenshots in ' + out);
});
