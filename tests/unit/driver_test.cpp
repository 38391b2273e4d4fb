// The dialogue, the files of a run, the summary and the error report.
#include <gtest/gtest.h>

#include "harness.h"

using quindle_test::code_of;
using quindle_test::compile;
using quindle_test::compile_source;
using quindle_test::Files;
using quindle_test::reports_of;
using quindle_test::Result;

namespace {

// The console of a run opens with this text, so the tests that compare the whole console put it in
// front. It begins with a form feed and two newlines; one changed character here breaks those
// comparisons together.
const std::string banner =
    "\f\n\n"
    "\n<><><><><><><><><><><><><><>X<><><><><><><><><><><><><><>"
    "\n<><><>   Quindle  V1.2  DOS--CP/M Cross Compiler   <><><>"
    "\n<><><><><><><><><><>   By Orvatine   <><><><><><><><><><>"
    "\n<><><><><>   CP/M Large String Space Version   <><><><><>"
    "\n<><><><><><><><><><><><><><>X<><><><><><><><><><><><><><>"
    "\n\n";

// Generated code stands between startup and trailer. A run without program text writes exactly
// header, startup and trailer, as EmptyFirstInputNameCompilesNothing shows.
const std::string& header = quindle_test::output_header;
const std::string& startup = quindle_test::startup_code;
const std::string& trailer = quindle_test::output_trailer;

// Fits runs that answer yes to the second question. A no there brings three further questions
// before the one about the pause, so such runs need a different text.
const std::string whole_questions =
    "\nDo you want the c-text to appear (y,N) ? "
    "\nAre you compiling the whole program at once (Y,n) ? "
    "\nShould I pause after an error (y,N) ? ";

// Fixes the order of a whole output file: code first, then the string literals under one label,
// then the storage of the globals in the order of their declaration. The literal "hi" becomes
// 104,105 and a closing 0, and the code reaches it as CC1+0, offset 0 in that block.
TEST(Runs, OverviewProgramTranslatesLineForLine) {
    Result run = compile_source("int n;\nchar *s;\nmain() { s = \"hi\"; n = 1; }\n");
    EXPECT_EQ(run.output, header + startup +
                              "QZMAIN:\n"
                              "\tLXI H,CC1+0\n"
                              "\tSHLD QZS\n"
                              "\tLXI H,1\n"
                              "\tSHLD QZN\n"
                              "\tRET\n"
                              "CC1:\tDB 104,105,0\n"
                              "QZN:\tDS 2\n"
                              "QZS:\tDS 2\n" +
                              trailer);
    // Answers are not echoed to the console, so one question follows directly on another. The
    // second input question is the one answered with an empty name, which ends the input and
    // brings the summary.
    EXPECT_EQ(run.console, banner + whole_questions +
                               "\nOutput filename? \nInput filename? ====== main()\n"
                               "\nInput filename? \nThere were 0 errors in compilation.\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    // Every line of the file ends in carriage return and line feed.
    EXPECT_NE(run.raw_output.find("QZMAIN:\r\n"), std::string::npos);
}

// The answers are no c-text, whole program, no pause, the output name and an empty input name. The
// output file is still created and gets its fixed parts.
TEST(Runs, EmptyFirstInputNameCompilesNothing) {
    Result run = compile("n\ny\nn\nout.asm\n\n", Files{});
    EXPECT_EQ(run.output, header + startup + trailer);
    EXPECT_EQ(run.console, banner + whole_questions +
                               "\nOutput filename? \nInput filename? \nThere were 0 errors in compilation.\n");
}

// Without an output name the generated text goes to the console and mixes with the questions.
TEST(Runs, EmptyOutputNameSendsEverythingToTheConsole) {
    Result run = compile("n\ny\nn\n\nin.c\n\n", Files{{{"in.c", "int x;\n"}}, {}, false});
    EXPECT_EQ(run.output, "");
    // The place of each part shows when it is written: header and startup code after the first
    // input question has been asked, the storage of x and the trailer after the empty second
    // answer has ended the input.
    EXPECT_EQ(run.console, banner + whole_questions + "\nOutput filename? \nInput filename? " + header +
                               startup + "\nInput filename? QZX:\tDS 2\n" + trailer +
                               "\nThere were 0 errors in compilation.\n");
}

TEST(Runs, OutputFileThatCannotBeCreatedIsACountedError) {
    Result run = compile("n\ny\nn\nlocked.asm\n\n", Files{{}, {"locked.asm"}, false});
    EXPECT_EQ(run.console, banner + whole_questions +
                               "\nOutput filename? \aLine 0, (start of file) + 0: Open failure!\n"
                               "locked.asm\n^\n"
                               "\nInput filename? " +
                               header + startup + trailer + "\nThere were 1 errors in compilation.\n");
    // The status stays 0 although the summary counts one error.
    EXPECT_EQ(run.status, 0);
}

// After nope.c fails the question is put again and in.c answers it; the last question gets the
// empty name. A missing input file leaves the error count at 0, unlike an output file that cannot
// be created.
TEST(Runs, MissingInputFileIsAskedForAgainWithoutCounting) {
    Result run = compile("n\ny\nn\nout.asm\nnope.c\nin.c\n\n", Files{{{"in.c", "int x;\n"}}, {}, false});
    EXPECT_EQ(reports_of(run), "\nOpen failure\nInput filename? \nInput filename? \nThere were 0 errors in compilation.\n");
    EXPECT_EQ(code_of(run), "QZX:\tDS 2\n");
}

// A name that exists but cannot be opened gives the same message as a missing one. The empty
// answer that follows ends the input, so one question appears here after the failure.
TEST(Runs, UnopenableInputFileCountsAsMissing) {
    Result run = compile("n\ny\nn\nout.asm\nfolder\n\n", Files{{}, {"folder"}, false});
    EXPECT_EQ(reports_of(run), "\nOpen failure\nInput filename? \nThere were 0 errors in compilation.\n");
}

TEST(Runs, TwoInputFilesFormOneProgramAndCountLinesAfresh) {
    Files files{{{"a.c", "int a;\n\n\nint 1;\n"}, {"b.c", "int b;\nint 2;\n"}}, {}, false};
    Result run = compile("n\ny\nn\nout.asm\na.c\nb.c\n\n", files);
    EXPECT_EQ(code_of(run), "QZA:\tDS 2\nQZB:\tDS 2\n");
    std::string reports = reports_of(run);
    EXPECT_NE(reports.find("Line 4, (start of file) + 4: illegal symbol name\nint 1;\n    ^\n"), std::string::npos);
    EXPECT_NE(reports.find("Line 2, (start of file) + 2: illegal symbol name\nint 2;\n    ^\n"), std::string::npos);
    EXPECT_NE(reports.find("There were 2 errors in compilation."), std::string::npos);
}

// The answers of the dialogue, seen through what they change in the output.
struct DialogueCase {
    // The cases that answer no to the second question give six or more answers instead of three:
    // storage, startup code, starting number, then the pause. A refused number takes a further
    // answer. One answer too few or too many would shift the file names that the test appends.
    const char* answers;  // up to and including the pause question
    bool echoed;
    bool startup_code;
    // Whether DS lines for the globals are written. Its answer comes before the one for the
    // startup code, the reverse of the order of these two fields.
    bool storage;
    // The starting number plus one: an answer of 100 gives CC101.
    const char* literal_label;
    // The number after literal_label, used by the while loop.
    const char* first_code_label;
};

// TEST_P uses this fixture and runs under the instantiation's prefix. The plain TEST(Dialogue,
// ...) tests below share the word but not the class, so googletest keeps them in a separate suite.
class Dialogue : public ::testing::TestWithParam<DialogueCase> {};

TEST_P(Dialogue, AnswersSetTheOptions) {
    const DialogueCase& c = GetParam();
    // The string literal takes the first label and the loop the second, so both label fields of a
    // case can be checked. The global g gives the storage line.
    const std::string source = "int g;\nmain() { g = \"s\"; while (g) ; }\n";
    Result run = compile(std::string(c.answers) + "out.asm\nin.c\n\n", Files{{{"in.c", source}}, {}, false});
    const std::string& out = run.output;
    // With c-text on, source lines appear in the output as assembler comments, marked by a leading
    // semicolon.
    EXPECT_EQ(out.find(";int g;\n") != std::string::npos, c.echoed) << c.answers;
    // The ORG line serves as the mark of the startup code.
    EXPECT_EQ(out.find("\tORG   0H\n") != std::string::npos, c.startup_code) << c.answers;
    EXPECT_EQ(out.find("QZG:\tDS 2\n") != std::string::npos, c.storage) << c.answers;
    EXPECT_NE(out.find(std::string("\tLXI H,") + c.literal_label + "+0\n"), std::string::npos) << c.answers;
    EXPECT_NE(out.find(std::string(c.first_code_label) + ":\n"), std::string::npos) << c.answers;
    EXPECT_EQ(run.console.find("Continue"), std::string::npos);
}

// Labels are formed modulo 65536: -3 plus 1 is -2, written as CC65534. Digits are read up to the
// first other character, so 12abc counts as 12 and gives CC13. Two minus signs cancel, so " - - 5"
// gives CC6. Answers without a digit, such as abc or a lone minus, are refused and the next line
// is taken instead.
INSTANTIATE_TEST_SUITE_P(
    AllAnswerForms, Dialogue,
    ::testing::Values(
        // (Y,n): empty, y, x and Yes mean yes; only N or n means no.
        DialogueCase{"n\n\nn\n", false, true, true, "CC1", "CC2"},
        DialogueCase{"n\ny\nn\n", false, true, true, "CC1", "CC2"},
        DialogueCase{"n\nx\nn\n", false, true, true, "CC1", "CC2"},
        DialogueCase{"n\nYes\nn\n", false, true, true, "CC1", "CC2"},
        DialogueCase{"n\nN\nn\nn\n\nn\n", false, false, false, "CC1", "CC2"},
        // (y,N): yes and Y mean yes; empty, n, x and a leading blank mean no.
        DialogueCase{"yes\ny\nn\n", true, true, true, "CC1", "CC2"},
        DialogueCase{"Y\ny\nn\n", true, true, true, "CC1", "CC2"},
        DialogueCase{"\ny\nn\n", false, true, true, "CC1", "CC2"},
        DialogueCase{" y\ny\nn\n", false, true, true, "CC1", "CC2"},
        DialogueCase{"n\nn\ny\nn\n\nn\n", false, false, true, "CC1", "CC2"},
        DialogueCase{"n\nn\nx\nY\n\nn\n", false, true, false, "CC1", "CC2"},
        // The starting number for labels.
        DialogueCase{"n\nn\nn\nn\n100\nn\n", false, false, false, "CC101", "CC102"},
        DialogueCase{"n\nn\nn\nn\nabc\n7\nn\n", false, false, false, "CC8", "CC9"},
        DialogueCase{"n\nn\nn\nn\n12abc\nn\n", false, false, false, "CC13", "CC14"},
        DialogueCase{"n\nn\nn\nn\n   \n- \n-3\nn\n", false, false, false, "CC65534", "CC65535"},
        DialogueCase{"n\nn\nn\nn\n - - 5\nn\n", false, false, false, "CC6", "CC7"}));

// abc, blanks and a lone plus are refused and 7 is accepted, which makes four questions in a row.
// The pause question directly after the fourth shows that 7 was not refused.
TEST(Dialogue, StartingNumberWithoutDigitsIsAskedAgain) {
    Result run = compile("n\nn\nn\nn\nabc\n   \n+\n7\nn\nout.asm\n\n", Files{});
    const std::string question = "\nStarting number for labels (0) ? ";
    EXPECT_NE(run.console.find(question + question + question + question + "\nShould I pause"), std::string::npos);
}

// The word yes switches the pause on, so the error in in.c stops the run. Of the two empty answers
// at the end, the first continues after the pause and the second ends the input.
TEST(Dialogue, PauseQuestionIsJudgedByItsFirstCharacterAfterANumber) {
    Result run = compile("n\nn\nn\nn\n5\nyes\nout.asm\nin.c\n\n\n", Files{{{"in.c", "int 1;\n"}}, {}, false});
    EXPECT_NE(run.console.find("\nContinue (Y,n,g) ? "), std::string::npos);
}

TEST(Dialogue, LongAnswerIsCutAndItsRestDropped) {
    // The name holds only the first 79 characters; the rest of the line does
    // not answer the next question, which the empty line then answers.
    std::string name(79, 'a');
    // The file is stored under the cut name, so it is found only if exactly 79 characters are
    // kept.
    Result run = compile("n\ny\nn\nout.asm\n" + name + "bbbbbbbbbbbbbbbbbbbbb\n\n",
                      Files{{{name, "int x;\n"}}, {}, false});
    EXPECT_EQ(code_of(run), "QZX:\tDS 2\n");
    // Had the dropped letters answered the next question, an open failure would stand between the
    // input question and the summary.
    EXPECT_EQ(reports_of(run), "\nInput filename? \nThere were 0 errors in compilation.\n");
}

// Carriage return plus line feed must count as one line end. Taken as two, it would add an empty
// answer after each real one and shift the dialogue. A carriage return alone ends an answer too.
TEST(Dialogue, AnswersEndingWithCarriageReturnsWork) {
    Result run = compile("n\r\ny\r\nn\r\nout.asm\r\nin.c\r\n\r\n", Files{{{"in.c", "int x;\n"}}, {}, false});
    EXPECT_EQ(code_of(run), "QZX:\tDS 2\n");
    Result cr = compile("n\ry\rn\rout.asm\rin.c\r\r", Files{{{"in.c", "int x;\n"}}, {}, false});
    EXPECT_EQ(code_of(cr), "QZX:\tDS 2\n");
}

// The answers stop before the pause question. The questions left over must not be repeated without
// end: the run still reaches its summary with status 0.
TEST(Runs, EndOfAnswersEndsTheRun) {
    Result run = compile("n\ny\n", Files{});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.console.find("There were 0 errors in compilation."), std::string::npos);
}

// Source text conventions of input files.
struct SourceCase {
    const char* name;
    // A std::string, not a C string, because one case holds a nul byte inside the text.
    std::string source;
    std::string code;
};

class SourceText : public ::testing::TestWithParam<SourceCase> {};

// Each case checks that its text gives the same declarations as plain lines would, and that no
// error is counted on the way.
TEST_P(SourceText, ReadsAsLines) {
    Result run = compile_source(GetParam().source);
    EXPECT_EQ(code_of(run), GetParam().code) << GetParam().name;
    EXPECT_NE(run.console.find("There were 0 errors"), std::string::npos) << run.console;
}

// The nul case passes its length, 15: seven characters, the nul, and seven more. Without it the
// string would be cut at the nul before the compiler saw it. In both cases that end the text
// early, the missing storage line for b shows that nothing after the mark is read.
INSTANTIATE_TEST_SUITE_P(
    Conventions, SourceText,
    ::testing::Values(
        SourceCase{"crlf", "int a;\r\nint b;\r\n", "QZA:\tDS 2\nQZB:\tDS 2\n"},
        SourceCase{"lf", "int a;\nint b;\n", "QZA:\tDS 2\nQZB:\tDS 2\n"},
        SourceCase{"cr", "int a;\rint b;\r", "QZA:\tDS 2\nQZB:\tDS 2\n"},
        SourceCase{"no final line end", "int a;\nint b;", "QZA:\tDS 2\nQZB:\tDS 2\n"},
        SourceCase{"ctrl-z ends the text", std::string("int a;\n\x1aint b;\n"), "QZA:\tDS 2\n"},
        SourceCase{"nul ends the text", std::string("int a;\n\0int b;\n", 15), "QZA:\tDS 2\n"},
        SourceCase{"byte above 127 in a comment", "int a; /* caf\xc3\xa9 */\nint b;\n", "QZA:\tDS 2\nQZB:\tDS 2\n"}));

TEST(SourceText, LongLineIsSplitWithoutLosingACharacter) {
    // 85 characters: a piece of 79, then the last 6, counted as two lines.
    std::string line = "int " + std::string(69, ' ') + "aaaa, xbbbb;";
    ASSERT_EQ(line.size(), 85u);
    // Makes x the first character of the second piece. If the split lost a character, the second
    // global would come out as QZBBBB.
    ASSERT_EQ(line[79], 'x');
    Result run = compile_source(line + "\nint 1;\n");
    EXPECT_EQ(code_of(run), "QZAAAA:\tDS 2\nQZXBBBB:\tDS 2\n");
    EXPECT_NE(run.console.find("Line 3, (start of file) + 3: illegal symbol name"), std::string::npos);
}

TEST(SourceText, LineOfExactly79CharactersIsOneLine) {
    std::string line = "int " + std::string(71, ' ') + "abc;";
    ASSERT_EQ(line.size(), 79u);
    Result run = compile_source(line + "\nint 1;\n");
    EXPECT_EQ(code_of(run), "QZABC:\tDS 2\n");
    EXPECT_NE(run.console.find("Line 2, (start of file) + 2: illegal symbol name"), std::string::npos);
}

TEST(SourceText, EmptyLinesAreCounted) {
    Result run = compile_source("\n\nint 1;\n");
    EXPECT_NE(run.console.find("Line 3, (start of file) + 3: illegal symbol name\nint 1;\n    ^\n"),
              std::string::npos);
}

// The last member of Files makes writing the output fail. Such a failure ends the run at once,
// unlike an output file that cannot be opened.
TEST(Failure, WriteFailureAbortsWithStatusOne) {
    Result run = compile("n\ny\nn\nout.asm\nin.c\n\n", Files{{{"in.c", "int x;\n"}}, {}, true});
    EXPECT_NE(run.console.find("Output file error"), std::string::npos);
    EXPECT_NE(run.console.find("\nCompilation aborted.\n"), std::string::npos);
    // An aborted run prints no error count.
    EXPECT_EQ(run.console.find("There were"), std::string::npos);
    EXPECT_EQ(run.status, 1);
    // The exit code message goes to the error stream, apart from the console text.
    EXPECT_EQ(run.errors, "\aExit Code: 1\n");
}

// The error report: position, function context, source line and caret.
TEST(ErrorReport, StartOfFileContextAndCaretUnderTheCursor) {
    // The tab after int is shown as a blank in the report, and the caret stands at column 4, under
    // the 1.
    Result run = compile_source("int a;\nint\t1;\n");
    EXPECT_EQ(reports_of(run),
              "\aLine 2, (start of file) + 2: illegal symbol name\n"
              "int 1;\n"
              "    ^\n"
              "\nInput filename? \nThere were 1 errors in compilation.\n");
}

TEST(ErrorReport, TabsBeforeTheCursorAreCopied) {
    // The report shows the line as it stands in the buffer; inside a string
    // literal a tab survives preprocessing.
    Result run = compile_source("main() { \"a\tb\" 1; }\n");
    // The quote stands at column 9 and the tab at 11, so eleven blanks lead up to it. Copying the
    // tab and adding three blanks for b, the quote and the blank puts the caret under the 1,
    // whatever the tab width.
    const std::string caret = std::string(11, ' ') + "\t" + std::string(3, ' ') + "^\n";
    EXPECT_NE(reports_of(run).find("missing semicolon\nmain() { \"a\tb\" 1; }\n" + caret), std::string::npos)
        << reports_of(run);
}

TEST(ErrorReport, FunctionContextInsideAndAfterAFunction) {
    Result run = compile_source("int a;\nf()\n{\n  a = 1\n}\nint 2;\n");
    std::string reports = reports_of(run);
    EXPECT_NE(reports.find("Line 5, f + 3: missing semicolon\n"), std::string::npos) << reports;
    EXPECT_NE(reports.find("Line 6, (f) + 4: illegal symbol name\n"), std::string::npos) << reports;
}

TEST(ErrorReport, PauseAnswers) {
    const std::string source = "int 1;\nint 2;\nint 3;\nint 4;\n";
    const std::string question = "\nContinue (Y,n,g) ? ";
    // Runs the four errors with the pause switched on and counts the questions. The answers must
    // also hold the empty input name that ends the run, unless they abort it.
    auto pauses = [&](const std::string& pause_answers) {
        Result run = compile("n\ny\ny\nout.asm\nin.c\n" + pause_answers, Files{{{"in.c", source}}, {}, false});
        std::size_t count = 0;
        for (std::size_t at = run.console.find(question); at != std::string::npos;
             at = run.console.find(question, at + 1)) {
            ++count;
        }
        return std::make_pair(count, run);
    };
    // y and the empty answer go on and pause again.
    auto [four, all] = pauses("y\n\nY\nx\n\n");
    // The four answers y, empty, Y and x all continue; the fifth line, again empty, ends the
    // input.
    EXPECT_EQ(four, 4u);
    EXPECT_NE(all.console.find("There were 4 errors in compilation."), std::string::npos);
    // g stops all later pauses.
    auto [one, go] = pauses("g\n\n");
    EXPECT_EQ(one, 1u);
    EXPECT_NE(go.console.find("There were 4 errors in compilation."), std::string::npos);
    // n aborts the run.
    auto [stop, aborted] = pauses("y\nn\n");
    EXPECT_EQ(stop, 2u);
    // Answers are not echoed, so the abort message follows the question directly.
    EXPECT_NE(aborted.console.find(question + "\nCompilation aborted.\n"), std::string::npos);
    EXPECT_EQ(aborted.console.find("There were"), std::string::npos);
    EXPECT_EQ(aborted.status, 1);
    // The run stops before the trailer, so the output holds just what was written at the start.
    EXPECT_EQ(aborted.output, header + startup);
}

// The input ends inside the body of main. The bracket is missed at the end of the input and still
// enters the summary.
TEST(Summary, OpenBlockIsReportedAndCounted) {
    Result run = compile_source("main() {\n  int x;\n");
    EXPECT_NE(reports_of(run).find("missing closing bracket\n"), std::string::npos);
    EXPECT_NE(reports_of(run).find("There were 1 errors in compilation."), std::string::npos);
}

}  // namespace

namespace {

TEST(Summary, CountsBeyondSixteenBitsInFull) {
    // 40000 errors: a 16-bit count would read -25536.
    std::string source;
    // Each line adds one error, so the number of lines is the expected count.
    for (int i = 0; i < 40000; ++i) source += "int 1;\n";
    Result run = compile_source(source);
    EXPECT_NE(run.console.find("\nThere were 40000 errors in compilation.\n"), std::string::npos);
}

}  // namespace
