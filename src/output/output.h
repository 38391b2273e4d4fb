// Output channel: every character of the assembly text passes through
// out_char, which sends it to the output file, or to the console when no file
// is open. On top of it sit the line writers, the naming rules of labels and
// user symbols, the label counter, and the file's header and trailer.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "host/host.h"
#include "optimizer/optimizer.h"

namespace quindle {

extern int output_file;      // host handle of the output file; 0 is the console
extern int held_output;      // handle parked by divert_to_console; 0 is none
extern int16_t next_label;   // the last label number given out

// Every change of output_file goes through here (or through the channel's
// own calls), so that the block's limit for text put straight into it
// follows it.
void set_output_file(int handle);

// Sets the channel up for a new compilation: the console, nothing gathered.
void start_output();
// With -O the optimizer's window works on a thread of its own beside the
// compiler, where one can be started; off, on the compiler's thread. The
// output is the same either way. On by default.
extern bool window_beside;
int out_char(int c);
// Hands what out_char has gathered for the output file to the host.
void flush_output();
void out_text(const char* s);
void out_text_upper(const char* s);
void out_newline();
void out_tab();
void out_colon();
void out_bell();
void out_comment_mark();
// "a" to "z" turned into "A" to "Z"; every other character unchanged.
constexpr int to_upper(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// An instruction line, upper-cased when the compiler itself is built, so
// that writing it is one copy: a tab, the text and the line end, of which
// out_operation writes the tab and the text only. Operation texts are short
// and never hold a newline.
struct OperationText {
    static constexpr int capacity = 32;
    std::array<char, capacity> line{};
    int length = 0;  // of the text, without the tab and the line end
    // The text begins with neither a blank nor a tab and holds no tab: with
    // an operand (which holds none) it makes a line that the optimizer's
    // window may take.
    bool plain = false;

    explicit consteval OperationText(const char* s) : OperationText("", s) {}

    // The prefix and the text, as one operation.
    explicit consteval OperationText(const char* prefix, const char* s) {
        line[0] = '\t';
        append(prefix);
        append(s);
        for (int k = 0; host_line_end[k] != 0; ++k) line[static_cast<std::size_t>(1 + length + k)] = host_line_end[k];
        plain = length > 0 && line[1] != ' ';
        for (int k = 1; k <= length; ++k) plain = plain && line[static_cast<std::size_t>(k)] != '\t';
    }

    // The text without the tab or the line end.
    constexpr const char* text() const { return line.data() + 1; }

  private:
    consteval void append(const char* s) {
        for (; *s != 0; ++s) {
            if (*s == '\n' || length + 4 >= capacity) throw "an operation text is one short line";
            line[static_cast<std::size_t>(1 + length++)] = static_cast<char>(to_upper(*s));
        }
    }
};

// A string literal as a template argument.
template <std::size_t N>
struct FixedText {
    std::array<char, N> text{};
    consteval FixedText(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
    }
};

template <FixedText s>
inline constexpr OperationText operation_of{s.text.data()};

// "PUSH H"_op: the operation made once, when the compiler is built, and
// handed on by reference, so that no call builds it anew.
template <FixedText s>
consteval const OperationText& operator""_op() {
    return operation_of<s>;
}

void out_operation(const OperationText& s);

// Characters for the output file are gathered in this block, already in
// the host's text form, and handed to the host when it is full (see
// output.cpp). It is seen here for out_line alone.
constexpr int pending_size = 8192;
extern std::array<char, pending_size> pending;
extern int pending_fill;
// The block's size while text goes straight into it (there is a file and
// no optimizer), else -1, so that one comparison with the fill tells both.
extern int direct_limit;

// out_line when the line cannot go straight into the block.
void out_line_elsewhere(const OperationText& s);

// The texts of the numbers below 1000, which nearly all offsets and
// constants are, made when the compiler is built: four bytes are copied
// and the cursor moves by the length.
struct SmallNumber {
    std::array<char, 4> text{};
    char length = 0;
};

inline constexpr int small_number_limit = 1000;

inline constexpr std::array<SmallNumber, small_number_limit> small_numbers = [] {
    std::array<SmallNumber, small_number_limit> numbers{};
    for (int v = 0; v < small_number_limit; ++v) {
        SmallNumber& number = numbers[static_cast<std::size_t>(v)];
        int n = v < 10 ? 1 : v < 100 ? 2 : 3;
        for (int k = n - 1, rest = v; k >= 0; --k, rest /= 10) {
            number.text[static_cast<std::size_t>(k)] = static_cast<char>('0' + rest % 10);
        }
        number.length = static_cast<char>(n);
    }
    return numbers;
}();

// The tab and the text of an operation, copied into the block at out as
// sixteen bytes when they and the line end fit there, else as the whole
// capacity; returns the end of the text.
inline char* put_operation_text(char* out, const OperationText& s) {
    constexpr int half = OperationText::capacity / 2;
    if (1 + s.length + static_cast<int>(sizeof host_line_end) - 1 <= half) {
        std::memcpy(out, s.line.data(), half);
    } else {
        std::memcpy(out, s.line.data(), OperationText::capacity);
    }
    return out + 1 + s.length;
}

// Whether a line of at most room bytes goes straight into the block: there
// is a file, no optimizer, and room.
inline bool block_has_room(int room) { return pending_fill <= direct_limit - room; }

// An instruction line of a fixed text. Most lines the compiler writes are
// such, so the common case is in line at the call: with a file, no
// optimizer and room in the block, the text's whole capacity (the tab, the
// text and the line end, made when the compiler is built) is copied and
// the fill moves by the line's length, a constant where the text is one.
inline void out_line(const OperationText& s) {
    if (block_has_room(OperationText::capacity)) {
        pending_fill = static_cast<int>(put_operation_text(pending.data() + pending_fill, s) - pending.data()) +
                       static_cast<int>(sizeof host_line_end) - 1;
        return;
    }
    out_line_elsewhere(s);
}

// Whole instruction lines: the operation, then a number, a user symbol or
// a label, then the line end.
void out_number_line_elsewhere(const OperationText& s, int16_t n);
// A number below 1000 is put in line at the call, from its text in the
// table; the line end follows it.
[[gnu::always_inline]] inline void out_number_line(const OperationText& s, int16_t n) {
    if (n >= 0 && n < small_number_limit && block_has_room(OperationText::capacity + 4 + 2)) {
        char* out = put_operation_text(pending.data() + pending_fill, s);
        const SmallNumber& number = small_numbers[static_cast<std::size_t>(n)];
        std::memcpy(out, number.text.data(), number.text.size());
        out += number.length;
        std::memcpy(out, host_line_end, sizeof host_line_end - 1);
        pending_fill = static_cast<int>(out - pending.data()) + static_cast<int>(sizeof host_line_end) - 1;
        return;
    }
    out_number_line_elsewhere(s, n);
}
void out_symbol_line(const OperationText& s, const char* name);
// The same for a name held as the symbol tables hold names: at most 8
// characters and the terminator, in a buffer of 9 bytes.
constexpr int symbol_buffer_size = 9;
void out_symbol_line(const OperationText& s, const std::array<char, symbol_buffer_size>& name);
void out_label_line(const OperationText& s, int16_t label);
// A label's own line: its name and a colon.
void out_label_definition(int16_t label);
void out_decimal(int16_t n);
// A number without sign, in decimal.
void out_unsigned(unsigned value);

// A line copied from the source (an assembly block): written as it is,
// after the optimizer's window.
void out_copied_line(const char* text);
// The end of a stretch of code (a function's): the optimizer's window is
// written out.
void out_code_boundary();

// While discard is set, what is written for the output file is thrown away
// (a reading of the program whose code is not kept); clearing it also
// throws away what was gathered meanwhile, so that the file goes on from
// where it was. What went through the optimizer's window before discard is
// set is kept: the window is written out first. Whether the optimizer is
// on is taken up anew here: it may be switched just before (the code kept
// goes through it, the code thrown away need not).
void discard_output(bool discard);

void divert_to_console();
void restore_output();

int16_t new_label();
void out_label_name(int16_t n);
void out_symbol_name(const char* name);

void write_header();
void write_trailer();

}  // namespace quindle
