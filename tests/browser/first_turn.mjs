// The game's first steps in the engine the test is given (QUIZROOM_ENGINE):
// the start notice and the first key, the title, a setup whose name holds
// an Ñ, and one turn: F5 at the prompt goes to the game and never to the
// browser (no reload, its default prevented), the answer typed the moment
// the question shows and judged in full. With sound on: where the engine
// has no sound card its audio never starts, and the game plays all the same.

import { join } from 'node:path';
import {
  assert, cell, dump, editingAt, eventually, passTitle, PROMPT, questionShown, readSource,
  rows, runIn, screenshot, setUp, shows, startGame, text,
} from './support.mjs';

const praise = ['MUY BIEN!', 'EXCELENTE!', 'BRAVO!'];
const messageInField = async (page) =>
  (await text(page, 21, 30, 20)).replace(/[☺☻]/g, '').trim();

await runIn(async ({ engine, url }) => {
  const bank = await readSource(join('data', 'questions.txt'));
  const page = await engine.open(url);
  await startGame(page);
  await page.evaluate(() => {
    window.stillTheSamePage = true;
    window.prevented = {};
    window.addEventListener('keydown', (event) => {
      window.prevented[event.key] = event.defaultPrevented;
    });
  });
  await passTitle(page);
  await setUp(page, ['peña']);
  await shows(page, 23, 23, PROMPT, 20);
  await shows(page, 2, 11, '1:PEÑA');
  const value = Number(await text(page, 7, 45, 2));
  assert([40, 50, 60].includes(value), 'a value of 40, 50 or 60: ' + value);

  await page.keyboard.press('F5');
  await editingAt(page, 21, 30);
  const question = await questionShown(page);
  // The question as the bank has it, however the screen wrapped its lines.
  const squeezed = (t) => t.replace(/ /g, '');
  const answer = bank.get(question) ??
    [...bank].find(([asked]) => squeezed(asked) === squeezed(question))?.[1];
  assert(answer !== undefined, 'not a question of the bundled bank: ' + question + '\n' +
         dump(await rows(page)));
  await page.keyboard.type(answer.toLowerCase());
  await shows(page, 21, 30, answer + ' ');
  const echo = await cell(page, 21, 30);
  assert(echo.fg === 14, 'the answer in yellow: ' + JSON.stringify(echo));
  await screenshot(page, 'first-turn');
  await page.keyboard.press('Enter');
  await eventually(page, 'praise', async () => praise.includes(await messageInField(page)));
  await shows(page, 2, 11, `1:PEÑA         ${value}`, 20);

  assert(await page.evaluate(() => window.stillTheSamePage === true), 'F5 reloaded the page');
  const prevented = await page.evaluate(() => window.prevented);
  assert(prevented.F5 === true, 'the browser would take F5: ' + JSON.stringify(prevented));
  const errors = await page.pageErrors();
  assert(errors.length === 0, 'errors on the page: ' + errors.join('\n'));
  const origin = new URL(url).origin;
  const foreign = (await page.addresses()).filter((a) => !a.startsWith(origin) && !a.startsWith('data:'));
  assert(foreign.length === 0, 'requests beyond the page: ' + foreign.join('\n'));
  await page.close();
});
