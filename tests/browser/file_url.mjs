// quizroom.html, the whole game in one file, plays when opened from disk
// (file://, no server) with the bundled bank inside it: through the title
// to the first question. It asks for nothing beyond itself.

import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  assert, launch, questionShown, screenshot, site, toFirstQuestion,
  startGame,
} from './support.mjs';

const browser = await launch();
try {
  const page = await (await browser.newContext({ viewport: { width: 1366, height: 768 } })).newPage();
  const errors = [];
  const requests = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('request', (request) => requests.push(request.url()));
  const file = pathToFileURL(join(site, 'quizroom.html')).href;
  await page.goto(file + '?mute');
  await startGame(page);
  await toFirstQuestion(page, ['ana']);
  assert((await questionShown(page)).length > 10, 'a question of the bundled bank');
  await screenshot(page, 'file-url-turn');
  assert(errors.length === 0, 'errors on the page: ' + errors.join('\n'));
  const beyond = requests.filter((url) => !url.startsWith(file) && !url.startsWith('data:'));
  assert(beyond.length === 0, 'requests beyond the file: ' + beyond.join('\n'));
  console.log('passed');
} catch (error) {
  console.error(error.stack || String(error));
  process.exitCode = 1;
} finally {
  await browser.close();
}
