// Symbol tables, global declarations and their storage, constants and the
// literal pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "diagnostics/errors.h"
#include "expressions/constants.h"
#include "harness.h"
#include "host/host.h"
#include "output/output.h"
#include "run/run.h"
#include "source/include.h"
#include "source/scanner.h"
#include "symbols/functions.h"
#include "symbols/symbols.h"

namespace {

using quindle::IdentityKind;
using quindle::StorageClass;
using quindle::SymbolEntry;
using quindle::ValueType;
using quindle_test::code_of;
using quindle_test::compile;
using quindle_test::compile_source;
using quindle_test::Files;
using quindle_test::reports_of;
using quindle_test::Result;

// ---- Shared texts -----------------------------------------------------------

const std::string header =
    ";<><><>   Quindle  V1.2  DOS--CP/M Cross Compiler   <><><>\n"
    ";<><><><><>   CP/M Large String Space Version   <><><><><>\n"
    ";<><><><><><><><><><>   By Orvatine   <><><><><><><><><><>\n"
    ";\n";

// Begins with a line end, so an empty line stands between the last line of generated code and this
// closing comment.
const std::string trailer = "\n; --- End of Compilation ---\n";

// One error report as it reaches the console; the source line holds no tabs.
std::string report(int line, const std::string& context, int offset, const std::string& message,
                   const std::string& source, int column) {
    // The column counts from 0 and puts the caret below the character at the cursor: in "int
    // g300;" column 8 is the semicolon. The offset is the line number less the line where the
    // current or last function began, or less 0 before the first function. The context is a plain
    // name inside a function and a name in parentheses after its end, as in "f" and "(f)".
    return "\aLine " + std::to_string(line) + ", " + context + " + " + std::to_string(offset) + ": " + message +
           "\n" + source + "\n" + std::string(static_cast<std::size_t>(column), ' ') + "^\n";
}

// The text starts with the prompt for a further input file, which the empty answer closes, so
// expected console texts end with this after their reports. The word "errors" stays plural for a
// count of 1.
std::string summary(int errors) {
    return "\nInput filename? \nThere were " + std::to_string(errors) + " errors in compilation.\n";
}

// ---- Running compiler operations in-process ---------------------------------

void (*pending_body)() = nullptr;
// The host runs a function without arguments, so the body to run is handed over in pending_body.
// For the same reason the bodies are lambdas that capture nothing, and they pass their results out
// through variables at namespace scope such as table_entries and read_value.
void run_pending_body() { pending_body(); }

// The context must point to a std::string that outlives the run. Data is appended by its size, so
// NUL bytes would be kept as well. Other streams are dropped but still answered with true.
bool keep_console(void* context, quindle::HostStream stream, const unsigned char* data, std::size_t size) {
    if (stream == quindle::HostStream::standard_output) {
        static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(data), size);
    }
    return true;
}

// Puts the compiler in the state of a run before its first input line: no
// files, no function, the error count 0, no pausing. With end_of_input set
// the scanner reads no further lines.
void reset_state() {
    // With no output file, generated code goes to the console, where console_of can collect it
    // together with the error reports.
    quindle::set_output_file(0);
    quindle::held_output = 0;
    quindle::input_file = 0;
    quindle::include_file = 0;
    quindle::end_of_input = 1;
    quindle::echo_source = 0;
    quindle::line_number = 0;
    quindle::function_start_line = 0;
    quindle::in_function = 0;
    quindle::current_function = nullptr;
    quindle::pause_on_error = 0;
    quindle::error_count = 0;
    // An empty source line at position 0 is what makes a report from a directly called operation
    // show an empty line and a caret in column 0.
    quindle::source_line[0] = 0;
    quindle::line_pos = 0;
    // The tables with their indexes, as a compilation starts them.
    quindle::clear_symbol_tables();
    // Only the fill is set back; the bytes of the pool stay as they were, since the fill alone
    // says how many count. The literal label is not reset here, so a test whose expected text
    // contains the label has to set it first.
    quindle::literal_fill = 0;
}

// Puts text in the line buffer with the cursor at its start.
void set_line(const char* text) {
    // The copy takes the terminator along, since the readers stop at it. The length is not checked
    // against the buffer, so text has to fit in source_line.
    std::size_t n = std::strlen(text);
    std::memcpy(quindle::source_line.data(), text, n + 1);
    quindle::line_pos = 0;
}

// Runs body with everything written going to the console, and returns what
// it wrote (CR LF turned into LF).
std::string console_of(void (*body)()) {
    // The string is local, which is enough because the sink is called only while run_in_memory is
    // running below. The compiler's own variables are not reset here: tables, fills and the error
    // count carry over from one call to the next until reset_state runs.
    std::string text;
    quindle::MemoryHost host;
    host.sink = keep_console;
    host.context = &text;
    // Has to be set before the run starts, because run_pending_body calls through it.
    pending_body = body;
    quindle::run_in_memory(host, run_pending_body);
    return quindle_test::lf(text);
}

// ---- Symbol tables at their capacities ----------------------------------------

std::vector<std::string> numbered_names(const char* prefix, int count) {
    // The numbers start at 0, so a count of 301 with the prefix g gives g0 to g300.
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(i));
    return names;
}

// Filled by the test body and read inside the lambdas. SetUp does not clear it, so a test that
// uses these names assigns them itself.
std::vector<std::string> table_names;
// The pointers returned by the add functions, in call order, null ones included. They point into
// the compiler's tables and own nothing.
std::vector<SymbolEntry*> table_entries;
// What the add function returned for the first name beyond the capacity; null is expected, and the
// table check afterwards shows that nothing was entered.
SymbolEntry* overflow_entry = nullptr;
// What the add function returned for a name already in the full table.
SymbolEntry* present_entry = nullptr;

class SymbolTables : public ::testing::Test {
protected:
    // The pointers of an earlier test refer to table slots that will be filled anew, so they are
    // dropped together with the table contents.
    void SetUp() override {
        reset_state();
        table_entries.clear();
        overflow_entry = nullptr;
        present_entry = nullptr;
    }
};

// Fills the table to its last slot and then tries one new and one known name. Only the new name
// may cause a report, so exactly one error is expected although two calls were made on a full
// table.
TEST_F(SymbolTables, ThreeHundredGlobalsFitAndTheNextIsReported) {
    table_names = numbered_names("g", 301);
    std::string console = console_of([] {
        for (int i = 0; i < 300; ++i) {
            // Each entry gets its own index as its value, so the check below can tell whether
            // every slot kept its own data and was not overwritten by a later entry.
            table_entries.push_back(quindle::add_global(table_names[static_cast<std::size_t>(i)].c_str(),
                                                        IdentityKind::Variable, ValueType::Int,
                                                        static_cast<int16_t>(i)));
        }
        overflow_entry = quindle::add_global("g300", IdentityKind::Variable, ValueType::Int, 1);
        // A name already present is found before the table is seen to be full.
        present_entry = quindle::add_global("g7", IdentityKind::Array, ValueType::Char, 9);
    });
    EXPECT_EQ(console, report(0, "(start of file)", 0, "global symbol table overflow", "", 0));
    EXPECT_EQ(quindle::error_count, 1);
    EXPECT_EQ(overflow_entry, nullptr);
    EXPECT_EQ(quindle::next_global, 300);
    ASSERT_EQ(table_entries.size(), 300u);
    for (int i = 0; i < 300; ++i) {
        SymbolEntry* entry = table_entries[static_cast<std::size_t>(i)];
        ASSERT_NE(entry, nullptr) << i;
        // Looking every name up after the overflow shows that the refused entry left the table and
        // its index intact.
        EXPECT_EQ(quindle::find_global(table_names[static_cast<std::size_t>(i)].c_str()), entry) << i;
        EXPECT_EQ(entry->value(), i);
        EXPECT_EQ(entry->storage, StorageClass::Static);
    }
    EXPECT_EQ(quindle::find_global("g300"), nullptr);
    EXPECT_EQ(present_entry, table_entries[7]);
    // The second entry of g7 asked for a char array with the value 9; the identity and value seen
    // here are still those of the first one.
    EXPECT_EQ(present_entry->identity, IdentityKind::Variable);
    EXPECT_EQ(present_entry->value(), 7);
}

