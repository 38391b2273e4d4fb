// link.mjs: puts a CP/M program together, as tools/qcc does, with no file
// system or process of its own, so that the same code runs in node (through
// link-cli.mjs, which qcc calls) and in a browser page with asm80 loaded.
//
//   import { link } from "./link.mjs";
//   const result = link(pieces, assembler);
//
// pieces, every text a string as read from its file:
//   startup  { name, text }   the start-up module (runtime/startup.a80)
//   program  { label, text }  the compiled program (quindle --module
//                             --globals); label names it in messages, e.g.
//                             "the compiled program (main.c)"
//   modules  [{ name, text }] the assembly modules, in the order given
//   library  [{ name, text }] the C library's modules (each NAME.asm of the
//                             library folder), in name order
//   runtime  { name, text }   the run-time library (runtime/runtime.a80),
//                             cut into modules at its ";;; module NAME"
//                             lines
//   sources  [{ name, text }] the C files of the program (optional): a name
//                             used and defined nowhere is reported at the
//                             line of the C file that uses it
// assembler:
//   ASM      asm80's assembler (node_modules/asm80/asm.js)
//   cpu      its Intel 8080 table (Monolith.I8080 of asm80's monolith.js)
//
// The assembly text is: the start-up module, the program, the modules, the
// library modules the program needs, the head of the run-time library and
// its modules that the program needs, and last the zero storage (every
// "LABEL: DS size" line of the pieces, moved) between the labels CCZERO
// and CCEND. A library or run-time module is taken in when a name it
// defines (a line that begins QZNAME: or CCNAME:, or NAME EQU) is used and
// not defined by what is in already; what it uses is looked up the same
// way; each module is taken once, and a name the run-time library defines
// is taken from it. The whole is assembled for the 8080, and the image from
// 0100H to the last byte assembled is the .COM file: the zero storage is
// not in it, and the start-up code clears it.
//
// The result:
//   status     0 (the program is made) or 3 (the assembler refused it, or
//              it does not fit: in 64 KiB, above 0100H, below the stack
//              under the top of the TPA)
//   assembly   the assembler's input (qcc's program.a80)
//   taken      the names of the library modules taken in, in their order
//   routines   the names of the run-time modules taken in (CCDIV, ...), in
//              the file's order
//   listing    asm80's listing with its table of symbols (program.lst),
//              or null when the assembler refused the text
//   hex        the Intel HEX records (program.hex), or null likewise
//   com        the .COM image (a Uint8Array), or null when status is 3
//   output     what asm80 itself wrote about a failure it could not name
//              (shown before message), or ""
//   message    why status is 3, as qcc says it after "qcc: ", or ""; one
//              line a report:
//              - "FILE:LINE: undefined reference to 'name'" for every name
//                used and defined nowhere (not in the program, its modules,
//                the library or the run-time), as a linker says it: at the
//                C file and line that use it, else at the module's line;
//              - asm80's own message, with the piece and its line, or
//                why the image does not fit;
//              then, after a refusal, what mends it:
//              - "MODULE is a whole program ...: compile it with --module
//                --globals, or give qcc the .c file" for a module with
//                start-up code of its own;
//              - "A and B both define the compiler's label CCn: compile B
//                with --labels N" when two pieces' labels clash

// The stack's room: the start-up code sets the stack at the top of the TPA
// (FE06H on the CP/M machine, the BDOS entry at 0006H). A program, with its
// zero storage above it up to CCEND, must end at or below FD00H, which
// leaves the 262 bytes of the command processor's page to the stack; that
// is also the most the machine loads (FC00H bytes from 0100H). The
// start-up code checks the same room (its CCROOM) against the TPA of the
// machine it runs on.
export const TPA_TOP = 0xfe06;
export const STACK_FLOOR = 0xfd00;
const TPA = 0x100;

const hex4 = (n) => n.toString(16).toUpperCase().padStart(4, "0") + "H";

// The lines of a text as awk reads them: split at LF, no empty last line
// after a final LF.
function lines(text) {
  const all = text.split("\n");
  if (all[all.length - 1] === "") all.pop();
  return all;
}

// The names a text defines (label lines NAME: and NAME EQU) and uses
// (outside comments), in upper case, as the assembler compares them: the
// program's and the library's names (QZ and the C name) and the run-time
// library's own (CC and a letter; the compiler's labels, CC and a number,
// are each piece's own and never looked up).
const DEFINED = /^(?:QZ|CC[A-Z])[A-Z0-9_]*(?=:|[ \t]+EQU[ \t])/;
const USED = /(?:^|[^A-Z0-9_])(QZ[A-Z0-9_]*|CC[A-Z][A-Z0-9_]*)/g;
export function names(text) {
  const defined = [];
  const used = [];
  for (const raw of lines(text)) {
    let line = raw.replace(/[a-z]+/g, (s) => s.toUpperCase()).replace(/\r$/, "");
    const d = DEFINED.exec(line);
    if (d) defined.push(d[0]);
    line = line.replace(/;.*$/, "");
    for (const u of line.matchAll(USED)) used.push(u[1]);
  }
  return { defined, used };
}

