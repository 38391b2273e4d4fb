// Function headers, argument declarations and the function frame.
#include "statements/definitions.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "codegen/codegen.h"
#include "diagnostics/errors.h"
#include "output/output.h"
#include "run/run.h"
#include "source/place.h"
#include "source/scanner.h"
#include "statements/statements.h"
#include "symbols/functions.h"

namespace quindle {

// Compiles a whole function definition: the name goes into the global table and out as a label,
// the header's arguments are counted, their declarations become locals, and the body follows, with
// a return added if needed. arg_bytes ties the steps together. count_arguments leaves two bytes
// per argument in it, and declare_arguments counts it down while using it as each argument's stack
// offset, so 0 means that every argument is declared. On the command line the header names are
// kept too, so that an undeclared one can be named, and a typed parameter list is reported and
// then declared as meant.
int16_t arg_bytes = 0;

// Enters or completes the function's global entry.
static void enter_function_name() {
    // The value 4 marks a function as defined. An entry with another value is completed, while one
    // that already holds 4, or is no function, is reported as a duplicate.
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
    // Output goes to the console only up to restore_output, which must come before define_function
    // writes the label.
    divert_to_console();
    out_text("====== ");
    if (current_function != nullptr) out_text(current_function->name.data());
    out_text("()");
    out_newline();
    restore_output();
}

// On the command line: the argument names of the header and their places,
// so that one that is never declared can be named.
struct HeaderName {
    std::array<char, name_size> name;
    KeptPlace place;
};
static std::array<HeaderName, local_capacity> header_names;
static int header_name_fill = 0;

[[gnu::cold]] static void note_header_name(const SourcePlace& place) {
    // Names beyond the capacity are not kept; if only such a name is undeclared, the general
    // "wrong number args" appears instead.
    if (header_name_fill == local_capacity) return;
    header_names[static_cast<std::size_t>(header_name_fill++)] = {name_buffer, keep_place(place)};
}

// Each header name that no declaration followed is reported; false when
// every one was declared, and the fault lies elsewhere.
[[gnu::cold]] static bool report_undeclared_arguments() {
    bool reported = false;
    for (int k = 0; k < header_name_fill; ++k) {
        const HeaderName& header = header_names[static_cast<std::size_t>(k)];
        // declare_arguments has entered each declared name as a local, so for f(a, b) followed by
        // "int a;" only b is reported.
        if (find_local(header.name.data()) != nullptr) continue;
        std::array<char, 160> message{};
        std::snprintf(message.data(), message.size(),
                      "argument '%s' is not declared; declare it after the list, as in 'int %s;'", header.name.data(),
                      header.name.data());
        report_error_at(header.place.at(), message.data());
        reported = true;
    }
    return reported;
}

// A parameter list with types, as ANSI C writes it: reported with the list
// V1.2 wants, and its parameters declared as that list would declare them,
// so that the body compiles as meant. Returns whether one stood there; the
// cursor then stands after its ")".
struct TypedParameter {
    std::array<char, name_size> name;
    ValueType type;
    bool pointer;
};

static bool is_parameter_type() {
    skip_blanks();
    // names_equal also wants the word to end there, so an argument called integer is not taken for
    // a type.
    return names_equal(cursor_text(), "int", 3) != 0 || names_equal(cursor_text(), "char", 4) != 0;
}

// Appends text to a message, as far as it fits.
template <std::size_t N>
static void append(std::array<char, N>& message, const char* text) {
    // Writing starts on the old terminator with N - at bytes left, so text that is too long is cut
    // and the message stays terminated.
    std::size_t at = std::strlen(message.data());
    std::snprintf(message.data() + at, N - at, "%s", text);
}

[[gnu::cold]] static bool pass_typed_parameters() {
    skip_blanks();
    bool void_list = names_equal(cursor_text(), "void", 4) != 0;
    if (!void_list && !is_parameter_type()) return false;
    // Kept before the cursor moves on, because the list may run over several lines and the error
    // is to point at its start.
    KeptPlace start = keep_place(place_of_cursor());
    std::array<char, name_size> function{};
    if (current_function != nullptr) function = current_function->name;
    std::array<TypedParameter, local_capacity> parameters{};
    int count = 0;
    if (void_list) {
        line_pos = static_cast<int16_t>(line_pos + 4);
    }
    while (!void_list && count < local_capacity && is_parameter_type()) {
        TypedParameter& p = parameters[static_cast<std::size_t>(count)];
        p.type = ValueType::Char;
        if (match_keyword("int", 3)) {
            p.type = ValueType::Int;
        } else {
            match_keyword("char", 4);
        }
        p.pointer = false;
        while (match_text("*")) p.pointer = true;
        // A type without a name ends the collecting and is not counted.
        if (!read_name(p.name.data())) break;
        ++count;
        // An array parameter such as "char s[10]" is taken as a pointer; its size is passed over.
        if (match_text("[")) {
            p.pointer = true;
            while (!match_text("]") && !at_statement_end()) take_char();
        }
        if (!match_text(",")) break;
    }
    while (!match_text(")") && !at_statement_end()) take_char();
    std::array<char, 240> message{};
    std::snprintf(message.data(), message.size(), "a parameter list with types is not part of the V1.2 language; write '%s(",
                  function.data());
    // For f(int a, char *s) the advice ends as 'f(a, s) int a; char *s;'.
    for (int k = 0; k < count; ++k) {
        if (k != 0) append(message, ", ");
        append(message, parameters[static_cast<std::size_t>(k)].name.data());
    }
    append(message, ")");
    for (int k = 0; k < count; ++k) {
        const TypedParameter& p = parameters[static_cast<std::size_t>(k)];
        append(message, p.type == ValueType::Int ? " int " : " char ");
        if (p.pointer) append(message, "*");
        append(message, p.name.data());
        append(message, ";");
    }
    append(message, "'");
    report_error_at(start.at(), message.data());
    // With two parameters the first gets offset 4 and the second 2. A repeated name is not entered
    // again but still uses up its two bytes. The count ends at 0, so define_function looks for no
    // declarations.
    arg_bytes = static_cast<int16_t>(2 * count);
    for (int k = 0; k < count; ++k) {
        const TypedParameter& p = parameters[static_cast<std::size_t>(k)];
        if (find_local(p.name.data()) == nullptr) {
            add_local(p.name.data(), p.pointer ? IdentityKind::Pointer : IdentityKind::Variable, p.type, arg_bytes);
        }
        arg_bytes = static_cast<int16_t>(arg_bytes - 2);
    }
    arg_bytes = 0;
    return true;
}

// Counts the argument names of the header; they are declared afterwards.
static void count_arguments() {
    arg_bytes = 0;
    header_name_fill = 0;
    if (command_mode && pass_typed_parameters()) return;
    while (!match_text(")")) {
        SourcePlace place;
        if (command_mode) place = place_of_cursor();
        if (read_name(name_buffer.data())) {
            // Two bytes for each argument, whether it turns out to be a char or an int.
            arg_bytes = static_cast<int16_t>(arg_bytes + 2);
            if (command_mode) note_header_name(place);
        } else {
            report_error("illegal argument name");
            // Passes over the bad text, so that the loop moves on.
            skip_junk();
        }
        skip_blanks();
        // The ")" is only looked at here; the loop's condition consumes it.
        if (prefix_length(cursor_text(), ")") == 0 && !match_text(",")) report_error("expected comma");
        if (at_statement_end()) break;
    }
}

void define_function() {
    if (command_mode) note_name_place();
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
    // Both are cleared before count_arguments, which may already enter locals for a typed list.
    next_local = 0;
    stack_offset = 0;
    count_arguments();
    // Each pass takes one declaration, which may cover several arguments. For f(a, b), "int a;"
    // takes arg_bytes from 4 to 2 and "char b;" takes it to 0.
    while (arg_bytes != 0) {
        if (match_keyword("char", 4)) {
            declare_arguments(ValueType::Char);
            expect_semicolon();
        } else if (match_keyword("int", 3)) {
            declare_arguments(ValueType::Int);
            expect_semicolon();
        } else {
            if (!command_mode || !report_undeclared_arguments()) report_error("wrong number args");
            break;
        }
    }
    last_statement = StatementKind::None;
    // A body that does not end in a return gets one here, after the stack is brought back to
    // offset 0.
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
        IdentityKind identity = read_pointer_mark();
        bool named = read_declarator_name();
        if (named && find_local(name_buffer.data()) != nullptr) error_already_defined(name_buffer.data());
        // The comma operator skips blanks before the "[" test, and only for a pointer on the
        // command line. After the error the argument is still entered as a pointer.
        if (command_mode && identity == IdentityKind::Pointer && (skip_blanks(), current_char() == '[')) {
            report_error(
                "arrays of pointers are not part of the V1.2 language; this is a pointer to a character or an int: "
                "declare an int pointer, as in 'int *argv', whose elements hold the addresses");
        }
        if (match_text("[")) {
            // Whatever stands between the brackets is ignored.
            for (;;) {
                int c = take_input_char();
                if (c == ']' || at_statement_end()) break;
            }
            identity = IdentityKind::Pointer;
        }
        // Offsets follow the order of the declarations, not that of the header.
        if (named) add_local(name_buffer.data(), identity, type, arg_bytes);
        arg_bytes = static_cast<int16_t>(arg_bytes - 2);
        // The semicolon is left for expect_semicolon in define_function.
        if (at_statement_end()) return;
        if (!match_text(",")) report_error("expected comma");
    }
}

}  // namespace quindle
