// Macro expansion, by C's rules: each token carries the set of macros it
// came out of (its hide set) and is not expanded by them again; a
// function-like macro is expanded only where its name is followed by "(";
// arguments are fully expanded before they are put in, except next to # and
// ##; the result is scanned again together with the rest of the source.
#include <cstdio>
#include <cstring>

#include "cpp/macros.h"

namespace quindle::cpp {
namespace {

// Arguments expanded inside arguments, at most; beyond, the rest of the
// line is left as it stands.
constexpr int max_nesting = 64;
int nesting = 0;
// Set when nesting reaches its limit and cleared only by an outermost expand_list, so the
// enclosing lists stop expanding too.
bool too_deep = false;

struct List {
    int head = no_token;
    int tail = no_token;
};

void append(List& list, int t) {
    if (t == no_token) return;
    // This cuts the token out of its old list, so a caller that moves tokens along a list must
    // read next before appending.
    token(t).next = no_token;
    if (list.tail == no_token) {
        list.head = t;
    } else {
        token(list.tail).next = t;
    }
    list.tail = t;
}

int copy_of(int t) { return new_token(token(t)); }

int new_spelling(const char* text, int length, Kind kind) {
    char* at = new_chars(length);
    if (at == nullptr) return no_token;
    std::memcpy(at, text, static_cast<std::size_t>(length));
    Token t{};
    t.text = at;
    t.length = length;
    t.kind = kind;
    return new_token(t);
}

Place place_of(int t) { return {presumed_name(), token(t).line, token(t).column}; }

struct Argument {
    int first;  // its first token in the list of the call, -1 when empty
    int count;
    int expanded;  // its tokens fully expanded, once needed
    bool has_expanded;
};

struct Call {
    int name;    // the macro's name token
    int macro;
    std::array<Argument, max_parameters> arguments;
    int count;   // the arguments given
    int close;   // the ")"
};

// The tokens of a string literal, its quotes added, each " and \ in a
// literal escaped.
int stringize(const Argument& a) {
    int size = 2;
    int t = a.first;
    // The worst case is a blank before each token and every character escaped. For the argument
    // "a", a literal of 3 characters, that makes 2 + 1 + 6 = 9, while the result "\"a\"" takes 7.
    for (int i = 0; i < a.count; ++i, t = token(t).next) size += 1 + 2 * token(t).length;
    char* text = new_chars(size);
    if (text == nullptr) return no_token;
    int n = 0;
    text[n++] = '"';
    t = a.first;
    for (int i = 0; i < a.count; ++i, t = token(t).next) {
        const Token& k = token(t);
        if (i > 0 && k.space) text[n++] = ' ';
        bool literal = k.kind == Kind::string || k.kind == Kind::character;
        for (int j = 0; j < k.length; ++j) {
            if (literal && (k.text[j] == '"' || k.text[j] == '\\')) text[n++] = '\\';
            text[n++] = k.text[j];
        }
    }
    text[n++] = '"';
    Token s{};
    s.text = text;
    s.length = n;
    s.kind = Kind::string;
    return new_token(s);
}

void append_copies(List& out, int first, int count) {
    int t = first;
    // Copying leaves the call's own tokens linked as they were, so the same argument can serve
    // again for #, for ## and for expansion.
    for (int i = 0; i < count && t != no_token; ++i, t = token(t).next) append(out, copy_of(t));
}

int copy_list(int head) {
    List out;
    for (int t = head; t != no_token; t = token(t).next) append(out, copy_of(t));
    return out.head;
}

int expanded(Argument& a) {
    if (!a.has_expanded) {
        List raw;
        append_copies(raw, a.first, a.count);
        // The argument is expanded as if it were the whole text: a function-like name at its end
        // cannot take a "(" from behind the argument. The result is kept, so a parameter used
        // twice is expanded once.
        a.expanded = expand_list(raw.head, false);
        a.has_expanded = true;
    }
    return a.expanded;
}

// X ## Y: the two spellings made into one token; false (reported) when
// they do not make one.
bool glue(int x, int y, const Place& where) {
    Token& a = token(x);
    const Token& b = token(y);
    // A placemarker stands for an empty argument: X ## nothing stays X, and nothing ## Y becomes Y
    // with the spacing of the left side.
    if (b.kind == Kind::placemarker) return true;
    if (a.kind == Kind::placemarker) {
        bool space = a.space;
        a = b;
        a.space = space;
        return true;
    }
    int n = a.length + b.length;
    char* text = new_chars(n);
    if (text == nullptr) return true;
    std::memcpy(text, a.text, static_cast<std::size_t>(a.length));
    std::memcpy(text + a.length, b.text, static_cast<std::size_t>(b.length));
    Kind kind;
    // The joined spelling must read as one token from end to end. "+" and "+" give "++" with
    // length 2, which fits; "+" and "x" give length 1 out of 2 and are refused.
    if (token_length(text, n, kind) != n) {
        report(Severity::error, where, "pasting \"%.*s\" and \"%.*s\" does not give a valid preprocessing token", a.length,
               a.text, b.length, b.text);
        return false;
    }
    a.text = text;
    a.length = n;
    a.kind = kind;
    return true;
}

void paste_all(List& out, const Place& where) {
    int x = out.head;
    while (x != no_token) {
        int p = token(x).next;
        if (p == no_token || token(p).kind != Kind::paste) {
            x = p;
            continue;
        }
        int y = token(p).next;
        if (y == no_token) {  // a cut short list
            token(x).next = no_token;
            break;
        }
        int after = token(y).next;
        // x stays where it is after a paste, so a ## b ## c first makes ab and then joins c to it.
        // When a paste fails only the ## is dropped, and y becomes the next left side.
        if (glue(x, y, where)) {
            token(x).next = after;
            if (after == no_token) out.tail = x;
        } else {
            token(x).next = y;
            token(y).space = false;
            x = y;
        }
    }
}

// The replacement list of the call with its arguments put in, the call's
// hide set added to every token and the place of the call's name given to
// every token.
List substitute(Call& call, int hide) {
    const Macro& m = macro(call.macro);
    int base = m.first + m.params;
    List out;
    for (int i = 0; i < m.count; ++i) {
        const BodyToken& b = body_token(base + i);
        bool by_paste = (i + 1 < m.count && body_token(base + i + 1).kind == Kind::paste) ||
                        (i > 0 && body_token(base + i - 1).kind == Kind::paste);
        // The old tail is remembered so that the first token added in this round can be found
        // below and given the spacing of the body token it replaces.
        int before = out.tail;
        if (m.function_like && b.kind == Kind::punctuator && b.length == 1 && b.text[0] == '#' && i + 1 < m.count) {
            const BodyToken& name = body_token(base + i + 1);
            append(out, stringize(call.arguments[static_cast<std::size_t>(name.param)]));
            ++i;
        } else if (b.param >= 0) {
            Argument& a = call.arguments[static_cast<std::size_t>(b.param)];
            if (by_paste) {
                append_copies(out, a.first, a.count);
                // Without a mark, an empty argument would leave ## with the wrong neighbour: in
                // the body "a x ## y" with x empty, a would be pasted to y.
                if (a.count == 0) {
                    Token mark{};
                    mark.text = "";
                    mark.kind = Kind::placemarker;
                    append(out, new_token(mark));
                }
            } else {
                // A fresh copy is needed at each use, since append relinks the tokens and the last
                // loop changes their hide set and place.
                int e = copy_list(expanded(a));
                for (int t = e; t != no_token;) {
                    int next = token(t).next;
                    append(out, t);
                    t = next;
                }
            }
        } else {
            Token t{};
            t.text = b.text;
            t.length = b.length;
            t.kind = b.kind;
            append(out, new_token(t));
        }
        int first = before == no_token ? out.head : token(before).next;
        if (first != no_token) token(first).space = b.space;
    }
    // Pasting waits until all arguments are in, and comes before the hide set and place are given
    // out, so a pasted token gets them like the others.
    paste_all(out, place_of(call.name));
    List result;
    const Token& name = token(call.name);
    for (int t = out.head; t != no_token;) {
        int next = token(t).next;
        Token& k = token(t);
        if (k.kind == Kind::paste) k.kind = Kind::punctuator;
        if (k.kind != Kind::placemarker) {
            k.hide = hide_union(k.hide, hide);
            k.line = name.line;
            k.column = name.column;
            k.original = false;
            append(result, t);
        }
        t = next;
    }
    if (result.head != no_token) token(result.head).space = name.space;
    return result;
}

// The arguments of a call, from its "(": false (reported) when the list
// does not end or their number is wrong.
bool read_arguments(Call& call, int open, bool may_extend) {
    const Macro& m = macro(call.macro);
    call.count = 0;
    int depth = 0;
    int previous = open;
    int t = token(open).next;
    Argument current{no_token, 0, no_token, false};
    for (;;) {
        if (t == no_token) {
            // extend_line hangs the new tokens on previous, the last token read, so the walk goes
            // on from there as if the call stood on one line.
            if (may_extend && extend_line(previous, false)) {
                t = token(previous).next;
                continue;
            }
            report(Severity::error, place_of(call.name), "unterminated argument list invoking macro \"%.*s\"", m.name_length,
                   m.name);
            return false;
        }
        bool close = is_punctuator(t, ")");
        bool comma = is_punctuator(t, ",");
        if ((close || comma) && depth == 0) {
            // Arguments beyond the table are not stored but still counted, so the error below can
            // give their true number.
            if (call.count < max_parameters) call.arguments[static_cast<std::size_t>(call.count)] = current;
            ++call.count;
            current = Argument{no_token, 0, no_token, false};
            if (close) break;
        } else {
            // Commas inside parentheses do not separate arguments. In f((1,2),3) the first
            // argument is the 5 tokens "(1,2)", with its comma and ")" met at depth 1, and the
            // second is "3".
            if (is_punctuator(t, "(")) ++depth;
            if (close) --depth;
            if (current.count++ == 0) current.first = t;
        }
        previous = t;
        t = token(t).next;
    }
    call.close = t;
    // Empty parentheses are read as one empty argument. That is right for a macro with one
    // parameter; for a macro with none it means no arguments.
    if (call.count == 1 && m.params == 0 && call.arguments[0].count == 0) call.count = 0;
    if (call.count < m.params) {
        report(Severity::error, place_of(call.name), "macro \"%.*s\" requires %d arguments, but only %d given", m.name_length,
               m.name, m.params, call.count);
        return false;
    }
    if (call.count > m.params) {
        report(Severity::error, place_of(call.name), "macro \"%.*s\" passed %d arguments, but takes just %d", m.name_length,
               m.name, call.count, m.params);
        return false;
    }
    return true;
}

int builtin_token(const Macro& m, const Token& name) {
    char text[64];
    switch (m.builtin) {
    case Builtin::line:
        // substitute gives the tokens of a macro's body the place of the call's name, so this
        // yields the line of the call, not of the #define.
        std::snprintf(text, sizeof text, "%d", name.line);
        return new_spelling(text, static_cast<int>(std::strlen(text)), Kind::number);
    case Builtin::file: {
        const char* file = presumed_name();
        int n = static_cast<int>(std::strlen(file));
        char* quoted = new_chars(2 * n + 2);
        if (quoted == nullptr) return no_token;
        int k = 0;
        quoted[k++] = '"';
        for (int i = 0; i < n; ++i) {
            if (file[i] == '"' || file[i] == '\\') quoted[k++] = '\\';
            quoted[k++] = file[i];
        }
        quoted[k++] = '"';
        return new_spelling(quoted, k, Kind::string);
    }
    case Builtin::date:
        // The date and time are fixed text, not the clock, so the same source gives the same
        // output on any day. The length 13 includes both quotes.
        return new_spelling("\"Jan  1 1978\"", 13, Kind::string);
    case Builtin::time:
        return new_spelling("\"00:00:00\"", 10, Kind::string);
    default:
        return no_token;
    }
}

// The list that replaces the tokens of a call, ending in what followed the call.
int splice(List replacement, int rest) {
    if (replacement.head == no_token) return rest;
    token(replacement.tail).next = rest;
    return replacement.head;
}

// Expands the macro named by token t when it is one to expand: true, with
// head the expansion followed by the rest of the list.
bool expand_one(int t, bool may_extend, int& head) {
    const Token& name = token(t);
    if (name.kind != Kind::identifier) return false;
    int index = find_macro(name.text, name.length);
    if (index == -1 || hidden(name.hide, index)) return false;
    const Macro& m = macro(index);
    Call call{};
    call.name = t;
    call.macro = index;
    if (m.builtin != Builtin::none && m.builtin != Builtin::stdc) {
        int made = builtin_token(m, name);
        if (made == no_token) return false;
        Token& k = token(made);
        k.space = name.space;
        k.hide = hide_add(name.hide, index);
        k.line = name.line;
        k.column = name.column;
        head = splice({made, made}, name.next);
        return true;
    }
    if (!m.function_like) {
        head = splice(substitute(call, hide_add(name.hide, index)), name.next);
        return true;
    }
    int open = name.next;
    // The "(" may stand on a later line. extend_line links that line's tokens behind t, so next
    // has to be read again; when no "(" follows, the name stays an ordinary identifier.
    if (open == no_token && may_extend && extend_line(t, true)) open = token(t).next;
    if (!is_punctuator(open, "(")) return false;
    if (!read_arguments(call, open, may_extend)) return false;
    int rest = token(call.close).next;
    // The sets of both the name and the ")" count, because a call can begin inside an expansion
    // and end in the source behind it. Adding the macro's own index keeps it from being expanded
    // again in its own result.
    int hide = hide_add(hide_both(name.hide, token(call.close).hide), index);
    // With 64 calls under way the next one is reported and left as it stands. too_deep then stops
    // all further expansion in the list, so the error is not repeated.
    if (nesting == max_nesting) {
        report(Severity::error, place_of(t), "macro calls nested too deeply");
        too_deep = true;
        return false;
    }
    ++nesting;
    List replacement = substitute(call, hide);
    --nesting;
    head = splice(replacement, rest);
    return true;
}

// Whether two tokens written side by side would be read as other tokens.
bool glues(int a, int b) {
    const Token& x = token(a);
    const Token& y = token(b);
    // The start of a comment is not a token, so token_length is not relied on to find it.
    if (x.length > 0 && x.text[x.length - 1] == '/' && (y.text[0] == '*' || y.text[0] == '/')) return true;
    char text[72];
    // text holds at most 64 characters of x and 4 of y. A longer x is not copied but judged by the
    // two kinds alone.
    if (x.length > 64) return x.kind != Kind::punctuator && (y.kind == Kind::identifier || y.kind == Kind::number);
    int n = y.length < 4 ? y.length : 4;
    std::memcpy(text, x.text, static_cast<std::size_t>(x.length));
    std::memcpy(text + x.length, y.text, static_cast<std::size_t>(n));
    Kind kind;
    // For "-" followed by "-" the joined text "--" reads as a token of length 2, longer than x, so
    // emit_line must put a blank between them.
    return token_length(text, x.length + n, kind) > x.length;
}

}  // namespace

int expand_list(int head, bool may_extend) {
    if (nesting == 0) too_deep = false;
    List out;
    int t = head;
    while (t != no_token) {
        int replaced;
        if (!room_full() && !too_deep && expand_one(t, may_extend, replaced)) {
            // Going on from the head of the replacement scans it together with what follows. With
            // g defined as f, "g(1)" becomes "f(1)", and f now finds its "(". Hide sets make this
            // end: a macro named in its own result is not expanded again.
            t = replaced;
            continue;
        }
        int next = token(t).next;
        append(out, t);
        t = next;
    }
    return out.head;
}

bool expand_condition(int head, int& result) {
    List out;
    for (int t = head; t != no_token; t = token(t).next) {
        // "defined" is answered before any expansion, or its operand would be replaced first. With
        // A defined as 3, "defined A && A" becomes "1 && A" and only then "1 && 3".
        if (!spelled(t, "defined", 7) || token(t).kind != Kind::identifier) {
            append(out, copy_of(t));
            continue;
        }
        int at = t;
        int name = token(t).next;
        bool paren = is_punctuator(name, "(");
        if (paren) name = token(name).next;
        if (name == no_token || token(name).kind != Kind::identifier) {
            report(Severity::error, place_of(at), "operator \"defined\" requires an identifier");
            return false;
        }
        t = name;
        if (paren) {
            t = token(name).next;
            if (!is_punctuator(t, ")")) {
                report(Severity::error, place_of(at), "missing ')' after \"defined\"");
                return false;
            }
        }
        bool is_defined = find_macro(token(name).text, token(name).length) != -1;
        int value = new_spelling(is_defined ? "1" : "0", 1, Kind::number);
        if (value != no_token) {
            token(value).line = token(at).line;
            token(value).column = token(at).column;
            token(value).space = token(at).space;
        }
        append(out, value);
    }
    result = expand_list(out.head, false);
    return true;
}

void emit_line(int head, const RawLine& raw, Line& out) {
    out.length = 0;
    out.file = raw.file;
    out.line = raw.first_line;
    bool cut = false;
    int previous = no_token;
    for (int t = head; t != no_token && !cut; t = token(t).next) {
        const Token& k = token(t);
        int blanks = 0;
        // A token moves right to its source column when there is room: at column 9 with 4
        // characters written it gets 9 - 1 - 4 = 4 blanks. Tokens of a joined line are left out,
        // since their columns count from another line.
        if (k.line == raw.first_line && k.column - 1 > out.length) blanks = k.column - 1 - out.length;
        if (blanks == 0 && previous != no_token && (k.space || glues(previous, t))) blanks = 1;
        if (out.length + blanks + k.length > max_line) {
            report(Severity::error, place_of(t), "line too long after macro expansion");
            cut = true;
            break;
        }
        for (int i = 0; i < blanks + k.length; ++i) {
            std::size_t at = static_cast<std::size_t>(out.length++);
            int in_token = i - blanks;
            out.text[at] = in_token < 0 ? ' ' : k.text[in_token];
            out.lines[at] = k.line;
            // The characters of an original token count up from its column, while those of an
            // expansion all repeat the column of the macro's name. Blanks take the place of the
            // token behind them.
            out.columns[at] = k.column + (k.original && in_token > 0 ? in_token : 0);
        }
        previous = t;
    }
    // expand_list stops expanding without a word once the room is full, so the error is given
    // here, unless the cut above has already reported the line.
    if (room_full() && !cut) {
        report(Severity::error, {raw.file, raw.first_line, 1}, "line too long after macro expansion");
    }
    out.text[static_cast<std::size_t>(out.length)] = 0;
}

}  // namespace quindle::cpp
