// Compilation driver: the start-up dialogue, the output and input files, the
// top-level loop, the end summary and the one early way out of a run.
#pragma once

#include <cstdint>

namespace quindle {

// Options set by the dialogue.
extern int echo_source;     // copy every source line into the output as a comment
extern int define_globals;  // write storage for the global variables at the end
extern int first_module;    // the output is the first file the assembler sees

extern int input_file;      // host handle of the main input file; 0 between files
extern int end_of_input;    // set once the user names no further input file

// Runs one whole compilation through the dialogue (the process's main
// calls it, then ends with 0).
void main();

// Every piece of state at its starting value, for a new compilation.
void set_initial_state();
// From the header to the trailer, with the options set and the output and
// the first input file open.
void compile_program();
// Reads the number of an answer to "Starting number for labels (0) ? ",
// which stands in source_line: false when it holds none.
bool read_label_answer(int16_t& number);
// A write to the output file failed: the run ends.
[[noreturn]] void fail_output();

void ask_options();
void open_output();
void open_input();
void compile_top_level();
bool close_output();
void report_summary();
void console_message(const char* text);
[[noreturn]] void abort_compilation();

}  // namespace quindle
