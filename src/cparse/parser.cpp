// The translation unit, and the token helpers every part uses.
#include "cparse/parser.h"

#include <cstdio>
#include <cstring>

#include "cparse/parse_internal.h"

namespace quindle::cparse {

const Backend* backend = nullptr;
bool defining_globals = true;

namespace {
// describe writes names, keywords and punctuators here and returns the buffer itself, so such a
// result lasts only until the next call and one message cannot hold two of them.
std::array<char, name_capacity + 32> described{};
}

const char* describe(const Token& t) {
    switch (t.kind) {
        case TokenKind::End: return "end of input";
        case TokenKind::Number:
        case TokenKind::Character: return "numeric constant";
        case TokenKind::String: return "string constant";
        case TokenKind::Name:
        case TokenKind::Keyword: std::snprintf(described.data(), described.size(), "'%s'", t.name.data()); break;
        case TokenKind::Punct: std::snprintf(described.data(), described.size(), "'%s' token", t.punct.data()); break;
    }
    return described.data();
}

void error_expected(const char* what) {
    const Token& t = peek();
    if (t.kind == TokenKind::End) {
        diagnose(Level::error, t.file, t.line, t.column, "expected %s at end of input", what);
    } else {
        diagnose(Level::error, t.file, t.line, t.column, "expected %s before %s", what, describe(t));
    }
}

bool accept(const char* punct) {
    if (!is_punct(peek(), punct)) return false;
    next_token();
    return true;
}

bool accept_keyword(const char* word) {
    if (!is_keyword(peek(), word)) return false;
    next_token();
    return true;
}

// A missing punctuator takes no token, so the caller goes on from the token that was reported. The
// buffer has room for a punctuator of five characters with its two quotes and the 0.
bool expect(const char* punct) {
    if (accept(punct)) return true;
    std::array<char, 8> quoted{};
    std::snprintf(quoted.data(), quoted.size(), "'%s'", punct);
    error_expected(quoted.data());
    return false;
}

bool is_static_constant(const Node* n) {
    // No initialiser counts as constant, since the object is then zero.
    if (n == nullptr) return true;
    switch (n->kind) {
        case NodeKind::Constant:
        case NodeKind::String: return true;
        // Only a conversion to a type of 2 bytes passes, and only over an operand that is itself
        // constant.
        case NodeKind::Convert: return n->type->size == 2 && is_static_constant(n->lhs);
        case NodeKind::Address: {
            const Node* x = n->lhs;
            if (x->kind == NodeKind::String) return true;
            if (x->kind == NodeKind::Object) return x->sym->storage == Storage::External || x->sym->storage == Storage::Static;
            // The address of a dereference is the pointer itself, so the answer is that of the
            // pointer.
            if (x->kind == NodeKind::Deref) return is_static_constant(x->lhs);
            return false;
        }
        case NodeKind::Add:
        case NodeKind::Sub:
            // The offset must be a plain Constant on the right; the left side may be such a sum
            // again.
            return ctree::is_pointer(n->type) && is_static_constant(n->lhs) && n->rhs->kind == NodeKind::Constant;
        default: return false;
    }
}

void start_translation_unit(const Backend& back_end, bool define_globals) {
    // Only the address is kept, so the back end must outlive the last step of the unit.
    backend = &back_end;
    defining_globals = define_globals;
    reset_scopes();
    nesting = 0;
}

void parse_declarations_at_hand() {
    take_more_lines();
    while (!at_end()) {
        long before = tokens_taken();
        const Token& t = peek();
        if (is_punct(t, "}") || is_punct(t, ")") || t.kind == TokenKind::Number || t.kind == TokenKind::String) {
            error_expected("identifier or '('");
            next_token();
            continue;
        }
        parse_external_declaration();
        // A declaration that took no token would be tried again at the same place for ever, so one
        // token is dropped to make sure of progress.
        if (tokens_taken() == before) next_token();
    }
}

void end_translation_unit() { finish_translation_unit(); }

void parse_translation_unit(const Backend& back_end, bool define_globals) {
    start_translation_unit(back_end, define_globals);
    parse_declarations_at_hand();
    end_translation_unit();
}

}  // namespace quindle::cparse
