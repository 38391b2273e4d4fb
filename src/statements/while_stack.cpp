// The while stack.
#include "statements/while_stack.h"

#include "diagnostics/errors.h"

namespace quindle {

// Holds the loops being compiled, the innermost last: compile_while pushes an entry before the
// condition and pops it after the exit label, and in between break and continue read it through
// top_while.
std::array<WhileEntry, while_capacity + 1> while_stack{};
int while_top = 0;

void push_while(const WhileEntry& entry) {
    if (while_top >= while_capacity) {
        report_error("too many active whiles");
        return;
    }
    while_stack[static_cast<std::size_t>(while_top++)] = entry;
}

WhileEntry* top_while() {
    if (while_top == 0) {
        report_error("no active whiles");
        return nullptr;
    }
    return &while_stack[static_cast<std::size_t>(while_top - 1)];
}

void pop_while() {
    if (top_while() != nullptr) --while_top;
}

}  // namespace quindle
