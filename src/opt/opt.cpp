// Code for the expressions and conditions cgen writes generally.
//
// Each hook below either writes the whole code of its node and returns
// true, or writes nothing and returns false (cgen then writes its own).
// The decision is taken before the first line is written. Registers as
// cgen keeps them: HL the value, DE free except from the setting of a left
// operand or an address to the operation or store that uses it, A and the
// flags free between sequences. BC holds one local of the function when
// the function has one worth keeping there (see "A local in BC" below);
// else nothing (the peephole rules park words in it).
#include "opt/opt.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "cgen/cgen.h"
#include "codegen/codegen.h"
#include "optimizer/optimizer.h"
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

// The type last asked about by is_word and the answer (null is no word):
// most nodes of a function are of one or two types, asked about again and
// again. Forgotten at each function's start, when its trees are complete.
const Type* last_word_type = nullptr;
bool last_word_answer = false;

void forget_word_type() {
    last_word_type = nullptr;
    last_word_answer = false;
}

// A value held in HL whole: an int, an unsigned or a pointer.
bool is_word(const Type* t) {
    if (t != last_word_type) {
        last_word_type = t;
        last_word_answer = t != nullptr && t->size == 2 && ctree::is_scalar(t);
    }
    return last_word_answer;
}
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

// The local kept in BC for the function being compiled, or null (see "A
// local in BC" below).
ctree::Symbol* in_bc = nullptr;

// The object s (a local kept in a register, or null), its value, and the
// object its value points to.
bool is_object_of(const Node* lv, const ctree::Symbol* s) {
    return s != nullptr && lv->kind == NodeKind::Object && lv->sym == s;
}
bool is_load_of(const Node* n, const ctree::Symbol* s) { return n->kind == NodeKind::Load && is_object_of(n->lhs, s); }
bool is_pointee_of(const Node* lv, const ctree::Symbol* s) {
    return lv->kind == NodeKind::Deref && is_load_of(lv->lhs, s);
}

bool is_bc_object(const Node* lv) { return is_object_of(lv, in_bc); }
bool is_bc_load(const Node* n) { return is_load_of(n, in_bc); }
// *p for the pointer p in BC.
bool is_bc_pointee(const Node* lv) { return is_pointee_of(lv, in_bc); }
void load_bc() {
    out_line("MOV H,B"_op);
    out_line("MOV L,C"_op);
}
void store_bc() {
    out_line("MOV B,H"_op);
    out_line("MOV C,L"_op);
}

