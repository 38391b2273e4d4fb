// Scanner primitives on a line set up by hand, with no further input.
#include <gtest/gtest.h>

#include <cstring>

#include "run/run.h"
#include "source/scanner.h"

namespace {

// Puts text into the line buffer with the cursor at its start; the input
// counts as ended, so nothing reads past the line.
void set_line(const char* text) {
    std::strncpy(quindle::source_line.data(), text, quindle::line_size - 1);
    quindle::source_line[quindle::line_size - 1] = 0;
    quindle::line_pos = 0;
    quindle::end_of_input = 1;
    quindle::input_file = 0;
}

const char* rest() { return quindle::cursor_text(); }

TEST(Scanner, NamesEqualWithinTheLimit) {
    struct Case {
        const char* a;
        const char* b;
        int limit;
        int expected;
    } cases[] = {
        {"abcdefgh", "abcdefgh", 8, 8},  // eight characters: equal
        {"abcdefghi", "abcdefghi", 8, 0},  // longer than the limit: never equal
        {"x+1", "x", 8, 1},              // the line's name ends at any non-name character
        {"xy", "x", 8, 0},
        {"x", "xy", 8, 0},
        {"Count", "count", 8, 0},        // case-sensitive
        {"int*p", "int", 3, 3},
        {"int2", "int", 3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quindle::names_equal(c.a, c.b, c.limit), c.expected) << c.a << " / " << c.b;
    }
}

TEST(Scanner, KeywordsMatchOnlyAsWholeWords) {
    struct Case {
        const char* line;
        const char* word;
        int length;
        bool matches;
        const char* rest_after;
    } cases[] = {
        {"int *p", "int", 3, true, " *p"},
        {"int*p", "int", 3, true, "*p"},
        {"   int x", "int", 3, true, " x"},
        {"integer", "int", 3, false, "integer"},
        {"int2", "int", 3, false, "int2"},
        {"char c", "char", 4, true, " c"},
        {"character", "char", 4, false, "character"},
        {"char2", "char", 4, false, "char2"},
    };
    for (const Case& c : cases) {
        set_line(c.line);
        EXPECT_EQ(quindle::match_keyword(c.word, c.length), c.matches) << c.line;
        EXPECT_STREQ(rest(), c.rest_after) << c.line;
    }
}

TEST(Scanner, MatchTextIsAPrefixMatch) {
    set_line("#asmfoo");
    EXPECT_TRUE(quindle::match_text("#asm"));
    EXPECT_STREQ(rest(), "foo");
    set_line("  <= b");
    EXPECT_FALSE(quindle::match_text("<<"));
    EXPECT_STREQ(rest(), "<= b");  // the blanks stay skipped
    EXPECT_EQ(quindle::prefix_length("abc", ""), 0);
}

TEST(Scanner, ReadNumberSignsAndWrapAround) {
    struct Case {
        const char* line;
        bool found;
        int16_t value;
        const char* rest_after;
    } cases[] = {
        {"+-+12;", true, -12, ";"},
        {"- 5", true, -5, ""},
        {"- - 5", true, 5, ""},
        {"-  12", true, -12, ""},
        {"32767", true, 32767, ""},
        {"32768", true, -32768, ""},   // wraps modulo 2 to the 16th
        {"65537", true, 1, ""},
        {"-32768", true, -32768, ""},
        {"0x1F", true, 0, "x1F"},      // decimal only
        {"-x", false, 0, "x"},         // the sign stays consumed
        {"abc", false, 0, "abc"},
    };
    for (const Case& c : cases) {
        set_line(c.line);
        int16_t value = 0;
        EXPECT_EQ(quindle::read_number(value), c.found) << c.line;
        if (c.found) {
            EXPECT_EQ(value, c.value) << c.line;
        }
        EXPECT_STREQ(rest(), c.rest_after) << c.line;
    }
}

TEST(Scanner, SkipJunkPassesOverOneBadToken) {
    set_line("12ab ;");
    quindle::skip_junk();
    EXPECT_STREQ(rest(), ";");
    set_line("+-*/ name");
    quindle::skip_junk();
    EXPECT_STREQ(rest(), "name");
}

TEST(Scanner, EndOfLineBehaviour) {
    set_line("a");
    EXPECT_EQ(quindle::take_char(), 'a');
    EXPECT_EQ(quindle::take_char(), 0);
    EXPECT_EQ(quindle::line_pos, 1);  // the cursor stays on the terminator
    EXPECT_EQ(quindle::peek_char(), 0);
    EXPECT_EQ(quindle::take_input_char(), 0);
    EXPECT_TRUE(quindle::at_statement_end());
    char name[9] = "old";
    EXPECT_FALSE(quindle::read_name(name));
    EXPECT_STREQ(name, "old");  // untouched when no name stands there
}

TEST(Scanner, ReadNameStoresAtMostEightCharacters) {
    set_line("abcdefghijk+1");
    char name[9];
    EXPECT_TRUE(quindle::read_name(name));
    EXPECT_STREQ(name, "abcdefgh");
    EXPECT_STREQ(rest(), "+1");
}

TEST(Scanner, CharacterClassesLookAtSevenBits) {
    EXPECT_TRUE(quindle::is_letter('_'));
    EXPECT_TRUE(quindle::is_letter('a' + 128));
    EXPECT_FALSE(quindle::is_letter('1'));
    EXPECT_TRUE(quindle::is_name_char('1'));
    EXPECT_FALSE(quindle::is_name_char('$'));
}

}  // namespace
