// The real game in tmux with a room on 127.0.0.1, and two phones in
// headless Chromium with phone emulation: a wrong code refused, both join
// with the code, each takes a player; one answers on its phone and scores
// in full while the other types out of turn and nothing reaches the game;
// then a phone closed mid-answer leaves its entry to the keyboard. Ctrl-C
// ends the room with the game.
//
//   node tests/room/phones.mjs GAME [SHOTS_DIR]

import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, devices } from 'playwright-core';
import { ANSWER, sleep, terminal, writeBank } from './support.mjs';

const game = process.argv[2];
const shots = process.argv[3] || join(tmpdir(), 'room-shots');
mkdirSync(shots, { recursive: true });
const session = `room-phones-${process.pid}`;
const dir = mkdtempSync(join(tmpdir(), 'room-bank-'));
const { tmux, screen, text, keys, literal, until, shows, editingAt, setUp, phoneSays, field, check } =
  terminal(session);

writeBank(dir);

// Wrong room options are refused before anything starts.
for (const [args, told] of [
  [['--room-bind', '8.8.8.8'], "--room-bind takes a private, link-local or loopback address, not '8.8.8.8'"],
  [['--room-bind', 'localhost'], "not 'localhost'"],
  [['--room-port', '70000'], "--room-port takes a port from 0 to 65535, not '70000'"],
  [['--room-port', '-1'], "not '-1'"],
  [['--room-port'], '--room-port needs a value'],
]) {
  const run = spawnSync(game, ['--room', ...args], { encoding: 'utf8', env: { ...process.env, LANGUAGE: '' } });
  if (run.status !== 2 || !run.stderr.includes(told)) {
    console.error(`${args.join(' ')}: status ${run.status}, told ${run.stderr}`);
    process.exit(1);
  }
}
tmux('new-session', '-d', '-s', session, '-x', '80', '-y', '25',
     `exec ${game} --room --room-bind 127.0.0.1 --room-port 0 --mute --data-prefix ${dir}/`);
