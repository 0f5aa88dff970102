// Draws the page's icons for the site's manifest, as the page draws its
// own icon: node apps/quizroom-web/make_icons.mjs [SITE]
// (SITE, the built site, default build-web/site). Run again when the icon
// in page/screen.js changes, and commit the PNGs it writes beside this script.

import { writeFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(process.argv[2] || 'build-web/site');
const browser = await chromium.launch({ executablePath: process.env.QUIZROOM_CHROMIUM || '/usr/bin/chromium' });
try {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(join(site, 'quizroom.html')).href + '?mute');
  for (const size of [192, 512]) {
    const address = await page.evaluate((s) => window.quizroom.icon(s), size);
    await writeFile(join(here, `icon-${size}.png`), Buffer.from(address.split(',')[1], 'base64'));
  }
} finally {
  await browser.close();
}
