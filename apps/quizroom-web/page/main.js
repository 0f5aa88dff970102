// The page around the game: draws the 80x25 screen on a canvas, turns the
// page's keyboard (and a touch screen's) into the game's keys, keeps the
// game's clock still while the page is hidden, plays the game's samples
// through Web Audio, and opens question banks. The game itself runs in the
// WebAssembly module (createQuizroom), one instance per game started.
// This module starts the page: its buttons, window.quizroom, the first screen.
import './banks.js';
import { frame, notice } from './elements.js';
import { focusForTyping, touchKeyboard } from './field.js';
import './keys.js';
import { words } from './language.js';
import { instances, loaded, ready } from './lifecycle.js';
import { say } from './messages.js';
import { volumeRefused, volumeText } from './options.js';
import { COLUMNS, ROWS, body, codes, cursor, drawCharacter, drawIcon, edgesX, edgesY, fullscreenButton, glyphOf, inks, layOut, menuButton, noticeScreen, papers, setMenuOpen } from './screen.js';
import { audio } from './sound.js';
import { rowsChanged } from './speech.js';

function tell(text) {
  notice.textContent = text;
  notice.hidden = text === '';
}
if (volumeRefused) tell(words.volume(volumeText));
notice.addEventListener('click', () => tell(''));  // over the screen on a phone: a tap clears it
menuButton.addEventListener('click', () => {
  setMenuOpen(!body.classList.contains('menu-open'));
  if (!touchKeyboard) focusForTyping();
});
// Full screen where the browser offers it (not an iPhone's); a phone
// then also turns to landscape where it lets a page ask.
const root = document.documentElement;
const enterFullscreen = root.requestFullscreen || root.webkitRequestFullscreen;
const exitFullscreen = document.exitFullscreen || document.webkitExitFullscreen;
const fullscreenElement = () => document.fullscreenElement || document.webkitFullscreenElement;
if (!enterFullscreen || document.fullscreenEnabled === false) fullscreenButton.hidden = true;
fullscreenButton.addEventListener('click', async () => {
  setMenuOpen(false);
  if (!touchKeyboard) focusForTyping();
  try {
    if (fullscreenElement()) {
      await exitFullscreen.call(document);
      return;
    }
    await enterFullscreen.call(root);
    if (body.classList.contains('small') && screen.orientation && screen.orientation.lock) {
      await screen.orientation.lock('landscape').catch(() => {});
    }
  } catch (error) {
    // Refused (no gesture, a frame that may not): the page stays as it is.
  }
});
for (const change of ['fullscreenchange', 'webkitfullscreenchange']) {
  document.addEventListener(change, () => {
    fullscreenButton.textContent = fullscreenElement() ? words.leaveFullscreen : words.fullscreen;
  });
}
document.getElementById('icon').href = drawIcon(64).toDataURL('image/png');

// ---- Installed and offline, in the site form only (a manifest beside
// it): a service worker keeps the site for playing without a network.
// quizroom.html needs none of it, and a page on disk could have none.

if (document.querySelector('link[rel=manifest]') && 'serviceWorker' in navigator &&
    /^https?:$/.test(location.protocol)) {
  navigator.serviceWorker.register('sw.js').catch(() => {
    // Refused (a private window, a browser's setting): the page plays on.
  });
}

// ---- For tests and embedders.

window.quizroom = {
  ready,
  rows() {
    const rows = [];
    for (let r = 0; r < ROWS; r++) {
      let text = '';
      for (let c = 0; c < COLUMNS; c++) {
        const glyph = glyphOf(codes[r * COLUMNS + c]);
        text += glyph === 0 ? ' ' : String.fromCodePoint(glyph);
      }
      rows.push(text);
    }
    return rows;
  },
  cell(row, column) {
    const i = (row - 1) * COLUMNS + (column - 1);
    const glyph = glyphOf(codes[i]);
    return {
      ch: glyph === 0 ? ' ' : String.fromCodePoint(glyph),
      fg: inks[i] & 15,
      bg: papers[i] & 7,
      blink: inks[i] >= 16,
    };
  },
  cursor: () => ({ ...cursor }),
  instances: () => ({ ...instances }),
  // The icon at a size, as a PNG's data: address.
  icon: (size) => drawIcon(size).toDataURL('image/png'),
  // How the sound is played: 'AudioWorklet', 'ScriptProcessorNode', or ''
  // when there is none (muted, not started, no Web Audio).
  soundOutput: () => (audio ? audio.kind : ''),
  // Which pixels a character lights in a cell of the screen's present
  // size, row by row as "0" and "1": how the box lines meet.
  glyphMask(character) {
    const width = edgesX[1] - edgesX[0];
    const height = edgesY[1] - edgesY[0];
    const scratch = document.createElement('canvas');
    scratch.width = width;
    scratch.height = height;
    const g = scratch.getContext('2d');
    drawCharacter(g, character.codePointAt(0), 15, 0, 0, width, height);
    const pixels = g.getImageData(0, 0, width, height).data;
    const rows = [];
    for (let y = 0; y < height; y++) {
      let bits = '';
      for (let x = 0; x < width; x++) bits += pixels[(y * width + x) * 4 + 3] > 127 ? '1' : '0';
      rows.push(bits);
    }
    return rows;
  },
};

noticeScreen();
rowsChanged((1 << ROWS) - 1);
layOut();
performance.mark('quizroom-notice');  // the start notice is on the screen
window.addEventListener('resize', layOut);
// The space for the screen changes too when a line under it comes or goes
// (the bank's messages, the disk error's words): the screen then fits the
// rest, so that line is never pushed out of the window.
if (window.ResizeObserver) {
  let seen = null;
  new ResizeObserver(([entry]) => {
    const { width, height } = entry.contentRect;
    if (seen && seen.width === width && seen.height === height) return;
    seen = { width, height };
    layOut();
  }).observe(frame);
}
loaded.catch((error) => say([String(error)]));
