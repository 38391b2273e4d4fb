// C constructs that V1.2 lacks: named, then passed over.
#include "statements/foreign.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "diagnostics/errors.h"
#include "source/scanner.h"
#include "statements/statements.h"

namespace quindle {
namespace {

// The words looked for have two characters at least; most statements that
// begin with a word's first letter differ from it in the second ("fn(x);"
// against "for"), which is tested first.
bool at_word(const char* word) {
    skip_blanks();
    const char* at = cursor_text();
    if (at[0] != word[0] || at[1] != word[1]) return false;
    return names_equal(at, word, static_cast<int>(std::strlen(word))) != 0;
}

void take_word(const char* word) { line_pos = static_cast<int16_t>(line_pos + std::strlen(word)); }

// "'WORD' is not part of the V1.2 language; use ..." for the keyword at the
// cursor, which is then taken.
void report_keyword(const char* word, const char* instead) {
    std::array<char, 160> message{};
    std::snprintf(message.data(), message.size(), "'%s' is not part of the V1.2 language; %s", word, instead);
    report_error(message.data());
    take_word(word);
}

// The directive at the cursor, "#" and its word, as text.
void directive_name(std::array<char, 16>& name) {
    const char* at = cursor_text();
    std::size_t n = 1;
    while (n < name.size() - 1 && is_name_char(at[n])) ++n;
    std::memcpy(name.data(), at, n);
    name[n] = 0;
}

const char not_a_directive[] = "'%s' is not part of the V1.2 language; only #include, #define and #asm are";

// The directive at the cursor named in form (with its name for %s); the
// rest of its line is passed over.
void report_directive(const char* form) {
    std::array<char, 16> name{};
    directive_name(name);
    std::array<char, 160> message{};
    std::snprintf(message.data(), message.size(), form, name.data());
    report_error(message.data());
    clear_line();
}

bool pass_loop(const char* word) {
    report_keyword(word, "use while, or -std=c89");
    if (word[0] == 'f') {
        pass_balanced('(', ')');
        compile_statement();
        return true;
    }
    compile_statement();
    if (match_keyword("while", 5)) pass_balanced('(', ')');
    expect_semicolon();
    return true;
}

}  // namespace

[[gnu::cold]] bool pass_foreign_statement() {
    skip_blanks();
    switch (current_char()) {
        case 'f': return at_word("for") && pass_loop("for");
        case 'd': return at_word("do") && pass_loop("do");
        case 's':
            if (!at_word("switch")) return false;
            report_keyword("switch", "use if and else, or -std=c89");
            pass_balanced('(', ')');
            pass_balanced('{', '}');
            return true;
        case 'g':
            if (!at_word("goto")) return false;
            report_keyword("goto", "use while, break and continue");
            pass_item(true);
            return true;
        case '#':
            if (prefix_length(cursor_text(), "#asm") != 0) return false;
            if (prefix_length(cursor_text(), "#include") != 0 || prefix_length(cursor_text(), "#define") != 0) {
                report_directive("'%s' stands only outside functions in V1.2");
            } else {
                report_directive(not_a_directive);
            }
            return true;
        default: return false;
    }
}

[[gnu::cold]] bool pass_foreign_directive() {
    skip_blanks();
    if (current_char() != '#') return false;
    report_directive(not_a_directive);
    return true;
}

namespace {

const char* past_blanks(const char* at) {
    while (*at == ' ' || *at == '\t') ++at;
    return at;
}

const char* past_name(const char* at) {
    while (is_name_char(*at)) ++at;
    return at;
}

// The matching ")" of the "(" at at, on this line; null when it is not there.
const char* closing_paren(const char* at) {
    int depth = 0;
    for (; *at != 0; ++at) {
        if (*at == '(') ++depth;
        if (*at == ')' && --depth == 0) return at;
    }
    return nullptr;
}

}  // namespace

[[gnu::cold]] bool pass_result_type() {
    skip_blanks();
    const char* start = cursor_text();
    const char* word_end = past_name(start);
    std::size_t word_length = static_cast<std::size_t>(word_end - start);
    bool type_word = (word_length == 3 && (std::strncmp(start, "int", 3) == 0)) ||
                     (word_length == 4 && (std::strncmp(start, "char", 4) == 0 || std::strncmp(start, "void", 4) == 0));
    if (!type_word) return false;
    const char* name = past_blanks(word_end);
    while (*name == '*' || *name == ' ') ++name;
    if (!is_letter(*name)) return false;
    const char* name_end = past_name(name);
    const char* paren = past_blanks(name_end);
    if (*paren != '(') return false;
    std::array<char, 160> message{};
    int name_length = static_cast<int>(name_end - name);
    const char* close = closing_paren(paren);
    if (close != nullptr && (*past_blanks(close + 1) == ';' || *past_blanks(close + 1) == ',')) {
        std::snprintf(message.data(), message.size(),
                      "a function declaration is not part of the V1.2 language; '%.*s' is known by its definition",
                      name_length, name);
        report_error(message.data());
        pass_item(true);
        return true;
    }
    std::snprintf(message.data(), message.size(),
                  "a result type before a function's name is not part of the V1.2 language; begin the definition with '%.*s('",
                  name_length, name);
    report_error(message.data());
    line_pos = static_cast<int16_t>(name - source_line.data());
    return true;
}

}  // namespace quindle
