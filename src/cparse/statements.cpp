// Statements: blocks with their declarations, the selection, iteration and
// jump statements, labels and the cases of a switch.
#include <cstring>

#include "cparse/dialect.h"
#include "cparse/parse_internal.h"

namespace quindle::cparse {

namespace {

// The innermost switch whose body is being parsed, null outside any. parse_case and parse_default
// hang their nodes on it, however deep in blocks or loops of that body they stand.
Node* current_switch = nullptr;

Node* statement_node(NodeKind kind, const Token& at) { return make_node(kind, ctree::void_type(), at); }

Node* parse_statement();

// A controlling expression: a scalar value.
Node* parse_condition() {
    // A copy, because the message needs the place where the expression began and parsing moves the
    // cursor past it.
    Token at = peek();
    Node* c = rvalue(parse_expression());
    if (!ctree::is_scalar(c->type)) {
        diagnose(Level::error, at.file, at.line, at.column, "used a value that is not a scalar where one is required");
        // An int 0 stands in for the bad value, so that the statement still gets a scalar
        // condition and parsing goes on.
        return make_constant(0, ctree::int_type(), at);
    }
    return c;
}

Node* parenthesised_condition() {
    expect("(");
    Node* c = parse_condition();
    expect(")");
    return c;
}

Node* parse_if(const Token& at) {
    Node* n = statement_node(NodeKind::If, at);
    n->cond = parenthesised_condition();
    n->then = parse_statement();
    // An inner if takes an else before control returns to the outer one, so an else belongs to the
    // nearest if that has none.
    if (accept_keyword("else")) n->other = parse_statement();
    return n;
}

Node* loop_body() {
    // The counts are raised only while the body is parsed, and parse_jump reads them: continue
    // needs an open loop, break a loop or a switch. parse_switch therefore raises breakables
    // alone.
    ++function_state.loops;
    ++function_state.breakables;
    Node* body = parse_statement();
    --function_state.loops;
    --function_state.breakables;
    return body;
}

Node* parse_while(const Token& at) {
    Node* n = statement_node(NodeKind::While, at);
    n->cond = parenthesised_condition();
    n->body = loop_body();
    return n;
}

Node* parse_do(const Token& at) {
    Node* n = statement_node(NodeKind::DoWhile, at);
    n->body = loop_body();
    // A missing while is reported, but the condition and the semicolon are still parsed, so the
    // node gets its cond.
    if (!accept_keyword("while")) error_expected("'while'");
    n->cond = parenthesised_condition();
    expect(";");
    return n;
}

Node* expression_statement(Node* e, const Token& at) {
    Node* s = statement_node(NodeKind::ExprStatement, at);
    s->lhs = e;
    return s;
}

Node* parse_for(const Token& at) {
    Node* n = statement_node(NodeKind::For, at);
    expect("(");
    if (!is_punct(peek(), ";")) {
        Token init_at = peek();
        n->init = expression_statement(rvalue(parse_expression()), init_at);
    }
    expect(";");
    // An omitted condition leaves cond null, which always_true takes as a loop without end.
    if (!is_punct(peek(), ";")) n->cond = parse_condition();
    expect(";");
    if (!is_punct(peek(), ")")) {
        Token step_at = peek();
        n->step = expression_statement(rvalue(parse_expression()), step_at);
    }
    expect(")");
    n->body = loop_body();
    return n;
}

Node* parse_switch(const Token& at) {
    Node* n = statement_node(NodeKind::Switch, at);
    expect("(");
    Token cond_at = peek();
    Node* c = rvalue(parse_expression());
    if (!ctree::is_integer(c->type)) {
        diagnose(Level::error, cond_at.file, cond_at.line, cond_at.column, "switch quantity not an integer");
        c = make_constant(0, ctree::int_type(), cond_at);
    }
    // The integer promotions: the cases are compared as ints, or in the
    // switch's own type when it is as wide as an int or wider.
    Type* t = ctree::int_type();
    // An unsigned type of 2 bytes gives unsigned int and a type of 4 bytes stays as it is without
    // its qualifiers; the others, an unsigned char of 1 byte among them, become int.
    if (c->type->size == 4) t = c->type->unqualified;
    else if (ctree::is_unsigned(c->type) && c->type->size == 2) t = ctree::basic_type(TypeKind::UInt);
    // This must be set before the body is parsed, because parse_case reads its type to bring each
    // case value into range.
    n->cond = convert(c, t);
    expect(")");
    // The outer switch is put back after the body, so that cases following a nested switch go to
    // the switch they stand in.
    Node* outer = current_switch;
    current_switch = n;
    ++function_state.breakables;
    n->body = parse_statement();
    --function_state.breakables;
    current_switch = outer;
    return n;
}

Node* parse_case(const Token& at) {
    long value = parse_constant_expression();
    expect(":");
    Node* n = statement_node(NodeKind::Case, at);
    if (current_switch == nullptr) {
        diagnose(Level::error, at.file, at.line, at.column, "case label not within a switch statement");
    } else {
        // Values are compared in the type of the switch, so labels that differ as long can still
        // be duplicates: in a type of 2 bytes, 65537 and 1 are the same case.
        value = truncate_to(value, current_switch->cond->type);
        Node* last = nullptr;
        // The walk goes through the whole list even after a duplicate, because it also finds the
        // tail. New cases are appended there, which keeps them in source order.
        for (Node* c = current_switch->cases; c != nullptr; c = c->next_case) {
            if (c->value == value) {
                diagnose(Level::error, at.file, at.line, at.column, "duplicate case value");
                diagnose(Level::note, at.file, c->line, c->column, "previously used here");
            }
            last = c;
        }
        n->value = value;
        if (last == nullptr) current_switch->cases = n;
        else last->next_case = n;
    }
    // The body is the one statement after the colon, so "case 1: case 2: x;" becomes a Case whose
    // body is the second Case. Later statements are siblings in the enclosing block.
    n->body = parse_statement();
    return n;
}

Node* parse_default(const Token& at) {
    expect(":");
    Node* n = statement_node(NodeKind::Default, at);
    if (current_switch == nullptr) {
        diagnose(Level::error, at.file, at.line, at.column, "'default' label not within a switch statement");
    } else if (current_switch->default_case != nullptr) {
        // The first default stays the target of the switch; a further one is reported, and its
        // statement is still parsed into the tree.
        diagnose(Level::error, at.file, at.line, at.column, "multiple default labels in one switch");
    } else {
        current_switch->default_case = n;
    }
    n->body = parse_statement();
    return n;
}

Symbol* label_named(const Token& t) {
    // Labels hang on the function and not on a scope, so a goto finds them from any block.
    // Whichever comes first, the goto or the label, makes the symbol, and the other then gets the
    // same one.
    for (Symbol* l = function_state.labels; l != nullptr; l = l->next) {
        if (std::strcmp(l->name, t.name.data()) == 0) return l;
    }
    Symbol* l = ctree::new_local_symbol();
    if (l == nullptr) give_up("local symbol table full");
    l->name = ctree::keep_name(t.name.data(), static_cast<int>(std::strlen(t.name.data())));
    if (l->name == nullptr) give_up("name table full");
    l->kind = SymbolKind::Label;
    l->storage = Storage::None;
    l->file = t.file;
    l->line = t.line;
    l->column = t.column;
    l->next = function_state.labels;
    function_state.labels = l;
    return l;
}

Node* parse_label() {
    // parse_statement has already seen the name and the colon, so both are taken without a check.
    Token name = next_token();
    next_token();  // the colon
    Symbol* l = label_named(name);
    if (l->defined) {
        diagnose(Level::error, name.file, name.line, name.column, "duplicate label '%s'", name.name.data());
    }
    l->defined = true;
    // The symbol may carry the place of an earlier goto; from here on it carries that of the
    // definition.
    l->file = name.file;
    l->line = name.line;
    l->column = name.column;
    Node* n = statement_node(NodeKind::Label, name);
    n->sym = l;
    n->body = parse_statement();
    return n;
}

Node* parse_goto(const Token& at) {
    Node* n = statement_node(NodeKind::Goto, at);
    if (peek().kind != TokenKind::Name) {
        error_expected("identifier");
    } else {
        n->sym = label_named(next_token());
    }
    expect(";");
    return n;
}

Node* parse_return(const Token& at) {
    Node* n = statement_node(NodeKind::Return, at);
    Type* result = function_state.result;
    if (!is_punct(peek(), ";")) {
        Token value_at = peek();
        Node* value = rvalue(parse_expression());
        if (ctree::is_void(result)) {
            if (!ctree::is_void(value->type)) {
                diagnose(Level::warning, at.file, at.line, at.column, "'return' with a value, in function returning void");
            }
            // The value is kept under a conversion to void, so that the expression and its side
            // effects stay in the tree. Returning a void expression from a void function draws no
            // warning.
            n->lhs = make_node(NodeKind::Convert, ctree::void_type(), value_at);
            n->lhs->lhs = value;
        } else {
            n->lhs = convert_for_assignment(value, result, AssignmentPlace{Context::result}, value_at);
        }
    } else if (result != nullptr && !ctree::is_void(result)) {
        diagnose(Level::warning, at.file, at.line, at.column, "'return' with no value, in function returning non-void");
    }
    expect(";");
    return n;
}

Node* parse_jump(NodeKind kind, const Token& at) {
    if (kind == NodeKind::Break && function_state.breakables == 0) {
        diagnose(Level::error, at.file, at.line, at.column, "break statement not within loop or switch");
    }
    if (kind == NodeKind::Continue && function_state.loops == 0) {
        diagnose(Level::error, at.file, at.line, at.column, "continue statement not within a loop");
    }
    expect(";");
    // The node is made even after an error, so the caller always gets a statement.
    return statement_node(kind, at);
}

Node* parse_keyword_statement(const Token& t) {
    if (is_keyword(t, "if")) return parse_if(next_token());
    if (is_keyword(t, "while")) return parse_while(next_token());
    if (is_keyword(t, "do")) return parse_do(next_token());
    if (is_keyword(t, "for")) return parse_for(next_token());
    if (is_keyword(t, "switch")) return parse_switch(next_token());
    if (is_keyword(t, "case")) return parse_case(next_token());
    if (is_keyword(t, "default")) return parse_default(next_token());
    if (is_keyword(t, "break")) return parse_jump(NodeKind::Break, next_token());
    if (is_keyword(t, "continue")) return parse_jump(NodeKind::Continue, next_token());
    if (is_keyword(t, "goto")) return parse_goto(next_token());
    if (is_keyword(t, "return")) return parse_return(next_token());
    // A keyword that begins no statement here, such as one that opens a declaration, gives null
    // with no token taken, and parse_statement tries its other forms.
    return nullptr;
}

Node* parse_statement() {
    Nested nested;
    const Token& t = peek();
    Token at = t;
    // The label test comes before the declaration test, so a typedef name followed by a colon is a
    // label.
    if (t.kind == TokenKind::Name && is_punct(peek(1), ":")) return parse_label();
    if (t.kind == TokenKind::Keyword) {
        Node* n = parse_keyword_statement(t);
        if (n != nullptr) return n;
    }
    if (is_punct(t, "{")) return parse_compound_statement();
    if (accept(";")) return statement_node(NodeKind::Empty, at);
    if (starts_declaration(t)) {
        diagnose(Level::error, at.file, at.line, at.column, "a declaration is not a statement here");
        Node* first = nullptr;
        Node* last = nullptr;
        // The declaration is parsed to get past it and to declare its names, but the assignments
        // of its initialisers are dropped and an Empty statement takes its place.
        parse_local_declaration(first, last);
        return statement_node(NodeKind::Empty, at);
    }
    Node* e = rvalue(parse_expression());
    expect(";");
    return expression_statement(e, at);
}

// Whether a break inside n (not in a loop or switch nested in it) leaves n.
bool breaks_out(const Node* n) {
    if (n == nullptr) return false;
    switch (n->kind) {
        case NodeKind::Break: return true;
        case NodeKind::Block:
            for (const Node* s = n->body; s != nullptr; s = s->next) {
                if (breaks_out(s)) return true;
            }
            return false;
        case NodeKind::If: return breaks_out(n->then) || breaks_out(n->other);
        case NodeKind::Label:
        case NodeKind::Case:
        case NodeKind::Default: return breaks_out(n->body);
        // Nested loops and switches end here, since a break within them leaves only them.
        default: return false;
    }
}

// Only a bare nonzero Constant counts; for other conditions the loop is taken as one that may end.
bool always_true(const Node* cond) { return cond == nullptr || (cond->kind == NodeKind::Constant && cond->value != 0); }

}  // namespace

bool falls_through(const Node* n) {
    if (n == nullptr) return true;
    switch (n->kind) {
        case NodeKind::Return:
        case NodeKind::Goto:
        case NodeKind::Break:
        // None of these reaches its own end. Where a break lands is the matter of the enclosing
        // loop or switch, which asks breaks_out.
        case NodeKind::Continue: return false;
        case NodeKind::Block: {
            const Node* last = nullptr;
            for (const Node* s = n->body; s != nullptr; s = s->next) last = s;
            // Only the last statement decides, so "{ return 1; x = 2; }" falls through, and so
            // does an empty block.
            return last == nullptr || falls_through(last);
        }
        case NodeKind::If: return n->other == nullptr || falls_through(n->then) || falls_through(n->other);
        case NodeKind::Label:
        case NodeKind::Case:
        case NodeKind::Default: return falls_through(n->body);
        case NodeKind::While:
        case NodeKind::For:
        // "for (;;) { if (x) break; }" falls through because of its break; without the break it
        // does not.
        case NodeKind::DoWhile: return !always_true(n->cond) || breaks_out(n->body);
        // Without a default no case may match, and control passes the switch. With one, the end is
        // reached by running off the body or by a break.
        case NodeKind::Switch: return n->default_case == nullptr || falls_through(n->body) || breaks_out(n->body);
        default: return true;
    }
}

Node* parse_compound_statement() {
    Nested nested;
    Token at = peek();
    expect("{");
    Node* block = statement_node(NodeKind::Block, at);
    Node* last = nullptr;
    // Appends a chain and not just one node, as a declaration can yield several assignments; a
    // declaration without any passes null and changes nothing.
    auto append = [&](Node* first_new, Node* last_new) {
        if (first_new == nullptr) return;
        if (last == nullptr) block->body = first_new;
        else last->next = first_new;
        last = last_new;
    };
    open_scope();
    // Restoring this at the end lets sibling blocks share the same bytes. From a frame of 10, a
    // block of 4 bytes goes to 14 and back to 10, and a next one of 6 goes to 16; max_frame keeps
    // the 16.
    int frame = function_state.frame;
    bool outer_plain = in_v12_dialect() ? enter_v12_block() : false;
    while (!is_punct(peek(), "}") && !at_end()) {
        long before = tokens_taken();
        const Token& t = peek();
        if (starts_declaration(t) && !(t.kind == TokenKind::Name && is_punct(peek(1), ":"))) {
            Node* first_init = nullptr;
            Node* last_init = nullptr;
            parse_local_declaration(first_init, last_init);
            append(first_init, last_init);
        } else {
            if (in_v12_dialect() && is_punct(t, "{")) mark_v12_plain_block();
            Node* s = parse_statement();
            append(s, s);
        }
        // Guards against a loop without end when neither branch could take the token at the
        // cursor.
        if (tokens_taken() == before) next_token();
    }
    if (in_v12_dialect()) leave_v12_block(outer_plain);
    Token end = peek();
    // The node's own place is the opening brace; value and length of a Block carry the line and
    // column of the closing one, or of the token found in its place.
    block->value = end.line;
    block->length = end.column;
    if (!accept("}")) error_expected("'}'");
    function_state.frame = frame;
    close_scope();
    return block;
}

}  // namespace quindle::cparse
