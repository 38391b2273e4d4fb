// Constants and the literal pool: decimal and character constants become
// immediate loads; string literals are copied into one pool for the whole
// compilation, written once at the end of the output under one label.
#pragma once

#include <array>
#include <cstdint>

namespace quindle {

constexpr int literal_pool_size = 8000;

extern std::array<char, literal_pool_size> literal_pool;
extern int16_t literal_fill;   // bytes in use; the offset of the next literal
extern int16_t literal_label;  // the pool's one label
extern std::array<char, 2> quote_text;

bool compile_constant(int16_t& value);
bool read_char_constant(int16_t& value);
bool read_string_literal(int16_t& offset);
void dump_literals();

}  // namespace quindle
