// The optimizer's own parts shared by its two windows (optimizer.cpp, the
// indexed one the compiler uses, and plain.cpp, the straightforward one the
// tests hold it to): a window line, and matching one pattern line of a rule
// against it, the conditions of a rule, and the making of a replacement
// line.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "optimizer/optimizer.h"

namespace quindle::peephole {

// Instruction texts longer than this are never taken into the window.
constexpr int text_capacity = window_text_capacity;
// Lines held at most; the oldest leaves when a new one needs room.
constexpr int window_capacity = 48;

// A line of the window (optimizer.h).
using WindowLine = WindowText;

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

// Copies the n bytes of an instruction text (0 to text_capacity).
[[gnu::always_inline]] inline void copy_text(char* to, const char* from, int n) { copy_in_words(to, from, n); }

// The number of lines of a pattern.
int pattern_length(const std::array<const char*, rule_lines>& lines);

// Matches the window line against one pattern line, binding its names.
bool match_line(const WindowLine& line, const char* pattern, Bindings& bound);

// ---- The forms of a pattern's names ---------------------------------------------

// A piece of a pattern line: a run of text or a name (pieces.h keeps the
// rules' lines so; match_line and build_line read the same forms from the
// text).
enum class PieceKind : uint8_t {
    Text,      // these characters
    Number,    // a signed decimal number (a lowercase name)
    Label,     // CC and a number ({L}, {M})
    Rest,      // the rest of the line, not empty ({S}, {T})
    Bound,     // in a replacement: the text a name was bound to
    Computed,  // in a replacement: a number computed from a bound one
};

// How a Computed piece turns its number into text.
enum class NumberForm : uint8_t { Plain, Negated, Doubled, Low, LowFlipped, High, HighFlipped };

struct Piece {
    PieceKind kind = PieceKind::Text;
    uint8_t slot = 0;    // the name's binding
    uint8_t length = 0;  // Text: its length
    // Computed: form(number [+ or - addend]); the addend is a constant or,
    // when addend_named, the bound number of addend_slot. (Every member
    // starts as zero, so that tables of pieces lie in zeroed storage.)
    NumberForm form = NumberForm::Plain;
    bool has_addend = false;
    bool subtract = false;
    bool addend_named = false;
    uint8_t addend_slot = 0;
    int32_t addend = 0;
    const char* text = nullptr;  // Text: its characters
};

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
inline bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

// The binding of a name's letter (a and A share one), or -1 for no letter.
inline int slot_of(char name) {
    if (is_lower(name)) return name - 'a';
    if (is_upper(name)) return name - 'A';
    return -1;
}

// A name's text within a pattern, "{x}", ends at the closing brace; the
// replacement forms "{f:x+K}" have more inside. Returns the length of the
// inside, or -1 when the brace is not closed.
inline int inside_length(const char* at) {
    int n = 0;
    while (at[n] != 0 && at[n] != '}') ++n;
    return at[n] == '}' ? n : -1;
}

// Reads the signed decimal number a lowercase name matches, from at on (at
// moves past it); false when there is none, or it is not a word.
inline bool read_number(const char* text, int length, int& at, int& value) {
    // A signed decimal number, as the generator writes it.
    bool negative = at < length && text[at] == '-';
    if (negative) ++at;
    int digits = 0;
    long number = 0;
    while (at < length && is_digit(text[at]) && digits < 6) {
        number = number * 10 + (text[at] - '0');
        ++at;
        ++digits;
    }
    if (digits == 0 || (at < length && is_digit(text[at]))) return false;
    if (negative) number = -number;
    if (number < -32768 || number > 32767) return false;
    value = static_cast<int>(number);
    return true;
}

// Reads the compiler label ({L}, {M}: CC and a number) from at on.
inline bool read_label(const char* text, int length, int& at) {
    if (at + 2 >= length || text[at] != 'C' || text[at + 1] != 'C' || !is_digit(text[at + 2])) return false;
    at += 2;
    while (at < length && is_digit(text[at])) ++at;
    return true;
}

// The inside of a replacement's braces (n characters: x, f:x+K, -x, 2*x-y,
// ...) as a Bound or Computed piece; false when it is refused whatever is
// bound.
bool expansion_piece(const char* inside, int n, Piece& piece);

// A 16-bit word written signed, as the generator writes numbers.
inline int as_word(long value) {
    long w = value & 0xFFFF;
    return static_cast<int>(w >= 0x8000 ? w - 0x10000 : w);
}

// Writes value in decimal at out; returns the characters written (at most
// seven).
inline int put_number(char* out, int value) {
    std::array<char, 8> digits{};
    int n = 0;
    bool negative = value < 0;
    unsigned rest = negative ? static_cast<unsigned>(-value) : static_cast<unsigned>(value);
    do {
        digits[static_cast<std::size_t>(n++)] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0 && n < 7);
    int written = 0;
    if (negative) out[written++] = '-';
    while (n > 0) out[written++] = digits[static_cast<std::size_t>(--n)];
    return written;
}

// The number a Computed piece writes: K is added after the negation or
// doubling, and before a byte is taken.
inline int computed_number(const Piece& piece, const Binding& b, long addend) {
    long value = b.number;
    if (piece.form == NumberForm::Negated) value = -value;
    if (piece.form == NumberForm::Doubled) value = 2 * value;
    if (piece.has_addend) value = piece.subtract ? value - addend : value + addend;
    unsigned word = static_cast<unsigned>(as_word(value)) & 0xFFFFu;
    switch (piece.form) {
        case NumberForm::Low: return static_cast<int>(word & 0xFF);
        case NumberForm::LowFlipped: return static_cast<int>((word & 0xFF) ^ 0x80);
        case NumberForm::High: return static_cast<int>(word >> 8);
        case NumberForm::HighFlipped: return static_cast<int>((word >> 8) ^ 0x80);
        default: return as_word(value);
    }
}

// Writes what a Bound or Computed piece stands for at out; the number of
// characters, or -1 when a name it needs is not bound or it takes more than
// room.
inline int write_expansion(const Piece& piece, const Bindings& bound, char* out, int room) {
    const Binding& b = bound[piece.slot];
    if (!b.bound) return -1;
    if (piece.kind == PieceKind::Bound) {
        if (b.length > room) return -1;
        std::memcpy(out, b.text, static_cast<std::size_t>(b.length));
        return b.length;
    }
    long addend = piece.addend;
    if (piece.addend_named) {
        const Binding& other = bound[piece.addend_slot];
        if (!other.bound) return -1;
        addend = other.number;
    }
    std::array<char, 8> number;
    int n = put_number(number.data(), computed_number(piece, b, addend));
    if (n > room) return -1;
    std::memcpy(out, number.data(), static_cast<std::size_t>(n));
    return n;
}

// The rule finds or puts in a PUSH B or POP B (it parks a word in BC), which
// it may not while keep_bc is set.
bool parks_in_bc(const Rule& rule);

// The rule's conditions on its numbers hold for what was bound, with
// bc_kept the keep_bc of the window's newest line.
bool conditions_hold(const Rule& rule, const Bindings& bound, bool bc_kept);

// One replacement line made from its pattern and what was bound, written
// into line; false when it cannot be written (too long, or a name not
// bound), and line is then not to be used.
bool build_line(const char* pattern, const Bindings& bound, WindowLine& line);

}  // namespace quindle::peephole
