// Putting the page's program together: the compiler's output with the
// start-up module, the library modules it uses and the run-time library
// that the page carries, by tools/link/link.mjs, as qcc does it.
import { link } from '../../tools/link/link.mjs';

// library: { startup, runtime, plain, optimized } as the page's data holds
// it (the modules by file name, without and with -O); assembler: asm80's
// { ASM, cpu }. Returns link's result: { status, com, message, output, ... }.
export function buildProgram({ assembly, source, library, optimized, assembler }) {
  const modules = optimized ? library.optimized : library.plain;
  return link(
    {
      startup: { name: 'runtime/startup.a80', text: library.startup },
      program: { label: 'the compiled program (program.c)', text: assembly },
      modules: [],
      library: Object.keys(modules)
        .sort()
        .map((name) => ({ name, text: modules[name] })),
      runtime: { name: 'runtime/runtime.a80', text: library.runtime },
      sources: [{ name: 'program.c', text: source }],
    },
    assembler,
  );
}