// The same check for the local table, whose entries get the storage class Stack. The values run
// from -1 to -58, so negative values must come back with their sign.
TEST_F(SymbolTables, FiftyEightLocalsFitAndTheNextIsReported) {
    table_names = numbered_names("l", 59);
    std::string console = console_of([] {
        for (int i = 0; i < 58; ++i) {
            table_entries.push_back(quindle::add_local(table_names[static_cast<std::size_t>(i)].c_str(),
                                                       IdentityKind::Variable, ValueType::Char,
                                                       static_cast<int16_t>(-1 - i)));
        }
        overflow_entry = quindle::add_local("l58", IdentityKind::Variable, ValueType::Char, -59);
        // l57 sits in the last slot, so finding it proves that the search covers the full table
        // and comes before the capacity check.
        present_entry = quindle::add_local("l57", IdentityKind::Pointer, ValueType::Int, 2);
    });
    EXPECT_EQ(console, report(0, "(start of file)", 0, "local symbol table overflow", "", 0));
    EXPECT_EQ(quindle::error_count, 1);
    EXPECT_EQ(overflow_entry, nullptr);
    EXPECT_EQ(quindle::next_local, 58);
    ASSERT_EQ(table_entries.size(), 58u);
    for (int i = 0; i < 58; ++i) {
        SymbolEntry* entry = table_entries[static_cast<std::size_t>(i)];
        ASSERT_NE(entry, nullptr) << i;
        EXPECT_EQ(quindle::find_local(table_names[static_cast<std::size_t>(i)].c_str()), entry) << i;
        EXPECT_EQ(entry->value(), -1 - i);
        EXPECT_EQ(entry->storage, StorageClass::Stack);
    }
    EXPECT_EQ(quindle::find_local("l58"), nullptr);
    EXPECT_EQ(present_entry, table_entries[57]);
    EXPECT_EQ(present_entry->identity, IdentityKind::Variable);

    // Emptied as at the start of the next function, the table takes 58 again.
    quindle::next_local = 0;
    // The old pointers would now refer to slots that the new names take over, so the list starts
    // again.
    table_entries.clear();
    table_names = numbered_names("m", 58);
    console = console_of([] {
        for (int i = 0; i < 58; ++i) {
            table_entries.push_back(quindle::add_local(table_names[static_cast<std::size_t>(i)].c_str(),
                                                       IdentityKind::Variable, ValueType::Int, 2));
        }
    });
    EXPECT_EQ(console, "");
    // Still 1 from the overflow above, because console_of leaves the count alone; the second
    // filling has added no error.
    EXPECT_EQ(quindle::error_count, 1);
    EXPECT_EQ(std::count(table_entries.begin(), table_entries.end(), nullptr), 0);
    // l0 was in the first slot before the fill was set to 0. It must not be found any more,
    // neither through the reused slot nor through an index.
    EXPECT_EQ(quindle::find_local("l0"), nullptr);
    EXPECT_NE(quindle::find_local("m57"), nullptr);
}

// Adding is find or insert: for a known name the later identity, type and value are ignored
// without a report. The caller learns of a duplicate only by getting the existing entry back.
TEST_F(SymbolTables, EnteringAPresentNameReturnsTheFirstEntryUnchanged) {
    std::string console = console_of([] {
        table_entries.push_back(quindle::add_global("x", IdentityKind::Variable, ValueType::Int, 1));
        table_entries.push_back(quindle::add_global("x", IdentityKind::Array, ValueType::Char, 5));
        table_entries.push_back(quindle::add_local("y", IdentityKind::Pointer, ValueType::Char, -2));
        table_entries.push_back(quindle::add_local("y", IdentityKind::Variable, ValueType::Int, 4));
    });
    EXPECT_EQ(console, "");
    EXPECT_EQ(quindle::error_count, 0);
    ASSERT_NE(table_entries[0], nullptr);
    ASSERT_NE(table_entries[2], nullptr);
    EXPECT_EQ(table_entries[1], table_entries[0]);
    EXPECT_EQ(table_entries[3], table_entries[2]);
    // Two calls were made for each table, yet each fill has grown by one.
    EXPECT_EQ(quindle::next_global, 1);
    EXPECT_EQ(quindle::next_local, 1);
    EXPECT_EQ(table_entries[0]->identity, IdentityKind::Variable);
    EXPECT_EQ(table_entries[0]->type, ValueType::Int);
    EXPECT_EQ(table_entries[0]->value(), 1);
    EXPECT_EQ(table_entries[2]->identity, IdentityKind::Pointer);
    EXPECT_EQ(table_entries[2]->type, ValueType::Char);
    EXPECT_EQ(table_entries[2]->value(), -2);
}

// Three spellings of one word and a pair where one name is the beginning of the other must all get
// entries of their own, which rules out both case folding and prefix comparison.
TEST_F(SymbolTables, NamesAreCaseSensitiveAndComparedWhole) {
    std::string console = console_of([] {
        table_entries.push_back(quindle::add_global("Count", IdentityKind::Variable, ValueType::Int, 1));
        table_entries.push_back(quindle::add_global("count", IdentityKind::Variable, ValueType::Char, 1));
        table_entries.push_back(quindle::add_global("COUNT", IdentityKind::Pointer, ValueType::Int, 1));
        table_entries.push_back(quindle::add_global("ab", IdentityKind::Variable, ValueType::Int, 1));
        table_entries.push_back(quindle::add_global("abc", IdentityKind::Variable, ValueType::Int, 1));
    });
    EXPECT_EQ(console, "");
    EXPECT_EQ(quindle::next_global, 5);
    EXPECT_EQ(quindle::find_global("Count"), table_entries[0]);
    EXPECT_EQ(quindle::find_global("count"), table_entries[1]);
    EXPECT_EQ(quindle::find_global("COUNT"), table_entries[2]);
    EXPECT_EQ(quindle::find_global("ab"), table_entries[3]);
    EXPECT_EQ(quindle::find_global("abc"), table_entries[4]);
    // A shorter name that begins a stored one, a longer one that continues it and an unused mix of
    // case must all miss.
    EXPECT_EQ(quindle::find_global("a"), nullptr);
    EXPECT_EQ(quindle::find_global("abcd"), nullptr);
    EXPECT_EQ(quindle::find_global("cOUNT"), nullptr);
}