const browser = await chromium.launch({ executablePath: process.env.QUIZROOM_CHROMIUM || '/usr/bin/chromium' });
let failed = false;
try {
  await shows(6, 34, 'PARA EMPEZAR', 45);
  literal(' ');
  await shows(4, 9, 'JUEGUE CON SU TELEFONO');
  const address = text(9, 9, 32).trim().split(' ')[0];
  const code = text(12, 9, 12).replace('CODIGO: ', '');
  check(/^HTTP:\/\/127\.0\.0\.1:\d+\/$/.test(address), `address ${address}`);
  check(/^\d{4}$/.test(code), `code ${code}`);
  const url = address.toLowerCase();

  const phones = [];
  const foreign = [];
  for (const model of ['Pixel 5', 'iPhone 12']) {
    const { defaultBrowserType, ...emulation } = devices[model];
    const context = await browser.newContext(emulation);
    const phone = await context.newPage();
    phone.errors = [];
    phone.on('pageerror', (e) => phone.errors.push(e.message));
    phone.on('request', (r) => { if (!r.url().startsWith(url)) foreign.push(r.url()); });
    await phone.goto(url);
    phones.push(phone);
  }
  const [ana, luis] = phones;

  // A wrong code is refused; the right one lets each phone in.
  const wrong = code === '0000' ? '1111' : '0000';
  await luis.fill('[data-sala="codigo"]', wrong);
  await luis.press('[data-sala="codigo"]', 'Enter');
  await phoneSays(luis, 'CODIGO INCORRECTO');
  check(text(15, 9, 23) === 'TELEFONOS EN LA SALA: 0', 'a wrong code joined');
  for (const phone of phones) {
    await phone.fill('[data-sala="codigo"]', code);
    await phone.press('[data-sala="codigo"]', 'Enter');
    await phoneSays(phone, 'ESPERE');
  }
  await shows(15, 9, 'TELEFONOS EN LA SALA: 2');
  writeFileSync(join(shots, 'join-screen.txt'), tmux('capture-pane', '-e', '-p', '-t', session));

  // Any key goes on to the setup, unchanged.
  literal('x');
  await setUp(['ANA', 'LUIS']);

  // Each phone takes its player.
  for (const [phone, name] of [[ana, 'ANA'], [luis, 'LUIS']]) {
    const button = phone.locator('[data-sala="jugador"]', { hasText: new RegExp(`^${name}$`) });
    await button.waitFor();
    await until(`${name} free`, async () => await button.isEnabled());
    await button.click();
  }
  await phoneSays(ana, 'SU TURNO');
  await phoneSays(luis, 'TURNO DE ANA');
  await shows(23, 23, ' CUANDO ESTE LISTO PULSE  UNA TECLA');
  await ana.screenshot({ path: join(shots, 'ana-prompt.png') });

  // Ana starts her turn on the phone and answers there, exactly.
  const value = Number(text(7, 29, 23).match(/POR +(\d+) PTS/)[1]);
  await ana.click('#listo');
  await editingAt(21, 30);
  await ana.locator('[data-sala="respuesta"]').waitFor({ state: 'visible' });
  // Luis types out of turn: his phone's field is not even shown, so it is
  // filled behind the page's back; nothing of it may reach the game.
  await luis.evaluate(() => {
    const f = document.querySelector('[data-sala="respuesta"]');
    f.value = 'XYZ';
    f.dispatchEvent(new Event('input'));
  });
  await ana.locator('[data-sala="respuesta"]').pressSequentially(ANSWER.toLowerCase(), { delay: 120 });
  await until('echoed on the big screen', () => field() === ANSWER);
  await ana.screenshot({ path: join(shots, 'ana-answer.png') });
  writeFileSync(join(shots, 'big-screen-turn.txt'), tmux('capture-pane', '-e', '-p', '-t', session));
  await sleep(300);
  check(field() === ANSWER, `the answer field holds ${field()}`);
  await ana.press('[data-sala="respuesta"]', 'Enter');
  await phoneSays(ana, 'CORRECTO');
  const detail = await ana.locator('#detalle').textContent();
  check(detail.includes(`+${value} PUNTOS`), `Ana's phone says ${detail}`);
  await ana.screenshot({ path: join(shots, 'ana-verdict.png') });
  await until('Ana scored in full', () => screen()[1].includes(`${value} `) &&
              new RegExp(`ANA[^0-9]*${value}\\b`).test(screen()[1]), 30);

  // Luis's turn: he starts it and types part of the answer, then his phone
  // goes away; the keyboard finishes the entry.
  await phoneSays(luis, 'SU TURNO', 30);
  await phoneSays(ana, 'TURNO DE LUIS');
  await luis.screenshot({ path: join(shots, 'luis-prompt.png') });
  const luisValue = await (async () => {
    await shows(23, 23, ' CUANDO ESTE LISTO PULSE  UNA TECLA');
    return Number(text(7, 29, 23).match(/POR +(\d+) PTS/)[1]);
  })();
  await luis.click('#listo');
  await editingAt(21, 30);
  await luis.locator('[data-sala="respuesta"]').waitFor({ state: 'visible' });
  // Typed as a phone's composing keyboard does: the word updated letter by
  // letter, then committed; it reaches the game once.
  await luis.focus('[data-sala="respuesta"]');
  await luis.focus('[data-sala="respuesta"]');
  const ime = await luis.context().newCDPSession(luis);
  for (const word of ['p', 'pa']) {
    await ime.send('Input.imeSetComposition', { text: word, selectionStart: word.length,
                                               selectionEnd: word.length });
    await sleep(80);
  }
  await ime.send('Input.insertText', { text: 'pa' });
  await until('Luis echoed', () => field() === 'PA');
  await sleep(300);
  check(field() === 'PA', `the composed word reached the game as ${field()}`);
  const countdownBefore = Number(text(10, 55, 4));
  await luis.context().close();
  await sleep(1200);
  check(Number(text(10, 55, 4)) < countdownBefore, 'the countdown stopped with the phone');
  // He comes back with the code, takes his player again and sees his
  // question while the entry runs on.
  const { defaultBrowserType, ...pixel } = devices['Pixel 5'];
  const back = await (await browser.newContext(pixel)).newPage();
  await back.goto(url);
  await back.fill('[data-sala="codigo"]', code);
  await back.press('[data-sala="codigo"]', 'Enter');
  const again = back.locator('[data-sala="jugador"]', { hasText: /^LUIS$/ });
  await again.waitFor();
  await until('Luis free again', async () => await again.isEnabled());
  await again.click();
  await phoneSays(back, 'SU TURNO');
  await back.locator('[data-sala="respuesta"]').waitFor({ state: 'visible' });
  check((await back.locator('#pregunta').textContent()).startsWith('PREGUNTA DE PRUEBA'),
        'the question again on the phone that came back');
  check(field() === 'PA', `the entry holds ${field()} after the phone came back`);
  literal('ris');
  await until('keyboard echoed', () => field() === ANSWER);
  keys('Enter');
  await until('Luis scored in full', () => new RegExp(`LUIS[^0-9]*${luisValue}\\b`).test(screen()[1]), 30);

  check(foreign.length === 0, `phones asked for ${foreign.join(' ')}`);
  for (const phone of phones) check(phone.errors.length === 0, phone.errors.join('\n'));

  // Ctrl-C ends the game, and the room with it.
  keys('C-c');
  await until('game ended', () => {
    try { return tmux('display', '-p', '-t', session, '#{pane_dead}').trim() === '1' || false; }
    catch { return true; }
  }, 10).catch(() => {});
  let refused = false;
  try { await fetch(url); } catch { refused = true; }
  check(refused, 'the room outlived the game');
  try { tmux('kill-server'); } catch { /* already gone */ }

  // A port in use: a clear message, and the game without a room.
  const holder = createServer();
  await new Promise((done) => holder.listen(0, '127.0.0.1', done));
  const busy = holder.address().port;
  const errors = join(dir, 'errors.txt');
  tmux('new-session', '-d', '-s', session, '-x', '80', '-y', '25',
       `exec ${game} --room --room-bind 127.0.0.1 --room-port ${busy} --mute ` +
       `--data-prefix ${dir}/ 2>${errors}`);
  await shows(6, 34, 'PARA EMPEZAR', 45);
  literal(' ');
  await shows(7, 9, 'PUEDEN PARTICIPAR HASTA 4 JUGADORES O EQUIPOS.');
  keys('C-c');
  await sleep(500);
  holder.close();
  const told = readFileSync(errors, 'utf8');
  check(told.includes(`cannot open the room on port ${busy}`) &&
        told.includes('playing without a room'), `told: ${told}`);
  console.log('phones: ok');
} catch (error) {
  failed = true;
  console.error(error.message);
} finally {
  await browser.close();
  try { tmux('kill-server'); } catch { /* already gone */ }
  rmSync(dir, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
