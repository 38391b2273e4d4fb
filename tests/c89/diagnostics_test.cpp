// The reports of quindle -std=c89: each error and warning with its place
// (file, line, column) and message, the compilation going on after an
// error, the exit status, and the report's shape (the line and a caret).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "harness.h"

using quindle_test::CommandResult;
using quindle_test::Files;
using quindle_test::run_command_line;

namespace {

// One row of the table below: a program and the reports it must give. The expected exit status has
// no field of its own, because the test derives it from the report text.
struct DiagnosticCase {
    const char* name;
    const char* source;
    // An empty string says that the source must compile without any report placed in in.c. Notes
    // are listed too, straight after the error they explain, since they start with the same file
    // name and pass the same filter.
    const char* reports;  // the report lines "in.c:L:C: KIND: MESSAGE", each ended by a line feed
};

// The lines of standard error that begin a report (not the source line or
// the caret under it, nor the count at the end).
std::string report_lines(const std::string& err) {
    // Reads the captured text line by line. An empty report gives no lines, and so an empty
    // result, which is what the rows without diagnostics compare against.
    std::istringstream in(err);
    std::string line;
    std::string out;
    while (std::getline(in, line)) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test. Source lines, carets, the closing count and a heading such as "In file
        // included from in.c:1:" are dropped, and so is a report placed in another file. The line
        // feed that getline removed is put back to match the form of the table's strings.
        if (line.rfind("in.c:", 0) == 0) out += line + "\n";
    }
    return out;
}

// Compiles a single source as C89 and returns the whole result, so callers can look at the status,
// the error text and the files written. A test that needs a second file, such as a header, has to
// build its own Files, as VaStartNeedsVariadicFunction does.
CommandResult compile_c89(const std::string& source) {
    Files files{{{"in.c", source}}, {}, false};
    return run_command_line({"-std=c89", "-o", "out.asm", "in.c"}, files);
}

class Diagnostics : public testing::TestWithParam<DiagnosticCase> {};

// Checks the filtered report lines in their exact order, then the exit status. The unfiltered
// error text is attached to both checks, so a failure also shows the source lines and carets that
// report_lines left out.
TEST_P(Diagnostics, ReportsEachAtItsPlace) {
    const DiagnosticCase& c = GetParam();
    CommandResult run = compile_c89(c.source);
    EXPECT_EQ(report_lines(run.err), c.reports) << run.err;
    // One expected error is enough for status 1, while warnings and notes alone leave it at 0.
    // "implicit_declaration" therefore expects 0, and "initialization", which mixes two warnings
    // with an error, expects 1. The colons and spaces in the searched text keep the word "error"
    // inside a message from counting.
    bool errors = std::string(c.reports).find(": error: ") != std::string::npos;
    EXPECT_EQ(run.status, errors ? 1 : 0) << run.err;
}

