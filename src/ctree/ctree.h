// C trees: the data that the C89 front end builds and every code generator
// reads. A type record describes every C type (scalars, pointers, arrays,
// functions with or without a prototype, structs and unions, enums); a
// symbol record every declared name; a node record every expression and
// statement. The records live in fixed arenas: types, symbols of file scope
// and names for the whole compilation, nodes and the symbols of a function
// for that function only (reset_function_arena).
//
// What a tree promises its code generator:
//   - every expression node carries its resolved type;
//   - lvalues are explicit: Object and Deref nodes stand for an object,
//     never for its value; Load reads the value of one; Address takes its
//     address (also where an array or a function decays to a pointer);
//   - every implicit conversion is a Convert node (the integer promotions,
//     the usual arithmetic conversions, conversions by assignment, argument
//     passing and return), so an operator's operands have the operator's
//     type; comparisons take the type of their operands from lhs->type;
//   - pointer arithmetic is explicit: the integer operand of ptr + n is
//     multiplied by the element's size in the tree, and ptr - ptr is
//     divided by it;
//   - constant subexpressions of integer type are folded into Constant
//     nodes.
#pragma once

#include <array>
#include <cstdint>

namespace quindle::ctree {

enum class TypeKind : uint8_t {
    Void,
    Char,    // plain char: signed on this target
    SChar,
    UChar,
    Short,
    UShort,
    Int,
    UInt,
    Long,
    ULong,
    Enum,
    Pointer,
    Array,
    Function,
    Struct,
    Union,
};

// Type qualifiers, as bits.
constexpr uint8_t qualifier_const = 1;
constexpr uint8_t qualifier_volatile = 2;

struct Type;
struct Symbol;

// A parameter of a function type, in order.
struct Param {
    Type* type = nullptr;
    const char* name = nullptr;  // null in an abstract declarator
    Param* next = nullptr;
};

// A member of a struct or union, in order.
struct Member {
    const char* name = nullptr;
    Type* type = nullptr;
    int offset = 0;
    Member* next = nullptr;
};

struct Type {
    TypeKind kind = TypeKind::Int;
    int size = 2;   // in bytes; 0 for void, functions and incomplete types
    int align = 1;  // the 8080 needs no alignment: 1 for every type
    uint8_t qualifiers = 0;
    Type* base = nullptr;  // pointer: the pointed-to type; array: the element; function: the result
    int length = 0;        // array: the number of elements, -1 while unknown (int a[])
    // Function types.
    Param* params = nullptr;
    int param_count = 0;
    bool prototyped = false;  // declared with a parameter type list
    bool variadic = false;    // the list ends with ", ..."
    // Struct and union types.
    Member* members = nullptr;
    bool complete = true;
    const char* tag = nullptr;
    // The unqualified type this one qualifies (itself when unqualified),
    // and the pointer to it, made once.
    Type* unqualified = nullptr;
    Type* pointer = nullptr;
};

enum class SymbolKind : uint8_t { Object, Function, Typedef, EnumConstant, Label };

enum class Storage : uint8_t {
    External,  // a name of file scope seen by every module: label QZ and the name
    Static,    // file-local, or a local static: a label CC and a number
    Automatic, // on the stack: offset from the stack pointer at function entry
    Parameter, // on the stack, above the return address
    None,      // typedefs, enum constants, labels
};

struct Symbol {
    const char* name = nullptr;
    Type* type = nullptr;
    SymbolKind kind = SymbolKind::Object;
    Storage storage = Storage::External;
    int offset = 0;      // Automatic, Parameter: from the stack pointer at entry
    int16_t label = 0;   // Static: its label number; Label: its code label (0 until given)
    long value = 0;      // EnumConstant: its value
    bool defined = false;      // a function with a body, an object with storage here, a label placed
    bool initialised = false;  // an object with an initialiser
    bool tentative = false;    // a file-scope object defined without an initialiser
    bool is_extern = false;    // declared with extern
    bool used = false;
    int scope = 0;       // 0 file scope, 1 a function's parameters, more for inner blocks
    const char* file = nullptr;
    int line = 0;
    int column = 0;
    Symbol* next = nullptr;  // the previous symbol of its scope chain
    // A block-scope extern or function declaration: the file-scope symbol it
    // stands for, which the trees name in its place.
    Symbol* original = nullptr;
};

enum class NodeKind : uint8_t {
    // Expressions.
    Constant,       // value
    String,         // a string literal's array: lvalue-like; its bytes in the string pool (value: offset, length)
    Object,         // lvalue: the object sym
    Deref,          // lvalue: the object at the address lhs
    Member,         // lvalue: member (value: offset) of the struct lvalue lhs
    Address,        // the address of the lvalue lhs (also a decayed array or function)
    Load,           // the value of the lvalue lhs
    Convert,        // lhs converted to type
    Negate,
    BitNot,
    LogNot,
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    Shl,
    Shr,
    BitAnd,
    BitOr,
    BitXor,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    LogAnd,
    LogOr,
    Conditional,     // cond ? then : other
    Comma,           // lhs, rhs
    Assign,          // lvalue lhs = rhs (rhs of lhs's type)
    CompoundAssign,  // lvalue lhs op= rhs: op the operator, rhs of the operator's type
    PreIncrement,    // ++lvalue: value is the step (the element size for a pointer)
    PreDecrement,
    PostIncrement,
    PostDecrement,
    Call,            // lhs the function's address, args the arguments (converted), in order
    // Statements.
    Block,           // body: the first of the statements, chained by next; value, length: the line and column of its '}'
    ExprStatement,   // lhs
    If,              // cond, then, other (may be null)
    While,           // cond, body
    DoWhile,         // body, cond
    For,             // init (may be null), cond (may be null), step (may be null), body
    Switch,          // cond, body; cases: the Case nodes chained by next_case; default_case
    Case,            // value; body the statement it labels
    Default,         // body
    Break,
    Continue,
    Goto,            // sym: the label
    Label,           // sym: the label; body the statement it labels
    Return,          // lhs (may be null), converted to the result type
    Empty,
    // Initialisers of static storage.
    InitList,        // { ... }: args the elements, chained by next
    // Initialisers of automatic aggregates.
    Zero,            // every byte of the lvalue lhs set to 0
};

struct Node {
    // The small fields first, packed together (a function's nodes are the
    // most of the memory its trees take).
    NodeKind kind = NodeKind::Empty;
    NodeKind op = NodeKind::Empty;  // CompoundAssign: the operator
    int16_t label = 0;           // Case, Default: the code label, given by the generator
    int length = 0;              // String: the bytes, the 0 included
    int line = 0;
    int column = 0;
    bool erroneous = false;  // stands for an expression already reported as wrong
    Type* type = nullptr;
    Type* operation = nullptr;  // CompoundAssign: the type its operator works in (rhs's)
    Node* lhs = nullptr;
    Node* rhs = nullptr;
    Node* cond = nullptr;
    Node* then = nullptr;
    Node* other = nullptr;
    Node* init = nullptr;
    Node* step = nullptr;
    Node* body = nullptr;
    Node* args = nullptr;        // Call: the first argument, chained by next
    Node* next = nullptr;        // the next statement of a block, the next argument
    Node* cases = nullptr;       // Switch: its first Case
    Node* next_case = nullptr;   // Case: the next Case of its switch
    Node* default_case = nullptr;
    long value = 0;
    Symbol* sym = nullptr;
};

// ---- Capacities ---------------------------------------------------------------

constexpr int type_capacity = 4096;         // types of the whole compilation
constexpr int global_symbol_capacity = 1024;
constexpr int local_symbol_capacity = 512;  // of one function, labels included
constexpr int node_capacity = 16384;        // of one function (or one file-scope declaration)
constexpr int name_pool_capacity = 65536;   // bytes of the names of the whole compilation
constexpr int string_pool_capacity = 16384; // bytes of the string literals of one function
constexpr int param_capacity = 2048;
constexpr int member_capacity = 2048;

// ---- The arenas -----------------------------------------------------------------
//
// Each allocation returns null when its arena is full; the caller reports
// "... table full" once and stops the compilation (full_arena).

Type* new_type(TypeKind kind);
Symbol* new_global_symbol();
Symbol* new_local_symbol();
Node* new_node(NodeKind kind);
// The place of a node in the arena, from 0 below node_count(), or -1 for
// a node that is not there: a generator's facts about a function's nodes
// are kept in tables indexed by it.
int node_index(const Node* n);
int node_count();
Param* new_param();
Member* new_member();
// A copy of the name in the name pool; null when the pool is full.
const char* keep_name(const char* text, int length);
// Bytes appended to the string pool; returns their offset, or -1 when full.
int keep_string_bytes(const char* bytes, int length);
const char* string_bytes(int offset);
// A string literal node's bytes a character: 1, or 2 for a wide one (an
// array of int, low byte first).
int string_unit(const Node* s);

// Everything is empty again, for a new compilation.
void reset_arenas();
// The nodes, the local symbols and the string pool are empty again.
void reset_function_arena();

// ---- Types ------------------------------------------------------------------------

// The basic types, made once per compilation.
Type* void_type();
Type* char_type();
Type* int_type();
Type* basic_type(TypeKind kind);
Type* pointer_to(Type* base);
Type* array_of(Type* element, int length);
Type* qualified(Type* type, uint8_t qualifiers);
Type* function_returning(Type* result);

bool is_integer(const Type* t);
bool is_unsigned(const Type* t);
bool is_pointer(const Type* t);
bool is_scalar(const Type* t);
bool is_arithmetic(const Type* t);
bool is_void(const Type* t);
bool is_function(const Type* t);
bool is_array(const Type* t);
bool is_byte(const Type* t);  // a char type: held in one byte
bool is_struct_or_union(const Type* t);
// The bytes an argument of type t takes on the stack: a word, two for a
// long, a struct's size rounded up to words.
int argument_size(const Type* t);
// Whether two types are compatible (qualifiers of the outer level aside).
bool compatible(const Type* a, const Type* b);
// The type written as C writes it ("int", "char *", "int (*)(int)"), for messages.
void type_name(const Type* t, char* out, int size);

}  // namespace quindle::ctree
