// A whole game on a phone held in landscape, played with the touch
// buttons: Intro ends every answer (left empty), and on the end menu, the
// one screen where F-keys mean something, the F1 F3 F5 F7 buttons unfold
// beside the screen (folded away before), and a tap on F1 shows the
// results again. The live region says the results and the menu.

import {
  assert, CONTINUE, editingAt, eventually, openPage, PROMPT, run, screenshot, shows, startGame,
  text, toFirstQuestion,
} from './support.mjs';

const shownButtons = (page) => page.evaluate(() => {
  const screen = document.getElementById('screen').getBoundingClientRect();
  return [...document.querySelectorAll('#touch button')].filter((b) => {
    const r = b.getBoundingClientRect();
    return getComputedStyle(b).display !== 'none' && r.width > 0;
  }).map((b) => {
    const r = b.getBoundingClientRect();
    const over = r.left < screen.right && r.right > screen.left && r.top < screen.bottom &&
      r.bottom > screen.top;
    return b.dataset.key + (over ? ' over the screen' : '');
  });
});
const said = (page) => page.evaluate(() => window.said.join(' | '));

await run(async ({ browser, url }) => {
  const page = await openPage(browser, url + '?mute&lang=es', {
    viewport: { width: 667, height: 375 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2,
  });
  await page.evaluate(() => {
    window.said = [];
    const live = document.querySelector('[aria-live]');
    new MutationObserver(() => window.said.push(live.textContent.replace(/\s+/g, ' ')))
      .observe(live, { childList: true, characterData: true, subtree: true });
  });
  await startGame(page);
  await toFirstQuestion(page, ['ana']);
  for (let turn = 1; turn <= 15; turn++) {
    if (turn > 1) {
      await shows(page, 23, 23, PROMPT, 20);
      await page.keyboard.press(' ');
      await editingAt(page, 21, 30);
    }
    assert((await shownButtons(page)).join() === 'Enter',
           `turn ${turn}: the buttons shown are ${(await shownButtons(page)).join()}`);
    await page.tap('#touch [data-key=Enter]');
    // "LO SIENTO!", then the right answer, which stays up until a key.
    const field = () => text(page, 21, 30, 20);
    await eventually(page, `turn ${turn}: LO SIENTO!`, async () => (await field()).includes('LO SIENTO!'));
    let last = '';
    await eventually(page, `turn ${turn}: the right answer`, async () => {
      const now = await field();
      const still = now === last && now.trim() !== '' && !now.includes('LO SIENTO!');
      last = now;
      if (!still) await page.waitForTimeout(300);
      return still;
    });
    await page.keyboard.press(' ');
    await eventually(page, `turn ${turn} over`, async () =>
      (await text(page, 23, 23, PROMPT.length)) === PROMPT ||
      (await text(page, 24, 25, CONTINUE.length)) === CONTINUE, 20);
  }
  await shows(page, 1, 24, '****** TABLA DE RESULTADOS ******', 20);
  await shows(page, 24, 25, CONTINUE);
  await page.waitForTimeout(800);
  assert((await said(page)).includes('TABLA DE RESULTADOS'), 'the results not said: ' + await said(page));
  await page.tap('#touch [data-key=Enter]');
  await shows(page, 19, 28, 'F7 - TERMINAR');
  await page.waitForTimeout(800);
  const buttons = await shownButtons(page);
  await screenshot(page, 'phone-landscape-end-menu');
  assert(buttons.join() === 'F1,F3,F5,F7,Enter', 'on the end menu the buttons shown are ' + buttons.join());
  const heard = await said(page);
  assert(heard.includes('F1 - TABLA DE RESULTADOS') && heard.includes('F7 - TERMINAR'),
         'the menu not said: ' + heard);
  await page.tap('#touch [data-key=F1]');
  await shows(page, 1, 24, '****** TABLA DE RESULTADOS ******');
  await eventually(page, 'the F-keys folded away again',
                   async () => (await shownButtons(page)).join() === 'Enter');
  assert(page.errors.length === 0, 'errors on the page: ' + page.errors.join('\n'));
});
