// Peephole optimizer: a window of instruction lines between the code
// generator and the output file. Lines enter one at a time; whenever the
// lines at the window's end match one of the rules (rules.cpp) they are
// replaced, and the rules are tried again until none matches. Everything
// that is not a plain instruction line (a label, a comment, a copied
// assembly line) first writes the window out, so no rule ever sees across
// it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace quindle {

// Set by the command line's -O; never in the dialogue.
extern bool optimize_code;

// The longest instruction text the window takes.
constexpr int window_text_capacity = 40;

// Set while the code generator keeps a variable in BC (for one function):
// the rules that park a word in BC are then not applied.
extern bool keep_bc;

// Copies the n bytes of a short text (a line's) in words, the last word
// ending with the text, so that nothing past it is read.
[[gnu::always_inline]] inline void copy_in_words(char* to, const char* from, int n) {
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

// A line as the window holds it and hands it on: the instruction text,
// without its tab and without a line end, in window_text_capacity bytes
// (those past length are of no meaning, so that a sink may copy them as
// one block). A line fills 64 bytes, so that finding one in an array is a
// shift and copying one two wide moves.
struct alignas(64) WindowText {
    std::array<char, window_text_capacity> text{};
    int length = 0;
    // What the indexed window knows of the text (its key); the plain
    // window leaves it alone.
    int key = 0;
};

// Where the window's lines go: count of them in a row, in order.
using LineSink = void (*)(const WindowText* lines, int count);

// An empty window whose lines go to sink.
void start_optimizer(LineSink sink);

// One whole output line, without its line end. An instruction line (a tab
// and a short instruction) is taken into the window and true returned.
// Any other line writes the window out first and is left to the caller
// (false). bc is keep_bc as it was when the line was made (the window may
// take its lines later, on a thread of its own).
bool optimizer_line(const char* line, int length, bool bc);
inline bool optimizer_line(const char* line, int length) { return optimizer_line(line, length, keep_bc); }

// optimizer_line for a line that its maker knows begins with a tab and a
// character that is no blank, and holds no other tab: only its length is
// looked at.
bool optimizer_made_line(const char* line, int length, bool bc);

// While hold is set, the lines that leave the window may be held back and
// handed to the sink later, many in a row (at the latest at a flush, or
// when the holding ends: the call with hold false hands them on), so that
// the sink is not called for each line as it leaves. The caller holds them
// only while nothing else is written where the sink writes but through the
// window; without holding, the lines that leave the window are handed on
// before the call that took a line returns.
void optimizer_hold_lines(bool hold);

// Writes out what the window holds, and every line held back.
void optimizer_flush();

// ---- The rules, as data -------------------------------------------------------
//
// A rule is a sequence of instruction texts to find and the sequence to put
// in their place. In a pattern, {a} to {z} stand for a signed decimal
// number, {L} and {M} for a compiler label (CC and a number), {S} and {T}
// for any operand text to the end of the line; a name that appears twice
// must stand for the same thing both times. A replacement writes a bound
// name as it was found, or computes from a number: {n+K} and {n-K} (K a
// decimal constant or another number's name), {-n} and {2*n} (each may
// add or take a K after), and
// {lo:n} and {hi:n} (its low and high byte, 0 to 255) with {ls:n} and
// {hs:n} (the same with the top bit flipped), which may add a K before the
// byte is taken. Numbers are taken modulo 2^16 and written signed. A
// condition limits a number to a range.
constexpr int rule_lines = 12;

struct Range {
    char name = 0;  // 0: no condition
    int low = 0;
    int high = 0;
};

struct Rule {
    std::array<const char*, rule_lines> find{};
    std::array<const char*, rule_lines> replace{};
    std::array<Range, 2> when{};
};

extern const Rule* const rules;
extern const int rule_count;
// The most rules the table may hold (the window keeps sets of rules as bits
// of two words); rules.cpp checks it when the compiler is built.
constexpr int rule_capacity = 128;

}  // namespace quindle
