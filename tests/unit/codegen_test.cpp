// The 8080 code generator: the exact lines of every operation, its effect on
// stack_offset, and the short and long forms of the stack adjustment.
#include <gtest/gtest.h>

#include <string>

#include "codegen/codegen.h"
#include "harness.h"
#include "host/host.h"
#include "output/output.h"
#include "symbols/symbols.h"

namespace {

using quindle::IdentityKind;
using quindle::StorageClass;
using quindle::SymbolEntry;
using quindle::ValueType;

// ---- Running generator operations with the console captured ----------------

void (*pending_body)() = nullptr;
// Hands control to the body that console_of has just stored. It takes no arguments and returns
// nothing, so the choice of body travels through pending_body, which must be set before
// run_in_memory is entered; calling this with the pointer still null would be undefined behaviour.
void run_pending_body() { pending_body(); }

// Sink for the in-memory host. context is the std::string that console_of passes in host.context,
// so its type must stay in step with the cast below. Standard output is appended piece by piece,
// in the order written; anything on another stream is dropped and so cannot disturb a comparison.
bool keep_console(void* context, quindle::HostStream stream, const unsigned char* data, std::size_t size) {
    if (stream == quindle::HostStream::standard_output) {
        static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(data), size);
    }
    // The same result goes back for a dropped stream as for a kept one.
    return true;
}

// Runs body with no output file open, so that every line reaches the
// console, and returns what it wrote (CR LF turned into LF).
std::string console_of(void (*body)()) {
    // The host holds a bare pointer to this string, so it has to stay alive until run_in_memory
    // has returned.
    std::string text;
    quindle::MemoryHost host;
    host.sink = keep_console;
    host.context = &text;
    quindle::set_output_file(0);
    // held_output is a global and outlives a single case, so it is set back to 0 before each body,
    // to start them all from the same state.
    quindle::held_output = 0;
    // This must come before run_in_memory, which is given run_pending_body and not the body
    // itself.
    pending_body = body;
    quindle::run_in_memory(host, run_pending_body);
    // The expected texts in this file end their lines with a bare line feed, so the conversion
    // happens here once for all tests. stack_offset is neither set nor restored by this function;
    // the caller sets it before and reads it after.
    return quindle_test::lf(text);
}

// Builds a table entry by hand, without going through the compiler's declaration parsing. The name
// is copied up to its terminator with no length check, so it must fit in entry.name; the longest
// one used below, a_b2cdef, has 8 characters.
SymbolEntry symbol(const char* name, IdentityKind identity, ValueType type, StorageClass storage, int16_t value) {
    SymbolEntry entry{};
    std::size_t i = 0;
    for (; name[i] != 0; ++i) entry.name[i] = name[i];
    // i still holds the length of the name after the loop, so the terminator lands right behind
    // the last character; an empty name would give just the terminator.
    entry.name[i] = 0;
    entry.identity = identity;
    entry.type = type;
    entry.storage = storage;
    entry.set_value(value);
    return entry;
}

// Globals and locals the operations are given.
SymbolEntry char_variable = symbol("c", IdentityKind::Variable, ValueType::Char, StorageClass::Static, 1);
// These entries live at namespace scope because the operations are lambdas turned into plain
// function pointers, which cannot capture anything. The value 1 of the static entries shows up in
// none of the expected lines: globals are addressed by name, here as QZCOUNT.
SymbolEntry int_variable = symbol("count", IdentityKind::Variable, ValueType::Int, StorageClass::Static, 1);
SymbolEntry char_pointer = symbol("p", IdentityKind::Pointer, ValueType::Char, StorageClass::Static, 1);
SymbolEntry int_pointer = symbol("ip", IdentityKind::Pointer, ValueType::Int, StorageClass::Static, 1);
SymbolEntry long_name = symbol("a_b2cdef", IdentityKind::Variable, ValueType::Int, StorageClass::Static, 1);
// For stack entries the value is an offset on the same scale as stack_offset, with 0 as the stack
// pointer at function entry and locals below it. With stack_offset at -6 this variable lies -2 -
// (-6) = 4 bytes above the stack pointer, hence LXI H,4 in the case below.
SymbolEntry local_at_minus_2 = symbol("x", IdentityKind::Variable, ValueType::Int, StorageClass::Stack, -2);
SymbolEntry argument_at_4 = symbol("a", IdentityKind::Variable, ValueType::Int, StorageClass::Stack, 4);
SymbolEntry local_char_at_minus_1 = symbol("ch", IdentityKind::Variable, ValueType::Char, StorageClass::Stack, -1);

