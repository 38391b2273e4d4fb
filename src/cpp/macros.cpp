// The macro table: #define and #undef, and the predefined macros.
#include <cstring>

#include "cpp/macros.h"

namespace quindle::cpp {
namespace {

// The rooms are fixed and are filled from the front. When one runs out, keep_text gives nullptr or
// new_entry gives -1, and the definition being read is dropped with "macro table full".
constexpr int macro_room = 2048;
constexpr int body_room = 32768;
constexpr int text_room = 131072;
constexpr int bucket_count = 1024;

std::array<Macro, macro_room> macros;
int macro_fill = 0;
std::array<BodyToken, body_room> bodies;
int body_fill = 0;
std::array<char, text_room> texts;
int text_fill = 0;
// The first entry of each bucket, -1 for an empty one. Static storage starts as 0, which would
// name entry 0, so reset_macros has to run before the first lookup.
std::array<int, bucket_count> buckets;

// The arithmetic is unsigned, so a long name just wraps round. For "A" it gives 5381 * 33 + 65 =
// 177638, which is bucket 486.
unsigned hash(const char* name, int length) {
    unsigned h = 5381;
    for (int i = 0; i < length; ++i) h = h * 33 + static_cast<unsigned char>(name[i]);
    return h % bucket_count;
}

// The macro entry of a name, defined or not; -1 when there is none.
int entry_of(const char* name, int length) {
    for (int m = buckets[hash(name, length)]; m != -1; m = macros[static_cast<std::size_t>(m)].chain) {
        const Macro& macro = macros[static_cast<std::size_t>(m)];
        if (macro.name_length == length && std::memcmp(macro.name, name, static_cast<std::size_t>(length)) == 0) return m;
    }
    return -1;
}

// The copy has no terminating zero, so its length must travel with the pointer. It stays in place
// until reset_macros starts the room over.
const char* keep_text(const char* text, int length) {
    if (length > text_room - text_fill) return nullptr;
    char* at = texts.data() + text_fill;
    std::memcpy(at, text, static_cast<std::size_t>(length));
    text_fill += length;
    return at;
}

// The entry for a name, made when it has none; -1 when the table is full.
int new_entry(const char* name, int length) {
    // An undefined name still has its entry, which is found here and used again, so a name has at
    // most one entry.
    int m = entry_of(name, length);
    if (m != -1) return m;
    const char* kept = keep_text(name, length);
    if (kept == nullptr || macro_fill == macro_room) return -1;
    m = macro_fill++;
    Macro& macro = macros[static_cast<std::size_t>(m)];
    // After reset_macros the slot may still hold a macro of the previous run, so it is cleared
    // before it is filled.
    macro = Macro{};
    macro.name = kept;
    macro.name_length = length;
    unsigned b = hash(name, length);
    macro.chain = buckets[b];
    buckets[b] = m;
    return m;
}

// The test is on the builtin kind, not on being predefined: __QUINDLE__ has Builtin::none, so a
// program may redefine or undefine it.
bool is_protected(const Macro& macro) { return macro.builtin != Builtin::none; }

void report_full(const Place& where) { report(Severity::error, where, "macro table full"); }

Place place_of(int t) { return {presumed_name(), token(t).line, token(t).column}; }

// The parameters of a function-like macro, from the token after its "(":
// their names go to the body room. Returns the token after the ")", or
// -2 after a reported error.
constexpr int bad_list = -2;

// Searches the parameter names already stored from first on. It serves both to catch duplicates
// and to number the uses in the body: with (a, b), the token b gives 1.
int parameter_index(int first, int count, int t) {
    for (int i = 0; i < count; ++i) {
        const BodyToken& p = bodies[static_cast<std::size_t>(first + i)];
        if (spelled(t, p.text, p.length)) return i;
    }
    return -1;
}

int read_parameters(int t, int first, int& count, const Place& where) {
    count = 0;
    // An empty list "()" is valid and leaves count at 0; the macro is still function-like.
    if (is_punctuator(t, ")")) return token(t).next;
    for (;;) {
        // This is also reached after each comma, so "(a,)" is reported at its ")".
        if (t == no_token || token(t).kind != Kind::identifier) {
            if (t == no_token) {
                report(Severity::error, where, "missing ')' in macro parameter list");
            } else {
                report(Severity::error, place_of(t), "expected parameter name, found \"%.*s\"", token(t).length, token(t).text);
            }
            return bad_list;
        }
        if (parameter_index(first, count, t) != -1) {
            report(Severity::error, place_of(t), "duplicate macro parameter \"%.*s\"", token(t).length, token(t).text);
            return bad_list;
        }
        const char* kept = keep_text(token(t).text, token(t).length);
        if (kept == nullptr || first + count == body_room || count == max_parameters) {
            if (count == max_parameters) {
                report(Severity::error, place_of(t), "too many macro parameters");
            } else {
                report_full(where);
            }
            return bad_list;
        }
        // The name is written above body_fill without moving it. The room is claimed only when
        // define_macro accepts the whole definition.
        bodies[static_cast<std::size_t>(first + count)] = {kept, token(t).length, Kind::identifier, false, -1};
        ++count;
        t = token(t).next;
        if (is_punctuator(t, ")")) return token(t).next;
        if (!is_punctuator(t, ",")) {
            if (t == no_token) {
                report(Severity::error, where, "missing ')' in macro parameter list");
            } else {
                report(Severity::error, place_of(t), "expected ',' or ')', found \"%.*s\"", token(t).length, token(t).text);
            }
            return bad_list;
        }
        t = token(t).next;
    }
}

// The replacement list, from token t on, after the parameters at first.
bool read_body(int t, Macro& m, const Place& where) {
    int at = m.first + m.params;
    bool first = true;
    for (; t != no_token; t = token(t).next) {
        const char* kept = keep_text(token(t).text, token(t).length);
        if (kept == nullptr || at == body_room) {
            report_full(where);
            return false;
        }
        // The blank before the first token only separates the body from what precedes it. Dropping
        // it keeps definitions that differ just there the same for same_definition.
        BodyToken b{kept, token(t).length, token(t).kind, token(t).space && !first, -1};
        if (m.function_like && b.kind == Kind::identifier) b.param = parameter_index(m.first, m.params, t);
        // "##" gets its own kind here, so that later checks need not look at its spelling.
        if (b.kind == Kind::punctuator && b.length == 2 && std::memcmp(kept, "##", 2) == 0) b.kind = Kind::paste;
        bodies[static_cast<std::size_t>(at++)] = b;
        first = false;
    }
    m.count = at - m.first - m.params;
    return true;
}

bool is_stringize(const BodyToken& b) { return b.kind == Kind::punctuator && b.length == 1 && b.text[0] == '#'; }

// The constraints on # and ## in a replacement list.
bool check_operators(const Macro& m, int first_token) {
    const BodyToken* body = bodies.data() + m.first + m.params;
    // An empty body has no ends to look at, hence the test of count first. This rule holds for
    // object-like macros too, while the one on # below does not.
    if (m.count > 0 && (body[0].kind == Kind::paste || body[m.count - 1].kind == Kind::paste)) {
        report(Severity::error, place_of(first_token), "'##' cannot appear at either end of a macro expansion");
        return false;
    }
    if (!m.function_like) return true;
    int t = first_token;
    // t moves in step with i, as read_body stored one body token for each source token from
    // first_token on. It is needed only to give the place of an error.
    for (int i = 0; i < m.count; ++i, t = token(t).next) {
        // The end is tested first, so that body[i + 1] is read only when there is one. With
        // parameter x, "#x" passes, while "#y" and a last "#" fail.
        if (is_stringize(body[i]) && (i + 1 == m.count || body[i + 1].param < 0)) {
            report(Severity::error, place_of(t), "'#' is not followed by a macro parameter");
            return false;
        }
    }
    return true;
}

bool same_tokens(const BodyToken& a, const BodyToken& b) {
    return a.length == b.length && a.space == b.space && a.param == b.param &&
           std::memcmp(a.text, b.text, static_cast<std::size_t>(a.length)) == 0;
}

// Whether two definitions are the same, as C allows a macro to be defined
// again only by the same definition.
bool same_definition(const Macro& a, const Macro& b) {
    if (a.function_like != b.function_like || a.params != b.params || a.count != b.count) return false;
    // The loop covers the parameter names as well, so F(a) a and F(b) b differ although both
    // bodies use parameter 0.
    for (int i = 0; i < a.params + a.count; ++i) {
        if (!same_tokens(bodies[static_cast<std::size_t>(a.first + i)], bodies[static_cast<std::size_t>(b.first + i)])) {
            return false;
        }
    }
    return true;
}

bool is_name_token(int t, const Place& where, const char* directive) {
    if (t == no_token) {
        report(Severity::error, where, "no macro name given in #%s directive", directive);
        return false;
    }
    if (token(t).kind != Kind::identifier) {
        report(Severity::error, place_of(t), "macro names must be identifiers");
        return false;
    }
    if (spelled(t, "defined", 7)) {
        report(Severity::error, place_of(t), "\"defined\" cannot be used as a macro name");
        return false;
    }
    return true;
}

// Called only from reset_macros on rooms just emptied, so the results of new_entry and keep_text
// are used without a test. A null body leaves count at 0, and then the builtin kind alone
// describes the macro.
void predefine(const char* name, Builtin builtin, const char* body) {
    int m = new_entry(name, static_cast<int>(std::strlen(name)));
    Macro& macro = macros[static_cast<std::size_t>(m)];
    macro.defined = true;
    macro.builtin = builtin;
    macro.first = body_fill;
    macro.where = {"<built-in>", 0, 0};
    if (body != nullptr) {
        int length = static_cast<int>(std::strlen(body));
        bodies[static_cast<std::size_t>(body_fill++)] = {keep_text(body, length), length, Kind::number, false, -1};
        macro.count = 1;
    }
}

}  // namespace

void reset_macros() {
    macro_fill = 0;
    body_fill = 0;
    text_fill = 0;
    // This must come before the first predefine, whose new_entry searches the buckets.
    buckets.fill(-1);
    predefine("__FILE__", Builtin::file, nullptr);
    predefine("__LINE__", Builtin::line, nullptr);
    predefine("__DATE__", Builtin::date, nullptr);
    predefine("__TIME__", Builtin::time, nullptr);
    predefine("__STDC__", Builtin::stdc, "1");
    predefine("__QUINDLE__", Builtin::none, "1");
}

int find_macro(const char* name, int length) {
    int m = entry_of(name, length);
    // An entry left behind by #undef counts as no macro.
    return m != -1 && macros[static_cast<std::size_t>(m)].defined ? m : -1;
}

const Macro& macro(int index) { return macros[static_cast<std::size_t>(index)]; }
// The index counts from the start of the room, not of the macro: parameter i is at first + i,
// replacement token j at first + params + j.
const BodyToken& body_token(int index) { return bodies[static_cast<std::size_t>(index)]; }

// The definition is built in m and in the free room above body_fill, and replaces the table's
// entry only at the end. An error on the way leaves any earlier definition of the name in force.
void define_macro(int name, const Place& where) {
    if (!is_name_token(name, where, "define")) return;
    Macro m{};
    m.first = body_fill;
    m.where = place_of(name);
    int t = token(name).next;
    // Only a "(" with no blank before it opens a parameter list: F(x) takes a parameter, while F
    // (x) is object-like with the body "(x)".
    if (is_punctuator(t, "(") && !token(t).space) {
        m.function_like = true;
        t = read_parameters(token(t).next, m.first, m.params, where);
        // no_token is a good result here, since the body may be empty, so failure has its own
        // value.
        if (t == bad_list) return;
    }
    if (!read_body(t, m, where) || !check_operators(m, t)) return;
    int index = new_entry(token(name).text, token(name).length);
    if (index == -1) {
        report_full(where);
        return;
    }
    Macro& old = macros[static_cast<std::size_t>(index)];
    if (is_protected(old)) {
        report(Severity::error, place_of(name), "\"%.*s\" cannot be redefined", old.name_length, old.name);
        return;
    }
    // body_fill has not moved, so the tokens of the repeated definition are overwritten by the
    // next one.
    if (old.defined && same_definition(old, m)) return;
    if (old.defined) {
        report(Severity::warning, place_of(name), "\"%.*s\" redefined", old.name_length, old.name);
        report(Severity::note, old.where, "this is the location of the previous definition");
    }
    // Claims the tokens written above: M(a, b) a+b has 2 parameters and 3 body tokens, so the fill
    // moves by 5.
    body_fill = m.first + m.params + m.count;
    m.name = old.name;
    m.name_length = old.name_length;
    // m replaces the whole entry, so the chain must be carried over, or the entries behind it in
    // the bucket would be lost.
    m.chain = old.chain;
    m.defined = true;
    old = m;
}

void undefine_macro(int name, const Place& where) {
    if (!is_name_token(name, where, "undef")) return;
    int m = find_macro(token(name).text, token(name).length);
    // Undefining a name that is not defined is accepted silently.
    if (m == -1) return;
    Macro& old = macros[static_cast<std::size_t>(m)];
    if (is_protected(old)) {
        report(Severity::error, place_of(name), "\"%.*s\" cannot be undefined", old.name_length, old.name);
        return;
    }
    // The entry stays in its bucket, and a later #define fills it again without a redefinition
    // warning.
    old.defined = false;
}

}  // namespace quindle::cpp
