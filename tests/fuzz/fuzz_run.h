// One compilation in memory for the fuzz targets, with the checks that every
// run must pass whatever its input: it ends either with the summary (status
// 0) or with "Compilation aborted." (status 1), and the same input compiled
// a second time gives exactly the same texts, so no state survives from one
// compilation to the next. A third compilation with the optimizer on must
// end the same way and change nothing but instruction lines.
#pragma once

#include <cstddef>
#include <string>

namespace quindle_fuzz {

// The answers of the standard run: no echo, the whole program at once, no
// pause, output to out.asm, the one input file in.c, then no further file.
extern const char standard_answers[];

// Compiles twice with the given answers; the file in.c holds source. The
// file locked.h exists but cannot be opened; every other name does not
// exist. When the answers hold a line "full.asm", every write to an output
// file fails. Any breach of the checks ends the process with abort().
void compile_and_check(const std::string& answers, const unsigned char* source, std::size_t source_size);

// Compiles with the standard answers as above, and once more with the
// command line "quindle -o out.asm in.c", which must agree with the
// dialogue: the same output when there was no error (status 0, nothing on
// standard error), no output and the same count of errors in its summary
// (status 1) when there were, status 1 and "Compilation aborted." when the
// dialogue aborted. The same input is also compiled as a C89 program
// (-std=c89), twice and with -O, which must end cleanly and agree.
void compile_and_compare(const unsigned char* source, std::size_t source_size);

}  // namespace quindle_fuzz
