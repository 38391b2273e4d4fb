// The directives: conditional groups, #include, #define, #undef, #line,
// #error, #pragma (ignored) and the null directive.
#include <cstring>

#include "cpp/internal.h"

namespace quindle::cpp {
namespace {

constexpr int max_conditionals = 64;

struct Conditional {
    const char* directive;  // "if", "ifdef" or "ifndef"
    Place where;
    bool active;         // its current group is taken
    bool taken;          // one of its groups has been taken
    bool parent_active;  // the group around it is taken
    bool seen_else;
};

std::array<Conditional, max_conditionals> conditionals;
// Also the index of the next free entry. It runs on across included files, with conditional_base()
// marking where the current file's own entries start.
int depth = 0;
int too_deep = 0;  // conditionals opened beyond the table, all skipped
int includes_done = 0;  // the #include directives carried out in this run

Place place_of(int t) { return {presumed_name(), token(t).line, token(t).column}; }

bool active() { return depth == 0 || conditionals[static_cast<std::size_t>(depth - 1)].active; }

void extra_tokens(int t, const char* directive) {
    if (t != no_token) report(Severity::warning, place_of(t), "extra tokens at end of #%s directive", directive);
}

void open_conditional(const char* directive, int name, bool taken) {
    // Past the table only a counter is kept. The error comes once, for the first conditional too
    // many, and do_endif counts back down so that each #endif still matches its #if.
    if (depth == max_conditionals) {
        if (too_deep == 0) report(Severity::error, place_of(name), "#if nested too deeply");
        ++too_deep;
        return;
    }
    bool parent = active();
    // Inside a skipped group taken starts as true, which keeps a later #elif or #else shut. For
    // "#if 1" in a skipped group: parent is false, active false and taken true, so do_else sets
    // active to false.
    conditionals[static_cast<std::size_t>(depth++)] = {directive, place_of(name), parent && taken, !parent || taken, parent,
                                                       false};
}

bool condition(int name, const char* directive) {
    int head = no_token;
    int t = token(name).next;
    // An operand that cannot be expanded counts as false, so a faulty #if skips its group but
    // leaves a later #elif or #else free to be taken.
    return expand_condition(t, head) && evaluate_condition(head, place_of(name), directive);
}

void do_if(int name) {
    // The operand is evaluated only where the #if itself is in force; in skipped text it may be
    // anything and must give no errors.
    bool taken = active() && too_deep == 0 && condition(name, "if");
    open_conditional("if", name, taken);
}

// #ifdef and #ifndef: whether the name is defined, or -1 after an error.
int defined_name(int name, const char* directive) {
    int t = token(name).next;
    if (t == no_token) {
        report(Severity::error, place_of(name), "no macro name given in #%s directive", directive);
        return -1;
    }
    if (token(t).kind != Kind::identifier) {
        report(Severity::error, place_of(t), "macro names must be identifiers");
        return -1;
    }
    extra_tokens(token(t).next, directive);
    return find_macro(token(t).text, token(t).length) != -1 ? 1 : 0;
}

void do_ifdef(int name, bool wanted, const char* directive) {
    bool taken = false;
    if (active() && too_deep == 0) {
        int d = defined_name(name, directive);
        // After an error neither form takes its group. The test for -1 is needed because (d == 1)
        // == wanted alone would be true for #ifndef.
        taken = d != -1 && (d == 1) == wanted;
    }
    open_conditional(directive, name, taken);
}

// The conditional a #elif, #else or #endif belongs to, or null (reported).
Conditional* open_one(int name, const char* directive) {
    // An included file cannot reach the conditionals of the file that included it: at its base it
    // has nothing of its own to close, even if depth is above 0.
    if (depth == conditional_base()) {
        report(Severity::error, place_of(name), "#%s without #if", directive);
        return nullptr;
    }
    return &conditionals[static_cast<std::size_t>(depth - 1)];
}

// The conditional that a #elif or #else goes on, or null (reported, or
// beyond the table).
Conditional* before_else(int name, const char* directive) {
    // While too_deep is above 0, an #elif or #else belongs to a conditional beyond the table,
    // whose groups are all skipped. Passing it to open_one would change the innermost stored one
    // instead.
    if (too_deep > 0) return nullptr;
    Conditional* c = open_one(name, directive);
    if (c != nullptr && c->seen_else) {
        report(Severity::error, place_of(name), "#%s after #else", directive);
        return nullptr;
    }
    return c;
}

void do_elif(int name) {
    Conditional* c = before_else(name, "elif");
    if (c == nullptr) return;
    if (c->taken) {
        c->active = false;
        return;
    }
    c->active = condition(name, "elif");
    c->taken = c->active;
}

void do_else(int name) {
    Conditional* c = before_else(name, "else");
    if (c == nullptr) return;
    c->seen_else = true;
    // This must read taken before the next line sets it. After "#if 0" taken is false and the
    // #else group becomes active; after "#if 1" it is true and the group is skipped.
    c->active = !c->taken;
    c->taken = true;
    if (c->active) extra_tokens(token(name).next, "else");
}

void do_endif(int name) {
    if (too_deep > 0) {
        --too_deep;
        return;
    }
    if (open_one(name, "endif") == nullptr) return;
    // The entry goes first, so active() below speaks of the surrounding group, and an #endif
    // inside skipped text gives no warning.
    --depth;
    if (active()) extra_tokens(token(name).next, "endif");
}

// ---- #include ------------------------------------------------------------

// Tries the file name in folder (of length n, 0 for none).
bool open_in(const char* folder, int n, const char* name) {
    std::array<char, 1024> path;
    int length = static_cast<int>(std::strlen(name));
    // The folder, a slash, the name and the final zero must fit. A path that is too long counts as
    // not found, and the search goes on.
    if (n + 1 + length + 1 > static_cast<int>(path.size())) return false;
    int at = 0;
    if (n > 0) {
        std::memcpy(path.data(), folder, static_cast<std::size_t>(n));
        at = n;
        if (path[static_cast<std::size_t>(at - 1)] != '/') path[static_cast<std::size_t>(at++)] = '/';
    }
    std::memcpy(path.data() + at, name, static_cast<std::size_t>(length) + 1);
    // The current depth goes along as the new file's starting point for conditionals; start passes
    // 0 for the main file.
    if (!push_file(path.data(), depth)) return false;
    if (options().file_read != nullptr) options().file_read(path.data());
    return true;
}

bool open_in(const char* folder, const char* name) {
    return folder != nullptr && open_in(folder, static_cast<int>(std::strlen(folder)), name);
}

bool search(const char* name, bool quoted) {
    if (name[0] == '/') return open_in("", 0, name);
    if (quoted) {
        // A quoted name is tried first beside the file being read: "src/a/b.c" gives the folder
        // "src/a". A path without a slash gives no folder, and the name is tried as it stands.
        const char* path = file_path();
        const char* slash = std::strrchr(path, '/');
        if (open_in(path, slash == nullptr ? 0 : static_cast<int>(slash - path), name)) return true;
    }
    const Options& o = options();
    for (int i = 0; i < o.include_count && i < max_include_dirs; ++i) {
        if (open_in(o.include_dirs[static_cast<std::size_t>(i)], name)) return true;
    }
    return open_in(system_dir(), name);
}

// The name of a header from an #include operand: "name" as a string
// literal, or <name> as the spellings of the tokens between < and >, each
// blank between them as one.
bool header_name(int t, std::array<char, 1024>& name, bool& quoted) {
    int n = 0;
    auto add = [&](const char* text, int length) {
        for (int i = 0; i < length && n + 1 < static_cast<int>(name.size()); ++i) name[static_cast<std::size_t>(n++)] = text[i];
    };
    if (t != no_token && token(t).kind == Kind::string && token(t).length >= 2 && token(t).text[token(t).length - 1] == '"') {
        quoted = true;
        add(token(t).text + 1, token(t).length - 2);
    } else if (is_punctuator(t, "<")) {
        quoted = false;
        int k = token(t).next;
        for (; k != no_token && !is_punctuator(k, ">"); k = token(k).next) {
            if (k != token(t).next && token(k).space) add(" ", 1);
            add(token(k).text, token(k).length);
        }
        if (k == no_token) return false;
    } else {
        return false;
    }
    name[static_cast<std::size_t>(n)] = 0;
    return true;
}

// The operand as written: "..." or <...> read straight from the line, so
// that no macro and no comment rule touches the name.
bool written_name(int t, std::array<char, 1024>& name, bool& quoted) {
    char open = token(t).text[0];
    if (open != '"' && open != '<') return false;
    // The search runs beyond the token, through the rest of the zero-terminated line, because a
    // name in <...> was lexed as several tokens.
    const char* close = std::strchr(token(t).text + 1, open == '"' ? '"' : '>');
    if (close == nullptr) return false;
    int n = static_cast<int>(close - token(t).text - 1);
    if (n + 1 > static_cast<int>(name.size())) return false;
    std::memcpy(name.data(), token(t).text + 1, static_cast<std::size_t>(n));
    name[static_cast<std::size_t>(n)] = 0;
    quoted = open == '"';
    // Tokens that lie inside the name are passed over by their address in the line; the first one
    // after the closing mark is extra.
    int after = t;
    while (after != no_token && token(after).text <= close) after = token(after).next;
    extra_tokens(after, "include");
    return true;
}

void do_include(int directive_name) {
    int t = token(directive_name).next;
    if (t == no_token) {
        report(Severity::error, place_of(directive_name), "#include expects \"FILENAME\" or <FILENAME>");
        return;
    }
    std::array<char, 1024> name;
    bool quoted = false;
    if (!written_name(t, name, quoted)) {
        // Only an operand not written as a name is expanded. With H defined as <sys/x.h>,
        // "#include H" gives the tokens < sys / x . h > and header_name joins their spellings
        // again.
        int expanded = expand_list(t, false);
        if (!header_name(expanded, name, quoted)) {
            report(Severity::error, place_of(t), "#include expects \"FILENAME\" or <FILENAME>");
            return;
        }
    }
    if (name[0] == 0) {
        report(Severity::error, place_of(t), "empty filename in #include");
        return;
    }
    int limit = options().include_depth;
    if (limit < 0 || limit > max_include_depth) limit = max_include_depth;
    // The main file counts as 1 in file_depth(), so a limit of 16 allows 16 included files inside
    // each other: at depth 16 one more may open, at 17 it is refused. A limit of 0 refuses every
    // #include.
    if (file_depth() > limit) {
        report(Severity::error, place_of(t), "#include nested too deeply");
        return;
    }
    int most = options().include_count_limit;
    if (most > 0 && includes_done >= most) {
        report(Severity::error, place_of(t), "too many #include directives carried out (at most %d)", most);
        return;
    }
    // Counted before the search, so an #include whose file is not found uses up the limit too.
    ++includes_done;
    if (!search(name.data(), quoted)) report(Severity::error, place_of(t), "'%s' file not found", name.data());
}

// ---- #line, #error, #define, #undef ---------------------------------------

void do_line(int directive_name) {
    // may_extend is false because a directive ends with its own line: a macro call in it must not
    // draw in the next one.
    int t = expand_list(token(directive_name).next, false);
    if (t == no_token) {
        report(Severity::error, place_of(directive_name), "unexpected end of file after #line");
        return;
    }
    const Token& number = token(t);
    long value = 0;
    bool digits = number.kind == Kind::number;
    for (int i = 0; digits && i < number.length; ++i) {
        digits = number.text[i] >= '0' && number.text[i] <= '9';
        if (value <= 2147483647L) value = value * 10 + (number.text[i] - '0');
    }
    if (!digits) {
        report(Severity::error, place_of(t), "\"%.*s\" after #line is not a positive integer", number.length, number.text);
        return;
    }
    if (value == 0 || value > 2147483647L) {
        report(Severity::error, place_of(t), "line number out of range");
        return;
    }
    const char* name = nullptr;
    int s = number.next;
    if (s != no_token) {
        const Token& file = token(s);
        if (file.kind != Kind::string || file.length < 2 || file.text[file.length - 1] != '"') {
            report(Severity::error, place_of(s), "invalid filename \"%.*s\"", file.length, file.text);
            return;
        }
        // Later lines go on using this name when the present line is gone, so it goes through
        // keep_name instead of pointing into the line.
        name = keep_name(file.text + 1, file.length - 2);
        extra_tokens(file.next, "line");
    }
    set_line(static_cast<int>(value), name);
}

void do_error(int name) {
    // The message is taken from the line after the word "error", not from the tokens, so its inner
    // spacing stays and no macro in it is expanded.
    const char* text = token(name).text + token(name).length;
    while (is_space(*text)) ++text;
    int n = static_cast<int>(std::strlen(text));
    while (n > 0 && is_space(text[n - 1])) --n;
    report(Severity::error, place_of(name), "#error %.*s", n, text);
}

bool is(int t, const char* name) { return spelled(t, name, static_cast<int>(std::strlen(name))); }

}  // namespace

void reset_directives() {
    depth = 0;
    too_deep = 0;
    includes_done = 0;
}

bool skipping() { return !active() || too_deep > 0; }

void close_conditionals() {
    while (depth > conditional_base()) {
        const Conditional& c = conditionals[static_cast<std::size_t>(--depth)];
        report(Severity::error, c.where, "unterminated #%s", c.directive);
    }
    if (depth == 0) too_deep = 0;
}

void directive(int hash) {
    int name = token(hash).next;
    if (name == no_token) return;  // the null directive
    bool kind_name = token(name).kind == Kind::identifier;
    // The six conditional directives must come before the skipping() test: a skipped #if still
    // needs its entry, and if #else and #endif were not seen, skipping would never end.
    if (kind_name && is(name, "if")) return do_if(name);
    if (kind_name && is(name, "ifdef")) return do_ifdef(name, true, "ifdef");
    if (kind_name && is(name, "ifndef")) return do_ifdef(name, false, "ifndef");
    if (kind_name && is(name, "elif")) return do_elif(name);
    if (kind_name && is(name, "else")) return do_else(name);
    if (kind_name && is(name, "endif")) return do_endif(name);
    if (skipping()) return;
    if (kind_name && is(name, "include")) return do_include(name);
    if (kind_name && is(name, "define")) return define_macro(token(name).next, place_of(name));
    if (kind_name && is(name, "undef")) {
        int t = token(name).next;
        undefine_macro(t, place_of(name));
        if (t != no_token) extra_tokens(token(t).next, "undef");
        return;
    }
    if (kind_name && is(name, "line")) return do_line(name);
    if (kind_name && is(name, "error")) return do_error(name);
    if (kind_name && is(name, "pragma")) return;
    report(Severity::error, place_of(name), "invalid preprocessing directive #%.*s", token(name).length, token(name).text);
}

}  // namespace quindle::cpp
