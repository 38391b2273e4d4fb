// The V1.2 dialect's state and its checks of what the parser builds.
#include "cparse/dialect.h"

#include "cparse/parse_internal.h"

#include <array>
#include <cstring>

namespace quindle::cparse {


namespace {

bool active = false;
bool refused = false;
LineSource source = nullptr;
std::jmp_buf* bail = nullptr;

// The names of the current function's locals, of every block so far: a
// name of a closed block that is called later would be an undeclared
// function to C89, and V1.2's local still.
constexpr int local_name_capacity = 512;
std::array<std::array<char, 9>, local_name_capacity> local_names{};
int local_name_fill = 0;
bool block_plain = false;       // the innermost open block is a plain one
bool next_block_plain = false;  // the block about to open is

// The diagnostics that V1.2 code draws from the C89 parser with the
// meaning unchanged: these warnings leave the program to the trees.
const char* const allowed_warnings[] = {
    "implicit declaration of function",
    "assignment to '%s' from '%s' %s",
    "initialization of '%s' from '%s' %s",
    "passing argument %d of '%s' %s",
    "returning '%s' from a function with return type '%s' %s",
    "control reaches end of non-void function",
    "'return' with no value, in function returning non-void",
    "comparison between pointer and integer",
    "comparison of distinct pointer types lacks a cast",
    "multi-character character constant",
    // Not folded: the run-time routine divides, as V1.2's code does.
    "division by zero",
};

bool is_pointerish(const Type* t) { return t != nullptr && (t->kind == TypeKind::Pointer || t->kind == TypeKind::Array); }

// The name an operand starts from, as V1.2 keeps it for the operators
// that follow: a name, through parentheses, a binary operator's left
// operand, an assignment's target, unary minus, & and ++ or --; none after
// *, a subscript, a call or a constant.
const Symbol* starting_name(const Node* n) {
    while (n != nullptr) {
        switch (n->kind) {
            case NodeKind::Object: return n->sym;
            case NodeKind::Load:
            case NodeKind::Convert:
            case NodeKind::Negate:
            case NodeKind::PreIncrement:
            case NodeKind::PreDecrement:
            case NodeKind::PostIncrement:
            case NodeKind::PostDecrement:
            case NodeKind::Assign: n = n->lhs; break;
            case NodeKind::Address:
                if (n->lhs == nullptr || n->lhs->kind != NodeKind::Object) return nullptr;
                n = n->lhs;
                break;
            default:
                if (n->kind >= NodeKind::Add && n->kind <= NodeKind::Ge && n->lhs != nullptr) {
                    n = n->lhs;
                    break;
                }
                return nullptr;
        }
    }
    return nullptr;
}

// V1.2's pointer variables: declared with * or [] (an argument).
bool is_pointer_variable(const Symbol* s) {
    return s != nullptr && s->kind == SymbolKind::Object && s->type != nullptr && s->type->kind == TypeKind::Pointer;
}

bool is_int_pointer_variable(const Symbol* s) {
    return is_pointer_variable(s) && s->type->base != nullptr && s->type->base->kind == TypeKind::Int;
}

// The type V1.2 gives the object of *x: the type word of the name x starts
// from (int when it starts from none).
TypeKind v12_object_type(const Symbol* s) {
    if (s == nullptr || s->type == nullptr) return TypeKind::Int;
    const Type* t = s->type;
    if (is_pointerish(t)) t = t->base;
    return t != nullptr && t->kind == TypeKind::Char ? TypeKind::Char : TypeKind::Int;
}

bool is_char_or_int(const Type* t) { return t != nullptr && (t->kind == TypeKind::Char || t->kind == TypeKind::Int); }


// V1.2's + and -, where C89 would scale otherwise: 16-bit ints, the right
// operand doubled when the left one starts from a pointer to int. The sum
// is a pointer where C's would be, to what V1.2's * finds there: the type
// word of the name the left operand starts from.
Node* v12_additive(NodeKind kind, Node* left, Node* right, bool doubled, const Token& at) {
    bool pointer_result = is_pointerish(left->type) || (kind == NodeKind::Add && is_pointerish(right->type));
    Type* int_type = ctree::int_type();
    Node* a = convert(rvalue(left), int_type);
    Node* b = convert(rvalue(right), int_type);
    if (doubled) {
        if (b->kind == NodeKind::Constant) {
            b = make_constant(truncate_to(b->value * 2, int_type), int_type, at);
        } else {
            Node* twice = make_node(NodeKind::Shl, int_type, at);
            twice->lhs = b;
            twice->rhs = make_constant(1, int_type, at);
            b = twice;
        }
    }
    Node* n = make_node(kind, int_type, at);
    n->lhs = a;
    n->rhs = b;
    if (!pointer_result) return n;
    Type* object = v12_object_type(starting_name(left)) == TypeKind::Char ? ctree::char_type() : int_type;
    return convert(n, checked(ctree::pointer_to(object)));
}

// Whether C89's + or - means V1.2's: no scaling where V1.2 has none, the
// doubling where it has it.
bool additive_agrees(NodeKind kind, const Node* left, const Node* right, bool doubled) {
    bool left_pointer = is_pointerish(left->type);
    if (is_pointerish(right->type)) {
        // Only char pointers subtracted: the count of chars in both.
        bool chars = left_pointer && left->type->base->size == 1 && right->type->base->size == 1;
        return kind == NodeKind::Sub && chars && !doubled;
    }
    if (!left_pointer) return !doubled;
    int element = left->type->base != nullptr ? left->type->base->size : 0;
    return (element == 1 && !doubled) || (element == 2 && doubled);
}

// <, <=, >, >=: unsigned in V1.2 when a pointer variable takes part, in
// C89 when a pointer does. Where they disagree, both operands are made
// ints of V1.2's kind.
Node* v12_relation(NodeKind kind, Node* left, Node* right, const Token& at) {
    bool v12_unsigned = is_pointer_variable(starting_name(left)) || is_pointer_variable(starting_name(right));
    bool c89_unsigned = is_pointerish(left->type) || is_pointerish(right->type);
    if (v12_unsigned == c89_unsigned) return nullptr;
    if (ctree::is_function(left->type) || ctree::is_function(right->type)) {
        refuse_v12();
        return nullptr;
    }
    Type* t = v12_unsigned ? ctree::basic_type(TypeKind::UInt) : ctree::int_type();
    Node* n = make_node(kind, ctree::int_type(), at);
    n->lhs = convert(rvalue(left), t);
    n->rhs = convert(rvalue(right), t);
    return n;
}

}  // namespace

void start_v12_dialect(LineSource lines, std::jmp_buf* jump) {
    active = true;
    refused = false;
    source = lines;
    bail = jump;
    local_name_fill = 0;
    block_plain = false;
    next_block_plain = false;
}

void end_v12_dialect() {
    active = false;
    source = nullptr;
    bail = nullptr;
}

bool in_v12_dialect() { return active; }
bool v12_refused() { return refused; }
void refuse_v12() { refused = true; }
LineSource v12_line_source() { return active ? source : nullptr; }

void bail_out_of_v12() {
    refused = true;
    std::longjmp(*bail, 1);
}

void note_v12_diagnostic(bool is_error, const char* format) {
    if (!is_error) {
        for (const char* allowed : allowed_warnings) {
            if (std::strncmp(format, allowed, std::strlen(allowed)) == 0) return;
        }
    }
    refused = true;
}

Node* v12_binary(NodeKind kind, Node* left, Node* right, const Token& at) {
    if (left == nullptr || right == nullptr || left->type == nullptr || right->type == nullptr || left->erroneous ||
        right->erroneous) {
        refuse_v12();
        return nullptr;
    }
    switch (kind) {
        case NodeKind::Add:
        case NodeKind::Sub: {
            if (ctree::is_function(left->type) || ctree::is_function(right->type)) {
                refuse_v12();
                return nullptr;
            }
            bool doubled = is_int_pointer_variable(starting_name(left));
            if (additive_agrees(kind, left, right, doubled)) return nullptr;
            return v12_additive(kind, left, right, doubled, at);
        }
        case NodeKind::Lt:
        case NodeKind::Le:
        case NodeKind::Gt:
        case NodeKind::Ge: return v12_relation(kind, left, right, at);
        case NodeKind::Shl:
        case NodeKind::Shr:
        case NodeKind::Div:
        case NodeKind::Mod:
        case NodeKind::Mul:
        case NodeKind::BitAnd:
        case NodeKind::BitOr:
        case NodeKind::BitXor:
        case NodeKind::Eq:
        case NodeKind::Ne: return nullptr;
        default: refuse_v12(); return nullptr;
    }
}

void check_v12_dereference(const Node* operand) {
    const Type* t = operand != nullptr ? operand->type : nullptr;
    if (!is_pointerish(t) || !is_char_or_int(t->base) || t->base->kind != v12_object_type(starting_name(operand))) {
        refuse_v12();
    }
}

void check_v12_subscript(const Node* base) {
    if (base == nullptr || base->kind != NodeKind::Object || !is_pointerish(base->type) || !is_char_or_int(base->type->base)) {
        refuse_v12();
    }
}

void check_v12_call(const Node* callee) {
    if (callee == nullptr || callee->kind != NodeKind::Object || callee->sym == nullptr ||
        callee->sym->kind != SymbolKind::Function) {
        refuse_v12();
    }
}

Type* v12_declared_type(Type* t, bool argument) {
    if (t == nullptr) {
        refuse_v12();
        return t;
    }
    if (is_char_or_int(t)) return t;
    if (t->kind == TypeKind::Pointer && is_char_or_int(t->base)) return t;
    if (t->kind != TypeKind::Array || t->base == nullptr) {
        refuse_v12();
        return t;
    }
    // *x[n] is an array of the type, as x[n] is; x[], *x[] and a size of 0
    // make a pointer to it. An argument x[n] is neither.
    Type* element = t->base;
    if (element->kind == TypeKind::Pointer) element = element->base;
    if (!is_char_or_int(element) || (argument && t->length >= 0)) {
        refuse_v12();
        return t;
    }
    if (t->length > 0) return element == t->base ? t : checked(ctree::array_of(element, t->length));
    return checked(ctree::pointer_to(element));
}

void check_v12_function(bool typed, const Type* t) {
    if (typed || t == nullptr || t->prototyped || t->base == nullptr || t->base->kind != TypeKind::Int) refuse_v12();
}

void check_v12_argument_order(const Type* function, int k, const char* name) {
    const ctree::Param* p = function != nullptr ? function->params : nullptr;
    for (int i = 0; i < k && p != nullptr; ++i) p = p->next;
    if (p == nullptr || p->name == nullptr || name == nullptr || std::strcmp(p->name, name) != 0) refuse_v12();
}

void mark_v12_plain_block() { next_block_plain = true; }

bool enter_v12_block() {
    bool outer = block_plain;
    block_plain = next_block_plain;
    next_block_plain = false;
    return outer;
}

void leave_v12_block(bool outer) { block_plain = outer; }

void check_v12_local(const char* name, const Symbol* visible) {
    // A local of a plain block that hides a name: V1.2 keeps it to the end
    // of the branch, C89 to the end of its block. One that hides another
    // local or an argument: V1.2 may not tell them apart as C89 does.
    bool hides = visible != nullptr && (block_plain || visible->scope >= 1);
    if (hides || local_name_fill == local_name_capacity || std::strlen(name) > 8) {
        refuse_v12();
        return;
    }
    std::strcpy(local_names[static_cast<std::size_t>(local_name_fill++)].data(), name);
}

void check_v12_undeclared_call(const char* name) {
    for (int k = 0; k < local_name_fill; ++k) {
        if (std::strcmp(local_names[static_cast<std::size_t>(k)].data(), name) == 0) refuse_v12();
    }
}

void start_v12_function() { local_name_fill = 0; }

}  // namespace quindle::cparse
