// Tokens from preprocessed lines, and the diagnostics.
#include "cparse/lexer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "cparse/dialect.h"
#include "ctree/ctree.h"
#include "diagnostics/errors.h"
#include "host/host.h"
#include "run/run.h"

namespace quindle::cparse {

namespace {

char** file_list = nullptr;
int file_count = 0;
int next_file = 0;
cpp::Options line_options;
bool reading = false;

// The line being read: large, so it lives here, not on the stack.
cpp::Line current;
int cursor = 0;           // in current.text
// The line came from the dialect's source: each character's place is its
// line and its column from 1, so the places are reckoned, not looked up.
bool simple_places = false;
bool in_comment = false;  // a /* comment goes on from an earlier line
const char* current_file = nullptr;

// The last lines read, for the source line under a diagnostic.
constexpr int kept_lines = 16;
constexpr int kept_line_capacity = 1024;
struct KeptLine {
    const char* file = nullptr;
    int line = 0;
    std::array<char, kept_line_capacity> text{};
};
std::array<KeptLine, kept_lines> kept{};
int kept_next = 0;

constexpr int ring_size = 4;  // a power of two: places wrap by a mask
std::array<Token, ring_size> ring{};
int ring_start = 0;  // the token at the cursor
int ring_fill = 0;   // tokens lexed ahead, from ring_start
// The bytes of the string literal in each place of the ring.
std::array<std::array<char, token_string_capacity>, ring_size> ring_bytes{};

int warnings = 0;
long taken = 0;
// The line of the last "floating point is not supported".
const char* refused_file = nullptr;
int refused_line = 0;

const char* const keywords[] = {
    "auto",   "break",  "case",    "char",     "const",  "continue", "default", "do",
    "double", "else",   "enum",    "extern",   "float",  "for",      "goto",    "if",
    "int",    "long",   "register", "return",  "short",  "signed",   "sizeof",  "static",
    "struct", "switch", "typedef", "union",    "unsigned", "void",   "volatile", "while",
};

// The length of each of a list of words.
template <std::size_t N>
std::array<int, N> lengths_of(const char* const (&words)[N]) {
    std::array<int, N> lengths{};
    for (std::size_t k = 0; k < N; ++k) lengths[k] = static_cast<int>(std::strlen(words[k]));
    return lengths;
}

// A list of words by their first character (less base): each row lists
// their indexes in the order of the list, ended by -1.
template <std::size_t Width, std::size_t Rows, std::size_t N>
std::array<std::array<int8_t, Width>, Rows> index_by_first(const char* const (&words)[N], int base) {
    std::array<std::array<int8_t, Width>, Rows> by_first{};
    for (auto& row : by_first) row.fill(-1);
    for (std::size_t k = 0; k < N; ++k) {
        auto& row = by_first[static_cast<std::size_t>(words[k][0] - base)];
        std::size_t n = 0;
        while (row[n] >= 0) ++n;
        row[n] = static_cast<int8_t>(k);
    }
    return by_first;
}

std::array<int, std::size(keywords)> keyword_lengths = lengths_of(keywords);

// The keywords by their first letter. At most six begin with one letter (s).
using KeywordList = std::array<int8_t, 7>;
std::array<KeywordList, 26> keywords_by_first = index_by_first<7, 26>(keywords, 'a');

// Punctuators, the longer ones first.
const char* const puncts[] = {
    "...", "<<=", ">>=", "->", "++", "--", "<<", ">>", "<=", ">=", "==", "!=", "&&", "||", "*=", "/=",
    "%=",  "+=",  "-=",  "&=", "^=", "|=", "[",  "]",  "(",  ")",  "{",  "}",  ".",  "&",  "*",  "+",
    "-",   "~",   "!",   "/",  "%",  "<",  ">",  "^",  "|",  "?",  ":",  ";",  "=",  ",",
};

std::array<int, std::size(puncts)> punct_lengths = lengths_of(puncts);

// The punctuators by their first character, the longer first. At most
// four begin with one character (<<=, <<, <=, <).
using PunctList = std::array<int8_t, 5>;
std::array<PunctList, 128> puncts_by_first = index_by_first<5, 128>(puncts, 0);

void keep_line() {
    KeptLine& k = kept[static_cast<std::size_t>(kept_next)];
    kept_next = (kept_next + 1) % kept_lines;
    k.file = current.file;
    k.line = current.line;
    std::size_t n = std::min(static_cast<std::size_t>(current.length), k.text.size() - 1);
    std::memcpy(k.text.data(), current.text.data(), n);
    k.text[n] = 0;
}

// The preprocessor's reports, in the same form as the parser's.
void report_from_preprocessor(cpp::Severity severity, const char* file, int line, int column, const char* message) {
    Level level = severity == cpp::Severity::error ? Level::error
                  : severity == cpp::Severity::warning ? Level::warning
                                                       : Level::note;
    if (line == 0) {
        // About the file as a whole: one that cannot be opened.
        write_plain_text(HostStream::standard_error, file);
        write_plain_text(HostStream::standard_error, ": ");
        write_plain_text(HostStream::standard_error, message);
        write_plain_text(HostStream::standard_error, "\n");
        if (level == Level::error) ++error_count;
        return;
    }
    diagnose(level, file, line, column, "%s", message);
}

// The next line, from the next file at the end of one; false at the end of all.
bool read_line() {
    if (LineSource source = v12_line_source()) {
        // The dialect shows no diagnostics: its lines are not kept for them.
        if (!source(current)) return false;
        simple_places = true;
        cursor = 0;
        current_file = current.file;
        return true;
    }
    for (;;) {
        if (reading && cpp::next_line(current)) {
            simple_places = false;
            cursor = 0;
            current_file = current.file;
            keep_line();
            return true;
        }
        reading = false;
        if (next_file >= file_count) return false;
        const char* name = file_list[next_file++];
        in_comment = false;
        if (cpp::start(line_options, name)) {
            reading = true;
            note_file_read(name);
        }
    }
}

int char_at(int k) { return k < current.length ? static_cast<unsigned char>(current.text[static_cast<std::size_t>(k)]) : 0; }

// The source line and column of the character at k of the line (past its
// end: just after its last character).
int line_at(int k) {
    if (simple_places || current.length == 0) return current.line;
    return current.lines[static_cast<std::size_t>(k < current.length ? k : current.length - 1)];
}

int column_at(int k) {
    if (simple_places) return (k < current.length ? k : current.length) + 1;
    if (current.length == 0) return 1;
    if (k < current.length) return current.columns[static_cast<std::size_t>(k)];
    return current.columns[static_cast<std::size_t>(current.length - 1)] + 1;
}

// The classes of the characters, one look-up for each test.
enum CharClass : uint8_t { name_start_class = 1, digit_class = 2, hex_class = 4, blank_class = 8 };
constexpr std::array<uint8_t, 256> char_classes = [] {
    std::array<uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        uint8_t k = 0;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') k |= name_start_class;
        if (c >= '0' && c <= '9') k |= digit_class | hex_class;
        if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) k |= hex_class;
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r') k |= blank_class;
        classes[static_cast<std::size_t>(c)] = k;
    }
    return classes;
}();
bool has_class(int c, uint8_t k) { return (char_classes[static_cast<std::size_t>(c & 255)] & k) != 0; }
bool is_name_start(int c) { return has_class(c, name_start_class); }
bool is_name_char(int c) { return has_class(c, name_start_class | digit_class); }
bool is_digit(int c) { return has_class(c, digit_class); }
bool is_hex(int c) { return has_class(c, hex_class); }
int hex_value(int c) { return is_digit(c) ? c - '0' : (c | 32) - 'a' + 10; }

