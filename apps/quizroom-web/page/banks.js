// Question banks opened through the page: sources, workbooks, the disk error's files.
import { chooser } from './elements.js';
import { focusForTyping } from './field.js';
import { language } from './language.js';
import { current, newInstance, startGame } from './lifecycle.js';
import { say } from './messages.js';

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
const wantedPart = (name) => /^(mimetype|content\.xml|xl\/[\w/.]+\.(xml|rels)|word\/document\.xml|ppt\/presentation\.xml)$/.test(name) &&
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
  const safeName = name.replace(/[/\0]/g, '_');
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
