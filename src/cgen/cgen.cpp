// Code and data from the trees.
#include "cgen/cgen.h"

#include "codegen/codegen.h"
#include "output/output.h"

namespace quindle::cgen {

using ctree::Node;
using ctree::NodeKind;
using ctree::Storage;
using ctree::Symbol;
using ctree::Type;
using ctree::TypeKind;

namespace {

// String literals met in the code of a function (or in an initialiser),
// written after it.
constexpr int pending_capacity = 1024;
std::array<Node*, pending_capacity> pending_strings{};
int pending_fill = 0;

// The labels of the open loops and switches.
struct Jumps {
    int16_t break_label = 0;
    int16_t continue_label = 0;
};
Jumps jumps;

Hooks hooks;
int compilations = 0;

int16_t fresh_label() {
    int16_t l = new_label();
    if (l == 0) l = new_label();  // 0 marks a symbol without a label yet
    return l;
}

int16_t label_of(Symbol* s) {
    if (s->label == 0) s->label = fresh_label();
    return s->label;
}

bool is_static_storage(const Symbol* s) { return s->storage == Storage::External || s->storage == Storage::Static; }

// An instruction whose operand is a symbol's label.
void out_symbol_operand(const OperationText& op, Symbol* s) {
    if (s->storage == Storage::External) {
        out_symbol_line(op, s->name);
    } else {
        out_label_line(op, label_of(s));
    }
}

void out_symbol_label(Symbol* s) {
    if (s->storage == Storage::External) {
        out_symbol_name(s->name);
    } else {
        out_label_name(label_of(s));
    }
}

int16_t string_label(Node* s) {
    if (s->label == 0) {
        s->label = fresh_label();
        if (pending_fill < pending_capacity) pending_strings[static_cast<std::size_t>(pending_fill++)] = s;
    }
    return s->label;
}

void gen_expr(Node* n);
void add_constant(long step);

// ---- 32-bit values -------------------------------------------------------------------
//
// A long or an unsigned long is in DE:HL (HL the low word), pushed high
// word first as the left operand of a routine of lib/l32*.a80, which takes
// it off the stack itself; in memory low byte first.

bool is_long(const Type* t) { return ctree::is_integer(t) && t->size == 4; }

void push_long() {
    out_line("PUSH D"_op);
    out_line("PUSH H"_op);
    stack_offset = static_cast<int16_t>(stack_offset - 4);
}

// A two-operand routine: DE:HL = the pushed left operand op DE:HL.
void call_taking_long(const OperationText& call) {
    out_line(call);
    stack_offset = static_cast<int16_t>(stack_offset + 4);
}

void load_long_constant(long v) {
    out_number_line("LXI H,"_op, static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)));
    out_number_line("LXI D,"_op, static_cast<int16_t>(static_cast<uint16_t>((v >> 16) & 0xFFFF)));
}

// DE:HL = the value in HL, of the 16-bit type from (a char's already
// widened to an int), widened as its type says: with its sign, or zeros.
void widen_to_long(const Type* from) {
    if (is_long(from)) return;
    if (ctree::is_unsigned(from)) {
        out_number_line("LXI D,"_op, 0);
    } else {
        out_line("CALL QZ_LSXT"_op);
    }
}

const OperationText& long_routine(NodeKind kind, const Type* t) {
    bool u = ctree::is_unsigned(t);
    switch (kind) {
        case NodeKind::Add: return "CALL QZ_LADD"_op;
        case NodeKind::Sub: return "CALL QZ_LSUB"_op;
        case NodeKind::Mul: return "CALL QZ_LMUL"_op;
        case NodeKind::Div: return u ? "CALL QZ_LUDIV"_op : "CALL QZ_LDIV"_op;
        case NodeKind::Mod: return u ? "CALL QZ_LUMOD"_op : "CALL QZ_LMOD"_op;
        case NodeKind::Shl: return "CALL QZ_LSHL"_op;
        case NodeKind::Shr: return u ? "CALL QZ_LSHR"_op : "CALL QZ_LSAR"_op;
        case NodeKind::BitAnd: return "CALL QZ_LAND"_op;
        case NodeKind::BitOr: return "CALL QZ_LOR"_op;
        case NodeKind::BitXor: return "CALL QZ_LXOR"_op;
        case NodeKind::Eq: return "CALL QZ_LEQ"_op;
        case NodeKind::Ne: return "CALL QZ_LNE"_op;
        case NodeKind::Lt: return u ? "CALL QZ_LULT"_op : "CALL QZ_LLT"_op;
        case NodeKind::Le: return u ? "CALL QZ_LULE"_op : "CALL QZ_LLE"_op;
        case NodeKind::Gt: return u ? "CALL QZ_LUGT"_op : "CALL QZ_LGT"_op;
        default: return u ? "CALL QZ_LUGE"_op : "CALL QZ_LGE"_op;  // Ge
    }
}

