// Source input seen end to end: blank squeezing, literals, comments, the
// 8-character cut of names, macros and the macro table, the line-length
// limit, include files, in-line assembly blocks and the echo of source lines.
//
// Many cases make the preprocessed line visible through a deliberate error:
// "#define (" has no macro name, so the report prints the line exactly as
// preprocessing left it, with the caret under the "(" (column 8).
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

using quindle_test::code_of;
using quindle_test::compile;
using quindle_test::compile_source;
using quindle_test::compile_source_echoed;
using quindle_test::Files;
using quindle_test::reports_of;
using quindle_test::Result;

namespace {

// The caret line of a report: a tab for every tab before the column, a blank
// for every other character, then the caret.
std::string caret_line(const std::string& text, std::size_t column) {
    std::string line;
    for (std::size_t i = 0; i < column; ++i) line += (i < text.size() && text[i] == '\t') ? '\t' : ' ';
    return line + "^\n";
}

std::string report(int line, const std::string& context, int offset, const std::string& message,
                   const std::string& text, std::size_t column) {
    return "\aLine " + std::to_string(line) + ", " + context + " + " + std::to_string(offset) + ": " + message +
           "\n" + text + "\n" + caret_line(text, column);
}

// A report before the first function of a file.
std::string early(int line, const std::string& message, const std::string& text, std::size_t column) {
    return report(line, "(start of file)", line, message, text, column);
}

// The console after the last line: the question for the next input file and
// the summary.
std::string end_of_run(int errors) {
    return "\nInput filename? \nThere were " + std::to_string(errors) + " errors in compilation.\n";
}

const std::string no_name = "illegal symbol name";

struct RunCase {
    const char* name;
    std::string source;
    std::string code;     // the code part of the output file
    std::string reports;  // the console from the first input file on
};

std::string case_name(const ::testing::TestParamInfo<RunCase>& info) { return info.param.name; }

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

void expect_run(const RunCase& c, const Result& run) {
    EXPECT_EQ(code_of(run), c.code) << c.name;
    EXPECT_EQ(reports_of(run), c.reports) << c.name;
    EXPECT_EQ(run.status, 0) << c.name;
}

// ---------------------------------------------------------------------------
// Blanks, literals and comments.

class Preprocessing : public ::testing::TestWithParam<RunCase> {};

TEST_P(Preprocessing, LineReachesTheParserAsPreprocessed) { expect_run(GetParam(), compile_source(GetParam().source)); }

INSTANTIATE_TEST_SUITE_P(
    BlanksLiteralsComments, Preprocessing,
    ::testing::Values(
        // Every run of blanks, tabs among them, trailing run included, is one space.
        RunCase{"BlankRunsBecomeOneSpace", "#define\t \t(  a \t b   \n", "",
                early(1, no_name, "#define ( a b ", 8) + end_of_run(1)},
        RunCase{"LeadingBlanksBecomeOneSpace", "   \t#define (x\n", "",
                early(1, no_name, " #define (x", 9) + end_of_run(1)},
        // Literals are copied untouched: two blanks and a tab in a string, a
        // blank in a character literal.
        RunCase{"LiteralsKeepTheirBlanks", "#define ( \"a  b\t c\"  ' '   'x  y'\n", "",
                early(1, no_name, "#define ( \"a  b\t c\" ' ' 'x  y'", 8) + end_of_run(1)},
        RunCase{"CommentOpenerInsideAStringIsText", "#define ( \"/* no */\"   x\n", "",
                early(1, no_name, "#define ( \"/* no */\" x", 8) + end_of_run(1)},
        RunCase{"QuoteInsideACommentIsIgnored", "int a; /* it's \" here */ int b;\n", "QZA:\tDS 2\nQZB:\tDS 2\n",
                end_of_run(0)},
        // Nothing of a comment is kept, not even a blank.
        RunCase{"CommentJoinsTwoNamesIntoOne", "int a/* gap */b;\n", "QZAB:\tDS 2\n", end_of_run(0)},
        // The text before and after a comment that spans lines is one line,
        // one space for each blank run; the line count goes on.
        RunCase{"CommentAcrossLinesJoinsTheText", "int a; /* one\ntwo */ int b; #define ( x\n",
                "QZA:\tDS 2\nQZB:\tDS 2\n",
                early(2, no_name, "int a;  int b; #define ( x", 23) + end_of_run(1)},
        RunCase{"CommentWithAnEmptyLineInsideCountsEveryLine", "/* a\n\nb */\n#define ( x\n", "",
                early(4, no_name, "#define ( x", 8) + end_of_run(1)},
        RunCase{"LineOfOnlyACommentIsSkipped", "/* only a comment */\nint a;\n", "QZA:\tDS 2\n", end_of_run(0)},
        RunCase{"CommentsDoNotNest", "int a; /* x /* y */ int b;\n", "QZA:\tDS 2\nQZB:\tDS 2\n", end_of_run(0)},
        RunCase{"SlashAfterTheOpenerDoesNotCloseTheComment", "int a; /*/ int b; */ int c;\n",
                "QZA:\tDS 2\nQZC:\tDS 2\n", end_of_run(0)},
        RunCase{"StarsBeforeTheCloserEndTheComment", "int a; /** x **/ int b;\n", "QZA:\tDS 2\nQZB:\tDS 2\n",
                end_of_run(0)},
        // An unterminated comment swallows the rest of the input silently; the
        // text before it stays.
        RunCase{"UnterminatedCommentSwallowsTheRest", "int a; /* open\nint b;\n\nint c;\n", "QZA:\tDS 2\n",
                end_of_run(0)},
        RunCase{"CommentOpenedAtTheVeryEnd", "int a; /*", "QZA:\tDS 2\n", end_of_run(0)}),
    case_name);

// ---------------------------------------------------------------------------
// Strings and character literals that the line end cuts off. The report is
// made on the line as read, with the caret at its end; the literal is closed
// in the preprocessed line.

class UnclosedLiteral : public ::testing::TestWithParam<RunCase> {};

TEST_P(UnclosedLiteral, IsReportedAndClosed) { expect_run(GetParam(), compile_source(GetParam().source)); }

INSTANTIATE_TEST_SUITE_P(
    QuotesAndApostrophes, UnclosedLiteral,
    ::testing::Values(
        RunCase{"MissingQuoteShowsTheLineAsRead", "#define  (  \"a  b\n", "",
                early(1, "missing quote", "#define  (  \"a  b", 17) +
                    early(1, no_name, "#define ( \"a  b\"", 8) + end_of_run(1 + 1)},
        RunCase{"MissingQuoteCaretFollowsTabs", "#define\t(\t\"a\n", "",
                early(1, "missing quote", "#define\t(\t\"a", 12) + early(1, no_name, "#define ( \"a\"", 8) +
                    end_of_run(2)},
        RunCase{"MissingApostrophe", "#define ( 'a\n", "",
                early(1, "missing apostrophe", "#define ( 'a", 12) + early(1, no_name, "#define ( 'a'", 8) +
                    end_of_run(2)},
        RunCase{"ClosedStringGoesIntoThePool", "char *p;\nmain() { p = \"ab\n; }\n",
                "QZMAIN:\n\tLXI H,CC1+0\n\tSHLD QZP\n\tRET\nCC1:\tDB 97,98,0\nQZP:\tDS 2\n",
                early(2, "missing quote", "main() { p = \"ab", 16) + "====== main()\n" + end_of_run(1)},
        RunCase{"ClosedCharacterConstantIsItsValue", "main() { 'a\n; }\n", "QZMAIN:\n\tLXI H,97\n\tRET\n",
                early(1, "missing apostrophe", "main() { 'a", 11) + "====== main()\n" + end_of_run(1)},
        // The end of the input right after an unclosed string on the last line.
        RunCase{"UnclosedStringOnTheLastLineWithoutLineEnd", "int a; \"abc", "QZA:\tDS 2\n",
                early(1, "missing quote", "int a; \"abc", 11) +
                    early(1, "illegal function or declaration", "int a; \"abc\"", 7) + end_of_run(2)}),
    case_name);

// ---------------------------------------------------------------------------
// Names: the 8-character cut, and macro replacement.

class Names : public ::testing::TestWithParam<RunCase> {};

TEST_P(Names, AreCutAndReplaced) { expect_run(GetParam(), compile_source(GetParam().source)); }

INSTANTIATE_TEST_SUITE_P(
    CutAndMacros, Names,
    ::testing::Values(
        RunCase{"LongNameIsCutToEightCharacters", "int abcdefghijkl;\n", "QZABCDEFGH:\tDS 2\n", end_of_run(0)},
        // Both names are cut to abcdefgh, so the second is the first again.
        RunCase{"NamesAgreeingInEightCharactersAreOne", "int abcdefgh1, abcdefgh2;\n",
                ";abcdefgh\nQZABCDEFGH:\tDS 2\n",
                early(1, "already defined", "int abcdefgh, abcdefgh;", 22) + end_of_run(1)},
        RunCase{"LongMacroNamesAgreeingInEightCharactersAreOneMacro", "#define LONGNAME1 5\nint a[LONGNAME2];\n",
                "QZA:\tDS 10\n", end_of_run(0)},
        RunCase{"MacroIsReplacedAndLongerNamesAreNot", "#define N 10\nint a[N], NN, N1, N_;\n",
                "QZA:\tDS 20\nQZNN:\tDS 2\nQZN1:\tDS 2\nQZN_:\tDS 2\n", end_of_run(0)},
        RunCase{"NamesAreComparedWhole", "#define AB 1\nint ABC, x[AB];\n", "QZABC:\tDS 2\nQZX:\tDS 2\n",
                end_of_run(0)},
        RunCase{"BlanksAndTabsOfTheDefinitionLineAreSqueezed", "#define\tK\t\t4\nint a[K];\n", "QZA:\tDS 8\n",
                end_of_run(0)},
        // Letters after digits form a name of their own, which is looked up.
        RunCase{"LettersAfterDigitsAreLookedUp", "#define ab 3\n#define x1F 5\nint x[1ab], y[0x1F];\n",
                "QZX:\tDS 26\nQZY:\tDS 10\n", end_of_run(0)},
        // The second definition reads "#define 10 20" once preprocessed.
        RunCase{"RedefinitionIsRejected", "#define N 10\n#define N 20\nint a[N];\n", "QZA:\tDS 20\n",
                early(2, no_name, "#define 10 20", 8) + end_of_run(1)},
        // "#define A 7" after A became B reads "#define B 7"; A still stands
        // for B, and the text B put in its place is not replaced again.
        RunCase{"DefiningAnExistingMacroNameDefinesItsText", "#define A B\n#define A 7\nint A;\nint x[B];\n",
                "QZB:\tDS 2\nQZX:\tDS 14\n", end_of_run(0)},
        RunCase{"MacroTextHoldsEarlierMacrosReplaced", "#define A 2\n#define B A\nint x[B];\n", "QZX:\tDS 4\n",
                end_of_run(0)},
        RunCase{"EmptyMacroTextReplacesTheNameByNothing", "#define E\nint a E, b;\n", "QZA:\tDS 2\nQZB:\tDS 2\n",
                end_of_run(0)},
        RunCase{"MacroTextKeepsItsTrailingBlank", "#define T x  \n#define ( T|\n", "",
                early(2, no_name, "#define ( x |", 8) + end_of_run(1)},
        RunCase{"DefineAloneTakesNameAndTextFromTheNextLine", "#define\nN 3\nint a[N];\n", "QZA:\tDS 6\n",
                end_of_run(0)},
        // The blanks after the name are taken; nothing remains for the text.
        RunCase{"EmptyMacroTextAfterTrailingBlanks", "#define E   \n#define ( |E|\n", "",
                early(2, no_name, "#define ( ||", 8) + end_of_run(1)},
        RunCase{"RedefiningAnEmptyMacroIsRejected", "#define E\n#define E 5\n", "",
                early(2, no_name, "#define  5", 9) + end_of_run(1)},
        RunCase{"MacroNameDirectlyAfterTheDirective", "#defineN 5\nint a[N];\n", "QZA:\tDS 10\n", end_of_run(0)},
        // "definelongname" is one name to the preprocessor, cut to "definelo".
        RunCase{"DirectiveJoinedToALongNameIsCutWithIt", "#definelongname 5\nint a[lo];\n", "QZA:\tDS 10\n",
                end_of_run(0)},
        RunCase{"TextMayFollowTheNameWithoutABlank", "#define N(5)\n#define ( N|\n", "",
                early(2, no_name, "#define ( (5)|", 8) + end_of_run(1)},
        RunCase{"CommentAfterTheTextLeavesItsBlank", "#define N 1 /* one */\n#define ( N|\n", "",
                early(2, no_name, "#define ( 1 |", 8) + end_of_run(1)},
        RunCase{"MacroTextKeepsAStringLiteral", "#define S \"a  b\"\n#define ( S\n", "",
                early(2, no_name, "#define ( \"a  b\"", 8) + end_of_run(1)},
        RunCase{"MacroNamesAreCaseSensitive", "#define n 4\nint N, x[n];\n", "QZN:\tDS 2\nQZX:\tDS 8\n",
                end_of_run(0)},
        RunCase{"MacroNamesSharingAPrefixAreKeptApart",
                "#define A 1\n#define AB 2\n#define ABC 3\nint x[A], y[AB], z[ABC];\n",
                "QZX:\tDS 2\nQZY:\tDS 4\nQZZ:\tDS 6\n", end_of_run(0)},
        RunCase{"UnderscoreBeginsAName", "#define _N 2\nint _a[_N];\n", "QZ_A:\tDS 4\n", end_of_run(0)},
        RunCase{"MacrosAreNotReplacedInLiterals", "#define N 10\nmain() { \"N\"; 'N'; }\n",
                "QZMAIN:\n\tLXI H,CC1+0\n\tLXI H,78\n\tRET\nCC1:\tDB 78,0\n", "====== main()\n" + end_of_run(0)}),
    case_name);

TEST(Names, MacroDefinedInOneInputFileAppliesInTheNext) {
    Files files{{{"a.c", "#define N 4\n"}, {"b.c", "int x[N];\n"}}, {}, false};
    Result run = compile("n\ny\nn\nout.asm\na.c\nb.c\n\n", files);
    EXPECT_EQ(code_of(run), "QZX:\tDS 8\n");
    EXPECT_EQ(reports_of(run), "\nInput filename? \nInput filename? \nThere were 0 errors in compilation.\n");
}

// ---------------------------------------------------------------------------
// Random lines against a plain reading of the rules, one character after the
// other: blank runs, names of every length, macros and near misses, letters
// after digits, comments, literals, tabs and bytes above 127, placed at every
// offset of the line.

bool low_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool low_name_char(int c) { return low_letter(c) || (c >= '0' && c <= '9'); }

// The line as preprocessing leaves it; nothing when a literal or a comment
// does not end on the line.
std::optional<std::string> plain_reading(const std::string& raw,
                                         const std::vector<std::pair<std::string, std::string>>& macros) {
    auto low = [&](std::size_t i) { return i < raw.size() ? raw[i] & 127 : 0; };
    std::string out;
    std::size_t i = 0;
    while (i < raw.size()) {
        int c = low(i);
        if (c == 0) {
            ++i;
        } else if (c == ' ' || c == '\t') {
            out += ' ';
            while (low(i) == ' ' || low(i) == '\t') ++i;
        } else if (c == '"' || c == '\'') {
            out += static_cast<char>(c);
            for (++i; low(i) != c; ++i) {
                if (i >= raw.size()) return std::nullopt;
                if (low(i) != 0) out += static_cast<char>(low(i));
            }
            out += static_cast<char>(c);
            ++i;
        } else if (c == '/' && low(i + 1) == '*') {
            for (i += 2; !(low(i) == '*' && low(i + 1) == '/'); ++i) {
                if (i >= raw.size()) return std::nullopt;
            }
            i += 2;
        } else if (low_letter(c)) {
            std::string name;
            for (; low_name_char(low(i)); ++i) name += static_cast<char>(low(i));
            name = name.substr(0, 8);
            for (const auto& [macro, text] : macros) {
                if (macro == name) {
                    name = text;
                    break;
                }
            }
            out += name;
        } else {
            out += static_cast<char>(c);
            ++i;
        }
    }
    return out;
}

TEST(Preprocessing, RandomLinesAgreeWithAPlainReadingOfTheRules) {
    const std::vector<std::pair<std::string, std::string>> macros = {
        {"NA", "1"}, {"NB", "22"}, {"NCNT", "(3)"}, {"NLONGNAM", "4"}, {"ab", "x"}, {"_u", "5"}};
    const std::vector<std::string> pieces = {
        " ", "  ", "   ", "\t", " \t ", "        ", std::string(17, ' '), "NA", "NB", "NCNT", "NLONGNAME1",
        "NAX", "N", "nA", "ab", "abc", "_u", "x", "v12", "gch001", "abcdefgh", "abcdefghijk", "i", "0", "123",
        "123456789", "12ab", "1NA", "x1a", "+", "-", "(", ")", "[", "]", ";", ",", "==", "<<", "*", "&", "/",
        "/x", "/* c */", "/**/", "/* a*b / */", "\"s  t\"", "'a'", "\"\"", "\"/*\"", "\x80", "\xA0", "\xC1",
        "\xAA", "\xAF", "\xE1", "\xB1", "\x01", "\x7F"};
    std::mt19937 random(1977);
    std::string source;
    for (const auto& [macro, text] : macros) source += "#define " + macro + " " + text + "\n";
    std::string expected;
    int line = static_cast<int>(macros.size());
    while (line < 2000) {
        std::string raw = "#define (";
        std::size_t length = 10 + random() % 60;
        while (raw.size() < length) raw += pieces[random() % pieces.size()];
        raw += " zz";  // skip_junk stops there, so the next line is not taken
        std::optional<std::string> expanded = plain_reading(raw, macros);
        if (raw.size() > 79 || !expanded || expanded->size() >= 78) continue;
        source += raw + "\n";
        ++line;
        expected += early(line, no_name, *expanded, 8);
    }
    Result run = compile_source(source);
    EXPECT_EQ(reports_of(run), expected + end_of_run(line - static_cast<int>(macros.size())));
}

// ---------------------------------------------------------------------------
// The length of a preprocessed line: 77 characters pass, from 78 on the line
// is reported and keeps its first 79 characters.

class LineLength : public ::testing::TestWithParam<RunCase> {};

TEST_P(LineLength, IsLimited) { expect_run(GetParam(), compile_source(GetParam().source)); }

const std::string ten_digits = "1234567890";

INSTANTIATE_TEST_SUITE_P(
    Limit, LineLength,
    ::testing::Values(
        // 79 characters as read, 77 after squeezing.
        RunCase{"SeventySevenCharactersPass", "#define \t ( " + std::string(67, '1') + "\n", "",
                early(1, no_name, "#define ( " + std::string(67, '1'), 8) + end_of_run(1)},
        RunCase{"SeventyEightCharactersAreTooLong", "#define ( " + std::string(68, '1') + "\n", "",
                early(1, "line too long", "#define ( " + std::string(68, '1'), 78) +
                    early(1, no_name, "#define ( " + std::string(68, '1'), 8) + end_of_run(2)},
        RunCase{"LongLineWithACommentIsMeasuredAfterIt", "int a; /* " + std::string(66, 'x') + " */\n",
                "QZA:\tDS 2\n", end_of_run(0)},
        // Eight replacements make 97 characters; the first 79 remain.
        RunCase{"ReplacementsBeyondTheLineAreCut",
                "#define M " + ten_digits + "\n#define ( M M M M M M M M\n", "",
                early(2, "line too long", "#define ( M M M M M M M M", 25) +
                    early(2, no_name,
                          "#define ( " + ten_digits + " " + ten_digits + " " + ten_digits + " " + ten_digits + " " +
                              ten_digits + " " + ten_digits + " 123",
                          8) +
                    end_of_run(2)},
        // A macro text that fills a line of its own (77 characters of
        // definition line), used twice.
        RunCase{"MacroTextFillingTheLine",
                "#define F " + std::string(67, '7') + "\n#define ( F F\n", "",
                early(2, "line too long", "#define ( F F", 13) +
                    early(2, no_name, "#define ( " + std::string(67, '7') + " 7", 8) + end_of_run(2)},
        // A comment joins two lines into one of 90 characters; the report is
        // made on the second line as read.
        RunCase{"LinesJoinedByACommentAreCut",
                "#define ( " + std::string(40, '1') + "/*\n*/" + std::string(40, '2') + "\n", "",
                early(2, "line too long", "*/" + std::string(40, '2'), 42) +
                    early(2, no_name, "#define ( " + std::string(40, '1') + std::string(29, '2'), 8) +
                    end_of_run(2)}),
    case_name);

// ---------------------------------------------------------------------------
// The macro table holds 2999 bytes of definitions (name, terminator, text,
// terminator each). A definition that brings it to exactly 2999 is kept and
// reported; one that does not fit whole is dropped whole and reported.

// 187 definitions A000 to A186 of 16 bytes each: 2992 bytes.
std::string fill_to_2992() {
    std::string source;
    for (int i = 0; i < 187; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "A%03d", i);
        source += std::string("#define ") + name + " 0000000012\n";
    }
    return source;
}

