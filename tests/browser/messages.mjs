// The module's messages in the page's language: the bank tool's, for a
// source that cannot be built or that comes with a note, and the words
// under the disk error screen saying which file is damaged and how; gone
// once good files are read. Spanish for a Spanish browser (es-ES), English
// for an English one or with ?lang=en.

import { execFileSync } from 'node:child_process';
import {
  copyFileSync, mkdirSync, mkdtempSync, readFileSync, truncateSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import {
  assert, eventually, cell, editingAt, fixtures, openBank, openPage, passTitle, PROMPT, run, screenshot,
  setUp, shows, startGame,
} from './support.mjs';

const tool = resolve(process.env.QUIZROOM_BANK_TOOL || 'build-web/tools/quizroom-bank/quizroom-bank.js');
const work = mkdtempSync(join(tmpdir(), 'quizroom-messages-'));
const good = join(work, 'good');
execFileSync(process.execPath, [tool, 'build', join(fixtures, 'bank15.txt'), good], { stdio: 'pipe' });
const goodFiles = ['NUMMAX', 'PREGUNTA'].map((name) => join(good, name));
const count = Number(readFileSync(goodFiles[0], 'utf8').trim());

const broken = join(work, 'rota.csv');
writeFileSync(broken, 'PREGUNTA;RESPUESTA\n"¿CUAL ES EL RIO MAS LARGO?";TAJO\n¿QUE "PAIS" ES?;ITALIA\n');
// The fixture's source in Windows-1252, as a spreadsheet program may save it.
const latin = join(work, 'latin.txt');
const utf8 = execFileSync('cat', [join(fixtures, 'bank15.txt')]);
writeFileSync(latin, Buffer.from(new TextDecoder().decode(utf8), 'latin1'));

// PREGUNTA cut short of the count; a NUMMAX that holds no count.
function damagedBank(name, damage) {
  const directory = join(work, name);
  mkdirSync(directory);
  for (const file of goodFiles) copyFileSync(file, join(directory, file.split('/').pop()));
  damage(directory);
  return ['NUMMAX', 'PREGUNTA'].map((file) => join(directory, file));
}
const shortBank = damagedBank('short', (d) => truncateSync(join(d, 'PREGUNTA'), 102 * 5 + 40));
const noCount = damagedBank('nocount', (d) => writeFileSync(join(d, 'NUMMAX'), 'quince\n'));

const told = async (page) => {
  await page.waitForSelector('#messages:not([hidden])');
  return page.textContent('#messages');
};

async function toDiskError(page, files) {
  await openBank(page, files);
  await shows(page, 14, 33, 'P R E S E N T A', 20);
  await passTitle(page);
  await setUp(page, ['luis']);
  await shows(page, 10, 30, 'ERROR EN LA DISKETERA', 20);
}

const CASES = {
  es: {
    stray: /^rota\.csv: fila 3: tiene unas comillas dentro de un campo: ponga todo el campo entre comillas/,
    latin: /^latin\.txt: nota: leído como Windows-1252, como guardan el CSV las hojas de cálculo en Windows; si alguna letra sale mal, guarde el fichero como UTF-8$/m,
    short: /^PREGUNTA: no se puede leer el registro (\d+): el fichero solo tiene 5 registros completos$/,
    noCount: /^NUMMAX: no contiene una cantidad \(cifras y un salto de línea\)$/,
  },
  en: {
    stray: /^rota\.csv: row 3: has a quote inside a field: put the whole field in quotes/,
    latin: /^latin\.txt: note: read as Windows-1252, as spreadsheets save CSV on Windows; if a letter comes out wrong, save the file as UTF-8$/m,
    short: /^PREGUNTA: record (\d+) cannot be read: the file holds only 5 whole records$/,
    noCount: /^NUMMAX: holds no count \(digits and a line end\)$/,
  },
};

await run(async ({ browser, url }) => {
  for (const [language, query, locale] of [['es', '', 'es-ES'], ['en', '', 'en-US'],
                                           ['en', '&lang=en', 'es-ES']]) {
    const where = `${locale}${query}`;
    const expected = CASES[language];
    const page = await openPage(browser, url + '?mute' + query, { locale });
    await startGame(page);

    await openBank(page, broken);
    let said = await told(page);
    assert(expected.stray.test(said), `${where}: the broken CSV's message: ${said}`);

    await openBank(page, latin);
    await shows(page, 14, 33, 'P R E S E N T A', 20);
    said = await told(page);
    assert(expected.latin.test(said), `${where}: the note on a Windows-1252 source: ${said}`);

    // The disk error keeps its screen; the words say the file and its fault.
    await toDiskError(page, shortBank);
    said = await told(page);
    const record = expected.short.exec(said);
    assert(record && Number(record[1]) > 5 && Number(record[1]) <= count,
           `${where}: the words under the disk error: ${said}`);
    // The words stand whole in the window, under the screen, which made room.
    await eventually(page, `${where}: the words under the screen, in the window`, () =>
      page.evaluate(() => {
        const words = document.getElementById('messages').getBoundingClientRect();
        const screen = document.getElementById('screen').getBoundingClientRect();
        return words.bottom <= window.innerHeight + 0.5 && screen.bottom <= words.top + 0.5;
      }));
    const error = await cell(page, 10, 30);
    assert(error.fg === 0 && error.bg === 7, 'the screen as it was: ' + JSON.stringify(error));
    await shows(page, 12, 22, 'CUANDO ESTE SOLUCIONADO PULSE RETURN');
    if (language === 'es' && !query) await screenshot(page, 'disk-error-words');
    // Good files and a key: the words go with the error.
    await openBank(page, goodFiles);
    await page.waitForTimeout(300);
    await page.keyboard.press('Enter');
    await shows(page, 23, 23, PROMPT, 20);
    assert(await page.isHidden('#messages'), `${where}: words left after the retry: ` +
           await page.textContent('#messages'));

    await toDiskError(page, noCount);
    said = await told(page);
    assert(expected.noCount.test(said), `${where}: the words for a count missing: ${said}`);
    await openBank(page, goodFiles);
    await page.waitForTimeout(300);
    await page.keyboard.press(' ');
    await shows(page, 23, 23, PROMPT, 20);
    await page.keyboard.press(' ');
    await editingAt(page, 21, 30);
    assert(await page.isHidden('#messages'), `${where}: words left after the second retry`);
    assert(page.errors.length === 0, 'errors on the page: ' + page.errors.join('\n'));
    await page.context().close();
  }
});
