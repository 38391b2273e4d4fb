// The C89 code generator: 8080 assembly from the trees of ctree/, with the
// calling convention and run-time contract of V1.2, so that modules of
// both levels link together: arguments pushed in source order (the first
// deepest) as 16-bit words and removed by the caller, the result in HL,
// HL the primary and DE the secondary register, the run-time routines of
// runtime/runtime.a80, labels CC and a number from the output channel. A
// long or unsigned long is held in DE:HL (HL the low word), pushed as two
// words (the high one first), returned in DE:HL and computed by the 32-bit
// routines of lib/l32*.a80.
//
// Structs and unions, which V1.2 has not: an argument is copied onto the
// stack whole, in its size rounded up to words (ctree::argument_size); a
// function with a struct result is given the address of an object of the
// caller's frame, pushed after the last argument (just above the return
// address), copies its result there and returns that address in HL.
//
// Names: an external name (a function or object of file scope that is not
// static) is labelled QZ and the name in upper case, as V1.2 labels it, at
// its whole length (names are significant to 31 characters and more; V1.2
// cuts its names to 8, so names shared with V1.2 modules must be 8
// characters or fewer). A static object or function, and a local static,
// is labelled CC and a number: unique across the modules of a program as
// long as their label numbers are (--labels).
#pragma once

#include "ctree/ctree.h"

namespace quindle::cgen {

// A new compilation: no strings waiting, no labels given.
void start_generator();
// The back end's two entries (see cparse::Backend).
void generate_function(ctree::Symbol* function, ctree::Node* body, int frame_size);
void generate_object(ctree::Symbol* object, ctree::Node* init);

// A second code generator (opt/, for -O) takes over the expressions and
// conditions it has better code for: each hook returns whether it wrote
// the code for the node; when it did not, this generator writes its own,
// whose operands go through the hooks again. With no hooks set (the
// default, and again after start_generator) every line is this
// generator's.
struct Hooks {
    bool (*expression)(ctree::Node* n) = nullptr;                       // HL = the value of n
    bool (*branch)(ctree::Node* c, bool when, int16_t label) = nullptr;  // to label when c's truth is when
    void (*prologue)() = nullptr;  // after a function's label, before its frame is made
    void (*entry)() = nullptr;  // after a function's frame is made, before its body
    bool (*statement)(ctree::Node* s) = nullptr;  // the code of the statement s
    // A direct call of a function whose definition (without "...") came
    // before it in this file passes no count of argument words in A: such a
    // callee never reads A.
    bool count_only_when_read = false;
};
void set_hooks(const Hooks& hooks);
// Counts the compilations (start_generator): what a second generator
// keeps about the functions of one compilation is stale when it changes.
int compilation_number();
// What the hooks build on: HL = the value of n, through the hooks; HL =
// the address of the lvalue n; HL = DE op HL in the type t.
void generate_expression(ctree::Node* n);
void generate_address(ctree::Node* lvalue);
void generate_operator(ctree::NodeKind op, const ctree::Type* t);
// A statement through the hooks; to label when c's truth is when; a loop's
// body, with break and continue going to the labels given.
void generate_statement(ctree::Node* s);
void generate_branch(ctree::Node* c, bool when, int16_t label);
void generate_loop_body(ctree::Node* body, int16_t break_label, int16_t continue_label);

}  // namespace quindle::cgen
