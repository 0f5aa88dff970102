// Other right answers score in full from the bank files chosen together
// (NUMMAX, PREGUNTA and OTRAS) and from the bundled bank; chosen without
// OTRAS, the same forms do not (the control that the forms come from it).

import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import {
  assert, fixtures, openBank, openPage, passTitle, run, setUp, shows, startGame,
} from './support.mjs';
import { playTurn, readBank, scoredInFull } from './turns.mjs';

const tool = resolve(process.env.QUIZROOM_BANK_TOOL || 'build-web/tools/quizroom-bank/quizroom-bank.js');
const source = join(fixtures, 'others15.txt');
const bank = await readBank(source);
const built = join(mkdtempSync(join(tmpdir(), 'quizroom-others-')), 'built');
execFileSync(process.execPath, [tool, 'build', source, built], { stdio: 'pipe' });
const files = ['NUMMAX', 'PREGUNTA', 'OTRAS'].map((name) => join(built, name));
const bundled = await readBank(resolve('data/questions.txt'));

await run(async ({ browser, url }) => {
  const page = await openPage(browser, url + '?mute');
  await startGame(page);

  // The bundled bank: turns until questions with other forms have come up
  // (a fifth of its questions have them), each answered with one.
  await passTitle(page);
  await setUp(page, ['ana'], '20', '25');
  let withOthers = 0;
  for (let turn = 1; turn < 25 && withOthers < 2; turn++) {
    const played = await playTurn(page, bundled, (entry) => {
      if (!entry) return 'X';  // a question the source's text does not match: let it go
      return entry.others.length > 0 ? entry.others[turn % entry.others.length] : entry.answer;
    });
    if (played.entry && played.entry.others.length > 0) {
      scoredInFull(played, 'the bundled bank');
      withOthers++;
    }
  }
  assert(withOthers === 2, 'two questions with other forms in 24 turns of the bundled bank');

  // The three files chosen together.
  await openBank(page, files);
  await shows(page, 14, 33, 'P R E S E N T A', 20);
  await passTitle(page);
  await setUp(page, ['eva']);
  const asked = new Set();
  for (let turn = 1; turn < 15 && asked.size < 2; turn++) {
    const played = await playTurn(page, bank, (entry) => entry.others[0]);
    scoredInFull(played, 'NUMMAX, PREGUNTA and OTRAS');
    asked.add(played.entry.answer);
  }
  assert(asked.size === 2, 'both answers asked');

  // Without OTRAS the same form is no longer the answer.
  await openBank(page, files.slice(0, 2));
  await shows(page, 14, 33, 'P R E S E N T A', 20);
  await passTitle(page);
  await setUp(page, ['luis']);
  const played = await playTurn(page, bank, (entry) => entry.others[0]);
  assert(played.verdict !== 'full' && played.won < played.value,
         `without OTRAS, "${played.typed}" won ${played.won} of ${played.value}`);
  assert(page.errors.length === 0, 'errors on the page: ' + page.errors.join('\n'));
});
