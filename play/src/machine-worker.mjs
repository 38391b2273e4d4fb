// The CP/M machine's worker: runs one program in slices of about a
// hundredth of a second, so that the keys the page posts come in between
// them; the output goes to the page after every slice, and at the end the
// status, the clock states and the disk's files.
import createMachine from 'quindle-wasm/machine.mjs';
import { wrapMachine, Stop } from './machine-run.mjs';

let machine = null;
let waiting = false;  // the program waits for a key
let pending = new Uint8Array();  // keys that found no room yet
let count = 100000;  // instructions in a slice, fitted to the time it takes

// A slice after whatever the page has posted meanwhile.
const channel = new MessageChannel();
channel.port1.onmessage = () => slice();
const schedule = () => channel.port2.postMessage(null);

function slice() {
  if (pending.length) pending = pending.subarray(machine.keys(pending));
  const started = performance.now();
  const stop = machine.run(count);
  const took = performance.now() - started;
  if (stop === Stop.slice) count = Math.max(10000, Math.min(5000000, Math.round(count * (10 / Math.max(took, 0.5)))));
  const output = machine.takeOutput();
  if (output.length) self.postMessage({ type: 'output', bytes: output }, [output.buffer]);
  if (stop === Stop.slice) return schedule();
  if (stop === Stop.input) {
    waiting = true;
    return;
  }
  const { status, message } = machine.ending(stop);
  self.postMessage({ type: 'end', status, states: machine.states(), messages: message ? [message] : [], files: machine.files() });
}

self.onmessage = async ({ data }) => {
  if (data.type === 'keys') {
    const more = new Uint8Array(pending.length + data.bytes.length);
    more.set(pending);
    more.set(data.bytes, pending.length);
    pending = more;
    if (waiting) {
      waiting = false;
      schedule();
    }
    return;
  }
  const { module, com, args, files } = data;
  const instance = await createMachine({
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(module, imports).then((i) => receive(i, module));
      return {};
    },
  });
  machine = wrapMachine(instance);
  const refused = machine.start({ com, args, files }, true);
  if (refused) {
    self.postMessage({ type: 'end', status: 127, states: 0, messages: ['emu8080: ' + refused], files });
    return;
  }
  schedule();
};
