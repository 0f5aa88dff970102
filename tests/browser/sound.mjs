// The game's sound leaves the page through an AudioWorklet, from the site
// and from quizroom.html on disk (its code from a Blob, which a file://
// page can load), and through a ScriptProcessorNode only where there is no
// AudioWorklet. The opening tune, which starts with the game, must reach
// the output: blocks with sound in them handed to the worklet, which asks
// for them from the audio thread.

import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { assert, run, site, startGame } from './support.mjs';

// Before the page's scripts: counts what goes through the output.
function watchOutput(withoutWorklet) {
  window.heard = { blocks: 0, loud: 0, asked: 0, connected: [] };
  if (withoutWorklet) delete window.AudioWorkletNode;
  const post = MessagePort.prototype.postMessage;
  MessagePort.prototype.postMessage = function (data, ...rest) {
    if (data && data.samples instanceof Float32Array) {
      window.heard.blocks++;
      if (data.samples.some((x) => x !== 0)) window.heard.loud++;
    }
    return post.call(this, data, ...rest);
  };
  const listen = Object.getOwnPropertyDescriptor(MessagePort.prototype, 'onmessage');
  Object.defineProperty(MessagePort.prototype, 'onmessage', {
    configurable: true,
    get() { return listen.get.call(this); },
    set(handler) {
      listen.set.call(this, (event) => {
        if (event.data === 'more') window.heard.asked++;
        return handler(event);
      });
    },
  });
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode) window.heard.connected.push(this.constructor.name);
    return connect.call(this, target, ...rest);
  };
}

async function listen(browser, address, withoutWorklet) {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  await context.addInitScript(watchOutput, withoutWorklet);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(address);
  await startGame(page);
  await page.waitForTimeout(2000);  // the opening tune is playing
  const heard = await page.evaluate(() => ({ ...window.heard, kind: window.quizroom.soundOutput() }));
  await context.close();
  assert(errors.length === 0, `${address}: errors on the page: ${errors.join('\n')}`);
  return heard;
}

await run(async ({ browser, url }) => {
  const single = pathToFileURL(join(site, 'quizroom.html')).href;
  for (const [what, address] of [['the site', url], ['quizroom.html on disk', single]]) {
    const heard = await listen(browser, address, false);
    assert(heard.kind === 'AudioWorklet', `${what}: the sound through ${heard.kind || 'nothing'}`);
    assert(heard.asked > 5 && heard.loud > 5,
           `${what}: the worklet asked ${heard.asked} times, got ${heard.loud} blocks with sound`);
    assert(heard.connected.includes('AudioWorkletNode'), `${what}: the worklet never connected`);
  }
  const old = await listen(browser, url, true);
  assert(old.kind === 'ScriptProcessorNode' && old.connected.includes('ScriptProcessorNode'),
         `with no AudioWorklet the sound goes through ${old.kind || 'nothing'}`);

  // Muted, there is no output at all.
  const muted = await listen(browser, url + '?mute', false);
  assert(muted.kind === '' && muted.connected.length === 0, 'muted, an output was opened');
});
