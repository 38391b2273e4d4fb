// The peephole optimizer: a table of (lines in, lines out) for every rule,
// the places where no rule may fire, and for every rule of the table a run
// of the lines taken out and the lines put in on a small 8080 model, from
// many starting states, which must leave the same machine as far as the
// code after them can tell.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "harness.h"
#include "optimizer/optimizer.h"
#include "output/output.h"

namespace {

using Lines = std::vector<std::string>;

// Holds what the last run produced. It lives outside the functions because the sink is a plain
// function with no argument through which a place for its lines could be passed. Code that starts
// a window must clear it first, or lines of an earlier run would stand in front.
Lines sunk;
// The sink given to start_optimizer. Each text is built from its pointer and its length, not up to
// a terminating zero, and copied, so that sunk does not depend on the window's storage after the
// call. Lines arrive here without their leading tab, which is why the tables are written without
// tabs.
void keep_line(const quindle::WindowText* lines, int count) {
    for (int i = 0; i < count; ++i) sunk.emplace_back(lines[i].text.data(), static_cast<std::size_t>(lines[i].length));
}

// The lines through a fresh window, as the output channel hands them over:
// instruction lines with their tab; any other line is shown as it came,
// between brackets, where the window let it through.
Lines optimized(const Lines& in) {
    // Cleared before the window starts, so that the result holds this run alone.
    sunk.clear();
    quindle::start_optimizer(keep_line);
    for (const std::string& line : in) {
        // The empty test comes first, since line[0] and back() need at least one character. "LXI
        // H,7" counts as an instruction and gets a tab; ";c" and "CC4:" do not.
        bool instruction = !line.empty() && line[0] != ';' && line.back() != ':';
        std::string text = instruction ? "\t" + line : line;
        // A false answer means that the window did not take the line, so it is put into sunk here,
        // by hand. For the order to come out right, the lines waiting in the window must have
        // reached keep_line before the call returns; the brackets make that visible in the
        // expected lists.
        if (!quindle::optimizer_line(text.data(), static_cast<int>(text.size()))) sunk.push_back("[" + line + "]");
    }
    // The window holds lines back in case a later one completes a pattern. Without the flush a
    // short case would come back empty, because all its lines would still be waiting.
    quindle::optimizer_flush();
    // Returned as a copy, so a result stays valid when the next call clears sunk.
    return sunk;
}

// Lines given to the window and the exact lines expected from it, both without tabs. The second
// list is the state after no more rules match, so it may be the work of several rules in turn and
// not of a single one.
struct Case {
    Lines in;
    Lines out;
};

// ---- One case for every rule ------------------------------------------------------

const Case rewrites[] = {
    // Run-time loads in line.
    {{"LHLD QZP", "CALL CCGINT"}, {"LHLD QZP", "MOV A,M", "INX H", "MOV H,M", "MOV L,A"}},
    {{"LHLD QZP", "CALL CCGCHAR"}, {"LHLD QZP", "MOV A,M", "MOV L,A", "RLC", "SBB A", "MOV H,A"}},
    {{"LDA QZC", "CALL CCSXT"}, {"LDA QZC", "MOV L,A", "RLC", "SBB A", "MOV H,A"}},
    {{"LXI H,0", "DAD SP", "CALL CCGINT"}, {"POP H", "PUSH H"}},
    {{"LXI H,2", "DAD SP", "CALL CCGINT"}, {"POP B", "POP H", "PUSH H", "PUSH B"}},
    {{"PUSH H", "LXI H,4", "DAD SP", "CALL CCGINT", "POP D"}, {"XCHG", "POP B", "POP H", "PUSH H", "PUSH B"}},
    {{"LXI H,0", "DAD SP", "PUSH H", "LXI H,5", "POP D", "CALL CCPINT"}, {"LXI H,5", "POP B", "PUSH H"}},
    {{"LXI H,0", "DAD SP", "PUSH H", "LHLD QZN", "POP D", "CALL CCPINT"}, {"LHLD QZN", "POP B", "PUSH H"}},
    {{"LXI H,2", "DAD SP", "PUSH H", "LXI H,5", "POP D", "CALL CCPINT"},
     {"LXI H,5", "POP B", "POP D", "PUSH H", "PUSH B"}},
    {{"LXI H,2", "DAD SP", "PUSH H", "LHLD QZN", "POP D", "CALL CCPINT"},
     {"LHLD QZN", "POP B", "POP D", "PUSH H", "PUSH B"}},
    // Right operands without the stack.
    {{"PUSH H", "LXI H,7", "POP D"}, {"XCHG", "LXI H,7"}},
    {{"PUSH H", "LXI H,CC1+4", "POP D"}, {"XCHG", "LXI H,CC1+4"}},
    {{"PUSH H", "LHLD QZN", "POP D"}, {"XCHG", "LHLD QZN"}},
    {{"PUSH H", "LXI H,3", "DAD H", "POP D"}, {"XCHG", "LXI H,6"}},
    {{"PUSH H", "LXI H,20000", "DAD H", "POP D"}, {"XCHG", "LXI H,-25536"}},
    {{"PUSH H", "LHLD QZN", "DAD H", "POP D"}, {"XCHG", "LHLD QZN", "DAD H"}},
    {{"PUSH H", "LDA QZC", "CALL CCSXT", "POP D"}, {"XCHG", "LDA QZC", "MOV L,A", "RLC", "SBB A", "MOV H,A"}},
    {{"PUSH H", "LXI H,6", "DAD SP", "POP D"}, {"XCHG", "LXI H,4", "DAD SP"}},
    {{"PUSH H", "LXI H,6", "DAD SP", "CALL CCGINT", "POP D"},
     {"XCHG", "LXI H,4", "DAD SP", "MOV A,M", "INX H", "MOV H,M", "MOV L,A"}},
    {{"PUSH H", "LXI H,2", "DAD SP", "CALL CCGINT", "POP D"}, {"XCHG", "POP H", "PUSH H"}},
    {{"LHLD QZN", "PUSH H", "POP B", "POP H", "PUSH H", "PUSH B", "POP D"}, {"LHLD QZN", "XCHG", "POP H", "PUSH H"}},
    {{"LHLD QZN", "PUSH H", "POP B", "POP H", "PUSH H", "PUSH B", "DAD H", "POP D"},
     {"LHLD QZN", "XCHG", "POP H", "PUSH H", "DAD H"}},
    {{"PUSH H", "LXI H,6", "DAD SP", "CALL CCGINT", "DAD H", "POP D"},
     {"XCHG", "LXI H,4", "DAD SP", "MOV A,M", "INX H", "MOV H,M", "MOV L,A", "DAD H"}},
    {{"PUSH H", "LXI H,5", "DAD SP", "CALL CCGCHAR", "POP D"},
     {"XCHG", "LXI H,3", "DAD SP", "MOV A,M", "MOV L,A", "RLC", "SBB A", "MOV H,A"}},
    {{"LXI H,QZA", "PUSH H", "LXI H,3", "POP D"}, {"LXI D,QZA", "LXI H,3"}},
    {{"LXI H,QZA", "PUSH H", "LHLD QZI", "POP D"}, {"LXI D,QZA", "LHLD QZI"}},
    // Constant operands.
    {{"LXI H,200", "PUSH H", "LXI H,1", "POP D", "CALL CCSUB"}, {"LXI H,199"}},
    {{"LXI H,30000", "PUSH H", "LXI H,5000", "POP D", "DAD D"}, {"LXI H,-30536"}},
    {{"LXI H,QZA", "PUSH H", "LXI H,3", "POP D", "DAD D"}, {"LXI H,QZA+3"}},
    {{"LXI H,CC1+2", "PUSH H", "LXI H,3", "POP D", "DAD D"}, {"LXI H,CC1+2+3"}},
    {{"LXI H,QZA", "PUSH H", "LXI H,3", "DAD H", "POP D", "DAD D"}, {"LXI H,QZA+6"}},
    {{"LXI H,1", "CALL CCNEG"}, {"LXI H,-1"}},
    {{"LXI H,-32768", "CALL CCNEG"}, {"LXI H,-32768"}},
    {{"LXI H,7", "DAD H"}, {"LXI H,14"}},
    {{"LHLD QZN", "PUSH H", "LXI H,1", "CALL CCNEG", "POP D", "CALL CCEQ", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZN", "INX H", "MOV A,H", "ORA L", "JNZ CC3"}},
    {{"PUSH H", "LXI H,1", "POP D", "DAD D"}, {"INX H"}},
    {{"PUSH H", "LXI H,2", "POP D", "DAD D"}, {"INX H", "INX H"}},
    {{"PUSH H", "LXI H,-1", "POP D", "DAD D"}, {"DCX H"}},
    {{"PUSH H", "LXI H,-2", "POP D", "DAD D"}, {"DCX H", "DCX H"}},
    {{"PUSH H", "LXI H,40", "POP D", "DAD D"}, {"LXI D,40", "DAD D"}},
    {{"PUSH H", "LXI H,1", "DAD H", "POP D", "DAD D"}, {"INX H", "INX H"}},
    {{"PUSH H", "LXI H,1", "POP D", "CALL CCSUB"}, {"DCX H"}},
    {{"PUSH H", "LXI H,2", "POP D", "CALL CCSUB"}, {"DCX H", "DCX H"}},
    {{"PUSH H", "LXI H,-1", "POP D", "CALL CCSUB"}, {"INX H"}},
    {{"PUSH H", "LXI H,48", "POP D", "CALL CCSUB"}, {"LXI D,-48", "DAD D"}},
    {{"PUSH H", "LXI H,-32768", "POP D", "CALL CCSUB"}, {"LXI D,-32768", "DAD D"}},
    {{"PUSH H", "LXI H,2", "POP D", "CALL CCMULT"}, {"DAD H"}},
    {{"PUSH H", "LXI H,4", "POP D", "CALL CCMULT"}, {"DAD H", "DAD H"}},
    {{"PUSH H", "LXI H,8", "POP D", "CALL CCMULT"}, {"DAD H", "DAD H", "DAD H"}},
    {{"PUSH H", "LXI H,1", "POP D", "CALL CCASL"}, {"DAD H"}},
    {{"PUSH H", "LXI H,2", "POP D", "CALL CCASL"}, {"DAD H", "DAD H"}},
    {{"PUSH H", "LXI H,3", "POP D", "CALL CCASL"}, {"DAD H", "DAD H", "DAD H"}},
    // Conditions on a char against a constant.
    {{"LHLD QZS", "CALL CCGCHAR", "PUSH H", "LXI H,0", "POP D", "CALL CCEQ", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZS", "MOV A,M", "ORA A", "JNZ CC3"}},
    {{"LHLD QZS", "CALL CCGCHAR", "PUSH H", "LXI H,0", "POP D", "CALL CCNE", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZS", "MOV A,M", "ORA A", "JZ CC3"}},
    {{"LHLD QZS", "CALL CCGCHAR", "PUSH H", "LXI H,-1", "POP D", "CALL CCEQ", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZS", "MOV A,M", "CPI 255", "JNZ CC3"}},
    {{"LHLD QZS", "CALL CCGCHAR", "PUSH H", "LXI H,10", "POP D", "CALL CCNE", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZS", "MOV A,M", "CPI 10", "JZ CC3"}},
    {{"LHLD QZS", "CALL CCGCHAR", "PUSH H", "LXI H,97", "POP D", "CALL CCLT", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZS", "MOV A,M", "XRI 128", "CPI 225", "JNC CC3"}},
    {{"LHLD QZS", "CALL CCGCHAR", "PUSH H", "LXI H,-5", "POP D", "CALL CCGE", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZS", "MOV A,M", "XRI 128", "CPI 123", "JC CC3"}},
    {{"LHLD QZS", "CALL CCGCHAR", "PUSH H", "LXI H,122", "POP D", "CALL CCLE", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZS", "MOV A,M", "XRI 128", "CPI 251", "JNC CC3"}},
    {{"LHLD QZS", "CALL CCGCHAR", "PUSH H", "LXI H,32", "POP D", "CALL CCGT", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZS", "MOV A,M", "XRI 128", "CPI 161", "JC CC3"}},
    {{"LDA QZC", "CALL CCSXT", "PUSH H", "LXI H,0", "POP D", "CALL CCEQ", "MOV A,H", "ORA L", "JZ CC3"},
     {"LDA QZC", "ORA A", "JNZ CC3"}},
    {{"LDA QZC", "CALL CCSXT", "PUSH H", "LXI H,0", "POP D", "CALL CCNE", "MOV A,H", "ORA L", "JZ CC3"},
     {"LDA QZC", "ORA A", "JZ CC3"}},
    {{"LDA QZC", "CALL CCSXT", "PUSH H", "LXI H,65", "POP D", "CALL CCEQ", "MOV A,H", "ORA L", "JZ CC3"},
     {"LDA QZC", "CPI 65", "JNZ CC3"}},
    {{"LDA QZC", "CALL CCSXT", "PUSH H", "LXI H,65", "POP D", "CALL CCNE", "MOV A,H", "ORA L", "JZ CC3"},
     {"LDA QZC", "CPI 65", "JZ CC3"}},
    {{"LDA QZC", "CALL CCSXT", "PUSH H", "LXI H,-128", "POP D", "CALL CCLT", "MOV A,H", "ORA L", "JZ CC3"},
     {"LDA QZC", "XRI 128", "CPI 0", "JNC CC3"}},
    {{"LDA QZC", "CALL CCSXT", "PUSH H", "LXI H,127", "POP D", "CALL CCGE", "MOV A,H", "ORA L", "JZ CC3"},
     {"LDA QZC", "XRI 128", "CPI 255", "JC CC3"}},
    {{"LDA QZC", "CALL CCSXT", "PUSH H", "LXI H,-128", "POP D", "CALL CCLE", "MOV A,H", "ORA L", "JZ CC3"},
     {"LDA QZC", "XRI 128", "CPI 1", "JNC CC3"}},
    {{"LDA QZC", "CALL CCSXT", "PUSH H", "LXI H,126", "POP D", "CALL CCGT", "MOV A,H", "ORA L", "JZ CC3"},
     {"LDA QZC", "XRI 128", "CPI 255", "JC CC3"}},
    // Conditions on a word against a constant.
    {{"LHLD QZN", "PUSH H", "LXI H,0", "POP D", "CALL CCEQ", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZN", "MOV A,H", "ORA L", "JNZ CC3"}},
    {{"LHLD QZN", "PUSH H", "LXI H,0", "POP D", "CALL CCNE", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZN", "MOV A,H", "ORA L", "JZ CC3"}},
    {{"LHLD QZN", "PUSH H", "LXI H,1", "POP D", "CALL CCEQ", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZN", "DCX H", "MOV A,H", "ORA L", "JNZ CC3"}},
    {{"LHLD QZN", "PUSH H", "LXI H,1", "POP D", "CALL CCNE", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZN", "DCX H", "MOV A,H", "ORA L", "JZ CC3"}},
    {{"LHLD QZN", "PUSH H", "LXI H,-1", "POP D", "CALL CCEQ", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZN", "INX H", "MOV A,H", "ORA L", "JNZ CC3"}},
    {{"LHLD QZN", "PUSH H", "LXI H,-1", "POP D", "CALL CCNE", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZN", "INX H", "MOV A,H", "ORA L", "JZ CC3"}},
    {{"LHLD QZN", "PUSH H", "LXI H,300", "POP D", "CALL CCEQ", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZN", "LXI D,-300", "DAD D", "MOV A,H", "ORA L", "JNZ CC3"}},
    {{"LHLD QZN", "PUSH H", "LXI H,300", "POP D", "CALL CCNE", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZN", "LXI D,-300", "DAD D", "MOV A,H", "ORA L", "JZ CC3"}},
    {{"LHLD QZN", "PUSH H", "LXI H,0", "POP D", "CALL CCLT", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZN", "MOV A,H", "ORA A", "JP CC3"}},
    {{"LHLD QZN", "PUSH H", "LXI H,0", "POP D", "CALL CCGE", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZN", "MOV A,H", "ORA A", "JM CC3"}},
    {{"LHLD QZN", "PUSH H", "LXI H,1000", "POP D", "CALL CCLT", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZN", "MOV A,H", "XRI 128", "MOV H,A", "LXI D,31768", "DAD D", "JC CC3"}},
    {{"LHLD QZN", "PUSH H", "LXI H,-3", "POP D", "CALL CCGE", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZN", "MOV A,H", "XRI 128", "MOV H,A", "LXI D,-32765", "DAD D", "JNC CC3"}},
    {{"LHLD QZN", "PUSH H", "LXI H,9", "POP D", "CALL CCLE", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZN", "MOV A,H", "XRI 128", "MOV H,A", "LXI D,32758", "DAD D", "JC CC3"}},
    {{"LHLD QZN", "PUSH H", "LXI H,9", "POP D", "CALL CCGT", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZN", "MOV A,H", "XRI 128", "MOV H,A", "LXI D,32758", "DAD D", "JNC CC3"}},
    {{"LHLD QZP", "PUSH H", "LXI H,100", "POP D", "CALL CCULT", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZP", "LXI D,-100", "DAD D", "JC CC3"}},
    {{"LHLD QZP", "PUSH H", "LXI H,-100", "POP D", "CALL CCULT", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZP", "LXI D,100", "DAD D", "JC CC3"}},
    {{"LHLD QZP", "PUSH H", "LXI H,100", "POP D", "CALL CCUGE", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZP", "LXI D,-100", "DAD D", "JNC CC3"}},
    {{"LHLD QZP", "PUSH H", "LXI H,-100", "POP D", "CALL CCUGE", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZP", "LXI D,100", "DAD D", "JNC CC3"}},
    {{"LHLD QZP", "PUSH H", "LXI H,-100", "POP D", "CALL CCULE", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZP", "LXI D,99", "DAD D", "JC CC3"}},
    {{"LHLD QZP", "PUSH H", "LXI H,0", "POP D", "CALL CCULE", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZP", "LXI D,-1", "DAD D", "JC CC3"}},
    {{"LHLD QZP", "PUSH H", "LXI H,-100", "POP D", "CALL CCUGT", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZP", "LXI D,99", "DAD D", "JNC CC3"}},
    {{"LHLD QZP", "PUSH H", "LXI H,100", "POP D", "CALL CCUGT", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZP", "LXI D,-101", "DAD D", "JNC CC3"}},
    // Conditions on two words.
    {{"POP D", "CALL CCEQ", "MOV A,H", "ORA L", "JZ CC3"}, {"POP D", "CALL CCCEQ", "JNZ CC3"}},
    {{"POP D", "CALL CCNE", "MOV A,H", "ORA L", "JZ CC3"}, {"POP D", "CALL CCCEQ", "JZ CC3"}},
    {{"POP D", "CALL CCLT", "MOV A,H", "ORA L", "JZ CC3"}, {"POP D", "CALL CCCMP", "JNC CC3"}},
    {{"POP D", "CALL CCGE", "MOV A,H", "ORA L", "JZ CC3"}, {"POP D", "CALL CCCMP", "JC CC3"}},
    {{"POP D", "CALL CCGT", "MOV A,H", "ORA L", "JZ CC3"}, {"POP D", "XCHG", "CALL CCCMP", "JNC CC3"}},
    {{"POP D", "CALL CCLE", "MOV A,H", "ORA L", "JZ CC3"}, {"POP D", "XCHG", "CALL CCCMP", "JC CC3"}},
    {{"POP D", "CALL CCULT", "MOV A,H", "ORA L", "JZ CC3"}, {"POP D", "MOV A,E", "SUB L", "MOV A,D", "SBB H", "JNC CC3"}},
    {{"POP D", "CALL CCUGE", "MOV A,H", "ORA L", "JZ CC3"}, {"POP D", "MOV A,E", "SUB L", "MOV A,D", "SBB H", "JC CC3"}},
    {{"POP D", "CALL CCUGT", "MOV A,H", "ORA L", "JZ CC3"}, {"POP D", "MOV A,L", "SUB E", "MOV A,H", "SBB D", "JNC CC3"}},
    {{"POP D", "CALL CCULE", "MOV A,H", "ORA L", "JZ CC3"}, {"POP D", "MOV A,L", "SUB E", "MOV A,H", "SBB D", "JC CC3"}},
    // Conditions on a loaded value.
    {{"LXI H,4", "DAD SP", "CALL CCGINT", "MOV A,H", "ORA L", "JZ CC3"},
     {"LXI H,4", "DAD SP", "MOV A,M", "INX H", "ORA M", "JZ CC3"}},
    {{"LXI H,4", "DAD SP", "CALL CCGINT", "PUSH H", "LXI H,0", "POP D", "CALL CCEQ", "MOV A,H", "ORA L", "JZ CC3"},
     {"LXI H,4", "DAD SP", "MOV A,M", "INX H", "ORA M", "JNZ CC3"}},
    {{"LXI H,4", "DAD SP", "CALL CCGCHAR", "MOV A,H", "ORA L", "JZ CC3"},
     {"LXI H,4", "DAD SP", "MOV A,M", "ORA A", "JZ CC3"}},
    {{"LDA QZC", "CALL CCSXT", "MOV A,H", "ORA L", "JZ CC3"}, {"LDA QZC", "ORA A", "JZ CC3"}},
    // ++ and -- through an address.
    {{"LXI H,6", "DAD SP", "PUSH H", "CALL CCGINT", "INX H", "POP D", "CALL CCPINT"},
     {"LXI H,6", "DAD SP", "MOV E,M", "INX H", "MOV D,M", "INX D", "MOV M,D", "DCX H", "MOV M,E", "XCHG"}},
    {{"LXI H,6", "DAD SP", "PUSH H", "CALL CCGINT", "INX H", "INX H", "POP D", "CALL CCPINT"},
     {"LXI H,6", "DAD SP", "MOV E,M", "INX H", "MOV D,M", "INX D", "INX D", "MOV M,D", "DCX H", "MOV M,E", "XCHG"}},
    {{"LXI H,6", "DAD SP", "PUSH H", "CALL CCGINT", "DCX H", "POP D", "CALL CCPINT"},
     {"LXI H,6", "DAD SP", "MOV E,M", "INX H", "MOV D,M", "DCX D", "MOV M,D", "DCX H", "MOV M,E", "XCHG"}},
    {{"LXI H,6", "DAD SP", "PUSH H", "CALL CCGINT", "DCX H", "DCX H", "POP D", "CALL CCPINT"},
     {"LXI H,6", "DAD SP", "MOV E,M", "INX H", "MOV D,M", "DCX D", "DCX D", "MOV M,D", "DCX H", "MOV M,E", "XCHG"}},
    {{"LXI H,1", "DAD SP", "PUSH H", "CALL CCGCHAR", "INX H", "POP D", "MOV A,L", "STAX D"},
     {"LXI H,1", "DAD SP", "MOV A,M", "INR M", "MOV L,A", "RLC", "SBB A", "MOV H,A", "INX H"}},
    {{"LXI H,1", "DAD SP", "PUSH H", "CALL CCGCHAR", "DCX H", "POP D", "MOV A,L", "STAX D"},
     {"LXI H,1", "DAD SP", "MOV A,M", "DCR M", "MOV L,A", "RLC", "SBB A", "MOV H,A", "DCX H"}},
    {{"LXI H,0", "DAD SP", "PUSH H", "CALL CCGINT", "INX H", "POP D", "CALL CCPINT"}, {"POP H", "INX H", "PUSH H"}},
    {{"LXI H,0", "DAD SP", "PUSH H", "CALL CCGINT", "INX H", "INX H", "POP D", "CALL CCPINT"},
     {"POP H", "INX H", "INX H", "PUSH H"}},
    {{"LXI H,0", "DAD SP", "PUSH H", "CALL CCGINT", "DCX H", "POP D", "CALL CCPINT"}, {"POP H", "DCX H", "PUSH H"}},
    {{"LXI H,0", "DAD SP", "PUSH H", "CALL CCGINT", "DCX H", "DCX H", "POP D", "CALL CCPINT"},
     {"POP H", "DCX H", "DCX H", "PUSH H"}},
    {{"LXI H,2", "DAD SP", "PUSH H", "CALL CCGINT", "INX H", "POP D", "CALL CCPINT"},
     {"POP B", "POP H", "INX H", "PUSH H", "PUSH B"}},
    {{"LXI H,2", "DAD SP", "PUSH H", "CALL CCGINT", "INX H", "INX H", "POP D", "CALL CCPINT"},
     {"POP B", "POP H", "INX H", "INX H", "PUSH H", "PUSH B"}},
    {{"LXI H,2", "DAD SP", "PUSH H", "CALL CCGINT", "DCX H", "POP D", "CALL CCPINT"},
     {"POP B", "POP H", "DCX H", "PUSH H", "PUSH B"}},
    {{"LXI H,2", "DAD SP", "PUSH H", "CALL CCGINT", "DCX H", "DCX H", "POP D", "CALL CCPINT"},
     {"POP B", "POP H", "DCX H", "DCX H", "PUSH H", "PUSH B"}},
    // Values nobody reads.
    {{"LHLD QZN", "INX H", "SHLD QZN", "DCX H", "JMP CC2"}, {"LHLD QZN", "INX H", "SHLD QZN", "JMP CC2"}},
    {{"LHLD QZN", "INX H", "JMP CC2"}, {"LHLD QZN", "JMP CC2"}},
    {{"LXI H,6", "DAD SP", "PUSH H", "CALL CCGINT", "INX H", "POP D", "CALL CCPINT", "DCX H", "JMP CC2"},
     {"LXI H,6", "DAD SP", "MOV E,M", "INX H", "MOV D,M", "INX D", "MOV M,D", "DCX H", "MOV M,E", "JMP CC2"}},
    {{"LXI H,2", "DAD SP", "PUSH H", "CALL CCGINT", "INX H", "POP D", "CALL CCPINT", "DCX H", "JMP CC2"},
     {"POP B", "POP H", "INX H", "PUSH H", "PUSH B", "JMP CC2"}},
    {{"SHLD QZN", "DCX H", "LXI H,3"}, {"SHLD QZN", "LXI H,3"}},
    {{"SHLD QZN", "INX H", "LXI H,3"}, {"SHLD QZN", "LXI H,3"}},
    {{"SHLD QZN", "DCX H", "LHLD QZM"}, {"SHLD QZN", "LHLD QZM"}},
    {{"SHLD QZN", "INX H", "LHLD QZM"}, {"SHLD QZN", "LHLD QZM"}},
    {{"LHLD QZN", "PUSH H", "POP H"}, {"LHLD QZN"}},
    {{"PUSH B", "LXI H,0", "DAD SP", "PUSH H", "LXI H,0", "POP D", "CALL CCPINT"}, {"LXI H,0", "PUSH H"}},
    {{"PUSH B", "LHLD QZN", "POP B"}, {"LHLD QZN"}},
};

// ---- Places where nothing may change ---------------------------------------------

const Lines left_alone[] = {
    // A label line between the lines of a pattern.
    {"PUSH H", "LXI H,7", "CC4:", "POP D"},
    {"CALL CCEQ", "MOV A,H", "ORA L", "CC9:", "JZ CC3"},
    {"INX H", "CC2:", "JMP CC2"},
    // A comment line (an echoed source line) between them.
    {"PUSH H", "LXI H,7", ";x = 7;", "POP D"},
    // Registers still live: HL is the value returned or passed on, DE the
    // left operand still to be used, HL after a conditional jump that does
    // not end a condition.
    {"LHLD QZN", "INX H", "RET"},
    {"LHLD QZN", "DCX H", "PUSH H"},
    {"XCHG", "LXI H,2", "DAD SP"},
    {"LXI H,1", "XCHG", "PUSH H"},
    {"LXI D,QZA", "LXI H,-3", "DAD D"},
    {"LXI H,4", "DAD SP", "XCHG", "LXI H,5", "CALL CCPINT"},
    {"XCHG", "LXI H,1", "CALL CCDIV"},
    {"PUSH H", "LXI H,1", "CALL QZF", "POP D"},
    // A location-counter operand stays where it is.
    {"PUSH H", "LXI H,$+5", "POP D"},
    {"LXI H,QZF", "XCHG", "LXI H,$+5"},
};

// Operands out of range of a rule: a char against a constant it cannot
// equal, the most negative and most positive words where k + 1 would
// wrap, an unsigned comparison with 0 or 0FFFFH, a word read where the
// push was. The rule meant for them does not fire; a more general one may.
const Case out_of_range[] = {
    {{"LHLD QZS", "CALL CCGCHAR", "XCHG", "LXI H,200", "CALL CCEQ", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZS", "MOV A,M", "MOV L,A", "RLC", "SBB A", "MOV H,A", "LXI D,-200", "DAD D", "MOV A,H", "ORA L",
      "JNZ CC3"}},
    {{"LHLD QZS", "CALL CCGCHAR", "XCHG", "LXI H,127", "CALL CCLE", "MOV A,H", "ORA L", "JZ CC3"},
     {"LHLD QZS", "MOV A,M", "MOV L,A", "RLC", "SBB A", "MOV H,A", "MOV A,H", "XRI 128", "MOV H,A", "LXI D,32640",
      "DAD D", "JC CC3"}},
    {{"XCHG", "LXI H,-32768", "CALL CCLT", "MOV A,H", "ORA L", "JZ CC3"},
     {"XCHG", "LXI H,-32768", "CALL CCCMP", "JNC CC3"}},
    {{"XCHG", "LXI H,32767", "CALL CCGT", "MOV A,H", "ORA L", "JZ CC3"},
     {"XCHG", "LXI H,32767", "XCHG", "CALL CCCMP", "JNC CC3"}},
    {{"XCHG", "LXI H,0", "CALL CCULT", "MOV A,H", "ORA L", "JZ CC3"},
     {"XCHG", "LXI H,0", "MOV A,E", "SUB L", "MOV A,D", "SBB H", "JNC CC3"}},
    {{"XCHG", "LXI H,-1", "CALL CCUGT", "MOV A,H", "ORA L", "JZ CC3"},
     {"XCHG", "LXI H,-1", "MOV A,L", "SUB E", "MOV A,H", "SBB D", "JNC CC3"}},
    {{"PUSH H", "LXI H,1", "DAD SP", "CALL CCGINT", "POP D"},
     {"PUSH H", "LXI H,1", "DAD SP", "MOV A,M", "INX H", "MOV H,M", "MOV L,A", "POP D"}},
};

// Compares texts, not meaning, so a changed rule needs its expected lines changed too. The numbers
// can be checked by hand. For a word n < 1000, XRI 128 on the high byte adds 32768, which puts
// signed values in unsigned order; 1000 becomes 33768, and 65536 - 33768 = 31768 is the constant
// for DAD D. It carries exactly when n >= 1000, so JC leaves on the false condition. For a char c
// < 97 the same shift gives 97 + 128 = 225 for CPI.
TEST(OptimizerRules, EachRuleRewritesItsLines) {
    for (const Case& c : rewrites) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        EXPECT_EQ(optimized(c.in), c.out);
    }
}

// The expected lines are mostly still rewritten, only by a more general rule. A sign-extended char
// lies in -128..127, so it cannot equal 200, yet CPI 200 would match the byte 0C8H, which is -56;
// hence the full word comparison with LXI D,-200. For n < -32768 the shifted constant would be 0,
// and adding 0 never carries, although the condition is false for every n.
TEST(OptimizerRules, ARuleDoesNotFireOutsideItsRange) {
    for (const Case& c : out_of_range) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        EXPECT_EQ(optimized(c.in), c.out);
    }
}

// The expected list is built from the input itself: instructions unchanged, labels and comments in
// brackets. A rule that reached across such a line, or dropped a register still in use, would show
// as a missing or altered line.
TEST(OptimizerRules, NoRuleFiresAcrossALabelOrWhereARegisterIsLive) {
    for (const Lines& in : left_alone) {
        SCOPED_TRACE(testing::PrintToString(in));
        Lines out;
        for (const std::string& line : in) {
            // The same division as in optimized(), but without its test for an empty line, so the
            // entries of left_alone must not be empty.
            bool instruction = line[0] != ';' && line.back() != ':';
            out.push_back(instruction ? line : "[" + line + "]");
        }
        EXPECT_EQ(optimized(in), out);
    }
}

// Lines that a rule puts in must be open to matching again, together with the lines that follow.
// Here the address of the array moves to DE, so the push disappears; the local is then two bytes
// nearer to SP, and its offset goes from 6 to 4. Both calls of CCGINT end up in line.
TEST(OptimizerRules, RulesApplyUntilNoneMatches) {
    // a[i] with a global array of ints and a local i: three rules in turn.
    EXPECT_EQ(optimized({"LXI H,QZA", "PUSH H", "LXI H,6", "DAD SP", "CALL CCGINT", "DAD H", "POP D", "DAD D",
                         "CALL CCGINT"}),
              (Lines{"LXI D,QZA", "LXI H,4", "DAD SP", "MOV A,M", "INX H", "MOV H,M", "MOV L,A", "DAD H", "DAD D",
                     "MOV A,M", "INX H", "MOV H,M", "MOV L,A"}));
}

// Without the label and the comment, PUSH H, LXI H,1 and POP D would form a pattern. The brackets
// show that both lines came through at their own places, after the instructions given before them
// and ahead of those given later.
TEST(OptimizerRules, LinesThatAreNotInstructionsPassInOrder) {
    EXPECT_EQ(optimized({"PUSH H", "QZF:", "LXI H,1", ";c", "POP D"}), (Lines{"PUSH H", "[QZF:]", "LXI H,1", "[;c]", "POP D"}));
}

// 200 lines are far more than the window holds, so most of them leave while new ones arrive. The
// operands repeat every seven lines, so a lost, doubled or swapped line changes the list.
TEST(OptimizerRules, ALongRunOfLinesKeepsItsOrder) {
    Lines in;
    for (int i = 0; i < 200; ++i) in.push_back("LHLD QZV" + std::to_string(i % 7));
    EXPECT_EQ(optimized(in), in);
}

// Lines that leave the window reach the sink before the call that took a
// line returns, unless they are held back: then at the latest when the
// holding ends, all of them, in order.
TEST(OptimizerRules, LinesLeavingTheWindowAreHandedOnAtOnceUnlessHeldBack) {
    // These lines carry their tab already, since this test calls optimizer_line directly and not
    // through optimized().
    Lines in;
    for (int i = 0; i < 300; ++i) in.push_back("\tLHLD QZV" + std::to_string(i));
    for (bool hold : {false, true}) {
        SCOPED_TRACE(hold ? "held back" : "handed on");
        sunk.clear();
        quindle::start_optimizer(keep_line);
        // Set in both passes, to false in the first, so that the result does not depend on what an
        // earlier test left behind. Either way the holding is off again before the flush.
        quindle::optimizer_hold_lines(hold);
        std::size_t most_held = 0;
        for (std::size_t i = 0; i < in.size(); ++i) {
            ASSERT_TRUE(quindle::optimizer_line(in[i].data(), static_cast<int>(in[i].size())));
            // The window keeps 24 lines when a new one comes, and takes it.
            std::size_t left = i + 1 > 25 ? i + 1 - 25 : 0;
            // left is the number of lines that must have gone out of the window by now: 0 up to
            // the 25th line, 1 at the 26th. More than that in the sink would mean that a line left
            // early, while it could still have been part of a pattern. The check also keeps the
            // unsigned subtraction below from wrapping.
            ASSERT_LE(sunk.size(), left);
            // The largest lag seen at any moment between lines that left the window and lines that
            // reached the sink.
            most_held = std::max(most_held, left - sunk.size());
        }
        if (hold) {
            // If nothing ever lagged, holding would have had no effect and the rest of this pass
            // would prove nothing about it.
            EXPECT_GT(most_held, 0u);
            quindle::optimizer_hold_lines(false);
        } else {
            // Without holding, no lag is allowed after any single call, not merely at the end.
            EXPECT_EQ(most_held, 0u);
        }
        // 300 - 25 = 275 in both passes: ending the hold must hand on everything that waited, but
        // not the 25 lines still inside the window.
        EXPECT_EQ(sunk.size(), in.size() - 25);
        quindle::optimizer_flush();
        ASSERT_EQ(sunk.size(), in.size());
        // The sink gets the lines without their tab, so it is put back for the comparison.
        // Checking every index covers the order as well as the number.
        for (std::size_t i = 0; i < in.size(); ++i) EXPECT_EQ("\t" + sunk[i], in[i]);
    }
}

// ---- Every rule on a model of the 8080 ---------------------------------------------
//
// The model runs instruction texts on registers, flags and 64 KiB of
// memory. Run-time routines do what the library's contract promises and
// leave what it does not promise (A, the flags, DE after most routines)
// scrambled, so that code relying on it would be caught.

struct Machine {
    // Kept as single bytes because instructions reach them singly. The pairs are put together by
    // hl() and de(), with h and d as the high bytes.
    uint8_t a = 0, b = 0, c = 0, d = 0, e = 0, h = 0, l = 0;
    // Only the three flags that the conditions in step() test are kept. A jump on parity is
    // therefore reported as a failure and not guessed at.
    bool carry = false, zero = false, sign = false;
    // The stack in use lies from here upwards and the free space below. start_state() and
    // differences() both rely on that division.
    uint16_t sp = 0x8000;
    // Memory: bytes made from the address and a seed, and the bytes
    // written since, the last one first.
    unsigned seed = 0;
    // A log, not an array of 64 KiB, so copying a Machine for the second run is cheap. Two copies
    // with the same seed agree on every byte that neither has written, and the log also tells
    // differences() which addresses need a look.
    std::vector<std::pair<uint16_t, uint8_t>> written;
    // Empty as long as no jump was taken, so a conditional jump that falls through leaves it empty
    // too.
    std::string jumped;  // the label jumped to, if any
    // Set for an instruction, register pair, condition or routine that the model rejects. Once set
    // it is not cleared, and differences() reports it before comparing anything, so such a run
    // does not count as agreement.
    bool failed = false;
    // Not owned, and null until start_state() or the test sets it. It must point to a live
    // generator before a routine is called, since the scrambling draws from it.
    std::mt19937* random = nullptr;

    uint16_t hl() const { return static_cast<uint16_t>(h << 8 | l); }
    uint16_t de() const { return static_cast<uint16_t>(d << 8 | e); }
    // Takes a wider number and keeps its low 16 bits, so callers can pass sums and differences as
    // they are: 0FFFFH + 2 gives 1, and 0 - 1 gives 0FFFFH.
    void set_hl(unsigned v) { h = static_cast<uint8_t>(v >> 8); l = static_cast<uint8_t>(v); }
    void set_de(unsigned v) { d = static_cast<uint8_t>(v >> 8); e = static_cast<uint8_t>(v); }
    // The log is searched from its end, so the last write to an address wins. Masking the address
    // lets word(0FFFFH) take its second byte from address 0.
    uint8_t byte(unsigned at) const {
        at &= 0xFFFF;
        for (auto i = written.rbegin(); i != written.rend(); ++i) {
            if (i->first == at) return i->second;
        }
        // A byte never written is worked out from its address and the seed. It looks random, yet
        // comes out the same at every read and in both runs.
        unsigned x = (at + 1) * 2654435761u ^ seed;
        return static_cast<uint8_t>(x >> 13 ^ x >> 5);
    }
    void set_byte(unsigned at, unsigned v) { written.emplace_back(static_cast<uint16_t>(at), static_cast<uint8_t>(v)); }
    // Low byte first, as the 8080 stores words.
    uint16_t word(unsigned at) const { return static_cast<uint16_t>(byte(at) | byte(at + 1) << 8); }
    void set_word(unsigned at, unsigned v) {
        set_byte(at, v);
        set_byte(at + 1, v >> 8);
    }
    // SP goes down before the word is stored, so its low byte lies at the new SP, where pop()
    // finds it. Popping does not remove the bytes from the log; they are then below SP, and
    // differences() leaves them out.
    void push(unsigned v) { sp = static_cast<uint16_t>(sp - 2); set_word(sp, v); }
    uint16_t pop() { uint16_t v = word(sp); sp = static_cast<uint16_t>(sp + 2); return v; }
    // One draw supplies everything: bits 0 to 7 become A, and bits 8, 9 and 10 the carry, zero and
    // sign flags. Each call therefore takes one number from the generator.
    void scramble_a_and_flags() {
        unsigned r = (*random)();
        a = static_cast<uint8_t>(r);
        carry = r & 0x100;
        zero = r & 0x200;
        sign = r & 0x400;
    }
    // Leaves the carry alone. INR and DCR depend on that, as they do not change it on the 8080;
    // the other operations set it themselves.
    void set_flags(uint8_t v) { zero = v == 0; sign = v & 0x80; }

    // A letter that is no register falls to the default, which serves the operand M: the byte in
    // memory that HL points to.
    uint8_t get(char r) const {
        switch (r) {
            case 'A': return a;
            case 'B': return b;
            case 'C': return c;
            case 'D': return d;
            case 'E': return e;
            case 'H': return h;
            case 'L': return l;
            default: return byte(hl());
        }
    }
    void put(char r, uint8_t v) {
        switch (r) {
            case 'A': a = v; break;
            case 'B': b = v; break;
            case 'C': c = v; break;
            case 'D': d = v; break;
            case 'E': e = v; break;
            case 'H': h = v; break;
            case 'L': l = v; break;
            default: set_byte(hl(), v);
        }
    }
};

// The addresses of the symbols the cases use.
unsigned symbol_address(const std::string& name) {
    // These three share one address because a case works with one of them at a time. The second
    // symbol that instantiate() uses, QZM, lies elsewhere, so a load from one and a store to the
    // other do not meet.
    if (name == "QZS" || name == "QZN" || name == "QZP") return 0x5000;
    if (name == "QZC") return 0x5100;
    if (name == "QZA") return 0x5200;
    if (name == "QZI" || name == "QZM") return 0x5300;
    // Other names, among them labels such as CC1, share one address. It is enough for sums like
    // CC1+2 to have a definite value.
    return 0x5400;
}

// A number, a symbol, or a sum of them ("QZA+4", "CC1+0").
unsigned operand_value(const std::string& text) {
    unsigned sum = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        bool minus = false;
        // Every term but the first has its operator in front; reading it moves past it to the term
        // itself.
        if (at > 0) minus = text[at++] == '-';
        // The search starts one character into the term, so a leading minus stays with its number.
        // "-300" is one term, and in "QZS+-2" the plus is the operator and "-2" the term.
        std::size_t end = text.find_first_of("+-", at + 1);
        if (end == std::string::npos) end = text.size();
        std::string term = text.substr(at, end - at);
        unsigned value = (term[0] == '-' || (term[0] >= '0' && term[0] <= '9'))
                             ? static_cast<unsigned>(std::stol(term))
                             : symbol_address(term);
        sum = minus ? sum - value : sum + value;
        at = end;
    }
    // Unsigned arithmetic wraps, and the mask brings the sum to a 16-bit word: "-300" gives 65236
    // and "CC1+2+3" gives 5405H.
    return sum & 0xFFFF;
}

// Two-operand routines take the left operand in DE and the right one in HL, and answer in HL.
// CCPINT instead stores HL at the address in DE and leaves HL as it was, which the ++ and -- rules
// must keep up.
void call_routine(Machine& m, const std::string& name) {
    // Both operands are copied before anything is set, since the result goes into HL and would
    // otherwise overwrite an operand.
    uint16_t de = m.de(), hl = m.hl();
    auto sgn = [](uint16_t v) { return static_cast<int16_t>(v); };
    auto answer = [&](bool holds) { m.set_hl(holds ? 1 : 0); };
    // Becomes true only for CCGINT, CCGCHAR and CCSXT. frees_de() names the same three, so a
    // routine added here with another habit needs a change there as well.
    bool keeps_de = false;
    if (name == "CCGINT") { m.set_hl(m.word(hl)); keeps_de = true; }
    else if (name == "CCGCHAR") { m.set_hl(static_cast<uint16_t>(static_cast<int8_t>(m.byte(hl)))); keeps_de = true; }
    else if (name == "CCSXT") { m.set_hl(static_cast<uint16_t>(static_cast<int8_t>(m.a))); keeps_de = true; }
    else if (name == "CCPINT") m.set_word(de, hl);
    else if (name == "CCSUB") m.set_hl(de - hl);
    else if (name == "CCNEG") m.set_hl(0u - hl);
    else if (name == "CCMULT") m.set_hl(de * hl);
    else if (name == "CCASL") m.set_hl(hl >= 16 ? 0 : de << hl);
    else if (name == "CCEQ") answer(de == hl);
    else if (name == "CCNE") answer(de != hl);
    else if (name == "CCLT") answer(sgn(de) < sgn(hl));
    else if (name == "CCLE") answer(sgn(de) <= sgn(hl));
    else if (name == "CCGT") answer(sgn(de) > sgn(hl));
    else if (name == "CCGE") answer(sgn(de) >= sgn(hl));
    else if (name == "CCULT") answer(de < hl);
    else if (name == "CCULE") answer(de <= hl);
    else if (name == "CCUGT") answer(de > hl);
    else if (name == "CCUGE") answer(de >= hl);
    else if (name == "CCCEQ" || name == "CCCMP") {
        // These two answer in a flag, so the scrambling must come first; afterwards it would
        // destroy the answer. Only the promised flag is then set: zero for CCCEQ, carry for CCCMP
        // when DE is below HL as signed words. Returning here leaves HL and DE untouched, which
        // the test of two words allows for.
        m.scramble_a_and_flags();
        if (name == "CCCEQ") m.zero = de == hl;
        else m.carry = sgn(de) < sgn(hl);
        return;
    } else {
        // A name not known here stops the run with an error, so a rule that brings in another
        // routine cannot pass unchecked.
        m.failed = true;
        return;
    }
    // Reached by the routines that answer in HL and by CCPINT. Code that went on to use A, a flag
    // or a freed DE would read different values in the two runs and be caught.
    m.scramble_a_and_flags();
    if (!keeps_de) m.set_de((*m.random)());
}

// Runs one instruction text; false once a jump is taken.
bool step(Machine& m, const std::string& line) {
    // For a line without a blank, find gives npos and the whole line is the operation; the next
    // line then makes the operand empty.
    std::string op = line.substr(0, line.find(' '));
    std::string arg = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
    auto pair_of = [&](const std::string& r) -> int { return r == "H" ? 0 : r == "D" ? 1 : r == "B" ? 2 : 3; };
    // Serves subtraction and comparison alike; keep is false for CMP and CPI, which set flags but
    // leave A. The operands are below 256, so a difference below zero wraps and has bit 8 set: 3 -
    // 5 leaves 0FEH in the low byte and sets the carry as borrow.
    auto alu_sub = [&](unsigned x, unsigned y, bool borrow, bool keep) {
        unsigned r = x - y - (borrow ? 1u : 0u);
        m.carry = r & 0x100;
        m.set_flags(static_cast<uint8_t>(r));
        if (keep) m.a = static_cast<uint8_t>(r);
    };
    auto condition = [&](const std::string& cc) {
        if (cc == "Z") return m.zero;
        if (cc == "NZ") return !m.zero;
        if (cc == "C") return m.carry;
        if (cc == "NC") return !m.carry;
        if (cc == "M") return m.sign;
        if (cc == "P") return !m.sign;
        m.failed = true;
        return false;
    };
    if (op == "MOV") {
        // With an operand such as "H,M", character 0 is the target and character 2 the source. The
        // source is read before the target is set, so MOV H,M still reads through the old HL.
        m.put(arg[0], m.get(arg[2]));
    } else if (op == "MVI") {
        m.put(arg[0], static_cast<uint8_t>(operand_value(arg.substr(2))));
    } else if (op == "LXI") {
        // Skips the register letter and the comma. Only HL and DE can be loaded here; another pair
        // fails the run.
        unsigned v = operand_value(arg.substr(2));
        if (arg[0] == 'H') m.set_hl(v);
        else if (arg[0] == 'D') m.set_de(v);
        else m.failed = true;
    } else if (op == "DAD") {
        unsigned v = arg == "H" ? m.hl() : arg == "D" ? m.de() : arg == "SP" ? m.sp : 0;
        unsigned r = m.hl() + v;
        // The sum is kept in a wider type so that the 17th bit can be seen, and only the carry
        // changes. Unsigned comparisons rest on this: for p < 100 the rule adds -100, which is
        // 65436, and 100 + 65436 = 65536 is the first sum that carries.
        m.carry = r > 0xFFFF;
        m.set_hl(r);
    } else if (op == "INX" || op == "DCX") {
        // No flag is touched, just as on the 8080. That is why a test for 1 done with DCX H still
        // needs MOV A,H and ORA L behind it.
        int by = op == "INX" ? 1 : -1;
        if (arg == "H") m.set_hl(m.hl() + by);
        else if (arg == "D") m.set_de(m.de() + by);
        else if (arg == "SP") m.sp = static_cast<uint16_t>(m.sp + by);
        else m.failed = true;
    } else if (op == "INR" || op == "DCR") {
        // For the operand M both the reading and the writing go to memory at HL, as INR M in the
        // char ++ rule needs.
        uint8_t r = static_cast<uint8_t>(m.get(arg[0]) + (op == "INR" ? 1 : -1));
        m.put(arg[0], r);
        m.set_flags(r);
    } else if (op == "XCHG") {
        uint16_t t = m.hl();
        m.set_hl(m.de());
        m.set_de(t);
    } else if (op == "PUSH") {
        int p = pair_of(arg);
        // The value is read before SP moves. An index other than 0 and 1 stands for BC.
        m.push(p == 0 ? m.hl() : p == 1 ? m.de() : static_cast<uint16_t>(m.b << 8 | m.c));
    } else if (op == "POP") {
        int p = pair_of(arg);
        uint16_t v = m.pop();
        if (p == 0) m.set_hl(v);
        else if (p == 1) m.set_de(v);
        else { m.b = static_cast<uint8_t>(v >> 8); m.c = static_cast<uint8_t>(v); }
    } else if (op == "LHLD") {
        m.set_hl(m.word(operand_value(arg)));
    } else if (op == "SHLD") {
        m.set_word(operand_value(arg), m.hl());
    } else if (op == "LDA") {
        m.a = m.byte(operand_value(arg));
    } else if (op == "STA") {
        m.set_byte(operand_value(arg), m.a);
    } else if (op == "STAX") {
        m.set_byte(arg == "D" ? m.de() : static_cast<uint16_t>(m.b << 8 | m.c), m.a);
    } else if (op == "RLC") {
        // The top bit goes to the carry first and from there into bit 0. RLC and SBB A together
        // extend a sign: for 80H the carry is set, A becomes 1, and 1 - 1 - 1 gives 0FFH for the
        // high byte; for 7FH the carry is clear and the result is 0.
        m.carry = m.a & 0x80;
        m.a = static_cast<uint8_t>(m.a << 1 | (m.carry ? 1 : 0));
    } else if (op == "SUB" || op == "SBB" || op == "CMP") {
        // The old carry is read while the arguments are worked out, before alu_sub sets the new
        // one. SUB and SBB in a row thus compare whole words, low bytes first.
        alu_sub(m.a, m.get(arg[0]), op == "SBB" && m.carry, op != "CMP");
    } else if (op == "SUI" || op == "SBI" || op == "CPI") {
        alu_sub(m.a, operand_value(arg) & 0xFF, op == "SBI" && m.carry, op != "CPI");
    } else if (op == "ORA" || op == "XRA" || op == "ANA") {
        uint8_t v = m.get(arg[0]);
        m.a = static_cast<uint8_t>(op == "ORA" ? (m.a | v) : op == "XRA" ? (m.a ^ v) : (m.a & v));
        // The logical operations clear the carry, so a rule may not carry a borrow across ORA or
        // XRI.
        m.carry = false;
        m.set_flags(m.a);
    } else if (op == "XRI" || op == "ORI" || op == "ANI") {
        uint8_t v = static_cast<uint8_t>(operand_value(arg));
        m.a = static_cast<uint8_t>(op == "ORI" ? (m.a | v) : op == "XRI" ? (m.a ^ v) : (m.a & v));
        m.carry = false;
        m.set_flags(m.a);
    } else if (op == "CALL" && arg.rfind("CC", 0) == 0 && arg.size() > 2 && !(arg[2] >= '0' && arg[2] <= '9')) {
        // Only names starting with CC and not followed by a digit are run-time routines; CC3 is a
        // label. A call to something else, such as QZF, ends as an unknown instruction.
        call_routine(m, arg);
    } else if (op == "JMP") {
        m.jumped = arg;
        return false;
    } else if (op.size() >= 2 && op[0] == 'J') {
        // A jump not taken goes on with the next line. An unknown condition answers false but sets
        // failed, and the return at the end then stops the run.
        if (condition(op.substr(1))) {
            m.jumped = arg;
            return false;
        }
    } else {
        m.failed = true;
    }
    return !m.failed;
}

// Ends early at a jump taken or a failure; what is left of the lines is not run. Which of the two
// it was can be told from jumped and failed.
void run(Machine& m, const Lines& lines) {
    for (const std::string& line : lines) {
        if (!step(m, line)) return;
    }
}

// Two runs agree as far as the code after them can tell: the same jump;
// after a condition's jump, taken or not, or a JMP (a statement's end)
// nothing but memory and SP;
// otherwise also HL, and DE unless the lines end with an operation or store
// after which DE is free.
bool frees_de(const std::string& last) {
    // Looks at the last of the original lines, not of the replacement. After these operations DE
    // counts as free, so a rule may leave something else in it; after the three routines that keep
    // DE it must match.
    return last == "DAD D" || last == "STAX D" ||
           (last.rfind("CALL CC", 0) == 0 && last != "CALL CCGINT" && last != "CALL CCGCHAR" &&
            last != "CALL CCSXT");
}

// Gives an empty string for agreement, otherwise a list of what differs. A, BC and the flags are
// not compared, which is what lets rules use POP B and PUSH B to reach the word under the top of
// the stack.
std::string differences(const Machine& x, const Machine& y, const std::string& last) {
    std::string why;
    if (x.failed || y.failed) return "an instruction the model does not know";
    if (x.jumped != y.jumped) return "jumped to '" + x.jumped + "' against '" + y.jumped + "'";
    if (x.sp != y.sp) why += " SP";
    // The first test covers a jump that was taken, the second a conditional jump at the end that
    // was not.
    bool ends_statement = !x.jumped.empty() || last[0] == 'J';
    if (!ends_statement && x.hl() != y.hl()) why += " HL";
    if (!ends_statement && !frees_de(last) && x.de() != y.de()) why += " DE";
    // Every byte either run wrote, but those below SP.
    for (const Machine* run : {&x, &y}) {
        // Both logs are gone through, so a store made by only one of the runs is found too.
        // Addresses in neither log need no check, as the seeds are equal.
        for (const auto& [at, value] : run->written) {
            // The 64 bytes below SP are what pushes leave behind, and the two versions push
            // different things. With SP at 8000H this passes over 7FC0H to 7FFFH.
            if (at < x.sp && at >= x.sp - 64) continue;
            if (x.byte(at) != y.byte(at)) {
                why += " memory at " + std::to_string(at);
                // One differing byte is enough for the report; a wrong address could otherwise
                // fill it with many.
                return why;
            }
        }
    }
    return why;
}

// Numbers tried for a pattern's number names, kept to the rule's ranges.
const int sample_numbers[] = {0, 1, 2, -1, -2, 3, 4, 6, 8, 10, 97, 126, 127, -127, -128, 128, 255, 256, 1000, -1000,
                              32766, 32767, -32767, -32768, 12345, -20000};

// The limits are inclusive. A name may have several ranges and must meet them all; a name with
// none takes any number.
bool within(const quindle::Rule& rule, char name, int value) {
    for (const quindle::Range& range : rule.when) {
        if (range.name == name && (value < range.low || value > range.high)) return false;
    }
    return true;
}

// The pattern's lines with its names filled in: numbers from the samples,
// labels CC3, operands the symbol QZS or (for T) QZM, or a number when the
// name stands for any operand. Returns false when the names cannot be
// filled within the rule's ranges.
bool instantiate(const quindle::Rule& rule, int choice, Lines& out) {
    out.clear();
    // One place for each small letter. A name that occurs twice in a pattern must get the same
    // number both times, so the first choice is kept and chosen marks it.
    std::array<int, 26> numbers{};
    std::array<bool, 26> chosen{};
    int pick = choice;
    for (const char* line : rule.find) {
        // A null pointer ends a pattern shorter than the array that holds it.
        if (line == nullptr) break;
        std::string text;
        for (const char* p = line; *p != 0; ++p) {
            if (*p != '{') {
                text += *p;
                continue;
            }
            // A name is one letter between braces. Moving on by two lands on the closing brace,
            // and the loop's own step passes it.
            char name = p[1];
            p += 2;
            if (name >= 'a' && name <= 'z') {
                int slot = name - 'a';
                if (!chosen[static_cast<std::size_t>(slot)]) {
                    int tries = 0;
                    int count = static_cast<int>(std::size(sample_numbers));
                    int value = sample_numbers[pick % count];
                    while (!within(rule, name, value) && tries++ < count) value = sample_numbers[++pick % count];
                    // Reached after the samples have been tried in turn from the starting one.
                    // With no sample in range this filling is given up, and the caller goes on to
                    // the next choice.
                    if (!within(rule, name, value)) return false;
                    numbers[static_cast<std::size_t>(slot)] = value;
                    chosen[static_cast<std::size_t>(slot)] = true;
                    // Moves the next name to another place in the list, so that two names do not
                    // simply get the same number. With 26 samples, choice 5 starts the first name
                    // at sample 5, which is 3; if that fits, the next name starts at 5 / 26 + 1 =
                    // 1, which is the number 1.
                    pick = pick / count + 1;
                }
                text += std::to_string(numbers[static_cast<std::size_t>(slot)]);
            } else if (name == 'L' || name == 'M') {
                // Two different labels, so that a rule that jumps to the wrong one is seen in
                // jumped.
                text += name == 'L' ? "CC3" : "CC4";
            } else {
                // Odd choices put a number where any operand may stand, even ones a symbol. T gets
                // a value different from the other names, so a rule that mixes up its two operands
                // gives a different result.
                bool number = choice % 2 == 1;
                text += name == 'T' ? (number ? "77" : "QZM") : (number ? "300" : "QZS");
            }
        }
        out.push_back(text);
    }
    return true;
}

// Starting states: registers and memory at random, and the values that
// the lines look at sometimes set to the constants in them and next to
// them, so that equal and neighbouring values are met.
void start_state(Machine& m, std::mt19937& random, const Lines& lines) {
    // Only a first setting: the test replaces this generator with one for each run before it runs
    // the lines.
    m.random = &random;
    m.seed = random();
    m.written.clear();
    m.a = static_cast<uint8_t>(random());
    m.b = static_cast<uint8_t>(random());
    m.c = static_cast<uint8_t>(random());
    m.set_de(random());
    m.set_hl(random());
    m.sp = 0x8000;
    // HL may be used as an address. In the 64 bytes below SP a push could change what it points
    // to, and differences() would not look there.
    if (m.hl() >= m.sp - 64 && m.hl() < m.sp) m.set_hl(0x6000);
    m.carry = random() & 1;
    m.zero = random() & 1;
    m.sign = random() & 1;
    // Half of the states stay fully random. The other half aims at the edges, since two random
    // words are hardly ever equal and a wrong constant, off by one, would mostly go unseen.
    if (random() % 2 == 0) {
        // The edges of signed and unsigned words and bytes, there for every pattern whatever
        // numbers it contains.
        std::vector<unsigned> near = {0, 1, 0xFFFF, 0x8000, 0x7FFF, 0x7F, 0x80, 0xFF};
        for (const std::string& line : lines) {
            auto comma = line.find(',');
            auto blank = line.find(' ');
            std::string arg = comma != std::string::npos ? line.substr(comma + 1)
                              : blank != std::string::npos ? line.substr(blank + 1) : "";
            // Only operands that begin as numbers count. A line such as LXI H,1000 adds 1000, 1001
            // and 999, the values on both sides of where a comparison turns.
            if (!arg.empty() && (arg[0] == '-' || (arg[0] >= '0' && arg[0] <= '9'))) {
                unsigned v = operand_value(arg);
                near.push_back(v);
                near.push_back((v + 1) & 0xFFFF);
                near.push_back((v - 1) & 0xFFFF);
            }
        }
        auto pick = [&]() { return near[random() % near.size()]; };
        m.set_hl(pick());
        m.set_de(pick());
        // An address the code works through never lies in the free space
        // below SP, where a push would overwrite it.
        if (m.hl() >= m.sp - 64 && m.hl() < m.sp) m.set_hl(0x6000);
        // The words the lines may read: at HL, on the stack, at the symbols.
        for (unsigned at : {static_cast<unsigned>(m.hl()), 0x8000u, 0x8002u, 0x8004u, 0x8006u, 0x5000u, 0x5100u,
                            0x5300u}) {
            unsigned v = pick();
            // Sometimes the low byte is extended to a word, as a char would be: 0FFH becomes
            // 0FFFFH. Conditions on chars and on words then both meet negative values.
            if (random() % 2 == 0) v = static_cast<unsigned>(static_cast<int>(static_cast<int8_t>(v)));
            // Written to the log before the state is copied, so both runs start with these words.
            m.set_word(at, v);
        }
    }
}

TEST(OptimizerRules, EveryRuleLeavesTheMachineAsTheLinesItReplaces) {
    // A fixed seed, so that a failure comes back in the same way at the next run.
    std::mt19937 random(2026);
    int fired = 0;
    for (int r = 0; r < quindle::rule_count; ++r) {
        const quindle::Rule& rule = quindle::rules[r];
        for (int choice = 0; choice < 12; ++choice) {
            Lines in;
            // A filling that the rule's ranges do not allow says nothing about the rule and is
            // passed over.
            if (!instantiate(rule, choice, in)) continue;
            // This is the full work of the optimizer on the lines, so other rules may have fired
            // as well, before or after the one at hand. A failure names the rule whose pattern was
            // used, which need not be the one at fault.
            Lines out = optimized(in);
            if (out != in) ++fired;
            std::string last = in.back();
            for (int trial = 0; trial < 400; ++trial) {
                Machine before;
                start_state(before, random, in);
                // Copied after the state is complete, so registers, seed and written bytes are the
                // same in both.
                Machine after = before;
                // The two runs scramble from different seeds. With a common one, code relying on a
                // register that a routine does not promise could find the same junk on both sides
                // and pass.
                std::mt19937 same_scramble(static_cast<unsigned>(trial));
                before.random = &same_scramble;
                std::mt19937 other_scramble(static_cast<unsigned>(trial) + 7777);
                after.random = &other_scramble;
                run(before, in);
                run(after, out);
                std::string why = differences(before, after, last);
                if (!why.empty()) {
                    ADD_FAILURE() << "rule " << r << ": " << testing::PrintToString(in) << " -> "
                                  << testing::PrintToString(out) << ":" << why;
                    // Leaves only the trials of this filling, so one bad rule gives a few reports
                    // and the other rules are still tested.
                    break;
                }
            }
        }
    }
    // Guards against a test that passes because hardly anything was rewritten, for example when
    // the patterns are no longer filled in properly. It counts changed fillings over the whole
    // table and does not show that each rule fired.
    EXPECT_GT(fired, quindle::rule_count);
}

// ---- Whole compilations --------------------------------------------------------------

TEST(OptimizerCompilation, TheOutputIsUnchangedWithoutTheOption) {
    const char* source = "int n; main() { int i; i = 0; while (i < 10) { n = n + i; i++; } return n; }\n";
    // optimize_code is shared by all tests of the program. It is set before each compilation and
    // put back to false afterwards, so that later tests get plain code.
    quindle::optimize_code = false;
    std::string plain = quindle_test::code_of(quindle_test::compile_source(source));
    // The comparison i < 10 calls CCLT in plain code. Checking this first gives the later check
    // for its absence a meaning.
    EXPECT_NE(plain.find("CALL CCLT"), std::string::npos);
    quindle::optimize_code = true;
    std::string optimized_code = quindle_test::code_of(quindle_test::compile_source(source));
    quindle::optimize_code = false;
    EXPECT_EQ(optimized_code.find("CALL CCLT"), std::string::npos);
    EXPECT_LT(optimized_code.size(), plain.size());
}

TEST(OptimizerCompilation, AssemblyBlocksAndEchoedLinesAreNotTouched) {
    // The three assembly lines are just what the table turns into XCHG and LXI H,7, so the
    // optimizer would change them if it treated the block as compiled code.
    const char* source =
        "main() { int i;\n i = 1;\n#asm\n\tPUSH H\n\tLXI H,7\n\tPOP D\n#endasm\n return i; }\n";
    quindle::optimize_code = true;
    quindle_test::Result run = quindle_test::compile_source_echoed(source);
    quindle::optimize_code = false;
    std::string code = quindle_test::code_of(run);
    EXPECT_NE(code.find("\tPUSH H\n\tLXI H,7\n\tPOP D\n"), std::string::npos) << code;
    EXPECT_NE(code.find(";main() { int i;\n"), std::string::npos) << code;
}

TEST(OptimizerCompilation, ErrorReportsStillComeBetweenTheLines) {
    // The second statement is correct, and its store is looked for in the output: the compiler
    // must go on after the error, with its code still passing through the window.
    const char* source = "int n; main() { n = 1 + ; n = 2; }\n";
    quindle::optimize_code = true;
    quindle_test::Result run = quindle_test::compile_source(source);
    quindle::optimize_code = false;
    EXPECT_NE(run.console.find("invalid expression"), std::string::npos);
    EXPECT_NE(run.output.find("SHLD QZN"), std::string::npos);
}

// ---- The command line --------------------------------------------------------------

const char* const loop_source = "int n; main() { int i; i = 0; while (i < 10) { n = n + i; i++; } return n; }\n";

TEST(OptimizerCommandLine, DashOSwitchesTheOptimizerOnForThatRunOnly) {
    quindle_test::Files files{{{"loop.c", loop_source}}, {}, false};
    quindle_test::CommandResult plain = quindle_test::run_command_line({"-o", "-", "loop.c"}, files);
    quindle_test::CommandResult optimized = quindle_test::run_command_line({"-O", "-o", "-", "loop.c"}, files);
    // The same command as the first, run after an optimized one. Equal output shows that the
    // option did not stay on.
    quindle_test::CommandResult again = quindle_test::run_command_line({"-o", "-", "loop.c"}, files);
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(optimized.status, 0);
    EXPECT_NE(plain.out.find("CALL CCLT"), std::string::npos);
    EXPECT_EQ(optimized.out.find("CALL CCLT"), std::string::npos);
    EXPECT_LT(optimized.out.size(), plain.out.size());
    EXPECT_EQ(again.out, plain.out);
    // The dialogue after an optimized run writes the plain code.
    quindle::optimize_code = false;
    // The run's result is not needed; what counts is the state it leaves for the compilation on
    // the next line, which does not go through the command line.
    quindle_test::run_command_line({"-O", "-o", "-", "loop.c"}, files);
    std::string dialogue = quindle_test::code_of(quindle_test::compile_source(loop_source));
    EXPECT_NE(dialogue.find("CALL CCLT"), std::string::npos);
}

// The levels: -O and -O1 the peephole pass at V1.2 (as written to standard
// output, which never goes through the trees), -O0 none, -O2 the trees; the
// last -O option counts; at C89 -O2 is -O.
TEST(OptimizerCommandLine, LevelsChooseThePath) {
    quindle_test::Files files{{{"loop.c", loop_source}}, {}, false};
    // Takes the arguments by value and puts the output name and the source behind them, so the
    // options under test stay in front and in their given order.
    auto written = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), {"-o", "loop.asm", "loop.c"});
        quindle_test::CommandResult run = quindle_test::run_command_line(arguments, files);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.written["loop.asm"];
    };
    std::string plain = written({});
    std::string peephole = quindle_test::run_command_line({"-O", "-o", "-", "loop.c"}, files).out;
    std::string trees = written({"-O2"});
    EXPECT_NE(peephole, plain);
    EXPECT_EQ(peephole.find("compiled through the trees"), std::string::npos);
    EXPECT_NE(trees.find("; compiled through the trees (-O2)\r\n"), std::string::npos) << trees;
    struct Case {
        std::vector<std::string> arguments;
        // Refers to one of the three texts above, which must therefore outlive the table.
        const std::string& expected;
    };
    const Case cases[] = {
        {{"-O"}, peephole},       {{"-O1"}, peephole},        {{"-O2", "-O"}, peephole}, {{"-O0"}, plain},
        {{"-O", "-O0"}, plain},   {{"-O0", "-O2"}, trees},    {{"-O1", "-O2"}, trees},
    };
    for (const Case& c : cases) EXPECT_EQ(written(c.arguments), c.expected) << c.arguments.back();
    EXPECT_EQ(written({"-std=c89", "-O2"}), written({"-std=c89", "-O"}));
    // Without this, the line above would also hold if neither level did anything at C89.
    EXPECT_NE(written({"-std=c89", "-O"}), written({"-std=c89"}));
}

// At -O2 the V1.2 reading's own code is thrown away while its reports
// stand: each program reports and ends as it does without -O, and a file
// kept holds one frame (one header, one trailer) and each function once
// (its label and its one return), through the trees or, for a function
// the trees refuse, its V1.2 code alone. The thrown away code of one function is longer than the
// output's block, and uses every writer: names, labels, numbers above
// 999, strings and an assembly block.
TEST(OptimizerCommandLine, TheSecondLevelKeepsTheReportsAndNoneOfTheThrownAwayCode) {
    constexpr int functions = 3;
    std::string writers = "int n; char s[4]; int *p;\n";
    for (int k = 0; k < functions; ++k) {
        writers += "f" + std::to_string(k) + "(a) int a; {\n  while (a > 1234) a = a - 1000;\n";
        for (int line = 0; line < 100; ++line) {
            writers += "  n = a * 3 + " + std::to_string(line) + "; s[1] = 'x'; p = &n;\n";
        }
        writers += "  return a;\n}\n";
    }
    writers += "main() {\n  n = f1(-30000);\n  puts(\"one\"); n = n / 0; return n;\n}\n";
    const char* assembly = "int n;\nmain() {\n#asm\n\tNOP\n#endasm\n  n = 12345; puts(\"two\"); }\n";
    quindle_test::Files files{{{"writers.c", writers},
                               {"asm.c", assembly},
                               {"bad.c", "int n;\nmain() { n = 1 + ; n = 2; }\n"},
                               {"late.c", "main() { return 1; }\nf() { return 1 + ; }\n"}},
                              {},
                              false};
    // What should be left at the end: no file because of errors, the code made through the trees,
    // or the V1.2 code.
    enum class Kept { none, trees, v12 };
    struct Case {
        const char* source;
        Kept kept;
        int functions;  // besides main
    };
    // In late.c the first function is correct and the error comes in the second, so code already
    // written for the first must not be left as a file.
    const Case cases[] = {{"writers.c", Kept::trees, functions},
                          {"asm.c", Kept::v12, 0},
                          {"bad.c", Kept::none, 0},
                          {"late.c", Kept::none, 0}};
    // Moves on by one character after each find, so overlapping places would count too; the texts
    // looked for here do not overlap themselves.
    auto count = [](const std::string& text, const std::string& part) {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };
    for (const Case& c : cases) {
        quindle_test::CommandResult plain = quindle_test::run_command_line({"-o", "x.asm", c.source}, files);
        quindle_test::CommandResult second = quindle_test::run_command_line({"-O2", "-o", "x.asm", c.source}, files);
        EXPECT_EQ(second.status, plain.status) << c.source;
        EXPECT_EQ(second.err, plain.err) << c.source;
        EXPECT_EQ(second.out, plain.out) << c.source;
        // Asked with count, which adds nothing. The [] further down would create an empty entry
        // for a file that is not there, so the cases without a file leave the loop before it.
        EXPECT_EQ(second.written.count("x.asm"), c.kept == Kept::none ? 0u : 1u) << c.source;
        if (c.kept == Kept::none) continue;
        const std::string& kept = second.written["x.asm"];
        EXPECT_EQ(count(kept, "Quindle  V1.2"), 1) << kept;
        EXPECT_EQ(count(kept, "End of Compilation"), 1) << kept;
        EXPECT_EQ(count(kept, "; compiled through the trees (-O2)\r\n"), c.kept == Kept::trees ? 1 : 0) << kept;
        EXPECT_EQ(count(kept, "\tORG"), 1) << kept;
        // One return for each function and one for main, so 4 for writers.c. More would mean that
        // code of the abandoned reading had stayed in the file.
        EXPECT_EQ(count(kept, "\tRET\r\n"), c.functions + 1) << kept;
        EXPECT_EQ(count(kept, "\nQZMAIN:"), 1) << kept;
        // The line end in front makes sure that a label is counted and not a call of the function.
        for (int k = 0; k < c.functions; ++k) EXPECT_EQ(count(kept, "\nQZF" + std::to_string(k) + ":"), 1) << k;
    }
}

TEST(OptimizerCommandLine, OtherLevelsAreUsageErrors) {
    quindle_test::Files files{{{"loop.c", loop_source}}, {}, false};
    // "12" shows that everything after -O is read as one level, and not as a 1 with something
    // behind it.
    for (const char* level : {"3", "x", "12", "-"}) {
        std::string option = std::string("-O") + level;
        quindle_test::CommandResult run = quindle_test::run_command_line({option, "-o", "loop.asm", "loop.c"}, files);
        EXPECT_EQ(run.status, 2) << option;
        EXPECT_EQ(run.err, std::string("quindle: invalid argument '") + level +
                               "' for '-O' (the levels are 0, 1 and 2)\nTry 'quindle --help' for more information.\n");
        // A wrong option must be found before an output file is made.
        EXPECT_TRUE(run.written.empty()) << option;
    }
}

// The window on a thread of its own beside the compiler and on the
// compiler's thread give the same run: output, reports and status, for
// a program of many blocks, assembly blocks among the lines, a function
// that keeps a variable in BC (-std=c89), errors, and a write that fails
// while the compilation goes on; and -O2, where the thread goes on while
// the V1.2 reading's code is thrown away: through the trees (many.c), back
// to the V1.2 path at the start (big.c has #asm blocks) or in the middle
// (refused.c), an error in the middle (bad-many.c), and a disk that fills
// part of the way through.
TEST(OptimizerCommandLine, TheWindowBesideTheCompilerGivesTheSameRun) {
    // 150 functions; the one at odd_one gets the text odd (k < 0: none),
    // each ends with text at_end.
    auto functions = [](int odd_one, const std::string& odd, const std::string& at_end) {
        std::string text;
        for (int k = 0; k < 150; ++k) {
            text += "int g" + std::to_string(k) + ";\nf" + std::to_string(k) + "(a, b) int a; char *b; {\n";
            // No k equals -1, so with that number the odd text is left out.
            if (k == odd_one) text += odd;
            for (int line = 0; line < 12; ++line) {
                text += "  g" + std::to_string(k) + " = a + *b++ - 1; while (a < 10) { a++; if (b[a] == 'x') break; }\n";
            }
            text += at_end + "  return a * 2;\n}\n";
        }
        return text;
    };
    std::string big = functions(-1, "", "#asm\n\tPUSH H\n\tPOP H\n#endasm\n");
    std::string many = functions(-1, "", "");
    std::string refused = functions(75, "#asm\n\tNOP\n#endasm\n", "");
    std::string bad_many = functions(75, "  g1 = 1 + ;\n", "");
    // i is kept in BC; a below the top word would otherwise be read by
    // parking the top word in BC.
    const char* bc_source =
        "int g; int f(int n) { int i; int a; int b; a = 1; b = 2;\n"
        "  for (i = 0; i < n; i++) { a = a + b; b++; g = a * b; } return a + b + i; }\n";
    quindle_test::Files files{{{"loop.c", loop_source}, {"big.c", big}, {"bc.c", bc_source},
                               {"bad.c", "int n; main() { n = 1 + ; n = 2; }\n"}, {"many.c", many},
                               {"refused.c", refused}, {"bad-many.c", bad_many}},
                              {},
                              false};
    // Copies that differ from files in one respect each, so a different result comes from the
    // failing output and not from other sources.
    quindle_test::Files failing = files;
    failing.output_fails = true;
    quindle_test::Files filling = files;
    filling.room = 300000;
    struct Case {
        std::vector<std::string> arguments;
        const quindle_test::Files* files;
    };
    const Case cases[] = {
        {{"-O", "-o", "-", "loop.c"}, &files},  {{"-O", "-o", "-", "big.c"}, &files},
        {{"-O", "-c", "-o", "-", "big.c"}, &files}, {{"-O", "-std=c89", "-o", "-", "bc.c"}, &files},
        {{"-O", "-o", "-", "bad.c"}, &files},   {{"-O", "big.c"}, &failing},
        {{"-O2", "loop.c"}, &files},            {{"-O2", "big.c"}, &files},
        {{"-O2", "many.c"}, &files},            {{"-O2", "refused.c"}, &files},
        {{"-O2", "bad-many.c"}, &files},        {{"-O2", "many.c"}, &filling},
    };
    for (const Case& c : cases) {
        // Both settings are given explicitly, and the flag is true again before the checks, so
        // later tests run with the thread.
        quindle::window_beside = true;
        quindle_test::CommandResult beside = quindle_test::run_command_line(c.arguments, *c.files);
        quindle::window_beside = false;
        quindle_test::CommandResult alone = quindle_test::run_command_line(c.arguments, *c.files);
        quindle::window_beside = true;
        std::string name = testing::PrintToString(c.arguments);
        EXPECT_EQ(beside.status, alone.status) << name;
        EXPECT_EQ(beside.out, alone.out) << name;
        EXPECT_EQ(beside.err, alone.err) << name;
        EXPECT_EQ(beside.written, alone.written) << name;
    }
    // Two equal runs could still be wrong in the same way, so from here on some results are
    // compared with fixed texts. With no -o, the output takes its name from the source: big.c
    // gives big.asm.
    quindle_test::CommandResult failed = quindle_test::run_command_line({"-O", "big.c"}, failing);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "big.asm: cannot write: Input/output error\nCompilation aborted.\n");
    // The -O2 runs went where they should: the trees, the V1.2 path, the
    // error, the full disk.
    auto o2 = [&](const char* name, const quindle_test::Files& with) {
        return quindle_test::run_command_line({"-O2", name}, with);
    };
    quindle_test::CommandResult trees = o2("many.c", files);
    EXPECT_NE(trees.written["many.asm"].find("; compiled through the trees (-O2)\r\n"), std::string::npos);
    quindle_test::CommandResult v12 = o2("refused.c", files);
    EXPECT_EQ(v12.status, 0) << v12.err;
    EXPECT_NE(v12.written["refused.asm"].find("\tNOP\r\n"), std::string::npos);
    EXPECT_EQ(v12.written["refused.asm"].find("compiled through the trees"), std::string::npos);
    quindle_test::CommandResult error = o2("bad-many.c", files);
    EXPECT_EQ(error.status, 1);
    EXPECT_TRUE(error.written.empty());
    EXPECT_NE(error.err.find("bad-many.c:"), std::string::npos) << error.err;
    quindle_test::CommandResult full = o2("many.c", filling);
    // Makes sure that the room of 300000 is really too small for this program. If the code ever
    // became shorter than that, the disk would not fill and the checks below would be about
    // something else.
    EXPECT_GT(trees.written["many.asm"].size(), filling.room);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "many.asm: cannot write: Input/output error\nCompilation aborted.\n");
    EXPECT_TRUE(full.written.empty());
}

TEST(OptimizerCommandLine, HelpNamesDashO) {
    // The blanks on both sides keep -O2, or a mention of the option inside other text, from being
    // taken for its own entry. No source files are given, as help needs none.
    quindle_test::CommandResult run = quindle_test::run_command_line({"--help"}, {});
    EXPECT_NE(run.out.find("  -O  "), std::string::npos) << run.out;
}

}  // namespace
