// Statements and local declarations: the body of a function, compiled one
// statement at a time, each translated the moment it is read.
#pragma once

#include <cstdint>

#include "symbols/symbols.h"

namespace quindle {

// What compile_statement returns and keeps in last_statement; None means no
// statement has set it yet.
enum class StatementKind : int16_t {
    None = 0,
    If = 1,
    While = 2,
    Return = 3,
    Break = 4,
    Continue = 5,
    Assembly = 6,
    Expression = 7,
};

extern StatementKind last_statement;
extern int block_depth;      // compound statements opened and not yet closed
extern int statement_depth;  // statements being compiled, one inside the other

StatementKind compile_statement();
void expect_semicolon();
void compile_block();
void compile_if();
void compile_while();
void compile_return();
void compile_break();
void compile_continue();
void declare_locals(ValueType type);

}  // namespace quindle
