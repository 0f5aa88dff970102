// Banks opened through "Abrir banco de preguntas": the bank files, and a
// CSV source built in the page by the bank tool's own code (its messages
// shown with the line they name); each starts the game afresh with its
// questions. A bank whose PREGUNTA is cut short gives the game's disk error
// screen, and good files opened there let the retry succeed. In the engine
// the test is given, the files handed to the page's chooser.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, truncateSync, writeFileSync, copyFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import {
  assert, chooseFiles as openBank, editingAt, eventually, fixtures, passTitle, PROMPT,
  questionShown, readSource, runIn, screenshot, setUp, shows, startGame, toFirstQuestion,
} from './support.mjs';

const tool = resolve(process.env.QUIZROOM_BANK_TOOL || 'build-web/tools/quizroom-bank/quizroom-bank.js');
const work = mkdtempSync(join(tmpdir(), 'quizroom-banks-'));
const source = join(fixtures, 'bank15.txt');
const built = join(work, 'built');
execFileSync(process.execPath, [tool, 'build', source, built], { stdio: 'pipe' });
const bankFiles = ['NUMMAX', 'PREGUNTA'].map((name) => join(built, name));

// The same questions as a spreadsheet saved with semicolons, a header row
// and quoted fields, one with the separator inside.
const questions = await readSource(source);
const asInTheSheet = (question) => question.replace('¿', '¿ ').replace('? ', '?; ').replace('¿ ', '¿');
// What the game shows from the sheet: a question that had "? " now holds the separator.
const sheetQuestions = new Set([...questions.keys()].map(asInTheSheet));
const csvLines = ['BANDERA;PREGUNTA;RESPUESTA'];
for (const [question, answer] of questions) {
  csvLines.push(`0;"${asInTheSheet(question)}";${answer}`);
}
const csv = join(work, 'preguntas.csv');
writeFileSync(csv, csvLines.join('\r\n') + '\r\n');
const broken = join(work, 'rota.csv');
writeFileSync(broken, 'PREGUNTA;RESPUESTA\n"¿CUAL ES EL RIO MAS LARGO?";TAJO\n¿QUE "PAIS" ES?;ITALIA\n');

// A damaged bank: PREGUNTA cut short of the count NUMMAX gives.
const damaged = join(work, 'damaged');
mkdirSync(damaged);
for (const file of bankFiles) copyFileSync(file, join(damaged, file.split('/').pop()));
truncateSync(join(damaged, 'PREGUNTA'), 102 * 5 + 40);

async function firstQuestion(page, name) {
  await toFirstQuestion(page, [name]);
  return questionShown(page);
}

await runIn(async ({ engine, url }) => {
  const page = await engine.open(url + '?mute');
  await startGame(page);

  // The bank files: the game starts afresh, from the presentation.
  await openBank(page, bankFiles);
  await shows(page, 14, 33, 'P R E S E N T A', 20);
  let question = await firstQuestion(page, 'ana');
  assert(questions.has(question), 'a question not from the opened bank files: ' + question);

  // A source with a problem: told on the page with its line; the game goes on.
  await openBank(page, broken);
  await eventually(page, 'the messages shown', () =>
    page.evaluate(() => !document.getElementById('messages').hidden));
  const told = await page.evaluate(() => document.getElementById('messages').textContent);
  assert(/rota\.csv, line 3: .*quote/.test(told), 'the problem with its line: ' + told);
  assert(questions.has(await questionShown(page)), 'the game went on with its bank');

  // The CSV source, built in the page.
  await openBank(page, csv);
  await shows(page, 14, 33, 'P R E S E N T A', 20);
  question = await firstQuestion(page, 'eva');
  assert(sheetQuestions.has(question), 'a question not from the CSV source: ' + question);

  // A damaged bank: the disk error; the good files opened there, and a key,
  // and the retry reads them.
  await openBank(page, [join(damaged, 'NUMMAX'), join(damaged, 'PREGUNTA')]);
  await shows(page, 14, 33, 'P R E S E N T A', 20);
  await passTitle(page);
  await setUp(page, ['luis']);
  await shows(page, 10, 30, 'ERROR EN LA DISKETERA', 20);
  const error = await page.evaluate(() => window.quizroom.cell(10, 30));
  assert(error.fg === 0 && error.bg === 7, 'black on light grey: ' + JSON.stringify(error));
  await screenshot(page, 'disk-error');
  await openBank(page, bankFiles);
  await page.waitForTimeout(300);
  await page.keyboard.press('Enter');
  await shows(page, 23, 23, PROMPT, 20);
  await page.keyboard.press(' ');
  await editingAt(page, 21, 30);
  assert(questions.has(await questionShown(page)), 'the retry read the good files');
  const errors = await page.pageErrors();
  assert(errors.length === 0, 'errors on the page: ' + errors.join('\n'));
  const origin = new URL(url).origin;
  const foreign = (await page.addresses()).filter((a) => !a.startsWith(origin) && !a.startsWith('data:'));
  assert(foreign.length === 0, 'requests beyond the page: ' + foreign.join('\n'));
  await page.close();
});
