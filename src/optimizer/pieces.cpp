// Pattern lines as pieces: taking them apart, matching and writing.
#include "optimizer/pieces.h"

#include <cstring>

namespace quindle::peephole {

namespace {

std::array<Piece, piece_capacity> pool{};
int pool_fill = 0;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
int slot_of(char name) { return is_lower(name) ? name - 'a' : name - 'A'; }

// The length of the inside of the braces at, or -1 when they do not close.
int inside_length(const char* at) {
    int n = 0;
    while (at[n] != 0 && at[n] != '}') ++n;
    return at[n] == '}' ? n : -1;
}

// The pieces of a line are added at the pool's end, so they form a run.
void add_piece(PatternPieces& pattern, const Piece& piece) {
    if (pool_fill == piece_capacity) {
        pattern.unpieced = true;
        return;
    }
    if (pattern.count == 0) pattern.first = static_cast<int16_t>(pool_fill);
    pool[static_cast<std::size_t>(pool_fill++)] = piece;
    ++pattern.count;
}

// The text up to the next brace as a Text piece; returns where it ends.
const char* add_text(PatternPieces& pattern, const char* at) {
    const char* end = at;
    while (*end != 0 && *end != '{') ++end;
    if (end != at) {
        Piece piece;
        piece.kind = PieceKind::Text;
        piece.text = at;
        piece.length = static_cast<uint8_t>(end - at);
        add_piece(pattern, piece);
    }
    return end;
}

// The inside of a replacement's braces, as expand in matching.cpp reads it;
// false when that refuses it whatever is bound.
bool computed_piece(const char* inside, int n, Piece& piece) {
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
        piece.addend_slot = static_cast<int8_t>(inside[at] - 'a');
        return true;
    }
    long k = 0;
    for (; at < n; ++at) {
        if (!is_digit(inside[at])) return false;
        k = k * 10 + (inside[at] - '0');
        if (k > 65535) return false;
    }
    piece.addend = static_cast<int32_t>(k);
    return true;
}

}  // namespace

PatternPieces find_pieces(const char* pattern) {
    PatternPieces result;
    result.text = pattern;
    const char* at = add_text(result, pattern);
    if (result.count == 1) result.lead = static_cast<int16_t>(at - pattern);
    while (*at != 0 && !result.unpieced) {
        // A name: one letter between braces, as match_line takes it.
        char name = at[1];
        if (inside_length(at + 1) != 1 || !(is_lower(name) || is_upper(name))) {
            result.never = true;
            return result;
        }
        Piece piece;
        piece.slot = static_cast<uint8_t>(slot_of(name));
        piece.kind = is_lower(name) ? PieceKind::Number
                     : (name == 'L' || name == 'M') ? PieceKind::Label
                                                    : PieceKind::Rest;
        at += 3;
        // The rest of the line must end the pattern.
        if (piece.kind == PieceKind::Rest && *at != 0) {
            result.never = true;
            return result;
        }
        add_piece(result, piece);
        at = add_text(result, at);
    }
    return result;
}

PatternPieces replace_pieces(const char* pattern) {
    PatternPieces result;
    result.text = pattern;
    const char* at = add_text(result, pattern);
    while (*at != 0 && !result.unpieced) {
        int n = inside_length(at + 1);
        Piece piece;
        if (n <= 0 || !computed_piece(at + 1, n, piece)) {
            result.never = true;
            return result;
        }
        add_piece(result, piece);
        at = add_text(result, at + n + 2);
    }
    return result;
}

