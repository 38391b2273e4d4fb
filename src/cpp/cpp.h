// The C89 preprocessor: reads a C source file and the files it includes
// through the host layer and hands the compiler one preprocessed logical
// line at a time (directives done, comments and splices gone, macros
// expanded), so that the compiler stays one pass with bounded memory.
//
// Columns: text[i] came from the source place lines[i], columns[i] (a line
// as #line makes it, and a 1-based column counting every character, a tab
// as one). A character that no macro expansion produced also stands in text
// at its own source column (text[column - 1]) whenever the line so far
// allows it: a comment within one line is replaced by as many blanks as it
// was wide, and a token after a shorter expansion is moved back to its
// column with blanks. The characters of a macro's expansion carry the place
// of the macro's name. Lines joined into one (a comment or an invocation of
// a function-like macro running over several lines, a backslash-newline)
// keep their own places in lines[] and columns[].
#pragma once

#include <array>

namespace quindle::cpp {

enum class Severity { note, warning, error };

// How the preprocessor reports. Line 0 means the report is about the file
// as a whole (a main file that cannot be opened).
using ReportFn = void (*)(Severity, const char* file, int line, int column, const char* message);
// Told the path of each file that #include opens (for the make rule).
using FileReadFn = void (*)(const char* path);

// A logical line after preprocessing holds at most this many characters.
constexpr int max_line = 4096;
// Files included inside each other, below the main file.
constexpr int max_include_depth = 16;
constexpr int max_include_dirs = 16;

struct Options {
    std::array<const char*, max_include_dirs> include_dirs{};  // -I folders, in order
    int include_count = 0;
    // The library's headers (searched for <...> after the -I folders); null
    // takes default_system_dir().
    const char* system_dir = nullptr;
    ReportFn report = nullptr;
    FileReadFn file_read = nullptr;
    // Files included inside each other, at most (up to max_include_depth).
    int include_depth = max_include_depth;
    // The #include directives one run carries out, at most; 0 for no limit
    // (a file that includes itself k times is read k^depth times, so a
    // caller that must end soon, such as a fuzzer, bounds them).
    int include_count_limit = 0;
};

struct Line {
    std::array<char, max_line + 1> text;  // one logical line, 0-terminated, no newline
    int length;
    const char* file;  // name of the file it came from (stays valid for the whole run)
    int line;          // its first physical line there (both as #line makes them)
    std::array<int, max_line + 1> lines;    // the source line of each character
    std::array<int, max_line + 1> columns;  // and its column
};

// Opens the main file through the host layer and starts a fresh run (no
// macros but the predefined ones); false (reported) when it cannot. The
// files of an earlier run that was not read to its end stay open.
bool start(const Options&, const char* path);

// The next preprocessed line; false at the end of the input. Directive
// lines and lines of skipped groups give no line.
bool next_line(Line& out);

// Errors reported since start.
int error_count();

// The folder of the library's headers found without options: the installed
// one beside the running compiler (PREFIX/share/quindle/include for
// PREFIX/bin/quindle), else the one in the source tree the compiler was
// built from; null when neither holds stdio.h. A folder set by
// set_default_system_dir comes first.
const char* default_system_dir();

// The folder default_system_dir gives from now on, whatever is installed
// (a compilation in memory names its library's headers so); null goes
// back to looking for them.
void set_default_system_dir(const char* folder);

}  // namespace quindle::cpp
