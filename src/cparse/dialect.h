// The V1.2 dialect of the tree front end: -O2 at -std=v1.2 parses the lines
// that the V1.2 reader made (comments gone, names cut to 8 characters,
// macros replaced, include files read in) with the C89 parser, so that the
// optimizing back end compiles V1.2 programs. C89 reads some V1.2 text in
// another way (pointer arithmetic, comparisons of pointers, the scope of
// locals, the order of declared arguments, ...): wherever the meaning of a
// construct may differ, the parser's hooks here refuse the program, and the
// caller compiles it with the V1.2 code generator instead. Nothing is
// reported in the dialect: a diagnostic of the C89 parser refuses the
// program too, unless it is one that V1.2 code draws without a change of
// meaning (a call of an undeclared function, ints and pointers mixed).
#pragma once

#include <csetjmp>

#include "cpp/cpp.h"
#include "ctree/ctree.h"

namespace quindle::cparse {

// Where the parser's lines come from in the dialect: the next line into
// out, false at the end.
using LineSource = bool (*)(cpp::Line& out);

// The dialect holds from start_v12_dialect to end_v12_dialect. A refusal
// that cannot go on (a full table) jumps back to bail.
void start_v12_dialect(LineSource source, std::jmp_buf* bail);
void end_v12_dialect();
bool in_v12_dialect();
// Whether the program was refused: it must go to the V1.2 code generator.
bool v12_refused();
void refuse_v12();
LineSource v12_line_source();
// A table full or nesting too deep: the dialect gives up at once.
[[noreturn]] void bail_out_of_v12();
// A diagnostic of the parser in the dialect: refuses unless allowed.
void note_v12_diagnostic(bool is_error, const char* format);

// The parser's hooks, each called only in the dialect, with the operands as
// the parser has them before it converts them.
// A binary operator: null when C89's meaning is V1.2's (or the program is
// refused), else the tree of V1.2's meaning, in place of C89's.
struct Token;
ctree::Node* v12_binary(ctree::NodeKind kind, ctree::Node* left, ctree::Node* right, const Token& at);
void check_v12_dereference(const ctree::Node* operand);
void check_v12_subscript(const ctree::Node* base);
void check_v12_call(const ctree::Node* callee);
// The type V1.2 gives a declared object or argument (of the declarator's
// type t before any adjustment of arguments).
ctree::Type* v12_declared_type(ctree::Type* t, bool argument);
// A function definition: whether its declaration had type words, and its type.
void check_v12_function(bool typed, const ctree::Type* t);
// The k-th (from 0) argument declared after the header names name.
void check_v12_argument_order(const ctree::Type* function, int k, const char* name);
// A local about to be declared, with what the name already means (null:
// nothing); the locals of a function, for the undeclared names.
void check_v12_local(const char* name, const ctree::Symbol* visible);
void check_v12_undeclared_call(const char* name);
// Blocks: a block that stands as a statement of another block (not as the
// body of a function, an if or a while) is a plain one; its locals outlive
// it in V1.2. enter_v12_block returns what leave_v12_block restores.
void mark_v12_plain_block();
bool enter_v12_block();
void leave_v12_block(bool outer);
void start_v12_function();

}  // namespace quindle::cparse
