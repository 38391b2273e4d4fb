// The compiler's entry for the page (WebAssembly): C functions over
// compile_in_memory that JavaScript calls with pointers into the module's
// memory.
#include <emscripten/emscripten.h>

#include <array>
#include <cstdio>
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

// The C library's headers, given once by the page: each is the file
// "include/NAME" of the compilation, and "include" the folder #include
// <...> looks in, as the command line finds the installed ones. Their
// bytes stay where the page put them.
constexpr int header_capacity = 32;
constexpr std::size_t header_name_capacity = 2048;
std::array<quindle::MemoryFile, header_capacity> headers{};
std::array<char, header_name_capacity> header_names{};
int header_count = 0;
std::size_t header_name_fill = 0;
constexpr char header_folder[] = "include";

}  // namespace

extern "C" {

// Keeps the header NAME (size bytes at data); 0 when the table is full.
EMSCRIPTEN_KEEPALIVE int play_header(const char* name, const unsigned char* data, int size) {
    std::size_t length = sizeof header_folder + std::strlen(name) + 1;
    if (header_count == header_capacity || header_name_fill + length > header_name_capacity) return 0;
    char* kept = header_names.data() + header_name_fill;
    std::snprintf(kept, length, "%s/%s", header_folder, name);
    header_name_fill += length;
    headers[static_cast<std::size_t>(header_count++)] = quindle::MemoryFile{kept, data, static_cast<std::size_t>(size)};
    return 1;
}

EMSCRIPTEN_KEEPALIVE int play_compile(const char* name, const unsigned char* source, int size, const char* option_lines) {
    int count = split_options(option_lines);
    quindle::CompileRequest request;
    request.name = name;
    request.source = source;
    request.size = static_cast<std::size_t>(size);
    request.options = options.data();
    request.option_count = count < 0 ? quindle::embed_option_capacity + 1 : count;
    request.headers = headers.data();
    request.header_count = header_count;
    if (header_count > 0) request.system_dir = header_folder;
    last = quindle::compile_in_memory(request);
    return last.status;
}

EMSCRIPTEN_KEEPALIVE const char* play_output() { return last.output; }
EMSCRIPTEN_KEEPALIVE int play_output_size() { return static_cast<int>(last.output_size); }
EMSCRIPTEN_KEEPALIVE const char* play_reports() { return last.reports; }
EMSCRIPTEN_KEEPALIVE int play_report_size() { return static_cast<int>(last.report_size); }

}
