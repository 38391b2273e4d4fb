// Output channel: every character of the assembly text passes through
// out_char, which sends it to the output file, or to the console when no file
// is open. On top of it sit the line writers, the naming rules of labels and
// user symbols, the label counter, and the file's header and trailer.
#pragma once

#include <array>
#include <cstdint>

namespace quindle {

extern int output_file;      // host handle of the output file; 0 is the console
extern int held_output;      // handle parked by divert_to_console; 0 is none
extern int16_t next_label;   // the last label number given out

// Sets the channel up for a new compilation: the console, nothing gathered.
void start_output();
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

// The text of an operation, upper-cased when the compiler itself is built,
// so that writing it is one copy. Operation texts are short and never hold
// a newline.
struct OperationText {
    static constexpr int capacity = 24;
    std::array<char, capacity> text{};
    int length = 0;

    consteval OperationText(const char* s) {
        for (; s[length] != 0; ++length) {
            char c = s[length];
            if (c == '\n' || length + 1 >= capacity) throw "an operation text is one short line";
            text[static_cast<std::size_t>(length)] = static_cast<char>(to_upper(c));
        }
    }
};

void out_operation(const OperationText& s);
void out_line(const OperationText& s);
// The end of an instruction line: the text upper-cased and the newline.
void out_operand_line(const OperationText& s);
void out_decimal(int16_t n);
// A number without sign, in decimal.
void out_unsigned(unsigned value);

void divert_to_console();
void restore_output();

int16_t new_label();
void out_label_name(int16_t n);
void out_symbol_name(const char* name);

void write_header();
void write_trailer();

}  // namespace quindle
