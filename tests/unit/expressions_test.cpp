// Expressions end to end: whole small programs, compiled in-process, with the
// exact code of the function and the exact error reports on the console.
//
// Almost every program declares a local int k (or uses its own first local)
// and ends its body with a bare use of that local after the expression under
// test. The "LXI H,n" of that last use is the local's offset minus the stack
// depth at that point, so it shows that the expression left the stack depth
// where it found it, errors included.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

using quindle_test::code_of;
using quindle_test::compile_source;
using quindle_test::reports_of;
using quindle_test::Result;

namespace {

// Turns "QZMAIN: / PUSH B / QZA: DS 2 / ;)" into output lines: a piece whose
// first word ends in ":" is a label line (anything after the label follows a
// tab), a piece starting with ";" is a comment line, every other piece is an
// instruction line (a tab and the instruction).
std::string listing(const std::string& pieces) {
    // For example, "QZA: DS 2 / RET" becomes two lines: the label QZA: followed by a tab and DS 2,
    // then a tab and RET. Each line ends in a newline, the last one too, as the text from code_of
    // does.
    std::string out;
    std::size_t start = 0;
    // The comparison lets start equal the size, so an empty string still gives one piece, a line
    // with nothing but a tab. An empty listing therefore does not stand for empty code.
    while (start <= pieces.size()) {
        // The blanks belong to the separator. A slash written without them stays inside its piece
        // and would end up in an instruction line.
        std::size_t end = pieces.find(" / ", start);
        if (end == std::string::npos) end = pieces.size();
        std::string piece = pieces.substr(start, end - start);
        // A piece without a blank, such as RET, leaves this at npos, and substr then takes the
        // whole piece as the first word.
        std::size_t blank = piece.find(' ');
        std::string first = piece.substr(0, blank);
        // Comment lines start at the left edge, without the tab of an instruction. In the tables
        // they are ;) and ;], which the compiler writes into the code where a closing bracket is
        // missing.
        if (!piece.empty() && piece[0] == ';') {
            out += piece;
        } else if (!first.empty() && first.back() == ':') {
            out += first;
            // Only the first blank turns into a tab; the rest of the line is kept as written.
            // "CC1: DB 104,105,0" keeps the blank between DB and its numbers. A label alone, such
            // as QZMAIN:, gets no tab after it.
            if (blank != std::string::npos) out += "\t" + piece.substr(blank + 1);
        } else {
            // Blanks inside the instruction stay, so "LXI H,0" must be written in a table with
            // exactly the one blank that the compiler puts there.
            out += "\t" + piece;
        }
        out += "\n";
        // Skips the three characters of the separator. After the last piece end is the size of the
        // string, so start moves past it and the loop stops.
        start = end + 3;
    }
    return out;
}

// Physical line `number` (from 1) of a source text.
std::string line_of(const std::string& source, int number) {
    std::istringstream in(source);
    std::string line;
    // Reads and overwrites the line until the wanted one is left. The compiler counts a line of
    // more than 79 characters as two or more, so in a case that expects an error, the lines up to
    // and including that error must stay short enough for both counts to agree.
    for (int i = 0; i < number; ++i) std::getline(in, line);
    return line;
}

// The number of the line that holds the name of main.
int main_line(const std::string& source) {
    std::istringstream in(source);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Matches only where the line starts with main followed by its bracket. A case that
        // expects errors must therefore put main at the start of a line, not after another
        // declaration, or the distance in the report comes out wrong.
        if (line.rfind("main(", 0) == 0) return number;
    }
    // No line begins with main. The expected report would then give the plain line number as the
    // distance, which is not what the compiler prints.
    return 0;
}

// The part of a report that differs between cases. The name of the function, the distance from its
// first line, the source line and the caret are worked out by report(), which assumes that the
// error lies inside main.
struct Error {
    int line;
    // Only the words after the position; the colon and the blank in front of them come from
    // report().
    const char* message;
    // In "main() { int k; (x; k; }" the bracket is at column 16, x at 17 and the semicolon at 18.
    // The missing bracket is noticed at the semicolon, so the column is 18. Columns count from 0,
    // which makes the number equal to the count of blanks before the caret.
    int column;  // the cursor's position in the line when the error is reported
};

// One error report inside main, as the console shows it.
std::string report(const std::string& source, const Error& error) {
    return "\aLine " + std::to_string(error.line) + ", main + " +
           std::to_string(error.line - main_line(source)) + ": " + error.message + "\n" +
           line_of(source, error.line) + "\n" + std::string(error.column, ' ') + "^\n";
}

// One program with everything it must produce. The usual frame is one local int: PUSH B makes its
// two bytes, LXI H,0 and DAD SP form its address, and POP B gives the bytes back before RET. What
// stands between PUSH B and the last LXI H,0 is the code of the expression under test, which makes
// a failing listing easier to read.
struct Case {
    // Becomes the last part of the test's name. googletest accepts letters, digits and underscores
    // there and needs the names within one table to differ.
    const char* name;
    // Locals get their space in order of declaration, so the last one lies at offset 0. After "int
    // a; char b;" b is at 0 and a at 1, and the frame is made by PUSH B and DCX SP. A large array
    // is made by adding to the stack pointer instead: char a[499] moves it by -499, and with an
    // int after it 501 bytes are released at the end.
    const char* source;
    // After RET come the string literals, if there are any, and then one DS line for each global
    // variable in order of declaration: 1 byte for a char, 2 for an int or a pointer, 6 for int
    // a[3]. Functions get no such line, whether defined or only called. Numbers above 32767 are
    // written as negative words, so 65535 appears as -1 and 32768 as -32768. Names are cut to 8
    // characters after the QZ: abcdefghij is called as QZABCDEFGH.
    const char* code;  // listing() form of everything code_of gives
    // In the order in which they are reported. Compilation goes on after an error, so the code is
    // compared in full here too. "5 = x;" shows how one mistake gives two reports: at column 19,
    // behind the equals sign, the constant is refused as a target, and at column 20 the x begins
    // what is taken for a new statement, so a semicolon is missing. The code then loads 5 and
    // loads x, with no store.
    std::vector<Error> errors = {};
    // The compiler prints one such line for each function it begins. A source that defines f
    // before main must give both lines here, and then has to spell out its empty error list as
    // well, because this member comes after it.
    const char* progress = "====== main()\n";
};

// googletest finds this function through the type of its argument and prints the source text when
// a test fails, in place of the raw bytes of the structure.
void PrintTo(const Case& c, std::ostream* os) { *os << c.source; }

// Builds the text that reports_of must return. It begins after the first input question, so the
// first thing in it is the progress line.
std::string expected_reports(const Case& c) {
    std::string text = c.progress;
    // All reports follow the progress lines, which fits errors inside main when main is the last
    // function. An error in an earlier function would have to stand between two progress lines and
    // cannot be expressed by a Case.
    for (const Error& error : c.errors) text += report(c.source, error);
    // The summary must count exactly the listed errors. The input question before it is the one
    // answered by an empty name.
    return text + "\nInput filename? \nThere were " + std::to_string(c.errors.size()) +
           " errors in compilation.\n";
}

// The tables below share this fixture, so a case added to any of them is checked for code and for
// reports. Their first names must differ, since they tell the instantiations of one suite apart.
// Several tables pin down rules that depend on the first operand: p + 1 + 1 with an int pointer
// doubles both ones, while 1 + p doubles nothing, and p < x < y uses the unsigned routine twice
// because p began the chain, whereas x < y < p uses it only for the last comparison.
class Expressions : public ::testing::TestWithParam<Case> {};