TEST(MacroTable, DefinitionReachingTheLastByteIsKeptAndReported) {
    const std::string source = fill_to_2992() +
                               "#define LAST 9\n"   // 7 bytes: 2999, kept
                               "#define NEXT 5\n"   // does not fit: dropped
                               "int a[LAST], NEXT, b[A000], c[A186];\n";
    Result run = compile_source(source);
    EXPECT_EQ(code_of(run), "QZA:\tDS 18\nQZNEXT:\tDS 2\nQZB:\tDS 24\nQZC:\tDS 24\n");
    EXPECT_EQ(reports_of(run), early(188, "macro table full", "#define LAST 9", 14) +
                                   early(189, "macro table full", "#define NEXT 5", 14) + end_of_run(2));
}

TEST(MacroTable, DefinitionOneByteTooLongIsDroppedWhileAShorterOneFits) {
    const std::string source = fill_to_2992() +
                               "#define LAST 99\n"  // 8 bytes would make 3000: dropped
                               "#define FIT 9\n"    // 6 bytes: 2998, kept without a report
                               "#define Z\n"        // 3 bytes would make 3001: dropped
                               "int LAST, x[FIT], Z;\n";
    Result run = compile_source(source);
    EXPECT_EQ(code_of(run), "QZLAST:\tDS 2\nQZX:\tDS 18\nQZZ:\tDS 2\n");
    EXPECT_EQ(reports_of(run), early(188, "macro table full", "#define LAST 99", 15) +
                                   early(190, "macro table full", "#define Z", 9) + end_of_run(2));
}

