// The line buffer, line reading and the scanner primitives.
#include "source/scanner.h"

#include "host/host.h"
#include "output/output.h"
#include "run/run.h"
#include "source/include.h"
#include "source/place.h"
#include "source/preprocessor.h"
#include "source/traps.h"

namespace quindle {

std::array<char, line_size> source_line{};
int16_t line_pos = 0;
int16_t line_number = 0;

int current_char() { return source_line[static_cast<std::size_t>(line_pos)] & 127; }

int peek_char() {
    if (at_line_end()) return 0;
    return source_line[static_cast<std::size_t>(line_pos + 1)] & 127;
}

int take_char() {
    int c = current_char();
    if (!at_line_end()) ++line_pos;
    return c;
}

void clear_line() {
    line_pos = 0;
    source_line[0] = 0;
}

int take_input_char() {
    while (at_line_end()) {
        if (end_of_input) return 0;
        read_source_line();
        preprocess_line();
    }
    return take_char();
}

int take_raw_char() {
    if (at_line_end()) read_source_line();
    if (end_of_input) return 0;
    return take_char();
}

// Reads one physical line (or a 79-character piece of a longer one) from the
// file; a longer line's next character begins the next piece. Returns false
// when the file's text has ended.
static bool piece_cut = false;  // the last line read is a piece that ends inside its physical line
static bool line_goes_on = false;  // the piece before it did so

static bool read_physical_line(int file) {
    LineEnd how;
    line_pos = static_cast<int16_t>(read_file_line(file, source_line.data(), line_size - 1, how));
    line_goes_on = piece_cut;
    piece_cut = how == LineEnd::full;
    // The end of the text is no line of the file, unless a last line
    // without its line end stands before it.
    if (how != LineEnd::end_of_text || line_pos != 0) note_piece_read(line_pos, how == LineEnd::full);
    return how != LineEnd::end_of_text;
}

// A file whose text ended with a last line without a line end stays open
// until the next line is wanted, so that this last line is still compiled
// in its own file's context. (Closed at once, an include file's last line
// would run in the including file's context, and an "#include" there would
// open the file again and again instead of being refused as nested.)
static int ended_file = 0;

static void close_ended_file(int file) {
    close_file(file);
    if (include_file != 0 && file == include_file) {
        close_include();
    } else {
        input_file = 0;
    }
}

void reset_line_reader() {
    ended_file = 0;
    piece_cut = false;
    line_goes_on = false;
    clear_line();
}

void read_source_line() {
    for (;;) {
        if (ended_file != 0) {
            int file = ended_file;
            ended_file = 0;
            close_ended_file(file);
        }
        if (input_file == 0) open_input();
        if (end_of_input) return;
        int file = include_file != 0 ? include_file : input_file;
        clear_line();
        bool more = read_physical_line(file);
        source_line[static_cast<std::size_t>(line_pos)] = 0;
        line_number = static_cast<int16_t>(line_number + 1);
        if (line_pos != 0) {
            if (!more) ended_file = file;
            keep_raw_line();
            if (piece_cut && !line_goes_on && command_mode) warn_long_line();
            break;
        }
        if (!more) close_ended_file(file);
    }
    if (echo_source && preprocess_enabled) {
        out_comment_mark();
        out_text(source_line.data());
        out_newline();
    }
    line_pos = 0;
}

void skip_more_blanks() {
    for (;;) {
        if (at_line_end()) {
            read_source_line();
            preprocess_line();
            if (end_of_input) return;
            // A line that preprocessing left empty (a comment alone) is
            // passed over like any line end.
            continue;
        }
        int c = current_char();
        if (c == ' ' || c == '\t') {
            take_char();
        } else {
            return;
        }
    }
}

int names_equal(const char* a, const char* b, int limit) {
    int i = 0;
    while (i < limit && a[i] == b[i] && a[i] != 0) ++i;
    if (is_name_char(a[i]) || is_name_char(b[i])) return 0;
    return i;
}

bool match_keyword(const char* word, int length) {
    skip_blanks();
    int n = names_equal(cursor_text(), word, length);
    if (n == 0) return false;
    line_pos = static_cast<int16_t>(line_pos + n);
    return true;
}

void skip_junk() {
    int c = take_input_char();
    if (is_name_char(c)) {
        while (is_name_char(current_char())) take_char();
    } else {
        while (!is_name_char(current_char()) && current_char() != 0) take_char();
    }
    skip_blanks();
}

bool read_number(int16_t& result) {
    bool negative = false;
    // Most numbers have no sign: the loop below begins only at one.
    skip_blanks();
    int first = *cursor_text();
    while (first == '+' || first == '-') {
        bool matched = false;
        if (match_text("+")) matched = true;
        if (match_text("-")) {
            matched = true;
            negative = !negative;
        }
        if (!matched) break;
    }
    if (!is_digit(current_char())) return false;
    // The digits end at the line's end at the latest: the terminator is no
    // digit.
    const char* at = cursor_text();
    uint16_t value = 0;
    for (; is_digit(*at); ++at) value = static_cast<uint16_t>(value * 10 + ((*at & 127) - '0'));
    line_pos = static_cast<int16_t>(at - source_line.data());
    if (negative) value = static_cast<uint16_t>(0 - value);
    result = static_cast<int16_t>(value);
    return true;
}

// The literal that begins with quote, already taken: passed over to its
// closing quote, or to the line's end.
static void pass_literal(int quote) {
    while (current_char() != quote && !at_line_end()) take_char();
    take_char();
}

// From the open at the cursor (if one stands there) to its matching close,
// over lines, literals whole; at most to the end of the input.
void pass_balanced(int open, int close) {
    skip_blanks();
    if (current_char() != open) return;
    int depth = 0;
    for (;;) {
        int c = take_input_char();
        if (c == 0) return;  // the end of the input
        if (c == '"' || c == '\'') {
            pass_literal(c);
        } else if (c == open) {
            ++depth;
        } else if (c == close && --depth == 0) {
            return;
        }
    }
}

// Up to (not past) the comma or semicolon that ends an item of a list, or,
// through_semicolon, past the semicolon that ends a statement.
void pass_item(bool through_semicolon) {
    int depth = 0;
    for (;;) {
        skip_blanks();
        int c = current_char();
        if (c == 0) return;
        if (depth == 0 && (c == ';' || (c == ',' && !through_semicolon))) {
            if (c == ';' && through_semicolon) take_char();
            return;
        }
        take_char();
        if (c == '"' || c == '\'') pass_literal(c);
        if (c == '(' || c == '{' || c == '[') ++depth;
        if ((c == ')' || c == '}' || c == ']') && depth > 0) --depth;
    }
}

}  // namespace quindle