// An operand whose code (cgen's) sets HL without DE, the stack or a side
// effect, so that it can follow a value parked in DE.
bool is_simple(const Node* n) {
    switch (n->kind) {
        case NodeKind::Constant: return is_small_scalar(n->type) || n->type == nullptr;
        case NodeKind::Load:
            if (!is_small_scalar(n->lhs->type)) return false;
            // Through a pointer that is itself simple: the loads use A and HL.
            if (n->lhs->kind == NodeKind::Deref) return is_simple(n->lhs->lhs);
            return n->lhs->kind == NodeKind::Object && (is_local(n->lhs->sym) || is_static(n->lhs->sym));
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

// Multiplications worth writing in line: every doubling and add is one
// byte and 10 or 11 states, where CCMULT takes some 600 to 1000; up to 20
// of them (the call and its operand take 6 bytes).
bool multiply_in_line(unsigned k) {
    if (k == 0 || k == 1 || k == 0xFFFFu || is_power_of_two(k)) return true;
    return top_bit(k) + ones(k) - 1 <= 20;
}

// HL *= k, by shifts and adds of the multiplicand kept in DE (or in BC,
// when it is the local there).
void multiply(unsigned k, bool from_bc) {
    if (k == 0) {
        out_number_line("LXI H,"_op, 0);
    } else if (k == 0xFFFFu) {
        gen_negate();
    } else if (is_power_of_two(k)) {
        shift_left(top_bit(k));
    } else {
        if (!from_bc) {
            out_line("MOV D,H"_op);
            out_line("MOV E,L"_op);
        }
        for (int b = top_bit(k) - 1; b >= 0; --b) {
            gen_double();
            if ((k >> b) & 1u) out_line(from_bc ? "DAD B"_op : "DAD D"_op);
        }
    }
}

// Right shifts: whole bytes by moves, at most four single bits in line.
int bit_steps(int count) { return count >= 8 ? count - 8 : count; }
bool shift_right_in_line(long count) {
    return count >= 0 && count <= 15 && (count == 7 || count == 15 || bit_steps(static_cast<int>(count)) <= 4);
}

// HL (or BC) >>= count, one bit at a time, with its sign or with zeros.
void shift_bits_right(bool bc, int count, bool logical) {
    for (int i = 0; i < count; ++i) {
        out_line(bc ? "MOV A,B"_op : "MOV A,H"_op);
        // The carry that RAR shifts into the top: 0, or the sign bit.
        if (logical) {
            out_line("ORA A"_op);
        } else {
            out_line("RLC"_op);
            out_line(bc ? "MOV A,B"_op : "MOV A,H"_op);
        }
        out_line("RAR"_op);
        out_line(bc ? "MOV B,A"_op : "MOV H,A"_op);
        out_line(bc ? "MOV A,C"_op : "MOV A,L"_op);
        out_line("RAR"_op);
        out_line(bc ? "MOV C,A"_op : "MOV L,A"_op);
    }
}

void shift_right(int count, bool logical) {
    if (count == 7 || count == 15) {
        // HL << 1 with the top bit moved out to A's bottom: the result's
        // low byte is H and L's top bit (>> 7), or the top bit alone (>> 15).
        if (count == 7) {
            out_line("MOV A,L"_op);
            out_line("RAL"_op);
            out_line("MOV A,H"_op);
            out_line("RAL"_op);
            out_line("MOV L,A"_op);
        } else {
            out_line("MOV A,H"_op);
            out_line("RAL"_op);
        }
        if (logical) {
            // The top bit (in the carry) alone: H after >> 7, L after >> 15.
            out_byte_line("MVI A,"_op, 0);
            out_line("RAL"_op);
            if (count == 15) {
                out_line("MOV L,A"_op);
                out_byte_line("MVI H,"_op, 0);
            } else {
                out_line("MOV H,A"_op);
            }
        } else {
            out_line("SBB A"_op);
            out_line("MOV H,A"_op);
            if (count == 15) out_line("MOV L,A"_op);
        }
        return;
    }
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
    shift_bits_right(false, count, logical);
}

// Signed division by a power of two 2^t goes toward zero: a negative
// dividend is first raised by 2^t - 1, then shifted with its sign.
bool signed_divide_in_line(unsigned k) {
    return k == 1 || k == 0xFFFFu || (is_power_of_two(k) && k <= 0x4000u && shift_right_in_line(top_bit(k)));
}

// HL += m when HL is negative.
void raise_negative(unsigned m) {
    int16_t skip = fresh_label();
    out_line("MOV A,H"_op);
    out_line("ORA A"_op);
    // The jump carries HL: the peephole rules must not take it for a
    // condition's end.
    out_code_boundary();
    out_label_line("JP "_op, skip);
    add_constant(m);
    out_label_definition(skip);
}

void signed_divide(unsigned k) {
    if (k == 0xFFFFu) {
        gen_negate();
        return;
    }
    if (k == 1) return;
    raise_negative(k - 1);
    shift_right(top_bit(k), false);
}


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

// The signed remainder by a power of two k (1 to 4000H) has the dividend's
// sign: x & (k - 1) for x >= 0; for x < 0 the same bits with every bit
// above them set, unless they are all 0.
void signed_remainder(unsigned k) {
    if (k == 1 || k == 0xFFFFu) {
        out_number_line("LXI H,"_op, 0);
        return;
    }
    unsigned m = k - 1;
    int16_t negative = fresh_label();
    int16_t end = fresh_label();
    out_line("MOV A,H"_op);
    out_line("ORA A"_op);
    out_code_boundary();
    out_label_line("JM "_op, negative);
    bitwise(NodeKind::BitAnd, m);
    out_code_boundary();
    gen_jump(end);
    out_label_definition(negative);
    bitwise(NodeKind::BitAnd, m);
    out_line("MOV A,H"_op);
    out_line("ORA L"_op);
    out_code_boundary();
    out_label_line("JZ "_op, end);
    bitwise(NodeKind::BitOr, bits(~static_cast<long>(m)));
    out_label_definition(end);
}

// ---- Binary operators ---------------------------------------------------------------------

bool is_commutative(NodeKind k) {
    return k == NodeKind::Add || k == NodeKind::Mul || k == NodeKind::BitAnd || k == NodeKind::BitOr ||
           k == NodeKind::BitXor;
}

bool is_comparison(NodeKind k) { return k >= NodeKind::Eq && k <= NodeKind::Ge; }

// A divisor from 3 to 127 that is no power of two: divided by a loop in
// line (divide_small).
bool is_small_divisor(unsigned k) { return k >= 3 && k <= 127 && !is_power_of_two(k); }

bool divide_in_line(unsigned k, bool u) {
    if (is_small_divisor(k)) return true;
    return u ? is_power_of_two(k) && shift_right_in_line(top_bit(k)) : signed_divide_in_line(k);
}
bool remainder_in_line(unsigned k, bool u) {
    if (is_small_divisor(k)) return true;
    return u ? is_power_of_two(k) : k == 0xFFFFu || (is_power_of_two(k) && k <= 0x4000u);
}

// HL = HL / k or HL % k, k a small divisor: MVI D,k and a call of one of
// four routines of the compilation's own (signed or not, quotient or
// remainder), written after the first function that needs it. Each takes
// sixteen steps of a restoring division: the quotient's bits shifted into
// HL from below as the dividend's leave it at the top into A, the partial
// remainder (below 2k, so it fits a byte). Signed, the magnitude is
// divided (-32768 as 32768) and the quotient negated when the dividend was
// negative, as is the remainder, which takes the dividend's sign. DE is
// used, BC is not. A call and its return cost less than CPI k and SUI k
// take more than CMP D and SUB D over the sixteen steps.
struct Division {
    int16_t label = 0;
    bool written = false;
};
std::array<Division, 4> divisions{};
int divisions_of = -1;  // the compilation they belong to

Division& division(bool is_signed, bool remainder) {
    if (divisions_of != cgen::compilation_number()) {
        divisions_of = cgen::compilation_number();
        divisions = {};
    }
    return divisions[static_cast<std::size_t>((is_signed ? 2 : 0) + (remainder ? 1 : 0))];
}

void divide_small(unsigned k, bool is_signed, bool remainder) {
    Division& d = division(is_signed, remainder);
    if (d.label == 0) d.label = fresh_label();
    out_byte_line("MVI D,"_op, k);
    out_label_line("CALL "_op, d.label);
}

void negate_in_line() {
    out_line("MOV A,L"_op);
    out_line("CMA"_op);
    out_line("MOV L,A"_op);
    out_line("MOV A,H"_op);
    out_line("CMA"_op);
    out_line("MOV H,A"_op);
    out_line("INX H"_op);
}

void write_division(bool is_signed, bool remainder, int16_t label) {
    out_code_boundary();
    out_label_definition(label);
    if (is_signed) {
        int16_t positive = fresh_label();
        out_line("MOV A,H"_op);
        out_line("ORA A"_op);
        out_line("PUSH PSW"_op);
        out_code_boundary();
        out_label_line("JP "_op, positive);
        negate_in_line();
        out_label_definition(positive);
    }
    int16_t loop = fresh_label();
    int16_t below = fresh_label();
    out_byte_line("MVI E,"_op, 16);
    out_line("XRA A"_op);
    out_label_definition(loop);
    out_line("DAD H"_op);
    out_line("RAL"_op);
    out_line("CMP D"_op);
    out_code_boundary();
    out_label_line("JC "_op, below);
    out_line("SUB D"_op);
    out_line("INX H"_op);
    out_label_definition(below);
    out_line("DCR E"_op);
    out_code_boundary();
    out_label_line("JNZ "_op, loop);
    if (remainder) {
        out_line("MOV L,A"_op);
        out_line("MVI H,0"_op);
    }
    if (is_signed) {
        out_line("POP PSW"_op);
        out_line("RP"_op);
        negate_in_line();
    }
    out_line("RET"_op);
    out_code_boundary();
}

// The division routines the function just compiled asked for first.
void write_divisions() {
    if (divisions_of != cgen::compilation_number()) return;
    for (int v = 0; v < 4; ++v) {
        Division& d = divisions[static_cast<std::size_t>(v)];
        if (d.label == 0 || d.written) continue;
        d.written = true;
        write_division(v >= 2, (v & 1) != 0, d.label);
    }
}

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
            multiply(k, is_bc_load(x));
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
            if (!divide_in_line(k, u)) return false;
            gen(x);
            if (is_small_divisor(k)) {
                divide_small(k, !u, false);
            } else if (u) {
                shift_right(top_bit(k), true);
            } else {
                signed_divide(k);
            }
            return true;
        case NodeKind::Mod:
            if (!remainder_in_line(k, u)) return false;
            gen(x);
            if (is_small_divisor(k)) {
                divide_small(k, !u, true);
            } else if (u) {
                bitwise(NodeKind::BitAnd, k - 1);
            } else {
                signed_remainder(k);
            }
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

// HL = DE op HL: the bytewise operators and the subtraction in line, the
// rest by cgen (the run-time routines).
void byte_pairs(const OperationText& low, const OperationText& high, bool from_bc = false) {
    out_line(from_bc ? "MOV A,C"_op : "MOV A,E"_op);
    out_line(low);
    out_line("MOV L,A"_op);
    out_line(from_bc ? "MOV A,B"_op : "MOV A,D"_op);
    out_line(high);
    out_line("MOV H,A"_op);
}

// HL = BC op HL, for the local in BC as the left operand.
void operate_from_bc(NodeKind op, const Type* t) {
    switch (op) {
        case NodeKind::Add: out_line("DAD B"_op); return;
        case NodeKind::Sub: byte_pairs("SUB L"_op, "SBB H"_op, true); return;
        case NodeKind::BitAnd: byte_pairs("ANA L"_op, "ANA H"_op, true); return;
        case NodeKind::BitOr: byte_pairs("ORA L"_op, "ORA H"_op, true); return;
        case NodeKind::BitXor: byte_pairs("XRA L"_op, "XRA H"_op, true); return;
        default:
            out_line("MOV D,B"_op);
            out_line("MOV E,C"_op);
            cgen::generate_operator(op, t);
            return;
    }
}

void operate(NodeKind op, const Type* t) {
    switch (op) {
        case NodeKind::Sub: byte_pairs("SUB L"_op, "SBB H"_op); return;
        case NodeKind::BitAnd: byte_pairs("ANA L"_op, "ANA H"_op); return;
        case NodeKind::BitOr: byte_pairs("ORA L"_op, "ORA H"_op); return;
        case NodeKind::BitXor: byte_pairs("XRA L"_op, "XRA H"_op); return;
        default: cgen::generate_operator(op, t); return;
    }
}

// HL = HL - DE.
void subtract_de() {
    out_line("MOV A,L"_op);
    out_line("SUB E"_op);
    out_line("MOV L,A"_op);
    out_line("MOV A,H"_op);
    out_line("SBB D"_op);
    out_line("MOV H,A"_op);
}


// The expression writes nothing and calls nothing: evaluated before or
// after another operand, it gives the same.
bool has_effects(const Node* n) {
    if (n == nullptr) return false;
    switch (n->kind) {
        case NodeKind::Call:
        case NodeKind::Assign:
        case NodeKind::CompoundAssign:
        case NodeKind::PreIncrement:
        case NodeKind::PreDecrement:
        case NodeKind::PostIncrement:
        case NodeKind::PostDecrement: return true;
        default: break;
    }
    if (n->type != nullptr && (n->type->qualifiers & ctree::qualifier_volatile) != 0) return true;
    return has_effects(n->lhs) || has_effects(n->rhs) || has_effects(n->cond) || has_effects(n->then) ||
           has_effects(n->other);
}

bool binary_with_de(Node* n);
bool register_calls_in_pair(Node* n);

// HL = lhs op rhs: a constant operand in line; else the operands into DE
// and HL with no push where one of them is simple (or the local in BC),
// and the operation in line where it can be.
bool binary(Node* n) {
    if (!is_word(n->type) || !is_word(n->lhs->type) || !is_word(n->rhs->type)) return false;
    if (register_calls_in_pair(n)) return true;
    if (is_constant(n->rhs) && constant_operand(n->kind, n->lhs, bits(n->rhs->value), n->type)) return true;
    if (is_constant(n->lhs) && is_commutative(n->kind) &&
        constant_operand(n->kind, n->rhs, bits(n->lhs->value), n->type)) {
        return true;
    }
    bool in_line = n->kind == NodeKind::Add || n->kind == NodeKind::Sub || n->kind == NodeKind::BitAnd ||
                   n->kind == NodeKind::BitOr || n->kind == NodeKind::BitXor;
    if (n->kind == NodeKind::Add && is_bc_load(n->rhs) && !has_effects(n->lhs)) {
        gen(n->lhs);
        out_line("DAD B"_op);
        return true;
    }
    if (binary_with_de(n)) return true;
    if (in_line && is_bc_load(n->lhs) && !has_effects(n->rhs)) {
        gen(n->rhs);
        operate_from_bc(n->kind, n->type);
        return true;
    }
    if (is_simple(n->rhs)) {
        gen(n->lhs);
        gen_swap();
        gen(n->rhs);
    } else if (is_bc_load(n->lhs) && !has_effects(n->rhs)) {
        gen(n->rhs);
        operate_from_bc(n->kind, n->type);
        return true;
    } else if (is_simple(n->lhs) && !has_effects(n->rhs) && (is_commutative(n->kind) || n->kind == NodeKind::Sub)) {
        // HL = lhs, DE = rhs: the operation the other way round.
        gen(n->rhs);
        gen_swap();
        gen(n->lhs);
        if (n->kind == NodeKind::Sub) {
            subtract_de();
            return true;
        }
    } else {
        gen(n->lhs);
        gen_push();
        gen(n->rhs);
        gen_pop();
    }
    operate(n->kind, n->type);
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

// The value compared with a constant lies in HL, or in BC (the local kept
// there, read where it is).
struct Pair {
    bool bc = false;
    bool de = false;  // the local kept in DE
    const OperationText& high() const { return bc ? "MOV A,B"_op : de ? "MOV A,D"_op : "MOV A,H"_op; }
    const OperationText& low() const { return bc ? "MOV A,C"_op : de ? "MOV A,E"_op : "MOV A,L"_op; }
    const OperationText& or_high() const { return bc ? "ORA B"_op : de ? "ORA D"_op : "ORA H"_op; }
    const OperationText& or_low() const { return bc ? "ORA C"_op : de ? "ORA E"_op : "ORA L"_op; }
    const OperationText& and_low() const { return bc ? "ANA C"_op : de ? "ANA E"_op : "ANA L"_op; }
    const OperationText& xor_high() const { return bc ? "XRA B"_op : de ? "XRA D"_op : "XRA H"_op; }
};

// After the high bytes' SBB (or SBI), the carry is the unsigned borrow of
// x - y; the signed one is that borrow xor both sign bits. RAR moves the
// borrow to A's top bit, the xor's with the high bytes (a constant's
// sign bit known here) leave the signed borrow in the sign flag.
void jump_signed_borrow(bool below, bool inverted, int16_t label) {
    jump_if(below != inverted, "JM "_op, "JP "_op, label);
}

// To label when x op k (op Eq or Ne): x - k is 0, or with a byte of k 0,
// the other byte xor'ed with k's, or'ed with the byte that must be 0.
void jump_equal_constant(NodeKind op, unsigned k, int16_t label, Pair x) {
    if (k == 0) {
        out_line(x.high());
        out_line(x.or_low());
    } else if (high_byte(k) == 0 || low_byte(k) == 0) {
        bool high = low_byte(k) == 0;
        unsigned byte = high ? high_byte(k) : low_byte(k);
        out_line(high ? x.high() : x.low());
        if (byte == 1) {
            out_line("DCR A"_op);
        } else if (byte == 255) {
            out_line("INR A"_op);
        } else {
            out_byte_line("XRI "_op, byte);
        }
        out_line(high ? x.or_low() : x.or_high());
    } else if (k == 0xFFFFu) {  // both bytes 255: their and, plus 1, is 0
        out_line(x.high());
        out_line(x.and_low());
        out_line("INR A"_op);
    } else {
        if (x.bc) load_bc();
        if (x.de) {
            out_line("MOV H,D"_op);
            out_line("MOV L,E"_op);
        }
        out_number_line("LXI D,"_op, static_cast<int16_t>(bits(-static_cast<long>(k))));
        gen_add();
        out_line("MOV A,H"_op);
        out_line("ORA L"_op);
    }
    jump_if(op == NodeKind::Eq, "JZ "_op, "JNZ "_op, label);
}

// To label when x < k (below) or x >= k (!below), unsigned; with signed,
// both are compared with their sign bits flipped, which orders them so.
// x - k borrows exactly when x < k; with k's low byte 0, the high bytes
// alone decide.
void jump_below_constant(bool below, bool is_signed, unsigned k, int16_t label, Pair x) {
    if (is_signed && k == 0x8000u) {  // x < 0, x >= 0: the sign alone
        out_line(x.high());
        out_line("ORA A"_op);
        jump_if(below, "JM "_op, "JP "_op, label);
        return;
    }
    if (k == 0) {  // nothing is below the lowest word, everything at or above it
        if (!below) gen_jump(label);
        return;
    }
    if (low_byte(k) == 0) {
        out_line(x.high());
        if (is_signed) out_byte_line("XRI "_op, 128);
        out_byte_line("CPI "_op, high_byte(k));
        jump_if(below, "JC "_op, "JNC "_op, label);
        return;
    }
    out_line(x.low());
    if (is_signed) {
        // k as the type reads it: its sign bit is the flipped one's inverse.
        unsigned high = high_byte(k) ^ 128u;
        out_byte_line("SUI "_op, low_byte(k));
        out_line(x.high());
        out_byte_line("SBI "_op, high);
        out_line("RAR"_op);
        out_line(x.xor_high());
        jump_signed_borrow(below, (high & 128u) != 0, label);
        return;
    }
    out_byte_line("SUI "_op, low_byte(k));
    out_line(x.high());
    out_byte_line("SBI "_op, high_byte(k));
    jump_if(below, "JC "_op, "JNC "_op, label);
}

// To label when x op k, x of a signed or unsigned word type.
void jump_compare_constant(NodeKind op, bool is_signed, long k, int16_t label, Pair x) {
    if (op == NodeKind::Eq || op == NodeKind::Ne) {
        jump_equal_constant(op, bits(k), label, x);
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
    jump_below_constant(op == NodeKind::Lt, is_signed, ordered, label, x);
}

// The operand of a comparison with a constant: its code, or nothing for
// the local in BC.
bool is_de_load(const Node* n);

Pair compared(Node* x) {
    if (is_bc_load(x)) return Pair{true, false};
    if (is_de_load(x)) return Pair{false, true};
    gen(x);
    return Pair{};
}

// To label when DE op HL: equality by the run-time's CCCEQ (zero flag:
// DE = HL), shorter than its lines; order by the borrow of DE - HL or
// HL - DE, signed with the sign bits flipped first.
void jump_compare_registers(NodeKind op, bool is_signed, int16_t label) {
    if (op == NodeKind::Eq || op == NodeKind::Ne) {
        gen_runtime_call("ccceq"_routine);
        jump_if(op == NodeKind::Eq, "JZ "_op, "JNZ "_op, label);
        return;
    }
    // DE > HL and DE <= HL are HL < DE and HL >= DE.
    bool swapped = op == NodeKind::Gt || op == NodeKind::Le;
    if (!swapped) {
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
    bool below = op == NodeKind::Lt || op == NodeKind::Gt;
    if (is_signed) {
        out_line("RAR"_op);
        out_line("XRA D"_op);
        out_line("XRA H"_op);
        jump_signed_borrow(below, false, label);
        return;
    }
    jump_if(below, "JC "_op, "JNC "_op, label);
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

// x & k as a condition (also (x & k) == 0 and != 0): the bytes of k
// tested in A, no word made.
Node* constant_side(Node* n) { return is_constant(n->rhs) ? n->rhs : is_constant(n->lhs) ? n->lhs : nullptr; }

// To label when A & byte is not 0 (when) or is 0: the bottom or the top
// bit by a rotation into the carry, else by ANI.
void test_byte_bits(unsigned byte, bool when, int16_t label) {
    if (byte == 1 || byte == 128) {
        out_line(byte == 1 ? "RRC"_op : "RLC"_op);
        jump_if(when, "JC "_op, "JNC "_op, label);
        return;
    }
    if (byte == 255) {
        out_line("ORA A"_op);
    } else {
        out_byte_line("ANI "_op, byte);
    }
    jump_if(!when, "JZ "_op, "JNZ "_op, label);
}

bool branch_on_bits(Node* c, bool when, int16_t label) {
    if (c->kind == NodeKind::Eq || c->kind == NodeKind::Ne) {
        Node* zero = constant_side(c);
        if (zero == nullptr || bits(zero->value) != 0 || !is_word(c->lhs->type) || !is_word(c->rhs->type)) return false;
        Node* x = zero == c->rhs ? c->lhs : c->rhs;
        if (x->kind != NodeKind::BitAnd) return false;
        return branch_on_bits(x, c->kind == NodeKind::Ne ? when : !when, label);
    }
    if (c->kind != NodeKind::BitAnd || !is_word(c->type)) return false;
    Node* k = constant_side(c);
    if (k == nullptr) return false;
    Node* x = k == c->rhs ? c->lhs : c->rhs;
    unsigned mask = bits(k->value);
    bool one_byte = high_byte(mask) == 0 || low_byte(mask) == 0;
    if (one_byte && is_bc_load(x)) {
        // The byte tested where it is.
        out_line(low_byte(mask) == 0 ? "MOV A,B"_op : "MOV A,C"_op);
        unsigned byte = low_byte(mask) == 0 ? high_byte(mask) : low_byte(mask);
        test_byte_bits(byte, when, label);
        return true;
    }
    gen(x);
    if (mask == 0) {  // never true
        if (!when) gen_jump(label);
        return true;
    }
    if (high_byte(mask) == 0 || low_byte(mask) == 0) {
        bool high = low_byte(mask) == 0;
        unsigned byte = high ? high_byte(mask) : low_byte(mask);
        out_line(high ? "MOV A,H"_op : "MOV A,L"_op);
        test_byte_bits(byte, when, label);
        return true;
    }
    bitwise(NodeKind::BitAnd, mask);
    out_line("MOV A,H"_op);
    out_line("ORA L"_op);
    jump_if(!when, "JZ "_op, "JNZ "_op, label);
    return true;
}

// A char widened to a word, and the char.
const Node* widened_char(const Node* n) {
    return n->kind == NodeKind::Convert && is_word(n->type) && ctree::is_byte(n->lhs->type) ? n->lhs : nullptr;
}

// A = the char that the load n reads, not widened.
bool is_de_pointee(const Node* lv);

void load_byte(const Node* n) {
    if (is_bc_pointee(n->lhs)) {
        out_line("LDAX B"_op);
        return;
    }
    if (is_de_pointee(n->lhs)) {
        out_line("LDAX D"_op);
        return;
    }
    cgen::generate_address(n->lhs);
    out_line("MOV A,M"_op);
}

// A char's value as its type widens it (a plain char has a sign).
bool is_unsigned_char(const Type* t) { return t->kind == TypeKind::UChar; }

// A char read from an object, widened to a word and compared with a
// constant that its type can hold: the byte compared in A, its sign bit
// flipped for an order with signs. The constant as the char's type reads
// it; < and >= by the carry of CPI, <= and > as < and >= the next value.
// The char read by the comparison c with a constant that
// branch_on_char_constant() writes code for, or null.
const Node* char_against_constant(const Node* c) {
    if (!is_comparison(c->kind) || !is_word(c->lhs->type) || !is_word(c->rhs->type)) return nullptr;
    const Node* k = is_constant(c->rhs) ? c->rhs : is_constant(c->lhs) ? c->lhs : nullptr;
    if (k == nullptr) return nullptr;
    const Node* ch = widened_char(k == c->rhs ? c->lhs : c->rhs);
    if (ch == nullptr || ch->kind != NodeKind::Load) return nullptr;
    bool byte_unsigned = is_unsigned_char(ch->type);
    long v = static_cast<int16_t>(bits(k->value));
    if (byte_unsigned && ctree::is_unsigned(c->lhs->type)) v = static_cast<long>(bits(k->value));
    if (v < (byte_unsigned ? 0 : -128) || v > (byte_unsigned ? 255 : 127)) return nullptr;
    bool is_signed_order = !ctree::is_unsigned(c->lhs->type);
    if (!byte_unsigned && !is_signed_order && c->kind != NodeKind::Eq && c->kind != NodeKind::Ne) return nullptr;
    return ch;
}

bool branch_on_char_constant(Node* c, bool when, int16_t label) {
    if (char_against_constant(c) == nullptr) return false;
    Node* k = is_constant(c->rhs) ? c->rhs : is_constant(c->lhs) ? c->lhs : nullptr;
    if (k == nullptr) return false;
    const Node* ch = widened_char(k == c->rhs ? c->lhs : c->rhs);
    if (ch == nullptr || ch->kind != NodeKind::Load) return false;
    bool byte_unsigned = is_unsigned_char(ch->type);
    long v = static_cast<int16_t>(bits(k->value));
    if (byte_unsigned && ctree::is_unsigned(c->lhs->type)) v = static_cast<long>(bits(k->value));
    long low = byte_unsigned ? 0 : -128;
    long high = byte_unsigned ? 255 : 127;
    if (v < low || v > high) return false;
    // With an unsigned comparison a signed char's negative values are above
    // every constant: not a byte order.
    bool is_signed_order = !ctree::is_unsigned(c->lhs->type);
    if (!byte_unsigned && !is_signed_order && c->kind != NodeKind::Eq && c->kind != NodeKind::Ne) return false;
    NodeKind op = when ? c->kind : negated(c->kind);
    if (k == c->lhs) op = mirrored(op);
    if (op == NodeKind::Le || op == NodeKind::Gt) {
        if (v == high) {  // <= the highest always holds, > it never
            if (op == NodeKind::Le) gen_jump(label);
            return true;
        }
        v += 1;
        op = op == NodeKind::Le ? NodeKind::Lt : NodeKind::Ge;
    }
    load_byte(ch);
    unsigned byte = static_cast<unsigned>(v) & 255u;
    if (op == NodeKind::Eq || op == NodeKind::Ne) {
        if (byte == 0) {
            out_line("ORA A"_op);
        } else {
            out_byte_line("CPI "_op, byte);
        }
        jump_if(op == NodeKind::Eq, "JZ "_op, "JNZ "_op, label);
        return true;
    }
    if (!byte_unsigned) {
        out_byte_line("XRI "_op, 128);
        byte ^= 128u;
    }
    out_byte_line("CPI "_op, byte);
    jump_if(op == NodeKind::Lt, "JC "_op, "JNC "_op, label);
    return true;
}

// Two chars of one kind compared for equality: their bytes compared, one
// in A and the other in L or E, or at the address in HL.
bool branch_on_chars(Node* c, bool when, int16_t label) {
    if (c->kind != NodeKind::Eq && c->kind != NodeKind::Ne) return false;
    const Node* a = widened_char(c->lhs);
    const Node* b = widened_char(c->rhs);
    if (a == nullptr || b == nullptr || a->type->kind != b->type->kind) return false;
    bool equal = (c->kind == NodeKind::Eq) == when;
    const Node* in_bc_pointee = nullptr;
    const Node* other = nullptr;
    if (in_bc != nullptr && b->kind == NodeKind::Load && is_bc_pointee(b->lhs)) {
        in_bc_pointee = b;
        other = a;
    } else if (in_bc != nullptr && a->kind == NodeKind::Load && is_bc_pointee(a->lhs)) {
        in_bc_pointee = a;
        other = b;
    }
    if (in_bc_pointee != nullptr && other->kind == NodeKind::Load && !has_effects(other)) {
        // The other char where it lies: CMP M.
        cgen::generate_address(other->lhs);
        out_line("LDAX B"_op);
        out_line("CMP M"_op);
    } else if (in_bc != nullptr && b->kind == NodeKind::Load && is_bc_pointee(b->lhs) && !has_effects(c->lhs)) {
        gen(c->lhs);
        out_line("LDAX B"_op);
        out_line("CMP L"_op);
    } else if (in_bc != nullptr && a->kind == NodeKind::Load && is_bc_pointee(a->lhs) && !has_effects(c->rhs)) {
        gen(c->rhs);
        out_line("LDAX B"_op);
        out_line("CMP L"_op);
    } else if (is_simple(c->rhs)) {
        gen(c->lhs);
        gen_swap();
        gen(c->rhs);
        out_line("MOV A,E"_op);
        out_line("CMP L"_op);
    } else {
        return false;
    }
    jump_if(equal, "JZ "_op, "JNZ "_op, label);
    return true;
}

// The comparisons of words: to label when c's truth is when.
bool branch(Node* c, bool when, int16_t label) {
    const Node* ch = c->kind == NodeKind::Load && ctree::is_byte(c->type) ? c : widened_char(c);
    if (ch != nullptr && ch->kind == NodeKind::Load) {
        // A char as a condition: its byte tested.
        load_byte(ch);
        out_line("ORA A"_op);
        jump_if(when, "JNZ "_op, "JZ "_op, label);
        return true;
    }
    if (branch_on_bits(c, when, label)) return true;
    if (!is_comparison(c->kind) || !is_word(c->lhs->type) || !is_word(c->rhs->type)) return false;
    if (branch_on_char_constant(c, when, label)) return true;
    if (is_char_against_constant(c)) return false;
    if (branch_on_chars(c, when, label)) return true;
    NodeKind op = when ? c->kind : negated(c->kind);
    bool is_signed = !ctree::is_unsigned(c->lhs->type);
    if (is_constant(c->rhs)) {
        jump_compare_constant(op, is_signed, c->rhs->value, label, compared(c->lhs));
    } else if (is_constant(c->lhs)) {
        jump_compare_constant(mirrored(op), is_signed, c->lhs->value, label, compared(c->rhs));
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
// The one below the top is left to them only while BC is free to park the
// top word in (keep_bc unset).
bool on_top_of_stack(const Node* lv) {
    int distance = lv->sym->offset - stack_offset;
    return is_local(lv->sym) && !ctree::is_byte(lv->type) && (distance == 0 || (distance == 2 && !keep_bc));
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

// The node of an expression statement, whose value nobody reads.
Node* discarded = nullptr;
bool is_discarded(const Node* n) { return n == discarded; }

// The value stored by an assignment to a char whose value nobody reads:
// a word cut to the char is stored as its low byte, not cut first.
Node* stored_value(Node* n) {
    Node* v = n->rhs;
    if (is_discarded(n) && ctree::is_byte(n->lhs->type) && v->kind == NodeKind::Convert && ctree::is_byte(v->type) &&
        is_word(v->lhs->type)) {
        return v->lhs;
    }
    return v;
}

// The byte or word at HL stepped by one, its value not read: a word's
// high byte changes only when the low one wraps (to 0 going up, from 0
// going down).
void step_unread(bool up, bool byte) {
    if (byte) {
        out_line(up ? "INR M"_op : "DCR M"_op);
        return;
    }
    int16_t done = fresh_label();
    if (!up) out_line("MOV A,M"_op);
    out_line(up ? "INR M"_op : "DCR M"_op);
    if (!up) out_line("ORA A"_op);
    out_code_boundary();
    out_label_line("JNZ "_op, done);
    out_line("INX H"_op);
    out_line(up ? "INR M"_op : "DCR M"_op);
    out_label_definition(done);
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
    if (is_discarded(n) && (ctree::is_byte(lv->type) || n->value == 1)) {
        step_unread(up, ctree::is_byte(lv->type));
        return true;
    }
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

// *HL = DE (a byte or a word), and HL = the value stored.
void store_de_at_hl(const Type* t) {
    out_line("MOV M,E"_op);
    if (!ctree::is_byte(t)) {
        out_line("INX H"_op);
        out_line("MOV M,D"_op);
    }
    gen_swap();
}

// An assignment to an object that is not static: to a local, the value
// first and then its address; elsewhere the address first and the value
// after it, with no push when the value is simple.
bool assign(Node* n) {
    Node* lv = n->lhs;
    if (!is_small_scalar(lv->type)) return false;
    Node* value = stored_value(n);
    if (ctree::is_byte(lv->type) && value->kind == NodeKind::Load && ctree::is_byte(value->type) &&
        is_bc_pointee(value->lhs) && !is_register_lvalue(lv)) {
        // A char copied from *BC: the byte moved through A to where the
        // object lies.
        cgen::generate_address(lv);
        out_line("LDAX B"_op);
        out_line("MOV M,A"_op);
        if (!is_discarded(n)) widen(lv->type);
        return true;
    }
    if (is_register_lvalue(lv) && is_static(lv->sym)) return false;
    if (is_register_lvalue(lv)) {
        if (on_top_of_stack(lv)) {
            // The top word: popped and the value pushed in its place.
            if (lv->sym->offset != stack_offset) return false;
            gen(value);
            out_line("POP D"_op);
            out_line("PUSH H"_op);
            return true;
        }
        gen(value);
        gen_swap();
        out_number_line("LXI H,"_op, static_cast<int16_t>(lv->sym->offset - stack_offset));
        out_line("DAD SP"_op);
        store_de_at_hl(lv->type);
        return true;
    }
    if (lv->kind == NodeKind::Deref && is_simple(lv->lhs) && !is_simple(value) && !has_effects(value)) {
        // The value first, kept in DE while the simple address is made.
        gen(value);
        gen_swap();
        gen(lv->lhs);
        store_de_at_hl(lv->type);
        return true;
    }
    cgen::generate_address(lv);
    if (is_constant(value)) {
        // The constant's bytes stored where HL points.
        unsigned k = bits(value->value);
        out_byte_line("MVI M,"_op, low_byte(k));
        if (!ctree::is_byte(lv->type)) {
            out_line("INX H"_op);
            out_byte_line("MVI M,"_op, high_byte(k));
        }
        if (!is_discarded(n)) {
            // The value the assignment gives: the constant as the object's type holds it.
            long v = ctree::is_byte(lv->type)
                         ? (is_unsigned_char(lv->type) ? static_cast<long>(low_byte(k))
                                                       : static_cast<long>(static_cast<int8_t>(low_byte(k))))
                         : static_cast<long>(static_cast<int16_t>(k));
            out_number_line("LXI H,"_op, static_cast<int16_t>(v));
        }
        return true;
    }
    if (is_simple(value)) {
        gen_swap();
        gen(value);
    } else {
        gen_push();
        gen(value);
        gen_pop();
    }
    store_at_de(lv->type);
    return true;
}


// ---- A local in BC ---------------------------------------------------------------------
//
// One word local (or parameter) of a function, never addressed, is kept in
// BC for the whole body: read by MOV H,B / MOV L,C, written by MOV B,H /
// MOV C,L, stepped by INX B and DCX B. What else writes BC is kept off it:
// the peephole rules that park words in BC are held back (keep_bc), and a
// call (whose callee may use BC, and whose arguments the caller pops into
// BC) or a run-time routine that uses BC (CCMULT, CCDIV, CCUDV) is wrapped
// in PUSH B / POP B. A function with a node this generator does not know
// keeps nothing in BC: its code may be anything.

// A node handed to cgen whole: the hook lets it pass once.
Node* bypass = nullptr;

struct Candidate {
    ctree::Symbol* sym = nullptr;
    long weight = 0;
    bool barred = false;
};
constexpr int candidate_capacity = 64;
std::array<Candidate, candidate_capacity> candidates{};
int candidate_fill = 0;
bool function_barred = false;
long call_weight = 0;

// A use nested in loops counts more: eight times a loop.
long weight_at(int depth) { return 1L << (3 * (depth < 6 ? depth : 6)); }

// The candidate last found for each of 64 hashes of a symbol's address,
// checked before the table is searched: a function's uses of its locals
// come many times over.
std::array<Candidate*, 64> recent_candidates{};

std::size_t candidate_hash(const ctree::Symbol* s) {
    return (reinterpret_cast<std::uintptr_t>(s) / sizeof(ctree::Symbol)) % recent_candidates.size();
}

Candidate* candidate_of(ctree::Symbol* s) {
    Candidate*& recent = recent_candidates[candidate_hash(s)];
    if (recent != nullptr && recent->sym == s) return recent;
    for (int i = 0; i < candidate_fill; ++i) {
        if (candidates[static_cast<std::size_t>(i)].sym == s) {
            recent = &candidates[static_cast<std::size_t>(i)];
            return recent;
        }
    }
    if (candidate_fill == candidate_capacity) return nullptr;
    Candidate& c = candidates[static_cast<std::size_t>(candidate_fill++)];
    c = Candidate{s, 0, false};
    recent = &c;
    return &c;
}

bool is_step(NodeKind k) { return k >= NodeKind::PreIncrement && k <= NodeKind::PostDecrement; }

// The object is read or written whole by its parent, never addressed.
bool is_register_use(const Node* parent, const Node* object) {
    if (parent == nullptr || parent->lhs != object) return false;
    return parent->kind == NodeKind::Load || parent->kind == NodeKind::Assign ||
           parent->kind == NodeKind::CompoundAssign || is_step(parent->kind);
}

// Whether the code of a node of a kind is known here (cgen's or this
// generator's): for the lvalues of any type and the statements, always;
// for the other expressions, by their type; for the rest, never.
enum class Known : uint8_t { never, always, by_type };

constexpr std::array<Known, 256> known_kinds = [] {
    std::array<Known, 256> kinds{};
    for (int k = 0; k <= static_cast<int>(NodeKind::Call); ++k) kinds[static_cast<std::size_t>(k)] = Known::by_type;
    for (int k = static_cast<int>(NodeKind::Block); k <= static_cast<int>(NodeKind::Empty); ++k) {
        kinds[static_cast<std::size_t>(k)] = Known::always;
    }
    for (NodeKind k : {NodeKind::Object, NodeKind::Deref, NodeKind::Member, NodeKind::String}) {
        kinds[static_cast<std::size_t>(k)] = Known::always;
    }
    return kinds;
}();

// The node kinds and types whose code is known here: anything else bars
// the function from BC.
[[gnu::always_inline]] inline bool is_known(const Node* n) {
    Known known = known_kinds[static_cast<std::size_t>(n->kind)];
    if (known != Known::by_type) return known == Known::always;
    const Type* t = n->type;
    // The words first: most nodes are of one.
    return t == nullptr || is_word(t) || ctree::is_byte(t) || ctree::is_void(t);
}

bool saves_bc(Node* n);

bool is_write(const Node* parent) {
    return parent->kind == NodeKind::Assign || parent->kind == NodeKind::CompoundAssign || is_step(parent->kind);
}

void survey(Node* n, int depth, bool wrapped);
void survey_local(Node* n, Node* parent, int depth, bool wrapped);

// Most links of a node are empty, and half the nodes are leaves: the
// survey goes down only where there is a node, and takes an object or a
// constant where it links to it. Objects, constants and strings are the
// leaves: they link to nothing.
[[gnu::always_inline]] inline void survey_link(Node* n, Node* parent, int depth, bool wrapped) {
    if (n == nullptr) return;
    switch (n->kind) {
        case NodeKind::Object:
            if (is_local(n->sym)) survey_local(n, parent, depth, wrapped);
            return;
        case NodeKind::String: return;
        case NodeKind::Constant:
            if (!is_known(n)) function_barred = true;
            return;
        default: survey(n, depth, wrapped); return;
    }
}

// A use of the local object n.
void survey_local(Node* n, Node* parent, int depth, bool wrapped) {
    Candidate* c = candidate_of(n->sym);
    if (c == nullptr) {
        function_barred = true;
        return;
    }
    c->weight += weight_at(depth);
    if (!is_word(n->type) || n->type->qualifiers != 0 || !is_register_use(parent, n)) c->barred = true;
    if (wrapped && is_write(parent)) c->barred = true;
}

// Surveys the uses of the locals under n (neither null nor a leaf: see
// survey_link); wrapped: n lies
// within a node that saves BC around its code, where a write to BC would
// be undone.
[[gnu::noinline]] void survey(Node* n, int depth, bool wrapped) {
    if (function_barred) return;
    if (!is_known(n)) {
        function_barred = true;
        return;
    }
    if (saves_bc(n)) {
        call_weight += weight_at(depth);
        wrapped = true;
    }
    if (n->kind <= NodeKind::Call) {
        // An expression links to its operands, a conditional to its three
        // parts, a call to its arguments; the rest of its links are empty.
        survey_link(n->lhs, n, depth, wrapped);
        survey_link(n->rhs, n, depth, wrapped);
        if (n->kind == NodeKind::Conditional) {
            survey_link(n->cond, n, depth, wrapped);
            survey_link(n->then, n, depth, wrapped);
            survey_link(n->other, n, depth, wrapped);
        }
        for (Node* a = n->args; a != nullptr; a = a->next) survey_link(a, n, depth, wrapped);
        return;
    }
    bool loop = n->kind == NodeKind::While || n->kind == NodeKind::DoWhile || n->kind == NodeKind::For;
    int inner = loop ? depth + 1 : depth;
    survey_link(n->lhs, n, depth, wrapped);
    survey_link(n->rhs, n, depth, wrapped);
    survey_link(n->cond, n, inner, wrapped);
    survey_link(n->then, n, depth, wrapped);
    survey_link(n->other, n, depth, wrapped);
    survey_link(n->init, n, depth, wrapped);
    survey_link(n->step, n, inner, wrapped);
    if (n->kind == NodeKind::Block) {
        for (Node* s = n->body; s != nullptr; s = s->next) survey_link(s, n, depth, wrapped);
    } else {
        survey_link(n->body, n, inner, wrapped);
    }
    for (Node* a = n->args; a != nullptr; a = a->next) survey_link(a, n, depth, wrapped);
}

// The local worth BC in this body, or null: a read or write from BC saves
// some 34 states, a call wrapped in PUSH B / POP B costs 21.
ctree::Symbol* choose_bc_local(Node* body) {
    candidate_fill = 0;
    recent_candidates.fill(nullptr);
    function_barred = false;
    call_weight = 0;
    survey_link(body, nullptr, 0, false);
    if (function_barred) return nullptr;
    Candidate* best = nullptr;
    for (int i = 0; i < candidate_fill; ++i) {
        Candidate& c = candidates[static_cast<std::size_t>(i)];
        if (!c.barred && (best == nullptr || c.weight > best->weight)) best = &c;
    }
    if (best == nullptr || best->weight * 34 <= call_weight * 21 + 60) return nullptr;
    return best->sym;
}


// ---- A second local in DE ---------------------------------------------------------------
//
// With a local in BC, a second word local (never addressed) is kept in DE
// for the whole body when nothing in the body needs DE: every statement
// and expression is one whose code, as this generator writes it, uses A,
// HL and BC alone, with no call (a callee, and every run-time routine, may
// use DE; cgen's operators pass their left operand in it). The local is
// read by MOV H,D / MOV L,E, written by MOV D,H / MOV E,L or LXI D, and
// stepped by INX D and DCX D. Never by XCHG: the peephole rules take an
// XCHG before a jump for dead. What the rules put in uses DE only where
// the lines they take out did, so the text they leave keeps DE too.

// The local kept in DE for the function being compiled, or null.
ctree::Symbol* in_de = nullptr;

bool is_de_object(const Node* lv) { return is_object_of(lv, in_de); }
bool is_de_load(const Node* n) { return is_load_of(n, in_de); }
// *p for the pointer p in DE.
bool is_de_pointee(const Node* lv) { return is_pointee_of(lv, in_de); }
void load_de() {
    out_line("MOV H,D"_op);
    out_line("MOV L,E"_op);
}

bool keeps_de(const Node* n);

// HL += k written without DE (add_constant's INX H and DCX H).
bool adds_without_de(unsigned k) { return k <= 3 || k >= 0xFFFDu; }

// constant_operand's code for x op k: 1 when it writes it without DE
// (x aside), 0 when its code uses DE, -1 when it leaves the node to the
// other ways of binary().
int constant_operand_keeps_de(NodeKind op, const Node* x, unsigned k, bool u) {
    if ((op == NodeKind::Add || op == NodeKind::Sub) && x->kind == NodeKind::Address) return -1;
    switch (op) {
        case NodeKind::Add: return adds_without_de(k) ? 1 : 0;
        case NodeKind::Sub: return adds_without_de(bits(-static_cast<long>(k))) ? 1 : 0;
        case NodeKind::Mul:
            if (!multiply_in_line(k)) return -1;
            return k == 0 || is_power_of_two(k) || (k != 0xFFFFu && is_bc_load(x)) ? 1 : 0;
        case NodeKind::Shl: return k > 15 ? -1 : 1;
        case NodeKind::Shr: return shift_right_in_line(k) ? 1 : -1;
        case NodeKind::Div:
            if (!divide_in_line(k, u)) return -1;
            if (is_small_divisor(k)) return 0;
            return u || k == 1 || adds_without_de(k - 1) ? 1 : 0;
        case NodeKind::Mod:
            if (!remainder_in_line(k, u)) return -1;
            return is_small_divisor(k) ? 0 : 1;
        case NodeKind::BitAnd:
        case NodeKind::BitOr:
        case NodeKind::BitXor: return 1;
        default: return -1;
    }
}

// binary()'s code for n uses no DE.
bool binary_keeps_de(const Node* n) {
    if (!is_word(n->type) || !is_word(n->lhs->type) || !is_word(n->rhs->type)) return false;
    bool u = ctree::is_unsigned(n->type);
    if (is_constant(n->rhs)) {
        int r = constant_operand_keeps_de(n->kind, n->lhs, bits(n->rhs->value), u);
        if (r >= 0) return r == 1 && keeps_de(n->lhs);
    }
    if (is_constant(n->lhs) && is_commutative(n->kind)) {
        int r = constant_operand_keeps_de(n->kind, n->rhs, bits(n->lhs->value), u);
        if (r >= 0) return r == 1 && keeps_de(n->rhs);
    }
    bool in_line = n->kind == NodeKind::Add || n->kind == NodeKind::Sub || n->kind == NodeKind::BitAnd ||
                   n->kind == NodeKind::BitOr || n->kind == NodeKind::BitXor;
    if (n->kind == NodeKind::Add && is_bc_load(n->rhs) && !has_effects(n->lhs)) return keeps_de(n->lhs);
    if (in_line && is_de_load(n->rhs) && !has_effects(n->lhs)) return keeps_de(n->lhs);
    if (in_line && is_de_load(n->lhs) && !has_effects(n->rhs)) return keeps_de(n->rhs);
    if (in_line && is_bc_load(n->lhs) && !has_effects(n->rhs)) return keeps_de(n->rhs);
    return false;
}

// The local in BC or in DE stepped by 1 to 3 (INX or DCX alone).
bool is_short_step(const Node* n) {
    return is_step(n->kind) && (is_bc_object(n->lhs) || is_de_object(n->lhs)) && n->value >= 1 && n->value <= 3;
}

// The frame of the function being surveyed, for where its locals lie
// from SP between statements.
int surveyed_frame = 0;

// An object read by cgen's code, or an address made by it: a local's by
// LXI H and DAD SP, a static's by name, a pointer's by the code of its
// value (the loads are CCGINT, CCGCHAR and CCSXT, which keep DE).
bool address_keeps_de(const Node* lv) {
    if (lv->kind == NodeKind::Object) return !ctree::is_function(lv->type);
    if (lv->kind == NodeKind::Deref) return keeps_de(lv->lhs);
    return false;
}

// x++, x--, ++x or --x as a statement on a local in memory: step_in_place()
// steps the byte, or the word by one, where it lies (not the word on top
// of the stack, which cgen steps by popping it).
bool steps_in_memory_without_de(const Node* n) {
    if (!is_step(n->kind) || n->lhs->kind != NodeKind::Object || !is_local(n->lhs->sym)) return false;
    const Node* lv = n->lhs;
    if (is_bc_object(lv) || is_de_object(lv) || !is_small_scalar(lv->type) || n->value != 1) return false;
    return ctree::is_byte(lv->type) || lv->sym->offset + surveyed_frame != 0;
}

// The code of the expression n (handle()'s) uses no DE and calls nothing.
bool keeps_de(const Node* n) {
    if (n == nullptr) return true;
    switch (n->kind) {
        case NodeKind::Constant: return is_small_scalar(n->type);
        case NodeKind::Load:
            if (is_bc_load(n) || is_de_load(n)) return true;
            return is_small_scalar(n->type) && address_keeps_de(n->lhs);
        case NodeKind::Convert: return is_small_scalar(n->type) && is_small_scalar(n->lhs->type) && keeps_de(n->lhs);
        case NodeKind::Assign:
            if (is_de_object(n->lhs) || is_bc_object(n->lhs)) return keeps_de(n->rhs);
            // A char stored through the pointer in BC or DE (STAX).
            if ((is_bc_pointee(n->lhs) || is_de_pointee(n->lhs)) && ctree::is_byte(n->lhs->type)) {
                return keeps_de(n->rhs);
            }
            return false;
        case NodeKind::PreIncrement:
        case NodeKind::PreDecrement:
        case NodeKind::PostIncrement:
        case NodeKind::PostDecrement: return is_short_step(n);
        default: return n->kind >= NodeKind::Add && n->kind <= NodeKind::BitXor && binary_keeps_de(n);  // binary()'s
    }
}

// branch()'s code for the condition c uses no DE: a bit test, or a word
// compared with a constant (not by equality with a constant both of
// whose bytes are neither 0 nor, together, FFFFH).
// load_byte()'s code for the char that n reads uses no DE.
bool byte_load_keeps_de(const Node* n) {
    return is_bc_pointee(n->lhs) || is_de_pointee(n->lhs) || address_keeps_de(n->lhs);
}

// branch_on_chars()'s code for two chars compared uses no DE: one read
// through BC, the other where it lies or made in HL.
bool chars_keep_de(const Node* c) {
    if (c->kind != NodeKind::Eq && c->kind != NodeKind::Ne) return false;
    const Node* a = widened_char(c->lhs);
    const Node* b = widened_char(c->rhs);
    if (a == nullptr || b == nullptr || a->type->kind != b->type->kind || in_bc == nullptr) return false;
    const Node* other = nullptr;
    const Node* other_side = nullptr;
    if (b->kind == NodeKind::Load && is_bc_pointee(b->lhs)) {
        other = a;
        other_side = c->lhs;
    } else if (a->kind == NodeKind::Load && is_bc_pointee(a->lhs)) {
        other = b;
        other_side = c->rhs;
    } else {
        return false;
    }
    if (other->kind == NodeKind::Load && !has_effects(other)) return address_keeps_de(other->lhs);
    return !has_effects(other_side) && keeps_de(other_side);
}

bool condition_keeps_de(const Node* c) {
    const Node* ch = c->kind == NodeKind::Load && ctree::is_byte(c->type) ? c : widened_char(c);
    if (ch != nullptr && ch->kind == NodeKind::Load) return byte_load_keeps_de(ch);
    if (ch != nullptr) return false;
    const Node* compared_char = char_against_constant(c);
    if (compared_char != nullptr) return byte_load_keeps_de(compared_char);
    if (chars_keep_de(c)) return true;
    if (c->kind == NodeKind::Eq || c->kind == NodeKind::Ne) {
        const Node* zero = is_constant(c->rhs) ? c->rhs : is_constant(c->lhs) ? c->lhs : nullptr;
        const Node* x = zero == c->rhs ? c->lhs : c->rhs;
        if (zero != nullptr && bits(zero->value) == 0 && is_word(c->lhs->type) && is_word(c->rhs->type) &&
            x->kind == NodeKind::BitAnd) {
            return condition_keeps_de(x);
        }
    }
    if (c->kind == NodeKind::BitAnd && is_word(c->type)) {
        const Node* k = is_constant(c->rhs) ? c->rhs : is_constant(c->lhs) ? c->lhs : nullptr;
        if (k == nullptr) return false;
        return keeps_de(k == c->rhs ? c->lhs : c->rhs);
    }
    if (!is_comparison(c->kind) || !is_word(c->lhs->type) || !is_word(c->rhs->type)) return false;
    if (widened_char(c->lhs) != nullptr || widened_char(c->rhs) != nullptr) return false;
    const Node* k = is_constant(c->rhs) ? c->rhs : is_constant(c->lhs) ? c->lhs : nullptr;
    if (k == nullptr) return false;
    if (c->kind == NodeKind::Eq || c->kind == NodeKind::Ne) {
        unsigned v = bits(k->value);
        if (v != 0 && high_byte(v) != 0 && low_byte(v) != 0 && v != 0xFFFFu) return false;
    }
    return keeps_de(k == c->rhs ? c->lhs : c->rhs);
}

// The code of the statement s uses no DE and calls nothing.
bool statement_keeps_de(const Node* s) {
    if (s == nullptr) return true;
    switch (s->kind) {
        case NodeKind::Block:
            for (const Node* b = s->body; b != nullptr; b = b->next) {
                if (!statement_keeps_de(b)) return false;
            }
            return true;
        case NodeKind::Empty:
        case NodeKind::Break:
        case NodeKind::Continue: return true;
        case NodeKind::ExprStatement: return keeps_de(s->lhs) || steps_in_memory_without_de(s->lhs);
        case NodeKind::If:
            return condition_keeps_de(s->cond) && statement_keeps_de(s->then) && statement_keeps_de(s->other);
        case NodeKind::While:
        case NodeKind::DoWhile: return s->cond != nullptr && condition_keeps_de(s->cond) && statement_keeps_de(s->body);
        case NodeKind::For:
            return s->cond != nullptr && condition_keeps_de(s->cond) && statement_keeps_de(s->init) &&
                   statement_keeps_de(s->step) && statement_keeps_de(s->body);
        case NodeKind::Return: return true;  // DE is dead after it: spilled when its value needs DE
        default: return false;
    }
}

// The local worth DE in this body (BC holding in_bc), or null: the
// heaviest other candidate, when no code of the body needs DE.
ctree::Symbol* choose_de_local(const ctree::Symbol* function, Node* body, int frame_size) {
    if (in_bc == nullptr || function->type->variadic) return nullptr;
    surveyed_frame = frame_size;
    Candidate* best = nullptr;
    for (int i = 0; i < candidate_fill; ++i) {
        Candidate& c = candidates[static_cast<std::size_t>(i)];
        if (!c.barred && c.sym != in_bc && (best == nullptr || c.weight > best->weight)) best = &c;
    }
    if (best == nullptr) return nullptr;
    in_de = best->sym;
    if (!statement_keeps_de(body)) in_de = nullptr;
    return in_de;
}

bool is_in_line_operator(NodeKind k) {
    return k == NodeKind::Add || k == NodeKind::Sub || k == NodeKind::BitAnd || k == NodeKind::BitOr ||
           k == NodeKind::BitXor;
}

// HL = lhs op rhs for +, -, &, | and ^ of words, one of them the local in
// DE: the other made in HL, then the bytes of the pair with DE's.
bool binary_with_de(Node* n) {
    if (in_de == nullptr || !is_in_line_operator(n->kind)) return false;
    if (is_de_load(n->rhs) && !has_effects(n->lhs)) {
        gen(n->lhs);  // HL op DE
    } else if (is_de_load(n->lhs) && !has_effects(n->rhs)) {
        gen(n->rhs);  // DE op HL
        if (n->kind == NodeKind::Sub) {
            byte_pairs("SUB L"_op, "SBB H"_op);
            return true;
        }
    } else {
        return false;
    }
    switch (n->kind) {
        case NodeKind::Add: out_line("DAD D"_op); return true;
        case NodeKind::Sub: subtract_de(); return true;
        default: operate(n->kind, n->type); return true;  // the bytes' and, or, xor with DE's
    }
}

// The local in DE: its loads, stores and steps; false for every other node.
bool handle_de(Node* n) {
    if (in_de == nullptr) return false;
    if (n->kind == NodeKind::Load && is_de_object(n->lhs)) {
        load_de();
        return true;
    }
    if (n->kind == NodeKind::Assign && is_de_object(n->lhs)) {
        if (is_constant(n->rhs)) {
            out_number_line("LXI D,"_op, static_cast<int16_t>(bits(n->rhs->value)));
            if (!is_discarded(n)) load_de();
            return true;
        }
        gen(n->rhs);
        out_line("MOV D,H"_op);
        out_line("MOV E,L"_op);
        return true;
    }
    if (n->kind == NodeKind::Load && is_de_pointee(n->lhs) && ctree::is_byte(n->type)) {
        out_line("LDAX D"_op);
        widen(n->type);
        return true;
    }
    if (n->kind == NodeKind::Assign && is_de_pointee(n->lhs) && ctree::is_byte(n->lhs->type)) {
        Node* v = stored_value(n);
        if (v->kind == NodeKind::Load && ctree::is_byte(v->type) && is_bc_pointee(v->lhs)) {
            out_line("LDAX B"_op);  // a char copied from *BC to *DE
            out_line("STAX D"_op);
            if (!is_discarded(n)) widen(n->lhs->type);
            return true;
        }
        if (is_constant(v) && is_discarded(n)) {
            out_byte_line("MVI A,"_op, bits(v->value));
        } else {
            gen(v);
            out_line("MOV A,L"_op);
        }
        out_line("STAX D"_op);
        return true;
    }
    if (is_step(n->kind) && is_de_object(n->lhs)) {
        bool up = n->kind == NodeKind::PreIncrement || n->kind == NodeKind::PostIncrement;
        bool post = n->kind == NodeKind::PostIncrement || n->kind == NodeKind::PostDecrement;
        if (post && !is_discarded(n)) load_de();
        for (long i = 0; i < n->value; ++i) out_line(up ? "INX D"_op : "DCX D"_op);
        if (!post && !is_discarded(n)) load_de();
        return true;
    }
    return false;
}



// ---- A register entry ---------------------------------------------------------------
//
// A function whose one parameter, a word, is the local kept in BC gets a
// second entry, a label of the compiler's, that takes the argument in HL:
// the calls of it that come after its definition in this file (and its own
// calls of itself) go there, with no push of the argument and no pop after
// the call. Its external entry takes the argument from the stack and goes
// on into the other, so that every other caller (a module, a pointer, the
// start-up code) calls it as any function.
struct RegisterEntry {
    const ctree::Symbol* function = nullptr;
    int16_t label = 0;
};
constexpr int register_entry_capacity = 512;
std::array<RegisterEntry, register_entry_capacity> register_entries{};
int register_entry_fill = 0;
int register_entries_of = -1;  // the compilation they belong to

// The function being compiled and whether it has a register entry.
ctree::Symbol* current_function = nullptr;
bool entered_by_register = false;

bool takes_register_argument(const ctree::Symbol* function) {
    const Type* t = function->type;
    if (in_bc == nullptr || in_bc->storage != Storage::Parameter || t->variadic) return false;
    if (ctree::is_struct_or_union(t->base) || t->params == nullptr || t->params->next != nullptr) return false;
    return is_word(t->params->type);
}

int16_t register_entry_of(const ctree::Symbol* function) {
    if (register_entries_of != cgen::compilation_number()) return 0;
    for (int i = 0; i < register_entry_fill; ++i) {
        const RegisterEntry& e = register_entries[static_cast<std::size_t>(i)];
        if (e.function == function) return e.label;
    }
    return 0;
}

// Before the frame: the external entry's argument into HL, then the
// register entry, which moves it to BC.
void prologue() {
    entered_by_register = false;
    if (!takes_register_argument(current_function)) return;
    if (register_entries_of != cgen::compilation_number()) {
        register_entries_of = cgen::compilation_number();
        register_entry_fill = 0;
    }
    if (register_entry_fill == register_entry_capacity) return;  // the function keeps its one entry
    int16_t label = fresh_label();
    register_entries[static_cast<std::size_t>(register_entry_fill++)] = RegisterEntry{current_function, label};
    entered_by_register = true;
    out_line("POP D"_op);
    out_line("POP H"_op);
    out_line("PUSH H"_op);
    out_line("PUSH D"_op);
    out_label_definition(label);
    store_bc();
}

// f(x) for a function with a register entry: x in HL, and the call.
bool register_call(Node* n) {
    Node* callee = n->lhs;
    if (callee->kind != NodeKind::Address || callee->lhs->kind != NodeKind::Object) return false;
    int16_t label = register_entry_of(callee->lhs->sym);
    if (label == 0 || n->sym != nullptr || n->args == nullptr || n->args->next != nullptr) return false;
    if (!is_word(n->args->type)) return false;
    gen(n->args);
    out_label_line("CALL "_op, label);
    return true;
}

// The register entry that the call n goes to with the local in BC plus
// a constant (*offset) as its argument, or 0.
int16_t register_call_from_bc(const Node* n, long* offset) {
    if (n->kind != NodeKind::Call || n->sym != nullptr || n->args == nullptr || n->args->next != nullptr) return 0;
    const Node* callee = n->lhs;
    if (callee->kind != NodeKind::Address || callee->lhs->kind != NodeKind::Object) return 0;
    const Node* a = n->args;
    if (!is_word(a->type)) return 0;
    if (is_bc_load(a)) {
        *offset = 0;
    } else if ((a->kind == NodeKind::Add || a->kind == NodeKind::Sub) && is_bc_load(a->lhs) && is_constant(a->rhs)) {
        *offset = a->kind == NodeKind::Add ? a->rhs->value : -a->rhs->value;
    } else {
        return 0;
    }
    return register_entry_of(callee->lhs->sym);
}

// A parameter kept in BC is loaded there when the function starts.
void enter_function() {
    if (in_bc == nullptr || in_bc->storage != Storage::Parameter || entered_by_register) return;
    out_number_line("LXI H,"_op, static_cast<int16_t>(in_bc->offset - stack_offset));
    out_line("DAD SP"_op);
    out_line("MOV C,M"_op);
    out_line("INX H"_op);
    out_line("MOV B,M"_op);
}

// The registers' locals loaded when the function starts: a parameter
// kept in BC, then one kept in DE.
void enter_with_registers() {
    enter_function();
    if (in_de == nullptr || in_de->storage != Storage::Parameter) return;
    out_number_line("LXI H,"_op, static_cast<int16_t>(in_de->offset - stack_offset));
    out_line("DAD SP"_op);
    out_line("MOV E,M"_op);
    out_line("INX H"_op);
    out_line("MOV D,M"_op);
}

// ++ and -- on the local in BC: HL = its new value, or its old one.
void step_bc(Node* n) {
    bool up = n->kind == NodeKind::PreIncrement || n->kind == NodeKind::PostIncrement;
    bool post = n->kind == NodeKind::PostIncrement || n->kind == NodeKind::PostDecrement;
    long step = up ? n->value : -n->value;
    if (n->value >= 1 && n->value <= 3) {
        if (post) load_bc();
        for (long i = 0; i < n->value; ++i) out_line(up ? "INX B"_op : "DCX B"_op);
        if (!post && !is_discarded(n)) load_bc();
        return;
    }
    load_bc();
    add_constant(bits(step));
    store_bc();
    if (post) add_constant(bits(-step));
}

bool compound_bc(Node* n);
bool compound_assign(Node* n);

// The local in BC divided by 2 or 4, or shifted right by 1 to 4, where it
// is (x = x / k, x /= k, x = x >> k, x >>= k): a signed quotient rounded
// toward 0 by raising a negative x by k - 1 first.
bool shift_bc_in_place(NodeKind op, Node* amount, const Type* t) {
    if (!is_constant(amount) || !is_word(t)) return false;
    bool u = ctree::is_unsigned(t);
    unsigned k = bits(amount->value);
    int count = 0;
    if (op == NodeKind::Shr) {
        if (k < 1 || k > 4) return false;
        count = static_cast<int>(k);
    } else if (op == NodeKind::Div) {
        if (k != 2 && k != 4 && !(u && (k == 8 || k == 16))) return false;
        count = top_bit(k);
        if (!u) {
            int16_t skip = fresh_label();
            out_line("MOV A,B"_op);
            out_line("ORA A"_op);
            out_code_boundary();
            out_label_line("JP "_op, skip);
            for (unsigned i = 1; i < k; ++i) out_line("INX B"_op);
            out_label_definition(skip);
        }
    } else {
        return false;
    }
    shift_bits_right(true, count, u);
    return true;
}

bool assign_bc_in_place(Node* n) {
    Node* v = n->rhs;
    if ((v->kind != NodeKind::Div && v->kind != NodeKind::Shr) || !is_bc_load(v->lhs) || !is_word(v->lhs->type)) {
        return false;
    }
    if (!shift_bc_in_place(v->kind, v->rhs, v->type)) return false;
    if (!is_discarded(n)) load_bc();
    return true;
}

bool handle(Node* n) {
    if (handle_de(n)) return true;
    if (in_bc != nullptr) {
        if (n->kind == NodeKind::Load && is_bc_object(n->lhs)) {
            load_bc();
            return true;
        }
        if (n->kind == NodeKind::Load && is_bc_pointee(n->lhs) && ctree::is_byte(n->type)) {
            out_line("LDAX B"_op);
            widen(n->type);
            return true;
        }
        if (n->kind == NodeKind::Assign && is_bc_pointee(n->lhs) && ctree::is_byte(n->lhs->type)) {
            gen(stored_value(n));
            out_line("MOV A,L"_op);
            out_line("STAX B"_op);
            return true;
        }
        if (n->kind == NodeKind::Assign && is_bc_object(n->lhs)) {
            if (assign_bc_in_place(n)) return true;
            gen(n->rhs);
            store_bc();
            return true;
        }
        if (is_step(n->kind) && is_bc_object(n->lhs)) {
            step_bc(n);
            return true;
        }
        if (n->kind == NodeKind::CompoundAssign && is_bc_object(n->lhs)) return compound_bc(n);
    }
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
        case NodeKind::CompoundAssign: return compound_assign(n);
        case NodeKind::Call: return register_call(n);
        default: return false;
    }
}

// The local in BC op= x: the operation made on a load of it, and stored.
// The operation x op k of the compound assignment n (x op= k), made of a
// load of x.
void compound_operation(const Node* n, Node& load, Node& operation) {
    load = Node{};
    load.kind = NodeKind::Load;
    load.type = n->lhs->type;
    load.lhs = n->lhs;
    operation = Node{};
    operation.kind = n->op;
    operation.type = n->operation;
    operation.lhs = &load;
    operation.rhs = n->rhs;
}

bool compound_bc(Node* n) {
    if (is_word(n->operation) && shift_bc_in_place(n->op, n->rhs, n->operation)) {
        if (!is_discarded(n)) load_bc();
        return true;
    }
    Node load{};
    Node operation{};
    compound_operation(n, load, operation);
    if (!is_word(n->operation)) return false;
    gen(&operation);
    store_bc();
    return true;
}

// The operation of x op= k, x a word, op one that cgen does by a run-time
// routine (*, /, %, <<, >>, &, |, ^), has code in line for k (whatever x
// is: the survey asks before a local is chosen for BC).
bool compound_in_line(const Node* n) {
    NodeKind op = n->op;
    if (op != NodeKind::Mul && op != NodeKind::Div && op != NodeKind::Mod && op != NodeKind::Shl &&
        op != NodeKind::Shr && op != NodeKind::BitAnd && op != NodeKind::BitOr && op != NodeKind::BitXor) {
        return false;
    }
    if (!is_word(n->lhs->type) || !is_word(n->operation) || !is_constant(n->rhs)) return false;
    return constant_operand_keeps_de(op, n->lhs, bits(n->rhs->value), ctree::is_unsigned(n->operation)) >= 0;
}

// x op= k in line on a word in memory (a local, a static, or one reached
// by an address with no side effects): made as x = x op k, the value in
// line and stored as an assignment stores it. x's address is made twice,
// which reads the same.
bool compound_in_place(const Node* n) {
    const Node* lv = n->lhs;
    return compound_in_line(n) && !has_effects(lv) && !is_bc_object(lv) && !is_de_object(lv);
}

bool compound_assign(Node* n) {
    if (!compound_in_place(n)) return false;
    Node load{};
    Node operation{};
    compound_operation(n, load, operation);
    Node assignment{};
    assignment.kind = NodeKind::Assign;
    assignment.type = n->type;
    assignment.lhs = n->lhs;
    assignment.rhs = &operation;
    Node* outer = discarded;
    if (is_discarded(n)) discarded = &assignment;
    gen(&assignment);
    discarded = outer;
    return true;
}

// The node's own code calls a run-time routine that uses BC: a
// multiplication, division or remainder that binary() does not write in
// line.
bool uses_bc_routine(Node* n) {
    NodeKind op = n->kind;
    if (op != NodeKind::Mul && op != NodeKind::Div && op != NodeKind::Mod) return false;
    if (!is_word(n->type) || !is_word(n->lhs->type) || !is_word(n->rhs->type)) return true;
    if (op == NodeKind::Mul) {
        return !(is_constant(n->rhs) && multiply_in_line(bits(n->rhs->value))) &&
               !(is_constant(n->lhs) && multiply_in_line(bits(n->lhs->value)));
    }
    if (!is_constant(n->rhs)) return true;
    unsigned k = bits(n->rhs->value);
    bool u = ctree::is_unsigned(n->type);
    return op == NodeKind::Div ? !divide_in_line(k, u) : !remainder_in_line(k, u);
}

// The node's code is wrapped in PUSH B / POP B while a local is in BC. A
// compound assignment's operator is cgen's, by the run-time routine for
// *=, /= and %= (the local in BC is never the object of one: its write
// would be undone by the POP B).
bool saves_bc(Node* n) {
    if (n->kind == NodeKind::Call) return true;
    if (n->kind == NodeKind::CompoundAssign) {
        // compound_bc() or compound_assign(), with no run-time routine.
        if (compound_in_line(n) && !has_effects(n->lhs)) return false;
        return n->op == NodeKind::Mul || n->op == NodeKind::Div || n->op == NodeKind::Mod;
    }
    return uses_bc_routine(n);
}

// ---- Calls after which BC is dead ---------------------------------------------
//
// A call needs no PUSH B / POP B around it when the local in BC is not
// read again before it is written or the function returns: the call is
// the last thing its statement does, and on every way on from there the
// statements that follow write the local before they read it, or end the
// function. The way on is followed through the statements after it in its
// block; at the block's end, out of an if into what follows the if, and
// out of a loop's body both back to the body's start (through the loop's
// test, and a for's step) and out of the loop. A statement that might jump
// elsewhere (break, continue, goto) keeps BC saved, as does the end of a
// block that is not a body of these.

// The call whose BC need not be saved, set for the statement being made.
Node* unsaved_call = nullptr;
Node* function_body = nullptr;

// The blocks being made, the innermost last: the statement whose body
// (or branch) each is, if any, and its statement being made.
struct Frame {
    Node* block = nullptr;
    Node* owner = nullptr;
    Node* current = nullptr;
};
constexpr int frame_capacity = 160;
std::array<Frame, frame_capacity> frames{};
int frame_fill = 0;
bool frames_overflowed = false;  // blocks nested deeper than the frames: every call saves BC
Node* current_statement = nullptr;

// What mentions_bc found for each node of the function being made: 0 not
// yet asked, 1 no, 2 yes. The trees do not change while their code is
// made, and BC's death is asked about the same statements again and again.
std::array<uint8_t, ctree::node_capacity> bc_mentions{};

void forget_bc_mentions() {
    int n = ctree::node_count();
    std::fill(bc_mentions.begin(), bc_mentions.begin() + (n < ctree::node_capacity ? n : ctree::node_capacity), 0);
}

bool walk_for_bc(const Node* n);

bool mentions_bc(const Node* n) {
    if (n == nullptr) return false;
    int k = ctree::node_index(n);
    if (k < 0) return walk_for_bc(n);
    uint8_t& known = bc_mentions[static_cast<std::size_t>(k)];
    if (known == 0) known = walk_for_bc(n) ? 2 : 1;
    return known == 2;
}

bool walk_for_bc(const Node* n) {
    if (n->kind == NodeKind::Object && n->sym == in_bc) return true;
    if (n->kind == NodeKind::Break || n->kind == NodeKind::Continue || n->kind == NodeKind::Goto) return true;
    if (mentions_bc(n->lhs) || mentions_bc(n->rhs) || mentions_bc(n->cond) || mentions_bc(n->then) ||
        mentions_bc(n->other) || mentions_bc(n->init) || mentions_bc(n->step)) {
        return true;
    }
    for (const Node* a = n->args; a != nullptr; a = a->next) {
        if (mentions_bc(a)) return true;
    }
    if (n->kind == NodeKind::Block) {
        for (const Node* b = n->body; b != nullptr; b = b->next) {
            if (mentions_bc(b)) return true;
        }
        return false;
    }
    return mentions_bc(n->body);
}

bool writes_bc(const Node* s) {
    return s->kind == NodeKind::ExprStatement && s->lhs != nullptr && s->lhs->kind == NodeKind::Assign &&
           is_bc_object(s->lhs->lhs) && !mentions_bc(s->lhs->rhs);
}

bool is_loop(const Node* s) {
    return s->kind == NodeKind::While || s->kind == NodeKind::For || s->kind == NodeKind::DoWhile;
}

// BC is dead before the statement s and those after it in the block of
// frames[level].
bool dead_from(const Node* s, int level) {
    for (; s != nullptr; s = s->next) {
        if (writes_bc(s)) return true;
        if (s->kind == NodeKind::Return) return !mentions_bc(s->lhs);
        if (mentions_bc(s)) return false;
    }
    const Frame& f = frames[static_cast<std::size_t>(level)];
    if (f.block == function_body) return true;
    const Node* o = f.owner;
    if (o == nullptr || level == 0 || frames[static_cast<std::size_t>(level - 1)].current != o) return false;
    if (is_loop(o)) {
        if (mentions_bc(o->cond) || mentions_bc(o->step)) return false;
        // Back to the body's start: written there before the statement
        // the way began in, and before any read.
        const Node* t = f.block->body;
        for (; t != nullptr && t != f.current && !writes_bc(t); t = t->next) {
            if (mentions_bc(t)) return false;
        }
        if (t == nullptr || t == f.current) return false;
    } else if (o->kind != NodeKind::If) {
        return false;
    }
    return dead_from(o->next, level - 1);
}

// BC is dead after the statement s.
bool dead_after(const Node* s) {
    if (frames_overflowed || frame_fill == 0 || frames[static_cast<std::size_t>(frame_fill - 1)].current != s) {
        return false;
    }
    return dead_from(s->next, frame_fill - 1);
}

// The call that the value of n ends with, with nothing after it that
// reads BC: n itself, or the right operand of a word operator whose
// operands are made left first (binary()), or a call compared with a
// constant.
Node* last_call(Node* n) {
    if (n == nullptr) return nullptr;
    if (n->kind == NodeKind::Call) return n;
    if (n->kind == NodeKind::Convert && is_small_scalar(n->type) && is_small_scalar(n->lhs->type)) {
        return last_call(n->lhs);
    }
    bool word_operator = n->kind == NodeKind::Add || n->kind == NodeKind::Sub || n->kind == NodeKind::BitAnd ||
                         n->kind == NodeKind::BitOr || n->kind == NodeKind::BitXor;
    if (word_operator && is_word(n->type) && is_word(n->lhs->type) && is_word(n->rhs->type) &&
        n->rhs->kind == NodeKind::Call) {
        return n->rhs;
    }
    if (is_comparison(n->kind) && (is_constant(n->rhs) || is_constant(n->lhs))) {
        return last_call(is_constant(n->rhs) ? n->lhs : n->rhs);
    }
    return nullptr;
}

// The call of the statement s after which BC is dead, or null.
Node* call_before_dead_bc(Node* s) {
    if (in_bc == nullptr) return nullptr;
    switch (s->kind) {
        case NodeKind::Return: return last_call(s->lhs);
        case NodeKind::ExprStatement: {
            Node* e = s->lhs;
            if (e == nullptr) return nullptr;
            if (e->kind == NodeKind::Assign && is_register_lvalue(e->lhs) && is_small_scalar(e->lhs->type) &&
                e->rhs->kind == NodeKind::Call) {
                // Stored into a local, a static or BC itself, with no read of BC.
                return dead_after(s) || is_bc_object(e->lhs) ? e->rhs : nullptr;
            }
            return e->kind == NodeKind::Call && dead_after(s) ? e : nullptr;
        }
        case NodeKind::If: {
            if (mentions_bc(s->then) || mentions_bc(s->other) || !dead_after(s)) return nullptr;
            return last_call(s->cond);
        }
        default: return nullptr;
    }
}

// The statement being made reads BC nowhere, and BC is dead after it (or
// written by it last): none of its calls saves BC.
bool calls_unsaved = false;

bool reads_no_bc(Node* s) {
    if (in_bc == nullptr) return false;
    switch (s->kind) {
        case NodeKind::Return: return !mentions_bc(s->lhs);
        case NodeKind::ExprStatement: {
            Node* e = s->lhs;
            if (e == nullptr) return false;
            if (e->kind == NodeKind::Assign && is_bc_object(e->lhs) && !mentions_bc(e->rhs)) return true;
            return !mentions_bc(e) && dead_after(s);
        }
        case NodeKind::If:
            return !mentions_bc(s->cond) && !mentions_bc(s->then) && !mentions_bc(s->other) && dead_after(s);
        default: return false;
    }
}

// f(x + j) op g(x + k) for +, -, &, | and ^, x the local in BC, read no
// more after the second call, f and g entered by register: x + j is
// pushed for the first call and swapped with its result after it (XTHL),
// so that x + k is made from it with no save of BC around the call.
bool register_calls_in_pair(Node* n) {
    if (in_bc == nullptr || !is_in_line_operator(n->kind) || n->rhs != unsaved_call) return false;
    long first = 0;
    long second = 0;
    int16_t f = register_call_from_bc(n->lhs, &first);
    int16_t g = register_call_from_bc(n->rhs, &second);
    if (f == 0 || g == 0) return false;
    load_bc();
    add_constant(bits(first));
    gen_push();
    out_label_line("CALL "_op, f);
    gen_swap_stack();
    add_constant(bits(second - first));
    out_label_line("CALL "_op, g);
    gen_pop();
    operate(n->kind, n->type);
    return true;
}

// The kinds of node that handle() writes code for, or saves BC around
// (saves_bc); cgen writes every other kind on its own, so the hook lets
// them pass at once.
constexpr std::array<bool, 256> handled_kinds = [] {
    std::array<bool, 256> kinds{};
    for (NodeKind k : {NodeKind::Load, NodeKind::Assign, NodeKind::CompoundAssign, NodeKind::PreIncrement,
                       NodeKind::PreDecrement, NodeKind::PostIncrement, NodeKind::PostDecrement, NodeKind::Add,
                       NodeKind::Sub, NodeKind::Mul, NodeKind::Div, NodeKind::Mod, NodeKind::Shl, NodeKind::Shr,
                       NodeKind::BitAnd, NodeKind::BitOr, NodeKind::BitXor, NodeKind::Eq, NodeKind::Ne, NodeKind::Lt,
                       NodeKind::Le, NodeKind::Gt, NodeKind::Ge, NodeKind::Call}) {
        kinds[static_cast<std::size_t>(k)] = true;
    }
    return kinds;
}();

bool expression(Node* n) {
    if (!handled_kinds[static_cast<std::size_t>(n->kind)]) return false;
    if (n == bypass) {
        bypass = nullptr;
        return false;
    }
    bool unsaved = n->kind == NodeKind::Call && (n == unsaved_call || calls_unsaved);
    if (in_bc == nullptr || !saves_bc(n) || unsaved) return handle(n);
    out_line("PUSH B"_op);
    stack_offset = static_cast<int16_t>(stack_offset - 2);
    if (!handle(n)) {
        bypass = n;
        gen(n);
    }
    out_line("POP B"_op);
    stack_offset = static_cast<int16_t>(stack_offset + 2);
    return true;
}

// ---- Loops with their test at the bottom -------------------------------------------
//
// while and for jump to their test once, at the start; then each round
// ends with the test, which jumps back to the body while the condition
// holds: one jump a round fewer than a test at the top and a jump back.
bool plain_statement(Node* n);

// A statement handed to cgen whole, with unsaved_call set for it.
Node* statement_bypass = nullptr;

bool statement(Node* n) {
    if (n == statement_bypass) {
        statement_bypass = nullptr;
        return false;
    }
    if (n->kind == NodeKind::Block) {
        Node* o = current_statement;
        bool branch_or_body = o != nullptr && (o->body == n || o->then == n || o->other == n);
        if (frame_fill == frame_capacity) frames_overflowed = true;
        if (frames_overflowed) {
            for (Node* s = n->body; s != nullptr; s = s->next) cgen::generate_statement(s);
            return true;
        }
        Frame& f = frames[static_cast<std::size_t>(frame_fill++)];
        f = Frame{n, branch_or_body ? o : nullptr, nullptr};
        for (Node* s = n->body; s != nullptr; s = s->next) {
            frames[static_cast<std::size_t>(frame_fill - 1)].current = s;
            cgen::generate_statement(s);
        }
        --frame_fill;
        return true;
    }
    Node* outer_call = unsaved_call;
    bool outer_unsaved = calls_unsaved;
    Node* outer_statement = current_statement;
    unsaved_call = call_before_dead_bc(n);
    calls_unsaved = reads_no_bc(n);
    current_statement = n;
    if (!plain_statement(n)) {
        statement_bypass = n;
        cgen::generate_statement(n);
    }
    unsaved_call = outer_call;
    calls_unsaved = outer_unsaved;
    current_statement = outer_statement;
    return true;
}

// ---- Tail jumps ---------------------------------------------------------------------
//
// return f(x), f entered by register and its result the function's own (a
// word): x in HL, the frame released, and a jump to f's register entry,
// whose RET returns to this function's caller. The jump carries HL: the
// peephole rules must not take it for a statement's end.
bool tail_jump(Node* s) {
    if (s->kind != NodeKind::Return || s->lhs == nullptr || s->lhs->kind != NodeKind::Call) return false;
    Node* call = s->lhs;
    Node* callee = call->lhs;
    if (callee->kind != NodeKind::Address || callee->lhs->kind != NodeKind::Object) return false;
    int16_t label = register_entry_of(callee->lhs->sym);
    if (label == 0 || call->sym != nullptr || call->args == nullptr || call->args->next != nullptr) return false;
    if (!is_word(call->args->type) || !is_word(call->type) || !is_word(current_function->type->base)) return false;
    gen(call->args);
    adjust_stack(0);
    out_code_boundary();
    gen_jump(label);
    out_code_boundary();
    return true;
}

// return x where x's code needs DE: the local in DE is stored where it
// lies in memory and x made with it read from there.
bool return_spilling_de(Node* s) {
    if (in_de == nullptr || s->kind != NodeKind::Return || s->lhs == nullptr) return false;
    if (is_word(s->lhs->type) && keeps_de(s->lhs)) return false;
    out_number_line("LXI H,"_op, static_cast<int16_t>(in_de->offset - stack_offset));
    out_line("DAD SP"_op);
    out_line("MOV M,E"_op);
    out_line("INX H"_op);
    out_line("MOV M,D"_op);
    ctree::Symbol* kept = in_de;
    in_de = nullptr;
    statement_bypass = s;
    cgen::generate_statement(s);
    in_de = kept;
    return true;
}

bool plain_statement(Node* n) {
    if (return_spilling_de(n)) return true;
    if (tail_jump(n)) return true;
    if (n->kind == NodeKind::ExprStatement && n->lhs != nullptr &&
        (n->lhs->kind == NodeKind::PostIncrement || n->lhs->kind == NodeKind::PostDecrement)) {
        // x++ and x-- whose value nobody reads: ++x and --x, with no step back.
        Node step = *n->lhs;
        step.kind = step.kind == NodeKind::PostIncrement ? NodeKind::PreIncrement : NodeKind::PreDecrement;
        discarded = &step;
        gen(&step);
        discarded = nullptr;
        return true;
    }
    if (n->kind == NodeKind::ExprStatement && n->lhs != nullptr) {
        discarded = n->lhs;
        gen(n->lhs);
        discarded = nullptr;
        return true;
    }
    if (n->kind != NodeKind::While && n->kind != NodeKind::For) return false;
    if (n->cond == nullptr) return false;  // for (;;): cgen's plain loop
    int16_t top = fresh_label();
    int16_t next = fresh_label();
    int16_t test = fresh_label();
    int16_t end = fresh_label();
    if (n->kind == NodeKind::For) cgen::generate_statement(n->init);
    gen_jump(test);
    out_label_definition(top);
    if (n->kind == NodeKind::While) {
        cgen::generate_loop_body(n->body, end, test);
    } else {
        cgen::generate_loop_body(n->body, end, next);
        out_label_definition(next);
        cgen::generate_statement(n->step);
    }
    out_label_definition(test);
    cgen::generate_branch(n->cond, true, top);
    out_label_definition(end);
    return true;
}

}  // namespace

void generate_function(ctree::Symbol* function, Node* body, int frame_size) {
    forget_word_type();
    in_bc = choose_bc_local(body);
    forget_bc_mentions();
    in_de = choose_de_local(function, body, frame_size);
    current_function = function;
    function_body = body;
    frame_fill = 0;
    frames_overflowed = false;
    current_statement = nullptr;
    unsaved_call = nullptr;
    calls_unsaved = false;
    bypass = nullptr;
    keep_bc = in_bc != nullptr;
    cgen::Hooks hooks;
    hooks.expression = expression;
    hooks.branch = branch;
    hooks.prologue = prologue;
    hooks.entry = enter_with_registers;
    hooks.statement = statement;
    hooks.count_only_when_read = true;
    cgen::set_hooks(hooks);
    cgen::generate_function(function, body, frame_size);
    write_divisions();
    cgen::set_hooks(cgen::Hooks{});
    keep_bc = false;
    in_bc = nullptr;
    in_de = nullptr;
}

void generate_object(ctree::Symbol* object, Node* init) { cgen::generate_object(object, init); }

}  // namespace quindle::opt
