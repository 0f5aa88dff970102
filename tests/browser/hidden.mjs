// Time stands still while the page is hidden: a countdown keeps its time
// through a hidden spell and goes on from where it was, in the engine the
// test is given. A headless browser never hides a page itself, so the page
// is told it is hidden as a browser tells it: document.hidden and a
// visibilitychange event.

import { assert, runIn, startGame, text, toFirstQuestion } from './support.mjs';

const setHidden = (page, hidden) => page.evaluate((hide) => {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hide });
  Object.defineProperty(document, 'visibilityState', {
    configurable: true, get: () => (hide ? 'hidden' : 'visible'),
  });
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);

await runIn(async ({ engine, url }) => {
  const page = await engine.open(url + '?mute');
  await startGame(page);
  await toFirstQuestion(page, ['ana']);
  await page.waitForTimeout(1500);

  const countdown = async () => Number(await text(page, 10, 55, 4));
  await setHidden(page, true);
  const before = await countdown();
  await page.waitForTimeout(3000);
  const during = await countdown();
  assert(during === before, `the countdown moved while hidden: ${before} then ${during}`);
  await setHidden(page, false);
  await page.waitForTimeout(1000);
  const after = await countdown();
  assert(after < before && after >= before - 1.5,
         `after 1 s shown again the countdown should be about ${before - 1}, not ${after}`);
  assert(before > 17 && before < 19.5, 'the countdown had run 1.5 s before the hiding: ' + before);
  const errors = await page.pageErrors();
  assert(errors.length === 0, 'errors on the page: ' + errors.join('\n'));
  await page.close();
});
