// The function being compiled: its global entry, whether the compiler is
// inside its body and the line of its name, which the error report and the
// include files read and keep.
#pragma once

#include <cstdint>

#include "symbols/symbols.h"

namespace quindle {

extern SymbolEntry* current_function;  // the function being or last compiled; none at a file's start
extern int in_function;                // 1 while a function is being compiled
extern int16_t function_start_line;    // line_number when the function's name was read

}  // namespace quindle
