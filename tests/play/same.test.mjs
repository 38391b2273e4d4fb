// The playground's parts give what the native tools give: the WebAssembly
// compiler the same assembly text, reports and status as quindle; the
// page's putting together the same .COM as qcc; the WebAssembly machine the
// same console output, return code, clock states and disk files as
// emu8080. On the examples and on a series of random programs
// (tests/differential/progen.py).
//
//   node --test same.test.mjs   (environment: QUINDLE, EMU8080, QCC, LIBDIR,
//   WASM, the folder of quindle.mjs and emu8080.mjs; PYTHON3)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, execFileSync, spawnSync } from 'node:child_process';
import { promisify } from 'node:util';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { loadCompiler } from '../../play/src/compiler.mjs';
import { createRequire } from 'node:module';
import { buildProgram } from '../../play/src/program.mjs';
import { wrapMachine, runWhole } from '../../play/src/machine-run.mjs';

const require = createRequire(import.meta.url);
const assembler = { ASM: require('asm80/asm.js'), cpu: require('asm80/monolith.js').I8080 };
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const env = (name) => {
  assert.ok(process.env[name], name + ' is not set');
  return process.env[name];
};
const quindle = env('QUINDLE');
const emu8080 = env('EMU8080');
const libDir = env('LIBDIR');
const wasm = env('WASM');
const python = process.env.PYTHON3 || 'python3';
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quindle-same-'));
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));

const createCompiler = (await import(pathToFileURL(path.join(wasm, 'quindle.mjs')))).default;
const createMachine = (await import(pathToFileURL(path.join(wasm, 'machine.mjs')))).default;
// The C library's headers, as the page's data gives them.
const headers = {};
for (const name of fs.readdirSync(path.join(root, 'lib/include')).sort()) {
  if (name.endsWith('.h')) headers[name] = fs.readFileSync(path.join(root, 'lib/include', name), 'latin1');
}
const compiler = await loadCompiler(createCompiler, { wasmBinary: fs.readFileSync(path.join(wasm, 'quindle.wasm')) }, headers);
const machineModule = await WebAssembly.compile(fs.readFileSync(path.join(wasm, 'machine.wasm')));

function folder(dir) {
  const files = {};
  for (const name of fs.readdirSync(dir).sort()) if (name.endsWith('.asm')) files[name] = fs.readFileSync(path.join(dir, name), 'latin1');
  return files;
}
const library = {
  startup: fs.readFileSync(path.join(root, 'runtime/startup.a80'), 'latin1'),
  runtime: fs.readFileSync(path.join(root, 'runtime/runtime.a80'), 'latin1'),
  plain: folder(libDir),
  optimized: fs.existsSync(libDir + '-O') ? folder(libDir + '-O') : folder(libDir),
};

// ---- The native tools -----------------------------------------------------------------

function nativeCompile(source, options) {
  const dir = fs.mkdtempSync(path.join(work, 'c-'));
  fs.writeFileSync(path.join(dir, 'program.c'), source, 'latin1');
  const run = spawnSync(quindle, [...options, '-o', 'program.asm', '--', 'program.c'], { cwd: dir, encoding: 'latin1' });
  const output = path.join(dir, 'program.asm');
  return {
    status: run.status,
    assembly: fs.existsSync(output) ? fs.readFileSync(output, 'latin1') : '',
    reports: run.stdout + run.stderr,
  };
}

async function qcc(source, options) {
  const dir = fs.mkdtempSync(path.join(work, 'q-'));
  fs.writeFileSync(path.join(dir, 'program.c'), source, 'latin1');
  await promisify(execFile)(path.join(root, 'tools/qcc'), [...options, '-o', 'PROGRAM.COM', 'program.c'], {
    cwd: dir,
    env: { ...process.env, QCC_QUINDLE: quindle, QCC_LIBDIR: libDir },
  });
  return new Uint8Array(fs.readFileSync(path.join(dir, 'PROGRAM.COM')));
}

