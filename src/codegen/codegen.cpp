// Instruction sequences of the generated 8080 code.
#include "codegen/codegen.h"

#include "output/output.h"

namespace quindle {

// Turns each request into 8080 assembly text at once, so a sequence can't be changed after it is
// written. At run time the value handed from one call to the next is in HL, and the left operand
// of a binary operation is in DE. gen_push, gen_pop and gen_indirect_call move stack_offset
// themselves, while adjust_stack writes the code and returns the new offset for its caller to
// store. gen_address_local needs that count to be exact, because it turns a place in the frame
// into a distance from the current SP.
int16_t stack_offset = 0;

// A symbol of one byte: a char that is not a pointer.
static bool is_byte_sized(const SymbolEntry* symbol) {
    return symbol->identity != IdentityKind::Pointer && symbol->type == ValueType::Char;
}

void gen_load_global(const SymbolEntry* symbol) {
    if (is_byte_sized(symbol)) {
        out_symbol_line("LDA "_op, symbol->name);
        // LDA fills A alone, so the routine must still make the 16-bit primary value in HL.
        gen_runtime_call("ccsxt"_routine);
    } else {
        out_symbol_line("LHLD "_op, symbol->name);
    }
}

void gen_address_local(const SymbolEntry* symbol) {
    // A symbol at -4 while stack_offset is -6 lies 2 bytes above SP: LXI H,2 and DAD SP give its
    // address.
    out_number_line("LXI H,"_op, static_cast<int16_t>(symbol->value() - stack_offset));
    out_line("DAD SP"_op);
}

void gen_store_global(const SymbolEntry* symbol) {
    if (is_byte_sized(symbol)) {
        out_line("MOV A,L"_op);
        out_symbol_line("STA "_op, symbol->name);
    } else {
        out_symbol_line("SHLD "_op, symbol->name);
    }
}

void gen_store_indirect(ValueType type) {
    gen_pop();
    if (type == ValueType::Int) {
        gen_runtime_call("ccpint"_routine);
    } else {
        out_line("MOV A,L"_op);
        out_line("STAX D"_op);
    }
}

void gen_load_indirect(ValueType type) {
    if (type == ValueType::Char) {
        gen_runtime_call("ccgchar"_routine);
    } else {
        gen_runtime_call("ccgint"_routine);
    }
}

void gen_swap() { out_line("XCHG"_op); }
// Writes the operation without ending the line: the caller adds the operand.
void gen_immediate() { out_operation("LXI H,"_op); }

void gen_push() {
    out_line("PUSH H"_op);
    stack_offset = static_cast<int16_t>(stack_offset - 2);
}

void gen_pop() {
    out_line("POP D"_op);
    stack_offset = static_cast<int16_t>(stack_offset + 2);
}

// XTHL exchanges HL with the top word and leaves SP alone, so stack_offset stays.
void gen_swap_stack() { out_line("XTHL"_op); }

void gen_call(const char* name) {
    out_symbol_line("CALL "_op, name);
}

void gen_call(const SymbolEntry* function) { out_symbol_line("CALL "_op, function->name); }

void gen_runtime_call(const RuntimeRoutine& routine) { out_line(routine.call); }

void gen_return() { out_line("RET"_op); }

void gen_indirect_call() {
    // LXI takes 3 bytes, XTHL and PCHL 1 each, so $+5 is the address just after PCHL. XTHL puts it
    // on the stack as the return address and brings the pushed function address into HL. The
    // callee's RET removes that word, hence the 2 added to stack_offset.
    out_operation("LXI H,"_op);
    out_text("$+5");
    out_newline();
    out_line("XTHL"_op);
    out_line("PCHL"_op);
    stack_offset = static_cast<int16_t>(stack_offset + 2);
}

void gen_jump(int16_t label) {
    out_label_line("JMP "_op, label);
}

void gen_test_jump(int16_t label) {
    // The 8080 has no 16-bit test; H or L is 0 just when HL is 0. A is lost.
    out_line("MOV A,H"_op);
    out_line("ORA L"_op);
    out_label_line("JZ "_op, label);
}

void gen_define_byte() { out_operation("DB "_op); }
void gen_define_storage() { out_operation("DS "_op); }

// Moves SP from stack_offset to new_offset without touching HL: up to six
// bytes by single-byte steps and POP B / PUSH B, more through DE.
int16_t adjust_stack(int16_t new_offset) {
    int delta = static_cast<int16_t>(new_offset - stack_offset);
    if (delta == 0) return new_offset;
    // A positive delta drops bytes: 5 gives INX SP and two POP B, at the cost of BC.
    if (delta >= 1 && delta <= 6) {
        if (delta % 2 != 0) {
            out_line("INX SP"_op);
            --delta;
        }
        for (; delta > 0; delta -= 2) out_line("POP B"_op);
    } else if (delta >= -6 && delta <= -1) {
        if (delta % 2 != 0) {
            out_line("DCX SP"_op);
            ++delta;
        }
        for (; delta < 0; delta += 2) out_line("PUSH B"_op);
    } else {
        // HL waits in DE while SP is computed, so the old DE is lost.
        out_line("XCHG"_op);
        out_number_line("LXI H,"_op, static_cast<int16_t>(delta));
        out_line("DAD SP"_op);
        out_line("SPHL"_op);
        out_line("XCHG"_op);
    }
    return new_offset;
}

void gen_double() { out_line("DAD H"_op); }
void gen_add() { out_line("DAD D"_op); }
void gen_sub() { gen_runtime_call("ccsub"_routine); }
void gen_mult() { gen_runtime_call("ccmult"_routine); }
void gen_div() { gen_runtime_call("ccdiv"_routine); }

void gen_mod() {
    // The division leaves the remainder in DE.
    gen_div();
    gen_swap();
}

void gen_or() { gen_runtime_call("ccor"_routine); }
void gen_xor() { gen_runtime_call("ccxor"_routine); }
void gen_and() { gen_runtime_call("ccand"_routine); }
void gen_shift_right() { gen_runtime_call("ccasr"_routine); }
void gen_shift_left() { gen_runtime_call("ccasl"_routine); }
void gen_negate() { gen_runtime_call("ccneg"_routine); }
void gen_increment() { out_line("INX H"_op); }
void gen_decrement() { out_line("DCX H"_op); }
void gen_eq() { gen_runtime_call("cceq"_routine); }
void gen_ne() { gen_runtime_call("ccne"_routine); }
void gen_lt() { gen_runtime_call("cclt"_routine); }
void gen_le() { gen_runtime_call("ccle"_routine); }
void gen_gt() { gen_runtime_call("ccgt"_routine); }
void gen_ge() { gen_runtime_call("ccge"_routine); }
void gen_ult() { gen_runtime_call("ccult"_routine); }
void gen_ule() { gen_runtime_call("ccule"_routine); }
void gen_ugt() { gen_runtime_call("ccugt"_routine); }
void gen_uge() { gen_runtime_call("ccuge"_routine); }

}  // namespace quindle