// Moves SP to new_offset as adjust_stack does, keeping DE as well as HL:
// a far move goes through BC instead of DE.
int16_t adjust_stack_keeping_long(int16_t new_offset) {
    int delta = static_cast<int16_t>(new_offset - stack_offset);
    if (delta >= -6 && delta <= 6) return adjust_stack(new_offset);
    out_line("MOV B,H"_op);
    out_line("MOV C,L"_op);
    out_number_line("LXI H,"_op, static_cast<int16_t>(delta));
    out_line("DAD SP"_op);
    out_line("SPHL"_op);
    out_line("MOV H,B"_op);
    out_line("MOV L,C"_op);
    return new_offset;
}

// ---- Loads and stores ------------------------------------------------------------------

// A static object of one or two bytes, read and written by its name (a
// long goes through its address).
bool is_static_object(const Node* lv) {
    return lv->kind == NodeKind::Object && is_static_storage(lv->sym) && !is_long(lv->type);
}

// HL = the value at address HL, of type t.
void load_indirect(const Type* t) {
    if (is_long(t)) {
        out_line("CALL QZ_LGET"_op);
    } else if (t->kind == TypeKind::UChar) {
        out_line("MOV L,M"_op);
        out_line("MVI H,0"_op);
    } else if (ctree::is_byte(t)) {
        gen_runtime_call("ccgchar"_routine);
    } else {
        gen_runtime_call("ccgint"_routine);
    }
}

// HL, a value of type t, made what t holds: a byte's value widened.
void narrow(const Type* t) {
    if (t->kind == TypeKind::UChar) {
        out_line("MVI H,0"_op);
    } else if (ctree::is_byte(t)) {
        out_line("MOV A,L"_op);
        gen_runtime_call("ccsxt"_routine);
    }
}

void gen_address_of_symbol(Symbol* s) {
    if (is_static_storage(s)) {
        out_symbol_operand("LXI H,"_op, s);
    } else {
        out_number_line("LXI H,"_op, static_cast<int16_t>(s->offset - stack_offset));
        out_line("DAD SP"_op);
    }
}

void gen_address(Node* lv) {
    switch (lv->kind) {
        case NodeKind::Object: gen_address_of_symbol(lv->sym); return;
        case NodeKind::Deref: gen_expr(lv->lhs); return;
        case NodeKind::Member:
            gen_address(lv->lhs);
            if (lv->value != 0) add_constant(lv->value);
            return;
        case NodeKind::String: out_label_line("LXI H,"_op, string_label(lv)); return;
        default: gen_expr(lv); return;
    }
}

void load_static(Node* lv) {
    const Type* t = lv->type;
    if (ctree::is_byte(t)) {
        out_symbol_operand("LDA "_op, lv->sym);
        if (t->kind == TypeKind::UChar) {
            out_line("MOV L,A"_op);
            out_line("MVI H,0"_op);
        } else {
            gen_runtime_call("ccsxt"_routine);
        }
    } else {
        out_symbol_operand("LHLD "_op, lv->sym);
    }
}

void gen_load(Node* lv) {
    if (is_static_object(lv)) {
        load_static(lv);
        return;
    }
    gen_address(lv);
    load_indirect(lv->type);
}

void store_static(Node* lv) {
    if (ctree::is_byte(lv->type)) {
        out_line("MOV A,L"_op);
        out_symbol_operand("STA "_op, lv->sym);
    } else {
        out_symbol_operand("SHLD "_op, lv->sym);
    }
}

// Stores HL (DE:HL for a long) at the address that was pushed; the value is kept.
void store_to_pushed(const Type* t) {
    if (is_long(t)) {
        out_line("CALL QZ_LPUT"_op);
        stack_offset = static_cast<int16_t>(stack_offset + 2);
        return;
    }
    gen_pop();
    if (ctree::is_byte(t)) {
        out_line("MOV A,L"_op);
        out_line("STAX D"_op);
    } else {
        gen_runtime_call("ccpint"_routine);
    }
}

// ---- Operators ---------------------------------------------------------------------------

// HL = DE op HL, in the type t.
void gen_operator(NodeKind kind, const Type* t) {
    bool u = ctree::is_unsigned(t);
    switch (kind) {
        case NodeKind::Add: gen_add(); break;
        case NodeKind::Sub: gen_sub(); break;
        case NodeKind::Mul: gen_mult(); break;
        case NodeKind::Div:
            if (u) {
                gen_runtime_call("ccudv"_routine);
            } else {
                gen_div();
            }
            break;
        case NodeKind::Mod:
            if (u) {
                gen_runtime_call("ccudv"_routine);
                gen_swap();
            } else {
                gen_mod();
            }
            break;
        case NodeKind::Shl: gen_shift_left(); break;
        case NodeKind::Shr:
            if (u) {
                gen_runtime_call("cclsr"_routine);
            } else {
                gen_shift_right();
            }
            break;
        case NodeKind::BitAnd: gen_and(); break;
        case NodeKind::BitOr: gen_or(); break;
        case NodeKind::BitXor: gen_xor(); break;
        case NodeKind::Eq: gen_eq(); break;
        case NodeKind::Ne: gen_ne(); break;
        case NodeKind::Lt: u ? gen_ult() : gen_lt(); break;
        case NodeKind::Le: u ? gen_ule() : gen_le(); break;
        case NodeKind::Gt: u ? gen_ugt() : gen_gt(); break;
        case NodeKind::Ge: u ? gen_uge() : gen_ge(); break;
        default: break;
    }
}