// ---- Every operation: its lines and its effect on stack_offset -------------

struct OperationCase {
    // Becomes part of the GoogleTest test name as it stands, so it must be made of letters and
    // digits and be unique within its instantiation.
    const char* name;
    // A plain function pointer, as console_of requires; a lambda with captures would not convert
    // to it.
    void (*operation)();
    // Mostly -4 and not 0, so that an operation which wrongly reset the offset to 0 would be
    // noticed.
    int16_t offset_before;
    // The complete console text, compared exactly. It has no final line feed where the operation
    // leaves its line open for an operand.
    std::string lines;
    int16_t offset_after;
};

class GeneratorOperation : public ::testing::TestWithParam<OperationCase> {};

// The offset has to be in place before the operation runs, since gen_address_local works its
// operand out from it. It is read again only after the run, when pushes and pops have been
// counted.
TEST_P(GeneratorOperation, WritesItsLinesAndMovesTheStackOffset) {
    const OperationCase& c = GetParam();
    quindle::stack_offset = c.offset_before;
    EXPECT_EQ(console_of(c.operation), c.lines);
    EXPECT_EQ(quindle::stack_offset, c.offset_after);
}

std::string case_name(const ::testing::TestParamInfo<OperationCase>& info) { return info.param.name; }

// Identity and type are varied separately: the char variable takes LDA or STA on one byte, while
// the char pointer, with the same type, takes LHLD or SHLD on a word. A generator that looked at
// the type alone would fail on the pointer.
INSTANTIATE_TEST_SUITE_P(
    LoadsAndStores, GeneratorOperation,
    ::testing::Values(
        // A char variable is one byte, moved through A and widened by ccsxt.
        OperationCase{"LoadGlobalCharVariable", [] { quindle::gen_load_global(&char_variable); }, -4,
                      "\tLDA QZC\n\tCALL CCSXT\n", -4},
        OperationCase{"LoadGlobalIntVariable", [] { quindle::gen_load_global(&int_variable); }, -4,
                      "\tLHLD QZCOUNT\n", -4},
        // Every pointer is a word, a pointer to char too.
        OperationCase{"LoadGlobalCharPointer", [] { quindle::gen_load_global(&char_pointer); }, -4,
                      "\tLHLD QZP\n", -4},
        OperationCase{"LoadGlobalIntPointer", [] { quindle::gen_load_global(&int_pointer); }, -4,
                      "\tLHLD QZIP\n", -4},
        OperationCase{"LoadGlobalWithDigitsAndUnderscore", [] { quindle::gen_load_global(&long_name); }, 0,
                      "\tLHLD QZA_B2CDEF\n", 0},
        OperationCase{"StoreGlobalCharVariable", [] { quindle::gen_store_global(&char_variable); }, -4,
                      "\tMOV A,L\n\tSTA QZC\n", -4},
        OperationCase{"StoreGlobalIntVariable", [] { quindle::gen_store_global(&int_variable); }, -4,
                      "\tSHLD QZCOUNT\n", -4},
        OperationCase{"StoreGlobalCharPointer", [] { quindle::gen_store_global(&char_pointer); }, -4,
                      "\tSHLD QZP\n", -4},
        OperationCase{"StoreGlobalIntPointer", [] { quindle::gen_store_global(&int_pointer); }, -4,
                      "\tSHLD QZIP\n", -4},
        // The address of a stack variable is its offset minus stack_offset.
        OperationCase{"AddressOfLocalBelowPushedWords", [] { quindle::gen_address_local(&local_at_minus_2); },
                      -6, "\tLXI H,4\n\tDAD SP\n", -6},
        OperationCase{"AddressOfLocalAtTheStackPointer", [] { quindle::gen_address_local(&local_at_minus_2); },
                      -2, "\tLXI H,0\n\tDAD SP\n", -2},
        OperationCase{"AddressOfArgumentAtEntry", [] { quindle::gen_address_local(&argument_at_4); }, 0,
                      "\tLXI H,4\n\tDAD SP\n", 0},
        OperationCase{"AddressOfArgumentDeepInTheStack", [] { quindle::gen_address_local(&argument_at_4); },
                      -301, "\tLXI H,305\n\tDAD SP\n", -301},
        OperationCase{"AddressOfOddCharLocal", [] { quindle::gen_address_local(&local_char_at_minus_1); }, -3,
                      "\tLXI H,2\n\tDAD SP\n", -3},
        // A store through an address pops that address into DE.
        OperationCase{"StoreIndirectChar", [] { quindle::gen_store_indirect(ValueType::Char); }, -4,
                      "\tPOP D\n\tMOV A,L\n\tSTAX D\n", -2},
        OperationCase{"StoreIndirectInt", [] { quindle::gen_store_indirect(ValueType::Int); }, -4,
                      "\tPOP D\n\tCALL CCPINT\n", -2},
        OperationCase{"LoadIndirectChar", [] { quindle::gen_load_indirect(ValueType::Char); }, -4,
                      "\tCALL CCGCHAR\n", -4},
        OperationCase{"LoadIndirectInt", [] { quindle::gen_load_indirect(ValueType::Int); }, -4,
                      "\tCALL CCGINT\n", -4}),
    case_name);

