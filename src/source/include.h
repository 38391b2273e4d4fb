// Include files and in-line assembly: "#include" takes the source from a
// second file until it ends (one level only); "#asm" copies the following
// lines unchanged into the output up to "#endasm". Also the per-file context
// (line count and function context) that each newly opened file starts with.
#pragma once

#include <cstdint>

#include "symbols/symbols.h"

namespace quindle {

extern int include_file;  // host handle of the open include file; 0 is none

// The including file's context, kept while an include file is read.
extern int16_t saved_line_number;
extern SymbolEntry* saved_function;
extern int saved_in_function;
extern int16_t saved_start_line;

void reset_file_position();
void open_include();
void close_include();
void copy_assembly();

}  // namespace quindle
