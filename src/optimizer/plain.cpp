// The plain window: one array of lines, moved down as lines leave, and at
// each place every rule that begins with the line's first character tried
// in the table's order.
#include "optimizer/plain.h"

#include <cstring>

#include "optimizer/matching.h"

namespace quindle::plain {

using namespace peephole;

namespace {

std::array<WindowLine, window_capacity> window{};
int window_fill = 0;
LineSink line_sink = nullptr;

bool matches_at(const Rule& rule, int start, int count, Bindings& bound) {
    if (start < 0 || start + count > window_fill) return false;
    for (Binding& b : bound) b.bound = false;
    for (int i = 0; i < count; ++i) {
        if (!match_line(window[static_cast<std::size_t>(start + i)], rule.find[static_cast<std::size_t>(i)], bound)) {
            return false;
        }
    }
    return conditions_hold(rule, bound, keep_bc);
}

// Puts the rule's replacement in place of count lines from start. The new
// lines are made first, so that a replacement that cannot be written leaves
// the window as it was.
bool replace_at(const Rule& rule, int start, int count, const Bindings& bound) {
    std::array<WindowLine, rule_lines> made{};
    int n = pattern_length(rule.replace);
    for (int i = 0; i < n; ++i) {
        if (!build_line(rule.replace[static_cast<std::size_t>(i)], bound, made[static_cast<std::size_t>(i)])) {
            return false;
        }
    }
    int tail = window_fill - (start + count);
    if (start + n + tail > window_capacity) return false;
    if (n != count) {
        std::memmove(&window[static_cast<std::size_t>(start + n)], &window[static_cast<std::size_t>(start + count)],
                     static_cast<std::size_t>(tail) * sizeof(WindowLine));
    }
    for (int i = 0; i < n; ++i) window[static_cast<std::size_t>(start + i)] = made[static_cast<std::size_t>(i)];
    window_fill = start + n + tail;
    return true;
}

// What is known of each rule before any matching: its length and the
// beginning of its first line; and the rules by the first character of
// their first line, in table order. Made once.
struct RuleShape {
    int length = 0;
    // The first line's text up to its first name, at most 8 characters.
    std::array<char, 8> prefix{};
    int prefix_length = 0;
};

std::array<RuleShape, rule_capacity> shapes{};
std::array<int, 129> bucket_start{};  // rules beginning with character c: bucket_start[c] up to [c + 1]
std::array<int, rule_capacity> bucket_rules{};
int longest_rule = 0;
bool shapes_made = false;

void make_shapes() {
    if (shapes_made) return;
    int count = rule_count < rule_capacity ? rule_count : rule_capacity;
    std::array<int, 128> in_bucket{};
    for (int r = 0; r < count; ++r) {
        RuleShape& shape = shapes[static_cast<std::size_t>(r)];
        shape.length = pattern_length(rules[r].find);
        const char* first = shape.length > 0 ? rules[r].find[0] : "";
        while (shape.prefix_length < 8 && first[shape.prefix_length] != 0 && first[shape.prefix_length] != '{') {
            shape.prefix[static_cast<std::size_t>(shape.prefix_length)] = first[shape.prefix_length];
            ++shape.prefix_length;
        }
        if (shape.length > longest_rule) longest_rule = shape.length;
        if (shape.prefix_length > 0) ++in_bucket[static_cast<std::size_t>(shape.prefix[0] & 127)];
    }
    for (int c = 0; c < 128; ++c) {
        bucket_start[static_cast<std::size_t>(c + 1)] =
            bucket_start[static_cast<std::size_t>(c)] + in_bucket[static_cast<std::size_t>(c)];
    }
    std::array<int, 128> filled{};
    for (int r = 0; r < count; ++r) {
        const RuleShape& shape = shapes[static_cast<std::size_t>(r)];
        if (shape.prefix_length == 0) continue;
        auto c = static_cast<std::size_t>(shape.prefix[0] & 127);
        bucket_rules[static_cast<std::size_t>(bucket_start[c] + filled[c]++)] = r;
    }
    shapes_made = true;
}

bool begins_with(const WindowLine& line, const RuleShape& shape) {
    if (line.length < shape.prefix_length) return false;
    for (int i = 0; i < shape.prefix_length; ++i) {
        if (line.text[static_cast<std::size_t>(i)] != shape.prefix[static_cast<std::size_t>(i)]) return false;
    }
    return true;
}

// The first rule that matches at the earliest place from lowest on, or
// (when at_end is set) with its last line at the window's end; among the
// matches at one place the first in the table wins. True when one was
// applied; changed_from is then the first line it changed.
bool apply_one(int lowest, bool at_end, int& changed_from) {
    Bindings bound;
    for (int start = lowest < 0 ? 0 : lowest; start < window_fill; ++start) {
        const WindowLine& line = window[static_cast<std::size_t>(start)];
        auto c = static_cast<std::size_t>(line.text[0] & 127);
        for (int k = bucket_start[c]; k < bucket_start[c + 1]; ++k) {
            int r = bucket_rules[static_cast<std::size_t>(k)];
            const RuleShape& shape = shapes[static_cast<std::size_t>(r)];
            int end = start + shape.length;
            if (end > window_fill || (at_end && end != window_fill) || !begins_with(line, shape)) continue;
            const Rule& rule = rules[r];
            if (matches_at(rule, start, shape.length, bound) && replace_at(rule, start, shape.length, bound)) {
                changed_from = start;
                return true;
            }
        }
    }
    return false;
}

// Before a new line comes no rule matches anywhere in the window, so only a
// match that ends with the new line can be new; after a replacement, only a
// match that reaches into the lines it put in. Every rule makes the code
// faster, so this ends.
void apply_rules() {
    make_shapes();
    int changed_from = 0;
    if (!apply_one(window_fill - longest_rule, true, changed_from)) return;
    while (apply_one(changed_from - longest_rule + 1, false, changed_from)) {
    }
}

// The n oldest lines leave the window before they are handed on, so that a
// sink that comes back here (a failed write ends in a flush) finds them gone.
void emit_oldest(int n) {
    std::array<WindowLine, window_capacity> leaving{};
    for (int i = 0; i < n; ++i) leaving[static_cast<std::size_t>(i)] = window[static_cast<std::size_t>(i)];
    std::memmove(&window[0], &window[static_cast<std::size_t>(n)],
                 static_cast<std::size_t>(window_fill - n) * sizeof(WindowLine));
    window_fill -= n;
    if (line_sink != nullptr && n > 0) line_sink(leaving.data(), n);
}

}  // namespace

void start_optimizer(LineSink sink) {
    line_sink = sink;
    window_fill = 0;
}

bool optimizer_line(const char* line, int length) {
    if (!is_instruction_line(line, length)) {
        optimizer_flush();
        return false;
    }
    // Room for the line and for the longest replacement to grow.
    if (window_fill > window_capacity - 2 * rule_lines) emit_oldest(window_fill - (window_capacity - 2 * rule_lines));
    WindowLine& entry = window[static_cast<std::size_t>(window_fill++)];
    std::memcpy(entry.text.data(), line + 1, static_cast<std::size_t>(length - 1));
    entry.length = length - 1;
    apply_rules();
    return true;
}

void optimizer_flush() { emit_oldest(window_fill); }

}  // namespace quindle::plain
