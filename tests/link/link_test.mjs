// link.mjs as a page calls it: every piece a text, asm80 passed in. Each
// case compiles a program with quindle, puts it together with link() and
// with tools/qcc, and compares: the same .COM bytes, or the same message
// and status. QCC_QUINDLE names the compiler, QCC_LIBDIR the library.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { execFileSync, spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { link } from "../../tools/link/link.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const require = createRequire(path.join(root, "node_modules/asm80/asm80.js"));
const assembler = { ASM: require("./asm.js"), cpu: require("./monolith.js").I8080 };
const quindle = process.env.QCC_QUINDLE;
const libdir = process.env.QCC_LIBDIR || "";
const work = fs.mkdtempSync(path.join(os.tmpdir(), "link_test."));
const text = (name) => fs.readFileSync(name, "utf8");

const library = fs.existsSync(libdir)
  ? fs.readdirSync(libdir).filter((n) => n.endsWith(".asm")).sort()
      .map((n) => ({ name: libdir + "/" + n, text: text(path.join(libdir, n)) }))
  : [];

// The program source, the expected status, and a text the message holds.
const cases = [
  { name: "library", source: path.join(work, "library.c"), status: 0, taken: "puts.asm" },
  { name: "undefined", source: path.join(root, "tests/programs/run8080/undefined.c"), status: 3,
    message: /^.*undefined\.c:5: undefined reference to 'nosuch'$/ },
  { name: "tpa", source: path.join(root, "tests/programs/qcc/tpa.c"), status: 3,
    message: /^the program does not fit in the TPA: it ends at [0-9A-F]{4}H, above FD00H/ },
  { name: "toolarge", source: path.join(root, "tests/programs/qcc/toolarge.c"), status: 3,
    message: /^the program does not fit in 64 KiB$/ },
];

fs.writeFileSync(path.join(work, "library.c"), 'main()\n{\n    puts("Hello");\n}\n');
let failed = 0;
const fail = (what) => { console.error("FAIL: " + what); failed = 1; };
for (const c of cases) {
  const asm = path.join(work, c.name + ".asm");
  execFileSync(quindle, ["--module", "--globals", "-o", asm, "--", c.source], { stdio: ["ignore", "ignore", "inherit"] });
  // asm80 writes a failure's details on the console as well.
  const log = console.log;
  console.log = () => {};
  const result = link({
    startup: { name: path.join(root, "runtime/startup.a80"), text: text(path.join(root, "runtime/startup.a80")) },
    program: { label: "the compiled program (" + c.source + ")", text: text(asm) },
    modules: [],
    library,
    runtime: { name: path.join(root, "runtime/runtime.a80"), text: text(path.join(root, "runtime/runtime.a80")) },
    sources: [{ name: c.source, text: text(c.source) }],
  }, assembler);
  console.log = log;
  const com = path.join(work, c.name + ".com");
  const qcc = spawnSync("bash", [path.join(root, "tools/qcc"), "-o", com, "--", c.source], { encoding: "utf8" });
  if (result.status !== c.status) fail(`${c.name}: status ${result.status}, expected ${c.status}: ${result.message}`);
  if (qcc.status !== c.status) fail(`${c.name}: qcc's status ${qcc.status}, expected ${c.status}`);
  if (c.status === 0) {
    if (!Buffer.from(result.com).equals(fs.readFileSync(com))) fail(`${c.name}: the image differs from qcc's`);
    if (!result.listing.includes("CCEND:")) fail(`${c.name}: no table of symbols in the listing`);
    if (!result.taken.some((m) => m.endsWith("/" + c.taken))) fail(`${c.name}: ${c.taken} not taken in`);
  } else {
    if (!c.message.test(result.message)) fail(`${c.name}: message "${result.message}"`);
    if (qcc.stderr !== "qcc: " + result.message + "\n") fail(`${c.name}: qcc says "${qcc.stderr}"`);
    if (result.com !== null) fail(`${c.name}: an image for a program refused`);
  }
}
// The core reaches no file and no process: it imports nothing.
const core = text(path.join(root, "tools/link/link.mjs"));
if (/^\s*import\b|\brequire\(|\bprocess\./m.test(core)) fail("link.mjs imports, requires or uses process");
fs.rmSync(work, { recursive: true, force: true });
process.exitCode = failed;