// A name read into a buffer is looked up by the buffer's first 8 bytes at
// once; what follows its terminator (read_name leaves stale bytes there)
// must never count.
TEST_F(SymbolTables, ANameInABufferIsFoundAsItsText) {
    // Static storage lets the lambda below read the array without capturing it, which it needs to
    // do to convert to a plain function pointer. The lengths include 7 and 8 characters, on both
    // sides of the point where the terminator leaves the first 8 bytes.
    static const char* const entered[] = {"a", "ab", "abcdefg", "abcdefgh", "x_1", "_"};
    console_of([] {
        for (const char* name : entered) {
            quindle::add_global(name, IdentityKind::Variable, ValueType::Int, 1);
            quindle::add_local(name, IdentityKind::Variable, ValueType::Int, 2);
        }
    });
    const char* looked_for[] = {"a", "ab", "abc", "abcdefg", "abcdefgh", "abcdefgi", "x_1", "x_", "_", "b", ""};
    for (const char* name : looked_for) {
        // Zero is the tidy case, h is an ordinary name character, and the two last values have the
        // top bit set, where a signed char would widen to a negative number.
        for (char stale : {'\0', 'h', '\x80', '\xff'}) {
            std::array<char, quindle::name_size> buffer{};
            buffer.fill(stale);
            // The terminator is copied too, so the stale bytes begin right behind it: "ab" with h
            // gives a, b, NUL and then h in the other five of the first 8 bytes. The longest name
            // takes 9 bytes with its terminator.
            std::memcpy(buffer.data(), name, std::strlen(name) + 1);
            // The buffer lookup has to give the same answer as the lookup by C string, including
            // null for names that were not entered, such as "abc".
            EXPECT_EQ(quindle::find_global(buffer), quindle::find_global(name)) << name << " " << int(stale);
            EXPECT_EQ(quindle::find_local(buffer), quindle::find_local(name)) << name << " " << int(stale);
        }
    }
    // The loop would also pass if both lookups found nothing at all, so two known hits and a miss
    // that differs only in the eighth character are checked on their own.
    EXPECT_NE(quindle::find_global("abcdefgh"), nullptr);
    EXPECT_NE(quindle::find_local("abcdefgh"), nullptr);
    EXPECT_EQ(quindle::find_global("abcdefgi"), nullptr);
}

// Pins the stored form of an entry, number by number, so that a reordered enumeration or a changed
// field width shows up here.
TEST_F(SymbolTables, AnEntryHoldsItsNameCodesAndValueLowByteFirst) {
    console_of([] {
        table_entries.push_back(quindle::add_global("abcdefgh", IdentityKind::Pointer, ValueType::Char, 0x1234));
        table_entries.push_back(quindle::add_local("k_9", IdentityKind::Array, ValueType::Int, -2));
        table_entries.push_back(quindle::add_global("f", IdentityKind::Function, ValueType::Int, 4));
    });
    const SymbolEntry* global = table_entries[0];
    const SymbolEntry* local = table_entries[1];
    ASSERT_NE(global, nullptr);
    ASSERT_NE(local, nullptr);
    // Comparing as a C string also proves that a name of the full 8 characters is still followed
    // by a terminator.
    EXPECT_STREQ(global->name.data(), "abcdefgh");
    EXPECT_EQ(static_cast<int>(global->identity), 3);
    EXPECT_EQ(static_cast<int>(global->type), 1);
    EXPECT_EQ(static_cast<int>(global->storage), 1);
    // The value is split into bytes with the low one first: 0x1234 becomes 0x34 and 0x12, and -2,
    // which is 0xFFFE in 16 bits, becomes 0xFE and 0xFF further down.
    EXPECT_EQ(global->value_low, 0x34);
    EXPECT_EQ(global->value_high, 0x12);
    EXPECT_STREQ(local->name.data(), "k_9");
    EXPECT_EQ(static_cast<int>(local->identity), 2);
    EXPECT_EQ(static_cast<int>(local->type), 2);
    EXPECT_EQ(static_cast<int>(local->storage), 2);
    EXPECT_EQ(local->value_low, 0xFE);
    EXPECT_EQ(local->value_high, 0xFF);
    EXPECT_EQ(static_cast<int>(table_entries[2]->identity), 4);
    // Nine bytes for the name with its terminator plus one each for identity, type, storage and
    // the two halves of the value make 14, which leaves no room for padding.
    EXPECT_EQ(sizeof(SymbolEntry), 14u);
}

// The tables are searched separately: entering a local does not look at the globals, so it neither
// finds nor changes the global of the same name. Which one wins in an expression is up to the
// caller.
TEST_F(SymbolTables, OneNameMayStandInBothTables) {
    console_of([] {
        table_entries.push_back(quindle::add_global("x", IdentityKind::Variable, ValueType::Int, 1));
        table_entries.push_back(quindle::add_local("x", IdentityKind::Variable, ValueType::Char, -1));
    });
    ASSERT_NE(table_entries[0], nullptr);
    ASSERT_NE(table_entries[1], nullptr);
    EXPECT_NE(table_entries[0], table_entries[1]);
    EXPECT_EQ(quindle::find_global("x"), table_entries[0]);
    EXPECT_EQ(quindle::find_local("x"), table_entries[1]);
    EXPECT_EQ(table_entries[1]->storage, StorageClass::Stack);
}

// The fill decides which locals exist. Lowering it drops the later names without clearing their
// slots, so a lookup must not trust a slot or an index entry beyond the fill.
TEST_F(SymbolTables, LocalsBeyondTheFillAreForgotten) {
    console_of([] {
        table_entries.push_back(quindle::add_local("a", IdentityKind::Variable, ValueType::Int, 4));
        table_entries.push_back(quindle::add_local("b", IdentityKind::Variable, ValueType::Int, -2));
    });
    // Cut back as after the body of an if statement.
    quindle::next_local = 1;
    EXPECT_EQ(quindle::find_local("a"), table_entries[0]);
    EXPECT_EQ(quindle::find_local("b"), nullptr);
    console_of([] { table_entries.push_back(quindle::add_local("b", IdentityKind::Pointer, ValueType::Char, -4)); });
    // The new b takes the slot of the old one, so the two pointers are equal. A pointer kept
    // across a cut therefore shows the data of whatever was entered next, here the pointer with
    // the value -4.
    EXPECT_EQ(table_entries[2], table_entries[1]);
    EXPECT_EQ(table_entries[2]->identity, IdentityKind::Pointer);
    EXPECT_EQ(table_entries[2]->value(), -4);
}

// ---- The symbol tables at their capacities, end to end --------------------------

TEST(SymbolTableCapacity, ThreeHundredFirstGlobalIsReportedAndGetsNoStorage) {
    std::string source;
    std::string storage;
    for (int i = 0; i < 301; ++i) source += "int g" + std::to_string(i) + ";\n";
    for (int i = 0; i < 300; ++i) storage += "QZG" + std::to_string(i) + ":\tDS 2\n";
    // With the table full, a name already present is still found.
    source += "int g5;\n";
    Result run = compile_source(source);
    // The comment line for g5 comes first because it is written while the declaration is read,
    // whereas storage is written after all the code. The overflowing g300 leaves no comment line.
    EXPECT_EQ(code_of(run), ";g5\n" + storage);
    EXPECT_EQ(reports_of(run),
              report(301, "(start of file)", 301, "global symbol table overflow", "int g300;", 8) +
                  report(302, "(start of file)", 302, "already defined", "int g5;", 6) + summary(2));
}

TEST(SymbolTableCapacity, FiftyNinthLocalIsReportedAndTheNextFunctionHasRoomAgain) {
    std::string source = "f() {\nchar\n";
    for (int i = 0; i < 58; ++i) source += "c" + std::to_string(i) + ",\n";
    source += "c58;\n}\ng() {\nchar\n";
    for (int i = 0; i < 57; ++i) source += "d" + std::to_string(i) + ",\n";
    source += "d57;\n}\n";
    std::string code = "QZF:\n";
    // Each char local reserves its byte at once, the 59th too.
    for (int i = 0; i < 59; ++i) code += "\tDCX SP\n";
    // The clean-up adds the number of reserved bytes to SP and saves HL in DE around the addition.
    // It says 59 and not 58, so the stack stays balanced although the last name was not entered.
    code += "\tXCHG\n\tLXI H,59\n\tDAD SP\n\tSPHL\n\tXCHG\n\tRET\nQZG:\n";
    for (int i = 0; i < 58; ++i) code += "\tDCX SP\n";
    code += "\tXCHG\n\tLXI H,58\n\tDAD SP\n\tSPHL\n\tXCHG\n\tRET\n";
    Result run = compile_source(source);
    EXPECT_EQ(code_of(run), code);
    // Only f has an error report; g fills its 58 places without one because the local table starts
    // empty for each function.
    EXPECT_EQ(reports_of(run), "====== f()\n" + report(61, "f", 60, "local symbol table overflow", "c58;", 3) +
                                   "====== g()\n" + summary(1));
}