// The stack depth can be read from the offsets. In "int q; p < q; q;" the left operand p has been
// pushed when q is loaded, so q is reached with LXI H,2. POP D then takes p off again, and the
// final use of q has LXI H,0. If an operator left one word behind, that last number would be 2 and
// the case would fail, even if the operator's own instructions looked right.
TEST_P(Expressions, CompileToExactCodeAndReports) {
    // Stores to locals go through a pushed address. In "a = b = 5" with int a and char b, the
    // address of a is pushed first, from offset 1, then that of b, which is now at 2 instead of 0.
    // The value 5 is loaded into HL, the first POP D brings back the address of b for a one-byte
    // store by STAX D, and the second brings back the address of a for CCPINT. Globals need no
    // pushed address, as SHLD and STA name them directly.
    const Case& c = GetParam();
    // Arguments of a direct call are pushed from left to right and dropped by the caller. Up to
    // three go by one POP B each. For four, LXI H,8 is added to the stack pointer, with an XCHG
    // before and after it so that the result of the call in HL is kept. While arguments are on the
    // stack the locals lie deeper: in f(1, k) the variable k is loaded from offset 2.
    Result run = compile_source(c.source);
    // Calls through a value keep its address on top of the stack. For (*g)(1) g is pushed, 1 is
    // loaded and XTHL exchanges them, so the argument lies below and g is pushed again. LXI H,$+5
    // is the return address: that instruction takes 3 bytes, XTHL and PCHL 1 each, so $+5 is the
    // byte after PCHL. The last XTHL puts it on the stack and g into HL, where PCHL jumps. After
    // the return one POP B drops the argument.
    EXPECT_EQ(code_of(run), listing(c.code)) << c.source;
    // An unexpected report or a missing one fails the case, as does a caret in the wrong column.
    // An invalid operand shows how far recovery reads: in "f(?); k;" the question mark at column
    // 18 is refused, and the missing bracket and semicolon are both reported at column 22, where
    // the next k stands. The code uses 0 as the operand and still pushes and pops one argument, so
    // the stack stays level.
    EXPECT_EQ(reports_of(run), expected_reports(c)) << c.source;
}

