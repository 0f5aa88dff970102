// What the room's browser runs share: the real game in a tmux server of
// their own, read back with capture-pane, played as a typist would (each
// key once its prompt shows), and a bank whose every answer is known.

import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { devices } from 'playwright-core';

export const ANSWER = 'PARIS';

// Fifteen questions whose answer is the same, so a phone knows what to type.
export function writeBank(dir) {
  writeFileSync(join(dir, 'NUMMAX'), '15\n');
  let bank = '';
  for (let k = 1; k <= 15; ++k) {
    bank += `0 PREGUNTA DE PRUEBA NUMERO ${k}: ESCRIBA ${ANSWER}.`.padEnd(82, ' ');
    bank += ANSWER.padEnd(20, ' ');
  }
  writeFileSync(join(dir, 'PREGUNTA'), bank, 'latin1');
}

// The game's terminal: a tmux server named after the session, apart from
// any other run's.
export function terminal(session) {
  const tmux = (...args) => execFileSync('tmux', ['-L', session, ...args],
                                       { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const screen = () => tmux('capture-pane', '-p', '-t', session).split('\n');
  const text = (row, column, length) =>
    [...(screen()[row - 1] || '')].slice(column - 1, column - 1 + length).join('');
  const cursor = () => {
    const [flag, x, y] = tmux('display', '-p', '-t', session, '#{cursor_flag} #{cursor_x} #{cursor_y}')
      .trim().split(' ').map(Number);
    return { shown: flag === 1, row: y + 1, column: x + 1 };
  };
  const keys = (...k) => tmux('send-keys', '-t', session, ...k);
  const literal = (t) => tmux('send-keys', '-t', session, '-l', t);
  const dump = () => screen().map((l, i) => `${String(i + 1).padStart(2)}|${l}`).join('\n');

  async function until(what, test, seconds = 20) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      if (await test()) return;
      if (Date.now() > end) throw new Error(`never: ${what}\n${dump()}`);
      await sleep(25);
    }
  }
  const shows = (row, column, t, seconds) =>
    until(`"${t}" at ${row},${column}`, () => text(row, column, [...t].length) === t, seconds);
  const editingAt = (row, column) => until(`editing at ${row},${column}`, () => {
    const c = cursor();
    return c.shown && c.row === row && c.column === column;
  });
  const CONFIRM = 'SI ES CORRECTO PULSE S, SI NO, N';
  async function typeAndConfirm(row, column, typed, questionRow, questionColumn) {
    await editingAt(row, column);
    literal(typed);
    keys('Enter');
    await shows(questionRow, questionColumn, CONFIRM);
    await until('cursor hidden', () => !cursor().shown);
    literal('s');
  }

  const state = (phone) => phone.locator('[data-sala="estado"]').textContent();
  async function phoneSays(phone, expected, seconds = 20) {
    await until(`phone says ${expected}`, async () => (await state(phone)) === expected, seconds);
  }
  const field = () => text(21, 30, 20).trimEnd();

  function check(condition, message) {
    if (!condition) throw new Error(message + '\n' + dump());
  }

  // The setup typed straight through: the players, 20 s, 15 questions.
  async function setUp(names) {
    await shows(7, 9, 'PUEDEN PARTICIPAR HASTA 4 JUGADORES O EQUIPOS.');
    await typeAndConfirm(22, 39, String(names.length), 17, 9);
    for (const [k, name] of names.entries()) {
      await shows(9, 9, `POR FAVOR, ESCRIBA EL NOMBRE DEL JUGADOR ${k + 1}`);
      await typeAndConfirm(22, 35, name, 17, 9);
    }
    await shows(9, 9, 'ESCRIBA EL TIEMPO ELEGIDO');
    await typeAndConfirm(22, 39, '20', 17, 9);
    await shows(9, 8, 'ESCRIBA EL NUMERO DE PREGUNTAS ELEGIDO');
    await typeAndConfirm(22, 39, '15', 17, 8);
    await shows(21, 24, CONFIRM);
    await until('summary confirmed', async () => {
      literal('s');
      await sleep(300);
      return text(21, 24, 32) !== CONFIRM;
    });
  }
  return { tmux, screen, text, cursor, keys, literal, dump, until, shows, editingAt, setUp,
           phoneSays, field, check };
}

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// A phone of each model emulated, joined with the code the join screen
// shows at url, each waiting for the game ("ESPERE").
export async function joinPhones(browser, t, url, code, models = ['Pixel 5', 'iPhone 12']) {
  const phones = [];
  for (const model of models) {
    const { defaultBrowserType, ...emulation } = devices[model];
    const phone = await (await browser.newContext(emulation)).newPage();
    await phone.goto(url);
    await phone.fill('[data-sala="codigo"]', code);
    await phone.press('[data-sala="codigo"]', 'Enter');
    await t.phoneSays(phone, 'ESPERE');
    phones.push(phone);
  }
  return phones;
}
