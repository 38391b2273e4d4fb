// The V1.2 lines, their lexical checks, and their compilation through the
// trees, a function at a time while the V1.2 front end reads on.
#include "driver/v12tree.h"

#include <array>
#include <csetjmp>
#include <cstring>

#include "cgen/cgen.h"
#include "cparse/dialect.h"
#include "cparse/lexer.h"
#include "cparse/parser.h"
#include "ctree/ctree.h"
#include "diagnostics/errors.h"
#include "opt/opt.h"
#include "optimizer/optimizer.h"
#include "output/output.h"
#include "source/preprocessor.h"

namespace quindle {

namespace {

// The lines since the last function was compiled through the trees, each
// ended by a 0: the declarations between two functions and the next
// function. A function whose lines do not fit is left to the V1.2 path.
constexpr int chunk_capacity = 64 * 1024;
std::array<char, chunk_capacity> chunk{};
int chunk_fill = 0;
int read_at = 0;
int lines_read = 0;
bool refused = false;
int brace_depth = 0;
const char* line_file = nullptr;

// The trees and the V1.2 reading take their labels from counters of their
// own; the V1.2 reading's code is thrown away.
int16_t tree_label = 0;
int16_t v12_label = 0;
std::jmp_buf bail;
cparse::Backend backend;

// What a character of a kept line is to tokens_agree, one look-up for
// each: most of a line is names and blanks.
enum class CharClass : uint8_t { other, blank, letter, digit };

constexpr std::array<CharClass, 256> char_classes = [] {
    std::array<CharClass, 256> classes{};
    for (int c = 'a'; c <= 'z'; ++c) classes[static_cast<std::size_t>(c)] = CharClass::letter;
    for (int c = 'A'; c <= 'Z'; ++c) classes[static_cast<std::size_t>(c)] = CharClass::letter;
    classes['_'] = CharClass::letter;
    for (int c = '0'; c <= '9'; ++c) classes[static_cast<std::size_t>(c)] = CharClass::digit;
    classes[' '] = CharClass::blank;
    classes['\t'] = CharClass::blank;
    return classes;
}();

CharClass class_of(char c) { return char_classes[static_cast<unsigned char>(c)]; }
bool is_letter(char c) { return class_of(c) == CharClass::letter; }
bool is_digit(char c) { return class_of(c) == CharClass::digit; }
// A letter or a digit (the last two classes): a character of a name
// after its first.
bool is_name_char(char c) { return class_of(c) >= CharClass::letter; }

struct Word {
    const char* text;
    int length;
};

// C's words that V1.2 does not know (to V1.2 they are names); char, int,
// if, else, while, break, continue and return mean the same to both.
constexpr Word c_only_words[] = {
    {"auto", 4},   {"case", 4},     {"const", 5},  {"default", 7},  {"do", 2},       {"double", 6},
    {"enum", 4},   {"extern", 6},   {"float", 5},  {"for", 3},      {"goto", 4},     {"long", 4},
    {"register", 8}, {"short", 5},  {"signed", 6}, {"sizeof", 6},   {"static", 6},   {"struct", 6},
    {"switch", 6}, {"typedef", 7},  {"union", 5},  {"unsigned", 8}, {"void", 4},     {"volatile", 8},
};

constexpr int c_only_word_count = static_cast<int>(sizeof c_only_words / sizeof c_only_words[0]);

// Where the words of each first letter begin in c_only_words (they are in
// alphabetical order), for 'a' to 'z' and one past: a name is compared
// with the few words of its own letter alone.
constexpr std::array<int8_t, 27> first_of_letter = [] {
    std::array<int8_t, 27> first{};
    int k = 0;
    for (int letter = 0; letter < 27; ++letter) {
        while (k < c_only_word_count && c_only_words[k].text[0] - 'a' < letter) ++k;
        first[static_cast<std::size_t>(letter)] = static_cast<int8_t>(k);
    }
    return first;
}();

bool is_c_only_word(const char* word, int length) {
    if (length < 2 || length > 8 || word[0] < 'a' || word[0] > 'z') return false;
    auto letter = static_cast<std::size_t>(word[0] - 'a');
    for (int k = first_of_letter[letter]; k < first_of_letter[letter + 1]; ++k) {
        const Word& w = c_only_words[k];
        if (w.length == length && std::memcmp(w.text, word, static_cast<std::size_t>(length)) == 0) return true;
    }
    return false;
}

// The length of the operator or punctuator V1.2 reads as C does at at, or
// 0: C's longer tokens that begin like one of them (a compound assignment,
// &&, ||, ->) and the characters V1.2 has no operator for.
int punct_length(const char* at) {
    char c = at[0];
    char d = at[1];
    switch (c) {
        case '(': case ')': case '[': case ']': case '{': case '}': case ';': case ',': return 1;
        case '=': return d == '=' ? 2 : 1;
        case '!': return d == '=' ? 2 : 0;
        case '+': case '-':
            if (d == c) return 2;
            return d == '=' || (c == '-' && d == '>') ? 0 : 1;
        case '<': case '>':
            if (d == c) return at[2] == '=' ? 0 : 2;
            return d == '=' ? 2 : 1;
        case '&': case '|': return d == c || d == '=' ? 0 : 1;
        case '^': case '*': case '/': case '%': return d == '=' ? 0 : 1;
        default: return 0;
    }
}

enum class Last { Other, String, OpenParen };

// The tokens of one line, as the C89 lexer will take them: false where
// one might mean something else to it.
bool tokens_agree(const char* at) {
    Last last = Last::Other;
    while (*at != 0) {
        CharClass kind = class_of(*at);
        if (kind == CharClass::blank) {
            ++at;
            continue;
        }
        int c = static_cast<unsigned char>(*at);
        if (c < 32 || c > 126 || c == '\\') return false;
        if (kind == CharClass::letter) {
            const char* start = at;
            while (is_name_char(*at)) ++at;
            int length = static_cast<int>(at - start);
            if (is_c_only_word(start, length)) return false;
            // (char) and (int): a cast to C, a call to V1.2.
            if (last == Last::OpenParen) {
                bool type_word = (length == 3 && std::strncmp(start, "int", 3) == 0) ||
                                 (length == 4 && std::strncmp(start, "char", 4) == 0);
                if (type_word) return false;
            }
            last = Last::Other;
            continue;
        }
        if (kind == CharClass::digit) {
            // 010 is ten to V1.2; numbers up to 65535 the dialect wraps
            // to ints as V1.2 does.
            if (c == '0' && is_digit(at[1])) return false;
            long value = 0;
            while (is_digit(*at)) {
                value = value * 10 + (*at++ - '0');
                if (value > 65535) return false;
            }
            if (is_letter(*at) || *at == '.') return false;
            last = Last::Other;
            continue;
        }
        if (c == '"') {
            if (last == Last::String) return false;  // joined by C
            ++at;
            while (*at != 0 && *at != '"') ++at;
            if (*at == 0) return false;
            ++at;
            last = Last::String;
            continue;
        }
        if (c == '\'') {
            // One character or two ('ab' is 'a' * 256 + 'b' in both); ''
            // and longer ones are V1.2's own.
            if (at[1] == 0 || at[1] == '\'') return false;
            int n = at[2] == '\'' ? 1 : (at[2] != 0 && at[3] == '\'') ? 2 : 0;
            if (n == 0) return false;
            at += n + 2;
            last = Last::Other;
            continue;
        }
        if (c == '/' && (at[1] == '*' || at[1] == '/')) return false;
        int n = punct_length(at);
        if (n == 0) return false;
        if (c == '{') ++brace_depth;
        if (c == '}') --brace_depth;
        last = n == 1 && c == '(' ? Last::OpenParen : Last::Other;
        at += n;
    }
    return true;
}

bool starts_with_word(const char* at, const char* word) {
    std::size_t n = std::strlen(word);
    return std::strncmp(at, word, n) == 0 && (at[n] == 0 || at[n] == ' ' || at[n] == '\t');
}

// The line ends a function: its last character closes the outermost brace
// (a string or a character constant ends in a quote).
bool ends_function(const char* line, int length) {
    while (length > 0 && (line[length - 1] == ' ' || line[length - 1] == '\t')) --length;
    return brace_depth == 0 && length > 0 && line[length - 1] == '}';
}

void compile_chunk(bool last);

// A line as the V1.2 reader left it: kept, or (a directive the V1.2 front
// end has done) passed over. Once a function's lines are all kept, they go
// through the trees.
void keep_v12_line(const char* line) {
    if (refused) return;
    const char* at = line;
    while (*at == ' ' || *at == '\t') ++at;
    if (*at == '#') {
        // #define and #include between the functions; #asm, and any
        // directive inside a function, go to the V1.2 path.
        if (brace_depth == 0 && (starts_with_word(at, "#define") || starts_with_word(at, "#include"))) return;
        refused = true;
        return;
    }
    if (!tokens_agree(at)) {
        refused = true;
        return;
    }
    int n = static_cast<int>(std::strlen(line));
    if (chunk_fill + n + 1 > chunk_capacity) {
        refused = true;
        return;
    }
    std::memcpy(chunk.data() + chunk_fill, line, static_cast<std::size_t>(n + 1));
    chunk_fill += n + 1;
    if (ends_function(line, n)) compile_chunk(false);
}

// The C89 lexer's lines, from the kept ones. Diagnostics are never shown
// in the dialect, so the places only need to be some place.
bool next_kept_line(cpp::Line& out) {
    if (read_at >= chunk_fill) return false;
    const char* line = chunk.data() + read_at;
    int n = static_cast<int>(std::strlen(line));
    read_at += n + 1;
    ++lines_read;
    if (n > cpp::max_line) n = cpp::max_line;
    std::memcpy(out.text.data(), line, static_cast<std::size_t>(n));
    out.text[static_cast<std::size_t>(n)] = 0;
    out.length = n;
    out.file = line_file;
    // Each character's place is this line and its column from 1: the C89
    // lexer reckons them so for the dialect's lines, and the tables of
    // places are left unfilled.
    out.line = lines_read;
    return true;
}

// The output goes to the file for the trees' code, and back to the
// discarded code of the V1.2 reading (or, at the end, stays with the file).
// The trees' code goes through the optimizer's window, whose thread (where
// one runs) goes on through the V1.2 reading and is stopped at the end
// only.
void enter_trees() {
    v12_label = next_label;
    next_label = tree_label;
    optimize_code = true;
    discard_output(false);
}

void leave_trees(bool back_to_v12) {
    tree_label = next_label;
    if (!back_to_v12) {
        flush_output();
        return;
    }
    next_label = v12_label;
    optimize_code = false;
    discard_output(true);
}

// The lines kept so far through the trees (after the last function, the
// end of the translation unit too). A V1.2 error ends the trees' part: the
// output is not kept then.
void compile_chunk(bool last) {
    if (error_count != 0) refused = true;
    if (!refused) {
        enter_trees();
        read_at = 0;
        if (setjmp(bail) == 0) {
            cparse::parse_declarations_at_hand();
            if (last && !cparse::v12_refused()) {
                cparse::end_translation_unit();
                out_comment_mark();
                out_text(" compiled through the trees (-O2)");
                out_newline();
                write_trailer();
            }
        }
        if (cparse::v12_refused()) refused = true;
        leave_trees(!last);
    }
    chunk_fill = 0;
}

}  // namespace

void start_v12_trees(const char* file_name, bool define_globals) {
    chunk_fill = 0;
    lines_read = 0;
    refused = false;
    brace_depth = 0;
    line_file = file_name;
    tree_label = next_label;
    ctree::reset_arenas();
    cgen::start_generator();
    cparse::start_lexer(nullptr, 0, cpp::Options{});
    backend.function = opt::generate_function;
    backend.object = opt::generate_object;
    cparse::start_v12_dialect(next_kept_line, &bail);
    cparse::start_translation_unit(backend, define_globals);
    enter_trees();
    write_header();
    leave_trees(true);
    preprocessed_line_observer = keep_v12_line;
}

bool finish_v12_trees() {
    preprocessed_line_observer = nullptr;
    compile_chunk(true);
    cparse::end_v12_dialect();
    if (refused) next_label = v12_label;
    optimize_code = true;
    discard_output(false);
    // The file is whole (the window's thread over) before the V1.2 path
    // may drop it and begin another.
    flush_output();
    return !refused;
}

}  // namespace quindle