// Without this function googletest would number the cases, and a failure would not say which
// program it belongs to.
std::string case_name(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// The operator forms of the unary and postfix level on locals and globals of
// every kind, including the examples worked out for that level.
INSTANTIATE_TEST_SUITE_P(
    IncrementDecrementNegate, Expressions,
    ::testing::Values(
        Case{"PreIncrementOfLocalIntStoresThroughPushedAddress", "main() { int i; ++i; i; }",
             "QZMAIN: / PUSH B / LXI H,0 / DAD SP / PUSH H / CALL CCGINT / INX H / POP D / CALL CCPINT / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET"},
        Case{"PostIncrementOfLocalIntLeavesOldValue", "main() { int i; i++; i; }",
             "QZMAIN: / PUSH B / LXI H,0 / DAD SP / PUSH H / CALL CCGINT / INX H / POP D / CALL CCPINT / "
             "DCX H / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET"},
        Case{"PostIncrementOfGlobalIntPointerMovesByTwo", "int *p;\nmain() { int k; p++; k; }",
             "QZMAIN: / PUSH B / LHLD QZP / INX H / INX H / SHLD QZP / DCX H / DCX H / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZP: DS 2"},
        Case{"PreIncrementOfGlobalIntPointerMovesByTwo", "int *p;\nmain() { int k; ++p; k; }",
             "QZMAIN: / PUSH B / LHLD QZP / INX H / INX H / SHLD QZP / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZP: DS 2"},
        Case{"PostDecrementOfGlobalCharGoesThroughA", "char c;\nmain() { int k; c--; k; }",
             "QZMAIN: / PUSH B / LDA QZC / CALL CCSXT / DCX H / MOV A,L / STA QZC / INX H / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZC: DS 1"},
        Case{"PreDecrementOfGlobalInt", "int x;\nmain() { int k; --x; k; }",
             "QZMAIN: / PUSH B / LHLD QZX / DCX H / SHLD QZX / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZX: DS 2"},
        Case{"PostDecrementOfGlobalCharPointerMovesByOne", "char *s;\nmain() { int k; s--; k; }",
             "QZMAIN: / PUSH B / LHLD QZS / DCX H / SHLD QZS / INX H / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZS: DS 2"},
        Case{"PostIncrementOfLocalCharPointerMovesTheWordByOne", "main() { char *s; s++; s; }",
             "QZMAIN: / PUSH B / LXI H,0 / DAD SP / PUSH H / CALL CCGINT / INX H / POP D / CALL CCPINT / "
             "DCX H / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET"},
        Case{"PostDecrementOfLocalIntPointerMovesByTwo", "main() { int *p; p--; p; }",
             "QZMAIN: / PUSH B / LXI H,0 / DAD SP / PUSH H / CALL CCGINT / DCX H / DCX H / POP D / "
             "CALL CCPINT / INX H / INX H / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET"},
        Case{"PostIncrementOfLocalCharStoresOneByte", "main() { char c; c++; c; }",
             "QZMAIN: / DCX SP / LXI H,0 / DAD SP / PUSH H / CALL CCGCHAR / INX H / POP D / MOV A,L / "
             "STAX D / DCX H / LXI H,0 / DAD SP / CALL CCGCHAR / INX SP / RET"},
        Case{"PostIncrementOfIntArrayElementMovesByOne", "int a[3], i;\nmain() { int k; a[i]++; k; }",
             "QZMAIN: / PUSH B / LXI H,QZA / PUSH H / LHLD QZI / DAD H / POP D / DAD D / PUSH H / "
             "CALL CCGINT / INX H / POP D / CALL CCPINT / DCX H / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZA: DS 6 / QZI: DS 2"},
        Case{"MinusOfConstantIsNegation", "main() { int k; -5; k; }",
             "QZMAIN: / PUSH B / LXI H,5 / CALL CCNEG / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET"},
        Case{"PlusSignIsReadWithTheNumber", "main() { int k; +5; k; }",
             "QZMAIN: / PUSH B / LXI H,5 / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET"},
        Case{"MinusOfLocalLoadsItFirst", "main() { int i; -i; i; }",
             "QZMAIN: / PUSH B / LXI H,0 / DAD SP / CALL CCGINT / CALL CCNEG / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET"},
        Case{"SeparatedMinusSignsAreTwoNegations", "int x;\nmain() { int k; - -x; k; }",
             "QZMAIN: / PUSH B / LHLD QZX / CALL CCNEG / CALL CCNEG / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZX: DS 2"}),
    case_name);

// Names and numbers as the instruction lines carry them: names upper-cased
// at the edges of the letters, with digits and underscores, cut to 8;
// numbers on both sides of 1000 and 10000, and words that read negative.
INSTANTIATE_TEST_SUITE_P(
    NamesAndNumbersInLines, Expressions,
    ::testing::Values(
        Case{"NamesAreUpperCasedAndCut",
             "int az_AZ09;\nchar zyxwvuts;\nmain() { int k; az_AZ09 = zyxwvuts; abcdefghij(); _(&az_AZ09); k; }",
             "QZMAIN: / PUSH B / LDA QZZYXWVUTS / CALL CCSXT / SHLD QZAZ_AZ09 / CALL QZABCDEFGH / "
             "LXI H,QZAZ_AZ09 / PUSH H / CALL QZ_ / POP B / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
             "QZAZ_AZ09: DS 2 / QZZYXWVUTS: DS 1"},
        Case{"NumbersOfEveryLength",
             "main() { int k; k = 999; k = 1000; k = 9999; k = 10000;\n k = 65535; k = 32768; k = 100; }",
             "QZMAIN: / PUSH B / LXI H,0 / DAD SP / PUSH H / LXI H,999 / POP D / CALL CCPINT / "
             "LXI H,0 / DAD SP / PUSH H / LXI H,1000 / POP D / CALL CCPINT / "
             "LXI H,0 / DAD SP / PUSH H / LXI H,9999 / POP D / CALL CCPINT / "
             "LXI H,0 / DAD SP / PUSH H / LXI H,10000 / POP D / CALL CCPINT / "
             "LXI H,0 / DAD SP / PUSH H / LXI H,-1 / POP D / CALL CCPINT / "
             "LXI H,0 / DAD SP / PUSH H / LXI H,-32768 / POP D / CALL CCPINT / "
             "LXI H,0 / DAD SP / PUSH H / LXI H,100 / POP D / CALL CCPINT / POP B / RET"},
        Case{"LargeFrameMovesTheStackThroughHL", "main() { char a[499]; int k; k; }",
             "QZMAIN: / XCHG / LXI H,-499 / DAD SP / SPHL / XCHG / PUSH B / LXI H,0 / DAD SP / CALL CCGINT / "
             "XCHG / LXI H,501 / DAD SP / SPHL / XCHG / RET"}),
    case_name);

// The dereference and address operators: the type of the object reached
// comes from the symbol that the operand's record still names.
INSTANTIATE_TEST_SUITE_P(
    DereferenceAndAddress, Expressions,
    ::testing::Values(
        Case{"DereferenceOfCharPointerLoadsAChar", "char *p;\nmain() { int k; *p; k; }",
             "QZMAIN: / PUSH B / LHLD QZP / CALL CCGCHAR / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
             "QZP: DS 2"},
        Case{"StoreThroughCharPointerWritesOneByte", "char *p;\nmain() { int k; *p = 1; k; }",
             "QZMAIN: / PUSH B / LHLD QZP / PUSH H / LXI H,1 / POP D / MOV A,L / STAX D / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZP: DS 2"},
        Case{"DereferenceOfPostIncrementUsesOldPointer", "int *p;\nmain() { int k; *p++; k; }",
             "QZMAIN: / PUSH B / LHLD QZP / INX H / INX H / SHLD QZP / DCX H / DCX H / CALL CCGINT / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZP: DS 2"},
        Case{"DereferenceOfSumTakesTypeOfCharPointer", "char *s;\nmain() { int k; *(s + 1); k; }",
             "QZMAIN: / PUSH B / LHLD QZS / PUSH H / LXI H,1 / POP D / DAD D / CALL CCGCHAR / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZS: DS 2"},
        Case{"StoreThroughScaledSumOfIntPointer", "int *p;\nmain() { int k; *(p + 1) = 5; k; }",
             "QZMAIN: / PUSH B / LHLD QZP / PUSH H / LXI H,1 / DAD H / POP D / DAD D / PUSH H / LXI H,5 / "
             "POP D / CALL CCPINT / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZP: DS 2"},
        Case{"DereferenceOfIntVariableReadsAnInt", "int x;\nmain() { int k; *x; k; }",
             "QZMAIN: / PUSH B / LHLD QZX / CALL CCGINT / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
             "QZX: DS 2"},
        Case{"DereferenceOfCharVariableReadsAChar", "char c;\nmain() { int k; *c; k; }",
             "QZMAIN: / PUSH B / LDA QZC / CALL CCSXT / CALL CCGCHAR / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZC: DS 1"},
        Case{"DereferenceOfConstantReadsAnInt", "main() { int k; *5; k; }",
             "QZMAIN: / PUSH B / LXI H,5 / CALL CCGINT / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET"},
        Case{"DoubleDereferenceReadsAnIntAtTheSecondStep", "char *q;\nmain() { int k; **q; k; }",
             "QZMAIN: / PUSH B / LHLD QZQ / CALL CCGCHAR / CALL CCGINT / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZQ: DS 2"},
        Case{"DereferenceOfLocalCharPointerLoadsTheWordThenAChar", "main() { char *s; *s; s; }",
             "QZMAIN: / PUSH B / LXI H,0 / DAD SP / CALL CCGINT / CALL CCGCHAR / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET"},
        Case{"AddressOfGlobalInt", "int x;\nmain() { int k; &x; k; }",
             "QZMAIN: / PUSH B / LXI H,QZX / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZX: DS 2"},
        Case{"StoreThroughAddressOfGlobalCharWritesOneByte", "char x;\nmain() { int k; *&x = 1; k; }",
             "QZMAIN: / PUSH B / LXI H,QZX / PUSH H / LXI H,1 / POP D / MOV A,L / STAX D / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZX: DS 1"},
        Case{"AddressOfLocalIsOnlyItsAddress", "main() { int i; &i; i; }",
             "QZMAIN: / PUSH B / LXI H,0 / DAD SP / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET"},
        Case{"AddressOfDereferenceIsOnlyThePointerLoad", "int *p;\nmain() { int k; &*p; k; }",
             "QZMAIN: / PUSH B / LHLD QZP / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZP: DS 2"},
        Case{"AddressOfArrayIsRefused", "int a[2];\nmain() { int k; &a; k; }",
             "QZMAIN: / PUSH B / LXI H,QZA / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZA: DS 4",
             {{2, "illegal address", 18}}},
        Case{"AddressOfFunctionIsRefused", "main() { int k; &f; k; }",
             "QZMAIN: / PUSH B / LXI H,QZF / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET",
             {{1, "illegal address", 18}}},
        Case{"DereferenceOfCharArrayReadsAChar", "char a[4];\nmain() { int k; *a; k; }",
             "QZMAIN: / PUSH B / LXI H,QZA / CALL CCGCHAR / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
             "QZA: DS 4"},
        Case{"PreIncrementThroughIntPointerMovesTheObjectByOne", "int *p;\nmain() { int k; ++*p; k; }",
             "QZMAIN: / PUSH B / LHLD QZP / PUSH H / CALL CCGINT / INX H / POP D / CALL CCPINT / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZP: DS 2"},
        Case{"AddressOfSubscriptIsTheElementAddress", "int a[3];\nmain() { int k; &a[1]; k; }",
             "QZMAIN: / PUSH B / LXI H,QZA / PUSH H / LXI H,1 / DAD H / POP D / DAD D / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZA: DS 6"},
        Case{"AddressOfConstantIsRefused", "main() { int k; &5; k; }",
             "QZMAIN: / PUSH B / LXI H,5 / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET",
             {{1, "illegal address", 18}}}),
    case_name);

// Assignment: right to left, stores by name or through a pushed address, and
// the refusal of targets that are not lvalues.
INSTANTIATE_TEST_SUITE_P(
    Assignment, Expressions,
    ::testing::Values(
        Case{"LocalPlusOneStoredInGlobal", "int x;\nmain() { int i; x = i + 1; i; }",
             "QZMAIN: / PUSH B / LXI H,0 / DAD SP / CALL CCGINT / PUSH H / LXI H,1 / POP D / DAD D / "
             "SHLD QZX / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZX: DS 2"},
        Case{"ChainedAssignmentStoresRightmostValueTwice", "int a, b, c;\nmain() { int k; a = b = c; k; }",
             "QZMAIN: / PUSH B / LHLD QZC / SHLD QZB / SHLD QZA / LXI H,0 / DAD SP / CALL CCGINT / POP B / "
             "RET / QZA: DS 2 / QZB: DS 2 / QZC: DS 2"},
        Case{"ChainedAssignmentToLocalsPopsEachAddress", "main() { int a; char b; a = b = 5; a; }",
             "QZMAIN: / PUSH B / DCX SP / LXI H,1 / DAD SP / PUSH H / LXI H,2 / DAD SP / PUSH H / LXI H,5 / "
             "POP D / MOV A,L / STAX D / POP D / CALL CCPINT / LXI H,1 / DAD SP / CALL CCGINT / INX SP / "
             "POP B / RET"},
        Case{"ParenthesisedNameStaysAnLvalue", "int x;\nmain() { int k; (x) = 5; k; }",
             "QZMAIN: / PUSH B / LXI H,5 / SHLD QZX / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
             "QZX: DS 2"},
        Case{"GlobalCharStoresLowByte", "char c;\nmain() { int k; c = 1; k; }",
             "QZMAIN: / PUSH B / LXI H,1 / MOV A,L / STA QZC / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
             "QZC: DS 1"},
        Case{"CharArrayElementStoresOneByte", "char s[4];\nmain() { int k; s[1] = 65; k; }",
             "QZMAIN: / PUSH B / LXI H,QZS / PUSH H / LXI H,1 / POP D / DAD D / PUSH H / LXI H,65 / POP D / "
             "MOV A,L / STAX D / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZS: DS 4"},
        Case{"IntArrayElementStoresAWord", "int a[3], i;\nmain() { int k; a[i] = 5; k; }",
             "QZMAIN: / PUSH B / LXI H,QZA / PUSH H / LHLD QZI / DAD H / POP D / DAD D / PUSH H / LXI H,5 / "
             "POP D / CALL CCPINT / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZA: DS 6 / QZI: DS 2"},
        Case{"OrLevelBindsTighterThanAssignment", "int a, b, c;\nmain() { int k; a = b | c; k; }",
             "QZMAIN: / PUSH B / LHLD QZB / PUSH H / LHLD QZC / POP D / CALL CCOR / SHLD QZA / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZA: DS 2 / QZB: DS 2 / QZC: DS 2"},
        Case{"ExpressionContinuesOnFollowingLines", "int x;\nmain() { int k; x\n= 1\n+ 2; k; }",
             "QZMAIN: / PUSH B / LXI H,1 / PUSH H / LXI H,2 / POP D / DAD D / SHLD QZX / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZX: DS 2"},
        Case{"LocalHidesGlobalOfTheSameName", "int x;\nmain() { int x; x = 1; x; }",
             "QZMAIN: / PUSH B / LXI H,0 / DAD SP / PUSH H / LXI H,1 / POP D / CALL CCPINT / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZX: DS 2"},
        Case{"ParenthesisWithoutClosingBracket", "int x;\nmain() { int k; (x; k; }",
             "QZMAIN: / PUSH B / ;) / LHLD QZX / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZX: DS 2",
             {{2, "missing bracket", 18}}},
        Case{"ConstantIsNotAnLvalue", "int x;\nmain() { int k; 5 = x; k; }",
             "QZMAIN: / PUSH B / LXI H,5 / LHLD QZX / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZX: DS 2",
             {{2, "must be lvalue", 19}, {2, "missing semicolon", 20}}},
        Case{"ArrayNameIsNotAnLvalue", "int a[2];\nmain() { int k; a = 1; k; }",
             "QZMAIN: / PUSH B / LXI H,QZA / LXI H,1 / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
             "QZA: DS 4",
             {{2, "must be lvalue", 19}, {2, "missing semicolon", 20}}},
        Case{"IncrementOfConstantIsRefused", "main() { int k; ++5; k; }",
             "QZMAIN: / PUSH B / LXI H,5 / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET",
             {{1, "must be lvalue", 19}}},
        Case{"PostIncrementOfConstantIsRefused", "main() { int k; 5++; k; }",
             "QZMAIN: / PUSH B / LXI H,5 / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET",
             {{1, "must be lvalue", 19}}}),
    case_name);

// Precedence and grouping of the two-operand levels.
INSTANTIATE_TEST_SUITE_P(
    Grouping, Expressions,
    ::testing::Values(
        Case{"ProductThenQuotientGroupLeft", "int a, b, c;\nmain() { int k; a * b / c; k; }",
             "QZMAIN: / PUSH B / LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCMULT / PUSH H / LHLD QZC / "
             "POP D / CALL CCDIV / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
             "QZA: DS 2 / QZB: DS 2 / QZC: DS 2"},
        Case{"QuotientThenProductGroupLeft", "int a, b, c;\nmain() { int k; a / b * c; k; }",
             "QZMAIN: / PUSH B / LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCDIV / PUSH H / LHLD QZC / "
             "POP D / CALL CCMULT / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
             "QZA: DS 2 / QZB: DS 2 / QZC: DS 2"},
        Case{"ProductThenRemainderGroupLeft", "int a, b, c;\nmain() { int k; a * b % c; k; }",
             "QZMAIN: / PUSH B / LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCMULT / PUSH H / LHLD QZC / "
             "POP D / CALL CCDIV / XCHG / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
             "QZA: DS 2 / QZB: DS 2 / QZC: DS 2"},
        Case{"DifferencesGroupLeft", "int a, b, c;\nmain() { int k; a - b - c; k; }",
             "QZMAIN: / PUSH B / LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCSUB / PUSH H / LHLD QZC / "
             "POP D / CALL CCSUB / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
             "QZA: DS 2 / QZB: DS 2 / QZC: DS 2"},
        Case{"ProductBindsTighterThanSum", "int a, b, c;\nmain() { int k; a + b * c; k; }",
             "QZMAIN: / PUSH B / LHLD QZA / PUSH H / LHLD QZB / PUSH H / LHLD QZC / POP D / CALL CCMULT / "
             "POP D / DAD D / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
             "QZA: DS 2 / QZB: DS 2 / QZC: DS 2"},
        Case{"ParenthesesGroupFirst", "int a, b, c;\nmain() { int k; (a + b) * c; k; }",
             "QZMAIN: / PUSH B / LHLD QZA / PUSH H / LHLD QZB / POP D / DAD D / PUSH H / LHLD QZC / POP D / "
             "CALL CCMULT / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
             "QZA: DS 2 / QZB: DS 2 / QZC: DS 2"},
        Case{"SumBindsTighterThanShift", "int a, b, c;\nmain() { int k; a << b + c; k; }",
             "QZMAIN: / PUSH B / LHLD QZA / PUSH H / LHLD QZB / PUSH H / LHLD QZC / POP D / DAD D / POP D / "
             "CALL CCASL / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
             "QZA: DS 2 / QZB: DS 2 / QZC: DS 2"},
        Case{"ShiftBindsTighterThanComparison", "int a, b, c;\nmain() { int k; a < b >> c; k; }",
             "QZMAIN: / PUSH B / LHLD QZA / PUSH H / LHLD QZB / PUSH H / LHLD QZC / POP D / CALL CCASR / "
             "POP D / CALL CCLT / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
             "QZA: DS 2 / QZB: DS 2 / QZC: DS 2"},
        Case{"ComparisonBindsTighterThanEquality", "int a, b, c;\nmain() { int k; a == b < c; k; }",
             "QZMAIN: / PUSH B / LHLD QZA / PUSH H / LHLD QZB / PUSH H / LHLD QZC / POP D / CALL CCLT / "
             "POP D / CALL CCEQ / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
             "QZA: DS 2 / QZB: DS 2 / QZC: DS 2"},
        Case{"EqualityBindsTighterThanAnd", "int a, b, c;\nmain() { int k; a & b != c; k; }",
             "QZMAIN: / PUSH B / LHLD QZA / PUSH H / LHLD QZB / PUSH H / LHLD QZC / POP D / CALL CCNE / "
             "POP D / CALL CCAND / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
             "QZA: DS 2 / QZB: DS 2 / QZC: DS 2"},
        Case{"AndBindsTighterThanXor", "int a, b, c;\nmain() { int k; a ^ b & c; k; }",
             "QZMAIN: / PUSH B / LHLD QZA / PUSH H / LHLD QZB / PUSH H / LHLD QZC / POP D / CALL CCAND / "
             "POP D / CALL CCXOR / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
             "QZA: DS 2 / QZB: DS 2 / QZC: DS 2"},
        Case{"XorBindsTighterThanOr", "int a, b, c;\nmain() { int k; a | b ^ c; k; }",
             "QZMAIN: / PUSH B / LHLD QZA / PUSH H / LHLD QZB / PUSH H / LHLD QZC / POP D / CALL CCXOR / "
             "POP D / CALL CCOR / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
             "QZA: DS 2 / QZB: DS 2 / QZC: DS 2"},
        Case{"DoubleAmpersandIsAndOfAnAddress", "int a, b;\nmain() { int k; a && b; k; }",
             "QZMAIN: / PUSH B / LHLD QZA / PUSH H / LXI H,QZB / POP D / CALL CCAND / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZA: DS 2 / QZB: DS 2"},
        Case{"DoubleBarFindsNoOperand", "int a, b;\nmain() { int k; a || b; k; }",
             "QZMAIN: / PUSH B / LHLD QZA / PUSH H / LXI H,0 / POP D / CALL CCOR / LHLD QZB / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZA: DS 2 / QZB: DS 2",
             {{2, "invalid expression", 19}, {2, "missing semicolon", 21}}}),
    case_name);

// The choice between the signed and the unsigned comparison routines.
INSTANTIATE_TEST_SUITE_P(
    Comparison, Expressions,
    ::testing::Values(
        Case{"GlobalPointerAgainstLocalIsUnsigned", "int *p;\nmain() { int q; p < q; q; }",
             "QZMAIN: / PUSH B / LHLD QZP / PUSH H / LXI H,2 / DAD SP / CALL CCGINT / POP D / CALL CCULT / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZP: DS 2"},
        Case{"IntsAreSigned", "int x, y;\nmain() { int k; x < y; k; }",
             "QZMAIN: / PUSH B / LHLD QZX / PUSH H / LHLD QZY / POP D / CALL CCLT / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZX: DS 2 / QZY: DS 2"},
        Case{"PointerOnTheRightIsUnsigned", "int x, *p;\nmain() { int k; x < p; k; }",
             "QZMAIN: / PUSH B / LHLD QZX / PUSH H / LHLD QZP / POP D / CALL CCULT / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZX: DS 2 / QZP: DS 2"},
        Case{"LocalPointerIsUnsigned", "int x;\nmain() { int *q; q > x; q; }",
             "QZMAIN: / PUSH B / LXI H,0 / DAD SP / CALL CCGINT / PUSH H / LHLD QZX / POP D / CALL CCUGT / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZX: DS 2"},
        Case{"ArrayNameIsSigned", "int a[2], x;\nmain() { int k; a < x; k; }",
             "QZMAIN: / PUSH B / LXI H,QZA / PUSH H / LHLD QZX / POP D / CALL CCLT / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZA: DS 4 / QZX: DS 2"},
        Case{"DereferencedPointerIsSigned", "int *p, x;\nmain() { int k; *p < x; k; }",
             "QZMAIN: / PUSH B / LHLD QZP / CALL CCGINT / PUSH H / LHLD QZX / POP D / CALL CCLT / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZP: DS 2 / QZX: DS 2"},
        Case{"SubscriptedPointerIsSigned", "int *p, x;\nmain() { int k; p[0] < x; k; }",
             "QZMAIN: / PUSH B / LHLD QZP / PUSH H / LXI H,0 / DAD H / POP D / DAD D / CALL CCGINT / PUSH H / "
             "LHLD QZX / POP D / CALL CCLT / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
             "QZP: DS 2 / QZX: DS 2"},
        Case{"SumStartingWithPointerIsUnsigned", "int *p, x;\nmain() { int k; p + 1 < x; k; }",
             "QZMAIN: / PUSH B / LHLD QZP / PUSH H / LXI H,1 / DAD H / POP D / DAD D / PUSH H / LHLD QZX / "
             "POP D / CALL CCULT / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZP: DS 2 / QZX: DS 2"},
        Case{"ChainKeepsFirstPointerForEveryComparison", "int *p, x, y;\nmain() { int k; p < x < y; k; }",
             "QZMAIN: / PUSH B / LHLD QZP / PUSH H / LHLD QZX / POP D / CALL CCULT / PUSH H / LHLD QZY / "
             "POP D / CALL CCULT / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
             "QZP: DS 2 / QZX: DS 2 / QZY: DS 2"},
        Case{"ChainWithPointerLastIsUnsignedOnlyThere", "int x, y, *p;\nmain() { int k; x < y < p; k; }",
             "QZMAIN: / PUSH B / LHLD QZX / PUSH H / LHLD QZY / POP D / CALL CCLT / PUSH H / LHLD QZP / "
             "POP D / CALL CCULT / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
             "QZX: DS 2 / QZY: DS 2 / QZP: DS 2"}),
    case_name);

// Scaling of the additive level, decided by the first operand's record.
INSTANTIATE_TEST_SUITE_P(
    PointerScaling, Expressions,
    ::testing::Values(
        Case{"IntPointerPlusOnePlusOneDoublesBoth", "int *p;\nmain() { int k; p + 1 + 1; k; }",
             "QZMAIN: / PUSH B / LHLD QZP / PUSH H / LXI H,1 / DAD H / POP D / DAD D / PUSH H / LXI H,1 / "
             "DAD H / POP D / DAD D / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZP: DS 2"},
        Case{"OnePlusIntPointerDoublesNothing", "int *p;\nmain() { int k; 1 + p; k; }",
             "QZMAIN: / PUSH B / LXI H,1 / PUSH H / LHLD QZP / POP D / DAD D / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZP: DS 2"},
        Case{"IntPointerMinusIntPointerDoublesTheSecond", "int *p, *q;\nmain() { int k; p - q; k; }",
             "QZMAIN: / PUSH B / LHLD QZP / PUSH H / LHLD QZQ / DAD H / POP D / CALL CCSUB / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZP: DS 2 / QZQ: DS 2"},
        Case{"CharPointerIsNotScaled", "char *s;\nmain() { int k; s + 1; k; }",
             "QZMAIN: / PUSH B / LHLD QZS / PUSH H / LXI H,1 / POP D / DAD D / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZS: DS 2"},
        Case{"IntArrayIsNotScaled", "int a[3];\nmain() { int k; a + 1; k; }",
             "QZMAIN: / PUSH B / LXI H,QZA / PUSH H / LXI H,1 / POP D / DAD D / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZA: DS 6"},
        Case{"LocalIntPointerPlusGlobalIsScaled", "int i;\nmain() { int *p; p + i; p; }",
             "QZMAIN: / PUSH B / LXI H,0 / DAD SP / CALL CCGINT / PUSH H / LHLD QZI / DAD H / POP D / DAD D / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZI: DS 2"},
        Case{"ProductOfIntPointerIsNotScaled", "int *p;\nmain() { int k; p * 2; k; }",
             "QZMAIN: / PUSH B / LHLD QZP / PUSH H / LXI H,2 / POP D / CALL CCMULT / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZP: DS 2"}),
    case_name);

// Subscripts: pointers are loaded, arrays are not, int indexes are doubled,
// and the symbol that decides stays the one the primary named.
INSTANTIATE_TEST_SUITE_P(
    Subscripts, Expressions,
    ::testing::Values(
        Case{"GlobalIntArrayByGlobalIndex", "int a[3], i;\nmain() { int k; a[i]; k; }",
             "QZMAIN: / PUSH B / LXI H,QZA / PUSH H / LHLD QZI / DAD H / POP D / DAD D / CALL CCGINT / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZA: DS 6 / QZI: DS 2"},
        Case{"GlobalIntArrayByLocalIndex", "int a[3];\nmain() { int i; a[i]; i; }",
             "QZMAIN: / PUSH B / LXI H,QZA / PUSH H / LXI H,2 / DAD SP / CALL CCGINT / DAD H / POP D / DAD D / "
             "CALL CCGINT / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZA: DS 6"},
        Case{"CharPointerIndexIsNotDoubled", "char *s;\nmain() { int k; s[2]; k; }",
             "QZMAIN: / PUSH B / LHLD QZS / PUSH H / LXI H,2 / POP D / DAD D / CALL CCGCHAR / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZS: DS 2"},
        Case{"IntPointerIndexIsDoubled", "int *p;\nmain() { int k; p[2]; k; }",
             "QZMAIN: / PUSH B / LHLD QZP / PUSH H / LXI H,2 / DAD H / POP D / DAD D / CALL CCGINT / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZP: DS 2"},
        Case{"LocalIntArray", "main() { int a[3]; int k; a[1]; k; }",
             "QZMAIN: / PUSH B / PUSH B / PUSH B / PUSH B / LXI H,2 / DAD SP / PUSH H / LXI H,1 / DAD H / "
             "POP D / DAD D / CALL CCGINT / LXI H,0 / DAD SP / CALL CCGINT / "
             "XCHG / LXI H,8 / DAD SP / SPHL / XCHG / RET"},
        Case{"LocalCharArrayElementStoreAndNameAlone", "main() { char b[4]; b[1] = 7; b; }",
             "QZMAIN: / PUSH B / PUSH B / LXI H,0 / DAD SP / PUSH H / LXI H,1 / POP D / DAD D / PUSH H / "
             "LXI H,7 / POP D / MOV A,L / STAX D / LXI H,0 / DAD SP / POP B / POP B / RET"},
        Case{"SecondSubscriptOfArrayAddsToTheElementAddress", "int a[3];\nmain() { int k; a[1][2]; k; }",
             "QZMAIN: / PUSH B / LXI H,QZA / PUSH H / LXI H,1 / DAD H / POP D / DAD D / PUSH H / LXI H,2 / "
             "DAD H / POP D / DAD D / CALL CCGINT / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZA: DS 6"},
        Case{"SecondSubscriptOfPointerLoadsTheElement", "int *p;\nmain() { int k; p[1][2]; k; }",
             "QZMAIN: / PUSH B / LHLD QZP / PUSH H / LXI H,1 / DAD H / POP D / DAD D / CALL CCGINT / PUSH H / "
             "LXI H,2 / DAD H / POP D / DAD D / CALL CCGINT / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
             "QZP: DS 2"},
        Case{"PostIncrementOfCharPointerElement", "char *s;\nmain() { int k; s[1]++; k; }",
             "QZMAIN: / PUSH B / LHLD QZS / PUSH H / LXI H,1 / POP D / DAD D / PUSH H / CALL CCGCHAR / INX H / "
             "POP D / MOV A,L / STAX D / DCX H / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZS: DS 2"},
        Case{"LocalIntPointerSubscriptLoadsThePointer", "main() { int *p; p[1]; p; }",
             "QZMAIN: / PUSH B / LXI H,0 / DAD SP / CALL CCGINT / PUSH H / LXI H,1 / DAD H / POP D / DAD D / "
             "CALL CCGINT / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET"},
        Case{"SubscriptOfCallResultIsRefusedButCompiled", "main() { int k; f(1)[2]; k; }",
             "QZMAIN: / PUSH B / LXI H,1 / PUSH H / CALL QZF / POP B / PUSH H / LXI H,2 / DAD H / POP D / "
             "DAD D / CALL CCGINT / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET",
             {{1, "can't subscript", 21}}},
        Case{"SubscriptOfConstantIsRefused", "main() { int k; 5[1]; k; }",
             "QZMAIN: / PUSH B / LXI H,5 / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET",
             {{1, "can't subscript", 18}}},
        Case{"SubscriptOfIntVariableIsRefusedButCompiled", "int x;\nmain() { int k; x[1]; k; }",
             "QZMAIN: / PUSH B / PUSH H / LXI H,1 / DAD H / POP D / DAD D / CALL CCGINT / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZX: DS 2",
             {{2, "can't subscript", 18}}},
        Case{"SubscriptWithoutClosingBracket", "int a[3];\nmain() { int k; a[1; k; }",
             "QZMAIN: / PUSH B / LXI H,QZA / PUSH H / LXI H,1 / ;] / DAD H / POP D / DAD D / CALL CCGINT / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZA: DS 6",
             {{2, "missing bracket", 19}}}),
    case_name);

// Calls: direct, through a pointer or any value, arguments in source order,
// dropped after the call; names never declared become functions.
INSTANTIATE_TEST_SUITE_P(
    Calls, Expressions,
    ::testing::Values(
        Case{"UndeclaredFunctionWithTwoArguments", "int a;\nmain() { int k; f(a, 1); k; }",
             "QZMAIN: / PUSH B / LHLD QZA / PUSH H / LXI H,1 / PUSH H / CALL QZF / POP B / POP B / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZA: DS 2"},
        Case{"CallThroughDereferencedPointer", "int *g;\nmain() { int k; (*g)(1); k; }",
             "QZMAIN: / PUSH B / LHLD QZG / PUSH H / LXI H,1 / XTHL / PUSH H / LXI H,$+5 / XTHL / PCHL / "
             "POP B / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZG: DS 2"},
        Case{"CallThroughPointerVariable", "int *g;\nmain() { int k; g(1); k; }",
             "QZMAIN: / PUSH B / LHLD QZG / PUSH H / LXI H,1 / XTHL / PUSH H / LXI H,$+5 / XTHL / PCHL / "
             "POP B / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZG: DS 2"},
        Case{"IndirectCallWithTwoArguments", "int *g;\nmain() { int k; (*g)(1, 2); k; }",
             "QZMAIN: / PUSH B / LHLD QZG / PUSH H / LXI H,1 / XTHL / PUSH H / LXI H,2 / XTHL / PUSH H / "
             "LXI H,$+5 / XTHL / PCHL / POP B / POP B / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
             "QZG: DS 2"},
        Case{"IndirectCallWithoutArguments", "int *g;\nmain() { int k; (*g)(); k; }",
             "QZMAIN: / PUSH B / LHLD QZG / PUSH H / LXI H,$+5 / XTHL / PCHL / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZG: DS 2"},
        Case{"CallThroughLocalPointerWithLocalArgument", "main() { int *fp; fp(fp); fp; }",
             "QZMAIN: / PUSH B / LXI H,0 / DAD SP / CALL CCGINT / PUSH H / LXI H,2 / DAD SP / CALL CCGINT / "
             "XTHL / PUSH H / LXI H,$+5 / XTHL / PCHL / POP B / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET"},
        Case{"FunctionNameAloneIsItsAddress", "f() { }\nmain() { int k; f; k; }",
             "QZF: / RET / QZMAIN: / PUSH B / LXI H,QZF / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET",
             {},
             "====== f()\n====== main()\n"},
        Case{"CallWithoutArgumentsDropsNothing", "f() { }\nmain() { int k; f(); k; }",
             "QZF: / RET / QZMAIN: / PUSH B / CALL QZF / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET",
             {},
             "====== f()\n====== main()\n"},
        Case{"UndeclaredNameCalledDirectly", "main() { int k; g(1); k; }",
             "QZMAIN: / PUSH B / LXI H,1 / PUSH H / CALL QZG / POP B / LXI H,0 / DAD SP / CALL CCGINT / "
             "POP B / RET"},
        Case{"UndeclaredNameAloneIsItsAddress", "main() { int k; g; k; }",
             "QZMAIN: / PUSH B / LXI H,QZG / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET"},
        Case{"UndeclaredNameIsNotAnLvalue", "main() { int k; g = 1; k; }",
             "QZMAIN: / PUSH B / LXI H,QZG / LXI H,1 / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET",
             {{1, "must be lvalue", 19}, {1, "missing semicolon", 20}}},
        Case{"ThreeArgumentsDroppedByThreePops", "main() { int k; f(1, 2, 3); k; }",
             "QZMAIN: / PUSH B / LXI H,1 / PUSH H / LXI H,2 / PUSH H / LXI H,3 / PUSH H / CALL QZF / "
             "POP B / POP B / POP B / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET"},
        Case{"FourArgumentsDroppedInOneAdjustment", "main() { int k; f(1, 2, 3, 4); k; }",
             "QZMAIN: / PUSH B / LXI H,1 / PUSH H / LXI H,2 / PUSH H / LXI H,3 / PUSH H / LXI H,4 / PUSH H / "
             "CALL QZF / XCHG / LXI H,8 / DAD SP / SPHL / XCHG / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET"},
        Case{"ArgumentAddressesLocalAtTheDepthOfTheCall", "main() { int k; f(1, k); k; }",
             "QZMAIN: / PUSH B / LXI H,1 / PUSH H / LXI H,2 / DAD SP / CALL CCGINT / PUSH H / CALL QZF / "
             "POP B / POP B / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET"},
        Case{"CallInsideArgumentList", "main() { int k; f(g(1), 2); k; }",
             "QZMAIN: / PUSH B / LXI H,1 / PUSH H / CALL QZG / POP B / PUSH H / LXI H,2 / PUSH H / CALL QZF / "
             "POP B / POP B / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET"},
        Case{"CallResultIsAnOperand", "int x;\nmain() { int k; x = f(1) + 2; k; }",
             "QZMAIN: / PUSH B / LXI H,1 / PUSH H / CALL QZF / POP B / PUSH H / LXI H,2 / POP D / DAD D / "
             "SHLD QZX / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZX: DS 2"},
        Case{"StringAndCharacterArguments", "main() { int k; f(\"hi\", 'a'); k; }",
             "QZMAIN: / PUSH B / LXI H,CC1+0 / PUSH H / LXI H,97 / PUSH H / CALL QZF / POP B / POP B / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / CC1: DB 104,105,0"},
        Case{"SecondCallAfterCallCallsTheSameFunction", "main() { int k; f(1)(2); k; }",
             "QZMAIN: / PUSH B / LXI H,1 / PUSH H / CALL QZF / POP B / LXI H,2 / PUSH H / CALL QZF / POP B / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET"},
        Case{"ArgumentListCutBySemicolon", "int a;\nmain() { int k; f(a, 1; k; }",
             "QZMAIN: / PUSH B / LHLD QZA / PUSH H / LXI H,1 / PUSH H / ;) / CALL QZF / POP B / POP B / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZA: DS 2",
             {{2, "missing bracket", 22}}},
        Case{"IndirectArgumentListCutBySemicolon", "int *g;\nmain() { int k; (*g)(1; k; }",
             "QZMAIN: / PUSH B / LHLD QZG / PUSH H / LXI H,1 / XTHL / PUSH H / ;) / LXI H,$+5 / XTHL / PCHL / "
             "POP B / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / QZG: DS 2",
             {{2, "missing bracket", 22}}}),
    case_name);

// Operands that are no operand at all.
INSTANTIATE_TEST_SUITE_P(
    InvalidOperands, Expressions,
    ::testing::Values(
        Case{"QuestionMarkGivesZeroAndIsSkipped", "main() { int k; k = ?; k; }",
             "QZMAIN: / PUSH B / LXI H,0 / DAD SP / PUSH H / LXI H,0 / POP D / CALL CCPINT / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET",
             {{1, "invalid expression", 20}, {1, "missing semicolon", 23}}},
        Case{"QuestionMarkAsArgumentKeepsTheCallBalanced", "main() { int k; f(?); k; }",
             "QZMAIN: / PUSH B / LXI H,0 / PUSH H / ;) / CALL QZF / POP B / "
             "LXI H,0 / DAD SP / CALL CCGINT / POP B / RET",
             {{1, "invalid expression", 18}, {1, "missing bracket", 22}, {1, "missing semicolon", 22}}}),
    case_name);

// Every two-operand operator alone, with and without blanks around it, in
// one frame: globals int a, b and int pointers p, q, and a local k whose use
// after the expression shows the stack depth.
struct OperatorCase {
    // Stands both in the program and, through operator_name, in the name of the test. It may use
    // the globals a, b, p and q; other names would change the reports or the storage lines that
    // the test expects.
    const char* expression;
    // The test adds the label, the frame and the storage, so a row shows just what its operator
    // adds. For "a + b" that is the two loads, the push and pop, and DAD D.
    const char* code;  // the lines of the expression statement alone
};

// Makes a failure show the expression as it was written, which the name of the test no longer
// does.
void PrintTo(const OperatorCase& c, std::ostream* os) { *os << c.expression; }

// Spells the operators out, because googletest takes only letters, digits and underscores in a
// name. "a <= b" becomes a_LtEq_b and "a<=b" becomes aLtEqb.
std::string operator_name(const ::testing::TestParamInfo<OperatorCase>& info) {
    std::string name;
    for (const char* s = info.param.expression; *s; ++s) {
        switch (*s) {
            // Keeping the blank as an underscore is what separates the spaced form of an
            // expression from the unspaced one. Dropping it would give both rows the same name,
            // which googletest refuses.
            case ' ': name += "_"; break;
            case '|': name += "Bar"; break;
            case '^': name += "Caret"; break;
            case '&': name += "Amp"; break;
            case '=': name += "Eq"; break;
            case '!': name += "Bang"; break;
            case '<': name += "Lt"; break;
            case '>': name += "Gt"; break;
            case '+': name += "Plus"; break;
            case '-': name += "Minus"; break;
            case '*': name += "Star"; break;
            case '/': name += "Slash"; break;
            case '%': name += "Percent"; break;
            // Meant for the names of the variables. An operator character that has no case above
            // would pass through here unchanged and make the name invalid, so a new operator needs
            // its own line.
            default: name += *s;
        }
    }
    return name;
}

// Has its own fixture because its parameter type differs from that of Expressions, and its rows
// need neither a source text nor an error list.
class TwoOperandOperators : public ::testing::TestWithParam<OperatorCase> {};

// For the two-operand operators the left value goes to HL and onto the stack, the right value goes
// to HL, and POP D brings the left one back into DE. The operation therefore finds left in DE and
// right in HL, which matters for subtraction, division, shifts and comparisons. The remainder uses
// the same routine as the quotient, followed by XCHG. Plain assignment pushes nothing: a=b is one
// load and one store.
TEST_P(TwoOperandOperators, PushLeftLoadRightPopAndOperate) {
    const OperatorCase& c = GetParam();
    // The expression has a line start and a statement to itself apart from the declaration of k,
    // and the k after it shows the stack depth. The pairs of forms, such as "a>>b" and "a >> b",
    // must give equal code, so blanks do not matter to how an operator is read.
    const std::string source = std::string("int a, b, *p, *q;\nmain() { int k; ") + c.expression + "; k; }\n";
    Result run = compile_source(source);
    // The four storage lines follow the order of the declaration and are the same for every row,
    // because both the ints and the pointers take 2 bytes.
    EXPECT_EQ(code_of(run), listing(std::string("QZMAIN: / PUSH B / ") + c.code +
                                    " / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET / "
                                    "QZA: DS 2 / QZB: DS 2 / QZP: DS 2 / QZQ: DS 2"))
        << source;
    // None of the rows may cause a report, not even those that mix a pointer with an int, such as
    // "p | b" or "a < q".
    EXPECT_EQ(reports_of(run), "====== main()\n\nInput filename? \nThere were 0 errors in compilation.\n")
        << source;
}

INSTANTIATE_TEST_SUITE_P(
    EveryOperator, TwoOperandOperators,
    ::testing::Values(
        OperatorCase{"a | b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCOR"},
        OperatorCase{"a ^ b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCXOR"},
        OperatorCase{"a & b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCAND"},
        OperatorCase{"a == b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCEQ"},
        OperatorCase{"a != b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCNE"},
        OperatorCase{"a < b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCLT"},
        OperatorCase{"a <= b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCLE"},
        OperatorCase{"a > b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCGT"},
        OperatorCase{"a >= b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCGE"},
        OperatorCase{"a >> b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCASR"},
        OperatorCase{"a << b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCASL"},
        OperatorCase{"a + b", "LHLD QZA / PUSH H / LHLD QZB / POP D / DAD D"},
        OperatorCase{"a - b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCSUB"},
        OperatorCase{"a * b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCMULT"},
        OperatorCase{"a / b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCDIV"},
        OperatorCase{"a % b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCDIV / XCHG"},
        OperatorCase{"a|b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCOR"},
        OperatorCase{"a^b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCXOR"},
        OperatorCase{"a&b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCAND"},
        OperatorCase{"a==b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCEQ"},
        OperatorCase{"a!=b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCNE"},
        OperatorCase{"a<b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCLT"},
        OperatorCase{"a<=b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCLE"},
        OperatorCase{"a>b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCGT"},
        OperatorCase{"a>=b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCGE"},
        OperatorCase{"a>>b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCASR"},
        OperatorCase{"a<<b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCASL"},
        OperatorCase{"a+b", "LHLD QZA / PUSH H / LHLD QZB / POP D / DAD D"},
        OperatorCase{"a-b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCSUB"},
        OperatorCase{"a*b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCMULT"},
        OperatorCase{"a/b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCDIV"},
        OperatorCase{"a%b", "LHLD QZA / PUSH H / LHLD QZB / POP D / CALL CCDIV / XCHG"},
        OperatorCase{"a=b", "LHLD QZB / SHLD QZA"},
        OperatorCase{"a = b==a", "LHLD QZB / PUSH H / LHLD QZA / POP D / CALL CCEQ / SHLD QZA"},
        // A pointer on either side chooses the unsigned comparisons.
        OperatorCase{"p < b", "LHLD QZP / PUSH H / LHLD QZB / POP D / CALL CCULT"},
        OperatorCase{"p <= b", "LHLD QZP / PUSH H / LHLD QZB / POP D / CALL CCULE"},
        OperatorCase{"p > b", "LHLD QZP / PUSH H / LHLD QZB / POP D / CALL CCUGT"},
        OperatorCase{"p >= b", "LHLD QZP / PUSH H / LHLD QZB / POP D / CALL CCUGE"},
        OperatorCase{"a < q", "LHLD QZA / PUSH H / LHLD QZQ / POP D / CALL CCULT"},
        OperatorCase{"a <= q", "LHLD QZA / PUSH H / LHLD QZQ / POP D / CALL CCULE"},
        OperatorCase{"a > q", "LHLD QZA / PUSH H / LHLD QZQ / POP D / CALL CCUGT"},
        OperatorCase{"a >= q", "LHLD QZA / PUSH H / LHLD QZQ / POP D / CALL CCUGE"},
        OperatorCase{"p<=q", "LHLD QZP / PUSH H / LHLD QZQ / POP D / CALL CCULE"},
        OperatorCase{"p == q", "LHLD QZP / PUSH H / LHLD QZQ / POP D / CALL CCEQ"},
        OperatorCase{"p != b", "LHLD QZP / PUSH H / LHLD QZB / POP D / CALL CCNE"},
        // Only "+" and "-" after an int pointer double the right operand.
        OperatorCase{"p + b", "LHLD QZP / PUSH H / LHLD QZB / DAD H / POP D / DAD D"},
        OperatorCase{"p - b", "LHLD QZP / PUSH H / LHLD QZB / DAD H / POP D / CALL CCSUB"},
        OperatorCase{"a + p", "LHLD QZA / PUSH H / LHLD QZP / POP D / DAD D"},
        OperatorCase{"p | b", "LHLD QZP / PUSH H / LHLD QZB / POP D / CALL CCOR"},
        OperatorCase{"p << b", "LHLD QZP / PUSH H / LHLD QZB / POP D / CALL CCASL"},
        OperatorCase{"p / b", "LHLD QZP / PUSH H / LHLD QZB / POP D / CALL CCDIV"}),
    operator_name);

// A name met when the global table is full is entered nowhere: its record
// names nothing, so a call of it goes through whatever HL holds.
TEST(ExpressionsAtCapacity, CallOfNameThatFindsTheGlobalTableFullGoesThroughHl) {
    // The source and its expected storage lines grow together, so the two lists keep the same
    // order and length.
    std::string source;
    std::string storage;
    // Gives v0 to v298, which is 299 globals. With main as the next one the table is full at 300,
    // and zz is the first name that finds no room. One variable fewer would let zz enter the
    // table, and the call would become a direct CALL QZZZ.
    for (int i = 0; i < 299; ++i) {
        source += "int v" + std::to_string(i) + ";\n";
        // The separator comes first, so that the text can be put directly behind the RET of the
        // expected listing.
        storage += " / QZV" + std::to_string(i) + ": DS 2";
    }
    // Kept apart from the source because the error report must repeat this line.
    const std::string main_text = "main() { int k; zz(1); k; }";
    source += main_text + "\n";  // main is the 300th global
    Result run = compile_source(source);
    // The second PUSH H comes with no load before it: nothing is known about zz, so HL is pushed
    // as it stands in the place of the function's address. From there on the code is that of an
    // ordinary indirect call with one argument, and k is again at offset 0 afterwards. The full
    // storage list shows that the 299 variables were kept.
    EXPECT_EQ(code_of(run), listing("QZMAIN: / PUSH B / PUSH H / LXI H,1 / XTHL / PUSH H / LXI H,$+5 / XTHL / "
                                    "PCHL / POP B / LXI H,0 / DAD SP / CALL CCGINT / POP B / RET" +
                                    storage));
    EXPECT_EQ(reports_of(run), "====== main()\n\aLine 300, main + 0: global symbol table overflow\n" + main_text +
                                   "\n" + std::string(18, ' ') +
                                   "^\n\nInput filename? \nThere were 1 errors in compilation.\n");
}

}  // namespace
