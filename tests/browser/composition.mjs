// A composing keyboard (Android's, iOS predictive text) rewrites the word
// being composed at every letter and then commits it; each character must
// reach the game once. CDP's Input.imeSetComposition and Input.insertText
// drive Chromium's own composition, as such a keyboard does, into the field
// a tap on the screen empties for the touch keyboard. With a plain keyboard
// that field shows no caret, which WebKit would repaint at every blink.

import { assert, editingAt, openPage, passTitle, run, shows, startGame } from './support.mjs';

await run(async ({ browser, url }) => {
  const page = await openPage(browser, url + '?mute', { hasTouch: true });
  // The hidden field's state: 'caret', 'selection' or 'unfocused'.
  const field = () => page.evaluate(() => {
    const typing = document.getElementById('typing');
    if (document.activeElement !== typing) return 'unfocused';
    return typing.selectionStart === typing.selectionEnd ? 'caret' : 'selection';
  });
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
  assert((await field()) === 'selection',
         `typed on a keyboard, the field should hold a selection, not ${await field()}`);
  // A composition with a plain keyboard (an input method) replaces it.
  for (const word of ['e', 'es']) await compose(word);
  await commit('es');
  await shows(page, 22, 35, 'ES ', 3);
  assert((await field()) === 'selection', `after a composition the field has a ${await field()}`);
  await page.tap('#screen');
  assert((await field()) === 'caret' && (await page.inputValue('#typing')) === '',
         `a tap on the screen should leave an empty field for a touch keyboard, not ${await field()}`);

  // What the name field shows after each case, the cases typed one after
  // the other.
  const cases = [
    ['m, ma, mad composed, then committed', async () => {
      for (const word of ['m', 'ma', 'mad']) await compose(word);
      await commit('mad');
    }, 'ESMAD'],
    ['´ composed, then á committed', async () => {
      await compose('´');
      await commit('á');
    }, 'ESMADA'],
    ['a word composed, shortened, then committed', async () => {
      for (const word of ['o', 'os', 'oso', 'os']) await compose(word);
      await commit('os');
    }, 'ESMADAOS'],
    ['plain text with no composition', () => commit('ñ'), 'ESMADAOSÑ'],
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
