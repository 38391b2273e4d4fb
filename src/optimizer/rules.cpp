// The peephole rules. Each is exact: the lines put in leave every register,
// flag and byte of memory that the code after them can read as the lines
// taken out would have left them. What the code after them can read is
// fixed by the generator's contract:
//   - HL holds the value being computed; it is always kept, except before a
//     conditional jump of a condition or a JMP, where a statement ends and
//     HL holds no value any more;
//   - DE holds a left operand only from its POP D to the operation that
//     uses it, or an address from its POP D to the store through it; after
//     that operation or store (and so at every label, jump and call) it is
//     free;
//   - A and the flags carry nothing from one generated sequence to the next
//     (the run-time routines leave them undefined, and a condition's flags
//     are used by the jump right after them); BC is never read;
//   - the words below SP hold nothing.
// A rule is tried where its last line is the window's newest one; the
// earliest-starting match wins, and among those the first in this table.
// Every rule takes fewer 8080 states than the lines it replaces.
#include "optimizer/optimizer.h"

namespace quindle {

namespace {

// The inline forms of the run-time loads, which later rules build on.
// A word at the address in HL, low byte first (as CCGINT):
#define LOAD_WORD "MOV A,M", "INX H", "MOV H,M", "MOV L,A"
// The char in A widened with its sign into HL (as CCSXT):
#define WIDEN "MOV L,A", "RLC", "SBB A", "MOV H,A"
// The test of a condition, jumping to its false label when HL is 0:
#define TEST "MOV A,H", "ORA L", "JZ {L}"

constexpr Rule rule_table[] = {
    // ---- Run-time loads in line -------------------------------------------------
    // CCGINT, CCGCHAR and CCSXT do exactly these lines; the routines leave A
    // and the flags undefined, the lines leave A = the low byte.
    {{"CALL CCGINT"}, {LOAD_WORD}},
    {{"CALL CCGCHAR"}, {"MOV A,M", WIDEN}},
    {{"CALL CCSXT"}, {WIDEN}},
    // The word on top of the stack: POP H reads it and PUSH H writes the
    // same word back; the one below it likewise, with the top word parked
    // in BC, which holds nothing.
    {{"LXI H,0", "DAD SP", LOAD_WORD}, {"POP H", "PUSH H"}},
    {{"LXI H,2", "DAD SP", LOAD_WORD}, {"POP B", "POP H", "PUSH H", "PUSH B"}},
    // That word as a right operand: the pushed left operand is the top
    // word BC took, and lands in DE.
    {{"PUSH H", "POP B", "POP H", "PUSH H", "PUSH B", "POP D"}, {"XCHG", "POP H", "PUSH H"}},
    {{"PUSH H", "POP B", "POP H", "PUSH H", "PUSH B", "DAD H", "POP D"}, {"XCHG", "POP H", "PUSH H", "DAD H"}},
    // A store of a constant or a static word into the top word or the one
    // below it: the word is popped and the value pushed in its place. DE
    // is free after the store.
    {{"LXI H,0", "DAD SP", "XCHG", "LXI H,{S}", "CALL CCPINT"}, {"LXI H,{S}", "POP B", "PUSH H"}},
    {{"LXI H,0", "DAD SP", "XCHG", "LHLD {S}", "CALL CCPINT"}, {"LHLD {S}", "POP B", "PUSH H"}},
    {{"LXI H,2", "DAD SP", "XCHG", "LXI H,{S}", "CALL CCPINT"}, {"LXI H,{S}", "POP B", "POP D", "PUSH H", "PUSH B"}},
    {{"LXI H,2", "DAD SP", "XCHG", "LHLD {S}", "CALL CCPINT"}, {"LHLD {S}", "POP B", "POP D", "PUSH H", "PUSH B"}},

    // ---- A right operand that needs no stack -------------------------------------
    // PUSH H / X / POP D with X loading HL without DE or the stack leaves DE
    // = the old HL and HL = X's value; XCHG / X does the same. The word that
    // PUSH H wrote lies below SP afterwards and is never read.
    {{"PUSH H", "LXI H,{S}", "POP D"}, {"XCHG", "LXI H,{S}"}},
    {{"PUSH H", "LHLD {S}", "POP D"}, {"XCHG", "LHLD {S}"}},
    {{"PUSH H", "LXI H,{k}", "DAD H", "POP D"}, {"XCHG", "LXI H,{2*k}"}},
    {{"PUSH H", "LHLD {S}", "DAD H", "POP D"}, {"XCHG", "LHLD {S}", "DAD H"}},
    {{"PUSH H", "LDA {S}", WIDEN, "POP D"}, {"XCHG", "LDA {S}", WIDEN}},
    // A stack variable's address, SP + n, is SP + (n - 2) once the push is
    // gone; with n >= 2 the object lies above the pushed word, so what is
    // read there is the same.
    {{"PUSH H", "LXI H,{n}", "DAD SP", "POP D"}, {"XCHG", "LXI H,{n-2}", "DAD SP"}},
    {{"PUSH H", "LXI H,{n}", "DAD SP", LOAD_WORD, "POP D"},
     {"XCHG", "LXI H,{n-2}", "DAD SP", LOAD_WORD},
     {{{'n', 2, 32767}}}},
    {{"PUSH H", "LXI H,{n}", "DAD SP", LOAD_WORD, "DAD H", "POP D"},
     {"XCHG", "LXI H,{n-2}", "DAD SP", LOAD_WORD, "DAD H"},
     {{{'n', 2, 32767}}}},
    {{"PUSH H", "LXI H,{n}", "DAD SP", "MOV A,M", WIDEN, "POP D"},
     {"XCHG", "LXI H,{n-2}", "DAD SP", "MOV A,M", WIDEN},
     {{{'n', 2, 32767}}}},
    // The left operand set into DE through HL: the LXI H after XCHG
    // overwrites HL, so only DE = S is left of the first two lines.
    {{"LXI H,{S}", "XCHG", "LXI H,{T}"}, {"LXI D,{S}", "LXI H,{T}"}},
    {{"LXI H,{S}", "XCHG", "LHLD {T}"}, {"LXI D,{S}", "LHLD {T}"}},

    // ---- Constant operands ---------------------------------------------------------
    // Sums of constants, and of an address and a constant, made by the
    // assembler; DE is free after the addition.
    {{"LXI D,{a}", "LXI H,{b}", "DAD D"}, {"LXI H,{a+b}"}},
    {{"LXI D,{a}", "LXI H,{b}", "CALL CCSUB"}, {"LXI H,{a-b}"}},
    // A negative or doubled constant is a constant; only HL is read after
    // CCNEG, and DAD H leaves nothing but the carry, which nobody reads.
    {{"LXI H,{k}", "CALL CCNEG"}, {"LXI H,{-k}"}},
    {{"LXI H,{k}", "DAD H"}, {"LXI H,{2*k}"}},
    {{"LXI D,{S}", "LXI H,{k}", "DAD D"}, {"LXI H,{S}+{k}"}, {{{'k', 0, 32767}}}},
    {{"LXI D,{S}", "LXI H,{k}", "DAD H", "DAD D"}, {"LXI H,{S}+{2*k}"}, {{{'k', 0, 16383}}}},
    // x + k and x - k with DE = x: the result is the same; DE, free after
    // the operation, holds k, -k or nothing in particular.
    {{"XCHG", "LXI H,1", "DAD D"}, {"INX H"}},
    {{"XCHG", "LXI H,2", "DAD D"}, {"INX H", "INX H"}},
    {{"XCHG", "LXI H,-1", "DAD D"}, {"DCX H"}},
    {{"XCHG", "LXI H,-2", "DAD D"}, {"DCX H", "DCX H"}},
    {{"XCHG", "LXI H,{S}", "DAD D"}, {"LXI D,{S}", "DAD D"}},
    {{"XCHG", "LXI H,1", "CALL CCSUB"}, {"DCX H"}},
    {{"XCHG", "LXI H,2", "CALL CCSUB"}, {"DCX H", "DCX H"}},
    {{"XCHG", "LXI H,-1", "CALL CCSUB"}, {"INX H"}},
    {{"XCHG", "LXI H,{k}", "CALL CCSUB"}, {"LXI D,{-k}", "DAD D"}},
    // x * 2^n and x << n are n doublings (modulo 2^16 either way).
    {{"XCHG", "LXI H,2", "CALL CCMULT"}, {"DAD H"}},
    {{"XCHG", "LXI H,4", "CALL CCMULT"}, {"DAD H", "DAD H"}},
    {{"XCHG", "LXI H,8", "CALL CCMULT"}, {"DAD H", "DAD H", "DAD H"}},
    {{"XCHG", "LXI H,1", "CALL CCASL"}, {"DAD H"}},
    {{"XCHG", "LXI H,2", "CALL CCASL"}, {"DAD H", "DAD H"}},
    {{"XCHG", "LXI H,3", "CALL CCASL"}, {"DAD H", "DAD H", "DAD H"}},

    // ---- Conditions on a char against a constant ----------------------------------
    // A char widened with its sign equals k (-128..127) exactly when its
    // byte equals k's low byte; signed order of chars is the unsigned order
    // of the bytes with the top bit flipped. HL is free after the jump.
    {{"MOV A,M", WIDEN, "XCHG", "LXI H,0", "CALL CCEQ", TEST}, {"MOV A,M", "ORA A", "JNZ {L}"}},
    {{"MOV A,M", WIDEN, "XCHG", "LXI H,0", "CALL CCNE", TEST}, {"MOV A,M", "ORA A", "JZ {L}"}},
    {{"MOV A,M", WIDEN, "XCHG", "LXI H,{k}", "CALL CCEQ", TEST},
     {"MOV A,M", "CPI {lo:k}", "JNZ {L}"},
     {{{'k', -128, 127}}}},
    {{"MOV A,M", WIDEN, "XCHG", "LXI H,{k}", "CALL CCNE", TEST},
     {"MOV A,M", "CPI {lo:k}", "JZ {L}"},
     {{{'k', -128, 127}}}},
    {{"MOV A,M", WIDEN, "XCHG", "LXI H,{k}", "CALL CCLT", TEST},
     {"MOV A,M", "XRI 128", "CPI {ls:k}", "JNC {L}"},
     {{{'k', -128, 127}}}},
    {{"MOV A,M", WIDEN, "XCHG", "LXI H,{k}", "CALL CCGE", TEST},
     {"MOV A,M", "XRI 128", "CPI {ls:k}", "JC {L}"},
     {{{'k', -128, 127}}}},
    {{"MOV A,M", WIDEN, "XCHG", "LXI H,{k}", "CALL CCLE", TEST},
     {"MOV A,M", "XRI 128", "CPI {ls:k+1}", "JNC {L}"},
     {{{'k', -128, 126}}}},
    {{"MOV A,M", WIDEN, "XCHG", "LXI H,{k}", "CALL CCGT", TEST},
     {"MOV A,M", "XRI 128", "CPI {ls:k+1}", "JC {L}"},
     {{{'k', -128, 126}}}},
    {{"LDA {S}", WIDEN, "XCHG", "LXI H,0", "CALL CCEQ", TEST}, {"LDA {S}", "ORA A", "JNZ {L}"}},
    {{"LDA {S}", WIDEN, "XCHG", "LXI H,0", "CALL CCNE", TEST}, {"LDA {S}", "ORA A", "JZ {L}"}},
    {{"LDA {S}", WIDEN, "XCHG", "LXI H,{k}", "CALL CCEQ", TEST},
     {"LDA {S}", "CPI {lo:k}", "JNZ {L}"},
     {{{'k', -128, 127}}}},
    {{"LDA {S}", WIDEN, "XCHG", "LXI H,{k}", "CALL CCNE", TEST},
     {"LDA {S}", "CPI {lo:k}", "JZ {L}"},
     {{{'k', -128, 127}}}},
    {{"LDA {S}", WIDEN, "XCHG", "LXI H,{k}", "CALL CCLT", TEST},
     {"LDA {S}", "XRI 128", "CPI {ls:k}", "JNC {L}"},
     {{{'k', -128, 127}}}},
    {{"LDA {S}", WIDEN, "XCHG", "LXI H,{k}", "CALL CCGE", TEST},
     {"LDA {S}", "XRI 128", "CPI {ls:k}", "JC {L}"},
     {{{'k', -128, 127}}}},
    {{"LDA {S}", WIDEN, "XCHG", "LXI H,{k}", "CALL CCLE", TEST},
     {"LDA {S}", "XRI 128", "CPI {ls:k+1}", "JNC {L}"},
     {{{'k', -128, 126}}}},
    {{"LDA {S}", WIDEN, "XCHG", "LXI H,{k}", "CALL CCGT", TEST},
     {"LDA {S}", "XRI 128", "CPI {ls:k+1}", "JC {L}"},
     {{{'k', -128, 126}}}},

    // ---- Conditions on a word against a constant ----------------------------------
    // With x in HL: x == k exactly when x - k is 0. HL and DE are free
    // after the jump.
    {{"XCHG", "LXI H,0", "CALL CCEQ", TEST}, {"MOV A,H", "ORA L", "JNZ {L}"}},
    {{"XCHG", "LXI H,0", "CALL CCNE", TEST}, {TEST}},
    {{"XCHG", "LXI H,1", "CALL CCEQ", TEST}, {"DCX H", "MOV A,H", "ORA L", "JNZ {L}"}},
    {{"XCHG", "LXI H,1", "CALL CCNE", TEST}, {"DCX H", TEST}},
    {{"XCHG", "LXI H,-1", "CALL CCEQ", TEST}, {"INX H", "MOV A,H", "ORA L", "JNZ {L}"}},
    {{"XCHG", "LXI H,-1", "CALL CCNE", TEST}, {"INX H", TEST}},
    {{"XCHG", "LXI H,{k}", "CALL CCEQ", TEST}, {"LXI D,{-k}", "DAD D", "MOV A,H", "ORA L", "JNZ {L}"}},
    {{"XCHG", "LXI H,{k}", "CALL CCNE", TEST}, {"LXI D,{-k}", "DAD D", TEST}},
    // x < 0 exactly when its sign bit is set.
    {{"XCHG", "LXI H,0", "CALL CCLT", TEST}, {"MOV A,H", "ORA A", "JP {L}"}},
    {{"XCHG", "LXI H,0", "CALL CCGE", TEST}, {"MOV A,H", "ORA A", "JM {L}"}},
    // Signed x < k is unsigned x' < k' with the sign bits flipped
    // (x' = x XOR 8000H); adding -k' to x' carries exactly when x' >= k'
    // (k' not 0, so k not -32768). x <= k is x < k + 1, x > k is x >= k + 1
    // (k not 32767).
    {{"XCHG", "LXI H,{k}", "CALL CCLT", TEST},
     {"MOV A,H", "XRI 128", "MOV H,A", "LXI D,{-k+32768}", "DAD D", "JC {L}"},
     {{{'k', -32767, 32767}}}},
    {{"XCHG", "LXI H,{k}", "CALL CCGE", TEST},
     {"MOV A,H", "XRI 128", "MOV H,A", "LXI D,{-k+32768}", "DAD D", "JNC {L}"},
     {{{'k', -32767, 32767}}}},
    {{"XCHG", "LXI H,{k}", "CALL CCLE", TEST},
     {"MOV A,H", "XRI 128", "MOV H,A", "LXI D,{-k+32767}", "DAD D", "JC {L}"},
     {{{'k', -32768, 32766}}}},
    {{"XCHG", "LXI H,{k}", "CALL CCGT", TEST},
     {"MOV A,H", "XRI 128", "MOV H,A", "LXI D,{-k+32767}", "DAD D", "JNC {L}"},
     {{{'k', -32768, 32766}}}},
    // Unsigned: adding -k carries exactly when x >= k (k not 0); x <= k is
    // x < k + 1 (k not 0FFFFH).
    {{"XCHG", "LXI H,{k}", "CALL CCULT", TEST}, {"LXI D,{-k}", "DAD D", "JC {L}"}, {{{'k', 1, 32767}, {}}}},
    {{"XCHG", "LXI H,{k}", "CALL CCULT", TEST}, {"LXI D,{-k}", "DAD D", "JC {L}"}, {{{'k', -32768, -1}, {}}}},
    {{"XCHG", "LXI H,{k}", "CALL CCUGE", TEST}, {"LXI D,{-k}", "DAD D", "JNC {L}"}, {{{'k', 1, 32767}, {}}}},
    {{"XCHG", "LXI H,{k}", "CALL CCUGE", TEST}, {"LXI D,{-k}", "DAD D", "JNC {L}"}, {{{'k', -32768, -1}, {}}}},
    {{"XCHG", "LXI H,{k}", "CALL CCULE", TEST}, {"LXI D,{-k-1}", "DAD D", "JC {L}"}, {{{'k', -32768, -2}}}},
    {{"XCHG", "LXI H,{k}", "CALL CCULE", TEST}, {"LXI D,{-k-1}", "DAD D", "JC {L}"}, {{{'k', 0, 32767}}}},
    {{"XCHG", "LXI H,{k}", "CALL CCUGT", TEST}, {"LXI D,{-k-1}", "DAD D", "JNC {L}"}, {{{'k', -32768, -2}}}},
    {{"XCHG", "LXI H,{k}", "CALL CCUGT", TEST}, {"LXI D,{-k-1}", "DAD D", "JNC {L}"}, {{{'k', 0, 32767}}}},

    // ---- Conditions on two words ----------------------------------------------------
    // CCCEQ sets the zero flag exactly when DE = HL; CCCMP sets the carry
    // exactly when DE < HL, signed (both in the run-time library); DE > HL
    // is HL < DE. Unsigned, DE - HL borrows exactly when DE < HL. HL and DE
    // are free after the jump.
    {{"CALL CCEQ", TEST}, {"CALL CCCEQ", "JNZ {L}"}},
    {{"CALL CCNE", TEST}, {"CALL CCCEQ", "JZ {L}"}},
    {{"CALL CCLT", TEST}, {"CALL CCCMP", "JNC {L}"}},
    {{"CALL CCGE", TEST}, {"CALL CCCMP", "JC {L}"}},
    {{"CALL CCGT", TEST}, {"XCHG", "CALL CCCMP", "JNC {L}"}},
    {{"CALL CCLE", TEST}, {"XCHG", "CALL CCCMP", "JC {L}"}},
    {{"CALL CCULT", TEST}, {"MOV A,E", "SUB L", "MOV A,D", "SBB H", "JNC {L}"}},
    {{"CALL CCUGE", TEST}, {"MOV A,E", "SUB L", "MOV A,D", "SBB H", "JC {L}"}},
    {{"CALL CCUGT", TEST}, {"MOV A,L", "SUB E", "MOV A,H", "SBB D", "JNC {L}"}},
    {{"CALL CCULE", TEST}, {"MOV A,L", "SUB E", "MOV A,H", "SBB D", "JC {L}"}},

    // ---- Conditions on a loaded value ------------------------------------------------
    // The value is 0 exactly when its bytes or'ed are 0; HL is free after
    // the jump, so it need not be loaded.
    {{LOAD_WORD, TEST}, {"MOV A,M", "INX H", "ORA M", "JZ {L}"}},
    {{LOAD_WORD, "MOV A,H", "ORA L", "JNZ {L}"}, {"MOV A,M", "INX H", "ORA M", "JNZ {L}"}},
    {{"MOV A,M", WIDEN, TEST}, {"MOV A,M", "ORA A", "JZ {L}"}},
    {{"LDA {S}", WIDEN, TEST}, {"LDA {S}", "ORA A", "JZ {L}"}},

    // ---- ++ and -- through an address -------------------------------------------------
    // With the address in HL: the word there goes up or down by one or two
    // and HL ends with its new value, as the load, step and CCPINT leave it;
    // DE, free after the store, holds the address.
    {{"PUSH H", LOAD_WORD, "INX H", "POP D", "CALL CCPINT"},
     {"MOV E,M", "INX H", "MOV D,M", "INX D", "MOV M,D", "DCX H", "MOV M,E", "XCHG"}},
    {{"PUSH H", LOAD_WORD, "INX H", "INX H", "POP D", "CALL CCPINT"},
     {"MOV E,M", "INX H", "MOV D,M", "INX D", "INX D", "MOV M,D", "DCX H", "MOV M,E", "XCHG"}},
    {{"PUSH H", LOAD_WORD, "DCX H", "POP D", "CALL CCPINT"},
     {"MOV E,M", "INX H", "MOV D,M", "DCX D", "MOV M,D", "DCX H", "MOV M,E", "XCHG"}},
    {{"PUSH H", LOAD_WORD, "DCX H", "DCX H", "POP D", "CALL CCPINT"},
     {"MOV E,M", "INX H", "MOV D,M", "DCX D", "DCX D", "MOV M,D", "DCX H", "MOV M,E", "XCHG"}},
    // The same on the top word of the stack, or the one below it (with the
    // top word parked in BC): popped, stepped and pushed back.
    {{"LXI H,0", "DAD SP", "PUSH H", LOAD_WORD, "INX H", "POP D", "CALL CCPINT"}, {"POP H", "INX H", "PUSH H"}},
    {{"LXI H,0", "DAD SP", "PUSH H", LOAD_WORD, "INX H", "INX H", "POP D", "CALL CCPINT"},
     {"POP H", "INX H", "INX H", "PUSH H"}},
    {{"LXI H,0", "DAD SP", "PUSH H", LOAD_WORD, "DCX H", "POP D", "CALL CCPINT"}, {"POP H", "DCX H", "PUSH H"}},
    {{"LXI H,0", "DAD SP", "PUSH H", LOAD_WORD, "DCX H", "DCX H", "POP D", "CALL CCPINT"},
     {"POP H", "DCX H", "DCX H", "PUSH H"}},
    {{"LXI H,2", "DAD SP", "PUSH H", LOAD_WORD, "INX H", "POP D", "CALL CCPINT"},
     {"POP B", "POP H", "INX H", "PUSH H", "PUSH B"}},
    {{"LXI H,2", "DAD SP", "PUSH H", LOAD_WORD, "INX H", "INX H", "POP D", "CALL CCPINT"},
     {"POP B", "POP H", "INX H", "INX H", "PUSH H", "PUSH B"}},
    {{"LXI H,2", "DAD SP", "PUSH H", LOAD_WORD, "DCX H", "POP D", "CALL CCPINT"},
     {"POP B", "POP H", "DCX H", "PUSH H", "PUSH B"}},
    {{"LXI H,2", "DAD SP", "PUSH H", LOAD_WORD, "DCX H", "DCX H", "POP D", "CALL CCPINT"},
     {"POP B", "POP H", "DCX H", "DCX H", "PUSH H", "PUSH B"}},
    // A char: its byte goes up or down by one (the low byte of the widened
    // value plus one), and HL ends with the widened old value plus one.
    {{"PUSH H", "MOV A,M", WIDEN, "INX H", "POP D", "MOV A,L", "STAX D"},
     {"MOV A,M", "INR M", WIDEN, "INX H"}},
    {{"PUSH H", "MOV A,M", WIDEN, "DCX H", "POP D", "MOV A,L", "STAX D"},
     {"MOV A,M", "DCR M", WIDEN, "DCX H"}},

    // ---- Values nobody reads ----------------------------------------------------------
    // A JMP ends a statement: HL and DE hold nothing there.
    {{"INX H", "JMP {L}"}, {"JMP {L}"}},
    {{"DCX H", "JMP {L}"}, {"JMP {L}"}},
    {{"XCHG", "JMP {L}"}, {"JMP {L}"}},
    // HL is overwritten before it is read; INX and DCX set no flags.
    {{"INX H", "LXI H,{S}"}, {"LXI H,{S}"}},
    {{"DCX H", "LXI H,{S}"}, {"LXI H,{S}"}},
    {{"INX H", "LHLD {S}"}, {"LHLD {S}"}},
    {{"DCX H", "LHLD {S}"}, {"LHLD {S}"}},
    // PUSH H / POP H leaves everything as it was but the word below SP;
    // so does PUSH B / POP B around a load of HL (a local made room for and
    // at once given its value).
    {{"PUSH H", "POP H"}, {}},
    {{"PUSH B", "LXI H,{S}", "POP B"}, {"LXI H,{S}"}},
    {{"PUSH B", "LHLD {S}", "POP B"}, {"LHLD {S}"}},
};

#undef LOAD_WORD
#undef WIDEN
#undef TEST

}  // namespace

static_assert(sizeof rule_table / sizeof rule_table[0] <= rule_capacity, "the rule table is full");

const Rule* const rules = rule_table;
const int rule_count = static_cast<int>(sizeof rule_table / sizeof rule_table[0]);

}  // namespace quindle
