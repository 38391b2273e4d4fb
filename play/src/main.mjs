// The playground page: the editor, the compiler's controls and output, the
// CP/M machine's console and disk. Everything runs in the page; the server
// only hands out these files.
import { EditorView, basicSetup } from 'codemirror';
import { EditorState, StateEffect, StateField } from '@codemirror/state';
import { Decoration } from '@codemirror/view';
import { cpp } from '@codemirror/lang-cpp';
import { setDiagnostics, lintGutter } from '@codemirror/lint';
import { Terminal } from '@xterm/xterm';
import createCompiler from 'quindle-wasm/quindle.mjs';
import { loadCompiler } from './compiler.mjs';
import { lineMap, madeThroughTrees, parseReports } from './mapping.mjs';
import { buildProgram } from './program.mjs';
import { startRun } from './machine.mjs';
import { encodeSource, decodeSource } from './share.mjs';

// asm80, from the classic script asm80.js (asm80-script.mjs).
const assembler = () => globalThis.quindleAsm80;

const $ = (id) => document.getElementById(id);
const storageKey = 'quindle-play-source';
const sourceName = 'program.c';
const latin1 = new TextDecoder('latin1');

// ---- Marking the lines made from one another ---------------------------------

const setMarks = StateEffect.define();
const marks = StateField.define({
  create: () => Decoration.none,
  update(value, tr) {
    value = value.map(tr.changes);
    for (const e of tr.effects) {
      if (!e.is(setMarks)) continue;
      const doc = tr.state.doc;
      const ranges = e.value
        .filter((n) => n >= 1 && n <= doc.lines)
        .sort((a, b) => a - b)
        .map((n) => Decoration.line({ class: 'cm-mapped' }).range(doc.line(n).from));
      value = Decoration.set(ranges);
    }
    return value;
  },
  provide: (f) => EditorView.decorations.from(f),
});

function markLines(view, lines) {
  const effects = [setMarks.of(lines)];
  if (lines.length && lines[0] <= view.state.doc.lines) {
    effects.push(EditorView.scrollIntoView(view.state.doc.line(lines[0]).from, { y: 'center' }));
  }
  view.dispatch({ effects });
}

// ---- State ----------------------------------------------------------------------

const state = {
  data: null,         // examples, library modules, language levels
  compiler: null,
  compiled: null,     // { source, key, status, assembly, map, reports }
  com: null,
  run: null,
  files: new Map(),   // the disk: name -> bytes
  editing: null,
};

let editor;
let assemblyView;
let terminal;

function selectedLine(view) {
  return view.state.doc.lineAt(view.state.selection.main.head).number;
}

function makeEditor(text) {
  editor = new EditorView({
    parent: $('editor'),
    state: EditorState.create({
      doc: text,
      extensions: [
        basicSetup,
        cpp(),
        lintGutter(),
        marks,
        EditorView.updateListener.of((u) => {
          if (u.docChanged) sourceChanged();
          if (u.selectionSet && !u.docChanged && u.view.hasFocus) sourceLineChosen(selectedLine(u.view));
        }),
      ],
    }),
  });
  assemblyView = new EditorView({
    parent: $('assembly'),
    state: EditorState.create({
      doc: '',
      extensions: [
        basicSetup,
        EditorState.readOnly.of(true),
        marks,
        EditorView.updateListener.of((u) => {
          if (u.selectionSet && u.view.hasFocus) assemblyLineChosen(selectedLine(u.view));
        }),
      ],
    }),
  });
}

function source() {
  return editor.state.doc.toString();
}

function setSource(text) {
  editor.dispatch({ changes: { from: 0, to: editor.state.doc.length, insert: text } });
}

// ---- Options ----------------------------------------------------------------------

// The optimization levels as the command line takes them: none (-O0, the
// default, so no option), -O (the peephole pass) and -O2.
const optimizeOptions = { 0: [], 1: ['-O'], 2: ['-O2'] };

function compileOptions() {
  const options = [...(optimizeOptions[$('optimize').value] || [])];
  const level = $('level').value;
  if (level !== state.data.levels[0]) options.push('-std=' + level);
  const build = $('build').value;
  if (build === 'program' || build === 'module-globals') options.push('--module', '--globals');
  else if (build === 'module') options.push('--module');
  else if (build === 'module-first') options.push('--module', '--first');
  const labels = $('labels').value.trim();
  if (build !== 'program' && labels !== '') options.push('--labels', labels);
  return options;
}

function showMessages(lines) {
  const box = $('messages');
  box.textContent = '';
  for (const { text, kind } of lines) {
    const span = document.createElement('span');
    span.className = kind || '';
    span.textContent = text + '\n';
    box.appendChild(span);
  }
}