// ---- Global declarations, end to end -------------------------------------------

struct DeclarationCase {
    // Becomes part of the test's name through declaration_name, so within one instantiation it
    // must be unique and hold only letters, digits and underscores.
    const char* name;
    std::string source;
    std::string code;     // between the start-up code and the trailer
    std::string reports;  // console after the first input file name, before the summary
    // Given apart from the reports because the count appears in the summary, which the test
    // appends itself.
    int errors;
};

class GlobalDeclarations : public ::testing::TestWithParam<DeclarationCase> {};

// Compiles the source as a whole program and compares both channels in full, so an extra line in
// the code or an unexpected report fails the case as surely as a missing one.
TEST_P(GlobalDeclarations, CompileToTheirStorageLines) {
    const DeclarationCase& c = GetParam();
    Result run = compile_source(c.source);
    EXPECT_EQ(code_of(run), c.code);
    EXPECT_EQ(reports_of(run), c.reports + summary(c.errors));
}

// GoogleTest would otherwise number the cases; with this a failing declarator form can be
// recognised and selected by name.
std::string declaration_name(const ::testing::TestParamInfo<DeclarationCase>& info) { return info.param.name; }

// Storage is the number of elements times the element size, 1 for char and 2 for int, so int a[5]
// takes 10 bytes. A pointer takes 2 whatever it points to. In the size --3 the two signs cancel,
// which leaves 3 elements and 6 bytes.
INSTANTIATE_TEST_SUITE_P(
    EveryDeclaratorForm, GlobalDeclarations,
    ::testing::Values(
        DeclarationCase{"CharVariable", "char c;\n", "QZC:\tDS 1\n", "", 0},
        DeclarationCase{"IntVariable", "int i;\n", "QZI:\tDS 2\n", "", 0},
        DeclarationCase{"PointerToChar", "char *p;\n", "QZP:\tDS 2\n", "", 0},
        DeclarationCase{"PointerToInt", "int *p;\n", "QZP:\tDS 2\n", "", 0},
        DeclarationCase{"CharArray", "char a[5];\n", "QZA:\tDS 5\n", "", 0},
        DeclarationCase{"CharArrayOfOne", "char a[1];\n", "QZA:\tDS 1\n", "", 0},
        DeclarationCase{"IntArray", "int a[5];\n", "QZA:\tDS 10\n", "", 0},
        // A star with a size makes an array of the keyword's type.
        DeclarationCase{"StarredCharArray", "char *a[4];\n", "QZA:\tDS 4\n", "", 0},
        DeclarationCase{"StarredIntArray", "int *a[4];\n", "QZA:\tDS 8\n", "", 0},
        // Empty brackets and a size of 0 make a pointer.
        DeclarationCase{"CharEmptyBrackets", "char a[];\n", "QZA:\tDS 2\n", "", 0},
        DeclarationCase{"IntEmptyBrackets", "int a[];\n", "QZA:\tDS 2\n", "", 0},
        DeclarationCase{"CharSizeZero", "char a[0];\n", "QZA:\tDS 2\n", "", 0},
        DeclarationCase{"IntSizeZero", "int a[0];\n", "QZA:\tDS 2\n", "", 0},
        DeclarationCase{"StarredCharEmptyBrackets", "char *a[];\n", "QZA:\tDS 2\n", "", 0},
        DeclarationCase{"StarredIntEmptyBrackets", "int *a[];\n", "QZA:\tDS 2\n", "", 0},
        DeclarationCase{"SizeWithPlusSign", "char a[+7];\n", "QZA:\tDS 7\n", "", 0},
        DeclarationCase{"SizeWithTwoMinusSigns", "int a[--3];\n", "QZA:\tDS 6\n", "", 0},
        DeclarationCase{"BlanksAroundTheParts", "int  *  a [ 3 ] ;\n", "QZA:\tDS 6\n", "", 0},
        // Lines that preprocessing leaves empty (comments alone) are passed
        // over before the keyword, as any line end.
        DeclarationCase{"CharAfterACommentLine", "/* the buffer */\nchar c;\n", "QZC:\tDS 1\n", "", 0},
        DeclarationCase{"CharAfterCommentLines", "/* a\n   b */\n\n/* c */\nchar *p;\n", "QZP:\tDS 2\n", "", 0},
        DeclarationCase{"SizeFromAMacro", "#define N 4\nint a[N];\n", "QZA:\tDS 8\n", "", 0},
        DeclarationCase{"DeclaratorsSpreadOverLines", "int\na\n,\nb\n[\n2\n]\n;\n", "QZA:\tDS 2\nQZB:\tDS 4\n",
                        "", 0}),
    declaration_name);

// The DS lines follow the order of declaration, and each declarator in a list decides its own
// form. For the large arrays the product wraps: 16384 times 2 is 32768, written as -32768, and
// 20000 times 2 is 40000, which less 65536 gives -25536. None of these is reported as an error.
INSTANTIATE_TEST_SUITE_P(
    ListsAndOrder, GlobalDeclarations,
    ::testing::Values(
        DeclarationCase{"MixedIntList", "int a, *b, c[3], *d[2], e[];\n",
                        "QZA:\tDS 2\nQZB:\tDS 2\nQZC:\tDS 6\nQZD:\tDS 4\nQZE:\tDS 2\n", "", 0},
        DeclarationCase{"MixedCharList", "char x, *y, z[10];\n", "QZX:\tDS 1\nQZY:\tDS 2\nQZZ:\tDS 10\n", "", 0},
        DeclarationCase{"SecondDeclarationFollows", "int a;\nchar b;\nint c[2];\n",
                        "QZA:\tDS 2\nQZB:\tDS 1\nQZC:\tDS 4\n", "", 0},
        DeclarationCase{"KeywordAloneDeclaresNothing", "int ;\nchar;\n", "", "", 0},
        DeclarationCase{"ListEndingInComma", "int a, ;\nchar b,;\n", "QZA:\tDS 2\nQZB:\tDS 1\n", "", 0},
        // Functions get no storage; the variables keep their order around them.
        DeclarationCase{"FunctionsAreSkipped", "int a;\nf() {}\nchar b;\n", "QZF:\n\tRET\nQZA:\tDS 2\nQZB:\tDS 1\n",
                        "====== f()\n", 0},
        DeclarationCase{"NamesAreCutToEightCharacters", "int abcdefghijk;\n", "QZABCDEFGH:\tDS 2\n", "", 0},
        DeclarationCase{"DigitsAndUnderscoresStay", "char _a1_b;\n", "QZ_A1_B:\tDS 1\n", "", 0},
        // Two entries that differ only in case share the upper-cased output name.
        DeclarationCase{"CaseSensitiveNames", "int Count, count;\n", "QZCOUNT:\tDS 2\nQZCOUNT:\tDS 2\n", "", 0},
        // The byte count is a signed 16-bit number.
        DeclarationCase{"LargestPositiveCount", "char big[32767];\n", "QZBIG:\tDS 32767\n", "", 0},
        DeclarationCase{"CountJustBelowTheWrap", "int big[16383];\n", "QZBIG:\tDS 32766\n", "", 0},
        DeclarationCase{"CountWrapsToMostNegative", "int big[16384];\n", "QZBIG:\tDS -32768\n", "", 0},
        DeclarationCase{"CountWrapsToNegative", "int big[20000];\n", "QZBIG:\tDS -25536\n", "", 0}),
    declaration_name);

