// The constant expressions of #if and #elif, evaluated in 32-bit long
// arithmetic (wrapping around, as two's complement does); a name that is
// left after expansion counts as 0. A part that is not evaluated (after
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

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

bool is_suffix(const char* s, int n) {
    bool u = false, l = false;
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

std::int32_t number(Parser& p) {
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
        return 0;
    }
    if (!is_suffix(s + i, n - i)) {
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
        return 0;
    }
    if (too_large) report(Severity::warning, place_at(p), "integer constant is too large for its type");
    return wrap(static_cast<std::uint32_t>(value));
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
// characters has them side by side, the last in the lowest byte.
std::int32_t character(Parser& p) {
    const Token& k = token(p.t);
    int n = k.length;
    if (n < 2 || k.text[n - 1] != '\'') {
        fail(p, place_at(p), "missing terminating ' character");
        return 0;
    }
    if (n == 2) {
        fail(p, place_at(p), "empty character constant");
        return 0;
    }
    std::uint32_t value = 0;
    int count = 0;
    for (int i = 1; i < n - 1; ++count) value = (value << 8) | static_cast<std::uint32_t>(character_of(k.text, n - 1, i));
    if (count > 1) report(Severity::warning, place_at(p), "multi-character character constant");
    return wrap(value);
}

std::int32_t conditional(Parser& p, bool evaluate);

std::int32_t unary(Parser& p, bool evaluate) {
    if (p.failed) return 0;
    if (p.t == no_token) {
        fail(p, p.directive, "expected value in expression");
        return 0;
    }
    if (++p.depth > max_depth) {
        fail(p, place_at(p), "#if expression nested too deeply");
        return 0;
    }
    std::int32_t v = 0;
    const Token& k = token(p.t);
    if (at(p, "+") || at(p, "-") || at(p, "~") || at(p, "!")) {
        char op = k.text[0];
        advance(p);
        std::int32_t a = unary(p, evaluate);
        v = op == '+' ? a : op == '-' ? wrap(0u - static_cast<std::uint32_t>(a)) : op == '~' ? ~a : (a == 0);
    } else if (at(p, "(")) {
        int open = p.t;
        advance(p);
        v = conditional(p, evaluate);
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

std::int32_t shift(std::int32_t a, std::int32_t count, bool left) {
    if (count < 0) {
        left = !left;
        count = count == INT32_MIN ? 32 : -count;
    }
    if (count >= 32) return left || a >= 0 ? 0 : -1;
    return left ? wrap(static_cast<std::uint32_t>(a) << count) : a >> count;
}

std::int32_t divide(Parser& p, std::int32_t a, std::int32_t b, bool remainder, bool evaluate, const Place& where) {
    if (!evaluate) return 0;
    if (b == 0) {
        fail(p, where, "division by zero in #if");
        return 0;
    }
    if (b == -1) return remainder ? 0 : wrap(0u - static_cast<std::uint32_t>(a));
    return remainder ? a % b : a / b;
}

std::int32_t apply(Parser& p, const char* op, std::int32_t a, std::int32_t b, bool evaluate, const Place& where) {
    auto ua = static_cast<std::uint32_t>(a);
    auto ub = static_cast<std::uint32_t>(b);
    switch (op[0]) {
    case '*': return wrap(ua * ub);
    case '/': return divide(p, a, b, false, evaluate, where);
    case '%': return divide(p, a, b, true, evaluate, where);
    case '+': return wrap(ua + ub);
    case '-': return wrap(ua - ub);
    case '^': return a ^ b;
    case '=': return a == b;
    case '!': return a != b;
    case '|': return op[1] == '|' ? (a != 0 || b != 0) : (a | b);
    case '&': return op[1] == '&' ? (a != 0 && b != 0) : (a & b);
    case '<':
        if (op[1] == '<') return shift(a, b, true);
        return op[1] == '=' ? a <= b : a < b;
    case '>':
        if (op[1] == '>') return shift(a, b, false);
        return op[1] == '=' ? a >= b : a > b;
    default: return 0;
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

std::int32_t binary(Parser& p, int level, bool evaluate) {
    if (level == level_count) return unary(p, evaluate);
    std::int32_t a = binary(p, level + 1, evaluate);
    while (!p.failed) {
        const char* op = operator_at(p, level);
        if (op == nullptr) break;
        Place where = place_at(p);
        advance(p);
        bool right_evaluated = evaluate;
        if (op[1] == '&' && op[0] == '&') right_evaluated = evaluate && a != 0;
        if (op[1] == '|' && op[0] == '|') right_evaluated = evaluate && a == 0;
        std::int32_t b = binary(p, level + 1, right_evaluated);
        a = apply(p, op, a, b, right_evaluated, where);
    }
    return a;
}

std::int32_t conditional(Parser& p, bool evaluate) {
    std::int32_t c = binary(p, 0, evaluate);
    if (p.failed || !at(p, "?")) return c;
    if (++p.depth > max_depth) {
        fail(p, place_at(p), "#if expression nested too deeply");
        return 0;
    }
    Place question = place_at(p);
    advance(p);
    std::int32_t a = conditional(p, evaluate && c != 0);
    if (p.failed) return 0;
    if (!at(p, ":")) {
        fail(p, question, "'?' without following ':'");
        return 0;
    }
    advance(p);
    std::int32_t b = conditional(p, evaluate && c == 0);
    --p.depth;
    return c != 0 ? a : b;
}

}  // namespace

bool evaluate_condition(int head, const Place& directive, const char* name) {
    Parser p{head, false, 0, directive, name};
    if (head == no_token) {
        report(Severity::error, directive, "#%s with no expression", name);
        return false;
    }
    std::int32_t value = conditional(p, true);
    if (!p.failed && p.t != no_token) fail_token(p, "missing binary operator before token \"%.*s\"");
    return !p.failed && value != 0;
}

}  // namespace quindle::cpp
