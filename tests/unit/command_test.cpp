// The command line in-process: every option, the files it writes, the
// reports on standard error and the exit status; and the same output as the
// dialogue for the same answers.
#include <gtest/gtest.h>

#include "harness.h"

using quindle_test::CommandResult;
using quindle_test::compile;
using quindle_test::Files;
using quindle_test::lf;
using quindle_test::run_command_line;

namespace {

// A whole program is compared in full as header, startup, function code, storage and trailer. The
// module rows show which parts belong to a module: with --module alone the startup code and the
// storage are left out, --first brings back the startup and --globals the storage. Holding the
// parts apart lets a row say this by what it adds up.
const std::string& header = quindle_test::output_header;
const std::string& startup = quindle_test::startup_code;
const std::string& trailer = quindle_test::output_trailer;

// Expected code for `int a; main() { a = 1; }`: the constant goes into HL and from there to the
// variable. A C name appears in upper case behind QZ, so main becomes QZMAIN and a becomes QZA.
// Several sources below hold the same program under other file names, so a change in this text
// moves their rows too.
const std::string ok_code = "QZMAIN:\n\tLXI H,1\n\tSHLD QZA\n\tRET\n";
// Two bytes for the one int. Kept apart from the code because storage follows the functions of all
// inputs: several_inputs puts the code of f between ok_code and this line.
const std::string ok_storage = "QZA:\tDS 2\n";
const std::string ok_program = header + startup + ok_code + ok_storage + trailer;

// Second line of a usage error, which goes with status 2. Failures of files end with status 1 and
// do not print it.
const std::string hint = "Try 'quindle --help' for more information.\n";

// Filled by position: the readable files with their text, names whose creation is refused
// (locked.asm gives Permission denied), output_fails, and names whose writing fails (w.d gives
// Input/output error). In first.asm CC42 is the label to find: CC7 is lower, QZCC99 and CC1000X
// are longer names that merely contain the pattern, and CC65536 stands in a comment. So
// --labels-after has to go on with CC43.
const Files files{{
                      {"ok.c", "int a;\nmain() { a = 1; }\n"},
                      {"two.c", "int b;\nf() { b = 2; }\n"},
                      {"p.c", "#include defs.h\nmain() { x = \"hi\"; }\n"},
                      {"defs.h", "int x;\n"},
                      {"bad.c", "int a;\nmain() {\n\ta = 1\n}\n"},
                      {"-v.c", "int a;\nmain() { a = 1; }\n"},
                      {"dir/prog.x.c", "int a;\nmain() { a = 1; }\n"},
                      {"prog", "int a;\nmain() { a = 1; }\n"},
                      {"a b$#.c", "int a;\nmain() { a = 1; }\n"},
                      {"esc.c", "int a;\n#include \x1b[1m.h\nmain() { a = 1; }\n"},
                      // Another module's assembly: its highest label is 42.
                      {"first.asm", "CC7:\n\tJMP CC42\nQZCC99:\tDS 2\n\tLXI H,CC1000X\n; CC65536\n"},
                  },
                  {"locked.asm"},
                  false,
                  {"w.d"}};

// One command line and what it must leave behind. The rows are filled by position, so a field
// added in the middle or moved changes the meaning of the rows below.
struct ArgumentCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string out;                            // with CR LF as LF
    std::string err;                            // as written
    // Compared as a whole map, so a file too many fails the row just as a missing one does; {}
    // states that nothing was kept.
    std::map<std::string, std::string> files;  // kept, with CR LF as LF
};

// GoogleTest finds this function by the type of its argument, which is why it stands in the same
// namespace as the struct. Without it a failing row would be shown as the raw bytes of the struct.
void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class Arguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(Arguments, StatusStreamsAndFiles) {
    const ArgumentCase& c = GetParam();
    // The third argument is what standard input holds: the text of ok.c again, so that - as the
    // input name must give ok_program. The set of files is constant and shared, so a row cannot
    // prepare a file for the next one.
    CommandResult run = run_command_line(c.arguments, files, "int a;\nmain() { a = 1; }\n");
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(lf(run.out), c.out);
    // Standard error is compared byte for byte, without lf, so a CR in a report fails here, while
    // the assembly text may carry CR LF.
    EXPECT_EQ(run.err, c.err);
    std::map<std::string, std::string> written;
    for (const auto& [name, text] : run.written) written[name] = lf(text);
    EXPECT_EQ(written, c.files);
}

