// The C89 preprocessor in-process over memory files: source texts against
// the lines that come out, with their origins, and against the exact
// reports.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cpp/cpp.h"
#include "host/host.h"

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// run takes no arguments and returns nothing, so its input and its result pass through these
// globals. preprocess sets them anew before each run; a test that calls run_in_memory itself and
// reads transcript has to clear it first.
std::string transcript;
// Borrowed: preprocess points it at the first name in its files, so it is good for the length of
// that call.
const char* main_name = "main.c";
quindle::cpp::Options run_options;

// The report callback that preprocess installs. It appends to the same string as run does, so the
// expected texts also fix when a report comes: a message can be required before or after the line
// it is about.
void note(quindle::cpp::Severity severity, const char* file, int line, int column, const char* message) {
    const char* word = severity == quindle::cpp::Severity::error     ? "error"
                       : severity == quindle::cpp::Severity::warning ? "warning"
                                                                      : "note";
    transcript += std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + word + ": " +
                  message + "\n";
}

// Filled again by next_line; the first length characters of text are the current line, and lines
// and columns give the place of each of them.
quindle::cpp::Line out;

void run() {
    // A main file that cannot be opened has been reported by start already, so the transcript
    // holds that message and there is nothing to read.
    if (!quindle::cpp::start(run_options, main_name)) return;
    while (quindle::cpp::next_line(out)) {
        std::string text(out.text.data(), static_cast<std::size_t>(out.length));
        if (text.find_first_not_of(' ') == std::string::npos) continue;
        transcript += std::string(out.file) + ":" + std::to_string(out.line) + "| " + text + "\n";
    }
}

// The lines that are not blank, as "FILE:LINE| TEXT", and the reports as
// "FILE:LINE:COL: KIND: MESSAGE", in the order they came.
std::string preprocess(const Files& files, quindle::cpp::Options options = {}) {
    std::vector<quindle::MemoryFile> memory;
    for (const auto& [name, text] : files) {
        // The entry points into the strings of files, so the loop must bind by reference: a copied
        // pair would be gone before the run reads it.
        memory.push_back({name.c_str(), reinterpret_cast<const unsigned char*>(text.data()), text.size()});
    }
    quindle::MemoryHost host;
    // Taken after the last push_back, since a vector that grows moves its elements.
    host.files = memory.data();
    host.file_count = static_cast<int>(memory.size());
    transcript.clear();
    main_name = files.front().first.c_str();
    // options is a copy, so this line and the default below do not reach the caller, who can use
    // the same options again as the Includes test does. A report function set by the caller is
    // replaced.
    options.report = note;
    // A test that names no system folder gets sys, which is looked up among the memory files, so a
    // case that includes <stdio.h> supplies it as sys/stdio.h.
    if (options.system_dir == nullptr) options.system_dir = "sys";
    run_options = options;
    // The globals must be set and the memory files alive by now, since run reads them during this
    // call. The transcript holds copies of the text and stays good afterwards.
    quindle::run_in_memory(host, run);
    return transcript;
}

// For the cases of a single file; main.c is the name that their expected texts carry.
std::string preprocess(const std::string& source) { return preprocess(Files{{"main.c", source}}); }

struct Case {
    const char* name;
    std::string source;
    std::string expected;
};

// EXPECT lets the remaining cases run after a failure, and the name printed with it says which one
// differs. The cases count on starting afresh: MacroEdges defines cat twice with different bodies
// and expects no warning about it.
void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(preprocess(c.source), c.expected) << c.name;
}

TEST(Cpp, LinesCommentsAndSplices) {
    run_cases({
        {"plain lines keep their text", "int a;\n  int b;\n", "main.c:1| int a;\nmain.c:2|   int b;\n"},
        {"a comment in a line is as many blanks", "a /* x */ b // c\n", "main.c:1| a         b\n"},
        {"a comment over lines joins them", "a /* x\ny */ b\nc\n", "main.c:1| a b\nmain.c:3| c\n"},
        {"backslash-newline", "in\\\nt x;\n", "main.c:1| int x;\n"},
        {"a comment mark in a literal", "\"/*\" '\"' x // y\n", "main.c:1| \"/*\" '\"' x\n"},
        {"trigraphs", "?\?=define X ?\?<?\?>\nX a?\?/\nb ?\?!\n", "main.c:2| {} ab |\n"},
        {"no newline at the end", "a", "main.c:1| a\n"},
        {"unterminated comment", "a\n/* x\n\n", "main.c:1| a\nmain.c:2:1: error: unterminated comment\n"},
    });
}

