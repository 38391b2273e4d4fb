// Global declarations and their storage: "char" and "int" declarations at the
// top level enter names in the global table; at the end of the compilation
// dump_globals writes one storage line for every global variable.
#pragma once

#include <cstdint>

#include "symbols/symbols.h"

namespace quindle {

void declare_globals(ValueType type);
int16_t read_array_size();
void dump_globals();

}  // namespace quindle
