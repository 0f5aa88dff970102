// A whole game played with two phones, each answering every one of its
// player's questions on the phone; screenshots of both phones and the big
// screen's text at a turn and at the end go to SHOTS_DIR. Not a test (it
// takes minutes): run by hand,
//
//   node tests/room/whole_game.mjs GAME SHOTS_DIR

import { mkdtempSync, rmSync, mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { ANSWER, joinPhones, terminal, writeBank } from './support.mjs';

const [game, shots] = process.argv.slice(2);
mkdirSync(shots, { recursive: true });
const session = `room-whole-${process.pid}`;
const dir = mkdtempSync(join(tmpdir(), 'room-whole-'));
writeBank(dir);
const t = terminal(session);
const capture = (name) =>
  writeFileSync(join(shots, name), t.tmux('capture-pane', '-e', '-p', '-t', session));

t.tmux('new-session', '-d', '-s', session, '-x', '80', '-y', '25',
       `exec ${game} --room --room-bind 127.0.0.1 --room-port 0 --mute --data-prefix ${dir}/`);
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium' });
try {
  await t.shows(6, 34, 'PARA EMPEZAR', 45);
  t.literal(' ');
  await t.shows(4, 9, 'JUEGUE CON SU TELEFONO');
  const url = t.text(9, 9, 32).trim().split(' ')[0].toLowerCase();
  const code = t.text(12, 17, 4);
  const phones = await joinPhones(browser, t, url, code);
  capture('join.txt');
  t.literal('x');
  await t.setUp(['ANA', 'LUIS']);
  for (const [i, name] of ['ANA', 'LUIS'].entries()) {
    await phones[i].locator('[data-sala="jugador"]', { hasText: new RegExp(`^${name}$`) }).click();
  }
  for (let turn = 0; turn < 30; ++turn) {
    const phone = phones[turn % 2];
    await t.phoneSays(phone, 'SU TURNO', 60);
    await t.shows(23, 23, ' CUANDO ESTE LISTO PULSE  UNA TECLA', 30);
    await phone.click('#listo');
    await t.editingAt(21, 30);
    const field = phone.locator('[data-sala="respuesta"]');
    await field.waitFor({ state: 'visible' });
    await field.pressSequentially(ANSWER, { delay: 40 });
    await t.until('echo', () => t.field() === ANSWER);
    if (turn === 2) {
      capture('turn.txt');
      await phones[0].screenshot({ path: join(shots, 'ana-turn.png') });
      await phones[1].screenshot({ path: join(shots, 'luis-waiting.png') });
    }
    await field.press('Enter');
    await t.phoneSays(phone, 'CORRECTO');
  }
  for (const phone of phones) await t.phoneSays(phone, 'FIN DE LA PARTIDA', 60);
  await t.until('results', () => t.screen().join('\n').includes('LUIS'), 30);
  await new Promise((done) => setTimeout(done, 3000));
  capture('results.txt');
  await phones[0].screenshot({ path: join(shots, 'ana-end.png') });
  await phones[1].screenshot({ path: join(shots, 'luis-end.png') });
  console.log('whole game: ok');
} finally {
  await browser.close();
  try { t.tmux('kill-server'); } catch { /* already gone */ }
  rmSync(dir, { recursive: true, force: true });
}
