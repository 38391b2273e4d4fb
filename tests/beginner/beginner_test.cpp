// A newcomer's first mistakes, end to end. Each piece of C that V1.2 does
// not have gets one error on the command line that names it, at its place,
// and none of the errors V1.2 reports after it; the dialogue reports the
// same source exactly as it always has (dialogue/NAME.txt). Each of V1.2's
// silent traps gets a warning, silenced by -w and made an error by -Werror,
// and the output is the dialogue's whenever it is written.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "harness.h"

using quindle_test::CommandResult;
using quindle_test::compile;
using quindle_test::Files;
using quindle_test::reports_of;
using quindle_test::run_command_line;

namespace {

// Builds the in-memory input that both the command line and the dialogue compile, so the two runs
// of a case start from the same files. The header defs.h goes into every set, though few sources
// include it: "already_defined_in_an_include_file" needs its "int total;" to clash with, and
// "include_with_quotes" names it too.
Files files_with(const std::string& source) { return Files{{{"in.c", source}, {"defs.h", "int total;\n"}}, {}, false}; }

// The lines typed into the dialogue, in the order it reads them. The names out.asm and in.c are
// the ones the command-line runs pass as arguments, which keeps the two ways of compiling
// comparable. Changing either name here means changing it in those argument lists too.
const std::string answers = "n\ny\nn\nout.asm\nin.c\n\n";

struct MistakeCase {
    // Serves twice: as the suffix of the generated test's name and as the base name of the
    // expected dialogue file. It must therefore be unique in the table and made of letters, digits
    // and underscores, and renaming a case means renaming its .txt file.
    const char* name;
    std::string source;
    // Compared whole, so it holds the source line, the caret line and the closing count as well as
    // the message. A changed word or a shifted column in any of them fails the case.
    std::string err;  // the command line's report
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of MistakeCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const MistakeCase& c, std::ostream* os) { *os << c.name; }

// Returns the stored dialogue report for a case, or an empty string if the file can't be opened:
// inserting from a stream buffer that yields nothing leaves the text empty, and nothing is thrown.
// The caller has to check for that itself.
std::string dialogue_report(const char* name) {
    // Binary mode keeps the bytes as stored, so line ends are not translated on platforms that
    // would do so in text mode.
    std::ifstream in(std::string(BEGINNER_DIALOGUE_DIR) + "/" + name + ".txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Mistakes : public ::testing::TestWithParam<MistakeCase> {};

// Runs one source twice, first through the command line and then through the dialogue. The checks
// are EXPECTs, so a failure in the first half still lets the second half run and report.
TEST_P(Mistakes, OneErrorThatNamesTheCauseAndTheDialogueUnchanged) {
    const MistakeCase& c = GetParam();
    CommandResult run = run_command_line({"-o", "out.asm", "in.c"}, files_with(c.source));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_TRUE(run.written.empty());
    std::string dialogue = reports_of(compile(answers, files_with(c.source)));
    // Guards the comparison below: with a missing expectation file and a dialogue that reported
    // nothing, two empty strings would otherwise compare equal and the case would pass.
    EXPECT_FALSE(dialogue_report(c.name).empty());
    EXPECT_EQ(dialogue, dialogue_report(c.name));
}

// Columns count from 1 and mark the offending token, not the start of the statement: in "  int n =
// 10, m;" the '=' is the ninth character, hence 2:9. A missing semicolon is placed just after the
// last token, so "  a = 1" gives column 8. Notes are not counted, as
// "already_defined_in_an_include_file" shows with its "1 error". "conditional_directives" expects
// two errors because #ifdef and #endif are each reported. A new row needs a dialogue file as well.
const MistakeCase mistake_cases[] = {
    {"for_loop",
     "int i;\nmain() {\n  for (i = 0; i < 3; i++) putchar(48 + i);\n}\n",
     "in.c:3:3: error: 'for' is not part of the V1.2 language; use while, or -std=c89\n  for (i = 0; i < 3; i++) putchar(48 + i);\n  ^\n1 error generated.\n"},
    {"do_loop",
     "int i;\nmain() {\n  do i++; while (i < 3);\n}\n",
     "in.c:3:3: error: 'do' is not part of the V1.2 language; use while, or -std=c89\n  do i++; while (i < 3);\n  ^\n1 error generated.\n"},
    {"switch_statement",
     "int i;\nmain() {\n  switch (i) {\n  case 1: i = 2;\n  }\n}\n",
     "in.c:3:3: error: 'switch' is not part of the V1.2 language; use if and else, or -std=c89\n  switch (i) {\n  ^\n1 error generated.\n"},
    {"goto_statement",
     "main() {\n  goto end;\n}\n",
     "in.c:2:3: error: 'goto' is not part of the V1.2 language; use while, break and continue\n  goto end;\n  ^\n1 error generated.\n"},
    {"line_comment",
     "int i; // the counter\nmain() { i = 1; }\n",
     "in.c:1:8: error: '//' comments are not part of the V1.2 language; write /* ... */, or use -std=c89\nint i; // the counter\n       ^\n1 error generated.\n"},
    {"result_type_before_the_name",
     "int main() {\n  return 0;\n}\n",
     "in.c:1:1: error: a result type before a function's name is not part of the V1.2 language; begin the definition with 'main('\nint main() {\n^\n1 error generated.\n"},
    {"function_declaration",
     "char *strcpy();\nmain() { }\n",
     "in.c:1:1: error: a function declaration is not part of the V1.2 language; 'strcpy' is known by its definition\nchar *strcpy();\n^\n1 error generated.\n"},
    {"void_parameter_list",
     "main(void) {\n}\n",
     "in.c:1:6: error: a parameter list with types is not part of the V1.2 language; write 'main()'\nmain(void) {\n     ^\n1 error generated.\n"},
    {"typed_parameter_list",
     "add(int a, char *b) {\n  return a + *b;\n}\n",
     "in.c:1:5: error: a parameter list with types is not part of the V1.2 language; write 'add(a, b) int a; char *b;'\nadd(int a, char *b) {\n    ^\n1 error generated.\n"},
    {"global_initialiser",
     "int x = 1;\nmain() { }\n",
     "in.c:1:7: error: initialisers are not part of the V1.2 language; declare 'x', then assign it in a function\nint x = 1;\n      ^\n1 error generated.\n"},
    {"local_initialiser",
     "main() {\n  int n = 10, m;\n  return n;\n}\n",
     "in.c:2:9: error: initialisers are not part of the V1.2 language; declare 'n', then assign it\n  int n = 10, m;\n        ^\n1 error generated.\n"},
    {"include_with_angle_brackets",
     "#include <stdio.h>\nmain() { }\n",
     "in.c:1:10: error: '#include <stdio.h>' is not part of the V1.2 language; the library needs no include file, and a file of your own is named bare, as in '#include defs.h'\n#include <stdio.h>\n         ^\n1 error generated.\n"},
    {"include_with_quotes",
     "#include \"defs.h\"\nmain() { }\n",
     "in.c:1:10: error: '#include \"defs.h\"' is not part of the V1.2 language; name the file bare: '#include defs.h'\n#include \"defs.h\"\n         ^\n1 error generated.\n"},
    {"conditional_directives",
     "#ifdef DEBUG\nint d;\n#endif\nmain() { }\n",
     "in.c:1:1: error: '#ifdef' is not part of the V1.2 language; only #include, #define and #asm are\n#ifdef DEBUG\n^\nin.c:3:1: error: '#endif' is not part of the V1.2 language; only #include, #define and #asm are\n#endif\n^\n2 errors generated.\n"},
    {"directive_in_a_function",
     "main() {\n#define X 1\n}\n",
     "in.c:2:1: error: '#define' stands only outside functions in V1.2\n#define X 1\n^\n1 error generated.\n"},
    {"hexadecimal_constant",
     "int a;\nmain() { a = 0x1F; }\n",
     "in.c:2:14: error: hexadecimal constants are not part of the V1.2 language; write 31 for '0x1F'\nmain() { a = 0x1F; }\n             ^\n1 error generated.\n"},
    {"escaped_apostrophe",
     "main() { putchar('\\''); }\n",
     "in.c:1:19: error: escape sequences ('\\'') are not part of the V1.2 language; write 39\nmain() { putchar('\\''); }\n                  ^\n1 error generated.\n"},
    {"pointer_to_pointer",
     "main(argc, argv) int argc; char **argv; { }\n",
     "in.c:1:33: error: pointers to pointers are not part of the V1.2 language; declare an int pointer, as in 'int *argv', whose elements hold the addresses\nmain(argc, argv) int argc; char **argv; { }\n                                ^\n1 error generated.\n"},
    {"array_of_pointers",
     "main(argc, argv) int argc; char *argv[]; { }\n",
     "in.c:1:38: error: arrays of pointers are not part of the V1.2 language; this is a pointer to a character or an int: declare an int pointer, as in 'int *argv', whose elements hold the addresses\nmain(argc, argv) int argc; char *argv[]; { }\n                                     ^\n1 error generated.\n"},
    {"undeclared_argument",
     "main(argc, argv) int *argv; {\n  return argc;\n}\n",
     "in.c:1:6: error: argument 'argc' is not declared; declare it after the list, as in 'int argc;'\nmain(argc, argv) int *argv; {\n     ^\n1 error generated.\n"},
    {"logical_or",
     "int a, b;\nmain() {\n  if (a || b) a = 2;\n}\n",
     "in.c:3:9: error: '||' is not part of the V1.2 language; use nested ifs, or '|' between values that are 0 or 1, or -std=c89\n  if (a || b) a = 2;\n        ^\n1 error generated.\n"},
    {"missing_semicolon_after_its_token",
     "int a;\nmain() {\n  a = 1\n}\n",
     "in.c:3:8: error: missing semicolon\n  a = 1\n       ^\n1 error generated.\n"},
    {"already_defined_in_an_include_file",
     "#include defs.h\nint total;\nmain() { }\n",
     "in.c:2:10: error: already defined\nint total;\n         ^\nIn file included from in.c:1:\ndefs.h:1:5: note: 'total' was first defined here\n1 error generated.\n"},
};

// The lambda replaces GoogleTest's default numeric suffixes with the case names, so one case can
// be picked out with a test filter.
INSTANTIATE_TEST_SUITE_P(Table, Mistakes, ::testing::ValuesIn(mistake_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Warnings ------------------------------------------------------------------

struct TrapCase {
    // Used for the test's name and for printing; unlike a MistakeCase name it is tied to no file,
    // since the expected dialogue output is computed during the test.
    const char* name;
    std::string source;
    std::string err;  // as warnings; -Werror gives the same as errors
};

void PrintTo(const TrapCase& c, std::ostream* os) { *os << c.name; }

// The report of -Werror: each warning an error, and so counted.
std::string as_errors(std::string text) {
    // The search restarts from the beginning after each replacement and still ends, because ":
    // error: " does not contain the text searched for. The 11 is the length of ": warning: ".
    for (std::size_t at; (at = text.find(": warning: ")) != std::string::npos;) text.replace(at, 11, ": error: ");
    // What is left to change is the count on the last line, so the search goes backwards.
    // Replacing the 8 characters of " warning" turns "1 warning generated." into "1 error
    // generated.", and would leave a plural 's' in place. Text with no warning in it comes back
    // unchanged.
    std::size_t at = text.rfind(" warning");
    if (at != std::string::npos) text.replace(at, 8, " error");
    return text;
}

class Traps : public ::testing::TestWithParam<TrapCase> {};

// Compiles one source with the dialogue and then five times on the command line, with different
// warning options. The dialogue's output is the reference for the runs that write a file.
TEST_P(Traps, WarnedSilencedOrErrors) {
    const TrapCase& c = GetParam();
    Files files = files_with(c.source);
    std::string dialogue = compile(answers, files).raw_output;
    // Stops the test here if the dialogue wrote nothing. Looking up a file that was not written
    // yields an empty string below, which would match an empty reference.
    ASSERT_FALSE(dialogue.empty());

    CommandResult warned = run_command_line({"-o", "out.asm", "in.c"}, files);
    EXPECT_EQ(warned.status, 0);
    EXPECT_EQ(warned.err, c.err);
    EXPECT_EQ(warned.written["out.asm"], dialogue);

    CommandResult silenced = run_command_line({"-w", "-o", "out.asm", "in.c"}, files);
    EXPECT_EQ(silenced.status, 0);
    EXPECT_EQ(silenced.err, "");
    EXPECT_EQ(silenced.written["out.asm"], dialogue);

    // -Werror wins over -w, in either order, as in GCC.
    for (auto arguments : {std::vector<std::string>{"-Werror"}, {"-Werror", "-w"}, {"-w", "-Werror"}}) {
        // The loop variable is a copy, so the common arguments can be appended to it; the elements
        // of the braced list themselves are const.
        arguments.insert(arguments.end(), {"-o", "out.asm", "in.c"});
        CommandResult errors = run_command_line(arguments, files);
        EXPECT_EQ(errors.status, 1);
        EXPECT_EQ(errors.err, as_errors(c.err));
        // A warning turned into an error also withholds the output file, exactly as a real error
        // does.
        EXPECT_TRUE(errors.written.empty());
    }
}

// Positions refer to the source as written. In the case with a macro, N stands for five
// characters, yet the open comment is still at column 27 and the end of the line at 37. An
// unclosed comment is reported just past the last character, with a note at its opening. In
// "names_equal_once_cut" both names shrink to the eight characters 'counter_', so they become one
// variable.
const TrapCase trap_cases[] = {
    {"long_line",
     "int a;\nmain() {\n  a = 1; /* xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx */\n}\n",
     "in.c:3:80: warning: line longer than 79 characters; V1.2 reads it in pieces of 79, which can cut a name, a string or a '*/' in two\n  a = 1; /* xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n                                                                               ^\n1 warning generated.\n"},
    {"comment_open_at_the_end",
     "int a;\nmain() { a = 1; }\n/* the end\n",
     "in.c:3:11: warning: comment still open at the end of the input; the rest of the program is part of it\n/* the end\n          ^\nin.c:3:1: note: the comment opened here\n/* the end\n^\n1 warning generated.\n"},
    {"comment_open_at_the_end_after_a_macro_and_a_closed_comment",
     "#define N 12345\nint a;\nmain() { a = N; /* x */ } /* the end\n",
     "in.c:3:37: warning: comment still open at the end of the input; the rest of the program is part of it\nmain() { a = N; /* x */ } /* the end\n                                    ^\nin.c:3:27: note: the comment opened here\nmain() { a = N; /* x */ } /* the end\n                          ^\n1 warning generated.\n"},
    {"logical_and",
     "int a, b;\nmain() {\n  if (a && b) a = 1;\n}\n",
     "in.c:3:9: warning: '&&' is read as '&' and the address of what follows in V1.2, not as a logical and; use nested ifs, or '&' between values that are 0 or 1\n  if (a && b) a = 1;\n        ^\n1 warning generated.\n"},
    {"backslash_in_a_string",
     "main() { puts(\"hi\\n\"); }\n",
     "in.c:1:18: warning: V1.2 keeps the backslash: '\\n' is a backslash and 'n', not an escape sequence\nmain() { puts(\"hi\\n\"); }\n                 ^\n1 warning generated.\n"},
    {"backslash_in_a_character_constant",
     "int c;\nmain() { c = '\\n'; }\n",
     "in.c:2:15: warning: V1.2 keeps the backslash: '\\n' is a backslash and 'n', not an escape sequence; write 10\nmain() { c = '\\n'; }\n              ^\n1 warning generated.\n"},
    {"leading_zero",
     "int a;\nmain() { a = 017; }\n",
     "in.c:2:14: warning: '017' is decimal 17 in V1.2, not octal as in C\nmain() { a = 017; }\n             ^\n1 warning generated.\n"},
    {"names_equal_once_cut",
     "int counter_total;\nmain() { counter_totl = 1; }\n",
     "in.c:2:10: warning: 'counter_totl' is cut to 'counter_' in V1.2, the same name as 'counter_total'\nmain() { counter_totl = 1; }\n         ^\nin.c:1:5: note: 'counter_total' is here\n1 warning generated.\n"},
};

// The prefix "Table" can be used again because the full names also contain the suite, giving
// Table/Mistakes and Table/Traps.
INSTANTIATE_TEST_SUITE_P(Table, Traps, ::testing::ValuesIn(trap_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
