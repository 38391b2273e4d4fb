// What the parts of the parser share: the scopes, the function being
// parsed, node making, conversions and the entry points of each part.
#pragma once

#include "cparse/lexer.h"
#include "cparse/parser.h"
#include "ctree/ctree.h"

namespace quindle::cparse {

using ctree::Node;
using ctree::NodeKind;
using ctree::Param;
using ctree::Storage;
using ctree::Symbol;
using ctree::SymbolKind;
using ctree::Type;
using ctree::TypeKind;

// ---- Scopes (scopes.cpp) ------------------------------------------------------------

constexpr int scope_capacity = 128;  // nested blocks of one function
extern int scope_depth;              // 0 file scope, 1 a function's parameters, then its blocks

Symbol* lookup(const char* name);
Symbol* lookup_in_scope(const char* name);  // the innermost scope only
Symbol* lookup_global(const char* name);
Symbol* add_symbol(const char* name, const Token& at);  // in the current scope
Symbol* add_global(const char* name, const Token& at);
void open_scope();
void close_scope();
int global_count();
Symbol* global_at(int k);
// The label of an external name, for the check that two names never share one.
void check_label_clash(Symbol* symbol);
void reset_scopes();
// Tags of struct, union and enum types, in their own name space, scoped
// as the names are.
constexpr int tag_capacity = 256;
Type* lookup_tag(const char* name, bool innermost_only);
void add_tag(const char* name, Type* type);

// ---- The function being parsed --------------------------------------------------------

struct FunctionState {
    Symbol* symbol = nullptr;  // null outside a function
    Type* result = nullptr;
    int frame = 0;      // bytes of automatic objects in the open blocks
    int max_frame = 0;  // the most at any point
    int loops = 0;      // open loops
    int breakables = 0; // open loops and switches
    Symbol* labels = nullptr;
};
extern FunctionState function_state;

// A new automatic object of size bytes: its offset.
int allocate_automatic(int size);

// ---- Nodes and conversions (expressions.cpp) --------------------------------------

// A new node at the token's place; a full arena ends the compilation.
Node* make_node(NodeKind kind, Type* type, const Token& at);
Node* make_node_at(NodeKind kind, Type* type, const Node* at);
Node* make_constant(long value, Type* type, const Token& at);
Type* checked(Type* type);  // a full type arena ends the compilation

// The value of an expression: lvalues are loaded, arrays and functions decay.
Node* rvalue(Node* n);
Node* convert(Node* n, Type* to);
// Where a value is converted as if by assignment, for the messages.
enum class Context { assignment, initialization, argument, result };
struct AssignmentPlace {
    Context context = Context::assignment;
    int argument = 0;                // Context::argument: counted from 1
    const char* function = nullptr;  // Context::argument: the function's name
};
// A conversion as by assignment to an object of type to, with its checks.
Node* convert_for_assignment(Node* value, Type* to, const AssignmentPlace& place, const Token& at);
Node* parse_expression();
Node* parse_assignment();
// A constant expression of integer type: its value (0, reported, when it
// is none; ok, if given, tells which).
long parse_constant_expression(bool* ok = nullptr);
bool is_null_pointer_constant(const Node* n);
long truncate_to(long value, const Type* type);

// Type names and declarators (declarations.cpp).
bool starts_type_name(const Token& t);
Type* parse_type_name();
bool starts_declaration(const Token& t);
// The declarations of a block: the assignments their initialisers make,
// chained from first; last their last.
void parse_local_declaration(Node*& first, Node*& last);
void parse_external_declaration();
// The file-scope objects defined without an initialiser, handed on.
void finish_translation_unit();

// Statements (statements.cpp).
Node* parse_compound_statement();
// Whether control can reach the end of a statement.
bool falls_through(const Node* n);

// Nesting depth of statements and expressions, with its limit.
constexpr int nesting_limit = 500;
extern int nesting;
struct Nested {
    Nested();
    ~Nested() { --nesting; }
};

// "expected ';' before 'x'", at the token at the cursor.
void error_expected(const char* what);
// Takes the punctuator, or reports it missing; true when it was there.
bool expect(const char* punct);
bool accept(const char* punct);
bool accept_keyword(const char* word);
const char* describe(const Token& t);

extern const Backend* backend;
extern bool defining_globals;

}  // namespace quindle::cparse
