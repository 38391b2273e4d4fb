// The CP/M machine's worker: runs one .COM on emu8080 (WebAssembly), its
// console on the shared rings, its disk the files it is given; at the end
// it posts the status, the clock states and the disk's files.
import createMachine from 'quindle-wasm/emu8080.mjs';
import { ringViews, ringTake, ringPut } from './console-channel.mjs';
import { runProgram, splitErrors } from './machine-run.mjs';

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
  // The instruction limit is out of reach: Stop ends an endless program.
  const { status, files: disk } = runProgram(machine, { com, args, files }, ['-l', '18446744073709551615']);
  const { states, messages } = splitErrors(errors);
  self.postMessage({ status, states, messages, files: disk });
};
