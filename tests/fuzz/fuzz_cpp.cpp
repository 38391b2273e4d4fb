// Fuzz target: the C89 preprocessor over arbitrary text. The input up to
// its first 0 byte is the main file main.c, also found as <b.h>; what
// follows is a.h beside it. Every line that comes out must be within its
// buffer and ended, each character with a place; a second run of the same
// input must give exactly the same lines and reports. Files may be included
// 4 deep and 64 times a run only, since a file that includes itself k times
// is included k^depth times.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cpp/cpp.h"
#include "host/host.h"

namespace {

std::string transcript;
quindle::cpp::Line line;

void note(quindle::cpp::Severity severity, const char* file, int number, int column, const char* message) {
    if (file == nullptr || message == nullptr) std::abort();
    transcript += std::to_string(static_cast<int>(severity)) + file + ":" + std::to_string(number) + ":" +
                  std::to_string(column) + message + "\n";
}

void check(const quindle::cpp::Line& l) {
    if (l.length < 0 || l.length > quindle::cpp::max_line || l.text[static_cast<std::size_t>(l.length)] != 0) std::abort();
    if (l.file == nullptr) std::abort();
    for (int i = 0; i < l.length; ++i) {
        if (l.columns[static_cast<std::size_t>(i)] < 0) std::abort();
    }
}

void run() {
    quindle::cpp::Options options;
    options.include_dirs[0] = "inc";
    options.include_count = 1;
    options.system_dir = "sys";
    options.report = note;
    options.include_depth = 4;
    options.include_count_limit = 64;
    if (!quindle::cpp::start(options, "main.c")) return;
    while (quindle::cpp::next_line(line)) {
        check(line);
        transcript += std::string(line.file) + ":" + std::to_string(line.line) + "|" +
                      std::string(line.text.data(), static_cast<std::size_t>(line.length)) + "\n";
    }
}

std::string preprocess(const quindle::MemoryHost& host) {
    transcript.clear();
    quindle::run_in_memory(host, run);
    return transcript;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    std::size_t main_size = zero == nullptr ? size : static_cast<std::size_t>(zero - data);
    const uint8_t* rest = zero == nullptr ? data + size : zero + 1;
    quindle::MemoryFile files[] = {
        {"main.c", data, main_size},
        {"inc/b.h", data, main_size},
        {"a.h", rest, static_cast<std::size_t>(data + size - rest)},
    };
    quindle::MemoryHost host;
    host.files = files;
    host.file_count = 3;
    std::string first = preprocess(host);
    if (preprocess(host) != first) std::abort();
    return 0;
}