// Matched as a prefix by the help test; the lines after it are searched just for the option names,
// so their wording may change.
const std::string usage_start = "Usage: quindle [OPTION]... FILE...\n";

// The number given to --labels is the last one taken: 100 makes the first label CC101, 12abc is
// read as 12 and gives CC13, an empty value counts as 0 and gives CC1. Without --module the number
// has no effect. The string "hi" is stored as DB 104,105,0. A make rule has the output's name with
// .d in place of its extension, so out.asm gives out.d, and - gives -.d; in it a blank gets a
// backslash before it, $ is doubled and # becomes \#.
const ArgumentCase argument_cases[] = {
    {"default_output_name", {"ok.c"}, 0, "", "", {{"ok.asm", ok_program}}},
    {"named_output", {"-o", "out.asm", "ok.c"}, 0, "", "", {{"out.asm", ok_program}}},
    {"output_argument_joined", {"-oout.asm", "ok.c"}, 0, "", "", {{"out.asm", ok_program}}},
    {"options_after_the_file", {"ok.c", "-o", "out.asm"}, 0, "", "", {{"out.asm", ok_program}}},
    {"standard_output", {"-o", "-", "ok.c"}, 0, ok_program, "", {}},
    {"standard_input", {"-o", "out.asm", "-"}, 0, "", "", {{"out.asm", ok_program}}},
    {"c_text",
     {"-c", "ok.c"},
     0,
     "",
     "",
     {{"ok.asm", header + startup + ";int a;\n;main() { a = 1; }\n" + ok_code + ok_storage + trailer}}},
    {"c_text_long",
     {"--c-text", "ok.c"},
     0,
     "",
     "",
     {{"ok.asm", header + startup + ";int a;\n;main() { a = 1; }\n" + ok_code + ok_storage + trailer}}},
    {"module", {"--module", "ok.c"}, 0, "", "", {{"ok.asm", header + ok_code + trailer}}},
    {"module_globals", {"--module", "--globals", "ok.c"}, 0, "", "", {{"ok.asm", header + ok_code + ok_storage + trailer}}},
    {"module_first", {"--module", "--first", "ok.c"}, 0, "", "", {{"ok.asm", header + startup + ok_code + trailer}}},
    {"module_labels",
     {"--module", "--labels", "100", "p.c"},
     0,
     "",
     "",
     {{"p.asm", header + "QZMAIN:\n\tLXI H,CC101+0\n\tSHLD QZX\n\tRET\nCC101:\tDB 104,105,0\n" + trailer}}},
    {"module_labels_joined_read_as_the_dialogue_reads",
     {"--module", "--labels=12abc", "p.c"},
     0,
     "",
     "",
     {{"p.asm", header + "QZMAIN:\n\tLXI H,CC13+0\n\tSHLD QZX\n\tRET\nCC13:\tDB 104,105,0\n" + trailer}}},
    {"module_labels_empty_is_zero",
     {"--module", "--labels=", "p.c"},
     0,
     "",
     "",
     {{"p.asm", header + "QZMAIN:\n\tLXI H,CC1+0\n\tSHLD QZX\n\tRET\nCC1:\tDB 104,105,0\n" + trailer}}},
    {"module_labels_after_another_module",
     {"--module", "--labels-after", "first.asm", "p.c"},
     0,
     "",
     "",
     {{"p.asm", header + "QZMAIN:\n\tLXI H,CC43+0\n\tSHLD QZX\n\tRET\nCC43:\tDB 104,105,0\n" + trailer}}},
    {"labels_after_a_file_that_cannot_be_read",
     {"--module", "--labels-after", "nosuch.asm", "p.c"},
     1,
     "",
     "nosuch.asm: cannot open: No such file or directory\n",
     {}},
    {"labels_and_labels_after_together",
     {"--module", "--labels", "5", "--labels-after", "first.asm", "p.c"},
     2,
     "",
     "quindle: --labels and --labels-after exclude each other\n" + hint,
     {}},
    {"labels_without_module_are_the_whole_program",
     {"--labels", "100", "--globals", "p.c"},
     0,
     "",
     "",
     {{"p.asm", header + startup + "QZMAIN:\n\tLXI H,CC1+0\n\tSHLD QZX\n\tRET\nCC1:\tDB 104,105,0\nQZX:\tDS 2\n" + trailer}}},
    {"progress_lines", {"-v", "ok.c"}, 0, "", "====== main()\n", {{"ok.asm", ok_program}}},
    {"progress_lines_with_include",
     {"-v", "-o", "-", "p.c"},
     0,
     header + startup + "QZMAIN:\n\tLXI H,CC1+0\n\tSHLD QZX\n\tRET\nCC1:\tDB 104,105,0\nQZX:\tDS 2\n" + trailer,
     "#include defs.h\n#end include\n====== main()\n",
     {}},
    {"progress_lines_show_control_characters",
     {"-v", "-o", "-", "esc.c"},
     1,
     header + startup + ok_code + ok_storage + trailer,
     "#include <U+001B>[1m.h\nesc.c:2:10: error: Open failure on include file\n#include <U+001B>[1m.h\n         ^\n"
     "====== main()\n1 error generated.\n",
     {}},
    {"grouped_short_options",
     {"-cvo", "out.asm", "ok.c"},
     0,
     "",
     "====== main()\n",
     {{"out.asm", header + startup + ";int a;\n;main() { a = 1; }\n" + ok_code + ok_storage + trailer}}},
    {"double_dash_ends_the_options", {"--", "-v.c"}, 0, "", "", {{"-v.asm", ok_program}}},
    {"several_inputs",
     {"ok.c", "two.c"},
     0,
     "",
     "",
     {{"ok.asm", header + startup + ok_code + "QZF:\n\tLXI H,2\n\tSHLD QZB\n\tRET\n" + ok_storage + "QZB:\tDS 2\n" + trailer}}},
    {"default_name_in_a_folder", {"dir/prog.x.c"}, 0, "", "", {{"dir/prog.x.asm", ok_program}}},
    {"default_name_without_extension", {"prog"}, 0, "", "", {{"prog.asm", ok_program}}},
    {"make_rule_with_include",
     {"-MD", "-o", "out.asm", "p.c"},
     0,
     "",
     "",
     {{"out.asm", header + startup + "QZMAIN:\n\tLXI H,CC1+0\n\tSHLD QZX\n\tRET\nCC1:\tDB 104,105,0\nQZX:\tDS 2\n" + trailer},
      {"out.d", "out.asm: \\\n p.c \\\n defs.h\n"}}},
    {"make_rule_beside_the_default_output",
     {"-MD", "ok.c", "two.c"},
     0,
     "",
     "",
     {{"ok.asm", header + startup + ok_code + "QZF:\n\tLXI H,2\n\tSHLD QZB\n\tRET\n" + ok_storage + "QZB:\tDS 2\n" + trailer},
      {"ok.d", "ok.asm: \\\n ok.c \\\n two.c\n"}}},
    {"make_rule_escapes_what_make_would_read_otherwise",
     {"-MD", "a b$#.c"},
     0,
     "",
     "",
     {{"a b$#.asm", ok_program}, {"a b$#.d", "a\\ b$$\\#.asm: \\\n a\\ b$$\\#.c\n"}}},
    {"make_rule_of_standard_output_is_named_as_gcc_names_it",
     {"-MD", "-o", "-", "ok.c"},
     0,
     ok_program,
     "",
     {{"-.d", "-: \\\n ok.c\n"}}},
    {"version", {"--version"}, 0, "Quindle V1.2 DOS--CP/M Cross Compiler, CP/M Large String Space Version\n", "", {}},
    // Usage errors: one line naming the fault, the hint, status 2, no file.
    {"unknown_short_option", {"-x", "ok.c"}, 2, "", "quindle: invalid option -- 'x'\n" + hint, {}},
    {"unknown_option_in_a_group", {"-cx", "ok.c"}, 2, "", "quindle: invalid option -- 'x'\n" + hint, {}},
    {"unknown_long_option", {"--bogus", "ok.c"}, 2, "", "quindle: unrecognized option '--bogus'\n" + hint, {}},
    {"unknown_M_option", {"-MF", "ok.c"}, 2, "", "quindle: unrecognized option '-MF'\n" + hint, {}},
    {"unknown_W_option", {"-Wall", "ok.c"}, 2, "", "quindle: unrecognized option '-Wall'\n" + hint, {}},
    {"M_apart_from_its_D", {"-M", "D", "ok.c"}, 2, "", "quindle: unrecognized option '-M'\n" + hint, {}},
    {"output_without_its_file", {"ok.c", "-o"}, 2, "", "quindle: option requires an argument -- 'o'\n" + hint, {}},
    {"labels_without_its_number",
     {"ok.c", "--module", "--labels"},
     2,
     "",
     "quindle: option '--labels' requires an argument\n" + hint,
     {}},
    {"labels_with_no_number", {"--module", "--labels", "abc", "ok.c"}, 2, "", "quindle: --labels needs a number: 'abc'\n" + hint, {}},
    {"labels_with_a_sign_alone", {"--module", "--labels", "-", "ok.c"}, 2, "", "quindle: --labels needs a number: '-'\n" + hint, {}},
    {"argument_to_an_option_without_one",
     {"--module=yes", "ok.c"},
     2,
     "",
     "quindle: option '--module' doesn't allow an argument\n" + hint,
     {}},
    {"argument_to_a_long_option_that_has_a_letter",
     {"--c-text=yes", "ok.c"},
     2,
     "",
     "quindle: option '--c-text' doesn't allow an argument\n" + hint,
     {}},
    {"no_input_file", {"-c"}, 2, "", "quindle: no input files\n" + hint, {}},
    // Failures of the files: status 1, nothing kept.
    {"input_that_does_not_exist",
     {"nosuch.c"},
     1,
     "",
     "nosuch.c: cannot open: No such file or directory\n1 error generated.\n",
     {}},
    {"second_input_that_does_not_exist",
     {"ok.c", "nosuch.c", "two.c"},
     1,
     "",
     "nosuch.c: cannot open: No such file or directory\n1 error generated.\n",
     {}},
    {"output_that_cannot_be_created", {"-o", "locked.asm", "ok.c"}, 1, "", "locked.asm: cannot open: Permission denied\n", {}},
    {"input_is_the_output", {"-o", "ok.c", "ok.c"}, 1, "", "ok.c: input file is the same as the output file\n", {}},
    {"input_is_the_make_rule", {"-MD", "-o", "two.asm", "ok.c", "two.d"}, 1, "", "two.d: input file is the same as the output file\n", {}},
    {"make_rule_that_is_the_output", {"-MD", "-o", "m.d", "ok.c"}, 1, "", "m.d: make rule file is the same as the output file\n", {}},
    {"make_rule_that_cannot_be_written_keeps_the_output_too",
     {"-MD", "-o", "w.asm", "ok.c"},
     1,
     "",
     "w.d: cannot write: Input/output error\n1 error generated.\n",
     {}},
    {"empty_output_name", {"-o", "", "ok.c"}, 2, "", "quindle: -o needs a file name: ''\n" + hint, {}},
    {"control_characters_of_a_name_shown_escaped",
     {"\x1b[1m\x9b.c"},
     1,
     "",
     "<U+001B>[1m<9B>.c: cannot open: No such file or directory\n1 error generated.\n",
     {}},
    // Standard output is written as the text comes: after an error it holds
    // all that was made, and the status tells that it is no program.
    {"standard_output_after_an_error_gets_all_that_was_made",
     {"-o", "-", "bad.c"},
     1,
     ok_program,
     "bad.c:3:7: error: missing semicolon\n\ta = 1\n\t     ^\n1 error generated.\n",
     {}},
    {"errors_keep_no_file",
     {"-MD", "bad.c"},
     1,
     "",
     "bad.c:3:7: error: missing semicolon\n\ta = 1\n\t     ^\n1 error generated.\n",
     {}},
};

