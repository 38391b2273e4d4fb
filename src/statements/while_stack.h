// The stack of active while loops: for every loop being compiled, its labels
// and the stack depth at its start, so that break and continue know where to
// jump and how much stack to release first.
#pragma once

#include <array>
#include <cstdint>

namespace quindle {

struct WhileEntry {
    int16_t saved_next_local;
    int16_t saved_stack_offset;
    int16_t loop_label;
    int16_t exit_label;
};

constexpr int while_capacity = 74;

// Room for one entry more than can be used.
extern std::array<WhileEntry, while_capacity + 1> while_stack;
extern int while_top;  // index of the next free entry

void push_while(const WhileEntry& entry);
void pop_while();
WhileEntry* top_while();

}  // namespace quindle