// Moves the cursor past blanks and comments, reading lines as needed;
// false at the end of the text.
bool skip_space() {
    for (;;) {
        if (in_comment) {
            const char* text = current.text.data();
            while (cursor < current.length && !(text[cursor] == '*' && char_at(cursor + 1) == '/')) ++cursor;
            if (cursor >= current.length) {
                if (!read_line()) {
                    diagnose(Level::error, current_file, line_at(0), 1, "unterminated comment");
                    in_comment = false;
                    return false;
                }
                continue;
            }
            cursor += 2;
            in_comment = false;
        }
        if (cursor >= current.length) {
            if (!read_line()) return false;
            continue;
        }
        int c = char_at(cursor);
        if (has_class(c, blank_class)) {
            ++cursor;
        } else if (c == '/' && char_at(cursor + 1) == '*') {
            cursor += 2;
            in_comment = true;
        } else {
            return true;
        }
    }
}

void start_token(Token& t, TokenKind kind) {
    t.kind = kind;
    t.file = current_file;
    t.line = line_at(cursor);
    t.column = column_at(cursor);
    t.length = 0;
    t.value = 0;
    t.unsigned_suffix = false;
    t.long_suffix = false;
    t.decimal = true;
    t.wide = false;
}

// A constant's opening quote at the cursor (after the L of a wide one).
void start_quoted(Token& t, TokenKind kind, bool wide) {
    start_token(t, kind);
    t.wide = wide;
    cursor += wide ? 2 : 1;
}

