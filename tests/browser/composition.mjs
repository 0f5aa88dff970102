// A composing keyboard (Android's, iOS predictive text) rewrites the word
// being composed at every letter and then commits it; each character must
// reach the game once. CDP's Input.imeSetComposition and Input.insertText
// drive Chromium's own composition, as such a keyboard does, into the field
// a tap on the screen focuses. A game typed on a plain keyboard leaves that
// field unfocused (WebKit repaints a focused one without end).

import { assert, editingAt, openPage, passTitle, run, shows, startGame } from './support.mjs';

await run(async ({ browser, url }) => {
  const page = await openPage(browser, url + '?mute', { hasTouch: true });
  const focused = () => page.evaluate(() => document.activeElement === document.getElementById('typing'));
  const cdp = await page.context().newCDPSession(page);
  const compose = (text) => cdp.send('Input.imeSetComposition', {
    text, selectionStart: text.length, selectionEnd: text.length,
  });
  const commit = (text) => cdp.send('Input.insertText', { text });

  await startGame(page);
  await passTitle(page);
  await editingAt(page, 22, 39);
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await shows(page, 17, 9, 'SI ES CORRECTO PULSE S, SI NO, N');
  await page.keyboard.type('s');
  await editingAt(page, 22, 35);
  assert(!(await focused()), 'the field focused in a game typed on a keyboard');
  await page.tap('#screen');
  assert(await focused(), 'a tap on the screen did not focus the field for a touch keyboard');

  // What the name field shows after each case, the cases typed one after
  // the other.
  const cases = [
    ['m, ma, mad composed, then committed', async () => {
      for (const word of ['m', 'ma', 'mad']) await compose(word);
      await commit('mad');
    }, 'MAD'],
    ['´ composed, then á committed', async () => {
      await compose('´');
      await commit('á');
    }, 'MADA'],
    ['a word composed, shortened, then committed', async () => {
      for (const word of ['o', 'os', 'oso', 'os']) await compose(word);
      await commit('os');
    }, 'MADAOS'],
    ['plain text with no composition', () => commit('ñ'), 'MADAOSÑ'],
  ];
  for (const [what, typeIt, shown] of cases) {
    await typeIt();
    await page.waitForTimeout(300);  // time for a second copy to show, if any
    try {
      await shows(page, 22, 35, shown + ' ', 3);
    } catch (error) {
      throw new Error(`${what}: ${error.message}`);
    }
  }
  if (page.errors.length) throw new Error('errors on the page: ' + page.errors.join('\n'));
});
