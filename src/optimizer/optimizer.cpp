// The window and the matching of rules against it.
#include "optimizer/optimizer.h"

#include <cstring>

namespace quindle {

bool optimize_code = false;

namespace {

// Instruction texts longer than this are never taken into the window.
constexpr int text_capacity = 40;
// Lines held at most; the oldest leaves when a new one needs room.
constexpr int window_capacity = 48;

struct WindowLine {
    std::array<char, text_capacity> text{};
    int length = 0;
};

std::array<WindowLine, window_capacity> window{};
int window_fill = 0;
LineSink line_sink = nullptr;

// What the names of a pattern stood for in one match: a number, or a piece
// of a window line.
struct Binding {
    bool bound = false;
    int number = 0;
    const char* text = nullptr;
    int length = 0;
};

using Bindings = std::array<Binding, 26>;

int slot_of(char name) {
    if (name >= 'a' && name <= 'z') return name - 'a';
    if (name >= 'A' && name <= 'Z') return name - 'A';
    return -1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A name's text within a pattern, "{x}", ends at the closing brace; the
// replacement forms "{f:x+K}" have more inside. Returns the length of the
// inside, or -1 when the brace is not closed.
int inside_length(const char* at) {
    int n = 0;
    while (at[n] != 0 && at[n] != '}') ++n;
    return at[n] == '}' ? n : -1;
}

// Matches the window line against one pattern line, binding its names.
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
        int inside = inside_length(pattern + 1);
        if (inside != 1) return false;
        char name = pattern[1];
        int slot = slot_of(name);
        if (slot < 0) return false;
        pattern += 3;
        Binding& b = bound[static_cast<std::size_t>(slot)];
        if (name >= 'a' && name <= 'z') {
            // A signed decimal number, as the generator writes it.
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
        } else if (name == 'L' || name == 'M') {
            // A compiler label: CC and a number.
            int start = at;
            if (at + 2 >= length || text[at] != 'C' || text[at + 1] != 'C' || !is_digit(text[at + 2])) return false;
            at += 2;
            while (at < length && is_digit(text[at])) ++at;
            int n = at - start;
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
    return at == length;
}

int pattern_length(const std::array<const char*, rule_lines>& lines) {
    int n = 0;
    while (n < rule_lines && lines[static_cast<std::size_t>(n)] != nullptr) ++n;
    return n;
}

bool conditions_hold(const Rule& rule, const Bindings& bound) {
    for (const Range& range : rule.when) {
        if (range.name == 0) continue;
        int slot = slot_of(range.name);
        if (slot < 0) return false;
        const Binding& b = bound[static_cast<std::size_t>(slot)];
        if (!b.bound || b.number < range.low || b.number > range.high) return false;
    }
    return true;
}

bool matches_at(const Rule& rule, int start, int count, Bindings& bound) {
    if (start < 0 || start + count > window_fill) return false;
    for (Binding& b : bound) b.bound = false;
    for (int i = 0; i < count; ++i) {
        if (!match_line(window[static_cast<std::size_t>(start + i)], rule.find[static_cast<std::size_t>(i)], bound)) {
            return false;
        }
    }
    return conditions_hold(rule, bound);
}

// ---- Writing a replacement line ------------------------------------------------

struct LineWriter {
    WindowLine line;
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
    void put_number(int value) {
        std::array<char, 8> digits{};
        int n = 0;
        bool negative = value < 0;
        unsigned rest = negative ? static_cast<unsigned>(-value) : static_cast<unsigned>(value);
        do {
            digits[static_cast<std::size_t>(n++)] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0 && n < 7);
        if (negative) put('-');
        while (n > 0) put(digits[static_cast<std::size_t>(--n)]);
    }
};

// A 16-bit word written signed, as the generator writes numbers.
int as_word(long value) {
    long w = value & 0xFFFF;
    return static_cast<int>(w >= 0x8000 ? w - 0x10000 : w);
}

// The inside of a replacement's braces: [f:]x[+K|-K], -x[+K|-K] or
// 2*x[+K|-K], where K is a decimal number or another number's name. K is
// added after the negation or doubling, and before a byte is taken.
bool expand(const char* inside, int n, const Bindings& bound, LineWriter& out) {
    enum class Form { Plain, Negated, Doubled, Low, LowFlipped, High, HighFlipped } form = Form::Plain;
    int at = 0;
    if (n >= 3 && inside[2] == ':') {
        if (std::strncmp(inside, "lo", 2) == 0) form = Form::Low;
        else if (std::strncmp(inside, "ls", 2) == 0) form = Form::LowFlipped;
        else if (std::strncmp(inside, "hi", 2) == 0) form = Form::High;
        else if (std::strncmp(inside, "hs", 2) == 0) form = Form::HighFlipped;
        else return false;
        at = 3;
    } else if (n >= 2 && inside[0] == '-') {
        form = Form::Negated;
        at = 1;
    } else if (n >= 3 && inside[0] == '2' && inside[1] == '*') {
        form = Form::Doubled;
        at = 2;
    }
    if (at >= n) return false;
    int slot = slot_of(inside[at]);
    if (slot < 0) return false;
    const Binding& b = bound[static_cast<std::size_t>(slot)];
    if (!b.bound) return false;
    char name = inside[at++];
    if (!(name >= 'a' && name <= 'z')) {
        if (at != n || form != Form::Plain) return false;
        out.put(b.text, b.length);
        return true;
    }
    long value = b.number;
    if (form == Form::Negated) value = -value;
    if (form == Form::Doubled) value = 2 * value;
    if (at < n) {
        if (inside[at] != '+' && inside[at] != '-') return false;
        bool minus = inside[at++] == '-';
        long k = 0;
        if (at >= n) return false;
        if (at + 1 == n && inside[at] >= 'a' && inside[at] <= 'z') {
            // Another number of the match.
            const Binding& other = bound[static_cast<std::size_t>(inside[at] - 'a')];
            if (!other.bound) return false;
            at = n;
            k = other.number;
        }
        for (; at < n; ++at) {
            if (!is_digit(inside[at])) return false;
            k = k * 10 + (inside[at] - '0');
            if (k > 65535) return false;
        }
        value = minus ? value - k : value + k;
    }
    unsigned word = static_cast<unsigned>(as_word(value)) & 0xFFFFu;
    switch (form) {
        case Form::Plain:
        case Form::Negated:
        case Form::Doubled: out.put_number(as_word(value)); break;
        case Form::Low: out.put_number(static_cast<int>(word & 0xFF)); break;
        case Form::LowFlipped: out.put_number(static_cast<int>((word & 0xFF) ^ 0x80)); break;
        case Form::High: out.put_number(static_cast<int>(word >> 8)); break;
        case Form::HighFlipped: out.put_number(static_cast<int>((word >> 8) ^ 0x80)); break;
    }
    return true;
}

bool build_line(const char* pattern, const Bindings& bound, WindowLine& line) {
    LineWriter out;
    while (*pattern != 0) {
        if (*pattern != '{') {
            out.put(*pattern++);
            continue;
        }
        int n = inside_length(pattern + 1);
        if (n <= 0 || !expand(pattern + 1, n, bound, out)) return false;
        pattern += n + 2;
    }
    line = out.line;
    return out.ok;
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

constexpr int rule_capacity = 256;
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
    for (int i = 0; i < n; ++i) {
        const WindowLine& line = leaving[static_cast<std::size_t>(i)];
        if (line_sink != nullptr) line_sink(line.text.data(), line.length);
    }
}

}  // namespace

void start_optimizer(LineSink sink) {
    line_sink = sink;
    window_fill = 0;
}

bool optimizer_line(const char* line, int length) {
    bool instruction = length >= 2 && length - 1 <= text_capacity && line[0] == '\t' && line[1] != ' ' &&
                       line[1] != '\t' && std::memchr(line + 1, '\t', static_cast<std::size_t>(length - 1)) == nullptr;
    if (!instruction) {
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

}  // namespace quindle
