// Scopes: the names of file scope in order of declaration, and the chains
// of the open blocks of the function being parsed.
#include <cstring>

#include "cparse/parse_internal.h"

namespace quindle::cparse {

int scope_depth = 0;
FunctionState function_state;

namespace {

std::array<Symbol*, ctree::global_symbol_capacity> globals{};
int global_fill = 0;
// The names of file scope by a hash of the name: each bucket holds the
// index (plus one) of the latest global whose name falls in it, and each
// global the index (plus one) of the one before it in its bucket; so a
// name is found in the few globals that share its bucket, the latest
// first, as a search from the end of the whole list would find it.
constexpr int global_bucket_count = 1024;
std::array<int16_t, global_bucket_count> global_buckets{};
std::array<int16_t, ctree::global_symbol_capacity> global_before{};

std::array<uint32_t, ctree::global_symbol_capacity> global_hashes{};
// And of each global's assembler label (its name without regard to case),
// so that the check for two names of one label compares few names.
std::array<uint32_t, ctree::global_symbol_capacity> global_label_hashes{};

// The hash of a name: each name in a table keeps its own, so that a
// look-up compares names only where the hashes agree.
uint32_t name_hash(const char* name) {
    uint32_t h = 0;
    for (; *name != 0; ++name) h = h * 31 + static_cast<unsigned char>(*name);
    return h;
}

std::size_t global_bucket(uint32_t hash) { return hash % global_bucket_count; }

uint32_t label_hash(const char* name) {
    uint32_t h = 0;
    for (; *name != 0; ++name) h = h * 31 + static_cast<unsigned char>(*name >= 'a' && *name <= 'z' ? *name - 32 : *name);
    return h;
}

// The names of the open blocks of the function, in the order they were
// declared, and by a hash as the globals are. Only the innermost block
// takes names, and a closing block's are the last ones: so each bucket
// lists the innermost names first, and a block's names leave from the end.
struct LocalName {
    Symbol* symbol = nullptr;
    uint32_t hash = 0;
    int scope = 0;
    int16_t before = 0;  // the index (plus one) of the one before it in its bucket
};
constexpr int local_bucket_count = 256;
std::array<int16_t, local_bucket_count> local_buckets{};
std::array<LocalName, ctree::local_symbol_capacity> local_names{};
int local_fill = 0;

std::size_t local_bucket(uint32_t hash) { return hash % local_bucket_count; }

void forget_local_names() {
    local_buckets.fill(0);
    local_fill = 0;
}
std::array<Symbol*, scope_capacity> chains{};  // the last symbol of each open scope (their names: local_names)

struct Tag {
    const char* name = nullptr;
    Type* type = nullptr;
    int scope = 0;
};
std::array<Tag, tag_capacity> tags{};
int tag_fill = 0;

Symbol* fill_symbol(Symbol* s, const char* name, const Token& at) {
    const char* kept = ctree::keep_name(name, static_cast<int>(std::strlen(name)));
    if (kept == nullptr) give_up("name table full");
    s->name = kept;
    s->file = at.file;
    s->line = at.line;
    s->column = at.column;
    return s;
}

bool same_label(const char* a, const char* b) {
    for (; *a != 0 && *b != 0; ++a, ++b) {
        int x = *a >= 'a' && *a <= 'z' ? *a - 32 : *a;
        int y = *b >= 'a' && *b <= 'z' ? *b - 32 : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

}  // namespace

namespace {

Symbol* lookup_global_hashed(const char* name, uint32_t hash) {
    for (int k = global_buckets[global_bucket(hash)]; k != 0; k = global_before[static_cast<std::size_t>(k - 1)]) {
        auto at = static_cast<std::size_t>(k - 1);
        if (global_hashes[at] == hash && same_text(globals[at]->name, name)) return globals[at];
    }
    return nullptr;
}

// The innermost local of the name, or null.
const LocalName* lookup_local(const char* name, uint32_t hash) {
    for (int k = local_buckets[local_bucket(hash)]; k != 0; k = local_names[static_cast<std::size_t>(k - 1)].before) {
        const LocalName& local = local_names[static_cast<std::size_t>(k - 1)];
        if (local.hash == hash && same_text(local.symbol->name, name)) return &local;
    }
    return nullptr;
}

}  // namespace

Symbol* lookup_global(const char* name) { return lookup_global_hashed(name, name_hash(name)); }

Symbol* lookup_in_scope(const char* name) {
    uint32_t hash = name_hash(name);
    if (scope_depth == 0) return lookup_global_hashed(name, hash);
    const LocalName* local = lookup_local(name, hash);
    return local != nullptr && local->scope == scope_depth ? local->symbol : nullptr;
}

Symbol* lookup(const char* name) {
    uint32_t hash = name_hash(name);
    if (scope_depth >= 1) {
        if (const LocalName* local = lookup_local(name, hash)) return local->symbol;
    }
    return lookup_global_hashed(name, hash);
}

Symbol* add_global(const char* name, const Token& at) {
    Symbol* s = ctree::new_global_symbol();
    if (s == nullptr) give_up("global symbol table full");
    fill_symbol(s, name, at);
    s->scope = 0;
    uint32_t hash = name_hash(s->name);
    std::size_t bucket = global_bucket(hash);
    globals[static_cast<std::size_t>(global_fill)] = s;
    global_hashes[static_cast<std::size_t>(global_fill)] = hash;
    global_label_hashes[static_cast<std::size_t>(global_fill)] = label_hash(s->name);
    global_before[static_cast<std::size_t>(global_fill)] = global_buckets[bucket];
    global_buckets[bucket] = static_cast<int16_t>(++global_fill);
    return s;
}

Symbol* add_symbol(const char* name, const Token& at) {
    if (scope_depth == 0) return add_global(name, at);
    Symbol* s = ctree::new_local_symbol();
    if (s == nullptr) give_up("local symbol table full");
    fill_symbol(s, name, at);
    s->scope = scope_depth;
    s->next = chains[static_cast<std::size_t>(scope_depth)];
    chains[static_cast<std::size_t>(scope_depth)] = s;
    // The arena holds no more symbols than this table: it is full first.
    if (local_fill >= static_cast<int>(local_names.size())) give_up("local symbol table full");
    uint32_t hash = name_hash(s->name);
    std::size_t bucket = local_bucket(hash);
    local_names[static_cast<std::size_t>(local_fill)] = LocalName{s, hash, scope_depth, local_buckets[bucket]};
    local_buckets[bucket] = static_cast<int16_t>(++local_fill);
    return s;
}

void open_scope() {
    if (scope_depth + 1 >= scope_capacity) give_up("blocks nested too deeply");
    // A function's parameters open its first block: no local is left of
    // the last function, even of one whose parse was abandoned.
    if (scope_depth == 0) forget_local_names();
    chains[static_cast<std::size_t>(++scope_depth)] = nullptr;
}

void close_scope() {
    if (scope_depth > 0) --scope_depth;
    while (local_fill > 0 && local_names[static_cast<std::size_t>(local_fill - 1)].scope > scope_depth) {
        const LocalName& local = local_names[static_cast<std::size_t>(--local_fill)];
        local_buckets[local_bucket(local.hash)] = local.before;
    }
    while (tag_fill > 0 && tags[static_cast<std::size_t>(tag_fill - 1)].scope > scope_depth) --tag_fill;
}

Type* lookup_tag(const char* name, bool innermost_only) {
    for (int k = tag_fill - 1; k >= 0; --k) {
        const Tag& t = tags[static_cast<std::size_t>(k)];
        if (innermost_only && t.scope != scope_depth) return nullptr;
        if (std::strcmp(t.name, name) == 0) return t.type;
    }
    return nullptr;
}

void add_tag(const char* name, Type* type) {
    if (tag_fill >= tag_capacity) give_up("tag table full");
    const char* kept = ctree::keep_name(name, static_cast<int>(std::strlen(name)));
    if (kept == nullptr) give_up("name table full");
    tags[static_cast<std::size_t>(tag_fill++)] = Tag{kept, type, scope_depth};
}

int global_count() { return global_fill; }
Symbol* global_at(int k) { return globals[static_cast<std::size_t>(k)]; }

// Names of file scope that other modules see are labelled QZ and the name
// in upper case, as V1.2 labels them, and the assembler compares labels
// without regard to case: two such names that differ only in case would
// be one label, which is an error naming both.
void check_label_clash(Symbol* symbol) {
    uint32_t hash = label_hash(symbol->name);
    for (int k = 0; k < global_fill; ++k) {
        if (global_label_hashes[static_cast<std::size_t>(k)] != hash) continue;
        Symbol* other = globals[static_cast<std::size_t>(k)];
        if (other == symbol || other->storage != Storage::External || other->kind == SymbolKind::Typedef ||
            other->kind == SymbolKind::EnumConstant) {
            continue;
        }
        if (std::strcmp(other->name, symbol->name) != 0 && same_label(other->name, symbol->name)) {
            diagnose(Level::error, symbol->file, symbol->line, symbol->column,
                     "'%s' and '%s' would have the same assembler label", symbol->name, other->name);
            diagnose(Level::note, other->file, other->line, other->column, "'%s' was declared here", other->name);
            return;
        }
    }
}

void reset_scopes() {
    global_fill = 0;
    global_buckets.fill(0);
    forget_local_names();
    tag_fill = 0;
    scope_depth = 0;
    chains.fill(nullptr);
    function_state = FunctionState{};
}

int allocate_automatic(int size) {
    function_state.frame += size;
    if (function_state.frame > 32000) give_up("automatic objects of the function too large");
    if (function_state.frame > function_state.max_frame) function_state.max_frame = function_state.frame;
    return -function_state.frame;
}

}  // namespace quindle::cparse
