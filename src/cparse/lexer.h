// The C89 lexer: tokens from the preprocessor's lines (cpp/), with a few tokens of
// look-ahead, and the diagnostics of the C89 front end in the form build
// tools read (FILE:LINE:COLUMN: error: MESSAGE, the line and a caret).
#pragma once

#include <array>
#include <cstdint>

#include <cstring>

#include "cpp/cpp.h"

namespace quindle::cparse {

enum class TokenKind : uint8_t { End, Name, Keyword, Number, Character, String, Punct };

constexpr int name_capacity = 64;          // longer names are cut: 63 characters count
constexpr int token_string_capacity = 1024;  // bytes of one string literal, its 0 included

struct Token {
    TokenKind kind = TokenKind::End;
    std::array<char, 4> punct{};                // a punctuator's text
    std::array<char, name_capacity> name{};     // a name or keyword
    unsigned long value = 0;                    // a number or character constant
    bool unsigned_suffix = false;
    bool long_suffix = false;
    bool decimal = true;                        // a number written in decimal
    bool wide = false;                          // L'x' or L"x": of wchar_t, int here
    // A string literal's bytes, without its 0. They are the lexer's, held
    // until it has read the few tokens it looks ahead past this one, so
    // that a token copied into a parser's frame stays small.
    const char* bytes = nullptr;
    int length = 0;                             // of bytes
    const char* file = nullptr;
    int line = 0;
    int column = 0;
};

// The lexer reads the files one after another as one text.
void start_lexer(char** files, int count, const cpp::Options& options);
const Token& peek_ahead(int ahead);
// The token at the cursor once it is lexed, else null: the parser looks
// at it more often than at anything else, so peek finds it without a call.
extern const Token* lexed_front;
inline const Token& peek(int ahead = 0) { return ahead == 0 && lexed_front != nullptr ? *lexed_front : peek_ahead(ahead); }
// The token at the cursor, and the cursor moves on.
const Token& next_token();
// The place of the token at the cursor.
const Token& here();

bool is_punct(const Token& t, const char* text);
// Two texts are the same, compared here a character at a time: the texts
// are short words and punctuators, and nearly every comparison is settled
// by the first character.
inline bool same_text(const char* a, const char* b) {
    for (; *a == *b; ++a, ++b) {
        if (*a == 0) return true;
    }
    return false;
}
bool is_keyword(const Token& t, const char* word);
bool at_end();
// After the end of the lines at hand: the end is forgotten, so that the
// tokens of lines the source gives from now on follow.
void take_more_lines();
// How many tokens have been taken: a parser that took none makes no progress.
long tokens_taken();

// ---- Diagnostics -----------------------------------------------------------------

enum class Level { note, warning, error };
void diagnose(Level level, const char* file, int line, int column, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
int warning_total();
// "floating point is not supported", once for a line however often it shows there.
void refuse_floating_point(const char* file, int line, int column);
// Stops the compilation at once (a full table, nesting too deep): the
// report, then "Compilation aborted." as the command line ends such a run.
[[noreturn]] void give_up(const char* message);

}  // namespace quindle::cparse
