// node data.mjs ROOT LIBDIR LIBDIR_O QUINDLE OUT: writes the page's data
// (OUT, JSON): the examples (the C89 ones as c89/NAME.c), the C library's
// headers, the run-time and the C library's modules (as qcc takes them,
// without and with -O), and the language levels that the compiler's
// --help lists.
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';

const [root, libDir, libDirOptimized, quindle, out] = process.argv.slice(2);
const read = (file) => fs.readFileSync(file, 'latin1');

function folder(dir, extension) {
  const files = {};
  for (const name of fs.readdirSync(dir).sort()) {
    if (name.endsWith(extension) && fs.statSync(path.join(dir, name)).isFile()) files[name] = read(path.join(dir, name));
  }
  return files;
}

// v1.2, the default, first; then every other -std=NAME the help names
// (a name in capitals, as -std=LEVEL, stands for one).
const help = execFileSync(quindle, ['--help'], { encoding: 'latin1' });
const levels = ['v1.2'];
for (const m of help.matchAll(/-std=([a-z][A-Za-z0-9.]*)/g)) if (!levels.includes(m[1])) levels.push(m[1]);

const c89Examples = folder(path.join(root, 'examples', 'c89'), '.c');
const data = {
  examples: {
    ...folder(path.join(root, 'examples'), '.c'),
    ...Object.fromEntries(Object.entries(c89Examples).map(([name, text]) => ['c89/' + name, text])),
  },
  headers: folder(path.join(root, 'lib', 'include'), '.h'),
  levels,
  library: {
    startup: read(path.join(root, 'runtime/startup.a80')),
    runtime: read(path.join(root, 'runtime/runtime.a80')),
    plain: folder(libDir, '.asm'),
    optimized: fs.existsSync(libDirOptimized) ? folder(libDirOptimized, '.asm') : folder(libDir, '.asm'),
  },
};
fs.writeFileSync(out, JSON.stringify(data));