// ---- Compiling ------------------------------------------------------------------

function compile() {
  const text = source();
  const options = compileOptions();
  const key = text + '\0' + options.join('\n');
  if (state.compiled && state.compiled.key === key) return state.compiled;
  const shown = state.compiler.compile(text, options, sourceName);
  const { map, note } = shown.status === 0 ? mapLines(text, shown.assembly, options) : { map: null, note: '' };
  // Every level but none takes the library compiled with -O, as qcc does.
  const optimized = $('optimize').value !== '0';
  state.compiled = { key, options, optimized, source: text, ...shown, map };
  state.com = null;
  markLines(editor, []);
  markLines(assemblyView, []);
  $('mapping-note').textContent = note;

  const reports = parseReports(shown.reports, sourceName);
  const doc = editor.state.doc;
  const diagnostics = reports.map((r) => {
    const line = doc.line(Math.min(Math.max(r.line, 1), doc.lines));
    const from = Math.min(line.from + Math.max(r.column - 1, 0), line.to);
    return { from, to: Math.min(from + 1, line.to), severity: r.severity === 'note' ? 'info' : r.severity, message: r.message };
  });
  editor.dispatch(setDiagnostics(editor.state, diagnostics));
  assemblyView.dispatch({ changes: { from: 0, to: assemblyView.state.doc.length, insert: shown.assembly.replace(/\r\n/g, '\n') } });
  const status = $('compile-status');
  status.textContent = shown.status === 0 ? 'compiled: quindle ' + options.join(' ') : 'errors';
  status.className = shown.status === 0 ? 'ok' : 'error';
  const lines = shown.reports.replace(/\n$/, '').split('\n').filter((l) => l !== '');
  showMessages(
    lines.length
      ? lines.map((text) => ({ text, kind: /: error: /.test(text) ? 'error' : '' }))
      : [{ text: 'No errors.', kind: 'ok' }],
  );
  $('download-asm').disabled = shown.status !== 0;
  $('download-com').disabled = true;
  return state.compiled;
}

// Which assembly lines each source line becomes, from the compiler's -c
// output (the source lines copied as comments); or, where that output
// copies none or is not the code shown, no mapping and the reason, so
// that no line is ever marked wrongly.
function mapLines(text, assembly, options) {
  // -c takes the V1.2 code generator, never the trees: their code is not
  // the code that -c writes. (The trees take no #asm block, so the mark is
  // the compiler's own.)
  if (options.includes('-O2') && madeThroughTrees(assembly)) {
    return { map: null, note: 'Lines are not marked: the code of -O2 is made from the trees, which keep no source lines.' };
  }
  const commented = state.compiler.compile(text, ['-c', ...options], sourceName);
  const map = commented.status === 0 ? lineMap(text, assembly, commented.assembly) : null;
  if (map) return { map, note: '' };
  const why = options.includes('-std=c89') ? 'the C89 level copies no source lines into its code' : 'this code copies no source lines';
  return { map: null, note: 'Lines are not marked: ' + why + '.' };
}

// The names defined nowhere that putting the program together reports
// ("program.c:LINE: undefined reference to 'name'") are marked at their
// lines, as the compiler's errors are.
function markLinkReports(message) {
  const doc = editor.state.doc;
  const diagnostics = [];
  for (const m of message.matchAll(/^program\.c:(\d+): (.*)$/gm)) {
    const line = doc.line(Math.min(Math.max(Number(m[1]), 1), doc.lines));
    diagnostics.push({ from: line.from, to: line.to, severity: 'error', message: m[2] });
  }
  editor.dispatch(setDiagnostics(editor.state, diagnostics));
}

function sourceLineChosen(line) {
  const map = state.compiled && state.compiled.map;
  if (!map || state.compiled.key.split('\0')[0] !== source()) return;
  markLines(assemblyView, map.toAssembly.get(line) || []);
  markLines(editor, [line]);
}

function assemblyLineChosen(line) {
  const map = state.compiled && state.compiled.map;
  if (!map) return;
  const from = map.toSource[line - 1] || 0;
  markLines(editor, from ? [from] : []);
  markLines(assemblyView, from ? map.toAssembly.get(from) : [line]);
}

// ---- Putting the program together and running it ---------------------------------

