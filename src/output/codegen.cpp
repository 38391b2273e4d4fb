// Instruction sequences of the generated 8080 code.
#include "output/codegen.h"

#include "output/output.h"

namespace quindle {

// Writes 8080 assembly as text, one short sequence for each operation, through the out_ functions.
// HL carries the current value and DE the second operand, which gen_push saves on the stack and
// gen_pop brings back. stack_offset follows SP while code is generated, so the order of calls here
// must match the order in which the code runs. Longer operations become calls of runtime routines.
int16_t stack_offset = 0;

// A symbol of one byte: a char that is not a pointer.
static bool is_byte_sized(const SymbolEntry* symbol) {
    return symbol->identity != IdentityKind::Pointer && symbol->type == ValueType::Char;
}

void gen_load_global(const SymbolEntry* symbol) {
    if (is_byte_sized(symbol)) {
        out_symbol_line("LDA ", symbol->name.data());
        gen_runtime_call("ccsxt");
    } else {
        out_symbol_line("LHLD ", symbol->name.data());
    }
}

// SP moves as values are pushed, so the distance is taken from its present offset: a symbol at -2
// with stack_offset at -6 gives LXI H,4.
void gen_address_local(const SymbolEntry* symbol) {
    out_number_line("LXI H,", static_cast<int16_t>(symbol->value() - stack_offset));
    out_line("DAD SP");
}

void gen_store_global(const SymbolEntry* symbol) {
    if (is_byte_sized(symbol)) {
        out_line("MOV A,L");
        out_symbol_line("STA ", symbol->name.data());
    } else {
        out_symbol_line("SHLD ", symbol->name.data());
    }
}

// The address must have been pushed before the value was put in HL; the pop brings it to DE. STAX
// D stores only A, so a char goes there from L first.
void gen_store_indirect(ValueType type) {
    gen_pop();
    if (type == ValueType::Int) {
        gen_runtime_call("ccpint");
    } else {
        out_line("MOV A,L");
        out_line("STAX D");
    }
}

void gen_load_indirect(ValueType type) {
    if (type == ValueType::Char) {
        gen_runtime_call("ccgchar");
    } else {
        gen_runtime_call("ccgint");
    }
}

void gen_swap() { out_line("XCHG"); }
void gen_immediate() { out_operation("LXI H,"); }

void gen_push() {
    out_line("PUSH H");
    stack_offset = static_cast<int16_t>(stack_offset - 2);
}

void gen_pop() {
    out_line("POP D");
    stack_offset = static_cast<int16_t>(stack_offset + 2);
}

void gen_swap_stack() { out_line("XTHL"); }

void gen_call(const char* name) {
    out_symbol_line("CALL ", name);
}

void gen_runtime_call(const RuntimeRoutine& routine) { out_line(routine.call); }

void gen_return() { out_line("RET"); }

// The target address must be on top of the stack. LXI, XTHL and PCHL take 3 + 1 + 1 bytes, so $+5
// is the address just after PCHL. XTHL leaves it as the return address and fetches the target; the
// callee's RET then removes that word, hence the 2 added.
void gen_indirect_call() {
    out_operation("LXI H,");
    out_text("$+5");
    out_newline();
    out_line("XTHL");
    out_line("PCHL");
    stack_offset = static_cast<int16_t>(stack_offset + 2);
}

void gen_jump(int16_t label) {
    out_label_line("JMP ", label);
}

// ORA L sets the zero flag only when both halves of HL are zero; A is lost.
void gen_test_jump(int16_t label) {
    out_line("MOV A,H");
    out_line("ORA L");
    out_label_line("JZ ", label);
}

void gen_define_byte() { out_operation("DB "); }
void gen_define_storage() { out_operation("DS "); }

// Moves SP from stack_offset to new_offset without touching HL: up to six
// bytes by single-byte steps and POP B / PUSH B, more through DE.
int16_t adjust_stack(int16_t new_offset) {
    // Positive frees bytes, negative reserves them: from -5 to 0 is 5, one INX SP and two POP B,
    // which overwrite BC.
    int delta = static_cast<int16_t>(new_offset - stack_offset);
    if (delta == 0) return new_offset;
    if (delta >= 1 && delta <= 6) {
        if (delta % 2 != 0) {
            out_line("INX SP");
            --delta;
        }
        for (; delta > 0; delta -= 2) out_line("POP B");
    } else if (delta >= -6 && delta <= -1) {
        if (delta % 2 != 0) {
            out_line("DCX SP");
            ++delta;
        }
        for (; delta < 0; delta += 2) out_line("PUSH B");
    } else {
        // DAD works only on HL, so its value waits in DE, whose own content is lost.
        out_line("XCHG");
        out_number_line("LXI H,", static_cast<int16_t>(delta));
        out_line("DAD SP");
        out_line("SPHL");
        out_line("XCHG");
    }
    // stack_offset itself is not changed here; the caller has to store the result.
    return new_offset;
}

void gen_double() { out_line("DAD H"); }
void gen_add() { out_line("DAD D"); }
void gen_sub() { gen_runtime_call("ccsub"); }
void gen_mult() { gen_runtime_call("ccmult"); }
void gen_div() { gen_runtime_call("ccdiv"); }

// Relies on ccdiv leaving the remainder in DE.
void gen_mod() {
    gen_div();
    gen_swap();
}

void gen_or() { gen_runtime_call("ccor"); }
void gen_xor() { gen_runtime_call("ccxor"); }
void gen_and() { gen_runtime_call("ccand"); }
void gen_shift_right() { gen_runtime_call("ccasr"); }
void gen_shift_left() { gen_runtime_call("ccasl"); }
void gen_negate() { gen_runtime_call("ccneg"); }
void gen_increment() { out_line("INX H"); }
void gen_decrement() { out_line("DCX H"); }
void gen_eq() { gen_runtime_call("cceq"); }
void gen_ne() { gen_runtime_call("ccne"); }
void gen_lt() { gen_runtime_call("cclt"); }
void gen_le() { gen_runtime_call("ccle"); }
void gen_gt() { gen_runtime_call("ccgt"); }
void gen_ge() { gen_runtime_call("ccge"); }
void gen_ult() { gen_runtime_call("ccult"); }
void gen_ule() { gen_runtime_call("ccule"); }
void gen_ugt() { gen_runtime_call("ccugt"); }
void gen_uge() { gen_runtime_call("ccuge"); }

}  // namespace quindle
