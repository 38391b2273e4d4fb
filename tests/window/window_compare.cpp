// Feeds the instruction lines of assembly files (the compiler's output
// without -O) through the compiler's indexed optimizer window and through
// the plain one, and reports where their outputs differ.
//
//     window_compare FILE...
//
// Exit status: 0 when both give the same lines for every file, 1 when they
// differ (the first difference of each file is shown), 2 when a file cannot
// be read.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "optimizer/optimizer.h"
#include "optimizer/plain.h"

namespace {

using Lines = std::vector<std::string>;

Lines sunk;
void keep_line(const char* text, int length) { sunk.emplace_back(text, static_cast<std::size_t>(length)); }

// The lines of a text, without their line ends (CR LF or LF).
Lines lines_of(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The lines through one window; a line it does not take is shown between
// brackets where it let it through.
template <typename Start, typename Take, typename Flush>
Lines through(const Lines& in, Start start, Take take, Flush flush) {
    sunk.clear();
    start(keep_line);
    for (const std::string& line : in) {
        if (!take(line.data(), static_cast<int>(line.size()))) sunk.push_back("[" + line + "]");
    }
    flush();
    return sunk;
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        if (!file) {
            std::cerr << argv[i] << ": cannot read\n";
            return 2;
        }
        std::ostringstream text;
        text << file.rdbuf();
        Lines in = lines_of(text.str());
        Lines indexed = through(in, quindle::start_optimizer, quindle::optimizer_line, quindle::optimizer_flush);
        Lines plain = through(in, quindle::plain::start_optimizer, quindle::plain::optimizer_line,
                              quindle::plain::optimizer_flush);
        if (indexed == plain) continue;
        status = 1;
        std::size_t k = 0;
        while (k < indexed.size() && k < plain.size() && indexed[k] == plain[k]) ++k;
        std::cerr << argv[i] << ": the windows differ at output line " << k + 1 << ": indexed \""
                  << (k < indexed.size() ? indexed[k] : "(end)") << "\", plain \""
                  << (k < plain.size() ? plain[k] : "(end)") << "\"\n";
    }
    if (status == 0) std::cout << "window_compare: both windows gave the same lines\n";
    return status;
}