// A push lowers the offset by 2 and a pop raises it by 2; XTHL exchanges in place and leaves it.
// In the indirect call $+5 is the address just after PCHL, as LXI takes 3 bytes and XTHL and PCHL
// one each. XTHL puts that return address in the function address's slot, and the callee's RET
// removes it, so -6 becomes -4. Labels print as unsigned 16-bit numbers: -3 gives 65536 - 3 =
// 65533.
INSTANTIATE_TEST_SUITE_P(
    StackAndControl, GeneratorOperation,
    ::testing::Values(
        OperationCase{"Swap", [] { quindle::gen_swap(); }, -4, "\tXCHG\n", -4},
        // The immediate load leaves its line open for the operand.
        OperationCase{"ImmediateLeavesTheLineOpen", [] { quindle::gen_immediate(); }, -4, "\tLXI H,", -4},
        OperationCase{"Push", [] { quindle::gen_push(); }, -4, "\tPUSH H\n", -6},
        OperationCase{"Pop", [] { quindle::gen_pop(); }, -4, "\tPOP D\n", -2},
        OperationCase{"PushThenPopIsBalanced",
                      [] {
                          // The offset goes from -3 to -5 and back to -3; the odd start shows that
                          // it is moved by 2 and not rounded to a word boundary.
                          quindle::gen_push();
                          quindle::gen_pop();
                      },
                      -3, "\tPUSH H\n\tPOP D\n", -3},
        OperationCase{"SwapWithTopOfStack", [] { quindle::gen_swap_stack(); }, -4, "\tXTHL\n", -4},
        OperationCase{"CallUserFunction", [] { quindle::gen_call("main"); }, -4, "\tCALL QZMAIN\n", -4},
        OperationCase{"CallUserFunctionKeepsDigitsAndUnderscore", [] { quindle::gen_call("put_c2"); }, 0,
                      "\tCALL QZPUT_C2\n", 0},
        OperationCase{"CallRuntimeRoutineUpperCased", [] { quindle::gen_runtime_call(quindle::routine_of<"ccgo">); }, -4,
                      "\tCALL CCGO\n", -4},
        OperationCase{"Return", [] { quindle::gen_return(); }, -4, "\tRET\n", -4},
        // The function address's slot is consumed by the indirect call.
        OperationCase{"IndirectCall", [] { quindle::gen_indirect_call(); }, -6, "\tLXI H,$+5\n\tXTHL\n\tPCHL\n",
                      -4},
        OperationCase{"Jump", [] { quindle::gen_jump(12); }, -4, "\tJMP CC12\n", -4},
        OperationCase{"JumpToNegativeLabel", [] { quindle::gen_jump(-3); }, 0, "\tJMP CC65533\n", 0},
        OperationCase{"TestAndJumpWhenZero", [] { quindle::gen_test_jump(3); }, -4,
                      "\tMOV A,H\n\tORA L\n\tJZ CC3\n", -4},
        OperationCase{"DefineByteLeavesTheLineOpen", [] { quindle::gen_define_byte(); }, -4, "\tDB ", -4},
        OperationCase{"DefineStorageLeavesTheLineOpen", [] { quindle::gen_define_storage(); }, -4, "\tDS ",
                      -4}),
    case_name);