// The arithmetic is that of a 32-bit long: 65536 * 65536 wraps to 0 and 0x7fffffff + 1 is
// negative. -1 / 2u is 4294967295 / 2, which is 2147483647, and -2 % 3u is 4294967294 % 3, which
// is 2. In -1 >> 31u the left side stays signed, since a shift count does not convert it. A
// division by zero in an operand that is not evaluated, as in 2 || 1/0, must not be reported.
TEST(Cpp, Conditionals) {
    run_cases({
        {"#if, #elif and #else take one group",
         "#if 0\na\n#elif 2 > 1\nb\n#elif 1\nc\n#else\nd\n#endif\ne\n",
         "main.c:4| b\nmain.c:10| e\n"},
        {"#ifdef and #ifndef", "#define X\n#ifdef X\na\n#endif\n#ifndef X\nb\n#else\nc\n#endif\n",
         "main.c:3| a\nmain.c:8| c\n"},
        {"defined in both forms",
         "#define A 0\n#if defined A && defined(A) && !defined B\nyes\n#endif\n", "main.c:3| yes\n"},
        {"a skipped group is not looked into",
         "#if 0\n#bogus\n#if 1/0\n#else\nx\n#endif\n#error no\n' unclosed\n#else\ny\n#endif\n",
         "main.c:10| y\n"},
        {"long arithmetic, and names that are left count as 0",
         "#if 65536 * 65536 == 0 && 0x7fffffff + 1 < 0 && -1 >> 31 == -1 && UNDEFINED == 0\nwrap\n#endif\n"
         "#if (2 || 1/0) && !(0 && 1/0) && (1 ? 2 : 1/0) == 2 && 'A' == 65 && '\\377' == 255\nlazy\n#endif\n"
         "#if 10 % 4 == 2 && -7 / 2 == -3 && (1 << 4 | 3 ^ 1) == 18 && ~0 == -1 && 017 == 15 && 10L == 10u\nops\n#endif\n",
         "main.c:2| wrap\nmain.c:5| lazy\nmain.c:8| ops\n"},
        // Each of the first four holds only in unsigned long arithmetic (a
        // u suffix, a constant above LONG_MAX, an unsigned operand of an
        // operator, of ?:), the last only in long.
        {"unsigned long where C makes it so",
         "#if -1 > 0u\na\n#endif\n#if 0xFFFFFFFF > 0 && 2147483648 > 0 && 4294967295 / 2 == 2147483647\nb\n#endif\n"
         "#if -1 / 2u == 2147483647 && -2 % 3u == 2 && -1 >> 31u == -1 && (-1u >> 31) == 1\nc\n#endif\n"
         "#if (1 ? -1 : 0u) > 0 && -(1u) > 0 && ~0u > 0 && (0u - 1 < 0) == 0\nd\n#endif\n"
         "#if -1 < 0 && -1 / 2 == 0 && -1 >> 31 == -1 && (2147483647 + 1 > 0) == 0 && 1 ? 1 : 0\ne\n#endif\n",
         "main.c:2| a\nmain.c:5| b\nmain.c:8| c\nmain.c:11| d\nmain.c:14| e\n"},
        {"the null directive and #pragma", "#\n# /* */\n#pragma once\nx\n", "main.c:4| x\n"},
        {"macros in #if are expanded", "#define N 4\n#define F(x) (x * 2)\n#if F(N) == 8\nok\n#endif\n",
         "main.c:4| ok\n"},
    });
}

// When an expansion is shorter than its call, blanks fill the width and the text after it keeps
// its column: cat(, x) is eight characters and [x] three, hence five blanks and then the one from
// the source. A blank goes into -minus, as -- would be another token; likewise slash*x would open
// a comment and o.5 would read as the number 111.5. 1minus is a single preprocessing number, so
// the minus in it is not expanded.
TEST(Cpp, MacroEdges) {
    run_cases({
        {"empty arguments next to ##", "#define cat(a, b) [a ## b]\ncat(, x) cat(x, ) cat(, )\n",
         "main.c:2| [x]      [x]      []\n"},
        {"# spells an argument with one blank between its tokens",
         "#define s(a) #a\ns(  a  /* c */ +\"b\\\"c\" '\\'' ) s()\n", "main.c:2| \"a +\\\"b\\\\\\\"c\\\" '\\\\''\"         \"\"\n"},
        {"an expansion that would run into what follows is kept apart",
         "#define minus -\n#define slash /\n#define o 111\n-minus slash*x*/ 1minus o.5\n",
         "main.c:4| - -    /    *x*/ 1minus 111 .5\n"},
        {"a name that ## makes is expanded", "#define cat(a, b) a ## b\n#define xy 7\ncat(x, y)\n", "main.c:3| 7\n"},
        {"a directive ends a call's lines", "#define f(a) a\nf\n#define g 1\n(g)\n", "main.c:2| f\nmain.c:4| (1)\n"},
        {"a macro that expands to a # makes no directive", "#define H #\nH define X 1\nX\n", "main.c:2| # define X 1\nmain.c:3| X\n"},
    });
}

