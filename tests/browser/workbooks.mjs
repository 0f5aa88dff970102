// Workbooks opened through "Abrir banco de preguntas": an .ods and an .xlsx
// saved by LibreOffice, unzipped by the browser and read by the bank tool's
// own code, start the game afresh with their questions; an old .xls and a
// .docx are told in one line for what they are, a zip bomb is cut short,
// and the game goes on.

import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { deflateRawSync } from 'node:zlib';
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

// A zip of these parts, each deflated but the first (stored, as an .ods's
// mimetype is); the checksums are left 0, which the page does not read.
function zipOf(parts) {
  const locals = [];
  const central = [];
  let offset = 0;
  parts.forEach(([name, text], i) => {
    const raw = Buffer.from(text);
    const data = i === 0 ? raw : deflateRawSync(raw);
    const nameBytes = Buffer.from(name);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(i === 0 ? 0 : 8, 8);
    local.writeUInt32LE(data.length, 18);
    local.writeUInt32LE(raw.length, 22);
    local.writeUInt16LE(nameBytes.length, 26);
    const entry = Buffer.alloc(46);
    entry.writeUInt32LE(0x02014b50, 0);
    entry.writeUInt16LE(i === 0 ? 0 : 8, 10);
    entry.writeUInt32LE(data.length, 20);
    entry.writeUInt32LE(raw.length, 24);
    entry.writeUInt16LE(nameBytes.length, 28);
    entry.writeUInt32LE(offset, 42);
    locals.push(local, nameBytes, data);
    central.push(entry, nameBytes);
    offset += local.length + nameBytes.length + data.length;
  });
  const directory = Buffer.concat(central);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(parts.length, 8);
  end.writeUInt16LE(parts.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

// A zip bomb: a content.xml of 64 MB of blanks, 64 kB packed.
const work = mkdtempSync(join(tmpdir(), 'quizroom-workbooks-'));
// Planted zips: a part's name that is also a folder's and a name reaching
// out of the parts; a zip cut short of its directory.
const planted = join(work, 'plantado.xlsx');
writeFileSync(planted, zipOf([['xl/workbook.xml', '<workbook/>'], ['xl/workbook.xml/x.xml', 'x'],
  ['xl/../../etc/x.xml', 'x']]));
const cut = join(work, 'cortado.xlsx');
writeFileSync(cut, readFileSync(join(sheets, 'preguntas.xlsx')).subarray(0, 4000));
const bomb = join(work, 'bomba.ods');
writeFileSync(bomb, zipOf([['mimetype', 'application/vnd.oasis.opendocument.spreadsheet'],
  ['content.xml', ' '.repeat(64 << 20)]]));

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
    [bomb, /^bomba\.ods: (unpacks to more than 16 MB|descomprimido ocupa más de 16 MB)[^\n]*$/],
    [planted, /^plantado\.xlsx: (is damaged: it has no sheet|está dañado: no tiene ninguna hoja)$/],
    [cut, /^cortado\.xlsx: (is damaged|está dañado) \(Not a zip archive\)[^\n]*$/],
  ]) {
    await openBank(page, file.startsWith('/') ? file : join(sheets, file));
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