function build() {
  const compiled = compile();
  if (compiled.status !== 0) return null;
  if ($('build').value !== 'program') {
    showMessages([{ text: 'Only a program (the Build setting "program") can run on the machine.', kind: 'error' }]);
    return null;
  }
  if (state.com) return state.com;
  const result = buildProgram({
    assembly: compiled.assembly,
    source: compiled.source,
    library: state.data.library,
    optimized: compiled.optimized,
    assembler: assembler(),
  });
  if (!result.com) {
    // As qcc says it: what asm80 itself wrote, then each line of the refusal.
    const said = (text, prefix) => text.split('\n').filter((l) => l !== '').map((l) => ({ text: prefix + l, kind: 'error' }));
    showMessages([...said(result.output, ''), ...said(result.message, 'qcc: ')]);
    markLinkReports(result.message);
    return null;
  }
  state.com = result.com;
  $('download-com').disabled = false;
  return state.com;
}

function splitArguments(text) {
  return text.split(/\s+/).filter((w) => w !== '');
}

function formatTime(states, hertz) {
  const seconds = states / hertz;
  return seconds >= 1 ? seconds.toFixed(3) + ' s' : (seconds * 1000).toFixed(3) + ' ms';
}

// The machine's own statuses (the page sets no instruction limit).
const endings = {
  121: 'the console output was lost',
  122: 'the program called a BDOS function or BIOS entry the machine does not serve',
  123: 'the program executed HLT',
  127: 'the program could not be loaded',
};

async function run() {
  if (state.run) return;
  const com = build();
  if (!com) return;
  const args = splitArguments($('arguments').value);
  terminal.write('\r\nA>PROGRAM' + (args.length ? ' ' + args.join(' ').toUpperCase() : '') + '\r\n');
  terminal.focus();
  $('run').disabled = true;
  $('stop').disabled = false;
  $('run-info').textContent = 'running…';
  const files = Object.fromEntries(state.files);
  state.run = await startRun({
    wasmUrl: 'wasm/machine.wasm',
    workerUrl: 'machine-worker.js',
    com,
    args,
    files,
    onOutput: (bytes) => terminal.write(bytes),
  });
  const result = await state.run.ended;
  state.run = null;
  $('run').disabled = false;
  $('stop').disabled = true;
  if (result.stopped) {
    terminal.write('\r\n\x1b[33m[stopped]\x1b[0m\r\n');
    $('run-info').textContent = 'stopped · PROGRAM.COM ' + com.length + ' bytes';
    return;
  }
  for (const m of result.messages) terminal.write('\r\n\x1b[31m' + m + '\x1b[0m');
  state.files = new Map(Object.entries(result.files));
  showDisk();
  const parts = ['return code ' + result.status];
  if (endings[result.status]) parts.push(endings[result.status]);
  parts.push('PROGRAM.COM ' + com.length + ' bytes');
  if (result.states !== null) {
    parts.push(result.states + ' states = ' + formatTime(result.states, 2e6) + ' at 2 MHz, ' + formatTime(result.states, 4e6) + ' at 4 MHz');
  }
  $('run-info').textContent = parts.join(' · ');
}

function stop() {
  if (state.run) state.run.stop();
}

// ---- The disk ----------------------------------------------------------------------

// A CP/M file name: up to 8 characters, a dot and up to 3.
function cpmName(text) {
  const name = text.trim().toUpperCase();
  const c = "[A-Z0-9!#$%&'()+@^`{}~-]";
  return new RegExp('^' + c + '{1,8}(\\.' + c + '{0,3})?$').test(name) ? name : null;
}

