// The preprocessor's run: its options and reports, and the loop that turns
// the source into preprocessed lines.
#include "cpp/cpp.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cpp/internal.h"
#include "host/host.h"

#ifndef QUINDLE_SOURCE_INCLUDE
#define QUINDLE_SOURCE_INCLUDE ""
#endif

namespace quindle::cpp {
namespace {

Options run_options;
const char* run_system_dir = nullptr;
int errors = 0;
bool running = false;
RawLine line;   // the line being preprocessed
RawLine extra;  // a further line its macro calls draw in

// default_system_dir hands out a pointer into this array, so it is static, and a later call may
// write over the same characters.
std::array<char, 4096> found_dir;

bool holds_stdio(const char* folder) {
    // Room for the longest folder found_dir can hold: 4095 characters, the 8 of "/stdio.h" and the
    // final zero make 4104.
    std::array<char, 4200> path;
    int n = std::snprintf(path.data(), path.size(), "%s/stdio.h", folder);
    if (n <= 0 || n >= static_cast<int>(path.size())) return false;
    int handle = open_file(path.data(), "r");
    if (handle == 0) return false;
    close_file(handle);
    return true;
}

int first_nonblank(const RawLine& raw) {
    int i = 0;
    while (i < raw.length && is_space(raw.text[static_cast<std::size_t>(i)])) ++i;
    return i;
}

}  // namespace

void report(Severity severity, const Place& where, const char* format, ...) {
    // Errors are counted before the callback is looked at, so error_count() is right even when no
    // callback is set.
    if (severity == Severity::error) ++errors;
    if (run_options.report == nullptr) return;
    std::array<char, 1024> message;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message.data(), message.size(), format, arguments);
    va_end(arguments);
    run_options.report(severity, where.file, where.line, where.column, message.data());
}

const Options& options() { return run_options; }
const char* system_dir() { return run_system_dir; }
int error_count() { return errors; }

namespace {
const char* chosen_system_dir = nullptr;
}  // namespace

void set_default_system_dir(const char* folder) { chosen_system_dir = folder; }

const char* default_system_dir() {
    if (chosen_system_dir != nullptr) return chosen_system_dir;
    const char* program = program_folder();
    if (program[0] != 0) {
        int n = std::snprintf(found_dir.data(), found_dir.size(), "%s/../share/quindle/include", program);
        if (n > 0 && n < static_cast<int>(found_dir.size()) && holds_stdio(found_dir.data())) return found_dir.data();
    }
    if (QUINDLE_SOURCE_INCLUDE[0] != 0 && holds_stdio(QUINDLE_SOURCE_INCLUDE)) return QUINDLE_SOURCE_INCLUDE;
    return nullptr;
}

bool start(const Options& o, const char* path) {
    reset_reader();
    reset_macros();
    reset_directives();
    reset_line_room();
    errors = 0;
    // Only the pointers are copied, so the caller's folder names must live as long as the run. The
    // copy comes before push_file because report() needs the callback if opening fails.
    run_options = o;
    run_system_dir = o.system_dir != nullptr ? o.system_dir : default_system_dir();
    running = push_file(path, 0);
    if (!running) report(Severity::error, {path, 0, 0}, "%s", failure_reason());
    return running;
}

bool extend_line(int last, bool only_call) {
    for (;;) {
        if (!read_line(extra)) return false;
        int first = first_nonblank(extra);
        if (first == extra.length) continue;  // a blank line adds nothing
        char c = extra.text[static_cast<std::size_t>(first)];
        // A directive ends the search for the rest of a call, and with only_call so does a line
        // that does not begin with "(". The line is put back, so next_line still gets to handle
        // it.
        if (c == '#' || (only_call && c != '(')) {
            unread_line(extra);
            return false;
        }
        int head = lex_line(extra, 0);
        token(last).next = head;
        return head != no_token;
    }
}

bool next_line(Line& out) {
    while (running) {
        reset_line_room();
        if (!read_line(line)) {
            // Conditionals are closed while the ended file is still on top, since
            // conditional_base() belongs to it. file_depth() is read before the pop too: 1 means
            // that the main file has ended.
            close_conditionals();
            running = file_depth() > 1;
            pop_file();
            continue;
        }
        int head = lex_line(line, 0);
        // Directives are looked at even in a skipped group, because directive() must follow nested
        // #if and #endif to find where the skipping ends.
        if (is_punctuator(head, "#")) {
            directive(head);
            continue;
        }
        if (skipping()) continue;
        emit_line(expand_list(head, true), line, out);
        return true;
    }
    return false;
}

}  // namespace quindle::cpp
