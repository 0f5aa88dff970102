// The game's instances, the keys they wait for, and the page being hidden or left.
import { canvas } from './elements.js';
import { focusForTyping } from './field.js';
import { LANG, words } from './language.js';
import { say, saying } from './messages.js';
import { mute, volume } from './options.js';
import { COLUMNS, PALETTE, ROWS, blinkHidden, codes, ctx, drawCell, drawCursor, glyphs, inks, papers, setCursor, setGlyphs, showFunctionKeys } from './screen.js';
import { audio, openAudio, startAudio } from './sound.js';
import { COUNTDOWN_AT, rowsChanged } from './speech.js';
export const keys = [];
let waiter = null;  // the game's wait, while it waits
const BY_TIME = 0;
export const BY_KEY = 1;
const BY_VISIBILITY = 2;

export function wake(how) {
  if (waiter && (how !== BY_KEY || waiter.forKey)) {
    const { resolve, timer } = waiter;
    waiter = null;
    clearTimeout(timer);
    resolve(how);
  }
}
// ---- Hiding: the game's clock stands still (the console holds it) and
// the sound pauses. A page the browser freezes (Page Lifecycle) runs
// nothing until it resumes, visible or not: it counts as hidden for that
// spell, so the frozen seconds are not charged to the player.

let visibilityChanged = false;
let frozen = false;
const pageHidden = () => document.hidden || frozen;
function visibilityNow() {
  visibilityChanged = true;
  if (audio) {
    if (pageHidden()) audio.context.suspend();
    else audio.context.resume();
  }
  wake(BY_VISIBILITY);
}
document.addEventListener('visibilitychange', visibilityNow);
document.addEventListener('freeze', () => {
  frozen = true;
  visibilityNow();
});
document.addEventListener('resume', () => {
  frozen = false;
  visibilityNow();
});

// Leaving, or reloading, the page ends the game: asked first while one
// is being played.
window.addEventListener('beforeunload', (event) => {
  if (!started) return;
  event.preventDefault();
  event.returnValue = words.leave;  // older engines want a text
});

// ---- The game: the module compiled once, one instance per game started,
// and never two at once: the old game is let go before the next begins.