function download(name, bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

function button(text, action) {
  const b = document.createElement('button');
  b.textContent = text;
  b.onclick = action;
  return b;
}

function showDisk() {
  const body = $('disk').tBodies[0];
  body.textContent = '';
  for (const name of [...state.files.keys()].sort()) {
    const row = body.insertRow();
    row.dataset.name = name;
    row.insertCell().textContent = name;
    row.insertCell().textContent = state.files.get(name).length;
    const actions = row.insertCell();
    actions.append(
      button('edit', () => editFile(name)),
      button('download', () => download(name, state.files.get(name))),
      button('delete', () => {
        state.files.delete(name);
        showDisk();
      }),
    );
  }
}

function editFile(name) {
  state.editing = name;
  $('file-editor').hidden = false;
  $('file-editor-name').textContent = name;
  // Lines end in CR LF on CP/M; the text area shows them as its own.
  $('file-text').value = latin1.decode(state.files.get(name) || new Uint8Array()).replace(/\r\n/g, '\n');
  $('file-text').focus();
}

function saveFile() {
  const text = $('file-text').value.replace(/\r?\n/g, '\r\n');
  const bytes = Uint8Array.from(text, (c) => c.charCodeAt(0) & 0xff);
  state.files.set(state.editing, bytes);
  $('file-editor').hidden = true;
  showDisk();
}

function addFile() {
  const name = cpmName($('new-file').value);
  if (!name) {
    showMessages([{ text: 'A CP/M file name has up to 8 characters, a dot and up to 3 (NAME.TXT).', kind: 'error' }]);
    return;
  }
  if (!state.files.has(name)) state.files.set(name, new Uint8Array());
  $('new-file').value = '';
  showDisk();
  editFile(name);
}

async function uploadFiles(list) {
  for (const file of list) {
    const name = cpmName(file.name);
    if (name) state.files.set(name, new Uint8Array(await file.arrayBuffer()));
  }
  showDisk();
}

// ---- The source between visits and in the address ----------------------------------

let saveTimer = 0;
function sourceChanged() {
  clearTimeout(saveTimer);
  saveTimer = setTimeout(() => {
    const text = source();
    localStorage.setItem(storageKey, text);
    history.replaceState(null, '', '#' + encodeSource(text));
  }, 300);
}

function initialSource() {
  const shared = location.hash.length > 1 ? decodeSource(location.hash.slice(1)) : null;
  if (shared !== null) return shared;
  const kept = localStorage.getItem(storageKey);
  if (kept !== null) return kept;
  return state.data.examples['hello.c'] || '';
}

// ---- Start ---------------------------------------------------------------------------

async function start() {
  state.data = await (await fetch('data.json')).json();
  state.compiler = await loadCompiler(createCompiler, { locateFile: (file) => 'wasm/' + file }, state.data.headers);

  // The V1.2 examples, then the C89 ones (c89/NAME.c), which choose the
  // C89 level as they come in.
  const examples = $('example');
  examples.add(new Option('—', ''));
  for (const name of Object.keys(state.data.examples)) examples.add(new Option(name, name));
  examples.onchange = () => {
    if (examples.value) {
      if (examples.value.startsWith('c89/') && state.data.levels.includes('c89')) $('level').value = 'c89';
      setSource(state.data.examples[examples.value]);
    }
    examples.value = '';
  };
  for (const level of state.data.levels) $('level').add(new Option(level, level));

  makeEditor(initialSource());
  terminal = new Terminal({ rows: 12, cols: 80, fontFamily: 'monospace', fontSize: 14, scrollback: 2000 });
  terminal.open($('terminal'));
  terminal.onData((text) => {
    if (!state.run) return;
    state.run.type(Uint8Array.from(text, (c) => c.charCodeAt(0) & 0xff));
  });

  $('compile').onclick = () => compile();
  $('run').onclick = () => run();
  $('stop').onclick = () => stop();
  $('download-asm').onclick = () => state.compiled && download('program.asm', new TextEncoder().encode(state.compiled.assembly));
  $('download-com').onclick = () => state.com && download('PROGRAM.COM', state.com);
  $('share').onclick = () => {
    history.replaceState(null, '', '#' + encodeSource(source()));
    navigator.clipboard?.writeText(location.href).catch(() => {});
    showMessages([{ text: 'The address now holds the source: ' + location.href.length + ' characters.', kind: 'ok' }]);
  };
  $('add-file').onclick = addFile;
  $('file-save').onclick = saveFile;
  $('file-cancel').onclick = () => ($('file-editor').hidden = true);
  $('upload').onchange = (e) => uploadFiles(e.target.files);
  document.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && e.ctrlKey) {
      e.preventDefault();
      if (e.shiftKey) run();
      else compile();
    }
  });
  window.addEventListener('hashchange', () => {
    const shared = decodeSource(location.hash.slice(1));
    if (shared !== null && shared !== source()) setSource(shared);
  });
  showDisk();
  // For scripts that drive the page (the browser tests): the editors' texts,
  // the choice of a line in either, as a click makes it, the terminal's
  // whole text (its scrollback too) and the last .COM put together.
  window.playground = {
    source,
    setSource,
    assembly: () => assemblyView.state.doc.toString(),
    console() {
      const buffer = terminal.buffer.active;
      const lines = [];
      for (let k = 0; k < buffer.length; k++) lines.push(buffer.getLine(k).translateToString(true));
      return lines.join('\n');
    },
    com: () => (state.com ? Array.from(state.com) : null),
    chooseLine(which, line) {
      const view = which === 'source' ? editor : assemblyView;
      view.focus();
      view.dispatch({ selection: { anchor: view.state.doc.line(line).from } });
    },
  };
  document.body.dataset.ready = 'yes';
}

start().catch((e) => {
  showMessages([{ text: 'The playground could not start: ' + e.message, kind: 'error' }]);
  throw e;
});
