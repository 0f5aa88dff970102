// Box lines drawn as shapes join inside each cell: the strokes of a
// character meet as the character shows them (no stroke stopping short of
// the one it turns into, as in a notched ╒), and every arm reaches the
// cell's edge where a neighbour's arm goes on, at the same places for
// single and double lines, at several screen sizes. (In cells so small that
// a double line's strokes lie on the cell's edges, only the pieces count.)

import { assert, openPage, run } from './support.mjs';

// Character: arms up, right, down, left (0 none, 1 single, 2 double) and
// how many separate pieces its strokes make.
const BOXES = [
  ['╒', '0210', 1], ['╕', '0012', 1], ['╘', '1200', 1], ['╛', '1002', 1],
  ['╓', '0120', 1], ['╖', '0021', 1], ['╙', '2100', 1], ['╜', '2001', 1],
  ['╔', '0220', 2], ['╗', '0022', 2], ['╚', '2200', 2], ['╝', '2002', 2],
  ['╤', '0212', 2], ['╥', '0121', 1], ['╧', '1202', 2], ['╨', '2101', 1],
  ['╞', '1210', 1], ['╟', '2120', 2], ['╡', '1012', 1], ['╢', '2021', 2],
  ['╪', '1212', 1], ['╫', '2121', 1], ['╦', '0222', 3], ['╩', '2202', 3],
  ['╠', '2220', 3], ['╣', '2022', 3], ['╬', '2222', 4],
  ['─', '0101', 1], ['│', '1010', 1], ['┌', '0110', 1], ['┼', '1111', 1],
  ['═', '0202', 2], ['║', '2020', 2],
];

// Pieces of lit pixels, joined side to side.
function pieces(mask) {
  const seen = mask.map((row) => [...row].map(() => false));
  let count = 0;
  for (let y = 0; y < mask.length; y++) {
    for (let x = 0; x < mask[y].length; x++) {
      if (mask[y][x] !== '1' || seen[y][x]) continue;
      count++;
      const stack = [[x, y]];
      seen[y][x] = true;
      while (stack.length) {
        const [px, py] = stack.pop();
        for (const [nx, ny] of [[px + 1, py], [px - 1, py], [px, py + 1], [px, py - 1]]) {
          if (mask[ny] && mask[ny][nx] === '1' && !seen[ny][nx]) {
            seen[ny][nx] = true;
            stack.push([nx, ny]);
          }
        }
      }
    }
  }
  return count;
}

// The runs of lit pixels along an edge, as "start-end" texts.
function runs(bits) {
  const found = [];
  for (let i = 0; i < bits.length; i++) {
    if (bits[i] === '1' && bits[i - 1] !== '1') {
      let end = i;
      while (bits[end + 1] === '1') end++;
      found.push(`${i}-${end}`);
    }
  }
  return found.join(' ');
}

await run(async ({ browser, url }) => {
  const sizes = [
    [{ width: 667, height: 375 }, 1], [{ width: 667, height: 375 }, 2],
    [{ width: 1366, height: 768 }, 1], [{ width: 1920, height: 1080 }, 1],
  ];
  for (const [viewport, deviceScaleFactor] of sizes) {
    const page = await openPage(browser, url + '?mute', { viewport, deviceScaleFactor });
    const masks = await page.evaluate((list) => Object.fromEntries(
      list.map(([ch]) => [ch, window.quizroom.glyphMask(ch)])), BOXES);
    // Where single and double lines cross an edge, from ─ ═ │ ║.
    const column = (mask, x) => mask.map((row) => row[x]).join('');
    const edges = {
      across: [runs(column(masks['─'], 0)), runs(column(masks['═'], 0))],
      down: [runs(masks['│'][0]), runs(masks['║'][0])],
    };
    const size = `${viewport.width}x${viewport.height}@${deviceScaleFactor}`;
    const onEdges = {
      across: masks['═'][0].includes('1'),  // the strokes lie on the top and bottom
      down: column(masks['║'], 0).includes('1'),
    };
    for (const [ch, arms, expected] of BOXES) {
      const mask = masks[ch];
      const [up, right, down, left] = [...arms].map(Number);
      const last = mask.length - 1;
      const sides = [
        ['up', up, runs(mask[0]), edges.down, onEdges.across],
        ['down', down, runs(mask[last]), edges.down, onEdges.across],
        ['left', left, runs(column(mask, 0)), edges.across, onEdges.down],
        ['right', right, runs(column(mask, mask[0].length - 1)), edges.across, onEdges.down],
      ];
      for (const [side, weight, got, lines, tooSmall] of sides) {
        if (tooSmall) continue;
        const want = weight === 0 ? '' : lines[weight - 1];
        assert(got === want, `${size} ${ch}: its ${side} edge lit at "${got}", not "${want}"\n` +
               mask.join('\n'));
      }
      const count = pieces(mask);
      assert(count === expected,
             `${size} ${ch}: ${count} separate pieces, not ${expected}\n` + mask.join('\n'));
    }
  }
});
