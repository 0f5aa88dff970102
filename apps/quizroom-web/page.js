// The page around the game: draws the 80x25 screen on a canvas, turns the
// page's keyboard (and a touch screen's) into the game's keys, keeps the
// game's clock still while the page is hidden, plays the game's samples
// through Web Audio, and opens question banks. The game itself runs in the
// WebAssembly module (createQuizroom), one instance per game started.
'use strict';

(function () {
  const ROWS = 25;
  const COLUMNS = 80;
  const CELLS = ROWS * COLUMNS;
  // The 16 PC text colours.
  const PALETTE = [
    '#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
    '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff',
  ];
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
  const BLOCK_SAMPLES = 1024;  // what the audio output takes at a time
  const START_NOTICE = 'PULSE UNA TECLA PARA EMPEZAR';

  const params = new URLSearchParams(location.search);
  const mute = params.has('mute');

  // ---- The page's own language: ?lang=es|en, else Spanish for any Spanish
  // in the browser's list, else English. The game's screens stay Spanish;
  // the module's messages follow LANG, set before its main runs.

  function chooseLanguage(asked, languages) {
    if (asked === 'es' || asked === 'en') return asked;
    return (languages || []).some((l) => /^es(-|_|$)/i.test(l)) ? 'es' : 'en';
  }
  const language = chooseLanguage(params.get('lang'),
                                  navigator.languages || [navigator.language]);
  const LANG = language === 'es' ? 'es_ES.UTF-8' : 'en_US.UTF-8';
  const TEXTS = {
    es: {
      open: 'Abrir banco de preguntas',
      fullscreen: 'pantalla completa',
      leaveFullscreen: 'salir de pantalla completa',
      keys: 'Teclas: letras, cifras, [ o Ñ para la Ñ, Retroceso, Intro; F1 F3 F5 F7 al final',
      turn: 'Gire el teléfono para ver la pantalla más grande',
      menu: 'Menú',
      enter: 'Intro',
      screen: 'Pantalla del juego MENTALIZA',
      typing: 'Teclado',
      volume: (v) => `?volume admite un número entero de 0 a 100, no «${v}»: ` +
        'suena al volumen por omisión (100)',
      leave: 'La partida se perderá.',
    },
    en: {
      open: 'Open a question bank',
      fullscreen: 'full screen',
      leaveFullscreen: 'leave full screen',
      keys: 'Keys: letters, digits, [ or Ñ for Ñ, Backspace, Enter; F1 F3 F5 F7 at the end',
      turn: 'Turn the phone for a larger screen',
      menu: 'Menu',
      enter: 'Enter',
      screen: 'MENTALIZA game screen',
      typing: 'Keyboard',
      volume: (v) => `?volume takes a whole number from 0 to 100, not '${v}': ` +
        'playing at the default volume (100)',
      leave: 'The game will be lost.',
    },
  };
  const words = TEXTS[language];
  document.documentElement.lang = language;
  for (const element of document.querySelectorAll('[data-text]')) {
    const key = element.dataset.text;
    if (element.id === 'menu') element.setAttribute('aria-label', words[key]);
    else element.textContent = words[key];
  }
  for (const element of document.querySelectorAll('[data-label]')) {
    element.setAttribute('aria-label', words[element.dataset.label]);
  }

  // As the terminal takes --volume: digits only, 0 to 100. Anything else is
  // refused, with a notice, and the default volume plays.
  const DEFAULT_VOLUME = 100;
  const volumeText = params.get('volume');
  const volumeRefused = volumeText !== null &&
    !(/^[0-9]{1,3}$/.test(volumeText) && Number(volumeText) <= 100);
  const volume = volumeText === null || volumeRefused ? DEFAULT_VOLUME : Number(volumeText);

  const canvas = document.getElementById('screen');
  const cursorBox = document.getElementById('cursor');
  const frame = document.getElementById('frame');
  const typing = document.getElementById('typing');
  const chooser = document.getElementById('bank');
  const messages = document.getElementById('messages');
  const notice = document.getElementById('notice');
  const spoken = document.getElementById('spoken');

  function tell(text) {
    notice.textContent = text;
    notice.hidden = text === '';
  }
  if (volumeRefused) tell(words.volume(volumeText));
  notice.addEventListener('click', () => tell(''));  // over the screen on a phone: a tap clears it

  // ---- The screen model as shown: code page 437 codes and colours.

  const codes = new Uint8Array(CELLS).fill(32);
  const inks = new Uint8Array(CELLS).fill(7);
  const papers = new Uint8Array(CELLS);
  // A blinking cell in the half of the blink that hides it.
  const blinkHidden = new Uint8Array(CELLS);
  let glyphs = null;  // code page 437 to Unicode, from the module
  const ASCII = (code) => (code >= 32 && code < 127 ? code : 32);
  const glyphOf = (code) => (glyphs ? glyphs[code] : ASCII(code));
  let cursor = { row: 1, column: 1, shown: false };

  function noticeScreen() {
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

  const ctx = canvas.getContext('2d', { alpha: false });
  let edgesX = [];
  let edgesY = [];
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
  const body = document.body;
  const menuButton = document.getElementById('menu');
  const fullscreenButton = document.getElementById('fullscreen');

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

  function setMenuOpen(open) {
    body.classList.toggle('menu-open', open);
    menuButton.setAttribute('aria-expanded', String(open));
  }
  menuButton.addEventListener('click', () => {
    setMenuOpen(!body.classList.contains('menu-open'));
    if (!touchKeyboard) focusForTyping();
  });

  // The F-keys mean something only on the end menu: its buttons show then.
  const END_MENU = 'F7 - TERMINAR';
  function showFunctionKeys() {
    const at = 18 * COLUMNS + 27;
    let shown = true;
    for (let i = 0; i < END_MENU.length && shown; i++) {
      shown = glyphOf(codes[at + i]) === END_MENU.charCodeAt(i);
    }
    if (shown !== body.classList.contains('fkeys')) body.classList.toggle('fkeys', shown);
  }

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

  function layOut() {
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
    const cellWidth = canvas.width / COLUMNS;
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
  function drawCharacter(g, glyph, ink, x0, y0, x1, y1) {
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

  function drawCell(i) {
    const row = Math.floor(i / COLUMNS);
    const column = i % COLUMNS;
    const x0 = edgesX[column], x1 = edgesX[column + 1];
    const y0 = edgesY[row], y1 = edgesY[row + 1];
    ctx.fillStyle = PALETTE[papers[i] & 7];
    ctx.fillRect(x0, y0, x1 - x0, y1 - y0);
    if (!blinkHidden[i]) drawCharacter(ctx, glyphOf(codes[i]), inks[i] & 15, x0, y0, x1, y1);
  }

  function drawCursor() {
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

  // ---- What a screen reader says: each row of the screen that changed
  // and then stood still a moment, as plain text, without the frames,
  // blocks and shades, in the live region beside the canvas. The countdown
  // alone is never said, nor a row that never stands still (the ticker).

  const SETTLED_MS = 300;
  const rowSaid = new Array(ROWS).fill('');
  const rowChangedAt = new Float64Array(ROWS);  // 0 once settled
  let speechTimer = 0;
  const COUNTDOWN_AT = 9 * COLUMNS + 54;  // row 10, column 55, four cells

  function rowText(row) {
    let text = '';
    for (let c = 0; c < COLUMNS; c++) {
      const glyph = glyphOf(codes[row * COLUMNS + c]);
      const drawn = (glyph >= 0x2500 && glyph <= 0x25ff) || glyph === 0x263a || glyph === 0x263b;
      text += glyph === 0 || drawn ? ' ' : String.fromCodePoint(glyph);
    }
    return text.replace(/ {2,}/g, '  ').trim();
  }

  function rowsChanged(touched) {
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

  // ---- Keys.

  const keys = [];
  let waiter = null;  // the game's wait, while it waits
  const BY_TIME = 0;
  const BY_KEY = 1;
  const BY_VISIBILITY = 2;

  function wake(how) {
    if (waiter && (how !== BY_KEY || waiter.forKey)) {
      const { resolve, timer } = waiter;
      waiter = null;
      clearTimeout(timer);
      resolve(how);
    }
  }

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
  let composing = false;
  function typeField() {
    if (composing) return;
    const text = typing.value.replaceAll(HOLDER, '');
    resetField();
    if (text !== '') typeText(text);
  }
  typing.addEventListener('compositionstart', () => { composing = true; });
  typing.addEventListener('compositionend', () => {
    composing = false;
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

  // The field keeps the focus, so that whatever a keyboard or the system
  // types (a composition, an accent picked from a menu) reaches the game.
  // With a plain keyboard it holds one invisible character, selected: a
  // caret would blink, and WebKit repaints a focused field at every blink,
  // even an invisible one; what is typed replaces the selection. A touch
  // keyboard gets an empty field, as its suggestions want.
  const HOLDER = '\u200b';
  let touchKeyboard = false;
  function resetField() {
    if (touchKeyboard) {
      typing.value = '';
      return;
    }
    typing.value = HOLDER;
    typing.setSelectionRange(0, HOLDER.length);
  }
  function focusForTyping() {
    if (composing) return;
    if (document.activeElement !== typing) typing.focus({ preventScroll: true });
    resetField();
  }

  // A tap on the screen opens the device's keyboard; a mouse's click does
  // not need it.
  frame.addEventListener('pointerdown', (event) => {
    if (event.pointerType !== 'mouse') touchKeyboard = true;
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

  let audio = null;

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

  function openAudio() {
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
  function startAudio() {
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

  const loaded = (typeof createQuizroom === 'function')
    ? Promise.all([
      packed('quizroom-wasm', 'quizroom.wasm.gz').then((bytes) => WebAssembly.compile(bytes)),
      packed('quizroom-data', 'quizroom-data.gz').then(unpack),
    ])
    : Promise.reject(new Error('the game module is missing'));

  let started = false;
  let current = null;  // the instance playing: { module, binding, dataPrefix, files }
  let games = 0;  // games started: a start overtaken by the next one is dropped
  let readyResolve;
  const ready = new Promise((resolve) => { readyResolve = resolve; });
  // Instances made and those still alive, for tests of the page's memory.
  const instances = { made: 0, live: 0 };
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
        cursor = { row, column, shown };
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
  async function newInstance() {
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
      glyphs = new Uint32Array(256);
      for (let code = 0; code < 256; code++) glyphs[code] = module._quizroom_glyph(code);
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
  function startGame(bank) {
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

  function start() {
    if (started) return;
    // Keys typed into the hidden field arrive too: a touch keyboard's, and
    // characters a keyboard layout composes.
    focusForTyping();
    startGame(lastBank);
  }

  // ---- Banks opened through the page.

  // What the page says under the screen; what is the kind of the lines
  // shown ('disk' for the disk error's words), so that each is cleared by
  // what it is about.
  let saying = null;
  function say(lines, what = 'bank') {
    messages.textContent = lines.join('\n');
    messages.hidden = lines.length === 0;
    saying = lines.length === 0 ? null : what;
  }

  const CHOOSE = {
    es: 'Elija NUMMAX y PREGUNTA juntos (y OTRAS si lo hay), o una sola fuente .txt, .csv, .tsv, .ods o .xlsx.',
    en: 'Choose NUMMAX and PREGUNTA together (and OTRAS if there is one), or one source .txt, .csv, .tsv, .ods or .xlsx.',
  };

  async function readChosen(files) {
    const read = await Promise.all(files.map(async (file) =>
      [file.name, new Uint8Array(await file.arrayBuffer())]));
    const bankFile = (name) => /^(NUMMAX|PREGUNTA|OTRAS)$/i.test(name);
    const names = read.map(([name]) => name.toUpperCase());
    if (names.includes('NUMMAX') && names.includes('PREGUNTA')) {
      return { bank: read.filter(([name]) => bankFile(name)).map(([n, b]) => [n.toUpperCase(), b]) };
    }
    // A workbook or an old Office file by its first bytes, whatever its name.
    const office = (bytes) => bytes.length >= 4 && ((bytes[0] === 0x50 && bytes[1] === 0x4b) ||
      (bytes[0] === 0xd0 && bytes[1] === 0xcf && bytes[2] === 0x11 && bytes[3] === 0xe0));
    if (read.length === 1 && (/\.(txt|csv|tsv|ods|xlsx)$/i.test(read[0][0]) || office(read[0][1]))) {
      return buildFromSource(read[0][0], read[0][1]);
    }
    return { problems: [CHOOSE[language]] };
  }

  // A workbook (.ods, .xlsx: a zip) unzipped into the module's files at
  // /workbook-parts before the bank tool reads it, by the browser's own
  // DecompressionStream (asynchronous, where the tool is not); the tool
  // reads the XML with its own code. Only the parts a workbook or another
  // document is known by are taken, each cut one byte past 16 MB (the tool
  // then says it is too large), 48 MB in all, names without ".." only.
  const WORKBOOK_PARTS = '/workbook-parts';
  const PART_LIMIT = 16 << 20;
  const wantedPart = (name) => /^(mimetype|content\.xml|xl\/[\w\/.]+\.(xml|rels)|word\/document\.xml|ppt\/presentation\.xml)$/.test(name) &&
    !name.includes('..');
  async function inflated(data, limit) {
    const reader = new Blob([data]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const chunks = [];
    let size = 0;
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        chunks.push(value);
        size += value.length;
        if (size > limit) { reader.cancel(); break; }
      }
    } catch (e) {
      return null;  // damaged: the part is left out
    }
    const out = new Uint8Array(Math.min(size, limit + 1));
    let at = 0;
    for (const chunk of chunks) {
      const part = chunk.subarray(0, out.length - at);
      out.set(part, at);
      at += part.length;
      if (at === out.length) break;
    }
    return out;
  }
  async function unpackWorkbook(FS, bytes) {
    const rm = (path) => {
      const { node } = FS.lookupPath(path);
      if (FS.isDir(node.mode)) {
        for (const entry of FS.readdir(path)) if (entry !== '.' && entry !== '..') rm(path + '/' + entry);
        FS.rmdir(path);
      } else {
        FS.unlink(path);
      }
    };
    try { rm(WORKBOOK_PARTS); } catch (e) { /* none yet */ }
    const isZip = bytes.length >= 4 && bytes[0] === 0x50 && bytes[1] === 0x4b && bytes[2] === 3 && bytes[3] === 4;
    if (!isZip) return;
    FS.mkdir(WORKBOOK_PARTS);
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    let end = -1;  // the end of central directory record, within the last 64 kB
    for (let at = bytes.length - 22; at >= Math.max(0, bytes.length - 22 - 65535); --at) {
      if (view.getUint32(at, true) === 0x06054b50) { end = at; break; }
    }
    if (end < 0) {  // no directory: the tool says the zip is damaged, as libzip would
      FS.writeFile(WORKBOOK_PARTS + '/.damaged', 'Not a zip archive');
      return;
    }
    const count = view.getUint16(end + 10, true);
    let entry = view.getUint32(end + 16, true);
    let unpacked = 0;
    const names = new TextDecoder();
    for (let i = 0; i < count && entry + 46 <= bytes.length; ++i) {
      if (view.getUint32(entry, true) !== 0x02014b50) break;
      const flags = view.getUint16(entry + 8, true);
      const method = view.getUint16(entry + 10, true);
      const packed = view.getUint32(entry + 20, true);
      const nameLength = view.getUint16(entry + 28, true);
      const skip = nameLength + view.getUint16(entry + 30, true) + view.getUint16(entry + 32, true);
      const local = view.getUint32(entry + 42, true);
      const name = names.decode(bytes.subarray(entry + 46, entry + 46 + nameLength));
      entry += 46 + skip;
      if (!wantedPart(name) || (flags & 1) || local + 30 > bytes.length) continue;
      const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
      const data = bytes.subarray(start, Math.min(bytes.length, start + packed));
      const limit = Math.min(PART_LIMIT, 3 * PART_LIMIT - unpacked);
      const part = method === 0 ? data.subarray(0, limit + 1) : method === 8 ? await inflated(data, limit) : null;
      if (part === null) continue;
      unpacked += Math.min(part.length, limit);
      let folder = WORKBOOK_PARTS;
      for (const step of name.split('/').slice(0, -1)) {
        folder += '/' + step;
        try { FS.mkdir(folder); } catch (e) { /* there already */ }
      }
      try {
        FS.writeFile(WORKBOOK_PARTS + '/' + name, part);
      } catch (e) {
        /* a name that is also a folder's: left out, and the tool says what is missing */
      }
    }
  }

  // Builds a bank from a source with the bank tool, in the instance that is
  // playing (its game stands still meanwhile) or, before any game, in one
  // made for it: never a second instance beside a game. Hands back every
  // file the tool says it wrote.
  let builds = 0;
  async function buildFromSource(name, bytes) {
    const instance = current && current.module ? current : await newInstance();
    const m = instance.module;
    await unpackWorkbook(m.FS, bytes);
    // In a directory of its own, under its own name, so that the tool's
    // messages name the file as the player knows it.
    const place = `/opening-${++builds}`;
    const safeName = name.replace(/[\/\0]/g, '_');
    m.FS.mkdir(place);
    m.FS.writeFile(`${place}/${safeName}`, bytes);
    const argument = (text) => {
      const size = m.lengthBytesUTF8(text) + 1;
      const at = m._malloc(size);
      m.stringToUTF8(text, at, size);
      return at;
    };
    m.FS.chdir(place);
    const source = argument(safeName);
    const directory = argument('built');
    const resultAt = m._quizroom_build_bank(source, directory);
    m.FS.chdir('/');
    const result = m.UTF8ToString(resultAt);
    [source, directory, resultAt].forEach((at) => m._free(at));
    const [status, ...lines] = result.split('\n');
    const told = lines.filter((l) => l.startsWith('M ')).map((l) => l.slice(2));
    const written = lines.filter((l) => l.startsWith('F ')).map((l) => l.slice(2));
    let bank = null;
    if (status === '0') {
      bank = written.map((path) => [path.slice(path.lastIndexOf('/') + 1),
                                    m.FS.readFile(`${place}/${path}`)]);
    }
    // Nothing of the opening stays in the game's memory.
    for (const file of [safeName, ...written]) {
      try { m.FS.unlink(`${place}/${file}`); } catch (e) { /* not there */ }
    }
    try { m.FS.rmdir(`${place}/built`); m.FS.rmdir(place); } catch (e) { /* kept: harmless */ }
    if (!bank) return { problems: told.length ? told : [name + ': no bank built'] };
    return { bank, warnings: told };
  }

  chooser.addEventListener('change', async () => {
    const files = [...chooser.files];
    chooser.value = '';
    focusForTyping();
    if (files.length === 0) return;
    let chosen;
    try {
      chosen = await readChosen(files);
    } catch (error) {  // a file that cannot be read, or no memory for it
      chosen = { problems: [String(error)] };
    }
    const { bank, problems, warnings } = chosen;
    if (problems) {
      say(problems);
      return;
    }
    say(warnings || []);
    const instance = current;
    // At the disk error the game waits to read its files again: the new
    // ones are what it reads, the old OTRAS gone unless one came with them.
    if (instance && instance.module && instance.dataPrefix && instance.files &&
        instance.module._quizroom_reading_failed(instance.files)) {
      const FS = instance.module.FS;
      for (const [name, bytes] of bank) FS.writeFile(instance.dataPrefix + name, bytes);
      if (!bank.some(([name]) => name === 'OTRAS')) {
        try { FS.unlink(instance.dataPrefix + 'OTRAS'); } catch (e) { /* none */ }
      }
      return;
    }
    startGame(bank);
  });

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
  function drawIcon(size) {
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
})();
