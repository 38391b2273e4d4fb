// The run: the options and the state of one compilation that every room
// reads (set by the driver from the dialogue or the command line), and the
// few requests a room below the driver makes of it: the next input file, a
// file read for the make rule, and the two ways a run ends early. The
// driver implements those requests; they are declared here, on the ground
// floor, so that the rooms that make them never include the driver.
#pragma once

namespace quindle {

// Options of the run.
extern int echo_source;     // copy every source line into the output as a comment
extern int define_globals;  // write storage for the global variables at the end
extern int first_module;    // the output is the first file the assembler sees
extern bool command_mode;   // the run is driven by the command line, not by the dialogue

// Where the input stands.
extern int input_file;      // host handle of the main input file; 0 between files
extern int end_of_input;    // set once the user names no further input file

// A newline and the text on the console.
void console_message(const char* text);

// Implemented by the driver:
// Opens the next input file (asked for in the dialogue, the next file of
// the command line), or sets end_of_input when there is none.
void open_input();
// A file was opened for reading: it goes into the make rule (-MD).
void note_file_read(const char* name);
// A write to the output file failed: reported, and the run ends.
[[noreturn]] void fail_output();
// The files are closed (on the command line the output is dropped),
// "Compilation aborted." is said and the run ends with status 1.
[[noreturn]] void abort_compilation();

}  // namespace quindle
