// Include files, in-line assembly blocks and the per-file context.
#include "source/include.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "diagnostics/errors.h"
#include "host/host.h"
#include "output/output.h"
#include "run/run.h"
#include "source/place.h"
#include "source/preprocessor.h"
#include "source/scanner.h"
#include "symbols/functions.h"

namespace quindle {

// Takes the input into an include file and back again, and copies assembly blocks to the output.
// open_include parks the including file's line number and function context in the saved variables
// and starts the new file from a fresh position; close_include puts them back. There is one set of
// saved variables, so a nonzero include_file bars a second include until close_include clears it.
int include_file = 0;
int16_t saved_line_number = 0;
SymbolEntry* saved_function = nullptr;
int saved_in_function = 0;
int16_t saved_start_line = 0;

// The open include file's name, for the places of its lines.
static std::array<char, line_size> include_name{};

void reset_file_position() {
    line_number = 0;
    function_start_line = 0;
    current_function = nullptr;
    in_function = 0;
}

// The file name is the rest of the line exactly as preprocessing left it.
// On the command line, C's forms of the name, <stdio.h> and "defs.h", are
// named; the line is passed over.
static bool include_form_named(const char* name) {
    if (name[0] != '<' && name[0] != '"') return false;
    std::array<char, 200> message{};
    if (name[0] == '<') {
        std::snprintf(message.data(), message.size(),
                      "'#include %s' is not part of the V1.2 language; the library needs no include file, and a "
                      "file of your own is named bare, as in '#include defs.h'",
                      name);
    } else {
        const char* close = std::strchr(name + 1, '"');
        // For "defs.h" in quotes the closing quote is at index 7, giving 7 - 0 - 1 = 6 characters
        // to suggest; with no closing quote the rest of the line is taken.
        int inner = close != nullptr ? static_cast<int>(close - name - 1) : static_cast<int>(std::strlen(name + 1));
        std::snprintf(message.data(), message.size(),
                      "'#include %s' is not part of the V1.2 language; name the file bare: '#include %.*s'", name, inner,
                      name + 1);
    }
    report_error(message.data());
    clear_line();
    return true;
}

void open_include() {
    skip_blanks();
    const char* name = cursor_text();
    if (command_mode && include_form_named(name)) return;
    // The echo goes to the console and comes before the checks, so it shows even when the include
    // is then refused.
    divert_to_console();
    out_text("#include ");
    out_text(name);
    out_newline();
    restore_output();
    if (include_file != 0) {
        report_error("Cannot nest include files");
    } else {
        include_file = open_file(name, "r");
        if (include_file == 0) {
            report_error("Open failure on include file");
        } else {
            // Saved only once the file is open, and before reset_file_position wipes the values; a
            // failed open leaves the including file's position as it was.
            saved_line_number = line_number;
            saved_function = current_function;
            saved_in_function = in_function;
            saved_start_line = function_start_line;
            reset_file_position();
            std::memcpy(include_name.data(), name, std::strlen(name) + 1);
            save_file_place();
            begin_file_place(include_name.data());
            note_file_read(include_name.data());
        }
    }
    clear_line();
}

void close_include() {
    divert_to_console();
    out_text("#end include");
    out_newline();
    restore_output();
    include_file = 0;
    restore_file_place();
    line_number = saved_line_number;
    current_function = saved_function;
    in_function = saved_in_function;
    function_start_line = saved_start_line;
}

void copy_assembly() {
    preprocess_enabled = 0;
    for (;;) {
        read_source_line();
        // Tested before the copy, so the closing line is not written out. An unclosed block stops
        // at the end of input, and both ways out turn preprocessing on again.
        if (match_text("#endasm")) break;
        if (end_of_input) break;
        out_copied_line(source_line.data());
    }
    clear_line();
    preprocess_enabled = 1;
}

}  // namespace quindle
