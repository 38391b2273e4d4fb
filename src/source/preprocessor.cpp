// Preprocessing of source lines and the macro table.
#include "source/preprocessor.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "diagnostics/errors.h"
#include "run/run.h"
#include "source/place.h"
#include "source/scanner.h"
#include "source/traps.h"

namespace quindle {

std::array<char, 80> expanded_line{};
int16_t expanded_pos = 0;
std::array<char, macro_table_size> macro_table{};
int16_t macro_fill = 0;
int preprocess_enabled = 1;
void (*preprocessed_line_observer)(const char* line) = nullptr;

// Set when a byte of the definition being stored did not fit.
static bool macro_overflow = false;

// An index of the definitions by name, so that a lookup does not walk the
// whole table. Each slot holds a definition's start plus one, 0 when empty;
// the table holds fewer than 1000 definitions, so slots never run out.
constexpr int macro_index_size = 2048;
static std::array<int16_t, macro_index_size> macro_index{};

// Which first two characters begin some macro's name (the second is 0 for
// a one-character name). A name that begins otherwise is no macro, and is
// kept without a lookup.
static std::array<uint64_t, 128 * 128 / 64> macro_starts{};
// Which characters begin some macro's name: most names are told by their
// first character alone.
static std::array<uint64_t, 2> macro_firsts{};

static int macro_slot(const char* name) {
    return name_slot(macro_index, name, [](int start) { return macro_table.data() + start; });
}

void clear_macros() {
    macro_fill = 0;
    macro_index.fill(0);
    macro_starts.fill(0);
    macro_firsts.fill(0);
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
    bool first_backslash = true;
    while (current_char() != quote) {
        if (at_line_end()) {
            report_error(message);
            break;
        }
        // On the command line a backslash is warned of; an escaped quote,
        // named as an error, is left out, so that the literal goes on.
        if (command_mode && current_char() == '\\') {
            bool escaped_quote = note_backslash(quote, first_backslash);
            first_backslash = false;
            keep_taken(take_char());
            // The character after it belongs to the sequence: it is no
            // backslash of its own.
            if (escaped_quote) take_char();
            else if (!at_line_end() && current_char() != quote) keep_taken(take_char());
            continue;
        }
        keep_taken(take_char());
    }
    take_char();
    keep_char(quote);
}

// How the preprocessor treats a raw byte of the line. Every byte counts by
// its low 7 bits, except that only a byte that is 0 ends the line; one that
// is 0 in its low 7 bits only is left out.
enum class CharKind : uint8_t { Plain, Blank, Quote, Apostrophe, Slash, Letter, Nothing, End };

constexpr CharKind kind_of(int b) {
    int c = b & 127;
    if (b == 0) return CharKind::End;
    if (c == 0) return CharKind::Nothing;
    if (c == ' ' || c == '\t') return CharKind::Blank;
    if (c == '"') return CharKind::Quote;
    if (c == '\'') return CharKind::Apostrophe;
    if (c == '/') return CharKind::Slash;
    if (is_letter(c)) return CharKind::Letter;
    return CharKind::Plain;
}

constexpr std::array<CharKind, 256> char_kinds = [] {
    std::array<CharKind, 256> kinds{};
    for (int b = 0; b < 256; ++b) kinds[static_cast<std::size_t>(b)] = kind_of(b);
    return kinds;
}();

// The raw bytes where a comment may end or its line ends: the rest of a
// comment is passed over a byte at a time without further tests.
constexpr std::array<bool, 256> comment_stops = [] {
    std::array<bool, 256> table{};
    for (int b = 0; b < 256; ++b) table[static_cast<std::size_t>(b)] = b == 0 || (b & 127) == '*';
    return table;
}();

inline std::size_t byte_at(const char* at) { return static_cast<unsigned char>(*at); }

// Passes over spaces eight at a time (indentation), as long as the raw
// line's buffer holds eight more bytes: a word of eight tells by its first
// byte that is no space how many spaces begin it. What follows the spaces
// (tabs, say) is left to the caller.
static const char* skip_spaces(const char* at) {
    uint64_t spaces;
    std::memset(&spaces, ' ', sizeof spaces);
    for (;;) {
        if (at + 8 > source_line.data() + source_line.size()) return at;
        uint64_t word;
        std::memcpy(&word, at, sizeof word);
        uint64_t others = word ^ spaces;
        if (others != 0) return at + __builtin_ctzll(others) / 8;
        at += 8;
    }
}

// Where a comment's text may end, from at on: the first byte whose low 7
// bits are "*", or the end of the line. Sixteen bytes are tested at once
// while the buffer holds them; stale bytes after the line's end are never
// reached, as the end stops the search.
static const char* find_comment_stop(const char* at) {
#if defined(__SSE2__)
    const char* end = source_line.data() + source_line.size();
    const __m128i low_bits = _mm_set1_epi8(127);
    const __m128i star = _mm_set1_epi8('*');
    const __m128i zero = _mm_setzero_si128();
    while (end - at >= 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(bytes, low_bits), star), _mm_cmpeq_epi8(bytes, zero));
        int mask = _mm_movemask_epi8(stops);
        if (mask != 0) return at + __builtin_ctz(static_cast<unsigned>(mask));
        at += 16;
    }
