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
// On the command line, after a declarator (of a global, or a local when not
// global): an initialiser ("= 1", "= { 1, 2 }"), which V1.2 does not have,
// is reported and passed over up to the comma or semicolon that ends it.
void pass_initialiser(bool global);

}  // namespace quindle