// The run-time library's modules: runtime.a80 is cut at its lines
// ";;; module NAME"; what comes before the first (comments and EQUs, no
// bytes) is its head, which every program takes. A module is taken as a
// library module is, for a name it defines.
const MODULE_LINE = /^;;; module ([A-Za-z0-9_]+)/;
export function runtimeModules(runtime) {
  const head = { name: runtime.name, first: 1, lines: [] };
  const modules = [];
  let current = head;
  lines(runtime.text).forEach((line, i) => {
    const m = MODULE_LINE.exec(line);
    if (m) {
      current = { name: runtime.name + ":" + m[1], first: i + 1, lines: [] };
      modules.push(current);
    }
    current.lines.push(line);
  });
  const text = (m) => ({ name: m.name, first: m.first, text: m.lines.map((l) => l + "\n").join("") });
  return { head: text(head), modules: modules.map(text) };
}

// The library modules the pieces need, in the order they are taken: each
// round takes, in name order, every module that defines a name used and
// not yet defined; a name defined by two modules is taken from the first.
export function selectLibrary(texts, library) {
  const index = new Map();
  for (const m of library) {
    for (const name of names(m.text).defined) if (!index.has(name)) index.set(name, m.name);
  }
  const defined = new Set();
  const used = new Set();
  const learn = (text) => {
    const n = names(text);
    n.defined.forEach((x) => defined.add(x));
    n.used.forEach((x) => used.add(x));
  };
  texts.forEach(learn);
  const taken = [];
  const byName = new Map(library.map((m) => [m.name, m]));
  for (;;) {
    const add = new Set();
    for (const name of used) {
      if (!defined.has(name) && index.has(name)) add.add(index.get(name));
    }
    if (add.size === 0) break;
    for (const m of [...add].sort(byCodePoint)) {
      taken.push(byName.get(m));
      learn(byName.get(m).text);
      for (const [name, owner] of index) if (owner === m) index.delete(name);
    }
  }
  return taken;
}

