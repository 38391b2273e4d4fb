// The playground in Debian's headless Chromium (puppeteer-core), against
// tools/play on a free local port: the page loads cleanly, compiles, marks
// errors and lines, and runs programs on the CP/M machine with console
// input, a disk and a stop button. A failing test leaves a screenshot of
// the page in SHOTS (the folder of its name).
//
//   node --test browser.test.mjs   (environment: PLAY_BUILD, the CMake build
//   folder; CHROMIUM, the browser; SHOTS, where screenshots go)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const build = process.env.PLAY_BUILD || path.join(root, 'build-play');
const shots = process.env.SHOTS || path.join(build, 'play-screenshots');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const example = (name) => fs.readFileSync(path.join(root, 'examples', name), 'latin1');

let server;
let address;
let browser;
let profile;

before(async () => {
  server = spawn(path.join(root, 'tools/play'), ['--port', '0', '--build', build], { stdio: ['ignore', 'pipe', 'inherit'] });
  address = await new Promise((resolve, reject) => {
    let seen = '';
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(seen);
      if (m) resolve(m[0]);
    });
    server.on('exit', (code) => reject(new Error('tools/play ended with ' + code)));
  });
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quindle-play-'));
  // Chromium as root runs only without its sandbox; the other switches keep
  // it from reaching for the network.
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: chromium, args, headless: true });
  fs.rmSync(shots, { recursive: true, force: true });
  fs.mkdirSync(shots, { recursive: true });
});

after(async () => {
  await browser?.close();
  server?.kill();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

// Opens the page (with a fragment, if given) on a fresh storage, and
// notes every failed request, console error and uncaught exception.
async function openPage(fragment = '') {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 900 });
  const faults = [];
  page.on('console', (m) => m.type() === 'error' && faults.push('console: ' + m.text()));
  page.on('pageerror', (e) => faults.push('exception: ' + e.message));
  page.on('requestfailed', (r) => faults.push('request failed: ' + r.url()));
  page.on('response', (r) => r.status() >= 400 && faults.push('HTTP ' + r.status() + ': ' + r.url()));
  page.on('request', (r) => !r.url().startsWith(address) && !r.url().startsWith('blob:') && !r.url().startsWith('data:') &&
    faults.push('request outside the origin: ' + r.url()));
  await page.goto(address);
  await page.evaluate(() => localStorage.clear());
  await page.goto(address + fragment);
  await page.waitForSelector('body[data-ready=yes]', { timeout: 30000 });
  return { page, faults };
}

// Runs body with a page; on failure the page's screenshot is kept.
function pageTest(name, body, fragment = '') {
  test(name, async () => {
    const { page, faults } = await openPage(fragment);
    try {
      await body(page, faults);
      assert.deepEqual(faults, [], 'the page had faults');
    } catch (e) {
      await page.screenshot({ path: path.join(shots, name.replace(/[^A-Za-z0-9]+/g, '-') + '.png') });
      throw e;
    } finally {
      await page.close();
    }
  });
}

// ---- Helpers that work the page as a person does ----------------------------------

async function setSource(page, text) {
  await page.evaluate((t) => window.playground.setSource(t), text);
}

async function chooseExample(page, name) {
  await page.select('#example', name);
}

const text = (page, selector) => page.$eval(selector, (e) => e.innerText);
const terminalText = (page) => text(page, '#terminal .xterm-rows');

// The terminal draws what it was given on a later frame than the run's line
// of figures changes: waits for the pattern, then matches what is there, so
// that a failure shows the terminal's text.
async function terminalShows(page, pattern) {
  await waitForText(page, '#terminal .xterm-rows', pattern, 10000).catch(() => {});
  assert.match(await terminalText(page), pattern);
}

const assemblyText = (page) => page.evaluate(() => window.playground.assembly());
const sourceText = (page) => page.evaluate(() => window.playground.source());

async function waitForText(page, selector, pattern, timeout = 20000) {
  await page.waitForFunction(
    (s, p, f) => new RegExp(p, f).test(document.querySelector(s).innerText),
    { timeout, polling: 50 },
    selector,
    pattern.source,
    pattern.flags,
  );
}

async function compile(page) {
  await page.click('#compile');
  await waitForText(page, '#compile-status', /compiled|errors/);
}

// Runs the program and waits for its end (the run's line of figures).
async function runToEnd(page) {
  await page.click('#run');
  await waitForText(page, '#run-info', /return code|stopped/);
}

async function type(page, keys) {
  await page.focus('#terminal textarea');
  await page.keyboard.type(keys);
}

