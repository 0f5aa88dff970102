// The keys the page keeps from the browser and those it leaves to it: the
// game's F1, F3, F5 and F7 (and the other F-keys, which go on like any key)
// have their default action prevented; F11 (full screen) and F12 (the
// browser's tools) keep theirs. The hidden field, which takes what a dead
// key composes, never shows a caret to a plain keyboard (WebKit repaints a
// focused field at every blink of its caret), before or after the letter.

import { assert, editingAt, openPage, passTitle, run, shows, startGame } from './support.mjs';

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

  const cdp = await page.context().newCDPSession(page);
  const key = (type, name, extra = {}) => cdp.send('Input.dispatchKeyEvent', { type, key: name, ...extra });
  const dead = async () => {
    await key('keyDown', 'Dead', { code: 'Quote' });
    await key('keyUp', 'Dead', { code: 'Quote' });
  };
  const noCaret = () => page.evaluate(() => {
    const typing = document.getElementById('typing');
    return document.activeElement === typing && typing.selectionStart < typing.selectionEnd;
  });
  await passTitle(page);
  await editingAt(page, 22, 39);
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await shows(page, 17, 9, 'SI ES CORRECTO PULSE S, SI NO, N');
  await page.keyboard.type('s');
  await editingAt(page, 22, 35);
  assert(await noCaret(), 'the field unfocused, or with a caret, before any dead key');
  const ways = [
    ['as input', () => cdp.send('Input.insertText', { text: 'é' }), 'E'],
    ['as a key', async () => {
      await key('keyDown', 'ó', { text: 'ó', code: 'KeyO' });
      await key('keyUp', 'ó', { code: 'KeyO' });
    }, 'EO'],
  ];
  for (const [how, letter, shown] of ways) {
    await dead();
    await letter();
    await shows(page, 22, 35, shown + ' ', 3);
    assert(await noCaret(), `a caret, or no focus, after a dead key's letter ${how}`);
  }
});