// The two-operand operations work on DE and HL, as DAD D shows, and none of them moves the offset:
// fetching the left operand from the stack is a separate gen_pop beforehand, which does the
// counting.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, GeneratorOperation,
    ::testing::Values(OperationCase{"Double", [] { quindle::gen_double(); }, -4, "\tDAD H\n", -4},
                      OperationCase{"Add", [] { quindle::gen_add(); }, -4, "\tDAD D\n", -4},
                      OperationCase{"Subtract", [] { quindle::gen_sub(); }, -4, "\tCALL CCSUB\n", -4},
                      OperationCase{"Multiply", [] { quindle::gen_mult(); }, -4, "\tCALL CCMULT\n", -4},
                      OperationCase{"Divide", [] { quindle::gen_div(); }, -4, "\tCALL CCDIV\n", -4},
                      // The remainder comes back in DE and is swapped into HL.
                      OperationCase{"Modulo", [] { quindle::gen_mod(); }, -4, "\tCALL CCDIV\n\tXCHG\n", -4},
                      OperationCase{"Or", [] { quindle::gen_or(); }, -4, "\tCALL CCOR\n", -4},
                      OperationCase{"ExclusiveOr", [] { quindle::gen_xor(); }, -4, "\tCALL CCXOR\n", -4},
                      OperationCase{"And", [] { quindle::gen_and(); }, -4, "\tCALL CCAND\n", -4},
                      OperationCase{"ShiftRight", [] { quindle::gen_shift_right(); }, -4, "\tCALL CCASR\n", -4},
                      OperationCase{"ShiftLeft", [] { quindle::gen_shift_left(); }, -4, "\tCALL CCASL\n", -4},
                      OperationCase{"Negate", [] { quindle::gen_negate(); }, -4, "\tCALL CCNEG\n", -4},
                      OperationCase{"Increment", [] { quindle::gen_increment(); }, -4, "\tINX H\n", -4},
                      OperationCase{"Decrement", [] { quindle::gen_decrement(); }, -4, "\tDCX H\n", -4}),
    case_name);

