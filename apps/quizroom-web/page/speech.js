// The screen's rows as text for a screen reader.
import { spoken } from './elements.js';
import { COLUMNS, ROWS, codes, glyphOf } from './screen.js';

// ---- What a screen reader says: each row of the screen that changed
// and then stood still a moment, as plain text, without the frames,
// blocks and shades, in the live region beside the canvas. The countdown
// alone is never said, nor a row that never stands still (the ticker).

const SETTLED_MS = 300;
const rowSaid = new Array(ROWS).fill('');
const rowChangedAt = new Float64Array(ROWS);  // 0 once settled
let speechTimer = 0;
export const COUNTDOWN_AT = 9 * COLUMNS + 54;  // row 10, column 55, four cells

function rowText(row) {
  let text = '';
  for (let c = 0; c < COLUMNS; c++) {
    const glyph = glyphOf(codes[row * COLUMNS + c]);
    const drawn = (glyph >= 0x2500 && glyph <= 0x25ff) || glyph === 0x263a || glyph === 0x263b;
    text += glyph === 0 || drawn ? ' ' : String.fromCodePoint(glyph);
  }
  return text.replace(/ {2,}/g, '  ').trim();
}

export function rowsChanged(touched) {
  const now = performance.now();
  for (let r = 0; r < ROWS; r++) if (touched & (1 << r)) rowChangedAt[r] = now;
  if (!speechTimer) speechTimer = setTimeout(speak, SETTLED_MS);
}

function speak() {
  speechTimer = 0;
  const now = performance.now();
  const lines = [];
  let waiting = false;
  for (let r = 0; r < ROWS; r++) {
    if (!rowChangedAt[r]) continue;
    if (now - rowChangedAt[r] < SETTLED_MS - 1) {
      waiting = true;
      continue;
    }
    rowChangedAt[r] = 0;
    const text = rowText(r);
    if (text !== rowSaid[r]) {
      rowSaid[r] = text;
      if (text !== '') lines.push(text);
    }
  }
  if (lines.length) spoken.textContent = lines.join('\n');
  if (waiting) speechTimer = setTimeout(speak, SETTLED_MS);
}