// A report does not end the compilation, so each case also fixes what is still entered and where
// reading goes on. A negative size is reported and then used without its sign: -3 gives 3 ints or
// 6 bytes, and 40000 wraps to -25536 and gives 25536 bytes. Reported lines show names already cut
// to 8 characters, so the second abcdefgh2 ends at column 22.
INSTANTIATE_TEST_SUITE_P(
    Errors, GlobalDeclarations,
    ::testing::Values(
        // The first declarator without a readable name enters nothing.
        DeclarationCase{"FirstNameUnreadable", "int 1;\n", "",
                        report(1, "(start of file)", 1, "illegal symbol name", "int 1;", 4), 1},
        DeclarationCase{"FirstStarredNameUnreadable", "int *1;\n", "",
                        report(1, "(start of file)", 1, "illegal symbol name", "int *1;", 5), 1},
        // A later one takes the previous declarator's name and changes nothing.
        DeclarationCase{"LaterNameUnreadable", "int a, 1;\n", ";a\nQZA:\tDS 2\n",
                        report(1, "(start of file)", 1, "illegal symbol name", "int a, 1;", 7) +
                            report(1, "(start of file)", 1, "already defined", "int a, 1;", 8),
                        2},
        DeclarationCase{"LaterNameUnreadableWithSize", "char a, [5];\n", ";a\nQZA:\tDS 1\n",
                        report(1, "(start of file)", 1, "illegal symbol name", "char a, [5];", 8) +
                            report(1, "(start of file)", 1, "already defined", "char a, [5];", 9) +
                            report(1, "(start of file)", 1, "missing semicolon", "char a, [5];", 9) +
                            report(1, "(start of file)", 1, "illegal function or declaration", "char a, [5];", 9),
                        4},
        DeclarationCase{"SecondDeclarationOfAName", "int a;\nchar a[5];\n", ";a\nQZA:\tDS 2\n",
                        report(2, "(start of file)", 2, "already defined", "char a[5];", 6), 1},
        DeclarationCase{"SameNameTwiceInOneList", "int a, a;\n", ";a\nQZA:\tDS 2\n",
                        report(1, "(start of file)", 1, "already defined", "int a, a;", 8), 1},
        DeclarationCase{"NamesAgreeingInEightCharacters", "int abcdefgh1, abcdefgh2;\n", ";abcdefgh\nQZABCDEFGH:\tDS 2\n",
                        report(1, "(start of file)", 1, "already defined", "int abcdefgh, abcdefgh;", 22), 1},
        // The comment line stands where the declaration stands, before later code.
        DeclarationCase{"CommentLineInSourceOrder", "int a;\nint a;\nf() {}\n", ";a\nQZF:\n\tRET\nQZA:\tDS 2\n",
                        report(2, "(start of file)", 2, "already defined", "int a;", 5) + "====== f()\n", 1},
        DeclarationCase{"NameCalledBeforeItsDeclaration", "main() { f(); }\nint f;\n",
                        "QZMAIN:\n\tCALL QZF\n\tRET\n;f\n",
                        "====== main()\n" + report(2, "(main)", 1, "already defined", "int f;", 5), 1},
        DeclarationCase{"NameOfADefinedFunction", "f() {}\nint f[3];\n", "QZF:\n\tRET\n;f\n",
                        "====== f()\n" + report(2, "(f)", 1, "already defined", "int f[3];", 5), 1},
        DeclarationCase{"NegativeSize", "int a[-3];\n", "QZA:\tDS 6\n",
                        report(1, "(start of file)", 1, "negative size illegal", "int a[-3];", 8), 1},
        // The number wraps in 16 bits before its sign is looked at.
        DeclarationCase{"SizeWrappingToNegative", "char a[40000];\n", "QZA:\tDS 25536\n",
                        report(1, "(start of file)", 1, "negative size illegal", "char a[40000];", 12), 1},
        // A sign without a number stays consumed.
        DeclarationCase{"SignWithoutNumber", "int a[-f();\n", ";]\nQZF:\n\tRET\nQZA:\tDS 2\n",
                        report(1, "(start of file)", 1, "must be constant", "int a[-f();", 7) +
                            report(1, "(start of file)", 1, "missing bracket", "int a[-f();", 7) +
                            report(1, "(start of file)", 1, "missing semicolon", "int a[-f();", 7) + "====== f()\n",
                        3},
        // A name in place of the size stays at the cursor for the caller.
        DeclarationCase{"NameInPlaceOfTheSize", "int a[f();\n", ";]\nQZF:\n\tRET\nQZA:\tDS 2\n",
                        report(1, "(start of file)", 1, "must be constant", "int a[f();", 6) +
                            report(1, "(start of file)", 1, "missing bracket", "int a[f();", 6) +
                            report(1, "(start of file)", 1, "missing semicolon", "int a[f();", 6) + "====== f()\n",
                        3},
        DeclarationCase{"MissingBracketBeforeSemicolon", "int a[3;\n", ";]\nQZA:\tDS 6\n",
                        report(1, "(start of file)", 1, "missing bracket", "int a[3;", 7), 1},
        DeclarationCase{"MissingBracketBeforeComma", "int a[3,b;\n", ";]\nQZA:\tDS 6\nQZB:\tDS 2\n",
                        report(1, "(start of file)", 1, "missing bracket", "int a[3,b;", 7), 1},
        // Without a comma the declaration ends at the second name.
        DeclarationCase{"TwoNamesWithoutComma", "int a b();\n", "QZB:\n\tRET\nQZA:\tDS 2\n",
                        report(1, "(start of file)", 1, "missing semicolon", "int a b();", 6) + "====== b()\n", 1},
        DeclarationCase{"ErrorAfterAFunctionNamesIt", "f() {}\nint 1;\n", "QZF:\n\tRET\n",
                        "====== f()\n" + report(2, "(f)", 1, "illegal symbol name", "int 1;", 4), 1}),
    declaration_name);

// ---- Storage with and without the option -----------------------------------------

struct StorageCase {
    // Used as the test's name, so it is limited to letters, digits and underscores.
    const char* name;
    // One answer to a line, in the order in which the compiler asks. How many there are depends on
    // the answers: the whole-program cases give three, the others six.
    std::string answers;  // up to and including the pause question
    std::string source;
    // Compared with header, start-up code and trailer included, unlike the code in
    // DeclarationCase.
    std::string output;   // the whole output file
};

class GlobalStorage : public ::testing::TestWithParam<StorageCase> {};

// The header, the code and the comment lines of errors do not depend on the storage option; only
// the DS lines do.
TEST_P(GlobalStorage, IsWrittenOnlyWhenAsked) {
    const StorageCase& c = GetParam();
    // After the answers come the output file name, one input file name and an empty line that ends
    // the list of inputs.
    Result run = compile(c.answers + "out.asm\nin.c\n\n", Files{{{"in.c", c.source}}, {}, false});
    EXPECT_EQ(run.output, c.output);
}

// Mixes all sizes: a takes 2 bytes, b takes 3 times 2, p takes 2 and c takes 1. The function at
// the end shows that storage follows the code even though the variables were declared before it.
const std::string globals_and_function = "int a, b[3];\nchar *p, c;\nf() {}\n";
// Expected between header and code only in the cases that answer y to the second question.
const std::string startup =
    "\tORG   0H\n\tJMP LI\n\t    \n\tCALL CCGO\n\tCALL QZMAIN\n\tCALL QZEXIT\n";

