// Compilation driver: the start-up dialogue, the output and input files, the
// top-level loop, the end summary and the one early way out of a run.
#pragma once

#include <cstdint>

namespace quindle {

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

void ask_options();
void open_output();
void compile_top_level();
bool close_output();
void report_summary();

}  // namespace quindle
