// quizroom.html, the whole game in one file, plays when opened from disk
// (file://, no server) with the bundled bank inside it: through the title
// to the first question, in the engine the test is given. It asks for
// nothing beyond itself.

import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  assert, questionShown, runIn, screenshot, site, startGame, toFirstQuestion,
} from './support.mjs';

await runIn(async ({ engine }) => {
  const file = pathToFileURL(join(site, 'quizroom.html')).href;
  const page = await engine.open(file + '?mute');
  await startGame(page);
  await toFirstQuestion(page, ['ana']);
  assert((await questionShown(page)).length > 10, 'a question of the bundled bank');
  await screenshot(page, 'file-url-turn');
  const errors = await page.pageErrors();
  assert(errors.length === 0, 'errors on the page: ' + errors.join('\n'));
  const beyond = (await page.addresses()).filter((url) => !url.startsWith(file) && !url.startsWith('data:'));
  assert(beyond.length === 0, 'requests beyond the file: ' + beyond.join('\n'));
  await page.close();
});