// The third answer asks for storage when the second is n; for a whole program storage comes even
// though the third answer is n. In the last case the answer 100 leads to the pool label CC101, so
// the label number is one above the number given.
INSTANTIATE_TEST_SUITE_P(
    Options, GlobalStorage,
    ::testing::Values(
        StorageCase{"WholeProgramDefinesThem", "n\ny\nn\n", globals_and_function,
                    header + startup + "QZF:\n\tRET\nQZA:\tDS 2\nQZB:\tDS 6\nQZP:\tDS 2\nQZC:\tDS 1\n" + trailer},
        StorageCase{"DefinedOnRequest", "n\nn\ny\nn\n\nn\n", globals_and_function,
                    header + "QZF:\n\tRET\nQZA:\tDS 2\nQZB:\tDS 6\nQZP:\tDS 2\nQZC:\tDS 1\n" + trailer},
        StorageCase{"NotDefined", "n\nn\nn\nn\n\nn\n", globals_and_function, header + "QZF:\n\tRET\n" + trailer},
        // The comment line of an error is written all the same.
        StorageCase{"NotDefinedButErrorCommentsStay", "n\nn\nn\nn\n\nn\n", "int a;\nint a;\n", header + ";a\n" + trailer},
        StorageCase{"DefinedWithNoGlobals", "n\ny\nn\n", "f() {}\n", header + startup + "QZF:\n\tRET\n" + trailer},
        // The literal pool comes before the storage.
        StorageCase{"PoolBeforeStorage", "n\nn\ny\nn\n100\nn\n", "char *s;\nmain() { s = \"a\"; }\n",
                    header + "QZMAIN:\n\tLXI H,CC101+0\n\tSHLD QZS\n\tRET\nCC101:\tDB 97,0\nQZS:\tDS 2\n" + trailer}),
    [](const ::testing::TestParamInfo<StorageCase>& info) { return std::string(info.param.name); });

// ---- Constants, end to end ---------------------------------------------------------

struct ConstantCase {
    const char* name;
    // Holds no line end of its own; the test adds it before the closing brace.
    std::string statement;  // inside main, with the globals int n and char *s
    std::string code;       // the lines of the statement
};

class Constants : public ::testing::TestWithParam<ConstantCase> {};

// The variables n and s are declared in every case and so always add their two DS lines after the
// code, whether or not the statement uses them.
TEST_P(Constants, LoadTheirValueImmediately) {
    const ConstantCase& c = GetParam();
    Result run = compile_source("int n;\nchar *s;\nmain() {\n" + c.statement + "\n}\n");
    EXPECT_EQ(code_of(run), "QZMAIN:\n" + c.code + "\tRET\nQZN:\tDS 2\nQZS:\tDS 2\n");
    EXPECT_EQ(reports_of(run), "====== main()\n" + summary(0));
}

// Builds the case for a plain assignment to n: the value is loaded into HL and stored. The value
// is given as text because it is compared as written, with the sign that wrapping produces.
ConstantCase stored(const char* name, const char* statement, const char* value) {
    return ConstantCase{name, statement, std::string("\tLXI H,") + value + "\n\tSHLD QZN\n"};
}

// Numbers are taken modulo 65536 and written as signed: 65535 gives -1 and 70000 gives 4464. Each
// character shifts the earlier ones up by 8 bits, so 'ab' is 97 * 256 + 98 = 24930 and 'abc' keeps
// only b and c, 98 * 256 + 99 = 25187. A backslash counts as a character like any other: 92 * 256
// + 110 = 23662.
INSTANTIATE_TEST_SUITE_P(
    DecimalAndCharacter, Constants,
    ::testing::Values(
        stored("Decimal", "n = 10;", "10"), stored("Zero", "n = 0;", "0"), stored("Largest", "n = 32767;", "32767"),
        stored("WrapsToMostNegative", "n = 32768;", "-32768"), stored("WrapsToMinusOne", "n = 65535;", "-1"),
        stored("WrapsToZero", "n = 65536;", "0"), stored("WrapsAround", "n = 70000;", "4464"),
        stored("PlusSignIsReadWithTheNumber", "n = +5;", "5"),
        stored("SignsAreReadWithTheNumber", "n = +-5;", "-5"), stored("OneCharacter", "n = 'a';", "97"),
        stored("TwoCharacters", "n = 'ab';", "24930"), stored("ThreeKeepTheLastTwo", "n = 'abc';", "25187"),
        stored("FourKeepTheLastTwo", "n = 'abcd';", "25444"), stored("EmptyIsZero", "n = '';", "0"),
        stored("Blank", "n = ' ';", "32"), stored("BlankInside", "n = 'a b';", "8290"),
        stored("BackslashIsOrdinary", "n = '\\';", "92"), stored("NoEscapeSequences", "n = '\\n';", "23662"),
        stored("DoubleQuoteInside", "n = '\"';", "34")),
    [](const ::testing::TestParamInfo<ConstantCase>& info) { return std::string(info.param.name); });

// A character constant that the preprocessor's cut of a long line ends is
// complete at the line end; the next line is not taken into it.
TEST(ConstantsCut, CharacterConstantCutByALongLineEndsAtTheLineEnd) {
    // The length is chosen for the cut. After expansion n= takes 2 characters, each A takes 35 and
    // each plus sign 1, which makes 74; the apostrophe and a, b, c, d then fill the line up to 79.
    const std::string ones(35, '1');
    Result run = compile_source("int n;\n#define A " + ones + "\nmain() {\nn=A+A+'abcdefghij';\n}\n");
    // 1111...1 wraps to 29127; the line keeps 79 characters, the last two of
    // them the c and d of the constant.
    EXPECT_EQ(code_of(run),
              "QZMAIN:\n\tLXI H,29127\n\tPUSH H\n\tLXI H,29127\n\tPOP D\n\tDAD D\n\tPUSH H\n\tLXI H,25444\n"
              "\tPOP D\n\tDAD D\n\tSHLD QZN\n\tRET\nQZN:\tDS 2\n");
    // The cut happens after macro expansion, so the report shows the short line as typed, with the
    // caret past its 19 characters. The semicolon was cut away with the rest, and its absence is
    // noticed only at the brace on the next line.
    EXPECT_EQ(reports_of(run), "====== main()\n" + report(4, "main", 1, "line too long", "n=A+A+'abcdefghij';", 19) +
                                   report(5, "main", 2, "missing semicolon", "}", 0) + summary(2));
}

// ---- The literal pool, end to end ----------------------------------------------------

std::string literal_store(int offset) {
    // A literal is addressed as the single pool label plus its byte offset. The label is CC1 for
    // sources run through compile_source.
    return "\tLXI H,CC1+" + std::to_string(offset) + "\n\tSHLD QZS\n";
}

struct PoolCase {
    const char* name;
    // Each statement ends with its own line end here, so the test puts the closing brace directly
    // behind the text.
    std::string statements;  // inside main, with the global char *s
    std::string code;        // the lines of the statements
    std::string pool;        // the pool lines
};

class LiteralPool : public ::testing::TestWithParam<PoolCase> {};

// Pool lines are expected after the last function and before the storage of s. Since a whole run
// is compared, the offsets in the code and the bytes in the pool are checked against each other.
TEST_P(LiteralPool, HoldsEveryLiteralInOrder) {
    const PoolCase& c = GetParam();
    Result run = compile_source("char *s;\nmain() {\n" + c.statements + "}\n");
    EXPECT_EQ(code_of(run), "QZMAIN:\n" + c.code + "\tRET\n" + c.pool + "QZS:\tDS 2\n");
    EXPECT_EQ(reports_of(run), "====== main()\n" + summary(0));
}

