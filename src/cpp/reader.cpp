// The source reader: the stack of open files, and their characters turned
// into logical lines: trigraphs replaced, backslash-newlines joined,
// comments replaced by blanks, each character with its place.
#include <cstring>

#include "cpp/internal.h"
#include "host/host.h"

namespace quindle::cpp {
namespace {

constexpr int end_of_file = -1;

struct Char {
    int c;
    int line;    // physical
    int column;
};

struct File {
    int handle;
    const char* path;      // as opened
    const char* presumed;  // as reported (#line may change it)
    int line_delta;        // presumed line - physical line
    int line, column;      // the place of the next character read from the file
    int next_line;         // the physical line after the last line read
    std::array<Char, 3> ahead;  // characters read before their turn
    int ahead_count;
    std::array<Char, 2> joined;  // characters after splicing, read before their turn
    int joined_count;
    int conditional_base;
};

std::array<File, max_include_depth + 1> files;
int depth = 0;

RawLine held;  // a line given back
bool has_held = false;

constexpr int name_room = 32768;
std::array<char, name_room> names;
int name_fill = 0;

File& current() { return files[static_cast<std::size_t>(depth - 1)]; }

Char read_from_file(File& f) {
    Char c{read_file_char(f.handle), f.line, f.column};
    if (c.c == '\n') {
        ++f.line;
        f.column = 1;
    } else if (c.c != end_of_file) {
        ++f.column;
    }
    return c;
}

Char read_raw(File& f) {
    if (f.ahead_count == 0) return read_from_file(f);
    Char c = f.ahead[0];
    f.ahead[0] = f.ahead[1];
    f.ahead[1] = f.ahead[2];
    --f.ahead_count;
    return c;
}

int peek_raw(File& f, int k) {
    while (f.ahead_count <= k) f.ahead[static_cast<std::size_t>(f.ahead_count++)] = read_from_file(f);
    return f.ahead[static_cast<std::size_t>(k)].c;
}

// ??= ??( ??/ ??) ??' ??< ??! ??> ??- stand for # [ \ ] ^ { | } ~.
int trigraph(int c) {
    const char* from = "=(/)'<!>-";
    const char* to = "#[\\]^{|}~";
    const char* at = c > 0 ? std::strchr(from, c) : nullptr;
    return at != nullptr ? to[at - from] : 0;
}

Char read_translated(File& f) {
    Char c = read_raw(f);
    if (c.c == '?' && peek_raw(f, 0) == '?') {
        int t = trigraph(peek_raw(f, 1));
        if (t != 0) {
            read_raw(f);
            read_raw(f);
            c.c = t;
        }
    }
    return c;
}

// The next character with backslash-newlines taken out.
Char read_joined(File& f) {
    for (;;) {
        Char c = read_translated(f);
        if (c.c != '\\') return c;
        Char after = read_translated(f);
        if (after.c != '\n') {
            f.joined[0] = after;
            f.joined_count = 1;
            return c;
        }
    }
}

Char read_char(File& f) {
    if (f.joined_count == 0) return read_joined(f);
    Char c = f.joined[0];
    f.joined[0] = f.joined[1];
    --f.joined_count;
    return c;
}

int peek_char(File& f) {
    if (f.joined_count == 0) {
        Char c = read_joined(f);  // may leave the character after it waiting
        f.joined[1] = f.joined[0];
        f.joined[0] = c;
        ++f.joined_count;
    }
    return f.joined[0].c;
}

// Builds the logical line.
struct Builder {
    RawLine& out;
    File& f;
    bool overflow = false;

