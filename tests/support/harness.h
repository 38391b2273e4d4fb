// Runs whole compilations in-process, with the dialogue answers, the source
// files and the output file all in memory.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quindle_test {

// The fixed lines of an output file (line ends as line feeds): the header,
// the start-up code of a first module and the trailer.
inline const std::string output_header =
    ";<><><>   Quindle  V1.2  DOS--CP/M Cross Compiler   <><><>\n"
    ";<><><><><>   CP/M Large String Space Version   <><><><><>\n"
    ";<><><><><><><><><><>   By Orvatine   <><><><><><><><><><>\n"
    ";\n";

inline const std::string startup_code =
    "\tORG   0H\n"
    "\tJMP LI\n"
    "\t    \n"
    "\tCALL CCGO\n"
    "\tCALL QZMAIN\n"
    "\tCALL QZEXIT\n";

inline const std::string output_trailer = "\n; --- End of Compilation ---\n";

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
    std::vector<std::string> full{};      // files of the command line whose writes fail, as on a full disk
    // A write that would take a file of the command line past this many
    // bytes fails, and every one after it: a disk that fills mid-way.
    std::size_t room = static_cast<std::size_t>(-1);
};

// One compilation with the given answers (one per line) and files.
Result compile(const std::string& answers, const Files& files);

struct CommandResult {
    int status = 0;
    std::string out;  // standard output as written
    std::string err;  // standard error as written
    std::map<std::string, std::string> written;  // the files kept, by name, as written
    std::vector<std::string> dropped;            // the files begun and dropped
};

// One run of the command line "quindle ARGUMENTS..." over the files, with
// input as the standard input.
CommandResult run_command_line(const std::vector<std::string>& arguments, const Files& files,
                               const std::string& input = "");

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
