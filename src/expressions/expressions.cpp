// Assignment and the two-operand operator levels.
#include "expressions/expressions.h"

#include "codegen/codegen.h"
#include "diagnostics/errors.h"
#include "run/run.h"
#include "source/scanner.h"

namespace quindle {

int expression_depth = 0;

bool names_int_pointer(const LvalueInfo& record) {
    return record.symbol != nullptr && record.symbol->identity == IdentityKind::Pointer &&
           record.symbol->type == ValueType::Int;
}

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

// Both ways out leave the cursor past blanks, as compile_or does.
int compile_assignment(LvalueInfo& record) {
    int flag = compile_or(record);
    if (!match_here("=")) return flag;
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

// The two-operand levels, from the lowest to the highest. Every level is
// left-to-right: an operand, then any number of operators of the level, each
// with its right operand, compiled by the next level up.
enum class Level : int { Or = 1, Xor, And, Equality, Relational, Shift, Additive, Multiplicative, Unary };

enum class Relation { None, Less, LessEqual, Greater, GreaterEqual };

struct BinaryOperator {
    Level level;
    int length;
    void (*generate)();
    Relation relation;
};

bool names_pointer(const LvalueInfo& record) {
    return record.symbol != nullptr && record.symbol->identity == IdentityKind::Pointer;
}

// The operator that stands at the cursor, consuming nothing. One-character
// operators are seen by their character alone (so "&&" is "&" and "||" is
// "|"); "<" and ">" count only where they do not begin a shift, and "<=",
// ">=", "==", "!=" are one operator each.
bool operator_at(BinaryOperator& op) {
    const char* at = cursor_text();
    // The character after the first is looked at only where it counts;
    // there the first is no terminator, so it is inside the line.
    switch (at[0]) {
        case '|': op = {Level::Or, 1, gen_or, Relation::None}; return true;
        case '^': op = {Level::Xor, 1, gen_xor, Relation::None}; return true;
        case '&': op = {Level::And, 1, gen_and, Relation::None}; return true;
        case '=':
            if (at[1] != '=') return false;
            op = {Level::Equality, 2, gen_eq, Relation::None};
            return true;
        case '!':
            if (at[1] != '=') return false;
            op = {Level::Equality, 2, gen_ne, Relation::None};
            return true;
        case '<': {
            char next = at[1];
            if (next == '<') op = {Level::Shift, 2, gen_shift_left, Relation::None};
            else if (next == '=') op = {Level::Relational, 2, nullptr, Relation::LessEqual};
            else op = {Level::Relational, 1, nullptr, Relation::Less};
            return true;
        }
        case '>': {
            char next = at[1];
            if (next == '>') op = {Level::Shift, 2, gen_shift_right, Relation::None};
            else if (next == '=') op = {Level::Relational, 2, nullptr, Relation::GreaterEqual};
            else op = {Level::Relational, 1, nullptr, Relation::Greater};
            return true;
        }
        case '+': op = {Level::Additive, 1, gen_add, Relation::None}; return true;
        case '-': op = {Level::Additive, 1, gen_sub, Relation::None}; return true;
        case '*': op = {Level::Multiplicative, 1, gen_mult, Relation::None}; return true;
        case '/': op = {Level::Multiplicative, 1, gen_div, Relation::None}; return true;
        case '%': op = {Level::Multiplicative, 1, gen_mod, Relation::None}; return true;
        default: return false;
    }
}

// On the command line, "&&" and "||" just taken as "&" and "|": "&&" is
// warned of, as V1.2 compiles it, "&" and the address of what follows;
// "||", which V1.2 cannot compile, is named and read as "|".
[[gnu::cold]] void note_doubled_operator() {
    int c = current_char();
    if (c == '^') return;
    line_pos = static_cast<int16_t>(line_pos - 1);
    if (c == '&') {
        report_warning(
            "'&&' is read as '&' and the address of what follows in V1.2, not as a logical and; use nested ifs, or '&' "
            "between values that are 0 or 1");
        line_pos = static_cast<int16_t>(line_pos + 1);
        return;
    }
    report_error(
        "'||' is not part of the V1.2 language; use nested ifs, or '|' between values that are 0 or 1, or -std=c89");
    line_pos = static_cast<int16_t>(line_pos + 2);
}

// Pointers compare unsigned: when the first operand or the right operand
// names a pointer, the unsigned routine is chosen.
void generate_relation(Relation relation, bool is_unsigned) {
    switch (relation) {
        case Relation::Less: is_unsigned ? gen_ult() : gen_lt(); break;
        case Relation::LessEqual: is_unsigned ? gen_ule() : gen_le(); break;
        case Relation::Greater: is_unsigned ? gen_ugt() : gen_gt(); break;
        case Relation::GreaterEqual: is_unsigned ? gen_uge() : gen_ge(); break;
        case Relation::None: break;
    }
}

Level above(Level level) { return static_cast<Level>(static_cast<int>(level) + 1); }

// The levels from lowest up, compiled in one loop: each operator found is
// applied when it belongs to one of these levels, its right operand being
// compiled by the levels above its own. The record stays the first
// operand's throughout, as every level keeps its first operand's record;
// each right operand gets a fresh one. An operand with no operator after it
// passes through with its flag. At the additive level the right operand is
// doubled when the first operand names a pointer to int. Every way out
// leaves the cursor past blanks, and so does a right operand compiled by
// the two-operand levels; a unary operand (the first, or one of the
// multiplicative level) tells whether it does.
int compile_levels(LvalueInfo& record, Level lowest) {
    if (lowest == Level::Unary) return compile_unary(record);
    int flag = compile_unary(record);
    bool past_blanks = unary_left_past_blanks;
    for (;;) {
        if (!past_blanks) skip_blanks();
        BinaryOperator op;
        if (!operator_at(op) || op.level < lowest) return flag;
        if (flag) {
            load_value(record);
            flag = 0;
        }
        line_pos = static_cast<int16_t>(line_pos + op.length);
        if (command_mode && op.level <= Level::And && current_char() == cursor_text()[-1]) note_doubled_operator();
        gen_push();
        LvalueInfo right;
        if (compile_levels(right, above(op.level))) load_value(right);
        if (op.level == Level::Additive && names_int_pointer(record)) gen_double();
        gen_pop();
        if (op.level == Level::Relational) {
            generate_relation(op.relation, names_pointer(record) || names_pointer(right));
        } else {
            op.generate();
        }
        past_blanks = op.level != Level::Multiplicative || unary_left_past_blanks;
    }
}

}  // namespace

int compile_or(LvalueInfo& record) { return compile_levels(record, Level::Or); }
int compile_xor(LvalueInfo& record) { return compile_levels(record, Level::Xor); }
int compile_and(LvalueInfo& record) { return compile_levels(record, Level::And); }
int compile_equality(LvalueInfo& record) { return compile_levels(record, Level::Equality); }
int compile_relational(LvalueInfo& record) { return compile_levels(record, Level::Relational); }
int compile_shift(LvalueInfo& record) { return compile_levels(record, Level::Shift); }
int compile_additive(LvalueInfo& record) { return compile_levels(record, Level::Additive); }
int compile_multiplicative(LvalueInfo& record) { return compile_levels(record, Level::Multiplicative); }

}  // namespace quindle
