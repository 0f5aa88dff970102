// The page's own texts and the LANG it hands the module follow one rule:
// ?lang=es|en chooses; else any Spanish in the browser's languages gives
// Spanish, anything else English. A ?volume the terminal would refuse is
// refused here too, with a notice under the screen in that language, and
// the game starts at the default volume.

import { assert, run, startGame } from './support.mjs';

// Wraps the module's factory, before the page's scripts run, to see the
// arguments and LANG each game's main is started with.
function watchMain() {
  let factory;
  Object.defineProperty(window, 'createQuizroom', {
    configurable: true,
    set(value) { factory = value; },
    get() {
      return (options) => factory(options).then((module) => {
        const callMain = module.callMain;
        module.callMain = (args) => {
          window.mainSeen = { args, LANG: module.ENV && module.ENV.LANG };
          return callMain(args);
        };
        return module;
      });
    },
  });
}

async function visit(browser, url, query, languages) {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  await context.addInitScript(watchMain);
  await context.addInitScript((list) => {
    Object.defineProperty(navigator, 'languages', { configurable: true, get: () => list });
    Object.defineProperty(navigator, 'language', { configurable: true, get: () => list[0] });
  }, languages);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url + query);
  await startGame(page);
  await page.waitForFunction(() => window.mainSeen);
  const seen = await page.evaluate(() => ({
    lang: document.documentElement.lang,
    open: document.querySelector('[data-text=open]').textContent,
    label: document.getElementById('screen').getAttribute('aria-label'),
    notice: document.getElementById('notice').hidden ? '' : document.getElementById('notice').textContent,
    main: window.mainSeen,
  }));
  await context.close();
  assert(errors.length === 0, 'errors on the page: ' + errors.join('\n'));
  return seen;
}

const SPANISH = { lang: 'es', open: 'Abrir banco de preguntas', LANG: 'es_ES.UTF-8' };
const ENGLISH = { lang: 'en', open: 'Open a question bank', LANG: 'en_US.UTF-8' };

await run(async ({ browser, url }) => {
  const languages = [
    ['?mute', ['es-ES'], SPANISH],
    ['?mute', ['es-419', 'en'], SPANISH],
    ['?mute', ['en-GB', 'fr', 'es'], SPANISH],  // any Spanish in the list
    ['?mute', ['es'], SPANISH],
    ['?mute', ['en-US'], ENGLISH],
    ['?mute', ['fr-FR', 'de'], ENGLISH],
    ['?mute', ['est', 'et-EE'], ENGLISH],  // Estonian is not Spanish
    ['?mute&lang=en', ['es-ES'], ENGLISH],
    ['?mute&lang=es', ['en-US'], SPANISH],
    ['?mute&lang=xx', ['en-US'], ENGLISH],
  ];
  for (const [query, list, want] of languages) {
    const seen = await visit(browser, url, query, list);
    const what = `${query} with ${list.join(',')}`;
    assert(seen.lang === want.lang && seen.open === want.open,
           `${what}: the page in ${seen.lang} ("${seen.open}"), not ${want.lang}`);
    assert(seen.main.LANG === want.LANG, `${what}: LANG ${seen.main.LANG}, not ${want.LANG}`);
    assert(seen.label.includes('MENTALIZA'), `${what}: the screen's label "${seen.label}"`);
  }

  const volumes = [
    ['?volume=abc', ['es-ES'], '100', '?volume admite un número entero de 0 a 100, no «abc»'],
    ['?volume=abc', ['en-US'], '100', "?volume takes a whole number from 0 to 100, not 'abc'"],
    ['?volume=101', ['en-US'], '100', "not '101'"],
    ['?volume=-5', ['en-US'], '100', "not '-5'"],
    ['?volume=', ['en-US'], '100', "not ''"],
    ['?volume=4e1', ['en-US'], '100', "not '4e1'"],
    ['?volume=40', ['en-US'], '40', ''],
    ['?volume=0', ['en-US'], '0', ''],
    ['', ['en-US'], '100', ''],
  ];
  for (const [query, list, level, told] of volumes) {
    const seen = await visit(browser, url, query, list);
    const args = seen.main.args;
    const given = args[args.indexOf('--volume') + 1];
    assert(given === level, `${query}: the game at volume ${given}, not ${level}`);
    assert(told === '' ? seen.notice === '' : seen.notice.includes(told),
           `${query}: the notice "${seen.notice}", expected "${told}"`);
  }
});
