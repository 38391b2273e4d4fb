// The CP/M machine's worker: runs one .COM on emu8080 (WebAssembly), its
// console on the shared rings, its disk the files it is given; at the end
// it posts the status, the clock states and the disk's files.
import createMachine from 'quindle-wasm/emu8080.mjs';
import { ringViews, ringTake, ringPut } from './console-channel.mjs';

self.onmessage = async ({ data }) => {
  const { module, com, args, files, keys, output } = data;
  const keyRing = ringViews(keys);
  const outRing = ringViews(output);
  const errors = [];
  const machine = await createMachine({
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
      return {};
    },
    printErr: (line) => errors.push(line),
    preRun: [
      (m) => {
        // The console is the terminal: each byte out goes to the page at
        // once, each key in is waited for.
        m.TTY.default_tty_ops.put_char = (tty, c) => ringPut(outRing, c);
        m.TTY.default_tty_ops.fsync = () => {};
        m.TTY.default_tty_ops.get_char = () => ringTake(keyRing);
      },
    ],
  });
  const { FS } = machine;
  FS.mkdir('/disk');
  for (const [name, bytes] of Object.entries(files)) FS.writeFile('/disk/' + name, bytes);
  FS.writeFile('/PROGRAM.COM', com);
  FS.chdir('/disk');
  let status;
  try {
    status = machine.callMain(['--cycles', '-l', '18446744073709551615', '/PROGRAM.COM', ...args]);
  } catch (e) {
    status = typeof e === 'object' && e && 'status' in e ? e.status : 127;
  }
  const disk = {};
  for (const name of FS.readdir('/disk')) {
    if (name === '.' || name === '..') continue;
    if (FS.isFile(FS.stat('/disk/' + name).mode)) disk[name] = FS.readFile('/disk/' + name);
  }
  let states = null;
  const messages = [];
  for (const line of errors) {
    const m = /^emu8080: (\d+) states$/.exec(line);
    if (m) states = Number(m[1]);
    else messages.push(line);
  }
  self.postMessage({ status, states, messages, files: disk });
};
