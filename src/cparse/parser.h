// The C89 parser: declarations, statements and expressions of a whole
// translation unit, with their scopes and semantic checks, built into the
// trees of ctree/. Each function is handed to the back end when its body
// is complete, each object of static storage when its definition is
// complete (its initialiser, if any, as a tree of constant expressions).
#pragma once

#include "ctree/ctree.h"

namespace quindle::cparse {

// The plain interface through which the parser hands its trees on; a
// code generator provides it.
struct Backend {
    // A function definition: its symbol, its body (a Block) and the bytes
    // its automatic objects take below the return address.
    void (*function)(ctree::Symbol* function, ctree::Node* body, int frame_size) = nullptr;
    // An object of static storage defined here: a file-scope object with an
    // initialiser, a static one, or a local static; init may be null (zero).
    void (*object)(ctree::Symbol* object, ctree::Node* init) = nullptr;
};

// Parses the files (after start_lexer) as one translation unit. The
// file-scope objects defined without an initialiser are handed on at the
// end (the tentative definitions of C); when define_globals is false,
// those that other modules see are left to the module that defines them.
void parse_translation_unit(const Backend& backend, bool define_globals);

// The same in steps, for lines that come a part at a time (the V1.2
// dialect, which takes each function as the V1.2 reader has read it):
// parse_declarations_at_hand parses the external declarations up to the end
// of the lines the source has given so far, and may be called again when
// it has more.
void start_translation_unit(const Backend& backend, bool define_globals);
void parse_declarations_at_hand();
void end_translation_unit();

// Whether an initialiser tree is a constant of static storage: an integer
// constant, the address of an object or function of static storage, or a
// string, plus or minus a constant.
bool is_static_constant(const ctree::Node* init);

}  // namespace quindle::cparse