// The examples of macro replacement that C's standard gives.
TEST(Cpp, StandardExamples) {
    run_cases({
        {"rescanning",
         "#define x 3\n"
         "#define f(a) f(x * (a))\n"
         "#undef x\n"
         "#define x 2\n"
         "#define g f\n"
         "#define z z[0]\n"
         "#define h g(~\n"
         "#define m(a) a(w)\n"
         "#define w 0,1\n"
         "#define t(a) a\n"
         "f(y+1) + f(f(z)) % t(t(g)(0) + t)(1);\n"
         "g(x+(3,4)-w) | h 5) & m\n"
         "(f)^m(m);\n",
         "main.c:11| f(2 * (y+1)) + f(2 * (f(2 * (z[0])))) % f(2 * (0)) + t(1);\n"
         "main.c:12| f(2 * (2+(3,4)-0,1)) | f(2 * (~ 5)) & f(2 * (0,1))^m(0,1);\n"},
        {"# and ##",
         "#define str(s) # s\n"
         "#define xstr(s) str(s)\n"
         "#define debug(s, t) printf(\"x\" # s \"= %d, x\" # t \"= %s\", \\\n"
         " x ## s, x ## t)\n"
         "#define INCFILE(n) vers ## n /* from previous #include example */\n"
         "#define glue(a, b) a ## b\n"
         "#define xglue(a, b) glue(a, b)\n"
         "#define HIGHLOW \"hello\"\n"
         "#define LOW LOW \", world\"\n"
         "debug(1, 2);\n"
         "fputs(str(strncmp(\"abc\\0d\", \"abc\", '\\4') /* this goes away */\n"
         " == 0) str(: @\\n), s);\n"
         "xstr(INCFILE(2).h)\n"
         "glue(HIGH, LOW);\n"
         "xglue(HIGH, LOW)\n",
         "main.c:10| printf(\"x\" \"1\" \"= %d, x\" \"2\" \"= %s\", x1, x2);\n"
         "main.c:11| fputs(\"strncmp(\\\"abc\\\\0d\\\", \\\"abc\\\", '\\\\4') == 0\" \": @\\n\", s);\n"
         "main.c:13| \"vers2.h\"\n"
         "main.c:14| \"hello\"        ;\n"
         "main.c:15| \"hello\" \", world\"\n"},
        {"hash_hash",
         "#define hash_hash # ## #\n"
         "#define mkstr(a) # a\n"
         "#define in_between(a) mkstr(a)\n"
         "#define join(c, d) in_between(c hash_hash d)\n"
         "char p[] = join(x, y);\n",
         "main.c:5| char p[] = \"x ## y\"  ;\n"},
        {"the same definition again, and others",
         "#define OBJ_LIKE (1-1)\n"
         "#define OBJ_LIKE /* white space */ (1-1) /* other */\n"
         "#define FTN_LIKE(a) ( a )\n"
         "#define FTN_LIKE( a )( /* note the white space */ \\\n"
         "a /* other stuff on this line\n"
         "*/ )\n"
         "#define OBJ_LIKE (0)\n"
         "#define OBJ_LIKE (1 - 1)\n"
         "#define FTN_LIKE(b) ( a )\n"
         "#define FTN_LIKE(b) ( b )\n",
         "main.c:7:9: warning: \"OBJ_LIKE\" redefined\n"
         "main.c:1:9: note: this is the location of the previous definition\n"
         "main.c:8:9: warning: \"OBJ_LIKE\" redefined\n"
         "main.c:7:9: note: this is the location of the previous definition\n"
         "main.c:9:9: warning: \"FTN_LIKE\" redefined\n"
         "main.c:3:9: note: this is the location of the previous definition\n"
         "main.c:10:9: warning: \"FTN_LIKE\" redefined\n"
         "main.c:9:9: note: this is the location of the previous definition\n"},
    });
}

TEST(Cpp, Includes) {
    quindle::cpp::Options options;
    // One folder without and one with a closing slash; both must give names with a single slash,
    // as inc/b.h and more/a.h in the expected texts show.
    options.include_dirs = {"inc", "more/"};
    // Says how many entries of include_dirs are in use, so it goes with the list above and changes
    // with it.
    options.include_count = 2;
    struct IncludeCase {
        const char* name;
        Files files;
        std::string expected;
    };
    // Each row names its main file first, because preprocess starts from the first entry. The same
    // header lies in several folders so that a wrong search order shows up in the text: for <a.h>
    // the copy beside main.c must be passed over in favour of more/a.h. In the last row the #if
    // left open in open.h is reported and ends with that file, so the #endif in main.c finds
    // nothing to close.
    const IncludeCase cases[] = {
        {"\"...\" looks in the including file's folder first, then as <...> does",
         {{"src/main.c", "#include \"a.h\"\n#include \"b.h\"\nmain\n"},
          {"src/a.h", "src_a\n#include \"sub/c.h\"\n"},
          {"src/sub/c.h", "#include \"d.h\"\n"},
          {"src/sub/d.h", "sub_d\n"},
          {"inc/b.h", "inc_b\n"},
          {"inc/a.h", "inc_a\n"}},
         "src/a.h:1| src_a\nsrc/sub/d.h:1| sub_d\ninc/b.h:1| inc_b\nsrc/main.c:3| main\n"},
        {"<...> looks in the -I folders in order, then in the system folder",
         {{"main.c", "#include <a.h>\n#include <b.h>\n#include <stdio.h>\n"},
          {"a.h", "not_this\n"},
          {"more/a.h", "more_a\n"},
          {"more/b.h", "more_b\n"},
          {"inc/b.h", "inc_b\n"},
          {"sys/stdio.h", "sys_stdio\n"}},
         "more/a.h:1| more_a\ninc/b.h:1| inc_b\nsys/stdio.h:1| sys_stdio\n"},
        {"a macro as the operand, in both forms",
         {{"main.c",
           "#define Q \"q.h\"\n#define A <sub/b.h>\n#define str(x) #x\n#define xstr(x) str(x)\n"
           "#include Q\n#include A\n#include xstr(q.h)\n"},
          {"q.h", "q\n"},
          {"inc/sub/b.h", "b\n"}},
         "q.h:1| q\ninc/sub/b.h:1| b\nq.h:1| q\n"},
        {"a missing file",
         {{"main.c", "#include \"gone.h\"\nafter\n  #  include <none.h> x\n"}},
         "main.c:1:10: error: 'gone.h' file not found\nmain.c:2| after\n"
         "main.c:3:23: warning: extra tokens at end of #include directive\n"
         "main.c:3:14: error: 'none.h' file not found\n"},
        {"an include file that includes itself stops at the depth limit",
         {{"main.c", "#include \"self.h\"\nend\n"}, {"self.h", "#include \"self.h\"\n"}},
         "self.h:1:10: error: #include nested too deeply\nmain.c:2| end\n"},
        {"a conditional must end in its own file, and a call too",
         {{"main.c", "#define f(x) x\n#include \"open.h\"\n#endif\nafter\n"}, {"open.h", "#if 1\nf(1,\n"}},
         "open.h:2:1: error: unterminated argument list invoking macro \"f\"\nopen.h:2| f(1,\n"
         "open.h:1:2: error: unterminated #if\nmain.c:3:2: error: #endif without #if\nmain.c:4| after\n"},
    };
    for (const IncludeCase& c : cases) EXPECT_EQ(preprocess(c.files, options), c.expected) << c.name;

    // A file that includes itself twice is read 2^depth times; a caller may
    // bound the directives carried out, and the third here is refused.
    options.include_count_limit = 2;
    // A refused directive gives no text but does not end the run: the line after it still comes
    // out.
    EXPECT_EQ(preprocess(Files{{"main.c", "#include \"t.h\"\n#include \"t.h\"\n#include \"t.h\"\nend\n"},
                               {"t.h", "t\n"}},
                         options),
              "t.h:1| t\nt.h:1| t\nmain.c:3:10: error: too many #include directives carried out (at most 2)\n"
              "main.c:4| end\n");
}

