// Expressions, by recursive descent with one operation per precedence level,
// from assignment down to primaries. Code is written the moment an operator's
// right operand has been read. Between the levels travels only an LvalueInfo
// and a flag: 1 when the operand is an lvalue whose value is not loaded yet,
// 0 when its value (or, for arrays and functions, its address) is in HL.
#pragma once

#include <cstdint>

#include "symbols/symbols.h"

namespace quindle {

struct LvalueInfo {
    // The named object the operand starts from, or none.
    SymbolEntry* symbol = nullptr;
    // None: a static variable named by symbol, nothing written for it yet.
    // Char or Int: HL holds the address of an object of that type.
    ValueType indirect = ValueType::None;
};

// Deepest nesting of expressions (and, separately, of statements) that is
// compiled; deeper input ends the run with an error report rather than
// exhausting the compiler's own stack.
constexpr int nesting_limit = 1000;

// How deep expressions are nested in one another at the moment.
extern int expression_depth;

// Count one more (and one less) level of nesting; past the limit the run
// ends with a report.
void enter_expression();
void leave_expression();

// Whether the record names a pointer to int, which moves by two bytes.
bool names_int_pointer(const LvalueInfo& record);

void compile_expression();
void compile_condition(int16_t label);
void load_value(const LvalueInfo& record);
void store_value(const LvalueInfo& record);

int compile_assignment(LvalueInfo& record);
int compile_or(LvalueInfo& record);
int compile_xor(LvalueInfo& record);
int compile_and(LvalueInfo& record);
int compile_equality(LvalueInfo& record);
int compile_relational(LvalueInfo& record);
int compile_shift(LvalueInfo& record);
int compile_additive(LvalueInfo& record);
int compile_multiplicative(LvalueInfo& record);

int compile_unary(LvalueInfo& record);
// Whether the cursor stood past blanks when compile_unary last returned: it
// does, but after a postfix "++" or "--". The level above then need not
// skip them again.
extern bool unary_left_past_blanks;
// These two are entered with the cursor past blanks; compile_postfix
// leaves it past blanks.
int compile_postfix(LvalueInfo& record);
int compile_primary(LvalueInfo& record);
void compile_call(SymbolEntry* function);

}  // namespace quindle
