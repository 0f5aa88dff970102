// What the browser tests share: the page served from 127.0.0.1 only,
// Debian's Chromium driven by playwright-core, and the screen read back
// through window.quizroom.rows() and cell().

import { createServer } from 'node:http';
import { readFile, mkdir } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';
import { chromium } from 'playwright-core';

export const site = resolve(process.env.QUIZROOM_SITE || 'build-web/site');
export const shots = resolve(process.env.QUIZROOM_SHOTS || 'build-web/shots');
export const fixtures = resolve(process.env.QUIZROOM_FIXTURES || 'tests/fixtures');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
};

// Serves the site; every path asked for is kept in requested.
export async function serve(root = site, port = 0) {
  const requested = [];
  const server = createServer(async (request, response) => {
    let path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    requested.push(path);
    if (path.endsWith('/')) path += 'index.html';
    try {
      const body = await readFile(join(root, path));
      response.writeHead(200, { 'content-type': TYPES[extname(path)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((done) => server.listen(port, '127.0.0.1', done));
  return { url: `http://127.0.0.1:${server.address().port}/`, requested, close: () => server.close() };
}

export async function launch() {
  return chromium.launch({ executablePath: process.env.QUIZROOM_CHROMIUM || '/usr/bin/chromium' });
}

// A page on the game, its errors collected; every request it makes must be
// for the page's own files.
export async function openPage(browser, url, options = {}) {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 }, ...options });
  const page = await context.newPage();
  page.errors = [];
  page.foreign = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  const origin = new URL(url).origin;
  page.on('request', (request) => {
    const address = request.url();
    if (!address.startsWith(origin) && !address.startsWith('data:')) page.foreign.push(address);
  });
  await page.goto(url);
  return page;
}

export const rows = (page) => page.evaluate(() => window.quizroom.rows());
export const cell = (page, row, column) =>
  page.evaluate(([r, c]) => window.quizroom.cell(r, c), [row, column]);
export const text = async (page, row, column, length) =>
  [...(await rows(page))[row - 1]].slice(column - 1, column - 1 + length).join('');

export function dump(screen) {
  return screen.map((line, i) => `${String(i + 1).padStart(2)}|${line}|`).join('\n');
}

// Waits until the text shows at the row and column; fails with the screen.
export async function shows(page, row, column, expected, seconds = 10) {
  const until = Date.now() + seconds * 1000;
  let got = '';
  for (;;) {
    got = await text(page, row, column, [...expected].length);
    if (got === expected) return;
    if (Date.now() > until) {
      throw new Error(`row ${row} column ${column}: expected "${expected}", got "${got}"\n` +
                      dump(await rows(page)));
    }
    await page.waitForTimeout(20);
  }
}

export async function eventually(page, what, test, seconds = 10) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    if (await test()) return;
    if (Date.now() > until) throw new Error(`never: ${what}\n` + dump(await rows(page)));
    await page.waitForTimeout(20);
  }
}

// The cursor shown at the row and column: the game waits for typing there.
export async function editingAt(page, row, column, seconds = 10) {
  await eventually(page, `editing at ${row},${column}`, async () => {
    const c = await page.evaluate(() => window.quizroom.cursor());
    return c.shown && c.row === row && c.column === column;
  }, seconds);
}

export async function cursorHidden(page, seconds = 10) {
  await eventually(page, 'cursor hidden',
                   async () => !(await page.evaluate(() => window.quizroom.cursor())).shown, seconds);
}

export async function screenshot(page, name) {
  await mkdir(shots, { recursive: true });
  await page.screenshot({ path: join(shots, name + '.png') });
}

// Presses a key to pass the start notice and waits for the game.
export async function startGame(page) {
  await shows(page, 13, 27, 'PULSE UNA TECLA PARA EMPEZAR', 20);
  await page.keyboard.press('Enter');
  const started = await page.evaluate(() => Promise.race([
    window.quizroom.ready.then(() => true),
    new Promise((resolve) => setTimeout(() => resolve(false), 20000)),
  ]));
  if (!started) throw new Error('the game did not start within 20 s of the first key');
}

// The title passed: the first setup screen.
export async function passTitle(page) {
  await shows(page, 6, 34, 'PARA EMPEZAR', 30);
  await page.keyboard.press(' ');
  await shows(page, 7, 9, 'PUEDEN PARTICIPAR HASTA 4 JUGADORES O EQUIPOS.');
}

const CONFIRM = 'SI ES CORRECTO PULSE S, SI NO, N';

async function typeAndConfirm(page, row, column, typed, questionRow, questionColumn) {
  await editingAt(page, row, column);
  await page.keyboard.type(typed);
  await page.keyboard.press('Enter');
  await shows(page, questionRow, questionColumn, CONFIRM);
  await cursorHidden(page);
  await page.keyboard.type('s');
}

// Setup with the names, the time limit and the questions per player.
export async function setUp(page, names, timeLimit = '20', questions = '15') {
  await typeAndConfirm(page, 22, 39, String(names.length), 17, 9);
  for (let k = 0; k < names.length; k++) {
    await shows(page, 9, 9, `POR FAVOR, ESCRIBA EL NOMBRE DEL JUGADOR ${k + 1}`);
    await typeAndConfirm(page, 22, 35, names[k], 17, 9);
  }
  await shows(page, 9, 9, 'ESCRIBA EL TIEMPO ELEGIDO');
  await typeAndConfirm(page, 22, 39, timeLimit, 17, 9);
  await shows(page, 7, 8, 'EL NUMERO DE PREGUNTAS PARA CADA JUGADOR PUEDE SER DE 15,20 O 25');
  await typeAndConfirm(page, 22, 39, questions, 17, 8);
  await shows(page, 21, 24, CONFIRM);
  // The summary listens a moment after it shows: repeat until taken.
  await eventually(page, 'summary confirmed', async () => {
    await page.keyboard.type('s');
    await page.waitForTimeout(100);
    return (await text(page, 21, 24, CONFIRM.length)) !== CONFIRM;
  });
}

export const PROMPT = ' CUANDO ESTE LISTO PULSE  UNA TECLA';
export const CONTINUE = 'PARA CONTINUAR PULSE UNA TECLA';

// The question of a turn as shown on rows 13 to 19.
export async function questionShown(page) {
  const screen = await rows(page);
  return [13, 15, 17, 19].map((r) => screen[r - 1].slice(8, 72).trimEnd())
    .filter((part) => part !== '').join(' ');
}

// The bank source as the game shows it: question to answer, in capitals
// without accents (Ñ kept).
export async function readSource(path) {
  const plain = (s) => s.toUpperCase().replace(/Ñ/g, '\u0001').normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '').replace(/\u0001/g, 'Ñ');
  const lines = (await readFile(path, 'utf8')).split('\n');
  const questions = new Map();
  for (const line of lines) {
    if (line === '' || line.startsWith('#')) continue;
    const [, question, answer] = line.split('|');
    questions.set(plain(question), plain(answer));
  }
  return questions;
}

// From the title to the first turn's entry, with the given players: the
// question is up and the answer box takes keys.
export async function toFirstQuestion(page, names) {
  await passTitle(page);
  await setUp(page, names);
  await shows(page, 23, 23, PROMPT, 20);
  await page.keyboard.press(' ');
  await editingAt(page, 21, 30);
}

// Runs a test's body with a browser and the site served, failing the
// process on an error; the page must have made no foreign request.
export async function run(body) {
  const server = await serve();
  const browser = await launch();
  try {
    await body({ browser, url: server.url, server });
    console.log('passed');
  } catch (error) {
    console.error(error.stack || String(error));
    process.exitCode = 1;
  } finally {
    await browser.close();
    server.close();
  }
}

// Picks files for the page's "Abrir banco de preguntas".
export async function openBank(page, files) {
  await page.setInputFiles('#bank', files);
}

export function assert(condition, message) {
  if (!condition) throw new Error(message);
}
