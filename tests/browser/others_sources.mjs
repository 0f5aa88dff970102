// Other right answers score in full from each source the page builds with
// the bank tool: a .txt, a .csv with OTRA columns and a .tsv. TCHAIKOVSKY
// for CHAIKOVSKI and IRUÑA for PAMPLONA, each typed as a player would, in
// the engine the test is given.

import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  assert, chooseFiles as openBank, fixtures, passTitle, runIn, setUp, shows, startGame,
} from './support.mjs';
import { asSheet, playTurn, readBank, scoredInFull } from './turns.mjs';

const source = join(fixtures, 'others15.txt');
const bank = await readBank(source);
const work = mkdtempSync(join(tmpdir(), 'quizroom-others-'));
const csv = join(work, 'otras.csv');
writeFileSync(csv, asSheet(bank, ';'));
const tsv = join(work, 'otras.tsv');
writeFileSync(tsv, asSheet(bank, '\t'));

// Plays turns, typing each question's first other form, until both
// answers have been asked; every one must score in full.
export async function bothOtherForms(page, where) {
  await shows(page, 14, 33, 'P R E S E N T A', 20);
  await passTitle(page);
  await setUp(page, ['eva']);
  const asked = new Set();
  for (let turn = 1; turn < 15 && asked.size < 2; turn++) {
    const played = await playTurn(page, bank, (entry) => {
      assert(entry, 'a question not from the bank opened: ' + where);
      return entry.others[0];
    });
    scoredInFull(played, where);
    asked.add(played.entry.answer);
  }
  assert(asked.has('CHAIKOVSKI') && asked.has('PAMPLONA'), where + ': both answers asked');
}

await runIn(async ({ engine, url }) => {
  const page = await engine.open(url + '?mute');
  await startGame(page);
  for (const file of [source, csv, tsv]) {
    await openBank(page, file);
    await bothOtherForms(page, file);
    const said = await page.evaluate(() => {
      const messages = document.getElementById('messages');
      return messages.hidden ? '' : messages.textContent;
    });
    assert(said === '', 'no message for a good source: ' + said);
  }
  const errors = await page.pageErrors();
  assert(errors.length === 0, 'errors on the page: ' + errors.join('\n'));
  await page.close();
});
