// Statements, local declarations, the while stack and function definitions,
// end to end: a source text in, the exact code and console reports out.
#include <gtest/gtest.h>

#include <cctype>
#include <initializer_list>
#include <ostream>
#include <string>

#include "harness.h"

using quindle_test::code_of;
using quindle_test::compile;
using quindle_test::compile_source;
using quindle_test::Files;
using quindle_test::reports_of;
using quindle_test::Result;

namespace {

// Output lines as written: instruction lines get their leading tab; label
// lines (ending in ":"), comment lines (";") and lines that already hold a
// tab stay as given.
std::string code(std::initializer_list<const char*> lines) {
    // Collects the listing in order, with each entry closed by a newline, so the result can be
    // compared with a run's output byte for byte.
    std::string text;
    for (const char* line : lines) {
        // The copy into a std::string gives access to back() and find() for a line that arrives as
        // a plain C string.
        std::string l = line;
        // The empty() checks must come first, because back() on an empty string is undefined.
        // Three shapes stay as they are: "QZF:" ends in a colon, ";x" starts with a semicolon, and
        // "QZX:\tDS 2" has its tab after the label. "LXI H,1" fits none of them and becomes "\tLXI
        // H,1".
        bool as_is = (!l.empty() && l.back() == ':') || (!l.empty() && l[0] == ';') ||
                     l.find('\t') != std::string::npos;
        // An empty entry counts as an instruction line and gives a lone tab and newline, so blank
        // output lines can't be written with this helper.
        text += (as_is ? "" : "\t") + l + "\n";
    }
    return text;
}

// One error report: bell, position, message, the line, and the caret under
// the cursor column (the sources here hold no tabs).
std::string report(int line, const std::string& context, int offset, const std::string& message,
                   const std::string& source_line, int caret) {
    return "\aLine " + std::to_string(line) + ", " + context + " + " + std::to_string(offset) + ": " + message +
           "\n" + source_line + "\n" + std::string(caret, ' ') + "^\n";
}

// The place of this line among the reports is part of what is tested: an "already defined" report
// about the function name itself comes before it, while reports about arguments or the body come
// after it.
std::string progress(const std::string& name) { return "====== " + name + "()\n"; }

// The console after the last source line: the question for the next input
// file and the summary.
std::string finish(int errors) {
    // The wording stays "errors" for a count of 1 as well. This helper fits only runs where
    // nothing is printed between the question and the summary. When the input ends inside a
    // function, reports fall between the two, and those cases spell out both parts by hand.
    return "\nInput filename? \nThere were " + std::to_string(errors) + " errors in compilation.\n";
}

// Console text of a run without reports. The names must be given in the order in which the
// functions are defined in the source, since their progress lines are joined in that order.
std::string clean(std::initializer_list<const char*> functions) {
    std::string text;
    for (const char* name : functions) text += progress(name);
    return text + finish(0);
}

// The cases fill these members by position. The last three are all strings, so swapping code and
// reports still compiles and shows up only as a failing test. The exit status has no member
// because expect_program demands 0 of every case, with or without reports.
struct ProgramCase {
    // This text also becomes the test's name through case_name, so two cases of one suite must
    // still differ after punctuation and spaces have turned into underscores.
    const char* name;
    std::string source;
    std::string code;     // code_of the run
    std::string reports;  // reports_of the run
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter. Without
// it, the parameter would be shown as a dump of the struct's bytes.
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

// Readable test names from the case descriptions.
std::string case_name(const ::testing::TestParamInfo<ProgramCase>& info) {
    std::string name;
    // GoogleTest accepts only letters, digits and underscores here, so "local of a then-branch"
    // becomes "local_of_a_then_branch". The cast is needed because isalnum is undefined for a
    // negative char value.
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// The checks are EXPECT rather than ASSERT, so a failing case shows its code, its reports and its
// status together instead of stopping at the first difference.
void expect_program(const ProgramCase& c) {
    Result run = compile_source(c.source);
    // The expected code starts at the first line of the translation itself: the header comment and
    // the end-of-compilation line aren't part of what code_of returns.
    EXPECT_EQ(code_of(run), c.code) << c.name;
    EXPECT_EQ(reports_of(run), c.reports) << c.name;
    // Reports don't change the status: a source with errors is translated to its end and still has
    // to finish with 0.
    EXPECT_EQ(run.status, 0) << c.name;
}

// ---------------------------------------------------------------------------
// The function as a whole, with the dialogue that numbers labels from 0 and
// does not compile the whole program at once.

const std::string header =
    ";<><><>   Quindle  V1.2  DOS--CP/M Cross Compiler   <><><>\n"
    ";<><><><><>   CP/M Large String Space Version   <><><><><>\n"
    ";<><><><><><><><><><>   By Orvatine   <><><><><><><><><><>\n"
    ";\n";

// The console has its own form of the title, with other line order and no leading semicolons. The
// header above belongs to the generated code instead and is made of comment lines so that an
// assembler can skip it.
const std::string banner =
    "\f\n\n"
    "\n<><><><><><><><><><><><><><>X<><><><><><><><><><><><><><>"
    "\n<><><>   Quindle  V1.2  DOS--CP/M Cross Compiler   <><><>"
    "\n<><><><><><><><><><>   By Orvatine   <><><><><><><><><><>"
    "\n<><><><><>   CP/M Large String Space Version   <><><><><>"
    "\n<><><><><><><><><><><><><><>X<><><><><><><><><><><><><><>"
    "\n\n";

// Checks the raw output and the raw console, without code_of and reports_of, so the header, the
// questions and the closing lines are pinned down here as well as the code.
TEST(FunctionRoad, OneFunctionTranslatesLineForLine) {
    // The source brings together both kinds of local, a loop with break and continue, and a return
    // that has to release an odd number of bytes. The arguments are declared but not used, and
    // they add no code.
    const std::string source =
        "f(a, b) int a; char *b;\n"
        "{ char c; int d[3];\n"
        "  while (1) { if (0) break; continue; }\n"
        "  return 7; }\n";
    // One answer per line, in the order of the questions: four times "n", label number 0, no
    // pause, the output file, the input file, and an empty line that ends the list of inputs. An
    // answer too many or too few would shift all the later ones.
    Result run = compile("n\nn\nn\nn\n0\nn\nout.asm\nin.c\n\n", Files{{{"in.c", source}}, {}, false});
    // DCX SP reserves the byte for c and three PUSH B the six bytes for d, which makes 7. The loop
    // owns CC2 and CC3, the if CC4. The first LXI H,7 is the returned value; XCHG parks it in DE
    // while the second LXI H,7 with DAD SP and SPHL releases the 7 bytes, and the last XCHG brings
    // it back. The return ends the body, so no other RET follows.
    EXPECT_EQ(run.output, header + code({"QZF:",
                                         "DCX SP",
                                         "PUSH B",
                                         "PUSH B",
                                         "PUSH B",
                                         "CC2:",
                                         "LXI H,1",
                                         "MOV A,H",
                                         "ORA L",
                                         "JZ CC3",
                                         "LXI H,0",
                                         "MOV A,H",
                                         "ORA L",
                                         "JZ CC4",
                                         "JMP CC3",
                                         "CC4:",
                                         "JMP CC2",
                                         "JMP CC2",
                                         "CC3:",
                                         "LXI H,7",
                                         "XCHG",
                                         "LXI H,7",
                                         "DAD SP",
                                         "SPHL",
                                         "XCHG",
                                         "RET"}) +
                              "\n; --- End of Compilation ---\n");
    // The typed answers aren't echoed, so no newline follows a question by itself. That is why the
    // progress line stands directly behind "Input filename? ", and why the second such question,
    // answered by the empty line, is followed at once by the summary.
    EXPECT_EQ(run.console, banner +
                               "\nDo you want the c-text to appear (y,N) ? "
                               "\nAre you compiling the whole program at once (Y,n) ? "
                               "\nDo you want the globals to be defined (y,N) ? "
                               "\nIs the output file the first one the assembler will see (y,N) ? "
                               "\nStarting number for labels (0) ? "
                               "\nShould I pause after an error (y,N) ? "
                               "\nOutput filename? "
                               "\nInput filename? ====== f()\n"
                               "\nInput filename? "
                               "\nThere were 0 errors in compilation.\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
}

// With an empty output filename the generated code goes to the console, where it mixes with the
// progress line and the dialogue.
TEST(FunctionRoad, ProgressLineStandsAmongOutputOnTheConsole) {
    // Answering "y" to the whole-program question takes three questions out of the dialogue, so
    // six answers are enough where the test above needs nine. The fourth, an empty line, is the
    // output filename.
    Result run = compile("n\ny\nn\n\nin.c\n\n", Files{{{"in.c", "f() { }\n"}}, {}, false});
    // Nothing may reach an output file here, since all code is expected in the console text below.
    EXPECT_EQ(run.output, "");
    // Compiling the whole program at once puts start-up code in front of the first function. The
    // entry of four spaces is a real output line and gets a tab like an instruction. The progress
    // line comes before the function's label, and the end-of-compilation comment falls between the
    // last question and the summary, because code and dialogue share one stream.
    EXPECT_EQ(reports_of(run), header +
                                   code({"ORG   0H", "JMP LI", "    ", "CALL CCGO", "CALL QZMAIN", "CALL QZEXIT"}) +
                                   "====== f()\nQZF:\n\tRET\n\nInput filename? \n; --- End of Compilation ---\n"
                                   "\nThere were 0 errors in compilation.\n");
}

// ---------------------------------------------------------------------------
// Statements that compile without a report.

class Statements : public ::testing::TestWithParam<ProgramCase> {};

// Each case is a compilation of its own, so its first label is CC2 again. The whole code text is
// compared, so a change in how one construct is translated can fail many cases of this table.
TEST_P(Statements, CompileToExactCode) { expect_program(GetParam()); }

// To check an address, subtract the current stack depth from the variable's offset. In "char
// *q[2]; int *r; r = q;" q lies at -2 and r at -4, so r's address is SP+0. PUSH H then lowers the
// stack to -6, and q is found at -2 + 6 = 4. Small areas are reserved with DCX SP for one byte and
// PUSH B for two, and released with INX SP and POP B. Eight bytes take the LXI, DAD SP, SPHL
// sequence, whose XCHG pair preserves HL.
INSTANTIATE_TEST_SUITE_P(
    Bodies, Statements,
    ::testing::Values(
        ProgramCase{"empty block", "f() {}\n", code({"QZF:", "RET"}), clean({"f"})},
        ProgramCase{"empty statement", "f() { ; }\n", code({"QZF:", "RET"}), clean({"f"})},
        ProgramCase{"empty block keeps the kind of the return before it", "f() { return; {} }\n",
                    code({"QZF:", "RET"}), clean({"f"})},
        ProgramCase{"body ending in return gets no second RET", "f() { return 1; }\n",
                    code({"QZF:", "LXI H,1", "RET"}), clean({"f"})},
        ProgramCase{"return as last statement of an inner block ends the body", "f() { { return 1; } }\n",
                    code({"QZF:", "LXI H,1", "RET"}), clean({"f"})},
        ProgramCase{"body ending in an if whose branches both return is closed",
                    "f(x) int x; { if (x) return 1; else return 2; }\n",
                    code({"QZF:", "LXI H,2", "DAD SP", "CALL CCGINT", "MOV A,H", "ORA L", "JZ CC2", "LXI H,1",
                          "RET", "JMP CC3", "CC2:", "LXI H,2", "RET", "CC3:", "RET"}),
                    clean({"f"})},
        ProgramCase{"body ending in a while whose body returns is closed", "f() { while (1) return 1; }\n",
                    code({"QZF:", "CC2:", "LXI H,1", "MOV A,H", "ORA L", "JZ CC3", "LXI H,1", "RET", "JMP CC2",
                          "CC3:", "RET"}),
                    clean({"f"})},
        ProgramCase{"local of a then-branch is released and forgotten",
                    "f() { if (1) { char c[3]; } int c; c = 5; }\n",
                    code({"QZF:", "LXI H,1", "MOV A,H", "ORA L", "JZ CC2", "DCX SP", "PUSH B", "INX SP", "POP B",
                          "CC2:", "PUSH B", "LXI H,0", "DAD SP", "PUSH H", "LXI H,5", "POP D", "CALL CCPINT",
                          "POP B", "RET"}),
                    clean({"f"})},
        ProgramCase{"locals of both branches are released",
                    "f() { if (1) { int a; } else { char b; int c; } }\n",
                    code({"QZF:", "LXI H,1", "MOV A,H", "ORA L", "JZ CC2", "PUSH B", "POP B", "JMP CC3", "CC2:",
                          "DCX SP", "PUSH B", "INX SP", "POP B", "CC3:", "RET"}),
                    clean({"f"})},
        ProgramCase{"labels of a then-branch lie between the false and the end label",
                    "f() { if (1) while (0) ; else ; }\n",
                    code({"QZF:", "LXI H,1", "MOV A,H", "ORA L", "JZ CC2", "CC3:", "LXI H,0", "MOV A,H", "ORA L",
                          "JZ CC4", "JMP CC3", "CC4:", "JMP CC5", "CC2:", "CC5:", "RET"}),
                    clean({"f"})},
        ProgramCase{"char scalar then int array of 3 take offsets -1 and -7",
                    "f() { char c; int d[3]; c = 1; d; }\n",
                    code({"QZF:", "DCX SP", "PUSH B", "PUSH B", "PUSH B", "LXI H,6", "DAD SP", "PUSH H",
                          "LXI H,1", "POP D", "MOV A,L", "STAX D", "LXI H,0", "DAD SP", "XCHG", "LXI H,7", "DAD SP",
                          "SPHL", "XCHG", "RET"}),
                    clean({"f"})},
        ProgramCase{"char pointer, odd char array and empty brackets", "f() { char *p, a[5], b[]; }\n",
                    code({"QZF:", "PUSH B", "DCX SP", "PUSH B", "PUSH B", "PUSH B", "XCHG", "LXI H,9", "DAD SP",
                          "SPHL", "XCHG", "RET"}),
                    clean({"f"})},
        ProgramCase{"eight bytes are reserved and released by the long sequence", "f() { int a[4]; }\n",
                    code({"QZF:", "XCHG", "LXI H,-8", "DAD SP", "SPHL", "XCHG", "XCHG", "LXI H,8", "DAD SP",
                          "SPHL", "XCHG", "RET"}),
                    clean({"f"})},
        ProgramCase{"star and a size make a char array, a star alone a pointer",
                    "f() { char *q[2]; int *r; r = q; }\n",
                    code({"QZF:", "PUSH B", "PUSH B", "LXI H,0", "DAD SP", "PUSH H", "LXI H,4", "DAD SP", "POP D",
                          "CALL CCPINT", "POP B", "POP B", "RET"}),
                    clean({"f"})},
        ProgramCase{"a compound statement keeps its locals", "f() { { int a; } a; }\n",
                    code({"QZF:", "PUSH B", "LXI H,0", "DAD SP", "CALL CCGINT", "POP B", "RET"}), clean({"f"})},
        ProgramCase{"locals of a loop body vanish after the loop", "f() { while (0) { int i; } int i; }\n",
                    code({"QZF:", "CC2:", "LXI H,0", "MOV A,H", "ORA L", "JZ CC3", "PUSH B", "POP B", "JMP CC2",
                          "CC3:", "PUSH B", "POP B", "RET"}),
                    clean({"f"})},
        ProgramCase{"break and continue in an if release everything since the loop began",
                    "f() { int a;\n"
                    " while (1) { char b;\n"
                    "  if (a) { int c; break; }\n"
                    "  if (a) { char d; continue; }\n"
                    " }\n"
                    "}\n",
                    code({// a at -2; the loop begins at -2
                          "QZF:", "PUSH B", "CC2:", "LXI H,1", "MOV A,H", "ORA L", "JZ CC3",
                          // b at -3
                          "DCX SP", "LXI H,1", "DAD SP", "CALL CCGINT", "MOV A,H", "ORA L", "JZ CC4",
                          // c at -5; break releases 3 bytes, the branch 2
                          "PUSH B", "INX SP", "POP B", "JMP CC3", "POP B", "CC4:",
                          "LXI H,1", "DAD SP", "CALL CCGINT", "MOV A,H", "ORA L", "JZ CC5",
                          // d at -4; continue releases 2 bytes, the branch 1
                          "DCX SP", "POP B", "JMP CC2", "INX SP", "CC5:",
                          // the end of the loop body releases b
                          "INX SP", "JMP CC2", "CC3:", "POP B", "RET"}),
                    clean({"f"})},
        ProgramCase{"break and a bare return release eight bytes each",
                    "f() { while (1) { int x[4]; if (1) break; return; } }\n",
                    code({"QZF:", "CC2:", "LXI H,1", "MOV A,H", "ORA L", "JZ CC3", "XCHG", "LXI H,-8", "DAD SP",
                          "SPHL", "XCHG", "LXI H,1", "MOV A,H", "ORA L", "JZ CC4", "XCHG", "LXI H,8", "DAD SP",
                          "SPHL", "XCHG", "JMP CC3", "CC4:", "XCHG", "LXI H,8", "DAD SP", "SPHL", "XCHG", "RET",
                          "XCHG", "LXI H,8", "DAD SP", "SPHL", "XCHG", "JMP CC2", "CC3:", "RET"}),
                    clean({"f"})},
        ProgramCase{"return without a value writes only the release and RET", "f() { int a; return; }\n",
                    code({"QZF:", "PUSH B", "POP B", "RET"}), clean({"f"})},
        ProgramCase{"code after a return keeps the depth from before it",
                    "f() { int a; if (a) return a; a; }\n",
                    code({"QZF:", "PUSH B", "LXI H,0", "DAD SP", "CALL CCGINT", "MOV A,H", "ORA L", "JZ CC2",
                          "LXI H,0", "DAD SP", "CALL CCGINT", "POP B", "RET", "CC2:", "LXI H,0", "DAD SP",
                          "CALL CCGINT", "POP B", "RET"}),
                    clean({"f"})},
        ProgramCase{"an assembly block is a statement without a semicolon",
                    "f() {\n#asm\n\tMVI A,1 ; one\n#endasm\n}\n", code({"QZF:", "\tMVI A,1 ; one", "RET"}),
                    clean({"f"})},
        ProgramCase{"a local hides a global of the same name", "int x;\nf() { char x; x = 1; }\n",
                    code({"QZF:", "DCX SP", "LXI H,0", "DAD SP", "PUSH H", "LXI H,1", "POP D", "MOV A,L",
                          "STAX D", "INX SP", "RET", "QZX:\tDS 2"}),
                    clean({"f"})}),
    case_name);

// ---------------------------------------------------------------------------
// Statements with reports.

class StatementErrors : public ::testing::TestWithParam<ProgramCase> {};

// These cases fix what is still generated after a report as well as its text, so the recovery is
// tested together with the message.
TEST_P(StatementErrors, ReportAndGoOn) { expect_program(GetParam()); }

// A refused redeclaration leaves a comment line such as ";x" in the code and still reserves its
// bytes, which is why two PUSH B are matched by two POP B at the end. The older entry stays in
// force: in "f(a) int a; { int a; return a; }" the argument at +2 is read with the stack at -2,
// hence LXI H,4. When the input ends with several blocks open, one report covers them all and each
// construct is still closed in the code.
INSTANTIATE_TEST_SUITE_P(
    Bodies, StatementErrors,
    ::testing::Values(
        ProgramCase{"sibling blocks declaring the same name", "f() { { int x; } { int x; } }\n",
                    code({"QZF:", "PUSH B", ";x", "PUSH B", "POP B", "POP B", "RET"}),
                    progress("f") +
                        report(1, "f", 0, "already defined", "f() { { int x; } { int x; } }", 24) + finish(1)},
        ProgramCase{"break outside every loop writes nothing", "f() { break; }\n", code({"QZF:", "RET"}),
                    progress("f") + report(1, "f", 0, "no active whiles", "f() { break; }", 11) + finish(1)},
        ProgramCase{"continue after the loop has ended writes nothing", "f() { while (0) ; continue; }\n",
                    code({"QZF:", "CC2:", "LXI H,0", "MOV A,H", "ORA L", "JZ CC3", "JMP CC2", "CC3:", "RET"}),
                    progress("f") +
                        report(1, "f", 0, "no active whiles", "f() { while (0) ; continue; }", 26) + finish(1)},
        ProgramCase{"a local named like an argument is already defined", "f(a) int a; { int a; return a; }\n",
                    code({"QZF:", ";a", "PUSH B", "LXI H,4", "DAD SP", "CALL CCGINT", "POP B", "RET"}),
                    progress("f") +
                        report(1, "f", 0, "already defined", "f(a) int a; { int a; return a; }", 19) + finish(1)},
        ProgramCase{"missing semicolon after return", "f() { return 1 }\n", code({"QZF:", "LXI H,1", "RET"}),
                    progress("f") + report(1, "f", 0, "missing semicolon", "f() { return 1 }", 15) + finish(1)},
        ProgramCase{"a first local declarator without a name still reserves its space",
                    "f() { int 1; int x; x = 1; }\n",
                    code({"QZF:", "PUSH B", "PUSH B", "LXI H,0", "DAD SP", "PUSH H", "LXI H,1", "POP D",
                          "CALL CCPINT", "POP B", "POP B", "RET"}),
                    progress("f") +
                        report(1, "f", 0, "illegal symbol name", "f() { int 1; int x; x = 1; }", 10) +
                        finish(1)},
        ProgramCase{"a later local declarator without a name repeats the previous name",
                    "f() { int x, 1; }\n", code({"QZF:", "PUSH B", ";x", "PUSH B", "POP B", "POP B", "RET"}),
                    progress("f") + report(1, "f", 0, "illegal symbol name", "f() { int x, 1; }", 13) +
                        report(1, "f", 0, "already defined", "f() { int x, 1; }", 14) + finish(1 + 1)},
        ProgramCase{"input ending inside a body", "f() {\n  int x;\n", code({"QZF:", "PUSH B", "POP B", "RET"}),
                    progress("f") + "\nInput filename? " + report(3, "(f)", 2, "missing closing bracket", "", 0) +
                        "\nThere were 1 errors in compilation.\n"},
        ProgramCase{"input ending inside a loop inside a body closes both", "f() {\n while (1) {\n  int x;\n",
                    code({"QZF:", "CC2:", "LXI H,1", "MOV A,H", "ORA L", "JZ CC3", "PUSH B", "POP B", "JMP CC2",
                          "CC3:", "RET"}),
                    progress("f") + "\nInput filename? " + report(4, "(f)", 3, "missing closing bracket", "", 0) +
                        "\nThere were 1 errors in compilation.\n"}),
    case_name);

// ---------------------------------------------------------------------------
// The while stack.

std::string loop_head(int loop_label) {
    // The loop's own label is the target of continue, and the next number is its exit, the target
    // of break. MOV A,H with ORA L sets the zero flag only when HL is 0, so JZ leaves the loop on
    // a false condition. loop_head(2) gives "CC2:" and ends in "JZ CC3".
    return "CC" + std::to_string(loop_label) + ":\n\tLXI H,1\n\tMOV A,H\n\tORA L\n\tJZ CC" +
           std::to_string(loop_label + 1) + "\n";
}

// Closes what loop_head opened and must get the same number: loop_tail(2) jumps back to CC2 and
// sets CC3.
std::string loop_tail(int loop_label) {
    return "\tJMP CC" + std::to_string(loop_label) + "\nCC" + std::to_string(loop_label + 1) + ":\n";
}

// This is the deepest nesting that is accepted; the next test adds one more loop.
TEST(WhileStack, SeventyFourNestedLoopsCompileWithoutAReport) {
    std::string source = "f() {\n";
    for (int k = 1; k <= 74; ++k) source += "while(1)\n";
    // The empty statement is the body of the innermost loop, so nothing stands between the last
    // head and the first tail.
    source += ";\n}\n";
    // Loop k takes the labels 2k and 2k + 1.
    std::string expected = "QZF:\n";
    // Heads follow the source from the outside in, so the labels rise from CC2 and CC3 for loop 1
    // to CC148 and CC149 for loop 74.
    for (int k = 1; k <= 74; ++k) expected += loop_head(2 * k);
    // Loops close from the inside out, so the tails must be added in falling order.
    for (int k = 74; k >= 1; --k) expected += loop_tail(2 * k);
    expected += "\tRET\n";
    Result run = compile_source(source);
    EXPECT_EQ(code_of(run), expected);
    EXPECT_EQ(reports_of(run), clean({"f"}));
}

// There are 75 pops for 74 entries. Loop 75 takes the entry of loop 74, each loop further out then
// takes the one below, and loop 1 finds nothing left. The second report comes from that last pop.
TEST(WhileStack, SeventyFifthLoopIsRefusedAndItsPopTakesTheEnclosingEntry) {
    // Loops 1 to 73 on lines 2 to 74, loop 74 on line 75 with a block as its
    // body, loop 75 on line 76; the break and continue after it stand in
    // loop 74 but find loop 73 on top of the stack.
    std::string source = "f() {\n";
    for (int k = 1; k <= 73; ++k) source += "while(1)\n";
    source += "while(1) {\nwhile(1) ;\nbreak; continue;\n}\n}\n";
    std::string expected = "QZF:\n";
    // This runs to 75, since the refused loop still gets its labels, CC150 and CC151, and its full
    // code. Only its entry on the stack is absent.
    for (int k = 1; k <= 75; ++k) expected += loop_head(2 * k);
    // Loop 75 has an empty body and ends on its own line, before the break and continue are read.
    expected += loop_tail(150);
    // These are the labels of loop 73: 2 * 73 = 146 for continue and 147 for break.
    expected += "\tJMP CC147\n\tJMP CC146\n";
    for (int k = 74; k >= 1; --k) expected += loop_tail(2 * k);
    expected += "\tRET\n";
    Result run = compile_source(source);
    EXPECT_EQ(code_of(run), expected);
    // The refused push, and the outermost loop's pop on the stack that the
    // earlier pops have already emptied.
    EXPECT_EQ(reports_of(run), progress("f") + report(76, "f", 75, "too many active whiles", "while(1) ;", 5) +
                                   report(78, "f", 77, "no active whiles", "}", 1) + finish(2));
}

// ---------------------------------------------------------------------------
// The local table holds 58 arguments and locals together.

TEST(LocalDeclarations, OverflowingLocalStillReservesItsSpace) {
    // One argument and 58 locals: the 58th local is the 59th entry.
    std::string source = "f(a) int a; {\n";
    for (int k = 1; k <= 58; ++k) source += "int v" + std::to_string(k) + ";\n";
    // Reading the first and the last local shows both sides of the limit: one that is in the table
    // and one that isn't.
    source += "v1; v58;\n}\n";
    std::string expected = "QZF:\n";
    // All 58 declarations reserve two bytes, the refused one too. That gives the depth of 116 used
    // below, both for the address of v1 (116 - 2 = 114) and for the release at the end.
    for (int k = 1; k <= 58; ++k) expected += "\tPUSH B\n";
    // v1 at -2 with the stack at -116; v58 was never entered and is taken
    // for a function.
    expected += code({"LXI H,114", "DAD SP", "CALL CCGINT", "LXI H,QZV58", "XCHG", "LXI H,116", "DAD SP", "SPHL",
                      "XCHG", "RET"});
    Result run = compile_source(source);
    EXPECT_EQ(code_of(run), expected);
    // The overflow is reported once, at its declaration. The later use of v58 adds no report,
    // because an unknown name is accepted.
    EXPECT_EQ(reports_of(run),
              progress("f") + report(59, "f", 58, "local symbol table overflow", "int v58;", 7) + finish(1));
}

// ---------------------------------------------------------------------------
// Function definitions and their arguments.

class Functions : public ::testing::TestWithParam<ProgramCase> {};

// Sources with two functions are here to show what is carried from one to the next: labels keep
// counting, while arguments, stack depth and the memory of a final return start afresh.
TEST_P(Functions, CompileToExactCode) { expect_program(GetParam()); }

// Arguments get their offsets in the order of their declarations, not of the header: the first
// declared takes twice the number of names, and each later one 2 less, a char included. This
// matches a caller that pushes from left to right. For f(1, 2) the return address fills +0 and +1,
// so b lies at +2 and a at +4. In "a - b" both loads use LXI H,4, because a has been pushed before
// b is read, which moves b from 2 to 4.
INSTANTIATE_TEST_SUITE_P(
    Definitions, Functions,
    ::testing::Values(
        ProgramCase{"a body need not be a compound statement", "f() return 2;\n",
                    code({"QZF:", "LXI H,2", "RET"}), clean({"f"})},
        ProgramCase{"an empty argument list compiles the body at once", "f() int x;\ng() { }\n",
                    code({"QZF:", "PUSH B", "POP B", "RET", "QZG:", "RET"}), clean({"f", "g"})},
        ProgramCase{"a trailing comma in the header is accepted", "f(a, b,) int a; int b; { return b; }\n",
                    code({"QZF:", "LXI H,2", "DAD SP", "CALL CCGINT", "RET"}), clean({"f"})},
        ProgramCase{"three arguments declared in header order take 6, 4, 2",
                    "f(a, b, c) int a; int b; int c; { a; b; c; }\n",
                    code({"QZF:", "LXI H,6", "DAD SP", "CALL CCGINT", "LXI H,4", "DAD SP", "CALL CCGINT", "LXI H,2",
                          "DAD SP", "CALL CCGINT", "RET"}),
                    clean({"f"})},
        ProgramCase{"three arguments declared in reverse order take their declaration order",
                    "f(a, b, c) int c; int b; int a; { a; b; c; }\n",
                    code({"QZF:", "LXI H,2", "DAD SP", "CALL CCGINT", "LXI H,4", "DAD SP", "CALL CCGINT", "LXI H,6",
                          "DAD SP", "CALL CCGINT", "RET"}),
                    clean({"f"})},
        ProgramCase{"a char argument and a list of two ints",
                    "f(a, b, c) char c; int a, b; { a; b; c; }\n",
                    code({"QZF:", "LXI H,4", "DAD SP", "CALL CCGINT", "LXI H,2", "DAD SP", "CALL CCGINT", "LXI H,6",
                          "DAD SP", "CALL CCGCHAR", "RET"}),
                    clean({"f"})},
        ProgramCase{"bracketed arguments are pointers", "f(s, t) char s[]; int t[10]; { s[1]; t[1]; }\n",
                    code({"QZF:", "LXI H,4", "DAD SP", "CALL CCGINT", "PUSH H", "LXI H,1", "POP D", "DAD D",
                          "CALL CCGCHAR", "LXI H,2", "DAD SP", "CALL CCGINT", "PUSH H", "LXI H,1", "DAD H", "POP D",
                          "DAD D", "CALL CCGINT", "RET"}),
                    clean({"f"})},
        ProgramCase{"a starred argument is a pointer", "f(p) char *p; { return *p; }\n",
                    code({"QZF:", "LXI H,2", "DAD SP", "CALL CCGINT", "CALL CCGCHAR", "RET"}), clean({"f"})},
        ProgramCase{"a function called before its definition is completed without a report",
                    "main() { f(1, 2); }\nf(a, b) int a, b; { return a - b; }\n",
                    code({"QZMAIN:", "LXI H,1", "PUSH H", "LXI H,2", "PUSH H", "CALL QZF", "POP B", "POP B", "RET",
                          "QZF:", "LXI H,4", "DAD SP", "CALL CCGINT", "PUSH H", "LXI H,4", "DAD SP", "CALL CCGINT",
                          "POP D", "CALL CCSUB", "RET"}),
                    clean({"main", "f"})},
        ProgramCase{"arguments vanish when their function ends", "f(a) int a; { }\ng() { return a; }\n",
                    code({"QZF:", "RET", "QZG:", "LXI H,QZA", "RET"}), clean({"f", "g"})},
        ProgramCase{"each function starts at stack offset 0", "f() { int a; return; }\ng() { int b; b; }\n",
                    code({"QZF:", "PUSH B", "POP B", "RET", "QZG:", "PUSH B", "LXI H,0", "DAD SP", "CALL CCGINT",
                          "POP B", "RET"}),
                    clean({"f", "g"})},
        ProgramCase{"labels are never reused by a later function", "f() { while (0) ; }\ng() { while (0) ; }\n",
                    code({"QZF:", "CC2:", "LXI H,0", "MOV A,H", "ORA L", "JZ CC3", "JMP CC2", "CC3:", "RET", "QZG:",
                          "CC4:", "LXI H,0", "MOV A,H", "ORA L", "JZ CC5", "JMP CC4", "CC5:", "RET"}),
                    clean({"f", "g"})},
        ProgramCase{"a return in one function does not spare the next its RET", "f() { return 1; }\ng() { }\n",
                    code({"QZF:", "LXI H,1", "RET", "QZG:", "RET"}), clean({"f", "g"})}),
    case_name);

// A separate fixture gives these cases a suite of their own, so the prefix "Definitions" can be
// used again below without a clash of test names.
class FunctionErrors : public ::testing::TestWithParam<ProgramCase> {};

// As with the statement errors, the code expected after a report counts as much as the report
// itself.
TEST_P(FunctionErrors, ReportAndGoOn) { expect_program(GetParam()); }

// The number of names counted in the header decides the offsets, even after a report. "f(a b)"
// counts two, so a is read at +4; "f(a, 1, b)" also counts two, as the number is skipped. Once
// that many have been declared, whatever comes next is the body: in "f(a) int a, b;" the statement
// "b;" becomes the body, and the block after it is reported outside the function, under "(f)". A
// nameless first declarator uses up +4 and leaves +2 for b.
INSTANTIATE_TEST_SUITE_P(
    Definitions, FunctionErrors,
    ::testing::Values(
        ProgramCase{"a second definition is reported and compiled again", "main() { g(); }\ng() { }\ng() { }\n",
                    code({"QZMAIN:", "CALL QZG", "RET", "QZG:", "RET", ";g", "QZG:", "RET"}),
                    progress("main") + progress("g") + report(3, "g", 0, "already defined", "g() { }", 1) +
                        progress("g") + finish(1)},
        ProgramCase{"a function named like a global variable is reported and compiled",
                    "int h;\nh() { }\n", code({";h", "QZH:", "RET", "QZH:\tDS 2"}),
                    report(2, "h", 0, "already defined", "h() { }", 1) + progress("h") + finish(1)},
        ProgramCase{"more declarators than argument names", "f(a) int a, b; { return a; }\n",
                    code({"QZF:", "LXI H,QZB", "RET"}),
                    progress("f") + report(1, "f", 0, "missing semicolon", "f(a) int a, b; { return a; }", 12) +
                        report(1, "(f)", 0, "illegal function or declaration", "f(a) int a, b; { return a; }", 15) +
                        finish(2)},
        ProgramCase{"a declaration after the last argument is the body", "f(a) int a; int b; { }\n",
                    code({"QZF:", "PUSH B", "POP B", "RET"}),
                    progress("f") +
                        report(1, "(f)", 0, "illegal function or declaration", "f(a) int a; int b; { }", 19) +
                        finish(1)},
        ProgramCase{"fewer declarations than argument names", "f(a, b) int a; { return a; }\n",
                    code({"QZF:", "LXI H,4", "DAD SP", "CALL CCGINT", "RET"}),
                    progress("f") + report(1, "f", 0, "wrong number args", "f(a, b) int a; { return a; }", 15) +
                        finish(1)},
        ProgramCase{"missing open paren", "f a) int a; { }\n", code({"QZF:", "RET"}),
                    progress("f") + report(1, "f", 0, "missing open paren", "f a) int a; { }", 2) + finish(1)},
        ProgramCase{"two argument names without a comma are both counted",
                    "f(a b) int a; int b; { return a; }\n",
                    code({"QZF:", "LXI H,4", "DAD SP", "CALL CCGINT", "RET"}),
                    progress("f") + report(1, "f", 0, "expected comma", "f(a b) int a; int b; { return a; }", 4) +
                        finish(1)},
        ProgramCase{"a number in the argument list is skipped and not counted",
                    "f(a, 1, b) int a; int b; { return a; }\n",
                    code({"QZF:", "LXI H,4", "DAD SP", "CALL CCGINT", "RET"}),
                    progress("f") +
                        report(1, "f", 0, "illegal argument name", "f(a, 1, b) int a; int b; { return a; }", 5) +
                        finish(1)},
        ProgramCase{"two argument declarators without a comma are both declared",
                    "f(a, b) int a b; { return a; }\n",
                    code({"QZF:", "LXI H,4", "DAD SP", "CALL CCGINT", "RET"}),
                    progress("f") + report(1, "f", 0, "expected comma", "f(a, b) int a b; { return a; }", 14) +
                        finish(1)},
        ProgramCase{"an argument declared twice keeps its first offset", "f(a, b) int a, a; { return a; }\n",
                    code({"QZF:", ";a", "LXI H,4", "DAD SP", "CALL CCGINT", "RET"}),
                    progress("f") + report(1, "f", 0, "already defined", "f(a, b) int a, a; { return a; }", 16) +
                        finish(1)},
        ProgramCase{"a first argument declarator without a name uses up its offset",
                    "f(a, b) int 1; int b; { return b; }\n",
                    code({"QZF:", "LXI H,2", "DAD SP", "CALL CCGINT", "RET"}),
                    progress("f") +
                        report(1, "f", 0, "illegal symbol name", "f(a, b) int 1; int b; { return b; }", 12) +
                        finish(1)},
        ProgramCase{"the input ends where the argument declarations and body should be", "f(a)\n",
                    code({"QZF:", "RET"}),
                    progress("f") + "\nInput filename? " + report(2, "f", 1, "wrong number args", "", 0) +
                        "\nThere were 1 errors in compilation.\n"},
        // With no arguments nothing has read past the header when the body is
        // compiled: the end of input is met only by the expression statement.
        ProgramCase{"the input ends right after an empty header", "f()\n", code({"QZF:", "LXI H,0", "RET"}),
                    progress("f") + "\nInput filename? " + report(2, "f", 1, "invalid expression", "", 0) +
                        report(2, "f", 1, "missing semicolon", "", 0) + "\nThere were 2 errors in compilation.\n"},
        ProgramCase{"no name where a definition should begin", "f() { }\n2x() { }\n", code({"QZF:", "RET"}),
                    progress("f") + report(2, "(f)", 1, "illegal function or declaration", "2x() { }", 0) +
                        finish(1)}),
    case_name);

}  // namespace
