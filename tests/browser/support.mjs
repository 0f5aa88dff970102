// What the browser tests share: the page served from 127.0.0.1 only, the
// screen read back through window.quizroom.rows() and cell(), and the
// browsers: Debian's Chromium driven by playwright-core, and, through one
// small driver interface (launchEngine), Chromium, Firefox ESR and WebKitGTK
// alike.

import { spawn } from 'node:child_process';
import { accessSync, constants as fsConstants, existsSync, readdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { createServer as createNetServer } from 'node:net';
import { readFile, mkdir, mkdtemp, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { delimiter, extname, join, normalize, resolve } from 'node:path';
import { chromium } from 'playwright-core';

export const site = resolve(process.env.QUIZROOM_SITE || 'build-web/site');
export const shots = resolve(process.env.QUIZROOM_SHOTS || 'build-web/shots');
export const fixtures = resolve(process.env.QUIZROOM_FIXTURES || 'tests/fixtures');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
};

// Serves the site; every path asked for is kept in requested.
export async function serve(root = site, port = 0) {
  const requested = [];
  const server = createServer(async (request, response) => {
    let path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    requested.push(path);
    if (path.endsWith('/')) path += 'index.html';
    try {
      const body = await readFile(join(root, path));
      response.writeHead(200, { 'content-type': TYPES[extname(path)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((done) => server.listen(port, '127.0.0.1', done));
  return { url: `http://127.0.0.1:${server.address().port}/`, requested, close: () => server.close() };
}

export async function launch() {
  return chromium.launch({ executablePath: chromiumPath(), chromiumSandbox: !asRoot });
}

// A page on the game, its errors collected; every request it makes must be
// for the page's own files.
export async function openPage(browser, url, options = {}) {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 }, ...options });
  const page = await context.newPage();
  page.errors = [];
  page.foreign = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  const origin = new URL(url).origin;
  page.on('request', (request) => {
    const address = request.url();
    if (!address.startsWith(origin) && !address.startsWith('data:')) page.foreign.push(address);
  });
  await page.goto(url);
  return page;
}

export const rows = (page) => page.evaluate(() => window.quizroom.rows());
export const cell = (page, row, column) =>
  page.evaluate(([r, c]) => window.quizroom.cell(r, c), [row, column]);
export const text = async (page, row, column, length) =>
  [...(await rows(page))[row - 1]].slice(column - 1, column - 1 + length).join('');

export function dump(screen) {
  return screen.map((line, i) => `${String(i + 1).padStart(2)}|${line}|`).join('\n');
}

// Waits until the text shows at the row and column; fails with the screen.
export async function shows(page, row, column, expected, seconds = 10) {
  const until = Date.now() + seconds * 1000;
  let got = '';
  for (;;) {
    got = await text(page, row, column, [...expected].length);
    if (got === expected) return;
    if (Date.now() > until) {
      throw new Error(`row ${row} column ${column}: expected "${expected}", got "${got}"\n` +
                      dump(await rows(page)));
    }
    await page.waitForTimeout(20);
  }
}

export async function eventually(page, what, test, seconds = 10) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    if (await test()) return;
    if (Date.now() > until) throw new Error(`never: ${what}\n` + dump(await rows(page)));
    await page.waitForTimeout(20);
  }
}

// The cursor shown at the row and column: the game waits for typing there.
export async function editingAt(page, row, column, seconds = 10) {
  await eventually(page, `editing at ${row},${column}`, async () => {
    const c = await page.evaluate(() => window.quizroom.cursor());
    return c.shown && c.row === row && c.column === column;
  }, seconds);
}

export async function cursorHidden(page, seconds = 10) {
  await eventually(page, 'cursor hidden',
                   async () => !(await page.evaluate(() => window.quizroom.cursor())).shown, seconds);
}

export async function screenshot(page, name) {
  await mkdir(shots, { recursive: true });
  await page.screenshot({ path: join(shots, (page.engine ? `${page.engine}-` : '') + name + '.png') });
}

// Presses a key to pass the start notice and waits for the game.
export async function startGame(page) {
  await shows(page, 13, 27, 'PULSE UNA TECLA PARA EMPEZAR', 20);
  await page.keyboard.press('Enter');
  const started = await page.evaluate(() => Promise.race([
    window.quizroom.ready.then(() => true),
    new Promise((resolve) => setTimeout(() => resolve(false), 20000)),
  ]));
  if (!started) throw new Error('the game did not start within 20 s of the first key');
}

// The title passed: the first setup screen.
export async function passTitle(page) {
  await shows(page, 6, 34, 'PARA EMPEZAR', 30);
  await page.keyboard.press(' ');
  await shows(page, 7, 9, 'PUEDEN PARTICIPAR HASTA 4 JUGADORES O EQUIPOS.');
}

const CONFIRM = 'SI ES CORRECTO PULSE S, SI NO, N';

async function typeAndConfirm(page, row, column, typed, questionRow, questionColumn) {
  await editingAt(page, row, column);
  await page.keyboard.type(typed);
  await page.keyboard.press('Enter');
  await shows(page, questionRow, questionColumn, CONFIRM);
  await cursorHidden(page);
  await page.keyboard.type('s');
}

// Setup with the names, the time limit and the questions per player.
export async function setUp(page, names, timeLimit = '20', questions = '15') {
  await typeAndConfirm(page, 22, 39, String(names.length), 17, 9);
  for (let k = 0; k < names.length; k++) {
    await shows(page, 9, 9, `POR FAVOR, ESCRIBA EL NOMBRE DEL JUGADOR ${k + 1}`);
    await typeAndConfirm(page, 22, 35, names[k], 17, 9);
  }
  await shows(page, 9, 9, 'ESCRIBA EL TIEMPO ELEGIDO');
  await typeAndConfirm(page, 22, 39, timeLimit, 17, 9);
  await shows(page, 7, 8, 'EL NUMERO DE PREGUNTAS PARA CADA JUGADOR PUEDE SER DE 15,20 O 25');
  await typeAndConfirm(page, 22, 39, questions, 17, 8);
  await shows(page, 21, 24, CONFIRM);
  // The summary listens a moment after it shows: repeat until taken.
  await eventually(page, 'summary confirmed', async () => {
    await page.keyboard.type('s');
    await page.waitForTimeout(100);
    return (await text(page, 21, 24, CONFIRM.length)) !== CONFIRM;
  });
}

export const PROMPT = ' CUANDO ESTE LISTO PULSE  UNA TECLA';
export const CONTINUE = 'PARA CONTINUAR PULSE UNA TECLA';

// The question of a turn as shown on rows 13 to 19.
export async function questionShown(page) {
  const screen = await rows(page);
  return [13, 15, 17, 19].map((r) => screen[r - 1].slice(8, 72).trimEnd())
    .filter((part) => part !== '').join(' ');
}

// The bank source as the game shows it: question to answer, in capitals
// without accents (Ñ kept).
export async function readSource(path) {
  const plain = (s) => s.toUpperCase().replace(/Ñ/g, '\u0001').normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '').replace(/\u0001/g, 'Ñ');
  const lines = (await readFile(path, 'utf8')).split('\n');
  const questions = new Map();
  for (const line of lines) {
    if (line === '' || line.startsWith('#')) continue;
    const [, question, answer] = line.split('|');
    questions.set(plain(question), plain(answer));
  }
  return questions;
}

// From the title to the first turn's entry, with the given players: the
// question is up and the answer box takes keys.
export async function toFirstQuestion(page, names) {
  await passTitle(page);
  await setUp(page, names);
  await shows(page, 23, 23, PROMPT, 20);
  await page.keyboard.press(' ');
  await editingAt(page, 21, 30);
}

// Runs a test's body with a browser and the site served, failing the
// process on an error; the page must have made no foreign request.
export async function run(body) {
  const server = await serve();
  const browser = await launch();
  try {
    await body({ browser, url: server.url, server });
    console.log('passed');
  } catch (error) {
    console.error(error.stack || String(error));
    process.exitCode = 1;
  } finally {
    await browser.close();
    server.close();
  }
}

// Picks files for the page's "Abrir banco de preguntas".
export async function openBank(page, files) {
  await page.setInputFiles('#bank', files);
}

export function assert(condition, message) {
  if (!condition) throw new Error(message);
}

// ---- The browsers, found on PATH or named by a setting.

function onPath(names) {
  for (const directory of (process.env.PATH || '').split(delimiter)) {
    for (const name of names) {
      const path = join(directory || '.', name);
      try {
        accessSync(path, fsConstants.X_OK);
        return path;
      } catch {
        // not here
      }
    }
  }
  return null;
}

function found(setting, names, elsewhere = []) {
  if (process.env[setting]) return process.env[setting];
  const path = onPath(names) || elsewhere.find((p) => existsSync(p));
  if (!path) throw new Error(`${names[0]} is not on PATH; name it with ${setting}=/path/to/it`);
  return path;
}

// Debian keeps WebKitGTK's MiniBrowser off PATH, under its library folder.
function libraryBrowsers() {
  const places = [];
  for (const lib of ['/usr/lib', '/usr/libexec', '/usr/lib64']) {
    let entries = [];
    try {
      entries = readdirSync(lib, { withFileTypes: true });
    } catch {
      continue;
    }
    const folders = [lib, ...entries.filter((e) => e.isDirectory()).map((e) => join(lib, e.name))];
    for (const folder of folders) {
      for (const version of ['webkit2gtk-4.1', 'webkit2gtk-4.0', 'webkitgtk-6.0']) {
        places.push(join(folder, version, 'MiniBrowser'));
      }
    }
  }
  return places;
}

export const chromiumPath = () =>
  found('QUIZROOM_CHROMIUM', ['chromium', 'chromium-browser', 'google-chrome']);
export const firefoxPath = () => found('QUIZROOM_FIREFOX', ['firefox-esr', 'firefox']);
export const webkitDriverPath = () => found('QUIZROOM_WEBKIT_DRIVER', ['WebKitWebDriver']);
export const miniBrowserPath = () => found('QUIZROOM_MINIBROWSER', ['MiniBrowser'], libraryBrowsers());

// Chromium's sandbox cannot start as root; anyone else keeps it.
const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;

// ---- One driver interface over three engines.
//
// launchEngine(name) gives { name, open(url, viewport), close() } for
// 'chromium' (playwright-core), 'firefox' (puppeteer-core over WebDriver
// BiDi) or 'webkit' (selenium-webdriver over WebKitWebDriver, on a display
// of its own). open() gives a tab that speaks playwright's words, so every
// helper above takes it as it takes a playwright page:
//   goto(url), keyboard.press(key), keyboard.type(text, { delay }),
//   evaluate(fn, arg), screenshot({ path }), setViewportSize({ width, height }),
//   viewportSize(), waitForTimeout(ms), close(),
// with engine (its name), pageErrors() and addresses() (every address the
// page asked for; in WebKit those Resource Timing saw), and the driver's own
// object (page, or driver in WebKit) for what only one engine can do. A key
// is named as in KeyboardEvent.key: 'Enter', 'F5', ' '. chooseFiles() below
// picks bank files in any of them.

export const ENGINES = ['chromium', 'firefox', 'webkit'];
export const engineName = process.env.QUIZROOM_ENGINE || 'chromium';
export const VIEWPORT = { width: 1366, height: 768 };

const pause = (milliseconds) => new Promise((done) => setTimeout(done, milliseconds));

// A tab over a playwright or puppeteer page: both take the same calls for
// what the tests need, but for the viewport and the pauses.
function pageTab(name, page, close, setViewport, viewport) {
  const errors = [];
  const addresses = [];
  page.on('pageerror', (error) => errors.push(error.message || String(error)));
  page.on('request', (request) => addresses.push(request.url()));
  return {
    engine: name,
    page,
    keyboard: {
      press: (key) => page.keyboard.press(key),
      type: (text, options = {}) => page.keyboard.type(text, options),
    },
    goto: (url) => page.goto(url),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    screenshot: (options) => page.screenshot(options),
    setViewportSize: setViewport,
    viewportSize: viewport,
    waitForTimeout: pause,
    pageErrors: async () => [...errors],
    addresses: async () => [...addresses],
    close,
  };
}

async function chromiumEngine() {
  const browser = await chromium.launch({ executablePath: chromiumPath(), chromiumSandbox: !asRoot });
  return {
    name: 'chromium',
    async open(url, viewport = VIEWPORT) {
      const context = await browser.newContext({ viewport });
      const page = await context.newPage();
      const tab = pageTab('chromium', page, () => context.close(),
                          (size) => page.setViewportSize(size), async () => page.viewportSize());
      await page.goto(url);
      return tab;
    },
    close: () => browser.close(),
  };
}

async function firefoxEngine() {
  const { default: puppeteer } = await import('puppeteer-core');
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: firefoxPath(), headless: true,
    // Nothing asked of the network but the page's own server.
    extraPrefsFirefox: { 'network.captive-portal-service.enabled': false, 'app.update.enabled': false },
  });
  return {
    name: 'firefox',
    async open(url, viewport = VIEWPORT) {
      const page = await browser.newPage();
      await page.setViewport(viewport);
      const tab = pageTab('firefox', page, () => page.close(), (size) => page.setViewport(size),
                          async () => ({ ...page.viewport() }));
      await page.goto(url);
      return tab;
    },
    close: () => browser.close(),
  };
}