bool is_comparison(NodeKind k) { return k >= NodeKind::Eq && k <= NodeKind::Ge; }

void gen_binary(Node* n) {
    const Type* t = is_comparison(n->kind) ? n->lhs->type : n->type;
    if (is_long(t)) {
        // A shift's count, an int, comes into HL as the routines take it.
        gen_expr(n->lhs);
        push_long();
        gen_expr(n->rhs);
        call_taking_long(long_routine(n->kind, t));
        return;
    }
    gen_expr(n->lhs);
    gen_push();
    gen_expr(n->rhs);
    gen_pop();
    gen_operator(n->kind, is_comparison(n->kind) ? n->lhs->type : n->type);
}

void add_constant(long step) {
    if (step == 1) {
        gen_increment();
    } else if (step == 2) {
        gen_increment();
        gen_increment();
    } else if (step == -1) {
        gen_decrement();
    } else if (step == -2) {
        gen_decrement();
        gen_decrement();
    } else {
        out_number_line("LXI D,"_op, static_cast<int16_t>(step));
        gen_add();
    }
}

// ++ and --, before or after: HL = the new value, or the old one.
void gen_step(Node* n) {
    bool up = n->kind == NodeKind::PreIncrement || n->kind == NodeKind::PostIncrement;
    bool post = n->kind == NodeKind::PostIncrement || n->kind == NodeKind::PostDecrement;
    long step = up ? n->value : -n->value;
    Node* lv = n->lhs;
    if (is_long(lv->type)) {
        gen_address(lv);
        gen_push();
        load_indirect(lv->type);
        out_line(up ? "CALL QZ_LINC"_op : "CALL QZ_LDEC"_op);
        store_to_pushed(lv->type);
        if (post) out_line(up ? "CALL QZ_LDEC"_op : "CALL QZ_LINC"_op);
        return;
    }
    bool direct = is_static_object(lv);
    if (direct) {
        load_static(lv);
    } else {
        gen_address(lv);
        gen_push();
        load_indirect(lv->type);
    }
    add_constant(step);
    if (!post) narrow(lv->type);
    if (direct) {
        store_static(lv);
    } else {
        store_to_pushed(lv->type);
    }
    if (post) add_constant(-step);
}

// lvalue op= rhs where the operation or the object is a long: the object's
// value widened to the operation's type, the result cut to the object's.
void gen_compound_long(Node* n) {
    Node* lv = n->lhs;
    gen_address(lv);
    gen_push();
    load_indirect(lv->type);
    widen_to_long(lv->type);
    push_long();
    gen_expr(n->rhs);
    call_taking_long(long_routine(n->op, n->operation));
    if (!is_long(lv->type)) narrow(lv->type);
    store_to_pushed(lv->type);
}

void gen_compound(Node* n) {
    Node* lv = n->lhs;
    if (is_long(lv->type) || is_long(n->operation)) {
        gen_compound_long(n);
        return;
    }
    bool direct = is_static_object(lv);
    if (direct) {
        load_static(lv);
    } else {
        gen_address(lv);
        gen_push();
        load_indirect(lv->type);
    }
    gen_push();
    gen_expr(n->rhs);
    gen_pop();
    gen_operator(n->op, n->operation);
    narrow(lv->type);
    if (direct) {
        store_static(lv);
    } else {
        store_to_pushed(lv->type);
    }
}

// ---- Whole structs and unions -----------------------------------------------------
//
// A struct's value is its address: an expression of struct type leaves in
// HL the address of the object that holds its value (an lvalue's, or the
// result object of a call). Assignment, argument passing and return copy
// the bytes from there with the library's _bmove; an automatic aggregate
// that its initialiser does not fill is cleared by _bzero.

// Copies size bytes from the address in HL to the address in DE; HL =
// the destination afterwards, DE free.
void copy_block(int size) {
    out_number_line("LXI B,"_op, static_cast<int16_t>(size));
    out_symbol_line("CALL "_op, "_bmove");
}

// lhs = rhs for a struct or union (also an array's bytes from a string
// literal, in an initialiser): HL = the address of lhs.
void gen_assign_whole(Node* n) {
    gen_address(n->lhs);
    gen_push();
    gen_expr(n->rhs);
    gen_pop();
    copy_block(n->lhs->type->size);
}

