// Matching pattern lines against window lines and writing replacement lines.
#include "optimizer/matching.h"

#include <cstring>

namespace quindle::peephole {


// Tests window lines against a rule's text patterns and writes replacement lines from what was
// bound. Matching the lines one by one fills a shared Bindings, the rule's ranges are then checked
// on its numbers, and the replacement is written from the same Bindings, each brace first parsed
// into a Piece. Bound text points into the matched lines, so these must stay unchanged until the
// replacement is written. A failed match leaves behind the names it had bound, so they need
// clearing before another attempt.
bool match_line(const WindowLine& line, const char* pattern, Bindings& bound) {
    int at = 0;
    const char* text = line.text.data();
    int length = line.length;
    while (*pattern != 0) {
        if (*pattern != '{') {
            if (at >= length || text[at] != *pattern) return false;
            ++at;
            ++pattern;
            continue;
        }
        // A pattern to find takes one letter in its braces; longer forms such as {lo:k} belong to
        // replacements and fail the match here.
        int inside = inside_length(pattern + 1);
        if (inside != 1) return false;
        char name = pattern[1];
        int slot = slot_of(name);
        if (slot < 0) return false;
        pattern += 3;
        Binding& b = bound[static_cast<std::size_t>(slot)];
        if (name >= 'a' && name <= 'z') {
            int start = at;
            int value = 0;
            if (!read_number(text, length, at, value)) return false;
            // A repeated name must stand for the same number. Values are compared, not spellings,
            // so after 5 a text of 05 agrees and 6 does not.
            if (b.bound && b.number != value) return false;
            b = {true, value, text + start, at - start};
        } else if (name == 'L' || name == 'M') {
            int start = at;
            if (!read_label(text, length, at)) return false;
            int n = at - start;
            // Lengths are compared first, so CC1 and CC12 differ without memcmp reading past the
            // shorter one.
            if (b.bound && (b.length != n || std::memcmp(b.text, text + start, static_cast<std::size_t>(n)) != 0)) {
                return false;
            }
            b = {true, 0, text + start, n};
        } else {
            // Any operand: the rest of the line, not empty.
            // A "$" (the location counter) would move with the line.
            if (*pattern != 0 || at >= length) return false;
            if (std::memchr(text + at, '$', static_cast<std::size_t>(length - at)) != nullptr) return false;
            int n = length - at;
            if (b.bound && (b.length != n || std::memcmp(b.text, text + at, static_cast<std::size_t>(n)) != 0)) {
                return false;
            }
            b = {true, 0, text + at, n};
            at = length;
        }
    }
    // Leftover text refuses the match: LXI H,{n} against LXI H,5+2 binds 5, then stops at the plus
    // sign.
    return at == length;
}

// Counting stops at the first null, so a rule's lines must be packed at the front.
int pattern_length(const std::array<const char*, rule_lines>& lines) {
    int n = 0;
    while (n < rule_lines && lines[static_cast<std::size_t>(n)] != nullptr) ++n;
    return n;
}

bool parks_in_bc(const Rule& rule) {
    for (const auto* side : {&rule.find, &rule.replace}) {
        for (const char* line : *side) {
            if (line != nullptr && (std::strcmp(line, "POP B") == 0 || std::strcmp(line, "PUSH B") == 0)) return true;
        }
    }
    return false;
}

bool conditions_hold(const Rule& rule, const Bindings& bound, bool bc_kept) {
    if (bc_kept && parks_in_bc(rule)) return false;
    for (const Range& range : rule.when) {
        if (range.name == 0) continue;
        int slot = slot_of(range.name);
        if (slot < 0) return false;
        const Binding& b = bound[static_cast<std::size_t>(slot)];
        // Both bounds are inclusive, and a condition on an unbound name refuses the rule.
        if (!b.bound || b.number < range.low || b.number > range.high) return false;
    }
    return true;
}

namespace {

// ---- Writing a replacement line ------------------------------------------------

// Writes into the line it is given, from its start; what lies past the
// line's length is left as it was.
struct LineWriter {
    WindowLine& line;
    // Once false it stays false: a full line drops further characters, and the caller checks only
    // at the end.
    bool ok = true;

    void put(char c) {
        if (line.length >= text_capacity) {
            ok = false;
            return;
        }
        line.text[static_cast<std::size_t>(line.length++)] = c;
    }
    void put(const char* s, int n) {
        for (int i = 0; i < n; ++i) put(s[i]);
    }
};

}  // namespace

// Reads an optional form, one name, then an optional addend. For 2*x-y it gives Doubled, slot 23,
// subtract and addend slot 24, so x=5 and y=3 later write 7. On false the piece may be partly
// filled.
bool expansion_piece(const char* inside, int n, Piece& piece) {
    NumberForm form = NumberForm::Plain;
    int at = 0;
    if (n >= 3 && inside[2] == ':') {
        if (std::strncmp(inside, "lo", 2) == 0) form = NumberForm::Low;
        else if (std::strncmp(inside, "ls", 2) == 0) form = NumberForm::LowFlipped;
        else if (std::strncmp(inside, "hi", 2) == 0) form = NumberForm::High;
        else if (std::strncmp(inside, "hs", 2) == 0) form = NumberForm::HighFlipped;
        else return false;
        at = 3;
    } else if (n >= 2 && inside[0] == '-') {
        form = NumberForm::Negated;
        at = 1;
    } else if (n >= 3 && inside[0] == '2' && inside[1] == '*') {
        form = NumberForm::Doubled;
        at = 2;
    }
    if (at >= n) return false;
    char name = inside[at++];
    if (!is_lower(name) && !is_upper(name)) return false;
    piece.slot = static_cast<uint8_t>(slot_of(name));
    if (!is_lower(name)) {
        // An operand or label is written as it was found.
        if (at != n || form != NumberForm::Plain) return false;
        piece.kind = PieceKind::Bound;
        return true;
    }
    piece.kind = PieceKind::Computed;
    piece.form = form;
    if (at == n) return true;
    if (inside[at] != '+' && inside[at] != '-') return false;
    piece.has_addend = true;
    piece.subtract = inside[at++] == '-';
    if (at >= n) return false;
    if (at + 1 == n && is_lower(inside[at])) {
        // Another number of the match.
        piece.addend_named = true;
        piece.addend_slot = static_cast<uint8_t>(inside[at] - 'a');
        return true;
    }
    long k = 0;
    for (; at < n; ++at) {
        if (!is_digit(inside[at])) return false;
        k = k * 10 + (inside[at] - '0');
        // Checked after each digit, so k cannot overflow however long the constant is; 65535
        // passes and 65536 is refused.
        if (k > 65535) return false;
    }
    piece.addend = static_cast<int32_t>(k);
    return true;
}

bool build_line(const char* pattern, const Bindings& bound, WindowLine& line) {
    line.length = 0;
    LineWriter out{line};
    while (*pattern != 0) {
        if (*pattern != '{') {
            out.put(*pattern++);
            continue;
        }
        int n = inside_length(pattern + 1);
        Piece piece;
        // Unclosed braces give -1 and empty ones 0; both refuse the line.
        if (n <= 0 || !expansion_piece(pattern + 1, n, piece)) return false;
        std::array<char, text_capacity + 8> written;
        int k = write_expansion(piece, bound, written.data(), text_capacity);
        if (k < 0) return false;
        out.put(written.data(), k);
        // Skips the inside and both braces: {lo:k} has n = 4 and advances 6.
        pattern += n + 2;
    }
    return out.ok;
}

}  // namespace quindle::peephole