namespace {

bool same_text(const char* a, const char* b, int n) {
    for (int i = 0; i < n; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// A piece of the line bound to a name that may have been bound before.
bool bind_text(Binding& b, const char* text, int n) {
    if (b.bound && (b.length != n || !same_text(b.text, text, n))) return false;
    b = {true, 0, text, n};
    return true;
}

}  // namespace

bool match_pieces(const WindowLine& line, const PatternPieces& pattern, Bindings& bound, bool lead_known) {
    if (pattern.never) return false;
    if (pattern.unpieced) return match_line(line, pattern.text, bound);
    const char* text = line.text.data();
    int length = line.length;
    int at = 0;
    int p = 0;
    if (lead_known && pattern.lead > 0) {
        at = pattern.lead;
        p = 1;
    }
    for (; p < pattern.count; ++p) {
        const Piece& piece = pool[static_cast<std::size_t>(pattern.first + p)];
        Binding& b = bound[piece.slot];
        switch (piece.kind) {
            case PieceKind::Text:
                if (length - at < piece.length || !same_text(text + at, piece.text, piece.length)) return false;
                at += piece.length;
                break;
            case PieceKind::Number: {
                int start = at;
                bool negative = at < length && text[at] == '-';
                if (negative) ++at;
                int digits = 0;
                long value = 0;
                while (at < length && is_digit(text[at]) && digits < 6) {
                    value = value * 10 + (text[at] - '0');
                    ++at;
                    ++digits;
                }
                if (digits == 0 || (at < length && is_digit(text[at]))) return false;
                if (negative) value = -value;
                if (value < -32768 || value > 32767) return false;
                if (b.bound && b.number != static_cast<int>(value)) return false;
                b = {true, static_cast<int>(value), text + start, at - start};
                break;
            }
            case PieceKind::Label: {
                int start = at;
                if (at + 2 >= length || text[at] != 'C' || text[at + 1] != 'C' || !is_digit(text[at + 2])) return false;
                at += 2;
                while (at < length && is_digit(text[at])) ++at;
                if (!bind_text(b, text + start, at - start)) return false;
                break;
            }
            case PieceKind::Rest:
                // A "$" (the location counter) would move with the line.
                if (at >= length) return false;
                for (int i = at; i < length; ++i) {
                    if (text[i] == '$') return false;
                }
                if (!bind_text(b, text + at, length - at)) return false;
                at = length;
                break;
            case PieceKind::Bound:
            case PieceKind::Computed: return false;
        }
    }
    return at == length;
}

namespace {

// A 16-bit word written signed, as the generator writes numbers.
int as_word(long value) {
    long w = value & 0xFFFF;
    return static_cast<int>(w >= 0x8000 ? w - 0x10000 : w);
}

// Writes value in decimal at out; returns the characters written.
int put_number(char* out, int value) {
    std::array<char, 8> digits{};
    int n = 0;
    bool negative = value < 0;
    unsigned rest = negative ? static_cast<unsigned>(-value) : static_cast<unsigned>(value);
    do {
        digits[static_cast<std::size_t>(n++)] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0 && n < 7);
    int written = 0;
    if (negative) out[written++] = '-';
    while (n > 0) out[written++] = digits[static_cast<std::size_t>(--n)];
    return written;
}

// The number a Computed piece writes.
int computed_number(const Piece& piece, const Binding& b, long addend) {
    long value = b.number;
    if (piece.form == NumberForm::Negated) value = -value;
    if (piece.form == NumberForm::Doubled) value = 2 * value;
    if (piece.has_addend) value = piece.subtract ? value - addend : value + addend;
    unsigned word = static_cast<unsigned>(as_word(value)) & 0xFFFFu;
    switch (piece.form) {
        case NumberForm::Low: return static_cast<int>(word & 0xFF);
        case NumberForm::LowFlipped: return static_cast<int>((word & 0xFF) ^ 0x80);
        case NumberForm::High: return static_cast<int>(word >> 8);
        case NumberForm::HighFlipped: return static_cast<int>((word >> 8) ^ 0x80);
        default: return as_word(value);
    }
}

}  // namespace

bool build_pieces(const PatternPieces& pattern, const Bindings& bound, WindowLine& line) {
    if (pattern.never) return false;
    if (pattern.unpieced) return build_line(pattern.text, bound, line);
    // Written into a room with space for the longest number after the
    // text's capacity, and refused when it has gone past the capacity.
    std::array<char, text_capacity + 8> room;
    int n = 0;
    for (int p = 0; p < pattern.count; ++p) {
        const Piece& piece = pool[static_cast<std::size_t>(pattern.first + p)];
        const Binding& b = bound[piece.slot];
        switch (piece.kind) {
            case PieceKind::Text:
                if (n + piece.length > text_capacity) return false;
                std::memcpy(room.data() + n, piece.text, piece.length);
                n += piece.length;
                break;
            case PieceKind::Bound:
                if (!b.bound || n + b.length > text_capacity) return false;
                std::memcpy(room.data() + n, b.text, static_cast<std::size_t>(b.length));
                n += b.length;
                break;
            case PieceKind::Computed: {
                if (!b.bound) return false;
                long addend = piece.addend;
                if (piece.addend_slot >= 0) {
                    const Binding& other = bound[static_cast<std::size_t>(piece.addend_slot)];
                    if (!other.bound) return false;
                    addend = other.number;
                }
                n += put_number(room.data() + n, computed_number(piece, b, addend));
                if (n > text_capacity) return false;
                break;
            }
            default: return false;
        }
    }
    copy_text(line.text.data(), room.data(), n);
    line.length = n;
    return true;
}

}  // namespace quindle::peephole