// A free port on 127.0.0.1 for a driver to listen on.
async function freePort() {
  const server = createNetServer();
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  await new Promise((done) => server.close(done));
  return port;
}

// An X display of its own (Xvfb picks a free number and tells it), so
// runs side by side never share one and nothing shows on a desktop.
async function ownDisplay() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '2560x1600x24', '-nolisten', 'tcp'],
                       { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let told = '';
  server.stderr.on('data', (data) => { told += data; });
  const number = await new Promise((done, fail) => {
    server.once('error', (error) => fail(new Error(`Xvfb (Debian's xvfb) did not start: ${error.message}`)));
    server.once('exit', (code) => fail(new Error(`Xvfb ended (${code}): ${told}`)));
    server.stdio[3].once('data', (data) => done(String(data).trim()));
  });
  server.removeAllListeners('exit');
  return { display: ':' + number, close: () => server.kill() };
}

async function until(what, test, milliseconds = 10000) {
  const end = Date.now() + milliseconds;
  for (;;) {
    try {
      if (await test()) return;
    } catch {
      // not yet
    }
    if (Date.now() > end) throw new Error('never: ' + what);
    await pause(50);
  }
}

// The keys the tests press, in WebDriver's code points.
const WEBDRIVER_KEYS = {
  Enter: '\uE007', Backspace: '\uE003', Escape: '\uE00C', Tab: '\uE004', Delete: '\uE017',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  F1: '\uE031', F2: '\uE032', F3: '\uE033', F4: '\uE034', F5: '\uE035', F6: '\uE036',
  F7: '\uE037', F8: '\uE038', F9: '\uE039', F10: '\uE03A', F11: '\uE03B', F12: '\uE03C',
  Space: ' ',
};

