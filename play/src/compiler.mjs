// The compiler in the page: the WebAssembly build of quindle, called in
// memory with a source text and the command line's options.
const encoder = new TextEncoder();
const decoder = new TextDecoder('latin1');

// Loads the compiler from the module's factory (quindle.mjs's default
// export); the options are emscripten's (locateFile, wasmBinary). headers
// (name: text) are the C library's, which #include <name> finds as the
// command line finds the installed ones.
export async function loadCompiler(createCompiler, moduleOptions = {}, headers = {}) {
  const m = await createCompiler(moduleOptions);
  // Writes a text as NUL-ended bytes into the module's memory.
  const put = (bytes) => {
    const at = m._malloc(bytes.length + 1);
    m.HEAPU8.set(bytes, at);
    m.HEAPU8[at + bytes.length] = 0;
    return at;
  };
  const take = (at, size) => decoder.decode(m.HEAPU8.subarray(at, at + size));
  // Latin-1 bytes, as the native compiler reads the files.
  const bytesOf = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0) & 0xff);
  for (const [name, text] of Object.entries(headers)) {
    const bytes = bytesOf(text);
    // Kept for every later compilation: never freed.
    if (!m._play_header(put(encoder.encode(name)), put(bytes), bytes.length)) throw new Error('too many headers: ' + name);
  }
  return {
    // Compiles source (a string) as `quindle OPTIONS -o NAME.asm NAME`;
    // returns the exit status, the assembly text and the reports.
    compile(source, options = [], name = 'program.c') {
      const pieces = [put(encoder.encode(name)), put(encoder.encode(source)), put(encoder.encode(options.join('\n')))];
      const status = m._play_compile(pieces[0], pieces[1], encoder.encode(source).length, pieces[2]);
      pieces.forEach((p) => m._free(p));
      return {
        status,
        assembly: take(m._play_output(), m._play_output_size()),
        reports: take(m._play_reports(), m._play_report_size()),
      };
    },
  };
}
