// Runs whole compilations in-process, with the dialogue answers, the source
// files and the output file all in memory.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quindle_test {

struct Result {
    std::string console;  // standard output, with CR LF turned into LF
    std::string errors;   // standard error, likewise
    std::string output;   // the output file, likewise
    std::string raw_output;  // the output file as written
    int status = 0;
};

struct Files {
    std::vector<std::pair<std::string, std::string>> readable;
    std::vector<std::string> unopenable;  // names that exist but cannot be opened
    bool output_fails = false;            // every write to an output file fails
};

// One compilation with the given answers (one per line) and files.
Result compile(const std::string& answers, const Files& files);

// The standard run: no echo, whole program at once, no pause, output to
// out.asm, the one input file in.c holding source.
Result compile_source(const std::string& source);

// The same with the source text echoed into the output.
Result compile_source_echoed(const std::string& source);

// The code part of an output file: the lines after the header (and the
// start-up code) and before the trailer.
std::string code_of(const Result& run);

// The console text from the first "Input filename? " answer on, without the
// dialogue.
std::string reports_of(const Result& run);

std::string lf(const std::string& crlf_text);

}  // namespace quindle_test
