// The kept V1.2 lines, their lexical checks, and their compilation through
// the trees.
#include "driver/v12tree.h"

#include <array>
#include <csetjmp>
#include <cstring>
#include <cstdio>
#include <cstdlib>

#include "cgen/cgen.h"
#include "cparse/dialect.h"
#include "cparse/lexer.h"
#include "cparse/parser.h"
#include "ctree/ctree.h"
#include "opt/opt.h"
#include "output/output.h"
#include "source/preprocessor.h"

namespace quindle {

namespace {

// The lines, each ended by a 0. A program whose lines do not fit is left
// to the V1.2 path.
constexpr int kept_capacity = 4 << 20;
std::array<char, kept_capacity> kept{};
int kept_fill = 0;
int read_at = 0;
int lines_read = 0;
bool refused = false;
int brace_depth = 0;
const char* line_file = nullptr;

bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The words of C that V1.2 knows; every other one is a name to V1.2.
bool is_c_only_word(const char* word, int length) {
    static const char* const v12_words[] = {"char", "int", "if", "else", "while", "break", "continue", "return"};
    static const char* const c_words[] = {
        "auto",   "break",  "case",    "char",     "const",    "continue", "default", "do",
        "double", "else",   "enum",    "extern",   "float",    "for",      "goto",    "if",
        "int",    "long",   "register", "return",  "short",    "signed",   "sizeof",  "static",
        "struct", "switch", "typedef", "union",    "unsigned", "void",     "volatile", "while",
    };
    auto is = [&](const char* w) { return static_cast<int>(std::strlen(w)) == length && std::strncmp(w, word, static_cast<std::size_t>(length)) == 0; };
    for (const char* w : v12_words) {
        if (is(w)) return false;
    }
    for (const char* w : c_words) {
        if (is(w)) return true;
    }
    return false;
}

// The operators and punctuators V1.2 reads as C does, the longer first.
const char* const v12_puncts[] = {"++", "--", "<<", ">>", "<=", ">=", "==", "!=", "(", ")", "[", "]", "{", "}",
                                  ";",  ",",  "=",  "|",  "^",  "&",  "<",  ">",  "+",  "-",  "*", "/", "%"};
// C's longer tokens that begin like one of them: a compound assignment, &&, ||, ->.
const char* const c_puncts[] = {"<<=", ">>=", "&&", "||", "->", "*=", "/=", "%=", "+=", "-=", "&=", "^=", "|="};

int punct_length(const char* at) {
    for (const char* p : c_puncts) {
        if (std::strncmp(at, p, std::strlen(p)) == 0) return 0;
    }
    for (const char* p : v12_puncts) {
        if (std::strncmp(at, p, std::strlen(p)) == 0) return static_cast<int>(std::strlen(p));
    }
    return 0;
}

enum class Last { Other, String, OpenParen };

// The tokens of one line, as the C89 lexer will take them: false where
// one might mean something else to it.
bool tokens_agree(const char* at) {
    Last last = Last::Other;
    while (*at != 0) {
        int c = static_cast<unsigned char>(*at);
        if (c == ' ' || c == '\t') {
            ++at;
            continue;
        }
        if (c < 32 || c > 126 || c == '\\') return false;
        if (is_letter(c)) {
            const char* start = at;
            while (is_letter(*at) || is_digit(*at)) ++at;
            int length = static_cast<int>(at - start);
            if (is_c_only_word(start, length)) return false;
            // (char) and (int): a cast to C, a call to V1.2.
            bool type_word = (length == 3 && std::strncmp(start, "int", 3) == 0) || (length == 4 && std::strncmp(start, "char", 4) == 0);
            if (type_word && last == Last::OpenParen) return false;
            last = Last::Other;
            continue;
        }
        if (is_digit(c)) {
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

// A line as the V1.2 reader left it: kept, or (a directive the V1.2 front
// end has done) passed over.
void keep_v12_line(const char* line) {
    if (refused) return;
    const char* at = line;
    while (*at == ' ' || *at == '\t') ++at;
    if (*at == '#') {
        // #define and #include between the functions; #asm, and any
        // directive inside a function, go to the V1.2 path.
        if (brace_depth == 0 && (starts_with_word(at, "#define") || starts_with_word(at, "#include"))) return;
        if (std::getenv("V12WHY")) std::fprintf(stderr, "DEBUG line %s\n", line);
        refused = true;
        return;
    }
    if (!tokens_agree(at)) {
        if (std::getenv("V12WHY")) std::fprintf(stderr, "DEBUG line %s\n", line);
        refused = true;
        return;
    }
    int n = static_cast<int>(std::strlen(line));
    if (kept_fill + n + 1 > kept_capacity) {
        refused = true;
        return;
    }
    std::memcpy(kept.data() + kept_fill, line, static_cast<std::size_t>(n + 1));
    kept_fill += n + 1;
}

// The C89 lexer's lines, from the kept ones. Diagnostics are never shown
// in the dialect, so the places only need to be some place.
bool next_kept_line(cpp::Line& out) {
    if (read_at >= kept_fill) return false;
    const char* line = kept.data() + read_at;
    int n = static_cast<int>(std::strlen(line));
    read_at += n + 1;
    ++lines_read;
    if (std::getenv("V12LINES")) std::fprintf(stderr, "DEBUG %d: %s\n", lines_read, line);
    if (n > cpp::max_line) n = cpp::max_line;
    std::memcpy(out.text.data(), line, static_cast<std::size_t>(n));
    out.text[static_cast<std::size_t>(n)] = 0;
    out.length = n;
    out.file = line_file;
    out.line = lines_read;
    for (int k = 0; k < n; ++k) {
        out.lines[static_cast<std::size_t>(k)] = lines_read;
        out.columns[static_cast<std::size_t>(k)] = k + 1;
    }
    return true;
}

}  // namespace

void start_keeping_v12_lines() {
    kept_fill = 0;
    refused = false;
    brace_depth = 0;
    preprocessed_line_observer = keep_v12_line;
}

void stop_keeping_v12_lines() { preprocessed_line_observer = nullptr; }

bool compile_kept_v12_lines(const char* file_name, bool define_globals) {
    if (refused) return false;
    read_at = 0;
    lines_read = 0;
    line_file = file_name;
    ctree::reset_arenas();
    cgen::start_generator();
    cparse::start_lexer(nullptr, 0, cpp::Options{});
    cparse::Backend backend;
    backend.function = opt::generate_function;
    backend.object = opt::generate_object;
    static std::jmp_buf bail;
    cparse::start_v12_dialect(next_kept_line, &bail);
    if (setjmp(bail) == 0) {
        write_header();
        cparse::parse_translation_unit(backend, define_globals);
        out_comment_mark();
        out_text(" compiled through the trees (-O)");
        out_newline();
        write_trailer();
    }
    cparse::end_v12_dialect();
    return !cparse::v12_refused();
}

}  // namespace quindle
