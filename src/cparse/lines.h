// The preprocessed lines that the C89 lexer reads, one logical line at a
// time, with the file and line each came from. Until the preprocessor
// (src/cpp/) takes this place, a stand-in gives the raw lines of the file
// through the host services and passes directive lines over as empty
// lines; it has the preprocessor's interface, so that the lexer needs no
// change when the preprocessor comes.
#pragma once

#include <array>

namespace quindle::cparse::lines {

enum class Severity { note, warning, error };
using ReportFn = void (*)(Severity, const char* file, int line, int column, const char* message);

struct Options {
    std::array<const char*, 16> include_dirs{};
    int include_count = 0;
    const char* system_dir = nullptr;
    ReportFn report = nullptr;
};

struct Line {
    const char* text = "";  // 0-terminated, without the line end
    int length = 0;
    const char* file = nullptr;
    int line = 0;
};

// Opens path ("-": standard input); false (reported) when it cannot be read.
bool start(const Options& options, const char* path);
// The next line; false at the end of the file.
bool next_line(Line& line);

}  // namespace quindle::cparse::lines