void lex_name(Token& t) {
    start_token(t, TokenKind::Name);
    const char* text = current.text.data();
    int start = cursor;
    while (cursor < current.length && is_name_char(static_cast<unsigned char>(text[cursor]))) ++cursor;
    int n = std::min(cursor - start, name_capacity - 1);
    std::memcpy(t.name.data(), text + start, static_cast<std::size_t>(n));
    t.name[static_cast<std::size_t>(n)] = 0;
    if (n < 2 || n > 8 || t.name[0] < 'a' || t.name[0] > 'z') return;  // every keyword is 2 to 8 small letters
    const KeywordList& list = keywords_by_first[static_cast<std::size_t>(t.name[0] - 'a')];
    for (std::size_t k = 0; k < list.size() && list[k] >= 0; ++k) {
        int w = list[k];
        if (keyword_lengths[static_cast<std::size_t>(w)] == n && std::memcmp(keywords[w], t.name.data(), static_cast<std::size_t>(n)) == 0) {
            t.kind = TokenKind::Keyword;
            return;
        }
    }
}

void lex_number(Token& t) {
    start_token(t, TokenKind::Number);
    unsigned long value = 0;
    bool overflow = false;
    int base = 10;
    if (char_at(cursor) == '0' && (char_at(cursor + 1) | 32) == 'x' && is_hex(char_at(cursor + 2))) {
        base = 16;
        cursor += 2;
    } else if (char_at(cursor) == '0') {
        base = 8;
    }
    t.decimal = base == 10;
    bool bad_digit = false;
    for (;;) {
        int c = char_at(cursor);
        int digit = base == 16 ? (is_hex(c) ? hex_value(c) : -1) : (is_digit(c) ? c - '0' : -1);
        if (digit < 0) break;
        if (digit >= base) {
            if (!bad_digit) diagnose(Level::error, t.file, t.line, column_at(cursor), "invalid digit \"%c\" in octal constant", c);
            bad_digit = true;
            digit = 0;
        }
        // value is below 2^32 and base at most 16: the product fits in 64 bits.
        uint64_t wide = static_cast<uint64_t>(value) * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        if (wide > 0xFFFFFFFFULL) overflow = true;
        value = static_cast<unsigned long>(wide & 0xFFFFFFFFULL);
        ++cursor;
    }
    for (;;) {
        int c = char_at(cursor) | 32;
        if (c == 'u' && !t.unsigned_suffix) {
            t.unsigned_suffix = true;
        } else if (c == 'l' && !t.long_suffix) {
            t.long_suffix = true;
        } else {
            break;
        }
        ++cursor;
    }
    if (is_name_start(char_at(cursor)) || is_digit(char_at(cursor)) || char_at(cursor) == '.') {
        int start = cursor;
        while (is_name_start(char_at(cursor)) || is_digit(char_at(cursor)) || char_at(cursor) == '.') ++cursor;
        if (std::memchr(current.text.data() + start, '.', static_cast<std::size_t>(cursor - start)) != nullptr ||
            (base != 16 && (char_at(start) | 32) == 'e')) {
            refuse_floating_point(t.file, t.line, t.column);
        } else {
            diagnose(Level::error, t.file, t.line, column_at(start), "invalid suffix on integer constant");
        }
    }
    if (overflow) diagnose(Level::warning, t.file, t.line, t.column, "integer constant is too large for its type");
    t.value = value;
}