// ---- The cases ------------------------------------------------------------------------

pageTest('the page loads with no fault and no request outside its origin', async (page) => {
  assert.match(await text(page, 'header'), /Compile/);
  // The language levels are those quindle --help names, the default first,
  // and the compiler takes each of them.
  const help = execFileSync(path.join(build, 'quindle'), ['--help'], { encoding: 'latin1' });
  const levels = ['v1.2', ...[...help.matchAll(/-std=([a-z][A-Za-z0-9.]*)/g)].map((m) => m[1])];
  assert.deepEqual(await page.$$eval('#level option', (os) => os.map((o) => o.value)), [...new Set(levels)]);
  await chooseExample(page, 'hello.c');
  for (const level of new Set(levels)) {
    await page.select('#level', level);
    await compile(page);
    assert.match(await text(page, '#compile-status'), /^compiled/, level);
  }
  const cFiles = (dir) => fs.readdirSync(path.join(root, dir)).filter((n) => n.endsWith('.c')).sort();
  const examples = [...cFiles('examples'), ...cFiles('examples/c89').map((n) => 'c89/' + n)];
  assert.deepEqual(await page.$$eval('#example option', (os) => os.map((o) => o.value).filter((v) => v)), examples);
});

pageTest('the module options reach the compiler', async (page) => {
  await setSource(page, 'int shared;\nf(n) int n; { while (n) n--; }\n');
  await page.select('#build', 'module');
  await page.type('#labels', '500');
  await compile(page);
  assert.match(await text(page, '#compile-status'), /compiled: quindle --module --labels 500$/);
  const assembly = await assemblyText(page);
  assert.match(assembly, /^CC502:$/m);
  assert.doesNotMatch(assembly, /^QZSHARED:/m);
  // A module alone is no program: Run says so and runs nothing.
  await page.click('#run');
  assert.match(await text(page, '#messages'), /Only a program/);
  assert.equal(await text(page, '#run-info'), '');
});

