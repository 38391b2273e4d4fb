// Every fixed capacity of the compiler at its limit and one past it: the
// source line, the preprocessed line, names, the macro table, the global and
// local symbol tables, nested while loops, the literal pool and the one open
// include file. Each case gives its message (or its silent behaviour), and
// the run goes on to its summary.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

using quindle_test::code_of;
using quindle_test::compile;
using quindle_test::Files;
using quindle_test::reports_of;
using quindle_test::Result;

namespace {

// ---- Expected texts ---------------------------------------------------------

// An error report: no tabs stand before the cursor in any of these lines.
std::string report(int line, const std::string& context, int offset, const std::string& message,
                   const std::string& text, std::size_t column) {
    return "\aLine " + std::to_string(line) + ", " + context + " + " + std::to_string(offset) + ": " + message +
           "\n" + text + "\n" + std::string(column, ' ') + "^\n";
}

// A report before the first function of the file.
std::string early(int line, const std::string& message, const std::string& text, std::size_t column) {
    return report(line, "(start of file)", line, message, text, column);
}

std::string summary(int errors) {
    return "\nInput filename? \nThere were " + std::to_string(errors) + " errors in compilation.\n";
}

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

std::string storage(const std::string& name, int bytes) { return "QZ" + name + ":\tDS " + std::to_string(bytes) + "\n"; }

// The release of all locals before RET: more than 6 bytes take the long form.
std::string release(int bytes) { return "\tXCHG\n\tLXI H," + std::to_string(bytes) + "\n\tDAD SP\n\tSPHL\n\tXCHG\n"; }

// The literal pool under label 1: ten values a line, the label on the first.
std::string pool(const std::string& bytes) {
    std::string out = "CC1:";
    for (std::size_t i = 0; i < bytes.size(); i += 10) {
        out += "\tDB ";
        for (std::size_t k = i; k < bytes.size() && k < i + 10; ++k) {
            if (k != i) out += ",";
            out += std::to_string(static_cast<unsigned char>(bytes[k]));
        }
        out += "\n";
    }
    return out;
}

// ---- The cases --------------------------------------------------------------

struct CapacityCase {
    std::string name;
    std::vector<std::pair<std::string, std::string>> files;  // in.c first
    std::string code;                                        // the code part of the output file
    std::string reports;                                     // the console from the first input file on
};

void PrintTo(const CapacityCase& c, std::ostream* os) { *os << c.name; }

std::vector<CapacityCase> line_cases() {
    std::vector<CapacityCase> cases;
    const std::string no_name = "illegal symbol name";
    const std::string a_b = storage("A", 2) + storage("B", 2);

    // A physical line of 79 characters is one line.
    std::string line79 = "int a," + std::string(71, ' ') + "b;";
    cases.push_back({"source line of 79 characters", {{"in.c", line79 + "\nint 1;\n"}}, a_b,
                     early(2, no_name, "int 1;", 4) + summary(1)});

    // One of 80 is broken after 79 without a message: its 80th character
    // begins the next piece, which counts as a line of its own.
    std::string line80 = "int a," + std::string(72, ' ') + "b;";
    cases.push_back({"source line of 80 characters", {{"in.c", line80 + "\nint 1;\n"}}, a_b,
                     early(3, no_name, "int 1;", 4) + summary(1)});

    // Preprocessed lines of 77 characters pass; from 78 on "line too long",
    // and the text stays whole up to 79 characters.
    std::string line77 = "int a[" + std::string(68, '0') + "5];";
    cases.push_back({"preprocessed line of 77 characters", {{"in.c", line77 + "\n"}}, storage("A", 10), summary(0)});
    std::string line78 = "int a[" + std::string(69, '0') + "5];";
    cases.push_back({"preprocessed line of 78 characters",
                     {{"in.c", line78 + "\n"}},
                     storage("A", 10),
                     early(1, "line too long", line78, 78) + summary(1)});

    // A macro makes the line 93 characters long: its first 79 remain, which
    // end after "f[0000000000],", so g is lost and the list goes on with h.
    std::string long_line = "int a[5],b[E],c[E],d[E],e[E],f[E],g[E],";
    cases.push_back({"preprocessed line of 93 characters",
                     {{"in.c", "#define E 0000000000\n" + long_line + "\nh;\n"}},
                     storage("A", 10) + storage("B", 2) + storage("C", 2) + storage("D", 2) + storage("E", 2) +
                         storage("F", 2) + storage("H", 2),
                     early(2, "line too long", long_line, long_line.size()) + summary(1)});
    return cases;
}

std::vector<CapacityCase> name_cases() {
    const std::string code = "QZMAIN:\n\tLXI H,1\n\tSHLD QZABCDEFGH\n\tRET\n" + storage("ABCDEFGH", 2);
    const std::string reports = "====== main()\n" + summary(0);
    return {
        {"name of 8 characters", {{"in.c", "int abcdefgh;\nmain() { abcdefgh = 1; }\n"}}, code, reports},
        // Longer names are cut to their first 8 characters without a message.
        {"name of 9 characters and more", {{"in.c", "int abcdefghi;\nmain() { abcdefghzz = 1; }\n"}}, code, reports},
    };
}

// 46 definitions of 65 bytes each (a name of 3, its terminator, a text of 60
// digits, its terminator) use 2990 bytes; a last definition named Z brings
// the table to 2998, 2999 or one byte beyond.
std::vector<CapacityCase> macro_cases() {
    std::string definitions;
    for (int i = 0; i < 46; ++i) {
        char name[4] = {'M', static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10), 0};
        definitions += "#define " + std::string(name) + " " + std::string(59, '0') + "3\n";
    }
    const std::string uses = "int a[Z];\nint b[M45];\n";
    std::vector<CapacityCase> cases;
    cases.push_back({"macro table at 2998 bytes",
                     {{"in.c", definitions + "#define Z 00005\n" + uses}},
                     storage("A", 10) + storage("B", 6),
                     summary(0)});
    // Full once 2999 bytes are used: reported, and the definition is kept.
    cases.push_back({"macro table at 2999 bytes",
                     {{"in.c", definitions + "#define Z 000005\n" + uses}},
                     storage("A", 10) + storage("B", 6),
                     early(47, "macro table full", "#define Z 000005", 16) + summary(1)});
    // A definition that does not fit is reported and dropped whole: the table
    // keeps what it held, and a shorter definition still fits after it.
    cases.push_back({"macro table one byte past its end",
                     {{"in.c", definitions + "#define Z 0000005\nint b[M45];\n#define Y 7\nint c[Y];\n"}},
                     storage("B", 6) + storage("C", 14),
                     early(47, "macro table full", "#define Z 0000005", 17) + summary(1)});
    return cases;
}

