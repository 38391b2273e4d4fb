// The error report and its wrappers.
#include "diagnostics/errors.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "host/host.h"
#include "output/output.h"
#include "run/run.h"
#include "source/place.h"
#include "source/scanner.h"
#include "symbols/functions.h"
#include "symbols/symbols.h"

namespace quindle {

int error_count = 0;
int pause_on_error = 0;

// Text of the report whose bytes come from outside: shown, never obeyed
// by the terminal.
static void show(const char* text) { write_shown_text(text, std::strlen(text), false); }

// The report as GCC and Clang write it, on standard error: the place, the
// kind and the message, the line as it stands in the file and a caret
// under the column. Tabs before the column are kept in the caret line, so
// that the caret stands under its character whatever the tab width.
static void report_for_build(const SourcePlace& place, const char* kind, const char* message) {
    std::array<char, 48> numbers{};
    if (place.file != nullptr) {
        show(place.file);
        std::snprintf(numbers.data(), numbers.size(), ":%lld:%lld: ", place.line, place.column);
        write_plain_text(HostStream::standard_error, numbers.data());
    } else {
        write_plain_text(HostStream::standard_error, "quindle: ");
    }
    write_plain_text(HostStream::standard_error, kind);
    show(message);
    write_plain_text(HostStream::standard_error, "\n");
    if (place.text[0] == 0) return;
    show(place.text);
    write_plain_text(HostStream::standard_error, "\n");
    std::size_t before = std::min(std::strlen(place.text), static_cast<std::size_t>(std::max(place.caret, 0)));
    write_shown_text(place.text, before, true);
    write_plain_text(HostStream::standard_error, "^\n");
}

WarningMode warning_mode = WarningMode::shown;
int warning_count = 0;

// Whether the notes that follow belong to a report that was shown.
static bool last_report_shown = false;

static void count_error() {
    if (error_count < 1000000000) ++error_count;  // a count that cannot overflow
}

[[gnu::cold]] void report_error_at(const SourcePlace& place, const char* message) {
    report_for_build(place, "error: ", message);
    last_report_shown = true;
    count_error();
}

[[gnu::cold]] void report_warning_at(const SourcePlace& place, const char* message) {
    last_report_shown = warning_mode != WarningMode::silenced;
    if (warning_mode == WarningMode::errors) {
        report_error_at(place, message);
    } else if (last_report_shown) {
        report_for_build(place, "warning: ", message);
        if (warning_count < 1000000000) ++warning_count;
    }
}

[[gnu::cold]] void report_warning(const char* message) { report_warning_at(place_of_cursor(), message); }

[[gnu::cold]] void report_note(const SourcePlace& place, const char* message) {
    if (last_report_shown) report_for_build(place, "note: ", message);
}

void report_error(const char* message) {
    if (command_mode) {
        report_error_at(place_of_cursor(), message);
        return;
    }
    divert_to_console();
    out_bell();
    out_text("Line ");
    out_decimal(line_number);
    out_text(", ");
    if (!in_function) out_char('(');
    if (current_function == nullptr) {
        out_text("start of file");
    } else {
        out_text(current_function->name.data());
    }
    if (!in_function) out_char(')');
    out_text(" + ");
    out_decimal(static_cast<int16_t>(line_number - function_start_line));
    out_text(": ");
    out_text(message);
    out_newline();
    out_text(source_line.data());
    out_newline();
    for (int i = 0; i < line_pos; ++i) out_char(source_line[static_cast<std::size_t>(i)] == '\t' ? '\t' : ' ');
    out_char('^');
    out_newline();
    count_error();
    if (pause_on_error) {
        console_message("Continue (Y,n,g) ? ");
        std::array<char, 81> answer{};
        read_console_line(answer.data(), static_cast<int>(answer.size()));
        int c = answer[0] & 127;
        if (c == 'N' || c == 'n') abort_compilation();
        if (c == 'G' || c == 'g') pause_on_error = 0;
    }
    restore_output();
}

void error_illegal_name() {
    report_error("illegal symbol name");
    skip_junk();
}

// On the command line, the note on where name was defined first, with the
// include file's #include when it was there.
static void note_first_definition(const char* name) {
    const SymbolEntry* entry = in_function ? find_local(name) : nullptr;
    if (entry == nullptr) entry = find_global(name);
    const DefinitionPlace* first = definition_place(entry);
    if (first == nullptr || first->place.file == nullptr || !last_report_shown) return;
    if (first->included_from.file != nullptr) {
        std::array<char, 48> line{};
        std::snprintf(line.data(), line.size(), ":%lld:\n", first->included_from.line);
        write_plain_text(HostStream::standard_error, "In file included from ");
        show(first->included_from.file);
        write_plain_text(HostStream::standard_error, line.data());
    }
    std::array<char, 48> message{};
    std::snprintf(message.data(), message.size(), "'%s' was first defined here", name);
    report_note(first->place, message.data());
}

void error_already_defined(const char* name) {
    report_error("already defined");
    if (command_mode) note_first_definition(name);
    out_comment_mark();
    out_text(name);
    out_newline();
}

void report_missing(const char* text) {
    report_error("missing bracket");
    out_comment_mark();
    out_text(text);
    out_newline();
}

void error_not_lvalue() { report_error("must be lvalue"); }

}  // namespace quindle
