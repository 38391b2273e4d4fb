// The command line: `quindle [options] FILE...` compiles the files without
// a question, reports errors in the FILE:LINE:COLUMN form that build tools
// and editors read, writes the output (and a make rule of the files read)
// in place of the old files only when the compilation succeeds, and ends
// with a status that make trusts: 0 no errors, 1 errors or an abort, 2 a
// usage error. Without arguments the run is the dialogue.
#pragma once

namespace quindle {

// Runs the compiler on its arguments; returns the exit status.
int run_command(int argc, char** argv);

// Opens the next input file of the command line, as open_input does for
// the dialogue; a file that cannot be opened is reported and counted.
void open_next_input();

// Reports the failed write to the output file.
void report_output_failure();

// Drops the files of the command line, keeping their targets as they were.
void drop_command_files();

}  // namespace quindle
