// The unary, postfix and primary levels and function calls.
#include <array>

#include "codegen/codegen.h"
#include "diagnostics/errors.h"
#include "expressions/constants.h"
#include "expressions/expressions.h"
#include "output/output.h"
#include "run/run.h"
#include "source/scanner.h"

namespace quindle {

bool unary_left_past_blanks = false;

namespace {

// A pointer to int moves by two bytes.
void step(const LvalueInfo& record, void (*generate)()) {
    generate();
    if (names_int_pointer(record)) generate();
}

void load_address_of(const SymbolEntry* symbol) {
    out_symbol_line("LXI H,"_op, symbol->name);
}

// "++" or "--" on an operand with the given flag: the object is updated, and
// HL holds its new value, or its old one when undo is given (postfix).
int compile_step(LvalueInfo& record, int flag, void (*generate)(), void (*undo)()) {
    if (flag == 0) {
        error_not_lvalue();
        return 0;
    }
    if (record.indirect != ValueType::None) gen_push();
    load_value(record);
    step(record, generate);
    store_value(record);
    if (undo != nullptr) step(record, undo);
    return 0;
}

// The last operand of a unary operand: whether it leaves the cursor past
// blanks is noted here, as the prefix operators move the cursor no
// further after their operand.
int compile_postfix_operand(LvalueInfo& record) {
    // compile_postfix leaves the cursor past blanks.
    int flag = compile_postfix(record);
    int c = current_char();
    unary_left_past_blanks = true;
    if (c != '+' && c != '-') return flag;
    unary_left_past_blanks = false;
    if (match_text("++")) return compile_step(record, flag, gen_increment, gen_decrement);
    if (match_text("--")) return compile_step(record, flag, gen_decrement, gen_increment);
    unary_left_past_blanks = true;
    return flag;
}

int compile_unary_operand(LvalueInfo& record) {
    // Every prefix operator begins with one of these characters; elsewhere
    // the tests below could not match, so they are passed over.
    skip_blanks();
    int c = current_char();
    if (c != '+' && c != '-' && c != '*' && c != '&') return compile_postfix_operand(record);
    if (match_text("++")) return compile_step(record, compile_unary(record), gen_increment, nullptr);
    if (match_text("--")) return compile_step(record, compile_unary(record), gen_decrement, nullptr);
    if (match_text("-")) {
        if (compile_unary(record)) load_value(record);
        gen_negate();
        return 0;
    }
    if (match_text("*")) {
        if (compile_unary(record)) load_value(record);
        record.indirect = record.symbol != nullptr ? record.symbol->type : ValueType::Int;
        record.symbol = nullptr;
        return 1;
    }
    if (match_text("&")) {
        if (compile_unary(record) == 0) {
            report_error("illegal address");
            return 0;
        }
        if (record.indirect != ValueType::None || record.symbol == nullptr) return 0;
        load_address_of(record.symbol);
        record.indirect = record.symbol->type;
        return 0;
    }
    return compile_postfix_operand(record);
}

}  // namespace

int compile_unary(LvalueInfo& record) {
    enter_expression();
    int flag = compile_unary_operand(record);
    leave_expression();
    return flag;
}

// Every way out leaves the cursor past blanks: this skip_blanks, or that
// of the failed match_text that ends the loop, or of require_text.
int compile_postfix(LvalueInfo& record) {
    int flag = compile_primary(record);
    SymbolEntry* s = record.symbol;
    skip_blanks();
    if (current_char() != '[' && current_char() != '(') {
        if (s != nullptr && s->identity == IdentityKind::Function) {
            load_address_of(s);
            return 0;
        }
        return flag;
    }
    for (;;) {
        if (match_text("[")) {
            if (s == nullptr) {
                report_error("can't subscript");
                skip_junk();
                require_text("]");
                return 0;
            }
            if (s->identity == IdentityKind::Pointer) {
                load_value(record);
            } else if (s->identity != IdentityKind::Array) {
                report_error("can't subscript");
            }
            gen_push();
            compile_expression();
            require_text("]");
            if (s->type == ValueType::Int) gen_double();
            gen_pop();
            gen_add();
            record.symbol = nullptr;
            record.indirect = s->type;
            flag = 1;
        } else if (match_text("(")) {
            if (s == nullptr) {
                compile_call(nullptr);
            } else if (s->identity != IdentityKind::Function) {
                load_value(record);
                compile_call(nullptr);
            } else {
                compile_call(s);
            }
            record.symbol = nullptr;
            flag = 0;
        } else {
            return flag;
        }
    }
}

// Arguments are pushed in source order, the first deepest. For a call
// through HL the function's address rides on top of the stack, above the
// arguments, until the call.
void compile_call(SymbolEntry* function) {
    int16_t count = 0;
    skip_blanks();
    if (function == nullptr) gen_push();
    for (;;) {
        if (prefix_length(cursor_text(), ")") != 0 || at_statement_end()) break;
        compile_expression();
        if (function == nullptr) gen_swap_stack();
        gen_push();
        count = static_cast<int16_t>(count + 2);
        // compile_expression leaves the cursor past blanks.
        if (!match_here(",")) break;
    }
    require_text(")");
    if (function != nullptr) {
        gen_call(function);
    } else {
        gen_indirect_call();
    }
    stack_offset = adjust_stack(static_cast<int16_t>(stack_offset + count));
}

// Entered past blanks: compile_unary_operand has passed over them to look
// for a prefix operator.
int compile_primary(LvalueInfo& record) {
    if (*cursor_text() == '(') {
        line_pos = static_cast<int16_t>(line_pos + 1);
        int flag = compile_assignment(record);
        require_text(")");
        return flag;
    }
    std::array<char, name_size> name{};
    if (read_name_here(name.data())) {
        if (SymbolEntry* s = find_local(name)) {
            gen_address_local(s);
            record.symbol = s;
            record.indirect = s->identity == IdentityKind::Pointer ? ValueType::Int : s->type;
            return s->identity == IdentityKind::Array ? 0 : 1;
        }
        SymbolEntry* s = find_global(name);
        if (s != nullptr && s->identity != IdentityKind::Function) {
            record.symbol = s;
            record.indirect = ValueType::None;
            if (s->identity != IdentityKind::Array) return 1;
            load_address_of(s);
            record.indirect = s->type;
            return 0;
        }
        record.symbol = add_global(name.data(), IdentityKind::Function, ValueType::Int, 0);
        record.indirect = ValueType::None;
        return 0;
    }
    int16_t value = 0;
    if (compile_constant(value)) {
        record.symbol = nullptr;
        record.indirect = ValueType::None;
        return 0;
    }
    report_error("invalid expression");
    gen_immediate();
    out_decimal(0);
    out_newline();
    skip_junk();
    record.symbol = nullptr;
    record.indirect = ValueType::None;
    return 0;
}

}  // namespace quindle