TEST(Cpp, PredefinedMacrosAndLine) {
    run_cases({
        {"__FILE__, __LINE__, __STDC__, __QUINDLE__, __DATE__, __TIME__",
         "__FILE__ __LINE__\n__STDC__ __QUINDLE__\n__DATE__ __TIME__\n"
         "#ifdef __STDC_VERSION__\nc99\n#endif\n",
         "main.c:1| \"main.c\" 1\nmain.c:2| 1        1\nmain.c:3| \"Jan  1 1978\" \"00:00:00\"\n"},
        {"#line sets the line and the name, also through a macro",
         "#line 100\n__LINE__\n#define N 7\n#define F \"f.c\"\n#line N F\n__LINE__ __FILE__\n",
         "main.c:100| 100\nf.c:7| 7        \"f.c\"\n"},
        {"__LINE__ in a call over lines is the line of the name",
         "#define f(a) a __LINE__\nf(\n1\n)\nnext\n", "main.c:2| 1 2\nmain.c:5| next\n"},
        {"a macro name at the end of a line and ( on a later line",
         "#define f(a) [a]\nf\n\n(1) f\nx\n", "main.c:2| [1] f\nmain.c:5| x\n"},
        {"a function-like name without ( is left, and so is a name in its own expansion",
         "#define f(a) a\n#define g g f\nf + g(2)\n", "main.c:3| f + g 2\n"},
    });
}

// A preprocessed text as GCC's is compared with it: the tokens of each
// line without the blanks between them (blanks inside literals stay),
// lines that hold none left out. Reports go to the second string.
std::pair<std::string, std::string> without_blanks(const std::string& transcript) {
    std::istringstream in(transcript);
    std::string line, text, reports;
    while (std::getline(in, line)) {
        // run puts "| " between the place and the text and note does not, so a line that lacks it
        // is taken for a report. The first occurrence is the separator; a later one belongs to the
        // source text.
        std::size_t bar = line.find("| ");
        if (bar == std::string::npos) {
            reports += line + "\n";
            continue;
        }
        std::string kept;
        // The quote that opened the current literal, or 0 outside one. In x = "a b" the blanks
        // round = are dropped and the one between a and b stays, which gives x="a b".
        char quote = 0;
        for (std::size_t i = bar + 2; i < line.size(); ++i) {
            char c = line[i];
            if (quote != 0) {
                kept += c;
                // A backslash takes the next character with it, so an escaped quote does not close
                // the literal. The check on the size keeps a backslash at the end of the line from
                // reading past it.
                if (c == '\\' && i + 1 < line.size()) kept += line[++i];
                else if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
                kept += c;
            } else if (c != ' ' && c != '\t') {
                kept += c;
            }
        }
        // Lines are joined by a newline with none at the end, the form in which the gcc strings
        // below are written.
        if (!kept.empty()) text += (text.empty() ? "" : "\n") + kept;
    }
    return {text, reports};
}

