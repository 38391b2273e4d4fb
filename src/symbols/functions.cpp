// The function being compiled.
#include "symbols/functions.h"

namespace quindle {

SymbolEntry* current_function = nullptr;
int in_function = 0;
int16_t function_start_line = 0;

}  // namespace quindle
