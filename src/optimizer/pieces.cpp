// Pattern lines as pieces: taking them apart, matching and writing.
#include "optimizer/pieces.h"

#include <cstring>

namespace quindle::peephole {

namespace {

std::array<Piece, piece_capacity> pool{};
int pool_fill = 0;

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
    if (end - at > 255) {
        // Longer than a piece holds: the pattern is left as text.
        pattern.unpieced = true;
    } else if (end != at) {
        Piece piece;
        piece.kind = PieceKind::Text;
        piece.text = at;
        piece.length = static_cast<uint8_t>(end - at);
        add_piece(pattern, piece);
    }
    return end;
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
        if (n <= 0 || !expansion_piece(at + 1, n, piece)) {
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
        int start = at;
        switch (piece.kind) {
            case PieceKind::Text:
                if (length - at < piece.length || !same_text(text + at, piece.text, piece.length)) return false;
                at += piece.length;
                break;
            case PieceKind::Number: {
                int value = 0;
                if (!read_number(text, length, at, value)) return false;
                if (b.bound && b.number != value) return false;
                b = {true, value, text + start, at - start};
                break;
            }
            case PieceKind::Label:
                if (!read_label(text, length, at) || !bind_text(b, text + start, at - start)) return false;
                break;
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

bool build_pieces(const PatternPieces& pattern, const Bindings& bound, WindowLine& line) {
    if (pattern.never) return false;
    if (pattern.unpieced) return build_line(pattern.text, bound, line);
    // Written straight into the line, each piece refused when it would go
    // past the text's capacity; the texts are copied in words (copy_text
    // reads and writes no byte past the piece).
    char* out = line.text.data();
    int n = 0;
    for (int p = 0; p < pattern.count; ++p) {
        const Piece& piece = pool[static_cast<std::size_t>(pattern.first + p)];
        int length = 0;
        if (piece.kind == PieceKind::Text) {
            length = piece.length;
            if (length > text_capacity - n) return false;
            copy_text(out + n, piece.text, length);
        } else if (piece.kind == PieceKind::Bound) {
            const Binding& b = bound[piece.slot];
            length = b.length;
            if (!b.bound || length > text_capacity - n) return false;
            copy_text(out + n, b.text, length);
        } else {
            length = write_expansion(piece, bound, out + n, text_capacity - n);
            if (length < 0) return false;
        }
        n += length;
    }
    line.length = n;
    return true;
}

}  // namespace quindle::peephole