void gen_zero(Node* n) {
    gen_address(n->lhs);
    out_number_line("LXI B,"_op, static_cast<int16_t>(n->lhs->type->size));
    out_symbol_line("CALL "_op, "_bzero");
}

// A struct argument: its bytes copied into space made on the stack, its
// size rounded up to words.
void push_whole(const Type* t) {
    stack_offset = adjust_stack(static_cast<int16_t>(stack_offset - ctree::argument_size(t)));
    gen_swap();
    out_number_line("LXI H,"_op, 0);
    out_line("DAD SP"_op);
    gen_swap();
    copy_block(t->size);
}

// return with a struct value: its bytes copied to the result object whose
// address the caller pushed after the arguments, just above the return
// address; HL = that address, as the caller expects.
void return_whole(const Type* t) {
    gen_swap();
    out_number_line("LXI H,"_op, static_cast<int16_t>(2 - stack_offset));
    out_line("DAD SP"_op);
    load_indirect(ctree::int_type());
    gen_swap();
    copy_block(t->size);
}

void gen_assign(Node* n) {
    Node* lv = n->lhs;
    if (!ctree::is_scalar(lv->type)) {
        gen_assign_whole(n);
        return;
    }
    if (is_static_object(lv)) {
        gen_expr(n->rhs);
        store_static(lv);
        return;
    }
    gen_address(lv);
    gen_push();
    gen_expr(n->rhs);
    store_to_pushed(lv->type);
}

bool is_direct_call(const Node* callee) {
    return callee->kind == NodeKind::Address && callee->lhs->kind == NodeKind::Object &&
           ctree::is_function(callee->lhs->type) && is_static_storage(callee->lhs->sym);
}

// A callee that may take a variable number of arguments: one declared
// with "..." or one whose parameters the caller does not know (as printf
// called without <stdio.h>).
bool may_be_variadic(const Type* function) { return function->variadic || !function->prototyped; }

// The number of argument words the caller pushed, in A at the call, for a
// callee that may be variadic; the parser refuses a call of more than 255.
bool is_defined_fixed(const Node* callee) {
    const Symbol* s = callee->lhs->sym;
    return is_direct_call(callee) && s->defined && !s->type->variadic;
}

void tell_argument_words(const Node* call) {
    if (!may_be_variadic(call->lhs->type->base)) return;
    if (hooks.count_only_when_read && is_defined_fixed(call->lhs)) return;
    int words = 0;
    for (const Node* a = call->args; a != nullptr; a = a->next) words += ctree::argument_size(a->type) / 2;
    out_number_line("MVI A,"_op, static_cast<int16_t>(words & 255));
}

void gen_call_node(Node* n) {
    int bytes = 0;
    for (Node* a = n->args; a != nullptr; a = a->next) {
        gen_expr(a);
        if (is_long(a->type)) {
            push_long();
        } else if (ctree::is_struct_or_union(a->type)) {
            push_whole(a->type);
        } else {
            gen_push();
        }
        bytes += ctree::argument_size(a->type);
    }
    if (n->sym != nullptr) {
        // A struct result: the address of the object that receives it.
        gen_address_of_symbol(n->sym);
        gen_push();
        bytes += 2;
    }
    if (is_direct_call(n->lhs)) {
        tell_argument_words(n);
        out_symbol_operand("CALL "_op, n->lhs->lhs->sym);
    } else {
        // The return address is pushed by hand and the function entered by
        // PCHL, with the arguments where a CALL would find them.
        gen_expr(n->lhs);
        int16_t back = fresh_label();
        out_label_line("LXI D,"_op, back);
        out_line("PUSH D"_op);
        tell_argument_words(n);
        out_line("PCHL"_op);
        out_label_definition(back);
    }
    auto after = static_cast<int16_t>(stack_offset + bytes);
    stack_offset = is_long(n->type) ? adjust_stack_keeping_long(after) : adjust_stack(after);
}

void test_jump_false(int16_t label) { gen_test_jump(label); }

void test_jump_true(int16_t label) {
    out_line("MOV A,H"_op);
    out_line("ORA L"_op);
    out_label_line("JNZ "_op, label);
}

// Jumps to label when the condition's truth is when; HL is not used
// afterwards. && and || jump as they evaluate: an operand that decides
// the whole (false for &&, true for ||) jumps at once.
void branch(Node* c, bool when, int16_t label) {
    if (hooks.branch != nullptr && hooks.branch(c, when, label)) return;
    switch (c->kind) {
        case NodeKind::Constant:
            if ((c->value != 0) == when) gen_jump(label);
            return;
        case NodeKind::LogNot: branch(c->lhs, !when, label); return;
        case NodeKind::LogAnd:
        case NodeKind::LogOr: {
            bool deciding = c->kind == NodeKind::LogOr;
            if (when == deciding) {
                branch(c->lhs, when, label);
                branch(c->rhs, when, label);
                return;
            }
            int16_t skip = fresh_label();
            branch(c->lhs, deciding, skip);
            branch(c->rhs, when, label);
            out_label_definition(skip);
            return;
        }
        default:
            gen_expr(c);
            if (is_long(c->type)) {
                // QZ_LTST sets the zero flag exactly when DE:HL is 0.
                out_line("CALL QZ_LTST"_op);
                out_label_line(when ? "JNZ "_op : "JZ "_op, label);
                return;
            }
            if (when) {
                test_jump_true(label);
            } else {
                test_jump_false(label);
            }
    }
}