// Runs the jobs (functions giving promises), a few at a time, in order.
async function inParallel(jobs, width = 8) {
  const results = new Array(jobs.length);
  let next = 0;
  const lane = async () => {
    while (next < jobs.length) {
      const k = next++;
      results[k] = await jobs[k]();
    }
  };
  await Promise.all(Array.from({ length: width }, lane));
  return results;
}

function diskFiles(dir) {
  const files = {};
  for (const name of fs.readdirSync(dir).sort()) files[name] = new Uint8Array(fs.readFileSync(path.join(dir, name)));
  return files;
}

function nativeRun(com, { args = [], input = '', files = {} }) {
  const dir = fs.mkdtempSync(path.join(work, 'r-'));
  fs.mkdirSync(path.join(dir, 'disk'));
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, 'disk', name), bytes);
  fs.writeFileSync(path.join(dir, 'PROGRAM.COM'), com);
  const run = spawnSync(emu8080, ['--cycles', path.join(dir, 'PROGRAM.COM'), ...args], {
    cwd: path.join(dir, 'disk'),
    input: Buffer.from(input, 'latin1'),
  });
  // --cycles ends standard error with "emu8080: N states".
  const errors = run.stderr.toString('latin1').split('\n').filter((l) => l !== '');
  const states = /^emu8080: (\d+) states$/.exec(errors.pop() || '');
  return { status: run.status, output: new Uint8Array(run.stdout), states: states ? Number(states[1]) : null,
    messages: errors, files: diskFiles(path.join(dir, 'disk')) };
}

// ---- The WebAssembly machine, its input whole as emu8080's above ---------------

async function wasmRun(com, { args = [], input = '', files = {} }) {
  const machine = await createMachine({
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(machineModule, imports).then((instance) => receive(instance, machineModule));
      return {};
    },
  });
  return runWhole(wrapMachine(machine), { com, args, files, input: Buffer.from(input, 'latin1') });
}

// ---- The programs ------------------------------------------------------------------------

const letter = 'Dear reader,\r\nthese lines went\r\nthrough CP/M.\r\nzebra\r\napple\r\n';
const examples = [
  { name: 'hello.c' },
  { name: 'primes.c' },
  { name: 'numbers.c', input: '42\n-1\n-32768\n' },
  { name: 'upcase.c', input: 'Hello\nworld\n' },
  { name: 'args.c', args: ['one', 'two', 'three'] },
  { name: 'wc.c', args: ['LETTER.TXT'], files: { 'LETTER.TXT': letter } },
  { name: 'sort.c', args: ['LETTER.TXT'], files: { 'LETTER.TXT': letter } },
  { name: 'hexdump.c', args: ['LETTER.TXT'], files: { 'LETTER.TXT': letter } },
  { name: 'type.c', args: ['LETTER.TXT'], files: { 'LETTER.TXT': letter } },
  { name: 'copy.c', args: ['LETTER.TXT', 'COPY.TXT'], files: { 'LETTER.TXT': letter } },
  { name: 'upcasef.c', args: ['LETTER.TXT', 'UP.TXT'], files: { 'LETTER.TXT': letter } },
  { name: 'copy.c', args: ['MISSING.TXT', 'COPY.TXT'] },
].map((c) => ({
  ...c,
  source: fs.readFileSync(path.join(root, 'examples', c.name), 'latin1'),
  files: Object.fromEntries(Object.entries(c.files || {}).map(([n, t]) => [n, Buffer.from(t, 'latin1')])),
}));

// The C89 examples, which include the library's headers.
const c89Examples = fs.readdirSync(path.join(root, 'examples/c89')).filter((n) => n.endsWith('.c')).sort().map((name) => ({
  name: 'c89/' + name,
  source: fs.readFileSync(path.join(root, 'examples/c89', name), 'latin1'),
}));

