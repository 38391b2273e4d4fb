// The constant expressions of #if and #elif, evaluated in 32-bit long and
// unsigned long arithmetic (wrapping around, as two's complement does): a
// constant is unsigned long with a u suffix or a value above LONG_MAX, and
// an operator with an unsigned operand works unsigned, as C's usual
// arithmetic conversions make it; a name that is left after expansion
// counts as 0. The comma operator is taken, as GCC takes it. A part that is not evaluated (after
// && with 0, || with 1, and the branch ?: does not take) reports no
// division by zero.
#include <cstdint>
#include <cstring>

#include "cpp/internal.h"

namespace quindle::cpp {
namespace {

constexpr int max_depth = 256;

struct Parser {
    int t;
    bool failed;
    int depth;
    Place directive;
    const char* name;  // "if" or "elif"
};

Place place_at(const Parser& p) {
    if (p.t == no_token) return p.directive;
    return {presumed_name(), token(p.t).line, token(p.t).column};
}

void fail(Parser& p, const Place& at, const char* message) {
    if (!p.failed) report(Severity::error, at, "%s", message);
    p.failed = true;
}

void fail_token(Parser& p, const char* format) {
    if (!p.failed) report(Severity::error, place_at(p), format, token(p.t).length, token(p.t).text);
    p.failed = true;
}

bool at(const Parser& p, const char* op) { return is_punctuator(p.t, op); }
void advance(Parser& p) { p.t = token(p.t).next; }

std::int32_t wrap(std::uint32_t v) { return static_cast<std::int32_t>(v); }

// A value of the expression: its 32 bits, read as a long or as an
// unsigned long.
struct Value {
    std::uint32_t bits = 0;
    bool is_unsigned = false;
    std::int32_t as_signed() const { return wrap(bits); }
    bool is_true() const { return bits != 0; }
};

Value signed_value(std::int32_t v) { return {static_cast<std::uint32_t>(v), false}; }
Value truth(bool b) { return {b ? 1u : 0u, false}; }

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

bool is_suffix(const char* s, int n, bool& u) {
    u = false;
    bool l = false;
    for (int i = 0; i < n; ++i) {
        char c = s[i];
        if ((c == 'u' || c == 'U') && !u) {
            u = true;
        } else if ((c == 'l' || c == 'L') && !l) {
            l = true;
        } else {
            return false;
        }
    }
    return true;
}

Value number(Parser& p) {
    const Token& k = token(p.t);
    const char* s = k.text;
    int n = k.length;
    int base = 10;
    int i = 0;
    if (n > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        i = 2;
    } else if (s[0] == '0') {
        base = 8;
    }
    int digits_from = i;
    std::uint64_t value = 0;
    bool too_large = false;
    for (; i < n && digit_value(s[i]) < base; ++i) {
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit_value(s[i]));
        if (value > 0xFFFFFFFFu) too_large = true;
    }
    if (base == 16 && i == digits_from) {
        fail_token(p, "invalid integer constant \"%.*s\" in #if");
        return {};
    }
    bool unsigned_suffix = false;
    if (!is_suffix(s + i, n - i, unsigned_suffix)) {
        bool floating = std::memchr(s, '.', static_cast<std::size_t>(n)) != nullptr ||
                        (base != 16 && (std::memchr(s, 'e', static_cast<std::size_t>(n)) != nullptr ||
                                        std::memchr(s, 'E', static_cast<std::size_t>(n)) != nullptr));
        if (floating) {
            fail(p, place_at(p), "floating constant in preprocessor expression");
        } else if (base == 8 && i < n && s[i] >= '8' && s[i] <= '9') {
            fail(p, place_at(p), "invalid digit in octal constant");
        } else {
            fail_token(p, "invalid integer constant \"%.*s\" in #if");
        }
        return {};
    }
    if (too_large) report(Severity::warning, place_at(p), "integer constant is too large for its type");
    return {static_cast<std::uint32_t>(value), unsigned_suffix || value > 0x7FFFFFFFu};
}

// One character of a character constant, from s[i]; i moves past it.
int character_of(const char* s, int n, int& i) {
    if (s[i] != '\\' || i + 1 >= n) return static_cast<unsigned char>(s[i++]);
    ++i;
    char c = s[i++];
    switch (c) {
    case 'n': return 10;
    case 't': return 9;
    case 'v': return 11;
    case 'b': return 8;
    case 'r': return 13;
    case 'f': return 12;
    case 'a': return 7;
    case 'x': {
        int v = 0;
        while (i < n && digit_value(s[i]) < 16) v = (v * 16 + digit_value(s[i++])) & 0xFF;
        return v;
    }
    default:
        if (c >= '0' && c <= '7') {
            int v = c - '0';
            for (int k = 0; k < 2 && i < n && s[i] >= '0' && s[i] <= '7'; ++k) v = v * 8 + (s[i++] - '0');
            return v & 0xFF;
        }
        return static_cast<unsigned char>(c);  // \\ \' \" \? and the unknown ones
    }
}

// A character constant has the value of its byte, 0 to 255; one of several
// characters has them side by side, the last in the lowest byte. A wide
// one (L'x', of wchar_t, int here) has its last character's value.
Value character(Parser& p) {
    const Token& k = token(p.t);
    bool wide = k.text[0] == 'L';
    const char* text = wide ? k.text + 1 : k.text;
    int n = wide ? k.length - 1 : k.length;
    if (n < 2 || text[n - 1] != '\'') {
        fail(p, place_at(p), "missing terminating ' character");
        return {};
    }
    if (n == 2) {
        fail(p, place_at(p), "empty character constant");
        return {};
    }
    std::uint32_t value = 0;
    int count = 0;
    for (int i = 1; i < n - 1; ++count) {
        auto c = static_cast<std::uint32_t>(character_of(text, n - 1, i));
        value = wide ? c : (value << 8) | c;
    }
    if (count > 1 && !wide) report(Severity::warning, place_at(p), "multi-character character constant");
    return signed_value(wrap(value));
}

Value comma(Parser& p, bool evaluate);

Value unary(Parser& p, bool evaluate) {
    if (p.failed) return {};
    if (p.t == no_token) {
        fail(p, p.directive, "expected value in expression");
        return {};
    }
    if (++p.depth > max_depth) {
        fail(p, place_at(p), "#if expression nested too deeply");
        return {};
    }
    Value v;
    const Token& k = token(p.t);
    if (at(p, "+") || at(p, "-") || at(p, "~") || at(p, "!")) {
        char op = k.text[0];
        advance(p);
        Value a = unary(p, evaluate);
        v = a;
        if (op == '-') v.bits = 0u - a.bits;
        if (op == '~') v.bits = ~a.bits;
        if (op == '!') v = truth(!a.is_true());
    } else if (at(p, "(")) {
        int open = p.t;
        advance(p);
        v = comma(p, evaluate);
        if (!p.failed && !at(p, ")")) fail(p, {presumed_name(), token(open).line, token(open).column}, "missing ')' in expression");
        if (!p.failed) advance(p);
    } else if (k.kind == Kind::number) {
        v = number(p);
        advance(p);
    } else if (k.kind == Kind::character) {
        v = character(p);
        advance(p);
    } else if (k.kind == Kind::identifier) {
        advance(p);
    } else {
        fail_token(p, "token \"%.*s\" is not valid in preprocessor expressions");
    }
    --p.depth;
    return v;
}

// A shift of a by the count b (a negative count shifts the other way);
// the result has a's type, and a right shift of a signed value copies its
// sign bit in.
Value shift(Value a, Value b, bool left) {
    std::uint32_t count = b.bits;
    if (!b.is_unsigned && b.as_signed() < 0) {
        left = !left;
        count = 0u - count;
    }
    Value r{0, a.is_unsigned};
    bool negative = !a.is_unsigned && a.as_signed() < 0;
    if (count >= 32) {
        r.bits = !left && negative ? 0xFFFFFFFFu : 0u;
    } else if (left) {
        r.bits = a.bits << count;
    } else {
        r.bits = a.is_unsigned ? a.bits >> count : static_cast<std::uint32_t>(a.as_signed() >> count);
    }
    return r;
}

Value divide(Parser& p, Value a, Value b, bool remainder, bool evaluate, const Place& where) {
    if (!evaluate) return {};
    if (b.bits == 0) {
        fail(p, where, "division by zero in #if");
        return {};
    }
    Value r{0, a.is_unsigned || b.is_unsigned};
    if (r.is_unsigned) {
        r.bits = remainder ? a.bits % b.bits : a.bits / b.bits;
    } else if (b.as_signed() == -1) {
        r.bits = remainder ? 0u : 0u - a.bits;
    } else {
        std::int32_t q = remainder ? a.as_signed() % b.as_signed() : a.as_signed() / b.as_signed();
        r.bits = static_cast<std::uint32_t>(q);
    }
    return r;
}

// a < b in the operands' common type.
bool below(Value a, Value b) {
    if (a.is_unsigned || b.is_unsigned) return a.bits < b.bits;
    return a.as_signed() < b.as_signed();
}

Value apply(Parser& p, const char* op, Value a, Value b, bool evaluate, const Place& where) {
    // The usual arithmetic conversions: unsigned long when either is.
    bool u = a.is_unsigned || b.is_unsigned;
    switch (op[0]) {
    case '*': return {a.bits * b.bits, u};
    case '/': return divide(p, a, b, false, evaluate, where);
    case '%': return divide(p, a, b, true, evaluate, where);
    case '+': return {a.bits + b.bits, u};
    case '-': return {a.bits - b.bits, u};
    case '^': return {a.bits ^ b.bits, u};
    case '=': return truth(a.bits == b.bits);
    case '!': return truth(a.bits != b.bits);
    case '|': return op[1] == '|' ? truth(a.is_true() || b.is_true()) : Value{a.bits | b.bits, u};
    case '&': return op[1] == '&' ? truth(a.is_true() && b.is_true()) : Value{a.bits & b.bits, u};
    case '<':
        if (op[1] == '<') return shift(a, b, true);
        return truth(op[1] == '=' ? !below(b, a) : below(a, b));
    case '>':
        if (op[1] == '>') return shift(a, b, false);
        return truth(op[1] == '=' ? !below(a, b) : below(b, a));
    default: return {};
    }
}

// The binary operators by precedence, the loosest first.
constexpr const char* levels[][4] = {
    {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="}, {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"},
};
constexpr int level_count = static_cast<int>(sizeof levels / sizeof levels[0]);

const char* operator_at(const Parser& p, int level) {
    for (const char* op : levels[level]) {
        if (op != nullptr && at(p, op)) return op;
    }
    return nullptr;
}

Value binary(Parser& p, int level, bool evaluate) {
    if (level == level_count) return unary(p, evaluate);
    Value a = binary(p, level + 1, evaluate);
    while (!p.failed) {
        const char* op = operator_at(p, level);
        if (op == nullptr) break;
        Place where = place_at(p);
        advance(p);
        bool right_evaluated = evaluate;
        if (op[1] == '&' && op[0] == '&') right_evaluated = evaluate && a.is_true();
        if (op[1] == '|' && op[0] == '|') right_evaluated = evaluate && !a.is_true();
        Value b = binary(p, level + 1, right_evaluated);
        a = apply(p, op, a, b, right_evaluated, where);
    }
    return a;
}

Value conditional(Parser& p, bool evaluate) {
    Value c = binary(p, 0, evaluate);
    if (p.failed || !at(p, "?")) return c;
    if (++p.depth > max_depth) {
        fail(p, place_at(p), "#if expression nested too deeply");
        return {};
    }
    Place question = place_at(p);
    advance(p);
    Value a = comma(p, evaluate && c.is_true());
    if (p.failed) return {};
    if (!at(p, ":")) {
        fail(p, question, "'?' without following ':'");
        return {};
    }
    advance(p);
    Value b = conditional(p, evaluate && !c.is_true());
    --p.depth;
    // The two results in their common type.
    Value r = c.is_true() ? a : b;
    r.is_unsigned = a.is_unsigned || b.is_unsigned;
    return r;
}

// The comma operator: the last operand's value.
Value comma(Parser& p, bool evaluate) {
    Value v = conditional(p, evaluate);
    while (!p.failed && at(p, ",")) {
        advance(p);
        v = conditional(p, evaluate);
    }
    return v;
}

}  // namespace

bool evaluate_condition(int head, const Place& directive, const char* name) {
    Parser p{head, false, 0, directive, name};
    if (head == no_token) {
        report(Severity::error, directive, "#%s with no expression", name);
        return false;
    }
    Value value = comma(p, true);
    if (!p.failed && p.t != no_token) fail_token(p, "missing binary operator before token \"%.*s\"");
    return !p.failed && value.is_true();
}

}  // namespace quindle::cpp