// Tricky cases beside the output of gcc -E -P -std=c89 for the same
// source, its blanks left out as above (__DATE__ and __TIME__ differ by
// design: only that they are defined is compared).
TEST(Cpp, AsGccPreprocessesThem) {
    struct GccCase {
        const char* name;
        std::string source;
        std::string gcc;
    };
    // Some results to trace: f(1) gives 1 + g and g gives f, but this f arose within f's own
    // expansion and is left, so (2) stays behind it as text. In id(...) over two lines the
    // arguments give 2 and 3, since __LINE__ in an argument counts where it stands. In -1 < 0u the
    // left side becomes a large unsigned number, hence unsigned_more.
    const GccCase cases[] = {
    {"stringizing keeps one blank between tokens and escapes quotes",
     "#define s(x) #x\ns( a   \"b\\n\"  'c' +\n  d ) s() s(\"\\\\\")\n",
     "\"a \\\"b\\\\n\\\" 'c' + d\"\"\"\"\\\"\\\\\\\\\\\"\""},
    {"## pastes numbers, names and operators",
     "#define cat(a, b) a ## b\ncat(1, 2) cat(x, 1) cat(+, +) cat(<, <=) cat(., 5) cat(L, 'a')\n",
     "12x1++<<=.5L'a'"},
    {"empty arguments and placeholders",
     "#define e(a) [a]\n#define two(a, b) a|b\n#define g(x, y) x ## y ## x\ne() two(,) two(1,) two(, 2) g(a,) g(,b) g(,)\n",
     "[]|1||2aab"},
    {"a macro naming itself is not expanded again",
     "#define foo foo a\n#define f(x) f(x + 1)\n#define x y\n#define y x\nfoo f(f(2)) x y\n",
     "fooaf(f(2+1)+1)xy"},
    {"rescanning with what follows the expansion",
     "#define f(x) x + g\n#define g f\n#define h() H\n#define obj h\nf(1)(2) obj() obj\n",
     "1+f(2)Hh"},
    {"an argument is expanded first, except next to # and ##",
     "#define str(x) #x\n#define xstr(x) str(x)\n#define cat(a, b) a ## b\n#define xcat(a, b) cat(a, b)\n#define N 42\n#define AB done\nstr(N) xstr(N) cat(N, 1) xcat(N, 1) cat(A, B) xstr(__LINE__)\n",
     "\"N\"\"42\"N1421done\"7\""},
    {"mutual recursion through an argument",
     "#define AA BB\n#define BB AA\n#define F(x) x\n#define G(x) F(x) x\nF(AA) G(BB)\n",
     "AABBBB"},
    {"a function-like name without ( is left, and calls run over lines",
     "#define f(x) <x>\n#define EMPTY\n#define o (1)\nf + f(EMPTY) f o f\n(2) f(\n3\n)\n",
     "f+<>f(1)<2><3>"},
    {"arguments with parentheses and commas",
     "#define two(a, b) {a}{b}\n#define one(a) (a)\ntwo((a, b), c) one((1, 2)) two(one(x), [y])\n",
     "{(a,b)}{c}((1,2)){(x)}{[y]}"},
    {"#line sets the line and the file name",
     "__LINE__ __FILE__\n#line 100\n__LINE__ __FILE__\n#line 7 \"other.c\"\n__LINE__ __FILE__\n#define L2 300\n#line L2 \"made.c\"\n__LINE__ __FILE__\n",
     "1\"main.c\"\n100\"main.c\"\n7\"other.c\"\n300\"made.c\""},
    {"__LINE__ inside a call over lines, and the predefined macros",
     "#define id(x) x\nid(__LINE__\n__LINE__) __STDC__ __STDC_VERSION__\n#ifdef __DATE__\ndate\n#endif\n#if defined __TIME__ && defined(__FILE__)\ntime\n#endif\n",
     "231__STDC_VERSION__\ndate\ntime"},
    {"directives with comments and splices",
     "# /* c */ define Y 2 /* d */\n#def\\\nine X 1\n  #  undef Y\nX Y\n#\n#if 0\n#garbage\n#else\nelse\n#endif\n",
     "1Y\nelse"},
    {"#if arithmetic",
     "#if -1 < 0u\nunsigned_less\n#else\nunsigned_more\n#endif\n#if (2 || 1 / 0) && 'a' == 97 && (0x7fffffff + 0 > 0) && (1 ? 2 : (1/0))\nshort_circuit\n#endif\n#if ~0 == -1 && -1 >> 1 == -1 && 10 % 3 == 1 && (3, 4) == 4\nbits\n#endif\n",
     "unsigned_more\nshort_circuit\nbits"},
    {"# makes strings of strings and spaces inside them",
     "#define s(x) #x\n#define xs(x) s(x)\n#define sp a   b\ns(\"a  b\" c) xs(sp) s('\"') s(\"\\\"\")\n",
     "\"\\\"a  b\\\" c\"\"a b\"\"'\\\"'\"\"\\\"\\\\\\\"\\\"\""},
    {"## next to an argument that is a macro, and ## from the expansion",
     "#define cat(a, b) a ## b\n#define x 1\n#define hh # ## #\n#define s(a) #a\n#define xs(a) s(a)\ncat(x, x) cat(x, ) xs(hh) xs(cat(a, b))\n",
     "xx1\"##\"\"ab\""},
    {"#if in unsigned long where C converts (GCC's long has 64 bits, so only where that gives the same)",
     "#if 7u / -1 == 0 && (1 ? -1 : 0u) > 0 && -1 % 4u == 3 && 2147483648 > 0\nconversions\n#endif\n#if L'a' == 97 && L'\\377' == 255\nwide\n#endif\n",
     "conversions\nwide"},
    {"wide literals are one token each",
     "#define s(x) #x\n#define L 1\n#define cat(a, b) a ## b\ns(L\"a\\n\" L'b') L\"x\" L 'y' cat(L, \"z\")\n",
     "\"L\\\"a\\\\n\\\" L'b'\"L\"x\"1'y'L\"z\""},
    };
    for (const GccCase& c : cases) {
        auto [text, reports] = without_blanks(preprocess(c.source));
        EXPECT_EQ(text, c.gcc) << c.name;
        // A case may not raise so much as a warning; the comparison of the texts alone would not
        // show one.
        EXPECT_EQ(reports, "") << c.name;
    }
    // Where GCC's 64 bits differ, C89's long of this target has 32.
    EXPECT_EQ(preprocess("#if 0xffffffff == -1 && -1 > 0u && (0xffffffff >> 31) == 1 && (-1 >> 31) == -1\nlong32\n#endif\n"),
              "main.c:2| long32\n");
}

