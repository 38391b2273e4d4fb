// Fuzz target: arbitrary dialogue answers and arbitrary source text. The
// input is split at its first 0 byte: the answers (one per line) before it,
// the text of in.c after it; without a 0 byte all of it is answers and in.c
// is empty. Answers may name in.c as output or input any number of times,
// locked.h (exists, cannot be opened) or names that do not exist, and a line
// "full.asm" makes every write to the output file fail.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const void* zero = std::memchr(data, 0, size);
    std::size_t answers_size = zero != nullptr ? static_cast<std::size_t>(static_cast<const uint8_t*>(zero) - data) : size;
    std::string answers(reinterpret_cast<const char*>(data), answers_size);
    const uint8_t* source = data + answers_size;
    std::size_t source_size = size - answers_size;
    if (source_size != 0) {
        ++source;  // the separating 0 byte
        --source_size;
    }
    quindle_fuzz::compile_and_check(answers, source, source_size);
    return 0;
}
