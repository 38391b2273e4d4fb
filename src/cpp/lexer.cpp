// Preprocessing tokens, and the room of the line being worked on: its
// tokens, hide sets and the spellings made while expanding it.
#include <cstring>

#include "cpp/internal.h"

namespace quindle::cpp {
namespace {

constexpr int token_room = 32768;
constexpr int hide_room = 32768;
constexpr int char_room = 131072;

// Tokens link to each other by index into this array, which never moves, so a Token reference
// stays good until reset_line_room() lets its slot be filled again.
std::array<Token, token_room> tokens;
int token_fill = 0;

struct HideNode {
    int macro;
    int next;  // 0 ends the set
};
// A set is the index of its first node, and sets share tails: with macro 5 in node 1, adding macro
// 9 makes node 2 pointing to 1, so set 2 holds both and set 1 still holds only 5. A node must
// therefore not change once handed out.
std::array<HideNode, hide_room> hide_nodes;
int hide_fill = 1;  // node 0 is the empty set

std::array<char, char_room> chars;
int char_fill = 0;

// Stays true after the first refusal, even if a smaller request fits later, until
// reset_line_room().
bool full = false;

bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_char(char c) { return is_name_start(c) || is_digit(c); }

// A backslash takes the next character with it, so "a\"b" is one literal of 6 characters. The i +
// 1 < n test keeps a backslash at the end from stepping past n.
int quoted_length(const char* text, int n) {
    char quote = text[0];
    int i = 1;
    while (i < n && text[i] != quote) i += (text[i] == '\\' && i + 1 < n) ? 2 : 1;
    return i < n ? i + 1 : n;  // an unclosed literal runs to the end of the line
}

// Takes more than valid numbers, as the standard's preprocessing numbers do: 1.5e+3 is one token,
// but so is 0xE+1, because the + follows an E. The value is checked only when #if needs it.
int number_length(const char* text, int n) {
    int i = 1;
    while (i < n) {
        char c = text[i];
        if ((c == '+' || c == '-') && (text[i - 1] == 'e' || text[i - 1] == 'E')) {
            ++i;
        } else if (is_name_char(c) || c == '.') {
            ++i;
        } else {
            break;
        }
    }
    return i;
}

// The first match wins, so a spelling must stand before its own prefixes: with << ahead of <<=,
// the latter would split in two.
constexpr const char* punctuators[] = {
    "...", "<<=", ">>=", "->", "++", "--", "<<", ">>", "<=", ">=", "==", "!=", "&&", "||",
    "*=",  "/=",  "%=",  "+=", "-=", "&=", "^=", "|=", "##",
};

int punctuator_length(const char* text, int n) {
    for (const char* p : punctuators) {
        int length = static_cast<int>(std::strlen(p));
        if (length <= n && std::memcmp(text, p, static_cast<std::size_t>(length)) == 0) return length;
    }
    return 1;
}

}  // namespace

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

int token_length(const char* text, int n, Kind& kind) {
    char c = text[0];
    // Tested before names, or the L would become an identifier of its own.
    if (c == 'L' && n > 1 && (text[1] == '"' || text[1] == '\'')) {
        // L"..." and L'...' are one token each: wide ones
        kind = text[1] == '"' ? Kind::string : Kind::character;
        return 1 + quoted_length(text + 1, n - 1);
    }
    if (is_name_start(c)) {
        int i = 1;
        while (i < n && is_name_char(text[i])) ++i;
        kind = Kind::identifier;
        return i;
    }
    if (is_digit(c) || (c == '.' && n > 1 && is_digit(text[1]))) {
        kind = Kind::number;
        return number_length(text, n);
    }
    if (c == '"' || c == '\'') {
        kind = c == '"' ? Kind::string : Kind::character;
        return quoted_length(text, n);
    }
    // strchr also finds the terminating null of its list, so a null character has to be ruled out
    // separately; it becomes Kind::other.
    if (std::strchr("[](){}.&*+-~!/%<>^|?:;=,#", c) != nullptr && c != 0) {
        kind = Kind::punctuator;
        return punctuator_length(text, n);
    }
    kind = Kind::other;
    return 1;
}

void reset_line_room() {
    token_fill = 0;
    hide_fill = 1;
    char_fill = 0;
    full = false;
}

bool room_full() { return full; }

// The copy's link is cleared, so a token copied from another list does not drag the rest of that
// list along.
int new_token(const Token& t) {
    if (token_fill == token_room) {
        full = true;
        return no_token;
    }
    tokens[static_cast<std::size_t>(token_fill)] = t;
    tokens[static_cast<std::size_t>(token_fill)].next = no_token;
    return token_fill++;
}

Token& token(int index) { return tokens[static_cast<std::size_t>(index)]; }

char* new_chars(int n) {
    if (n < 0 || n > char_room - char_fill) {
        full = true;
        return nullptr;
    }
    char* at = chars.data() + char_fill;
    char_fill += n;
    return at;
}

// An empty line and a lack of room both give no_token; room_full() tells them apart.
int lex_line(const RawLine& raw, int from) {
    // The line's characters are copied, so that its tokens outlive the
    // buffer it was read into.
    int n = raw.length - from;
    char* text = new_chars(n + 1);
    if (text == nullptr) return no_token;
    std::memcpy(text, raw.text.data() + from, static_cast<std::size_t>(n));
    text[n] = 0;
    int head = no_token;
    int last = no_token;
    int i = 0;
    bool space = false;
    while (i < n) {
        if (is_space(text[i])) {
            space = true;
            ++i;
            continue;
        }
        Token t{};
        t.text = text + i;
        t.length = token_length(text + i, n - i, t.kind);
        t.space = space;
        t.original = true;
        // The text was copied from position from on, but the places are indexed by the whole line,
        // hence from + i.
        t.line = raw.lines[static_cast<std::size_t>(from + i)];
        t.column = raw.columns[static_cast<std::size_t>(from + i)];
        int index = new_token(t);
        // The tokens linked so far remain a properly ended list.
        if (index == no_token) break;
        if (last == no_token) {
            head = index;
        } else {
            token(last).next = index;
        }
        last = index;
        i += t.length;
        space = false;
    }
    return head;
}

// Comparing lengths first keeps < from matching <<, and memcmp within the token.
bool spelled(int t, const char* spelling, int n) {
    return t != no_token && token(t).length == n && std::memcmp(token(t).text, spelling, static_cast<std::size_t>(n)) == 0;
}

bool is_punctuator(int t, const char* spelling) {
    return t != no_token && token(t).kind == Kind::punctuator && spelled(t, spelling, static_cast<int>(std::strlen(spelling)));
}

// ---- Hide sets: short unordered lists of macro indexes -------------------

bool hidden(int set, int macro) {
    for (int n = set; n != 0; n = hide_nodes[static_cast<std::size_t>(n)].next) {
        if (hide_nodes[static_cast<std::size_t>(n)].macro == macro) return true;
    }
    return false;
}

// Without room the set comes back lacking the macro, and only room_full() shows it.
int hide_add(int set, int macro) {
    if (hidden(set, macro)) return set;
    if (hide_fill == hide_room) {
        full = true;
        return set;
    }
    hide_nodes[static_cast<std::size_t>(hide_fill)] = {macro, set};
    return hide_fill++;
}

// Builds on a and adds just what it lacks: {5} with {7, 5} costs one new node.
int hide_union(int a, int b) {
    for (int n = b; n != 0; n = hide_nodes[static_cast<std::size_t>(n)].next) {
        a = hide_add(a, hide_nodes[static_cast<std::size_t>(n)].macro);
    }
    return a;
}

// The intersection is built from new nodes, leaving both sets as they were: {9, 5} and {5, 3} give
// {5}.
int hide_both(int a, int b) {
    int set = 0;
    for (int n = a; n != 0; n = hide_nodes[static_cast<std::size_t>(n)].next) {
        int macro = hide_nodes[static_cast<std::size_t>(n)].macro;
        if (hidden(b, macro)) set = hide_add(set, macro);
    }
    return set;
}

}  // namespace quindle::cpp
