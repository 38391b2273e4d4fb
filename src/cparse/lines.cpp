// The stand-in line source: raw lines of one file, directives as empty lines.
#include "cparse/lines.h"

#include "host/host.h"

namespace quindle::cparse::lines {

namespace {

constexpr int line_capacity = 1024;
// The extra byte holds the 0 written at index n, so n may be as large as line_capacity. Each Line
// handed out points into this one buffer, so its text lasts only until the next call of next_line.
std::array<char, line_capacity + 1> text{};
const char* file_name = nullptr;
int handle = 0;
int line_count = 0;
bool broken = false;  // the last piece did not end its line

}  // namespace

bool start(const Options& options, const char* path) {
    file_name = path;
    line_count = 0;
    broken = false;
    handle = path[0] == '-' && path[1] == 0 ? open_standard_input() : open_file(path, "r");
    if (handle == 0 && options.report != nullptr) {
        options.report(Severity::error, path, 0, 0, failure_reason());
    }
    return handle != 0;
}

bool next_line(Line& line) {
    if (handle == 0) return false;
    LineEnd how = LineEnd::newline;
    int n = read_file_line(handle, text.data(), line_capacity, how);
    // A length of 0 alone may be an empty line; only together with end_of_text does it end the
    // file.
    if (n == 0 && how == LineEnd::end_of_text) {
        close_file(handle);
        handle = 0;
        return false;
    }
    // Only a piece that begins a line is counted, so a long line read in two pieces gives both the
    // same number.
    if (!broken) ++line_count;
    broken = how == LineEnd::full;
    text[static_cast<std::size_t>(n)] = 0;
    int first = 0;
    while (first < n && (text[static_cast<std::size_t>(first)] == ' ' || text[static_cast<std::size_t>(first)] == '\t')) ++first;
    if (first < n && text[static_cast<std::size_t>(first)] == '#') {
        text[0] = 0;
        n = 0;
    }
    line.text = text.data();
    line.length = n;
    line.file = file_name;
    line.line = line_count;
    return true;
}

}  // namespace quindle::cparse::lines