const seeds = Array.from({ length: 12 }, (_, k) => k + 1);
const generated = seeds.map((seed) => ({
  name: 'progen ' + seed,
  source: execFileSync(python, [path.join(root, 'tests/differential/progen.py'), String(seed)], { encoding: 'latin1' }),
  files: {},
}));

const compileCases = [
  ...examples.filter((c, k) => examples.findIndex((d) => d.name === c.name) === k),
  ...generated,
  { name: 'errors', source: 'main()\n{\n    x = ;\n    y(;\n}\n' },
  { name: 'an unclosed comment', source: 'main() { /* never ends\n' },
  // -O2 leaves a program with an #asm block to the V1.2 code generator,
  // which writes the output file once more.
  { name: 'an #asm block', source: 'main()\n{\n    int i;\n    i = 2;\n#asm\n\tNOP\n#endasm\n    return i;\n}\n' },
];
const optionSets = [['--module', '--globals'], ['-O', '--module', '--globals'], ['-O2', '--module', '--globals'], [], ['-c', '-O'],
  ['-c', '-O2'], ['--module', '--labels', '500']];

test('the WebAssembly compiler writes what quindle writes', () => {
  const c89Options = [['-std=c89'], ['-std=c89', '-O', '--module', '--globals'], ['-std=c89', '-c']];
  const cases = [...compileCases.map((c) => ({ c, sets: optionSets })), ...c89Examples.map((c) => ({ c, sets: c89Options }))];
  for (const { c, sets } of cases) {
    for (const options of sets) {
      const native = nativeCompile(c.source, options);
      const page = compiler.compile(c.source, options, 'program.c');
      assert.deepEqual(page, native, `${c.name} with ${options.join(' ')}`);
    }
  }
});

test('a C89 example put together by the page runs as qcc -std=c89 builds it', async () => {
  const c = {
    ...c89Examples.find((e) => e.name === 'c89/wordfreq.c'),
    input: fs.readFileSync(path.join(root, 'tests/c89/examples/wordfreq.in'), 'latin1'),
    files: {},
  };
  for (const optimize of [false, true]) {
    const options = ['-std=c89', ...(optimize ? ['-O'] : [])];
    const compiled = compiler.compile(c.source, [...options, '--module', '--globals']);
    assert.equal(compiled.status, 0, compiled.reports);
    const linked = buildProgram({ assembly: compiled.assembly, source: c.source, library, optimized: optimize, assembler });
    const com = await qcc(c.source, options);
    assert.deepEqual(linked.com, com, c.name + ': the .COM');
    const page = await wasmRun(com, c);
    assert.deepEqual(page, nativeRun(com, c), c.name + ': the run');
    assert.match(Buffer.from(page.output).toString('latin1'), /the/);
  }
});

// asm80 takes a while for each program: the runs take the examples and the
// first few generated programs, at each level of -O (the library of -O for
// all but none).
test('the page puts programs together as qcc does, and the WebAssembly machine runs them as emu8080', async () => {
  const levels = [[], ['-O'], ['-O2']];
  const programs = [...examples, ...generated.slice(0, 2)].flatMap((c) => levels.map((level) => ({ c, level })));
  const coms = await inParallel(programs.map(({ c, level }) => () => qcc(c.source, level)));
  for (const [k, { c, level }] of programs.entries()) {
    const what = `${c.name}${level.length ? ' with ' + level[0] : ''}`;
    const compiled = compiler.compile(c.source, [...level, '--module', '--globals']);
    assert.equal(compiled.status, 0, what + ': ' + compiled.reports);
    const linked = buildProgram({ assembly: compiled.assembly, source: c.source, library, optimized: level.length > 0, assembler });
    const com = coms[k];
    assert.deepEqual(linked.com, com, what + ': the .COM');
    const native = nativeRun(com, c);
    const page = await wasmRun(com, c);
    assert.deepEqual(page, native, what + ': the run');
    assert.ok(native.states > 0, what + ': states counted');
  }
});
