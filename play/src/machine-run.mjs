// One run of a .COM on an instance of the WebAssembly machine (emu8080
// built by emscripten): the disk's files in /disk, the current folder, the
// program beside it, and the disk's files read back at the end. The page's
// worker and the tests that hold the machine to the native emu8080 use it.
export function runProgram(machine, { com, args = [], files = {} }, options = []) {
  const { FS } = machine;
  FS.mkdir('/disk');
  for (const [name, bytes] of Object.entries(files)) FS.writeFile('/disk/' + name, bytes);
  FS.writeFile('/PROGRAM.COM', com);
  FS.chdir('/disk');
  let status;
  try {
    status = machine.callMain([...options, '--cycles', '/PROGRAM.COM', ...args]);
  } catch (e) {
    // exit() ends the run by throwing emscripten's ExitStatus.
    status = e && typeof e === 'object' && 'status' in e ? e.status : 127;
  }
  const disk = {};
  for (const name of FS.readdir('/disk').sort()) {
    if (name !== '.' && name !== '..' && FS.isFile(FS.stat('/disk/' + name).mode)) disk[name] = FS.readFile('/disk/' + name);
  }
  return { status, files: disk };
}

// Standard error's lines: the clock states of "emu8080: N states" (null
// without one) and the other messages.
export function splitErrors(lines) {
  const pattern = /^emu8080: (\d+) states$/;
  const states = lines.filter((l) => pattern.test(l)).map((l) => Number(pattern.exec(l)[1]));
  return { states: states.length ? states[0] : null, messages: lines.filter((l) => !pattern.test(l)) };
}
