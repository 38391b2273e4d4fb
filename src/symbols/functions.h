// Function definitions: whatever stands at the top level and is neither a
// declaration nor a directive is a function definition. define_function
// writes the function's label, declares its arguments with their stack
// offsets and compiles its body.
#pragma once

#include <cstdint>

#include "symbols/symbols.h"

namespace quindle {

extern SymbolEntry* current_function;  // the function being or last compiled; none at a file's start
extern int in_function;                // 1 while a function is being compiled
extern int16_t function_start_line;    // line_number when the function's name was read
extern int16_t arg_bytes;              // twice the argument names counted, then still to declare

void define_function();
void declare_arguments(ValueType type);

}  // namespace quindle
