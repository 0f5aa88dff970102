// Banks opened through "Abrir banco de preguntas": the bank files, and a
// CSV source built in the page by the bank tool's own code (its messages
// shown with the row they name); each starts the game afresh with its
// questions. A bank whose PREGUNTA is cut short gives the game's disk error
// screen, and good files opened there let the retry succeed, whatever their
// count. In the engine the test is given, the files handed to the page's
// chooser.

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
// The same questions as Excel saves "Unicode text": UTF-16 with its byte
// order mark, tabs between the columns, a .txt name.
const unicodeText = join(work, 'unicode.txt');
const tsv = ['PREGUNTA\tRESPUESTA', ...[...questions].map(([q, a]) => `${q}\t${a}`)].join('\r\n') + '\r\n';
writeFileSync(unicodeText, Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(tsv, 'utf16le')]));
const broken = join(work, 'rota.csv');
// A cell of two lines is one row: the stray quote after it is on row 3,
// though on the file's line 4.
writeFileSync(broken, 'PREGUNTA;RESPUESTA\n"¿CUAL ES EL RIO\nMAS LARGO?";TAJO\n¿QUE "PAIS" ES?;ITALIA\n');

// A damaged bank: PREGUNTA cut short of the count NUMMAX gives.
const damaged = join(work, 'damaged');
mkdirSync(damaged);
for (const file of bankFiles) copyFileSync(file, join(damaged, file.split('/').pop()));
truncateSync(join(damaged, 'PREGUNTA'), 102 * 5 + 40);
// A count left from a larger bank: NUMMAX says 200 over the 15 records.
const stale = join(work, 'stale');
mkdirSync(stale);
copyFileSync(bankFiles[1], join(stale, 'PREGUNTA'));
writeFileSync(join(stale, 'NUMMAX'), '200\r\n');

async function firstQuestion(page, name) {
  await toFirstQuestion(page, [name]);
  return questionShown(page);
}

const messagesText = (page) =>
  page.evaluate(() => document.getElementById('messages').textContent);

await runIn(async ({ engine, url }) => {
  const page = await engine.open(url + '?mute');
  await startGame(page);

  // The bank files: the game starts afresh, from the presentation.
  await openBank(page, bankFiles);
  await shows(page, 14, 33, 'P R E S E N T A', 20);
  let question = await firstQuestion(page, 'ana');
  assert(questions.has(question), 'a question not from the opened bank files: ' + question);

  // A source with problems: told on the page with the sheet's rows; the game goes on.
  await openBank(page, broken);
  await eventually(page, 'the messages shown', () =>
    page.evaluate(() => !document.getElementById('messages').hidden));
  const told = await messagesText(page);
  assert(/rota\.csv: row 2: .*line end/.test(told), 'the line end at its row: ' + told);
  assert(/rota\.csv: row 3: .*quote/.test(told), 'the quote at its row: ' + told);
  assert(questions.has(await questionShown(page)), 'the game went on with its bank');

  // The CSV source, built in the page.
  await openBank(page, csv);
  await shows(page, 14, 33, 'P R E S E N T A', 20);
  question = await firstQuestion(page, 'eva');
  assert(sheetQuestions.has(question), 'a question not from the CSV source: ' + question);

  // Excel's Unicode text, built in the page (its own iconv), with its note.
  await openBank(page, unicodeText);
  await shows(page, 14, 33, 'P R E S E N T A', 20);
  const noted = await messagesText(page);
  assert(/unicode\.txt: note: read as a spreadsheet's columns between tabs/.test(noted),
    'the note on Unicode text: ' + noted);
  question = await firstQuestion(page, 'rosa');
  assert(questions.has(question), 'a question not from the Unicode text: ' + question);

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

  // The count says 200 over 15 records: the disk error. The whole bank put
  // in there has another count, so the retry starts the load afresh over
  // it, rather than asking it again and again for a record it lacks.
  await openBank(page, [join(stale, 'NUMMAX'), join(stale, 'PREGUNTA')]);
  await shows(page, 14, 33, 'P R E S E N T A', 20);
  await passTitle(page);
  await setUp(page, ['rosa']);
  await shows(page, 10, 30, 'ERROR EN LA DISKETERA', 20);
  await openBank(page, bankFiles);
  await page.waitForTimeout(300);
  await page.keyboard.press('Enter');
  await shows(page, 23, 23, PROMPT, 20);
  await screenshot(page, 'bank-changed-at-disk-error');
  await page.keyboard.press(' ');
  await editingAt(page, 21, 30);
  assert(questions.has(await questionShown(page)), 'the retry loaded the new bank');
  const errors = await page.pageErrors();
  assert(errors.length === 0, 'errors on the page: ' + errors.join('\n'));
  const origin = new URL(url).origin;
  const foreign = (await page.addresses()).filter((a) => !a.startsWith(origin) && !a.startsWith('data:'));
  assert(foreign.length === 0, 'requests beyond the page: ' + foreign.join('\n'));
  await page.close();
});
