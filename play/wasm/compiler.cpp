// The compiler's entry for the page (WebAssembly): C functions over
// compile_in_memory that JavaScript calls with pointers into the module's
// memory.
#include <emscripten/emscripten.h>

#include <array>
#include <cstring>

#include "embed/compile.h"

namespace {

quindle::CompileResult last;

// The options come as one text, each option on a line of its own.
constexpr int option_capacity = quindle::embed_option_capacity;
constexpr std::size_t option_text_capacity = 1024;
std::array<char, option_text_capacity> option_text{};
std::array<const char*, option_capacity> options{};

int split_options(const char* text) {
    std::size_t length = std::strlen(text);
    if (length >= option_text_capacity) return -1;
    std::memcpy(option_text.data(), text, length + 1);
    int count = 0;
    char* p = option_text.data();
    while (*p != 0) {
        if (count == option_capacity) return -1;
        options[static_cast<std::size_t>(count++)] = p;
        char* end = std::strchr(p, '\n');
        if (!end) break;
        *end = 0;
        p = end + 1;
    }
    return count;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int play_compile(const char* name, const unsigned char* source, int size, const char* option_lines) {
    int count = split_options(option_lines);
    quindle::CompileRequest request;
    request.name = name;
    request.source = source;
    request.size = static_cast<std::size_t>(size);
    request.options = options.data();
    request.option_count = count < 0 ? quindle::embed_option_capacity + 1 : count;
    last = quindle::compile_in_memory(request);
    return last.status;
}

EMSCRIPTEN_KEEPALIVE const char* play_output() { return last.output; }
EMSCRIPTEN_KEEPALIVE int play_output_size() { return static_cast<int>(last.output_size); }
EMSCRIPTEN_KEEPALIVE const char* play_reports() { return last.reports; }
EMSCRIPTEN_KEEPALIVE int play_report_size() { return static_cast<int>(last.report_size); }

}