function byCodePoint(a, b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

// The compiler writes a storage size above 32767 bytes as a negative 16-bit
// number ("DS -25536" for 40000 bytes), as a 16-bit assembler reads it;
// asm80 would count it backwards, so such a size is given to it as the
// unsigned number it stands for. No other line is changed.
function unsignedStorage(line) {
  const m = /^[A-Za-z0-9_]+:\tDS -([0-9]+)\r?$/.exec(line);
  if (!m || Number(m[1]) > 32768) return line;
  return line.replace(/\tDS -[0-9]+/, "\tDS " + (65536 - Number(m[1])));
}

// Storage that starts as zero is not written into the .COM file: a line
// that gives a label nothing but DS and a size ("QZBUF:\tDS 128", the
// compiler's globals without an initialiser, the library's buffers) is
// moved after the last byte of the image, between CCZERO and CCEND, which
// the start-up code clears. A DS line with a fill byte gives bytes and
// stays; so does a labelled DS that an unlabelled DB, DW or DS line
// continues (an object that begins with zeros and goes on with data).
const ZERO_STORAGE = /^[A-Za-z_][A-Za-z0-9_]*:[ \t]*DS[ \t]+[^,;]*?[ \t]*(;.*)?\r?$/i;
const CONTINUED_DATA = /^[ \t]+(DB|DW|DS|DD|DEFB|DEFW|DEFS)[ \t]/i;
const BLANK_OR_COMMENT = /^[ \t]*(;.*)?\r?$/;

function zeroStorage(text, i) {
  if (!ZERO_STORAGE.test(text[i])) return false;
  let next = i + 1;
  while (next < text.length && BLANK_OR_COMMENT.test(text[next])) next++;
  return next >= text.length || !CONTINUED_DATA.test(text[next]);
}

// The pieces as one text, the zero storage last, and where every line of
// it comes from (the piece and its own line), so that a message of the
// assembler can name them.
function assemble_text(parts) {
  const out = [];
  const origin = [];
  const zero = [];
  for (const p of parts) {
    const text = lines(p.text).map(unsignedStorage);
    const first = p.first || 1;
    text.forEach((line, i) => {
      const from = { label: p.label, line: first + i };
      if (zeroStorage(text, i)) {
        zero.push({ line, from });
      } else {
        out.push(line);
        origin.push(from);
      }
    });
  }
  const last = origin.length > 0 ? origin[origin.length - 1] : { label: "", line: 0 };
  const add = (line, from) => { out.push(line); origin.push(from); };
  add("; Storage that starts as zero: cleared by the start-up code, not in the .COM file.", last);
  add("CCZERO:", last);
  for (const z of zero) add(z.line, z.from);
  add("; CCEND: the first address above the program.", last);
  add("CCEND:", last);
  return { text: out.map((l) => l + "\n").join(""), origin };
}

// "PIECE, line N: MESSAGE (TEXT)" for an error of asm80's at a line of the
// whole text.
function where(origin, error) {
  const msg = String(error.msg).replace(/\r/g, "").split("\n")[0];
  const at = error.s && error.s.numline ? Number(error.s.numline) : 0;
  let place = "";
  if (at > 0 && at <= origin.length) place = origin[at - 1].label + ", line " + origin[at - 1].line + ": ";
  let text = error.s && typeof error.s.line === "string" ? error.s.line.replace(/\r/g, "") : "";
  text = text.replace(/\t/g, " ").replace(/^ +/, "");
  return place + msg + (text !== "" ? " (" + text + ")" : "");
}

// The .COM image of Intel HEX records: every byte in 0100H..0FFFFH (asm80
// writes an address beyond 0FFFFH as a record that is not Intel HEX, which
// is read as a program too large for the machine), and the program's memory
// up to ccend at or below STACK_FLOOR.
export function comImage(hex, ccend) {
  const memory = new Uint8Array(65536);
  let end = TPA;
  for (const raw of hex.split("\n")) {
    const line = raw.trim();
    if (line === "") continue;
    const bytes = /^:([0-9A-Fa-f]{2})+$/.test(line) ? hexBytes(line.slice(1)) : null;
    let sum = 0;
    if (bytes) for (const b of bytes) sum += b;
    if (!bytes || bytes.length !== bytes[0] + 5 || (sum & 0xff) !== 0) {
      return { message: "the program does not fit in 64 KiB" };
    }
    if (bytes[3] === 1) break;
    if (bytes[3] !== 0 || bytes[0] === 0) continue;
    const address = (bytes[1] << 8) | bytes[2];
    if (address < TPA) {
      return {
        message: "the program puts bytes below 0100H, where a .COM file cannot hold them (address " +
          hex4(address) + ")",
      };
    }
    if (address + bytes[0] > 0x10000) return { message: "the program does not fit in 64 KiB" };
    memory.set(bytes.subarray(4, 4 + bytes[0]), address);
    end = Math.max(end, address + bytes[0]);
  }
  const top = Math.max(end, typeof ccend === "number" ? ccend : 0);
  if (top > 0x10000) return { message: "the program does not fit in 64 KiB" };
  if (top > STACK_FLOOR) {
    return {
      message: "the program does not fit in the TPA: it ends at " + hex4(top) + ", above " + hex4(STACK_FLOOR) +
        " (the top of the TPA, " + hex4(TPA_TOP) + ", less " + (TPA_TOP - STACK_FLOOR) + " bytes for the stack)",
    };
  }
  return { com: memory.slice(TPA, end) };
}

function hexBytes(digits) {
  const bytes = new Uint8Array(digits.length / 2);
  for (let i = 0; i < bytes.length; i++) bytes[i] = parseInt(digits.substr(2 * i, 2), 16);
  return bytes;
}

// A module that the compiler wrote as a whole program: its own ORG and its
// own start-up code (the call of CCGO, the library's set-up).
function wholeProgram(modules) {
  for (const m of modules) {
    if (/^\s*ORG\b/im.test(m.text) && /^\s*CALL\s+CCGO\b/im.test(m.text)) {
      return m.name + " is a whole program, with start-up code of its own: " +
        "compile it with --module --globals, or give qcc the .c file";
    }
  }
  return "";
}

// The compiler's labels (CCn:) of each piece must differ from those of
// every other; a module that repeats one is to be compiled with its labels
// above all those of the pieces before it.
function labelClash(pieces) {
  const owner = new Map();
  let highest = 0;
  for (const p of pieces) {
    let own = 0;
    for (const m of p.text.matchAll(/^CC([0-9]+):/gm)) {
      const label = "CC" + m[1];
      const first = owner.get(label);
      if (first !== undefined && first !== p.label) {
        return first + " and " + p.label + " both define the compiler's label " + label +
          ": compile " + p.label + " with --labels " + highest;
      }
      owner.set(label, p.label);
      own = Math.max(own, Number(m[1]));
    }
    highest = Math.max(highest, own);
  }
  return "";
}

// The C source's lines with comments and string and character constants
// blanked out, so that only the program's own words are left.
function codeLines(text) {
  const out = [];
  let inComment = false;
  for (const raw of lines(text)) {
    let line = "";
    for (let i = 0; i < raw.length; i++) {
      if (inComment) {
        if (raw.startsWith("*/", i)) { inComment = false; i++; }
        line += " ";
      } else if (raw.startsWith("/*", i)) {
        inComment = true; line += " "; i++;
      } else if (raw[i] === '"' || raw[i] === "'") {
        const quote = raw[i];
        for (i++; i < raw.length && raw[i] !== quote; i++) if (raw[i] === "\\") i++;
        line += " ";
      } else {
        line += raw[i];
      }
    }
    out.push(line);
  }
  return out;
}

// "FILE:LINE: undefined reference to 'name'" for every QZ name used and
// defined nowhere, at its first use in the C files, else in the modules.
function undefinedReferences(parts, pieces) {
  // The bounds of the zero storage are the link step's own.
  const defined = new Set(["CCZERO", "CCEND"]);
  const used = [];
  for (const p of parts) {
    const n = names(p.text);
    n.defined.forEach((x) => defined.add(x));
    used.push(...n.used);
  }
  const missing = [...new Set(used)].filter((x) => !defined.has(x));
  const reports = [];
  for (const name of missing) {
    reports.push(cUse(name, pieces.sources || []) || moduleUse(name, parts) ||
      "undefined reference to '" + name + "'");
  }
  return reports.join("\n");
}

function cUse(name, sources) {
  for (const source of sources) {
    const code = codeLines(source.text);
    for (let i = 0; i < code.length; i++) {
      for (const word of code[i].matchAll(/[A-Za-z_][A-Za-z0-9_]*/g)) {
        if ("QZ" + word[0].toUpperCase() === name) {
          return source.name + ":" + (i + 1) + ": undefined reference to '" + word[0] + "'";
        }
      }
    }
  }
  return "";
}

function moduleUse(name, parts) {
  for (const p of parts) {
    const text = lines(p.text);
    for (let i = 0; i < text.length; i++) {
      if (names(text[i]).used.includes(name)) {
        return p.label + ":" + ((p.first || 1) + i) + ": undefined reference to '" + name + "'";
      }
    }
  }
  return "";
}

export function link(pieces, assembler) {
  const { ASM, cpu } = assembler;
  const runtime = runtimeModules(pieces.runtime);
  const taken = selectLibrary(
    [pieces.startup.text, pieces.program.text, ...pieces.modules.map((m) => m.text), runtime.head.text],
    // The run-time library's names come first: a library module that
    // defines one of them again is not taken for it.
    [...runtime.modules, ...pieces.library],
  );
  const library = taken.filter((m) => pieces.library.includes(m));
  const routines = runtime.modules.filter((m) => taken.includes(m));
  const own = [
    { label: pieces.program.label, text: pieces.program.text },
    ...pieces.modules.map((m) => ({ label: m.name, text: m.text })),
    ...library.map((m) => ({ label: m.name, text: m.text })),
  ];
  const parts = [
    { label: pieces.startup.name, text: pieces.startup.text },
    ...own,
    ...[runtime.head, ...routines].map((m) => ({ label: pieces.runtime.name, text: m.text, first: m.first })),
  ];
  const { text, origin } = assemble_text(parts);
  const result = {
    status: 3, assembly: text, taken: library.map((m) => m.name),
    routines: routines.map((m) => m.name.slice(m.name.lastIndexOf(":") + 1)),
    listing: null, hex: null, com: null, output: "", message: "",
  };
  // What mends a refusal, when it comes from a module that is a whole
  // program or from labels that clash, follows the refusal's own message.
  const refuse = (message) => {
    result.message = [message, wholeProgram(pieces.modules), labelClash(own)]
      .filter((m) => m !== "").join("\n");
    return result;
  };
  // No file is included: the whole program is in the text.
  ASM.fileGet(() => null);
  const [error, assembled] = ASM.compile(text, cpu);
  if (error) {
    // A name the assembler finds undefined is reported as a linker does,
    // for every such name; asm80 itself names only the first.
    const undefined = /^undefined variable/.test(String(error.msg)) ? undefinedReferences(parts, pieces) : "";
    if (undefined) return refuse(undefined);
    if (error.msg) return refuse("asm80: " + where(origin, error));
    result.output = (typeof error === "string" ? error : JSON.stringify(error)) + "\n";
    return refuse("asm80 refused the program");
  }
  result.listing = ASM.lst(assembled[0], assembled[1]);
  result.hex = ASM.hex(assembled[0]);
  const ccend = assembled[1].CCEND;
  const image = comImage(result.hex, typeof ccend === "number" ? ccend : undefined);
  if (image.message) return refuse(image.message);
  result.com = image.com;
  result.status = 0;
  return result;
}
