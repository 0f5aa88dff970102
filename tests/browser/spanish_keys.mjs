// The Spanish keyboard in the engine the test is given: "[", ñ and Ñ give
// Ñ, an accented vowel in either case the plain one, Backspace takes the
// last letter back, and F1 and F5 go to the game with the browser's own
// action prevented. (Dead keys and compositions, which only Chromium's
// DevTools protocol can send, are in the keys case.)

import { assert, editingAt, passTitle, runIn, shows, startGame } from './support.mjs';

await runIn(async ({ engine, url }) => {
  const page = await engine.open(url + '?mute');
  await startGame(page);
  await page.evaluate(() => {
    window.stillTheSamePage = true;
    window.prevented = {};
    window.addEventListener('keydown', (event) => {
      window.prevented[event.key] = event.defaultPrevented;
    });
  });
  await passTitle(page);
  await editingAt(page, 22, 39);
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await shows(page, 17, 9, 'SI ES CORRECTO PULSE S, SI NO, N');
  await page.keyboard.type('s');
  await shows(page, 9, 9, 'POR FAVOR, ESCRIBA EL NOMBRE DEL JUGADOR 1');
  await editingAt(page, 22, 35);

  const cases = [['[', 'Ñ'], ['ñ', 'Ñ'], ['Ñ', 'Ñ'], ['á', 'A'], ['É', 'E'], ['ü', 'U'], ['o', 'O']];
  let expected = '';
  for (const [typed, shown] of cases) {
    await page.keyboard.type(typed);
    expected += shown;
    try {
      await shows(page, 22, 35, expected, 3);
    } catch (error) {
      throw new Error(`"${typed}" in ${engine.name}: ${error.message}`);
    }
  }
  await page.keyboard.press('Backspace');
  await shows(page, 22, 35, expected.slice(0, -1) + ' ');

  await page.keyboard.press('F5');
  await page.keyboard.press('F1');
  await page.waitForTimeout(500);
  assert(await page.evaluate(() => window.stillTheSamePage === true), 'F5 reloaded the page');
  const prevented = await page.evaluate(() => window.prevented);
  assert(prevented.F5 === true && prevented.F1 === true,
         'the browser would take F5 or F1: ' + JSON.stringify(prevented));
  const errors = await page.pageErrors();
  assert(errors.length === 0, 'errors on the page: ' + errors.join('\n'));
  await page.close();
});