// The orderings come in two sets with separate routines, because a word such as FFFF hex is -1
// when signed but 65535 when unsigned. Equality needs one routine for both, since it depends on
// the bits alone.
INSTANTIATE_TEST_SUITE_P(
    Comparisons, GeneratorOperation,
    ::testing::Values(OperationCase{"Equal", [] { quindle::gen_eq(); }, -4, "\tCALL CCEQ\n", -4},
                      OperationCase{"NotEqual", [] { quindle::gen_ne(); }, -4, "\tCALL CCNE\n", -4},
                      OperationCase{"Less", [] { quindle::gen_lt(); }, -4, "\tCALL CCLT\n", -4},
                      OperationCase{"LessOrEqual", [] { quindle::gen_le(); }, -4, "\tCALL CCLE\n", -4},
                      OperationCase{"Greater", [] { quindle::gen_gt(); }, -4, "\tCALL CCGT\n", -4},
                      OperationCase{"GreaterOrEqual", [] { quindle::gen_ge(); }, -4, "\tCALL CCGE\n", -4},
                      OperationCase{"UnsignedLess", [] { quindle::gen_ult(); }, -4, "\tCALL CCULT\n", -4},
                      OperationCase{"UnsignedLessOrEqual", [] { quindle::gen_ule(); }, -4, "\tCALL CCULE\n", -4},
                      OperationCase{"UnsignedGreater", [] { quindle::gen_ugt(); }, -4, "\tCALL CCUGT\n", -4},
                      OperationCase{"UnsignedGreaterOrEqual", [] { quindle::gen_uge(); }, -4, "\tCALL CCUGE\n",
                                    -4}),
    case_name);

// A run-time routine name is written upper-cased, whatever routine it is.
TEST(GeneratorRuntimeCall, NamesAreWrittenUpperCased) {
    // The third name mixes cases, which shows that letters already in upper case pass through
    // unchanged. Each call ends its own line, so the three can follow one another directly.
    EXPECT_EQ(console_of([] {
                  quindle::gen_runtime_call(quindle::routine_of<"ccsub">);
                  quindle::gen_runtime_call(quindle::routine_of<"ccgchar">);
                  quindle::gen_runtime_call(quindle::routine_of<"CcUgE">);
              }),
              "\tCALL CCSUB\n\tCALL CCGCHAR\n\tCALL CCUGE\n");
}

// An operation in the middle of a longer sequence keeps the line form: the
// open lines are completed by their callers.
TEST(GeneratorSequence, OpenLinesAreCompletedByTheCaller) {
    // Earlier tests leave their own value in this global, and the check at the end relies on
    // starting from 0.
    quindle::stack_offset = 0;
    EXPECT_EQ(console_of([] {
                  quindle::gen_immediate();
                  quindle::out_decimal(-7);
                  quindle::out_newline();
                  quindle::gen_push();
                  // An operand may be put together from several pieces: the label name, a plus
                  // sign and a number give CC1+3, the form used for an address inside the literal
                  // pool.
                  quindle::gen_immediate();
                  quindle::out_label_name(1);
                  quindle::out_char('+');
                  quindle::out_decimal(3);
                  quindle::out_newline();
                  quindle::gen_pop();
                  quindle::gen_sub();
                  // The name and colon open the line and gen_define_storage continues it after a
                  // tab, so QZBUF:, DS and the size 10 end up on one line.
                  quindle::out_symbol_name("buf");
                  quindle::out_colon();
                  quindle::gen_define_storage();
                  quindle::out_decimal(10);
                  quindle::out_newline();
              }),
              "\tLXI H,-7\n\tPUSH H\n\tLXI H,CC1+3\n\tPOP D\n\tCALL CCSUB\nQZBUF:\tDS 10\n");
    // One push and one pop cancel out, 0 to -2 and back; the output routines and the subtraction
    // leave the offset alone.
    EXPECT_EQ(quindle::stack_offset, 0);
}

// ---- The stack adjustment --------------------------------------------------

struct AdjustCase {
    const char* name;
    // The value of stack_offset before the call. The size of the move is to minus from: negative
    // when the stack grows, positive when it shrinks.
    int16_t from;
    int16_t to;
    // Empty when from and to are equal, as no instruction is then needed.
    std::string lines;
};

class StackAdjustment : public ::testing::TestWithParam<AdjustCase> {};

