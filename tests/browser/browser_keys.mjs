// The keys the page keeps from the browser and those it leaves to it: the
// game's F1, F3, F5 and F7 (and the other F-keys, which go on like any key)
// have their default action prevented; F11 (full screen) and F12 (the
// browser's tools) keep theirs.

import { assert, openPage, run, startGame } from './support.mjs';

await run(async ({ browser, url }) => {
  const page = await openPage(browser, url + '?mute');
  await startGame(page);
  await page.evaluate(() => {
    window.prevented = {};
    window.addEventListener('keydown', (event) => { window.prevented[event.key] = event.defaultPrevented; });
  });
  const keys = { F1: true, F3: true, F5: true, F7: true, F2: true, F10: true, F11: false, F12: false };
  for (const key of Object.keys(keys)) await page.keyboard.press(key);
  const prevented = await page.evaluate(() => window.prevented);
  for (const [key, kept] of Object.entries(keys)) {
    assert(prevented[key] === kept,
           `${key} should be ${kept ? 'kept from' : 'left to'} the browser`);
  }
});