    void add(char c, const Char& at) {
        if (out.length == max_line) {
            if (!overflow) report(Severity::error, {out.file, at.line + f.line_delta, at.column}, "line too long");
            overflow = true;
            return;
        }
        std::size_t i = static_cast<std::size_t>(out.length++);
        out.text[i] = c;
        out.lines[i] = at.line + f.line_delta;
        out.columns[i] = at.column;
    }
};

// A /* comment, its /* taken. It gives one blank, or as many blanks as it
// was wide when it stays within one line, so that what follows keeps its
// column.
void block_comment(Builder& b, const Char& start) {
    File& f = b.f;
    int width = 2;
    bool lines = false;
    for (;;) {
        Char c = read_char(f);
        if (c.c == end_of_file) {
            report(Severity::error, {b.out.file, start.line + f.line_delta, start.column}, "unterminated comment");
            return;
        }
        ++width;
        if (c.c == '\n') lines = true;
        if (c.c == '*' && peek_char(f) == '/') {
            read_char(f);
            ++width;
            break;
        }
    }
    if (lines) width = 1;
    for (int i = 0; i < width && !b.overflow; ++i) b.add(' ', start);
}

void line_comment(File& f) {
    while (peek_char(f) != '\n' && peek_char(f) != end_of_file) read_char(f);
}

void quoted(Builder& b, const Char& open) {
    b.add(static_cast<char>(open.c), open);
    for (;;) {
        int next = peek_char(b.f);
        if (next == '\n' || next == end_of_file) return;  // unclosed: the line ends it
        Char c = read_char(b.f);
        b.add(static_cast<char>(c.c), c);
        if (c.c == open.c) return;
        if (c.c == '\\' && peek_char(b.f) != '\n' && peek_char(b.f) != end_of_file) {
            Char escaped = read_char(b.f);
            b.add(static_cast<char>(escaped.c), escaped);
        }
    }
}

}  // namespace

// A run that was not read to its end is forgotten, not closed: its handles
// may belong to an earlier run of the host.
void reset_reader() {
    depth = 0;
    has_held = false;
    name_fill = 0;
}

const char* keep_name(const char* text, int length) {
    for (int i = 0; i < name_fill;) {
        int n = static_cast<int>(std::strlen(names.data() + i));
        if (n == length && std::memcmp(names.data() + i, text, static_cast<std::size_t>(n)) == 0) return names.data() + i;
        i += n + 1;
    }
    if (length + 1 > name_room - name_fill) return nullptr;
    char* at = names.data() + name_fill;
    std::memcpy(at, text, static_cast<std::size_t>(length));
    at[length] = 0;
    name_fill += length + 1;
    return at;
}

bool push_file(const char* path, int conditional_base) {
    if (depth == static_cast<int>(files.size())) return false;
    const char* name = keep_name(path, static_cast<int>(std::strlen(path)));
    if (name == nullptr) return false;
    int handle = open_file(path, "r");
    if (handle == 0) return false;
    File& f = files[static_cast<std::size_t>(depth++)];
    f = File{};
    f.handle = handle;
    f.path = name;
    f.presumed = name;
    f.line = 1;
    f.column = 1;
    f.conditional_base = conditional_base;
    return true;
}

void pop_file() {
    if (depth == 0) return;
    close_file(current().handle);
    --depth;
    has_held = false;
}

int file_depth() { return depth; }
const char* file_path() { return depth > 0 ? current().path : ""; }
const char* presumed_name() { return depth > 0 ? current().presumed : ""; }
int conditional_base() { return depth > 0 ? current().conditional_base : 0; }

void set_line(int line, const char* name) {
    File& f = current();
    f.line_delta = line - f.next_line;
    if (name != nullptr) f.presumed = name;
}

void unread_line(const RawLine& line) {
    held = line;
    has_held = true;
}

bool read_line(RawLine& out) {
    if (has_held) {
        has_held = false;
        out = held;
        return true;
    }
    File& f = current();
    out.length = 0;
    out.file = f.presumed;
    Builder b{out, f};
    Char c = read_char(f);
    if (c.c == end_of_file) return false;
    out.first_line = c.line + f.line_delta;
    while (c.c != '\n' && c.c != end_of_file) {
        if (c.c == '/' && peek_char(f) == '*') {
            read_char(f);
            block_comment(b, c);
        } else if (c.c == '/' && peek_char(f) == '/') {
            line_comment(f);
        } else if (c.c == '"' || c.c == '\'') {
            quoted(b, c);
        } else {
            b.add(static_cast<char>(c.c), c);
        }
        c = read_char(f);
    }
    f.next_line = c.line + 1;
    out.text[static_cast<std::size_t>(out.length)] = 0;
    return true;
}

}  // namespace quindle::cpp