TEST(Cpp, Columns) {
    // Each character's place, as line:column, for the text of the first line.
    auto places = [](const std::string& source) {
        std::vector<quindle::MemoryFile> memory{
            {"main.c", reinterpret_cast<const unsigned char*>(source.data()), source.size()}};
        quindle::MemoryHost host;
        host.files = memory.data();
        host.file_count = 1;
        // static, so that the function below can use it without a capture. It keeps its value from
        // one call of places to the next, which is why it is cleared.
        static std::string text;
        text.clear();
        quindle::run_in_memory(host, [] {
            quindle::cpp::Options o;
            o.system_dir = "sys";
            if (!quindle::cpp::start(o, "main.c")) return;
            // Passes over the empty lines that directives leave and stops at the first line with
            // text, or at the end of the input.
            while (quindle::cpp::next_line(out) && out.length == 0) {
            }
            // Each character has a line of its own beside its column, because one output line can
            // come from several source lines: in the last example a is at 1:1 and c, after the
            // splice, at 2:2.
            for (int i = 0; i < out.length; ++i) {
                text += std::string(1, out.text[static_cast<std::size_t>(i)]) + "@" +
                        std::to_string(out.lines[static_cast<std::size_t>(i)]) + ":" +
                        std::to_string(out.columns[static_cast<std::size_t>(i)]) + " ";
            }
        });
        return text;
    };
    // Both digits of 10 carry the column of N, and + keeps its source column 2 although it is the
    // third character put out.
    EXPECT_EQ(places("#define N 10\nN+ab\n"), "1@2:1 0@2:1 +@2:2 a@2:3 b@2:4 ");
    // An expansion stands at the column of the macro's name, and what
    // follows it at its own column again.
    EXPECT_EQ(places("#define LONG 1\n  LONG  x\n"), " @2:3  @2:3 1@2:3  @2:9  @2:9  @2:9  @2:9  @2:9 x@2:9 ");
    // A comment within a line keeps the columns; after a splice the place
    // is on the next line.
    EXPECT_EQ(places("a/* c */b \\\n c\n"), "a@1:1  @1:9  @1:9  @1:9  @1:9  @1:9  @1:9  @1:9 b@1:9  @2:2 c@2:2 ");
}

TEST(Cpp, Capacities) {
    // A name and its blank take 101 characters, and B stands for 50 of them, 5050 in all. A line
    // holds 4096, so 40 names fit with 4040 and the 41st does not. The expansion is cut between
    // tokens and not inside a name.
    std::string name(100, 'x');
    std::string fifty;
    for (int i = 0; i < 50; ++i) fifty += " A";
    std::string long_expansion = preprocess("#define A " + name + "\n#define B" + fifty + "\nB\n");
    EXPECT_EQ(long_expansion.substr(0, long_expansion.find('\n') + 1),
              "main.c:3:1: error: line too long after macro expansion\n");
    // Takes what follows the first bar up to the end, which is the expansion alone because B is
    // the last line of the source.
    std::string cut = long_expansion.substr(long_expansion.find('|') + 2);
    EXPECT_EQ(cut.size(), 40u * 101u);  // the names that fit, each with its blank, and the newline

    std::string doubling;
    for (char c = 'a'; c < 'r'; ++c) doubling += std::string("#define ") + c + " " + char(c + 1) + " " + char(c + 1) + "\n";
    std::string exhausted = preprocess(doubling + "a\nnext\n");
    EXPECT_EQ(exhausted.substr(0, exhausted.find('\n') + 1), "main.c:18:1: error: line too long after macro expansion\n");
    EXPECT_NE(exhausted.find("main.c:19| next\n"), std::string::npos);

    // The 4097th character is the one reported, so 4096 fit on a line. Just 40 characters are
    // compared: the 36 of the report with its newline, and the beginning of the line that follows.
    EXPECT_EQ(preprocess(std::string(4100, 'y') + "\nz\n").substr(0, 40), "main.c:1:4097: error: line too long\nmain");

    auto repeated = [](int n, const std::string& text) {
        std::string all;
        for (int i = 0; i < n; ++i) all += text;
        return all;
    };
    std::string parameters = "p0";
    // p0 to p64 are 65 parameters, one more than fit. "#define f(" takes 10 columns, p0 to p9 with
    // their commas 30 and p10 to p63 another 216, so the refused p64 starts at column 257.
    for (int i = 1; i < 65; ++i) parameters += ",p" + std::to_string(i);
    std::string many_macros;
    for (int i = 0; i < 2043; ++i) many_macros += "#define M" + std::to_string(i) + "\n";  // 6 are predefined
    struct Limit {
        const char* name;
        std::string source;
        std::string expected;
    };
    const Limit limits[] = {
        {"parameters", "#define f(" + parameters + ") 1\n", "main.c:1:257: error: too many macro parameters\n"},
        {"macro names", many_macros, "main.c:2043:2: error: macro table full\n"},
        {"calls in arguments", "#define f(x) x\n" + repeated(70, "f(") + "1" + repeated(70, ")") + "\n",
         "main.c:2:129: error: macro calls nested too deeply\nmain.c:2| f(f(f(f(f(f(1))))))\n"},
        {"conditionals", repeated(65, "#if 1\n") + "x\n" + repeated(65, "#endif\n") + "y\n",
         "main.c:65:2: error: #if nested too deeply\nmain.c:132| y\n"},
        {"#if expressions", "#if " + repeated(300, "(") + "1" + repeated(300, ")") + "\n#endif\n",
         "main.c:1:261: error: #if expression nested too deeply\n"},
    };
    for (const Limit& l : limits) EXPECT_EQ(preprocess(l.source), l.expected) << l.name;
}