#endif
    while (!comment_stops[byte_at(at)]) ++at;
    return at;
}

// The end of a comment that begins at at (just after its "/*") and ends on
// the line: just after its "*/"; nullptr when the line ends first.
static const char* comment_end_on_line(const char* at) {
    for (;;) {
        at = find_comment_stop(at);
        if (*at == 0) return nullptr;
        if ((at[1] & 127) == '/') return at + 2;
        ++at;
    }
}

// On the command line, the place where a comment began, noted only when it
// may be needed: when the comment goes on past its first line, or the input
// has ended. The place is the cursor's at the comment's start, which stays
// the same while its line is the one read.
static void note_comment_at(int16_t start) {
    int16_t here = line_pos;
    line_pos = start;
    note_comment_start();
    line_pos = here;
}

// A comment, from "/*" to the first "*/", over any number of lines. Nothing
// of it is kept, so the text before and after it is joined.
static void skip_comment() {
    int16_t start = line_pos;
    bool noted = false;
    take_raw_char();
    take_raw_char();
    for (;;) {
        const char* at = find_comment_stop(cursor_text());
        line_pos = static_cast<int16_t>(at - source_line.data());
        if (current_char() == '*' && peek_char() == '/') break;
        if (at_line_end()) {
            if (command_mode && !noted) note_comment_at(start);
            noted = true;
            read_source_line();
        } else {
            take_raw_char();
        }
        if (end_of_input) break;
    }
    take_raw_char();
    take_raw_char();
    if (command_mode) {
        if (!noted && end_of_input) note_comment_at(start);
        note_comment_end();
    }
}

// The characters of the expanded line are kept through a cursor; like
// keep_char, it stops at the last position, where the characters of an
// overlong line pile up.
namespace {

struct Keeper {
    char* out = expanded_line.data();
    char* const last = expanded_line.data() + 79;

    void keep(char c) {
        *out = c;
        out += out < last ? 1 : 0;
    }

    // n characters at once when they fit before the last position.
    void keep_text(const char* text, int n) {
        if (out + n < last) {
            std::memcpy(out, text, static_cast<std::size_t>(n));
            out += n;
            return;
        }
        for (int k = 0; k < n; ++k) keep(text[k]);
    }

    // A name of n characters (at most 8) from text, which holds at least 8
    // bytes: when they fit, all 8 are copied at once and the cursor moves
    // by n.
    void keep_name(const char* text, int n) {
        if (out + 8 <= expanded_line.data() + expanded_line.size() && out + n < last) {
            std::memcpy(out, text, 8);
            out += n;
            return;
        }
        keep_text(text, n);
    }

