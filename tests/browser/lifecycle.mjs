// The module's life in the page: compiled once for every game, one instance
// at a time (the game before let go, its memory taken back), and after a
// whole game and its farewell, the one key that ends the farewell starts
// the next game's presentation. The page is served cross-origin isolated,
// so that the browser can measure its memory.

import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import {
  assert, fixtures, launch, openBank, openPage, passTitle, setUp, shows, site, startGame,
  cursorHidden, eventually, rows,
} from './support.mjs';
import { playTurn, readBank } from './turns.mjs';

const tool = resolve(process.env.QUIZROOM_BANK_TOOL || 'build-web/tools/quizroom-bank/quizroom-bank.js');
const source = join(fixtures, 'bank15.txt');
const bank = await readBank(source);
const built = join(mkdtempSync(join(tmpdir(), 'quizroom-lifecycle-')), 'built');
execFileSync(process.execPath, [tool, 'build', source, built], { stdio: 'pipe' });
const files = ['NUMMAX', 'PREGUNTA'].map((name) => join(built, name));

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript' };
const server = createServer(async (request, response) => {
  let path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
  if (path.endsWith('/')) path += 'index.html';
  try {
    const body = await readFile(join(site, path));
    response.writeHead(200, {
      'content-type': TYPES[extname(path)] || 'application/octet-stream',
      'cross-origin-opener-policy': 'same-origin',
      'cross-origin-embedder-policy': 'require-corp',
    });
    response.end(body);
  } catch {
    response.writeHead(404);
    response.end();
  }
});
await new Promise((done) => server.listen(0, '127.0.0.1', done));
const url = `http://127.0.0.1:${server.address().port}/`;

// How often the page compiles WebAssembly, and instantiates it from bytes
// (which compiles again) rather than from a compiled module.
const COUNTING = () => {
  const counts = { compiled: 0, fromBytes: 0, fromModule: 0 };
  window.wasmCounts = counts;
  const { compile, compileStreaming, instantiate, instantiateStreaming } = WebAssembly;
  WebAssembly.compile = (...a) => { counts.compiled++; return compile.apply(WebAssembly, a); };
  if (compileStreaming) {
    WebAssembly.compileStreaming = (...a) => {
      counts.compiled++;
      return compileStreaming.apply(WebAssembly, a);
    };
  }
  WebAssembly.instantiate = (what, ...a) => {
    if (what instanceof WebAssembly.Module) counts.fromModule++; else counts.fromBytes++;
    return instantiate.call(WebAssembly, what, ...a);
  };
  if (instantiateStreaming) {
    WebAssembly.instantiateStreaming = (...a) => {
      counts.fromBytes++;
      return instantiateStreaming.apply(WebAssembly, a);
    };
  }
};

async function liveInstances(page) {
  const client = await page.context().newCDPSession(page);
  // Finalizers run after a collection, on a later task.
  for (let i = 0; i < 10; i++) {
    await client.send('HeapProfiler.collectGarbage');
    await page.waitForTimeout(200);
    const { live } = await page.evaluate(() => window.quizroom.instances());
    if (live <= 1) return live;
  }
  return (await page.evaluate(() => window.quizroom.instances())).live;
}

const browser = await launch();
try {
  const page = await openPage(browser, url + '?mute');
  await page.context().addInitScript(COUNTING);
  await page.reload();  // counted from the page's first script on
  await startGame(page);
  // Four more games, each started by a bank opened while the last plays.
  for (let game = 2; game <= 5; game++) {
    await openBank(page, files);
    await shows(page, 14, 33, 'P R E S E N T A', 20);
  }

  // The fifth played whole, to the farewell's thank-you.
  await passTitle(page);
  await setUp(page, ['eva']);
  for (let turn = 1; turn <= 15; turn++) {
    const played = await playTurn(page, bank, (entry) => {
      assert(entry, 'a question not from the bank opened');
      return entry.answer;
    });
    assert(played.verdict === 'full', `turn ${turn}: ${played.typed} judged ${played.verdict}`);
  }
  await shows(page, 1, 24, '****** TABLA DE RESULTADOS ******', 20);
  await page.keyboard.press('Enter');
  await shows(page, 19, 28, 'F7 - TERMINAR', 20);
  await page.keyboard.press('F7');
  await shows(page, 19, 23, 'SE DIVIRTIERON? APRENDIERON? (S-N)', 20);
  await cursorHidden(page);
  await page.keyboard.press('s');
  await shows(page, 19, 9, 'GRACIAS, POR HABER COMPARTIDO CONMIGO UN MOMENTO ENCANTADOR.', 20);
  await shows(page, 21, 55, 'MENTALIZA');
  await page.waitForTimeout(500);
  // One key: the farewell ends and the next game presents itself.
  await page.keyboard.press('Enter');
  await eventually(page, 'the presentation after one key', async () =>
    (await rows(page))[13].includes('P R E S E N T A'), 20);

  const counts = await page.evaluate(() => window.wasmCounts);
  const instances = await page.evaluate(() => window.quizroom.instances());
  assert(counts.compiled === 1 && counts.fromBytes === 0,
         'the module compiled once: ' + JSON.stringify(counts));
  assert(counts.fromModule === instances.made && instances.made === 6,
         `six games, six instances of the one module: ${JSON.stringify(counts)} ` +
         JSON.stringify(instances));
  const live = await liveInstances(page);
  assert(live === 1, `instances alive after six games: ${live}`);
  if (await page.evaluate(() => window.crossOriginIsolated &&
                          typeof performance.measureUserAgentSpecificMemory === 'function')) {
    const memory = await page.evaluate(() => performance.measureUserAgentSpecificMemory());
    console.log(`memory after five games and a sixth begun: ${(memory.bytes / 1048576).toFixed(1)} MiB`);
  }
  assert(page.errors.length === 0, 'errors on the page: ' + page.errors.join('\n'));
  console.log('passed');
} catch (error) {
  console.error(error.stack || String(error));
  process.exitCode = 1;
} finally {
  await browser.close();
  server.close();
}