const DiagnosticCase diagnostic_cases[] = {
    // Calls.
    {"too_many_arguments", "int f(int a);\nint main(void) { return f(1, 2); }\n",
     "in.c:2:25: error: too many arguments to function 'f'\n"},
    {"too_few_arguments", "int f(int a, char *b);\nint main(void) { return f(1); }\n",
     "in.c:2:25: error: too few arguments to function 'f'\n"},
    {"none_for_void", "int f(void);\nint main(void) { return f(3); }\n",
     "in.c:2:25: error: too many arguments to function 'f'\n"},
    {"variadic_takes_more", "int f(int a, ...);\nint main(void) { return f(1, 2, 3); }\n", ""},
    {"variadic_needs_its_fixed_part", "int f(int a, char *b, ...);\nint main(void) { return f(1) + f(1, \"\", 3); }\n",
     "in.c:2:25: error: too few arguments to function 'f'\n"},
    {"variadic_without_named", "int f(...);\nint g(int a, ...);\n",
     "in.c:1:7: error: ISO C requires a named argument before '...'\n"},
    {"unprototyped_takes_any", "int f();\nint main(void) { return f(1, 2, 3); }\n", ""},
    {"implicit_declaration", "int main(void) { return g(1); }\n",
     "in.c:1:25: warning: implicit declaration of function 'g'\n"},
    // A typedef may be repeated with the same type (a header read by each
    // file of a program compiled at once), never with another.
    {"typedef_again", "typedef char *T;\ntypedef char *T;\ntypedef int T;\ntypedef const int K;\ntypedef int K;\n",
     "in.c:3:13: error: conflicting types for 'T'\n"
     "in.c:1:15: note: previous declaration of 'T' was here\n"
     "in.c:5:13: error: redefinition of typedef 'K'\n"},
    // Pointers given for ints and ints for pointers.
    {"int_from_pointer", "int main(void) { int i; char *p = 0; i = p; return i; }\n",
     "in.c:1:40: warning: assignment to 'int' from 'char *' makes integer from pointer without a cast\n"},
    {"pointer_from_int", "int main(void) { int i = 5; char *p; p = i; return 0; }\n",
     "in.c:1:40: warning: assignment to 'char *' from 'int' makes pointer from integer without a cast\n"},
    {"null_pointer_constant", "int main(void) { char *p; p = 0; p = (char *) 5; return 0; }\n", ""},
    {"initialization", "int x;\nint *p = x;\nint main(void) { char *q = 3; return 0; }\n",
     "in.c:2:10: warning: initialization of 'int *' from 'int' makes pointer from integer without a cast\n"
     "in.c:2:10: error: initializer element is not constant\n"
     "in.c:3:28: warning: initialization of 'char *' from 'int' makes pointer from integer without a cast\n"},
    {"argument", "int f(int a, char *b);\nint main(void) { char c; return f(&c, 7); }\n",
     "in.c:2:35: warning: passing argument 1 of 'f' makes integer from pointer without a cast\n"
     "in.c:2:39: warning: passing argument 2 of 'f' makes pointer from integer without a cast\n"},
    {"result", "char *f(void) { return 1; }\nint g(char *p) { return p; }\n",
     "in.c:1:24: warning: returning 'int' from a function with return type 'char *' makes pointer from integer "
     "without a cast\n"
     "in.c:2:25: warning: returning 'char *' from a function with return type 'int' makes integer from pointer "
     "without a cast\n"},
    {"incompatible_pointers", "int main(void) { int *p; char *q = 0; p = q; return 0; }\n",
     "in.c:1:41: warning: assignment to 'int *' from 'char *' is from an incompatible pointer type\n"},
    // Results.
    {"end_without_value", "int f(int x)\n{\n    if (x)\n        return 1;\n}\n",
     "in.c:5:1: warning: control reaches end of non-void function\n"},
    {"every_path_returns",
     "int f(int x) { if (x) return 1; else return 2; }\n"
     "int g(int x) { for (;;) { if (x) return 1; } }\n"
     "int h(int x) { switch (x) { case 1: return 1; default: return 2; } }\n"
     "int k(int x) { while (1) { if (x) break; } }\n",
     "in.c:4:44: warning: control reaches end of non-void function\n"},
    {"return_without_value", "int f(void) { return; }\nvoid g(void) { return 1; }\n",
     "in.c:1:15: warning: 'return' with no value, in function returning non-void\n"
     "in.c:2:16: warning: 'return' with a value, in function returning void\n"},
    // const objects.
    {"assign_to_const",
     "const int k = 1;\nint main(void) {\n    const char *p = \"x\";\n    k = 2;\n    *p = 'y';\n    k++;\n"
     "    return 0;\n}\n",
     "in.c:4:7: error: assignment of read-only variable 'k'\n"
     "in.c:5:8: error: assignment of read-only location\n"
     "in.c:6:6: error: increment of read-only variable 'k'\n"},
    {"const_pointer_itself", "int main(void) { int a; int *const p = &a; *p = 1; p = 0; return 0; }\n",
     "in.c:1:54: error: assignment of read-only variable 'p'\n"},
    // Statements in the wrong place.
    {"jumps_outside_loops",
     "int main(void) {\n    break;\n    continue;\n    case 1: ;\n    default: ;\n    return 0;\n}\n",
     "in.c:2:5: error: break statement not within loop or switch\n"
     "in.c:3:5: error: continue statement not within a loop\n"
     "in.c:4:5: error: case label not within a switch statement\n"
     "in.c:5:5: error: 'default' label not within a switch statement\n"},
    {"continue_in_switch_only", "int main(void) { switch (1) { case 1: continue; } return 0; }\n",
     "in.c:1:39: error: continue statement not within a loop\n"},
    {"case_values",
     "int main(int n) {\n    switch (n) {\n    case 1: case 2: case 1: break;\n    default: default: ;\n"
     "    case n: ;\n    }\n    return 0;\n}\n",
     "in.c:3:21: error: duplicate case value\n"
     "in.c:3:5: note: previously used here\n"
     "in.c:4:14: error: multiple default labels in one switch\n"
     "in.c:5:10: error: expression is not an integer constant\n"},
    {"labels", "int main(void) {\n    goto nowhere;\nhere: ;\nhere: ;\n    return 0;\n}\n",
     "in.c:4:1: error: duplicate label 'here'\n"
     "in.c:2:10: error: label 'nowhere' used but not defined\n"},
    // Names.
    {"undeclared", "int main(void) { x = 1; return x; }\n",
     "in.c:1:18: error: 'x' undeclared (first use in this function)\n"},
    {"conflicting_types", "int f(int a);\nchar f(int a) { return 0; }\nint v;\nchar v;\n",
     "in.c:2:6: error: conflicting types for 'f'\n"
     "in.c:1:5: note: previous declaration of 'f' was here\n"
     "in.c:4:6: error: conflicting types for 'v'\n"
     "in.c:3:5: note: previous declaration of 'v' was here\n"},
    {"redefinition", "int a = 1;\nint a = 2;\nint f(void) { return 0; }\nint f(void) { return 1; }\n",
     "in.c:2:5: error: redefinition of 'a'\n"
     "in.c:1:5: note: previous declaration of 'a' was here\n"
     "in.c:4:5: error: redefinition of 'f'\n"
     "in.c:3:5: note: previous declaration of 'f' was here\n"},
    {"redeclared_local", "int main(void) { int a; char a; return 0; }\n",
     "in.c:1:30: error: redeclaration of 'a'\n"
     "in.c:1:22: note: previous declaration of 'a' was here\n"},
    {"shared_label", "int Count;\nint count;\nstatic int COUNT;\nint main(void) { return 0; }\n",
     "in.c:2:5: error: 'count' and 'Count' would have the same assembler label\n"
     "in.c:1:5: note: 'Count' was declared here\n"},
    // Expressions.
    {"not_an_lvalue", "int main(void) { int a; a + 1 = 2; &3; 5++; return 0; }\n",
     "in.c:1:31: error: lvalue required as left operand of assignment\n"
     "in.c:1:36: error: lvalue required as unary '&' operand\n"
     "in.c:1:41: error: lvalue required as increment operand\n"},
    {"invalid_operands", "int main(void) { char *p, *q; p = p + q; return p * 2; }\n",
     "in.c:1:37: error: invalid operands to binary + (have 'char *' and 'char *')\n"
     "in.c:1:51: error: invalid operands to binary * (have 'char *' and 'int')\n"},
    {"syntax", "int main(void) {\n    int a\n    a = 1;\n    return (a;\n}\n",
     "in.c:3:5: error: expected ';' before 'a'\n"
     "in.c:4:14: error: expected ')' before ';' token\n"},
    {"array_size", "int a[-1];\nint n;\nint b[n];\n",
     "in.c:1:6: error: size of array is negative\n"
     "in.c:3:7: error: expression is not an integer constant\n"},
    // Floating point: one error for the line, never a cascade.
    {"floating_point", "float f;\ndouble g(double x) { return x * 1.5; }\nint main(void) { return 2.5e3 > 1; }\n",
     "in.c:1:1: error: floating point is not supported\n"
     "in.c:2:1: error: floating point is not supported\n"
     "in.c:3:25: error: floating point is not supported\n"},
    // Structs, unions and enums.
    {"members",
     "struct s { int a; char b; };\nunion u { int w; };\nint main(void) {\n    struct s x; int i;\n"
     "    x.c = 1; i.a = 2; i->a = 3;\n    return 0;\n}\n",
     "in.c:5:7: error: 'struct s' has no member named 'c'\n"
     "in.c:5:16: error: request for member 'a' in something not a structure or union\n"
     "in.c:5:24: error: invalid type argument of '->' (have 'int')\n"},
    {"incomplete_struct", "struct later;\nstruct later v;\nint f(struct later *p) { return p->x; }\n",
     "in.c:3:34: error: invalid use of incomplete type 'struct later'\n"
     "in.c:2:14: error: storage size of 'v' isn't known\n"},
    {"tags", "struct s { int a; };\nstruct s { int b; };\nunion s *p;\nenum e { A, B, A };\n",
     "in.c:2:1: error: redefinition of 'struct s'\n"
     "in.c:3:1: error: 's' defined as wrong kind of tag\n"
     "in.c:4:16: error: redeclaration of 'A'\n"},
    // Whole structs: compatible ones are values, the others errors, one each.
    {"whole_structs", "struct s { int a; };\nstruct s x, y;\nint f(struct s v);\nstruct s g(void) { return y; }\n"
     "int main(void) { x = y = g(); return f(x) + g().a + (x.a ? x : y).a; }\n", ""},
    {"struct_types",
     "struct s { int a; };\nstruct t { int a; };\nstruct s x; struct t y;\nint f(struct s v);\n"
     "struct s g(void) { return y; }\nint main(void) {\n    int n = x;\n    x = y;\n    n = f(y);\n"
     "    n = x + 1;\n    if (x) n = -x;\n    return (n ? x : y).a;\n}\n",
     "in.c:5:27: error: incompatible types when returning type 'struct t' but 'struct s' was expected\n"
     "in.c:7:13: error: incompatible types when initializing type 'int' using type 'struct s'\n"
     "in.c:8:7: error: incompatible types when assigning to type 'struct s' from type 'struct t'\n"
     "in.c:9:11: error: incompatible type for argument 1 of 'f'\n"
     "in.c:10:11: error: invalid operands to binary + (have 'struct s' and 'int')\n"
     "in.c:11:9: error: used a value that is not a scalar where one is required\n"
     "in.c:11:16: error: wrong type argument to unary minus\n"
     "in.c:12:15: error: type mismatch in conditional expression\n"},
    {"array_from_an_expression", "char g[4] = \"abc\" + 1;\nint main(void) { char a[4] = \"ab\"[0]; return a[0] + g[0]; }\n",
     "in.c:1:13: error: invalid initializer\n"
     "in.c:2:30: error: invalid initializer\n"},
    {"scalars_and_incomplete", "int x = {{1}}, y = {2, 3};\nstruct later z = {1};\nint f(void) { int a = {{{4}}}; return a; }\n",
     "in.c:1:24: warning: excess elements in scalar initializer\n"
     "in.c:2:14: error: variable 'z' has initializer but incomplete type\n"
     "in.c:2:19: warning: excess elements in struct initializer\n"},
    {"bit_fields", "struct flags { int ready : 1; int n; };\nstruct flags f;\n",
     "in.c:1:26: error: bit-fields are not supported\n"},
    // Initialisers.
    {"initialisers",
     "struct s { int a; char b; };\nstatic struct s w = {1, 2, 3};\nstruct s v = w;\nint m[2][2] = {{1, 2, 3}, 4};\n"
     "int main(void) {\n    struct s z = 5;\n    union { int i; char c; } u = {1, 2};\n    char c[2] = \"abc\";\n"
     "    int e[2] = {z.a, 1, 2};\n    struct s q = {u.i, z.b};\n    return q.a + c[0] + e[0];\n}\n",
     "in.c:2:28: warning: excess elements in struct initializer\n"
     "in.c:3:14: error: initializer element is not constant\n"
     "in.c:4:23: warning: excess elements in array initializer\n"
     "in.c:6:18: error: incompatible types when initializing type 'struct s' using type 'int'\n"
     "in.c:7:38: warning: excess elements in union initializer\n"
     "in.c:8:17: warning: initializer-string for array of 'char' is too long\n"
     "in.c:9:25: warning: excess elements in array initializer\n"},
    // long and unsigned long: constants beyond 32 bits, decimal ones that
    // only unsigned long holds, a constant division by zero, and the
    // types' names in messages.
    {"long_constants",
     "long a = 4294967296;\nunsigned long b = 4294967295, c = 2147483648, d = 0xFFFFFFFF, e = 4294967295u;\n"
     "long f = 2147483647, g = -2147483647 - 1;\n",
     "in.c:1:10: warning: integer constant is too large for its type\n"
     "in.c:2:19: warning: this decimal constant is unsigned only in ISO C90\n"
     "in.c:2:35: warning: this decimal constant is unsigned only in ISO C90\n"},
    {"long_division_by_zero", "long f(void) { return 100000L / 0; }\nunsigned long g(void) { return 4000000000UL % 0UL; }\n",
     "in.c:1:31: warning: division by zero\n"
     "in.c:2:45: warning: division by zero\n"},
    {"long_operands", "long l; unsigned long u;\nint main(void) { return *l + u->x; }\n",
     "in.c:2:25: error: invalid type argument of unary '*' (have 'long int')\n"
     "in.c:2:31: error: invalid type argument of '->' (have 'long unsigned int')\n"},
    // Constants.
    {"escapes", "int main(void) { return '\\q' + '\\x' + '\\x100' + 'ab'; }\n",
     "in.c:1:25: warning: unknown escape sequence: '\\q'\n"
     "in.c:1:32: error: \\x used with no following hex digits\n"
     "in.c:1:39: error: hex escape sequence out of range\n"
     "in.c:1:49: warning: multi-character character constant\n"},
    // Wide constants: wchar_t is int, so a wide string initialises an array
    // of int only.
    {"wide_constants",
     "char c[] = L\"x\";\nunsigned u[] = L\"x\";\nint i[2] = L\"abc\";\nint k = L'ab';\nint j[] = L\"ok\" \"joined\";\n",
     "in.c:1:12: error: cannot initialize array of 'char' from a string literal with type array of 'int'\n"
     "in.c:2:16: error: invalid initializer\n"
     "in.c:3:12: warning: initializer-string for array of 'int' is too long\n"
     "in.c:4:9: warning: character constant too long for its type\n"},
    {"bad_constants", "int main(void) { return 089 + 12abc; }\n",
     "in.c:1:26: error: invalid digit \"8\" in octal constant\n"
     "in.c:1:33: error: invalid suffix on integer constant\n"},
};