// One character of a character constant or string literal, escapes read.
int lex_char_in(const Token& t) {
    int c = char_at(cursor++);
    if (c != '\\') return c;
    int at = t.column;
    c = char_at(cursor++);
    switch (c) {
        case 'n': return 10;
        case 't': return 9;
        case 'r': return 13;
        case 'a': return 7;
        case 'b': return 8;
        case 'f': return 12;
        case 'v': return 11;
        case '\\':
        case '\'':
        case '"':
        case '?': return c;
        case 'x': {
            if (!is_hex(char_at(cursor))) {
                diagnose(Level::error, t.file, t.line, at, "\\x used with no following hex digits");
                return 0;
            }
            unsigned value = 0;
            bool wide = false;
            while (is_hex(char_at(cursor))) {
                value = value * 16 + static_cast<unsigned>(hex_value(char_at(cursor++)));
                if (value > 255) wide = true;
                value &= 0xFFF;
            }
            if (wide) diagnose(Level::error, t.file, t.line, at, "hex escape sequence out of range");
            return static_cast<int>(value & 255);
        }
        default:
            if (c >= '0' && c <= '7') {
                int value = c - '0';
                for (int k = 0; k < 2 && char_at(cursor) >= '0' && char_at(cursor) <= '7'; ++k) {
                    value = value * 8 + char_at(cursor++) - '0';
                }
                if (value > 255) diagnose(Level::error, t.file, t.line, at, "octal escape sequence out of range");
                return value & 255;
            }
            if (c == 0) {
                --cursor;
                return '\\';
            }
            diagnose(Level::warning, t.file, t.line, at, "unknown escape sequence: '\\%c'", c);
            return c;
    }
}

void lex_character(Token& t, bool wide) {
    start_quoted(t, TokenKind::Character, wide);
    unsigned long value = 0;
    int count = 0;
    while (cursor < current.length && char_at(cursor) != '\'') {
        int c = lex_char_in(t);
        if (wide) {
            // A wide character is the byte's own value (wchar_t is int
            // here, and each byte is one character); of several, GCC's
            // value is the last one's.
            value = static_cast<unsigned long>(c);
            ++count;
            continue;
        }
        // One character is a signed char widened; more make the value GCC
        // gives them: each shifts the earlier ones left by a byte.
        value = count == 0 ? static_cast<unsigned long>(static_cast<signed char>(c)) & 0xFFFFFFFFUL
                           : ((value << 8) | static_cast<unsigned long>(c)) & 0xFFFFFFFFUL;
        ++count;
    }
    if (cursor >= current.length) {
        diagnose(Level::error, t.file, t.line, t.column, "missing terminating ' character");
    } else {
        ++cursor;
    }
    if (count == 0) diagnose(Level::error, t.file, t.line, t.column, "empty character constant");
    if (count > 1 && wide) diagnose(Level::warning, t.file, t.line, t.column, "character constant too long for its type");
    if (count > 1 && !wide) diagnose(Level::warning, t.file, t.line, t.column, "multi-character character constant");
    t.value = value;
}

void lex_string(Token& t, bool wide) {
    start_quoted(t, TokenKind::String, wide);
    std::array<char, token_string_capacity>& bytes = ring_bytes[static_cast<std::size_t>(&t - ring.data())];
    t.bytes = bytes.data();
    bool full = false;
    while (cursor < current.length && char_at(cursor) != '"') {
        int c = lex_char_in(t);
        if (t.length < token_string_capacity - 1) {
            bytes[static_cast<std::size_t>(t.length++)] = static_cast<char>(c);
        } else {
            full = true;
        }
    }
    if (full) diagnose(Level::error, t.file, t.line, t.column, "string literal longer than %d bytes", token_string_capacity - 1);
    if (cursor >= current.length) {
        diagnose(Level::error, t.file, t.line, t.column, "missing terminating \" character");
    } else {
        ++cursor;
    }
}

