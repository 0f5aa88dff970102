// The game's sound through Web Audio.
import { mute } from './options.js';
const BLOCK_SAMPLES = 1024;  // what the audio output takes at a time
// ---- Sound: the game's samples, pulled only while something sounds.
// The game renders them on this thread, a block at a time, as the output
// asks: an AudioWorklet that keeps a few blocks queued on the audio
// thread, or, where there is none, a ScriptProcessorNode. The worklet's
// code is the page's own, so it loads from quizroom.html on disk as well.

const WORKLET = `
  const BLOCK = ${BLOCK_SAMPLES};
  class QuizroomOutput extends AudioWorkletProcessor {
    constructor() {
      super();
      this.blocks = [];
      this.at = 0;       // in the first block
      this.queued = 0;   // samples waiting
      this.asked = false;
      this.last = false; // the game has sent its last block
      this.told = false; // that the last block has been played
      this.port.onmessage = ({ data }) => {
        if (data === 'start') {
          this.last = false;
          this.told = false;
          return;
        }
        this.asked = false;
        this.blocks.push(data.samples);
        this.queued += data.samples.length;
        this.last = !data.busy;
      };
    }
    process(inputs, outputs) {
      const out = outputs[0][0];
      let i = 0;
      while (i < out.length && this.blocks.length) {
        const block = this.blocks[0];
        const n = Math.min(out.length - i, block.length - this.at);
        out.set(block.subarray(this.at, this.at + n), i);
        i += n;
        this.at += n;
        this.queued -= n;
        if (this.at === block.length) {
          this.blocks.shift();
          this.at = 0;
        }
      }
      out.fill(0, i);
      if (this.last) {
        if (this.queued === 0 && !this.told) {
          this.told = true;
          this.port.postMessage('played');
        }
      } else if (this.queued < 2 * BLOCK && !this.asked) {
        this.asked = true;
        this.port.postMessage('more');
      }
      return true;
    }
  }
  registerProcessor('quizroom-output', QuizroomOutput);
`;

export let audio = null;

// The game's next block of samples into out; false once nothing sounds.
function render(out) {
  const source = audio.source;
  if (!source || source.binding.retired) {
    out.fill(0);
    return false;
  }
  const m = source.module;
  if (!source.buffer) source.buffer = m._malloc(out.length * 4);
  const busy = m._quizroom_sound_render(source.sound, source.buffer, out.length) !== 0;
  out.set(m.HEAPF32.subarray(source.buffer >> 2, (source.buffer >> 2) + out.length));
  return busy;
}

export function openAudio() {
  if (mute || audio) return;
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;
  const context = new Context();
  audio = { context, node: null, connected: false, wanted: false, source: null, kind: '' };
  context.resume();
  const scriptProcessor = () => {
    const node = context.createScriptProcessor(BLOCK_SAMPLES, 0, 1);
    node.onaudioprocess = (event) => {
      if (!render(event.outputBuffer.getChannelData(0))) stopAudio();
    };
    return node;
  };
  if (!context.audioWorklet || typeof AudioWorkletNode !== 'function') {
    audio.node = scriptProcessor();
    audio.kind = 'ScriptProcessorNode';
    return;
  }
  // A Blob's address, or where a page on disk may not load one (Chromium's
  // file:// pages), the code itself as a data: address.
  const code = URL.createObjectURL(new Blob([WORKLET], { type: 'text/javascript' }));
  const load = () => context.audioWorklet.addModule(code).catch(() =>
    context.audioWorklet.addModule('data:text/javascript,' + encodeURIComponent(WORKLET)));
  const workletNode = () => {
    const node = new AudioWorkletNode(context, 'quizroom-output',
                                      { numberOfInputs: 0, outputChannelCount: [1] });
    node.port.onmessage = ({ data }) => {
      if (data === 'played') {
        stopAudio();
        return;
      }
      const samples = new Float32Array(BLOCK_SAMPLES);
      const busy = audio.connected && render(samples);
      node.port.postMessage({ samples, busy }, [samples.buffer]);
    };
    return node;
  };
  load().then(workletNode).catch(scriptProcessor).then((node) => {
    audio.node = node;
    audio.kind = node instanceof AudioWorkletNode ? 'AudioWorklet' : 'ScriptProcessorNode';
    URL.revokeObjectURL(code);
    if (audio.wanted) startAudio();
  });
}

// The output runs only while the game's sound has something to play.
export function startAudio() {
  if (!audio) return;
  audio.wanted = true;
  if (!audio.node) return;  // the worklet still loading: it starts then
  // A worklet that was told the sound had ended hears that it goes on.
  if (audio.node.port) audio.node.port.postMessage('start');
  if (audio.connected) return;
  audio.node.connect(audio.context.destination);
  audio.connected = true;
}
function stopAudio() {
  if (!audio) return;
  audio.wanted = false;
  if (audio.connected) {
    audio.node.disconnect();
    audio.connected = false;
  }
}

