// The run of one compilation, from the dialogue to the summary.
#include "driver/driver.h"

#include "codegen/codegen.h"
#include "diagnostics/errors.h"
#include "driver/command.h"
#include "expressions/constants.h"
#include "expressions/expressions.h"
#include "host/host.h"
#include "output/output.h"
#include "run/run.h"
#include "source/include.h"
#include "source/place.h"
#include "source/preprocessor.h"
#include "source/scanner.h"
#include "source/traps.h"
#include "statements/definitions.h"
#include "statements/foreign.h"
#include "statements/statements.h"
#include "statements/while_stack.h"
#include "symbols/functions.h"
#include "symbols/globals.h"
#include "symbols/symbols.h"

namespace quindle {

// Every piece of state starts afresh, so that one process (a test, a fuzzer)
// can run any number of compilations one after another.
void set_initial_state() {
    clear_symbol_tables();
    while_top = 0;
    in_function = 0;
    line_number = 0;
    function_start_line = 0;
    first_module = 0;
    define_globals = 0;
    echo_source = 0;
    last_statement = StatementKind::None;
    block_depth = 0;
    start_output();
    include_file = 0;
    input_file = 0;
    end_of_input = 0;
    pause_on_error = 0;
    error_count = 0;
    stack_offset = 0;
    literal_fill = 0;
    clear_macros();
    current_function = nullptr;
    preprocess_enabled = 1;
    next_label = 0;
    saved_line_number = 0;
    saved_function = nullptr;
    saved_in_function = 0;
    saved_start_line = 0;
    expression_depth = 0;
    statement_depth = 0;
    reset_line_reader();
    reset_places();
    reset_traps();
    command_mode = false;
}

void main() {
    set_initial_state();
    ask_options();
    open_output();
    open_input();
    compile_program();
    // A write failure that shows only when the file is written out at its
    // close still ends the run as a failed one.
    if (!close_output()) fail_output();
    report_summary();
}

void compile_program() {
    write_header();
    compile_top_level();
    dump_literals();
    dump_globals();
    write_trailer();
}

void fail_output() {
    close_output();
    if (command_mode) {
        report_output_failure();
    } else {
        report_error("Output file error");
    }
    abort_compilation();
}

static void ask(const char* question) {
    console_message(question);
    read_console_line(source_line.data(), line_size);
    line_pos = 0;
}

// A (y,N) question: only an answer beginning with Y or y is yes.
static int ask_yes(const char* question) {
    ask(question);
    int c = current_char();
    return (c == 'Y' || c == 'y') ? 1 : 0;
}

// A (Y,n) question: only an answer beginning with N or n is no.
static int ask_no(const char* question) {
    ask(question);
    int c = current_char();
    return (c == 'N' || c == 'n') ? 0 : 1;
}

// Whether a number stands in the answer before its end, past blanks and
// signs. The number reader would read on into the source at the end of the
// line, and the dialogue must never do that: such an answer is asked again.
static bool answer_holds_number() {
    for (int i = line_pos; source_line[static_cast<std::size_t>(i)] != 0; ++i) {
        int c = source_line[static_cast<std::size_t>(i)] & 127;
        if (is_digit(c)) return true;
        if (c != ' ' && c != '\t' && c != '+' && c != '-') return false;
    }
    return false;
}

bool read_label_answer(int16_t& number) {
    line_pos = 0;
    number = 0;
    if (current_char() == 0) return true;
    return answer_holds_number() && read_number(number);
}

static int16_t ask_starting_label() {
    for (;;) {
        ask("Starting number for labels (0) ? ");
        int16_t number = 0;
        if (read_label_answer(number)) return number;
    }
}

void ask_options() {
    clear_line();
    out_char(12);
    out_newline();
    out_newline();
    console_message("<><><><><><><><><><><><><><>X<><><><><><><><><><><><><><>");
    console_message("<><><>   Quindle  V1.2  DOS--CP/M Cross Compiler   <><><>");
    console_message("<><><><><><><><><><>   By Orvatine   <><><><><><><><><><>");
    console_message("<><><><><>   CP/M Large String Space Version   <><><><><>");
    console_message("<><><><><><><><><><><><><><>X<><><><><><><><><><><><><><>");
    out_newline();
    out_newline();
    echo_source = ask_yes("Do you want the c-text to appear (y,N) ? ");
    if (ask_no("Are you compiling the whole program at once (Y,n) ? ")) {
        define_globals = 1;
        first_module = 1;
        next_label = 0;
    } else {
        define_globals = ask_yes("Do you want the globals to be defined (y,N) ? ");
        first_module = ask_yes("Is the output file the first one the assembler will see (y,N) ? ");
        next_label = ask_starting_label();
    }
    pause_on_error = ask_yes("Should I pause after an error (y,N) ? ");
    literal_label = new_label();
    clear_line();
}

void open_output() {
    clear_line();
    set_output_file(0);
    ask("Output filename? ");
    if (current_char() == 0) return;
    set_output_file(open_file(source_line.data(), "w"));
    if (output_file == 0) report_error("Open failure!");
    clear_line();
}

void open_input() {
    if (command_mode) {
        open_next_input();
        return;
    }
    input_file = 0;
    while (input_file == 0) {
        clear_line();
        if (end_of_input) break;
        ask("Input filename? ");
        if (current_char() == 0) {
            end_of_input = 1;
            break;
        }
        input_file = open_file(source_line.data(), "r");
        if (input_file != 0) {
            reset_file_position();
        } else {
            console_message("Open failure");
        }
    }
    clear_line();
}

void compile_top_level() {
    while (!end_of_input) {
        if (command_mode && pass_result_type()) {
            define_function();
        } else if (match_keyword("char", 4)) {
            declare_globals(ValueType::Char);
            expect_semicolon();
        } else if (match_keyword("int", 3)) {
            declare_globals(ValueType::Int);
            expect_semicolon();
        } else if (match_text("#asm")) {
            copy_assembly();
        } else if (match_text("#include")) {
            open_include();
        } else if (match_text("#define")) {
            define_macro();
        } else if (command_mode && pass_foreign_directive()) {
            // named and passed over
        } else {
            define_function();
        }
        skip_blanks();
    }
}

bool close_output() {
    restore_output();
    flush_output();
    bool ok = true;
    if (output_file != 0) {
        ok = close_file(output_file) == 0;
        set_output_file(0);
    }
    return ok;
}

void report_summary() {
    if (block_depth != 0) report_error("missing closing bracket");
    out_newline();
    out_text("There were ");
    // The count in full: a 16-bit count would wrap after 32767 errors and
    // could even come back to 0, reporting a failed compilation as clean.
    out_unsigned(static_cast<unsigned>(error_count));
    out_text(" errors in compilation.");
    out_newline();
}

// An aborted run ends with status 1, so that it never passes for a success;
// on the command line the output file is dropped, not kept.
void abort_compilation() {
    if (include_file != 0) {
        close_file(include_file);
        close_include();
    }
    if (input_file != 0) {
        close_file(input_file);
        input_file = 0;
    }
    close_output();
    if (command_mode) {
        drop_command_files();
        write_plain_text(HostStream::standard_error, "Compilation aborted.\n");
    } else {
        console_message("Compilation aborted.");
        out_newline();
    }
    exit_program(1);
}

}  // namespace quindle
