// The screen: its model, its drawing on the canvas, and the page's layout round it.
import { canvas, cursorBox, frame } from './elements.js';
export const ROWS = 25;
export const COLUMNS = 80;
const CELLS = ROWS * COLUMNS;
// The 16 PC text colours.
export const PALETTE = [
  '#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
  '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff',
];
const START_NOTICE = 'PULSE UNA TECLA PARA EMPEZAR';

// ---- The screen model as shown: code page 437 codes and colours.

export const codes = new Uint8Array(CELLS).fill(32);
export const inks = new Uint8Array(CELLS).fill(7);
export const papers = new Uint8Array(CELLS);
// A blinking cell in the half of the blink that hides it.
export const blinkHidden = new Uint8Array(CELLS);
export let glyphs = null;  // code page 437 to Unicode, from the module
const ASCII = (code) => (code >= 32 && code < 127 ? code : 32);
export const glyphOf = (code) => (glyphs ? glyphs[code] : ASCII(code));
export let cursor = { row: 1, column: 1, shown: false };
// The two the game's instance sets: where its cursor is, and its glyphs.
export function setCursor(shown) { cursor = shown; }
export function setGlyphs(table) { glyphs = table; }

export function noticeScreen() {
  codes.fill(32);
  inks.fill(7);
  papers.fill(0);
  const column = Math.floor((COLUMNS - START_NOTICE.length) / 2);
  for (let i = 0; i < START_NOTICE.length; i++) {
    codes[12 * COLUMNS + column + i] = START_NOTICE.charCodeAt(i);
    inks[12 * COLUMNS + column + i] = 14;
  }
  cursor = { row: 1, column: 1, shown: false };
}

// ---- Drawing: every cell's paper, then its character; box lines, blocks
// and shades as shapes, so they join from cell to cell at any size.

export const ctx = canvas.getContext('2d', { alpha: false });
export let edgesX = [];
export let edgesY = [];
let fontSize = 16;

// Box lines: the arms up, right, down, left, 1 light and 2 double.
const BOX = {};
[
  ['─', '0101'], ['│', '1010'], ['┌', '0110'], ['┐', '0011'], ['└', '1100'], ['┘', '1001'],
  ['├', '1110'], ['┤', '1011'], ['┬', '0111'], ['┴', '1101'], ['┼', '1111'],
  ['═', '0202'], ['║', '2020'], ['╔', '0220'], ['╗', '0022'], ['╚', '2200'], ['╝', '2002'],
  ['╠', '2220'], ['╣', '2022'], ['╦', '0222'], ['╩', '2202'], ['╬', '2222'],
  ['╒', '0210'], ['╓', '0120'], ['╕', '0012'], ['╖', '0021'], ['╘', '1200'], ['╙', '2100'],
  ['╛', '1002'], ['╜', '2001'], ['╞', '1210'], ['╟', '2120'], ['╡', '1012'], ['╢', '2021'],
  ['╤', '0212'], ['╥', '0121'], ['╧', '1202'], ['╨', '2101'], ['╪', '1212'], ['╫', '2121'],
].forEach(([ch, arms]) => { BOX[ch.codePointAt(0)] = arms.split('').map(Number); });
const SHADES = { 0x2591: 0.25, 0x2592: 0.5, 0x2593: 0.75 };

// ---- The page around the screen: on a phone (a small window) the
// header folds into one menu button and the screen takes all the room; in
// landscape it fills the height and the touch buttons stand over the
// black edge beside it (or fold away where the edge is too narrow, unless
// an F-key is of use); in portrait it fills the width, with a line
// suggesting to turn the phone.

const SMALL_HEIGHT = 500;
const SMALL_WIDTH = 600;
const NARROWEST_EDGE = 64;  // CSS px beside the screen for the buttons
export const body = document.body;
export const menuButton = document.getElementById('menu');
export const fullscreenButton = document.getElementById('fullscreen');

function arrange() {
  const width = window.innerWidth;
  const height = window.innerHeight;
  const small = height < SMALL_HEIGHT || width < SMALL_WIDTH;
  const landscape = width > height;
  body.classList.toggle('small', small);
  body.classList.toggle('landscape', small && landscape);
  body.classList.toggle('portrait', small && !landscape);
  if (!small) setMenuOpen(false);
  const edge = Math.max(0, (width - (height * 4) / 3) / 2);
  body.style.setProperty('--edge', Math.floor(edge) + 'px');
  body.classList.toggle('narrow-edge', edge < NARROWEST_EDGE);
}

export function setMenuOpen(open) {
  body.classList.toggle('menu-open', open);
  menuButton.setAttribute('aria-expanded', String(open));
}