TEST(Cpp, MainFileMissing) {
    quindle::MemoryHost host;
    // preprocess is not used here, so what an earlier test left in the transcript has to be
    // cleared by hand.
    transcript.clear();
    quindle::run_in_memory(host, [] {
        quindle::cpp::Options o;
        o.report = note;
        EXPECT_FALSE(quindle::cpp::start(o, "none.c"));
        // Asking for a line after a failed start must simply yield none and add no second report;
        // the count below stays at 1. Since no line was read, the report gives the place as 0:0.
        EXPECT_FALSE(quindle::cpp::next_line(out));
        EXPECT_EQ(quindle::cpp::error_count(), 1);
    });
    EXPECT_EQ(transcript, "none.c:0:0: error: No such file or directory\n");
}

// The library's headers, read from the folder the preprocessor finds by
// itself, declare the library and can be included again.
TEST(Cpp, LibraryHeaders) {
    const char* folder = quindle::cpp::default_system_dir();
    // ASSERT and not EXPECT, because the folder is turned into a std::string below, which must not
    // be built from a null pointer.
    ASSERT_NE(folder, nullptr);
    Files files{{"main.c", ""}};
    for (const char* header : {"stdio.h", "string.h", "ctype.h", "stdlib.h", "stddef.h", "cpm.h"}) {
        // The real headers are read from disk and handed over under sys/, the folder that
        // preprocess falls back to, so they go through the same memory host as the other cases.
        std::ifstream in(std::string(folder) + "/" + header);
        std::stringstream text;
        text << in.rdbuf();
        // A file that cannot be opened leaves the text empty, so this catches a missing header
        // before it turns into confusing results further down.
        ASSERT_FALSE(text.str().empty()) << header;
        files.push_back({std::string("sys/") + header, text.str()});
        // Each header is included twice in a row. If it did not keep its text from being read
        // again, its declarations would come out twice, and the search below would find the second
        // one.
        files[0].second += std::string("#include <") + header + ">\n#include <" + header + ">\n";
    }
    files[0].second += "NULL EOF stdin stdout EXIT_FAILURE\n";
    std::string result = preprocess(files);
    EXPECT_EQ(result.find(": error:"), std::string::npos) << result;
    EXPECT_EQ(result.find(": warning:"), std::string::npos) << result;
    for (const char* declaration : {"| char *fopen(char *, char *);\n", "| int getc(char *);\n", "| int strlen(char *);\n",
                                    "| int toupper(int);\n", "| char *alloc(int);\n", "| int bdos();\n"}) {
        std::size_t at = result.find(declaration);
        EXPECT_NE(at, std::string::npos) << declaration;
        // Searches on from just behind the first match, so that exactly one occurrence passes. The
        // bar at the head of each declaration ties the match to the start of an output line.
        EXPECT_EQ(result.find(declaration, at + 1), std::string::npos) << declaration;
    }
    EXPECT_NE(result.find("main.c:13| 0    (-1) ((char *)0) ((char *)1) 1\n"), std::string::npos) << result;
}