// What a page in WebKit tells only when asked: its errors, kept from the
// moment this runs (WebDriver classic has no script before the page's own).
function watchErrors() {
  if (window.quizroomErrors) return;
  window.quizroomErrors = [];
  window.addEventListener('error', (event) => window.quizroomErrors.push(event.message));
  window.addEventListener('unhandledrejection', (event) =>
    window.quizroomErrors.push(String(event.reason && event.reason.message || event.reason)));
}

// MiniBrowser's bar of buttons and address would keep its window at least
// 447 px wide: shrunk to nothing by a style sheet of its own (GTK's, which
// the page's drawing never reads), a phone's 375 px fit.
const NARROW_BAR = 'headerbar *, toolbar *, entry, button, label ' +
  '{ font-size: 1px; min-width: 0; min-height: 0; padding: 0; margin: 0; }\n';

async function webkitEngine() {
  const { Builder } = await import('selenium-webdriver');
  const config = await mkdtemp(join(tmpdir(), 'quizroom-webkit-'));
  await mkdir(join(config, 'gtk-3.0'));
  await writeFile(join(config, 'gtk-3.0', 'gtk.css'), NARROW_BAR);
  const screen = await ownDisplay();
  const port = await freePort();
  const driverProcess = spawn(webkitDriverPath(), [`--port=${port}`, '--host=local'], {
    env: { ...process.env, DISPLAY: screen.display, XDG_CONFIG_HOME: config },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  // The browser's complaints of a machine without sound or session bus,
  // kept to be shown only if something fails.
  let told = '';
  driverProcess.stderr.on('data', (data) => { told = (told + data).slice(-8000); });
  const address = `http://127.0.0.1:${port}`;
  const stop = () => {
    driverProcess.kill();
    screen.close();
    rmSync(config, { recursive: true, force: true });
  };
  // However the test ends, its display and driver end with it.
  process.once('exit', stop);
  try {
    await until('WebKitWebDriver listening', async () => (await fetch(address + '/status')).ok);
  } catch (error) {
    stop();
    throw error;
  }
  const binary = miniBrowserPath();
  let open = null;
  return {
    name: 'webkit',
    display: screen.display,
    log: () => told,
    driverPid: driverProcess.pid,
    async open(url, viewport = VIEWPORT) {
      if (open) throw new Error('one tab at a time in WebKit: close the last one first');
      const driver = await new Builder().usingServer(address).withCapabilities({
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary, args: ['--automation'] },
      }).build();
      await driver.manage().setTimeouts({ script: 120000 });
      const run = async (fn, arg) => {
        const script = `const done = arguments[arguments.length - 1];
          Promise.resolve().then(() => (${fn}).call(null, arguments[0]))
            .then((value) => done({ value: value === undefined ? null : value }),
                  (error) => done({ error: String(error && error.stack || error) }));`;
        const result = await driver.executeAsyncScript(script, arg === undefined ? null : arg);
        if (result && result.error) throw new Error('in the page: ' + result.error);
        return result ? result.value : null;
      };
      const keys = (text, delay) => {
        let actions = driver.actions();
        for (const ch of text) {
          actions = actions.keyDown(ch).keyUp(ch);
          if (delay) actions = actions.pause(delay);
        }
        return actions.perform();
      };
      const setViewportSize = async ({ width, height }) => {
        // The window holds the browser's own bars beside the page.
        const [dw, dh] = await driver.executeScript(
          'return [outerWidth - innerWidth, outerHeight - innerHeight]');
        await driver.manage().window().setRect({ x: 0, y: 0, width: width + dw, height: height + dh });
        let got = [];
        try {
          await until(`a viewport of ${width}x${height}`, async () => {
            got = await driver.executeScript('return [innerWidth, innerHeight]');
            return got[0] === width && got[1] === height;
          }, 3000);
        } catch {
          throw new Error(`WebKit's window gave a viewport of ${got.join('x')}, not ${width}x${height}`);
        }
      };
      const goto = async (to) => {
        await driver.get(to);
        await driver.executeScript(`(${watchErrors})()`);
      };
      const tab = {
        engine: 'webkit',
        driver,
        keyboard: {
          press: (key) => keys(WEBDRIVER_KEYS[key] || key, 0),
          type: (text, options = {}) => keys(text, options.delay || 0),
        },
        goto,
        evaluate: run,
        async screenshot({ path }) {
          const png = Buffer.from(await driver.takeScreenshot(), 'base64');
          if (path) await writeFile(path, png);
          return png;
        },
        setViewportSize,
        viewportSize: async () => {
          const [width, height] = await driver.executeScript('return [innerWidth, innerHeight]');
          return { width, height };
        },
        waitForTimeout: pause,
        pageErrors: () => driver.executeScript('return window.quizroomErrors || []'),
        addresses: () => driver.executeScript(
          'return [location.href, ...performance.getEntriesByType("resource").map((e) => e.name)]'),
        async close() {
          open = null;
          await driver.quit();
        },
      };
      open = tab;
      await setViewportSize(viewport);
      await goto(url);
      return tab;
    },
    async close() {
      if (open) await open.close().catch(() => {});
      stop();
    },
  };
}

export async function launchEngine(name = engineName) {
  const engines = { chromium: chromiumEngine, firefox: firefoxEngine, webkit: webkitEngine };
  if (!(name in engines)) throw new Error(`no engine "${name}": one of ${ENGINES.join(', ')}`);
  return engines[name]();
}

// As run(), in the engine the test is given (QUIZROOM_ENGINE): a test's
// body with the engine and the site served, failing the process on an
// error.
export async function runIn(body, name = engineName) {
  const server = await serve();
  let engine = null;
  try {
    engine = await launchEngine(name);
    await body({ engine, url: server.url, server });
    console.log(`passed in ${name}`);
  } catch (error) {
    console.error(`${name}: ${error.stack || String(error)}`);
    if (engine && engine.log && engine.log()) console.error(`What ${name} said:\n${engine.log()}`);
    process.exitCode = 1;
  } finally {
    if (engine) await engine.close().catch(() => {});
    server.close();
  }
}

// Picks files for "Abrir banco de preguntas" in any engine, as a person
// would pick them: their bytes handed to the page's chooser.
export async function chooseFiles(page, paths) {
  // Chromium's own file chooser, where the driver has one.
  if (page.page && page.page.setInputFiles) return page.page.setInputFiles('#bank', paths);
  const files = [];
  for (const path of [].concat(paths)) {
    files.push([path.split('/').pop(), [...(await readFile(path))]]);
  }
  await page.evaluate((chosen) => {
    const chooser = document.getElementById('bank');
    const picked = new DataTransfer();
    for (const [name, bytes] of chosen) picked.items.add(new File([new Uint8Array(bytes)], name));
    chooser.files = picked.files;
    chooser.dispatchEvent(new Event('change'));
  }, files);
}
