import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fixtures, openBank, openPage, passTitle, run, setUp, shows, startGame, text, PROMPT, editingAt, questionShown, rows, dump } from './support.mjs';
const tool = resolve('build-web/tools/quizroom-bank/quizroom-bank.js');
const source = join(fixtures, 'others15.txt');
const built = join(mkdtempSync(join(tmpdir(), 'quizroom-others-')), 'built');
execFileSync(process.execPath, [tool, 'build', source, built], { stdio: 'pipe' });
await run(async ({ browser, url }) => {
  const page = await openPage(browser, url + '?mute');
  await startGame(page);
  await openBank(page, ['NUMMAX', 'PREGUNTA'].map((n) => join(built, n)));
  await shows(page, 14, 33, 'P R E S E N T A', 20);
  await passTitle(page);
  await setUp(page, ['luis']);
  await shows(page, 23, 23, PROMPT, 30);
  await page.keyboard.press(' ');
  await editingAt(page, 21, 30);
  const q = await questionShown(page);
  const typed = q.includes('NAVARRA') || /CIUDAD/.test(q) ? 'iruña' : 'tchaikovsky';
  await page.keyboard.type(typed);
  await page.keyboard.press('Enter');
  for (let i = 0; i < 12; i++) { await page.waitForTimeout(1500); const r = await rows(page); console.log(i, r[1].trim(), '|', r[20].trim()); }
});