// Each row becomes a test of its own, named after the row, so one failing row does not hide the
// others. GoogleTest accepts only letters, digits and underscores in these names, and no two rows
// may share one.
INSTANTIATE_TEST_SUITE_P(Table, Diagnostics, testing::ValuesIn(diagnostic_cases),
                         [](const testing::TestParamInfo<DiagnosticCase>& info) { return std::string(info.param.name); });

// The whole report: place, message, the line as written and a caret under
// the column; the count at the end; no output file kept.
TEST(DiagnosticShape, LineCaretAndCount) {
    // The tabs are deliberate. A tab counts as one column, so in the fourth line the 'b' is at
    // column 6: tab, 'a', space, '=', space, 'b'. The two mistakes are on different lines, which
    // also shows that compilation goes on after the first error.
    CommandResult run = compile_c89("int main(void)\n{\n\tint a;\n\ta = b;\n\treturn a\n}\n");
    EXPECT_EQ(run.err,
              "in.c:4:6: error: 'b' undeclared (first use in this function)\n"
              "\ta = b;\n"
              "\t    ^\n"
              "in.c:6:1: error: expected ';' before '}' token\n"
              "}\n"
              "^\n"
              "2 errors generated.\n");
    EXPECT_EQ(run.status, 1);
    // Asks for the file by name with count, which does not add an entry as a lookup with square
    // brackets would. The unsigned 0u matches the type that count returns and avoids a comparison
    // between signed and unsigned.
    EXPECT_EQ(run.written.count("out.asm"), 0u);
}