// The module's WebAssembly and its data files (the bundled bank and the
// message catalogues), each gzip-compressed: inside quizroom.html, beside
// the page in the site.
async function packed(id, file) {
  const inline = document.getElementById(id);
  let bytes;
  if (inline) {
    const text = atob(inline.textContent.replace(/\s+/g, ''));
    bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  } else {
    const response = await fetch(file);
    if (!response.ok) throw new Error(`${file}: ${response.status} ${response.statusText}`);
    bytes = new Uint8Array(await response.arrayBuffer());
  }
  // A server that sent it with Content-Encoding has undone the gzip already.
  if (bytes[0] !== 0x1f || bytes[1] !== 0x8b) return bytes;
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The data files one after another, each as its path, a line feed, its
// size in bytes, a line feed and its bytes.
function unpack(bytes) {
  const files = [];
  const decoder = new TextDecoder();
  let at = 0;
  const line = () => {
    const end = bytes.indexOf(10, at);
    if (end < 0) throw new Error('the data files are cut short');
    const text = decoder.decode(bytes.subarray(at, end));
    at = end + 1;
    return text;
  };
  while (at < bytes.length) {
    const path = line();
    const size = Number(line());
    if (!/^[a-z]+(\/[A-Za-z0-9_.]+)+$/.test(path) || !(size <= bytes.length - at)) {
      throw new Error('the data files are damaged');
    }
    files.push([path, bytes.subarray(at, at + size)]);
    at += size;
  }
  return files;
}

export const loaded = (typeof createQuizroom === 'function')
  ? Promise.all([
    packed('quizroom-wasm', 'quizroom.wasm.gz').then((bytes) => WebAssembly.compile(bytes)),
    packed('quizroom-data', 'quizroom-data.gz').then(unpack),
  ])
  : Promise.reject(new Error('the game module is missing'));

export let started = false;
export let current = null;  // the instance playing: { module, binding, dataPrefix, files }
let games = 0;  // games started: a start overtaken by the next one is dropped
let readyResolve;
export const ready = new Promise((resolve) => { readyResolve = resolve; });
// Instances made and those still alive, for tests of the page's memory.
export const instances = { made: 0, live: 0 };
const gone = window.FinalizationRegistry
  ? new FinalizationRegistry(() => { instances.live--; }) : null;

function bindingFor(instance) {
  const binding = {
    retired: false,
    hidden: pageHidden,
    visibilityChanged() {
      const changed = visibilityChanged;
      visibilityChanged = false;
      return changed && !binding.retired;
    },
    hasKey: () => !binding.retired && keys.length > 0,
    takeKey: () => (binding.retired || keys.length === 0 ? -1 : keys.shift()),
    show(cells, cleared, row, column, shown) {
      if (binding.retired) return;
      if (cleared) {
        codes.fill(32);
        inks.fill(7);
        papers.fill(0);
        blinkHidden.fill(0);
        ctx.fillStyle = PALETTE[0];
        ctx.fillRect(0, 0, canvas.width, canvas.height);
      }
      let touched = cleared ? (1 << ROWS) - 1 : 0;
      for (let at = 0; at < cells.length; at += 5) {
        const i = (cells[at] - 1) * COLUMNS + (cells[at + 1] - 1);
        if (codes[i] !== cells[at + 2] && (i < COUNTDOWN_AT || i >= COUNTDOWN_AT + 4)) {
          touched |= 1 << (cells[at] - 1);
        }
        codes[i] = cells[at + 2];
        inks[i] = cells[at + 3] & 31;
        blinkHidden[i] = cells[at + 3] & 128 ? 1 : 0;
        papers[i] = cells[at + 4];
        drawCell(i);
      }
      setCursor({ row, column, shown });
      drawCursor();
      showFunctionKeys();
      if (touched) rowsChanged(touched);
      readyResolve();
    },
    wait(milliseconds, forKey) {
      if (binding.retired) return new Promise(() => {});  // never again
      // The game's cues were queued before it gave the page its turn.
      if (instance.sound && instance.module._quizroom_sound_busy(instance.sound)) startAudio();
      return new Promise((resolve) => {
        const timer = Number.isFinite(milliseconds)
          ? setTimeout(() => wake(BY_TIME), milliseconds) : undefined;
        waiter = { resolve, forKey, timer };
      });
    },
    sampleRate: () => (audio ? audio.context.sampleRate : 48000),
    attachSound(sound) {
      if (binding.retired) return;
      instance.sound = sound;
      if (audio) audio.source = sound ? { module: instance.module, binding, sound, buffer: 0 } : null;
    },
    attachFiles(files) { instance.files = files; },
    // What is wrong with the bank's files at the disk error, in words;
    // empty once they read.
    diskTrouble(words) {
      if (binding.retired) return;
      if (words) say([words], 'disk');
      else if (saying === 'disk') say([]);
    },
    gameOver() {
      // The farewell's last key ends it: the same key starts the next game.
      if (binding.retired) return;
      startGame(lastBank);
    },
  };
  return binding;
}

// A fresh instance of the compiled module, the bundled bank and the
// catalogues in its files and its LANG set, before main.
export async function newInstance() {
  const [wasm, files] = await loaded;
  const instance = { module: null, files: 0, dataPrefix: null, sound: 0 };
  instance.binding = bindingFor(instance);
  const module = await createQuizroom({
    quizroomPage: instance.binding,
    print: () => {},
    printErr: (text) => console.warn(text),
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(wasm, imports).then((made) => receive(made, wasm),
                                                  (error) => say([String(error)]));
      return {};
    },
    preRun: [(m) => {
      m.ENV.LANG = LANG;  // the module's messages in the page's language
      for (const [path, bytes] of files) {
        m.FS.mkdirTree('/' + path.slice(0, path.lastIndexOf('/')));
        m.FS.writeFile('/' + path, bytes);
      }
    }],
  });
  instance.module = module;
  instances.made++;
  instances.live++;
  if (gone) gone.register(module, null);
  if (!glyphs) {
    const table = new Uint32Array(256);
    for (let code = 0; code < 256; code++) table[code] = module._quizroom_glyph(code);
    setGlyphs(table);
  }
  return instance;
}

function argumentsFor(instance) {
  const list = [];
  if (mute) list.push('--mute');
  list.push('--volume', String(volume));
  if (instance.dataPrefix) list.push('--data-prefix', instance.dataPrefix);
  return list;
}

// Lets the game playing go: it never runs again, and nothing of the
// page holds it, so its memory can be taken back.
function retire() {
  const old = current;
  current = null;
  if (old && old.binding) old.binding.retired = true;
  if (audio) audio.source = null;
  wake(BY_TIME);
}

// Starts a game in a fresh instance, with the bank files given (name to
// bytes) or the bundled bank.
let lastBank = null;
export function startGame(bank) {
  started = true;
  lastBank = bank;
  openAudio();
  retire();
  keys.length = 0;
  const game = ++games;
  return newInstance().then((instance) => {
    if (game !== games) return;  // another game was asked for meanwhile
    if (bank) {
      instance.module.FS.mkdir('/opened');
      for (const [name, bytes] of bank) instance.module.FS.writeFile('/opened/' + name, bytes);
      instance.dataPrefix = '/opened/';
    }
    current = instance;
    instance.module.callMain(argumentsFor(instance));
  }, (error) => say([String(error)]));
}

export function start() {
  if (started) return;
  // Keys typed into the hidden field arrive too: a touch keyboard's, and
  // characters a keyboard layout composes.
  focusForTyping();
  startGame(lastBank);
}

