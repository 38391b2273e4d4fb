// Fuzz target: one whole compilation of arbitrary source text, answered as
// the standard run (no echo, whole program, no pause, out.asm, in.c), and
// the same compilation by the command line, which must agree with it.
#include <cstddef>
#include <cstdint>

#include "fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quindle_fuzz::compile_and_compare(data, size);
    return 0;
}