// Warnings alone leave the output written and the status 0.
// <stdarg.h> (the library's, given as a file of the compilation) in a
// function without "...".
TEST(VariadicCall, VaStartNeedsVariadicFunction) {
    // QUINDLE_LIB_INCLUDE has to be a string literal set by the build, because the path is joined
    // to it by literal concatenation. Reading the real header means that the test covers the
    // va_start users get, not a copy that could drift away from it.
    std::ifstream header(QUINDLE_LIB_INCLUDE "/stdarg.h");
    std::stringstream text;
    text << header.rdbuf();
    // A header that can't be opened leaves the text empty. Stopping here points at the wrong path;
    // going on would fail later with unrelated complaints about va_list and va_start.
    ASSERT_FALSE(text.str().empty());
    // The function f has a fixed parameter list and still calls va_start, which is the mistake
    // under test. The header is handed over under the plain name "stdarg.h", matching the quoted
    // include in in.c.
    Files files{{{"in.c", "#include \"stdarg.h\"\nint f(int n)\n{\n    va_list ap;\n    va_start(ap, n);\n"
                          "    va_end(ap);\n    return n;\n}\n"},
                 {"stdarg.h", text.str()}},
                {},
                false};
    CommandResult run = run_command_line({"-std=c89", "-o", "out.asm", "in.c"}, files);
    EXPECT_EQ(report_lines(run.err), "in.c:5:5: error: 'va_start' used in function with fixed arguments\n");
}

