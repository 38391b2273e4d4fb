// Line buffer and scanner primitives. The compiler holds exactly one source
// line with a cursor; every parsing routine looks at the text only through
// these primitives. Those that skip blanks read (and preprocess) further lines
// at the end of a line, so the source is free-format.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace quindle {

constexpr int line_size = 80;  // 79 characters and the terminator

extern std::array<char, line_size> source_line;
extern int16_t line_pos;     // the cursor: index of the next character to consume
extern int16_t line_number;  // lines read from the current file, empty ones included

int current_char();
int peek_char();
int take_char();
void clear_line();
int take_input_char();
int take_raw_char();
void read_source_line();
// Starts the line reader afresh for a new compilation.
void reset_line_reader();
// skip_blanks when the cursor does not stand on a plain character.
void skip_more_blanks();
int names_equal(const char* a, const char* b, int limit);
bool match_keyword(const char* word, int length);
// The character classes look at the low 7 bits only, through a table made
// when the compiler is built: one load in place of a chain of ranges.
enum CharClass : unsigned char { class_letter = 1, class_digit = 2 };

inline constexpr std::array<unsigned char, 128> char_classes = [] {
    std::array<unsigned char, 128> table{};
    for (int c = 0; c < 128; ++c) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        table[static_cast<std::size_t>(c)] = static_cast<unsigned char>((letter ? class_letter : 0) | (digit ? class_digit : 0));
    }
    return table;
}();

constexpr bool is_letter(int c) { return (char_classes[static_cast<std::size_t>(c & 127)] & class_letter) != 0; }

constexpr bool is_digit(int c) { return (char_classes[static_cast<std::size_t>(c & 127)] & class_digit) != 0; }

constexpr bool is_name_char(int c) { return char_classes[static_cast<std::size_t>(c & 127)] != 0; }
void skip_junk();
bool read_number(int16_t& result);
// For the command line's passing over of C that V1.2 lacks: from the open
// at the cursor (if one stands there) to its matching close, over lines,
// literals whole; and up to (not past) the comma or semicolon that ends an
// item of a list, or, through_semicolon, past the semicolon that ends a
// statement. Both stop at the end of the input.
void pass_balanced(int open, int close);
void pass_item(bool through_semicolon);

// names_equal(a, b, 8) for two terminated names of at most 8 characters, as
// the tables hold them: an exact comparison.
inline bool same_name(const char* a, const char* b) {
    while (*a == *b && *a != 0) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// A hash of a name's first 8 characters, for the tables' lookup indexes.
inline unsigned name_hash(const char* name) {
    unsigned h = 2166136261u;
    for (int i = 0; i < 8 && is_name_char(name[i]); ++i) h = (h ^ static_cast<unsigned char>(name[i])) * 16777619u;
    return h;
}

// Whether the cursor stands on the terminator (a byte whose low 7 bits are
// 0 is not the end of the line).
inline bool at_line_end() { return source_line[static_cast<std::size_t>(line_pos)] == 0; }

// The line at the cursor.
inline const char* cursor_text() { return source_line.data() + line_pos; }

// The slot of name in an index by name of Size slots (a power of two), each
// holding a position plus one, 0 when empty: the slot that holds the name,
// or the empty one where it belongs. name_at(position) is the name stored at
// a position. The index must keep an empty slot.
template <std::size_t Size, typename NameAt>
int name_slot(const std::array<int16_t, Size>& slots, const char* name, NameAt name_at) {
    static_assert((Size & (Size - 1)) == 0, "the index has a power of two slots");
    unsigned slot = name_hash(name) & (Size - 1);
    for (;;) {
        int16_t entry = slots[slot];
        if (entry == 0 || same_name(name, name_at(entry - 1))) return static_cast<int>(slot);
        slot = (slot + 1) & (Size - 1);
    }
}

// Skips blanks, reading further lines at the end of a line. Most calls
// find a character that is neither a blank nor the end and return at once.
[[gnu::always_inline]] inline void skip_blanks() {
    unsigned char c = static_cast<unsigned char>(source_line[static_cast<std::size_t>(line_pos)]);
    // Preprocessing leaves single blanks between the words; one is passed
    // here.
    if (c == ' ' && line_pos < line_size - 1) {
        ++line_pos;
        c = static_cast<unsigned char>(source_line[static_cast<std::size_t>(line_pos)]);
    }
    if (c > ' ' && c < 128) return;
    skip_more_blanks();
}

// How many characters of literal begin text: all of them or none.
inline int prefix_length(const char* text, const char* literal) {
    int i = 0;
    for (;;) {
        if (literal[i] == 0) return i;
        if (text[i] != literal[i]) return 0;
        ++i;
    }
}

// Consumes literal when the text at the cursor begins with it; for a
// cursor that already stands past blanks (skip_blanks would leave it).
[[gnu::always_inline]] inline bool match_here(const char* literal) {
    int n = prefix_length(cursor_text(), literal);
    if (n == 0) return false;
    line_pos = static_cast<int16_t>(line_pos + n);
    return true;
}

// After blanks, consumes literal when the text begins with it.
[[gnu::always_inline]] inline bool match_text(const char* literal) {
    skip_blanks();
    return match_here(literal);
}

// After blanks, whether a semicolon or the line's end (a byte that is 0 in
// its low 7 bits) stands at the cursor; nothing is consumed.
inline bool at_statement_end() {
    skip_blanks();
    char c = *cursor_text();
    return c == ';' || (c & 127) == 0;
}

// The raw bytes that are name characters.
inline constexpr std::array<bool, 256> name_bytes = [] {
    std::array<bool, 256> table{};
    for (int b = 0; b < 256; ++b) table[static_cast<std::size_t>(b)] = is_name_char(b);
    return table;
}();

// A name at the cursor (read_name: after blanks) into a buffer of 9 bytes:
// its first 8 characters are stored (by their low 7 bits, with the
// terminator) and the rest is passed over. False, consuming nothing more, when no letter stands
// there. What the buffer holds after the terminator is not to be relied on.
inline bool read_name_here(char* buffer) {
    const char* at = cursor_text();
    if (!is_letter(*at)) return false;
    // The preprocessor has cut every name to 8 characters; should a longer
    // one still arrive, only its first 8 are stored and the rest is skipped.
    int length = 0;
    while (name_bytes[static_cast<unsigned char>(at[length])]) ++length;
    int n = length < 8 ? length : 8;
    if (at + 8 <= source_line.data() + source_line.size()) {
        // Eight bytes at once; the terminator ends the name, and what
        // follows it is left as it came.
        uint64_t word;
        std::memcpy(&word, at, sizeof word);
        word &= 0x7F7F7F7F7F7F7F7Fu;
        std::memcpy(buffer, &word, sizeof word);
    } else {
        for (int k = 0; k < n; ++k) buffer[k] = static_cast<char>(at[k] & 127);
    }
    buffer[n] = 0;
    line_pos = static_cast<int16_t>(line_pos + length);
    return true;
}

inline bool read_name(char* buffer) {
    skip_blanks();
    return read_name_here(buffer);
}

}  // namespace quindle