// Globals g1 to g300, ten to a declaration line (30 lines).
std::vector<CapacityCase> global_cases() {
    std::string declarations;
    std::string dump;
    for (int i = 1; i <= 300; ++i) {
        declarations += (i % 10 == 1 ? "int g" : "g") + std::to_string(i) + (i % 10 == 0 ? ";\n" : ",");
        dump += storage("G" + std::to_string(i), 2);
    }
    std::vector<CapacityCase> cases;
    cases.push_back({"300 global symbols", {{"in.c", declarations}}, dump, summary(0)});
    // The 301st is reported and gets no storage; the 300 are still found.
    cases.push_back({"301 global symbols",
                     {{"in.c", declarations + "int x;\nint g300;\n"}},
                     ";g300\n" + dump,
                     early(31, "global symbol table overflow", "int x;", 5) +
                         early(32, "already defined", "int g300;", 8) + summary(2)});
    return cases;
}

// Local declarations of the names prefix1 to prefix<count>, ten to a line.
std::vector<std::string> local_lines(const std::string& prefix, int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; i += 10) {
        std::string line = "int ";
        for (int k = i; k <= count && k < i + 10; ++k) line += (k == i ? "" : ",") + prefix + std::to_string(k);
        lines.push_back(line + ";");
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// The function f has the two arguments a and b: with 56 locals its table
// holds 58 entries, with 57 the last one is one too many.
std::vector<CapacityCase> local_cases() {
    const std::string head = "f(a,b)\nint a,b;\n{\n";
    std::vector<CapacityCase> cases;
    // The 58th entry, l56 at offset -112, is found: its value is returned.
    cases.push_back({"58 arguments and locals",
                     {{"in.c", head + joined(local_lines("l", 56)) + "return l56;\n}\n"}},
                     "QZF:\n" + repeat("\tPUSH B\n", 56) + "\tLXI H,0\n\tDAD SP\n\tCALL CCGINT\n" + release(112) +
                         "\tRET\n",
                     "====== f()\n" + summary(0)});
    // The 59th is reported, its space reserved all the same; the next
    // function has room for 58 again. The report stands after l57 (line 9).
    std::vector<std::string> lines = local_lines("l", 57);
    const std::string& last = lines.back();
    cases.push_back({"59 arguments and locals",
                     {{"in.c", head + joined(lines) + "}\ng()\n{\n" + joined(local_lines("m", 58)) + "}\n"}},
                     "QZF:\n" + repeat("\tPUSH B\n", 57) + release(114) + "\tRET\n" + "QZG:\n" +
                         repeat("\tPUSH B\n", 58) + release(116) + "\tRET\n",
                     "====== f()\n" + report(9, "f", 8, "local symbol table overflow", last, last.size() - 1) +
                         "====== g()\n" + summary(1)});
    return cases;
}

// main holds count loops nested in one another, one "while(1)" a line from
// line 3 on, and the empty statement as the innermost body. Loop k takes the
// labels 2k (its condition) and 2k + 1 (its exit).
std::string nested_whiles_source(int count) { return "main()\n{\n" + repeat("while(1)\n", count) + ";\n}\n"; }

std::string nested_whiles_code(int count) {
    std::string code = "QZMAIN:\n";
    for (int k = 1; k <= count; ++k) {
        code += "CC" + std::to_string(2 * k) + ":\n\tLXI H,1\n\tMOV A,H\n\tORA L\n\tJZ CC" + std::to_string(2 * k + 1) + "\n";
    }
    for (int k = count; k >= 1; --k) code += "\tJMP CC" + std::to_string(2 * k) + "\nCC" + std::to_string(2 * k + 1) + ":\n";
    return code + "\tRET\n";
}

std::vector<CapacityCase> while_cases() {
    std::vector<CapacityCase> cases;
    cases.push_back({"74 nested while loops", {{"in.c", nested_whiles_source(74)}}, nested_whiles_code(74),
                     "====== main()\n" + summary(0)});
    // The 75th is compiled all the same; its pop takes the 74th loop's
    // entry, so the outermost loop finds the stack empty when it ends.
    cases.push_back({"75 nested while loops", {{"in.c", nested_whiles_source(75)}}, nested_whiles_code(75),
                     "====== main()\n" + report(77, "main", 76, "too many active whiles", "while(1)", 5) +
                         report(78, "main", 77, "no active whiles", ";", 1) + summary(2)});
    return cases;
}

// main's body is a list of string literals as expression statements, one a
// line from line 3 on: 114 literals of 69 letters (70 bytes with their NUL)
// fill 7980 bytes, and the literals given follow them.
struct Literals {
    std::string source;
    std::string code;
    std::string bytes;  // the pool
    int lines = 2;      // the lines of the source so far
};

void add_literal(Literals& l, const std::string& text, int offset, const std::string& stored) {
    l.source += "\"" + text + "\";\n";
    l.code += "\tLXI H,CC1+" + std::to_string(offset) + "\n";
    l.bytes += stored;
    ++l.lines;
}

Literals filled_pool() {
    Literals l;
    l.source = "main()\n{\n";
    l.code = "QZMAIN:\n";
    for (int i = 0; i < 114; ++i) {
        std::string text(69, static_cast<char>('a' + i % 26));
        add_literal(l, text, 70 * i, text + '\0');
    }
    return l;
}

CapacityCase literal_case(const std::string& name, const Literals& l, const std::string& reports) {
    return {name, {{"in.c", l.source + "}\n"}}, l.code + "\tRET\n" + pool(l.bytes), "====== main()\n" + reports};
}

std::vector<CapacityCase> literal_cases() {
    std::vector<CapacityCase> cases;
    {
        // 19 letters and the NUL end in the pool's last byte, 7999.
        Literals l = filled_pool();
        add_literal(l, std::string(19, 'z'), 7980, std::string(19, 'z') + '\0');
        cases.push_back(literal_case("literal pool of 8000 bytes", l, summary(0)));
    }
    {
        // The 20th letter finds 7999 bytes used: reported there, the rest of
        // the literal skipped, no NUL stored; the operand keeps its offset.
        Literals l = filled_pool();
        std::string text(20, 'z');
        add_literal(l, text, 7980, std::string(19, 'z'));
        cases.push_back(literal_case("literal pool one byte past its end", l,
                                     report(l.lines, "main", l.lines - 1, "string space exhausted",
                                            "\"" + text + "\";", 20) +
                                         summary(1)));
    }
    {
        // With 7999 bytes used an empty literal still gets its NUL in the
        // last byte; with all 8000 used the next one is reported and shares
        // that NUL.
        Literals l = filled_pool();
        add_literal(l, std::string(18, 'z'), 7980, std::string(18, 'z') + '\0');
        add_literal(l, "", 7999, std::string(1, '\0'));
        add_literal(l, "", 7999, "");
        cases.push_back(literal_case("empty literals at the end of the literal pool", l,
                                     report(l.lines, "main", l.lines - 1, "string space exhausted", "\"\";", 2) +
                                         summary(1)));
    }
    return cases;
}

std::vector<CapacityCase> include_cases() {
    return {
        // One include file after the other is fine.
        {"include files one after the other",
         {{"in.c", "#include a.h\n#include b.h\nint x;\n"}, {"a.h", "int a;\n"}, {"b.h", "int b;\n"}},
         storage("A", 2) + storage("B", 2) + storage("X", 2),
         "#include a.h\n#end include\n#include b.h\n#end include\n" + summary(0)},
        // An include directive inside the include file is refused, with the
        // include file's own line number, and that file goes on.
        {"include file inside an include file",
         {{"in.c", "#include a.h\nint x;\n"}, {"a.h", "int a;\n#include b.h\nint c;\n"}, {"b.h", "int b;\n"}},
         storage("A", 2) + storage("C", 2) + storage("X", 2),
         "#include a.h\n#include b.h\n" + early(2, "Cannot nest include files", "#include b.h", 9) +
             "#end include\n" + summary(1)},
    };
}

std::vector<CapacityCase> all_cases() {
    std::vector<CapacityCase> cases;
    for (auto part : {line_cases, name_cases, macro_cases, global_cases, local_cases, while_cases, literal_cases,
                      include_cases}) {
        for (CapacityCase& c : part()) cases.push_back(std::move(c));
    }
    return cases;
}

class Capacity : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(Capacity, LimitAndOnePastIt) {
    const CapacityCase& c = GetParam();
    Result run = compile("n\ny\nn\nout.asm\nin.c\n\n", Files{c.files, {}, false});
    EXPECT_EQ(code_of(run), c.code);
    EXPECT_EQ(reports_of(run), c.reports);
    EXPECT_EQ(run.status, 0);
}

std::string case_name(const ::testing::TestParamInfo<CapacityCase>& info) {
    std::string name = "_";
    for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, Capacity, ::testing::ValuesIn(all_cases()), case_name);

}  // namespace