// A variadic or unprototyped callee learns the number of argument words in
// one byte: 255 words pass, 256 are refused at the function's name.
TEST(VariadicCall, AtMost255ArgumentWords) {
    // The two values sit on either side of the limit: 255 is the largest number one byte can hold,
    // and 256 is the first that no longer fits.
    for (int words : {255, 256}) {
        std::string args;
        // The calls already start with the argument 1, so words - 1 further zeros bring the total
        // to exactly words. Each is written as the three characters ", 0", which the column
        // computed below relies on.
        for (int k = 0; k < words - 1; ++k) args += ", 0";
        // Both kinds of callee are called in one expression: f has a prototype ending in "...",
        // and g is declared without a parameter list. Each must be refused separately, so the
        // second error also shows that the first does not end the checking.
        std::string source = "int f(int a, ...);\nint g();\nint main(void) { return f(1" + args + ") + g(1" + args + "); }\n";
        CommandResult run = compile_c89(source);
        // The column of g follows from the text before it: f is at 25, "f(1" takes 3 characters,
        // the zeros take 3 each and ") + " takes 4. For 256 words that is 25 + 3 + 765 + 4 = 797.
        // Any change to the spacing of the generated source has to be carried over into this sum.
        std::string expected = words > 255 ? "in.c:3:25: error: too many arguments in a call of a variadic function (at most 255 words)\n"
                                             "in.c:3:" + std::to_string(25 + 3 + 3 * (words - 1) + 4) +
                                                 ": error: too many arguments in a call of a variadic function (at most 255 words)\n"
                                           : "";
        // The number of words is added to the failure message because both rounds of the loop fail
        // at the same line and could not be told apart otherwise.
        EXPECT_EQ(report_lines(run.err), expected) << words;
    }
}

