// Wake-ups of the real game a second, at the untimed prompt of a turn and
// in its countdown, with a room and two phones connected (Chromium, phone
// emulation) beside the same game without a room, in the same run:
//
//   node bench/room_wakeups.mjs build/apps/quizroom
//
// The game's own thread is counted apart from the whole process, whose
// other threads are the sound's and the room's server.

import { readFileSync, readdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { joinPhones, sleep, terminal, writeBank } from '../tests/room/support.mjs';

const game = process.argv[2];
const seconds = Number(process.argv[3] || 5);
const dir = mkdtempSync(join(tmpdir(), 'room-wakeups-'));
writeBank(dir);

const switches = (status) => Number(status.match(/^voluntary_ctxt_switches:\s+(\d+)/m)[1]);
function count(pid) {
  const main = switches(readFileSync(`/proc/${pid}/task/${pid}/status`, 'utf8'));
  let all = 0;
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    try { all += switches(readFileSync(`/proc/${pid}/task/${task}/status`, 'utf8')); } catch { /* the thread ended meanwhile */ }
  }
  return { main, all };
}
async function rate(pid) {
  const before = count(pid);
  await sleep(seconds * 1000);
  const after = count(pid);
  return { main: (after.main - before.main) / seconds, all: (after.all - before.all) / seconds };
}

async function run(withRoom, browser) {
  const session = `room-wakeups-${process.pid}-${withRoom ? 'room' : 'plain'}`;
  const t = terminal(session);
  const room = withRoom ? '--room --room-bind 127.0.0.1 --room-port 0 ' : '';
  t.tmux('new-session', '-d', '-s', session, '-x', '80', '-y', '25',
         `exec ${game} ${room}--mute --data-prefix ${dir}/`);
  const pid = Number(t.tmux('display', '-p', '-t', session, '#{pane_pid}').trim());
  const phones = [];
  try {
    await t.shows(6, 34, 'PARA EMPEZAR', 45);
    t.literal(' ');
    if (withRoom) {
      await t.shows(4, 9, 'JUEGUE CON SU TELEFONO');
      const url = t.text(9, 9, 32).trim().split(' ')[0].toLowerCase();
      const code = t.text(12, 17, 4);
      phones.push(...await joinPhones(browser, t, url, code));
      t.literal('x');
    }
    await t.setUp(['ANA', 'LUIS']);
    for (const [phone, name] of phones.map((p, i) => [p, ['ANA', 'LUIS'][i]])) {
      const button = phone.locator('[data-sala="jugador"]', { hasText: new RegExp(`^${name}$`) });
      await button.click();
    }
    await t.shows(23, 23, ' CUANDO ESTE LISTO PULSE  UNA TECLA');
    await sleep(1000);
    const prompt = await rate(pid);
    t.literal(' ');
    await t.editingAt(21, 30);
    await sleep(500);
    const countdown = await rate(pid);
    return { prompt, countdown };
  } finally {
    try { t.tmux('kill-server'); } catch { /* already gone */ }
    for (const phone of phones) await phone.context().close();
  }
}

const browser = await chromium.launch({ executablePath: process.env.QUIZROOM_CHROMIUM || '/usr/bin/chromium' });
try {
  const plain = await run(false, browser);
  const room = await run(true, browser);
  const f = (x) => x.toFixed(1).padStart(7);
  console.log(`wake-ups a second over ${seconds} s     game thread      whole process`);
  console.log(`                                 plain   room     plain   room`);
  for (const where of ['prompt', 'countdown']) {
    console.log(`${where.padEnd(32)}${f(plain[where].main)}${f(room[where].main)}  ` +
                `${f(plain[where].all)}${f(room[where].all)}`);
  }
} finally {
  await browser.close();
  rmSync(dir, { recursive: true, force: true });
}
