// Preprocessor and macro table. Every line the parser sees passes once
// through preprocess_line: blank runs become one space, literals are copied
// untouched, comments vanish (across lines), names are cut to 8 characters
// and macro names are replaced by their text. Macros are parameterless and
// live for the whole compilation in one byte table.
#pragma once

#include <array>
#include <cstdint>

namespace quindle {

constexpr int macro_table_size = 3000;
// The table counts as full once this many bytes are used.
constexpr int macro_table_limit = 2999;

extern std::array<char, 80> expanded_line;
extern int16_t expanded_pos;
extern std::array<char, macro_table_size> macro_table;
extern int16_t macro_fill;
extern int preprocess_enabled;

void preprocess_line();
// Called with each line as preprocessing left it, when set (-O's record of
// the program as V1.2 reads it).
extern void (*preprocessed_line_observer)(const char* line);
int keep_char(int c);
void define_macro();
int store_macro_char(int c);
int find_macro(const char* name);
// Empties the table for a new compilation.
void clear_macros();

}  // namespace quindle
