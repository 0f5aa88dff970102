// A whole game in the page with real key events, from the start notice to
// F7: setup, a turn typed the moment the question shows and one typed
// slowly (every key kept), an exact, a close and a wrong answer, a timeout,
// the results and F1 on the end menu. A screenshot of each screen is kept.

import { join } from 'node:path';
import {
  assert, cell, CONTINUE, dump, editingAt, eventually, fixtures, openBank, openPage,
  passTitle, PROMPT, questionShown, readSource, rows, run, screenshot, setUp, shows, startGame,
  text,
} from './support.mjs';

const praise = ['MUY BIEN!', 'EXCELENTE!', 'BRAVO!'];
// The answer field's text, without the face that walks through it.
const messageInField = async (page) =>
  (await text(page, 21, 30, 20)).replace(/[☺☻]/g, '').trim();
const turnOver = async (page) =>
  (await text(page, 23, 23, PROMPT.length)) === PROMPT ||
  (await text(page, 24, 25, CONTINUE.length)) === CONTINUE;

function oneLetterWrong(answer) {
  for (const c of 'XQWKZJ') {
    if (!answer.includes(c)) {
      const middle = Math.floor(answer.length / 2);
      return answer.slice(0, middle) + c + answer.slice(middle + 1);
    }
  }
  return answer;
}

await run(async ({ browser, url }) => {
  const source = join(fixtures, 'bank15.txt');
  const bank = await readSource(source);
  const page = await openPage(browser, url + '?mute');
  await screenshot(page, 'notice');
  await startGame(page);
  // The fixture bank, opened through the page: the game starts afresh with it.
  await openBank(page, source);
  await shows(page, 14, 33, 'P R E S E N T A', 20);
  await screenshot(page, 'presentation');
  await shows(page, 6, 34, 'PARA EMPEZAR', 30);
  await screenshot(page, 'title');
  const titleBox = await cell(page, 11, 7);
  assert(titleBox.ch === '╔' && titleBox.fg === 14 && titleBox.bg === 0,
         'the title box, yellow: ' + JSON.stringify(titleBox));
  await passTitle(page);
  await screenshot(page, 'setup');
  await setUp(page, ['eva']);

  const ways = { close: false, wrong: false, timeout: false };
  let score = 0;
  for (let turn = 1; turn <= 15; turn++) {
    await shows(page, 23, 23, PROMPT, 20);
    const value = Number(await text(page, 7, 45, 2));
    assert([40, 50, 60].includes(value), 'a value of 40, 50 or 60: ' + value);
    const panel = await cell(page, 2, 11);
    assert(panel.bg === 7 && panel.fg === 0, 'the panel highlighted: ' + JSON.stringify(panel));
    await page.keyboard.press(turn === 2 ? 'F5' : ' ');
    await editingAt(page, 21, 30);
    const question = await questionShown(page);
    const answer = bank.get(question);
    assert(answer !== undefined, 'not a fixture question: ' + question + '\n' + dump(await rows(page)));

    let how = 'exact';
    if (turn >= 2 && !ways.close && /^[A-Z]{6,}$/.test(answer)) how = 'close';
    else if (turn >= 3 && !ways.wrong) how = 'wrong';
    else if (turn >= 4 && !ways.timeout) how = 'timeout';
    if (how !== 'exact') ways[how] = true;

    if (how === 'exact') {
      // Typed in small letters the moment the question shows; the fifth
      // turn slowly, as someone who looks for every key.
      const typed = answer.toLowerCase();
      await page.keyboard.type(typed, { delay: turn === 5 ? 180 : 0 });
      await shows(page, 21, 30, answer + ' ');
      const echo = await cell(page, 21, 30);
      assert(echo.fg === 14, 'the answer in yellow: ' + JSON.stringify(echo));
      if (turn === 1) await screenshot(page, 'turn');
      await page.keyboard.press('Enter');
      await eventually(page, 'praise', async () => praise.includes(await messageInField(page)));
      score += value;
    } else if (how === 'close') {
      const typed = oneLetterWrong(answer);
      await page.keyboard.type(typed);
      await shows(page, 21, 30, typed);
      await page.keyboard.press('Enter');
      await eventually(page, 'POR POCO!', async () => (await messageInField(page)) === 'POR POCO!');
      await eventually(page, 'the answer', async () => (await messageInField(page)) === answer);
      score += value / 2;
    } else {
      if (how === 'wrong') {
        const typed = answer.includes('Z') ? 'QQQQQ' : 'ZZZZZ';
        await page.keyboard.type(typed);
        await shows(page, 21, 30, typed);
        await page.keyboard.press('Enter');
      } else {
        await eventually(page, 'the countdown under 15 s', async () => {
          const left = Number(await text(page, 10, 55, 4));
          return left < 15 && left > 0;
        });
        await screenshot(page, 'countdown');
      }
      const message = how === 'wrong' ? 'QUE LASTIMA!' : 'LO SIENTO!';
      await eventually(page, message, async () => (await messageInField(page)) === message, 30);
      const shown = await cell(page, 21, 30);
      assert(shown.fg === 4, 'the message in red: ' + JSON.stringify(shown));
      if (how === 'timeout') await shows(page, 10, 55, ' 0.0');
      await eventually(page, 'the answer', async () => (await messageInField(page)) === answer);
    }
    if (how !== 'exact') {
      // The closing wait ends early with a key.
      await eventually(page, 'the turn over', async () => {
        if (await turnOver(page)) return true;
        await page.keyboard.press(' ');
        await page.waitForTimeout(150);
        return turnOver(page);
      }, 20);
    }
    await eventually(page, 'the next turn or the results', () => turnOver(page), 20);
    if (turn < 15) await shows(page, 2, 11, `1:EVA          ${score}`);
  }
  assert(ways.close && ways.wrong && ways.timeout, 'every way of answering: ' + JSON.stringify(ways));

  await shows(page, 24, 25, CONTINUE);
  await shows(page, 1, 24, '****** TABLA DE RESULTADOS ******');
  await shows(page, 12, 14, '╔' + '═'.repeat(50) + '╗');
  await shows(page, 13, 16, 'EVA       :');
  const scoreShown = Number((await text(page, 13, 27, 6)).trim());
  assert(scoreShown === score, `the results give ${scoreShown} points, the game counted ${score}`);
  await screenshot(page, 'results');
  await page.keyboard.press('Enter');
  await shows(page, 19, 28, 'F7 - TERMINAR');
  await screenshot(page, 'end-menu');
  await page.keyboard.press('F1');
  await shows(page, 1, 24, '****** TABLA DE RESULTADOS ******');
  const heading = await cell(page, 1, 24);
  assert(heading.fg === 2, 'the heading green the second time: ' + JSON.stringify(heading));
  await page.keyboard.press('Enter');
  await shows(page, 19, 28, 'F7 - TERMINAR');
  await page.keyboard.press('F7');
  await eventually(page, 'the farewell', async () =>
    !(await rows(page)).some((line) => line.includes('F7 - TERMINAR')), 20);
  await page.waitForTimeout(3000);
  await screenshot(page, 'farewell');
  assert(page.errors.length === 0, 'errors on the page: ' + page.errors.join('\n'));
  assert(page.foreign.length === 0, 'requests beyond the page: ' + page.foreign.join('\n'));
});
