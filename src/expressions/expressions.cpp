// Assignment and the two-operand operator levels.
#include "expressions/expressions.h"

#include "diagnostics/errors.h"
#include "driver/driver.h"
#include "output/codegen.h"
#include "source/scanner.h"
#include "statements/statements.h"

namespace quindle {

int expression_depth = 0;

// Every nested operand passes through compile_unary, and every chained
// assignment through compile_assignment: counting there bounds the depth
// of the compiler's own recursion on expressions.
void enter_expression() {
    if (++expression_depth > nesting_limit) {
        report_error("expression nested too deeply");
        abort_compilation();
    }
}

void leave_expression() { --expression_depth; }

void load_value(const LvalueInfo& record) {
    if (record.symbol != nullptr && record.indirect == ValueType::None) {
        gen_load_global(record.symbol);
    } else {
        gen_load_indirect(record.indirect);
    }
}

void store_value(const LvalueInfo& record) {
    if (record.indirect == ValueType::None) {
        // Only a static variable arrives here without a type; the flag
        // protocol never marks anything else as an unloaded lvalue.
        if (record.symbol != nullptr) gen_store_global(record.symbol);
    } else {
        gen_store_indirect(record.indirect);
    }
}

void compile_expression() {
    LvalueInfo record;
    if (compile_assignment(record)) load_value(record);
}

void compile_condition(int16_t label) {
    require_text("(");
    compile_expression();
    require_text(")");
    gen_test_jump(label);
}

int compile_assignment(LvalueInfo& record) {
    int flag = compile_or(record);
    if (!match_text("=")) return flag;
    if (flag == 0) {
        error_not_lvalue();
        return 0;
    }
    if (record.indirect != ValueType::None) gen_push();
    LvalueInfo right;
    enter_expression();
    if (compile_assignment(right)) load_value(right);
    leave_expression();
    store_value(record);
    return 0;
}

namespace {

using Level = int (*)(LvalueInfo&);

struct Operator {
    const char* text;
    void (*generate)();
};

bool names_int_pointer(const LvalueInfo& record) {
    return record.symbol != nullptr && record.symbol->identity == IdentityKind::Pointer &&
           record.symbol->type == ValueType::Int;
}

bool names_pointer(const LvalueInfo& record) {
    return record.symbol != nullptr && record.symbol->identity == IdentityKind::Pointer;
}

// Whether one of the operators stands at the cursor, consuming nothing.
// One-character operators are seen by their character alone.
bool operator_stands(const Operator* ops, int count) {
    for (int i = 0; i < count; ++i) {
        const char* text = ops[i].text;
        bool stands = text[1] == 0 ? current_char() == text[0] : prefix_length(cursor_text(), text) != 0;
        if (stands) return true;
    }
    return false;
}

// A left-to-right level: operand, then any number of operator and operand.
// The first operand's record stays the level's record; every right operand
// gets a fresh one. At the additive level the right operand is doubled when
// the first operand names a pointer to int.
int compile_binary(LvalueInfo& record, Level next, const Operator* ops, int count, bool scale_pointers) {
    int flag = next(record);
    skip_blanks();
    if (!operator_stands(ops, count)) return flag;
    if (flag) load_value(record);
    for (;;) {
        const Operator* matched = nullptr;
        for (int i = 0; i < count && matched == nullptr; ++i) {
            if (match_text(ops[i].text)) matched = &ops[i];
        }
        if (matched == nullptr) return 0;
        gen_push();
        LvalueInfo right;
        if (next(right)) load_value(right);
        if (scale_pointers && names_int_pointer(record)) gen_double();
        gen_pop();
        matched->generate();
    }
}

const Operator or_operators[] = {{"|", gen_or}};
const Operator xor_operators[] = {{"^", gen_xor}};
const Operator and_operators[] = {{"&", gen_and}};
const Operator equality_operators[] = {{"==", gen_eq}, {"!=", gen_ne}};
const Operator shift_operators[] = {{">>", gen_shift_right}, {"<<", gen_shift_left}};
const Operator additive_operators[] = {{"+", gen_add}, {"-", gen_sub}};
const Operator multiplicative_operators[] = {{"*", gen_mult}, {"/", gen_div}, {"%", gen_mod}};

}  // namespace

int compile_or(LvalueInfo& record) { return compile_binary(record, compile_xor, or_operators, 1, false); }
int compile_xor(LvalueInfo& record) { return compile_binary(record, compile_and, xor_operators, 1, false); }
int compile_and(LvalueInfo& record) { return compile_binary(record, compile_equality, and_operators, 1, false); }

int compile_equality(LvalueInfo& record) {
    return compile_binary(record, compile_relational, equality_operators, 2, false);
}

int compile_shift(LvalueInfo& record) {
    return compile_binary(record, compile_additive, shift_operators, 2, false);
}

int compile_additive(LvalueInfo& record) {
    return compile_binary(record, compile_multiplicative, additive_operators, 2, true);
}

int compile_multiplicative(LvalueInfo& record) {
    return compile_binary(record, compile_unary, multiplicative_operators, 3, false);
}

namespace {

enum class Relation { None, Less, LessEqual, Greater, GreaterEqual };

// "<" and ">" count only where they do not begin a shift operator.
Relation match_relation() {
    if (match_text("<=")) return Relation::LessEqual;
    if (match_text(">=")) return Relation::GreaterEqual;
    if (current_char() == '<' && prefix_length(cursor_text(), "<<") == 0) {
        take_input_char();
        return Relation::Less;
    }
    if (current_char() == '>' && prefix_length(cursor_text(), ">>") == 0) {
        take_input_char();
        return Relation::Greater;
    }
    return Relation::None;
}

void generate_relation(Relation relation, bool is_unsigned) {
    switch (relation) {
        case Relation::Less: is_unsigned ? gen_ult() : gen_lt(); break;
        case Relation::LessEqual: is_unsigned ? gen_ule() : gen_le(); break;
        case Relation::Greater: is_unsigned ? gen_ugt() : gen_gt(); break;
        case Relation::GreaterEqual: is_unsigned ? gen_uge() : gen_ge(); break;
        case Relation::None: break;
    }
}

}  // namespace

// Pointers compare unsigned: when the first operand or the right operand
// names a pointer, the unsigned routine is chosen.
int compile_relational(LvalueInfo& record) {
    int flag = compile_shift(record);
    skip_blanks();
    const char* at = cursor_text();
    if (prefix_length(at, ">>") != 0 || prefix_length(at, "<<") != 0) return flag;
    if (current_char() != '<' && current_char() != '>') return flag;
    if (flag) load_value(record);
    for (;;) {
        Relation relation = match_relation();
        if (relation == Relation::None) return 0;
        gen_push();
        LvalueInfo right;
        if (compile_shift(right)) load_value(right);
        gen_pop();
        generate_relation(relation, names_pointer(record) || names_pointer(right));
    }
}

}  // namespace quindle
