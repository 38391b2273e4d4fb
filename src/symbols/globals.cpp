// Global declarations, array sizes and the storage dump.
#include "symbols/globals.h"

#include <array>
#include <cstdio>

#include "codegen/codegen.h"
#include "diagnostics/errors.h"
#include "output/output.h"
#include "run/run.h"
#include "source/scanner.h"

namespace quindle {

// Enters top-level declarations in the global table and later writes their storage from it. A
// global's value is its number of elements, 1 when it is no array, and dump_globals turns that
// into bytes at the end. read_array_size also serves the local declarations, and pass_initialiser
// runs after the brackets and before the comma is looked for, so the list can go on after an
// initialiser.
void declare_globals(ValueType type) {
    // One name buffer serves the whole list: a declarator whose name cannot
    // be read takes the previous declarator's name, and the first one, which
    // has none, enters nothing.
    begin_declaration_list();
    for (;;) {
        if (at_statement_end()) return;
        IdentityKind identity = read_pointer_mark();
        int16_t value = 1;
        bool named = read_declarator_name();
        if (named && find_global(name_buffer.data()) != nullptr) error_already_defined(name_buffer.data());
        if (match_text("[")) {
            value = read_array_size();
            if (value != 0) {
                identity = IdentityKind::Array;
            } else {
                identity = IdentityKind::Pointer;
                value = 1;
            }
        }
        if (command_mode) pass_initialiser(true);
        if (named) add_global(name_buffer.data(), identity, type, value);
        if (!match_text(",")) return;
    }
}

// Returns 0 for "[]" and "[0]" alike, which the callers turn into a pointer. A size that is no
// number becomes 1, so the declarator stays an array, and "[-5]" is reported and taken as 5.
int16_t read_array_size() {
    if (match_text("]")) return 0;
    int16_t size = 0;
    if (!read_number(size)) {
        report_error("must be constant");
        size = 1;
    }
    if (size < 0) {
        report_error("negative size illegal");
        size = static_cast<int16_t>(-size);
    }
    require_text("]");
    return size;
}

void dump_globals() {
    if (!define_globals) return;
    for (int i = 0; i < next_global; ++i) {
        const SymbolEntry& entry = global_table[static_cast<std::size_t>(i)];
        if (entry.identity == IdentityKind::Function) continue;
        int16_t bytes = entry.value();
        // Ints and pointers take two bytes an element: "int a[10]" gives 20, "char *p" gives 2 and
        // "char c" stays at 1.
        if (entry.type == ValueType::Int || entry.identity == IdentityKind::Pointer) {
            bytes = static_cast<int16_t>(bytes * 2);
        }
        out_symbol_name(entry.name.data());
        out_colon();
        gen_define_storage();
        out_decimal(bytes);
        out_newline();
    }
}

[[gnu::cold]] void pass_initialiser(bool global) {
    skip_blanks();
    // A "==" is no initialiser and is left at the cursor.
    if (current_char() != '=' || peek_char() == '=') return;
    std::array<char, 160> message{};
    std::snprintf(message.data(), message.size(),
                  "initialisers are not part of the V1.2 language; declare '%s', then assign it%s", name_buffer.data(),
                  global ? " in a function" : "");
    report_error(message.data());
    take_char();
    pass_item(false);
}

}  // namespace quindle