// Counterpart of LineCaretAndCount: g is called without a declaration, which C89 allows, so the
// compiler only warns. The status stays 0 and out.asm is written.
TEST(DiagnosticShape, WarningsKeepTheOutput) {
    CommandResult run = compile_c89("int main(void) { return g(); }\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.written.count("out.asm"), 1u);
}

// A level that does not exist is a usage error.
TEST(LanguageLevel, UnknownLevelIsAUsageError) {
    Files files{{{"in.c", "int main(void) { return 0; }\n"}}, {}, false};
    // The level is refused before any compiling matters: the source is a valid C89 program, so the
    // failure can come only from the option.
    CommandResult run = run_command_line({"-std=c99", "in.c"}, files);
    // Status 2 sets a wrong command line apart from a source with errors, which gives 1 in the
    // tests above.
    EXPECT_EQ(run.status, 2);
    // The whole text is compared, so adding a language level means updating the list in this
    // message. Being a usage error, it starts with the program's name instead of a file and
    // position, and has no source line, caret or count.
    EXPECT_EQ(run.err,
              "quindle: unknown language level 'c99' (the levels are v1.2 and c89)\n"
              "Try 'quindle --help' for more information.\n");
    // Four spellings select the same level: with one or two dashes, by the year of the ISO
    // edition, and by the full number of the standard. Only acceptance is checked here, and the
    // spelling is added to the failure message to show which one was refused.
    for (const char* spelling : {"-std=c89", "--std=c89", "-std=c90", "-std=iso9899:1990"}) {
        CommandResult ok = run_command_line({spelling, "-o", "o.asm", "in.c"}, files);
        EXPECT_EQ(ok.status, 0) << spelling << ok.err;
    }
    CommandResult v12 = run_command_line({"-std=v1.2", "-o", "o.asm", "in.c"}, files);
    CommandResult plain = run_command_line({"-o", "o.asm", "in.c"}, files);
    EXPECT_EQ(v12.written, plain.written);
}

}  // namespace