void branch_true(Node* c, int16_t label) { branch(c, true, label); }
void branch_false(Node* c, int16_t label) { branch(c, false, label); }

// A jump that carries the value in HL to where it leads. The optimizer
// takes a JMP for the end of a statement, where HL holds nothing, so the
// window is written out first: no rule sees the JMP with what computed HL.
void jump_with_value(int16_t label) {
    out_code_boundary();
    gen_jump(label);
}

// HL = 1 when the condition holds, else 0.
void gen_truth(Node* n) {
    int16_t no = fresh_label();
    int16_t end = fresh_label();
    branch_false(n, no);
    out_number_line("LXI H,"_op, 1);
    jump_with_value(end);
    out_label_definition(no);
    out_number_line("LXI H,"_op, 0);
    out_label_definition(end);
}

void gen_convert(Node* n) {
    gen_expr(n->lhs);
    const Type* to = n->type;
    const Type* from = n->lhs->type;
    if (ctree::is_void(to)) return;
    if (is_long(to)) {
        widen_to_long(from);
        return;
    }
    // A long cut to 16 bits or fewer: its low word is in HL.
    if (ctree::is_byte(to) && !(ctree::is_byte(from) && from->kind == to->kind)) narrow(to);
}

void gen_expr(Node* n) {
    if (hooks.expression != nullptr && hooks.expression(n)) return;
    switch (n->kind) {
        case NodeKind::Constant:
            if (is_long(n->type)) {
                load_long_constant(n->value);
            } else {
                out_number_line("LXI H,"_op, static_cast<int16_t>(n->value));
            }
            return;
        case NodeKind::Load: gen_load(n->lhs); return;
        case NodeKind::Address: gen_address(n->lhs); return;
        case NodeKind::Object:
        case NodeKind::Deref:
        case NodeKind::Member:
        case NodeKind::String: gen_address(n); return;
        case NodeKind::Convert: gen_convert(n); return;
        case NodeKind::Negate:
            gen_expr(n->lhs);
            if (is_long(n->type)) {
                out_line("CALL QZ_LNEG"_op);
            } else {
                gen_negate();
            }
            return;
        case NodeKind::BitNot:
            gen_expr(n->lhs);
            if (is_long(n->type)) {
                out_line("CALL QZ_LCOM"_op);
                return;
            }
            out_line("MOV A,H"_op);
            out_line("CMA"_op);
            out_line("MOV H,A"_op);
            out_line("MOV A,L"_op);
            out_line("CMA"_op);
            out_line("MOV L,A"_op);
            return;
        case NodeKind::LogNot:
            gen_expr(n->lhs);
            if (is_long(n->lhs->type)) {
                out_line("CALL QZ_LNOT"_op);
                return;
            }
            gen_swap();
            out_number_line("LXI H,"_op, 0);
            gen_eq();
            return;
        case NodeKind::LogAnd:
        case NodeKind::LogOr: gen_truth(n); return;
        case NodeKind::Conditional: {
            int16_t other = fresh_label();
            int16_t end = fresh_label();
            branch_false(n->cond, other);
            gen_expr(n->then);
            jump_with_value(end);
            out_label_definition(other);
            gen_expr(n->other);
            out_label_definition(end);
            return;
        }
        case NodeKind::Comma:
            gen_expr(n->lhs);
            gen_expr(n->rhs);
            return;
        case NodeKind::Assign: gen_assign(n); return;
        case NodeKind::CompoundAssign: gen_compound(n); return;
        case NodeKind::PreIncrement:
        case NodeKind::PreDecrement:
        case NodeKind::PostIncrement:
        case NodeKind::PostDecrement: gen_step(n); return;
        case NodeKind::Call: gen_call_node(n); return;
        default:
            if (n->lhs != nullptr && n->rhs != nullptr) gen_binary(n);
            return;
    }
}

// ---- Statements --------------------------------------------------------------------------

void gen_statement(Node* n);

void gen_loop_body(Node* body, int16_t break_label, int16_t continue_label) {
    Jumps outer = jumps;
    jumps = Jumps{break_label, continue_label};
    gen_statement(body);
    jumps = outer;
}

