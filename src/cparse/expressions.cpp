// Expressions: C's operators by precedence, each node typed, its operands
// converted and its constants folded as it is made.
#include <array>
#include <cstring>

#include "cparse/dialect.h"
#include "cparse/parse_internal.h"

namespace quindle::cparse {

// Raised by each Nested that is constructed. parse_unary, parse_assignment and the cast branch of
// parse_cast hold one while they run, so a deep run of parentheses, unary operators or casts shows
// up here.
int nesting = 0;

// The parser recurses on the machine stack, so source text decides how deep it goes. The count may
// reach nesting_limit itself; one more gives up before the stack can run out.
Nested::Nested() {
    if (++nesting > nesting_limit) give_up("expression or statement nested too deeply");
}

namespace {

using ctree::is_arithmetic;
using ctree::is_byte;
using ctree::is_integer;
using ctree::is_pointer;
using ctree::is_scalar;
using ctree::is_unsigned;

// Two buffers, because a diagnostic may name two types at once. A message that used the same
// buffer for both would print the later text twice.
std::array<char, 96> name_a{};
std::array<char, 96> name_b{};

// The pointer returned is into the caller's buffer, so it holds until the next call with that
// buffer. Use it within the diagnose call it was made for.
const char* type_text(const Type* t, std::array<char, 96>& buffer) {
    ctree::type_name(t, buffer.data(), static_cast<int>(buffer.size()));
    return buffer.data();
}

// Null passes through. Results of operators take the unqualified type, since a value read from a
// const int is a plain int.
Type* unqualified(Type* t) { return t == nullptr ? nullptr : t->unqualified; }

// Judges by the node's kind alone, so arrays, string literals and function names pass too.
// check_modifiable sorts those out afterwards by type and kind.
bool is_lvalue(const Node* n) {
    return n->kind == NodeKind::Object || n->kind == NodeKind::Deref || n->kind == NodeKind::Member ||
           n->kind == NodeKind::String;
}

// Constants of pointer type count as well, such as the result of (char *)5, so pointer arithmetic
// on them folds like that on integers.
bool is_constant(const Node* n) { return n->kind == NodeKind::Constant; }

// What stands for an expression that was reported: later checks of it
// stay silent, so that one fault gives one report.
Node* error_node(const Token& at) {
    // The node is an int constant 0, so that callers can go on reading its type and converting it.
    // The flag is what check_modifiable, member_access and convert_for_assignment look at to keep
    // quiet.
    Node* n = make_constant(0, ctree::int_type(), at);
    n->erroneous = true;
    return n;
}

// The integer promotions: char and short types to int (unsigned short,
// as wide as int, to unsigned int); enums to int.
Node* promote(Node* n) {
    // Anything that is not an integer comes back unchanged, so a caller may promote first and test
    // the type afterwards, as unary plus and minus do.
    Type* t = n->type;
    if (!is_integer(t)) return n;
    switch (t->kind) {
        case TypeKind::Char:
        case TypeKind::SChar:
        case TypeKind::UChar:
        case TypeKind::Short:
        case TypeKind::Enum: return convert(n, ctree::int_type());
        case TypeKind::UShort: return convert(n, ctree::basic_type(TypeKind::UInt));
        default: return n;
    }
}

// Meaningful for promoted types alone: a char or short would fall into the default and rank as an
// int, which is why usual_arithmetic promotes before it asks.
int rank(const Type* t) {
    switch (t->kind) {
        case TypeKind::ULong: return 4;
        case TypeKind::Long: return 3;
        case TypeKind::UInt: return 2;
        default: return 1;
    }
}

// The usual arithmetic conversions of two integer operands: both promoted,
// then both to the wider type (unsigned int and long: long, which holds
// every unsigned int).
Type* usual_arithmetic(Node*& a, Node*& b) {
    // Both operands are replaced through their references, so callers build the node from a and b
    // after the call. With int -1 and unsigned int 1 the ranks are 1 and 2, the common type is
    // unsigned int, and the constant -1 becomes 65535; -1 < 1u is therefore 0.
    a = promote(a);
    b = promote(b);
    Type* t = rank(a->type) >= rank(b->type) ? a->type : b->type;
    t = unqualified(t);
    a = convert(a, t);
    b = convert(b, t);
    return t;
}

Node* rvalue_promoted(Node* n) { return promote(rvalue(n)); }

// Computes in the host's long, and t is the type of the operands, not of the result: a comparison
// yields an int but must compare by the operands' signedness. The result may lie outside the
// target's range, so the caller has to pass it through truncate_to. ok turns false where nothing
// can be folded.
long fold_values(NodeKind kind, long a, long b, const Type* t, bool& ok) {
    ok = true;
    bool u = is_unsigned(t);
    // A type that is not 4 bytes wide is treated as 16 bits. The masked copies give the unsigned
    // operators the target's bit pattern: a -1 held in a long reads as 65535 for a 16-bit type.
    unsigned long mask = t->size >= 4 ? 0xFFFFFFFFUL : 0xFFFFUL;
    unsigned long ua = static_cast<unsigned long>(a) & mask;
    unsigned long ub = static_cast<unsigned long>(b) & mask;
    int bits = t->size >= 4 ? 32 : 16;
    switch (kind) {
        // No wrapping is done here: 32767 + 1 gives 32768, and truncate_to makes it -32768 for an
        // int or leaves 32768 for an unsigned int. The low bits are the same for both kinds, so
        // signedness does not matter.
        case NodeKind::Add: return a + b;
        case NodeKind::Sub: return a - b;
        case NodeKind::Mul: return u ? static_cast<long>(ua * ub) : a * b;
        case NodeKind::Div:
        case NodeKind::Mod:
            // Tested before either division, because the host would fault on it. arithmetic_node
            // then keeps the operator in the tree.
            if (b == 0) {
                ok = false;
                return 0;
            }
            if (u) return static_cast<long>(kind == NodeKind::Div ? ua / ub : ua % ub);
            return kind == NodeKind::Div ? a / b : a % b;
        // A count of the width or more shifts every bit out, as the run-time
        // routines do.
        case NodeKind::Shl: return ub >= static_cast<unsigned long>(bits) ? 0 : static_cast<long>(ua << ub);
        // The count is compared in its masked form, so a count of -1 is 65535 and counts as too
        // large; this also keeps the host from shifting by more than its own width. A signed value
        // keeps its sign: -5 >> 1 is -3, and -8 >> 20 is -1 in 16 bits.
        case NodeKind::Shr:
            if (u) return ub >= static_cast<unsigned long>(bits) ? 0 : static_cast<long>(ua >> ub);
            return ub >= static_cast<unsigned long>(bits) ? (a < 0 ? -1 : 0) : a >> ub;
        case NodeKind::BitAnd: return a & b;
        case NodeKind::BitOr: return a | b;
        case NodeKind::BitXor: return a ^ b;
        case NodeKind::Eq: return a == b;
        case NodeKind::Ne: return a != b;
        case NodeKind::Lt: return u ? ua < ub : a < b;
        case NodeKind::Le: return u ? ua <= ub : a <= b;
        case NodeKind::Gt: return u ? ua > ub : a > b;
        case NodeKind::Ge: return u ? ua >= ub : a >= b;
        default: ok = false; return 0;
    }
}

// Relies on the order of NodeKind: Eq, Ne, Lt, Le, Gt and Ge must lie together between Eq and Ge.
// Another kind put among them would be sent to comparison by binary.
bool is_comparison(NodeKind k) { return k >= NodeKind::Eq && k <= NodeKind::Ge; }

// An arithmetic operator node over converted operands, folded when both are constants.
Node* arithmetic_node(NodeKind kind, Type* type, Node* a, Node* b, const Token& at) {
    // Signedness is taken from a->type, since type is int for comparisons: 65535u > 1 must compare
    // as unsigned although its result is an int. Both operands must already have their common type
    // here. The folded value is cut to the result's type before it is stored.
    if (is_constant(a) && is_constant(b)) {
        bool ok = false;
        long v = fold_values(kind, a->value, b->value, a->type, ok);
        if (ok) return make_constant(truncate_to(v, type), type, at);
        // After the warning control falls through to the node below, so x / 0 between constants
        // stays a real division and is no constant expression.
        if (kind == NodeKind::Div || kind == NodeKind::Mod) diagnose(Level::warning, at.file, at.line, at.column, "division by zero");
    }
    Node* n = make_node(kind, type, at);
    n->lhs = a;
    n->rhs = b;
    return n;
}

const char* operator_text(NodeKind kind) {
    switch (kind) {
        case NodeKind::Add: return "+";
        case NodeKind::Sub: return "-";
        case NodeKind::Mul: return "*";
        case NodeKind::Div: return "/";
        case NodeKind::Mod: return "%";
        case NodeKind::Shl: return "<<";
        case NodeKind::Shr: return ">>";
        case NodeKind::BitAnd: return "&";
        case NodeKind::BitOr: return "|";
        case NodeKind::BitXor: return "^";
        case NodeKind::Eq: return "==";
        case NodeKind::Ne: return "!=";
        case NodeKind::Lt: return "<";
        case NodeKind::Le: return "<=";
        case NodeKind::Gt: return ">";
        case NodeKind::Ge: return ">=";
        case NodeKind::LogAnd: return "&&";
        case NodeKind::LogOr: return "||";
        default: return "?";
    }
}

// The two operands are printed from separate buffers, so neither text overwrites the other
// whichever is made first.
Node* invalid_operands(NodeKind kind, Node* a, Node* b, const Token& at) {
    diagnose(Level::error, at.file, at.line, at.column, "invalid operands to binary %s (have '%s' and '%s')",
             operator_text(kind), type_text(a->type, name_a), type_text(b->type, name_b));
    return error_node(at);
}

// n scaled by the size of what the pointer type points to.
Node* scaled(Node* n, Type* pointer, const Token& at) {
    // The index becomes an int before the multiplication, so a long index is cut to 16 bits first,
    // as wide as an address. A constant index folds at once: with a pointer to int, 3 becomes the
    // constant 6. Size 1 saves the multiplication.
    int size = pointer->base->size;
    if (pointer->base->kind == TypeKind::Void || pointer->base->kind == TypeKind::Function) size = 1;
    n = convert(promote(n), ctree::int_type());
    if (size == 1) return n;
    return arithmetic_node(NodeKind::Mul, ctree::int_type(), n, make_constant(size, ctree::int_type(), at), at);
}

// Reports the fault itself, so callers just return an error node. A size of 0 marks a type whose
// size is not known yet; scaling by it would make each step 0 bytes long.
bool complete_object_pointer(Type* p, const Token& at) {
    Type* b = p->base;
    if (b->kind == TypeKind::Void || b->kind == TypeKind::Function || b->size == 0) {
        diagnose(Level::error, at.file, at.line, at.column, "arithmetic on a pointer to an incomplete type");
        return false;
    }
    return true;
}

// Pointer and integer are tried first, then two pointers, then plain arithmetic, and whatever fits
// none of these is reported. With int *p, p + 3 becomes an Add of the loaded p and the constant 6,
// with the type of p.
Node* additive(NodeKind kind, Node* a, Node* b, const Token& at) {
    a = rvalue(a);
    b = rvalue(b);
    // Puts the pointer on the left, so that 1 + p and p + 1 share the branch below. Subtraction is
    // left out: 1 - p has no meaning and must reach invalid_operands.
    if (kind == NodeKind::Add && is_integer(a->type) && is_pointer(b->type)) std::swap(a, b);
    if (is_pointer(a->type) && is_integer(b->type)) {
        if (!complete_object_pointer(a->type, at)) return error_node(at);
        return arithmetic_node(kind, a->type, a, scaled(b, a->type, at), at);
    }
    // Two pointers are subtracted as 16-bit ints, giving bytes, and then divided by the element
    // size. Pointers to int at 0x2006 and 0x2000 give 6, then 6 / 2 = 3.
    if (kind == NodeKind::Sub && is_pointer(a->type) && is_pointer(b->type)) {
        if (!ctree::compatible(a->type->base->unqualified, b->type->base->unqualified)) {
            diagnose(Level::error, at.file, at.line, at.column, "invalid operands to binary - (have '%s' and '%s')",
                     type_text(a->type, name_a), type_text(b->type, name_b));
            return error_node(at);
        }
        if (!complete_object_pointer(a->type, at)) return error_node(at);
        Node* difference = arithmetic_node(NodeKind::Sub, ctree::int_type(), convert(a, ctree::int_type()),
                                           convert(b, ctree::int_type()), at);
        int size = a->type->base->size;
        if (size == 1) return difference;
        return arithmetic_node(NodeKind::Div, ctree::int_type(), difference, make_constant(size, ctree::int_type(), at), at);
    }
    if (!is_arithmetic(a->type) || !is_arithmetic(b->type)) return invalid_operands(kind, a, b, at);
    Type* t = usual_arithmetic(a, b);
    return arithmetic_node(kind, t, a, b, at);
}

// Each branch brings both operands to one type before the node is made, because fold_values and
// the code made from the tree take the signedness from the operands. The result is an int whatever
// they were.
Node* comparison(NodeKind kind, Node* a, Node* b, const Token& at) {
    a = rvalue(a);
    b = rvalue(b);
    if (is_arithmetic(a->type) && is_arithmetic(b->type)) {
        usual_arithmetic(a, b);
    } else if (is_pointer(a->type) && is_pointer(b->type)) {
        bool either_void = a->type->base->kind == TypeKind::Void || b->type->base->kind == TypeKind::Void;
        if (!either_void && !ctree::compatible(a->type->base->unqualified, b->type->base->unqualified)) {
            diagnose(Level::warning, at.file, at.line, at.column, "comparison of distinct pointer types lacks a cast");
        }
        b = convert(b, a->type);
    } else if (is_pointer(a->type) && is_integer(b->type)) {
        // A literal 0 compares with a pointer silently, as C allows; another integer draws the
        // warning but is still converted to the pointer's type, so the comparison goes ahead.
        if (!is_null_pointer_constant(b)) diagnose(Level::warning, at.file, at.line, at.column, "comparison between pointer and integer");
        b = convert(b, a->type);
    } else if (is_integer(a->type) && is_pointer(b->type)) {
        if (!is_null_pointer_constant(a)) diagnose(Level::warning, at.file, at.line, at.column, "comparison between pointer and integer");
        a = convert(a, b->type);
    } else {
        return invalid_operands(kind, a, b, at);
    }
    return arithmetic_node(kind, ctree::int_type(), a, b, at);
}

Node* bitwise(NodeKind kind, Node* a, Node* b, const Token& at) {
    a = rvalue(a);
    b = rvalue(b);
    if (!is_integer(a->type) || !is_integer(b->type)) return invalid_operands(kind, a, b, at);
    // Shifts do not use the common type: the result has the left operand's promoted type and the
    // count is made an int. So 1 << 2L is an int, where usual_arithmetic would have made it a
    // long.
    if (kind == NodeKind::Shl || kind == NodeKind::Shr) {
        a = promote(a);
        b = convert(promote(b), ctree::int_type());
        return arithmetic_node(kind, unqualified(a->type), a, b, at);
    }
    Type* t = usual_arithmetic(a, b);
    return arithmetic_node(kind, t, a, b, at);
}

Node* multiplicative(NodeKind kind, Node* a, Node* b, const Token& at) {
    a = rvalue(a);
    b = rvalue(b);
    if (!is_arithmetic(a->type) || !is_arithmetic(b->type)) return invalid_operands(kind, a, b, at);
    Type* t = usual_arithmetic(a, b);
    return arithmetic_node(kind, t, a, b, at);
}

// The message is passed as an argument to a "%s" format, so its text is not read as a format. The
// error node returned is an int, so the caller can carry on with it as a scalar.
Node* require_scalar(Node* n, const Token& at, const char* what) {
    n = rvalue(n);
    if (!is_scalar(n->type)) {
        diagnose(Level::error, at.file, at.line, at.column, "%s", what);
        return error_node(at);
    }
    return n;
}

// Folded just when both sides are constants. 0 && f() stays a node, so it does not count as a
// constant expression although its value is plain.
Node* logical(NodeKind kind, Node* a, Node* b, const Token& at) {
    a = require_scalar(a, at, "used a value that is not a scalar where one is required");
    b = require_scalar(b, at, "used a value that is not a scalar where one is required");
    if (is_constant(a) && is_constant(b)) {
        bool x = a->value != 0;
        bool y = b->value != 0;
        return make_constant(kind == NodeKind::LogAnd ? (x && y) : (x || y), ctree::int_type(), at);
    }
    Node* n = make_node(kind, ctree::int_type(), at);
    n->lhs = a;
    n->rhs = b;
    return n;
}

Node* binary(NodeKind kind, Node* a, Node* b, const Token& at) {
    switch (kind) {
        case NodeKind::Add:
        case NodeKind::Sub: return additive(kind, a, b, at);
        case NodeKind::Mul:
        case NodeKind::Div:
        case NodeKind::Mod: return multiplicative(kind, a, b, at);
        case NodeKind::LogAnd:
        case NodeKind::LogOr: return logical(kind, a, b, at);
        default: return is_comparison(kind) ? comparison(kind, a, b, at) : bitwise(kind, a, b, at);
    }
}

// A higher precedence binds tighter. Operators of one level share a number, and parse_binary
// groups them from the left.
struct BinaryOperator {
    const char* text;
    NodeKind kind;
    int precedence;
};

// The conditional, the assignments and the comma are absent because their own functions parse
// them. The order of entries does not decide between "<" and "<<", since binary_at compares the
// whole text, but binary_by_first has to be built from the table as it stands.
const BinaryOperator binary_operators[] = {
    {"||", NodeKind::LogOr, 1},  {"&&", NodeKind::LogAnd, 2}, {"|", NodeKind::BitOr, 3}, {"^", NodeKind::BitXor, 4},
    {"&", NodeKind::BitAnd, 5},  {"==", NodeKind::Eq, 6},     {"!=", NodeKind::Ne, 6},   {"<", NodeKind::Lt, 7},
    {">", NodeKind::Gt, 7},      {"<=", NodeKind::Le, 7},     {">=", NodeKind::Ge, 7},   {"<<", NodeKind::Shl, 8},
    {">>", NodeKind::Shr, 8},    {"+", NodeKind::Add, 9},     {"-", NodeKind::Sub, 9},   {"*", NodeKind::Mul, 10},
    {"/", NodeKind::Div, 10},    {"%", NodeKind::Mod, 10},
};

// The binary operators by their first character: the index of the first
// in the table that begins with it, plus one (0 for none); the search goes
// on from there.
std::array<uint8_t, 128> binary_by_first = [] {
    std::array<uint8_t, 128> by_first{};
    // Runs from the end to the start, so the lowest index with a given first character is the last
    // one written. For '<' the entries at 11, 9 and 7 are written in turn and 8 remains, that is
    // index 7 plus one.
    for (std::size_t k = std::size(binary_operators); k-- > 0;) {
        by_first[static_cast<std::size_t>(binary_operators[k].text[0])] = static_cast<uint8_t>(k + 1);
    }
    return by_first;
}();

const BinaryOperator* binary_at(const Token& t) {
    if (t.kind != TokenKind::Punct) return nullptr;
    // Made unsigned before it is used as an index, since a plain char may be negative; characters
    // of 128 and up lie outside the table and begin no operator.
    auto first = static_cast<unsigned char>(t.punct[0]);
    if (first >= binary_by_first.size() || binary_by_first[first] == 0) return nullptr;
    for (std::size_t k = binary_by_first[first] - 1u; k < std::size(binary_operators); ++k) {
        const BinaryOperator& op = binary_operators[k];
        // The whole text must match. An "=" finds the row of "==" by its first character and then
        // fails here, as "+=" fails against "+", so an assignment operator ends the binary
        // expression and is left for parse_assignment.
        if (op.text[0] == t.punct[0] && same_text(op.text, t.punct.data())) return &op;
    }
    return nullptr;
}

struct AssignmentOperator {
    const char* text;
    NodeKind kind;
};

// "=" is told from the compound operators by its kind Assign; the others carry the kind of the
// operation to do before storing.
const AssignmentOperator assignment_operators[] = {
    {"=", NodeKind::Assign},   {"+=", NodeKind::Add},    {"-=", NodeKind::Sub},    {"*=", NodeKind::Mul},
    {"/=", NodeKind::Div},     {"%=", NodeKind::Mod},    {"<<=", NodeKind::Shl},   {">>=", NodeKind::Shr},
    {"&=", NodeKind::BitAnd},  {"^=", NodeKind::BitXor}, {"|=", NodeKind::BitOr},
};

Node* parse_cast();
Node* parse_unary();

// Precedence climbing: takes operators of at least min_precedence and leaves weaker ones to the
// caller. In a + b * c the right side of + is parsed with 10 and so takes b * c. In a - b - c it
// is also parsed with 10, takes b alone, and the loop then makes (a - b) - c. Passing the
// operator's own precedence instead of one more would group from the right.
Node* parse_binary(int min_precedence) {
    Node* left = parse_cast();
    for (;;) {
        const BinaryOperator* op = binary_at(peek());
        if (op == nullptr || op->precedence < min_precedence) return left;
        Token at = next_token();
        Node* right = parse_binary(op->precedence + 1);
        // The dialect sees the operands before rvalue and the conversions, because it looks for
        // the name that an operand starts from. A null answer also covers a refused program: the
        // C89 tree is built then too, and parsing goes on.
        Node* v12 = in_v12_dialect() ? v12_binary(op->kind, left, right, at) : nullptr;
        left = v12 != nullptr ? v12 : binary(op->kind, left, right, at);
    }
}

// Whether the lvalue may be assigned to; reported when not.
bool check_modifiable(Node* lhs, const Token& at, const char* doing) {
    // An operand already reported gives false without a second message. The kind is checked first,
    // then array and function types, which name objects that cannot be stored to, and const last,
    // so that the message fits the first thing wrong.
    if (lhs->erroneous) return false;
    if (!is_lvalue(lhs) || lhs->kind == NodeKind::String) {
        diagnose(Level::error, at.file, at.line, at.column, "lvalue required as %s", doing);
        return false;
    }
    if (ctree::is_array(lhs->type)) {
        diagnose(Level::error, at.file, at.line, at.column, "assignment to expression with array type");
        return false;
    }
    if (ctree::is_function(lhs->type)) {
        diagnose(Level::error, at.file, at.line, at.column, "lvalue required as %s", doing);
        return false;
    }
    if (lhs->type->qualifiers & ctree::qualifier_const) {
        // The verb is chosen by comparing the text that step_node passes. If the wording there
        // changes, it must change here too, or a const ++ is reported as an assignment.
        const char* what = std::strcmp(doing, "increment operand") == 0   ? "increment"
                           : std::strcmp(doing, "decrement operand") == 0 ? "decrement"
                                                                          : "assignment";
        if (lhs->kind == NodeKind::Object) {
            diagnose(Level::error, at.file, at.line, at.column, "%s of read-only variable '%s'", what, lhs->sym->name);
        } else {
            diagnose(Level::error, at.file, at.line, at.column, "%s of read-only location", what);
        }
        return false;
    }
    return true;
}

// The target stands once in the node, so its side effects need not be written twice as in a = a op
// b. The node's type is that of the target, while operation is the type to compute in: for a char
// c, c += 1 has type char and operation int.
Node* compound_assignment(NodeKind op, Node* lhs, Node* rhs, const Token& at) {
    rhs = rvalue(rhs);
    Type* target = unqualified(lhs->type);
    Node* n = make_node(NodeKind::CompoundAssign, target, at);
    n->op = op;
    n->lhs = lhs;
    // The step is scaled as in additive: with int *p, p += 2 stores a right operand of 4 and
    // computes in the pointer's type.
    if (is_pointer(target) && (op == NodeKind::Add || op == NodeKind::Sub) && is_integer(rhs->type)) {
        if (!complete_object_pointer(target, at)) return error_node(at);
        n->rhs = scaled(rhs, target, at);
        n->operation = target;
        return n;
    }
    if (!is_arithmetic(target) || !is_arithmetic(rhs->type)) {
        Node* value = make_node(NodeKind::Load, target, at);
        value->lhs = lhs;
        return invalid_operands(op, value, rhs, at);
    }
    // This load serves to find the operation's type and is not linked into the result.
    // usual_arithmetic may wrap it in conversions, which are dropped; what counts is t and the
    // converted rhs.
    Node* value = make_node(NodeKind::Load, target, at);
    value->lhs = lhs;
    Type* t = nullptr;
    if (op == NodeKind::Shl || op == NodeKind::Shr) {
        t = unqualified(promote(value)->type);
        rhs = convert(promote(rhs), ctree::int_type());
    } else {
        Node* left = value;
        t = usual_arithmetic(left, rhs);
    }
    n->rhs = rhs;
    n->operation = t;
    return n;
}

Node* parse_conditional() {
    Node* cond = parse_binary(1);
    if (!is_punct(peek(), "?")) return cond;
    Token at = next_token();
    cond = require_scalar(cond, at, "used a value that is not a scalar where one is required");
    // The middle operand is a full expression and may hold commas or assignments, as it ends at
    // the colon. The last one is parsed by parse_conditional again, so a ? b : c ? d : e groups to
    // the right.
    Node* a = rvalue(parse_expression());
    expect(":");
    Node* b = rvalue(parse_conditional());
    // The tests go from exact fits to doubtful ones. A null pointer constant must be recognised
    // before the general pointer and integer case, or p ? p : 0 would draw the mismatch warning.
    Type* t = nullptr;
    if (is_arithmetic(a->type) && is_arithmetic(b->type)) {
        t = usual_arithmetic(a, b);
    } else if (ctree::is_void(a->type) && ctree::is_void(b->type)) {
        t = ctree::void_type();
    } else if (ctree::is_struct_or_union(a->type) && ctree::compatible(a->type, b->type)) {
        t = a->type->unqualified;
    } else if (is_pointer(a->type) && is_pointer(b->type)) {
        t = a->type;
        if (b->type->base->kind == TypeKind::Void) t = b->type;
        else if (a->type->base->kind != TypeKind::Void && !ctree::compatible(a->type->base->unqualified, b->type->base->unqualified)) {
            diagnose(Level::warning, at.file, at.line, at.column, "pointer type mismatch in conditional expression");
        }
        a = convert(a, t);
        b = convert(b, t);
    } else if (is_pointer(a->type) && is_null_pointer_constant(b)) {
        t = a->type;
        b = convert(b, t);
    } else if (is_pointer(b->type) && is_null_pointer_constant(a)) {
        t = b->type;
        a = convert(a, t);
    } else if ((is_pointer(a->type) && is_integer(b->type)) || (is_integer(a->type) && is_pointer(b->type))) {
        diagnose(Level::warning, at.file, at.line, at.column, "pointer/integer type mismatch in conditional expression");
        t = is_pointer(a->type) ? a->type : b->type;
        a = convert(a, t);
        b = convert(b, t);
    } else {
        diagnose(Level::error, at.file, at.line, at.column, "type mismatch in conditional expression");
        return error_node(at);
    }
    // Chosen after both arms were checked and converted, so the constant condition does not change
    // the type: 1 ? 'a' : 2L is a long. Dropping the other arm here lets the result be a constant
    // expression when the chosen arm is one.
    if (is_constant(cond)) return cond->value != 0 ? a : b;
    Node* n = make_node(NodeKind::Conditional, t, at);
    n->cond = cond;
    n->then = a;
    n->other = b;
    return n;
}

// ---- Unary and postfix ---------------------------------------------------------------

Node* step_node(NodeKind kind, Node* lhs, const Token& at) {
    // Serves all four kinds of ++ and --. The node's kind holds the direction and the position,
    // and its value holds a positive step in bytes: 1 for arithmetic types, the size of the
    // element for a pointer, so 2 for a pointer to int.
    bool up = kind == NodeKind::PreIncrement || kind == NodeKind::PostIncrement;
    if (!check_modifiable(lhs, at, up ? "increment operand" : "decrement operand")) return error_node(at);
    Type* t = unqualified(lhs->type);
    if (!is_scalar(t)) {
        diagnose(Level::error, at.file, at.line, at.column, "wrong type argument to %s", up ? "increment" : "decrement");
        return error_node(at);
    }
    long step = 1;
    if (is_pointer(t)) {
        if (!complete_object_pointer(t, at)) return error_node(at);
        step = t->base->size;
    }
    Node* n = make_node(kind, t, at);
    n->lhs = lhs;
    n->value = step;
    return n;
}

// Whether the lvalue lies at a constant address (a member of what a
// constant pointer points to: the offsetof idiom &((T *)0)->m), and which.
bool constant_address(const Node* lv, long& address) {
    // Recurses down to the Deref at the bottom, which sets the address, and each Member adds its
    // offset on the way back. With a null base, a member at 6 that holds one at 4 gives 10.
    // address has no meaning when the answer is false.
    if (lv->kind == NodeKind::Member) {
        if (!constant_address(lv->lhs, address)) return false;
        address += lv->value;
        return true;
    }
    if (lv->kind == NodeKind::Deref && is_constant(lv->lhs)) {
        address = lv->lhs->value;
        return true;
    }
    return false;
}

// The node keeps the qualifiers of the type pointed to, which is how check_modifiable catches a
// store through a const int *. The result is an lvalue and is not loaded here; rvalue does that
// when the value is wanted.
Node* dereference(Node* p, const Token& at) {
    p = rvalue(p);
    if (!is_pointer(p->type)) {
        diagnose(Level::error, at.file, at.line, at.column, "invalid type argument of unary '*' (have '%s')", type_text(p->type, name_a));
        return error_node(at);
    }
    if (p->type->base->kind == TypeKind::Void) {
        diagnose(Level::error, at.file, at.line, at.column, "dereferencing 'void *' pointer");
        return error_node(at);
    }
    Node* n = make_node(NodeKind::Deref, p->type->base, at);
    n->lhs = p;
    return n;
}

Node* address_of(Node* x, const Token& at) {
    if (!is_lvalue(x) && !(x->kind == NodeKind::Object && ctree::is_function(x->type))) {
        diagnose(Level::error, at.file, at.line, at.column, "lvalue required as unary '&' operand");
        return error_node(at);
    }
    // Built from the operand as it stands, without rvalue: the address of an array must have the
    // type pointer to array, and an array put through rvalue would have become a pointer to its
    // first element.
    Type* pointer = checked(ctree::pointer_to(x->type));
    long address = 0;
    if (constant_address(x, address)) return make_constant(truncate_to(address, pointer), pointer, at);
    Node* n = make_node(NodeKind::Address, pointer, at);
    n->lhs = x;
    return n;
}

// After a report the size is taken as 1, so that the expression around it still gets a usable
// constant.
long size_of(Type* t, const Token& at) {
    if (ctree::is_function(t)) {
        diagnose(Level::error, at.file, at.line, at.column, "invalid application of 'sizeof' to a function type");
        return 1;
    }
    if (ctree::is_void(t) || t->size == 0) {
        diagnose(Level::error, at.file, at.line, at.column, "invalid application of 'sizeof' to incomplete type '%s'",
                 type_text(t, name_a));
        return 1;
    }
    return t->size;
}

Node* parse_sizeof(const Token& at) {
    long size = 0;
    // Two tokens are needed to tell sizeof (int) from sizeof (x), and the type name ends at its
    // parenthesis: sizeof (int) * 2 is 2 times 2 here, not the size of a cast.
    if (is_punct(peek(), "(") && starts_type_name(peek(1))) {
        next_token();
        Type* t = parse_type_name();
        expect(")");
        size = size_of(t, at);
    } else {
        // The operand is not put through rvalue, so an int array of 10 elements gives 20 and not
        // the size of a pointer. Just its type is used; the tree is dropped, so a call or ++ in it
        // makes no code.
        Node* x = parse_unary();
        size = size_of(x->type, at);
    }
    return make_constant(size, ctree::basic_type(TypeKind::UInt), at);
}

// The object of the caller's frame that receives a struct result: the
// function is given its address (see cgen.h). Every call has one of its
// own, which lives as long as the block of the call.
Symbol* result_temporary(Type* type) {
    // There is no frame outside a function, and a struct without a size has nothing to reserve, so
    // the call is then left without a temporary.
    if (function_state.symbol == nullptr || type->size == 0) return nullptr;
    Symbol* s = ctree::new_local_symbol();
    if (s == nullptr) give_up("local symbol table full");
    s->name = "";
    s->type = type;
    s->kind = SymbolKind::Object;
    s->storage = Storage::Automatic;
    s->offset = allocate_automatic(type->size);
    s->scope = scope_depth;
    return s;
}

// A callee that may be variadic learns the number of argument words in
// one byte (see cgen).
void check_argument_words(const Type* ft, const Node* args, const Node* function, const Token& at) {
    // A function without a prototype may turn out to be variadic, so its calls are counted as
    // well. The count is in 16-bit words: an int takes one and a long two, so 128 longs are 256
    // words and too many for the byte.
    if (ft->prototyped && !ft->variadic) return;
    int words = 0;
    for (const Node* a = args; a != nullptr; a = a->next) words += ctree::argument_size(a->type) / 2;
    if (words > 255) {
        diagnose(Level::error, at.file, function->line, function->column,
                 "too many arguments in a call of a variadic function (at most 255 words)");
    }
}

Node* parse_call(Node* function, const Token& at) {
    // Brings the forms of a callee together: a function's name becomes its address, and a variable
    // that points to a function is loaded. Either way the callee is a pointer to a function type
    // from here on.
    Node* callee = rvalue(function);
    if (!is_pointer(callee->type) || !ctree::is_function(callee->type->base)) {
        diagnose(Level::error, at.file, at.line, at.column, "called object is not a function or function pointer");
        // The arguments are still parsed when the callee is wrong, so that the parser ends up
        // behind the closing parenthesis. The error node is returned after that.
        callee = nullptr;
    }
    Type* ft = callee != nullptr ? callee->type->base : nullptr;
    const char* name = function->kind == NodeKind::Object ? function->sym->name : nullptr;
    Node* first = nullptr;
    Node* last = nullptr;
    int count = 0;
    Param* param = ft != nullptr ? ft->params : nullptr;
    if (!is_punct(peek(), ")")) {
        for (;;) {
            Token arg_at = peek();
            Node* arg = rvalue(parse_assignment());
            ++count;
            // An argument with a declared parameter is converted as by assignment. Those without
            // one, for lack of a prototype or because they fall under the "...", get the integer
            // promotions alone, so a char is passed as an int.
            if (ft != nullptr && ft->prototyped && param != nullptr) {
                AssignmentPlace place{Context::argument, count, name};
                arg = convert_for_assignment(arg, param->type->unqualified, place, arg_at);
                param = param->next;
            } else {
                if (ctree::is_void(arg->type)) {
                    diagnose(Level::error, arg_at.file, arg_at.line, arg_at.column, "invalid use of void expression");
                }
                arg = promote(arg);
            }
            // Linked after the conversion, because that may put a new node on top of the argument;
            // linking the old node would lose it. The list keeps the order of the source.
            if (first == nullptr) first = arg;
            else last->next = arg;
            last = arg;
            if (!accept(",")) break;
        }
    }
    expect(")");
    if (ft == nullptr) return error_node(at);
    if (ft->prototyped) {
        // Reported at the function, as GCC reports it.
        const char* shown = name != nullptr ? name : "";
        if (count > ft->param_count && !ft->variadic) {
            diagnose(Level::error, at.file, function->line, function->column, "too many arguments to function '%s'", shown);
        } else if (count < ft->param_count) {
            diagnose(Level::error, at.file, function->line, function->column, "too few arguments to function '%s'", shown);
        }
    }
    check_argument_words(ft, first, function, at);
    Node* n = make_node(NodeKind::Call, ft->base->unqualified, at);
    n->lhs = callee;
    n->args = first;
    // The number of arguments, not of words: a long counts as one here, unlike in
    // check_argument_words.
    n->value = count;
    if (ctree::is_struct_or_union(n->type)) n->sym = result_temporary(n->type);
    return n;
}

// a[i] is built as *(a + i), so the scaling and the exchange of operands come from additive: for
// an int array, a[3] reads 6 bytes on, and 3[a] means the same.
Node* subscript(Node* a, Node* i, const Token& at) {
    Node* sum = additive(NodeKind::Add, a, i, at);
    if (!is_pointer(sum->type)) {
        diagnose(Level::error, at.file, at.line, at.column, "subscripted value is neither array nor pointer");
        return error_node(at);
    }
    return dereference(sum, at);
}

// s.name and p->name: the member as an lvalue, at its offset in the
// struct or union.
Node* member_access(Node* n, bool through_pointer, const Token& at) {
    // p->m is turned into (*p).m, so the search below serves both forms. A union works the same
    // way.
    if (through_pointer) {
        Node* p = rvalue(n);
        if (!is_pointer(p->type) || (p->type->base->kind != TypeKind::Struct && p->type->base->kind != TypeKind::Union)) {
            diagnose(Level::error, at.file, at.line, at.column, "invalid type argument of '->' (have '%s')", type_text(p->type, name_a));
            // The member's name is still consumed after the error, so that the parser does not
            // trip over it next.
            if (peek().kind == TokenKind::Name) next_token();
            return error_node(at);
        }
        n = make_node(NodeKind::Deref, p->type->base, at);
        n->lhs = p;
    }
    Type* t = n->type;
    if (peek().kind != TokenKind::Name) {
        error_expected("identifier");
        return error_node(at);
    }
    // Taken before the check of an operand already in error, so that the parse goes on behind the
    // name in that case too.
    Token name = next_token();
    if (n->erroneous) return error_node(at);
    if (t->kind != TypeKind::Struct && t->kind != TypeKind::Union) {
        diagnose(Level::error, name.file, name.line, name.column, "request for member '%s' in something not a structure or union",
                 name.name.data());
        return error_node(at);
    }
    if (!t->complete) {
        diagnose(Level::error, at.file, at.line, at.column, "invalid use of incomplete type '%s'", type_text(t, name_a));
        return error_node(at);
    }
    for (ctree::Member* m = t->members; m != nullptr; m = m->next) {
        if (std::strcmp(m->name, name.name.data()) != 0) continue;
        // The struct's qualifiers hold for its members.
        Node* member = make_node(NodeKind::Member, checked(ctree::qualified(m->type, t->qualifiers)), name);
        // The offset is relative to lhs, not to the outermost object. For s.a.b there are two
        // Member nodes, whose offsets are added up by whoever needs the address.
        member->lhs = n;
        member->value = m->offset;
        // A member of a struct value (f().m, (c ? a : b).m) is a value, not
        // an object: read at once from where the value lies.
        if (!is_lvalue(n) && !ctree::is_struct_or_union(m->type)) return rvalue(member);
        return member;
    }
    diagnose(Level::error, name.file, name.line, name.column, "'%s' has no member named '%s'", type_text(t, name_a), name.name.data());
    return error_node(at);
}

// A coarse filter by the first character: it lets "-", "+" and "+=" through as well, which the
// last branch of the loop then leaves to the caller.
bool starts_postfix_operator(char c) { return c == '[' || c == '(' || c == '+' || c == '-' || c == '.'; }

// Wraps the node once per operator from left to right, so p->a[2]++ steps the element and not p.
// Each turn looks at the next token again.
Node* parse_postfix_tail(Node* n) {
    for (;;) {
        const Token& t = peek();
        // A postfix operator begins with one of these: most tokens here are none.
        if (t.kind != TokenKind::Punct || !starts_postfix_operator(t.punct[0])) return n;
        if (is_punct(t, "[")) {
            Token at = next_token();
            if (in_v12_dialect()) check_v12_subscript(n);
            Node* index = parse_expression();
            expect("]");
            n = subscript(n, index, at);
        } else if (is_punct(t, "(")) {
            Token at = next_token();
            if (in_v12_dialect()) check_v12_call(n);
            n = parse_call(n, at);
        } else if (is_punct(t, "++")) {
            Token at = next_token();
            n = step_node(NodeKind::PostIncrement, n, at);
        } else if (is_punct(t, "--")) {
            Token at = next_token();
            n = step_node(NodeKind::PostDecrement, n, at);
        } else if (is_punct(t, ".") || is_punct(t, "->")) {
            Token at = next_token();
            // The copy is asked which operator it was, since next_token has already moved past it.
            n = member_access(n, is_punct(at, "->"), at);
        } else {
            return n;
        }
    }
}

// A constant's type by its value and suffix: a decimal one is int, long
// or unsigned long; an octal or hexadecimal one may also be unsigned int.
Type* constant_type(const Token& t) {
    // The limits are tried from the smallest up. 40000 is too large for an int and becomes a long,
    // while the same value written 0x9C40 becomes an unsigned int; 70000u no longer fits 16 bits
    // and becomes an unsigned long.
    unsigned long v = t.value;
    if (t.unsigned_suffix && t.long_suffix) return ctree::basic_type(TypeKind::ULong);
    if (t.long_suffix) return ctree::basic_type(v <= 0x7FFFFFFFUL ? TypeKind::Long : TypeKind::ULong);
    if (t.unsigned_suffix) return ctree::basic_type(v <= 0xFFFFUL ? TypeKind::UInt : TypeKind::ULong);
    if (v <= 0x7FFFUL) return ctree::int_type();
    if (!t.decimal && v <= 0xFFFFUL) return ctree::basic_type(TypeKind::UInt);
    if (v <= 0x7FFFFFFFUL) return ctree::basic_type(TypeKind::Long);
    // C99 would make it a long long: GCC's warning, with its words.
    if (t.decimal) diagnose(Level::warning, t.file, t.line, t.column, "this decimal constant is unsigned only in ISO C90");
    return ctree::basic_type(TypeKind::ULong);
}

// A wide string literal of count characters (its 0 included): an array of
// int, wchar_t here, each element a character's byte, kept low byte first
// as the 8080 holds an int.
Node* wide_string(const std::array<char, token_string_capacity>& chars, int count, const Token& first) {
    // Starts as zeros, and just the even places are filled, which leaves each high byte 0. "ab"
    // comes with a count of 3 and gives 6 bytes, with the type int[3] and a length of 6: the type
    // counts elements, the node's length counts bytes.
    std::array<char, 2 * token_string_capacity> bytes{};
    for (int k = 0; k < count; ++k) bytes[static_cast<std::size_t>(2 * k)] = chars[static_cast<std::size_t>(k)];
    int offset = ctree::keep_string_bytes(bytes.data(), 2 * count);
    if (offset < 0) give_up("string literals of the function take too many bytes");
    Node* n = make_node(NodeKind::String, checked(ctree::array_of(ctree::int_type(), count)), first);
    n->value = offset;
    n->length = 2 * count;
    return n;
}

Node* parse_string(const Token& first) {
    std::array<char, token_string_capacity> bytes{};
    int length = 0;
    bool full = false;
    bool wide = false;  // a wide literal joined with plain ones is wide, as GCC makes it
    // Joins neighbouring literals into one. Copying goes by length, so a 0 byte inside a literal
    // is kept.
    while (peek().kind == TokenKind::String) {
        const Token& t = next_token();
        wide = wide || t.wide;
        // The >= leaves one place for the final 0 that is added below. A piece that does not fit
        // is dropped, but the loop goes on to consume the rest, and the error is given once at the
        // end.
        if (length + t.length >= token_string_capacity) {
            full = true;
            continue;
        }
        std::memcpy(bytes.data() + length, t.bytes, static_cast<std::size_t>(t.length));
        length += t.length;
    }
    if (full) diagnose(Level::error, first.file, first.line, first.column, "string literal longer than %d bytes", token_string_capacity - 1);
    // The 0 is counted in the length from here on: "ab" "c" becomes four bytes of type char[4],
    // which is also what sizeof sees.
    bytes[static_cast<std::size_t>(length++)] = 0;
    if (wide) return wide_string(bytes, length, first);
    int offset = ctree::keep_string_bytes(bytes.data(), length);
    if (offset < 0) give_up("string literals of the function take too many bytes");
    Node* n = make_node(NodeKind::String, checked(ctree::array_of(ctree::char_type(), length)), first);
    n->value = offset;
    n->length = length;
    return n;
}

Node* identifier(const Token& t) {
    // The name's own token is already consumed, so peek shows what follows it. An unknown name
    // before a parenthesis is taken for a function and made global, so later calls find it without
    // another warning.
    Symbol* s = lookup(t.name.data());
    if (s == nullptr) {
        if (is_punct(peek(), "(")) {
            diagnose(Level::warning, t.file, t.line, t.column, "implicit declaration of function '%s'", t.name.data());
            if (in_v12_dialect()) check_v12_undeclared_call(t.name.data());
            s = add_global(t.name.data(), t);
            s->kind = SymbolKind::Function;
            s->storage = Storage::External;
            s->type = checked(ctree::function_returning(ctree::int_type()));
            check_label_clash(s);
        } else if (std::strcmp(t.name.data(), "__va_args") == 0) {
            // <stdarg.h>'s va_start, whose name the place is, outside a
            // function defined with "...".
            diagnose(Level::error, t.file, t.line, t.column, "'va_start' used in function with fixed arguments");
            return error_node(t);
        } else {
            diagnose(Level::error, t.file, t.line, t.column, "'%s' undeclared%s", t.name.data(),
                     function_state.symbol != nullptr ? " (first use in this function)" : " here (not in a function)");
            // Outside a function there is no frame to put the int in, so no symbol is made and the
            // error node stands for the name.
            if (function_state.symbol == nullptr) return error_node(t);
            // Declared as an int, so that each undeclared name is reported once.
            s = add_symbol(t.name.data(), t);
            s->kind = SymbolKind::Object;
            s->storage = Storage::Automatic;
            s->type = ctree::int_type();
            s->offset = allocate_automatic(2);
        }
    }
    // The mark and the node go to the original symbol when there is one, so uses through either of
    // the two meet in one place.
    if (s->original != nullptr) s = s->original;
    s->used = true;
    // Becomes a plain int constant at once, so enum constants fold and may stand in case labels or
    // array sizes like numbers.
    if (s->kind == SymbolKind::EnumConstant) return make_constant(s->value, ctree::int_type(), t);
    if (s->kind == SymbolKind::Typedef) {
        diagnose(Level::error, t.file, t.line, t.column, "expected expression before '%s'", t.name.data());
        return error_node(t);
    }
    Node* n = make_node(NodeKind::Object, s->type, t);
    n->sym = s;
    return n;
}

Node* parse_primary() {
    const Token& t = peek();
    if (t.kind == TokenKind::Name) {
        Token name = next_token();
        return identifier(name);
    }
    if (t.kind == TokenKind::Number || t.kind == TokenKind::Character) {
        Token c = next_token();
        Type* type = c.kind == TokenKind::Character ? ctree::int_type() : constant_type(c);
        long value = static_cast<long>(c.value);
        if (c.kind == TokenKind::Character && c.value > 0x7FFF && c.value < 0x10000) value = static_cast<int16_t>(c.value);
        // V1.2's numbers are ints, wrapped to 16 bits: 65535 is -1.
        if (in_v12_dialect() && c.kind == TokenKind::Number) {
            // Replaces the type chosen by constant_type, so suffixes and size have no effect in
            // the dialect: 40000 becomes the int -25536.
            type = ctree::int_type();
            value = static_cast<int16_t>(c.value);
        }
        return make_constant(truncate_to(value, type), type, c);
    }
    if (t.kind == TokenKind::String) {
        // A copy, since parse_string moves on through the tokens and still needs the first one for
        // its messages and the node's position.
        Token first = t;
        return parse_string(first);
    }
    if (is_punct(t, "(")) {
        next_token();
        // The inner node is returned as it is, without a node for the parentheses, so (x) is still
        // an lvalue and (x) = 1 works.
        Node* n = parse_expression();
        expect(")");
        return n;
    }
    Token at = t;
    error_expected("expression");
    // The token in the way is skipped so that the parse makes progress; otherwise a caller that
    // loops could meet it again without end. A semicolon, brace or closing parenthesis stays,
    // because a caller is likely to be waiting for it.
    if (!at_end() && !is_punct(at, ";") && !is_punct(at, "}") && !is_punct(at, ")")) next_token();
    return error_node(at);
}

// One of the unary operators: ++ -- & * + - ~ !.
bool is_unary_operator(const Token& t) {
    // Looks past the first character to keep out "&&", "&=", "+=" and "->", which begin like unary
    // operators. The doubled form is accepted for + and - alone.
    if (t.kind != TokenKind::Punct) return false;
    switch (t.punct[0]) {
        case '&': case '*': case '~': case '!': return t.punct[1] == 0;
        case '+': case '-': return t.punct[1] == 0 || (t.punct[1] == t.punct[0] && t.punct[2] == 0);
        default: return false;
    }
}

Node* parse_unary() {
    Nested nested;
    const Token& t = peek();
    if (is_unary_operator(t)) {
        Token at = t;
        if (is_punct(t, "++") || is_punct(t, "--")) {
            next_token();
            // ++ and -- take a unary expression, while the operators below take a cast expression,
            // as C's grammar has it: -(int)x is right, ++(int)x is not.
            Node* x = parse_unary();
            return step_node(is_punct(at, "++") ? NodeKind::PreIncrement : NodeKind::PreDecrement, x, at);
        }
        if (is_punct(t, "&")) {
            next_token();
            return address_of(parse_cast(), at);
        }
        if (is_punct(t, "*")) {
            next_token();
            Node* operand = parse_cast();
            // Checked before dereference, which loads the operand: the dialect compares the
            // operand's type with the name it starts from.
            if (in_v12_dialect()) check_v12_dereference(operand);
            return dereference(operand, at);
        }
        if (is_punct(t, "+") || is_punct(t, "-") || is_punct(t, "~")) {
            next_token();
            // Loaded and promoted even for a unary plus, so +c is an int value and no longer an
            // lvalue.
            Node* x = rvalue_promoted(parse_cast());
            bool integer_only = is_punct(at, "~");
            if (!is_arithmetic(x->type)) {
                diagnose(Level::error, at.file, at.line, at.column, "wrong type argument to %s",
                         integer_only ? "bit-complement" : is_punct(at, "+") ? "unary plus" : "unary minus");
                return error_node(at);
            }
            if (is_punct(at, "+")) return x;
            Type* type = x->type->unqualified;
            // Cut back to the promoted type, since the host's long is not the target's width: -1u
            // becomes 65535, ~0 is -1. The literal 32768 is already a long, so -32768 is a long as
            // well.
            if (is_constant(x)) return make_constant(truncate_to(integer_only ? ~x->value : -x->value, type), type, at);
            Node* n = make_node(integer_only ? NodeKind::BitNot : NodeKind::Negate, type, at);
            n->lhs = x;
            return n;
        }
        if (is_punct(t, "!")) {
            next_token();
            Node* x = require_scalar(parse_cast(), at, "wrong type argument to unary exclamation mark");
            if (is_constant(x)) return make_constant(x->value == 0, ctree::int_type(), at);
            Node* n = make_node(NodeKind::LogNot, ctree::int_type(), at);
            n->lhs = x;
            return n;
        }
    }
    if (is_keyword(t, "sizeof")) {
        Token at = next_token();
        return parse_sizeof(at);
    }
    return parse_postfix_tail(parse_primary());
}

Node* parse_cast() {
    // A parenthesis opens a cast just when a type name follows it; otherwise parse_unary takes it
    // as a parenthesised expression. Both tokens are looked at without consuming any.
    if (is_punct(peek(), "(") && starts_type_name(peek(1))) {
        Nested nested;
        Token at = next_token();
        Type* to = parse_type_name();
        expect(")");
        Node* x = rvalue(parse_cast());
        // Comes before the scalar test because any value may be cast to void, a struct included.
        if (ctree::is_void(to)) {
            Node* n = make_node(NodeKind::Convert, ctree::void_type(), at);
            n->lhs = x;
            return n;
        }
        if (!is_scalar(to) || !is_scalar(x->type)) {
            diagnose(Level::error, at.file, at.line, at.column, "conversion to non-scalar type requested");
            return error_node(at);
        }
        // A constant is converted on the spot, so (unsigned char)300 is the constant 44 and can
        // stand in a constant expression.
        Node* n = convert(x, to->unqualified);
        if (n == x && !is_constant(x)) {
            // A cast is never an lvalue, even to the type it has.
            n = make_node(NodeKind::Convert, to->unqualified, at);
            n->lhs = x;
        }
        return n;
    }
    return parse_unary();
}

}  // namespace

// Wraps the type constructors, which give null when their table is full. The result is used at
// once by the callers, so give_up must not return.
Type* checked(Type* type) {
    if (type == nullptr) give_up("type table full");
    return type;
}

// The token gives the position for later messages. The node's other fields are left as new_node
// made them, and the caller fills in what the kind needs.
Node* make_node(NodeKind kind, Type* type, const Token& at) {
    Node* n = ctree::new_node(kind);
    if (n == nullptr) give_up("function too large: node table full");
    n->type = type;
    n->line = at.line;
    n->column = at.column;
    return n;
}

// For nodes that no token stands for, such as loads and implicit conversions: they take the
// position of the node they wrap.
Node* make_node_at(NodeKind kind, Type* type, const Node* at) {
    Node* n = ctree::new_node(kind);
    if (n == nullptr) give_up("function too large: node table full");
    n->type = type;
    n->line = at->line;
    n->column = at->column;
    return n;
}

// Stores the value as given. A caller that computed it must cut it with truncate_to first, because
// folding and the tests for 0 read the stored long directly.
Node* make_constant(long value, Type* type, const Token& at) {
    Node* n = make_node(NodeKind::Constant, type, at);
    n->value = value;
    return n;
}

// Brings a value to the one form in which a type's constants are kept: zero extended for unsigned
// types, sign extended for the others. 65535 stays 65535 as an unsigned int and becomes -1 as an
// int. Sizes other than 1 and 4 are handled as 16 bits, and a null type leaves the value alone.
long truncate_to(long value, const Type* type) {
    if (type == nullptr) return value;
    bool u = is_unsigned(type);
    switch (type->size) {
        case 1: return u ? (value & 0xFF) : static_cast<signed char>(value & 0xFF);
        case 4: return u ? (value & 0xFFFFFFFFL) : static_cast<int32_t>(static_cast<uint32_t>(value & 0xFFFFFFFFL));
        default: return u ? (value & 0xFFFF) : static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
    }
}

// Works on the folded tree, so 1 - 1 qualifies as well as 0. A 0 cast to void * counts, one cast
// to char * does not.
bool is_null_pointer_constant(const Node* n) {
    if (n->kind == NodeKind::Constant && is_integer(n->type)) return n->value == 0;
    if (n->kind == NodeKind::Constant && is_pointer(n->type) && n->type->base->kind == TypeKind::Void) return n->value == 0;
    return false;
}

Node* rvalue(Node* n) {
    if (n == nullptr) return n;
    // Other kinds are values already and come back unchanged, so calling rvalue twice on the same
    // operand adds nothing. Many functions here rely on that and call it without asking whether a
    // caller has.
    bool designates = n->kind == NodeKind::Object || n->kind == NodeKind::Deref || n->kind == NodeKind::Member ||
                      n->kind == NodeKind::String;
    if (!designates) return n;
    if (ctree::is_array(n->type)) {
        Type* pointer = checked(ctree::pointer_to(n->type->base));
        long address = 0;
        // An array member at a known address, as in the offsetof idiom, becomes a constant pointer
        // rather than an Address node, so that it can still be folded.
        if (constant_address(n, address)) {
            Node* c = make_node_at(NodeKind::Constant, pointer, n);
            c->value = truncate_to(address, pointer);
            return c;
        }
        Node* a = make_node_at(NodeKind::Address, pointer, n);
        a->lhs = n;
        return a;
    }
    if (ctree::is_function(n->type)) {
        Node* a = make_node_at(NodeKind::Address, checked(ctree::pointer_to(n->type)), n);
        a->lhs = n;
        return a;
    }
    if (ctree::is_struct_or_union(n->type)) {
        // A struct's value is the object itself: the code generator copies
        // it, from its address, where the value goes.
        return n;
    }
    // The load drops the qualifiers: they belong to the object, and the value read from a const
    // int may go into any int.
    Node* load = make_node_at(NodeKind::Load, n->type->unqualified, n);
    load->lhs = n;
    return load;
}

Node* convert(Node* n, Type* to) {
    if (n == nullptr || to == nullptr) return n;
    Type* from = n->type;
    // The same type apart from qualifiers needs no node, so the operand itself comes back. Callers
    // must use the result and not count on a new node.
    if (from != nullptr && from->unqualified == to->unqualified) return n;
    // Types of one kind have the same representation, so nothing is to be done. Pointers are
    // excepted because the type pointed to decides later scaling and dereferencing, structs and
    // unions because one kind covers many different types.
    if (from != nullptr && from->kind == to->kind && !is_pointer(to) && to->kind != TypeKind::Struct &&
        to->kind != TypeKind::Union) {
        return n;
    }
    if (n->kind == NodeKind::Constant && is_scalar(to)) {
        // Makes a new constant instead of changing n, which may still be in use with its old type.
        // An int -1 converted to unsigned int gives 65535.
        Node* c = make_node_at(NodeKind::Constant, to, n);
        c->value = truncate_to(n->value, to);
        return c;
    }
    Node* c = make_node_at(NodeKind::Convert, to, n);
    c->lhs = n;
    return c;
}

namespace {

// The openings of these formats are repeated in allowed_warnings of the dialect, where
// note_v12_diagnostic compares them. A change of wording on one side alone would make the dialect
// refuse programs that mix ints and pointers.
void report_conversion(const AssignmentPlace& place, const Token& at, Type* to, Type* from, const char* problem) {
    switch (place.context) {
        case Context::assignment:
            diagnose(Level::warning, at.file, at.line, at.column, "assignment to '%s' from '%s' %s", type_text(to, name_a),
                     type_text(from, name_b), problem);
            break;
        case Context::initialization:
            diagnose(Level::warning, at.file, at.line, at.column, "initialization of '%s' from '%s' %s",
                     type_text(to, name_a), type_text(from, name_b), problem);
            break;
        case Context::argument:
            diagnose(Level::warning, at.file, at.line, at.column, "passing argument %d of '%s' %s", place.argument,
                     place.function != nullptr ? place.function : "", problem);
            break;
        case Context::result:
            diagnose(Level::warning, at.file, at.line, at.column, "returning '%s' from a function with return type '%s' %s",
                     type_text(from, name_b), type_text(to, name_a), problem);
            break;
    }
}

// Types that no conversion joins (a struct where a number is needed, two
// different structs), in GCC's words for each place.
void report_incompatible(const AssignmentPlace& place, const Token& at, Type* to, Type* from) {
    // Errors, unlike the conversions above: there is no value to go on with, so
    // convert_for_assignment puts a constant 0 in its place.
    switch (place.context) {
        case Context::assignment:
            diagnose(Level::error, at.file, at.line, at.column, "incompatible types when assigning to type '%s' from type '%s'",
                     type_text(to, name_a), type_text(from, name_b));
            break;
        case Context::initialization:
            diagnose(Level::error, at.file, at.line, at.column, "incompatible types when initializing type '%s' using type '%s'",
                     type_text(to, name_a), type_text(from, name_b));
            break;
        case Context::argument:
            diagnose(Level::error, at.file, at.line, at.column, "incompatible type for argument %d of '%s'", place.argument,
                     place.function != nullptr ? place.function : "");
            break;
        case Context::result:
            diagnose(Level::error, at.file, at.line, at.column,
                     "incompatible types when returning type '%s' but '%s' was expected", type_text(from, name_b),
                     type_text(to, name_a));
            break;
    }
}

}  // namespace

Node* convert_for_assignment(Node* value, Type* to, const AssignmentPlace& place, const Token& at) {
    value = rvalue(value);
    Type* from = value->type;
    // Quiet for a value already reported. It is still given the wanted type where that is a
    // scalar, so the tree stays consistent.
    if (value->erroneous) return is_scalar(to) ? convert(value, to) : value;
    // Tested before the type pairs, as void would otherwise end in the vaguer message about
    // incompatible types.
    if (ctree::is_void(from)) {
        diagnose(Level::error, at.file, at.line, at.column, "void value not ignored as it ought to be");
        return make_constant(0, to, at);
    }
    if (is_arithmetic(to) && is_arithmetic(from)) return convert(value, to);
    // A whole struct or union: its value is the object, copied where it goes.
    if (ctree::is_struct_or_union(to) && ctree::compatible(to, from)) return value;
    if (is_pointer(to) && is_pointer(from)) {
        Type* tb = to->base;
        Type* fb = from->base;
        bool either_void = tb->kind == TypeKind::Void || fb->kind == TypeKind::Void;
        if (!either_void && !ctree::compatible(tb->unqualified, fb->unqualified)) {
            report_conversion(place, at, to, from, "is from an incompatible pointer type");
        } else if ((fb->qualifiers & ~tb->qualifiers) != 0) {
            report_conversion(place, at, to, from, "discards qualifiers from pointer target type");
        }
        return convert(value, to);
    }
    if (is_pointer(to) && is_integer(from)) {
        // Just the warning depends on the value: 0 becomes a null pointer silently, another
        // integer is reported and converted all the same.
        if (!is_null_pointer_constant(value)) report_conversion(place, at, to, from, "makes pointer from integer without a cast");
        return convert(value, to);
    }
    if (is_integer(to) && is_pointer(from)) {
        report_conversion(place, at, to, from, "makes integer from pointer without a cast");
        return convert(value, to);
    }
    report_incompatible(place, at, to, from);
    return make_constant(0, ctree::int_type(), at);
}

Node* parse_assignment() {
    Nested nested;
    // The left side is parsed as a whole conditional expression and judged later by
    // check_modifiable, so a + b = c is read to its end and then reported as lacking an lvalue.
    Node* lhs = parse_conditional();
    const Token& t = peek();
    if (t.kind != TokenKind::Punct) return lhs;
    // Every assignment operator has a '=' in it: most tokens here are not one.
    if (t.punct[0] != '=' && t.punct[1] != '=' && t.punct[2] != '=') return lhs;
    for (const AssignmentOperator& op : assignment_operators) {
        if (!same_text(op.text, t.punct.data())) continue;
        Token at = next_token();
        // Calls itself for the right side, so a = b = c stores into b first and then into a. The
        // target is checked after this, so the whole assignment is consumed even when it is
        // refused.
        Node* rhs = parse_assignment();
        if (!check_modifiable(lhs, at, "left operand of assignment")) return error_node(at);
        if (op.kind != NodeKind::Assign) return compound_assignment(op.kind, lhs, rhs, at);
        Node* n = make_node(NodeKind::Assign, lhs->type->unqualified, at);
        n->lhs = lhs;
        n->rhs = convert_for_assignment(rhs, lhs->type->unqualified, AssignmentPlace{}, at);
        return n;
    }
    return lhs;
}

Node* parse_expression() {
    Node* n = parse_assignment();
    while (is_punct(peek(), ",")) {
        // The dialect gives up on a comma operator. Commas between arguments do not come here,
        // because parse_call reads each argument with parse_assignment.
        if (in_v12_dialect()) refuse_v12();
        Token at = next_token();
        Node* right = rvalue(parse_assignment());
        // The type and value are those of the right operand; the left one is kept for its effects.
        // Both are values, so the result cannot be assigned to. For a, b, c the loop nests the
        // first pair inside the second node.
        Node* c = make_node(NodeKind::Comma, right->type, at);
        c->lhs = rvalue(n);
        c->rhs = right;
        n = c;
    }
    return n;
}

long parse_constant_expression(bool* ok) {
    Token at = peek();
    // Starts below assignment and comma, which a constant expression may not contain. No separate
    // evaluation is needed: folding has already turned 3 * 4 + 1 into a Constant node, and what is
    // still an operator is not constant.
    Node* n = rvalue(parse_conditional());
    if (ok != nullptr) *ok = true;
    // Pointer constants are refused too. ok may be null when the caller does not care; the 0
    // returned after an error then looks like a real 0, so a caller that must tell them apart has
    // to pass it.
    if (n->kind != NodeKind::Constant || !is_integer(n->type)) {
        diagnose(Level::error, at.file, at.line, at.column, "expression is not an integer constant");
        if (ok != nullptr) *ok = false;
        return 0;
    }
    return n->value;
}

}  // namespace quindle::cparse
