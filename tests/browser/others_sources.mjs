// Other right answers score in full from each source the page builds with
// the bank tool: a .txt, a .csv with OTRA columns and a .tsv. TCHAIKOVSKY
// for CHAIKOVSKI and IRUÑA for PAMPLONA, each typed as a player would.

import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  assert, fixtures, openBank, openPage, passTitle, run, setUp, shows, startGame,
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

await run(async ({ browser, url }) => {
  const page = await openPage(browser, url + '?mute');
  await startGame(page);
  for (const file of [source, csv, tsv]) {
    await openBank(page, file);
    await bothOtherForms(page, file);
    assert(await page.isHidden('#messages'), 'no message for a good source: ' +
           await page.textContent('#messages'));
  }
  assert(page.errors.length === 0, 'errors on the page: ' + page.errors.join('\n'));
});