// The dispatch of a switch on HL: a table of jumps when the cases are
// dense enough, else a chain of comparisons.
void gen_dispatch(Node* n, int16_t default_label) {
    // The switch value stays in HL across the conditional jumps below,
    // which the optimizer must not take for a condition's.
    out_code_boundary();
    int count = 0;
    long low = 0;
    long high = 0;
    for (Node* c = n->cases; c != nullptr; c = c->next_case) {
        c->label = fresh_label();
        if (count == 0 || c->value < low) low = c->value;
        if (count == 0 || c->value > high) high = c->value;
        ++count;
    }
    long span = high - low + 1;
    if (count >= 4 && span <= 3 * count && span <= 1024) {
        int16_t table = fresh_label();
        out_number_line("LXI D,"_op, static_cast<int16_t>(-low));
        gen_add();
        // An index of span or more (unsigned) is no case.
        out_line("MOV A,L"_op);
        out_number_line("SUI "_op, static_cast<int16_t>(span & 255));
        out_line("MOV A,H"_op);
        out_number_line("SBI "_op, static_cast<int16_t>((span >> 8) & 255));
        out_label_line("JNC "_op, default_label);
        gen_double();
        out_label_line("LXI D,"_op, table);
        gen_add();
        out_line("MOV E,M"_op);
        out_line("INX H"_op);
        out_line("MOV D,M"_op);
        out_line("XCHG"_op);
        out_line("PCHL"_op);
        out_label_definition(table);
        for (long v = low; v <= high; ++v) {
            int16_t target = default_label;
            for (Node* c = n->cases; c != nullptr; c = c->next_case) {
                if (c->value == v) target = c->label;
            }
            out_operation("DW "_op);
            out_label_name(target);
            out_newline();
        }
        return;
    }
    for (Node* c = n->cases; c != nullptr; c = c->next_case) {
        out_number_line("LXI D,"_op, static_cast<int16_t>(c->value));
        gen_runtime_call("ccceq"_routine);
        out_label_line("JZ "_op, c->label);
    }
    gen_jump(default_label);
}

// The dispatch of a switch on DE:HL: each case compared byte by byte.
void gen_dispatch_long(Node* n, int16_t default_label) {
    out_code_boundary();
    for (Node* c = n->cases; c != nullptr; c = c->next_case) {
        c->label = fresh_label();
        int16_t next = fresh_label();
        auto v = static_cast<unsigned long>(c->value) & 0xFFFFFFFFUL;
        const OperationText* bytes[] = {&"MOV A,L"_op, &"MOV A,H"_op, &"MOV A,E"_op, &"MOV A,D"_op};
        for (int k = 0; k < 4; ++k) {
            out_line(*bytes[k]);
            out_number_line("CPI "_op, static_cast<int16_t>((v >> (8 * k)) & 255));
            if (k < 3) {
                out_label_line("JNZ "_op, next);
            } else {
                out_label_line("JZ "_op, c->label);
            }
        }
        out_label_definition(next);
    }
    gen_jump(default_label);
}

void gen_switch(Node* n) {
    int16_t end = fresh_label();
    gen_expr(n->cond);
    int16_t default_label = end;
    if (n->default_case != nullptr) {
        n->default_case->label = fresh_label();
        default_label = n->default_case->label;
    }
    if (is_long(n->cond->type)) {
        gen_dispatch_long(n, default_label);
    } else {
        gen_dispatch(n, default_label);
    }
    gen_loop_body(n->body, end, jumps.continue_label);
    out_label_definition(end);
}

void gen_return_statement(Node* n) {
    if (n->lhs != nullptr) gen_expr(n->lhs);
    if (n->lhs != nullptr && ctree::is_struct_or_union(n->lhs->type)) return_whole(n->lhs->type);
    if (n->lhs != nullptr && is_long(n->lhs->type)) {
        adjust_stack_keeping_long(0);
    } else {
        adjust_stack(0);
    }
    quindle::gen_return();
}

void gen_statement(Node* n) {
    if (n == nullptr) return;
    if (hooks.statement != nullptr && hooks.statement(n)) return;
    switch (n->kind) {
        case NodeKind::Block:
            for (Node* s = n->body; s != nullptr; s = s->next) gen_statement(s);
            return;
        case NodeKind::ExprStatement: gen_expr(n->lhs); return;
        case NodeKind::Zero: gen_zero(n); return;
        case NodeKind::If: {
            int16_t other = fresh_label();
            branch_false(n->cond, other);
            gen_statement(n->then);
            if (n->other == nullptr) {
                out_label_definition(other);
                return;
            }
            int16_t end = fresh_label();
            gen_jump(end);
            out_label_definition(other);
            gen_statement(n->other);
            out_label_definition(end);
            return;
        }
        case NodeKind::While: {
            int16_t top = fresh_label();
            int16_t end = fresh_label();
            out_label_definition(top);
            branch_false(n->cond, end);
            gen_loop_body(n->body, end, top);
            gen_jump(top);
            out_label_definition(end);
            return;
        }
        case NodeKind::DoWhile: {
            int16_t top = fresh_label();
            int16_t next = fresh_label();
            int16_t end = fresh_label();
            out_label_definition(top);
            gen_loop_body(n->body, end, next);
            out_label_definition(next);
            branch_true(n->cond, top);
            out_label_definition(end);
            return;
        }
        case NodeKind::For: {
            int16_t top = fresh_label();
            int16_t next = fresh_label();
            int16_t end = fresh_label();
            gen_statement(n->init);
            out_label_definition(top);
            if (n->cond != nullptr) branch_false(n->cond, end);
            gen_loop_body(n->body, end, next);
            out_label_definition(next);
            gen_statement(n->step);
            gen_jump(top);
            out_label_definition(end);
            return;
        }
        case NodeKind::Switch: gen_switch(n); return;
        case NodeKind::Case:
        case NodeKind::Default:
            if (n->label != 0) out_label_definition(n->label);
            gen_statement(n->body);
            return;
        case NodeKind::Break: gen_jump(jumps.break_label); return;
        case NodeKind::Continue: gen_jump(jumps.continue_label); return;
        case NodeKind::Goto:
            if (n->sym != nullptr) gen_jump(label_of(n->sym));
            return;
        case NodeKind::Label:
            out_label_definition(label_of(n->sym));
            gen_statement(n->body);
            return;
        case NodeKind::Return: gen_return_statement(n); return;
        default: return;
    }
}