void lex_punct(Token& t) {
    start_token(t, TokenKind::Punct);
    int first = char_at(cursor);
    const PunctList& candidates = puncts_by_first[static_cast<std::size_t>(first & 127)];
    // The line's text ends in a 0, so the characters after the first are
    // compared up to the end of the shorter.
    const char* at = current.text.data() + cursor;
    for (int k = 0; first < 128 && candidates[static_cast<std::size_t>(k)] >= 0; ++k) {
        int which = candidates[static_cast<std::size_t>(k)];
        const char* p = puncts[which];
        int n = punct_lengths[static_cast<std::size_t>(which)];
        if (cursor + n <= current.length && (n < 2 || at[1] == p[1]) && (n < 3 || at[2] == p[2])) {
            t.punct = {p[0], n > 1 ? p[1] : '\0', n > 2 ? p[2] : '\0', 0};
            cursor += n;
            return;
        }
    }
    int c = char_at(cursor);
    if (c >= 32 && c < 127) {
        diagnose(Level::error, t.file, t.line, t.column, "stray '%c' in program", c);
    } else {
        diagnose(Level::error, t.file, t.line, t.column, "stray '\\%o' in program", c);
    }
    ++cursor;
    t.punct = {';', 0, 0, 0};
    t.kind = TokenKind::End;  // read again by lex
}

void lex(Token& t) {
    for (;;) {
        if (!skip_space()) {
            start_token(t, TokenKind::End);
            t.punct[0] = 0;
            return;
        }
        int c = char_at(cursor);
        int quote = c == 'L' ? char_at(cursor + 1) : 0;
        if (quote == '\'') return lex_character(t, true);
        if (quote == '"') return lex_string(t, true);
        if (is_name_start(c)) return lex_name(t);
        if (is_digit(c) || (c == '.' && is_digit(char_at(cursor + 1)))) return lex_number(t);
        if (c == '\'') return lex_character(t, false);
        if (c == '"') return lex_string(t, false);
        lex_punct(t);
        if (t.kind == TokenKind::Punct) return;
    }
}

// The line of a report as it stands in its file, read again through the
// host (so that tabs and comments show as written); the preprocessed line
// when the file cannot be read again (standard input). Null when neither
// is at hand.
std::array<char, kept_line_capacity> report_line{};

const char* source_line_of(const char* file, int line) {
    if (file == nullptr || line <= 0) return nullptr;
    if (std::strcmp(file, "-") != 0) {
        int handle = open_file(file, "r");
        if (handle != 0) {
            bool found = false;
            for (int n = 1; n <= line; ++n) {
                LineEnd how = LineEnd::newline;
                int length = read_file_line(handle, report_line.data(), kept_line_capacity - 1, how);
                report_line[static_cast<std::size_t>(length)] = 0;
                // The rest of a line longer than the buffer is passed over.
                while (how == LineEnd::full) {
                    std::array<char, 256> rest{};
                    read_file_line(handle, rest.data(), static_cast<int>(rest.size()) - 1, how);
                }
                if (n == line) found = length > 0 || how != LineEnd::end_of_text;
                if (how == LineEnd::end_of_text) break;
            }
            close_file(handle);
            if (found) return report_line.data();
        }
    }
    for (const KeptLine& k : kept) {
        if (k.file != nullptr && k.line == line && std::strcmp(k.file, file) == 0) return k.text.data();
    }
    return nullptr;
}

Token& slot(int ahead) { return ring[static_cast<std::size_t>((ring_start + ahead) & (ring_size - 1))]; }

}  // namespace

void start_lexer(char** files, int count, const cpp::Options& options) {
    file_list = files;
    file_count = count;
    next_file = 0;
    line_options = options;
    line_options.report = report_from_preprocessor;
    line_options.file_read = note_file_read;
    reading = false;
    current.length = 0;
    current.line = 0;
    current.file = nullptr;
    cursor = 0;
    simple_places = false;
    in_comment = false;
    current_file = count > 0 ? files[0] : nullptr;
    for (KeptLine& k : kept) k.file = nullptr;
    kept_next = 0;
    ring_start = 0;
    ring_fill = 0;
    lexed_front = nullptr;
    warnings = 0;
    taken = 0;
    refused_file = nullptr;
    refused_line = 0;
}