// Carry the argument into and the result out of the lambda in the test below, which may not
// capture since console_of takes a plain function pointer.
int16_t adjust_target = 0;
int16_t adjust_result = 0;

TEST_P(StackAdjustment, WritesTheMoveAndReturnsTheNewOffset) {
    const AdjustCase& c = GetParam();
    quindle::stack_offset = c.from;
    adjust_target = c.to;
    // Starts from a value that differs from the expected one, for example -4 when the target is
    // -5, so the check fails if the body never runs or leaves the result unset. The sum is an int,
    // hence the cast back.
    adjust_result = static_cast<int16_t>(c.to + 1);
    EXPECT_EQ(console_of([] { adjust_result = quindle::adjust_stack(adjust_target); }), c.lines);
    EXPECT_EQ(adjust_result, c.to);
    // The caller decides whether the new offset is stored.
    EXPECT_EQ(quindle::stack_offset, c.from);
}

// The long form has to compute in HL, so the first XCHG parks HL in DE and the second brings it
// back, which keeps a function's return value intact; DE is lost, ending up with the new stack
// pointer. DAD SP forms SP + delta and SPHL makes it the stack pointer.
std::string long_form(const std::string& delta) {
    return "\tXCHG\n\tLXI H," + delta + "\n\tDAD SP\n\tSPHL\n\tXCHG\n";
}

// Moves of up to 6 bytes take the short form: one DCX SP or INX SP for an odd byte, then a PUSH B
// or POP B for each word, so 5 is 1 + 2 + 2. HL and DE stay untouched, but a POP B overwrites BC,
// and pushed words hold whatever BC held. From 7 bytes on the long form is used. Equal distances
// from different offsets, such as 0 to -7 and -1 to -8, must give the same lines.
INSTANTIATE_TEST_SUITE_P(
    ShortAndLongForms, StackAdjustment,
    ::testing::Values(
        AdjustCase{"NoMoveAtEntry", 0, 0, ""},
        AdjustCase{"NoMoveBelowEntry", -9, -9, ""},
        // The stack grows.
        AdjustCase{"GrowByOne", 0, -1, "\tDCX SP\n"},
        AdjustCase{"GrowByTwo", 0, -2, "\tPUSH B\n"},
        AdjustCase{"GrowByThree", -2, -5, "\tDCX SP\n\tPUSH B\n"},
        AdjustCase{"GrowByFive", 0, -5, "\tDCX SP\n\tPUSH B\n\tPUSH B\n"},
        AdjustCase{"GrowBySix", 0, -6, "\tPUSH B\n\tPUSH B\n\tPUSH B\n"},
        AdjustCase{"GrowBySeven", 0, -7, long_form("-7")},
        AdjustCase{"GrowBySevenFromOddOffset", -1, -8, long_form("-7")},
        AdjustCase{"GrowByThreeHundred", -4, -304, long_form("-300")},
        // The stack shrinks.
        AdjustCase{"ShrinkByOne", -1, 0, "\tINX SP\n"},
        AdjustCase{"ShrinkByTwo", -2, 0, "\tPOP B\n"},
        AdjustCase{"ShrinkByFive", -5, 0, "\tINX SP\n\tPOP B\n\tPOP B\n"},
        AdjustCase{"ShrinkBySix", -6, 0, "\tPOP B\n\tPOP B\n\tPOP B\n"},
        AdjustCase{"ShrinkBySixToBelowEntry", -10, -4, "\tPOP B\n\tPOP B\n\tPOP B\n"},
        AdjustCase{"ShrinkBySeven", -7, 0, long_form("7")},
        AdjustCase{"ShrinkByTen", -10, 0, long_form("10")},
        AdjustCase{"ShrinkByTenToBelowEntry", -13, -3, long_form("10")}),
    [](const ::testing::TestParamInfo<AdjustCase>& info) { return std::string(info.param.name); });

}  // namespace
