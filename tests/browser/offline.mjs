// The site form installs and plays offline: a manifest (MENTALIZA, full
// screen, landscape, real icons) and a service worker that keeps the site
// from the first visit, so that the game plays with no network at all, and
// that takes a changed site as soon as the site can be reached.
// quizroom.html, served or on disk, registers no worker and asks for no
// manifest.

import { cp, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { assert, launch, serve, shows, site, startGame } from './support.mjs';

const copy = await mkdtemp(join(tmpdir(), 'quizroom-offline-'));
await cp(site, copy, { recursive: true });
let server = await serve(copy);
const port = new URL(server.url).port;
const browser = await launch();
try {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(server.url + '?mute');
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null,
                             { timeout: 20000 });

  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    const body = await (await fetch(link.href)).json();
    const sizes = [];
    for (const icon of body.icons) {
      const image = new Image();
      image.src = new URL(icon.src, link.href).href;
      await image.decode();
      sizes.push(`${image.naturalWidth}x${image.naturalHeight}:${icon.sizes}`);
    }
    return { ...body, sizes };
  });
  assert(manifest.name === 'MENTALIZA' && manifest.display === 'fullscreen' &&
         manifest.orientation === 'landscape', 'the manifest: ' + JSON.stringify(manifest));
  assert(manifest.sizes.includes('192x192:192x192') && manifest.sizes.includes('512x512:512x512'),
         'the icons, as drawn and as named: ' + manifest.sizes.join(' '));

  // No network at all, right after the first visit: the site as kept plays.
  server.close();
  await context.setOffline(true);
  await page.reload();
  await startGame(page);
  await shows(page, 6, 34, 'PARA EMPEZAR', 30);

  // The site back, and changed: the change is what the next visit plays.
  server = await serve(copy, Number(port));
  await context.setOffline(false);
  const index = join(copy, 'index.html');
  await writeFile(index, (await readFile(index, 'utf8')).replace('<title>MENTALIZA</title>',
                                                                  '<title>MENTALIZA 2</title>'));
  await page.reload();
  assert((await page.title()) === 'MENTALIZA 2', 'the changed site not taken: ' + (await page.title()));
  assert(errors.length === 0, 'errors on the page: ' + errors.join('\n'));
  await context.close();

  // quizroom.html, served from a site, needs none of it.
  server.close();
  server = await serve(copy);
  const alone = await browser.newPage();
  await alone.goto(server.url + 'quizroom.html?mute');
  await startGame(alone);
  const asked = await alone.evaluate(async () => ({
    workers: (await navigator.serviceWorker.getRegistrations()).length,
    manifest: document.querySelector('link[rel=manifest]') !== null,
  }));
  assert(asked.workers === 0 && !asked.manifest,
         'quizroom.html registered a worker or links a manifest: ' + JSON.stringify(asked));
  assert(server.requested.every((path) => path === '/quizroom.html'),
         'quizroom.html asked for more: ' + server.requested.join(' '));
  console.log('passed');
} catch (error) {
  console.error(error.stack || String(error));
  process.exitCode = 1;
} finally {
  await browser.close();
  server.close();
  await rm(copy, { recursive: true, force: true });
}