const Token* lexed_front = nullptr;

const Token& peek_ahead(int ahead) {
    while (ring_fill <= ahead) lex(slot(ring_fill++));
    lexed_front = &slot(0);
    return slot(ahead);
}

const Token& next_token() {
    const Token& t = peek(0);
    ring_start = (ring_start + 1) & (ring_size - 1);
    --ring_fill;
    lexed_front = ring_fill > 0 ? &slot(0) : nullptr;
    ++taken;
    return t;
}

const Token& here() { return peek(0); }

bool is_punct(const Token& t, const char* text) { return t.kind == TokenKind::Punct && same_text(t.punct.data(), text); }
bool is_keyword(const Token& t, const char* word) { return t.kind == TokenKind::Keyword && same_text(t.name.data(), word); }
bool at_end() { return peek().kind == TokenKind::End; }

void take_more_lines() {
    for (int k = 0; k < ring_fill; ++k) {
        if (slot(k).kind == TokenKind::End) {
            ring_fill = k;
            lexed_front = ring_fill > 0 ? &slot(0) : nullptr;
            return;
        }
    }
}
long tokens_taken() { return taken; }

int warning_total() { return warnings; }

void refuse_floating_point(const char* file, int line, int column) {
    if (file == refused_file && line == refused_line) return;
    refused_file = file;
    refused_line = line;
    diagnose(Level::error, file, line, column, "floating point is not supported");
}

void diagnose(Level level, const char* file, int line, int column, const char* format, ...) {
    // -w and -Werror hold at both levels: a silenced warning shows nothing,
    // nor the notes that follow it; under -Werror it is an error.
    static bool last_shown = true;
    if (in_v12_dialect()) {
        if (level != Level::note) note_v12_diagnostic(level == Level::error, format);
        return;
    }
    if (level == Level::warning && warning_mode == WarningMode::silenced) {
        last_shown = false;
        return;
    }
    if (level == Level::warning && warning_mode == WarningMode::errors) level = Level::error;
    if (level == Level::note && !last_shown) return;
    last_shown = true;
    std::array<char, 512> message{};
    va_list args;
    va_start(args, format);
    std::vsnprintf(message.data(), message.size(), format, args);
    va_end(args);
    std::array<char, 64> numbers{};
    if (file != nullptr) {
        write_plain_text(HostStream::standard_error, file);
        std::snprintf(numbers.data(), numbers.size(), ":%d:%d: ", line, column);
        write_plain_text(HostStream::standard_error, numbers.data());
    } else {
        write_plain_text(HostStream::standard_error, "quindle: ");
    }
    const char* words = level == Level::error ? "error: " : level == Level::warning ? "warning: " : "note: ";
    write_plain_text(HostStream::standard_error, words);
    write_plain_text(HostStream::standard_error, message.data());
    write_plain_text(HostStream::standard_error, "\n");
    if (level == Level::error) {
        if (error_count < 1000000000) ++error_count;
    } else if (level == Level::warning) {
        ++warnings;
        if (warning_count < 1000000000) ++warning_count;
    }
    const char* text = source_line_of(file, line);
    if (text == nullptr) return;
    write_plain_text(HostStream::standard_error, text);
    write_plain_text(HostStream::standard_error, "\n");
    std::array<char, kept_line_capacity + 2> caret{};
    int n = 0;
    for (; n < column - 1 && n < kept_line_capacity - 1 && text[n] != 0; ++n) {
        caret[static_cast<std::size_t>(n)] = text[n] == '\t' ? '\t' : ' ';
    }
    caret[static_cast<std::size_t>(n)] = '^';
    write_plain_text(HostStream::standard_error, caret.data());
    write_plain_text(HostStream::standard_error, "\n");
}

void give_up(const char* message) {
    if (in_v12_dialect()) bail_out_of_v12();
    const Token& t = ring[static_cast<std::size_t>(ring_start)];
    diagnose(Level::error, t.file != nullptr ? t.file : current_file, t.line, t.column, "%s", message);
    abort_compilation();
}

}  // namespace quindle::cparse