    int16_t position() const { return static_cast<int16_t>(out - expanded_line.data()); }
    void move_to(int16_t position) { out = expanded_line.data() + position; }
};

// The key of a name's first two characters, of a name of length
// characters (the second counts as 0 for a name of one).
std::size_t start_key(const char* name, int length) {
    return static_cast<std::size_t>(name[0] & 127) * 128 + static_cast<std::size_t>(length > 1 ? name[1] & 127 : 0);
}

bool may_be_macro(const char* name, int length) {
    unsigned first = static_cast<unsigned>(name[0] & 127);
    if ((macro_firsts[first / 64] >> (first % 64) & 1) == 0) return false;
    std::size_t key = start_key(name, length);
    return (macro_starts[key / 64] >> (key % 64) & 1) != 0;
}

void note_macro_start(const char* name) {
    std::size_t key = start_key(name, name[0] != 0 ? static_cast<int>(std::strlen(name)) : 0);
    macro_starts[key / 64] |= uint64_t{1} << (key % 64);
    unsigned first = static_cast<unsigned>(name[0] & 127);
    macro_firsts[first / 64] |= uint64_t{1} << (first % 64);
}

// A name, cut to 8 characters, or the text of the macro it names. Returns
// where the raw line goes on. Most names are kept straight from the raw
// line; one with a byte above 127 is kept by its low 7 bits.
const char* copy_name(const char* at, Keeper& keeper) {
    const char* start = at;
    unsigned high = 0;
    for (; name_bytes[byte_at(at)]; ++at) high |= byte_at(at);
    if (at - start > 8 && command_mode) {
        line_pos = static_cast<int16_t>(start - source_line.data());
        note_cut_name(start, static_cast<int>(at - start));
    }
    int n = static_cast<int>(std::min<std::ptrdiff_t>(at - start, 8));
    std::array<char, 9> name{};
    const char* kept = start;
    if (high > 127 || start + 8 > source_line.data() + source_line.size()) {
        for (int k = 0; k < n; ++k) name[static_cast<std::size_t>(k)] = static_cast<char>(start[k] & 127);
        kept = name.data();
    }
    if (macro_fill != 0 && may_be_macro(kept, n)) {
        if (kept == start) std::memcpy(name.data(), start, static_cast<std::size_t>(n));
        name[static_cast<std::size_t>(n)] = 0;
        if (int text = find_macro(name.data()); text != 0) {
            const char* replacement = macro_table.data() + text;
            note_macro_text(keeper.position(), static_cast<int>(start - source_line.data()));
            keeper.keep_text(replacement, static_cast<int>(std::strlen(replacement)));
            record_shift(keeper.position(), static_cast<int>(at - source_line.data()));
            return at;
        }
    }
    keeper.keep_name(kept, n);
    note_shift(keeper.position(), static_cast<int>(at - source_line.data()));
    return at;
}

// Ordinary text sixteen bytes at a time: a stretch that preprocessing
// leaves exactly as it stands is copied whole. Such a stretch holds no
// byte the one-token path must see (the line's end, quotes, apostrophes,
// slashes, tabs, bytes above 127), no run of two or more blanks, no name
// that may be a macro, no run of more than 8 name characters and no letter
// right after a digit; and it ends neither inside a name nor inside a blank
// run. Returns where the one-token path goes on.
const char* keep_plain_chunks(const char* in, Keeper& keeper) {
#if defined(__SSE2__)
    const char* const end = source_line.data() + source_line.size();
    for (;;) {
        if (end - in < 16 || keeper.last - keeper.out < 16) return in;
        // Nearly half of the calls meet a byte for the one-token path, or
        // a run of blanks, at once: those are told by the first two bytes.
        if (CharKind kind = char_kinds[byte_at(in)]; kind != CharKind::Plain && kind != CharKind::Letter) {
            if (kind != CharKind::Blank || in[1] == ' ' || in[1] == '\t' || in[0] != ' ') return in;
        }
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        auto equal = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
        auto within = [](__m128i b, char low, char high) {
            return _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(static_cast<char>(low - 1))),
                                 _mm_cmplt_epi8(b, _mm_set1_epi8(static_cast<char>(high + 1))));
        };
        auto mask_of = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
        unsigned stops = mask_of(_mm_or_si128(_mm_or_si128(_mm_or_si128(equal(0), equal('"')), _mm_or_si128(equal('\''), equal('/'))), equal('\t'))) |
                         mask_of(bytes);
        unsigned first_stop = stops != 0 ? static_cast<unsigned>(__builtin_ctz(stops)) : 16;
        unsigned before_stop = (1u << first_stop) - 1;
        unsigned blanks = mask_of(equal(' ')) & before_stop;
        unsigned letters = mask_of(_mm_or_si128(within(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 'a', 'z'), equal('_'))) & before_stop;
        unsigned digits = mask_of(within(bytes, '0', '9')) & before_stop;
        unsigned names = letters | digits;
        // The byte before the first one is never a blank or a name
        // character: the one-token path consumes whole runs, and so does a
        // stretch.
        unsigned name_starts = names & ~(names << 1);
        unsigned blank_starts = blanks & ~(blanks << 1);
        auto run_start = [](unsigned starts, unsigned at) {
            return static_cast<unsigned>(31 - __builtin_clz(starts & ((2u << at) - 1)));
        };
        unsigned length = first_stop;
        auto end_at = [&](unsigned at) { length = std::min(length, at); };
        if (unsigned pairs = blanks & (blanks >> 1); pairs != 0) {
            end_at(run_start(blank_starts, static_cast<unsigned>(__builtin_ctz(pairs))));
        }
        // Where nine name characters in a row begin: runs of 2, 4, 8, 9.
        unsigned pairs_of_names = names & (names >> 1);
        unsigned fours = pairs_of_names & (pairs_of_names >> 2);
        unsigned long_names = fours & (fours >> 4) & (names >> 8);
        if (long_names != 0) end_at(run_start(name_starts, static_cast<unsigned>(__builtin_ctz(long_names))));
        if (unsigned after_digit = letters & (digits << 1); after_digit != 0) {
            end_at(run_start(name_starts, static_cast<unsigned>(__builtin_ctz(after_digit))));
        }
        // A run that reaches the next sixteen bytes, a tab or a byte above
        // 127 may go on there: it is left to what follows.
        bool may_go_on = first_stop == 16 || in[first_stop] == '\t' || byte_at(in + first_stop) > 127;
        if (length == first_stop && may_go_on && length != 0) {
            unsigned last = length - 1;
            if ((names >> last & 1) != 0) length = run_start(name_starts, last);
            else if ((blanks >> last & 1) != 0) length = run_start(blank_starts, last);
        }
        if (macro_fill != 0) {
            for (unsigned starts = name_starts & letters & ((1u << length) - 1); starts != 0; starts &= starts - 1) {
                unsigned at = static_cast<unsigned>(__builtin_ctz(starts));
                if (may_be_macro(in + at, (names >> (at + 1) & 1) != 0 ? 2 : 1)) {
                    length = at;
                    break;
                }
            }
        }
        if (length == 0) return in;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(keeper.out), bytes);
        keeper.out += length;
        in += length;
        if (length < 16) return in;
    }