pageTest('the .asm and the .COM download as built', async (page) => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quindle-downloads-'));
  try {
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
    await chooseExample(page, 'hello.c');
    await runToEnd(page);
    const size = Number(/PROGRAM\.COM (\d+) bytes/.exec(await text(page, '#run-info'))[1]);
    await page.click('#download-asm');
    await page.click('#download-com');
    const arrived = async (name) => {
      for (let k = 0; k < 100 && !fs.existsSync(path.join(folder, name)); k++) await new Promise((r) => setTimeout(r, 50));
      return fs.readFileSync(path.join(folder, name));
    };
    const asm = (await arrived('program.asm')).toString('latin1');
    assert.equal(asm.replace(/\r\n/g, '\n'), await assemblyText(page));
    assert.match(asm, /\r\n/);
    const com = await arrived('PROGRAM.COM');
    assert.equal(com.length, size);
    // The start-up code first takes the stack from the BDOS's address (LHLD 0006H, SPHL).
    assert.deepEqual([...com.subarray(0, 4)], [0x2a, 0x06, 0x00, 0xf9]);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

pageTest('hello.c compiles to assembly and runs to Hello, world!', async (page) => {
  await chooseExample(page, 'hello.c');
  await compile(page);
  assert.match(await text(page, '#compile-status'), /compiled/);
  const assembly = await assemblyText(page);
  assert.match(assembly, /^QZMAIN:$/m);
  assert.match(assembly, /CALL QZPUTS/);
  await runToEnd(page);
  await terminalShows(page, /A>PROGRAM\s+Hello, world!/);
  assert.match(await text(page, '#run-info'), /return code 0 · PROGRAM\.COM \d+ bytes · \d+ states = [\d.]+ ms at 2 MHz, [\d.]+ ms at 4 MHz/);
});

pageTest('a name defined nowhere is marked at the line that uses it', async (page) => {
  await setSource(page, 'main()\n{\n    puts("x");\n    nosuch(1);\n}\n');
  await page.click('#run');
  await waitForText(page, '#messages', /undefined reference/);
  assert.match(await text(page, '#messages'), /^qcc: program\.c:4: undefined reference to 'nosuch'$/m);
  const marked = await page.$$eval('#editor .cm-line', (lines) =>
    lines.map((l, k) => (l.querySelector('.cm-lintRange-error') ? k + 1 : 0)).filter((k) => k));
  assert.deepEqual(marked, [4]);
  assert.equal(await text(page, '#run-info'), '');
});

pageTest('an error is marked at its line with its message', async (page) => {
  await setSource(page, 'main()\n{\n    x = ;\n}\n');
  await compile(page);
  assert.match(await text(page, '#compile-status'), /errors/);
  assert.match(await text(page, '#messages'), /^program\.c:3:\d+: error: /m);
  // The editor marks the range in the third line, and its gutter.
  const marked = await page.$$eval('#editor .cm-line', (lines) =>
    lines.map((l, k) => (l.querySelector('.cm-lintRange-error') ? k + 1 : 0)).filter((k) => k));
  assert.deepEqual(marked, [3]);
  assert.equal(await assemblyText(page), '');
  assert.equal(await page.$eval('#download-asm', (b) => b.disabled), true);
});

pageTest('choosing a line marks the code made from it, and back', async (page) => {
  await chooseExample(page, 'hello.c');
  await compile(page);
  const source = example('hello.c').split('\n');
  const line = source.findIndex((l) => l.includes('puts("Hello, world!")')) + 1;
  // A click in the source line marks its code: the argument's address and the call.
  await page.evaluate((n) => window.playground.chooseLine('source', n), line);
  const marked = await page.$$eval('#assembly .cm-line.cm-mapped', (lines) => lines.map((l) => l.innerText.trim()));
  assert.ok(marked.includes('CALL QZPUTS'), 'marked: ' + marked.join(' | '));
  assert.ok(!marked.includes('CALL QZPUTCHAR'), 'marked: ' + marked.join(' | '));
  // A click on the call in the assembly marks the source line.
  const call = (await assemblyText(page)).split('\n').findIndex((l) => l.trim() === 'CALL QZPUTS') + 1;
  await page.evaluate((n) => window.playground.chooseLine('assembly', n), call);
  const back = await page.$$eval('#editor .cm-line.cm-mapped', (lines) => lines.map((l) => l.innerText.trim()));
  assert.deepEqual(back, ['puts("Hello, world!");']);
});

// Programs that take typed input: the keys, and what the console shows.
const typedCases = [
  { name: 'upcase.c takes typed lines and Ctrl-Z ends them', example: 'upcase.c',
    keys: ['hello, world\r', 'Second Line\r', '\x1a\r'], shows: /HELLO, WORLD\r?\nSECOND LINE\r?\n\^Z/, status: 0 },
  { name: 'BDOS 10 edits the line: backspace and Ctrl-X', example: 'upcase.c',
    keys: ['abd\x7fc\r', 'junk\x18ok\r', '\x1a\r'], shows: /ABC\s[\s\S]*OK/, status: 0 },
  { name: 'Ctrl-C at the start of a line ends the program', example: 'upcase.c',
    keys: ['\x03'], shows: /\^C/, status: 0 },
];
for (const c of typedCases) {
  pageTest(c.name, async (page) => {
    await chooseExample(page, c.example);
    await page.click('#run');
    await waitForText(page, '#run-info', /running/);
    for (const k of c.keys) {
      await type(page, k);
      await new Promise((r) => setTimeout(r, 100));
    }
    await waitForText(page, '#run-info', /return code/);
    await terminalShows(page, c.shows);
    assert.match(await text(page, '#run-info'), new RegExp('^return code ' + c.status + ' '));
  });
}

pageTest('a C89 example chooses the C89 level, finds the library headers and runs', async (page) => {
  await chooseExample(page, 'c89/calc.c');
  assert.equal(await page.$eval('#level', (e) => e.value), 'c89');
  await compile(page);
  assert.match(await text(page, '#compile-status'), /^compiled: quindle -std=c89 --module --globals$/);
  await page.click('#run');
  await waitForText(page, '#run-info', /running/);
  for (const k of ['1 + 2 * 3\r', '\x1a\r']) {
    await type(page, k);
    await new Promise((r) => setTimeout(r, 100));
  }
  await waitForText(page, '#run-info', /return code/);
  // The typed CR only returns the carriage (the console echoes it so), and
  // the answer, 7, is written over the line's first character.
  await terminalShows(page, /A>PROGRAM\s+7 \+ 2 \* 3\s+\^Z/);
  assert.match(await text(page, '#run-info'), /^return code 0 /);
});

// Programs that end otherwise than by a warm boot: the status and the
// machine's message, as emu8080 gives them.
const endCases = [
  { name: 'HLT', body: '#asm\n\tHLT\n#endasm\n', status: 123, message: /emu8080: HLT at address [0-9A-F]{4}H without an exit/ },
  { name: 'a BDOS function not served', body: '#asm\n\tMVI C,99\n\tCALL 5\n#endasm\n', status: 122,
    message: /emu8080: BDOS function 99 is not served \(called with the return address [0-9A-F]{4}H\)/ },
];
for (const c of endCases) {
  pageTest('a run that ends by ' + c.name + ' gives its status and message', async (page) => {
    await setSource(page, 'main()\n{\n' + c.body + '}\n');
    await runToEnd(page);
    assert.match(await text(page, '#run-info'), new RegExp('^return code ' + c.status + ' · '));
    await terminalShows(page, c.message);
  });
}

pageTest('a program reads and writes disk files, which the list shows', async (page) => {
  // A file made in the page, copied by copy.c, and the copy in the list.
  await page.type('#new-file', 'letter.txt');
  await page.click('#add-file');
  await page.type('#file-text', 'Dear reader,\nthis went through CP/M.\n');
  await page.click('#file-save');
  await chooseExample(page, 'copy.c');
  await page.type('#arguments', 'letter.txt copy.txt');
  await runToEnd(page);
  assert.match(await text(page, '#run-info'), /^return code 0 /);
  const rows = await page.$$eval('#disk tbody tr', (rs) => rs.map((r) => [r.cells[0].innerText, r.cells[1].innerText]));
  // The letter is kept with CP/M's CR LF line ends; the copy holds whole
  // records: 128 bytes, the text and Ctrl-Z after it.
  assert.deepEqual(rows, [['COPY.TXT', '128'], ['LETTER.TXT', '39']]);
  await page.click('#disk tbody tr[data-name="COPY.TXT"] button');
  const copied = await page.$eval('#file-text', (t) => t.value);
  assert.equal(copied, 'Dear reader,\nthis went through CP/M.\n' + '\x1a'.repeat(128 - 39));
});

pageTest('an endless loop is stopped by the button and the page stays responsive', async (page) => {
  await setSource(page, 'main()\n{\n    while (1)\n        ;\n}\n');
  await page.click('#run');
  await waitForText(page, '#run-info', /running/);
  await new Promise((r) => setTimeout(r, 1000));
  // The page answers while the machine runs.
  const started = Date.now();
  assert.equal(await page.evaluate(() => 6 * 7), 42);
  assert.ok(Date.now() - started < 2000);
  await page.click('#stop');
  await waitForText(page, '#run-info', /stopped/);
  await terminalShows(page, /\[stopped\]/);
  // And the next program runs.
  await chooseExample(page, 'hello.c');
  await runToEnd(page);
  await terminalShows(page, /Hello, world!/);
});

// The optimization levels: what the page hands to the compiler (its
// status line shows the command line) and to qcc for the same build.
const optimizeLevels = [
  { value: '0', options: [], shown: /^compiled: quindle --module --globals$/ },
  { value: '1', options: ['-O'], shown: /^compiled: quindle -O --module --globals$/ },
  { value: '2', options: ['-O2'], shown: /^compiled: quindle -O2 --module --globals$/ },
];

// The .COM that qcc builds from source with options, as bytes.
function qccBuild(source, options) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quindle-qcc-'));
  try {
    fs.writeFileSync(path.join(dir, 'program.c'), source, 'latin1');
    execFileSync(path.join(root, 'tools/qcc'), [...options, '-o', 'PROGRAM.COM', 'program.c'], {
      cwd: dir,
      env: { ...process.env, QCC_QUINDLE: path.join(build, 'quindle'), QCC_LIBDIR: path.join(build, 'lib') },
    });
    return [...fs.readFileSync(path.join(dir, 'PROGRAM.COM'))];
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// primes.c, and a program that calls library modules written in C, whose
// code differs with -O (abs, putdec): the .COM shows which library was taken.
const levelPrograms = [
  { name: 'primes.c', source: example('primes.c'), shows: /\b97\b/ },
  { name: 'abs and putdec', shows: /^30000\r?\n-32768$/m,
    source: 'main()\n{\n    int i, s;\n    s = 0;\n    i = 1;\n    while (i <= 200) {\n        s = s + abs(100 - i) * 3;\n' +
      '        i++;\n    }\n    putdec(s);\n    putchar(10);\n    putdec(-32768);\n    putchar(10);\n    return 0;\n}\n' },
];
for (const program of levelPrograms) {
  pageTest('each -O level is handed on, builds the .COM qcc builds, and runs ' + program.name + ' with the same output in fewer states', async (page) => {
    await setSource(page, program.source);
    const runs = [];
    for (const level of optimizeLevels) {
      await page.select('#optimize', level.value);
      await compile(page);
      assert.match(await text(page, '#compile-status'), level.shown);
      const assembly = await assemblyText(page);
      await runToEnd(page);
      const info = await text(page, '#run-info');
      assert.match(info, /^return code 0 /, 'the run at -O' + level.value + ': ' + info + ' ' + (await text(page, '#messages')));
      // The program and the library (lib-O for every level but none) as qcc puts them together.
      assert.deepEqual(await page.evaluate(() => window.playground.com()), qccBuild(program.source, level.options),
        'the .COM at -O' + level.value);
      // The terminal's text from this run's command line on.
      const all = await page.evaluate(() => window.playground.console());
      const output = all.slice(all.lastIndexOf('A>PROGRAM')).trimEnd();
      runs.push({ assembly, states: Number(/(\d+) states/.exec(info)[1]), output });
    }
    assert.match(runs[0].output, program.shows);
    assert.match(runs[2].assembly, /^; compiled through the trees \(-O2\)$/m);
    for (let k = 1; k < runs.length; k++) {
      assert.equal(runs[k].output, runs[0].output, 'the output at -O' + k);
      assert.notEqual(runs[k].assembly, runs[k - 1].assembly);
      assert.ok(runs[k].states < runs[k - 1].states, `states ${runs.map((r) => r.states).join(' then ')}`);
    }
  });
}

// The marks at each level: where the code comes from the V1.2 code
// generator (-O, and -O2 when the trees leave a program to it, as they
// leave one with an #asm block) the source line marks its call; the code
// of the trees and of the C89 level copies no source lines: nothing is
// marked, and the page says why.
const markCases = [
  { name: '-O', optimize: '1', source: example('hello.c'), marked: true },
  { name: '-O2 through the trees', optimize: '2', source: example('hello.c'), note: /not marked: the code of -O2 is made from the trees/ },
  { name: '-O2 with an #asm block', optimize: '2', source: example('hello.c') + '#asm\n\tNOP\n#endasm\n', marked: true },
  { name: 'the C89 level', optimize: '1', level: 'c89', source: example('hello.c'), note: /not marked: the C89 level copies no source lines/ },
];
for (const c of markCases) {
  pageTest('the lines marked at ' + c.name, async (page) => {
    await setSource(page, c.source);
    if (c.level) await page.select('#level', c.level);
    await page.select('#optimize', c.optimize);
    await compile(page);
    assert.match(await text(page, '#compile-status'), /^compiled/);
    const line = c.source.split('\n').findIndex((l) => l.includes('puts("Hello, world!")')) + 1;
    // The call (the trees' code calls a function of the file at its own label: then main's first line).
    const code = (await assemblyText(page)).split('\n');
    const call = (code.includes('\tCALL QZPUTS') ? code.indexOf('\tCALL QZPUTS') : code.indexOf('QZMAIN:')) + 1;
    assert.ok(call > 0, 'the call or main is in the code');
    await page.evaluate((n) => window.playground.chooseLine('source', n), line);
    const marked = await page.$$eval('#assembly .cm-line.cm-mapped', (lines) => lines.map((l) => l.innerText.trim()));
    await page.evaluate((n) => window.playground.chooseLine('assembly', n), call);
    const back = await page.$$eval('#editor .cm-line.cm-mapped', (lines) => lines.map((l) => l.innerText.trim()));
    const note = await text(page, '#mapping-note');
    if (c.marked) {
      assert.ok(marked.includes('CALL QZPUTS'), 'marked: ' + marked.join(' | '));
      assert.deepEqual(back, ['puts("Hello, world!");']);
      assert.equal(note, '');
    } else {
      assert.deepEqual([marked, back], [[], []]);
      assert.match(note, c.note);
    }
  });
}

const sharedSource = 'main()\n{\n    puts("shared");\n}\n';
pageTest('the address carries the source to another page', async (page) => {
  await setSource(page, sharedSource);
  await page.click('#share');
  const url = page.url();
  assert.match(url, /#code=/);
  const other = await openPage(url.slice(url.indexOf('#')));
  try {
    assert.equal(await sourceText(other.page), sharedSource);
    assert.deepEqual(other.faults, []);
  } finally {
    await other.page.close();
  }
});

pageTest('the source is kept between visits', async (page) => {
  await setSource(page, sharedSource);
  await new Promise((r) => setTimeout(r, 600));
  await page.goto(address);
  await page.waitForSelector('body[data-ready=yes]');
  assert.equal(await sourceText(page), sharedSource);
});