TEST(Cpp, Errors) {
    run_cases({
        {"unbalanced conditionals",
         "#elif 1\n#if 1\n#else\n#else\n#elif 1\n#endif\n#endif\n#else\n#ifdef X\n#ifndef Y\n",
         "main.c:1:2: error: #elif without #if\n"
         "main.c:4:2: error: #else after #else\n"
         "main.c:5:2: error: #elif after #else\n"
         "main.c:7:2: error: #endif without #if\n"
         "main.c:8:2: error: #else without #if\n"
         "main.c:10:2: error: unterminated #ifndef\n"
         "main.c:9:2: error: unterminated #ifdef\n"},
        {"bad #if expressions",
         "#if\n#endif\n#if 1 +\n#endif\n#if (1\n#endif\n#if 1 2\n#endif\n#if 1/0\n#endif\n#if 1.0\n#endif\n"
         "#if \"s\"\n#endif\n#if 1 ? 2\n#endif\n#if defined\n#endif\n#if defined(X\n#endif\n#if 08\n#endif\n",
         "main.c:1:2: error: #if with no expression\n"
         "main.c:3:2: error: expected value in expression\n"
         "main.c:5:5: error: missing ')' in expression\n"
         "main.c:7:7: error: missing binary operator before token \"2\"\n"
         "main.c:9:6: error: division by zero in #if\n"
         "main.c:11:5: error: floating constant in preprocessor expression\n"
         "main.c:13:5: error: token \"\"s\"\" is not valid in preprocessor expressions\n"
         "main.c:15:7: error: '?' without following ':'\n"
         "main.c:17:5: error: operator \"defined\" requires an identifier\n"
         "main.c:19:5: error: missing ')' after \"defined\"\n"
         "main.c:21:5: error: invalid digit in octal constant\n"},
        {"constants in #if",
         "#if 0x\n#endif\n#if 1z\n#endif\n#if ''\n#endif\n#if 'a\n#endif\n#if 'ab' == 24930 && 4294967297 == 1\n#endif\n",
         "main.c:1:5: error: invalid integer constant \"0x\" in #if\n"
         "main.c:3:5: error: invalid integer constant \"1z\" in #if\n"
         "main.c:5:5: error: empty character constant\n"
         "main.c:7:5: error: missing terminating ' character\n"
         "main.c:9:5: warning: multi-character character constant\n"
         "main.c:9:22: warning: integer constant is too large for its type\n"},
        {"extra tokens", "#ifdef A B\n#endif\n#ifndef A B\n#else C\n#endif D\n#undef A B\n#line 3 \"x\" y\n",
         "main.c:1:10: warning: extra tokens at end of #ifdef directive\n"
         "main.c:3:11: warning: extra tokens at end of #ifndef directive\n"
         "main.c:5:8: warning: extra tokens at end of #endif directive\n"
         "main.c:6:10: warning: extra tokens at end of #undef directive\n"
         "main.c:7:13: warning: extra tokens at end of #line directive\n"},
        {"bad definitions",
         "#define\n#define 3\n#define defined\n#define f(a, a) a\n#define g(a b\n#define h(a\n#define i(1)\n"
         "#define j(a) #b\n#define k ## x\n#define l x ##\n#undef __LINE__\n#define __FILE__ 1\n#undef\n",
         "main.c:1:2: error: no macro name given in #define directive\n"
         "main.c:2:9: error: macro names must be identifiers\n"
         "main.c:3:9: error: \"defined\" cannot be used as a macro name\n"
         "main.c:4:14: error: duplicate macro parameter \"a\"\n"
         "main.c:5:13: error: expected ',' or ')', found \"b\"\n"
         "main.c:6:2: error: missing ')' in macro parameter list\n"
         "main.c:7:11: error: expected parameter name, found \"1\"\n"
         "main.c:8:14: error: '#' is not followed by a macro parameter\n"
         "main.c:9:11: error: '##' cannot appear at either end of a macro expansion\n"
         "main.c:10:11: error: '##' cannot appear at either end of a macro expansion\n"
         "main.c:11:8: error: \"__LINE__\" cannot be undefined\n"
         "main.c:12:9: error: \"__FILE__\" cannot be redefined\n"
         "main.c:13:2: error: no macro name given in #undef directive\n"},
        {"bad calls",
         "#define f(a, b) a b\n#define g() 1\nf(1)\nf(1, 2, 3)\ng(2)\nf(1,\n#define x\n",
         "main.c:3:1: error: macro \"f\" requires 2 arguments, but only 1 given\n"
         "main.c:3| f(1)\n"
         "main.c:4:1: error: macro \"f\" passed 3 arguments, but takes just 2\n"
         "main.c:4| f(1, 2, 3)\n"
         "main.c:5:1: error: macro \"g\" passed 1 arguments, but takes just 0\n"
         "main.c:5| g(2)\n"
         "main.c:6:1: error: unterminated argument list invoking macro \"f\"\n"
         "main.c:6| f(1,\n"},
        {"pasting that makes no token", "#define cat(a, b) a ## b\ncat(+, -) cat(x, 1) cat(., 5)\n",
         "main.c:2:1: error: pasting \"+\" and \"-\" does not give a valid preprocessing token\n"
         "main.c:2| +-        x1        .5\n"},
        {"other directives",
         "#bogus\n# 33\n#error  stop  here \n#line x\n#line 0\n#line 5 x\n#include\n#include x\n#include \"\"\n"
         "#endif x\n#line\n#ifdef\n#endif\n#ifndef 3\n#endif\n",
         "main.c:1:2: error: invalid preprocessing directive #bogus\n"
         "main.c:2:3: error: invalid preprocessing directive #33\n"
         "main.c:3:2: error: #error stop  here\n"
         "main.c:4:7: error: \"x\" after #line is not a positive integer\n"
         "main.c:5:7: error: line number out of range\n"
         "main.c:6:9: error: invalid filename \"x\"\n"
         "main.c:7:2: error: #include expects \"FILENAME\" or <FILENAME>\n"
         "main.c:8:10: error: #include expects \"FILENAME\" or <FILENAME>\n"
         "main.c:9:10: error: empty filename in #include\n"
         "main.c:10:2: error: #endif without #if\n"
         "main.c:11:2: error: unexpected end of file after #line\n"
         "main.c:12:2: error: no macro name given in #ifdef directive\n"
         "main.c:14:9: error: macro names must be identifiers\n"},
    });
}

}  // namespace