// ---- Data ------------------------------------------------------------------------------------

// Numbers after DB or DW, at most ten a line.
struct DataLine {
    const OperationText& operation;
    int on_line = 0;
    void item() {
        if (on_line == 10) end();
        if (on_line == 0) {
            out_operation(operation);
        } else {
            out_char(',');
        }
        ++on_line;
    }
    void end() {
        if (on_line != 0) out_newline();
        on_line = 0;
    }
};

void define_space(int bytes) {
    if (bytes <= 0) return;
    gen_define_storage();
    out_decimal(static_cast<int16_t>(bytes));
    out_newline();
}

void write_bytes(const char* bytes, int length) {
    DataLine line{"DB "_op};
    for (int k = 0; k < length; ++k) {
        line.item();
        out_decimal(static_cast<int16_t>(static_cast<unsigned char>(bytes[k])));
    }
    line.end();
}

// The address constant of a static initialiser: a label and an offset.
bool static_address(Node* n, Symbol*& symbol, Node*& string, long& offset) {
    switch (n->kind) {
        case NodeKind::Constant: offset += n->value; return true;
        case NodeKind::Convert: return static_address(n->lhs, symbol, string, offset);
        case NodeKind::Address: {
            Node* x = n->lhs;
            if (x->kind == NodeKind::Object) {
                symbol = x->sym;
                return true;
            }
            if (x->kind == NodeKind::String) {
                string = x;
                return true;
            }
            if (x->kind == NodeKind::Deref) return static_address(x->lhs, symbol, string, offset);
            return false;
        }
        case NodeKind::Add:
        case NodeKind::Sub: {
            long k = 0;
            if (!static_address(n->lhs, symbol, string, offset)) return false;
            if (n->rhs->kind != NodeKind::Constant) return false;
            k = n->rhs->value;
            offset += n->kind == NodeKind::Add ? k : -k;
            return true;
        }
        default: return false;
    }
}

void write_scalar(const Type* t, Node* value) {
    Symbol* symbol = nullptr;
    Node* string = nullptr;
    long offset = 0;
    if (!static_address(value, symbol, string, offset)) offset = 0;
    if (ctree::is_byte(t)) {
        out_operation("DB "_op);
        out_decimal(static_cast<int16_t>(offset & 255));
        out_newline();
        return;
    }
    if (is_long(t) && symbol == nullptr && string == nullptr) {
        // Low word first, as the 32-bit routines read it.
        DataLine line{"DW "_op};
        line.item();
        out_decimal(static_cast<int16_t>(static_cast<uint16_t>(offset & 0xFFFF)));
        line.item();
        out_decimal(static_cast<int16_t>(static_cast<uint16_t>((offset >> 16) & 0xFFFF)));
        line.end();
        return;
    }
    out_operation("DW "_op);
    if (symbol != nullptr || string != nullptr) {
        if (symbol != nullptr) {
            out_symbol_label(symbol);
        } else {
            out_label_name(string_label(string));
        }
        if (offset > 0) out_char('+');
        if (offset != 0) out_decimal(static_cast<int16_t>(offset));
    } else {
        out_decimal(static_cast<int16_t>(offset));
    }
    // An address held in a long: its high word is 0.
    if (is_long(t)) out_text(",0");
    out_newline();
}

