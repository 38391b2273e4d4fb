// Preprocessing of source lines and the macro table.
#include "source/preprocessor.h"

#include <cstring>

#include "diagnostics/errors.h"
#include "driver/driver.h"
#include "source/scanner.h"

namespace quindle {

std::array<char, 80> expanded_line{};
int16_t expanded_pos = 0;
std::array<char, macro_table_size> macro_table{};
int16_t macro_fill = 0;
int preprocess_enabled = 1;

// Set when a byte of the definition being stored did not fit.
static bool macro_overflow = false;

// An index of the definitions by name, so that a lookup does not walk the
// whole table. Each slot holds a definition's start plus one, 0 when empty;
// the table holds fewer than 1000 definitions, so slots never run out.
constexpr int macro_index_size = 2048;
static std::array<int16_t, macro_index_size> macro_index{};

static int macro_slot(const char* name) {
    return name_slot(macro_index, name, [](int start) { return macro_table.data() + start; });
}

void clear_macros() {
    macro_fill = 0;
    macro_index.fill(0);
}

int keep_char(int c) {
    expanded_line[static_cast<std::size_t>(expanded_pos)] = static_cast<char>(c);
    if (expanded_pos < 79) ++expanded_pos;
    return c;
}

// Keeps a character taken from the raw line; a byte that is 0 in its low
// 7 bits would end the line early, so it is left out.
static void keep_taken(int c) {
    if (c != 0) keep_char(c);
}

// A string or character literal, copied exactly; a literal that the line end
// cuts off is reported and closed.
static void copy_literal(char quote, const char* message) {
    keep_char(quote);
    take_char();
    while (current_char() != quote) {
        if (at_line_end()) {
            report_error(message);
            break;
        }
        keep_taken(take_char());
    }
    take_char();
    keep_char(quote);
}

// A comment, from "/*" to the first "*/", over any number of lines. Nothing
// of it is kept, so the text before and after it is joined.
static void skip_comment() {
    take_raw_char();
    take_raw_char();
    for (;;) {
        if (current_char() == '*' && peek_char() == '/') break;
        if (at_line_end()) {
            read_source_line();
        } else {
            take_raw_char();
        }
        if (end_of_input) break;
    }
    take_raw_char();
    take_raw_char();
}

// Keeps n characters at once when they fit before the last position, which
// is where keep_char would pile up the characters of an overlong line.
static void keep_text(const char* text, int n) {
    if (expanded_pos + n < 79) {
        std::memcpy(expanded_line.data() + expanded_pos, text, static_cast<std::size_t>(n));
        expanded_pos = static_cast<int16_t>(expanded_pos + n);
        return;
    }
    for (int k = 0; k < n; ++k) keep_char(text[k]);
}

static void copy_name() {
    std::array<char, 9> name{};
    int n = 0;
    const char* at = cursor_text();
    int length = 0;
    while (is_name_char(at[length])) {
        if (n < 8) name[static_cast<std::size_t>(n++)] = static_cast<char>(at[length] & 127);
        ++length;
    }
    line_pos = static_cast<int16_t>(line_pos + length);
    name[static_cast<std::size_t>(n)] = 0;
    int text = macro_fill != 0 ? find_macro(name.data()) : 0;
    if (text != 0) {
        const char* replacement = macro_table.data() + text;
        keep_text(replacement, static_cast<int>(std::strlen(replacement)));
    } else {
        keep_text(name.data(), n);
    }
}

// How the preprocessor treats a character (its low 7 bits).
enum class CharKind : uint8_t { Plain, Blank, Quote, Apostrophe, Slash, Letter, Nothing };

constexpr std::array<CharKind, 128> char_kinds = [] {
    std::array<CharKind, 128> kinds{};
    for (int c = 0; c < 128; ++c) {
        CharKind kind = CharKind::Plain;
        if (c == ' ' || c == '\t') kind = CharKind::Blank;
        if (c == '"') kind = CharKind::Quote;
        if (c == '\'') kind = CharKind::Apostrophe;
        if (c == '/') kind = CharKind::Slash;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') kind = CharKind::Letter;
        if (c == 0) kind = CharKind::Nothing;  // a byte whose low 7 bits are 0 is left out
        kinds[static_cast<std::size_t>(c)] = kind;
    }
    return kinds;
}();

void preprocess_line() {
    if (!preprocess_enabled) return;
    line_pos = 0;
    expanded_pos = 0;
    while (!at_line_end()) {
        int c = current_char();
        switch (char_kinds[static_cast<std::size_t>(c)]) {
            case CharKind::Blank:
                keep_char(' ');
                while (current_char() == ' ' || current_char() == '\t') take_char();
                break;
            case CharKind::Quote: copy_literal('"', "missing quote"); break;
            case CharKind::Apostrophe: copy_literal('\'', "missing apostrophe"); break;
            case CharKind::Letter: copy_name(); break;
            case CharKind::Slash:
                if (peek_char() == '*') {
                    skip_comment();
                    break;
                }
                keep_char(c);
                ++line_pos;
                break;
            case CharKind::Plain:
                keep_char(c);
                ++line_pos;
                break;
            case CharKind::Nothing: ++line_pos; break;
        }
    }
    keep_char(0);
    if (expanded_pos >= 79) report_error("line too long");
    expanded_pos = 0;
    line_pos = 0;
    // The terminator stands at position 79 at the latest.
    expanded_line[79] = 0;
    source_line = expanded_line;
}

// Stores one byte of a definition. Position 2999 and beyond are never
// written: a definition that does not fit is dropped whole by define_macro.
int store_macro_char(int c) {
    if (macro_fill < macro_table_limit) {
        macro_table[static_cast<std::size_t>(macro_fill)] = static_cast<char>(c);
        ++macro_fill;
    } else {
        macro_overflow = true;
    }
    return c;
}

// A definition is its name, a terminator, its text and a terminator. One
// that does not fit whole is dropped whole, so that the table never ends in
// a name without its text and no lookup can read past the table.
void define_macro() {
    std::array<char, 9> name{};
    if (!read_name(name.data())) {
        error_illegal_name();
        clear_line();
        return;
    }
    int16_t start = macro_fill;
    macro_overflow = false;
    for (int k = 0;; ++k) {
        store_macro_char(name[static_cast<std::size_t>(k)]);
        if (name[static_cast<std::size_t>(k)] == 0) break;
    }
    while (current_char() == ' ' || current_char() == '\t') take_char();
    for (;;) {
        int c = take_char();
        store_macro_char(c);
        if (c == 0) break;
    }
    if (macro_overflow) {
        macro_fill = start;
        report_error("macro table full");
        return;
    }
    // The first definition of a name is the one that counts.
    int slot = macro_slot(name.data());
    if (macro_index[static_cast<std::size_t>(slot)] == 0) {
        macro_index[static_cast<std::size_t>(slot)] = static_cast<int16_t>(start + 1);
    }
    if (macro_fill >= macro_table_limit) report_error("macro table full");
}

int find_macro(const char* name) {
    int16_t entry = macro_index[static_cast<std::size_t>(macro_slot(name))];
    if (entry == 0) return 0;
    int k = entry - 1;
    while (macro_table[static_cast<std::size_t>(k)] != 0) ++k;
    return k + 1;
}

}  // namespace quindle
