// Function headers, argument declarations and the function frame.
#include "statements/definitions.h"

#include "codegen/codegen.h"
#include "diagnostics/errors.h"
#include "output/output.h"
#include "source/scanner.h"
#include "statements/statements.h"
#include "symbols/functions.h"

namespace quindle {

int16_t arg_bytes = 0;

// Enters or completes the function's global entry.
static void enter_function_name() {
    SymbolEntry* entry = find_global(name_buffer.data());
    current_function = entry;
    if (entry == nullptr) {
        current_function = add_global(name_buffer.data(), IdentityKind::Function, ValueType::Int, 4);
    } else if (entry->identity != IdentityKind::Function || entry->value() == 4) {
        error_already_defined(name_buffer.data());
    } else {
        entry->set_value(4);
    }
}

static void show_progress() {
    divert_to_console();
    out_text("====== ");
    if (current_function != nullptr) out_text(current_function->name.data());
    out_text("()");
    out_newline();
    restore_output();
}

// Counts the argument names of the header; they are declared afterwards.
static void count_arguments() {
    arg_bytes = 0;
    while (!match_text(")")) {
        if (read_name(name_buffer.data())) {
            arg_bytes = static_cast<int16_t>(arg_bytes + 2);
        } else {
            report_error("illegal argument name");
            skip_junk();
        }
        skip_blanks();
        if (prefix_length(cursor_text(), ")") == 0 && !match_text(",")) report_error("expected comma");
        if (at_statement_end()) break;
    }
}

void define_function() {
    if (!read_name(name_buffer.data())) {
        report_error("illegal function or declaration");
        clear_line();
        return;
    }
    function_start_line = line_number;
    in_function = 1;
    enter_function_name();
    show_progress();
    if (!match_text("(")) report_error("missing open paren");
    out_symbol_name(name_buffer.data());
    out_colon();
    out_newline();
    count_arguments();
    next_local = 0;
    stack_offset = 0;
    while (arg_bytes != 0) {
        if (match_keyword("char", 4)) {
            declare_arguments(ValueType::Char);
            expect_semicolon();
        } else if (match_keyword("int", 3)) {
            declare_arguments(ValueType::Int);
            expect_semicolon();
        } else {
            report_error("wrong number args");
            break;
        }
    }
    last_statement = StatementKind::None;
    if (compile_statement() != StatementKind::Return) {
        adjust_stack(0);
        gen_return();
    }
    out_code_boundary();
    stack_offset = 0;
    next_local = 0;
    in_function = 0;
}

void declare_arguments(ValueType type) {
    // As in every declaration list, a declarator without a readable name
    // takes the previous one's name; the first one enters nothing.
    begin_declaration_list();
    while (arg_bytes != 0) {
        IdentityKind identity = match_text("*") ? IdentityKind::Pointer : IdentityKind::Variable;
        bool named = read_declarator_name();
        if (named && find_local(name_buffer.data()) != nullptr) error_already_defined(name_buffer.data());
        if (match_text("[")) {
            for (;;) {
                int c = take_input_char();
                if (c == ']' || at_statement_end()) break;
            }
            identity = IdentityKind::Pointer;
        }
        if (named) add_local(name_buffer.data(), identity, type, arg_bytes);
        arg_bytes = static_cast<int16_t>(arg_bytes - 2);
        if (at_statement_end()) return;
        if (!match_text(",")) report_error("expected comma");
    }
}

}  // namespace quindle
