// The rules' pattern lines taken apart once into pieces (runs of text and
// names), so that the indexed window matches and writes lines without
// reading the patterns' text again. Each gives exactly what match_line and
// build_line (matching.cpp) give for the same pattern; the plain window
// keeps using those.
#pragma once

#include <array>
#include <cstdint>

#include "optimizer/matching.h"

namespace quindle::peephole {

// The pieces of all pattern lines lie in one pool, each line's in a run.
constexpr int piece_capacity = 4096;

struct PatternPieces {
    // The pattern can never match (or never be written): a brace form that
    // match_line or build_line refuses whatever the line or the bindings.
    bool never = false;
    // The pool was full: the text is matched and written by match_line and
    // build_line instead.
    bool unpieced = false;
    int16_t first = 0;
    int16_t count = 0;
    // The length of the text before the first name when the pieces begin
    // with one, else 0.
    int16_t lead = 0;
    const char* text = nullptr;
};

// Takes a pattern line apart for matching (find) or for writing (replace).
PatternPieces find_pieces(const char* pattern);
PatternPieces replace_pieces(const char* pattern);

// match_line and build_line for the pieces of a pattern. With lead_known
// the caller knows that the line begins with the pattern's first piece when
// that is a text (the indexed window's key tells it), which is then not
// compared again.
bool match_pieces(const WindowLine& line, const PatternPieces& pattern, Bindings& bound, bool lead_known = false);
bool build_pieces(const PatternPieces& pattern, const Bindings& bound, WindowLine& line);

}  // namespace quindle::peephole
