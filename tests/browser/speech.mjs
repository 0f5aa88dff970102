// A screen reader can follow the game: the live region beside the canvas
// says, as text, what is new on the screen. At a question it says the
// question; at a verdict the message and the right answer; then the new
// score. The countdown alone is never said, and the canvas has a label.

import {
  assert, eventually, openPage, questionShown, run, startGame, text, toFirstQuestion,
} from './support.mjs';

const plain = (s) => s.replace(/\s+/g, ' ').trim();

await run(async ({ browser, url }) => {
  const page = await openPage(browser, url + '?mute&lang=es');
  assert(await page.evaluate(() => {
    const live = document.querySelector('[aria-live]');
    const canvas = document.getElementById('screen');
    return live && live.getAttribute('aria-live') === 'polite' &&
      canvas.getAttribute('role') === 'img' && /MENTALIZA/.test(canvas.getAttribute('aria-label'));
  }), 'no polite live region, or the canvas unlabelled');
  // Every text the region is given, in order.
  await page.evaluate(() => {
    window.said = [];
    const live = document.querySelector('[aria-live]');
    new MutationObserver(() => window.said.push(live.textContent))
      .observe(live, { childList: true, characterData: true, subtree: true });
  });
  const said = () => page.evaluate(() => window.said.map((s) => s.replace(/\s+/g, ' ')));
  const saidSince = async (from) => (await said()).slice(from).join(' | ');

  await startGame(page);
  await toFirstQuestion(page, ['ana']);
  const question = plain(await questionShown(page));
  await page.waitForTimeout(1200);
  let heard = await saidSince(0);
  assert(heard.includes(question), `the question "${question}" was not said; said: ${heard}`);
  assert(heard.includes('ANA'), 'the player to answer was not said: ' + heard);
  const before = (await said()).length;
  await page.waitForTimeout(1500);
  assert((await said()).length === before,
         'the countdown alone was said: ' + (await saidSince(before)));

  // A wrong answer: its message, then the right answer.
  await page.keyboard.type('XQXQX');
  await page.keyboard.press('Enter');
  const field = async () => (await text(page, 21, 30, 20)).replace(/[☺☻]/g, '').trim();
  await eventually(page, 'the verdict', async () => (await field()) === 'QUE LASTIMA!');
  let answer = '';
  await eventually(page, 'the right answer', async () => {
    const now = await field();
    const typed = now !== '' && now !== 'QUE LASTIMA!' && now === answer;
    answer = now;
    if (!typed) await page.waitForTimeout(400);  // until it stands still
    return typed;
  });
  // The face that types it walks on through the field before it stands still.
  await eventually(page, `"${answer}" said`, async () => (await saidSince(before)).includes(answer));
  heard = await saidSince(before);
  const countdownAlone = (await said()).filter((line) => /^\s*[0-9]+\s+[0-9]?[0-9]\.[0-9]\s*$/.test(line));
  assert(countdownAlone.length === 0, 'the countdown alone was said: ' + countdownAlone.join(' | '));
  assert(heard.includes('QUE LASTIMA!'), 'the verdict was not said: ' + heard);
  assert(answer !== '' && heard.includes(answer),
         `the right answer "${answer}" was not said; said: ${heard}`);
  assert(heard.indexOf('QUE LASTIMA!') < heard.lastIndexOf(answer), 'the answer said before the verdict');
  assert(page.errors.length === 0, 'errors on the page: ' + page.errors.join('\n'));
});