// The row's name becomes part of the test's name, so it may hold just letters, digits and
// underscores and must not occur twice in the table; otherwise GoogleTest stops the program at
// start-up. The prefix Table can be used again further down because the suites differ in their
// fixture.
INSTANTIATE_TEST_SUITE_P(Table, Arguments, ::testing::ValuesIn(argument_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Looks for each option in the form in which the help prints it, with its argument or its long
// name. A new option has to be added to this list by hand, since nothing here takes the options
// from the parser.
TEST(CommandLine, HelpNamesEveryOption) {
    CommandResult run = run_command_line({"-h"}, files);
    EXPECT_EQ(run.status, 0);
    // substr from 0 simply returns less when the output is shorter than the prefix, so an empty
    // help text fails the comparison instead of throwing.
    EXPECT_EQ(run.out.substr(0, usage_start.size()), usage_start);
    for (const char* option : {"-o FILE", "-c, --c-text", "--module", "--globals", "--first", "--labels N", "--labels-after FILE", "-MD", "-w", "-Werror",
                               "-v", "-h, --help", "--version"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(run.err, "");
}

TEST(CommandLine, ErrorsDropTheFilesBegun) {
    CommandResult run = run_command_line({"-MD", "bad.c"}, files);
    // The order counts: the assembly file comes first, then the make rule. The row
    // errors_keep_no_file looks at the kept files alone, so it could not tell files that were
    // begun and dropped from files that were not begun at all.
    EXPECT_EQ(run.dropped, (std::vector<std::string>{"bad.asm", "bad.d"}));
}

// ok.c gives so little text that the failure shows when the output is finished and not during the
// compilation. It is then counted like an error, and the report ends with that count.
TEST(CommandLine, AFailedWriteKeepsNoFile) {
    // A copy, since the other tests share the constant set and need writes that succeed.
    Files failing = files;
    failing.output_fails = true;
    CommandResult run = run_command_line({"ok.c"}, failing);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ok.asm: cannot write: Input/output error\n1 error generated.\n");
    EXPECT_TRUE(run.written.empty());
}

// A program of more than one output block, so that the write fails while
// the compilation goes on: it is aborted.
TEST(CommandLine, AWriteThatFailsDuringTheCompilationAbortsIt) {
    Files failing = files;
    std::string big;
    // 200 functions of 20 lines make 4000 return statements, enough to pass one block. The names
    // f0 to f199 stay within eight characters and so remain distinct; longer names would be cut to
    // eight and could be reported as already defined.
    for (int k = 0; k < 200; ++k) {
        big += "f" + std::to_string(k) + "() {\n";
        for (int line = 0; line < 20; ++line) big += "  return 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9;\n";
        big += "}\n";
    }
    failing.readable.push_back({"big.c", big});
    failing.output_fails = true;
    CommandResult run = run_command_line({"big.c"}, failing);
    EXPECT_EQ(run.status, 1);
    // An aborted run ends with its own last line in place of the count of errors that
    // AFailedWriteKeepsNoFile expects.
    EXPECT_EQ(run.err, "big.asm: cannot write: Input/output error\nCompilation aborted.\n");
    EXPECT_TRUE(run.written.empty());
}

// ---- The command line and the dialogue give the same output -----------------

struct SameOutputCase {
    const char* name;
    // One line for each question, in the dialogue's order: C text in the output, whole program,
    // and after an n to that also globals, first module and the label number, where an empty line
    // gives no number. Each row closes with one more n. A question added to the dialogue shifts
    // these strings.
    std::string answers;  // the dialogue's options, before the file names
    std::vector<std::string> options;
};

void PrintTo(const SameOutputCase& c, std::ostream* os) { *os << c.name; }

// Each row pairs answers with the options that must match them. In every_module_option the lines
// y, n, y, y and -5 correspond to -c, --module, --globals, --first and --labels=-5. The rows with
// odd numbers state no result of their own; they require that the option reads such a text as the
// dialogue does, whatever value comes of it.
const SameOutputCase same_output_cases[] = {
    {"whole_program", "n\ny\nn\n", {}},
    {"c_text", "y\ny\nn\n", {"-c"}},
    {"module", "n\nn\nn\nn\n\nn\n", {"--module"}},
    {"module_globals", "n\nn\ny\nn\n\nn\n", {"--module", "--globals"}},
    {"module_first", "n\nn\nn\ny\n\nn\n", {"--module", "--first"}},
    {"module_labels", "n\nn\nn\nn\n100\nn\n", {"--module", "--labels", "100"}},
    {"every_module_option", "y\nn\ny\ny\n-5\nn\n", {"-c", "--module", "--globals", "--first", "--labels=-5"}},
    {"labels_read_up_to_the_first_non_digit", "n\nn\nn\nn\n12abc\nn\n", {"--module", "--labels", "12abc"}},
    {"labels_with_blanks_and_signs", "n\nn\nn\nn\n - +7\nn\n", {"--module", "--labels", " - +7"}},
};

// strings.c is not among the shared files; the test adds it before it uses these sets. Together
// they cover an include file with a string label, two inputs in one output, and a source with a
// macro, a loop and an #asm part.
const std::vector<std::vector<std::string>> input_sets = {
    {"p.c"},
    {"ok.c", "two.c"},
    {"strings.c"},
};

class SameOutput : public ::testing::TestWithParam<SameOutputCase> {};

// Runs both front ends on the same sources and compares the bytes they wrote, line ends included,
// since neither side passes through lf here. The dialogue is the reference, so a wrong output
// common to both would pass; the Arguments table, with its written-out texts, covers that side.
TEST_P(SameOutput, AsTheDialogueForTheSameAnswers) {
    const SameOutputCase& c = GetParam();
    Files sources = files;
    sources.readable.push_back(
        {"strings.c", "char *s;\nint n;\n#define LIMIT 10\nmain() {\n  s = \"ab\";\n  while (n < LIMIT) { n++; if (n == 5) break; }\n"
                      "#asm\n  NOP\n#endasm\n  return s[1];\n}\n"});
    for (const auto& inputs : input_sets) {
        std::string answers = c.answers + "out.asm\n";
        for (const auto& input : inputs) answers += input + "\n";
        // An empty line ends the list of inputs. It has to come after the output name and the
        // input names, in the order in which the dialogue reads them.
        answers += "\n";
        std::string dialogue = compile(answers, sources).raw_output;
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"-o", "out.asm"});
        arguments.insert(arguments.end(), inputs.begin(), inputs.end());
        CommandResult run = run_command_line(arguments, sources);
        EXPECT_EQ(run.status, 0) << inputs[0] << ": " << run.err;
        // written is a map, and [] on a missing name yields an empty text. That is why the next
        // check asks that the dialogue's output is not empty: otherwise two runs that produced
        // nothing would count as equal.
        EXPECT_EQ(run.written["out.asm"], dialogue) << inputs[0];
        EXPECT_FALSE(dialogue.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SameOutput, ::testing::ValuesIn(same_output_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Diagnostics -------------------------------------------------------------

struct DiagnosticCase {
    const char* name;
    std::string source;
    std::string err;
};

void PrintTo(const DiagnosticCase& c, std::ostream* os) { *os << c.name; }

class Diagnostics : public ::testing::TestWithParam<DiagnosticCase> {};

// Compiles the row's text as in.c. bad.h is there for the row that includes it. Status 1 is fixed
// here, so a row needs at least one error; a source that compiles does not fit this table.
TEST_P(Diagnostics, PlaceLineAndCaret) {
    const DiagnosticCase& c = GetParam();
    Files sources = files;
    sources.readable.push_back({"in.c", c.source});
    sources.readable.push_back({"bad.h", "int ok;\n  int 9;\n"});
    CommandResult run = run_command_line({"in.c"}, sources);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, 1);
}

// Columns count from 1 in the line as it stands in the file, a tab as one. In the first row a is
// at 5, = at 9 and 1 at 13, so the place after it is 14. The caret's line repeats the tabs and so
// lines up at any tab width. An escape character is one column but eight characters wide when
// shown as <U+001B>, and the caret moves with it. In the last row "int a," and 73 blanks fill 79
// columns, so the 1 is at 82 but third in its piece.
const DiagnosticCase diagnostic_cases[] = {
    // A missing semicolon is reported just after the token it should follow.
    {"column_of_the_file_not_of_the_squeezed_line", "int a;\nmain() {\n    a   =   1    b;\n}\n",
     "in.c:3:14: error: missing semicolon\n    a   =   1    b;\n             ^\n1 error generated.\n"},
    {"tab_before_the_caret", "int x;\nmain() {\n\t\tx = ;\n}\n",
     "in.c:3:7: error: invalid expression\n\t\tx = ;\n\t\t    ^\nin.c:3:8: error: missing semicolon\n\t\tx = ;\n\t\t     ^\n"
     "2 errors generated.\n"},
    {"inside_an_include_file", "int a;\n#include bad.h\nint b;\n",
     "bad.h:2:7: error: illegal symbol name\n  int 9;\n      ^\n1 error generated.\n"},
    {"after_a_comment", "int a; /* a comment */ int 1;\n",
     "in.c:1:28: error: illegal symbol name\nint a; /* a comment */ int 1;\n                           ^\n1 error generated.\n"},
    {"after_a_comment_over_lines", "int a; /* a\ncomment */ int 1;\n",
     "in.c:2:16: error: illegal symbol name\ncomment */ int 1;\n               ^\n1 error generated.\n"},
    {"after_a_macro", "#define LONGNAME 1\nmain() { LONGNAME + ; }\n",
     "in.c:2:21: error: invalid expression\nmain() { LONGNAME + ; }\n                    ^\n"
     // At the end of the input the place is just past the last line.
     "in.c:2:24: error: missing semicolon\nmain() { LONGNAME + ; }\n                       ^\n"
     "in.c:2:24: error: missing closing bracket\nmain() { LONGNAME + ; }\n                       ^\n3 errors generated.\n"},
    {"after_a_name_cut_to_eight", "int abcdefghijkl, 5, b;\n",
     "in.c:1:19: error: illegal symbol name\nint abcdefghijkl, 5, b;\n                  ^\n"
     "in.c:1:20: error: already defined\nint abcdefghijkl, 5, b;\n                   ^\n"
     "in.c:1:5: note: 'abcdefgh' was first defined here\n2 errors generated.\n"},
    {"in_a_literal_at_the_line_end", "char *x;\nmain() { x = \"ab;\n}\n",
     "in.c:2:18: error: missing quote\nmain() { x = \"ab;\n                 ^\nin.c:2:18: error: missing semicolon\nmain() { x = \"ab;\n                 ^\n"
     "2 errors generated.\n"},
    {"several_errors",
     "int 1;\nint x;\nmain() {\n  x = 1\n}\n",
     "in.c:1:5: error: illegal symbol name\nint 1;\n    ^\nin.c:4:8: error: missing semicolon\n  x = 1\n       ^\n2 errors generated.\n"},
    {"empty_file", "", "in.c:1:1: error: illegal function or declaration\n1 error generated.\n"},
    {"missing_closing_bracket_at_the_end", "int x;\nmain() {\n  x = 1;\n",
     "in.c:3:9: error: missing closing bracket\n  x = 1;\n        ^\n1 error generated.\n"},
    {"control_characters_shown_escaped_and_the_caret_under_its_own", "int a;\nmain() { a = \x1b[31m; }\n",
     "in.c:2:14: error: invalid expression\nmain() { a = <U+001B>[31m; }\n             ^\n"
     "in.c:2:16: error: missing semicolon\nmain() { a = <U+001B>[31m; }\n                      ^\n"
     "in.c:2:18: error: missing semicolon\nmain() { a = <U+001B>[31m; }\n                        ^\n3 errors generated.\n"},
    {"second_piece_of_a_long_line",
     "int a," + std::string(73, ' ') + "  1;\n",
     "in.c:1:80: warning: line longer than 79 characters; V1.2 reads it in pieces of 79, which can cut a name, a string "
     "or a '*/' in two\nint a," + std::string(73, ' ') + "\n" + std::string(79, ' ') + "^\n"
     "in.c:1:82: error: illegal symbol name\n  1;\n  ^\n"
     "in.c:1:83: error: already defined\n  1;\n   ^\nin.c:1:5: note: 'a' was first defined here\n"
     "1 warning and 2 errors generated.\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, Diagnostics, ::testing::ValuesIn(diagnostic_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
