// unused.mjs PROGRAM.a80: the run-time modules of a linked program (each
// from its line ";;; module NAME" to the next, or to the zero storage)
// that define no name used outside them, one a line.
import fs from "node:fs";
import { names } from "../../tools/link/link.mjs";

const lines = fs.readFileSync(process.argv[2], "utf8").split("\n");
const modules = [];
const outside = [];
let current = null;
for (const line of lines) {
  const m = /^;;; module ([A-Za-z0-9_]+)/.exec(line);
  if (m) {
    current = { name: m[1], lines: [] };
    modules.push(current);
  } else if (/^CCZERO:/.test(line)) {
    current = null;
  }
  (current ? current.lines : outside).push(line);
}
for (const m of modules) {
  const defined = names(m.lines.join("\n")).defined;
  const elsewhere = new Set();
  for (const other of modules) if (other !== m) names(other.lines.join("\n")).used.forEach((n) => elsewhere.add(n));
  names(outside.join("\n")).used.forEach((n) => elsewhere.add(n));
  if (!defined.some((n) => elsewhere.has(n))) console.log(m.name);
}
