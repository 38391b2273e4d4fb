// Output channel: every character of the assembly text passes through
// out_char, which sends it to the output file, or to the console when no file
// is open. On top of it sit the line writers, the naming rules of labels and
// user symbols, the label counter, and the file's header and trailer.
#pragma once

#include <cstdint>
#include <string_view>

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
void out_operation(std::string_view s);
void out_line(std::string_view s);
void out_decimal(int16_t n);
int to_upper(int c);

void divert_to_console();
void restore_output();

int16_t new_label();
void out_label_name(int16_t n);
void out_symbol_name(const char* name);

void write_header();
void write_trailer();

}  // namespace quindle