TEST(MacroTable, ThousandsOfDefinitionsFillItAndTheRunEnds) {
    // 3000 definitions of 8 bytes each: 374 fit (2992 bytes), the other 2626
    // are dropped one by one, each with its report.
    std::string source;
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "#define M%04d 3", i);
        source += std::string(line) + "\n";
        if (i >= 374) expected += early(i + 1, "macro table full", line, 15);
    }
    source += "int a[M0373], M0374;\n";
    Result run = compile_source(source);
    EXPECT_EQ(code_of(run), "QZA:\tDS 6\nQZM0374:\tDS 2\n");
    EXPECT_EQ(reports_of(run), expected + end_of_run(2626));
    EXPECT_EQ(run.status, 0);
}

// ---------------------------------------------------------------------------
// Include files.

const std::string main_answers = "n\ny\nn\nout.asm\nmain.c\n\n";
const std::string echo_answers = "y\ny\nn\nout.asm\nmain.c\n\n";

Result compile_main(const std::string& main_text, std::vector<std::pair<std::string, std::string>> others,
                    std::vector<std::string> unopenable = {}, const std::string& answers = main_answers) {
    others.insert(others.begin(), {"main.c", main_text});
    return compile(answers, Files{others, unopenable, false});
}

TEST(Include, ContextIsOwnInsideAndRestoredAfterTheIncludeFile) {
    const std::string main_text =
        "int a;\n"          // 1
        "f()\n"             // 2
        "{\n"               // 3
        "}\n"               // 4
        "#include inc.h\n"  // 5
        "#define ( six\n"   // 6
        "int z;\n";         // 7
    const std::string inc_text =
        "int b;\n"           // 1
        "#define ( two\n"    // 2
        "g() { }\n"          // 3
        "#define ( four\n";  // 4
    Result run = compile_main(main_text, {{"inc.h", inc_text}});
    EXPECT_EQ(code_of(run), "QZF:\n\tRET\nQZG:\n\tRET\nQZA:\tDS 2\nQZB:\tDS 2\nQZZ:\tDS 2\n");
    EXPECT_EQ(reports_of(run), "====== f()\n#include inc.h\n" + early(2, no_name, "#define ( two", 8) +
                                   "====== g()\n" + report(4, "(g)", 1, no_name, "#define ( four", 8) +
                                   "#end include\n" + report(6, "(f)", 4, no_name, "#define ( six", 8) +
                                   end_of_run(3));
}

