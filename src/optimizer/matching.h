// The optimizer's own parts shared by its two windows (optimizer.cpp, the
// indexed one the compiler uses, and plain.cpp, the straightforward one the
// tests hold it to): a window line, and matching one pattern line of a rule
// against it, the conditions of a rule, and the making of a replacement
// line.
#pragma once

#include <array>
#include <cstring>

#include "optimizer/optimizer.h"

namespace quindle::peephole {

// Instruction texts longer than this are never taken into the window.
constexpr int text_capacity = window_text_capacity;
// Lines held at most; the oldest leaves when a new one needs room.
constexpr int window_capacity = 48;

// A line fills 64 bytes, so that finding one in an array is a shift and
// copying one two wide moves.
struct alignas(64) WindowLine {
    std::array<char, text_capacity> text{};
    int length = 0;
    // What the indexed window knows of the text (its key); the plain
    // window leaves it alone.
    int key = 0;
};

// What the names of a pattern stood for in one match: a number, or a piece
// of a window line.
struct Binding {
    bool bound = false;
    int number = 0;
    const char* text = nullptr;
    int length = 0;
};

using Bindings = std::array<Binding, 26>;

// A whole output line that the window takes: a tab and a short instruction.
inline bool is_instruction_line(const char* line, int length) {
    return length >= 2 && length - 1 <= text_capacity && line[0] == '\t' && line[1] != ' ' && line[1] != '\t' &&
           std::memchr(line + 1, '\t', static_cast<std::size_t>(length - 1)) == nullptr;
}

// Copies the n bytes of an instruction text (0 to text_capacity) in words,
// the last word ending with the text, so that nothing past it is read.
[[gnu::always_inline]] inline void copy_text(char* to, const char* from, int n) {
    auto word = [&](int at, int size) { std::memcpy(to + at, from + at, static_cast<std::size_t>(size)); };
    if (n >= 8) {
        for (int at = 0; at + 8 < n; at += 8) word(at, 8);
        word(n - 8, 8);
    } else if (n >= 4) {
        word(0, 4);
        word(n - 4, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n - 1] = from[n - 1];
        to[n / 2] = from[n / 2];
    }
}

// The number of lines of a pattern.
int pattern_length(const std::array<const char*, rule_lines>& lines);

// Matches the window line against one pattern line, binding its names.
bool match_line(const WindowLine& line, const char* pattern, Bindings& bound);

// The rule finds or puts in a PUSH B or POP B (it parks a word in BC), which
// it may not while keep_bc is set.
bool parks_in_bc(const Rule& rule);

// The rule's conditions on its numbers hold for what was bound.
bool conditions_hold(const Rule& rule, const Bindings& bound);

// One replacement line made from its pattern and what was bound, written
// into line; false when it cannot be written (too long, or a name not
// bound), and line is then not to be used.
bool build_line(const char* pattern, const Bindings& bound, WindowLine& line);

}  // namespace quindle::peephole
