// The page as a browser's lifecycle treats it. Frozen (Page Lifecycle
// freeze, with no change of visibility) a countdown keeps its time and goes
// on from where it was when resumed. Leaving the page during a game asks
// first (beforeunload); before a game has started it does not.
//
// Headless Chromium freezes no visible page (CDP's setWebLifecycleState
// leaves it running), so the page is frozen as a browser does it: the
// freeze event, then its thread held, running nothing, then resume.

import { assert, openPage, run, shows, startGame, text, toFirstQuestion } from './support.mjs';

// Closes the page as a browser does when leaving it; true when it asked.
async function asksOnLeaving(page) {
  let asked = false;
  page.on('dialog', async (dialog) => {
    asked = asked || dialog.type() === 'beforeunload';
    await dialog.dismiss();  // stay
  });
  await page.close({ runBeforeUnload: true });
  await new Promise((done) => setTimeout(done, 1000));
  return asked && !page.isClosed();
}

await run(async ({ browser, url }) => {
  const idle = await openPage(browser, url + '?mute');
  await shows(idle, 13, 27, 'PULSE UNA TECLA PARA EMPEZAR', 20);
  await idle.mouse.click(5, 5);  // a gesture, which lets a page ask
  assert(!(await asksOnLeaving(idle)), 'the page asked before leaving, with no game started');

  const page = await openPage(browser, url + '?mute');
  await startGame(page);
  await toFirstQuestion(page, ['ana']);
  await page.waitForTimeout(1500);
  const countdown = async () => Number(await text(page, 10, 55, 4));
  const before = await countdown();
  await page.evaluate(() => document.dispatchEvent(new Event('freeze')));
  await page.evaluate(() => {
    for (const until = performance.now() + 3000; performance.now() < until;);
  });
  await page.evaluate(() => document.dispatchEvent(new Event('resume')));
  await page.waitForTimeout(100);
  const during = await countdown();
  assert(during >= before - 0.3, `the countdown ran while frozen: ${before} then ${during}`);
  await page.waitForTimeout(1000);
  const after = await countdown();
  assert(after < before && after >= before - 1.5,
         `after 1 s active again the countdown should be about ${before - 1}, not ${after}`);
  assert(before > 17 && before < 19.5, 'the countdown had run 1.5 s before the freeze: ' + before);
  assert(page.errors.length === 0, 'errors on the page: ' + page.errors.join('\n'));

  assert(await asksOnLeaving(page), 'leaving in the middle of a game did not ask first');
});
