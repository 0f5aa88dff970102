// A CSV or TSV sheet read for the bank tool in the module, row by row.

// ---- Banks opened through the page.

let sheetResult = '';

// A quote inside a field not quoted as a whole, or after the closing
// quote: the parser takes it as it is, the bank tool refuses such a row.
function strayQuote(raw, separator) {
  const ends = (c) => c === undefined || c === separator || c === '\r' || c === '\n';
  let i = 0;
  for (;;) {
    while (raw[i] === ' ') i++;
    if (raw[i] === '"') {
      for (i++; ; i += 2) {
        i = raw.indexOf('"', i);
        if (i < 0) return false;  // never closed: the parser says so
        if (raw[i + 1] !== '"') break;
      }
      i++;
      while (raw[i] === ' ') i++;
      if (!ends(raw[i])) return true;
    } else {
      for (; !ends(raw[i]); i++) if (raw[i] === '"') return true;
    }
    if (raw[i] !== separator) return false;
    i++;
  }
}

export function parseSheet(text, separator) {
  const encoder = new TextEncoder();
  const counted = (s) => ` ${encoder.encode(s).length}:${s}`;
  // Each row's number as a spreadsheet shows it: one a record, a blank
  // line included, however many line ends its cells hold.
  let row = 0;
  let out = '';
  let offset = 0;
  window.Papa.parse(text, {
    delimiter: separator,
    quoteChar: '"',
    newline: '',
    skipEmptyLines: false,
    step: (result) => {
      const rowNumber = ++row;
      const raw = text.slice(offset, result.meta.cursor);
      offset = result.meta.cursor;
      const problem = result.errors.find((e) => e.type === 'Quotes') ||
        (strayQuote(raw, separator) ? { code: 'InvalidQuotes' } : null);
      if (problem) {
        // The module words it, in the page's language.
        const kind = problem.code === 'MissingQuotes' ? 'unclosed' : 'stray';
        out += `P ${rowNumber}${counted(kind)}\n`;
        return;
      }
      const fields = result.data.map((field) => field.replace(/^ +| +$/g, ''));
      if (fields.length === 1 && fields[0] === '') return;  // a blank line
      out += `R ${rowNumber} ${fields.length}${fields.map(counted).join('')}\n`;
    },
  });
  sheetResult = out;
  return encoder.encode(out).length;
}

// What the page says under the screen; what is the kind of the lines
// shown ('disk' for the disk error's words), so that each is cleared by

// What parseSheet wrote, into the module's memory at out, once.
export function takeSheet(module, out, length) {
  module.stringToUTF8(sheetResult, out, length + 1);
  sheetResult = '';
}
