// Workbooks opened through "Abrir banco de preguntas": an .ods and an .xlsx
// saved by LibreOffice, unzipped by the browser and read by the bank tool's
// own code, start the game afresh with their questions; an old .xls and a
// .docx are told in one line for what they are, and the game goes on.

import { join } from 'node:path';
import {
  assert, fixtures, openBank, openPage, questionShown, run, screenshot, shows, startGame,
  toFirstQuestion,
} from './support.mjs';

const sheets = join(fixtures, 'sheets');
// The first sheet's questions, as the game shows them.
const questions = new Set([
  '¿EN QUE AÑO LLEGO COLON A AMERICA? (EN CIFRAS)',
  '¿CUAL ES LA CAPITAL DE PERU?',
  '¿QUE RIO PASA POR LONDRES?',
  '¿QUIEN COMPUSO «EL LAGO DE LOS CISNES»?',
  'DIBUJE UN CUADRADO: ¿CUANTOS LADOS TIENE? (EN CIFRAS)',
]);

async function told(page) {
  await page.waitForSelector('#messages:not([hidden])');
  return (await page.textContent('#messages')).trim();
}

await run(async ({ browser, url }) => {
  const page = await openPage(browser, url + '?mute');
  await startGame(page);

  for (const [file, what] of [
    ['viejo.xls', /^viejo\.xls: (is an Excel 97-2003 workbook \(\.xls\)|es un libro de Excel 97-2003 \(\.xls\))[^\n]*$/],
    ['texto.docx', /^texto\.docx: (is a Word document \(\.docx\)|es un documento de Word \(\.docx\))[^\n]*$/],
  ]) {
    await openBank(page, join(sheets, file));
    const message = await told(page);
    assert(what.test(message), `${file} told in one line for what it is: ${message}`);
  }
  await screenshot(page, 'workbook-xls');

  for (const [file, name] of [['preguntas.ods', 'ana'], ['preguntas.xlsx', 'eva']]) {
    await openBank(page, join(sheets, file));
    await shows(page, 14, 33, 'P R E S E N T A', 20);
    await toFirstQuestion(page, [name]);
    const question = await questionShown(page);
    assert(questions.has(question), `a question not from ${file}: ${question}`);
    await screenshot(page, 'workbook-' + file.split('.').pop());
  }
  assert(page.errors.length === 0, 'errors on the page: ' + page.errors.join('\n'));
  assert(page.foreign.length === 0, 'requests beyond the page: ' + page.foreign.join('\n'));
});
