// The page's keys: the Spanish keyboard always on (ñ, Ñ and "[" give Ñ, an
// accented vowel the plain one, typed directly or through a dead key, the
// composed letter coming as a key or as input), Backspace, and F5 and F1
// kept from the browser: F5 does not reload the page.

import { assert, editingAt, openPage, passTitle, run, shows, startGame, text } from './support.mjs';

await run(async ({ browser, url }) => {
  const page = await openPage(browser, url + '?mute');
  const cdp = await page.context().newCDPSession(page);
  const key = (type, key, extra = {}) => cdp.send('Input.dispatchKeyEvent', { type, key, ...extra });
  const press = async (name, character, code) => {
    await key('keyDown', name, { text: character, code });
    await key('keyUp', name, { code });
  };
  const dead = async () => {
    await key('keyDown', 'Dead', { code: 'Quote' });
    await key('keyUp', 'Dead', { code: 'Quote' });
  };

  await startGame(page);
  await page.evaluate(() => { window.stillTheSamePage = true; });
  await passTitle(page);
  await editingAt(page, 22, 39);
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await shows(page, 17, 9, 'SI ES CORRECTO PULSE S, SI NO, N');
  await page.keyboard.type('s');
  await shows(page, 9, 9, 'POR FAVOR, ESCRIBA EL NOMBRE DEL JUGADOR 1');
  await editingAt(page, 22, 35);

  const cases = [
    ['"[" as Ñ', () => page.keyboard.type('['), 'Ñ'],
    ['ñ as a key', () => press('ñ', 'ñ', 'Semicolon'), 'Ñ'],
    ['Ñ as a key', () => press('Ñ', 'Ñ', 'Semicolon'), 'Ñ'],
    ['á as a key', () => press('á', 'á', 'KeyA'), 'A'],
    ['Ú as a key', () => press('Ú', 'Ú', 'KeyU'), 'U'],
    ['´ then e, composed as a key', async () => { await dead(); await press('é', 'é', 'KeyE'); }, 'E'],
    ['´ then o, composed as input', async () => {
      await dead();
      await cdp.send('Input.insertText', { text: 'ó' });
    }, 'O'],
    ['ü as input', () => cdp.send('Input.insertText', { text: 'ü' }), 'U'],
  ];
  let expected = '';
  for (const [what, typeIt, shown] of cases) {
    await typeIt();
    expected += shown;
    try {
      await shows(page, 22, 35, expected, 3);
    } catch (error) {
      throw new Error(`${what}: ${error.message}`);
    }
  }
  await page.keyboard.press('Backspace');
  await shows(page, 22, 35, expected.slice(0, -1) + ' ');

  // F5 and F1 go to the game, never to the browser. Headless Chromium
  // reloads on no key, so what keeps a browser from it is checked as well:
  // the default action of the key is prevented.
  await page.evaluate(() => {
    window.prevented = {};
    window.addEventListener('keydown', (event) => { window.prevented[event.key] = event.defaultPrevented; });
  });
  await page.keyboard.press('F5');
  await page.keyboard.press('F1');
  await page.waitForTimeout(1000);
  assert(await page.evaluate(() => window.stillTheSamePage === true), 'F5 reloaded the page');
  const prevented = await page.evaluate(() => window.prevented);
  assert(prevented.F5 === true && prevented.F1 === true,
         'the browser would take F5 or F1: ' + JSON.stringify(prevented));
  assert((await text(page, 13, 27, 28)) !== 'PULSE UNA TECLA PARA EMPEZAR',
         'the game started afresh after F5');
  assert(page.errors.length === 0, 'errors on the page: ' + page.errors.join('\n'));
});