TEST(Include, LastLineWithoutLineEndIsCompiledInTheIncludedFile) {
    // The include file ends only when the line after its last one is wanted,
    // so its last line is still counted and reported in the included file.
    const std::string main_text = "int a;\nf()\n{\n}\n#include inc.h\nint z;\n";
    Result run = compile_main(main_text, {{"inc.h", "int b;\n#define ( last"}});
    EXPECT_EQ(code_of(run), "QZF:\n\tRET\nQZA:\tDS 2\nQZB:\tDS 2\nQZZ:\tDS 2\n");
    EXPECT_EQ(reports_of(run), "====== f()\n#include inc.h\n" +
                                   report(2, "(start of file)", 2, no_name, "#define ( last", 8) +
                                   "#end include\n" + end_of_run(1));
}

TEST(Include, FileIncludingItselfOnItsLastLineIsRefusedAsNested) {
    // Without a line end after it, the directive is still read inside the
    // included copy, where it is refused; the run ends.
    Result run = compile_main("#include main.c\n#include main.c", {});
    EXPECT_NE(reports_of(run).find("Cannot nest include files"), std::string::npos);
    EXPECT_NE(reports_of(run).find("There were"), std::string::npos);
}

// The include name is the rest of the directive line as preprocessing left it.
struct IncludeNameCase {
    const char* name;
    std::string directive;  // the main file's lines up to the directive
    std::string file_name;  // the name that must reach the host
};

