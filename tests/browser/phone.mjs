// The page on a phone. In landscape (667x375) the screen fills the height,
// the header folds into one menu button and the touch buttons stand over
// the black edge beside the screen, never over it; in portrait (375x667)
// it fills the width with a line under it suggesting to turn the phone.
// The F-key buttons stay folded away while no F-key is of use. A laptop
// keeps its header, with the full-screen control.

import { assert, openPage, run, screenshot, shows, startGame } from './support.mjs';

const PHONE = { isMobile: true, hasTouch: true, deviceScaleFactor: 2 };

// The boxes of what the test looks at, in CSS px; null for what is not shown.
const boxes = (page) => page.evaluate(() => {
  const box = (element) => {
    const r = element.getBoundingClientRect();
    const shown = getComputedStyle(element).display !== 'none' && r.width > 0 && r.height > 0;
    return shown ? { left: r.left, top: r.top, right: r.right, bottom: r.bottom,
                     width: r.width, height: r.height } : null;
  };
  const buttons = {};
  for (const b of document.querySelectorAll('#touch button')) buttons[b.dataset.key] = box(b);
  return {
    screen: box(document.getElementById('screen')),
    header: box(document.getElementById('header')),
    menu: box(document.getElementById('menu')),
    turn: box(document.getElementById('turn')),
    fullscreen: box(document.getElementById('fullscreen')),
    buttons,
  };
});

const overlaps = (a, b) =>
  a && b && a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 &&
  b.top < a.bottom - 0.5;

await run(async ({ browser, url }) => {
  const sizes = [];

  const landscape = await openPage(browser, url + '?mute',
                                   { ...PHONE, viewport: { width: 667, height: 375 } });
  await startGame(landscape);
  await shows(landscape, 6, 34, 'PARA EMPEZAR', 30);
  let seen = await boxes(landscape);
  await screenshot(landscape, 'phone-landscape');
  assert(Math.abs(seen.screen.height - 375) < 1 && Math.abs(seen.screen.width - 500) < 1,
         `landscape: the screen is ${seen.screen.width}x${seen.screen.height}, not 500x375`);
  assert(seen.header === null && seen.menu !== null, 'landscape: the header not folded into a menu');
  assert(!overlaps(seen.menu, seen.screen), 'landscape: the menu button over the screen');
  assert(seen.buttons.Enter !== null, 'landscape: no Intro button');
  for (const [key, button] of Object.entries(seen.buttons)) {
    assert(!overlaps(button, seen.screen), `landscape: the ${key} button over the screen`);
    if (key !== 'Enter') assert(button === null, `landscape: ${key} shown on the title screen`);
  }
  assert(seen.turn === null, 'landscape: the line to turn the phone shown');
  sizes.push(`landscape ${seen.screen.width}x${seen.screen.height}, rows ${seen.screen.height / 25} px`);
  // The menu opens the header over the screen, and closes it again.
  await landscape.tap('#menu');
  seen = await boxes(landscape);
  assert(seen.header !== null && seen.fullscreen !== null, 'the menu did not open the header');
  await landscape.tap('#menu');
  assert((await boxes(landscape)).header === null, 'the menu did not close the header');

  const portrait = await openPage(browser, url + '?mute',
                                  { ...PHONE, viewport: { width: 375, height: 667 } });
  await startGame(portrait);
  await shows(portrait, 6, 34, 'PARA EMPEZAR', 30);
  seen = await boxes(portrait);
  await screenshot(portrait, 'phone-portrait');
  assert(Math.abs(seen.screen.width - 375) < 1,
         `portrait: the screen is ${seen.screen.width} px wide, not 375`);
  assert(seen.header === null && seen.menu !== null, 'portrait: the header not folded into a menu');
  assert(seen.turn !== null && seen.turn.top >= seen.screen.bottom - 0.5 &&
         seen.turn.top - seen.screen.bottom < 40,
         'portrait: no line just under the screen to turn the phone: ' + JSON.stringify(seen.turn));
  for (const [key, button] of Object.entries(seen.buttons)) {
    assert(!overlaps(button, seen.screen), `portrait: the ${key} button over the screen`);
  }
  sizes.push(`portrait ${seen.screen.width}x${seen.screen.height}, rows ${seen.screen.height / 25} px`);

  // A laptop keeps its header and no touch buttons.
  const laptop = await openPage(browser, url + '?mute');
  seen = await boxes(laptop);
  assert(seen.header !== null && seen.menu === null && seen.buttons.Enter === null,
         'laptop: the header folded or touch buttons shown');
  // Its full-screen control fills the screen and, pressed again, leaves it.
  const full = () => laptop.evaluate(() => document.fullscreenElement !== null);
  await laptop.click('#fullscreen');
  await laptop.waitForTimeout(500);
  assert(await full(), '"full screen" did not fill the screen');
  await laptop.click('#fullscreen');
  await laptop.waitForTimeout(500);
  assert(!(await full()), 'the full-screen control did not leave the full screen');
  console.log(sizes.join('; '));
});
