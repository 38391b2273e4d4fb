// Function definitions: whatever stands at the top level and is neither a
// declaration nor a directive is a function definition. define_function
// writes the function's label, declares its arguments with their stack
// offsets and compiles its body.
#pragma once

#include <cstdint>

#include "symbols/symbols.h"

namespace quindle {

extern int16_t arg_bytes;  // twice the argument names counted, then still to declare

void define_function();
void declare_arguments(ValueType type);

}  // namespace quindle