// Every literal takes its characters plus one NUL, so after "ab" at offset 0 the next one starts
// at 3. A DB line holds 10 values, counted over the whole pool and not per literal: "abcdefgh"
// fills 9 bytes, so the i of the following "ij" still ends the first line. A backslash does not
// protect the quote after it.
INSTANTIATE_TEST_SUITE_P(
    Literals, LiteralPool,
    ::testing::Values(
        PoolCase{"TwoLiterals", "s = \"ab\";\ns = \"c\";\n", literal_store(0) + literal_store(3),
                 "CC1:\tDB 97,98,0,99,0\n"},
        PoolCase{"EmptyLiteralIsOneNul", "s = \"\";\n", literal_store(0), "CC1:\tDB 0\n"},
        PoolCase{"EmptyLiteralBetweenOthers", "s = \"a\";\ns = \"\";\ns = \"b\";\n",
                 literal_store(0) + literal_store(2) + literal_store(3), "CC1:\tDB 97,0,0,98,0\n"},
        PoolCase{"EqualLiteralsAreStoredTwice", "s = \"a\";\ns = \"a\";\n", literal_store(0) + literal_store(2),
                 "CC1:\tDB 97,0,97,0\n"},
        PoolCase{"BlanksAreKept", "s = \"a  b\";\n", literal_store(0), "CC1:\tDB 97,32,32,98,0\n"},
        PoolCase{"BackslashAndApostropheAreOrdinary", "s = \"it's\\\";\n", literal_store(0),
                 "CC1:\tDB 105,116,39,115,92,0\n"},
        PoolCase{"TenBytesAreOneLine", "s = \"abcdefghi\";\n", literal_store(0),
                 "CC1:\tDB 97,98,99,100,101,102,103,104,105,0\n"},
        PoolCase{"ElevenBytesAreTwoLines", "s = \"abcdefghij\";\n", literal_store(0),
                 "CC1:\tDB 97,98,99,100,101,102,103,104,105,106\n\tDB 0\n"},
        PoolCase{"TwentyFiveBytesAreThreeLines", "s = \"ABCDEFGHIJKLMNOPQRSTUVWX\";\n", literal_store(0),
                 "CC1:\tDB 65,66,67,68,69,70,71,72,73,74\n"
                 "\tDB 75,76,77,78,79,80,81,82,83,84\n"
                 "\tDB 85,86,87,88,0\n"},
        PoolCase{"LinesBreakInsideALiteral", "s = \"abcdefgh\";\ns = \"ij\";\n", literal_store(0) + literal_store(9),
                 "CC1:\tDB 97,98,99,100,101,102,103,104,0,105\n\tDB 106,0\n"},
        PoolCase{"NoLiteralsNoPool", "s = 0;\n", "\tLXI H,0\n\tSHLD QZS\n", ""}),
    [](const ::testing::TestParamInfo<PoolCase>& info) { return std::string(info.param.name); });

// The pool is written once, after all functions, so g continues at offset 3 behind the three bytes
// of "ab" and does not start again at 0.
TEST(LiteralPoolAcrossFunctions, OffsetsRunOnFromFunctionToFunction) {
    Result run = compile_source("char *s;\nf() { s = \"ab\"; }\ng() { s = \"cd\"; }\n");
    EXPECT_EQ(code_of(run), "QZF:\n" + literal_store(0) + "\tRET\nQZG:\n" + literal_store(3) +
                                "\tRET\nCC1:\tDB 97,98,0,99,100,0\nQZS:\tDS 2\n");
}

// The second file uses s from the first without declaring it, and its literal continues at offset
// 3. Storage is written once at the end, in order of declaration over both files.
TEST(LiteralPoolAcrossFiles, OnePoolAndOneTableServeAllInputFiles) {
    Files files{{{"a.c", "char *s;\nf() { s = \"ab\"; }\nint a[2];\n"}, {"b.c", "int b;\ng() { s = \"c\"; }\n"}},
                {},
                false};
    // The two input names follow the output name, and the empty line ends the list.
    Result run = compile("n\ny\nn\nout.asm\na.c\nb.c\n\n", files);
    EXPECT_EQ(code_of(run), "QZF:\n" + literal_store(0) + "\tRET\nQZG:\n" + literal_store(3) +
                                "\tRET\nCC1:\tDB 97,98,0,99,0\nQZS:\tDS 2\nQZA:\tDS 4\nQZB:\tDS 2\n");
}

// ---- The pool filling up -------------------------------------------------------------

// The pool lines for the given bytes, at most 10 values to a line.
std::string pool_lines(const std::vector<int>& bytes) {
    // The label stands in front of the first DB line only. An empty list would give the label
    // alone, while the compiler writes nothing for an empty pool, so callers pass at least one
    // byte.
    std::string text = "CC1:";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text += i % 10 == 0 ? "\tDB " : ",";
        text += std::to_string(bytes[i]);
        // A line ends after its tenth value or after the last byte; when both fall together, as
        // with 8000 bytes, only one line end is added.
        if (i % 10 == 9 || i + 1 == bytes.size()) text += "\n";
    }
    return text;
}

// Statements that put exactly `bytes` bytes into the pool, one literal of x
// characters to a line, each at most 69 characters long.
struct Filler {
    std::string source;
    // The load and store lines that belong to the source, for the start of the expected code of
    // main.
    std::string code;
    std::vector<int> pool;
    // The number of statements, needed to work out the line numbers of reports on statements that
    // follow the filling.
    int lines = 0;
};

// Builds source, expected code and expected bytes side by side from one running offset. For 7997
// bytes this gives 114 literals of 70 bytes and a last one of 17, so 115 lines.
Filler fill_pool(int bytes) {
    Filler filler;
    int offset = 0;
    while (offset < bytes) {
        // A chunk counts the NUL, so 70 bytes are 69 characters and the whole statement is 74
        // characters, below the 79 at which a line is cut. A chunk is never less than 1, which
        // would be an empty literal with only its NUL.
        int chunk = std::min(70, bytes - offset);
        filler.source += "s=\"" + std::string(static_cast<std::size_t>(chunk - 1), 'x') + "\";\n";
        filler.code += literal_store(offset);
        for (int i = 0; i < chunk - 1; ++i) filler.pool.push_back('x');
        filler.pool.push_back(0);
        offset += chunk;
        ++filler.lines;
    }
    return filler;
}

// The literal begins at 7997 and puts x, y and its NUL into 7997, 7998 and 7999. This fills all
// 8000 bytes, so the limit must be tested without refusing the last one.
TEST(LiteralPoolFull, LiteralThatEndsInTheLastByteFits) {
    Filler filler = fill_pool(7997);
    Result run = compile_source("char *s;\nmain() {\n" + filler.source + "s=\"xy\";\n}\n");
    std::vector<int> pool = filler.pool;
    pool.insert(pool.end(), {'x', 'y', 0});
    ASSERT_EQ(pool.size(), 8000u);
    EXPECT_EQ(code_of(run), "QZMAIN:\n" + filler.code + literal_store(7997) + "\tRET\n" + pool_lines(pool) +
                                "QZS:\tDS 2\n");
    EXPECT_EQ(reports_of(run), "====== main()\n" + summary(0));
}

// Follows the fill over the last bytes: 7997 before the first statement, 7999 after it and after
// the second, 8000 after the third. Characters are refused from 7999 on, where only the NUL of an
// empty literal may still go, so four of the five statements are reported.
TEST(LiteralPoolFull, LiteralsAtTheLimitAreReportedAndSkipped) {
    Filler filler = fill_pool(7997);
    const char* tail[] = {
        "s=\"xyz\";",  // x and y fit; z meets the limit: no NUL is added
        "s=\"ab\";",   // begins at 7999: reported at its first character
        "s=\"\";",     // still gets its NUL at 7999
        "s=\"\";",     // the pool is full: reported, shares the NUL at 7999
        "s=\"q\";",    // the pool is full: reported, keeps its offset 8000
    };
    std::string source = "char *s;\nmain() {\n" + filler.source;
    for (const char* line : tail) source += std::string(line) + "\n";
    source += "}\n";
    Result run = compile_source(source);

    int first = 3 + filler.lines;  // the line of the first tail statement
    std::vector<int> pool = filler.pool;
    // The NUL here comes from the third tail statement, as the first stored only its x and y.
    pool.insert(pool.end(), {'x', 'y', 0});
    EXPECT_EQ(code_of(run), "QZMAIN:\n" + filler.code + literal_store(7997) + literal_store(7999) +
                                literal_store(7999) + literal_store(7999) + literal_store(8000) + "\tRET\n" +
                                pool_lines(pool) + "QZS:\tDS 2\n");
    // There is no report for line first + 2, since that empty literal still fits. The columns show
    // where the limit was noticed: at the z, at the first character, or behind the closing quote
    // of an empty literal.
    EXPECT_EQ(reports_of(run),
              "====== main()\n" + report(first, "main", first - 2, "string space exhausted", tail[0], 5) +
                  report(first + 1, "main", first - 1, "string space exhausted", tail[1], 3) +
                  report(first + 3, "main", first + 1, "string space exhausted", tail[3], 4) +
                  report(first + 4, "main", first + 2, "string space exhausted", tail[4], 3) + summary(4));
}