// The F-keys mean something only on the end menu: its buttons show then.
const END_MENU = 'F7 - TERMINAR';
export function showFunctionKeys() {
  const at = 18 * COLUMNS + 27;
  let shown = true;
  for (let i = 0; i < END_MENU.length && shown; i++) {
    shown = glyphOf(codes[at + i]) === END_MENU.charCodeAt(i);
  }
  if (shown !== body.classList.contains('fkeys')) body.classList.toggle('fkeys', shown);
}


export function layOut() {
  arrange();
  // The largest 4:3 screen that fits the space left for it.
  const box = frame.getBoundingClientRect();
  const ratio = window.devicePixelRatio || 1;
  // Whole device pixels, shown one for one: a canvas the browser scales
  // would blur its lines unevenly.
  const pixelWidth = Math.max(80, Math.floor(Math.min(box.width, (box.height * 4) / 3) * ratio));
  const pixelHeight = Math.floor((pixelWidth * 3) / 4);
  canvas.width = pixelWidth;
  canvas.height = pixelHeight;
  canvas.style.width = pixelWidth / ratio + 'px';
  canvas.style.height = pixelHeight / ratio + 'px';
  edgesX = Array.from({ length: COLUMNS + 1 }, (_, i) => Math.round((i * canvas.width) / COLUMNS));
  edgesY = Array.from({ length: ROWS + 1 }, (_, i) => Math.round((i * canvas.height) / ROWS));
  const cellHeight = canvas.height / ROWS;
  // As tall as the cell allows; fillText narrows each glyph to its cell,
  // as a PC's tall, narrow characters are.
  fontSize = Math.floor(cellHeight * 0.8);
  line = Math.max(1, Math.round(cellHeight / 12));
  gap = Math.max(line + 1, Math.round(cellHeight / 10));
  drawAll();
}

// The thickness of a line and the distance of a double line's strokes
// from its middle, the same in every cell so that lines join.
let line = 1;
let gap = 2;

// A single line lies on the cell's middle, a double one's strokes a gap to
// either side of it. Each arm runs from the cell's edge to where it meets
// the lines across it: a single arm to the middle (and on through, where
// it crosses: ╪), or to the far stroke of a double line that turns there
// (╒, ╓), or to its near stroke where the double line runs on (╤, ╟); a
// double arm's strokes to the single line across, or each to the stroke
// of its own corner (╔, ╦).
function drawBox(g, arms, x0, y0, x1, y1) {
  const cx = x0 + Math.floor((x1 - x0 - line) / 2);
  const cy = y0 + Math.floor((y1 - y0 - line) / 2);
  const [up, right, down, left] = arms;
  const rect = (x, y, rw, rh) => { if (rw > 0 && rh > 0) g.fillRect(x, y, rw, rh); };
  const acrossVertical = Math.max(up, down);
  const acrossHorizontal = Math.max(left, right);
  const singleReach = (a, b, opposite) => {
    if (opposite === 1) return 0;
    if (a === 2 && b === 2) return gap;
    return a === 2 || b === 2 ? -gap : 0;
  };
  const strokeReach = (across, acrossWeight) => {
    if (acrossWeight !== 2) return 0;
    return across === 2 ? gap : -gap;
  };
  for (const [weight, toRight] of [[right, true], [left, false]]) {
    if (weight === 0) continue;
    const strokes = weight === 1
      ? [[cy, singleReach(up, down, toRight ? left : right)]]
      : [[cy - gap, strokeReach(up, acrossVertical)], [cy + gap, strokeReach(down, acrossVertical)]];
    for (const [y, reach] of strokes) {
      if (toRight) rect(cx + reach, y, x1 - cx - reach, line);
      else rect(x0, y, cx - reach + line - x0, line);
    }
  }
  for (const [weight, toDown] of [[down, true], [up, false]]) {
    if (weight === 0) continue;
    const strokes = weight === 1
      ? [[cx, singleReach(left, right, toDown ? up : down)]]
      : [[cx - gap, strokeReach(left, acrossHorizontal)],
         [cx + gap, strokeReach(right, acrossHorizontal)]];
    for (const [x, reach] of strokes) {
      if (toDown) rect(x, cy + reach, line, y1 - cy - reach);
      else rect(x, y0, line, cy - reach + line - y0);
    }
  }
}