void write_initializer(const Type* t, Node* init) {
    if (init == nullptr) {
        define_space(t->size);
        return;
    }
    if (ctree::is_array(t)) {
        if (init->kind == NodeKind::String) {
            int unit = ctree::string_unit(init);  // 2 for a wide string into an array of int
            int n = init->length / unit < t->length ? init->length / unit : t->length;
            write_bytes(ctree::string_bytes(static_cast<int>(init->value)), n * unit);
            define_space((t->length - n) * unit);
            return;
        }
        int count = 0;
        if (init->kind == NodeKind::InitList) {
            for (Node* item = init->args; item != nullptr && count < t->length; item = item->next, ++count) {
                write_initializer(t->base, item);
            }
        }
        define_space((t->length - count) * t->base->size);
        return;
    }
    if (t->kind == TypeKind::Struct || t->kind == TypeKind::Union) {
        Node* item = init->kind == NodeKind::InitList ? init->args : nullptr;
        int written = 0;
        for (ctree::Member* m = t->members; m != nullptr; m = m->next) {
            if (item == nullptr) break;
            define_space(m->offset - written);
            write_initializer(m->type, item);
            written = m->offset + m->type->size;
            item = item->next;
            if (t->kind == TypeKind::Union) break;
        }
        define_space(t->size - written);
        return;
    }
    write_scalar(t, init);
}

void write_pending_strings() {
    for (int k = 0; k < pending_fill; ++k) {
        Node* s = pending_strings[static_cast<std::size_t>(k)];
        out_label_name(s->label);
        out_colon();
        write_bytes(ctree::string_bytes(static_cast<int>(s->value)), s->length);
    }
    pending_fill = 0;
}

void show_progress(const Symbol* f) {
    divert_to_console();
    out_text("====== ");
    out_text(f->name);
    out_text("()");
    out_newline();
    restore_output();
}

// The entry of a variadic function, with A the number of argument words
// the caller pushed: its fixed parameters (the first argument word at SP +
// 2A, or SP + 2A + 2 when the function returns a struct: the result's
// address, which A does not count, lies between the arguments and the
// return address) pushed again word by word, the first one's high word
// first, so that their copies lie at the tops of the frame in their layout
// as arguments (the automatic objects the parser gave them); then the
// address of the last one, the frame's next word (__va_args).
void copy_fixed_arguments(const Type* function) {
    out_line("MOV L,A"_op);
    out_line("MVI H,0"_op);
    out_line("DAD H"_op);
    out_line("DAD SP"_op);
    if (ctree::is_struct_or_union(function->base)) {
        out_line("INX H"_op);
        out_line("INX H"_op);
    }
    int words = 0;
    for (const ctree::Param* p = function->params; p != nullptr; p = p->next) words += ctree::argument_size(p->type) / 2;
    for (int k = 0; k < words; ++k) {
        out_line("MOV E,M"_op);
        out_line("INX H"_op);
        out_line("MOV D,M"_op);
        out_line("DCX H"_op);
        out_line("PUSH D"_op);
        out_line("DCX H"_op);
        out_line("DCX H"_op);
    }
    out_line("INX H"_op);
    out_line("INX H"_op);
    out_line("PUSH H"_op);
    stack_offset = static_cast<int16_t>(-2 * (words + 1));
}

}  // namespace

void set_hooks(const Hooks& h) { hooks = h; }
void generate_expression(Node* n) { gen_expr(n); }
void generate_address(Node* lvalue) { gen_address(lvalue); }
void generate_operator(NodeKind op, const Type* t) { gen_operator(op, t); }
void generate_statement(Node* s) { gen_statement(s); }
void generate_branch(Node* c, bool when, int16_t label) { branch(c, when, label); }
void generate_loop_body(Node* body, int16_t break_label, int16_t continue_label) {
    gen_loop_body(body, break_label, continue_label);
}

int compilation_number() { return compilations; }

void start_generator() {
    ++compilations;
    hooks = Hooks{};
    pending_fill = 0;
    jumps = Jumps{};
}

void generate_function(Symbol* function, Node* body, int frame_size) {
    show_progress(function);
    out_symbol_label(function);
    out_colon();
    out_newline();
    if (hooks.prologue != nullptr) hooks.prologue();
    stack_offset = 0;
    jumps = Jumps{};
    if (function->type->variadic) copy_fixed_arguments(function->type);
    stack_offset = adjust_stack(static_cast<int16_t>(-frame_size));
    if (hooks.entry != nullptr) hooks.entry();
    gen_statement(body);
    const Node* last = body->body;
    while (last != nullptr && last->next != nullptr) last = last->next;
    if (last != nullptr && last->kind == NodeKind::Return) {
        stack_offset = 0;
        out_code_boundary();
        write_pending_strings();
        return;
    }
    // The end of the body: the frame released, and back (also where a
    // non-void function ends without a value: HL then holds what it holds).
    adjust_stack(0);
    quindle::gen_return();
    stack_offset = 0;
    out_code_boundary();
    write_pending_strings();
}

void generate_object(Symbol* object, Node* init) {
    out_symbol_label(object);
    out_colon();
    if (init == nullptr && object->type->size > 0) {
        define_space(object->type->size);
    } else {
        write_initializer(object->type, init);
    }
    write_pending_strings();
}

}  // namespace quindle::cgen
