// The preprocessor's parts and what they share: the source reader (files,
// splices, comments), the tokens of the line being worked on, the macro
// table and its expansion, #if expressions and the directives.
#pragma once

#include <array>

#include "cpp/cpp.h"

namespace quindle::cpp {

// ---- Reports (cpp.cpp) ---------------------------------------------------

struct Place {
    const char* file;
    int line;
    int column;
};

void report(Severity, const Place&, const char* format, ...) __attribute__((format(printf, 3, 4)));
const Options& options();
// The folder of the library's headers for this run, or null.
const char* system_dir();

// ---- The source reader (reader.cpp) --------------------------------------

// One logical line as read: splices joined, comments replaced, each
// character with its place.
struct RawLine {
    std::array<char, max_line + 1> text;
    std::array<int, max_line + 1> lines;
    std::array<int, max_line + 1> columns;
    int length;
    int first_line;
    const char* file;  // the name the line is reported under
};

void reset_reader();
// Opens a file above the current one (the main file first); false when it
// cannot be read. conditional_base: the conditionals open at that time.
bool push_file(const char* path, int conditional_base);
void pop_file();
int file_depth();  // 1 while the main file is read
// The current file's name as opened (for the folder of "..." includes) and
// as reported.
const char* file_path();
const char* presumed_name();
int conditional_base();  // the conditional depth when the file was opened
// The next logical line of the current file; false at its end.
bool read_line(RawLine&);
// Gives the line back, to be read again next.
void unread_line(const RawLine&);
// #line: the next line is number line of a file now called name (null
// keeps the name).
void set_line(int line, const char* name);
// Keeps a copy of text for the whole run; null when the room is used up.
const char* keep_name(const char* text, int length);

// ---- Tokens (lexer.cpp) --------------------------------------------------

enum class Kind : unsigned char { identifier, number, character, string, punctuator, other, placemarker, paste };

// The length of the preprocessing token at text (of n characters, n > 0)
// and its kind.
int token_length(const char* text, int n, Kind& kind);
bool is_space(char c);

struct Token {
    const char* text;
    int length;
    Kind kind;
    bool space;     // white space before it
    bool original;  // straight from the source, not made by an expansion
    int hide;       // hide set: the macros not to expand it again
    int line, column;
    int next;  // the next token of its list, -1 at the end
};

constexpr int no_token = -1;

// The tokens, hide sets and spellings of the line being worked on; all of
// it is given back before each line. When the room runs out, room_full()
// turns true, no more is handed out (-1, null) and the line is cut short.
void reset_line_room();
bool room_full();
int new_token(const Token&);
Token& token(int index);
char* new_chars(int n);
// Lexes text (a source line) into a list of original tokens.
int lex_line(const RawLine&, int from);
bool is_punctuator(int t, const char* spelling);
bool spelled(int t, const char* spelling, int n);

int hide_add(int set, int macro);
int hide_union(int a, int b);
int hide_both(int a, int b);
bool hidden(int set, int macro);

// ---- Macros (macros.cpp, expand.cpp) --------------------------------------

void reset_macros();
// Looks a name up: the macro's index, or -1.
int find_macro(const char* name, int length);
void define_macro(int name_token, const Place& where);  // #define, from its name on
void undefine_macro(int name_token, const Place& where);  // #undef, from its name on
// Expands every macro of the list (head: its first token); more lines may
// be drawn in when a function-like macro's call goes on there.
int expand_list(int head, bool may_extend);
// A list of the #if: defined X and defined(X) turned into 1 and 0, then
// expanded, into result; false after a reported error.
bool expand_condition(int head, int& result);
// The characters of a token list as a line of text, into out.
void emit_line(int head, const RawLine& raw, Line& out);

// Draws the next line of source into the list after token last, for the
// call of a function-like macro that goes on there; false when no line can
// come (the file ends, or a directive comes) or, with only_call, when the
// next line that is not blank does not start with "(".
bool extend_line(int last, bool only_call);

// ---- #if (expression.cpp) --------------------------------------------------

// The value of the expression in the list, 0 after a reported error.
// name: "if" or "elif", for the reports.
bool evaluate_condition(int head, const Place& directive, const char* name);

// ---- Directives (directives.cpp) -------------------------------------------

// Clears the directives' state for a new run: the open conditionals and
// the count of #include directives carried out.
void reset_directives();
bool skipping();
// A line that starts with #: hash is its # token.
void directive(int hash);
// The end of a file: conditionals it left open are reported.
void close_conditionals();

}  // namespace quindle::cpp