// Draws one cell's character in its ink; false when it is a blank.
export function drawCharacter(g, glyph, ink, x0, y0, x1, y1) {
  if (glyph === 32 || glyph === 0 || glyph === 0xa0) return;
  g.fillStyle = PALETTE[ink];
  const w = x1 - x0;
  const h = y1 - y0;
  const box = BOX[glyph];
  if (box) { drawBox(g, box, x0, y0, x1, y1); return; }
  const half = Math.round(h / 2);
  const halfWidth = Math.round(w / 2);
  switch (glyph) {
    case 0x2588: g.fillRect(x0, y0, w, h); return;                      // █
    case 0x2580: g.fillRect(x0, y0, w, half); return;                   // ▀
    case 0x2584: g.fillRect(x0, y0 + half, w, h - half); return;        // ▄
    case 0x258c: g.fillRect(x0, y0, halfWidth, h); return;              // ▌
    case 0x2590: g.fillRect(x0 + halfWidth, y0, w - halfWidth, h); return;  // ▐
    case 0x25a0: {                                                      // ■
      const side = Math.round(w * 0.6);
      g.fillRect(x0 + Math.round((w - side) / 2), y0 + Math.round((h - side) / 2), side, side);
      return;
    }
    default: break;
  }
  if (SHADES[glyph]) {
    g.globalAlpha = SHADES[glyph];
    g.fillRect(x0, y0, w, h);
    g.globalAlpha = 1;
    return;
  }
  g.font = `bold ${fontSize}px "DejaVu Sans Mono", Consolas, Menlo, monospace`;
  g.textAlign = 'center';
  g.textBaseline = 'middle';
  g.fillText(String.fromCodePoint(glyph), x0 + w / 2, y0 + h / 2 + h * 0.04, w);
}

export function drawCell(i) {
  const row = Math.floor(i / COLUMNS);
  const column = i % COLUMNS;
  const x0 = edgesX[column], x1 = edgesX[column + 1];
  const y0 = edgesY[row], y1 = edgesY[row + 1];
  ctx.fillStyle = PALETTE[papers[i] & 7];
  ctx.fillRect(x0, y0, x1 - x0, y1 - y0);
  if (!blinkHidden[i]) drawCharacter(ctx, glyphOf(codes[i]), inks[i] & 15, x0, y0, x1, y1);
}

export function drawCursor() {
  const ratio = canvas.width / canvas.getBoundingClientRect().width || 1;
  if (!cursor.shown) {
    cursorBox.style.display = 'none';
    return;
  }
  const i = (cursor.row - 1) * COLUMNS + (cursor.column - 1);
  const row = cursor.row - 1;
  const column = cursor.column - 1;
  const x0 = edgesX[column] / ratio, x1 = edgesX[column + 1] / ratio;
  const y1 = edgesY[row + 1] / ratio;
  const height = Math.max(2, (edgesY[1] / ratio) / 7);
  cursorBox.style.display = 'block';
  cursorBox.style.left = canvas.offsetLeft + x0 + 'px';
  cursorBox.style.top = canvas.offsetTop + y1 - height * 1.5 + 'px';
  cursorBox.style.width = x1 - x0 + 'px';
  cursorBox.style.height = height + 'px';
  cursorBox.style.background = PALETTE[inks[i] & 15];
}

function drawAll() {
  for (let i = 0; i < CELLS; i++) drawCell(i);
  drawCursor();
}

// ---- The icon: the title's double-line box round the first of its
// block letters, yellow on black, drawn as the screen draws them.

const ICON = [
  '╔═══════════╗',
  '║   █▄ ▄█   ║',
  '║   █ ▀ █   ║',
  '║   █   █   ║',
  '║   █   █   ║',
  '╚═══════════╝',
];
export function drawIcon(size) {
  const icon = document.createElement('canvas');
  icon.width = size;
  icon.height = size;
  const g = icon.getContext('2d');
  g.fillStyle = PALETTE[0];
  g.fillRect(0, 0, size, size);
  // Cells of a PC's shape (8 by 19.2 on a 4:3 screen), with a margin
  // that a round or squircle mask leaves alone.
  const columns = ICON[0].length;
  const scale = (size * 0.78) / Math.max(columns * 8, ICON.length * 19.2);
  const left = (size - columns * 8 * scale) / 2;
  const top = (size - ICON.length * 19.2 * scale) / 2;
  const xs = Array.from({ length: columns + 1 }, (_, i) => Math.round(left + i * 8 * scale));
  const ys = Array.from({ length: ICON.length + 1 }, (_, i) => Math.round(top + i * 19.2 * scale));
  const kept = [line, gap];
  line = Math.max(1, Math.round((ys[1] - ys[0]) / 12));
  gap = Math.max(line + 1, Math.round((ys[1] - ys[0]) / 10));
  ICON.forEach((text, row) => [...text].forEach((ch, column) => {
    drawCharacter(g, ch.codePointAt(0), 14, xs[column], ys[row], xs[column + 1], ys[row + 1]);
  }));
  [line, gap] = kept;
  return icon;
}
