// Warnings for the traps of V1.2's source text.
#include "source/traps.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "diagnostics/errors.h"
#include "run/run.h"
#include "source/place.h"
#include "source/scanner.h"

namespace quindle {

[[gnu::cold]] void warn_long_line() {
    report_warning(
        "line longer than 79 characters; V1.2 reads it in pieces of 79, which can cut a name, a string or a '*/' in two");
}

namespace {

// Where the comment being passed over began; its line is shown only while
// it is still kept whole (comments are many, and their places seldom
// needed: none is copied).
SourcePlace comment_start;
uint64_t comment_start_serial = 0;

}  // namespace

[[gnu::cold]] void note_comment_start() {
    comment_start = place_of_cursor();
    comment_start_serial = lines_read();
}

[[gnu::cold]] void note_comment_end() {
    if (!end_of_input) return;
    report_warning("comment still open at the end of the input; the rest of the program is part of it");
    if (lines_read() - comment_start_serial >= lines_kept_whole) comment_start.text = "";
    report_note(comment_start, "the comment opened here");
}

namespace {

// The value C gives the escape sequence of c, or -1.
int escape_value(int c) {
    switch (c) {
        case 'n': return 10;
        case 't': return 9;
        case 'r': return 13;
        case '0': return 0;
        case 'a': return 7;
        case 'b': return 8;
        case 'f': return 12;
        case '\\': return 92;
        case '\'': return 39;
        case '"': return 34;
        default: return -1;
    }
}

}  // namespace

[[gnu::cold]] bool note_backslash(int quote, bool first_in_literal) {
    int next = peek_char();
    std::array<char, 200> message{};
    // C's apostrophe, '\'': V1.2 reads '\' and then a constant left open.
    if (quote == '\'' && next == quote && source_line[static_cast<std::size_t>(line_pos + 2)] == quote) {
        report_error("escape sequences ('\\'') are not part of the V1.2 language; write 39");
        return true;
    }
    if (!first_in_literal) return false;
    if (next == quote) {
        report_warning("V1.2 keeps the backslash, and the quote after it ends the constant: there are no escape sequences");
        return false;
    }
    if (next < ' ' || next > '~') return false;
    int written = std::snprintf(message.data(), message.size(),
                                "V1.2 keeps the backslash: '\\%c' is a backslash and '%c', not an escape sequence", next, next);
    int value = escape_value(next);
    if (quote == '\'' && value >= 0 && written > 0) {
        std::snprintf(message.data() + written, message.size() - static_cast<std::size_t>(written), "; write %d", value);
    }
    report_warning(message.data());
    return false;
}

namespace {

// The long names met, each with where it was first met, found by the whole
// name and by the first 8 characters it is cut to. Names beyond the
// capacity are not compared.
constexpr int long_name_capacity = 256;
constexpr std::size_t long_name_room = 32;
constexpr std::size_t index_size = 512;

struct LongName {
    std::array<char, long_name_room> text;
    SourcePlace place;
};

std::array<LongName, long_name_capacity> long_names;
int long_name_fill = 0;
std::array<int16_t, index_size> by_name{};    // entry + 1, 0 when empty
std::array<int16_t, index_size> by_prefix{};  // the first entry of each cut name

unsigned text_hash(const char* text, std::size_t n) {
    unsigned h = 2166136261u;
    for (std::size_t i = 0; i < n && text[i] != 0; ++i) h = (h ^ static_cast<unsigned char>(text[i])) * 16777619u;
    return h;
}

// The slot of text (compared over n characters) in an index, or the empty
// slot where it belongs; the index never fills, as it has twice the slots.
std::size_t slot_of(std::array<int16_t, index_size>& index, const char* text, std::size_t n) {
    std::size_t slot = text_hash(text, n) & (index_size - 1);
    while (index[slot] != 0 && std::strncmp(long_names[static_cast<std::size_t>(index[slot] - 1)].text.data(), text, n) != 0) {
        slot = (slot + 1) & (index_size - 1);
    }
    return slot;
}

}  // namespace

[[gnu::cold]] void note_cut_name(const char* name, int length) {
    std::array<char, long_name_room> text{};
    std::size_t n = std::min(static_cast<std::size_t>(length), long_name_room - 1);
    for (std::size_t k = 0; k < n; ++k) text[k] = static_cast<char>(name[k] & 127);
    std::size_t name_slot = slot_of(by_name, text.data(), long_name_room);
    if (by_name[name_slot] != 0 || long_name_fill == long_name_capacity) return;
    LongName& entry = long_names[static_cast<std::size_t>(long_name_fill++)];
    entry.text = text;
    entry.place = place_of_cursor();
    entry.place.text = "";
    by_name[name_slot] = static_cast<int16_t>(long_name_fill);
    std::size_t prefix_slot = slot_of(by_prefix, text.data(), 8);
    if (by_prefix[prefix_slot] == 0) {
        by_prefix[prefix_slot] = static_cast<int16_t>(long_name_fill);
        return;
    }
    const LongName& first = long_names[static_cast<std::size_t>(by_prefix[prefix_slot] - 1)];
    std::array<char, 200> message{};
    std::snprintf(message.data(), message.size(), "'%s' is cut to '%.8s' in V1.2, the same name as '%s'", text.data(),
                  text.data(), first.text.data());
    report_warning(message.data());
    std::snprintf(message.data(), message.size(), "'%s' is here", first.text.data());
    report_note(first.place, message.data());
}

void reset_traps() {
    long_name_fill = 0;
    by_name.fill(0);
    by_prefix.fill(0);
}

}  // namespace quindle