// ---- The constant readers and the pool, called directly -------------------------------

int16_t read_value = 0;
// Holds what the reader under test returned, as the lambdas cannot hand it back themselves.
bool read_result = false;

class ConstantReaders : public ::testing::Test {
protected:
    void SetUp() override {
        reset_state();
        // Several tests expect the value 0, so the start value is -1; a reader that never stored
        // anything would then be noticed.
        read_value = -1;
        read_result = false;
    }
};

// The end of the line serves as the closing apostrophe: the constant counts as read, with a and b
// as high and low byte, and the cursor rests on the terminator at position 3.
TEST_F(ConstantReaders, CharacterConstantCutOffByTheLineEndEndsThere) {
    set_line("'ab");
    console_of([] { read_result = quindle::read_char_constant(read_value); });
    EXPECT_TRUE(read_result);
    EXPECT_EQ(read_value, 97 * 256 + 98);
    EXPECT_EQ(quindle::line_pos, 3);
}

// The constant ends with the apostrophe at position 2, and the cursor moves just behind it. The
// remaining y' is left for whoever reads next.
TEST_F(ConstantReaders, CharacterConstantStopsAtTheFirstApostrophe) {
    set_line("'x'y'");
    console_of([] { read_result = quindle::read_char_constant(read_value); });
    EXPECT_TRUE(read_result);
    EXPECT_EQ(read_value, 'x');
    EXPECT_EQ(quindle::line_pos, 3);
}

// Only an apostrophe at the cursor itself starts a constant; the one at position 1 is not searched
// for. The cursor stays where it was, so the text can still be read as something else.
TEST_F(ConstantReaders, NoApostropheReadsNothing) {
    set_line("a'");
    console_of([] { read_result = quindle::read_char_constant(read_value); });
    EXPECT_FALSE(read_result);
    EXPECT_EQ(quindle::line_pos, 0);
}

// The value of a string literal is its offset in the pool, 0 for the first one. The missing quote
// does not keep the NUL away, so the fill is 3 for two characters.
TEST_F(ConstantReaders, StringLiteralCutOffByTheLineEndIsClosedThere) {
    set_line("\"ab");
    console_of([] { read_result = quindle::read_string_literal(read_value); });
    EXPECT_TRUE(read_result);
    EXPECT_EQ(read_value, 0);
    EXPECT_EQ(quindle::literal_fill, 3);
    // Both strings are built with an explicit length, because a plain C string would end before
    // the NUL that is to be checked.
    EXPECT_EQ(std::string(quindle::literal_pool.data(), 3), std::string("ab\0", 3));
}

// A name is not a constant, so the result is false and no trace is left: no output, no cursor
// movement and no bytes in the pool.
TEST_F(ConstantReaders, CompileConstantWritesNothingWithoutAConstant) {
    set_line("x;");
    std::string console = console_of([] { read_result = quindle::compile_constant(read_value); });
    EXPECT_FALSE(read_result);
    EXPECT_EQ(console, "");
    EXPECT_EQ(quindle::line_pos, 0);
    EXPECT_EQ(quindle::literal_fill, 0);
}

// The three kinds of constant end in the same instruction: number and character as an immediate
// value, a string as pool label plus offset.
TEST_F(ConstantReaders, CompileConstantWritesTheOperandLine) {
    set_line("12;");
    EXPECT_EQ(console_of([] { read_result = quindle::compile_constant(read_value); }), "\tLXI H,12\n");
    EXPECT_TRUE(read_result);
    EXPECT_EQ(read_value, 12);

    // set_line also moves the cursor back to 0, so the constant before has no influence on this
    // one.
    set_line("'A';");
    EXPECT_EQ(console_of([] { read_result = quindle::compile_constant(read_value); }), "\tLXI H,65\n");
    EXPECT_EQ(read_value, 65);

    // With label 5 and 4 bytes already in the pool, "hi" is addressed as CC5+4 and takes bytes 4
    // to 6, which moves the fill to 7. The value handed back is the offset 4 alone, without the
    // label.
    quindle::literal_label = 5;
    quindle::literal_fill = 4;
    set_line("\"hi\";");
    EXPECT_EQ(console_of([] { read_result = quindle::compile_constant(read_value); }), "\tLXI H,CC5+4\n");
    EXPECT_EQ(read_value, 4);
    EXPECT_EQ(quindle::literal_fill, 7);
    EXPECT_EQ(quindle::line_pos, 4);
}

// At a fill of 7999 the character a is refused and reported at column 1. The rest is skipped
// without further reports up to and including the closing quote, so the cursor ends at 5 and not
// inside the literal. No NUL is added, and the fill stays at 7999.
TEST_F(ConstantReaders, LiteralAtTheLimitSkipsToItsClosingQuote) {
    quindle::literal_fill = 7999;
    set_line("\"abc\" x");
    std::string console = console_of([] { read_result = quindle::read_string_literal(read_value); });
    EXPECT_TRUE(read_result);
    EXPECT_EQ(console, report(0, "(start of file)", 0, "string space exhausted", "\"abc\" x", 1));
    EXPECT_EQ(read_value, 7999);
    EXPECT_EQ(quindle::literal_fill, 7999);
    EXPECT_EQ(quindle::line_pos, 5);
    EXPECT_EQ(quindle::error_count, 1);
}

// With all 8000 bytes used there is no room for another NUL, so the literal gets the offset 7999,
// one below the fill. The report comes after the closing quote has been passed, hence column 2.
TEST_F(ConstantReaders, EmptyLiteralWithThePoolFullSharesTheLastNul) {
    quindle::literal_fill = 8000;
    set_line("\"\";");
    std::string console = console_of([] { read_result = quindle::read_string_literal(read_value); });
    EXPECT_TRUE(read_result);
    EXPECT_EQ(console, report(0, "(start of file)", 0, "string space exhausted", "\"\";", 2));
    EXPECT_EQ(read_value, 7999);
    EXPECT_EQ(quindle::literal_fill, 8000);
    EXPECT_EQ(quindle::line_pos, 2);
}

// Not even the label is written, which is why a program without literals has no pool line in its
// output.
TEST_F(ConstantReaders, EmptyPoolIsNotWritten) {
    EXPECT_EQ(console_of([] { quindle::dump_literals(); }), "");
}

// The top bit is dropped on output: 0xC1 without it is 0x41, written as 65. The byte is put into
// the pool directly, with the fill set by hand because only bytes below it are written.
TEST_F(ConstantReaders, PoolBytesAreWrittenInSevenBits) {
    quindle::literal_label = 9;
    quindle::literal_pool[0] = static_cast<char>(0xC1);
    quindle::literal_pool[1] = 'b';
    quindle::literal_pool[2] = 0;
    quindle::literal_fill = 3;
    EXPECT_EQ(console_of([] { quindle::dump_literals(); }), "CC9:\tDB 65,98,0\n");
}

}  // namespace
