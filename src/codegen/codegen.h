// The 8080 code generator: the only part of the compiler that knows 8080
// instructions. Each operation writes its fixed instruction sequence at once
// and keeps stack_offset in step with the pushes and pops it writes.
// Register roles: HL the primary value, DE the left operand (and the address
// of an indirect store), A the byte of a char load or store, BC only moves SP.
#pragma once

#include <cstdint>

#include "output/output.h"
#include "symbols/symbols.h"

namespace quindle {

static_assert(name_size == symbol_buffer_size, "the output channel reads names as the tables hold them");

// Distance in bytes from the stack pointer at function entry to the stack
// pointer at the point of the code being written; 0 at entry, negative below.
extern int16_t stack_offset;

void gen_load_global(const SymbolEntry* symbol);
void gen_address_local(const SymbolEntry* symbol);
void gen_store_global(const SymbolEntry* symbol);
void gen_store_indirect(ValueType type);
void gen_load_indirect(ValueType type);
void gen_swap();
void gen_immediate();
void gen_push();
void gen_pop();
void gen_swap_stack();
void gen_call(const char* name);
void gen_call(const SymbolEntry* function);
// routine is the routine's name in lower case; it is written upper-cased.
// A call of a run-time routine, its whole line made when the compiler is built.
struct RuntimeRoutine {
    OperationText call;
    explicit consteval RuntimeRoutine(const char* name) : call("CALL ", name) {}
};
template <FixedText s>
inline constexpr RuntimeRoutine routine_of{s.text.data()};

// "ccsub"_routine: the call of a run-time routine, made once.
template <FixedText s>
consteval const RuntimeRoutine& operator""_routine() {
    return routine_of<s>;
}
void gen_runtime_call(const RuntimeRoutine& routine);
void gen_return();
void gen_indirect_call();
void gen_jump(int16_t label);
void gen_test_jump(int16_t label);
void gen_define_byte();
void gen_define_storage();
int16_t adjust_stack(int16_t new_offset);

void gen_double();
void gen_add();
void gen_sub();
void gen_mult();
void gen_div();
void gen_mod();
void gen_or();
void gen_xor();
void gen_and();
void gen_shift_right();
void gen_shift_left();
void gen_negate();
void gen_increment();
void gen_decrement();
void gen_eq();
void gen_ne();
void gen_lt();
void gen_le();
void gen_gt();
void gen_ge();
void gen_ult();
void gen_ule();
void gen_ugt();
void gen_uge();

}  // namespace quindle
