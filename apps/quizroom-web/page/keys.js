// The keyboard, compositions and a touch screen's keys, as the game's keys.
import { chooser, frame, typing } from './elements.js';
import { HOLDER, composing, focusForTyping, resetField, setComposing, useTouchKeyboard } from './field.js';
import { BY_KEY, keys, start, started, wake } from './lifecycle.js';
// What the game takes as an extended key: KeyboardEvent.key to PC scan code.
// F11 and F12 are left to the browser (full screen, its tools): the game
// means something only by F1, F3, F5 and F7, and any other key to go on.
const SCAN_CODES = {
  F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68, Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77,
  End: 79, ArrowDown: 80, PageDown: 81, Insert: 82, Delete: 83,
};
const ONE_BYTE_KEYS = { Enter: 13, Backspace: 8, Escape: 27, Tab: 9 };
const SCAN_FLAG = 0x10000;
// A keyboard's own buffer: keys typed faster than the game takes them wait
// here, up to a bound no player reaches.
const MOST_KEYS_WAITING = 256;

// ---- Keys.


function type(key) {
  if (!started) {
    start();  // the first key starts the game and is not passed to it
    return;
  }
  if (keys.length < MOST_KEYS_WAITING) keys.push(key);
  wake(BY_KEY);
}

function typeText(text) {
  for (const ch of text) type(ch === '\n' ? 13 : ch.codePointAt(0));
}

function keyOf(event) {
  if (event.key in SCAN_CODES) return SCAN_FLAG + SCAN_CODES[event.key];
  if (event.key in ONE_BYTE_KEYS) return ONE_BYTE_KEYS[event.key];
  if ([...event.key].length === 1) return event.key.codePointAt(0);
  return -1;
}

document.addEventListener('keydown', (event) => {
  if (event.target === chooser) return;
  // A composition (a dead key on some systems, an on-screen keyboard)
  // ends in an input event instead, in the field, which takes it now.
  if (event.isComposing || event.keyCode === 229 || event.key === 'Dead') {
    if (document.activeElement !== typing) typing.focus({ preventScroll: true });
    return;
  }
  if (event.ctrlKey || event.metaKey || (event.altKey && !event.getModifierState('AltGraph'))) {
    if (!(event.key in SCAN_CODES)) return;  // the browser's own shortcuts stay its own
  }
  const key = keyOf(event);
  if (key < 0) return;
  // F5 must not reload the page nor F1 open help; a blank must not scroll.
  event.preventDefault();
  type(key);
  // A dead key's letter may come as a key after all: the field lets go.
  if (event.target === typing) focusForTyping();
});

// What a touch keyboard, or a composition, types into the hidden field.
// A composing keyboard (Android's, iOS predictive text, a dead key on
// some systems) rewrites the word in the field at every letter: nothing
// of it is typed until the composition ends, and then what the field
// holds is typed once and the field emptied. Whichever comes last of
// compositionend and its input event finds the field empty.
function typeField() {
  if (composing) return;
  const text = typing.value.replaceAll(HOLDER, '');
  resetField();
  if (text !== '') typeText(text);
}
typing.addEventListener('compositionstart', () => setComposing(true));
typing.addEventListener('compositionend', () => {
  setComposing(false);
  typeField();
  focusForTyping();
});
typing.addEventListener('input', (event) => {
  if (composing || event.isComposing) return;
  if (event.inputType === 'deleteContentBackward') type(8);
  else if (event.inputType === 'insertLineBreak') type(13);
  else typeField();
  focusForTyping();
});

// A tap on the screen opens the device's keyboard; a mouse's click does
// not need it.
frame.addEventListener('pointerdown', (event) => {
  if (event.pointerType !== 'mouse') useTouchKeyboard();
  focusForTyping();
  if (!started) start();
});
// Again once the tap is over: its mouse events have moved the focus, and
// some browsers open the keyboard only from a click.
frame.addEventListener('click', focusForTyping);
for (const button of document.querySelectorAll('#touch button')) {
  button.addEventListener('pointerdown', (event) => {
    event.preventDefault();  // keeps the keyboard up
    const name = button.dataset.key;
    type(name in SCAN_CODES ? SCAN_FLAG + SCAN_CODES[name] : ONE_BYTE_KEYS[name]);
  });
}

