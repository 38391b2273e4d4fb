// The error report and its wrappers.
#include "diagnostics/errors.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "driver/command.h"
#include "driver/driver.h"
#include "driver/host.h"
#include "output/output.h"
#include "source/place.h"
#include "source/scanner.h"
#include "symbols/functions.h"

namespace quindle {

int error_count = 0;
int pause_on_error = 0;

// Text of the report whose bytes come from outside: shown, never obeyed
// by the terminal.
static void show(const char* text) { write_shown_text(text, std::strlen(text), false); }

// The report as GCC and Clang write it, on standard error: the place, the
// message, the line as it stands in the file and a caret under the column.
// Tabs before the column are kept in the caret line, so that the caret
// stands under its character whatever the tab width.
static void report_for_build(const char* message) {
    SourcePlace place = place_of_cursor();
    std::array<char, 48> numbers{};
    if (place.file != nullptr) {
        show(place.file);
        std::snprintf(numbers.data(), numbers.size(), ":%lld:%lld: ", place.line, place.column);
        write_plain_text(HostStream::standard_error, numbers.data());
    } else {
        write_plain_text(HostStream::standard_error, "quindle: ");
    }
    write_plain_text(HostStream::standard_error, "error: ");
    show(message);
    write_plain_text(HostStream::standard_error, "\n");
    if (place.text[0] == 0) return;
    show(place.text);
    write_plain_text(HostStream::standard_error, "\n");
    std::size_t before = std::min(std::strlen(place.text), static_cast<std::size_t>(std::max(place.caret, 0)));
    write_shown_text(place.text, before, true);
    write_plain_text(HostStream::standard_error, "^\n");
}

static void count_error() {
    if (error_count < 1000000000) ++error_count;  // a count that cannot overflow
}

void report_error(const char* message) {
    if (command_mode) {
        report_for_build(message);
        count_error();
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

void error_already_defined(const char* name) {
    report_error("already defined");
    out_comment_mark();
    out_text(name);
    out_newline();
}

void require_text(const char* text) {
    if (match_text(text)) return;
    report_error("missing bracket");
    out_comment_mark();
    out_text(text);
    out_newline();
}

void error_not_lvalue() { report_error("must be lvalue"); }

}  // namespace quindle
