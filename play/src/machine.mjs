// The CP/M machine for the page: each run is a worker of its own, so that
// an endless program never freezes the page and Stop ends it at once.

let compiled = null;

// The machine's WebAssembly, compiled once for every run.
function machineModule(url) {
  if (!compiled) compiled = WebAssembly.compileStreaming(fetch(url));
  return compiled;
}

// Starts a run: com the program's bytes, args its command line's words,
// files the disk (name -> bytes). onOutput receives the console's bytes as
// they come; the promise `ended` gives { status, states, messages, files }
// ({ stopped: true } after stop()).
export async function startRun({ wasmUrl, workerUrl, com, args, files, onOutput }) {
  const module = await machineModule(wasmUrl);
  const worker = new Worker(workerUrl, { type: 'module' });
  let finish;
  const ended = new Promise((resolve) => (finish = resolve));
  let running = true;
  const end = (result) => {
    if (!running) return;
    running = false;
    worker.terminate();
    finish(result);
  };
  worker.onmessage = ({ data }) => {
    if (data.type === 'output') onOutput(data.bytes);
    else end(data);
  };
  worker.onerror = (e) => end({ status: 127, states: 0, messages: ['the machine failed: ' + e.message], files });
  worker.postMessage({ module, com, args, files });
  return {
    ended,
    // Typed keys, as bytes for the console.
    type(bytes) {
      if (running) worker.postMessage({ type: 'keys', bytes });
    },
    stop() {
      end({ stopped: true });
    },
    get running() {
      return running;
    },
  };
}
