// Matching pattern lines against window lines and writing replacement lines.
#include "optimizer/matching.h"

#include <cstring>

namespace quindle::peephole {

namespace {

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

}  // namespace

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

bool parks_in_bc(const Rule& rule) {
    for (const auto* side : {&rule.find, &rule.replace}) {
        for (const char* line : *side) {
            if (line != nullptr && (std::strcmp(line, "POP B") == 0 || std::strcmp(line, "PUSH B") == 0)) return true;
        }
    }
    return false;
}

bool conditions_hold(const Rule& rule, const Bindings& bound) {
    if (keep_bc && parks_in_bc(rule)) return false;
    for (const Range& range : rule.when) {
        if (range.name == 0) continue;
        int slot = slot_of(range.name);
        if (slot < 0) return false;
        const Binding& b = bound[static_cast<std::size_t>(slot)];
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

}  // namespace

bool build_line(const char* pattern, const Bindings& bound, WindowLine& line) {
    line.length = 0;
    LineWriter out{line};
    while (*pattern != 0) {
        if (*pattern != '{') {
            out.put(*pattern++);
            continue;
        }
        int n = inside_length(pattern + 1);
        if (n <= 0 || !expand(pattern + 1, n, bound, out)) return false;
        pattern += n + 2;
    }
    return out.ok;
}

}  // namespace quindle::peephole
