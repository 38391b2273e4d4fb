// link-cli.mjs: the command that tools/qcc runs to put a program together
// with link.mjs, reading the pieces from files and writing the results into
// a folder:
//
//   node link-cli.mjs OUT ASM80 STARTUP PROGRAM LABEL LIBDIR RUNTIME [MODULE...] [-- C_FILE...]
//
// OUT receives program.a80 (always), program.lst and program.hex (when the
// text assembled) and program.com (when the program is made). ASM80 is
// asm80's folder; LIBDIR the library's folder (its *.asm files, in name
// order; a folder that does not exist has none); LABEL names PROGRAM in
// messages; the C files are where an undefined name is looked for. A
// refusal is written on standard error, each line after "qcc: ".
//
// Exit status: 0 the program is made, 3 refused (assembler, size), 5 a file
// could not be read or written.
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { format } from "node:util";
import { link } from "./link.mjs";

function main(argv) {
  const [out, asm80, startup, program, label, libdir, runtime, ...rest] = argv;
  const cut = rest.indexOf("--");
  const modules = cut < 0 ? rest : rest.slice(0, cut);
  const sources = cut < 0 ? [] : rest.slice(cut + 1);
  const require = createRequire(path.resolve(asm80, "asm80.js"));
  const ASM = require("./asm.js");
  const cpu = require("./monolith.js").I8080;
  const read = (name) => fs.readFileSync(name, "utf8");
  let library = [];
  if (fs.existsSync(libdir) && fs.statSync(libdir).isDirectory()) {
    library = fs.readdirSync(libdir).filter((n) => n.endsWith(".asm")).sort()
      .map((n) => ({ name: libdir + "/" + n, text: read(path.join(libdir, n)) }));
  }
  const pieces = {
    startup: { name: startup, text: read(startup) },
    program: { label, text: read(program) },
    modules: modules.map((m) => ({ name: m, text: read(m) })),
    library,
    runtime: { name: runtime, text: read(runtime) },
    sources: sources.map((c) => ({ name: c, text: read(c) })),
  };
  // asm80 writes what it knows of a failure on the console: it is kept for
  // a failure that has no message of its own.
  const logged = [];
  const log = console.log;
  console.log = (...args) => logged.push(format(...args));
  let result;
  try {
    result = link(pieces, { ASM, cpu });
  } finally {
    console.log = log;
  }
  const write = (name, data) => fs.writeFileSync(path.join(out, name), data);
  write("program.a80", result.assembly);
  if (result.listing !== null) write("program.lst", result.listing);
  if (result.hex !== null) write("program.hex", result.hex);
  if (result.status !== 0) {
    if (result.output) process.stderr.write(logged.map((l) => l + "\n").join("") + result.output);
    process.stderr.write(result.message.split("\n").map((l) => "qcc: " + l + "\n").join(""));
    return 3;
  }
  write("program.com", result.com);
  return 0;
}

let status;
try {
  status = main(process.argv.slice(2));
} catch (e) {
  process.stderr.write("qcc: " + (e && e.message ? e.message : String(e)) + "\n");
  status = 5;
}
process.exitCode = status;
