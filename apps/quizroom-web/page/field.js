// The hidden field that has the focus while the game is played, and what
// it holds: what the keyboard types goes through it (keys.js).
import { typing } from './elements.js';

// A composition is under way (a dead key, an on-screen keyboard's word):
// the field is left as the keyboard has it until the composition ends.
export let composing = false;
export function setComposing(on) {
  composing = on;
}

// The field keeps the focus, so that whatever a keyboard or the system
// types (a composition, an accent picked from a menu) reaches the game.
// With a plain keyboard it holds one invisible character, selected: a
// caret would blink, and WebKit repaints a focused field at every blink,
// even an invisible one; what is typed replaces the selection. A touch
// keyboard gets an empty field, as its suggestions want.
export const HOLDER = '\u200b';
export let touchKeyboard = false;
export function useTouchKeyboard() {
  touchKeyboard = true;
}
export function resetField() {
  if (touchKeyboard) {
    typing.value = '';
    return;
  }
  typing.value = HOLDER;
  typing.setSelectionRange(0, HOLDER.length);
}
export function focusForTyping() {
  if (composing) return;
  if (document.activeElement !== typing) typing.focus({ preventScroll: true });
  resetField();
}
