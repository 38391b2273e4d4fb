// Putting a program together for the page: the start-up module, the
// compiled program, the library modules it uses (and those they use), the
// run-time library; asm80 assembles the whole and the Intel HEX records
// become the .COM image from 0100H. The same steps as tools/qcc's, until
// they live in one module that qcc and the page share.

// The QZ names a module's text defines ("D") and uses ("U"), upper case as
// the assembler compares them.
function names(text) {
  const defined = new Set();
  const used = new Set();
  for (const raw of text.split('\n')) {
    let line = raw.toUpperCase().replace(/\r$/, '');
    const d = /^QZ[A-Z0-9_]*(?=:|[ \t]+EQU[ \t])/.exec(line);
    if (d) defined.add(d[0]);
    line = line.replace(/;.*$/, '');
    for (const m of line.matchAll(/(?:^|[^A-Z0-9_])(QZ[A-Z0-9_]*)/g)) used.add(m[1]);
  }
  return { defined, used };
}

// The library modules (an object: file name -> text) that the pieces need,
// in the order they are taken in.
export function chooseModules(pieces, library) {
  const index = new Map();
  for (const file of Object.keys(library).sort()) {
    for (const name of names(library[file]).defined) if (!index.has(name)) index.set(name, file);
  }
  const defined = new Set();
  const used = new Set();
  const take = (text) => {
    const n = names(text);
    n.defined.forEach((x) => defined.add(x));
    n.used.forEach((x) => used.add(x));
  };
  pieces.forEach(take);
  const chosen = [];
  for (;;) {
    const add = new Set();
    for (const name of used) {
      if (!defined.has(name) && index.has(name)) add.add(index.get(name));
    }
    if (add.size === 0) return chosen;
    for (const file of [...add].sort()) {
      chosen.push(file);
      take(library[file]);
      for (const [name, f] of index) if (f === file) index.delete(name);
    }
  }
}

// A storage size above 32767 bytes is written as a negative 16-bit number
// ("DS -25536"); asm80 is given the unsigned number it stands for.
function unsignedStorage(line) {
  const m = /^([A-Za-z0-9_]+:\tDS )-([0-9]+)(\r?)$/.exec(line);
  if (!m || Number(m[2]) > 32768) return line;
  return m[1] + (65536 - Number(m[2])) + m[3];
}

// The image from 0100H to the last byte of the HEX records; a message when
// the records put bytes outside 0100H..0FFFFH.
export function hexToCom(hex) {
  const memory = new Uint8Array(65536);
  let end = 0x100;
  for (const raw of hex.split('\n')) {
    const line = raw.trim();
    if (line === '') continue;
    const ok = /^:([0-9A-Fa-f]{2})+$/.test(line);
    const bytes = ok ? Uint8Array.from(line.slice(1).match(/../g), (h) => parseInt(h, 16)) : null;
    const sum = bytes ? bytes.reduce((a, b) => a + b, 0) : 1;
    if (!bytes || bytes.length !== bytes[0] + 5 || (sum & 0xff) !== 0) return { message: 'the program does not fit in 64 KiB' };
    if (bytes[3] === 1) break;
    if (bytes[3] !== 0 || bytes[0] === 0) continue;
    const address = (bytes[1] << 8) | bytes[2];
    if (address < 0x100) return { message: 'the program puts bytes below 0100H, where a .COM file cannot hold them' };
    if (address + bytes[0] > 0x10000) return { message: 'the program does not fit in 64 KiB' };
    memory.set(bytes.subarray(4, 4 + bytes[0]), address);
    end = Math.max(end, address + bytes[0]);
  }
  return { com: memory.slice(0x100, end) };
}

// Puts the program together: program is the compiler's output (compiled
// with --module --globals), library the modules by file name, startup and
// runtime the run-time's texts, assemble(text) asm80's compile giving
// { error, hex }. Returns { com } or { message }.
export function linkProgram({ program, library, startup, runtime, assemble }) {
  const modules = chooseModules([program, runtime], library);
  const parts = [startup, program, ...modules.map((m) => library[m]), runtime];
  const text = parts
    .map((p) => (p.endsWith('\n') ? p.slice(0, -1) : p))
    .join('\n')
    .split('\n')
    .map(unsignedStorage)
    .join('\n') + '\n';
  const result = assemble(text);
  if (result.error) return { message: 'asm80: ' + result.error, modules };
  const image = hexToCom(result.hex);
  return { ...image, modules };
}

// The compiler's output put together with the library the page carries
// ({ startup, runtime, plain, optimized }: the modules without and with -O).
export function linkCompiled(assembly, library, optimized, assemble) {
  return linkProgram({
    program: assembly,
    library: optimized ? library.optimized : library.plain,
    startup: library.startup,
    runtime: library.runtime,
    assemble,
  });
}
