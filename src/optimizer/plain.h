// The plain window: the optimizer as first written, trying every rule at
// every place of a window kept as one array. It gives the output the
// compiler's indexed window (optimizer.cpp) must give, and the tests hold
// that one to it; the compiler itself does not use it.
#pragma once

#include "optimizer/optimizer.h"

namespace quindle::plain {

void start_optimizer(LineSink sink);
bool optimizer_line(const char* line, int length);
void optimizer_flush();

}  // namespace quindle::plain