#else
    (void)keeper;
    return in;
#endif
}

}  // namespace

// The literals and comments are handled through the cursor of the raw line
// (line_pos) and keep_char; the rest through pointers, the raw line being
// walked once.
void preprocess_line() {
    if (!preprocess_enabled) return;
    const char* const base = source_line.data();
    const char* in = base;
    Keeper keeper;
    auto through_cursor = [&](auto handle) {
        line_pos = static_cast<int16_t>(in - base);
        expanded_pos = keeper.position();
        handle();
        keeper.move_to(expanded_pos);
        in = base + line_pos;
        note_shift(keeper.position(), line_pos);
    };
    start_expanded_line();
    for (bool more = true; more;) {
        in = keep_plain_chunks(in, keeper);
        unsigned char b = static_cast<unsigned char>(*in);
        switch (char_kinds[b]) {
            case CharKind::End: more = false; break;
            case CharKind::Plain:
                keeper.keep(static_cast<char>(b & 127));
                ++in;
                break;
            case CharKind::Blank:
                keeper.keep(' ');
                ++in;
                in = skip_spaces(in);
                while (char_kinds[byte_at(in)] == CharKind::Blank) ++in;
                note_shift(keeper.position(), static_cast<int>(in - base));
                break;
            case CharKind::Letter: in = copy_name(in, keeper); break;
            case CharKind::Quote: through_cursor([] { copy_literal('"', "missing quote"); }); break;
            case CharKind::Apostrophe: through_cursor([] { copy_literal('\'', "missing apostrophe"); }); break;
            case CharKind::Slash:
                if ((in[1] & 127) == '*') {
                    // Most comments end on their line and are passed over
                    // here; one that goes on is followed over lines.
                    if (const char* end = comment_end_on_line(in + 2); end != nullptr) {
                        in = end;
                        note_shift(keeper.position(), static_cast<int>(in - base));
                        break;
                    }
                    through_cursor(skip_comment);
                    break;
                }
                if ((in[1] & 127) == '/' && command_mode) {
                    // Named on the command line, and the rest of the line
                    // taken as the comment it was meant to be.
                    line_pos = static_cast<int16_t>(in - base);
                    report_error("'//' comments are not part of the V1.2 language; write /* ... */, or use -std=c89");
                    while (*in != 0) ++in;
                    break;
                }
                keeper.keep('/');
                ++in;
                break;
            case CharKind::Nothing:
                ++in;
                note_shift(keeper.position(), static_cast<int>(in - base));
                break;
        }
    }
    line_pos = static_cast<int16_t>(in - base);
    expanded_pos = keeper.position();
    keep_char(0);
    if (expanded_pos >= 79) report_error("line too long");
    expanded_pos = 0;
    line_pos = 0;
    // The terminator stands at position 79 at the latest.
    expanded_line[79] = 0;
    source_line = expanded_line;
    finish_expanded_line();
    if (preprocessed_line_observer != nullptr) preprocessed_line_observer(source_line.data());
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
        note_macro_start(name.data());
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
