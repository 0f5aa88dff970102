// Turns played as a player would, for the tests of judging in the page: the
// question read off the screen, an answer typed, the verdict and the points
// on the panel read back.

import { readFile } from 'node:fs/promises';
import {
  assert, CONTINUE, dump, editingAt, eventually, PROMPT, questionShown, rows, shows, text,
} from './support.mjs';

// As the game shows a text: capitals without accents, Ñ kept.
export const plain = (s) => s.toUpperCase().replace(/Ñ/g, '\u0001').normalize('NFD')
  .replace(/[\u0300-\u036f]/g, '').replace(/\u0001/g, 'Ñ');

// A text source's questions: the question as shown to its answer and its
// other right forms (near misses, written ~FORM, left out).
export async function readBank(path) {
  const questions = new Map();
  for (const line of (await readFile(path, 'utf8')).split('\n')) {
    if (line.trim() === '' || line.startsWith('#')) continue;
    const [, question, answer, ...rest] = line.split('|');
    questions.set(plain(question), {
      question, answer: plain(answer),
      others: rest.filter((f) => f !== '' && !f.startsWith('~')).map(plain),
    });
  }
  return questions;
}

// The same bank as a spreadsheet with the separator: a header row naming
// the columns, one OTRA column for each other form.
export function asSheet(bank, separator) {
  const most = Math.max(...[...bank.values()].map((q) => q.others.length));
  const cell = (s) => (/["\r\n]/.test(s) || s.includes(separator) ? `"${s.replace(/"/g, '""')}"` : s);
  const lines = [['PREGUNTA', 'RESPUESTA', ...Array(most).fill('OTRA')].join(separator)];
  for (const q of bank.values()) {
    const others = [...q.others, ...Array(most - q.others.length).fill('')];
    lines.push([q.question, q.answer, ...others].map(cell).join(separator));
  }
  return lines.join('\r\n') + '\r\n';
}

const PRAISE = ['MUY BIEN!', 'EXCELENTE!', 'BRAVO!'];
// The answer field's text, without the face that walks through it.
const inField = async (page) => (await text(page, 21, 30, 20)).replace(/[☺☻]/g, '').trim();
const turnOver = async (page) =>
  (await text(page, 23, 23, PROMPT.length)) === PROMPT ||
  (await text(page, 24, 25, CONTINUE.length)) === CONTINUE;

// The points on the panel of the one player.
export async function points(page) {
  const panel = await text(page, 2, 11, 30);
  const found = /^1:\S+\s+(\d+)/.exec(panel);
  assert(found, 'no points on the panel: ' + panel);
  return Number(found[1]);
}

// Plays the turn whose prompt is up: typed(entry) gives what to type for
// the bank's entry of the question shown (null: a question not in the
// bank). Returns the question's entry, its value, what was typed, the
// verdict ('full', 'half' or 'none') and the points it won.
export async function playTurn(page, bank, typed) {
  await shows(page, 23, 23, PROMPT, 30);
  const value = Number(await text(page, 7, 45, 2));
  const before = await points(page);
  await page.keyboard.press(' ');
  await editingAt(page, 21, 30);
  const question = await questionShown(page);
  const entry = bank.get(question) || null;
  const answer = typed(entry);
  await page.keyboard.type(answer.toLowerCase());
  await shows(page, 21, 30, answer);
  await page.keyboard.press('Enter');
  let verdict = null;
  await eventually(page, 'a verdict', async () => {
    const said = await inField(page);
    if (PRAISE.includes(said)) verdict = 'full';
    else if (said === 'POR POCO!') verdict = 'half';
    else if (said === 'QUE LASTIMA!' || said === 'LO SIENTO!') verdict = 'none';
    return verdict !== null;
  }, 20);
  // The right answer, once shown in full, stays up until a key (or 13.5 s):
  // one key, so that none is left to start the next turn.
  const shown = async () => entry && (await inField(page)) === entry.answer;
  await eventually(page, 'the turn over or the answer shown', async () =>
    (await turnOver(page)) || shown(), 30);
  if (!(await turnOver(page))) await page.keyboard.press(' ');
  await eventually(page, `the turn over (judged ${verdict})`, () => turnOver(page), 30);
  // After the last turn the results are up, without the panel.
  const results = (await text(page, 24, 25, CONTINUE.length)) === CONTINUE;
  const won = results ? null : (await points(page)) - before;
  return { question, entry, value, typed: answer, verdict, won };
}

// Asserts that the turn scored the question's full value.
export function scoredInFull(turn, where) {
  assert(turn.verdict === 'full' && turn.won === turn.value,
         `${where}: "${turn.typed}" for ${turn.entry && turn.entry.answer} (${turn.question}) ` +
         `was judged ${turn.verdict} and won ${turn.won} of ${turn.value}`);
}

export { dump, rows };