void PrintTo(const IncludeNameCase& c, std::ostream* os) { *os << c.name; }

class IncludeName : public ::testing::TestWithParam<IncludeNameCase> {};

TEST_P(IncludeName, IsTheRestOfTheLine) {
    const IncludeNameCase& c = GetParam();
    // Every other plausible name exists too, holding a different declaration.
    std::vector<std::pair<std::string, std::string>> others{{c.file_name, "int i;\n"}};
    for (const char* decoy : {"inc.h", "inc.h ", "\"inc.h\"", "<inc.h>", "verylong.h", "verylongname.h", "defs.h",
                              "HDR.h", "inc.h  ", "i.h"}) {
        if (c.file_name != decoy) others.push_back({decoy, "int wrong;\n"});
    }
    Result run = compile_main(c.directive + "int m;\n", others);
    EXPECT_EQ(code_of(run), "QZI:\tDS 2\nQZM:\tDS 2\n") << c.name;
    EXPECT_EQ(reports_of(run), "#include " + c.file_name + "\n#end include\n" + end_of_run(0)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, IncludeName,
    ::testing::Values(IncludeNameCase{"Plain", "#include inc.h\n", "inc.h"},
                      IncludeNameCase{"BlanksBeforeTheNameAreSkipped", "#include  \t inc.h\n", "inc.h"},
                      IncludeNameCase{"TrailingBlankIsPartOfTheName", "#include inc.h \n", "inc.h "},
                      IncludeNameCase{"TrailingBlanksBecomeOneBlank", "#include\tinc.h \t \n", "inc.h "},
                      IncludeNameCase{"CommentAfterTheNameLeavesItsBlank", "#include inc.h /* x */\n", "inc.h "},
                      IncludeNameCase{"NameDirectlyAfterTheDirective", "#include<inc.h>\n", "<inc.h>"},
                      // "includeinc" is one name to the preprocessor, cut to "includei".
                      IncludeNameCase{"NameJoinedToTheDirectiveIsCutWithIt", "#includeinc.h\n", "i.h"},
                      IncludeNameCase{"NameOnTheNextLine", "#include\ninc.h\n", "inc.h"},
                      IncludeNameCase{"QuotesArePartOfTheName", "#include \"inc.h\"\n", "\"inc.h\""},
                      IncludeNameCase{"AngleBracketsArePartOfTheName", "#include <inc.h>\n", "<inc.h>"},
                      IncludeNameCase{"LongNamePartIsCut", "#include verylongname.h\n", "verylong.h"},
                      IncludeNameCase{"MacroInTheNameIsReplaced", "#define HDR defs\n#include HDR.h\n", "defs.h"}),
    [](const ::testing::TestParamInfo<IncludeNameCase>& info) { return std::string(info.param.name); });

TEST(Include, NestedIncludeIsRefusedAndTheIncludeFileGoesOn) {
    Result run = compile_main("#include inc.h\nint m;\n",
                              {{"inc.h", "int b;\n#include other.h\nint c;\n"}, {"other.h", "int o;\n"}});
    EXPECT_EQ(code_of(run), "QZB:\tDS 2\nQZC:\tDS 2\nQZM:\tDS 2\n");
    EXPECT_EQ(reports_of(run), "#include inc.h\n#include other.h\n" +
                                   early(2, "Cannot nest include files", "#include other.h", 9) +
                                   "#end include\n" + end_of_run(1));
}

TEST(Include, MissingFileIsReportedAndTheIncludingFileGoesOn) {
    Result run = compile_main("int a;\n#include nope.h\nint b;\n", {});
    EXPECT_EQ(code_of(run), "QZA:\tDS 2\nQZB:\tDS 2\n");
    EXPECT_EQ(reports_of(run), "#include nope.h\n" +
                                   early(2, "Open failure on include file", "#include nope.h", 9) + end_of_run(1));
}

TEST(Include, FileThatCannotBeOpenedIsReported) {
    Result run = compile_main("#include locked.h\nint b;\n", {}, {"locked.h"});
    EXPECT_EQ(code_of(run), "QZB:\tDS 2\n");
    EXPECT_EQ(reports_of(run), "#include locked.h\n" +
                                   early(1, "Open failure on include file", "#include locked.h", 9) +
                                   end_of_run(1));
}

TEST(Include, EmptyIncludeFileEndsAtOnce) {
    Result run = compile_main("#include empty.h\nint m;\n#define ( three\n", {{"empty.h", ""}});
    EXPECT_EQ(code_of(run), "QZM:\tDS 2\n");
    EXPECT_EQ(reports_of(run), "#include empty.h\n#end include\n" + early(3, no_name, "#define ( three", 8) +
                                   end_of_run(1));
}

TEST(Include, MacrosPassIntoAndOutOfTheIncludeFile) {
    Result run = compile_main("#define K 3\n#include inc.h\nint y[L];\n", {{"inc.h", "int x[K];\n#define L 2\n"}});
    EXPECT_EQ(code_of(run), "QZX:\tDS 6\nQZY:\tDS 4\n");
    EXPECT_EQ(reports_of(run), "#include inc.h\n#end include\n" + end_of_run(0));
}

TEST(Include, AssemblyBlockRunsOnFromTheIncludeFileIntoTheIncludingFile) {
    Result run = compile_main("#include inc.h\n  MVI A,2\n#endasm\nint m;\n", {{"inc.h", "#asm\n  MVI A,1\n"}});
    EXPECT_EQ(code_of(run), "  MVI A,1\n  MVI A,2\nQZM:\tDS 2\n");
    EXPECT_EQ(reports_of(run), "#include inc.h\n#end include\n" + end_of_run(0));
}

TEST(Include, AbortInsideTheIncludeFileEndsItFirst) {
    // Pausing after errors; the answer n to the pause ends the run, and the
    // open include file is ended (with its console note) before the message.
    Files files{{{"main.c", "int a;\n#include inc.h\nint c;\n"}, {"inc.h", "int b;\n#define ( x\nint d;\n"}},
                {},
                false};
    Result run = compile("n\ny\ny\nout.asm\nmain.c\nn\n", files);
    EXPECT_EQ(reports_of(run), "#include inc.h\n" + early(2, no_name, "#define ( x", 8) +
                                   "\nContinue (Y,n,g) ? #end include\n\nCompilation aborted.\n");
    EXPECT_EQ(code_of(run), "");
}

// ---------------------------------------------------------------------------
// In-line assembly blocks.

class Assembly : public ::testing::TestWithParam<RunCase> {};

TEST_P(Assembly, BlockIsCopiedUnchanged) { expect_run(GetParam(), compile_source(GetParam().source)); }

INSTANTIATE_TEST_SUITE_P(
    Blocks, Assembly,
    ::testing::Values(
        // The empty line and the line of blanks are not copied; the word after
        // the indented "#endasm" is dropped.
        RunCase{"OnlyTheInstructionLineIsCopied",
                "int a;\n#asm\n\tMVI A,1 ; load one\n\n   \n  #endasm word\nint b;\n",
                "\tMVI A,1 ; load one\nQZA:\tDS 2\nQZB:\tDS 2\n", end_of_run(0)},
        RunCase{"LinesKeepCaseBlanksCommentsLongNamesAndMacroNames",
                "#define N 10\n#asm this text is dropped\n  LXI H,N   /* not a comment\n"
                "VeryLongLabelName:\tdb 'it''s'\n#endasm\nint x[N];\n",
                "  LXI H,N   /* not a comment\nVeryLongLabelName:\tdb 'it''s'\nQZX:\tDS 20\n", end_of_run(0)},
        RunCase{"EndMarkerIsCaseSensitiveAndAPrefix", "#asm\n#ENDASM\n#endasmXYZ\nint a;\n",
                "#ENDASM\nQZA:\tDS 2\n", end_of_run(0)},
        RunCase{"EndMarkerOnTheAsmLineIsDropped", "#asm #endasm\n  NOP\n#endasm\n", "  NOP\n", end_of_run(0)},
        RunCase{"EndMarkerAfterTextDoesNotEndTheBlock", "#asm\n  NOP #endasm\n#endasm\n", "  NOP #endasm\n",
                end_of_run(0)},
        RunCase{"BlankLastLineOfAnUnendedBlockIsNotCopied", "#asm\n  one\n   ", "  one\n", end_of_run(0)},
        RunCase{"BlankLineIsReplacedByTheLineAfterIt", "#asm\n   \n NOP\n#endasm\n", " NOP\n", end_of_run(0)},
        // Lines are not preprocessed, so their length draws no report.
        RunCase{"LongLineIsNotReported", "#asm\n" + std::string(79, 'a') + "\n#endasm\n",
                std::string(79, 'a') + "\n", end_of_run(0)},
        // A physical line of 85 characters comes in two pieces; the second
        // begins with its 80th character (the b).
        RunCase{"PhysicalLineOfEightyFiveCharactersKeepsItsEightieth",
                "#asm\n" + std::string(79, 'd') + "b" + "ccccc\n#endasm\n",
                std::string(79, 'd') + "\nbccccc\n", end_of_run(0)},
        RunCase{"BlockWithoutEndCopiesTheRestSilently", "int a;\n#asm\n  one\n\n  two", "  one\n  two\nQZA:\tDS 2\n",
                end_of_run(0)},
        // As a statement: no ";" is needed after it and the function still
        // gets its closing RET.
        RunCase{"BlockAsTheLastStatementOfAFunction", "main()\n{\n#asm\n  NOP\n#endasm\n}\n",
                "QZMAIN:\n  NOP\n\tRET\n", "====== main()\n" + end_of_run(0)},
        RunCase{"BlockBetweenStatements", "int x;\nmain() {\n x = 1;\n#asm\n  NOP\n#endasm\n x = 2;\n}\n",
                "QZMAIN:\n\tLXI H,1\n\tSHLD QZX\n  NOP\n\tLXI H,2\n\tSHLD QZX\n\tRET\nQZX:\tDS 2\n",
                "====== main()\n" + end_of_run(0)}),
    case_name);

// ---------------------------------------------------------------------------
// The echo of source lines: every non-empty line read, raw, once.

class Echo : public ::testing::TestWithParam<RunCase> {};

TEST_P(Echo, LinesAreWrittenAsComments) { expect_run(GetParam(), compile_source_echoed(GetParam().source)); }

INSTANTIATE_TEST_SUITE_P(
    SourceLines, Echo,
    ::testing::Values(
        RunCase{"RawLinesIncludingThoseInsideComments", "int   a;\t/* c */\n\nint b; /* x\n\ny */ int c;\n",
                ";int   a;\t/* c */\n;int b; /* x\n;y */ int c;\nQZA:\tDS 2\nQZB:\tDS 2\nQZC:\tDS 2\n",
                end_of_run(0)},
        RunCase{"MacroLinesAreEchoedUnreplaced", "#define N 5\nint a[N];\n",
                ";#define N 5\n;int a[N];\nQZA:\tDS 10\n", end_of_run(0)},
        RunCase{"AssemblyLinesAppearOnce", "#asm\n\tNOP\n#endasm\nint a;\n", ";#asm\n\tNOP\n;int a;\nQZA:\tDS 2\n",
                end_of_run(0)},
        RunCase{"EchoStandsBeforeTheCodeOfItsLine", "main()\n{\n}\n", ";main()\nQZMAIN:\n;{\n;}\n\tRET\n",
                "====== main()\n" + end_of_run(0)}),
    case_name);

TEST(Echo, IncludeFileLinesAreEchoed) {
    Result run = compile_main("#include inc.h\nint m;\n", {{"inc.h", "int i;\n"}}, {}, echo_answers);
    EXPECT_EQ(code_of(run), ";#include inc.h\n;int i;\n;int m;\nQZI:\tDS 2\nQZM:\tDS 2\n");
    EXPECT_EQ(reports_of(run), "#include inc.h\n#end include\n" + end_of_run(0));
}

// ---------------------------------------------------------------------------
// Bad input: every run reaches its summary.

TEST(BadInput, DefineAtTheEndOfTheInput) {
    // The name is looked for on further lines; the input ends, and the report
    // shows the empty line after the read that found the end of the file.
    Result run = compile_source("#define\n");
    EXPECT_EQ(code_of(run), "");
    EXPECT_EQ(reports_of(run), "\nInput filename? " + early(2, no_name, "", 0) +
                                   "\nThere were 1 errors in compilation.\n");
}

TEST(BadInput, LineOfFiveHundredCharactersOfOneName) {
    Result run = compile_source(std::string(500, 'a') + "\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(reports_of(run).rfind("====== aaaaaaaa()\n", 0), 0u) << reports_of(run);
    EXPECT_NE(code_of(run).find("QZAAAAAAAA:\n"), std::string::npos) << code_of(run);
    const std::string tail = " errors in compilation.\n";
    ASSERT_GE(run.console.size(), tail.size());
    EXPECT_EQ(run.console.substr(run.console.size() - tail.size()), tail);
}

TEST(BadInput, LongLineOfBlanksComesInPieces) {
    // 305 characters: pieces of 79, 79, 79 and 65; the dropped characters are
    // blanks, so the declaration is whole.
    Result run = compile_source("int" + std::string(300, ' ') + "a;\n");
    EXPECT_EQ(code_of(run), "QZA:\tDS 2\n");
    EXPECT_EQ(reports_of(run), end_of_run(0));
}

TEST(BadInput, EightiethCharacterOfALongLineBeginsTheNextPiece) {
    // 82 characters: the first 79 are one line, and the next piece begins
    // with the b in 80th place, so nothing of the program is lost.
    const std::string line = "int a," + std::string(73, ' ') + "bc;";
    ASSERT_EQ(line.size(), 82u);
    Result run = compile_source(line + "\n");
    EXPECT_EQ(code_of(run), "QZA:\tDS 2\nQZBC:\tDS 2\n");
    EXPECT_EQ(reports_of(run), end_of_run(0));
}

TEST(BadInput, LongStringAndCommentLinesEndTheRun) {
    const std::vector<std::string> sources = {
        "main() { \"" + std::string(500, 'x') + "\"; }\n",
        "int a; /*" + std::string(500, '*') + "\n",
        std::string(500, '/') + "\n",
        "#define X " + std::string(500, 'y') + "\nX X X X X X X X\n",
        "#include " + std::string(300, 'n') + "\n",
        std::string(300, '"') + "\n" + std::string(301, '\'') + "\n",
    };
    for (const std::string& source : sources) {
        Result run = compile_source(source);
        EXPECT_EQ(run.status, 0) << source.substr(0, 20);
        EXPECT_NE(run.console.find("errors in compilation.\n"), std::string::npos) << source.substr(0, 20);
    }
}

}  // namespace
