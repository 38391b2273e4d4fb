// Declarations: specifiers, declarators, type names, initialisers, and the
// definitions of objects and functions.
#include <cstring>

#include "cparse/dialect.h"
#include "cparse/parse_internal.h"

namespace quindle::cparse {

namespace {

// Parses declarations into types, symbols and initialiser trees and hands finished objects and
// functions to the back end. A declaration goes from parse_specifiers, which gives the base type
// and storage class, through parse_declarator, which wraps pointers, arrays and functions round
// that base, to declare_file_scope or declare_local, which enter the name. Static objects pass
// their initialiser to the back end as a tree, while automatic ones have it spread into assignment
// statements of the block. define_function lays out the parameters and must set function_state
// before the body is parsed. finish_translation_unit has to run after the last declaration,
// because it defines the objects that are still tentative.
enum class StorageClass : uint8_t { none, typedef_, extern_, static_, auto_, register_ };

// What stands before the first declarator, shared by the declarators of one declaration: in int
// *p, n; both start from the same int, and the pointer is added for p alone.
struct Specifiers {
    Type* type = nullptr;
    StorageClass storage = StorageClass::none;
    // const or static alone sets any but not has_type, so a typedef name that follows is still
    // taken as the type. At file scope any also tells int f() from a bare f().
    bool any = false;       // some specifier was written
    bool has_type = false;  // a type specifier was written
};

// named stays false for an abstract declarator and after an error where a name was required; name
// is then the empty string, so callers that enter a symbol test named first.
struct Declarator {
    std::array<char, name_capacity> name{};
    Token at;  // the name's place (or the declarator's, when abstract)
    bool named = false;
};

// The answer depends on the symbol table at this moment: a name starts to count as a type as soon
// as its typedef has been entered, even within the same declaration.
bool is_typedef_name(const Token& t) {
    if (t.kind != TokenKind::Name) return false;
    Symbol* s = lookup(t.name.data());
    return s != nullptr && s->kind == SymbolKind::Typedef;
}

// float and double are listed although they are refused, so that a declaration beginning with them
// is recognised as one and parse_specifiers gets to report it.
const char* const type_words[] = {"void", "char", "short", "int", "long", "signed", "unsigned",
                                  "float", "double", "struct", "union", "enum", "const", "volatile"};
const char* const storage_words[] = {"typedef", "extern", "static", "auto", "register"};

bool is_type_word(const Token& t) {
    if (t.kind != TokenKind::Keyword) return false;
    for (const char* w : type_words) {
        if (same_text(w, t.name.data())) return true;
    }
    return false;
}

bool is_storage_word(const Token& t) {
    if (t.kind != TokenKind::Keyword) return false;
    for (const char* w : storage_words) {
        if (same_text(w, t.name.data())) return true;
    }
    return false;
}

// Counts rather than flags, so that combine can see a word given twice, in whatever order the
// words came: long long leaves long_ at 2 and is refused.
struct TypeWords {
    int void_ = 0, char_ = 0, short_ = 0, int_ = 0, long_ = 0, signed_ = 0, unsigned_ = 0;
};

// Chooses the basic type from the counts and tells in ok whether the words agree; a type comes
// back even when they don't, so that parsing can go on. unsigned short int has a sign sum of 1,
// short_ 1 and int_ 1, which passes and gives UShort. No words at all give int, as in static n;.
Type* combine(const TypeWords& w, const Token& at, bool& ok) {
    ok = true;
    int sign = w.signed_ + w.unsigned_;
    if (w.void_ != 0) {
        ok = w.char_ + w.short_ + w.int_ + w.long_ + sign == 0 && w.void_ == 1;
        return ctree::void_type();
    }
    if (w.char_ != 0) {
        ok = w.char_ == 1 && w.short_ + w.int_ + w.long_ == 0 && sign <= 1;
        if (w.unsigned_ != 0) return ctree::basic_type(TypeKind::UChar);
        // C has three char types: signed char is not the same type as plain char, so each of them
        // gets its own here.
        if (w.signed_ != 0) return ctree::basic_type(TypeKind::SChar);
        return ctree::char_type();
    }
    // int may stand beside short or long and is therefore counted apart: long int passes, while
    // short long makes the sum 2 and fails.
    ok = w.int_ <= 1 && sign <= 1 && w.short_ + w.long_ <= 1;
    if (w.short_ != 0) return ctree::basic_type(w.unsigned_ != 0 ? TypeKind::UShort : TypeKind::Short);
    if (w.long_ != 0) return ctree::basic_type(w.unsigned_ != 0 ? TypeKind::ULong : TypeKind::Long);
    (void)at;
    return ctree::basic_type(w.unsigned_ != 0 ? TypeKind::UInt : TypeKind::Int);
}

Type* parse_declarator(Type* base, Declarator& d, bool abstract);
Specifiers parse_specifiers(bool storage_allowed);

// enum [tag] [{ NAME [= constant], ... }]: an int type whose constants are
// names of the scope.
Type* parse_enum() {
    Token at = next_token();
    Type* type = nullptr;
    const char* tag = nullptr;
    std::array<char, name_capacity> tag_name{};
    if (peek().kind == TokenKind::Name) {
        // tag points into this function's own copy of the name, which stays valid while further
        // tokens are read; the type gets a lasting copy from keep_name.
        tag_name = next_token().name;
        tag = tag_name.data();
    }
    if (!is_punct(peek(), "{")) {
        if (tag == nullptr) {
            error_expected("'{'");
            return ctree::int_type();
        }
        // Without a '{' this is a use, and the tag may come from an enclosing scope. An unknown
        // enum tag is an error, unlike an unknown struct tag, which makes an incomplete type; int
        // takes its place.
        type = lookup_tag(tag, false);
        if (type == nullptr) {
            diagnose(Level::error, at.file, at.line, at.column, "use of undefined enum '%s'", tag);
            return ctree::int_type();
        }
        if (type->kind != TypeKind::Enum) {
            diagnose(Level::error, at.file, at.line, at.column, "'%s' defined as wrong kind of tag", tag);
        }
        return type;
    }
    next_token();
    type = checked(ctree::new_type(TypeKind::Enum));
    type->tag = tag != nullptr ? ctree::keep_name(tag, static_cast<int>(std::strlen(tag))) : nullptr;
    if (tag != nullptr) {
        if (lookup_tag(tag, true) != nullptr) diagnose(Level::error, at.file, at.line, at.column, "redeclaration of 'enum %s'", tag);
        add_tag(tag, type);
    }
    long value = 0;
    while (peek().kind == TokenKind::Name) {
        Token name = next_token();
        // value carries the next constant: in { A, B = 5, C } A gets 0, B 5 and C 6.
        if (accept("=")) value = parse_constant_expression();
        // The range is that of a 16-bit int. value is a wider long, so a name following one with
        // 32767 arrives here as 32768 and is reported instead of wrapping to a negative number.
        if (value < -32768 || value > 32767) {
            diagnose(Level::error, name.file, name.line, name.column, "enumerator value for '%s' is not an integer constant that fits an int", name.name.data());
        }
        Symbol* existing = lookup_in_scope(name.name.data());
        if (existing != nullptr) {
            diagnose(Level::error, name.file, name.line, name.column, "redeclaration of '%s'", name.name.data());
        }
        Symbol* c = add_symbol(name.name.data(), name);
        c->kind = SymbolKind::EnumConstant;
        c->storage = Storage::None;
        c->type = ctree::int_type();
        c->value = truncate_to(value, ctree::int_type());
        ++value;
        // A comma before the '}' is accepted: the loop then finds no name and ends.
        if (!accept(",")) break;
    }
    expect("}");
    return type;
}

// The members of a struct or union, after its '{', up to and with '}'.
void parse_members(Type* type) {
    bool is_union = type->kind == TypeKind::Union;
    ctree::Member* last = nullptr;
    int size = 0;
    while (!is_punct(peek(), "}") && !at_end()) {
        long before = tokens_taken();
        Token at = peek();
        if (!starts_declaration(at)) {
            error_expected("specifier-qualifier-list");
            next_token();
            continue;
        }
        // false makes parse_specifiers report a storage class, which a member can't have.
        Specifiers s = parse_specifiers(false);
        for (;;) {
            Declarator d;
            Type* t = parse_declarator(s.type, d, false);
            if (is_punct(peek(), ":")) {
                Token colon = next_token();
                diagnose(Level::error, colon.file, colon.line, colon.column, "bit-fields are not supported");
                // The width is parsed and dropped to keep the parser in step; the member stays as
                // an ordinary one of its declared type.
                parse_constant_expression();
            }
            // The struct being defined has size 0 until its '}', so a member of its own type is
            // caught here, while a pointer to it has a size and passes.
            if (t->size == 0 || ctree::is_function(t)) {
                diagnose(Level::error, d.at.file, d.at.line, d.at.column, "field '%s' has incomplete type", d.name.data());
                t = ctree::int_type();
            }
            for (ctree::Member* m = type->members; m != nullptr; m = m->next) {
                if (d.named && std::strcmp(m->name, d.name.data()) == 0) {
                    diagnose(Level::error, d.at.file, d.at.line, d.at.column, "duplicate member '%s'", d.name.data());
                }
            }
            ctree::Member* m = ctree::new_member();
            if (m == nullptr) give_up("member table full");
            m->name = ctree::keep_name(d.name.data(), static_cast<int>(std::strlen(d.name.data())));
            m->type = t;
            // Members follow one another without padding: struct { char c; int n; } has n at
            // offset 1 and a size of 3. In a union each member is at 0 and the size is that of the
            // largest.
            m->offset = is_union ? 0 : size;
            size = is_union ? (t->size > size ? t->size : size) : size + t->size;
            // Tested after each member, so that the sum is stopped as soon as it no longer fits a
            // signed 16-bit offset.
            if (size > 32767) give_up("struct too large");
            if (last == nullptr) type->members = m;
            else last->next = m;
            last = m;
            if (!accept(",")) break;
        }
        expect(";");
        // When an error left the parser where it was, one token is dropped; without this the loop
        // could meet the same token forever.
        if (tokens_taken() == before) next_token();
    }
    expect("}");
    if (type->members == nullptr) {
        diagnose(Level::error, peek().file, peek().line, peek().column, "struct or union has no members");
        // Size 0 is the mark of an incomplete type in the tests elsewhere, so an empty struct gets
        // 1 to avoid a second round of errors.
        size = 1;
    }
    // Set after the last member: until now a use of the tag among its own members has seen an
    // incomplete type.
    type->size = size;
    type->complete = true;
}

// struct|union [tag] [{ members }]
Type* parse_struct_or_union() {
    Token at = next_token();
    TypeKind kind = is_keyword(at, "union") ? TypeKind::Union : TypeKind::Struct;
    const char* word = kind == TypeKind::Union ? "union" : "struct";
    std::array<char, name_capacity> tag_name{};
    const char* tag = nullptr;
    if (peek().kind == TokenKind::Name) {
        tag_name = next_token().name;
        tag = tag_name.data();
    }
    bool defines = is_punct(peek(), "{");
    Type* type = nullptr;
    if (tag != nullptr) {
        // "struct s;" alone, or a definition, declares the tag in this
        // scope; a use finds it in any enclosing one.
        bool alone = is_punct(peek(), ";");
        type = lookup_tag(tag, defines || alone);
        if (type != nullptr && type->kind != kind) {
            diagnose(Level::error, at.file, at.line, at.column, "'%s' defined as wrong kind of tag", tag);
            // With null a fresh type is made below, so the type the tag already stands for is left
            // unchanged and the members still have somewhere to go.
            type = nullptr;
        }
        if (type != nullptr && defines && type->complete) {
            diagnose(Level::error, at.file, at.line, at.column, "redefinition of '%s %s'", word, tag);
            type = nullptr;
        }
    }
    if (type == nullptr) {
        // The incomplete type is entered before its members are parsed, so struct node { struct
        // node *next; } finds its own tag. A later definition in the same scope fills in this same
        // Type, and pointers made to it before then see the members.
        type = checked(ctree::new_type(kind));
        type->size = 0;
        type->complete = false;
        type->tag = tag != nullptr ? ctree::keep_name(tag, static_cast<int>(std::strlen(tag))) : nullptr;
        if (tag != nullptr) add_tag(tag, type);
    }
    if (defines) {
        next_token();
        parse_members(type);
    }
    return type;
}

// Takes specifiers in any order up to the first token that is not one. Basic type words are just
// counted, and combine judges them at the end: const int unsigned leaves int_ and unsigned_ at 1
// and gives a const UInt. With storage_allowed false a storage word is reported and passed over.
// The type in the result is set even after an error.
Specifiers parse_specifiers(bool storage_allowed) {
    Specifiers s;
    TypeWords w;
    uint8_t qualifiers = 0;
    Token first = peek();
    bool refused_float = false;
    for (;;) {
        const Token& t = peek();
        if (is_storage_word(t)) {
            Token at = next_token();
            if (!storage_allowed) {
                diagnose(Level::error, at.file, at.line, at.column, "storage class specified for a type name or parameter");
                continue;
            }
            if (s.storage != StorageClass::none) {
                diagnose(Level::error, at.file, at.line, at.column, "multiple storage classes in declaration specifiers");
            }
            const char* n = at.name.data();
            s.storage = std::strcmp(n, "typedef") == 0  ? StorageClass::typedef_
                        : std::strcmp(n, "extern") == 0 ? StorageClass::extern_
                        : std::strcmp(n, "static") == 0 ? StorageClass::static_
                        : std::strcmp(n, "auto") == 0   ? StorageClass::auto_
                                                        : StorageClass::register_;
            s.any = true;
            continue;
        }
        if (is_keyword(t, "const") || is_keyword(t, "volatile")) {
            qualifiers |= is_keyword(t, "const") ? ctree::qualifier_const : ctree::qualifier_volatile;
            next_token();
            s.any = true;
            continue;
        }
        if (is_keyword(t, "float") || is_keyword(t, "double")) {
            Token at = next_token();
            if (!refused_float) refuse_floating_point(at.file, at.line, at.column);
            refused_float = true;
            // Counting the word as int gives the declaration a usable type, so the names it
            // declares are still entered; the refusal itself is reported once for each list of
            // specifiers.
            ++w.int_;
            s.any = s.has_type = true;
            continue;
        }
        if (is_keyword(t, "struct") || is_keyword(t, "union") || is_keyword(t, "enum")) {
            // Catches a type word or typedef name that came before the struct, union or enum; a
            // basic word that comes after it is found by the sum behind the loop.
            if (s.has_type || s.type != nullptr) {
                diagnose(Level::error, t.file, t.line, t.column, "two or more data types in declaration specifiers");
            }
            s.type = is_keyword(t, "enum") ? parse_enum() : parse_struct_or_union();
            s.any = s.has_type = true;
            continue;
        }
        if (is_type_word(t)) {
            const char* n = t.name.data();
            if (std::strcmp(n, "void") == 0) ++w.void_;
            else if (std::strcmp(n, "char") == 0) ++w.char_;
            else if (std::strcmp(n, "short") == 0) ++w.short_;
            else if (std::strcmp(n, "int") == 0) ++w.int_;
            else if (std::strcmp(n, "long") == 0) ++w.long_;
            else if (std::strcmp(n, "signed") == 0) ++w.signed_;
            else ++w.unsigned_;
            next_token();
            s.any = s.has_type = true;
            continue;
        }
        // A typedef name is a type here just while no other type has been seen. After typedef int
        // T; the declaration unsigned T; therefore declares a variable T, because has_type is
        // already true when T is reached.
        if (!s.has_type && is_typedef_name(t)) {
            Symbol* def = lookup(t.name.data());
            next_token();
            s.type = def->type;
            s.any = s.has_type = true;
            continue;
        }
        break;
    }
    // No struct, enum or typedef name was given, so the counted words decide. The other branch is
    // for counted words beside such a type: struct s int arrives with type set and int_ at 1.
    if (s.type == nullptr) {
        bool ok = true;
        s.type = combine(w, first, ok);
        if (!ok) diagnose(Level::error, first.file, first.line, first.column, "invalid combination of type specifiers");
    } else if (w.void_ + w.char_ + w.short_ + w.int_ + w.long_ + w.signed_ + w.unsigned_ != 0) {
        diagnose(Level::error, first.file, first.line, first.column, "invalid combination of type specifiers");
    }
    // Qualifiers may stand before or after the type words, so they are gathered in the loop and
    // applied once the type is settled.
    s.type = checked(ctree::qualified(s.type, qualifiers));
    return s;
}

Type* parse_declarator(Type* base, Declarator& d, bool abstract);

// Parameter types as a function's parameters have them: arrays and
// functions become pointers.
Type* adjust_parameter(Type* t) {
    // char s[] and char s[80] both become char *, so the length doesn't matter and the argument
    // takes one word on the stack.
    if (ctree::is_array(t)) return checked(ctree::pointer_to(t->base));
    if (ctree::is_function(t)) return checked(ctree::pointer_to(t));
    return t;
}

// The list after "(" of a function declarator, up to and with ")".
Type* parse_parameters(Type* result) {
    Type* f = checked(ctree::function_returning(result));
    if (ctree::is_array(result) || ctree::is_function(result)) {
        const Token& at = peek();
        diagnose(Level::error, at.file, at.line, at.column, "function cannot return %s",
                 ctree::is_array(result) ? "an array" : "a function");
    }
    // prototyped stays false, which lets merge_types replace this type with a later one and makes
    // define_function look for old-style parameter declarations.
    if (accept(")")) return f;  // no prototype
    Param* last = nullptr;
    // Appending at the end keeps the parameters in source order, on which the stack offsets worked
    // out in define_function rest.
    auto append = [&](Param* p) {
        if (last == nullptr) f->params = p;
        else last->next = p;
        last = p;
        ++f->param_count;
    };
    // An identifier list: the parameters of an old-style definition.
    if (peek().kind == TokenKind::Name && !is_typedef_name(peek())) {
        for (;;) {
            const Token& t = peek();
            if (t.kind != TokenKind::Name) {
                error_expected("identifier");
                break;
            }
            Param* p = ctree::new_param();
            if (p == nullptr) give_up("parameter table full");
            p->name = ctree::keep_name(t.name.data(), static_cast<int>(std::strlen(t.name.data())));
            // null marks a parameter whose declaration is still to come:
            // parse_parameter_declarations fills it in or falls back on int.
            p->type = nullptr;
            next_token();
            append(p);
            if (!accept(",")) break;
        }
        expect(")");
        return f;
    }
    f->prototyped = true;
    // The look at the second token keeps void *p from being taken for the empty list (void).
    if (is_keyword(peek(), "void") && is_punct(peek(1), ")")) {
        next_token();
        next_token();
        return f;
    }
    for (;;) {
        if (is_punct(peek(), "...")) {
            Token at = next_token();
            if (f->param_count == 0) {
                diagnose(Level::error, at.file, at.line, at.column, "ISO C requires a named argument before '...'");
            }
            f->variadic = true;
            // Nothing may follow '...', so the loop ends and the ')' is expected next.
            break;
        }
        Token at = peek();
        if (!starts_declaration(at)) {
            error_expected("declaration specifiers or '...'");
            while (!at_end() && !is_punct(peek(), ")") && !is_punct(peek(), ";") && !is_punct(peek(), "{")) next_token();
            break;
        }
        Specifiers s = parse_specifiers(true);
        if (s.storage != StorageClass::none && s.storage != StorageClass::register_) {
            diagnose(Level::error, at.file, at.line, at.column, "storage class specified for parameter");
        }
        Declarator d;
        // abstract is true because a prototype may leave the name out; a name that is there is
        // still taken into d.
        Type* t = adjust_parameter(parse_declarator(s.type, d, true));
        if (ctree::is_void(t)) diagnose(Level::error, at.file, at.line, at.column, "parameter has incomplete type 'void'");
        Param* p = ctree::new_param();
        if (p == nullptr) give_up("parameter table full");
        p->type = t;
        // A missing name is allowed in a declaration; define_function reports it when a body
        // follows.
        p->name = d.named ? ctree::keep_name(d.name.data(), static_cast<int>(std::strlen(d.name.data()))) : nullptr;
        append(p);
        if (!accept(",")) break;
    }
    expect(")");
    return f;
}

// Builds the type from the last suffix inwards. For int a[2][3] it reads [2], calls itself for
// [3], which gives an array of 3 int, and then makes an array of 2 of those. With no suffix base
// comes back unchanged.
Type* parse_suffixes(Type* base, Declarator& d) {
    if (is_punct(peek(), "[")) {
        Token at = next_token();
        // -1 stands for an array without a length, as in char s[]; complete_array or
        // finish_translation_unit can settle it later.
        int length = -1;
        if (!is_punct(peek(), "]")) {
            bool ok = true;
            long n = parse_constant_expression(&ok);
            // A length that is not a constant counts as 1, so that the array has a size and
            // parsing goes on without further errors about it.
            if (!ok) n = 1;
            if (n < 0) {
                diagnose(Level::error, at.file, at.line, at.column, "size of array is negative");
                n = 1;
            }
            if (n > 32767) {
                diagnose(Level::error, at.file, at.line, at.column, "size of array is too large");
                n = 1;
            }
            length = static_cast<int>(n);
        }
        expect("]");
        Type* element = parse_suffixes(base, d);
        if (ctree::is_function(element)) {
            diagnose(Level::error, at.file, at.line, at.column, "declaration of array of functions");
        } else if (element->size == 0 && !ctree::is_void(element)) {
            diagnose(Level::error, at.file, at.line, at.column, "array type has incomplete element type");
        } else if (ctree::is_void(element)) {
            diagnose(Level::error, at.file, at.line, at.column, "declaration of array of voids");
        }
        Type* t = checked(ctree::array_of(element, length));
        // Length and element size can each be in range while their product is not, so it is
        // computed as a long: int a[200][200] has elements of 400 bytes, and 200 of them make
        // 80000.
        if (static_cast<long>(element->size) * (length < 0 ? 0 : length) > 32767) {
            diagnose(Level::error, at.file, at.line, at.column, "size of array is too large");
            t->size = 1;
        }
        return t;
    }
    if (is_punct(peek(), "(")) {
        next_token();
        return parse_parameters(base);
    }
    return base;
}

// Tells a parenthesis that groups a declarator, as in (*p), from one that opens a parameter list.
// A name after the '(' is the name being declared unless it is a typedef name. Where the
// declarator may be abstract, a name counts as the start of a parameter list, so int (T) is a
// function taking a T.
bool starts_nested_declarator(bool abstract) {
    if (!is_punct(peek(), "(")) return false;
    const Token& after = peek(1);
    if (is_punct(after, "*") || is_punct(after, "(")) return true;
    if (abstract) return false;
    return after.kind == TokenKind::Name && !is_typedef_name(after);
}

// Applies the pointers to base first and the suffixes last, so suffixes bind more tightly to the
// name: int *a[3] turns base into int * and then makes an array of 3 of these. Returns the
// finished type and leaves the name in d.
Type* parse_declarator(Type* base, Declarator& d, bool abstract) {
    d.at = peek();
    while (is_punct(peek(), "*")) {
        next_token();
        uint8_t qualifiers = 0;
        while (is_keyword(peek(), "const") || is_keyword(peek(), "volatile")) {
            qualifiers |= is_keyword(peek(), "const") ? ctree::qualifier_const : ctree::qualifier_volatile;
            next_token();
        }
        // The qualifiers after a '*' belong to the pointer just made: char *const p is a constant
        // pointer to a char that may change.
        base = checked(ctree::qualified(checked(ctree::pointer_to(base)), qualifiers));
    }
    if (starts_nested_declarator(abstract)) {
        Nested nested;
        next_token();
        // The inner declarator applies to what the suffixes after the
        // parenthesis make of base: it is built on a stand-in, which then
        // takes that type's place.
        Type* hole = checked(ctree::new_type(TypeKind::Int));
        // For int (*p)[3] the inner declarator makes a pointer to hole. The suffix then gives an
        // array of 3 int, which is copied into hole, so the pointer already made becomes a pointer
        // to that array.
        Type* inner = parse_declarator(hole, d, abstract);
        expect(")");
        Type* outer = parse_suffixes(base, d);
        // The copy would bring in outer's pointer field, which belongs to outer and not to hole,
        // so hole's own is saved and put back.
        Type* hole_pointer = hole->pointer;
        *hole = *outer;
        hole->pointer = hole_pointer;
        // An unqualified type points to itself here. After the copy that link would lead to outer,
        // so it is turned back to hole; a qualified type keeps its link to the plain one.
        hole->unqualified = outer->unqualified == outer ? hole : outer->unqualified;
        return inner;
    }
    if (peek().kind == TokenKind::Name) {
        const Token& t = next_token();
        d.name = t.name;
        d.at = t;
        d.named = true;
    } else if (!abstract) {
        error_expected("identifier or '('");
    }
    return parse_suffixes(base, d);
}

// ---- Initialisers ------------------------------------------------------------------

Node* parse_initializer_for(Type* t, bool static_storage);
Node* parse_aggregate(Type* t, bool static_storage, const Token& at, bool braced);
int initialised_length(const Node* init);

bool is_aggregate(const Type* t) { return ctree::is_array(t) || ctree::is_struct_or_union(t); }

// Whether the next token is a string literal that initialises an array of
// type t: a plain one a char array, a wide one (of wchar_t, int here) an
// array of int too. A wide one for a char array is taken so as to report it.
bool string_initializes(const Type* t) {
    if (peek().kind != TokenKind::String || !ctree::is_array(t)) return false;
    return ctree::is_byte(t->base) || (peek().wide && t->base->unqualified->kind == TypeKind::Int);
}

// A string literal for a char (or int) array: too long for it only by its 0.
Node* parse_string_initializer(Type* t, const Token& at) {
    Node* s = parse_assignment();
    if (s->kind != NodeKind::String) {
        // An expression that begins with a literal ("abc" + 1): no array's value.
        diagnose(Level::error, at.file, at.line, at.column, "invalid initializer");
        return nullptr;
    }
    // string_unit is the size of one character of the literal: a wide literal has 2 and doesn't
    // match a char element's 1.
    if (ctree::string_unit(s) != t->base->size) {
        std::array<char, 128> name{};
        ctree::type_name(t->base, name.data(), static_cast<int>(name.size()));
        diagnose(Level::error, at.file, at.line, at.column,
                 "cannot initialize array of '%s' from a string literal with type array of 'int'", name.data());
        return nullptr;
    }
    // The length counts the closing 0, which may be dropped: for char s[3] = "abc" it is 4, and 4
    // - 1 is not above 3, so there is no warning. char s[2] gets one, since 3 is above 2.
    if (t->length >= 0 && initialised_length(s) - 1 > t->length) {
        diagnose(Level::warning, at.file, at.line, at.column, "initializer-string for array of '%s' is too long",
                 ctree::string_unit(s) == 2 ? "int" : "char");
    }
    return s;
}

// A scalar's value, converted to its type. C89 wants constants in the
// lists of automatic aggregates too; this compiler, as GCC does, takes any
// value there (C99 does too).
Node* parse_scalar_initializer(Type* t, bool static_storage) {
    Token at = peek();
    Node* value = convert_for_assignment(parse_assignment(), t->unqualified, AssignmentPlace{Context::initialization}, at);
    // A static object is written out as data, so its values must be known when the program is
    // compiled.
    if (static_storage && !is_static_constant(value)) {
        diagnose(Level::error, at.file, at.line, at.column, "initializer element is not constant");
    }
    return value;
}

// An initialiser beyond the aggregate's end, skipped up to the ',' or '}'
// after it.
void skip_initializer() {
    // Counts open braces so that the comma inside { 1, 2 } doesn't end the skip. The ',' or '}'
    // that does end it is left for the caller.
    int depth = 0;
    while (!at_end()) {
        const Token& t = peek();
        if (depth == 0 && (is_punct(t, ",") || is_punct(t, "}"))) return;
        if (is_punct(t, "{")) ++depth;
        if (is_punct(t, "}")) --depth;
        next_token();
    }
}

// One element of a list: braced, a string for a char array, an aggregate
// whose braces are left out (it takes as many of the list's values as it
// has elements), or a scalar.
Node* parse_element(Type* t, bool static_storage) {
    Token at = peek();
    if (accept("{")) return parse_aggregate(t, static_storage, at, true);
    // Has to come before the aggregate test: in char a[2][4] = {"ab", "cd"} each literal fills a
    // whole row, and would otherwise be taken as the value of a single char.
    if (string_initializes(t)) return parse_string_initializer(t, at);
    if (is_aggregate(t)) return parse_aggregate(t, static_storage, at, false);
    return parse_scalar_initializer(t, static_storage);
}

// The type of element k of an aggregate (member k of a struct, the first
// of a union), or null when it has no element k.
Type* element_type(const Type* t, int k) {
    // An array without a length has an element for every k, so its list is never too long; the
    // number of items gives the length afterwards.
    if (ctree::is_array(t)) return t->length < 0 || k < t->length ? t->base : nullptr;
    if (t->kind == TypeKind::Union && k > 0) return nullptr;
    const ctree::Member* m = t->members;
    for (int i = 0; i < k && m != nullptr; ++i) m = m->next;
    return m != nullptr ? m->type : nullptr;
}

// The elements of an aggregate, as an InitList of one item for each
// element given, in order, with the braces of inner aggregates restored.
// Braced: the list up to and with its '}' (its '{' taken). Not braced:
// the values of the enclosing list, as many as the aggregate holds; the
// comma after its last is left to the enclosing list.
Node* parse_aggregate(Type* t, bool static_storage, const Token& at, bool braced) {
    Nested nested;
    if (!is_aggregate(t)) {
        // A scalar in braces (in more braces, too), with one value.
        Node* one = parse_element(t, static_storage);
        // A comma before the '}' is accepted after a single value, as in { 5, }; the warning is
        // for a further value behind it.
        if (accept(",") && !is_punct(peek(), "}") && !at_end()) {
            Token extra = peek();
            diagnose(Level::warning, extra.file, extra.line, extra.column, "excess elements in scalar initializer");
            while (!is_punct(peek(), "}") && !at_end()) {
                skip_initializer();
                accept(",");
            }
        }
        expect("}");
        return one;
    }
    if (braced && string_initializes(t)) {
        // A literal for a char array may stand in braces, with a comma after it: char s[] = {
        // "abc", }; gives the same tree as without them.
        Node* s = parse_string_initializer(t, peek());
        accept(",");
        expect("}");
        return s;
    }
    // For int a[2][2] = {1, 2, 3, 4} the braced call asks for element 0, an int[2]. The call for
    // it is not braced: it takes 1 and 2, is full and leaves the comma, and the outer list goes on
    // with element 1 and the values 3 and 4.
    Node* list = make_node(NodeKind::InitList, t, at);
    Node* last = nullptr;
    int count = 0;
    while (!is_punct(peek(), "}") && !at_end()) {
        Type* element = element_type(t, count);
        if (element == nullptr) {
            // A list without braces is not too long when values are left over: they belong to the
            // list around it.
            if (!braced) break;
            Token extra = peek();
            const char* what = ctree::is_array(t) ? "array" : t->kind == TypeKind::Union ? "union" : "struct";
            diagnose(Level::warning, extra.file, extra.line, extra.column, "excess elements in %s initializer", what);
            skip_initializer();
        } else {
            Node* item = parse_element(element, static_storage);
            // An item that failed is replaced by 0, so that item k still belongs to element k;
            // covers and initialise_automatic walk the items and elements side by side.
            if (item == nullptr) item = make_constant(0, ctree::int_type(), at);
            if (last == nullptr) list->args = item;
            else last->next = item;
            last = item;
            ++count;
        }
        if (!braced) {
            bool full = element_type(t, count) == nullptr;
            // The comma is taken just when it leads to another value for this aggregate. One that
            // stands before a '}' ends the enclosing list, which takes it itself.
            if (full || !is_punct(peek(), ",") || is_punct(peek(1), "}")) break;
            next_token();
            continue;
        }
        if (!accept(",")) break;
    }
    if (braced) expect("}");
    // initialised_length reads this count as the length of an array declared without one.
    list->value = count;
    return list;
}

// The initialiser of a whole object. Unlike in parse_element, an array needs braces or a string
// literal here, because there is no enclosing list to take values from. null can come back for an
// initialiser that was refused, and callers then go on as if none had been given.
Node* parse_initializer_for(Type* t, bool static_storage) {
    Token at = peek();
    if (accept("{")) return parse_aggregate(t, static_storage, at, true);
    if (string_initializes(t)) return parse_string_initializer(t, at);
    if (ctree::is_array(t)) {
        diagnose(Level::error, at.file, at.line, at.column, "invalid initializer");
        // The expression is parsed for its tokens alone, so that the parser stands after it.
        parse_assignment();
        return nullptr;
    }
    if (ctree::is_struct_or_union(t)) {
        // An automatic struct from a struct value of its type; a static
        // one needs a list of constants.
        Node* value = convert_for_assignment(parse_assignment(), t->unqualified, AssignmentPlace{Context::initialization}, at);
        if (!static_storage) return value;
        if (ctree::is_struct_or_union(value->type)) {
            diagnose(Level::error, at.file, at.line, at.column, "initializer element is not constant");
        }
        return nullptr;
    }
    return parse_scalar_initializer(t, static_storage);
}

// The length an initialiser gives an array declared without one.
int initialised_length(const Node* init) {
    if (init == nullptr) return 0;
    // length is in bytes: L"ab" has three characters with its 0, 6 bytes in all, and 6 / 2 gives
    // 3.
    if (init->kind == NodeKind::String) return init->length / ctree::string_unit(init);
    if (init->kind == NodeKind::InitList) return static_cast<int>(init->value);
    return 1;
}

// Gives int a[] = {1, 2, 3} the type int[3]. A new type is made instead of changing t, since t may
// come from a typedef that other objects use with other lengths.
Type* complete_array(Type* t, const Node* init) {
    if (!ctree::is_array(t) || t->length >= 0 || init == nullptr) return t;
    return checked(ctree::array_of(t->base, initialised_length(init)));
}

// ---- Objects and functions ---------------------------------------------------------

void note_previous(const Symbol* s) {
    diagnose(Level::note, s->file, s->line, s->column, "previous declaration of '%s' was here", s->name);
}

// The merged type of two declarations of one name, or null when they conflict.
Type* merge_types(Type* old_type, Type* new_type) {
    // The fuller type wins: extern int a[]; followed by int a[5]; gives int[5], and int f();
    // followed by int f(int); gives the prototype. In other cases the older type stays.
    if (!ctree::compatible(old_type, new_type)) return nullptr;
    if (ctree::is_array(old_type) && old_type->length < 0) return new_type;
    if (ctree::is_function(old_type) && !old_type->prototyped) return new_type;
    return old_type;
}

// Enters a file-scope name, or merges this declaration into the symbol already there. A symbol
// comes back even after an error and may then be of another kind, so callers test its kind.
// is_definition tells that a body or an initialiser follows, but defined is set later, by
// define_function or define_object.
Symbol* declare_file_scope(const Declarator& d, Type* t, StorageClass sc, bool is_definition) {
    const Token& at = d.at;
    bool is_function = ctree::is_function(t);
    Symbol* s = lookup_global(d.name.data());
    if (s != nullptr && (s->kind == SymbolKind::Typedef || s->kind == SymbolKind::EnumConstant) != (sc == StorageClass::typedef_)) {
        diagnose(Level::error, at.file, at.line, at.column, "'%s' redeclared as different kind of symbol", d.name.data());
        note_previous(s);
        return s;
    }
    if (s != nullptr) {
        Type* merged = merge_types(s->type, t);
        if (merged == nullptr || (sc == StorageClass::typedef_ && s->kind == SymbolKind::Typedef && false)) {
            diagnose(Level::error, at.file, at.line, at.column, "conflicting types for '%s'", d.name.data());
            note_previous(s);
            return s;
        }
        if (sc == StorageClass::typedef_) {
            // The same type again is harmless, as GCC takes it: a header
            // with a typedef read by each file of a program compiled at once.
            if (s->type->qualifiers != t->qualifiers) {
                diagnose(Level::error, at.file, at.line, at.column, "redefinition of typedef '%s'", d.name.data());
            }
            return s;
        }
        if (sc == StorageClass::static_ && s->storage == Storage::External) {
            diagnose(Level::error, at.file, at.line, at.column, "static declaration of '%s' follows non-static declaration",
                     d.name.data());
            note_previous(s);
        }
        // storage is left as the first declaration set it, so a function declared static and later
        // defined without the word stays static.
        s->type = merged;
        // Any second body of a function is a redefinition, but an object needs two initialisers:
        // int n; int n = 1; passes, while int n = 1; int n = 2; is reported.
        if (is_definition && s->defined && (is_function || s->initialised)) {
            diagnose(Level::error, at.file, at.line, at.column, "redefinition of '%s'", d.name.data());
            note_previous(s);
        }
        // extern int n; by itself asks for no storage, so it doesn't make the object tentative.
        // The mark does no harm on an object already defined, as finish_translation_unit passes
        // over those.
        if (sc != StorageClass::extern_ && !is_function) s->tentative = true;
        return s;
    }
    s = add_global(d.name.data(), at);
    s->type = t;
    s->file = at.file;
    if (sc == StorageClass::typedef_) {
        s->kind = SymbolKind::Typedef;
        s->storage = Storage::None;
        return s;
    }
    s->kind = is_function ? SymbolKind::Function : SymbolKind::Object;
    s->is_extern = sc == StorageClass::extern_;
    if (sc == StorageClass::static_) {
        s->storage = Storage::Static;
        s->label = 0;  // given by the code generator
    } else {
        s->storage = Storage::External;
        // An external label is the name in upper case, so foo and Foo would share one; a static
        // symbol is labelled by number and needs no such check.
        check_label_clash(s);
    }
    if (!is_function && sc != StorageClass::extern_) s->tentative = true;
    return s;
}

void define_object(Symbol* s, Node* init) {
    // The object goes to the back end at once, so callers settle an open array length before this.
    // defined keeps finish_translation_unit from handing the object over a second time.
    s->defined = true;
    s->initialised = init != nullptr;
    s->tentative = false;
    backend->object(s, init);
}

// An old-style definition's declarations of its parameters, before its body.
void parse_parameter_declarations(Type* ft) {
    // Each declarator finds its parameter by name, so for f(a, b) the declarations char *b; int a;
    // may come in this order, while the layout still follows the list in the parentheses.
    int declared = 0;
    while (starts_declaration(peek())) {
        Specifiers s = parse_specifiers(true);
        for (;;) {
            Declarator d;
            Type* declared_type = parse_declarator(s.type, d, false);
            if (in_v12_dialect()) {
                declared_type = v12_declared_type(declared_type, true);
                check_v12_argument_order(ft, declared++, d.named ? d.name.data() : nullptr);
            }
            Type* t = adjust_parameter(declared_type);
            Param* p = ft->params;
            while (p != nullptr && (p->name == nullptr || std::strcmp(p->name, d.name.data()) != 0)) p = p->next;
            if (d.named && p == nullptr) {
                diagnose(Level::error, d.at.file, d.at.line, d.at.column, "declaration for parameter '%s' but no such parameter",
                         d.name.data());
            } else if (p != nullptr) {
                p->type = t;
            }
            if (!accept(",")) break;
        }
        expect(";");
    }
    for (Param* p = ft->params; p != nullptr; p = p->next) {
        // A parameter that is listed but not declared is an int, by the rule of C89.
        if (p->type == nullptr) p->type = ctree::int_type();
    }
}

void check_labels(const Token& end) {
    // A goto may name a label further down, so this can be judged just after the whole body has
    // been parsed.
    for (Symbol* l = function_state.labels; l != nullptr; l = l->next) {
        if (!l->defined) diagnose(Level::error, l->file, l->line, l->column, "label '%s' used but not defined", l->name);
    }
    (void)end;
}

// A variadic function's fixed parameters lie at offsets that depend on
// how many words the caller pushed, which it tells in A at the call (see
// cgen). The function's entry copies them into its frame, the first at the
// top, word by word in the layout they had as arguments, and stores below
// them the address of the last one: __va_args, where <stdarg.h>'s
// va_start begins (the further arguments lie below it, each word 2 bytes
// lower). The parameters are then automatic objects like any other.
void copy_fixed_parameters(Type* ft) {
    for (Param* p = ft->params; p != nullptr; p = p->next) {
        // The space is allocated before the test for a name, so a nameless parameter still takes
        // its words and the ones after it keep the layout of the arguments.
        int offset = allocate_automatic(ctree::argument_size(p->type));
        Symbol* ps = p->name != nullptr ? lookup_in_scope(p->name) : nullptr;
        if (ps == nullptr) continue;
        // Replaces the Parameter storage and the offset that define_function gave the symbol a
        // moment earlier.
        ps->storage = Storage::Automatic;
        ps->offset = offset;
    }
    Token at = peek();
    Symbol* args = add_symbol("__va_args", at);
    args->kind = SymbolKind::Object;
    args->storage = Storage::Automatic;
    args->type = checked(ctree::pointer_to(ctree::char_type()));
    // Allocated straight after the last parameter, so that it lies directly below the copies.
    args->offset = allocate_automatic(2);
    args->used = true;
}

void define_function(Symbol* s, Type* ft) {
    // Size 0 means an incomplete type, and void is the one such type that a function may return.
    if (ft->base != nullptr && ctree::is_void(ft->base) == false && ft->base->size == 0) {
        diagnose(Level::error, s->file, s->line, s->column, "return type is an incomplete type");
    }
    if (in_v12_dialect()) start_v12_function();
    // The old-style declarations stand before the '{' and have to be read first, because the
    // offsets below are computed from the sizes of the parameter types.
    if (!ft->prototyped) parse_parameter_declarations(ft);
    if (s->type != ft && !s->type->prototyped) s->type = ft;
    s->defined = true;
    // Labels, frame size and result type are gathered per function, so each one starts from a
    // fresh state.
    function_state = FunctionState{};
    function_state.symbol = s;
    function_state.result = ft->base->unqualified;
    open_scope();  // the parameters
    // The arguments lie above the return address, the last nearest, each
    // in its size rounded up to words; a struct result's address (pushed
    // after them) lies between them and the return address.
    int above = 0;
    for (Param* p = ft->params; p != nullptr; p = p->next) above += ctree::argument_size(p->type);
    // For f(int a, long b) the sizes are 2 and 4, so above starts at 6. a lowers it to 4 and gets
    // offset 2 + 4 = 6; b lowers it to 0 and gets offset 2. With a struct result base is 4, and
    // the offsets become 8 and 4.
    int base = 2 + (ctree::is_struct_or_union(ft->base) ? 2 : 0);
    for (Param* p = ft->params; p != nullptr; p = p->next) {
        // Subtracted before the test for a name, so that a parameter without one doesn't shift
        // those after it.
        above -= ctree::argument_size(p->type);
        if (p->name == nullptr) {
            diagnose(Level::error, s->file, s->line, s->column, "parameter name omitted");
            continue;
        }
        // The token serves just to carry a place to add_symbol. Param holds no place of its own,
        // so the function's is used.
        Token at = peek();
        at.line = s->line;
        at.column = s->column;
        at.file = s->file;
        if (lookup_in_scope(p->name) != nullptr) {
            diagnose(Level::error, s->file, s->line, s->column, "redefinition of parameter '%s'", p->name);
        }
        Symbol* ps = add_symbol(p->name, at);
        ps->kind = SymbolKind::Object;
        ps->storage = Storage::Parameter;
        ps->type = p->type;
        ps->offset = base + above;  // the first argument is pushed first, deepest
    }
    // Runs once the parameters have symbols, since it looks them up by name to move them into the
    // frame.
    if (ft->variadic) copy_fixed_parameters(ft);
    if (!is_punct(peek(), "{")) {
        error_expected("'{'");
    }
    Node* body = parse_compound_statement();
    Token end = peek();
    check_labels(end);
    if (!ctree::is_void(function_state.result) && falls_through(body)) {
        // Reported at the closing brace, which the block keeps.
        diagnose(Level::warning, s->file, static_cast<int>(body->value), body->length,
                 "control reaches end of non-void function");
    }
    close_scope();
    // max_frame is final once the whole body has been parsed. The scope is closed by now, so the
    // symbols the tree points to must outlive it.
    backend->function(s, body, function_state.max_frame);
    function_state = FunctionState{};
    // The back end is done with the body's trees, and their arena is used again: no node of this
    // function may be kept beyond this point.
    ctree::reset_function_arena();
}

// A struct or union not yet defined has no members to initialise (an
// automatic one is reported for its size).
void report_incomplete_initialised(const Type* t, const Declarator& d) {
    if (ctree::is_struct_or_union(t) && !t->complete) {
        diagnose(Level::error, d.at.file, d.at.line, d.at.column, "variable '%s' has initializer but incomplete type",
                 d.name.data());
    }
}

// Whether an initialiser gives every byte of an object of type t.
bool covers(const Type* t, const Node* init) {
    // Decides whether declare_local can store the values directly or must clear the object first.
    // t must have its final length here. For int a[3] = {1, 2} the items run out at k = 2 and the
    // answer is false; a short inner list, as in {{1}, {2, 3}} for int[2][2], gives false too.
    if (init == nullptr) return false;
    // char s[8] = "ab" gives 3 characters for 8 places and doesn't cover the array; for char s[3]
    // = "abc" the length is 4, which does.
    if (init->kind == NodeKind::String && ctree::is_array(t)) return initialised_length(init) >= t->length;
    if (init->kind != NodeKind::InitList) return true;
    const Node* item = init->args;
    if (ctree::is_array(t)) {
        for (int k = 0; k < t->length; ++k, item = item->next) {
            if (item == nullptr || !covers(t->base, item)) return false;
        }
        return true;
    }
    for (const ctree::Member* m = t->members; m != nullptr; m = m->next, item = item->next) {
        if (item == nullptr || !covers(m->type, item)) return false;
        // A union's list reaches its first member alone, so a larger member would leave bytes
        // without a value.
        if (t->kind == TypeKind::Union) return m->type->size == t->size;
    }
    return true;
}

// The statements that initialise an automatic object, chained as a block's.
struct AutomaticInit {
    // first and last refer to the block's own chain, so the new statements follow those of earlier
    // declarators and run in source order.
    Node*& first;
    Node*& last;
    const Token& at;
    void add(Node* statement) {
        if (first == nullptr) first = statement;
        else last->next = statement;
        last = statement;
    }
    void assign(Node* target, Node* value) {
        // The node is built directly with the unqualified type, so that a const object can be
        // given its first value.
        Node* a = make_node(NodeKind::Assign, target->type->unqualified, at);
        a->lhs = target;
        // A scalar is converted to the target's type; a struct value or a string literal is copied
        // whole and stays as it is.
        a->rhs = ctree::is_scalar(target->type) ? convert(value, target->type->unqualified) : value;
        Node* st = make_node(NodeKind::ExprStatement, ctree::void_type(), at);
        st->lhs = a;
        add(st);
    }
    // The part of type t of the object at offset bytes into it.
    Node* part(Node* whole, Type* t, int offset) {
        // A Member node with a byte offset serves for array elements as well: element 2 of an int
        // array is the part at offset 4.
        Node* m = make_node(NodeKind::Member, t, at);
        m->lhs = whole;
        m->value = offset;
        return m;
    }
};

// Assignments of the initialiser's values to the object target of type t,
// element by element; with cleared (the object is zero already) the
// elements left out and the zeros given are skipped.
void initialise_automatic(AutomaticInit& out, Node* target, Type* t, Node* init, bool cleared) {
    if (init == nullptr) {
        if (!cleared) out.assign(target, make_constant(0, ctree::int_type(), out.at));
        return;
    }
    if (init->kind == NodeKind::String && ctree::is_array(t)) {
        // The bytes of the literal, its 0 too where there is room, copied whole.
        int length = initialised_length(init) < t->length ? initialised_length(init) : t->length;
        out.assign(out.part(target, checked(ctree::array_of(t->base, length)), 0), init);
        return;
    }
    if (init->kind != NodeKind::InitList) {
        // A zero may be left out just because the object has been cleared; without that the place
        // would keep whatever the stack held.
        if (cleared && init->kind == NodeKind::Constant && init->value == 0) return;
        out.assign(target, init);
        return;
    }
    Node* item = init->args;
    if (ctree::is_array(t)) {
        for (int k = 0; k < t->length && item != nullptr; ++k, item = item->next) {
            // Offsets count from the enclosing part, and nested parts add up: in int a[2][3] the
            // element a[1][2] is at 6 within a and then at 4 within that row.
            initialise_automatic(out, out.part(target, t->base, k * t->base->size), t->base, item, cleared);
        }
        return;
    }
    for (ctree::Member* m = t->members; m != nullptr && item != nullptr; m = m->next, item = item->next) {
        initialise_automatic(out, out.part(target, m->type, m->offset), m->type, item, cleared);
        if (t->kind == TypeKind::Union) return;
    }
}

// Declares one name of a block. A typedef just enters the name, a function or extern refers to
// file scope, a static object goes to the back end as data, and an automatic one gets space in the
// frame, with its initialisation added to the chain from first to last.
void declare_local(const Declarator& d, Type* t, StorageClass sc, Node*& first, Node*& last) {
    const Token& at = d.at;
    if (!d.named) return;
    Symbol* existing = lookup_in_scope(d.name.data());
    if (existing != nullptr) {
        // extern int n; may be repeated in a block, since both mean the same file-scope object.
        // After the error for other repeats the new declaration is entered all the same.
        bool both_extern = existing->is_extern && sc == StorageClass::extern_;
        if (!both_extern) {
            diagnose(Level::error, at.file, at.line, at.column, "redeclaration of '%s'", d.name.data());
            note_previous(existing);
        }
    }
    if (sc == StorageClass::typedef_) {
        Symbol* s = add_symbol(d.name.data(), at);
        s->kind = SymbolKind::Typedef;
        s->storage = Storage::None;
        s->type = t;
        return;
    }
    if (ctree::is_function(t) || sc == StorageClass::extern_) {
        // A declaration of something of file scope, seen in this block.
        int depth = scope_depth;
        scope_depth = 0;
        Symbol* global = declare_file_scope(d, t, StorageClass::extern_, false);
        scope_depth = depth;
        Symbol* s = add_symbol(d.name.data(), at);
        // The copy of the global symbol would overwrite the link that holds the new one in its
        // table, so it is saved here and put back, and the scope is set again.
        Symbol* chain = s->next;
        *s = *global;
        s->scope = scope_depth;
        s->next = chain;
        s->is_extern = true;
        // The copy doesn't follow later changes to the global symbol, such as a merged type, so a
        // link to the original is kept.
        s->original = global;
        if (is_punct(peek(), "=")) {
            diagnose(Level::error, at.file, at.line, at.column, "'%s' has both 'extern' and initializer", d.name.data());
            next_token();
            parse_initializer_for(t, true);
        }
        return;
    }
    Symbol* s = add_symbol(d.name.data(), at);
    s->kind = SymbolKind::Object;
    s->type = t;
    if (sc == StorageClass::static_) {
        s->storage = Storage::Static;
        s->label = 0;  // given by the code generator
        Node* init = nullptr;
        if (accept("=")) {
            report_incomplete_initialised(t, d);
            init = parse_initializer_for(t, true);
        }
        s->type = complete_array(t, init);
        if (s->type->size == 0) diagnose(Level::error, at.file, at.line, at.column, "storage size of '%s' isn't known", s->name);
        // A static local is handed over now, while its function is still being parsed, so its data
        // reaches the back end before the function's code.
        define_object(s, init);
        return;
    }
    s->storage = Storage::Automatic;
    Node* init = nullptr;
    // The initialiser comes before the allocation because the length of int a[] = {1, 2} is taken
    // from it. The name has been entered already, so an initialiser may refer to its own object,
    // as in void *p = &p;.
    if (accept("=")) init = parse_initializer_for(t, false);
    s->type = complete_array(t, init);
    if (s->type->size == 0) {
        diagnose(Level::error, at.file, at.line, at.column, "storage size of '%s' isn't known", s->name);
        // int stands in for the unknown type, so that the object has a size to allocate and later
        // uses of the name find an object.
        s->type = ctree::int_type();
    }
    s->offset = allocate_automatic(s->type->size);
    if (init == nullptr) return;
    Node* object = make_node(NodeKind::Object, s->type, at);
    object->sym = s;
    AutomaticInit out{first, last, at};
    // int a[4] = {1} is cleared and then gets one assignment; int a[2] = {1, 2} is covered and
    // gets two assignments with no clearing.
    if (!covers(s->type, init)) {
        // What the initialiser leaves out is zero: the whole object is
        // cleared first, and the values given are stored over it.
        Node* zero = make_node(NodeKind::Zero, ctree::void_type(), at);
        zero->lhs = object;
        out.add(zero);
        initialise_automatic(out, object, s->type, init, true);
        return;
    }
    initialise_automatic(out, object, s->type, init, false);
}

}  // namespace

namespace {
// A declaration of nothing but a struct, union or enum declares its tag or
// its constants: not useless.
bool declares_tag(const Type* t) {
    return t->kind == TypeKind::Struct || t->kind == TypeKind::Union || t->kind == TypeKind::Enum;
}
}  // namespace

// Storage words are left out, since a type name can't contain them.
bool starts_type_name(const Token& t) { return is_type_word(t) || is_typedef_name(t); }

// Depends on the typedefs known at this point: T * x; starts a declaration when T is a typedef
// name, and otherwise doesn't.
bool starts_declaration(const Token& t) { return is_type_word(t) || is_storage_word(t) || is_typedef_name(t); }

Type* parse_type_name() {
    Specifiers s = parse_specifiers(false);
    Declarator d;
    Type* t = parse_declarator(s.type, d, true);
    // parse_declarator takes a name even where it may be missing, so a name inside a type name has
    // to be refused here.
    if (d.named) diagnose(Level::error, d.at.file, d.at.line, d.at.column, "expected ')' before '%s'", d.name.data());
    return t;
}

// Handles the declarators one by one, each entered before the next is parsed, so that in int a =
// 1, b = a; the second finds the first. Their initialising statements are chained in the same
// order.
void parse_local_declaration(Node*& first, Node*& last) {
    Token at = peek();
    Specifiers s = parse_specifiers(true);
    if (accept(";")) {
        if (!declares_tag(s.type)) diagnose(Level::warning, at.file, at.line, at.column, "useless type name in empty declaration");
        return;
    }
    for (;;) {
        Declarator d;
        Type* t = parse_declarator(s.type, d, false);
        if (ctree::is_void(t) && s.storage != StorageClass::typedef_) {
            diagnose(Level::error, d.at.file, d.at.line, d.at.column, "variable or field '%s' declared void", d.name.data());
            t = ctree::int_type();
        }
        if (in_v12_dialect()) {
            t = v12_declared_type(t, false);
            // The lookup has to come before declare_local, which would make it find the new symbol
            // instead of what the name meant until now.
            if (d.named) check_v12_local(d.name.data(), lookup(d.name.data()));
        }
        declare_local(d, t, s.storage, first, last);
        if (!accept(",")) break;
    }
    expect(";");
}

// Takes one declaration or one function definition of file scope. A body is accepted after the
// first declarator alone and ends the declaration without a ';', which is why that path returns
// from inside the loop.
void parse_external_declaration() {
    Token at = peek();
    if (accept(";")) return;
    Specifiers s = parse_specifiers(true);
    if (s.storage == StorageClass::auto_ || s.storage == StorageClass::register_) {
        diagnose(Level::error, at.file, at.line, at.column, "file-scope declaration specifies '%s'",
                 s.storage == StorageClass::auto_ ? "auto" : "register");
        // Goes on as if no storage class had been written, so the name is still declared, as an
        // external one.
        s.storage = StorageClass::none;
    }
    if (accept(";")) {
        if (s.any && !declares_tag(s.type)) {
            diagnose(Level::warning, at.file, at.line, at.column, "useless type name in empty declaration");
        }
        return;
    }
    bool first_declarator = true;
    for (;;) {
        Declarator d;
        Token start = peek();
        Type* t = parse_declarator(s.type, d, false);
        if (!d.named) {
            // Nothing to declare: skip to the end of the declaration.
            while (!at_end() && !is_punct(peek(), ";") && !is_punct(peek(), "}")) next_token();
            // Takes whichever of the two tokens stopped the skip, so that the next call doesn't
            // begin on it.
            accept(";");
            accept("}");
            return;
        }
        // A bare n; at file scope is taken as an int with a warning, while a function without
        // specifiers, as in main() { }, passes here as old C has it.
        if (!s.any && !ctree::is_function(t)) {
            diagnose(Level::warning, d.at.file, d.at.line, d.at.column, "data definition has no type or storage class");
        }
        // An old-style definition has declarations between its ')' and its '{'. In int f(a) char
        // a; { } the word char is what shows that a definition follows, and this is tested just
        // for a function without a prototype.
        bool body_follows = is_punct(peek(), "{") || (ctree::is_function(t) && !t->prototyped && starts_declaration(peek()));
        if (in_v12_dialect()) {
            if (ctree::is_function(t) && body_follows && first_declarator) check_v12_function(s.any, t);
            else t = v12_declared_type(t, false);
        }
        if (ctree::is_function(t) && body_follows && first_declarator) {
            if (s.storage == StorageClass::typedef_ || s.storage == StorageClass::extern_) {
                if (s.storage == StorageClass::typedef_) {
                    diagnose(Level::error, d.at.file, d.at.line, d.at.column, "function definition declared 'typedef'");
                }
            }
            Symbol* f = declare_file_scope(d, t, s.storage == StorageClass::static_ ? s.storage : StorageClass::none, true);
            if (f->kind != SymbolKind::Function) {
                // Reported: the body is parsed all the same, for its errors.
                f = add_global("", start);
                f->kind = SymbolKind::Function;
                f->type = t;
            }
            // The place of the definition replaces that of an earlier declaration, because
            // define_function reports its errors at the symbol's place.
            f->line = d.at.line;
            f->column = d.at.column;
            f->file = d.at.file;
            define_function(f, t);
            return;
        }
        first_declarator = false;
        if (ctree::is_void(t) && s.storage != StorageClass::typedef_) {
            diagnose(Level::error, d.at.file, d.at.line, d.at.column, "variable or field '%s' declared void", d.name.data());
            t = ctree::int_type();
        }
        bool has_init = is_punct(peek(), "=");
        // The symbol is entered before its initialiser is parsed, so that an object can hold its
        // own address, as in struct node n = { &n };.
        Symbol* sym = declare_file_scope(d, t, s.storage, has_init);
        if (has_init) {
            Token eq = next_token();
            if (sym->kind != SymbolKind::Object) {
                diagnose(Level::error, eq.file, eq.line, eq.column, "'%s' is initialized like a variable", d.name.data());
                // Parsed as for an int and dropped, so that the parser gets past the value.
                parse_initializer_for(ctree::int_type(), true);
            } else {
                if (s.storage == StorageClass::extern_) {
                    diagnose(Level::warning, d.at.file, d.at.line, d.at.column, "'%s' initialized and declared 'extern'",
                             d.name.data());
                }
                report_incomplete_initialised(sym->type, d);
                // Uses the merged type and not t: after extern int a[5]; the line int a[] = {1};
                // is parsed for five elements and keeps that length.
                Node* init = parse_initializer_for(sym->type, true);
                sym->type = complete_array(sym->type, init);
                // A second initialiser has been reported by now; the object is not handed over
                // again, as its label would then be defined twice.
                if (!(sym->defined && sym->initialised)) define_object(sym, init);
            }
            // The back end has used the tree, so the arena is emptied after each initialiser and a
            // file with many tables doesn't pile up their nodes.
            ctree::reset_function_arena();
        }
        if (!accept(",")) break;
    }
    expect(";");
}

// Defines the objects that were declared without extern and got no initialiser. This can't be done
// at the declaration, because int n; may still be followed by int n = 3;.
void finish_translation_unit() {
    for (int k = 0; k < global_count(); ++k) {
        Symbol* s = global_at(k);
        if (s->kind != SymbolKind::Object || !s->tentative || s->defined) continue;
        if (ctree::is_array(s->type) && s->type->length < 0) {
            diagnose(Level::warning, s->file, s->line, s->column, "array '%s' assumed to have one element", s->name);
            // By the rule of C, int a[]; that is still open at the end of the file has one
            // element.
            s->type = checked(ctree::array_of(s->type->base, 1));
        }
        if (s->type->size == 0) {
            diagnose(Level::error, s->file, s->line, s->column, "storage size of '%s' isn't known", s->name);
            continue;
        }
        // A static object can't be defined by another module, so it is written in either case; an
        // external one is written just when defining_globals is set.
        if (s->storage == Storage::Static || defining_globals) define_object(s, nullptr);
    }
}

}  // namespace quindle::cparse
