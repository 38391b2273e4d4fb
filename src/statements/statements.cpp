// Statement compilation and local declarations.
#include "statements/statements.h"

#include "codegen/codegen.h"
#include "diagnostics/errors.h"
#include "expressions/expressions.h"
#include "output/output.h"
#include "run/run.h"
#include "source/include.h"
#include "source/place.h"
#include "source/scanner.h"
#include "statements/foreign.h"
#include "statements/while_stack.h"
#include "symbols/globals.h"

namespace quindle {

// Translates statements in a single pass: compile_statement tests the text at the cursor for each
// kind in turn, and the chosen function writes its code at once and comes back to
// compile_statement for inner statements. What does not begin as a known statement is compiled as
// an expression. The functions share next_local and stack_offset: declare_locals moves both on,
// and compile_if and compile_while put them back, so locals declared in a branch or loop body end
// with it. The while stack carries a loop's labels and stack offset to the breaks and continues
// inside it.
StatementKind last_statement = StatementKind::None;
int block_depth = 0;
int statement_depth = 0;

// Both tests are needed: the input may have ended while the current line still holds text to
// compile.
static bool input_exhausted() { return end_of_input && current_char() == 0; }

static void write_label(int16_t label) { out_label_definition(label); }

// Whether a statement beginning with c could be one of the kinds that start
// with a keyword or a sign; any other is an expression statement.
static bool may_begin_special(int c) {
    // A first letter missing here sends the statement straight to the expression compiler, so a
    // new keyword needs its letter in this list as well as its test in compile_one_statement.
    return c == 'c' || c == 'i' || c == 'w' || c == 'r' || c == 'b' || c == '{' || c == ';' || c == '#';
}

// Whether a statement beginning with c could be one of C's that V1.2 lacks
// (for, do, switch, goto); "#" is among the special ones.
static bool may_begin_foreign(int c) { return c == 'f' || c == 'd' || c == 's' || c == 'g'; }

// Declarations, blocks and empty statements do not set last_statement themselves, so the result is
// then the kind set before or inside them: "{ return 1; }" gives Return, and so does "return 1;
// ;".
static StatementKind compile_one_statement() {
    // Nothing is compiled at the end of the input; If is returned, but last_statement keeps its
    // value.
    if (input_exhausted()) return StatementKind::If;
    skip_blanks();
    if (!may_begin_special(current_char())) {
        if (command_mode && may_begin_foreign(current_char()) && pass_foreign_statement()) return last_statement;
        compile_expression();
        expect_semicolon();
        last_statement = StatementKind::Expression;
        return last_statement;
    }
    if (match_keyword("char", 4)) {
        declare_locals(ValueType::Char);
        expect_semicolon();
    } else if (match_keyword("int", 3)) {
        declare_locals(ValueType::Int);
        expect_semicolon();
    } else if (match_text("{")) {
        compile_block();
    } else if (match_keyword("if", 2)) {
        compile_if();
        // Set after the branches are compiled, so that a return inside one does not pass for the
        // kind of the whole statement; while does the same.
        last_statement = StatementKind::If;
    } else if (match_keyword("while", 5)) {
        compile_while();
        last_statement = StatementKind::While;
    } else if (match_keyword("return", 6)) {
        compile_return();
        expect_semicolon();
        last_statement = StatementKind::Return;
    } else if (match_keyword("break", 5)) {
        compile_break();
        expect_semicolon();
        last_statement = StatementKind::Break;
    } else if (match_keyword("continue", 8)) {
        compile_continue();
        expect_semicolon();
        last_statement = StatementKind::Continue;
    } else if (match_text(";")) {
        // the empty statement
    } else if (match_text("#asm")) {
        copy_assembly();
        // Of the first characters that get this far only "#" is one pass_foreign_statement acts
        // on, and "#asm" has been taken above.
        last_statement = StatementKind::Assembly;
    } else if (command_mode && pass_foreign_statement()) {
        // named and passed over
    } else {
        compile_expression();
        expect_semicolon();
        last_statement = StatementKind::Expression;
    }
    return last_statement;
}

// Blocks, ifs and whiles call this again for their inner statements, so the count bounds the
// recursion as well as the nesting in the source.
StatementKind compile_statement() {
    if (++statement_depth > nesting_limit) {
        report_error("statements nested too deeply");
        abort_compilation();
    }
    StatementKind kind = compile_one_statement();
    --statement_depth;
    return kind;
}

void expect_semicolon() {
    if (match_text(";")) return;
    // The command line reports it where GCC does, after the token it
    // should follow; the dialogue where the cursor stands.
    if (command_mode) {
        report_error_at(place_after_previous_token(), "missing semicolon");
    } else {
        report_error("missing semicolon");
    }
}

// The "{" has been taken by the caller. If the input ends before the "}", block_depth stays raised
// and so still counts the unclosed block.
void compile_block() {
    ++block_depth;
    for (;;) {
        if (match_text("}")) {
            --block_depth;
            return;
        }
        if (input_exhausted()) return;
        compile_statement();
    }
}

void compile_if() {
    int saved_local = next_local;
    int16_t saved_offset = stack_offset;
    int16_t false_label = new_label();
    compile_condition(false_label);
    compile_statement();
    // The path that skips the branch never reserved its locals, so they are released before the
    // label or jump; both paths then meet at the same stack depth.
    stack_offset = adjust_stack(saved_offset);
    next_local = saved_local;
    // An inner if looks for "else" before the outer one gets here, which ties each else to the
    // nearest if.
    if (!match_keyword("else", 4)) {
        write_label(false_label);
        return;
    }
    int16_t end_label = new_label();
    // Keeps the true branch from running on into the else branch, whose code starts at
    // false_label.
    gen_jump(end_label);
    write_label(false_label);
    compile_statement();
    stack_offset = adjust_stack(saved_offset);
    next_local = saved_local;
    write_label(end_label);
}

void compile_while() {
    WhileEntry entry{};
    entry.saved_next_local = static_cast<int16_t>(next_local);
    entry.saved_stack_offset = stack_offset;
    entry.loop_label = new_label();
    entry.exit_label = new_label();
    // Pushed before the body is compiled, so that break and continue there find this loop on top.
    push_while(entry);
    write_label(entry.loop_label);
    compile_condition(entry.exit_label);
    compile_statement();
    // The body's locals are released before the jump back; otherwise each round would start with
    // the stack deeper than the last.
    stack_offset = adjust_stack(entry.saved_stack_offset);
    gen_jump(entry.loop_label);
    // Placed after the release: a break has already done its own before jumping here.
    write_label(entry.exit_label);
    next_local = entry.saved_next_local;
    pop_while();
}

void compile_return() {
    if (!at_statement_end()) compile_expression();
    // The result is not stored in stack_offset: statements that follow the return in the source
    // are still compiled with the locals in place.
    adjust_stack(0);
    gen_return();
}

void compile_break() {
    WhileEntry* entry = top_while();
    // top_while has already reported the break outside a loop, so no code is written for it.
    if (entry == nullptr) return;
    // Releases what the body has reserved so far, as the jump passes over the loop's own release.
    // stack_offset is not assigned, since the code after the break still has those locals.
    adjust_stack(entry->saved_stack_offset);
    gen_jump(entry->exit_label);
}

void compile_continue() {
    WhileEntry* entry = top_while();
    if (entry == nullptr) return;
    adjust_stack(entry->saved_stack_offset);
    gen_jump(entry->loop_label);
}

void declare_locals(ValueType type) {
    // A declarator without a readable name takes the previous one's name;
    // the first one of the list enters nothing, but its space is reserved.
    begin_declaration_list();
    for (;;) {
        if (at_statement_end()) return;
        IdentityKind identity = read_pointer_mark();
        bool named = read_declarator_name();
        bool known = named && find_local(name_buffer.data()) != nullptr;
        if (known) error_already_defined(name_buffer.data());
        int16_t size;
        if (match_text("[")) {
            int16_t n = read_array_size();
            if (n != 0) {
                // The space is counted in bytes: "int a[10]" takes 20, "char a[10]" takes 10.
                identity = IdentityKind::Array;
                size = type == ValueType::Int ? static_cast<int16_t>(n * 2) : n;
            } else {
                identity = IdentityKind::Pointer;
                size = 2;
            }
        } else {
            size = (type == ValueType::Char && identity != IdentityKind::Pointer) ? 1 : 2;
        }
        if (command_mode) pass_initialiser(false);
        // Offsets grow downwards and a local is entered with the offset reached after its own
        // space is taken: from 0, "int a; char b;" puts a at -2 and b at -3.
        stack_offset = adjust_stack(static_cast<int16_t>(stack_offset - size));
        // A name already known keeps its entry, as add_local would.
        if (named && !known) add_new_local(name_buffer.data(), identity, type, stack_offset);
        if (!match_text(",")) return;
    }
}

}  // namespace quindle
