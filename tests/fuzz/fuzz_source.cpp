// Fuzz target: one whole compilation of arbitrary source text, answered as
// the standard run (no echo, whole program, no pause, out.asm, in.c).
#include <cstddef>
#include <cstdint>

#include "fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quindle_fuzz::compile_and_check(quindle_fuzz::standard_answers, data, size);
    return 0;
}
