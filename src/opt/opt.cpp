// Code for the expressions and conditions cgen writes generally.
//
// Each hook below either writes the whole code of its node and returns
// true, or writes nothing and returns false (cgen then writes its own).
// The decision is taken before the first line is written. Registers as
// cgen keeps them: HL the value, DE free except from the setting of a left
// operand or an address to the operation or store that uses it, A and the
// flags free between sequences, BC never used (the peephole rules park
// words in it).
#include "opt/opt.h"

#include "cgen/cgen.h"
#include "codegen/codegen.h"
#include "output/output.h"

namespace quindle::opt {

using ctree::Node;
using ctree::NodeKind;
using ctree::Storage;
using ctree::Type;
using ctree::TypeKind;

namespace {

int16_t fresh_label() {
    int16_t l = new_label();
    if (l == 0) l = new_label();  // 0 marks a symbol without a label yet
    return l;
}

// A value held in HL whole: an int, an unsigned or a pointer.
bool is_word(const Type* t) { return t != nullptr && t->size == 2 && ctree::is_scalar(t); }
// What an object of this type can be read or written as in place.
bool is_small_scalar(const Type* t) { return ctree::is_byte(t) || is_word(t); }

// The 16 bits of a constant, as the 8080 holds them.
unsigned bits(long v) { return static_cast<unsigned>(v) & 0xFFFFu; }
unsigned low_byte(unsigned w) { return w & 255u; }
unsigned high_byte(unsigned w) { return (w >> 8) & 255u; }

void out_byte_line(const OperationText& op, unsigned byte) { out_number_line(op, static_cast<int16_t>(byte & 255u)); }

void gen(Node* n) { cgen::generate_expression(n); }

bool is_constant(const Node* n) { return n->kind == NodeKind::Constant; }

bool is_local(const ctree::Symbol* s) { return s->storage == Storage::Automatic || s->storage == Storage::Parameter; }
bool is_static(const ctree::Symbol* s) { return s->storage == Storage::External || s->storage == Storage::Static; }

// An operand whose code (cgen's) sets HL without DE, the stack or a side
// effect, so that it can follow a value parked in DE.
bool is_simple(const Node* n) {
    switch (n->kind) {
        case NodeKind::Constant: return is_small_scalar(n->type) || n->type == nullptr;
        case NodeKind::Load:
            return n->lhs->kind == NodeKind::Object && is_small_scalar(n->lhs->type) &&
                   (is_local(n->lhs->sym) || is_static(n->lhs->sym));
        case NodeKind::Address:
            return n->lhs->kind == NodeKind::String ||
                   (n->lhs->kind == NodeKind::Object && (is_local(n->lhs->sym) || is_static(n->lhs->sym)));
        case NodeKind::Convert: return is_small_scalar(n->type) && is_small_scalar(n->lhs->type) && is_simple(n->lhs);
        default: return false;
    }
}

// ---- Constants in line ----------------------------------------------------------------

// HL += k.
void add_constant(unsigned k) {
    if (k == 0) return;
    if (k <= 3) {
        for (unsigned i = 0; i < k; ++i) gen_increment();
    } else if (k >= 0xFFFDu) {
        for (unsigned i = k; i <= 0xFFFFu; ++i) gen_decrement();
    } else {
        out_number_line("LXI D,"_op, static_cast<int16_t>(k));
        gen_add();
    }
}

int top_bit(unsigned k) {
    int t = 0;
    while ((k >> (t + 1)) != 0) ++t;
    return t;
}

int ones(unsigned k) {
    int c = 0;
    for (; k != 0; k &= k - 1) ++c;
    return c;
}

bool is_power_of_two(unsigned k) { return k != 0 && (k & (k - 1)) == 0; }

// HL <<= count, count 0..15.
void shift_left(int count) {
    if (count >= 8) {
        out_line("MOV H,L"_op);
        out_line("MVI L,0"_op);
        count -= 8;
    }
    for (int i = 0; i < count; ++i) gen_double();
}

// Multiplications worth writing in line: a shift and at most a few adds.
bool multiply_in_line(unsigned k) {
    if (k == 0 || k == 1 || k == 0xFFFFu || is_power_of_two(k)) return true;
    return top_bit(k) + ones(k) - 1 <= 12;
}

// HL *= k, by shifts and adds of the multiplicand kept in DE.
void multiply(unsigned k) {
    if (k == 0) {
        out_number_line("LXI H,"_op, 0);
    } else if (k == 0xFFFFu) {
        gen_negate();
    } else if (is_power_of_two(k)) {
        shift_left(top_bit(k));
    } else {
        out_line("MOV D,H"_op);
        out_line("MOV E,L"_op);
        for (int b = top_bit(k) - 1; b >= 0; --b) {
            gen_double();
            if ((k >> b) & 1u) gen_add();
        }
    }
}

// Right shifts: whole bytes by moves, at most four single bits in line.
int bit_steps(int count) { return count >= 8 ? count - 8 : count; }
bool shift_right_in_line(long count) { return count >= 0 && count <= 15 && bit_steps(static_cast<int>(count)) <= 4; }

void shift_right(int count, bool logical) {
    if (count >= 8) {
        out_line("MOV L,H"_op);
        if (logical) {
            out_line("MVI H,0"_op);
        } else {
            out_line("MOV A,H"_op);
            out_line("RLC"_op);
            out_line("SBB A"_op);
            out_line("MOV H,A"_op);
        }
        count -= 8;
    }
    for (int i = 0; i < count; ++i) {
        out_line("MOV A,H"_op);
        // The carry that RAR shifts into the top: 0, or the sign bit.
        if (logical) {
            out_line("ORA A"_op);
        } else {
            out_line("RLC"_op);
            out_line("MOV A,H"_op);
        }
        out_line("RAR"_op);
        out_line("MOV H,A"_op);
        out_line("MOV A,L"_op);
        out_line("RAR"_op);
        out_line("MOV L,A"_op);
    }
}

// One byte of HL (high or low) combined with a constant byte.
void bitwise_byte(NodeKind op, bool high, unsigned b) {
    const OperationText& load = high ? "MOV A,H"_op : "MOV A,L"_op;
    const OperationText& store = high ? "MOV H,A"_op : "MOV L,A"_op;
    if (op == NodeKind::BitAnd) {
        if (b == 255) return;
        if (b == 0) {
            out_line(high ? "MVI H,0"_op : "MVI L,0"_op);
            return;
        }
        out_line(load);
        out_byte_line("ANI "_op, b);
    } else if (op == NodeKind::BitOr) {
        if (b == 0) return;
        if (b == 255) {
            out_line(high ? "MVI H,255"_op : "MVI L,255"_op);
            return;
        }
        out_line(load);
        out_byte_line("ORI "_op, b);
    } else {
        if (b == 0) return;
        out_line(load);
        if (b == 255) {
            out_line("CMA"_op);
        } else {
            out_byte_line("XRI "_op, b);
        }
    }
    out_line(store);
}

void bitwise(NodeKind op, unsigned k) {
    bitwise_byte(op, true, high_byte(k));
    bitwise_byte(op, false, low_byte(k));
}

// ---- Binary operators ---------------------------------------------------------------------

bool is_commutative(NodeKind k) {
    return k == NodeKind::Add || k == NodeKind::Mul || k == NodeKind::BitAnd || k == NodeKind::BitOr ||
           k == NodeKind::BitXor;
}

bool is_comparison(NodeKind k) { return k >= NodeKind::Eq && k <= NodeKind::Ge; }

// HL = x op k for a constant k, when there is code in line for it.
bool constant_operand(NodeKind op, Node* x, unsigned k, const Type* t) {
    bool u = ctree::is_unsigned(t);
    // An address plus a constant: the peephole rules make one address of
    // cgen's lines (LXI D,name+k).
    if ((op == NodeKind::Add || op == NodeKind::Sub) && x->kind == NodeKind::Address) return false;
    switch (op) {
        case NodeKind::Add: gen(x); add_constant(k); return true;
        case NodeKind::Sub: gen(x); add_constant(bits(-static_cast<long>(k))); return true;
        case NodeKind::Mul:
            if (!multiply_in_line(k)) return false;
            gen(x);
            multiply(k);
            return true;
        case NodeKind::Shl:
            if (k > 15) return false;
            gen(x);
            shift_left(static_cast<int>(k));
            return true;
        case NodeKind::Shr:
            if (!shift_right_in_line(k)) return false;
            gen(x);
            shift_right(static_cast<int>(k), u);
            return true;
        case NodeKind::Div:
            if (!u || !is_power_of_two(k) || !shift_right_in_line(top_bit(k))) return false;
            gen(x);
            shift_right(top_bit(k), true);
            return true;
        case NodeKind::Mod:
            if (!u || !is_power_of_two(k)) return false;
            gen(x);
            bitwise(NodeKind::BitAnd, k - 1);
            return true;
        case NodeKind::BitAnd:
        case NodeKind::BitOr:
        case NodeKind::BitXor:
            gen(x);
            bitwise(op, k);
            return true;
        default: return false;
    }
}

// HL = lhs op rhs with no push: a constant operand in line, or a simple
// right operand loaded after the left one went to DE.
bool binary(Node* n) {
    if (!is_word(n->type) || !is_word(n->lhs->type) || !is_word(n->rhs->type)) return false;
    if (is_constant(n->rhs) && constant_operand(n->kind, n->lhs, bits(n->rhs->value), n->type)) return true;
    if (is_constant(n->lhs) && is_commutative(n->kind) &&
        constant_operand(n->kind, n->rhs, bits(n->lhs->value), n->type)) {
        return true;
    }
    if (!is_simple(n->rhs)) return false;
    gen(n->lhs);
    gen_swap();
    gen(n->rhs);
    cgen::generate_operator(n->kind, n->type);
    return true;
}

// ---- Conditions as flags and jumps ------------------------------------------------------------

NodeKind negated(NodeKind k) {
    switch (k) {
        case NodeKind::Eq: return NodeKind::Ne;
        case NodeKind::Ne: return NodeKind::Eq;
        case NodeKind::Lt: return NodeKind::Ge;
        case NodeKind::Ge: return NodeKind::Lt;
        case NodeKind::Le: return NodeKind::Gt;
        default: return NodeKind::Le;  // Gt
    }
}

// The comparison with its operands the other way round: k < x is x > k.
NodeKind mirrored(NodeKind k) {
    switch (k) {
        case NodeKind::Lt: return NodeKind::Gt;
        case NodeKind::Gt: return NodeKind::Lt;
        case NodeKind::Le: return NodeKind::Ge;
        case NodeKind::Ge: return NodeKind::Le;
        default: return k;  // Eq, Ne
    }
}

void jump_if(bool zero_or_carry_set, const OperationText& set, const OperationText& clear, int16_t label) {
    out_label_line(zero_or_carry_set ? set : clear, label);
}

// To label when HL op k (op Eq or Ne).
void jump_equal_constant(NodeKind op, unsigned k, int16_t label) {
    if (k == 1) {
        gen_decrement();
    } else if (k == 0xFFFFu) {
        gen_increment();
    } else if (k != 0) {
        out_number_line("LXI D,"_op, static_cast<int16_t>(bits(-static_cast<long>(k))));
        gen_add();
    }
    out_line("MOV A,H"_op);
    out_line("ORA L"_op);
    jump_if(op == NodeKind::Eq, "JZ "_op, "JNZ "_op, label);
}

// To label when HL < k (below) or HL >= k (!below), unsigned; with signed,
// both are compared with their sign bits flipped, which orders them so.
// Adding -k carries exactly when HL >= k (k not 0); with k's low byte 0,
// the high bytes alone decide.
void jump_below_constant(bool below, bool is_signed, unsigned k, int16_t label) {
    if (is_signed && k == 0x8000u) {  // x < 0, x >= 0: the sign alone
        out_line("MOV A,H"_op);
        out_line("ORA A"_op);
        jump_if(below, "JM "_op, "JP "_op, label);
        return;
    }
    if (k == 0) {  // nothing is below the lowest word, everything at or above it
        if (!below) gen_jump(label);
        return;
    }
    out_line("MOV A,H"_op);
    if (low_byte(k) == 0) {
        if (is_signed) out_byte_line("XRI "_op, 128);
        out_byte_line("CPI "_op, high_byte(k));
        jump_if(below, "JC "_op, "JNC "_op, label);
        return;
    }
    if (is_signed) {
        out_byte_line("XRI "_op, 128);
        out_line("MOV H,A"_op);
    }
    out_number_line("LXI D,"_op, static_cast<int16_t>(bits(-static_cast<long>(k))));
    gen_add();
    jump_if(below, "JNC "_op, "JC "_op, label);
}

// To label when HL op k, HL of a signed or unsigned word type.
void jump_compare_constant(NodeKind op, bool is_signed, long k, int16_t label) {
    if (op == NodeKind::Eq || op == NodeKind::Ne) {
        jump_equal_constant(op, bits(k), label);
        return;
    }
    // k as the type reads it, then x <= k as x < k + 1, x > k as x >= k + 1.
    long value = is_signed ? static_cast<int16_t>(bits(k)) : static_cast<long>(bits(k));
    long top = is_signed ? 32767 : 65535;
    if (op == NodeKind::Le || op == NodeKind::Gt) {
        if (value == top) {  // x <= the top always holds, x > the top never
            if (op == NodeKind::Le) gen_jump(label);
            return;
        }
        value += 1;
        op = op == NodeKind::Le ? NodeKind::Lt : NodeKind::Ge;
    }
    // The sign bit flipped: the order of signed words as unsigned ones.
    unsigned ordered = is_signed ? bits(value) ^ 0x8000u : bits(value);
    jump_below_constant(op == NodeKind::Lt, is_signed, ordered, label);
}

// To label when DE op HL: equality and signed order by the run-time's
// CCCEQ (zero flag: DE = HL) and CCCMP (carry: DE < HL), shorter than
// their lines; unsigned order by the borrow of DE - HL or HL - DE.
void jump_compare_registers(NodeKind op, bool is_signed, int16_t label) {
    if (op == NodeKind::Eq || op == NodeKind::Ne) {
        gen_runtime_call("ccceq"_routine);
        jump_if(op == NodeKind::Eq, "JZ "_op, "JNZ "_op, label);
        return;
    }
    // DE > HL and DE <= HL are HL < DE and HL >= DE.
    bool swapped = op == NodeKind::Gt || op == NodeKind::Le;
    if (is_signed) {
        if (swapped) gen_swap();
        gen_runtime_call("cccmp"_routine);
    } else if (!swapped) {
        out_line("MOV A,E"_op);
        out_line("SUB L"_op);
        out_line("MOV A,D"_op);
        out_line("SBB H"_op);
    } else {
        out_line("MOV A,L"_op);
        out_line("SUB E"_op);
        out_line("MOV A,H"_op);
        out_line("SBB D"_op);
    }
    jump_if(op == NodeKind::Lt || op == NodeKind::Gt, "JC "_op, "JNC "_op, label);
}

// A char widened to a word compared with a constant that a char can hold:
// the peephole rules compare its byte alone, better than any word code.
bool is_char_against_constant(const Node* c) {
    const Node* x = is_constant(c->rhs) ? c->lhs : c->rhs;
    const Node* k = is_constant(c->rhs) ? c->rhs : c->lhs;
    if (!is_constant(k) || x->kind != NodeKind::Convert || !ctree::is_byte(x->lhs->type)) return false;
    long v = static_cast<int16_t>(bits(k->value));
    return v >= -128 && v <= 127;
}

// The comparisons of words: to label when c's truth is when.
bool branch(Node* c, bool when, int16_t label) {
    if (!is_comparison(c->kind) || !is_word(c->lhs->type) || !is_word(c->rhs->type)) return false;
    if (is_char_against_constant(c)) return false;
    NodeKind op = when ? c->kind : negated(c->kind);
    bool is_signed = !ctree::is_unsigned(c->lhs->type);
    if (is_constant(c->rhs)) {
        gen(c->lhs);
        jump_compare_constant(op, is_signed, c->rhs->value, label);
    } else if (is_constant(c->lhs)) {
        gen(c->rhs);
        jump_compare_constant(mirrored(op), is_signed, c->lhs->value, label);
    } else {
        gen(c->lhs);
        if (is_simple(c->rhs)) {
            gen_swap();
            gen(c->rhs);
        } else {
            gen_push();
            gen(c->rhs);
            gen_pop();
        }
        jump_compare_registers(op, is_signed, label);
    }
    return true;
}

// HL = 1 when the comparison holds, else 0.
bool truth(Node* n) {
    if (!is_word(n->lhs->type) || !is_word(n->rhs->type)) return false;
    if (is_char_against_constant(n)) return false;
    int16_t no = fresh_label();
    int16_t end = fresh_label();
    branch(n, false, no);
    out_number_line("LXI H,"_op, 1);
    // The JMP carries HL: the optimizer must not take it for a statement's end.
    out_code_boundary();
    gen_jump(end);
    out_label_definition(no);
    out_number_line("LXI H,"_op, 0);
    out_label_definition(end);
    return true;
}

// ---- Stores and steps in place ------------------------------------------------------------------

bool is_register_lvalue(const Node* lv) {
    return lv->kind == NodeKind::Object && !ctree::is_function(lv->type) && (is_local(lv->sym) || is_static(lv->sym));
}

// A local word of the two on top of the stack, which the peephole rules
// read, write and step by popping and pushing them.
bool on_top_of_stack(const Node* lv) {
    int distance = lv->sym->offset - stack_offset;
    return is_local(lv->sym) && !ctree::is_byte(lv->type) && (distance == 0 || distance == 2);
}

// HL = the char in A, widened as its type holds it.
void widen(const Type* t) {
    if (t->kind == TypeKind::UChar) {
        out_line("MOV L,A"_op);
        out_line("MVI H,0"_op);
    } else {
        gen_runtime_call("ccsxt"_routine);
    }
}

// ++ and -- of an object that is not static (cgen reaches those by name)
// nor on top of the stack: the byte or
// word changed where it lies, HL = its new or old value.
bool step_in_place(Node* n) {
    Node* lv = n->lhs;
    if (is_register_lvalue(lv) && (is_static(lv->sym) || on_top_of_stack(lv))) return false;
    if (!is_small_scalar(lv->type) || n->value < 1 || n->value > 2) return false;
    if (ctree::is_byte(lv->type) && n->value != 1) return false;
    bool up = n->kind == NodeKind::PreIncrement || n->kind == NodeKind::PostIncrement;
    bool post = n->kind == NodeKind::PostIncrement || n->kind == NodeKind::PostDecrement;
    cgen::generate_address(lv);
    if (ctree::is_byte(lv->type)) {
        if (post) out_line("MOV A,M"_op);
        out_line(up ? "INR M"_op : "DCR M"_op);
        if (!post) out_line("MOV A,M"_op);
        widen(lv->type);
        return true;
    }
    out_line("MOV E,M"_op);
    out_line("INX H"_op);
    out_line("MOV D,M"_op);
    for (long i = 0; i < n->value; ++i) out_line(up ? "INX D"_op : "DCX D"_op);
    out_line("MOV M,D"_op);
    out_line("DCX H"_op);
    out_line("MOV M,E"_op);
    gen_swap();
    if (post) {
        for (long i = 0; i < n->value; ++i) up ? gen_decrement() : gen_increment();
    }
    return true;
}

// *DE = HL (a byte or a word); HL is kept. A word by CCPINT: shorter than
// its lines.
void store_at_de(const Type* t) {
    if (ctree::is_byte(t)) {
        out_line("MOV A,L"_op);
        out_line("STAX D"_op);
        return;
    }
    gen_runtime_call("ccpint"_routine);
}

// An assignment to an object that is not static: to a local, the value
// first and then its address; elsewhere the address first and the value
// after it, with no push when the value is simple.
bool assign(Node* n) {
    Node* lv = n->lhs;
    if (!is_small_scalar(lv->type)) return false;
    if (is_register_lvalue(lv) && is_static(lv->sym)) return false;
    if (is_register_lvalue(lv)) {
        if (on_top_of_stack(lv)) return false;
        gen(n->rhs);
        gen_swap();
        out_number_line("LXI H,"_op, static_cast<int16_t>(lv->sym->offset - stack_offset));
        out_line("DAD SP"_op);
        out_line("MOV M,E"_op);
        if (!ctree::is_byte(lv->type)) {
            out_line("INX H"_op);
            out_line("MOV M,D"_op);
        }
        gen_swap();
        return true;
    }
    cgen::generate_address(lv);
    if (is_simple(n->rhs)) {
        gen_swap();
        gen(n->rhs);
    } else {
        gen_push();
        gen(n->rhs);
        gen_pop();
    }
    store_at_de(lv->type);
    return true;
}

bool expression(Node* n) {
    switch (n->kind) {
        case NodeKind::Add:
        case NodeKind::Sub:
        case NodeKind::Mul:
        case NodeKind::Div:
        case NodeKind::Mod:
        case NodeKind::Shl:
        case NodeKind::Shr:
        case NodeKind::BitAnd:
        case NodeKind::BitOr:
        case NodeKind::BitXor: return binary(n);
        case NodeKind::Eq:
        case NodeKind::Ne:
        case NodeKind::Lt:
        case NodeKind::Le:
        case NodeKind::Gt:
        case NodeKind::Ge: return truth(n);
        case NodeKind::PreIncrement:
        case NodeKind::PreDecrement:
        case NodeKind::PostIncrement:
        case NodeKind::PostDecrement: return step_in_place(n);
        case NodeKind::Assign: return assign(n);
        default: return false;
    }
}

}  // namespace

void generate_function(ctree::Symbol* function, Node* body, int frame_size) {
    cgen::Hooks hooks;
    hooks.expression = expression;
    hooks.branch = branch;
    cgen::set_hooks(hooks);
    cgen::generate_function(function, body, frame_size);
    cgen::set_hooks(cgen::Hooks{});
}

void generate_object(ctree::Symbol* object, Node* init) { cgen::generate_object(object, init); }

}  // namespace quindle::opt
