// The CP/M machine of the page (machine.mjs: the machine's library with the
// page's host, built to WebAssembly), as JavaScript sees it: a program and
// its disk in, runs in slices, keys in and output out, and at the end the
// status and message that emu8080 gives for the same end. The page's
// worker and the tests that hold it to the native emu8080 use it.

// Why a slice stopped (enum cpm_stop).
export const Stop = { slice: 0, boot: 1, halt: 2, notServed: 3, input: 4, output: 5 };

const decoder = new TextDecoder('latin1');
const hex4 = (n) => n.toString(16).toUpperCase().padStart(4, '0');

export function wrapMachine(m) {
  const put = (bytes) => {
    const at = m._malloc(bytes.length + 1);
    m.HEAPU8.set(bytes, at);
    m.HEAPU8[at + bytes.length] = 0;
    return at;
  };
  const latin1 = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0) & 0xff);
  const string = (at) => {
    let end = at;
    while (m.HEAPU8[end]) end++;
    return decoder.decode(m.HEAPU8.subarray(at, end));
  };
  return {
    // Loads the program on a new machine with the disk's files (name ->
    // bytes); echo for keys typed by a person. A message when it cannot.
    start({ com, args = [], files = {} }, echo) {
      m._play_disk_clear();
      for (const [name, bytes] of Object.entries(files)) {
        const n = put(latin1(name));
        const d = put(bytes);
        const status = m._play_disk_put(n, d, bytes.length);
        m._free(n);
        m._free(d);
        if (status !== 0) return `the file ${name} cannot go on the disk`;
      }
      const image = put(com);
      const words = put(latin1(args.join('\n')));
      const status = m._play_machine_start(image, com.length, words, echo ? 1 : 0);
      m._free(image);
      m._free(words);
      return status === 0 ? null : `the program (${com.length} bytes) is larger than the machine's memory for it`;
    },
    run: (count) => m._play_machine_run(count),
    // Hands in keys; returns how many were taken.
    keys(bytes, end = false) {
      const at = put(bytes);
      const taken = m._play_keys(at, bytes.length, end ? 1 : 0);
      m._free(at);
      return taken;
    },
    takeOutput() {
      const bytes = m.HEAPU8.slice(m._play_output(), m._play_output() + m._play_output_size());
      m._play_output_taken();
      return bytes;
    },
    files() {
      const disk = {};
      for (let i = 0; i < m._play_disk_capacity(); i++) {
        const name = m._play_disk_name(i);
        if (!name) continue;
        const at = m._play_disk_data(i);
        disk[string(name)] = m.HEAPU8.slice(at, at + m._play_disk_size(i));
      }
      return Object.fromEntries(Object.entries(disk).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)));
    },
    states: () => m._play_states(),
    instructions: () => m._play_instructions(),
    // The status and the message (or null) of a run that stopped so, as
    // emu8080 gives them.
    ending(stop) {
      switch (stop) {
        case Stop.boot:
          return { status: m._play_exit_code(), message: null };
        case Stop.halt:
          return { status: 123, message: `emu8080: HLT at address ${hex4(m._play_stop_address())}H without an exit` };
        case Stop.notServed: {
          const address = hex4(m._play_stop_address());
          const call = m._play_stop_call();
          return {
            status: 122,
            message: m._play_stop_bios()
              ? `emu8080: BIOS function ${call} (${string(m._play_bios_name(call))}) is not served (called with the return address ${address}H)`
              : `emu8080: BDOS function ${call} is not served (called with the return address ${address}H)`,
          };
        }
        case Stop.output:
          return { status: 121, message: 'emu8080: the console output was lost' };
        default:
          return {
            status: 124,
            message: `emu8080: stopped after ${m._play_instructions()} instructions at address ${hex4(m._play_pc())}H`,
          };
      }
    },
  };
}

// Runs a program to its end on a whole input that then ends (as emu8080
// with its standard input from a file), at most limit instructions.
export function runWhole(machine, { com, args = [], files = {}, input = new Uint8Array() }, limit = 100000000) {
  const refused = machine.start({ com, args, files }, false);
  if (refused) return { status: 127, output: new Uint8Array(), states: 0, messages: ['emu8080: ' + refused], files };
  let left = input;
  let handed = false;
  const pieces = [];
  let stop;
  do {
    if (!handed || left.length) left = left.subarray(machine.keys(left, true));
    handed = true;
    stop = machine.run(Math.min(1000000, limit - machine.instructions()));
    pieces.push(machine.takeOutput());
  } while ((stop === Stop.slice && machine.instructions() < limit) || stop === Stop.input);
  const { status, message } = machine.ending(stop);
  const output = new Uint8Array(pieces.reduce((n, p) => n + p.length, 0));
  pieces.reduce((at, p) => (output.set(p, at), at + p.length), 0);
  return { status, output, states: machine.states(), messages: message ? [message] : [], files: machine.files() };
}
